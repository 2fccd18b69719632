// The progress bar's arithmetic: fill width, ramp colours, label text and
// position, and the value a drag gives. No Windows headers.
//
// Guarded where the plain formulas break: an empty range (Max = Min) draws
// no fill, a zero-length ramp or drawing area draws the ramp's first colour,
// components outside 0..255 are clamped, and a fill wider than the bar stops
// at its edge (values far outside the range cost nothing).
#pragma once

#include <cstdint>
#include <string>

#include "tessavo/base/rules.h"

namespace tessavo::bar {

// Fill width in pixels of a bar W pixels wide: (value - min) / (max - min)
// x W + 0.0001; negative when the range is empty (nothing to fill).
double FillWidth(double value, double min, double max, int width);

// The last column the ramp draws: floor(fill), at most the bar's width.
int LastColumn(double fill, int width);

// Component c of a ramp from `from` to `to` at step i of length `length`,
// rounded half to even and clamped to 0..255 (`from` for a length of 0).
int RampComponent(int from, int to, double i, double length);

// The RGB colour (0x00BBGGRR) at column i of the bar ramp / row y of the
// background ramp.
std::uint32_t BarColour(std::int32_t left, std::int32_t right, int column, double length);
std::uint32_t BackgroundColour(std::int32_t top, std::int32_t bottom, int row, int height);

// Label kinds (Label_Mode).
enum LabelMode { kNoLabel = 0, kPercentage = 1, kValue = 2, kSteps = 3 };

// x rounded to `decimals` places (halves to even) in the general number
// form: at most 15 significant digits, no trailing zeros, `separator` as
// the decimal point. Negative decimals count as 0; more than 22 as 22.
std::wstring Number(double x, int decimals, wchar_t separator);

std::wstring LabelText(int mode, double value, double min, double max, int decimals, wchar_t separator);

struct Position {
    int x, y;
    bool operator==(const Position&) const = default;
};
// Where the label of tw x th pixels goes in a bar of W x H (Text_Alignment
// 1..9; anything else the top-left corner without offsets).
Position LabelPosition(int alignment, int width, int height, int tw, int th, int offX, int offY);

// The picture box inside a bar of widthTwips x heightTwips: inset by half
// the 30-twip border on each side when the border shows (pixels).
rt::control::PixelRect PictureBox(double widthTwips, double heightTwips, bool border, double twipsX,
                                  double twipsY);

// The value a drag at pixel x of a bar W wide gives (x clamped to 0..W;
// x = W - 1 gives max; an empty bar gives min).
double DragValue(double x, double width, double min, double max);

}  // namespace tessavo::bar
