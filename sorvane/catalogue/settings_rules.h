// How the values of the settings file are read and written. No Windows
// headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::catalogue {

// The number of a text: blanks, tabs and line breaks are skipped wherever
// they stand; then an optional sign, digits with at most one ".", and an
// optional exponent (E or e, an optional sign, digits) are read up to the
// first other character. No number reads as 0; "." whatever the locale.
double NumberOfText(std::wstring_view text);

// The whole number nearest to `value`, halves to the even neighbour; nothing
// when that lies outside the signed 32-bit range (the caller then keeps its
// former value).
std::optional<std::int32_t> WholeNumber(double value);

// Both steps at once: "12 34" gives 1234, "7.5" gives 8, "abc" gives 0,
// "99999999999" gives nothing.
std::optional<std::int32_t> WholeNumberOfText(std::wstring_view text);

// A two-way setting: false (the first choice) when the text's number is 0,
// true (the second choice) otherwise.
bool SecondChoice(std::wstring_view text);

// The look-back of the recent list from its text: the whole number limited
// to 0..30; `former` when the number cannot be taken.
std::int32_t RecentDaysOfText(std::wstring_view text, std::int32_t former);

// A list of preset words: cut at every "#", items kept in order and not
// trimmed; an empty text gives no item.
std::vector<std::wstring> SplitList(std::wstring_view text);

// A single-precision number as the settings file stores it: at most 7
// significant digits, "." as the decimal point, no trailing zeros, an
// exponent only for very large or very small values ("12.37113", "0", "30").
std::wstring SingleText(float value);

}  // namespace sorvane::catalogue
