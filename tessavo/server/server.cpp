// Tessavo control server: its class table and the four server entry points.
#include "tessavo/server/server.h"

#include "runtime/com/exports.h"
#include "runtime/control/control.h"
#include "tessavo/buttons/check.h"
#include "tessavo/buttons/option_button.h"
#include "tessavo/server/classes.h"
#include "tessavo/simple/bar.h"
#include "tessavo/simple/label.h"
#include "tessavo/simple/mouse_key_events.h"
#include "tessavo/simple/sys_tray.h"
#include "tessavo/simple/timer.h"

#include "Tessavo_h.h"

namespace tessavo {
namespace {

using rt::com::kPublicControl;
using rt::control::Create;

// Rows are added with the controls.
constexpr rt::com::ClassEntry kClasses[] = {
    {&CLSID_cEnums, L"cEnums", nullptr, 0},
    {&CLSID_nxOptionButton, L"nxOptionButton", &Create<NxOptionButton>, kPublicControl, kMiscStatus, 30013},
    {&CLSID_nxCheck, L"nxCheck", &Create<NxCheck>, kPublicControl, kMiscStatus, 30012},
    {&CLSID_nxBar, L"nxBar", &Create<NxBar>, kPublicControl, kMiscStatus, 30011},
    {&CLSID_nxLabel, L"nxLabel", &Create<NxLabel>, kPublicControl, kMiscStatus, 30010},
    {&CLSID_nxTimer, L"nxTimer", &Create<NxTimer>, kPublicControl, kMiscInvisible, 30008},
    {&CLSID_nxMouseKeyEvents, L"nxMouseKeyEvents", &Create<NxMouseKeyEvents>, kPublicControl, kMiscInvisibleNoUi,
     30006},
    {&CLSID_nxSysTray, L"nxSysTray", &Create<NxSysTray>, kPublicControl, kMiscInvisible, 30001},
};

}  // namespace

const rt::com::ServerInfo kServer{&LIBID_Tessavo, 1, 0, L"Tessavo", L"Tessavo", kClasses};

}  // namespace tessavo

RT_COM_SERVER_EXPORTS(tessavo::kServer)
