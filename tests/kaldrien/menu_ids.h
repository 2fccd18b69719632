// Identities of Kaldrien's menus that the tests use.
#pragma once

#include "tests/kaldrien/input_client.h"

namespace ktest {

// cMenu
inline constexpr ClassIds kMenu{
    {0x90F2F4E1, 0x7171, 0x4603, {0xA5, 0x8B, 0xB5, 0x7F, 0x5D, 0xC6, 0xB1, 0xFD}},
    {0x298AED17, 0xAED5, 0x425C, {0xBE, 0x03, 0xCC, 0x58, 0x01, 0x86, 0xF5, 0x5E}}, L"Kaldrien.cMenu"};
namespace menu {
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
    long Img = 0, Width = 0, Height = 0;
};

}  // namespace ktest
