// Conversions of property-page fields: the leading number of a text and the
// text of a number, which must give each other back in every locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "runtime/control/page_values.h"

namespace {

using rt::control::LeadingNumber;
using rt::control::NumberText;

TEST(PageValues, LeadingNumberOfText) {
    const struct {
        const wchar_t* text;
        double value;
    } cases[] = {
        {L"12abc", 12},     {L"", 0},           {L"abc", 0},        {L"1 5", 15},      {L" \t-2.5\n", -2.5},
        {L"+3", 3},         {L"1.5.7", 1.5},    {L".5", 0.5},       {L"1e3", 1000},    {L"2E-2x", 0.02},
        {L"7E", 7},         {L"7E+", 7},        {L"&H10", 16},      {L"&hff", 255},    {L"&HFFFF", -1},
        {L"&H10000", 65536}, {L"&HFFFFFFFF", -1}, {L"&O17", 15},    {L"&O8", 0},       {L"&Hz", 0},
        {L"-", 0},          {L"1,5", 1},        {L"1e-400", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << c.text;
    EXPECT_TRUE(std::isinf(LeadingNumber(L"1e400")));
}

TEST(PageValues, NumberTextGivesTheNumberBackInAnyLocale) {
    const struct {
        double value;
        const wchar_t* text;
    } cases[] = {
        {0, L"0"}, {7, L"7"}, {-3, L"-3"}, {1.5, L"1.5"}, {0.1, L"0.1"}, {1234567890123.0, L"1234567890123"},
        {1e20, L"1E+20"}, {1.25e-7, L"1.25E-7"}, {2.0 / 3.0, L"0.666666666666667"},
    };
    for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR"}) {
        std::setlocale(LC_ALL, locale);   // a comma locale where one exists
        for (const auto& c : cases) {
            EXPECT_EQ(NumberText(c.value), c.text) << locale;
            EXPECT_NEAR(LeadingNumber(NumberText(c.value)), c.value, std::fabs(c.value) * 1e-14) << c.text;
        }
    }
    std::setlocale(LC_ALL, "C");
}

// One separator both ways: a comma locale shows "1,5" and reads it back;
// a "." there ends the number instead of being taken as the separator.
TEST(PageValues, TheLocalesSeparatorBothWays) {
    const struct {
        const wchar_t* text;
        wchar_t decimal;
        double value;
    } cases[] = {
        {L"1,5", L',', 1.5}, {L"1.5", L',', 1}, {L"-0,25E1", L',', -2.5}, {L",5", L',', 0.5},
        {L"1,5,7", L',', 1.5}, {L"&H10", L',', 16}, {L"1,5", L'.', 1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text, c.decimal), c.value) << c.text;
    EXPECT_EQ(NumberText(1.5, L','), L"1,5");
    EXPECT_EQ(NumberText(1.25e-7, L','), L"1,25E-7");
    EXPECT_EQ(NumberText(-3, L','), L"-3");
    for (double v : {0.5, -2.75, 1e20, 2.0 / 3.0})
        EXPECT_NEAR(LeadingNumber(NumberText(v, L','), L','), v, std::fabs(v) * 1e-14);
}

TEST(PageValues, CheckStates) {
    EXPECT_EQ(rt::control::CheckStateOfValue(-1), 1);   // True
    EXPECT_EQ(rt::control::CheckStateOfValue(0), 0);
    EXPECT_EQ(rt::control::CheckStateOfValue(1), 1);
    EXPECT_EQ(rt::control::CheckStateOfValue(2), 2);
    EXPECT_FALSE(rt::control::ValueOfCheckState(0));
    EXPECT_TRUE(rt::control::ValueOfCheckState(2));
}

}  // namespace
