/*
 * Collects the paths of files, folders or drives, and the shell icon of a path, and hands them to
 * COM callers. RunWalk takes a folder literally, gives it a trailing backslash and lets a Walk
 * gather full paths depth-first into its found vector; ListDrives reads the logical drive strings
 * instead. ToArray turns any such list into a BSTR SAFEARRAY whose slot 0 is an empty string, so
 * the entries sit at 1..n. The NxFile methods convert their VARIANT_BOOL flags through Options and
 * run the work inside rt::com::Guard.
 */
#include "tessavo/listbox/file_enum.h"

#include <shellapi.h>

#include "runtime/control/members.h"

namespace tessavo {
namespace {

// The path handed to the file system: long ones through "\\?\".
std::wstring SystemPath(const std::wstring& path) {
    // Paths shorter than MAX_PATH - 12 characters, and paths already starting with two backslashes
    // (UNC or already prefixed), go to the system unchanged.
    if (path.size() < MAX_PATH - 12 || path.rfind(L"\\\\", 0) == 0) return path;
    // Only a drive-letter path such as "C:\..." gets the "\\?\" prefix, which needs an absolute
    // path; anything else is returned as given.
    if (path.size() > 2 && path[1] == L':') return L"\\\\?\\" + path;
    return path;
}

// Depth-first walker: folders_ chooses whether folders or files are kept, and found collects full
// paths in the order they are met.
class Walk {
public:
    Walk(const WalkOptions& o, bool folders) : o_(o), folders_(folders) {}

    void Run(const std::wstring& folder, int depth) {
        // The starting folder is depth 0, so folders nested more than kMaxWalkDepth levels below
        // it are neither read nor listed.
        if (depth > kMaxWalkDepth) return;
        WIN32_FIND_DATAW fd;
        // folder always ends in a backslash here, so appending "*" matches every entry;
        // FindExInfoBasic leaves out the short 8.3 names.
        HANDLE h = FindFirstFileExW(SystemPath(folder + L"*").c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch,
                                    nullptr, 0);
        // A folder that is missing or cannot be read adds nothing and raises no error.
        if (h == INVALID_HANDLE_VALUE) return;
        // A do-while, because FindFirstFileExW has already filled fd with the first entry.
        do Entry(folder, fd, depth);
        while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    std::vector<std::wstring> found;

private:
    // True when the entry carries any attribute whose option is off: a hidden read-only file is
    // dropped when readOnly is false, even though hidden is true.
    bool Filtered(DWORD a) const {
        return ((a & FILE_ATTRIBUTE_HIDDEN) && !o_.hidden) || ((a & FILE_ATTRIBUTE_SYSTEM) && !o_.system) ||
               ((a & FILE_ATTRIBUTE_READONLY) && !o_.readOnly);
    }
    void Entry(const std::wstring& folder, const WIN32_FIND_DATAW& fd, int depth) {
        const std::wstring name(fd.cFileName);
        const DWORD a = fd.dwFileAttributes;
        if (a & FILE_ATTRIBUTE_DIRECTORY) {
            // Only with subFolders set. The leading-dot test excludes "." and ".." and also any
            // other folder whose name starts with a dot, and reparse points are skipped so
            // junction cycles are never followed. Filtered plays no part here, so a hidden folder
            // is still entered.
            const bool enter = o_.subFolders && !name.empty() && name[0] != L'.' && !(a & FILE_ATTRIBUTE_REPARSE_POINT);
            // The recursion runs before the folder itself is pushed, so a folder's contents appear
            // in found ahead of the folder.
            if (enter) Run(folder + name + L"\\", depth + 1);
            if (folders_ && name != L"." && name != L".." && !Filtered(a)) found.push_back(folder + name);
            return;
        }
        // Only files reach this point; folders have returned above.
        if (!folders_ && !Filtered(a)) found.push_back(folder + name);
    }

    WalkOptions o_;
    bool folders_;
};

std::vector<std::wstring> RunWalk(std::wstring folder, const WalkOptions& o, bool folders) {
    // A "*" or "?" anywhere gives an empty list rather than a pattern match.
    if (folder.find_first_of(L"*?") != std::wstring::npos) return {};
    // An empty folder becomes "\", which the walk reads as the root of the current drive.
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    Walk w(o, folders);
    w.Run(folder, 0);
    return std::move(w.found);
}

HRESULT ToArray(const std::vector<std::wstring>& entries, SAFEARRAY** result) {
    if (!result) return E_POINTER;
    // One slot more than there are entries: with three entries the vector has four elements,
    // indexes 0 to 3.
    SAFEARRAY* a = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(entries.size() + 1));
    if (!a) return E_OUTOFMEMORY;
    BSTR* data = nullptr;
    SafeArrayAccessData(a, reinterpret_cast<void**>(&data));
    data[0] = SysAllocString(L"");
    bool ok = data[0] != nullptr;
    // Stops at the first failed allocation; slots not reached stay null from creation, so
    // SafeArrayDestroy below frees only the strings that were made.
    for (size_t i = 0; i < entries.size() && ok; ++i) {
        data[i + 1] = SysAllocStringLen(entries[i].data(), static_cast<UINT>(entries[i].size()));
        ok = data[i + 1] != nullptr;
    }
    SafeArrayUnaccessData(a);
    if (!ok) {
        SafeArrayDestroy(a);
        return E_OUTOFMEMORY;
    }
    // An array already in *result is destroyed and replaced only on success; on failure it is left
    // as it was.
    if (*result) SafeArrayDestroy(*result);
    *result = a;
    return S_OK;
}

WalkOptions Options(VARIANT_BOOL sub, VARIANT_BOOL system, VARIANT_BOOL hidden, VARIANT_BOOL readOnly) {
    // Any non-zero VARIANT_BOOL counts as true.
    return {sub != VARIANT_FALSE, system != VARIANT_FALSE, hidden != VARIANT_FALSE, readOnly != VARIANT_FALSE};
}

}  // namespace

std::vector<std::wstring> ListFiles(std::wstring folder, const WalkOptions& o) {
    return RunWalk(std::move(folder), o, false);
}
std::vector<std::wstring> ListFolders(std::wstring folder, const WalkOptions& o) {
    return RunWalk(std::move(folder), o, true);
}

std::vector<std::wstring> ListDrives() {
    wchar_t buffer[512] = {};
    // Only 511 of the 512 characters are offered, so the list always ends in a terminator; a
    // result above 511 is the size needed, meaning the buffer was too small, and gives no drives.
    const DWORD n = GetLogicalDriveStringsW(511, buffer);
    std::vector<std::wstring> drives;
    if (n == 0 || n > 511) return drives;
    // The buffer holds strings like "C:\", each ended by a null, with an empty string closing the
    // list.
    for (const wchar_t* p = buffer; *p; p += wcslen(p) + 1) drives.emplace_back(p);
    return drives;
}

IPictureDisp* ShellIcon(const std::wstring& path, int size) {
    SHFILEINFOW info{};
    // A size of 16 asks for the small icon; every other value asks for the large one.
    const UINT flags = SHGFI_ICON | (size == 16 ? SHGFI_SMALLICON : SHGFI_LARGEICON);
    if (!SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, flags) || !info.hIcon) return nullptr;
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = PICTYPE_ICON;
    desc.icon.hicon = info.hIcon;
    IPictureDisp* pic = nullptr;
    // With TRUE the picture owns the icon and destroys it on release, so only when creation fails
    // must the icon be destroyed here.
    if (FAILED(OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, reinterpret_cast<void**>(&pic)))) {
        DestroyIcon(info.hIcon);
        return nullptr;
    }
    return pic;
}

STDMETHODIMP NxFile::EnumFiles(BSTR folder, SAFEARRAY** result, VARIANT_BOOL sub, VARIANT_BOOL system,
                               VARIANT_BOOL hidden, VARIANT_BOOL readOnly) {
    return rt::com::Guard([&] {
        return ToArray(ListFiles(rt::control::FromBstr(folder), Options(sub, system, hidden, readOnly)), result);
    });
}

STDMETHODIMP NxFile::EnumFolders(BSTR folder, SAFEARRAY** result, VARIANT_BOOL sub, VARIANT_BOOL system,
                                 VARIANT_BOOL hidden, VARIANT_BOOL readOnly) {
    return rt::com::Guard([&] {
        return ToArray(ListFolders(rt::control::FromBstr(folder), Options(sub, system, hidden, readOnly)), result);
    });
}

STDMETHODIMP NxFile::EnumDrives(SAFEARRAY** result) {
    return rt::com::Guard([&] { return ToArray(ListDrives(), result); });
}

STDMETHODIMP NxFile::GetIcon(BSTR source, IconSize size, IPictureDisp** result) {
    // Checked before the work so *result is written only through a valid pointer; it becomes null,
    // with S_OK, when the shell has no icon.
    if (!result) return E_POINTER;
    return rt::com::Guard([&] {
        *result = ShellIcon(rt::control::FromBstr(source), size);
        return S_OK;
    });
}

}  // namespace tessavo
