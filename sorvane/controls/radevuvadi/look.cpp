/*
 * Implements the button's platform-free arithmetic. It covers channel shifts and means, brighten
 * and darken lookup tables built once from those rules, the access key found in a caption, the
 * caption, picture and drop-down rectangles, and a per-pixel picture blender. The layout functions
 * are used in a fixed order: MeasureRect gives the box the caption is measured in, CaptionRect
 * places the measured text, and PicturePlace puts the picture relative to that caption rectangle.
 * BlendPicture reads the tables through Tables() and writes 0x00RRGGBB pixels, converting with
 * FromDib and ToDib because Rgb keeps red in the low byte.
 */
#include "sorvane/controls/radevuvadi/look.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cwctype>

#include "runtime/control/scale.h"

namespace sorvane::radevuvadi {
namespace {

// Every rounding in this file goes through this one helper, so changing it changes the colour
// shifts, the means, the effect tables and the drop-down rectangle together.
int Even(double v) { return rt::control::RoundToInt(v); }
int R(Rgb c) { return static_cast<int>(c & 0xFF); }
int G(Rgb c) { return static_cast<int>((c >> 8) & 0xFF); }
int B(Rgb c) { return static_cast<int>((c >> 16) & 0xFF); }
// Expects each channel already in 0..255; nothing masks them, so an out-of-range value would spill
// into the next channel.
Rgb Make(int r, int g, int b) { return static_cast<Rgb>(r | (g << 8) | (b << 16)); }

}  // namespace

// The step is the same for all three channels, and the clamp side follows the sign of amount: a
// positive shift can only overflow at 255 and a negative one only underflow at 0. Example: channel
// 200 with 0.1f becomes 200 + 25.500000... and rounds to 226.
Rgb ShiftColor(Rgb colour, float amount) {
    const double step = static_cast<double>(amount) * 255.0;
    auto shift = [&](int c) {
        const int v = Even(c + step);
        return amount > 0 ? std::min(v, 255) : std::max(v, 0);
    };
    return Make(shift(R(colour)), shift(G(colour)), shift(B(colour)));
}

// Example: channels 255 and 0 average to 127.5, which half-to-even rounding takes to 128.
Rgb MixColors(Rgb a, Rgb b) {
    return Make(Even((R(a) + R(b)) / 2.0), Even((G(a) + G(b)) / 2.0), Even((B(a) + B(b)) / 2.0));
}

// Example: 100 gives 115, while 230 would pass 255 and is capped. DarkenValue never exceeds its
// input (255 gives 217), so it needs no cap.
std::uint8_t BrightenValue(std::uint8_t v) { return static_cast<std::uint8_t>(std::min(255, Even(v * 1.15))); }
std::uint8_t DarkenValue(std::uint8_t v) { return static_cast<std::uint8_t>(Even(v * 0.85)); }

// Built by a function-local static on the first call; every later call returns the same tables,
// indexed by a channel value 0..255.
const EffectTables& Tables() {
    static const EffectTables tables = [] {
        EffectTables t;
        for (int v = 0; v < 256; ++v) {
            t.brighten[v] = BrightenValue(static_cast<std::uint8_t>(v));
            t.darken[v] = DarkenValue(static_cast<std::uint8_t>(v));
        }
        return t;
    }();
    return tables;
}

// Examples: "&File" gives "f"; "&&x&Save" skips the doubled pair and gives "s"; "a&&b" has no
// second ampersand and gives empty. Only one doubled pair is skipped, so "&&a&&b" also gives
// empty.
std::wstring AccessKeyOf(const std::wstring& caption) {
    const size_t first = caption.find(L'&');
    // An ampersand that ends the caption has no key character after it.
    if (first == std::wstring::npos || caption.size() < 2 || first + 1 >= caption.size()) return {};
    size_t at = first;
    if (caption[first + 1] == L'&') {
        at = caption.find(L'&', first + 2);
        if (at == std::wstring::npos || at + 1 >= caption.size() || caption[at + 1] == L'&') return {};
    }
    return std::wstring(1, static_cast<wchar_t>(std::towlower(caption[at + 1])));
}

// The measuring box is the button narrowed by 8 pixels, by 16 with a drop-down, or by 24 with a
// drop-down and a picture at alignment 2 or 3. Example: a 100-pixel button with a drop-down and
// alignment 2 measures text in 76 pixels.
Rect MeasureRect(const LayoutInput& in) {
    int k = 8;
    if (in.dropDown) k = (in.pictureAlign == 2 || in.pictureAlign == 3) ? 24 : 16;
    return {0, 0, in.width - k, in.height};
}

// The text box starts at the origin, is moved by the caption alignment, then by the picture
// alignment, then one pixel up, and finally each edge is clamped into a 4-pixel inset. Example: W
// 100, H 30, text 40 x 14, centred, no picture: moved by (30, 8), then up one, giving (30, 7)-(70,
// 21), which the inset leaves unchanged.
Rect CaptionRect(const LayoutInput& in, int tw, int th) {
    const int W = in.width, H = in.height, pw = in.pictureWidth, ph = in.pictureHeight;
    Rect r{0, 0, tw, th};
    auto move = [&r](int dx, int dy) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    };
    switch (in.captionAlign) {
    case 0: move(2, (H - th) / 2); break;
    case 1:
        // Centring adds the picture width into the half: (W - tw + pw) / 2. Pictures above or
        // below (5..8) take half their width back, since they sit over the text rather than beside
        // it.
        move((W - tw + pw) / 2, (H - th) / 2);
        if (in.dropDown) move(-8, 0);
        if (in.pictureAlign >= 5 && in.pictureAlign <= 8) move(-(pw / 2), 0);
        break;
    case 2: move(W - tw - 4, (H - th) / 2); break;
    default: break;
    }
    if (in.hasPicture) {
        switch (in.pictureAlign) {
        case 0:
        case 1:
            // Only a caption that is not centred is pushed clear of a picture at alignment 0 or 1.
            if (in.captionAlign != 1 && r.left < pw + 4) {
                r.left = pw + 4;
                r.right += pw + 4;
            }
            break;
        case 2:
        case 3:
            if (r.right > W - pw - 4) {
                r.right = W - pw - 4;
                r.left -= pw + 4;
            }
            if (in.captionAlign == 1) move(-12, 0);
            break;
        case 4:
            if (in.captionAlign == 1) move(-16, 0);
            break;
        case 5:
        // Pictures above the text (5, 6) push it down by half their height; those below (7, 8)
        // push it up.
        case 6: move(0, ph / 2); break;
        case 7:
        case 8: move(0, -(ph / 2)); break;
        default: break;
        }
    }
    if (in.captionAlign == 2 && in.dropDown) move(-16, 0);
    // The clamps below keep every edge at least 4 pixels in, so text larger than the button is cut
    // rather than shifted.
    move(0, -1);
    if (r.top <= 4) r.top = 4;
    if (H - 4 <= r.bottom) r.bottom = H - 4;
    if (W - 4 <= r.right) r.right = W - 4;
    if (r.left <= 4) r.left = 4;
    return r;
}

// A blank caption or alignment 4 centres the picture, 8 pixels left of centre with a drop-down.
// Otherwise alignments 0, 2, 5 and 7 place it by the button's edge, and 1, 3, 6 and 8 beside the
// caption rectangle. Alignments outside 0..8 keep `last`, and every result is then held at 1 or
// more on both axes.
Point PicturePlace(const LayoutInput& in, const Rect& caption, Point last) {
    if (!in.hasPicture) return last;
    const int W = in.width, H = in.height, pw = in.pictureWidth, ph = in.pictureHeight;
    Point p = last;
    if (in.captionBlank || in.pictureAlign == 4) {
        p = {(W - pw) / 2 - (in.dropDown ? 8 : 0), (H - ph) / 2};
    } else {
        const int dd = in.dropDown ? 1 : 0;
        switch (in.pictureAlign) {
        case 0: p = {3, (H - ph) / 2}; break;
        case 1: p = {caption.left - pw - 4, (H - ph) / 2}; break;
        case 2: p = {W - pw - 3 - 16 * dd, (H - ph) / 2}; break;
        case 3: p = {caption.right + 4 - 16 * dd, (H - ph) / 2}; break;
        case 5: p = {(W - pw) / 2 - 8 * dd, 4}; break;
        case 6: p = {(W - pw) / 2 - 8 * dd, caption.top - ph - 2}; break;
        case 7: p = {(W - pw) / 2 - 8 * dd, H - ph - 4}; break;
        case 8: p = {(W - pw) / 2 - 8 * dd, caption.bottom + 2}; break;
        default: break;
        }
        // A picture at alignment 2 or 3 never starts within 2 pixels of the caption's right edge.
        if ((in.pictureAlign == 2 || in.pictureAlign == 3) && p.x < caption.right + 2) p.x = caption.right + 2;
    }
    p.x = std::max(p.x, 1);
    p.y = std::max(p.y, 1);
    return p;
}

// A strip 15 pixels wide at the right edge, about 15 pixels tall around the middle. Example:
// height 30 gives top 8 and bottom 23.
Rect DropDownRect(int width, int height) {
    return {width - 15, Even(height / 2.0 - 7), width, Even(height / 2.0 + 8)};
}

// faceState takes Face values: 1 hot, 2 pressed. The hot opacity applies even when disabled.
// Otherwise a disabled picture gets opacity 52 with mode 0, three quarters of its opacity in
// greyscale without effect with mode 1 (opacity 200 gives 150), or nothing with any other mode.
PictureLook LookFor(int faceState, bool enabled, int disabledMode, int opacity, int opacityOver, int effectOver,
                    int effectDown) {
    PictureLook look;
    look.effect = faceState == 1 ? effectOver : faceState == 2 ? effectDown : 0;
    if (faceState == 1) {
        look.opacity = opacityOver;
    } else if (enabled) {
        look.opacity = opacity;
    } else if (disabledMode == 0) {
        look.opacity = 52;
    } else if (disabledMode == 1) {
        look.opacity = Even(opacity * 0.75);
        look.greyscale = true;
        look.effect = 0;
    } else {
        look.opacity = 0;
    }
    return look;
}

// Pixels off the target are skipped one by one, so a picture may hang over any edge. With
// useAlpha, each pixel's weight is its alpha scaled by the opacity and the mask is not consulted.
// Without it, pixels of the mask colour are skipped and all others share the opacity. Silhouette,
// greyscale, brighten and darken are tried in that order, and the first that applies wins.
void BlendPicture(PixelView target, int x, int y, ConstPixelView picture, const BlendOptions& o) {
    if (!target.bits || !picture.bits || o.look.opacity <= 0) return;
    const EffectTables& t = Tables();
    const int opacity = std::min(o.look.opacity, 255);
    for (int py = 0; py < picture.height; ++py) {
        const int ty = y + py;
        if (ty < 0 || ty >= target.height) continue;
        for (int px = 0; px < picture.width; ++px) {
            const int tx = x + px;
            if (tx < 0 || tx >= target.width) continue;
            const std::uint32_t src = picture.bits[py * picture.width + px];
            const Rgb colour = FromDib(src & 0xFFFFFF);
            int weight = opacity;
            if (o.useAlpha) {
                // Example: alpha 128 at opacity 255 weighs 128; alpha 0 weighs 0 and is skipped
                // below.
                weight = static_cast<int>(src >> 24) * opacity / 255;
            } else if (o.mask && colour == *o.mask) {
                continue;
            }
            if (weight <= 0) continue;
            int r = R(colour), g = G(colour), b = B(colour);
            if (o.silhouette) {
                r = R(*o.silhouette);
                g = G(*o.silhouette);
                b = B(*o.silhouette);
            } else if (o.look.greyscale) {
                // The red part is rounded before the other two parts are added, and the sum is
                // rounded again.
                r = g = b = std::clamp(Even(Even(0.3 * r) + 0.59 * g + 0.11 * b), 0, 255);
            } else if (o.look.effect == 1) {
                r = t.brighten[r], g = t.brighten[g], b = t.brighten[b];
            } else if (o.look.effect == 2) {
                r = t.darken[r], g = t.darken[g], b = t.darken[b];
            }
            std::uint32_t& dst = target.At(tx, ty);
            // Below full weight the target pixel is mixed in. Example: source 255 at weight 128
            // over 0 gives (0 x 127 + 255 x 128) / 256 = 127.
            if (weight < 255) {
                const Rgb under = FromDib(dst & 0xFFFFFF);
                r = (R(under) * (255 - weight) + r * weight) / 256;
                g = (G(under) * (255 - weight) + g * weight) / 256;
                b = (B(under) * (255 - weight) + b * weight) / 256;
            }
            dst = ToDib(Make(r, g, b));
        }
    }
}

}  // namespace sorvane::radevuvadi
