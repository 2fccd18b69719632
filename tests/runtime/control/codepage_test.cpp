// Text in a code page and back: exact (nothing lost) and as the ANSI calls
// convert. The test prefix's ANSI code page is 936.
#include <gtest/gtest.h>

#include "runtime/control/codepage.h"

namespace rt::control {
namespace {

TEST(CodePage, ExactFormLosesNothingEitherWay) {
    struct Case {
        unsigned codePage;
        std::wstring text;
        std::optional<std::string> bytes;   // nothing: the text cannot be held
    } cases[] = {
        {936, L"D:\\椅.jpg", std::string("D:\\\xD2\xCE.jpg")},
        {936, L"模型", std::string("\xC4\xA3\xD0\xCD")},
        {936, L"", std::string()},
        {936, L"a\u0e01", std::nullopt},        // Thai: no '?' in its place
        {936, L"\U0001F600", std::nullopt},
        {1252, L"\u00e9", std::string("\xE9")},
        {1252, L"\u0101", std::nullopt},        // no best-fit 'a'
        {65001, L"\u00e9\u6a05", std::string("\xC3\xA9\xE6\xA8\x85")},
        {65001, std::wstring(1, wchar_t(0xD800)), std::nullopt},   // a lone surrogate
        {kAnsiCodePage, L"椅", std::string("\xD2\xCE")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codePage << " " << c.text.size());
        EXPECT_EQ(EncodeExact(c.codePage, c.text), c.bytes);
        if (c.bytes) {
            EXPECT_EQ(DecodeExact(c.codePage, *c.bytes), c.text);
        }
    }
    // Bytes that are no text of the code page: a lead byte without its
    // trail byte, an invalid trail byte.
    EXPECT_FALSE(DecodeExact(936, "a\xD2"));
    EXPECT_FALSE(DecodeExact(936, "\xD2\x7F"));
    EXPECT_FALSE(DecodeExact(65001, "\xC3"));
}

TEST(CodePage, AnsiFormReplacesWhatItCannotHoldAndCountsBytes) {
    EXPECT_EQ(Encode(kAnsiCodePage, L"a\u0e01b"), "a?b");
    EXPECT_EQ(Encode(kAnsiCodePage, L"模型"), "\xC4\xA3\xD0\xCD");
    EXPECT_EQ(Decode(kAnsiCodePage, "\xC4\xA3\xD0\xCD"), L"模型");
    EXPECT_FALSE(Decode(936, "ab\xD2").empty()) << "a cut character still reads";
    EXPECT_EQ(Decode(936, "ab\xD2").substr(0, 2), L"ab");
    // A caption's length in ANSI bytes: two a Chinese character, one a
    // character the code page lacks (it becomes '?').
    EXPECT_EQ(EncodedLength(kAnsiCodePage, L"模型ab"), 6u);
    EXPECT_EQ(EncodedLength(kAnsiCodePage, L"\u0e01"), 1u);
    EXPECT_EQ(EncodedLength(kAnsiCodePage, L""), 0u);
}

}  // namespace
}  // namespace rt::control
