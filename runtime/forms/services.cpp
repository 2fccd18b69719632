/*
 * Implements the Services interface on Windows, together with the directory walk and the switch
 * that lets a test replace the services. WindowsServices hands each request to a system dialog,
 * the shell or the clock and converts the answer into the interface's own types. The picture
 * loaders forward to the picture module. services() returns the one WindowsServices instance
 * unless a ScopedServices object has installed another; that replacement stays in g_current until
 * the scope ends.
 */
#include "runtime/forms/services.h"

#include "runtime/forms/paths.h"

#include "runtime/forms/picture.h"
#include "runtime/forms/system_function.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

namespace rt::forms {
namespace {

class WindowsServices final : public Services {
public:
    MsgResult ShowMessage(HWND owner, const std::wstring& text, const std::wstring& title,
                         MsgButtons buttons, MsgIcon icon) override {
        // Any value other than YesNo gets a single OK button; the icon flag is then ORed into the
        // same type word.
        UINT type = buttons == MsgButtons::YesNo ? MB_YESNO : MB_OK;
        switch (icon) {
        case MsgIcon::Information: type |= MB_ICONINFORMATION; break;
        case MsgIcon::Exclamation: type |= MB_ICONEXCLAMATION; break;
        case MsgIcon::Question: type |= MB_ICONQUESTION; break;
        case MsgIcon::Critical: type |= MB_ICONERROR; break;
        case MsgIcon::None: break;
        }
        const int r = ::MessageBoxW(owner, text.c_str(), title.c_str(), type);
        if (r == IDYES) return MsgResult::Yes;
        if (r == IDNO) return MsgResult::No;
        // Anything other than Yes or No comes back as Ok, including a zero result from
        // MessageBoxW.
        return MsgResult::Ok;
    }

    std::wstring BrowseForFolder(HWND owner, const std::wstring& title) override {
        BROWSEINFOW bi{};
        bi.hwndOwner = owner;
        bi.lpszTitle = title.c_str();
        bi.ulFlags = BIF_RETURNONLYFSDIRS;
        PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
        if (!pidl) return {};
        // The buffer holds MAX_PATH * 4 characters, so folder paths longer than MAX_PATH still
        // fit.
        std::vector<wchar_t> buf(MAX_PATH * 4, L'\0');
        const BOOL ok = SHGetPathFromIDListEx(pidl, buf.data(), static_cast<DWORD>(buf.size()),
                                              GPFIDL_DEFAULT);
        // The item list belongs to the caller of SHBrowseForFolderW, so it is freed before the
        // path is returned, whether or not the path lookup succeeded.
        CoTaskMemFree(pidl);
        return ok ? std::wstring(buf.data()) : std::wstring();
    }

    std::wstring OpenFileDialog(const OpenFileRequest& request) override {
        // The name buffer holds the initial name; the dialog's capacity never
        // exceeds the buffer.
        std::vector<wchar_t> name(std::max<size_t>(request.initialName.size() + 1, 32768), L'\0');
        // The initial name is copied without its terminator; the zero fill of the vector
        // terminates it, because the buffer is at least one longer than the name.
        std::copy(request.initialName.begin(), request.initialName.end(), name.begin());
        std::wstring filter = request.filter;
        filter.append(2, L'\0');  // the list ends with two NULs
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = request.owner;
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = name.data();
        ofn.nMaxFile = static_cast<DWORD>(name.size());
        ofn.lpstrInitialDir = request.initialFolder.empty() ? nullptr : request.initialFolder.c_str();
        ofn.lpstrTitle = request.title.c_str();
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
        ofn.lpstrDefExt = request.defaultExtension.empty() ? nullptr : request.defaultExtension.c_str();
        // GetOpenFileNameW is resolved through SystemFunction at run time; when it yields nothing,
        // or the dialog is cancelled, the result is "".
        const auto open = SystemFunction<decltype(GetOpenFileNameW)>(L"comdlg32.dll", "GetOpenFileNameW");
        if (!open || !open(&ofn)) return {};
        return std::wstring(name.data());
    }

    bool ShellOpen(HWND owner, const std::wstring& path) override {
        const auto r = reinterpret_cast<INT_PTR>(
            ShellExecuteW(owner, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        // ShellExecuteW reports success with a value greater than 32; smaller values are error
        // codes.
        return r > 32;
    }

    bool ExploreAndSelect(HWND owner, const std::wstring& path) override {
        // Explorer is started with arguments built by ExplorerSelectArguments, so the item is
        // selected in its folder rather than opened.
        const std::wstring args = ExplorerSelectArguments(path);
        const auto r = reinterpret_cast<INT_PTR>(
            ShellExecuteW(owner, L"open", L"explorer.exe", args.c_str(), nullptr, SW_SHOWNORMAL));
        return r > 32;
    }

    SYSTEMTIME Now() override {
        SYSTEMTIME t;
        GetLocalTime(&t);
        return t;
    }
};

// Null means no replacement is installed, and services() falls back to SystemServices().
Services* g_current = nullptr;

}  // namespace

// Detach hands the picture's reference to the caller, who must release it.
IPicture* Services::LoadPicture(const std::wstring& path) { return LoadPictureFile(path).Detach(); }

HBITMAP Services::LoadAlphaPicture(const std::wstring& path, SIZE* size) { return LoadAlphaBitmap(path, size); }

std::shared_ptr<void> Services::LoadPictureFromUrl(const std::wstring& url, std::function<void(IPicture*)> done) {
    return LoadPictureFromUrlAsync(url, std::move(done));
}

// FindExInfoBasic skips the short names. The first match already sits in data_ when the
// constructor returns, and find_ stays INVALID_HANDLE_VALUE when nothing matches.
DirWalk::DirWalk(const std::wstring& pattern, unsigned attributes) : attributes_(attributes) {
    find_ = FindFirstFileExW(LongPathForm(pattern).c_str(), FindExInfoBasic, &data_, FindExSearchNameMatch, nullptr,
                             0);
}

DirWalk::~DirWalk() {
    if (find_ != INVALID_HANDLE_VALUE) FindClose(find_);
}

// The same walk as NextEntry, without the attributes.
std::optional<std::wstring> DirWalk::Next() {
    auto e = NextEntry();
    if (!e) return std::nullopt;
    return std::move(e->name);
}

std::optional<DirEntry> DirWalk::NextEntry() {
    while (find_ != INVALID_HANDLE_VALUE) {
        // first_ lets the entry found by the constructor be used before FindNextFileW runs. At the
        // end the handle is closed and reset, so every later call returns nothing.
        if (!first_ && !FindNextFileW(find_, &data_)) {
            FindClose(find_);
            find_ = INVALID_HANDLE_VALUE;
            break;
        }
        first_ = false;
        const DWORD a = data_.dwFileAttributes;
        const std::wstring name = data_.cFileName;
        if (name == L"." || name == L"..") continue;
        if (a & FILE_ATTRIBUTE_SYSTEM) continue;
        // Hidden entries and folders each need their own flag; an entry that is both hidden and a
        // folder needs both flags.
        if ((a & FILE_ATTRIBUTE_HIDDEN) && !(attributes_ & kDirHidden)) continue;
        if ((a & FILE_ATTRIBUTE_DIRECTORY) && !(attributes_ & kDirDirectory)) continue;
        // A folder that is a link (symbolic link, junction) may lead back
        // up the tree: never offered as a folder to walk into.
        if ((a & FILE_ATTRIBUTE_DIRECTORY) && (a & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        return DirEntry{name, a};
    }
    return std::nullopt;
}

Services& SystemServices() {
    static WindowsServices instance;
    return instance;
}

Services& services() { return g_current ? *g_current : SystemServices(); }

// The previous replacement is kept and put back by the destructor, so nested scopes unwind in
// reverse order.
ScopedServices::ScopedServices(Services& replacement) : previous_(g_current) {
    g_current = &replacement;
}

ScopedServices::~ScopedServices() { g_current = previous_; }

}  // namespace rt::forms
