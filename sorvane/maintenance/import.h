// The folder walk of the bulk import: one entry for each picture file of a
// folder (not its sub-folders), written in batches.
#pragma once

#include <functional>
#include <string>

#include "runtime/data/data.h"
#include "sorvane/catalogue/module_state.h"

namespace sorvane::maintenance {

enum class ImportKind { Model, Material };

// How a walk ended.
struct WalkResult {
    int added = 0;          // entries added and committed
    bool closing = false;   // the yield asked to stop
    std::wstring failure;   // what failed; empty when every write succeeded
};

// Adds the pictures of `folder` through InsertModelRecord (model folders
// under `modelRoot`, else beside the pictures) or InsertMaterialRecord,
// listing them in state.ResultList. `yield` runs before the first insert
// and every Batch::kRowsPerYield files; false stops the walk. `today` gives
// the date of a new entry.
WalkResult ImportFolder(rt::data::Data& data, catalogue::ModuleState& state, ImportKind kind,
                        const std::wstring& folder, const std::wstring& modelRoot,
                        const std::function<std::wstring()>& today, const std::function<bool()>& yield);

}  // namespace sorvane::maintenance
