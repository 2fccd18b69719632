/*
 * Turns the gradient button's looks into lists of coloured pixel rows, and works out a caption's
 * access key and the icon and caption places. FaceRows and CaptionRows follow one scheme: a top
 * run whose channels step by base / height per row, then a bottom run that restarts near
 * mid-height with a step index counting back down. Rows off the face or at or past shownRows are
 * dropped, and every channel goes through rounding and clamping.
 */
#include "kaldrien/input/button_layout.h"

#include <algorithm>
#include <cwctype>

#include "runtime/control/scale.h"

namespace kaldrien {
namespace {

using rt::control::RoundToInt;

// Rounding and then clamping turns a gradient that runs past either end into 0 or 255; the pressed
// look's larger base pushes blue below 0 on most faces.
int Channel(double v) { return std::clamp(RoundToInt(v), 0, 255); }

rt::control::Rgb Colour(double r, double g, double b) {
    return rt::control::MakeRgb(Channel(r), Channel(g), Channel(b));
}

struct LookFacts {
    double base, offset, red, green, first, second;
};

LookFacts Facts(ButtonLook look) {
    switch (look) {
    case ButtonLook::Hot: return {180.5, 2, 122, 255, 200, 175};
    case ButtonLook::Pressed: return {300.5, -2, 122, 255, 200, 175};
    default: return {100.5, 2, 220, 255, 255, 255};
    }
}

}  // namespace

std::vector<FaceRow> FaceRows(ButtonLook look, int heightPx, int shownRows) {
    std::vector<FaceRow> rows;
    if (heightPx <= 0) return rows;
    // A negative shownRows counts as 0, so last is -1 and no row passes add.
    const int last = std::min(heightPx, std::max(shownRows, 0)) - 1;
    const LookFacts f = Facts(look);
    const double h = static_cast<float>(heightPx);
    const double d = f.base / h;
    // Example, normal look 20 px high: d = 5.025 and c = 12; row 0 gets blue 255, row 12 gets
    // 194.7, rounded to 195, and the second loop then repaints row 12 with k = 13, giving about
    // 190, rising again to about 225 at row 19.
    const int c = RoundToInt(h / 2 + f.offset);
    // Only rows on the face: tiny faces put the split above or below it.
    auto add = [&](int y, double blue) {
        if (y >= 0 && y <= last) rows.push_back({y, Colour(f.red, f.green, blue)});
    };
    for (int y = 0; y <= std::min(c, last); ++y) add(y, f.first - d * y);
    int k = c + 1;
    // The second loop starts at c again, so row c appears twice and the later entry wins when the
    // rows are drawn in order.
    for (int y = c; y <= std::min(RoundToInt(h), last); ++y, --k) add(y, f.second - d * k);
    return rows;
}

std::vector<FaceRow> CaptionRows(int heightPx, int shownRows) {
    std::vector<FaceRow> rows;
    if (heightPx <= 0) return rows;
    const int shown = std::min(heightPx, std::max(shownRows, 0));
    const double h = heightPx;
    const double d = 100.5 / h;
    auto colour = [d](int k) { return Colour(d * k, 190 - d * k, 255 - d * k); };
    int k = 0, y = 0;
    for (; y <= h / 2 + 2; ++y, ++k)
        if (y < shown) rows.push_back({y, colour(k)});
    // k resumes at the first index past the top run and counts down, so the lower rows step back
    // toward the top colours.
    k = y;
    // rows between two pixel rows (odd heights) go to the upper one, so none is skipped
    for (double fy = h / 2 + 2; fy <= h && fy < shown; fy += 1, --k)
        if (fy < h) rows.push_back({static_cast<int>(fy), colour(k)});
    return rows;
}

std::wstring FindAccessKey(const std::wstring& caption) {
    if (caption.size() <= 1) return L"";
    const size_t first = caption.find(L'&');
    if (first == std::wstring::npos || first + 1 == caption.size()) return L"";
    const size_t last = caption.rfind(L'&');
    const size_t n = last - first + 1;
    // The span counts every character from the first to the last ampersand: "a&&&b" gives "b",
    // "a&&b" gives "", and "&x&y" spans three characters and gives "y".
    if (n % 2 == 0 || last + 1 >= caption.size()) return L"";
    return std::wstring(1, static_cast<wchar_t>(std::towlower(caption[last + 1])));
}

bool IconPlace(long align, double w, double h, double s, double& x, double& y) {
    switch (align) {
    case 0: x = w / 2 - s / 2; y = h / 2 - s / 2; return true;
    case 1: x = 60; y = h / 2 - s / 2; return true;
    case 2: x = w - s - 60; y = h / 2 - s / 2; return true;
    case 3: x = w / 2 - s / 2; y = 60; return true;
    case 4: x = w / 2 - s / 2; y = h - s - 60; return true;
    default: return false;
    }
}

bool CaptionPlace(long align, int textX, int textY, int& left, int& top) {
    switch (align) {
    case 0: left = textX; top = textY; return true;
    case 1: left = 8; top = textY; return true;
    // textX is the centring offset, so 2 x textX is the free width and 2 x textX - 4 leaves a
    // 4-pixel margin on the right; the bottom case does the same with textY.
    case 2: left = 2 * textX - 4; top = textY; return true;
    case 3: left = textX; top = 8; return true;
    case 4: left = textX; top = 2 * textY - 4; return true;
    default: return false;
    }
}

int CentreOffset(double extent, double text, double twipsPerPixel) {
    // Example: extent 1500, text 600, 15 twips per pixel gives 450 / 15 = 30; the max with 1 keeps
    // a ratio that rounds to 0 from becoming a zero divisor.
    return RoundToInt((extent - text) / 2) / std::max(RoundToInt(twipsPerPixel), 1);
}

}  // namespace kaldrien
