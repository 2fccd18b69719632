/*
 * Forwards the folder chooser and the file-open dialog to rt::forms::services(), and reads the
 * computer's name.
 */
#include "sorvane/catalogue/dialogs.h"

#include "runtime/forms/services.h"

namespace sorvane::catalogue {

std::wstring BrowseForFolder(HWND owner, const std::wstring& title) {
    return rt::forms::services().BrowseForFolder(owner, title);
}

// The mode argument is ignored; every call opens the open-file dialog.
std::wstring ShowFileDialog(HWND owner, std::int16_t /*mode*/, const std::wstring& title,
                            const std::wstring& initialName, const std::wstring& filter,
                            const std::wstring& initialFolder, const std::wstring& defaultExtension) {
    constexpr size_t kNameChars = 250;
    if (initialName.size() > kNameChars) return {};
    rt::forms::OpenFileRequest request;
    request.owner = owner;
    request.title = title;
    request.initialName = initialName;
    request.filter = filter;
    request.initialFolder = initialFolder;
    request.defaultExtension = defaultExtension;
    return rt::forms::services().OpenFileDialog(request);
}

std::wstring GetLocalComputerName() {
    // size holds the buffer's length in characters on entry and receives the name's length on
    // success.
    wchar_t buf[255] = {};
    DWORD size = 255;
    if (!GetComputerNameW(buf, &size)) return {};
    // The last character is forced to NUL so the wstring constructor always finds an end.
    buf[254] = L'\0';
    return std::wstring(buf);
}

}  // namespace sorvane::catalogue
