// Qd_ComboBox_Text layout: the places of its borders, line, drop button,
// list and text box for a control width. No Windows headers. Twips.
#pragma once

namespace kaldrien::combo {

inline constexpr double kMinWidth = 400;   // a width of this or less becomes this
inline constexpr double kHeight = 330;     // the control's fixed height

struct Rect {
    double left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

struct Layout {
    double width = 0, height = kHeight;  // the control's size
    Rect outer;        // two-pixel outer border
    Rect inner;        // one-pixel inner border
    double lineX1 = 0, lineY = 0, lineX2 = 0;  // light line along the top
    Rect button;       // drop button (its own size)
    Rect list;         // the hidden list box (left, top, width)
    Rect text;         // the text box
};

Layout LayoutCombo(double width, bool buttonVisible, double buttonWidth, double buttonHeight);

}  // namespace kaldrien::combo
