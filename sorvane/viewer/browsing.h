// The main window's pointer side of the grid, as one object: opening
// records, the main picture viewer, the mouse on the grid and the info-panel
// picture, and the wheel with foreground tracking.
#pragma once

#include "runtime/data/data.h"
#include "runtime/forms/form.h"
#include "sorvane/catalogue/module_state.h"
#include "sorvane/catalogue/paging.h"
#include "sorvane/viewer/form3.h"
#include "sorvane/viewer/grid_pointer.h"
#include "sorvane/viewer/mouse_wheel.h"
#include "sorvane/viewer/opening.h"

namespace sorvane::viewer {

class Browsing {
public:
    // `viewerDefinition` is Form3's window definition.
    Browsing(rt::forms::Form& form1, rt::data::Data& data1, catalogue::Paging* paging, catalogue::ModuleState& state,
             rt::forms::Block viewerDefinition);

    Opening opening;
    Form3 viewer;  // the main viewer
    GridPointer pointer;
    MouseWheel wheel;
};

}  // namespace sorvane::viewer
