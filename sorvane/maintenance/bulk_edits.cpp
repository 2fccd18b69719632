#include "sorvane/maintenance/bulk_edits.h"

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

// Why a loop over rows ended early.
enum class Halt { None, Stopped, Failed };

std::shared_ptr<Recordset> Select(Data& data, const Statement& select) {
    data.SetRecordSource(select);
    if (!data.Refresh()) return nullptr;
    return data.Recordset();  // this batch's rows, whatever runs on the control during a yield
}

Halt DeleteAll(Data& data, const Statement& select, const Yield& yield, long& count) {
    const auto rs = Select(data, select);
    if (!rs) return Halt::Failed;
    for (; !rs->Eof(); rs->MoveNext()) {
        if (yield && !yield()) return Halt::Stopped;
        if (!rs->Delete()) return Halt::Failed;
        ++count;
    }
    rs->Close();
    return Halt::None;
}

BatchResult Finish(rt::data::Transaction& tx, Halt halt, long count) {
    if (halt == Halt::Stopped) return {Outcome::Stopped, 0};
    if (halt == Halt::Failed || !tx.Commit()) return {Outcome::Failed, 0};
    return {count == 0 ? Outcome::NoneFound : Outcome::Done, count};
}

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

Halt MoveEntries(Data& data, std::wstring_view from, std::wstring_view to, const Yield& yield, long& count) {
    std::wstring_view holding = from;
    while (!holding.empty() && holding.back() == L'\\') holding.remove_suffix(1);
    const auto rs = Select(data, sorvane::catalogue::SelectPathsHolding(holding));
    if (!rs) return Halt::Failed;
    for (; !rs->Eof(); rs->MoveNext()) {
        if (yield && !yield()) return Halt::Stopped;
        std::optional<std::wstring> picture, model;
        if (auto p = TextOf(*rs, kPicture)) picture = MoveFolderPrefix(*p, from, to);
        if (auto m = TextOf(*rs, kModel)) model = MoveFolderPrefix(*m, from, to);
        if (!picture && !model) continue;  // the old text stands elsewhere in the path
        if (!rs->Edit()) return Halt::Failed;
        if (picture && !rs->Fields(kPicture).SetValue(*picture)) return Halt::Failed;
        if (model && !rs->Fields(kModel).SetValue(*model)) return Halt::Failed;
        if (!rs->Update()) return Halt::Failed;
        ++count;
    }
    rs->Close();
    return Halt::None;
}

Halt MoveSavedFolders(Data& data, std::wstring_view from, std::wstring_view to, const Yield& yield, long& count) {
    const auto rs = Select(data, sorvane::catalogue::SelectAll(L"mylikepath"));
    if (!rs) return Halt::Failed;
    // The folders that stay where they are, then each moved one as it lands.
    std::unordered_set<std::wstring> kept;
    for (; !rs->Eof(); rs->MoveNext())
        if (auto path = TextOf(*rs, L"path"); path && !MoveFolderPrefix(*path, from, to)) kept.insert(Folded(*path));
    if (rs->RecordCount() == 0) {
        rs->Close();
        return Halt::None;
    }
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        const auto path = TextOf(*rs, L"path");
        const auto moved = path ? MoveFolderPrefix(*path, from, to) : std::nullopt;
        if (!moved) continue;
        if (yield && !yield()) return Halt::Stopped;
        if (!kept.insert(Folded(*moved)).second) {
            if (!rs->Delete()) return Halt::Failed;
        } else if (!rs->Edit() || !rs->Fields(L"path").SetValue(*moved) || !rs->Update()) {
            return Halt::Failed;
        }
        ++count;
    }
    rs->Close();
    return Halt::None;
}

}  // namespace

BatchResult DeleteSelected(Data& data, const Statement& select, const Yield& yield) {
    rt::data::Transaction tx(data);
    if (!tx.IsOpen()) return {Outcome::Failed, 0};
    long count = 0;
    const Halt halt = DeleteAll(data, select, yield, count);
    return Finish(tx, halt, count);
}

BatchResult EmptyCatalogue(Data& data, const Yield& yield) {
    rt::data::Transaction tx(data);
    if (!tx.IsOpen()) return {Outcome::Failed, 0};
    long entries = 0, folders = 0;
    Halt halt = DeleteAll(data, sorvane::catalogue::SelectAll(L"mytable"), yield, entries);
    if (halt == Halt::None) halt = DeleteAll(data, sorvane::catalogue::SelectAll(L"mylikepath"), yield, folders);
    BatchResult r = Finish(tx, halt, entries + folders);
    if (r.outcome == Outcome::NoneFound) r.outcome = Outcome::Done;  // an empty catalogue is reset too
    r.count = entries;
    return r;
}

BatchResult MoveFolder(Data& data, std::wstring_view oldFolder, std::wstring_view newFolder, const Yield& yield) {
    if (!MoveFolderPrefix(oldFolder, oldFolder, newFolder)) return {Outcome::NoneFound, 0};  // "" or "\"
    rt::data::Transaction tx(data);
    if (!tx.IsOpen()) return {Outcome::Failed, 0};
    long count = 0;
    Halt halt = MoveEntries(data, oldFolder, newFolder, yield, count);
    if (halt == Halt::None) halt = MoveSavedFolders(data, oldFolder, newFolder, yield, count);
    return Finish(tx, halt, count);
}

}  // namespace sorvane::maintenance
