/*
 * Converts between a Currency value and the thumb's twip position on a track that starts after the
 * first arrow and ends before the second. Positions run from 270 to length - 285 - thumbLength.
 * Value to position goes through ThumbFor, which is snapped to 15 twips, and the reverse goes
 * through DragValue in whole units. The hit tests split the bar into the track before the thumb,
 * the thumb and the track after it.
 */
#include "tessavo/scroll/scroll_rules.h"

#include <cmath>

namespace tessavo::scroll {

namespace {
// Difference of two amounts in ten-thousandths, without overflow.
double UnitsBetween(Currency a, Currency b) {
    return static_cast<double>(static_cast<__int128>(a.Units()) - b.Units());
}
}  // namespace

// Example: a length of 1510 at 10 percent gives floor(1000 * 10 / 100) = 100.
int ThumbLength(int length, int percent) {
    if (length <= 510) return 0;
    return static_cast<int>(std::floor(static_cast<double>(length - 510) * percent / 100.0));
}

double SnapUp15(double x) { return std::floor((x + 14) / 15) * 15; }

// Equal bounds give no position, so the caller keeps the old one. fabs keeps offsets positive when
// Max is below Min. Example: value 50 in 0 to 100 on length 1510 with a 100-twip thumb gives
// travel 900 and offset 450, and 450 + 255 = 705 snaps to 705.
std::optional<int> ThumbFor(Currency value, Currency min, Currency max, int length, int thumbLength) {
    if (max == min) return std::nullopt;
    const double travel = static_cast<double>(length) - 510 - thumbLength;
    const double offset = std::floor(std::fabs(UnitsBetween(value, min) * travel / UnitsBetween(max, min)));
    return rt::control::RoundToInt(SnapUp15(offset + 255));
}

int ClampThumb(int pos, int length, int thumbLength) {
    if (pos <= 270) pos = 270;
    const int last = length - 285 - thumbLength;
    if (pos >= last) pos = last;
    return pos;
}

// Example: pos 705 on length 1510 with a 100-twip thumb over 0 to 100 gives 450 * 100 / 900 = 50.
// Any fraction of a unit is dropped by floor.
std::optional<Currency> DragValue(int pos, Currency min, Currency max, int length, int thumbLength) {
    const int travel = length - 510 - thumbLength;
    if (travel <= 0) return std::nullopt;
    if (pos == 270) return min;
    if (pos == length - 285 - thumbLength) return max;
    // (pos - 255) * (max - min) in units, exact; the quotient in floating
    // point, Int on whole currency units.
    const __int128 product = static_cast<__int128>(pos - 255) * (static_cast<__int128>(max.Units()) - min.Units());
    const double whole = std::floor(static_cast<double>(product) / (static_cast<double>(travel) * Currency::kScale));
    const __int128 v = static_cast<__int128>(min.Units()) + static_cast<__int128>(whole) * Currency::kScale;
    if (v > Currency::Max().Units() || v < Currency::Min().Units()) return std::nullopt;
    return Currency::FromUnits(static_cast<std::int64_t>(v));
}

// The bounds are strict, so a point on the thumb's edge counts as on the thumb and not as track.
bool InBefore(int p, int thumbPos) { return 255 < p && p < thumbPos; }
bool InAfter(int p, int thumbPos, int thumbLength, int length) {
    return thumbPos + thumbLength < p && p < length - 270;
}
bool OnThumb(int p, int thumbPos, int thumbLength) { return thumbPos <= p && p <= thumbPos + thumbLength; }

}  // namespace tessavo::scroll
