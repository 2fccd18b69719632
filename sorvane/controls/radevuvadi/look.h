// The RadeVuvadi button's pure logic: colour arithmetic, the caption and
// picture layout, the access key of a caption and the picture blender.
// No Windows headers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace sorvane::radevuvadi {

using Rgb = std::uint32_t;  // 0x00BBGGRR, the layout of COLORREF

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Rect&) const = default;
};
struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// ---- colours ---------------------------------------------------------------
// Each channel + amount x 255 (the single-precision amount taken exactly),
// rounded half to even; capped at 255 for a positive amount, else at 0.
Rgb ShiftColor(Rgb colour, float amount);
// The channel means, rounded half to even.
Rgb MixColors(Rgb a, Rgb b);
// min(255, round(v x 1.15)) and round(v x 0.85), half to even.
std::uint8_t BrightenValue(std::uint8_t v);
std::uint8_t DarkenValue(std::uint8_t v);

struct EffectTables {
    std::array<std::uint8_t, 256> brighten{}, darken{};
};
const EffectTables& Tables();  // filled once

// ---- access key --------------------------------------------------------------
// The lower-case character after the caption's first single "&"; a doubled
// "&" is skipped once, as the button's caption rule has it. Empty when none.
std::wstring AccessKeyOf(const std::wstring& caption);

// ---- layout ------------------------------------------------------------------
struct LayoutInput {
    int width = 0, height = 0;         // the button in pixels
    int pictureWidth = 0, pictureHeight = 0;
    bool hasPicture = false;           // PictureNormal is set
    bool dropDown = false;             // a drop-down symbol or separator
    int captionAlign = 1;              // 0 left, 1 centre, 2 right
    int pictureAlign = 1;              // 0..8
    bool captionBlank = false;         // the caption trimmed of spaces is empty
};

// The rectangle the caption is measured in (DT_CALCRECT).
Rect MeasureRect(const LayoutInput& in);
// Where the caption goes, from its measured width and height.
Rect CaptionRect(const LayoutInput& in, int textWidth, int textHeight);
// The picture's top-left corner; `last` is where it was placed before
// (kept for alignments without a rule). Without a picture: `last`.
Point PicturePlace(const LayoutInput& in, const Rect& caption, Point last);
// The drop-down symbol's rectangle.
Rect DropDownRect(int width, int height);

// ---- picture blending -----------------------------------------------------------
enum class Face : int { Normal = 0, Hot = 1, Pressed = 2 };

// What the blender does to the picture in one state.
struct PictureLook {
    int opacity = 255;     // 0 draws nothing
    int effect = 0;        // 0 none, 1 brighten, 2 darken
    bool greyscale = false;
};
PictureLook LookFor(int faceState, bool enabled, int disabledMode, int opacity, int opacityOver,
                    int effectOver, int effectDown);

// Pixels as 0x00RRGGBB (0xAARRGGBB with alpha), rows top-down.
struct PixelView {
    std::uint32_t* bits = nullptr;
    int width = 0, height = 0;
    int stride = 0;   // pixels from one row to the next; 0: the width
    std::uint32_t& At(int x, int y) const { return bits[static_cast<long long>(y) * (stride ? stride : width) + x]; }
};
struct ConstPixelView {
    const std::uint32_t* bits = nullptr;
    int width = 0, height = 0;
};

struct BlendOptions {
    PictureLook look;
    std::optional<Rgb> mask;        // picture pixels of this colour are skipped
    std::optional<Rgb> silhouette;  // every other pixel becomes this colour
    bool useAlpha = false;          // weight each pixel by its own alpha
};
// Blends `picture` into `target` with its top-left corner at (x, y), clipped.
void BlendPicture(PixelView target, int x, int y, ConstPixelView picture, const BlendOptions& o);

// 0x00RRGGBB (DIB memory) <-> 0x00BBGGRR
constexpr std::uint32_t ToDib(Rgb c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr Rgb FromDib(std::uint32_t p) {
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

}  // namespace sorvane::radevuvadi
