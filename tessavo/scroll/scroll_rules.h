// The arithmetic of the scroll bars along their axis, in twips. No Windows
// headers.
//
// Along the bar of length L: the first arrow button is the band p <= 255,
// the second the band p >= L - 270; the thumb of length T runs between the
// separators at 270 and L - 285; its travel is L - 510 - T.
#pragma once

#include <cstdint>
#include <optional>

#include "tessavo/base/currency.h"

namespace tessavo::scroll {

// Thumb length for a bar of `length` twips at `percent` of the track:
// Int((L - 510) * percent / 100). A bar shorter than its two arrows has no
// track: its thumb is 0 long, never negative.
int ThumbLength(int length, int percent);

// The smallest multiple of 15 not below x (Int((x + 14) / 15) * 15).
double SnapUp15(double x);

// The thumb's place for `value` in min..max: the snapped position before
// the clamp to the separators; none when max equals min (the thumb stays).
std::optional<int> ThumbFor(Currency value, Currency min, Currency max, int length, int thumbLength);

// The thumb held between the separators: 270 at least, and at most
// nearest(L - 285 - T), the second bound winning.
int ClampThumb(int pos, int length, int thumbLength);

// The value a dragged thumb at `pos` stands for: min + Int((pos - 255) *
// (max - min) / travel); exactly min at the first separator and max at the
// second. None when the thumb has no travel (a track no longer than the
// thumb): nothing to divide by, the value stays.
std::optional<Currency> DragValue(int pos, Currency min, Currency max, int length, int thumbLength);

// Page areas and the thumb, for the track's tests (the arrows are hover
// states, not zones of a press): Before 255 < p < pos, After pos + T < p <
// L - 270, Thumb pos <= p <= pos + T.
bool InBefore(int p, int thumbPos);
bool InAfter(int p, int thumbPos, int thumbLength, int length);
bool OnThumb(int p, int thumbPos, int thumbLength);

}  // namespace tessavo::scroll
