// Opening a record of ResultList by the main window's double-click setting
// (model folder or model file), as the grid, the info-panel picture and the
// picture viewer do. No Windows headers.
#pragma once

#include <cstdint>

namespace sorvane::viewer {

class RecordOpener {
public:
    virtual ~RecordOpener() = default;
    // Nothing for an index that is no record of the list.
    virtual void OpenRecord(std::int32_t index) = 0;
};

}  // namespace sorvane::viewer
