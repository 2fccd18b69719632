// The mouse on the preview grid Picture1 and on the info panel's picture
// Image2: the hit-test marks the cell under the pointer, a click selects the
// record and fills the info panel, a double-click opens it, a right-click
// shows its picture in the viewer or the system's viewer ("鼠标右击").
#pragma once

#include <cstdint>

#include "runtime/forms/form.h"
#include "sorvane/catalogue/module_state.h"
#include "sorvane/viewer/form3.h"
#include "sorvane/viewer/opening.h"
#include "sorvane/viewer/record_picture.h"

namespace sorvane::viewer {

class GridPointer {
public:
    GridPointer(rt::forms::Form& form, catalogue::ModuleState& state, Opening& opening, Form3& viewer);

    // The info panel: text boxes, picture and flag boxes from record `index`;
    // the picture, decoded at the size of its box, shows once decoded.
    void ShowRecordInfo(std::int32_t index);
    // The info panel's picture is still being decoded.
    bool PictureLoading() const { return panelPicture_.Busy(); }

    // Picture1's events, pixels of Picture1.
    void MouseMove(double x, double y);
    void Click();
    void DblClick();
    void RightClick();

private:
    // The record under the hovered cell of the page shown, 0 when none.
    std::int32_t HoveredRecord() const;
    // Shows the picture of record `index` by the "鼠标右击" option.
    void ShowPicture(std::int32_t index, std::int32_t last);

    rt::forms::Form& form_;
    catalogue::ModuleState& state_;
    Opening& opening_;
    Form3& viewer_;
    RecordPictureLoader panelPicture_;
    rt::forms::HandlerGroup handlers_;  // last: unbinds first
};

}  // namespace sorvane::viewer
