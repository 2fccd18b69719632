// The settings file "配置文档.ini" beside the program (section "mydata"),
// read and written through the system's profile functions. The file's text
// stays in the system's ANSI code page.
#pragma once

#include <string>

namespace sorvane::catalogue {

inline constexpr const wchar_t* kSettingsFileName = L"配置文档.ini";
inline constexpr const wchar_t* kSettingsSection = L"mydata";

// The key's value with leading and trailing blanks removed; "" for a missing
// file, section or key. At most 1279 characters come back.
std::wstring ReadIniKey(const std::wstring& file, const std::wstring& section, const std::wstring& key);

// Stores the value (up to its first NUL, at most 1280 UTF-16 units and
// never half a surrogate pair) under the key, creating file and section when
// missing. A file that cannot be written is left as it is, without a report.
void WriteIniKey(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                 const std::wstring& value);

// The folder of the running program followed by "\配置文档.ini".
std::wstring SettingsFilePath();

}  // namespace sorvane::catalogue
