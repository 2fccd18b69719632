/*
 * Wires the 数据 tab's controls and the info panel's controls to Upkeep's handlers, by control name
 * and event, and carries out each handler against the catalogue. Folder unloading and single-entry
 * edits use Data1's connection directly. The reset and the path rewrite instead point work_ at
 * Data1's file and run under a Form::Busy that disables CatalogueWriters and pumps messages
 * between batches. Single-entry commands share LookUp, which also records its query in
 * state_.CurrentSql; afterwards RefreshListed copies the stored row into every listed record with
 * that ID. Outcomes are reported in message boxes titled kProgramTitle.
 */
#include "sorvane/maintenance/upkeep.h"

#include <windows.h>

#include <functional>
#include <utility>

#include "runtime/forms/services.h"
#include "runtime/forms/try.h"
#include "sorvane/catalogue/dialogs.h"
#include "sorvane/catalogue/fill.h"
#include "sorvane/catalogue/settings.h"
#include "sorvane/catalogue/statements.h"
#include "sorvane/maintenance/bulk_edits.h"
#include "sorvane/maintenance/edit_rules.h"
#include "sorvane/maintenance/entries.h"

namespace sorvane::maintenance {
namespace {

namespace cat = sorvane::catalogue;
using rt::data::Recordset;
using rt::data::Statement;
using rt::forms::EventArgs;

// Shown by PanelEntry when the ID in Text12 matches no entry.
constexpr const wchar_t* kNoSuchId = L"错误！查不到此ID";
// The info panel's ID box, read by SetFlag and PanelEntry.
constexpr const wchar_t* kIdBox = L"Text12";

// One flag button: the number field it writes, the Check21 box that then shows the stored value,
// and whether it writes 1 or 0.
struct FlagButton {
    const wchar_t* button;
    const wchar_t* field;
    int checkIndex;  // of Check21
    bool on;
};
// Two buttons per flag: zelbutton8/9 set and clear 收藏标记, shown in Check21(1); zelbutton10/11 do
// the same for 常用标记 in Check21(2).
constexpr FlagButton kFlagButtons[] = {
    {L"zelbutton8", L"收藏标记", 1, true},
    {L"zelbutton9", L"收藏标记", 1, false},
    {L"zelbutton10", L"常用标记", 2, true},
    {L"zelbutton11", L"常用标记", 2, false},
};

// Each of these boxes fills with today's date on a double-click.
constexpr const wchar_t* kDateBoxes[] = {L"Text1", L"Text2", L"Text18", L"Text19"};

// A preset-word combo box and the text box that its word is appended to on Click.
struct Picker {
    const wchar_t* picker;
    const wchar_t* target;
};
// Three pickers feed the keyword box Text21 and two feed Text5.
constexpr Picker kPickers[] = {
    {L"Qd_ComboBox_Text4", L"Text21"}, {L"Qd_ComboBox_Text5", L"Text21"}, {L"Qd_ComboBox_Text1", L"Text21"},
    {L"Qd_ComboBox_Text2", L"Text5"},  {L"Qd_ComboBox_Text3", L"Text5"},
};

// The info panel's text boxes and the fields they stand for, in the order
// they are written.
struct BoxField {
    const wchar_t* box;
    const wchar_t* field;
};
// ModifyEntry writes these boxes into their fields in this order; AddPanelEntry uses its own list
// of EntryField values instead.
constexpr BoxField kPanelTexts[] = {
    {L"Text13", L"名称"},         {L"Text14", L"类型"},         {L"Text15", L"模型风格"},
    {L"Text16", L"复杂度"},       {L"Text17", L"推荐使用指数"}, {L"Text18", L"模型加入日期"},
    {L"Text19", L"模型生产日期"}, {L"Text20", L"max版本"},      {L"Text21", L"关键词"},
    {L"Text22", L"模型图片路径"}, {L"Text23", L"模型所在文件夹"},
};
// Check21(index) and the number field it stands for.
struct CheckField {
    int index;
    const wchar_t* field;
};
// Index 0 is the material flag, 1 the favourite and 2 the common one, the same Check21 indices
// that AddPanelEntry reads.
constexpr CheckField kPanelFlags[] = {{1, L"收藏标记"}, {2, L"常用标记"}, {0, L"材质标记"}};

// A file dialog's filter: the description, a NUL, the patterns.
std::wstring Filter(const wchar_t* description, const wchar_t* patterns) {
    std::wstring filter(description);
    // Appending the NUL as a character keeps it inside the string; appending a "\0" literal would
    // add nothing, since a literal ends at its first NUL.
    filter += L'\0';
    filter += patterns;
    return filter;
}

// "<what>（<why>），数据库未作改动".
std::wstring FailureText(const wchar_t* what, const BatchResult& r) {
    std::wstring text(what);
    // The reason in parentheses is added only when DataErrorText gives one; with none,
    // FailureText(L"重置失败", r) yields "重置失败，数据库未作改动".
    if (const std::wstring why = DataErrorText(r.error); !why.empty()) text += L"（" + why + L"）";
    return text + L"，数据库未作改动";
}

// Strips every trailing backslash, so "D:\m\" becomes "D:\m"; a folder made only of backslashes
// becomes empty, and Unload then adds no clause for it.
std::wstring WithoutClosingSeparators(std::wstring folder) {
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

}  // namespace

Upkeep::Upkeep(rt::forms::Form& form, rt::data::Data& data1, cat::ModuleState& state, std::wstring programFolder,
               SavedFolders* folders)
    : form_(form),
      data1_(data1),
      state_(state),
      programFolder_(std::move(programFolder)),
      folders_(folders),
      handlers_(form) {
    // Each body runs inside rt::forms::Try, and is moved into the handler that handlers_ binds for
    // the control and event.
    auto on = [this](const wchar_t* control, const wchar_t* event, std::function<void()> body) {
        handlers_.On(control, event, [body = std::move(body)](EventArgs&) { rt::forms::Try(body); });
    };
    on(L"Command9", L"Click", [this] { UnloadByPictureFolder(); });
    on(L"Command10", L"Click", [this] { UnloadByModelFolder(); });
    on(L"Command12", L"Click", [this] { Reset(); });
    // Command14 and Command13 only fill the old-path box (Text11) and the new-path box (Text10)
    // that RewritePaths reads; an empty result from the browse leaves the box unchanged.
    on(L"Command14", L"Click", [this] {
        const std::wstring path = cat::BrowseForFolder(form_.hWnd(), L"请选择原始路径");
        if (!path.empty()) SetText(L"Text11", path);
    });
    on(L"Command13", L"Click", [this] {
        const std::wstring path = cat::BrowseForFolder(form_.hWnd(), L"请选择当前路径");
        if (!path.empty()) SetText(L"Text10", path);
    });
    on(L"Command15", L"Click", [this] { RewritePaths(); });

    // b, box and p are captured by value, so each handler keeps its own table entry after the loop
    // ends; the strings they point to are literals with static lifetime.
    for (const FlagButton& b : kFlagButtons) on(b.button, L"Click", [this, b] { SetFlag(b.field, b.checkIndex, b.on); });
    for (const wchar_t* box : kDateBoxes) on(box, L"DblClick", [this, box] { FillToday(box); });
    for (const Picker& p : kPickers) on(p.picker, L"Click", [this, p] { AppendPreset(p.picker, p.target); });

    on(L"Command18", L"Click", [this] { BrowsePicture(); });
    on(L"Command19", L"Click", [this] { BrowseModel(); });
    on(L"Command20", L"Click", [this] { AddPanelEntry(); });
    on(L"Command21", L"Click", [this] { ModifyEntry(); });
    on(L"Command22", L"Click", [this] { DeleteEntry(); });
}

Upkeep::~Upkeep() = default;

// ---------------------------------------------------------------- controls

void Upkeep::Message(const wchar_t* text) {
    rt::forms::services().ShowMessage(form_.hWnd(), text, kProgramTitle, rt::forms::MsgButtons::Ok,
                                      rt::forms::MsgIcon::None);
}

std::wstring Upkeep::TextOf(const wchar_t* control) const { return form_.ControlText(control); }

void Upkeep::SetText(const wchar_t* control, const std::wstring& text) { form_.SetControlText(control, text); }

bool Upkeep::Ticked(const wchar_t* control, int index) const { return form_.IsTicked(control, index); }

void Upkeep::SetTicked(const wchar_t* control, int index, bool on) {
    // A control that cannot be found under that name and index is skipped; a found box is set
    // through its Value property to 1 or 0.
    if (rt::forms::Control* c = form_.Find(control, index)) c->SetProperty(L"Value", rt::forms::Variant(on ? 1 : 0));
}

// ---------------------------------------------------------------- unloading, reset, rewrite

void Upkeep::UnloadByPictureFolder() { Unload(false); }
void Upkeep::UnloadByModelFolder() { Unload(true); }

// Asks for a folder and shows it in Text9 (model) or Text8 (picture), then deletes every matching
// entry through Data1's connection with one DeleteSelected call; an empty choice, or a select the
// builder declines (nullopt), ends with nothing changed.
void Upkeep::Unload(bool byModelFolder) {
    const std::wstring folder =
        cat::BrowseForFolder(form_.hWnd(), byModelFolder ? L"选择模型所在的文件夹" : L"选择图片所在的文件夹");
    if (folder.empty()) return;
    SetText(byModelFolder ? L"Text9" : L"Text8", folder);
    // The folder and what lies below it; a model folder is also the
    // chosen folder itself.
    std::optional<Statement> select = byModelFolder ? cat::SelectModelsUnder(folder) : cat::SelectPicturesUnder(folder);
    if (!select) return;
    // Choosing "D:\m\" as a model folder adds " or 模型所在文件夹=" bound to "D:\m", so an entry whose
    // model folder is exactly that folder is unloaded as well.
    if (const std::wstring itself = WithoutClosingSeparators(folder); byModelFolder && !itself.empty())
        select->Add(L" or 模型所在文件夹=").Bind(itself);
    // CurrentSql takes the selection whether or not the delete then succeeds.
    state_.CurrentSql = *select;
    const BatchResult r = DeleteSelected(data1_, *select);
    if (r.outcome == Outcome::Failed) {
        Message(FailureText(L"数据卸载失败", r).c_str());
        return;
    }
    // r.count is the number of rows deleted, and it is reported even when it is zero.
    Message((L"清空数据为" + std::to_wstring(r.count) + L"条").c_str());
}

void Upkeep::Reset() {
    if (rt::forms::services().ShowMessage(form_.hWnd(), L"你确定重置数据库吗？", kProgramTitle,
                                          rt::forms::MsgButtons::YesNo,
                                          rt::forms::MsgIcon::None) != rt::forms::MsgResult::Yes)
        return;
    state_.CurrentSql = cat::SelectAll(L"mytable");
    // work_ takes Data1's file afresh on each run, so the reset always empties the file that Data1
    // currently names.
    work_.SetDatabaseName(data1_.DatabaseName());
    // The listing goes first; it comes back when the reset does not happen,
    // and then no row changed, so it need not keep rows while it waits.
    cat::ResultList kept;
    kept.Swap(state_.ResultList);
    kept.StopWatching();
    BatchResult r;
    {
        // busy lives only for this block, so the writers are enabled again before any message box
        // appears; busy.Pump is handed over as the yield that runs between batches.
        rt::forms::Form::Busy busy(form_, CatalogueWriters(form_));
        r = EmptyCatalogue(work_, [&busy] { return busy.Pump(); });
    }
    // (Unless a listing was made while the reset let messages run.)
    if (r.outcome != Outcome::Done && state_.ResultList.Count() == 0) state_.ResultList.Swap(kept);
    if (r.outcome == Outcome::Stopped) return;  // the window closes
    if (r.outcome == Outcome::Failed) {
        Message(FailureText(L"重置失败", r).c_str());
        return;
    }
    // Only after a Done reset is the listing emptied and are the saved-folder lists refilled;
    // folders_ may be null.
    state_.ResultList.Empty();
    if (folders_) folders_->showlikepath();
    Message(L"重置成功！");
}

void Upkeep::RewritePaths() {
    const std::wstring oldPath = TextOf(L"Text11");
    const std::wstring newPath = TextOf(L"Text10");
    // Both boxes must hold a path; otherwise nothing is recorded and nothing runs.
    if (oldPath.empty() || newPath.empty()) return;
    state_.CurrentSql = cat::SelectPathsHolding(oldPath);
    work_.SetDatabaseName(data1_.DatabaseName());
    BatchResult r;
    {
        rt::forms::Form::Busy busy(form_, CatalogueWriters(form_));
        r = MoveFolder(work_, oldPath, newPath, [&busy] { return busy.Pump(); });
    }
    // Stopped returns without a message because the window is closing; NoneFound means no entry
    // held oldPath; only Done goes on to refill the saved-folder lists.
    switch (r.outcome) {
    case Outcome::Stopped: return;
    case Outcome::Failed: Message(FailureText(L"路径修改失败", r).c_str()); return;
    case Outcome::NoneFound: Message(L"没有找到匹配的原始路径！"); return;
    case Outcome::Done: break;
    }
    if (folders_) folders_->showlikepath();
    Message(L"一键修改路径完成！");
}

// ---------------------------------------------------------------- one entry

std::shared_ptr<Recordset> Upkeep::LookUp(const std::wstring& id) {
    // Every lookup also becomes CurrentSql and replaces Data1's record source. The result is null
    // when the query fails or finds no row, and an empty recordset is closed before the null is
    // returned.
    const Statement select = cat::SelectEntryById(id);
    state_.CurrentSql = select;
    data1_.SetRecordSource(select);
    if (!data1_.Refresh()) return nullptr;
    auto rs = data1_.Recordset();
    if (rs->Eof()) {
        rs->Close();
        return nullptr;
    }
    return rs;
}

// Every listed record of the entry takes the stored row, which the result
// holds (null when the entry is gone or cannot be read).
std::shared_ptr<Recordset> Upkeep::RefreshListed(const std::wstring& id) {
    auto rs = LookUp(id);
    if (!rs) return nullptr;
    std::wstring stored;
    // If the stored ID cannot be read as text, the row is returned without any listed record being
    // updated.
    if (!rs->Fields(L"ID").Text(stored)) return rs;
    // Find gives every ResultList index whose ID slot matches, so each copy of the entry in the
    // listing takes the stored row.
    for (const int i : state_.ResultList.Find(cat::kSlotId, stored)) cat::CopyRowToRecord(*rs, state_.ResultList, i);
    return rs;
}

void Upkeep::ShowStoredFlag(Recordset& rs, const wchar_t* field, const wchar_t* box, int index) {
    std::wstring value;
    rs.Fields(field).Text(value);
    // Only the text "1" ticks the box; any other stored value, or one that cannot be read, leaves
    // value empty and clears the box.
    SetTicked(box, index, value == L"1");
}

// The change is written on the looked-up row and that recordset is closed. A second lookup then
// rereads the row, so the listing and Check21 show what was stored, not what was asked for, even
// when Edit or SetValue fails.
void Upkeep::SetFlag(const wchar_t* field, int checkIndex, bool on) {
    const std::wstring id = TextOf(kIdBox);
    if (id.empty()) return;
    const auto rs = LookUp(id);
    if (!rs) return;
    if (rs->Edit() && rs->Fields(field).SetValue(on ? 1 : 0)) rs->Update();
    rs->Close();
    if (const auto stored = RefreshListed(id)) {
        ShowStoredFlag(*stored, field, L"Check21", checkIndex);
        stored->Close();
    }
}

void Upkeep::FillToday(const wchar_t* box) {
    const SYSTEMTIME now = rt::forms::services().Now();
    // Only the year, month and day of services().Now() reach DateText; the time of day is dropped.
    SetText(box, DateText(now.wYear, now.wMonth, now.wDay));
}

void Upkeep::AppendPreset(const wchar_t* picker, const wchar_t* target) {
    // The result of AppendWord, built from the box's current text and the picker's text, replaces
    // the whole contents of the box.
    SetText(target, AppendWord(TextOf(target), TextOf(picker)));
}

void Upkeep::BrowsePicture() {
    const std::wstring path = cat::ShowFileDialog(form_.hWnd(), 1, L"选择图片文件", L"",
                                                  Filter(L"所有图片文件", L"*.jpg;*.bmp;*.png;*.jif"),
                                                  programFolder_, L"jpg");
    // Text22 is the picture path that AddPanelEntry requires.
    if (!path.empty()) SetText(L"Text22", path);
}

void Upkeep::BrowseModel() {
    std::wstring path;
    // nxCheck1 decides whether the model is a file, picked with a file dialog, or a folder. The
    // same tick is stored as ModelIsFile by AddPanelEntry and as 模型指定标记 by ModifyEntry.
    if (Ticked(L"nxCheck1"))
        path = cat::ShowFileDialog(form_.hWnd(), 1, L"选择模型文件", L"",
                                   Filter(L"所有模型文件", L"*.*;*.max;*.3ds;"), programFolder_, L"max");
    else
        path = cat::BrowseForFolder(form_.hWnd(), L"选择模型所在的文件夹");
    if (!path.empty()) SetText(L"Text23", path);
}

void Upkeep::AddPanelEntry() {
    const std::wstring picture = TextOf(L"Text22");
    const std::wstring model = TextOf(L"Text23");
    // Both the picture path and the model path are required; if either is empty, nothing is added.
    if (picture.empty() || model.empty()) return;
    Entry entry;
    auto set = [&entry](EntryField f, rt::data::Value v) { entry[f] = std::move(v); };
    set(EntryField::Picture, picture);
    set(EntryField::ModelFolder, model);
    // These fields take the panel's box texts as typed.
    const std::pair<EntryField, const wchar_t*> texts[] = {
        {EntryField::Name, L"Text13"},       {EntryField::Style, L"Text15"},   {EntryField::Type, L"Text14"},
        {EntryField::Added, L"Text18"},      {EntryField::Made, L"Text19"},    {EntryField::Complexity, L"Text16"},
        {EntryField::Rating, L"Text17"},     {EntryField::MaxVersion, L"Text20"}, {EntryField::Keywords, L"Text21"},
    };
    for (const auto& [field, box] : texts) set(field, TextOf(box));
    // The counters and spares start as the text "0", and the company fields and LastUsed start as
    // empty text.
    for (EntryField f : {EntryField::UseCount, EntryField::ViewCount, EntryField::Points, EntryField::Faces,
                         EntryField::Objects, EntryField::Size, EntryField::Spare1, EntryField::Spare2,
                         EntryField::Spare3, EntryField::Spare4, EntryField::Spare5})
        set(f, L"0");
    for (EntryField f : {EntryField::Company, EntryField::CompanyDate, EntryField::CompanyOther, EntryField::LastUsed})
        set(f, L"");
    set(EntryField::Favourite, Ticked(L"Check21", 1) ? 1 : 0);
    set(EntryField::Common, Ticked(L"Check21", 2) ? 1 : 0);
    set(EntryField::Material, Ticked(L"Check21", 0) ? 1 : 0);
    set(EntryField::ModelIsFile, Ticked(L"nxCheck1") ? L"1" : L"0");

    // CurrentSql records the picture-duplicate select for this path before the add.
    state_.CurrentSql = cat::SelectPictureDuplicate(picture);
    // If NextId was 120 before the add and AddEntry leaves it at 121, the settings file receives
    // ID=121; an unchanged NextId writes nothing.
    const std::int32_t before = state_.NextId;
    const AddResult r = AddEntry(data1_, state_.NextId, entry);
    // An ID once taken stays taken, stored or not: the next start goes on after it.
    if (state_.NextId != before)
        cat::WriteIniKey(programFolder_ + L"\\" + cat::kSettingsFileName, cat::kSettingsSection, L"ID",
                         std::to_wstring(state_.NextId));
    // Each of the three outcomes ends with its own message.
    switch (r.outcome) {
    case AddResult::Duplicate: Message(L"数据已存在 无法重复添加！"); return;
    case AddResult::Failed: Message((L"数据添加失败：" + AddErrorText(r)).c_str()); return;
    case AddResult::Added: Message(L"数据添加完成"); return;
    }
}

// The entry whose ID stands in the panel; null when the box is empty or,
// after saying so, when no entry has that ID.
std::shared_ptr<Recordset> Upkeep::PanelEntry(std::wstring& id) {
    id = TextOf(kIdBox);
    if (id.empty()) return nullptr;
    auto rs = LookUp(id);
    if (!rs) Message(kNoSuchId);
    return rs;
}

void Upkeep::ModifyEntry() {
    std::wstring id;
    const auto rs = PanelEntry(id);
    if (!rs) return;
    // If Edit fails, stored stays false, no field is written and the failure message is shown.
    bool stored = rs->Edit();
    if (stored) {
        // A field that refuses its text keeps what it held.
        for (const BoxField& b : kPanelTexts) rs->Fields(b.field).SetValue(TextOf(b.box));
        for (const CheckField& c : kPanelFlags) rs->Fields(c.field).SetValue(Ticked(L"Check21", c.index) ? 1 : 0);
        rs->Fields(L"模型指定标记").SetValue(Ticked(L"nxCheck1") ? L"1" : L"0");
        // Only the result of Update decides success; fields that refused their text above do not.
        stored = rs->Update();
    }
    rs->Close();
    // The listing is refreshed whether or not the update succeeded, so it shows the stored row
    // either way.
    if (const auto row = RefreshListed(id)) row->Close();
    if (!stored) Message(L"修改失败，数据库未作改动");
}

void Upkeep::DeleteEntry() {
    std::wstring id;
    const auto rs = PanelEntry(id);
    if (!rs) return;
    std::wstring stored;
    // The stored ID is read before the row is deleted and closed; it keys the listing update
    // below.
    rs->Fields(L"ID").Text(stored);
    const bool deleted = rs->Delete();
    rs->Close();
    if (!deleted) {
        Message(L"删除失败，数据库未作改动");
        return;
    }
    // Listed records of the deleted entry stay in ResultList, but their ID slot becomes 已删除, so
    // later ID lookups no longer match them.
    for (const int i : state_.ResultList.Find(cat::kSlotId, stored)) state_.ResultList.SetSlot(i, cat::kSlotId, L"已删除");
}

}  // namespace sorvane::maintenance
