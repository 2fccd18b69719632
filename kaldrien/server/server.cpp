// Kaldrien control server: its class table and the four server entry points.
#include "kaldrien/server/server.h"

#include "runtime/com/exports.h"
#include "runtime/control/control.h"

#include "Kaldrien_h.h"

// Scroll bar, text box / preset list, frame.
#include "kaldrien/input/qd_combobox_text.h"
#include "kaldrien/input/qd_frame.h"
#include "kaldrien/input/vh_scroll.h"

namespace kaldrien {
namespace {

const rt::com::ClassEntry kClassRows[] = {
    // Scroll bar, text box / preset list, frame.
    {&CLSID_VH_Scroll, L"VH_Scroll", &rt::control::Create<VH_Scroll>, rt::com::kPublicControl,
     VH_Scroll::kMiscStatus, 0},
    {&CLSID_Qd_ComboBox_Text, L"Qd_ComboBox_Text", &rt::control::Create<Qd_ComboBox_Text>,
     rt::com::kPublicControl, Qd_ComboBox_Text::kMiscStatus, 0},
    {&CLSID_Qd_Frame, L"Qd_Frame", &rt::control::Create<Qd_Frame>, rt::com::kPublicControl,
     Qd_Frame::kMiscStatus, 0},
};
const std::span<const rt::com::ClassEntry> kClasses{kClassRows};

}  // namespace

const rt::com::ServerInfo kServer{&LIBID_Kaldrien, 1, 0, L"Kaldrien", L"Kaldrien", kClasses};

}  // namespace kaldrien

RT_COM_SERVER_EXPORTS(kaldrien::kServer)
