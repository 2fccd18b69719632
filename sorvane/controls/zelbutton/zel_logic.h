// zelbutton's pure logic: colour arithmetic, colour schemes, gradients,
// picture pixel effects, content layout, access keys and drop-down menu
// placement. No Windows headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sorvane/controls/drop_down_menu.h"

namespace sorvane::zel {

using Rgb = std::uint32_t;  // 0x00BBGGRR

constexpr Rgb MakeRgb(int r, int g, int b) {
    return static_cast<Rgb>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int Red(Rgb c) { return static_cast<int>(c & 0xFF); }
constexpr int Green(Rgb c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int Blue(Rgb c) { return static_cast<int>((c >> 16) & 0xFF); }

inline constexpr Rgb kWhite = 0xFFFFFF;
inline constexpr Rgb kBlack = 0;
inline constexpr Rgb kSilver = 0xC0C0C0;

// Rounds to the nearest integer, halves to the even neighbour.
int Nearest(double v);

// Lightens (amount > 0) or darkens every channel by nearest(amount x 255),
// the amount in single precision; clamps only on the side it moves to.
Rgb ShiftColor(Rgb c, float amount);
// Channel-wise average, halves to even.
Rgb MixColors(Rgb a, Rgb b);
std::uint8_t BrightenChannel(std::uint8_t v);
std::uint8_t DarkenChannel(std::uint8_t v);

struct ChannelTables {
    std::uint8_t brighten[256];
    std::uint8_t darken[256];
    ChannelTables();
};

// Pixels (0x00RRGGBB, top row first) of a two-colour gradient of w x h:
// direction 0 left to right, 1 top to bottom, 2 and 3 diagonal from the
// top-left and bottom-left corners. Empty when w or h is below 1.
std::vector<std::uint32_t> GradientPixels(int w, int h, Rgb c1, Rgb c2, int direction);

// ---- colour schemes ---------------------------------------------------------
// The scheme a look starts with; nullopt keeps the current one.
std::optional<int> DefaultColorScheme(int look);
// BackColor for a look and scheme (face: the system button face); nullopt keeps it.
std::optional<Rgb> SchemeBackColor(int look, int scheme, Rgb face);
bool SchemeShowsFocusRect(int look);

// Look 4's highlight: face and border colours.
struct Highlight {
    Rgb face, border;
};
std::optional<Highlight> Look4Highlight(int scheme, Rgb base);

// ---- pictures -----------------------------------------------------------
// How one picture is composed over the background.
struct PictureEffect {
    int opacity = 255;                 // 0..255
    bool grey = false;
    int effect = 0;                    // 0 none, 1 brighten, 2 darken
    std::optional<Rgb> shadow;         // draw a silhouette in this colour
    std::optional<Rgb> mask;           // picture pixels of this colour are transparent
    bool alpha = false;                // the picture's own alpha channel counts
};

// Composes `picture` over `background` (both w x h pixels 0xAARRGGBB, the
// same layout) into `background`.
void ComposePicture(std::vector<std::uint32_t>& background, const std::vector<std::uint32_t>& picture,
                    const PictureEffect& e, const ChannelTables& tables);

// Opacities of the picture pass for a state (0 normal, 1 hot, 2 pressed).
struct PictureInputs {
    int state = 0;
    bool enabled = true;
    int opacity = 255, opacityOnOver = 255;
    int effectOnOver = 0, effectOnDown = 0;
    int disabledMode = 0;
};
PictureEffect EffectFor(const PictureInputs& in, bool alphaPicture);

// ---- layout ------------------------------------------------------------
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Box&) const = default;
    Box Moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
};

struct LayoutInputs {
    int w = 0, h = 0;                  // surface in pixels
    int pw = 0, ph = 0;                // current picture in pixels
    bool hasPicture = false;           // PictureNormal is set
    bool captionEmpty = false;         // the trimmed caption is empty
    int captionAlign = 1, pictureAlign = 1;
    int dropDownSymbol = 0;
    bool dropDownSeparator = false;
    int look = 13;
    int state = 0;
};

bool HasDropDownPart(const LayoutInputs& in);
// Width the caption is measured in: W - 24 / 16 / 8.
int CaptionMeasureWidth(const LayoutInputs& in);

struct Layout {
    Box caption, picture, dropDown;
    bool separator = false;            // draw the drop-down separator
    bool dropDownShown = false;
};
// Places the measured text box (text: left 0, top 0, right, bottom) and the
// picture; applies the pressed offset of the looks that move their content.
Layout PlaceContent(const LayoutInputs& in, Box text);
// The extra move of the drop-down symbol when pressed (looks 0, 1, 6, 7, 11, 12).
bool SymbolMovesTwice(int look, int state);

// Window region of a look: rounded corner size, 0 for a plain rectangle.
int RegionCorner(int look);

// HIMETRIC to pixels at `dpi`, halves to even.
int HimetricToPixels(long himetric, int dpi);

// ---- input --------------------------------------------------------------
// The access key of a caption (lower case), or 0.
wchar_t AccessKeyOf(const std::wstring& caption);

// Where the drop-down menu opens (shared with the other button).
using controls::MenuPlace;
using controls::PlaceMenu;

}  // namespace sorvane::zel
