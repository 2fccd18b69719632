// Exact, checked Currency arithmetic for the controls' ranges and steps.
// No Windows headers (the VARIANT conversions are in currency_variant.h).
//
// A Currency is a 64-bit signed count of ten-thousandths. Sums, differences
// and products by a count either give the exact result or refuse (an empty
// optional): they never wrap. A control that gets a refusal keeps its state.
//
//   Currency v = Currency::FromWhole(50);
//   if (auto next = Plus(v, step)) v = *next;   // refused: v stays as it was
#pragma once

#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>

#include "runtime/control/scale.h"

namespace tessavo {

class Currency {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency FromUnits(std::int64_t units) { return Currency(units); }
    static constexpr Currency Max() { return Currency(std::numeric_limits<std::int64_t>::max()); }
    static constexpr Currency Min() { return Currency(std::numeric_limits<std::int64_t>::min()); }

    // A whole number of currency units; refused when it does not fit
    // (|n| above 922,337,203,685,477).
    static constexpr std::optional<Currency> FromWhole(std::int64_t n) {
        std::int64_t u = 0;
        if (__builtin_mul_overflow(n, kScale, &u)) return std::nullopt;
        return Currency(u);
    }

    // A floating-point amount, rounded to the nearest ten-thousandth with
    // halves to the even neighbour; refused for NaN, infinities and amounts
    // outside the type's range.
    static std::optional<Currency> FromDouble(double v) {
        if (!std::isfinite(v)) return std::nullopt;
        const double scaled = v * static_cast<double>(kScale);
        double r = std::floor(scaled);
        const double frac = scaled - r;
        if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
        // 2^63 is the first double past the top; -2^63 itself fits.
        if (r >= 9223372036854775808.0 || r < -9223372036854775808.0) return std::nullopt;
        return Currency(static_cast<std::int64_t>(r));
    }

    constexpr std::int64_t Units() const { return units_; }
    double ToDouble() const { return static_cast<double>(units_) / static_cast<double>(kScale); }

    // To a 32-bit whole number, halves to even; refused when the rounded
    // number leaves the range (2147483647.5 rounds up past it,
    // -2147483648.5 rounds to the even bottom).
    std::optional<std::int32_t> ToLong() const {
        constexpr std::int64_t top = std::int64_t{std::numeric_limits<std::int32_t>::max()} * kScale + kScale / 2;
        constexpr std::int64_t bottom = std::int64_t{std::numeric_limits<std::int32_t>::min()} * kScale - kScale / 2;
        if (units_ >= top || units_ < bottom) return std::nullopt;
        // Exact in a double over this range, so the rounding sees true halves.
        return rt::control::RoundToInt(ToDouble());
    }

    constexpr auto operator<=>(const Currency&) const = default;

private:
    constexpr explicit Currency(std::int64_t units) : units_(units) {}
    std::int64_t units_ = 0;
};

constexpr std::optional<Currency> Plus(Currency a, Currency b) {
    std::int64_t r = 0;
    if (__builtin_add_overflow(a.Units(), b.Units(), &r)) return std::nullopt;
    return Currency::FromUnits(r);
}

constexpr std::optional<Currency> Minus(Currency a, Currency b) {
    std::int64_t r = 0;
    if (__builtin_sub_overflow(a.Units(), b.Units(), &r)) return std::nullopt;
    return Currency::FromUnits(r);
}

// An amount times a whole count (a number of steps).
constexpr std::optional<Currency> Times(Currency a, std::int64_t count) {
    std::int64_t r = 0;
    if (__builtin_mul_overflow(a.Units(), count, &r)) return std::nullopt;
    return Currency::FromUnits(r);
}

// `a` moved by `step`, or `a` itself when the sum would leave the type:
// the form a control's step takes when a refused step keeps its value.
constexpr Currency StepOrKeep(Currency a, Currency b) {
    auto r = Plus(a, b);
    return r ? *r : a;
}

// An amount as the nearest whole number of pixels or twips: halves to even
// by the controls' one rounding rule (clamped to the int range).
inline int RoundCurrencyToInt(Currency c) { return rt::control::RoundToInt(c.ToDouble()); }

}  // namespace tessavo
