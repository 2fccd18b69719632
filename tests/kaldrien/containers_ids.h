// Identities and DISPIDs of the gradient container and the etched lines.
#pragma once

#include "tests/kaldrien/input_client.h"

namespace ktest {

// The first GUID matches the class id written in the Begin lines of the form definitions. The prog
// id is what the scripts and the standard host create the object by.
inline constexpr ClassIds kGrad{
    {0x6B072A71, 0x9050, 0x4563, {0xAA, 0xA5, 0x02, 0xE3, 0x5A, 0xB9, 0x0B, 0x5E}},
    {0x78424AEF, 0xF81D, 0x4482, {0xA2, 0xAB, 0x34, 0x71, 0x95, 0x66, 0x35, 0x4C}}, L"Kaldrien.ucGradContainer"};
inline constexpr ClassIds kHorizontal{
    {0x027FCEA7, 0x81DF, 0x40A8, {0x8D, 0x2C, 0x2B, 0xDD, 0x63, 0x1A, 0x75, 0xFD}},
    {0x42121CAC, 0x6CC3, 0x4C2C, {0xA0, 0x3C, 0x89, 0xFD, 0xD0, 0x82, 0x4E, 0x94}}, L"Kaldrien.ucHorizontal3DLine"};
inline constexpr ClassIds kVertical{
    {0x306FA021, 0x2B14, 0x45DF, {0xBA, 0x18, 0xEE, 0x24, 0xBA, 0x13, 0xCF, 0x5D}},
    {0x9F982E37, 0x63F9, 0x44F2, {0x91, 0x78, 0x46, 0x3C, 0x73, 0xC5, 0x7C, 0x18}}, L"Kaldrien.ucVertical3DLine"};

namespace grad {
// The property DISPIDs count down from AutoResize at 0x68030020 to Picture at 0x68030000. The
// three methods run 0x6003003A to 0x6003003C. The events start at kClick = 1 and rise by one each,
// so kResize is 9.
enum : DISPID {
    kAutoResize = 0x68030020, kAutoResizeOn = 0x6803001F, kBackAngle = 0x6803001E, kBackColor1 = 0x6803001D,
    kBackColor2 = 0x6803001C, kBackMiddleOut = 0x6803001B, kBorderColor = 0x6803001A, kBorderWidth = 0x68030019,
    kCaption = 0x68030018, kCaptionAlignment = 0x68030017, kCaptionColor = 0x68030016, kCaptionFont = 0x68030015,
    kCurveBottomLeft = 0x68030014, kCurveBottomRight = 0x68030013, kCurveTopLeft = 0x68030012,
    kCurveTopRight = 0x68030011, kEnabled = 0x68030010, kExpanded = 0x6803000F, kHeaderAngle = 0x6803000E,
    kHeaderColor1 = 0x6803000D, kHeaderColor2 = 0x6803000C, kHeaderHeight = 0x6803000B, kIcon = 0x6803000A,
    kHeaderMiddleOut = 0x68030009, kHeaderVisible = 0x68030008, kIconSize = 0x68030007, kTheme = 0x68030006,
    kMovable = 0x68030005, kIconAlignment = 0x68030004, kTransparent = 0x68030003, kHwnd = 0x68030002,
    kHdc = 0x68030001, kPicture = 0x68030000,
    kExpandContainer = 0x6003003A, kCollapseContainer = 0x6003003B, kRefresh = 0x6003003C,
    kClick = 1, kDblClick, kKeyDown, kKeyPress, kKeyUp, kMouseDown, kMouseMove, kMouseUp, kResize,
};
}  // namespace grad

namespace line {
// Only the two border colours of the etched lines are driven by id.
enum : DISPID { kBorderColorA = 0x68030001, kBorderColorB = 0x68030000 };
}

}  // namespace ktest
