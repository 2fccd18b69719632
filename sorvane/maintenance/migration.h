// Data migration: the entries of another catalogue file whose picture path
// this catalogue lacks are added with new numbers, then its missing saved
// folders. The other file is only read, and only when it is a catalogue.
// No Windows headers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/data/data.h"

namespace sorvane::maintenance {

inline constexpr const wchar_t* kEntriesPhase = L"正在迁移数据主体部分";
inline constexpr const wchar_t* kFoldersPhase = L"正在迁移数据路径部分";

// What a migration shows while it runs.
class MigrationProgress {
public:
    virtual ~MigrationProgress() = default;
    virtual void SetPhase(const std::wstring& caption) = 0;
    // Row dqshu (1-based) of zongshu is being handled.
    virtual void shuaxinjindu(int zongshu, int dqshu) = 0;
};

struct MigrationResult {
    int stored = 0;         // entries and saved folders added and committed
    int present = 0;        // rows skipped as already present
    bool closing = false;   // the yield asked to stop
    std::wstring failure;   // what failed; empty when every row was handled
};

// Copies from the catalogue file `sourcePath` (opened read-only) into
// `target`, in batches. `today` is the default of the two dates; `yield`
// runs at the first row of each phase and every Batch::kRowsPerYield rows,
// and false stops the run; the progress is shown then and at the last row.
MigrationResult MigrateCatalogue(const std::wstring& sourcePath, rt::data::Data& target, std::int32_t& nextId,
                                 const std::wstring& today, MigrationProgress& progress,
                                 const std::function<bool()>& yield);

}  // namespace sorvane::maintenance
