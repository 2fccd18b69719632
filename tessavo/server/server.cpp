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

// Frame, command and toggle buttons:
#include "tessavo/frame/command.h"
#include "tessavo/frame/frame.h"

// Scroll bars:

// Up-down:

// List box:

// Text box:

// Property pages:

namespace tessavo {
namespace {

using rt::control::ClassRow;

// One row per class, built from the control's class description.
const rt::com::ClassEntry kClasses[] = {
    {&CLSID_cEnums, L"cEnums", nullptr, 0},
    ClassRow<NxOptionButton>(),
    ClassRow<NxCheck>(),
    ClassRow<NxBar>(),
    ClassRow<NxLabel>(),
    ClassRow<NxTimer>(),
    ClassRow<NxMouseKeyEvents>(),
    ClassRow<NxSysTray>(),
    // Frame, command and toggle buttons:
    ClassRow<NxFrame>(),
    ClassRow<NxCommand>(),
    ClassRow<NxToggleButton>(),

    // Scroll bars:

    // Up-down:

    // List box:

    // Text box:

    // Property pages:
};

}  // namespace

const rt::com::ServerInfo kServer{&LIBID_Tessavo, 1, 0, L"Tessavo", L"Tessavo", kClasses};

}  // namespace tessavo

RT_COM_SERVER_EXPORTS(tessavo::kServer)
