// Designer facts of the library's controls: misc status and property pages.
#pragma once

#include <windows.h>
#include <olectl.h>

#include "tessavo/base/toolbox.h"

namespace tessavo {

// SETCLIENTSITEFIRST, ACTIVATEWHENVISIBLE, INSIDEOUT, CANTLINKINSIDE, RECOMPOSEONRESIZE.
inline constexpr DWORD kMiscStatus = 0x20191;
inline constexpr DWORD kMiscInvisible = 0x20591;           // and INVISIBLEATRUNTIME
inline constexpr DWORD kMiscInvisibleNoUi = 0x24591;       // and NOUIACTIVATE
inline constexpr DWORD kMiscFrame = 0x30191;               // and SIMPLEFRAME: holds other controls

// The library's own property pages, as the type library declares them
// (constants: the private bars' test server has no type-library module).
inline constexpr CLSID kClsid_propCheck = {0xF8A0FA0D, 0xF8CF, 0x460C, {0xBE, 0xBC, 0x3B, 0x4C, 0x2F, 0xF4, 0x7F, 0x36}};
inline constexpr CLSID kClsid_propOptionButton = {0x74416A59, 0x0A69, 0x4A27, {0xAF, 0xC5, 0x05, 0xB8, 0xDD, 0xE3, 0x96, 0xC0}};
inline constexpr CLSID kClsid_propLabel = {0x91DCE4FE, 0x7C7C, 0x4569, {0xB2, 0x80, 0xAD, 0x93, 0xCB, 0x23, 0x4D, 0x8E}};
inline constexpr CLSID kClsid_propBar = {0xD5BDECEA, 0xE6F6, 0x4F21, {0x8E, 0x45, 0x5D, 0xC0, 0xDC, 0x2E, 0x1A, 0x3B}};
inline constexpr CLSID kClsid_propFrame = {0x5C3ED0AB, 0x4233, 0x4B5A, {0xBA, 0xE9, 0x36, 0xBC, 0x56, 0x70, 0x5A, 0x7D}};
inline constexpr CLSID kClsid_propCommand = {0x0C4C7D4C, 0x44B3, 0x40C4, {0xBF, 0x18, 0x16, 0x56, 0x3D, 0x0B, 0xED, 0x12}};
inline constexpr CLSID kClsid_propToggleButton = {0xB1B58340, 0xAB4C, 0x4B12, {0xA2, 0xCD, 0x21, 0xED, 0x49, 0xA3, 0xE9, 0xBD}};
inline constexpr CLSID kClsid_propAll = {0x599EBD53, 0xB45A, 0x4693, {0xB8, 0x1F, 0xFF, 0x24, 0x8B, 0x9B, 0xCB, 0x8C}};
inline constexpr CLSID kClsid_propSysTray = {0x226FFF83, 0x49B9, 0x4C49, {0x95, 0xEA, 0x16, 0x87, 0xC9, 0x93, 0xD7, 0x36}};

// Property pages, in the order the controls name them.
inline const CLSID kOptionButtonPages[] = {kClsid_propOptionButton, CLSID_CFontPropPage, CLSID_CColorPropPage,
                                           kClsid_propAll};
inline const CLSID kCheckPages[] = {kClsid_propCheck, CLSID_CFontPropPage, CLSID_CColorPropPage, kClsid_propAll};
inline const CLSID kLabelPages[] = {kClsid_propLabel, CLSID_CFontPropPage, CLSID_CColorPropPage, kClsid_propAll};
inline const CLSID kBarPages[] = {kClsid_propBar, CLSID_CFontPropPage, CLSID_CColorPropPage, CLSID_CPicturePropPage,
                                  kClsid_propAll};
// Frame, command and toggle buttons:
inline const CLSID kFramePages[] = {kClsid_propFrame, CLSID_CFontPropPage, CLSID_CColorPropPage,
                                    CLSID_CPicturePropPage, kClsid_propAll};
inline const CLSID kCommandPages[] = {kClsid_propCommand, CLSID_CFontPropPage, CLSID_CColorPropPage,
                                      CLSID_CPicturePropPage, kClsid_propAll};
inline const CLSID kToggleButtonPages[] = {kClsid_propToggleButton, CLSID_CFontPropPage, CLSID_CColorPropPage,
                                           CLSID_CPicturePropPage, kClsid_propAll};
inline const CLSID kSysTrayPages[] = {kClsid_propSysTray};

}  // namespace tessavo
