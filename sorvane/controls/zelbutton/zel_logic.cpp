/*
 * Pure helpers for drawing the button: colour shifting and mixing, brighten and darken tables,
 * gradient buffers, colour-scheme tables for each look, picture compositing, content layout,
 * region corner sizes, himetric conversion and access-key parsing. They take plain inputs, return
 * values and keep no state of their own beyond constant tables. EffectFor turns a button's picture
 * inputs into a PictureEffect, which ComposePicture applies to 32-bit pixel buffers with the help
 * of a prebuilt ChannelTables. PlaceContent takes LayoutInputs and a measured caption box and
 * returns a Layout of caption, picture and drop-down boxes.
 */
#include "sorvane/controls/zelbutton/zel_logic.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "runtime/control/scale.h"

namespace sorvane::zel {

// Every rounding in this file goes through here, so all helpers share RoundToInt's handling of
// halves.
int Nearest(double v) { return rt::control::RoundToInt(v); }

// amount is a fraction of 255 added to each channel. For example, 0.06 adds 15.3, so a channel of
// 212 becomes 227.3 and rounds to 227; a negative amount subtracts in the same way.
Rgb ShiftColor(Rgb c, float amount) {
    const double add = static_cast<double>(amount) * 255.0;
    auto shift = [&](int ch) {
        int v = Nearest(ch + add);
        if (amount > 0) return std::min(v, 255);
        return std::max(v, 0);
    };
    // A bound is only applied on the side the amount moves to; the other
    // cannot be crossed by a channel of 0..255.
    return MakeRgb(shift(Red(c)), shift(Green(c)), shift(Blue(c)));
}

// Averages each channel pair and rounds it. An odd sum always lands on .5, so the result there
// follows RoundToInt's rule for halves.
Rgb MixColors(Rgb a, Rgb b) {
    auto mix = [](int x, int y) { return Nearest((x + y) / 2.0); };
    return MakeRgb(mix(Red(a), Red(b)), mix(Green(a), Green(b)), mix(Blue(a), Blue(b)));
}

// Scales by 293/255 with integer division and clamps at 255. For example, 200 gives 58600/255 =
// 229, and every value from 222 up saturates at 255.
std::uint8_t BrightenChannel(std::uint8_t v) { return static_cast<std::uint8_t>(std::min(255, v * 293 / 255)); }
// Scales by 217/255 with no clamp, since the largest result is 217 (from 255); 200 gives 170.
std::uint8_t DarkenChannel(std::uint8_t v) { return static_cast<std::uint8_t>(v * 217 / 255); }

// Precomputes both effects for all 256 channel values, so ComposePicture indexes a table instead
// of dividing per pixel.
ChannelTables::ChannelTables() {
    for (int v = 0; v < 256; ++v) {
        brighten[v] = BrightenChannel(static_cast<std::uint8_t>(v));
        darken[v] = DarkenChannel(static_cast<std::uint8_t>(v));
    }
}

// Returns w*h pixels, row-major from the top row, as 0x00RRGGBB. Direction 0 runs left to right, 1
// top to bottom, 2 diagonally from the top-left, and any other value diagonally from the
// bottom-left. An empty size gives an empty vector.
std::vector<std::uint32_t> GradientPixels(int w, int h, Rgb c1, Rgb c2, int direction) {
    if (w < 1 || h < 1) return {};
    // Drops the high byte of each colour so it cannot leak into the channel arithmetic.
    c1 &= 0xFFFFFF;
    c2 &= 0xFFFFFF;
    // n is the largest index a pixel can reach in that direction, for example x+y = (w-1)+(h-1)
    // for the diagonals, so steps covers every pixel index.
    const int n = direction == 0 ? w - 1 : direction == 1 ? h - 1 : w + h - 2;
    std::vector<std::uint32_t> steps(static_cast<size_t>(n) + 1);
    auto dib = [](int r, int g, int b) {
        return static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
    };
    // A single step (a width of 1 for direction 0, a height of 1 for direction 1, or 1x1 for the
    // diagonals) would divide by zero, so it uses the halved sum instead: two channels of 255 give
    // 127+127 = 254.
    if (n == 0) {
        steps[0] = dib(Red(c1) / 2 + Red(c2) / 2, Green(c1) / 2 + Green(c2) / 2, Blue(c1) / 2 + Blue(c2) / 2);
    } else {
        for (int i = 0; i <= n; ++i) {
            // Integer interpolation from c1 at i=0 to c2 at i=n. For example, with n=2 the middle
            // step of 0 and 255 is 255*1/2 = 127.
            auto ch = [&](int a, int b) { return a + (b - a) * i / n; };
            steps[static_cast<size_t>(i)] =
                dib(ch(Red(c1), Red(c2)), ch(Green(c1), Green(c2)), ch(Blue(c1), Blue(c2)));
        }
    }
    std::vector<std::uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = px.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < w; ++x) {
            int i = 0;
            switch (direction) {
            case 0: i = x; break;
            case 1: i = y; break;
            case 2: i = x + y; break;
            default: i = x + (h - 1 - y); break;
            }
            row[x] = steps[static_cast<size_t>(i)];
        }
    }
    return px;
}

// ---- colour schemes -----------------------------------------------------

std::optional<int> DefaultColorScheme(int look) {
    // Looks 3 and 9 default to scheme 2 and the listed others to 0; an empty result tells the
    // caller to leave the current scheme alone.
    switch (look) {
    case 0: case 1: case 2: case 4: case 6: case 7: case 8: case 10: return 0;
    case 3: case 9: return 2;
    default: return std::nullopt;  // 5, 11, 12, 13 and others keep theirs
    }
}

// The listed looks always use the given face colour, whatever the scheme. The other looks need a
// scheme from 0 to 2, and only looks 2, 3, 5, 8, 9 and 10 have a table, so any other look or
// scheme gives no colour.
std::optional<Rgb> SchemeBackColor(int look, int scheme, Rgb face) {
    switch (look) {
    case 0: case 1: case 4: case 6: case 7: case 11: case 12:
        return face;
    default: break;
    }
    if (scheme < 0 || scheme > 2) return std::nullopt;
    switch (look) {
    case 2: {
        static const Rgb t[] = {MakeRgb(236, 235, 231), MakeRgb(243, 238, 219), MakeRgb(240, 241, 252)};
        return t[scheme];
    }
    case 3: {
        // Not static, so this table, including its ShiftColor entry (212 becomes 227 per channel),
        // is rebuilt on every call.
        const Rgb t[] = {MakeRgb(224, 236, 253), MakeRgb(232, 237, 222), ShiftColor(MakeRgb(212, 212, 212), 0.06f)};
        return t[scheme];
    }
    case 5: {
        const Rgb t[] = {MakeRgb(202, 225, 252), MakeRgb(212, 214, 186), ShiftColor(MakeRgb(160, 158, 186), 0.15f)};
        return t[scheme];
    }
    case 8: case 10: {
        static const Rgb t[] = {MakeRgb(173, 209, 255), MakeRgb(212, 214, 186), MakeRgb(224, 223, 227)};
        return t[scheme];
    }
    case 9: {
        static const Rgb t[] = {MakeRgb(173, 209, 255), MakeRgb(212, 214, 186), MakeRgb(213, 214, 225)};
        return t[scheme];
    }
    default: return std::nullopt;
    }
}

bool SchemeShowsFocusRect(int look) { return look == 0 || look == 1 || look == 9; }

// Schemes 0 to 2 are fixed colour pairs. Scheme 3 derives its pair from base, darkening it by
// 0.12*255 = 30.6, so a channel of 200 becomes 169; any other scheme gives none.
std::optional<Highlight> Look4Highlight(int scheme, Rgb base) {
    switch (scheme) {
    case 0: return Highlight{MakeRgb(193, 210, 238), MakeRgb(49, 106, 197)};
    case 1: return Highlight{MakeRgb(212, 214, 186), MakeRgb(147, 160, 112)};
    case 2: return Highlight{MakeRgb(224, 223, 227), MakeRgb(178, 180, 191)};
    case 3: return Highlight{base, ShiftColor(base, -0.12f)};
    default: return std::nullopt;
    }
}

// ---- pictures -----------------------------------------------------------

namespace {
// o is the weight of s out of 255. The early returns make 0 and 255 exact; between them the sum is
// divided by 256, so b=0, s=255, o=128 gives 127.
int Blend(int b, int s, int o) {
    if (o >= 255) return s;
    if (o <= 0) return b;
    return ((255 - o) * b + o * s) / 256;
}
}  // namespace

// Only the first min(sizes) pixels are touched. Pictures with alpha ignore the mask, while other
// pictures skip pixels that match it. The colour source is the shadow colour if set, else grey,
// else effect 1 (brighten) or 2 (darken). The background's top byte is kept as it was.
void ComposePicture(std::vector<std::uint32_t>& background, const std::vector<std::uint32_t>& picture,
                    const PictureEffect& e, const ChannelTables& tables) {
    const size_t n = std::min(background.size(), picture.size());
    std::uint32_t maskPx = 0;
    // Packs the mask in the same 0x00RRGGBB layout as the pixels, so the comparison below matches
    // like with like.
    if (e.mask) maskPx = static_cast<std::uint32_t>((Red(*e.mask) << 16) | (Green(*e.mask) << 8) | Blue(*e.mask));
    for (size_t i = 0; i < n; ++i) {
        const std::uint32_t p = picture[i];
        if (!e.alpha && e.mask && (p & 0xFFFFFF) == maskPx) continue;
        int o = e.opacity;
        // Per-pixel alpha scales the overall opacity; for example, alpha 128 at opacity 255 gives
        // 128.
        if (e.alpha) o = static_cast<int>((p >> 24) & 0xFF) * e.opacity / 255;
        int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (e.shadow) {
            r = Red(*e.shadow);
            g = Green(*e.shadow);
            b = Blue(*e.shadow);
        } else if (e.grey) {
            // Luma weights 0.3, 0.59 and 0.11; the red term is rounded before the others are
            // added.
            const int grey = Nearest(Nearest(r * 0.3) + g * 0.59 + b * 0.11);
            r = g = b = grey;
        } else if (e.effect == 1) {
            r = tables.brighten[r]; g = tables.brighten[g]; b = tables.brighten[b];
        } else if (e.effect == 2) {
            r = tables.darken[r]; g = tables.darken[g]; b = tables.darken[b];
        }
        const std::uint32_t bg = background[i];
        const int br = (bg >> 16) & 0xFF, bgG = (bg >> 8) & 0xFF, bb = bg & 0xFF;
        background[i] = (bg & 0xFF000000u) | static_cast<std::uint32_t>(Blend(br, r, o) << 16) |
                        static_cast<std::uint32_t>(Blend(bgG, g, o) << 8) | static_cast<std::uint32_t>(Blend(bb, b, o));
    }
}

// State 1 picks the over effect and state 2 the down effect, and only 1 or 2 survive. When
// disabled, mode 0 gives opacity 52, and mode 1 gives grey at three quarters of the opacity (200
// gives 150). Any other mode leaves 0, which Blend turns into an unchanged background.
PictureEffect EffectFor(const PictureInputs& in, bool alphaPicture) {
    PictureEffect e;
    int effect = in.state == 1 ? in.effectOnOver : in.state == 2 ? in.effectOnDown : 0;
    e.effect = (effect == 1 || effect == 2) ? effect : 0;
    int disabled = 0;
    if (!in.enabled) {
        if (in.disabledMode == 0) {
            disabled = 52;
        } else if (in.disabledMode == 1) {
            disabled = Nearest(in.opacity * 0.75);
            e.grey = true;
        }
    }
    if (alphaPicture) {
        // With alpha, a disabled button always uses the disabled opacity, even in state 1.
        e.opacity = in.enabled ? (in.state == 1 ? in.opacityOnOver : in.opacity) : disabled;
    } else {
        // Without alpha, state 1 takes the over opacity before the enabled flag is checked.
        e.opacity = in.state == 1 ? in.opacityOnOver : in.enabled ? in.opacity : disabled;
    }
    e.alpha = alphaPicture;
    return e;
}

// ---- layout -------------------------------------------------------------

bool HasDropDownPart(const LayoutInputs& in) { return in.dropDownSymbol != 0 || in.dropDownSeparator; }

// Width left for measuring the caption: w minus 8, minus 16 with a drop-down part, or minus 24 if
// the picture also sits at the right (align 2 or 3). For example, 100 with a drop-down and align 3
// gives 76.
int CaptionMeasureWidth(const LayoutInputs& in) {
    int m = 8;
    if (HasDropDownPart(in)) m = (in.pictureAlign == 2 || in.pictureAlign == 3) ? 24 : 16;
    return in.w - m;
}

namespace {
bool AnyOf(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }
}  // namespace

// text must be measured at the origin, since its right and bottom serve as width and height. For
// example, centring (align 1) with W=100, H=24, a text box right of 40 and bottom of 14, and PW=16
// moves it by (38, 5).
Layout PlaceContent(const LayoutInputs& in, Box text) {
    const int W = in.w, H = in.h, PW = in.pw, PH = in.ph;
    const bool dd = HasDropDownPart(in);
    Box r = text;
    switch (in.captionAlign) {
    case 0: r = r.Moved(2, (H - r.bottom) / 2); break;
    case 1:
        r = r.Moved((W - r.right + PW) / 2, (H - r.bottom) / 2);
        if (dd) r = r.Moved(-8, 0);
        if (AnyOf(in.pictureAlign, {5, 6, 7, 8})) r = r.Moved(-(PW / 2), 0);
        break;
    case 2: r = r.Moved(W - r.right - 4, (H - r.bottom) / 2); break;
    default: break;
    }
    // Pushes the caption away from a picture beside it, or shifts it half a picture height for
    // pictures above or below it.
    if (in.hasPicture) {
        switch (in.pictureAlign) {
        case 0: case 1:
            if (in.captionAlign != 1 && r.left < PW + 4) {
                r.left = PW + 4;
                r.right += PW + 4;
            }
            break;
        case 2: case 3:
            if (r.right > W - PW - 4) {
                r.right = W - PW - 4;
                r.left -= PW + 4;
            }
            if (in.captionAlign == 1) r = r.Moved(-12, 0);
            break;
        case 4:
            if (in.captionAlign == 1) r = r.Moved(-16, 0);
            break;
        case 5: case 6: r = r.Moved(0, PH / 2); break;
        case 7: case 8: r = r.Moved(0, -(PH / 2)); break;
        default: break;
        }
    }
    if (in.captionAlign == 2 && dd) r = r.Moved(-16, 0);
    // Look 13 keeps the caption at least 4 pixels inside every edge.
    if (in.look == 13) {
        r.left = std::max(r.left, 4);
        r.top = std::max(r.top, 4);
        r.right = std::min(r.right, W - 4);
        r.bottom = std::min(r.bottom, H - 4);
    }
    Layout out;
    out.caption = r;

    if (in.hasPicture) {
        const Box& C = r;
        int L = 0, T = 0;
        // Pictures align 0 and 2 sit on the left or right edge, 1 and 3 beside the caption, 5 and
        // 7 at the top or bottom, and 6 and 8 just above or below the caption. Align 4 or an empty
        // caption centres the picture.
        if (!in.captionEmpty && in.pictureAlign != 4) {
            const int mid = (H - PH) / 2, centre = (W - PW) / 2;
            switch (in.pictureAlign) {
            case 0: L = 3; T = mid; break;
            case 1: L = C.left - PW - 4; T = mid; break;
            case 2: case 3:
                L = in.pictureAlign == 2 ? W - PW - 3 : C.right + 4;
                T = mid;
                // Makes room for the drop-down symbol, but never moves the picture to less than 2
                // pixels right of the caption.
                if (dd) L = std::max(L - 16, C.right + 2);
                break;
            case 5: L = centre; T = 4; break;
            case 6: L = centre; T = C.top - PH - 2; break;
            case 7: L = centre; T = H - PH - 4; break;
            case 8: L = centre; T = C.bottom + 2; break;
            default: break;  // unchanged: the top-left
            }
            if (dd && in.pictureAlign >= 5 && in.pictureAlign <= 8) L -= 8;
        } else {
            L = (W - PW) / 2;
            T = (H - PH) / 2;
            if (dd) L -= 8;
        }
        out.picture = {L, T, L + PW, T + PH};
    }
    if (in.dropDownSymbol != 0) {
        out.dropDownShown = true;
        // A 15-pixel-wide box against the right edge, centred on the middle: H=24 gives rows 5 to
        // 20.
        out.dropDown = {W - 15, Nearest(H / 2.0 - 7), W, Nearest(H / 2.0 + 8)};
    }
    // The separator needs the flag, and either a right-side picture or a caption ending more than
    // 8 pixels from the right edge.
    out.separator = in.dropDownSeparator && (AnyOf(in.pictureAlign, {2, 3}) || W - 8 > out.caption.right);
    // Pressed looks in this set draw all content one pixel down and to the right.
    if (in.state == 2 && AnyOf(in.look, {0, 1, 5, 6, 7, 10, 11, 12})) {
        out.caption = out.caption.Moved(1, 1);
        out.picture = out.picture.Moved(1, 1);
        out.dropDown = out.dropDown.Moved(1, 1);
    }
    return out;
}

// True only for state 2 with one of these six looks, which are a subset of those PlaceContent
// already shifts by (1, 1).
bool SymbolMovesTwice(int look, int state) { return state == 2 && AnyOf(look, {0, 1, 6, 7, 11, 12}); }

// Returns 3 for looks 2, 3, 7 and 9, 4 for looks 6 and 10, and 0 for every other look.
int RegionCorner(int look) {
    switch (look) {
    case 2: case 3: case 7: case 9: return 3;
    case 6: case 10: return 4;
    default: return 0;
    }
}

// Himetric units are hundredths of a millimetre, 2540 to the inch: 2540 at 96 dpi gives 96, and
// 500 gives 18.9, which rounds to 19.
int HimetricToPixels(long himetric, int dpi) { return Nearest(static_cast<double>(himetric) * dpi / 2540.0); }

// ---- input ----------------------------------------------------------------

wchar_t AccessKeyOf(const std::wstring& caption) {
    // The first '&' followed by another character marks the key, which is returned lowercased
    // ("&Open" gives 'o'). A "&&" pair is skipped once, so "A&&B &Cut" gives 'c'. A second "&&", a
    // trailing '&' or a caption shorter than 2 characters gives 0.
    if (caption.size() < 2) return 0;
    const size_t p = caption.find(L'&');
    if (p == std::wstring::npos || p + 1 >= caption.size()) return 0;
    auto lower = [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); };
    if (caption[p + 1] != L'&') return lower(caption[p + 1]);
    const size_t q = caption.find(L'&', p + 2);
    if (q == std::wstring::npos || q + 1 >= caption.size()) return 0;
    if (caption[q + 1] == L'&') return 0;
    return lower(caption[q + 1]);
}

}  // namespace sorvane::zel
