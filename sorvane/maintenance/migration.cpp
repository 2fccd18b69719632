#include "sorvane/maintenance/migration.h"

#include <array>

#include "sorvane/catalogue/statements.h"
#include "sorvane/maintenance/batch.h"
#include "sorvane/maintenance/entries.h"

namespace sorvane::maintenance {
namespace {

using rt::data::Value;
namespace cat = sorvane::catalogue;

// The rows of one source table, or why they cannot be read.
std::shared_ptr<rt::data::Recordset> ReadTable(rt::data::Data& source, const wchar_t* table) {
    source.SetRecordSource(cat::SelectAll(table));
    source.Refresh();
    return source.Recordset();
}

std::wstring TextOrEmpty(const Value& v) {
    std::wstring text;
    v.ToText(text);
    return text;
}

// Runs `handle` on each row, pacing the yields and the progress by the
// batch. False when the run stops (a yield or `handle` asked to).
template <class F>
bool EachRow(rt::data::Recordset& rows, MigrationProgress& progress, const std::function<bool()>& yield,
             Batch& batch, MigrationResult& r, F&& handle) {
    const long n = rows.RecordCount();
    rows.MoveFirst();
    for (long k = 1; k <= n; ++k) {
        bool pumped = false;
        if (!batch.Pace(yield, r.closing, pumped)) return false;
        // The window repaints only in a yield: it is told at each, and at the end.
        if (pumped || k == n) progress.shuaxinjindu(static_cast<int>(n), static_cast<int>(k));
        if (rows.Eof()) continue;
        if (!handle()) return false;
        rows.MoveNext();
    }
    return true;
}

// Phase 1: the entries. False when the run stops.
bool CopyEntries(rt::data::Recordset& rows, rt::data::Data& target, std::int32_t& nextId, const std::wstring& today,
                 MigrationProgress& progress, const std::function<bool()>& yield, Batch& batch,
                 MigrationResult& r) {
    std::array<int, kEntryFieldCount> columns;
    for (int i = 0; i < kEntryFieldCount; ++i)
        columns[static_cast<size_t>(i)] = rows.FieldIndex(FieldName(static_cast<EntryField>(i)));
    columns[static_cast<size_t>(EntryField::Id)] = -1;  // the source's number is never used
    const Entry defaults = ModelEntry(L"", L"", today);
    return EachRow(rows, progress, yield, batch, r, [&] {
        Entry entry = defaults;
        for (size_t i = 0; i < columns.size(); ++i) {
            Value v;
            // A field without a value takes its default: no entry is stored
            // with a field unwritten.
            if (columns[i] >= 0 && rows.Read(columns[i], v) && !v.IsNull()) entry.values[i] = std::move(v);
        }
        Value& picture = entry[EntryField::Picture];
        if (picture.kind() != Value::Kind::Text) picture = Value(TextOrEmpty(picture));
        if (!batch.Open()) return false;
        const AddResult a = AddEntry(target, nextId, entry, &defaults);
        if (a.outcome == AddResult::Failed) {
            batch.Fail(picture.text() + L"：" + AddErrorText(a));
            return false;
        }
        if (a.outcome == AddResult::Duplicate) ++r.present;
        return a.outcome != AddResult::Added || batch.Added();
    });
}

// Phase 2: the saved folders. False when the run stops.
bool CopyFolders(rt::data::Recordset& rows, rt::data::Data& target, MigrationProgress& progress,
                 const std::function<bool()>& yield, Batch& batch, MigrationResult& r) {
    const int column = rows.FieldIndex(L"path");
    return EachRow(rows, progress, yield, batch, r, [&] {
        Value v;
        if (column >= 0) rows.Read(column, v);
        const std::wstring path = TextOrEmpty(v);
        if (!batch.Open()) return false;
        target.SetRecordSource(cat::SelectSavedFolder(path));
        if (!target.Refresh()) {
            batch.Fail(path + L"：查询失败（" + DataErrorText(target.error()) + L"）");
            return false;
        }
        const auto found = target.Recordset();
        if (!found->Eof()) {
            ++r.present;
        } else if (!found->AddNew() || !found->Fields(L"path").SetValue(Value(path)) || !found->Update()) {
            batch.Fail(path + L"：写入失败（" + DataErrorText(found->error()) + L"）");
            return false;
        } else if (!batch.Added()) {
            return false;
        }
        return true;
    });
}

}  // namespace

MigrationResult MigrateCatalogue(const std::wstring& sourcePath, rt::data::Data& target, std::int32_t& nextId,
                                 const std::wstring& today, MigrationProgress& progress,
                                 const std::function<bool()>& yield) {
    MigrationResult r;
    rt::data::Data source;
    source.SetReadOnly(true);
    source.SetCreateMissing(false);
    source.SetDatabaseName(sourcePath);

    // Only a catalogue is read: its mytable must be there with the picture
    // path that decides what is present.
    const auto entries = ReadTable(source, L"mytable");
    if (!entries->IsOpen()) {
        r.failure = L"所选文件不是可用的数据库（" + DataErrorText(source.error()) + L"）";
        return r;
    }
    if (entries->FieldIndex(FieldName(EntryField::Picture)) < 0) {
        r.failure = L"所选文件不是可用的数据库（" + DataErrorText(rt::data::Error::NoField) + L"）";
        return r;
    }

    Batch batch(target);
    progress.SetPhase(kEntriesPhase);
    const bool going = CopyEntries(*entries, target, nextId, today, progress, yield, batch, r);
    entries->Close();
    if (going) {
        progress.SetPhase(kFoldersPhase);
        const auto folders = ReadTable(source, L"mylikepath");
        // A file without saved folders has none to copy.
        if (folders->IsOpen()) {
            batch.RestartYields();
            CopyFolders(*folders, target, progress, yield, batch, r);
        } else if (source.error() != rt::data::Error::NoTable) {
            r.failure = L"无法读取所选文件的路径（" + DataErrorText(source.error()) + L"）";
        }
    }
    batch.Finish();
    r.stored = batch.Stored();
    if (r.failure.empty()) r.failure = batch.Failure();
    return r;
}

}  // namespace sorvane::maintenance
