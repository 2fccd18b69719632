// Identity and DISPIDs of the picture list combo for the tests.
#pragma once

#include "tests/kaldrien/input_client.h"

namespace ktest {

// Identity of the picture list combo in the form the shared test helpers take: CLSID, the source
// dispinterface for its events, and the ProgID.
inline constexpr ClassIds kImageCom{
    {0xC322C5A5, 0xD2FA, 0x46B6, {0x90, 0xF6, 0xD1, 0x5A, 0xE5, 0xDF, 0xD1, 0x13}},
    {0x7F94C52F, 0xAC62, 0x40BF, {0x84, 0x7E, 0xC9, 0x5F, 0xCD, 0x91, 0x74, 0x39}}, L"Kaldrien.ImageCom"};
namespace imagecom {
// DISPIDs used for late-bound Get, Put and calls on the combo. Font takes the standard
// DISPID_FONT. The events count up from kMouseEnter = 1, so kKeyUp is 7.
enum : DISPID {
    kAddItem = 0x6003000B, kRemoveItem = 0x6003000C, kClear = 0x6003000D, kTextSelectID = 0x6003000E,
    kSelected = 0x6003000F, kDrawBack = 0x60030022, kBackColor = 0x6803000A, kEnabled = 0x68030009,
    kFont = DISPID_FONT, kForeColor = 0x68030008, kHdc = 0x68030007, kHwnd = 0x68030006, kText = 0x68030005,
    kTextHeight = 0x60030024, kTextWidth = 0x60030025, kLastBackColor = 0x68030004, kListCount = 0x68030003,
    kListIndex = 0x68030002, kInitGdi = 0x60030028, kLoadImg = 0x60030029, kDisposeImg = 0x6003002A,
    kUnloadGDIPlus = 0x6003002B, kClseToolTipText = 0x68030001, kShowText = 0x68030000,
    kMouseEnter = 1, kMouseLeave, kClaseClick, kSelectClick, kKeyDown, kKeyPress, kKeyUp,
};
}

}  // namespace ktest
