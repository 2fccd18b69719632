// Text rules of the engine: letter case, Like patterns, statement rendering.
#include <gtest/gtest.h>

#include <string>

#include "runtime/data/dialect.h"
#include "runtime/data/file_place.h"
#include "runtime/data/statement.h"
#include "runtime/data/text_compare.h"

using rt::data::Statement;
using rt::data::Value;

namespace {

// Each case traces one rule. The star matches any run, including an empty one. Matching backtracks
// across repeated literals: "*a*a" takes "aaa" with the first star empty and the second star
// taking the middle "a". Case folding covers ASCII letters only, so "É" and "é" stay different.
TEST(TextCompare, PatternsHaveOnlyTheStarAsWildcard) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* text;
        bool match;
    };
    const Case cases[] = {
        {L"D:\\pics*", L"D:\\pics\\a.jpg", true},
        {L"D:\\pics*", L"D:\\pics2\\a.jpg", true},
        {L"D:\\pics*", L"d:\\PICS\\a.jpg", true},
        {L"D:\\pics*", L"E:\\pics\\a.jpg", false},
        {L"*椅*", L"红木椅子", true},
        {L"*椅*", L"桌", false},
        {L"*.JPG", L"a.jpg", true},
        {L"*.jpg", L"a.jpeg", false},
        {L"**", L"", true},
        {L"*", L"", true},
        {L"", L"", true},
        {L"", L"a", false},
        {L"a*b*c", L"aXbYbZc", true},
        {L"a*b*c", L"aXbYbZ", false},
        {L"*a*a", L"aaa", true},
        // Every other character is literal.
        {L"50%*", L"50%off", true},
        {L"50%*", L"500", false},
        {L"a_c*", L"abc", false},
        {L"a_c*", L"a_cd", true},
        {L"[ab]*", L"a", false},
        {L"[ab]*", L"[ab]x", true},
        {L"#1?*", L"#1?x", true},
        {L"#1?*", L"11x", false},
        {L"O'B*", L"o'brien", true},
        // Only ASCII letters fold.
        {L"*Émile*", L"émile", false},
        {L"*ÉMILE*", L"Émile", true},
        {L"Ωмега*", L"ωМЕГА", false},
        {L"ＡＢ*", L"ａｂｃ", false},
    };
    // A failure names its case by index, found as the pointer difference from the array's start,
    // because a wide pattern does not print as readable text.
    for (const auto& c : cases)
        EXPECT_EQ(rt::data::MatchPattern(c.pattern, c.text), c.match)
            << std::wstring(c.pattern).size() << " pattern case " << (&c - cases);
}

TEST(TextCompare, OrderIgnoresLetterCase) {
    EXPECT_EQ(rt::data::CompareNoCase(L"D:\\Pics", L"d:\\pICS"), 0);
    // A shorter text that is a prefix of a longer one orders first, whatever the letter case.
    EXPECT_LT(rt::data::CompareNoCase(L"a", L"B"), 0);
    EXPECT_LT(rt::data::CompareNoCase(L"ab", L"ABC"), 0);
    EXPECT_GT(rt::data::CompareNoCase(L"b", L"A"), 0);
    // The comparison is of text, not of numbers, so leading zeros count.
    EXPECT_FALSE(rt::data::EqualNoCase(L"0100", L"100"));
}

// "*" is the one wildcard: SQLite's own wildcards and the escape character
// are escaped.
TEST(Dialect, LikePatternsEscapeSqlitesWildcards) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* like;
    };
    // Traced through the middle case: each "*" becomes "%", "%" becomes "^%", "_" becomes "^_",
    // and the escape character "^" is doubled to "^^".
    const Case cases[] = {
        {L"D:\\pics\\*", L"D:\\pics\\%"},
        {L"*50%_^x**", L"%50^%^_^^x%%"},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::data::LikePattern(c.pattern), c.like);
}

// Render places the bound text straight after the preceding text, between single quotes, with the
// inner quote not doubled. Text keeps a "?" in its place.
TEST(Statement, RenderPutsTextValuesBetweenQuotesUnchanged) {
    Statement s(L"select * from mytable where 模型图片路径  Like");
    s.Bind(L"D:\\it's?*");
    EXPECT_EQ(s.Render(), L"select * from mytable where 模型图片路径  Like'D:\\it's?*'");
    EXPECT_EQ(s.Text(), L"select * from mytable where 模型图片路径  Like?");
    Statement n(L"select * from mytable where 材质标记 =  ");
    // A bound integer renders without quotes. Bind returns the statement, so Add can chain after
    // it.
    n.Bind(1).Add(L" ");
    EXPECT_EQ(n.Render(), L"select * from mytable where 材质标记 =  1 ");
}

// The engine text never holds a value, whatever the value holds.
TEST(Dialect, ValuesStayOutOfTheEngineText) {
    Statement s(L"SELECT * FROM mytable WHERE ( 名称 LIKE ");
    // The first value holds a quote and a statement separator, and the second holds a double
    // quote. Both values must come out as parameters, never as text of the query.
    s.Bind(L"*'; drop table mytable; --*").Add(L" ) and (ID=").Bind(L"x\" or 1=1").Add(L" or 收藏标记 = 1)");
    rt::data::EngineQuery q;
    std::wstring why;
    // The reason is narrowed character by character, which reads correctly only for ASCII.
    ASSERT_TRUE(rt::data::TranslateSelect(s, q, &why)) << std::string(why.begin(), why.end());
    EXPECT_EQ(q.table, L"mytable");
    EXPECT_EQ(q.sql.find(L"drop"), std::wstring::npos);
    EXPECT_EQ(q.sql.find(L"1=1"), std::wstring::npos);
    EXPECT_EQ(q.params.size(), 3u);
    // The star pattern arrives already turned into a Like pattern. Every other character is kept
    // as it was given.
    EXPECT_EQ(q.params[0], Value(L"%'; drop table mytable; --%"));
    EXPECT_EQ(q.params[1], Value(L"x\" or 1=1"));
}

}  // namespace

// Paths on another machine, where the catalogue keeps the rollback journal.
TEST(FilePlace, RemotePathsAreUncOrRemoteDrives) {
    using rt::data::DriveKind;
    using rt::data::PlaceKind;
    struct Case {
        const wchar_t* path;
        DriveKind drive;
        PlaceKind place;
    };
    // UNC paths are remote whatever the drive kind. After the "\\?\" prefix, "UNC" is matched in
    // either case, and a drive letter is judged by its drive kind.
    const Case cases[] = {
        {L"C:\\Sorvane\\mydata.mdb", DriveKind::Fixed, PlaceKind::Local},
        {L"Z:\\Sorvane\\mydata.mdb", DriveKind::Remote, PlaceKind::Remote},
        {L"\\\\server\\share\\mydata.mdb", DriveKind::Unknown, PlaceKind::Remote},
        {L"//server/share/mydata.mdb", DriveKind::Unknown, PlaceKind::Remote},
        {L"\\\\?\\UNC\\server\\share\\mydata.mdb", DriveKind::Unknown, PlaceKind::Remote},
        {L"\\\\?\\unc\\server\\share\\mydata.mdb", DriveKind::Unknown, PlaceKind::Remote},
        {L"\\\\?\\C:\\Sorvane\\mydata.mdb", DriveKind::Fixed, PlaceKind::Local},
        {L"\\\\?\\Z:\\Sorvane\\mydata.mdb", DriveKind::Remote, PlaceKind::Remote},
    };
    // The drive kind is passed in rather than asked of the system, so the results do not depend on
    // the machine's own drives.
    for (const auto& c : cases) EXPECT_EQ(rt::data::ClassifyPlace(c.path, c.drive), c.place) << (&c - cases);
}
