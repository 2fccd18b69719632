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

// The library's own property pages (defined with the type library).
EXTERN_C const CLSID CLSID_propCheck, CLSID_propOptionButton, CLSID_propLabel, CLSID_propBar, CLSID_propFrame,
    CLSID_propCommand, CLSID_propToggleButton, CLSID_propHScroll, CLSID_propVScroll, CLSID_propUpDown,
    CLSID_propAll, CLSID_propSysTray;

// Property pages, in the order the controls name them.
inline const CLSID kOptionButtonPages[] = {CLSID_propOptionButton, CLSID_CFontPropPage, CLSID_CColorPropPage,
                                           CLSID_propAll};
inline const CLSID kCheckPages[] = {CLSID_propCheck, CLSID_CFontPropPage, CLSID_CColorPropPage, CLSID_propAll};
inline const CLSID kLabelPages[] = {CLSID_propLabel, CLSID_CFontPropPage, CLSID_CColorPropPage, CLSID_propAll};
inline const CLSID kBarPages[] = {CLSID_propBar, CLSID_CFontPropPage, CLSID_CColorPropPage, CLSID_CPicturePropPage,
                                  CLSID_propAll};
// Frame, command and toggle buttons:
inline const CLSID kFramePages[] = {CLSID_propFrame, CLSID_CFontPropPage, CLSID_CColorPropPage,
                                    CLSID_CPicturePropPage, CLSID_propAll};
inline const CLSID kCommandPages[] = {CLSID_propCommand, CLSID_CFontPropPage, CLSID_CColorPropPage,
                                      CLSID_CPicturePropPage, CLSID_propAll};
inline const CLSID kToggleButtonPages[] = {CLSID_propToggleButton, CLSID_CFontPropPage, CLSID_CColorPropPage,
                                           CLSID_CPicturePropPage, CLSID_propAll};
inline const CLSID kSysTrayPages[] = {CLSID_propSysTray};

}  // namespace tessavo
