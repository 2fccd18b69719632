// Field tables of the library's property pages. Each table lists its fields
// in the order Apply writes them (ranges before values, a group before the
// value that clears it, AutoSize after the caption it sizes to); tabOrder
// gives the order Tab visits them.
#include "tessavo/proppages/pages.h"

#include "Tessavo_h.h"

namespace tessavo {
namespace {

using rt::control::FieldKind;
using rt::control::PageDescription;
using rt::control::PageField;
using rt::control::PageGroup;

// One-letter aliases for the four field kinds, so each table row opens with its kind: T a text
// box, N a number box, C a check box, L a drop-down list. In each row the second string is the
// caption shown and the third is the property Apply writes, as the "Picture alignment" and
// "PictureAlignment" pair shows.
constexpr FieldKind T = FieldKind::Text, N = FieldKind::Number, C = FieldKind::Check, L = FieldKind::List;

// Item texts for the L fields, each with its number before the dash. Most lists start at 0 and
// have no gaps.
const wchar_t* const kTextAlign[] = {L"0 - vbLeftJustify", L"1 - vbRightJustify", L"2 - vbCenter"};
const wchar_t* const kBackStyle[] = {L"0 - Transparent", L"1 - Opaque"};
const wchar_t* const kCheckValue[] = {L"0 - vbUnChecked", L"1 - vbChecked", L"2 - vbGrayed"};
const wchar_t* const kBorder[] = {L"0 - NoBorder", L"1 - FixedSingle"};
const wchar_t* const kGradient[] = {L"0 - None", L"1 - Vertical", L"2 - Horizontal"};
const wchar_t* const kPictureAlignment[] = {L"0 - Left Justify", L"1 - Right Justify"};
// This list and kGradientMode begin at 1, not 0. The rows that use them pass 1 where other list
// rows leave that member at its default.
const wchar_t* const kBarAlignment[] = {L"1 - TopLeft",    L"2 - TopCenter",    L"3 - TopRight",
                                        L"4 - MiddleLeft", L"5 - MiddleCenter", L"6 - MiddleRight",
                                        L"7 - BottomLeft", L"8 - BottomCenter", L"9 - BottomerRight"};
const wchar_t* const kLabelMode[] = {L"0 - No", L"1 - PercentageMode", L"2 - ValueMode", L"3 - Steps"};
const wchar_t* const kGradientMode[] = {L"1 - OnlyValue", L"2 - AllLenght"};
// kButtons skips 3, so after the third item an item's position and its number differ.
const wchar_t* const kButtons[] = {L"0 - NoButton", L"1 - LeftButton", L"2 - RightButton", L"4 - MiddleButton"};
// The number of each kButtons item, by position: the fourth item, "4 - MiddleButton", is 4, not 3.
// The InteractiveButton row passes this array, so keep it the same length as kButtons and in step
// with it.
const int kButtonValues[] = {0, 1, 2, 4};
const wchar_t* const kDirection[] = {L"0 - Left_Right", L"1 - Up_Down"};

// ---- check box, option button, label ----

const PageField kCheckFields[] = {
    {T, L"Caption", L"Caption", {1200, 1200, 1935, 285}},
    {C, L"Enabled", L"Enabled", {120, 1680, 3015, 255}},
    {L, L"Value", L"Value", {1200, 2160, 1935, 315}, kCheckValue},
    {L, L"BackStyle", L"BackStyle", {1200, 720, 1935, 315}, kBackStyle},
    {L, L"Alignment", L"Alignment", {1200, 240, 1935, 315}, kTextAlign},
};
// One entry per row of kCheckFields, each index 0 to 4 exactly once. Adding, removing or
// reordering a field means renumbering this array too.
const int kCheckTabs[] = {1, 0, 3, 4, 2};

const PageField kOptionFields[] = {
    {T, L"Caption", L"Caption", {1200, 1200, 1935, 285}},
    {N, L"Group", L"Group", {1200, 2160, 1935, 285}},
    {C, L"Enabled", L"Enabled", {120, 1680, 3015, 255}},
    {L, L"Value", L"Value", {1200, 2640, 1935, 315}, kCheckValue},
    {L, L"BackStyle", L"BackStyle", {1200, 720, 1935, 315}, kBackStyle},
    {L, L"Alignment", L"Alignment", {1200, 240, 1935, 315}, kTextAlign},
};
// Same as the check box plus Group at index 1, so every later index is one higher than in
// kCheckFields: Value is 3 here and 2 there.
const int kOptionTabs[] = {2, 0, 4, 5, 1, 3};

const PageField kLabelFields[] = {
    {T, L"Caption", L"Caption", {1200, 2160, 1935, 285}},
    {C, L"Enabled", L"Enabled", {120, 2640, 3015, 255}},
    {L, L"BorderStyle", L"BorderStyle", {1200, 1680, 1935, 315}, kBorder},
    {L, L"BackStyle", L"BackStyle", {1200, 1200, 1935, 315}, kBackStyle},
    {L, L"Alignment", L"Alignment", {1200, 240, 1935, 315}, kTextAlign},
    {C, L"AutoSize", L"AutoSize", {120, 720, 3015, 255}},
};
// Six entries, one per label row; AutoSize, the last row, is index 5.
const int kLabelTabs[] = {1, 0, 2, 3, 4, 5};

// ---- frame, command button, toggle button ----

const PageField kFrameFields[] = {
    {L, L"Picture alignment", L"PictureAlignment", {1560, 3480, 1695, 315}, kPictureAlignment, 0, 1335},
    {L, L"BackGradient", L"BackGradient", {1200, 240, 2055, 315}, kGradient},
    {L, L"BackStyle", L"BackStyle", {1200, 600, 2055, 315}, kBackStyle},
    {L, L"TextPosition", L"TextPosition", {1440, 5640, 1815, 315}, kTextAlign},
    {L, L"TitleGradient", L"TitleGradient", {1320, 6000, 1935, 315}, kGradient},
    {C, L"BreakCorner", L"BreakCorner", {120, 1320, 3015, 255}},
    {C, L"DisplayBorder", L"DisplayBorder", {120, 2040, 3015, 255}},
    {C, L"DisplayPicture", L"DisplayPicture", {120, 2400, 3015, 255}},
    {C, L"Enabled", L"Enabled", {120, 2760, 3015, 255}},
    {C, L"GrayPictureWhenDisabled", L"GrayPictureWhenDisabled", {120, 3120, 3015, 255}},
    {C, L"ShowBackGround", L"ShowBackGround", {120, 4920, 3015, 255}},
    {C, L"ShowTitle", L"ShowTitle", {120, 5280, 3015, 255}},
    {N, L"BorderWidth", L"BorderWidth", {1200, 960, 2055, 285}},
    {T, L"Caption", L"Caption", {1200, 1680, 2055, 285}},
    {N, L"PictureOffsetX", L"PictureOffsetX", {1440, 3840, 1815, 285}, {}, 0, 1215},
    {N, L"PictureOffsetY", L"PictureOffsetY", {1440, 4200, 1815, 285}, {}, 0, 1215},
    {N, L"RoundAngle", L"RoundAngle", {1440, 4560, 1815, 285}, {}, 0, 1215},
    {N, L"TitleHeight", L"TitleHeight", {1200, 6360, 2055, 285}},
};
// Eighteen entries, each index 0 to 17 exactly once, matching the eighteen rows of kFrameFields.
const int kFrameTabs[] = {3, 15, 14, 9, 7, 5, 8, 13, 1, 0, 2, 12, 6, 16, 10, 11, 4, 17};

// The command button's twelve fields, then the toggle button's Value.
const PageField kButtonFields[] = {
    {L, L"BackGradient", L"BackGradient", {1320, 240, 1935, 315}, kGradient},
    {C, L"BreakCorner", L"BreakCorner", {120, 600, 3015, 255}},
    {T, L"Caption", L"Caption", {1200, 960, 1935, 285}},
    {C, L"DisplayPicture", L"DisplayPicture", {120, 1320, 3015, 255}},
    {C, L"DrawFocus", L"DrawFocus", {120, 1680, 3015, 255}},
    {C, L"DrawMouseInRect", L"DrawMouseInRect", {120, 2040, 3015, 255}},
    {C, L"Enabled", L"Enabled", {120, 2400, 3015, 255}},
    {C, L"GrayPictureWhenDisabled", L"GrayPictureWhenDisabled", {120, 2760, 3015, 255}},
    {L, L"Picture alignment", L"PictureAlignment", {1560, 3120, 1695, 315}, kPictureAlignment, 0, 1335},
    {N, L"PictureOffsetX", L"PictureOffsetX", {1440, 3480, 1815, 285}, {}, 0, 1215},
    {N, L"PictureOffsetY", L"PictureOffsetY", {1440, 3840, 1815, 285}, {}, 0, 1215},
    {L, L"TextPosition", L"TextPosition", {1440, 4200, 1935, 315}, kTextAlign},
    {C, L"Value", L"Value", {120, 4560, 3135, 255}},
};
// Twelve entries and no 12, because the command page sees only the first twelve rows of
// kButtonFields.
const int kCommandTabs[] = {8, 0, 2, 6, 1, 3, 4, 5, 7, 9, 10, 11};
// Thirteen entries: the command button's indices plus 12, the Value check box that only the toggle
// button has.
const int kToggleTabs[] = {11, 10, 9, 7, 5, 4, 3, 1, 6, 2, 0, 8, 12};

// ---- progress bar ----

const PageField kBarFields[] = {
    {L, L"Alignment", L"Alignment", {1200, 240, 1935, 315}, kBarAlignment, 1},
    {L, L"BorderStyle", L"BorderStyle", {1200, 600, 1935, 315}, kBorder},
    {L, L"DisplayLabel", L"DisplayLabel", {1200, 1680, 1935, 315}, kLabelMode},
    {L, L"GradientMode", L"GradientMode", {1320, 2040, 1815, 315}, kGradientMode, 1, 1095},
    {N, L"Decimals", L"Decimals", {1200, 960, 1935, 285}},
    {N, L"Max", L"Max", {1200, 3120, 1935, 285}},
    {N, L"Min", L"Min", {1200, 3480, 1935, 285}},
    {N, L"OffsetX", L"OffSetX", {1200, 3840, 1935, 285}},
    {N, L"OffsetY", L"OffSetY", {1200, 4200, 1935, 285}},
    {N, L"Value", L"Value", {1200, 4560, 1935, 285}},
    {L, L"InteractiveButton", L"InteractiveButton", {1440, 2400, 1575, 315}, kButtons, 0, 1335, false,
     kButtonValues},
    {C, L"DisplayBorder", L"DisplayBorder", {120, 1320, 3015, 255}},
    {C, L"InteractiveControl", L"InteractiveControl", {120, 2760, 3015, 255}},
};
// Thirteen entries for the thirteen progress-bar rows. InteractiveButton is index 10 and
// InteractiveControl is 12.
const int kBarTabs[] = {2, 0, 1, 4, 11, 3, 10, 12, 5, 6, 7, 8, 9};

// ---- scroll bars and spin control ----

const PageField kUpDownFields[] = {
    {L, L"Direction", L"Direction", {1200, 240, 1935, 315}, kDirection},
    {C, L"Enabled", L"Enabled", {120, 720, 3015, 255}},
    {N, L"Max", L"Max", {1200, 1200, 1935, 285}},
    {N, L"Min", L"Min", {1200, 1680, 1935, 285}},
    {N, L"MouseInterval", L"MouseInterval", {1320, 2160, 1815, 285}, {}, 0, 1095},
    {N, L"SmallChange", L"SmallChange", {1200, 2640, 1935, 285}},
    {N, L"Value", L"Value", {1200, 3120, 1935, 285}},
};
// Seven entries, one per spin-control row, each index 0 to 6 once.
const int kUpDownTabs[] = {0, 2, 1, 3, 4, 5, 6};

// Both scroll-bar pages share these ten rows in this order. They differ only in the thumb-size
// property at index 8: ScrollWidth for the horizontal bar, ScrollHeight for the vertical one. The
// macro is undefined right after use, so it never reaches other tables.
#define TESSAVO_BAR_FIELDS(thumb)                                                       \
    {C, L"Enabled", L"Enabled", {120, 240, 1215, 255}},                                 \
    {N, L"Max", L"Max", {1200, 1320, 1935, 285}},                                       \
    {N, L"Min", L"Min", {1200, 1680, 1935, 285}},                                       \
    {N, L"MouseInterval", L"MouseInterval", {1320, 2040, 1815, 285}, {}, 0, 1095},      \
    {N, L"SmallChange", L"SmallChange", {1200, 2760, 1935, 285}},                       \
    {N, L"Value", L"Value", {1200, 3120, 1935, 285}},                                   \
    {C, L"EnableWheel", L"EnableWheel", {120, 600, 1695, 255}},                         \
    {N, L"LargeChange", L"LargeChange", {1200, 960, 1935, 285}},                        \
    {N, thumb, thumb, {1200, 2400, 1935, 285}},                                         \
    {N, L"WheelChange", L"WheelChange", {1320, 3480, 1815, 285}, {}, 0, 1095}

const PageField kHScrollFields[] = {TESSAVO_BAR_FIELDS(L"ScrollWidth")};
const PageField kVScrollFields[] = {TESSAVO_BAR_FIELDS(L"ScrollHeight")};
#undef TESSAVO_BAR_FIELDS
// Both arrays index the same ten rows, so 8 is the thumb-size field and 5 is Value in either one.
const int kHScrollTabs[] = {5, 4, 3, 2, 0, 1, 6, 7, 9, 8};
const int kVScrollTabs[] = {8, 9, 7, 6, 1, 0, 2, 3, 4, 5};

// ---- the common page: the container's extender of the first control ----

// "Position" at (120, 1080) and "Strings" at (120, 2280), each with an
// inner panel 120 right and 240 down: fields are placed in page twips.
const PageGroup kAllGroups[] = {
    {L"Position", {120, 1080, 3735, 1000}},
    {L"Strings", {120, 2280, 3735, 975}},
};
// Name and Visible sit above both group boxes, at 240 and 600 down. Height, Left, Top and Width
// fall inside Position (1080 down), and Tag and ToolTipText fall inside Strings (2280 down).
const PageField kAllFields[] = {
    {T, L"Name", L"Name", {1200, 240, 1935, 285}},
    {N, L"Height", L"Height", {840, 1680, 1095, 285}, {}, 0, 615, false, {}, 240},
    {N, L"Left", L"Left", {840, 1320, 1095, 285}, {}, 0, 615, false, {}, 240},
    {T, L"Tag", L"Tag", {1320, 2520, 1935, 285}, {}, 0, 975, false, {}, 240},
    {T, L"ToolTipText", L"ToolTipText", {1320, 2880, 1935, 285}, {}, 0, 975, false, {}, 240},
    {N, L"Top", L"Top", {2640, 1320, 1095, 285}, {}, 0, 615, false, {}, 2040},
    {N, L"Width", L"Width", {2640, 1680, 1095, 285}, {}, 0, 615, false, {}, 2040},
    {C, L"Visible", L"Visible", {120, 600, 3015, 255}},
};
// Eight entries for the eight rows, each index 0 to 7 once.
const int kAllTabs[] = {0, 7, 2, 5, 1, 6, 3, 4};

// ---- notification-area icon ----

const PageField kSysTrayFields[] = {
    {T, L"Balloon string", L"BalloonTipString", {1200, 360, 1935, 285}},
    {C,
     L"Prevent systray from Explorer crash.\r\n"
     L"It uses subclassing, so if you check this option\r\n"
     L"you won't be able to subclass by using your own\r\n"
     L"WindowProc. If you do not understand what it means,\r\n"
     L"you can check it ;)",
     L"PreventFromCrash",
     {120, 720, 4215, 1575}},
};

}  // namespace

// Every description here pairs its fields with a tab array of the same length, except the
// notification-area page, which has none. The size pair must reach past the lowest field. Here the
// page is 3600 high, and Value, the lowest field, ends at 2160 + 315 = 2475.
const PageDescription kPropCheck{&CLSID_propCheck, L"General", {4800, 3600}, &IID__nxCheck, kCheckFields, true,
                                 nullptr, kCheckTabs};
const PageDescription kPropOptionButton{&CLSID_propOptionButton, L"General", {4800, 3600}, &IID__nxOptionButton,
                                        kOptionFields, false, nullptr, kOptionTabs};
const PageDescription kPropLabel{&CLSID_propLabel, L"General", {4800, 3600}, &IID__nxLabel, kLabelFields, false,
                                 nullptr, kLabelTabs};
// The frame page is the tallest at 6735, because TitleHeight starts at 6360 and ends at 6360 + 285
// = 6645.
const PageDescription kPropFrame{&CLSID_propFrame, L"General", {4800, 6735}, &IID__nxFrame, kFrameFields, false,
                                 nullptr, kFrameTabs};
// The span cuts kButtonFields to its first twelve rows, leaving out Value. A field added for both
// buttons must go before Value, with this count raised; otherwise the command page would show
// Value in its place.
const PageDescription kPropCommand{&CLSID_propCommand, L"General", {4800, 4620}, &IID__nxCommand,
                                   std::span<const PageField>(kButtonFields, 12), false, nullptr, kCommandTabs};
// All thirteen rows, so 360 more height than the command page: Value starts at 4560 and ends at
// 4815.
const PageDescription kPropToggleButton{&CLSID_propToggleButton, L"General", {4800, 4980}, &IID__nxToggleButton,
                                        kButtonFields, false, nullptr, kToggleTabs};
const PageDescription kPropBar{&CLSID_propBar, L"General", {4800, 4980}, &IID__nxBar, kBarFields, false, nullptr,
                               kBarTabs};
// Both scroll-bar pages are 3870 high; WheelChange, the lowest field, ends at 3480 + 285 = 3765.
const PageDescription kPropHScroll{&CLSID_propHScroll, L"General", {4800, 3870}, &IID__nxHScroll, kHScrollFields,
                                   false, nullptr, kHScrollTabs};
const PageDescription kPropVScroll{&CLSID_propVScroll, L"General", {4800, 3870}, &IID__nxVScroll, kVScrollFields,
                                   false, nullptr, kVScrollTabs};
const PageDescription kPropUpDown{&CLSID_propUpDown, L"General", {4800, 3600}, &IID__nxUpDown, kUpDownFields, false,
                                  nullptr, kUpDownTabs};
// The only description with no interface. It edits the container's extender rather than a
// control's own interface, and it is the only one that passes groups.
const PageDescription kPropAll{&CLSID_propAll, L"Normal", {4800, 3390}, nullptr, kAllFields, false, nullptr,
                               kAllTabs, true, kAllGroups, {3240, 240, 1440, 795}};
// No tab array. The check box row is 1575 twips tall so that its five-line caption fits.
const PageDescription kPropSysTray{&CLSID_propSysTray, L"General", {4800, 3600}, &IID__nxSysTray, kSysTrayFields,
                                   true, nullptr, {}, false, {}, {120, 2400, 4560, 1080}};

}  // namespace tessavo
