// How unwrapped text splits into rows, and what of a left-aligned line can
// show: line breaks as DrawTextW counts them, lines above the origin, a
// line's characters within its reach, and the first lines with lines cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "runtime/control/text_rows.h"

using namespace rt::control;

namespace {

// Every character 2 pixels wide but 'W' (10) and 'z' (0).
int Advance(wchar_t c) { return c == L'W' ? 10 : c == L'z' ? 0 : 2; }

TEST(TextRows, LineBreaksAreCountedAsDrawTextCountsThem) {
    const struct {
        const wchar_t* text;
        size_t at, length;
    } cases[] = {
        {L"a\r\nb", 1, 2}, {L"a\n\rb", 1, 2}, {L"a\r\rb", 1, 1}, {L"a\n\nb", 1, 1}, {L"a\rb", 1, 1},
        {L"a\nb", 1, 1},   {L"a\r", 1, 1},    {L"a\n", 1, 1},    {L"ab", 1, 0},    {L"a\r\n", 3, 0},
        {L"\r\n\r", 0, 2}, {L"\r\n\r", 2, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineBreakAt(c.text, c.at), c.length) << testing::PrintToString(std::wstring(c.text)) << " at " << c.at;
}

TEST(TextRows, LinesAboveTheOriginGoAndTheLastLineStays) {
    const struct {
        const wchar_t* text;
        long long top;
        size_t offset;
        long long skipped;
    } cases[] = {
        {L"a\r\nb\n\rc\rd", -30, 8, 3},   // three lines of 10 end at -20, -10, 0
        {L"a\r\nb\n\rc\rd", -29, 6, 2},   // the third ends at 1: it shows
        {L"a\r\nb\n\rc\rd", -1000, 8, 3}, // the last line stays
        {L"a\r\nb\n\rc\rd", 0, 0, 0},
        {L"\n\r\n\r\n", -20, 4, 2},       // LF-CR, LF-CR: two lines, then the last
        {L"\r\r\r", -20, 2, 2},
        {L"abc", -100, 0, 0},
    };
    for (const auto& c : cases) {
        long long skipped = -1;
        EXPECT_EQ(LinesAbove(c.text, c.top, 10, &skipped), c.offset) << c.top;
        EXPECT_EQ(skipped, c.skipped) << c.top;
    }
}

TEST(TextRows, ALeftLineKeepsEveryCharacterStartingWithinItsReach) {
    const struct {
        const wchar_t* line;
        long long reach;
        size_t shows;
    } cases[] = {
        {L"abcdefgh", 6, 4},        // origins 0, 2, 4, 6
        {L"abcdefgh", 5, 3},
        {L"abcdefgh", 0, 1},
        {L"abcdefgh", 100, 8},
        {L"Wabc", 9, 1},            // 'a' starts at 10
        {L"Wabc", 10, 2},
        {L"&a&b&c&d", 2, 4},        // prefixes take no room: "&a" starts b at 2
        {L"&&&&&&ab", 0, 7},
        {L"\t\t\t\tab", 0, 5},      // tabs take no room of their own
        {L"zzzzzzab", 0, 7},        // nor do zero-width characters
        {L"\xD83D\xDE00\xD83D\xDE00" L"ab", 0, 5},   // nor surrogate halves
        {L"ab\x05D0" L"cdefgh", 2, 9},              // right to left: reordered, kept whole
        {L"ab\x202E" L"cdefgh", 2, 9},
        {L"abcdefgh\xFE70", 2, 9},
        {L"", 10, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeftLineShows(c.line, c.reach, &Advance), c.shows) << testing::PrintToString(std::wstring(c.line));
}

TEST(TextRows, FirstLinesKeepTheirBreaksAndCutOnlyInsideLines) {
    const auto firstTwo = [](std::wstring_view line) { return std::min<size_t>(line.size(), 2); };
    const auto whole = [](std::wstring_view line) { return line.size(); };
    const struct {
        const wchar_t* text;
        long long lines;
        bool breaks, cut;
        const wchar_t* kept;
    } cases[] = {
        {L"ab\r\ncd\n\ref\rgh", 2, true, false, L"ab\r\ncd\n\r"},
        {L"ab\r\ncd\n\ref\rgh", 3, true, false, L"ab\r\ncd\n\ref\r"},
        {L"ab\r\ncd\n\ref\rgh", 9, true, false, L"ab\r\ncd\n\ref\rgh"},
        {L"ab\r\r\ncd", 2, true, false, L"ab\r\r\n"},
        {L"ab\r\r\ncd", 3, true, false, L"ab\r\r\ncd"},
        {L"abc\r\ndef\nghij\rkl", 3, true, true, L"ab\r\nde\ngh\r"},
        {L"ab\r\ncdef\r\ngh", 2, true, true, L"ab\r\ncd\r\n"},
        {L"abcd\r\nef", 1, false, true, L"ab"},
        {L"ab", 1, false, false, L"ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        std::wstring store;
        const std::wstring_view text = c.text;
        const std::wstring_view kept = FirstLines(text, c.lines, c.breaks, firstTwo, store);
        EXPECT_EQ(std::wstring(kept), c.kept);
        EXPECT_EQ(kept.data() == text.data(), !c.cut) << "a view of the text unless a line was cut";
        store.clear();
        const std::wstring_view all = FirstLines(text, c.lines, c.breaks, whole, store);
        EXPECT_EQ(all.data(), text.data());
    }
}

}  // namespace
