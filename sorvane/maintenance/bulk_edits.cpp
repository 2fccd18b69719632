#include "sorvane/maintenance/bulk_edits.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "sorvane/catalogue/statements.h"
#include "sorvane/maintenance/edit_rules.h"

namespace sorvane::maintenance {
namespace {

using rt::data::Data;
using rt::data::Recordset;
using rt::data::Statement;

constexpr const wchar_t* kPicture = L"模型图片路径";
constexpr const wchar_t* kModel = L"模型所在文件夹";
constexpr long kRowsPerYield = 64;  // as the imports

std::optional<std::wstring> TextOf(Recordset& rs, const wchar_t* field) {
    std::wstring text;
    if (!rs.Fields(field).Text(text)) return std::nullopt;
    return text;
}

// The saved-folder key as the catalogue compares it (ASCII case ignored).
std::wstring Folded(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

// One batch in its transaction: the steps return false once it stopped or
// failed, and the result tells which.
class Run {
public:
    // Every page of the file is checked inside the transaction, before the
    // batch writes anything.
    Run(Data& data, const Yield& yield) : data_(data), yield_(yield), tx_(data) {
        if (!tx_.IsOpen() || !data_.CheckPages()) Fail(data_.error());
    }

    bool Going() const { return result_.outcome == Outcome::Done; }
    long& count() { return result_.count; }

    // This batch's rows, whatever runs on the control during a yield.
    std::shared_ptr<Recordset> Select(const Statement& select) {
        NewPhase();
        data_.SetRecordSource(select);
        if (!data_.Refresh()) return Fail(data_.error()), nullptr;
        return data_.Recordset();
    }
    void NewPhase() { rows_ = 0; }  // the next row yields
    // Lets messages run before the first row of a phase and then every few
    // dozen rows (a look at the queue costs far more than a row); false when
    // asked to stop.
    bool Pause() {
        if (!yield_ || rows_++ % kRowsPerYield != 0 || yield_()) return true;
        result_ = {Outcome::Stopped, 0, rt::data::Error::None};
        return false;
    }
    bool Check(bool ok, const Recordset& rs) { return ok || Fail(rs.error()); }
    bool Check(bool ok) { return ok || Fail(data_.error()); }
    Data& data() { return data_; }

    BatchResult Finish() {
        if (Going() && !tx_.Commit()) Fail(data_.error());
        if (Going() && result_.count == 0) result_.outcome = Outcome::NoneFound;
        return result_;
    }

private:
    bool Fail(rt::data::Error e) {
        result_ = {Outcome::Failed, 0, e};
        return false;
    }
    Data& data_;
    const maintenance::Yield& yield_;
    rt::data::Transaction tx_;  // rolled back unless Finish commits it
    long rows_ = 0;             // rows seen, for the pace of the yields
    BatchResult result_{Outcome::Done, 0, rt::data::Error::None};
};

bool DeleteAll(Run& run, const Statement& select) {
    if (!run.Going()) return false;
    const auto rs = run.Select(select);
    if (!rs) return false;
    for (; !rs->Eof(); rs->MoveNext()) {
        if (!run.Pause() || !run.Check(rs->Delete(), *rs)) return false;
        ++run.count();
    }
    rs->Close();
    return true;
}

// Every row of `table`, in one statement: the engine lets the table's pages
// go, so the messages run once, before it.
bool DeleteEvery(Run& run, const wchar_t* table) {
    if (!run.Going()) return false;
    run.NewPhase();
    if (!run.Pause()) return false;
    Data& data = run.data();
    data.SetRecordSource(sorvane::catalogue::SelectAll(table));
    long deleted = 0;
    if (!run.Check(data.DeleteAllRows(deleted))) return false;
    run.count() += deleted;
    return true;
}

bool MoveEntries(Run& run, std::wstring_view from, std::wstring_view to) {
    if (!run.Going()) return false;
    std::wstring_view holding = from;
    while (!holding.empty() && holding.back() == L'\\') holding.remove_suffix(1);
    const auto rs = run.Select(sorvane::catalogue::SelectPathsHolding(holding));
    if (!rs) return false;
    for (; !rs->Eof(); rs->MoveNext()) {
        if (!run.Pause()) return false;
        std::optional<std::wstring> picture, model;
        if (auto p = TextOf(*rs, kPicture)) picture = MoveFolderPrefix(*p, from, to);
        if (auto m = TextOf(*rs, kModel)) model = MoveFolderPrefix(*m, from, to);
        if (!picture && !model) continue;  // the old text stands elsewhere in the path
        const bool ok = rs->Edit() && (!picture || rs->Fields(kPicture).SetValue(*picture)) &&
                        (!model || rs->Fields(kModel).SetValue(*model)) && rs->Update();
        if (!run.Check(ok, *rs)) return false;
        ++run.count();
    }
    rs->Close();
    return true;
}

bool MoveSavedFolders(Run& run, std::wstring_view from, std::wstring_view to) {
    if (!run.Going()) return false;
    const auto rs = run.Select(sorvane::catalogue::SelectAll(L"mylikepath"));
    if (!rs) return false;
    // The folders that stay where they are, then each moved one as it lands.
    std::unordered_set<std::wstring> kept;
    for (; !rs->Eof(); rs->MoveNext())
        if (auto path = TextOf(*rs, L"path"); path && !MoveFolderPrefix(*path, from, to)) kept.insert(Folded(*path));
    if (rs->RecordCount() > 0) rs->MoveFirst();
    for (; !rs->Eof(); rs->MoveNext()) {
        const auto path = TextOf(*rs, L"path");
        const auto moved = path ? MoveFolderPrefix(*path, from, to) : std::nullopt;
        if (!moved) continue;
        if (!run.Pause()) return false;
        const bool ok = kept.insert(Folded(*moved)).second
                            ? rs->Edit() && rs->Fields(L"path").SetValue(*moved) && rs->Update()
                            : rs->Delete();  // already saved
        if (!run.Check(ok, *rs)) return false;
        ++run.count();
    }
    rs->Close();
    return true;
}

}  // namespace

BatchResult DeleteSelected(Data& data, const Statement& select, const Yield& yield) {
    Run run(data, yield);
    DeleteAll(run, select);
    return run.Finish();
}

BatchResult EmptyCatalogue(Data& data, const Yield& yield) {
    Run run(data, yield);
    DeleteEvery(run, L"mytable");
    const long entries = run.count();
    DeleteEvery(run, L"mylikepath");
    BatchResult r = run.Finish();
    if (r.outcome == Outcome::NoneFound) r.outcome = Outcome::Done;  // an empty catalogue is reset too
    if (r.outcome == Outcome::Done) r.count = entries;
    return r;
}

BatchResult MoveFolder(Data& data, std::wstring_view oldFolder, std::wstring_view newFolder, const Yield& yield) {
    if (!MoveFolderPrefix(oldFolder, oldFolder, newFolder)) return {Outcome::NoneFound, 0};  // "" or "\"
    Run run(data, yield);
    MoveEntries(run, oldFolder, newFolder);
    MoveSavedFolders(run, oldFolder, newFolder);
    return run.Finish();
}

}  // namespace sorvane::maintenance
