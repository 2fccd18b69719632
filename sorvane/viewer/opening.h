// Opening a record from the grid, the info-panel picture or the viewer: the
// model folder (or Explorer on the model file) or the model itself (the
// file, or the first "max" file of its folder) by the "鼠标双击" options,
// the preview picture in the system's viewer, and the last-use stamp. Only
// an existing folder, a model file of a model format or a picture goes to
// the shell, and the stamp is written only when the shell took the open.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/data/data.h"
#include "runtime/forms/form.h"
#include "sorvane/catalogue/module_state.h"
#include "sorvane/viewer/record_opener.h"

namespace sorvane::viewer {

class Opening : public RecordOpener {
public:
    // `form` holds Option9 ("打开文件夹") and owns Explorer's window.
    Opening(rt::forms::Form& form, rt::data::Data& data1, catalogue::ModuleState& state);

    void OpenRecord(std::int32_t index) override;
    // Opens the first file of `mypath` (not its sub-folders) whose name ends
    // in ".max" (case as written), or is "max". True when the shell took it.
    bool SosuoFile2(const std::wstring& mypath);
    // Today's date into 最后使用日期 of the first entry with that picture.
    void StampLastUsed(const std::wstring& picturePath);
    // The system's viewer on a picture file. True when the shell took it.
    bool OpenPictureWithSystem(const std::wstring& picturePath);

private:
    bool OpenModel(const std::wstring& place, bool placeIsFile);

    rt::forms::Form& form_;
    rt::data::Data& data1_;
    catalogue::ModuleState& state_;
};

}  // namespace sorvane::viewer
