// Tessavo control server: its class table and the four server entry points.
#include "tessavo/server/server.h"

#include "runtime/com/exports.h"
#include "runtime/control/control.h"
#include "runtime/control/property_page.h"
#include "tessavo/buttons/check.h"
#include "tessavo/buttons/option_button.h"
#include "tessavo/base/classes.h"
#include "tessavo/simple/bar.h"
#include "tessavo/simple/label.h"
#include "tessavo/simple/mouse_key_events.h"
#include "tessavo/simple/sys_tray.h"
#include "tessavo/simple/timer.h"

#include "Tessavo_h.h"
#include "Tessavo_guards.h"

// Frame, command and toggle buttons:
#include "tessavo/frame/command.h"
#include "tessavo/frame/frame.h"

// Scroll bars:
#include "tessavo/scroll/private_bars.h"
#include "tessavo/scroll/private_scroll.h"
#include "tessavo/scroll/public_bars.h"

// Up-down:
#include "tessavo/updown/updown.h"

// List box:
#include "tessavo/listbox/file_enum.h"
#include "tessavo/listbox/items.h"
#include "tessavo/listbox/list_box.h"
#include "tessavo/listbox/list_page.h"

// Text box:
#include "tessavo/textbox/text_box.h"

// Property pages:
#include "tessavo/proppages/pages.h"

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
    ClassRow<scroll::NxHScroll>(),
    ClassRow<scroll::NxVScroll>(),
    // Constituents only: no factory for hosts, no registration.
    ClassRow<scroll::NxVScrollPrivate>(0),
    ClassRow<scroll::NxHScrollPrivate>(0),
    {&CLSID_nxPrivateScroll, L"nxPrivateScroll", &rt::com::Create<scroll::NxPrivateScroll>, rt::com::kPublic},

    // Up-down:
    ClassRow<NxUpDown>(),

    // List box:
    ClassRow<NxListBox>(),
    {&CLSID_nxListItem, L"nxListItem", &rt::com::Create<NxListItem>, rt::com::kPublic},
    {&CLSID_clsFastCollection, L"clsFastCollection", &rt::com::Create<NxFastCollection>, rt::com::kPublic},
    {&CLSID_clsFile, L"clsFile", &rt::com::Create<NxFile>, rt::com::kPublic},
    {&CLSID_propListBoxVScroll, L"propListBoxVScroll", &rt::control::CreatePage<kPropListBoxVScroll>, rt::com::kPublic},

    // Text box:
    ClassRow<NxTextBox>(),

    // Property pages:
    {&CLSID_propBar, L"propBar", &rt::control::CreatePage<kPropBar>, rt::com::kPublic},
    {&CLSID_propCheck, L"propCheck", &rt::control::CreatePage<kPropCheck>, rt::com::kPublic},
    {&CLSID_propFrame, L"propFrame", &rt::control::CreatePage<kPropFrame>, rt::com::kPublic},
    {&CLSID_propLabel, L"propLabel", &rt::control::CreatePage<kPropLabel>, rt::com::kPublic},
    {&CLSID_propToggleButton, L"propToggleButton", &rt::control::CreatePage<kPropToggleButton>, rt::com::kPublic},
    {&CLSID_propUpDown, L"propUpDown", &rt::control::CreatePage<kPropUpDown>, rt::com::kPublic},
    {&CLSID_propHScroll, L"propHScroll", &rt::control::CreatePage<kPropHScroll>, rt::com::kPublic},
    {&CLSID_propVScroll, L"propVScroll", &rt::control::CreatePage<kPropVScroll>, rt::com::kPublic},
    {&CLSID_propOptionButton, L"propOptionButton", &rt::control::CreatePage<kPropOptionButton>, rt::com::kPublic},
    {&CLSID_propCommand, L"propCommand", &rt::control::CreatePage<kPropCommand>, rt::com::kPublic},
    {&CLSID_propAll, L"propAll", &rt::control::CreatePage<kPropAll>, rt::com::kPublic},
    {&CLSID_propSysTray, L"propSysTray", &rt::control::CreatePage<kPropSysTray>, rt::com::kPublic},
};

}  // namespace

// kServer hands the server its type library id (LIBID_Tessavo), the two numbers and two names
// given here, and the kClasses table above. Because kClasses sits in an anonymous namespace, this
// object is the only way the table leaves this file. A class becomes reachable from a host only by
// having a row in that table: a ClassRow built from its class description, or a hand-written row
// naming its CLSID, its name, its factory and its flags.
const rt::com::ServerInfo kServer{&LIBID_Tessavo, 1, 0, L"Tessavo", L"Tessavo", kClasses};

}  // namespace tessavo

// The exported server entry points are produced by this macro from kServer alone, so they see
// exactly the rows of kClasses. The rows passed 0 as flags, and the cEnums row with no factory,
// keep those classes out of what the exports create and register for hosts. Adding a control means
// adding its row above; nothing here changes.
RT_COM_SERVER_EXPORTS(tessavo::kServer)
