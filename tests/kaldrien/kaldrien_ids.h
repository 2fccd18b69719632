// Identities of Kaldrien's input controls that the tests use.
#pragma once

#include "tests/kaldrien/input_client.h"

namespace ktest {

// Qd_CheckBox
inline constexpr ClassIds kCheck{
    {0x345073ED, 0x273D, 0x40A2, {0xA9, 0x18, 0x8D, 0xF5, 0x92, 0x13, 0xAD, 0x05}},
    {0x10EC9DAA, 0x4850, 0x4DC6, {0x98, 0xB2, 0x4F, 0x19, 0x45, 0x38, 0x2C, 0x62}}, L"Kaldrien.Qd_CheckBox"};
namespace check {
// Property ids are fixed values. Event ids count up from kClick = 1, so inserting or reordering an
// event name renumbers every event after it (here kClick 1 to kMouseLeave 8).
enum : DISPID {
    kValue = 0x68030009, kEnabled = 0x68030008, kBackColor = 0x68030007, kCheckPicture = 0x68030006,
    kCheckAlignment = 0x68030005, kCaption = 0x68030004, kHwnd = 0x68030003, kFontSize = 0x68030002,
    kFont = 0x68030001, kForeColor = 0x68030000,
    kClick = 1, kKeyDown, kKeyPress, kKeyUp, kMouseMove, kMouseUp, kMouseDown, kMouseLeave,
};
}

// Qd_OptionButton
inline constexpr ClassIds kOption{
    {0x623E994C, 0x8866, 0x469D, {0x91, 0x44, 0xD1, 0x08, 0x43, 0x86, 0x31, 0x14}},
    {0x1941AB0F, 0x8412, 0x4992, {0xA3, 0x4D, 0xF2, 0xA6, 0x4C, 0xFD, 0x50, 0xC8}}, L"Kaldrien.Qd_OptionButton"};
namespace option {
// The option button has five events, numbered 1 for kClick up to 5 for kMouseLeave.
enum : DISPID {
    kValue = 0x68030008, kEnabled = 0x68030007, kCaption = 0x68030006, kBackColor = 0x68030005,
    kFont = 0x68030004, kForeColor = 0x68030003, kHwnd = 0x68030002, kAlignment = 0x68030001,
    kPicture = 0x68030000,
    kClick = 1, kMouseMove, kMouseUp, kMouseDown, kMouseLeave,
};
}

// Qd_Button
inline constexpr ClassIds kButton{
    {0x227FB83F, 0x6C30, 0x47B0, {0x92, 0x87, 0xEE, 0x93, 0xE2, 0x59, 0xAD, 0x81}},
    {0x4E6000EA, 0xE0C9, 0x4EBD, {0x98, 0xFC, 0xCE, 0xD5, 0x80, 0x8A, 0x18, 0x98}}, L"Kaldrien.Qd_Button"};
namespace button {
// kTextX, kTextY and kDrawControlUP have values outside the 0x68030000 run of the other
// properties. The events run from kClick = 1 to kMouseUp = 6.
enum : DISPID {
    kCaption = 0x68030008, kTextX = 0x60030012, kTextY = 0x60030013, kDrawControlUP = 0x60030014,
    kFont = 0x68030007, kFillColor = 0x68030006, kEnabled = 0x68030005, kHwnd = 0x68030004, kIcon = 0x68030003,
    kIconAlign = 0x68030002, kCaptionAlign = 0x68030001, kIconSize = 0x68030000,
    kClick = 1, kMouseEnter, kMouseLeave, kMouseDown, kMouseMove, kMouseUp,
};
}

// Qd_DTPicker
inline constexpr ClassIds kPicker{
    {0x9B767748, 0x9592, 0x4455, {0xAB, 0x95, 0x72, 0x22, 0x34, 0x52, 0x94, 0x9B}},
    {0x8669AC10, 0x5029, 0x4699, {0x84, 0x22, 0xE5, 0x2B, 0x0E, 0xA7, 0x4C, 0xD5}}, L"Kaldrien.Qd_DTPicker"};
namespace picker {
// Here the event list starts with kMouseLeave = 1 and ends with kMouseEnter = 12. kMoveDateCap
// lies outside the run of the other properties.
enum : DISPID {
    kBackColor = 0x6803000C, kAlignment = 0x6803000B, kFont = 0x6803000A, kFontSize = 0x68030009,
    kForeColor = 0x68030008, kPasswordChar = 0x68030007, kHwnd = 0x68030006, kLinkItem = 0x68030005,
    kSelText = 0x68030004, kText = 0x68030003, kValue = 0x68030002, kToolTipText = 0x68030001,
    kEnabled = 0x68030000, kMoveDateCap = 0x60030035,
    kMouseLeave = 1, kChange, kClick, kDblClick, kKeyDown, kKeyPress, kKeyUp, kMouseDown, kMouseMove, kMouseUp,
    kResize, kMouseEnter,
};
}

}  // namespace ktest
