// How DrawTextW splits text it does not wrap into rows, for cutting a long
// caption to what can show. No Windows headers.
//
// Line breaks: CR, LF, CR-LF and LF-CR each end one line (CR-CR and LF-LF
// are two). A line drawn left-aligned shows only the characters whose
// origin lies within its reach; later ones may go.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace rt::control {

// The length of the line break at `i`: 0 (none), 1 or 2.
std::size_t LineBreakAt(std::wstring_view text, std::size_t i);

// Lines wholly above the origin: how many of the lines starting at `top`,
// `lineHeight` apart, end at or above 0 and are followed by another line
// (the last line always stays). Returns the offset of the first line left;
// `*skipped` receives their number.
std::size_t LinesAbove(std::wstring_view text, long long top, long long lineHeight, long long* skipped);

// The characters of `line` (no line break in it) that can show when it is
// drawn left-aligned: those whose origin is at most `reach` pixels from its
// start, given each character's advance ('&', characters below U+0020 and
// surrogate halves count as 0: a prefix '&' and an expanded tab have no
// advance of their own, a half has none that can be read). A line holding
// right-to-left characters is kept whole (its characters are reordered).
std::size_t LeftLineShows(std::wstring_view line, long long reach, const std::function<int(wchar_t)>& advance);

// The first `lines` lines of `text` with their line breaks (lines end at
// line breaks when `breaks`; otherwise the text is one line), each line cut
// to the first `keep(line)` characters. A view of `text` when no line was
// cut inside, otherwise of `store`, which receives the text kept.
std::wstring_view FirstLines(std::wstring_view text, long long lines, bool breaks,
                             const std::function<std::size_t(std::wstring_view)>& keep, std::wstring& store);

}  // namespace rt::control
