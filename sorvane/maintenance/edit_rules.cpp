/*
 * String rules for bulk edits. MoveFolderPrefix moves a path from one folder to another, matching
 * the old folder case-insensitively for ASCII letters only. AppendWord adds a word to a text with
 * a single space between them.
 */
#include "sorvane/maintenance/edit_rules.h"

namespace sorvane::maintenance {
namespace {

wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

std::wstring_view WithoutClosingSeparators(std::wstring_view folder) {
    while (!folder.empty() && folder.back() == L'\\') folder.remove_suffix(1);
    return folder;
}

}  // namespace

std::optional<std::wstring> MoveFolderPrefix(std::wstring_view path, std::wstring_view oldFolder,
                                             std::wstring_view newFolder) {
    oldFolder = WithoutClosingSeparators(oldFolder);
    newFolder = WithoutClosingSeparators(newFolder);
    // Closing backslashes are stripped first, so "" and "\" count as empty and give no result.
    if (oldFolder.empty() || newFolder.empty() || path.size() < oldFolder.size()) return std::nullopt;
    for (size_t i = 0; i < oldFolder.size(); ++i)
        if (FoldAscii(path[i]) != FoldAscii(oldFolder[i])) return std::nullopt;
    const std::wstring_view rest = path.substr(oldFolder.size());
    // The old folder must end at a separator or at the end of the path: C:\A matches C:\A\x and
    // C:\A but not C:\AB. Moving C:\A\x to D:\B gives D:\B\x.
    if (!rest.empty() && rest.front() != L'\\') return std::nullopt;
    std::wstring moved(newFolder);
    moved += rest;
    return moved;
}

std::wstring AppendWord(std::wstring_view text, std::wstring_view word) {
    std::wstring out(text);
    // The space is added only between two words; an empty text yields the word alone.
    if (!out.empty()) out += L' ';
    out += word;
    return out;
}

}  // namespace sorvane::maintenance
