/*
 * Splits text that DrawTextW does not wrap into lines and works out what a cut caption keeps.
 * LineEnd finds where a line stops and LineBreakAt gives the length of the break there, so every
 * loop here steps to the next line with end plus that length. LinesAbove uses these steps to skip
 * the lines wholly above the origin. LeftLineShows measures how much of one left-aligned line can
 * show. FirstLines joins the first lines, each cut by the caller's keep function, and copies into
 * store only once a line is actually cut.
 */
#include "runtime/control/text_rows.h"

#include <algorithm>

namespace rt::control {

namespace {

bool IsBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

// Characters that make the platform reorder a line: right-to-left letters
// (Hebrew, Arabic and their neighbours, their presentation forms, the high
// surrogates of the right-to-left planes) and the directional controls.
bool Reorders(wchar_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           (c >= 0xD802 && c <= 0xD803) || (c >= 0xD83A && c <= 0xD83B);
}

std::size_t LineEnd(std::wstring_view text, std::size_t from, bool breaks) {
    // Without breaks the rest of the text is a single line, so CR and LF stay inside it.
    if (!breaks) return text.size();
    const std::size_t end = text.find_first_of(L"\r\n", from);
    return end == std::wstring_view::npos ? text.size() : end;
}

}  // namespace

std::size_t LineBreakAt(std::wstring_view text, std::size_t i) {
    if (i >= text.size() || !IsBreak(text[i])) return 0;
    // Two different break characters pair into one break: "\r\n" and "\n\r" give 2, while "\r\r"
    // gives 1 and leaves the second CR as its own empty line.
    return i + 1 < text.size() && IsBreak(text[i + 1]) && text[i + 1] != text[i] ? 2 : 1;
}

std::size_t LinesAbove(std::wstring_view text, long long top, long long lineHeight, long long* skipped) {
    std::size_t i = 0;
    long long n = 0;
    while (top + (n + 1) * lineHeight <= 0) {
        const std::size_t end = LineEnd(text, i, true);
        // A line with no break after it is the last line, which is never skipped.
        if (end == text.size()) break;
        i = end + LineBreakAt(text, end);
        ++n;
    }
    *skipped = n;
    return i;
}

std::size_t LeftLineShows(std::wstring_view line, long long reach, const std::function<int(wchar_t)>& advance) {
    // Any reordering character keeps the whole line, since visual positions no longer follow
    // logical order.
    for (const wchar_t c : line)
        if (Reorders(c)) return line.size();
    long long x = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // x is the origin of character i. With reach 10 and advances of 6, the origins are 0, 6
        // and 12, so 2 characters are kept.
        if (x > reach) return i;
        const wchar_t c = line[i];
        if (c < 0x20 || c == L'&' || (c >= 0xD800 && c < 0xE000)) continue;
        const int a = advance(c);
        // Zero or negative advances are dropped, so x never decreases.
        if (a > 0) x += a;
    }
    return line.size();
}

std::wstring_view FirstLines(std::wstring_view text, long long lines, bool breaks,
                             const std::function<std::size_t(std::wstring_view)>& keep, std::wstring& store) {
    bool cut = false;
    std::size_t i = 0;
    for (long long n = 0; n < lines && i < text.size(); ++n) {
        const std::size_t end = LineEnd(text, i, breaks);
        // The keep result is clamped, so a larger answer just keeps the whole line.
        const std::size_t kept = std::min(keep(text.substr(i, end - i)), end - i);
        // At the first cut, store receives the untouched lines before it; each line after that is
        // appended with its break.
        if (kept < end - i && !cut) {
            store.assign(text.substr(0, i));
            cut = true;
        }
        const std::size_t next = end + LineBreakAt(text, end);
        if (cut) {
            store.append(text.substr(i, kept));
            store.append(text.substr(end, next - end));
        }
        i = next;
    }
    if (cut) return store;
    // With no cut, the result is a view of text up to and including the last kept line's break.
    return text.substr(0, i);
}

}  // namespace rt::control
