/*
 * Runs the bulk import over one folder. Batch paces and opens the write for each picture file the
 * walk finds, and the picture is then inserted as a model or a material entry. The walk ends at
 * the first failure, a refused yield or a refused commit. Finish then settles the batch before the
 * stored count and the failure text are read from it.
 */
#include "sorvane/maintenance/import.h"

#include <windows.h>

#include "runtime/forms/services.h"
#include "sorvane/catalogue/picture_files.h"
#include "sorvane/maintenance/batch.h"
#include "sorvane/maintenance/entries.h"
#include "sorvane/maintenance/import_rules.h"

namespace sorvane::maintenance {
namespace {

bool IsFolder(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    // A missing path gives INVALID_FILE_ATTRIBUTES and counts as no folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

WalkResult ImportFolder(rt::data::Data& data, catalogue::ModuleState& state, ImportKind kind,
                        const std::wstring& folder, const std::wstring& modelRoot,
                        const std::function<std::wstring()>& today, const std::function<bool()>& yield) {
    WalkResult r;
    const std::wstring walked = WithClosingSeparator(folder);
    if (!IsFolder(walked)) {
        r.failure = L"找不到文件夹 " + folder;
        return r;
    }
    Batch batch(data, &state);
    // The walk's own listing: nothing run in a yield changes what it visits.
    rt::forms::DirWalk walk(walked + L"*", rt::forms::kDirHidden);
    while (const auto name = walk.Next()) {
        // Non-pictures are skipped here, so they never reach Pace or the batch.
        if (!catalogue::IsPictureFile(*name)) continue;
        bool pumped = false;
        if (!batch.Pace(yield, r.closing, pumped)) break;
        if (!batch.Open()) break;
        const std::wstring picture = walked + *name;
        const AddResult a =
            kind == ImportKind::Model
                ? InsertModelRecord(data, state, picture, *ModelFolderOf(modelRoot, walked, *name), today())
                : InsertMaterialRecord(data, state, picture, today());
        // A failure names the picture path and stops the walk; a Duplicate is passed over
        // silently.
        if (a.outcome == AddResult::Failed) {
            batch.Fail(picture + L"：" + AddErrorText(a));
            break;
        }
        if (a.outcome == AddResult::Added && !batch.Added()) break;
    }
    batch.Finish();
    r.added = batch.Stored();
    r.failure = batch.Failure();
    return r;
}

}  // namespace sorvane::maintenance
