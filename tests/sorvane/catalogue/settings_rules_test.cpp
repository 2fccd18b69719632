// Reading and writing rules of the settings values.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "sorvane/catalogue/settings_rules.h"

using namespace sorvane::catalogue;

namespace {

// Checks the pure rules that turn settings texts into values and values into text: numbers read
// from text and rounded to 32-bit whole numbers, the two-way choice, the recent-day count, lists
// cut at hashes, and single-precision display. Each test runs a table of cases, and SCOPED_TRACE
// labels a failure with the row's index.
TEST(SettingsRules, NumberOfATextTakenToAWholeNumber) {
    struct Case {
        const wchar_t* text;
        double number;
        std::optional<std::int32_t> whole;
    };
    // Halves round to the even neighbour: 7.5 → 8, 12.5 → 12, -2.5 → -2. Blanks anywhere are
    // skipped and reading stops at the first character that cannot continue a number. A result
    // outside 32 bits gives nothing, as 2147483647.5 rounds to 2147483648.
    const Case cases[] = {
        {L"12 34", 1234, 1234},
        {L"7.5", 7.5, 8},
        {L"12.5", 12.5, 12},
        {L"13.5", 13.5, 14},
        {L"-2.5", -2.5, -2},
        {L"abc", 0, 0},
        {L"", 0, 0},
        {L"99999999999", 99999999999.0, std::nullopt},
        {L"2147483647", 2147483647.0, 2147483647},
        {L"2147483647.5", 2147483647.5, std::nullopt},
        {L"-2147483648.5", -2147483648.5, -2147483648},
        {L"   5   ", 5, 5},
        {L"\t5\r\n", 5, 5},
        {L"- 5", -5, -5},
        {L"+3", 3, 3},
        {L"12abc", 12, 12},
        {L"1.2.3", 1.2, 1},
        {L".5", 0.5, 0},
        {L"1.5E1", 15, 15},
        {L"1e 2", 100, 100},
        {L"2E", 2, 2},
        {L"2E-", 2, 2},
        {L"1E999", HUGE_VAL, std::nullopt},
        {L"1E-999", 0, 0},
        {L"12.37113", 12.37113, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(&c - cases));
        EXPECT_DOUBLE_EQ(NumberOfText(c.text), c.number);
        EXPECT_EQ(WholeNumberOfText(c.text), c.whole);
    }
}

TEST(SettingsRules, TwoWaySettingsAndRecentDays) {
    struct Case {
        const wchar_t* text;
        bool second;
        std::int32_t days;  // from a former value of 9
    };
    // Any nonzero number picks the second choice, even -1 or 0.5. Days are the rounded number held
    // to 0..30, so 24.74 → 25 and 31 → 30. A number with no 32-bit whole value, such as 1E20,
    // keeps the former 9.
    const Case cases[] = {
        {L"0", false, 0},     {L"0.0", false, 0},  {L"", false, 0},      {L"x", false, 0},
        {L"1", true, 1},      {L"-1", true, 0},    {L"2", true, 2},      {L"0.5", true, 0},
        {L"30", true, 30},    {L"31", true, 30},   {L"24.74", true, 25}, {L"1E20", true, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(&c - cases));
        EXPECT_EQ(SecondChoice(c.text), c.second);
        EXPECT_EQ(RecentDaysOfText(c.text, 9), c.days);
    }
}

TEST(SettingsRules, ListsAreCutAtEveryHash) {
    using V = std::vector<std::wstring>;
    // An empty text has no parts; otherwise n hashes give n + 1 parts, and empty or blank parts
    // are kept as they are.
    EXPECT_EQ(SplitList(L""), V{});
    EXPECT_EQ(SplitList(L"#家具##"), (V{L"", L"家具", L"", L""}));
    EXPECT_EQ(SplitList(L"欧式#美式# 中式 "), (V{L"欧式", L"美式", L" 中式 "}));
    EXPECT_EQ(SplitList(L"#"), (V{L"", L""}));
    EXPECT_EQ(SplitList(L" "), (V{L" "}));
}

TEST(SettingsRules, SinglePrecisionText) {
    struct Case {
        float value;
        const wchar_t* text;
    };
    // At most seven significant digits, no trailing zeros, and negative zero as 0. Exponent form
    // has a sign and two digits, as 1E-05 and 1.234568E+07.
    const Case cases[] = {
        {0.0f, L"0"},
        {-0.0f, L"0"},
        {30.0f, L"30"},
        {(648.0f - 568.0f) / 97.0f * 30.0f, L"24.74227"},
        {12.37113f, L"12.37113"},
        {0.5f, L"0.5"},
        {1.0f / 3.0f, L"0.3333333"},
        {0.0001f, L"0.0001"},
        {0.00001f, L"1E-05"},
        {12345678.0f, L"1.234568E+07"},
        {-2.25f, L"-2.25"},
    };
    for (const auto& c : cases) EXPECT_EQ(SingleText(c.value), c.text) << c.value;
}

}  // namespace
