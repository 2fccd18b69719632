/*
 * Answers, through the Windows API, where a file lies and whether it can be opened now.
 * AbsolutePath resolves a path against the current folder. PlaceOf reads the type of the path's
 * drive letter from the system and hands it, with the path, to the pure ClassifyPlace. ProbeFile
 * sorts the outcome of one open attempt by its error code. The functions share no state, and
 * PlaceOf finds a drive only in a path that begins with a letter and a colon, optionally behind
 * \\?\.
 */
#include "runtime/data/file_place.h"

#include <windows.h>

#include <vector>

namespace rt::data {

std::wstring AbsolutePath(const std::wstring& path) {
    if (path.empty()) return path;
    // A buffer that is too small makes GetFullPathNameW return the size it needs, so the loop
    // grows the buffer and asks again; a return below the buffer size is the length written; 0 is
    // a failure, and the path comes back unchanged.
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        const DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buf.size()), buf.data(), nullptr);
        if (n == 0) return path;
        if (n < buf.size()) return std::wstring(buf.data(), n);
        buf.resize(n + 1);
    }
}

PlaceKind ClassifyPlace(std::wstring_view p, DriveKind drive) {
    // Each path character is folded, '/' to '\' and a-z to A-Z, before it is compared, so every
    // head must be written in upper case with backslashes: "//?/unc/x" matches the head
    // "\\?\UNC\".
    auto starts = [&](std::wstring_view head) {
        if (p.size() < head.size()) return false;
        for (size_t i = 0; i < head.size(); ++i) {
            wchar_t c = p[i];
            if (c == L'/') c = L'\\';
            if (c >= L'a' && c <= L'z') c = wchar_t(c - 0x20);
            if (c != head[i]) return false;
        }
        return true;
    };
    // Order matters: "\\?\UNC\" also starts with "\\?\", and both device prefixes start with "\\",
    // so the longest head is tested first and the bare "\\" last.
    if (starts(L"\\\\?\\UNC\\")) return PlaceKind::Remote;
    if (starts(L"\\\\?\\") || starts(L"\\\\.\\")) return drive == DriveKind::Remote ? PlaceKind::Remote : PlaceKind::Local;
    if (starts(L"\\\\")) return PlaceKind::Remote;
    return drive == DriveKind::Remote ? PlaceKind::Remote : PlaceKind::Local;
}

PlaceKind PlaceOf(const std::wstring& path) {
    std::wstring root;
    size_t at = 0;
    // For "\\?\C:\x", at becomes 4 and root becomes "C:\"; a path with no drive letter leaves root
    // empty and the drive Unknown.
    if (path.rfind(L"\\\\?\\", 0) == 0) at = 4;
    if (path.size() >= at + 2 && path[at + 1] == L':') root = path.substr(at, 2) + L"\\";
    DriveKind drive = DriveKind::Unknown;
    if (!root.empty()) {
        const UINT type = GetDriveTypeW(root.c_str());
        // Only a remote drive type changes the result: Fixed and Unknown both end as Local in
        // ClassifyPlace.
        drive = type == DRIVE_REMOTE ? DriveKind::Remote : type == DRIVE_FIXED ? DriveKind::Fixed : DriveKind::Unknown;
    }
    return ClassifyPlace(path, drive);
}

FileState ProbeFile(const std::wstring& path) {
    // Opening for reading with every sharing mode means the open fails for sharing only when
    // another program holds the file without sharing; the handle is closed at once.
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return FileState::Present;
    }
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return FileState::Missing;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return FileState::Locked;
    default: return FileState::Other;
    }
}

}  // namespace rt::data
