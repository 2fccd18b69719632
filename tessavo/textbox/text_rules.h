// Arithmetic of the text box without Windows calls: the character filter,
// the layout of edits, bars and legend zone, the gutter's numbers, the
// caption's place, the gradient colours and the widening of the 16-bit
// answers of an edit's position query.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessavo::text {

// Keeps the characters of `text` that occur in `allowed` (exact, case-
// sensitive); CR LF pairs are line breaks and stay, a lone CR or LF is an
// ordinary character. An empty `allowed` keeps everything.
std::wstring FilterAuthorized(std::wstring_view text, std::wstring_view allowed);

// A rectangle in twips.
struct TwipRect {
    double left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TwipRect&) const = default;
};

struct LayoutInput {
    double width = 0, height = 0;     // the control, twips
    double vsWidth = 0, hsHeight = 0; // the bars' own sizes, twips
    int scrollBars = 3;               // 0 none, 1 horizontal, 2 vertical, 3 both
    int legendType = 0;               // 0 none
    double legendWidth = 250;
    int hScrollPixels = 17;           // the system's horizontal bar height
};

struct LayoutResult {
    TwipRect vs, hs;   // the bars (width of VS and height of HS unchanged)
    TwipRect edit;     // edits 0 and 1
    TwipRect scrolled; // edit 2: taller by 14 x the bar height in pixels
    // Region of edit 2 in its own pixels: its bar stays below it.
    int regionWidth = 0, regionHeight = 0;
};

bool ShowsHorizontal(int scrollBars);   // 1 and 3
bool ShowsVertical(int scrollBars);     // 2 and 3
LayoutResult Layout(const LayoutInput& in, double twipsPerPixelX, double twipsPerPixelY);

// Which edit a switch makes active: rule of MultiLine (v, current bars) and
// of ScrollBars (multiLine, v).
int EditForMultiLine(bool multiLine, int scrollBars);
int EditForScrollBars(bool multiLine, int scrollBars);

// The line numbers (counted from 1) and their rows (from 0) that the gutter
// prints: `slots` rows from `firstLine`, lines below `lineCount` only.
struct GutterRow {
    int row;
    long long number;
};
std::vector<GutterRow> GutterRows(long long firstLine, long long lineCount, int slots);
// Rows of one line height that fit in `heightTwips` (15 twips per pixel);
// 0 for a line height that is not positive.
int GutterSlots(double heightTwips, int lineHeightPixels);

// Caption position in twips; textWidth/textHeight of the caption.
struct CaptionInput {
    int orientation = 0;   // 0: rotated, running upwards
    int alignX = 2, alignY = 0;
    double legendWidth = 250;
    double textWidth = 0, textHeight = 0;
    double height = 0, scaleHeight = 0;   // the control's and the surface's
};
struct CaptionPoint {
    double x = 0, y = 0;
};
CaptionPoint CaptionPlace(const CaptionInput& in);
// x of a line number of width `w` in a zone `legendWidth` wide.
double NumberX(int alignX, double legendWidth, double w);

// The colour of step `i` of a gradient from c1 to c2 (0xBBGGRR) over `steps`
// steps; components clamped to 0..255. Steps of 0 give c1.
std::uint32_t GradientColour(std::uint32_t c1, std::uint32_t c2, int steps, int i);

// An edit answers positions in 16 bits: the full value congruent to `low16`
// modulo 65536 that is not below `floor` and within 65536 of it.
long long Widen16(std::uint16_t low16, long long floor);

}  // namespace tessavo::text
