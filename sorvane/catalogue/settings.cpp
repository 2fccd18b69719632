#include "sorvane/catalogue/settings.h"

#include <windows.h>

#include <vector>

namespace sorvane::catalogue {
namespace {

constexpr DWORD kBufferChars = 1280;

}  // namespace

std::wstring ReadIniKey(const std::wstring& file, const std::wstring& section, const std::wstring& key) {
    std::vector<wchar_t> buf(kBufferChars, L'\0');
    GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", buf.data(), kBufferChars, file.c_str());
    buf.back() = L'\0';
    std::wstring value(buf.data());
    const size_t first = value.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    const size_t last = value.find_last_not_of(L' ');
    return value.substr(first, last - first + 1);
}

void WriteIniKey(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                 const std::wstring& value) {
    // A read-only file is left alone also where the system would write it
    // anyway (an administrator's process under Wine ignores the attribute).
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return;
    std::wstring stored = value.substr(0, value.find(L'\0'));
    if (stored.size() > kBufferChars) {
        // Never between the two halves of a surrogate pair.
        size_t n = kBufferChars;
        if (IS_HIGH_SURROGATE(stored[n - 1]) && IS_LOW_SURROGATE(stored[n])) --n;
        stored.resize(n);
    }
    WritePrivateProfileStringW(section.c_str(), key.c_str(), stored.c_str(), file.c_str());
}

std::wstring SettingsFilePath() {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return kSettingsFileName;
        if (n < buf.size()) {
            std::wstring path(buf.data(), n);
            return path.substr(0, path.find_last_of(L'\\') + 1) + kSettingsFileName;
        }
        buf.resize(buf.size() * 2);
    }
}

}  // namespace sorvane::catalogue
