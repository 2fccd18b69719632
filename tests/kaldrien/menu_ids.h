// Identities of Kaldrien's menus that the tests use.
#pragma once

#include "tests/kaldrien/input_client.h"

namespace ktest {

// cMenu
inline constexpr ClassIds kMenu{
    {0x90F2F4E1, 0x7171, 0x4603, {0xA5, 0x8B, 0xB5, 0x7F, 0x5D, 0xC6, 0xB1, 0xFD}},
    {0x298AED17, 0xAED5, 0x425C, {0xBE, 0x03, 0xCC, 0x58, 0x01, 0x86, 0xF5, 0x5E}}, L"Kaldrien.cMenu"};
namespace menu {
// Ids of cMenu's dispatch members. The events from kMenuClicked count up from 1 in the order
// listed, so kKeyPress is 7 and kMouseLeave is 11, and a name inserted in that run shifts every id
// after it.
enum : DISPID {
    kRedraw = 0x60030002, kBeginMenu = 0x6003000C, kEndMenu = 0x6003000D, kAddMenu = 0x6003000E,
    kClear = 0x6003000F, kShowMenu = 0x60030010, kHideMenu = 0x60030011, kLoadImg = 0x60030012,
    kDisposeImg = 0x60030013, kInitGdi = 0x60030014, kUnloadGDIPlus = 0x60030015, kNoOff = 0x68030001,
    kHwnd = 0x68030000,
    kMenuClicked = 1, kMenuMouseMove, kMenuMouseUp, kMenuMouseDown, kMenuOver, kMenuMoveItem, kKeyPress,
    kMenuCaptureChanged, kMenuRedraw, kMenuHide, kMouseLeave,
};
}

// The record ImgStruct as the type library lays it out.
struct ImgRecord {
    // Three longs in this order, 12 bytes in all, because the control writes through a pointer to
    // this struct as a by-reference record, so both layouts must agree.
    long Img = 0, Width = 0, Height = 0;
};

}  // namespace ktest

namespace ktest {

// QQ2009Menu
inline constexpr ClassIds kBar{
    {0x42B693B5, 0xB515, 0x497F, {0xB1, 0x96, 0x9F, 0x69, 0xFF, 0x28, 0x3B, 0x83}},
    {0x2588F085, 0xB7E7, 0x43EC, {0xA4, 0x58, 0x09, 0x45, 0xED, 0x38, 0x09, 0x89}}, L"Kaldrien.QQ2009Menu"};
namespace bar {
// QQ2009Menu has no kKeyPress event, so from kMenuCaptureChanged on its event ids are one lower
// than cMenu's: kMouseLeave is 10 here, not 11.
enum : DISPID {
    kInitGdi = 0x60030004, kUnloadGDIPlus = 0x60030005, kAddMenu = 0x60030006, kShowMenu = 0x60030008,
    kBackColor = 0x68030003, kHwnd = 0x68030002, kHdc = 0x68030001, kPicture = 0x68030000,
    kLoadImg = 0x6003001A, kDisposeImg = 0x6003001B,
    kMenuClicked = 1, kMenuMouseMove, kMenuMouseUp, kMenuMouseDown, kMenuOver, kMenuMoveItem,
    kMenuCaptureChanged, kMenuRedraw, kMenuHide, kMouseLeave,
};
}

}  // namespace ktest
