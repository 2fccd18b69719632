// The catalogue's batch changes: deleting every row a statement selects,
// emptying the catalogue and moving a folder in every stored path. Each runs
// in one transaction of the control it is given, on a record set of its
// own, so a failure, or a stop asked for between two rows, leaves the
// catalogue as it was; a file whose pages fail the engine's check is not
// written at all (Damaged). No Windows headers.
#pragma once

#include <functional>
#include <string_view>

#include "runtime/data/data.h"
#include "runtime/data/statement.h"

namespace sorvane::maintenance {

enum class Outcome {
    Done,       // stored
    NoneFound,  // nothing selected; nothing written
    Stopped,    // the yield asked to stop; rolled back
    Failed,     // a statement or write failed; rolled back
};

struct BatchResult {
    Outcome outcome = Outcome::Failed;
    long count = 0;  // rows deleted or changed (when Done)
    rt::data::Error error = rt::data::Error::None;  // why it failed
};

// Runs before the first row and then every 64 rows (lets the message loop
// run); false stops the batch.
using Yield = std::function<bool()>;

// Deletes every row that `select` finds.
BatchResult DeleteSelected(rt::data::Data& data, const rt::data::Statement& select, const Yield& yield = {});

// Deletes every row of mytable and of mylikepath (the peers in IP stay).
// `count` is the number of entries removed.
BatchResult EmptyCatalogue(rt::data::Data& data, const Yield& yield = {});

// Moves the folder `oldFolder` to `newFolder` (MoveFolderPrefix) in the
// picture path and the model folder of every entry, and in the saved
// folders; a saved folder that becomes one already saved is removed.
// `count` is the number of entries and saved folders changed; NoneFound
// when no stored path lies in the old folder.
BatchResult MoveFolder(rt::data::Data& data, std::wstring_view oldFolder, std::wstring_view newFolder,
                       const Yield& yield = {});

}  // namespace sorvane::maintenance
