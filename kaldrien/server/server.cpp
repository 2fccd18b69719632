// Kaldrien control server: its class table and the four server entry points.
#include "kaldrien/server/server.h"

#include "runtime/com/exports.h"
#include "runtime/control/control.h"

#include "Kaldrien_h.h"
#include "kaldrien/input/qd_button.h"
#include "kaldrien/input/qd_checkbox.h"
#include "kaldrien/input/qd_dtpicker.h"
#include "kaldrien/input/qd_optionbutton.h"

// Scroll bar, text box / preset list, frame.
#include "kaldrien/input/qd_combobox_text.h"
#include "kaldrien/input/qd_frame.h"
#include "kaldrien/input/vh_scroll.h"

namespace kaldrien {
namespace {

constexpr DWORD kMisc = kControlMisc;

const rt::com::ClassEntry kRows[] = {
    // Picture-strip boxes.
    {&CLSID_Qd_CheckBox, L"Qd_CheckBox", &rt::control::Create<QdCheckBox>, rt::com::kPublicControl, kMisc, 0},
    {&CLSID_Qd_OptionButton, L"Qd_OptionButton", &rt::control::Create<QdOptionButton>, rt::com::kPublicControl,
     kMisc, 0},
    // Gradient push button.
    {&CLSID_Qd_Button, L"Qd_Button", &rt::control::Create<QdButton>, rt::com::kPublicControl, kMisc, 0},
    // Date box with its calendar panel.
    {&CLSID_Qd_DTPicker, L"Qd_DTPicker", &rt::control::Create<QdDTPicker>, rt::com::kPublicControl, kMisc, 0},
    // Scroll bar, text box / preset list, frame.
    {&CLSID_VH_Scroll, L"VH_Scroll", &rt::control::Create<VH_Scroll>, rt::com::kPublicControl,
     VH_Scroll::kMiscStatus, 0},
    {&CLSID_Qd_ComboBox_Text, L"Qd_ComboBox_Text", &rt::control::Create<Qd_ComboBox_Text>,
     rt::com::kPublicControl, Qd_ComboBox_Text::kMiscStatus, 0},
    {&CLSID_Qd_Frame, L"Qd_Frame", &rt::control::Create<Qd_Frame>, rt::com::kPublicControl,
     Qd_Frame::kMiscStatus, 0},
};
const std::span<const rt::com::ClassEntry> kClasses{kRows};

}  // namespace

const rt::com::ServerInfo kServer{&LIBID_Kaldrien, 1, 0, L"Kaldrien", L"Kaldrien", kClasses};

}  // namespace kaldrien

RT_COM_SERVER_EXPORTS(kaldrien::kServer)
