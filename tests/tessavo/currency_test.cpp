// Currency arithmetic: exact steps that refuse instead of wrapping, the
// roundings to ten-thousandths and to whole numbers, and VARIANT input.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tessavo/base/currency.h"
#include "tessavo/base/currency_variant.h"

namespace tessavo {
namespace {

// kTop and kBottom are the int64 edges, counted in units; a unit is a ten-thousandth, as
// FromWhole(922337203685477) giving 9223372036854770000 shows below.
constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kBottom = std::numeric_limits<std::int64_t>::min();

// Wraps a raw count of ten-thousandths, so U(10000) is one whole.
Currency U(std::int64_t units) { return Currency::FromUnits(units); }

// Each case gives both operands and, for Plus and Minus separately, whether a result is expected
// and its units. A step that would leave the range yields an empty result rather than a wrapped
// value. The second case lies above 2^53, where doubles are 128 apart, so only integer arithmetic
// keeps the last unit. kTop plus kBottom is -1 and fits, but kTop minus kBottom and kBottom minus
// kTop both leave the range.
TEST(Currency, SumsAndDifferencesAreExactOrRefused) {
    struct Case {
        const char* what;
        std::int64_t a, b;
        bool plusOk;
        std::int64_t plus;
        bool minusOk;
        std::int64_t minus;
    } cases[] = {
        {"ordinary step", 500000, 10000, true, 510000, true, 490000},
        {"a ten-thousandth is not lost", 900719925474099300, 1, true, 900719925474099301, true, 900719925474099299},
        {"top plus one unit", kTop, 1, false, 0, true, kTop - 1},
        {"top reached exactly", kTop - 10000, 10000, true, kTop, true, kTop - 20000},
        {"bottom minus one unit", kBottom, 1, true, kBottom + 1, false, 0},
        {"bottom reached exactly", kBottom + 10000, -10000, true, kBottom, true, kBottom + 20000},
        {"step overshooting the top", kTop - 5, 100000, false, 0, true, kTop - 100005},
        {"negative step past the bottom", kBottom + 5, -100000, false, 0, true, kBottom + 100005},
        {"top and bottom", kTop, kBottom, true, -1, false, 0},
        {"bottom minus top", kBottom, kTop, true, -1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = Plus(U(c.a), U(c.b));
        // ASSERT ends this case before an empty result could be dereferenced.
        ASSERT_EQ(p.has_value(), c.plusOk);
        if (p) EXPECT_EQ(p->Units(), c.plus);
        auto m = Minus(U(c.a), U(c.b));
        ASSERT_EQ(m.has_value(), c.minusOk);
        if (m) EXPECT_EQ(m->Units(), c.minus);
    }
}

// Times multiplies the units by a plain count. kBottom times -1 would be kTop + 1, so it is
// refused; (kTop / 2 + 1) x 2 is also kTop + 1, while kBottom / 2 doubles exactly to kBottom.
TEST(Currency, TimesACountAndWholeNumbers) {
    struct Case {
        std::int64_t units, count;
        bool ok;
        std::int64_t want;
    } cases[] = {
        {10000, 3, true, 30000},
        {-25, 4, true, -100},
        {kTop, 1, true, kTop},
        {kTop, -1, true, -kTop},
        {kBottom, -1, false, 0},
        {kTop / 2 + 1, 2, false, 0},
        {kBottom / 2, 2, true, kBottom},
        {kBottom / 2 - 1, 2, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        auto r = Times(U(c.units), c.count);
        ASSERT_EQ(r.has_value(), c.ok) << c.count;
        if (r) EXPECT_EQ(r->Units(), c.want);
    }
    // FromWhole scales by 10000: 922337203685477 becomes 9223372036854770000, which fits, but
    // 922337203685478 would need 9223372036854780000, past kTop, so it is refused; the negative
    // side mirrors this.
    EXPECT_EQ(Currency::FromWhole(922337203685477)->Units(), 9223372036854770000);
    EXPECT_FALSE(Currency::FromWhole(922337203685478));
    EXPECT_EQ(Currency::FromWhole(-922337203685477)->Units(), -9223372036854770000);
    EXPECT_FALSE(Currency::FromWhole(-922337203685478));
}

// StepOrKeep returns the sum when it fits and otherwise the first value unchanged: kTop - 3 plus 3
// lands exactly on kTop, while plus 4 would pass it and keeps kTop - 3.
TEST(Currency, StepOrKeepKeepsTheValueOnOverflow) {
    EXPECT_EQ(StepOrKeep(U(kTop - 3), U(3)).Units(), kTop);
    EXPECT_EQ(StepOrKeep(U(kTop - 3), U(4)).Units(), kTop - 3);
    EXPECT_EQ(StepOrKeep(U(kBottom), U(-1)).Units(), kBottom);
}

// FromDouble multiplies by 10000 and rounds halves to even. For example, 1.23456 gives 12345.6,
// which becomes 12346, and 922337203685477.6 gives about 9223372036854776000, past kTop. NaN,
// infinity and magnitudes such as 1e300 are refused, and the case at the lower edge expects
// kBottom itself.
TEST(Currency, FromDoubleRoundsHalvesToEven) {
    struct Case {
        double v;
        bool ok;
        std::int64_t units;
    } cases[] = {
        {50, true, 500000},
        {0.03125, true, 312},   // 312.5 units: to the even 312
        {0.09375, true, 938},   // 937.5 units: to the even 938
        {-0.03125, true, -312},
        {-0.09375, true, -938},
        {1.23456, true, 12346},
        {900000000000000.0, true, 9000000000000000000},
        {922337203685477.6, false, 0},  // rounds past the top
        {-922337203685477.5808, true, kBottom},
        {1e300, false, 0},
        {-1e300, false, 0},
        {std::numeric_limits<double>::quiet_NaN(), false, 0},
        {std::numeric_limits<double>::infinity(), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        auto r = Currency::FromDouble(c.v);
        ASSERT_EQ(r.has_value(), c.ok);
        if (r) EXPECT_EQ(r->Units(), c.units);
    }
}

// ToLong rounds the units to a whole 32-bit number, halves to even: 25000 is 2.5 and goes to 2,
// 35000 is 3.5 and goes to 4, and 4999 is 0.4999 and goes to 0. At the int32 edges the rounded
// value, not the truncated one, decides whether the result is refused.
TEST(Currency, ToLongRoundsHalvesToEvenWithinRange) {
    struct Case {
        std::int64_t units;
        bool ok;
        std::int32_t want;
    } cases[] = {
        {25000, true, 2},   {35000, true, 4},   {-25000, true, -2}, {-35000, true, -4},
        {25001, true, 3},   {-25001, true, -3}, {4999, true, 0},    {0, true, 0},
        {21474836470000, true, 2147483647},
        {21474836474999, true, 2147483647},
        {21474836475000, false, 0},  // .5 rounds to the even 2147483648
        {-21474836480000, true, -2147483647 - 1},
        {-21474836485000, true, -2147483647 - 1},  // .5 rounds to the even bottom
        {-21474836485001, false, 0},
        {kTop, false, 0},
        {kBottom, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        auto r = U(c.units).ToLong();
        ASSERT_EQ(r.has_value(), c.ok);
        if (r) EXPECT_EQ(*r, c.want);
    }
}

TEST(Currency, FromVariant) {
    // Takes the VARIANT by value and clears that copy after converting, so a BSTR stored in v is
    // freed here; each BSTR case therefore stores a fresh string before the next call.
    auto of = [](VARIANT v) {
        auto r = CurrencyFromVariant(v);
        VariantClear(&v);
        return r;
    };
    VARIANT v;
    VariantInit(&v);

    // VT_CY passes its int64 through unchanged, whole-number types scale by 10000 (-7 gives
    // -70000), and VT_R8 rounds 0.03125 to 312 units as FromDouble does.
    V_VT(&v) = VT_CY;
    V_CY(&v).int64 = kBottom;
    EXPECT_EQ(of(v)->Units(), kBottom);
    V_VT(&v) = VT_I2;
    V_I2(&v) = -7;
    EXPECT_EQ(of(v)->Units(), -70000);
    V_VT(&v) = VT_I4;
    V_I4(&v) = 1000000;
    EXPECT_EQ(of(v)->Units(), 10000000000);
    V_VT(&v) = VT_R8;
    V_R8(&v) = 0.03125;
    EXPECT_EQ(of(v)->Units(), 312);
    V_R8(&v) = 1e19;
    EXPECT_FALSE(of(v)) << "out of range is refused";
    V_VT(&v) = VT_I8;
    V_I8(&v) = 922337203685478;
    EXPECT_FALSE(of(v));
    // All bits set in an unsigned 64-bit value is a huge positive number and must be refused, not
    // read as signed -1.
    V_VT(&v) = VT_UI8;
    V_UI8(&v) = 0xFFFFFFFFFFFFFFFFull;
    EXPECT_FALSE(of(v)) << "no wrap to -1";

    // Strings are parsed as decimals: "12.5" becomes 125000 units, while text that is no number
    // and a 20-digit value that cannot fit are both refused.
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(L"12.5");
    EXPECT_EQ(of(v)->Units(), 125000);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(L"not a number");
    EXPECT_FALSE(of(v));
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(L"99999999999999999999");
    EXPECT_FALSE(of(v));

    // The variant only points at the local d, so it is converted directly, with no VariantClear.
    double d = -2.5;
    V_VT(&v) = VT_R8 | VT_BYREF;
    V_R8REF(&v) = &d;
    EXPECT_EQ(CurrencyFromVariant(v)->Units(), -25000) << "by reference";

    // ToCy and FromCy copy the raw int64 both ways, with no scaling.
    EXPECT_EQ(ToCy(U(kTop)).int64, kTop);
    CY cy{};
    cy.int64 = 123;
    EXPECT_EQ(FromCy(cy).Units(), 123);
}

}  // namespace
}  // namespace tessavo
