// Text between the catalogue engine and SQLite: UTF-8 for SQLite's narrow
// calls. No Windows headers.
#pragma once

#include <string>
#include <string_view>

namespace rt::data {

// UTF-8 of UTF-16 text; a surrogate pair becomes one four-byte sequence.
std::string Utf8(std::wstring_view w);

// The UTF-16 text SQLite hands over as a pointer and a size in bytes.
std::wstring_view View16(const void* p, int bytes);

}  // namespace rt::data
