// The path splitters.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sorvane/catalogue/paths.h"

using sorvane::catalogue::TextAfterLast;
using sorvane::catalogue::TextBeforeLast;

namespace {

// Checks, from one table, how TextAfterLast and TextBeforeLast cut a wide text at the last
// occurrence of a separator. Letters match in either case, and a separator of several characters
// is cut out whole. When the separator is absent, or the text is empty, the whole text is the part
// after and there is no part before.
TEST(Paths, TextAfterLastAndTextBeforeLast) {
    struct Case {
        const wchar_t* text;
        const wchar_t* separator;
        const wchar_t* after;
        std::optional<std::wstring> before;
    };
    const Case cases[] = {
        {L"D:\\图库\\a.jpg", L"\\", L"a.jpg", L"D:\\图库"},
        {L"D:\\图库\\a.jpg", L".", L"jpg", L"D:\\图库\\a"},
        {L"D:\\图库\\a.b.jpg", L".", L"jpg", L"D:\\图库\\a.b"},
        {L"D:\\图库\\a.b.jpg", L"\\", L"a.b.jpg", L"D:\\图库"},
        {L"chair", L".", L"chair", std::nullopt},
        {L"bmp", L".", L"bmp", std::nullopt},
        {L".jpg", L".", L"jpg", L""},
        {L"D:\\pics\\", L"\\", L"", L"D:\\pics"},
        {L"\\a", L"\\", L"a", L""},
        {L"", L"\\", L"", std::nullopt},
        {L"fileXdat", L"x", L"dat", L"file"},   // letters match in either case
        {L"filexdat", L"X", L"dat", L"file"},
        {L"fileXmax", L"x", L"", L"fileXma"},   // the last x is the one of "max"
        {L"a.TAR.gz", L"tar", L".gz", L"a."},  // a longer separator is cut whole
    };
    for (const auto& c : cases) {
        // Labels a failure with the row's index in the table.
        SCOPED_TRACE(static_cast<int>(&c - cases));
        EXPECT_EQ(TextAfterLast(c.text, c.separator), c.after);
        EXPECT_EQ(TextBeforeLast(c.text, c.separator), c.before);
    }
}

}  // namespace
