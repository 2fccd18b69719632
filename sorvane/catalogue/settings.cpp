/*
 * Reads and writes single keys of an INI-style settings file without the system's profile
 * functions. The whole file is read, its encoding detected and the bytes decoded to text.
 * ProfileValue or WithProfileValue then works on that text. A write encodes the text back and
 * swaps it in through a temporary file, under a per-file named mutex taken before the read, so
 * another process's finished write is read and kept rather than lost. The path helpers place files
 * beside the running executable.
 */
#include "sorvane/catalogue/settings.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/data/sqlite_text.h"
#include "runtime/data/text_compare.h"
#include "sorvane/catalogue/profile_text.h"

namespace sorvane::catalogue {
namespace {

// CutWhole limits values: up to 1279 units come back from a read, up to 1280 are stored by a
// write.
constexpr size_t kReadChars = 1279;
constexpr size_t kWriteChars = 1280;
// A writer waits up to 10 seconds for another process's write; after that WriteIniKey returns
// false.
constexpr DWORD kLockWaitMs = 10000;

enum class Load { Read, Missing, Failed };

Load ReadAll(const std::wstring& file, std::string& bytes) {
    // Sharing write and delete keeps a reader from blocking another process's write or its
    // replacing of the file.
    const HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        // Only a missing file or folder counts as Missing, which a write may create; any other
        // open error is Failed and stops a write.
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? Load::Missing : Load::Failed;
    }
    bytes.clear();
    char buf[16384];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(h, buf, sizeof buf, &got, nullptr) != 0) && got > 0) bytes.append(buf, got);
    CloseHandle(h);
    return ok ? Load::Read : Load::Failed;
}

std::wstring FromAnsi(std::string_view bytes) {
    if (bytes.empty()) return {};
    // The first call measures and the second converts into a buffer of that size.
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return out;
}

// The text in the ANSI code page, or nothing when a character does not fit
// (it would come back as another one).
std::optional<std::string> ToAnsi(std::wstring_view text) {
    if (text.empty()) return std::string();
    BOOL lost = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, &lost);
    // With WC_NO_BEST_FIT_CHARS no look-alike is put in silently; lost is set for any character
    // without an ANSI form.
    if (n <= 0 || lost) return std::nullopt;
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, &lost);
    // The round trip catches characters that convert but come back as others.
    if (lost || FromAnsi(out) != text) return std::nullopt;
    return out;
}

std::wstring Decode(std::string_view bytes, ProfileEncoding encoding) {
    std::wstring text;
    switch (encoding) {
    case ProfileEncoding::Utf16:
        // Skips the two-byte mark; an odd last byte is dropped by the halving.
        text.assign(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
        break;
    // Skips the three-byte mark before decoding.
    case ProfileEncoding::Utf8Bom: FromUtf8(bytes.substr(3), text); break;
    case ProfileEncoding::Utf8: FromUtf8(bytes, text); break;
    case ProfileEncoding::Ansi: text = FromAnsi(bytes); break;
    }
    return text;
}

// The file's bytes for the text: in the encoding it came in; an ANSI file
// that can no longer hold its text becomes UTF-16 with a byte-order mark.
std::string Encode(std::wstring_view text, ProfileEncoding encoding) {
    switch (encoding) {
    case ProfileEncoding::Utf8Bom: return "\xEF\xBB\xBF" + rt::data::Utf8(text);
    case ProfileEncoding::Utf8: return rt::data::Utf8(text);
    case ProfileEncoding::Ansi:
        if (auto ansi = ToAnsi(text)) return *ansi;
        [[fallthrough]];
    case ProfileEncoding::Utf16: break;
    }
    // UTF-16 little-endian with its mark, for UTF-16 files and for ANSI files whose text no longer
    // fits.
    std::string out = "\xFF\xFE";
    out.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return out;
}

// Writes the bytes beside the file and moves them over it, so a reader sees
// the old file or the new one, never half of it.
bool Replace(const std::wstring& file, const std::string& bytes) {
    // The process id in the name keeps writers in different processes off one temporary file.
    const std::wstring temp = file + L"." + std::to_wstring(GetCurrentProcessId()) + L".new";
    const HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size() && FlushFileBuffers(h);
    CloseHandle(h);
    if (ok && MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    // The temporary file is removed whatever step failed.
    DeleteFileW(temp.c_str());
    return false;
}

// One writer of a settings file at a time, across processes: a named mutex
// per file (its full path, letter case folded).
class FileLock {
public:
    explicit FileLock(const std::wstring& file) {
        std::vector<wchar_t> full(32768);
        const DWORD n = GetFullPathNameW(file.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        // Falls back to the given name when no full path can be had.
        std::wstring path = n > 0 && n < full.size() ? std::wstring(full.data(), n) : file;
        std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
        for (const wchar_t c : path) {
            // Hashing the folded full path lets "a.ini", ".\A.INI" and its absolute form share one
            // mutex.
            hash ^= static_cast<std::uint16_t>(rt::data::FoldCase(c));
            hash *= 1099511628211ull;
        }
        wchar_t name[64];
        swprintf(name, 64, L"Local\\sorvane-settings-%016llx", static_cast<unsigned long long>(hash));
        mutex_ = CreateMutexW(nullptr, FALSE, name);
        if (mutex_) {
            const DWORD r = WaitForSingleObject(mutex_, kLockWaitMs);
            held_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;  // abandoned: its owner ended
        }
    }
    ~FileLock() {
        if (held_) ReleaseMutex(mutex_);
        if (mutex_) CloseHandle(mutex_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return held_; }

private:
    HANDLE mutex_ = nullptr;
    bool held_ = false;
};

std::wstring ProgramFile(const wchar_t* name) {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        // With no module name the bare file name comes back, relative to the current folder.
        if (n == 0) return name;
        // n equal to the buffer size means the path was cut, so the buffer doubles and the call
        // repeats.
        if (n < buf.size()) {
            std::wstring path(buf.data(), n);
            // Keeps everything up to and including the last backslash, then appends the name.
            return path.substr(0, path.find_last_of(L'\\') + 1) + name;
        }
        buf.resize(buf.size() * 2);
    }
}

}  // namespace

std::wstring ReadIniKey(const std::wstring& file, const std::wstring& section, const std::wstring& key) {
    std::string bytes;
    // A missing or unreadable file reads as "", like a missing key.
    if (ReadAll(file, bytes) != Load::Read) return {};
    const auto value = ProfileValue(Decode(bytes, DetectProfileEncoding(bytes)), section, key);
    if (!value) return {};
    return std::wstring(CutWhole(*value, kReadChars));
}

bool WriteIniKey(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                 const std::wstring& value) {
    // Checked before anything is locked or read, so a bad value leaves the file untouched.
    if (!FitsProfileLine(value)) return false;
    // A read-only file is left alone also where the system would write it
    // anyway (an administrator's process under Wine ignores the attribute).
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
    // The lock covers the read as well as the replace, so the text edited is the latest; it is
    // released when lock leaves scope.
    FileLock lock(file);
    if (!lock.held()) return false;
    std::string bytes;
    const Load load = ReadAll(file, bytes);
    if (load == Load::Failed) return false;
    // A new file starts as ANSI; Encode turns it into UTF-16 when the value does not fit.
    const ProfileEncoding encoding = load == Load::Missing ? ProfileEncoding::Ansi : DetectProfileEncoding(bytes);
    const std::wstring text =
        WithProfileValue(Decode(bytes, encoding), section, key, CutWhole(value, kWriteChars));
    return Replace(file, Encode(text, encoding));
}

std::wstring SettingsFilePath() { return ProgramFile(kSettingsFileName); }

std::wstring CatalogueFilePath() { return ProgramFile(kCatalogueFileName); }

std::wstring ProgramFolder() {
    std::wstring folder = ProgramFile(L"");
    // ProgramFile(L"") gives the folder with its closing backslash, which is dropped here.
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

}  // namespace sorvane::catalogue
