// Kaldrien control server: its class table and the four server entry points.
#include "kaldrien/server/server.h"

#include "runtime/com/exports.h"
#include "runtime/control/control.h"

#include "Kaldrien_h.h"
#include "Kaldrien_guards.h"
#include "kaldrien/input/qd_button.h"
#include "kaldrien/input/qd_checkbox.h"
#include "kaldrien/input/qd_dtpicker.h"
#include "kaldrien/input/qd_optionbutton.h"

// Scroll bar, text box / preset list, frame.
#include "kaldrien/input/qd_combobox_text.h"
#include "kaldrien/input/qd_frame.h"
#include "kaldrien/input/vh_scroll.h"

// GDI+ helpers and menus:
#include "kaldrien/menus/c_menu.h"
#include "kaldrien/menus/qq2009_menu.h"

// Gradient container and separators:
#include "kaldrien/containers/etched_line.h"
#include "kaldrien/containers/grad_container.h"

// Picture list combo, soft key, password box:
#include "kaldrien/imagecombo/image_com.h"
#include "kaldrien/password/key_cmd.h"
#include "kaldrien/password/password_box.h"

namespace kaldrien {
namespace {

using rt::control::ClassRow;

// One row per class, built from the control's class description.
const rt::com::ClassEntry kRows[] = {
    // Picture-strip boxes.
    ClassRow<QdCheckBox>(),
    ClassRow<QdOptionButton>(),
    // Gradient push button.
    ClassRow<QdButton>(),
    // Date box with its calendar panel.
    ClassRow<QdDTPicker>(),
    // Scroll bar, text box / preset list, frame.
    ClassRow<VH_Scroll>(),
    ClassRow<Qd_ComboBox_Text>(),
    ClassRow<Qd_Frame>(),
    // GDI+ helpers and menus:
    ClassRow<cMenu>(),
    ClassRow<QQ2009Menu>(),

    // Gradient container and separators:
    ClassRow<ucGradContainer>(),
    ClassRow<ucHorizontal3DLine>(),
    ClassRow<ucVertical3DLine>(),

    // Picture list combo, soft key, password box:
    ClassRow<ImageCom>(),
    ClassRow<KeyCmd>(),
    ClassRow<PasswordBox>(),
};
const std::span<const rt::com::ClassEntry> kClasses{kRows};

}  // namespace

const rt::com::ServerInfo kServer{&LIBID_Kaldrien, 1, 0, L"Kaldrien", L"Kaldrien", kClasses};

}  // namespace kaldrien

RT_COM_SERVER_EXPORTS(kaldrien::kServer)
