/*
 * Stateless arithmetic behind the text box: a whitelist filter that keeps CR LF pairs, twip
 * rectangles for the bars and edits, gutter rows, caption and line-number positions, gradient
 * steps and the widening of 16-bit positions. Layout and both edit selectors read the same
 * scrollBars code through ShowsHorizontal and ShowsVertical.
 */
#include "tessavo/textbox/text_rules.h"

#include <algorithm>
#include <cmath>

#include "runtime/control/scale.h"

namespace tessavo::text {

using rt::control::RoundToInt;

std::wstring FilterAuthorized(std::wstring_view text, std::wstring_view allowed) {
    if (allowed.empty()) return std::wstring(text);
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // A CR LF pair is copied whole and the LF skipped, so line breaks survive even when
        // neither character is in allowed.
        if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
            out += L"\r\n";
            ++i;
        } else if (allowed.find(c) != std::wstring_view::npos) {
            out += c;
        }
    }
    return out;
}

bool ShowsHorizontal(int scrollBars) { return scrollBars == 1 || scrollBars == 3; }
bool ShowsVertical(int scrollBars) { return scrollBars == 2 || scrollBars == 3; }

LayoutResult Layout(const LayoutInput& in, double tppX, double tppY) {
    LayoutResult r;
    // A bar's size is taken off the other rectangles only when that bar shows, rounded to whole
    // twips; scrollBars 2 with vsWidth 255.4 gives vsW 255 and hsH 0.
    const double vsW = ShowsVertical(in.scrollBars) ? RoundToInt(in.vsWidth) : 0;
    const double hsH = ShowsHorizontal(in.scrollBars) ? RoundToInt(in.hsHeight) : 0;
    r.vs = {in.width - 30 - vsW, 30, in.vsWidth, in.height - 60 - hsH};
    r.hs.left = in.legendWidth + 30;
    r.hs.top = in.height - hsH - 30;
    r.hs.width = in.width - r.hs.left - 30 - vsW;
    r.hs.height = in.hsHeight;
    if (in.legendType != 0) {
        r.edit.left = in.legendWidth + 45;
        r.edit.width = in.width - 90 - in.legendWidth - vsW;
    } else {
        r.edit.left = 45;
        r.edit.width = in.width - 90 - vsW;
    }
    r.edit.top = 30;
    r.edit.height = in.height - 45 - hsH;
    r.scrolled = r.edit;
    r.scrolled.height = r.edit.height + 14.0 * in.hScrollPixels;
    r.regionWidth = RoundToInt(r.scrolled.width / tppX);
    // The bar's pixels are removed after conversion: a scrolled height of 3238 twips at 15 twips
    // per pixel with 17 bar pixels gives round(215.87 - 17) = 199.
    r.regionHeight = RoundToInt(r.scrolled.height / tppY - in.hScrollPixels);
    return r;
}

int EditForMultiLine(bool multiLine, int scrollBars) {
    if (!multiLine) return 0;
    return ShowsHorizontal(scrollBars) ? 2 : 1;
}

int EditForScrollBars(bool multiLine, int scrollBars) {
    if (!multiLine) return 0;
    // Only the vertical-only setting selects edit 1; none, horizontal and both select edit 2.
    return scrollBars == 2 ? 1 : 2;
}

std::vector<GutterRow> GutterRows(long long firstLine, long long lineCount, int slots) {
    std::vector<GutterRow> rows;
    for (int r = 0; r < slots; ++r) {
        const long long i = firstLine + r;
        // Lines past the end are skipped rather than emitted: firstLine 8, lineCount 10 and slots
        // 4 yield rows 0 and 1, numbered 9 and 10.
        if (i < lineCount) rows.push_back({r, i + 1});
    }
    return rows;
}

int GutterSlots(double heightTwips, int lineHeightPixels) {
    if (lineHeightPixels <= 0 || heightTwips <= 0) return 0;
    return static_cast<int>(std::floor(heightTwips / (lineHeightPixels * 15.0)));
}

CaptionPoint CaptionPlace(const CaptionInput& in) {
    CaptionPoint p;
    const double tw = in.textWidth, th = in.textHeight, lw = in.legendWidth;
    if (in.orientation != 0) {
        p.x = in.alignX == 0 ? 30 : in.alignX == 2 ? std::floor(lw - tw) / 2 : lw - 15 - tw;
        p.y = in.alignY == 0 ? 0 : in.alignY == 2 ? (in.height - th) / 2 : in.scaleHeight - th - 30;
    } else {
        p.x = in.alignX == 0 ? 0 : in.alignX == 2 ? std::floor(lw - th) / 2 : lw - 30 - th;
        p.y = in.alignY == 0 ? in.scaleHeight - 60 : in.alignY == 2 ? (in.height - tw) / 2 + tw : tw + 45;
    }
    return p;
}

double NumberX(int alignX, double legendWidth, double w) {
    if (alignX == 0) return 30;
    if (alignX == 2) return std::floor(legendWidth - w) / 2;
    return legendWidth - 15 - w;
}

std::uint32_t GradientColour(std::uint32_t c1, std::uint32_t c2, int steps, int i) {
    if (steps <= 0) return c1 & 0xFFFFFF;
    // The sign comes from comparing the whole 0xBBGGRR values, so all three channels move the same
    // way; the clamp bounds any channel that would pass 0 or 255.
    const double sign = (c1 & 0xFFFFFF) > (c2 & 0xFFFFFF) ? -1.0 : 1.0;
    std::uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        const double a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
        const double d = std::fabs((b - a) / steps);
        const int v = std::clamp(RoundToInt(a + i * d * sign), 0, 255);
        out |= static_cast<std::uint32_t>(v) << shift;
    }
    return out;
}

long long Widen16(std::uint16_t low16, long long floor) {
    if (floor < 0) floor = 0;
    // base is floor with its low 16 bits cleared; floor 0x1FFF0 and low16 0x0005 give 0x10005,
    // which is below floor, so the result is 0x20005.
    const long long base = floor - (floor & 0xFFFF);
    long long v = base + low16;
    if (v < floor) v += 0x10000;
    return v;
}

}  // namespace tessavo::text
