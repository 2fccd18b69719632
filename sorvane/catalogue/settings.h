// The settings file "配置文档.ini" beside the program (section "mydata"),
// read and written as the system's profile functions do. A file stays in
// the system's ANSI code page while every value fits it; one that holds a
// value the code page cannot becomes UTF-16 with a byte-order mark (which
// the profile functions read natively); a UTF-8 file is read and written as
// UTF-8. Writers in several processes take turns on each file.
#pragma once

#include <string>

namespace sorvane::catalogue {

inline constexpr const wchar_t* kSettingsFileName = L"配置文档.ini";
inline constexpr const wchar_t* kSettingsSection = L"mydata";

// The key's value with leading and trailing blanks removed; "" for a missing
// file, section or key; one pair of outer quotes removed. At most 1279
// UTF-16 units come back, never half a surrogate pair.
std::wstring ReadIniKey(const std::wstring& file, const std::wstring& section, const std::wstring& key);

// Stores the value (at most 1280 UTF-16 units, never half a surrogate pair)
// under the key, creating file and section when missing; a value with outer
// blanks or quotes is written between double quotes so that it reads back
// as it was. False, with the file unchanged, for a value holding CR, LF or
// NUL (it would write other keys) and for a file that cannot be written.
bool WriteIniKey(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                 const std::wstring& value);

// The folder of the running program followed by "\配置文档.ini".
std::wstring SettingsFilePath();

// The folder of the running program followed by "\mydata.mdb": absolute,
// whatever folder the dialogs leave current.
inline constexpr const wchar_t* kCatalogueFileName = L"mydata.mdb";
std::wstring CatalogueFilePath();

// The folder of the running program, without a closing "\".
std::wstring ProgramFolder();

}  // namespace sorvane::catalogue
