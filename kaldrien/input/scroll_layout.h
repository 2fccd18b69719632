// VH_Scroll arithmetic: the layout of arrows, track and thumb, the thumb's
// place for a value, and the value steps of its input. No Windows headers.
//
// Everything is in twips along the bar (the length) and across it (the
// thickness). The range is Max - Min and the page the thumb stands for;
// both are taken in 64 bits, so no range overflows. A range of 0 or less
// (stored properties can give one) lays out a sane bar: the thumb fills the
// track, sits at its start, and every step keeps it there. A page below 1
// counts as 1.
#pragma once

#include <cstdint>

namespace kaldrien::scroll {

inline constexpr double kArrow = 240;      // arrow box, both sides
inline constexpr double kThickness = 240;  // the bar across
inline constexpr double kMinLength = 480;  // the bar along, at least (or above)
inline constexpr double kMinThumb = 120;   // a thumb this long or shorter becomes this

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

// The control's size once its thickness is fixed: vertical bars are 240
// wide and at least 480 tall (a height of 480 or less becomes 480);
// horizontal ones the reverse.
Size FixedSize(Size given, bool vertical);

struct Layout {
    double length = 0;          // the control along the bar
    double trackLength = 0;     // between the arrows
    double thumbLength = 0;     // at least kMinThumb
    bool thumbVisible = false;  // the thumb fits between the arrows
    double secondArrow = 0;     // where the second arrow starts along the bar
};

// The layout of a control of `length` along the bar (after FixedSize), for
// a range of `range` (Max - Min) and a page of `page`.
Layout LayoutBar(double length, std::int64_t range, std::int64_t page);

// Twips the thumb moves per unit of value; 0 when the range is 0 or less.
float Step(double trackLength, double thumbLength, std::int64_t range);

// The thumb's start within the track for a value.
double ThumbPosition(std::int32_t value, std::int32_t min, float step);

// One move of the value by `delta` (an auto-repeat tick or a track page):
// the value and the thumb's place afterwards, and whether a limit stopped it.
struct Move {
    std::int32_t value = 0;
    double position = 0;
    bool atLimit = false;
    bool operator==(const Move&) const = default;
};
struct Bar {
    std::int32_t min = 0, max = 100, value = 0;
    double trackLength = 0, thumbLength = 0, position = 0;
};
// Towards Max when `up`, else towards Min; `delta` at least 1.
Move StepValue(const Bar& bar, std::int32_t delta, bool up);

// Where a click along the bar falls: before the thumb, on it (both ends
// included), or after it.
enum class Hit { Before, Thumb, After };
Hit HitThumb(double coordinate, double position, double thumbLength);

// The thumb's place while dragged: `coordinate` and `grab` along the bar,
// relative to the thumb.
double DragPosition(const Bar& bar, double grab, double coordinate);

// The value taken from the thumb's place at the end of a drag (nearest,
// halves to even); Min when the step is 0.
std::int32_t ValueAt(const Bar& bar);

}  // namespace kaldrien::scroll
