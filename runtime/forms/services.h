// System services the program's handlers use, behind one interface so tests
// replace them: message boxes, folder and file dialogs, shell hand-offs and
// the clock. The real implementation calls Windows; tests install a fake with
// ScopedServices and assert what the handlers asked for.
#pragma once

#include <windows.h>

#include <string>

namespace rt::forms {

enum class MsgButtons { Ok, YesNo };
enum class MsgIcon { None, Information, Exclamation, Question, Critical };
enum class MsgResult { Ok, Yes, No };

// A file-open dialog as the program asks for it. `filter` holds
// description/pattern pairs separated by NUL characters.
struct OpenFileRequest {
    HWND owner = nullptr;
    std::wstring title;
    std::wstring initialName;
    std::wstring filter;
    std::wstring initialFolder;
    std::wstring defaultExtension;
};

class Services {
public:
    virtual ~Services() = default;

    virtual MsgResult ShowMessage(HWND owner, const std::wstring& text, const std::wstring& title,
                                 MsgButtons buttons, MsgIcon icon) = 0;
    // Full path of the chosen file-system folder; "" on cancel or for a
    // folder without a file-system path.
    virtual std::wstring BrowseForFolder(HWND owner, const std::wstring& title) = 0;
    // Full path of the chosen existing file; "" on cancel.
    virtual std::wstring OpenFileDialog(const OpenFileRequest& request) = 0;
    // The shell's default action ("open") on a file or folder.
    virtual bool ShellOpen(HWND owner, const std::wstring& path) = 0;
    // Explorer showing the folder of `path` with that item selected.
    virtual bool ExploreAndSelect(HWND owner, const std::wstring& path) = 0;
    // Local time now.
    virtual SYSTEMTIME Now() = 0;
};

// The services in force: the real ones unless a test installed others.
Services& services();

// The Windows implementation.
Services& SystemServices();

// Installs `replacement` for the lifetime of this object (tests).
class ScopedServices {
public:
    explicit ScopedServices(Services& replacement);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services* previous_;
};

}  // namespace rt::forms
