#include "sorvane/catalogue/paths.h"

#include "runtime/data/text_compare.h"

namespace sorvane::catalogue {
namespace {

// Index of the last occurrence of `sep` in `text`, or npos.
size_t FindLast(std::wstring_view text, std::wstring_view sep) {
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

}  // namespace sorvane::catalogue
