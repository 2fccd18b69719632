// The folder chooser, the file-open dialog and the computer's name. The
// dialogs go through rt::forms::services(), which tests replace.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace sorvane::catalogue {

// The chosen file-system folder (no closing "\" unless a drive root); "" on
// cancel or for a folder without a file-system path.
std::wstring BrowseForFolder(HWND owner, const std::wstring& title);

// The open-file dialog (mode 1, open, is the only mode). `filter` holds a
// description, a NUL and the patterns separated by ";". Returns the chosen
// file's full path; "" on cancel, and "" without showing a dialog when the
// initial file name is longer than 250 characters.
std::wstring ShowFileDialog(HWND owner, std::int16_t mode, const std::wstring& title,
                            const std::wstring& initialName, const std::wstring& filter,
                            const std::wstring& initialFolder, const std::wstring& defaultExtension);

// The computer's NetBIOS name; "" when the system cannot tell it.
std::wstring GetLocalComputerName();

}  // namespace sorvane::catalogue
