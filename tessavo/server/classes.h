// Designer facts of the library's controls: misc status and property pages.
#pragma once

#include <windows.h>
#include <olectl.h>

#include "tessavo/server/toolbox.h"

namespace tessavo {

// SETCLIENTSITEFIRST, ACTIVATEWHENVISIBLE, INSIDEOUT, CANTLINKINSIDE, RECOMPOSEONRESIZE.
inline constexpr DWORD kMiscStatus = 0x20191;
inline constexpr DWORD kMiscInvisible = 0x20591;           // and INVISIBLEATRUNTIME
inline constexpr DWORD kMiscInvisibleNoUi = 0x24591;       // and NOUIACTIVATE
inline constexpr DWORD kMiscFrame = 0x30191;               // and SIMPLEFRAME: holds other controls

// Property pages, in the order the controls name them (the library's own
// pages join these lists when they are built).
inline const CLSID kOptionButtonPages[] = {CLSID_CFontPropPage, CLSID_CColorPropPage};
inline const CLSID kCheckPages[] = {CLSID_CFontPropPage, CLSID_CColorPropPage};
inline const CLSID kLabelPages[] = {CLSID_CFontPropPage, CLSID_CColorPropPage};
inline const CLSID kBarPages[] = {CLSID_CFontPropPage, CLSID_CColorPropPage, CLSID_CPicturePropPage};
// Frame, command and toggle buttons:
// pages: each list starts with the control's own page and ends with the
// shared one, once the library's pages exist.
inline const CLSID kFramePages[] = {CLSID_CFontPropPage, CLSID_CColorPropPage, CLSID_CPicturePropPage};
inline const CLSID kCommandPages[] = {CLSID_CFontPropPage, CLSID_CColorPropPage, CLSID_CPicturePropPage};
inline const CLSID kToggleButtonPages[] = {CLSID_CFontPropPage, CLSID_CColorPropPage, CLSID_CPicturePropPage};

}  // namespace tessavo
