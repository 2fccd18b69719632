/*
 * Splits paths and names at a separator searched for from the end, ignoring letter case, and tests
 * a name's extension against a list. Each function reads views and returns copies, so a result
 * never points into its input.
 */
#include "sorvane/catalogue/paths.h"

#include <algorithm>

#include "runtime/data/text_compare.h"

namespace sorvane::catalogue {
namespace {

// Index of the last occurrence of `sep` in `text`, or npos.
size_t FindLast(std::wstring_view text, std::wstring_view sep) {
    // An empty separator, or one longer than the text, is never found, so TextAfterLast then gives
    // back the whole text and TextBeforeLast gives nothing.
    if (sep.empty() || sep.size() > text.size()) return std::wstring_view::npos;
    for (size_t i = text.size() - sep.size() + 1; i-- > 0;)
        if (rt::data::EqualNoCase(text.substr(i, sep.size()), sep)) return i;
    return std::wstring_view::npos;
}

}  // namespace

std::wstring TextAfterLast(std::wstring_view text, std::wstring_view separator) {
    const size_t at = FindLast(text, separator);
    if (at == std::wstring_view::npos) return std::wstring(text);
    return std::wstring(text.substr(at + separator.size()));
}

std::optional<std::wstring> TextBeforeLast(std::wstring_view text, std::wstring_view separator) {
    const size_t at = FindLast(text, separator);
    if (at == std::wstring_view::npos) return std::nullopt;
    return std::wstring(text.substr(0, at));
}

bool HasExtensionIn(std::wstring_view name, std::span<const std::wstring_view> extensions) {
    const size_t slash = name.find_last_of(L"\\/");
    // Only the last path element is looked at, so for a.b\file the dot in the folder name is
    // ignored and the name has no extension.
    if (slash != std::wstring_view::npos) name.remove_prefix(slash + 1);
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring_view::npos) return false;
    const std::wstring_view ext = name.substr(dot + 1);
    return std::any_of(extensions.begin(), extensions.end(),
                       [ext](std::wstring_view known) { return rt::data::EqualNoCase(ext, known); });
}

}  // namespace sorvane::catalogue
