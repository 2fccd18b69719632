// Path splitters shared by every handler. The separator is found from the
// end, ignoring letter case. No Windows headers.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sorvane::catalogue {

// The part of `text` after the last `separator`; the whole text when the
// separator does not occur, "" when the text ends with it.
std::wstring TextAfterLast(std::wstring_view text, std::wstring_view separator);

// The part of `text` before the last `separator`; nothing (a failure the
// caller skips) when the separator does not occur.
std::optional<std::wstring> TextBeforeLast(std::wstring_view text, std::wstring_view separator);

// Whether the last element of `name` (a name or a path) has one of
// `extensions` (lower case, without the ".") after its last ".", in any
// letter case (ASCII letters only). A name without "." has none.
bool HasExtensionIn(std::wstring_view name, std::span<const std::wstring_view> extensions);

}  // namespace sorvane::catalogue
