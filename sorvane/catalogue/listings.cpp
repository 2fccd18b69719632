/*
 * Wires the catalogue window's listing controls to the catalogue database. The constructor binds
 * click and mouse handlers on named controls, recording each so the destructor can unbind them.
 * Each listing runs a statement through data1_ into state_.ResultList, and Listed then resets the
 * grid's paging, shows the first page and reports a database problem at most once. The same class
 * handles the look-back slider, the saved folders in List1 and List2 (kept at equal indexes), and
 * the contact picture, whose late callback is guarded by alive_.
 */
#include "sorvane/catalogue/listings.h"

#include <windows.h>

#include <utility>

#include "runtime/forms/controls.h"
#include "runtime/forms/services.h"
#include "sorvane/catalogue/dialogs.h"
#include "sorvane/catalogue/fill.h"
#include "sorvane/catalogue/paths.h"
#include "sorvane/catalogue/problem_text.h"
#include "sorvane/catalogue/statements.h"

namespace sorvane::catalogue {
namespace {

using rt::forms::EventArgs;

constexpr const wchar_t* kProgramTitle = L"Sorvane";
constexpr const wchar_t* kFolderTitle = L"选择图片所在的文件夹";
constexpr const wchar_t* kTrack = L"aicAlphaImage1";
constexpr const wchar_t* kKnob = L"aicAlphaImage2";

// One listing button with the flag field and value it selects.
struct FixedListing {
    const wchar_t* button;
    const wchar_t* field;  // null: every entry
    int value;
};
// The button with a null field lists the whole of mytable.
constexpr FixedListing kFixed[] = {
    {L"zelbutton1", L"收藏标记", 1}, {L"zelbutton4", L"常用标记", 1}, {L"zelbutton5", L"材质标记", 1},
    {L"zelbutton6", L"材质标记", 0}, {L"zelbutton3", nullptr, 0},
};

bool IsFile(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The date comes from services() rather than straight from the system clock.
std::int64_t Today() {
    const SYSTEMTIME now = rt::forms::services().Now();
    return DayNumber(now.wYear, now.wMonth, now.wDay);
}

}  // namespace

Listings::Listings(rt::forms::Form& form, Paging& paging, rt::data::Data& data1, ModuleState& state,
                   std::wstring programFolder)
    : form_(form), paging_(paging), data1_(data1), state_(state), programFolder_(std::move(programFolder)) {
    Bind(L"Command1", L"Click", [this](EventArgs&) { Search(); });
    Bind(L"Combo1", L"Click", [this](EventArgs&) { PickKeyword(TextOf(L"Combo1")); });

    for (const FixedListing& f : kFixed) {
        // Each statement is built once here and captured by value in its button's handler.
        const Statement st = f.field ? SelectFlagged(f.field, f.value) : SelectAll(L"mytable");
        Bind(f.button, L"Click", [this, st](EventArgs&) { ListFixed(st); });
    }
    Bind(L"zelbutton2", L"Click", [this](EventArgs&) { ListRecent(); });
    Bind(kKnob, L"MouseDown", [this](EventArgs& e) {
        ShowKnob(6);
        // Only the left button starts a drag; the grab offset taken from the third event argument
        // is used by every later move.
        if (e.Int(0) == rt::forms::kLeftButton) knobGrabX_ = KnobGrab(e.Number(2));
    });
    Bind(kKnob, L"MouseMove", [this](EventArgs& e) {
        ShowKnob(6);
        // The knob moves only while the left button stays down.
        if (e.Int(0) != rt::forms::kLeftButton) return;
        rt::forms::Control& knob = form_(kKnob);
        knob.SetLeft(KnobLeftAfterMove(Slider(), knob.Left(), e.Number(2), knobGrabX_));
    });
    // Releasing the knob turns its position into the day count kept for ListRecent.
    Bind(kKnob, L"MouseUp", [this](EventArgs&) { state_.RecentDays = RecentDaysOfKnob(Slider(), form_(kKnob).Left()); });
    // Pictures 5 and 6 are the knob's idle and hovered or pressed looks.
    Bind(kKnob, L"MouseLeave", [this](EventArgs&) { ShowKnob(5); });

    Bind(L"zelbutton7", L"Click", [this](EventArgs&) { OpenFolder(); });
    Bind(L"zelbutton12", L"Click", [this](EventArgs&) { OpenPicture(); });

    Bind(L"Command24", L"Click", [this](EventArgs&) {
        const std::wstring folder = BrowseForFolder(form_.hWnd(), kFolderTitle);
        if (!folder.empty()) addlikepath(folder);
    });
    Bind(L"Command23", L"Click", [this](EventArgs&) {
        const std::wstring path = SelectedSavedFolder();
        if (!path.empty()) delelikepath(path);
    });
    Bind(L"List2", L"DblClick", [this](EventArgs&) { ListSavedFolder(); });

    Bind(L"Command25", L"Click", [this](EventArgs&) { OpenHelp(); });
    Bind(L"Image1", L"Click", [this](EventArgs&) { rt::forms::services().ShellOpen(form_.hWnd(), kContactPage); });
    Bind(L"Label4", L"Click", [this](EventArgs&) { rt::forms::services().ShellOpen(form_.hWnd(), kWebPage); });
}

Listings::~Listings() {
    *alive_ = false;
    // Each handler is replaced by an empty one so the form never calls into a destroyed object.
    for (const auto& [control, event] : bound_) form_.On(control, event, {});
}

// Every bound control and event is recorded so the destructor can undo it.
void Listings::Bind(const std::wstring& control, const std::wstring& event, rt::forms::Handler handler) {
    form_.On(control, event, std::move(handler));
    bound_.emplace_back(control, event);
}

// Every change of ResultList ends here: the grid goes back to page 0 of it.
void Listings::Listed(bool focusGrid) {
    // Paging is reset before the page is shown, so a shorter list is never shown at an old page
    // number.
    paging_.ResetPaging();
    paging_.ShowPage();
    if (focusGrid) paging_.FocusGrid();
    ReportProblem();
}

void Listings::ReportProblem() {
    const rt::data::CatalogueProblem& problem = data1_.Problem();
    // problemShown_ is set only here and never cleared, so at most one problem message is shown
    // per Listings object.
    if (problemShown_ || problem.error == rt::data::Error::None) return;
    problemShown_ = true;
    rt::forms::services().ShowMessage(form_.hWnd(), CatalogueProblemText(problem), kProgramTitle,
                                      rt::forms::MsgButtons::Ok, rt::forms::MsgIcon::None);
}

bool Listings::Ticked(const wchar_t* name) const { return form_.IsTicked(name); }

std::wstring Listings::TextOf(const wchar_t* name) const { return form_.ControlText(name); }

// Each field of the search form is read from its control by name; a control's state maps directly
// to one field.
SearchForm Listings::ReadSearchForm() const {
    SearchForm f;
    f.styleAll = Ticked(L"Check7");
    f.styles = {Ticked(L"Check1"), Ticked(L"Check2"), Ticked(L"Check3"), Ticked(L"Check4"), Ticked(L"Check5")};
    f.styleText = TextOf(L"Combo8");
    f.typeAll = Ticked(L"Check14");
    f.types = {Ticked(L"Check8"), Ticked(L"Check9"), Ticked(L"Check10"), Ticked(L"Check11"), Ticked(L"Check12")};
    f.typeText = TextOf(L"Combo9");
    f.complexityAll = Ticked(L"Check18");
    f.complexities = {Ticked(L"Check15"), Ticked(L"Check16"), Ticked(L"Check17")};
    f.datesIgnored = Ticked(L"Check19");
    f.addedFrom = TextOf(L"Text1");
    f.addedTo = TextOf(L"Text2");
    f.name = TextOf(L"Text24");
    f.nameExact = Ticked(L"Option13");
    f.file = TextOf(L"Text25");
    f.fileExact = Ticked(L"Option20");
    f.kindAll = Ticked(L"Option19");
    f.kindMaterial = Ticked(L"Option17");
    f.keywords = TextOf(L"Text5");
    f.keywordExact = Ticked(L"Option1");
    f.keywordFuzzy = Ticked(L"Option2");
    return f;
}

void Listings::Search() {
    std::wstring problem;
    const auto query = BuildSearchQuery(ReadSearchForm(), &problem);
    // A null query means the form could not be turned into a statement; the problem text says why.
    if (!query) {
        // A date box holds no date: nothing is listed.
        state_.ResultList.Empty();
        rt::forms::services().ShowMessage(form_.hWnd(), problem, kProgramTitle, rt::forms::MsgButtons::Ok,
                                          rt::forms::MsgIcon::None);
        // Listed still runs so the grid shows the empty list.
        Listed(true);
        return;
    }
    // A failing query leaves the list empty, and Listed shows that.
    FillResultList(data1_, *query, state_);
    Listed(true);
}

void Listings::PickKeyword(const std::wstring& picked) {
    rt::forms::Control* box = form_.Find(L"Text5");
    // The keyword box is left alone when it is not on the form.
    if (box) box->SetProperty(L"Text", rt::forms::Variant(WithPickedKeyword(TextOf(L"Text5"), picked)));
}

void Listings::ListFixed(const Statement& statement) {
    FillResultList(data1_, statement, state_);
    Listed(false);
}

// Reads every row of mytable at once, rather than by id as FillResultList does, and lists those
// whose last-used date falls within state_.RecentDays of today.
void Listings::ListRecent() {
    const Statement st = SelectAll(L"mytable");
    state_.CurrentSql = st;
    data1_.SetRecordSource(st);
    data1_.Refresh();
    ResultList& list = state_.ResultList;
    list.Empty();
    const auto rs = data1_.Recordset();
    if (!rs->Eof()) {
        const std::int64_t today = Today();
        const int field = rs->FieldIndex(L"最后使用日期");
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            rt::data::FieldView v;
            // Rows without a text in the last-used field are skipped.
            if (!rs->View(field, v) || v.kind != rt::data::Value::Kind::Text || v.text.empty()) continue;
            // A text that is no date is listed, whatever the day count.
            if (!IsRecentlyUsed(v.text, state_.RecentDays, today).value_or(true)) continue;
            // Each kept row is copied into a newly appended record, so the list follows the rows'
            // order.
            CopyRowToRecord(*rs, list, list.Append());
        }
        rs->Close();
    }
    Listed(false);
}

// Picture n lives in the Img folder under the program folder, e.g. n = 5 gives
// "<folder>\Img\IMG5.png".
std::wstring Listings::ImgFile(int n) const { return programFolder_ + L"\\Img\\IMG" + std::to_wstring(n) + L".png"; }

void Listings::ShowKnob(int picture) {
    // The picture already shown is not loaded again; if the knob is missing knobShows_ keeps its
    // old value.
    if (knobShows_ == picture) return;
    auto* knob = dynamic_cast<rt::forms::AlphaImage*>(form_.Find(kKnob));
    if (!knob) return;
    knob->LoadPicture(ImgFile(picture));
    knobShows_ = picture;
}

void Listings::LoadSliderPictures() {
    if (auto* track = dynamic_cast<rt::forms::AlphaImage*>(form_.Find(kTrack))) track->LoadPicture(ImgFile(4));
    // Zeroing the cache forces ShowKnob to load picture 5 even if it was already marked as shown.
    knobShows_ = 0;
    ShowKnob(5);
}

SliderGeometry Listings::Slider() const {
    SliderGeometry g;
    // A missing track or knob leaves the geometry's default values.
    if (rt::forms::Control* track = form_.Find(kTrack)) {
        g.trackLeft = track->Left();
        g.track = track->Width();
    }
    if (rt::forms::Control* knob = form_.Find(kKnob)) g.knob = knob->Width();
    return g;
}

void Listings::PlaceKnob() {
    if (rt::forms::Control* knob = form_.Find(kKnob)) knob->SetLeft(KnobLeftOfDays(Slider(), state_.RecentDays));
}

float Listings::KnobDays() const {
    rt::forms::Control* knob = form_.Find(kKnob);
    // With no knob on the form the day count reads 0.
    return knob ? sorvane::catalogue::KnobDays(Slider(), knob->Left()) : 0.0f;
}

void Listings::OpenFolder() {
    std::wstring folder = BrowseForFolder(form_.hWnd(), kFolderTitle);
    if (folder.empty()) return;
    // The count restarts because ListFolderPictures numbers records from it.
    state_.ResultCount = 0;
    const auto query = SelectPicturesUnder(folder);
    // The folder's catalogue entries are listed when there are any; otherwise the picture files in
    // the folder itself are listed. Either way the folder is saved.
    if (query && FillResultList(data1_, *query, state_)) {
        addlikepath(folder);
    } else {
        state_.ResultList.Empty();
        ListFolderPictures(folder);
        addlikepath(folder);
    }
    Listed(true);
}

void Listings::ListFolderPictures(std::wstring& folder) {
    // The folder is changed in place so it ends in a backslash, which also makes the file paths
    // built from it correct.
    if (!folder.ends_with(L'\\')) folder += L'\\';
    rt::forms::DirWalk walk(folder + L"*", rt::forms::kDirHidden);
    ResultList& list = state_.ResultList;
    while (const auto name = walk.Next()) {
        if (!IsPictureName(*name)) continue;
        // Records are numbered from 1: the count is raised before SizeTo, so the first picture
        // goes into record 1.
        ++state_.ResultCount;
        list.SizeTo(state_.ResultCount);
        SetBarePicture(*list.Record(state_.ResultCount), folder, *name);
    }
}

void Listings::OpenPicture() {
    // The filter text holds the description, an embedded NUL and the patterns; appending L'\0' to
    // a std::wstring keeps the NUL.
    const std::wstring filter = std::wstring(L"所有图片文件") + L'\0' + L"*.jpg;*.bmp;*.png;";
    const std::wstring path =
        ShowFileDialog(form_.hWnd(), 1, L"选择 图片文件", L"", filter, programFolder_, L"jpg");
    if (path.empty()) return;
    state_.ResultCount = 0;
    // A picture with no catalogue entry is shown on its own as the single record.
    if (!FillResultList(data1_, SelectPictureEntry(path), state_)) ShowSinglePicture(path);
    Listed(true);
}

void Listings::ShowSinglePicture(const std::wstring& path) {
    const std::wstring name = TextAfterLast(path, L"\\");
    // A name that is not a picture leaves the list as FillResultList left it, empty.
    if (!IsPictureName(name)) return;
    ResultList& list = state_.ResultList;
    list.SizeTo(1);
    ResultRecord& record = *list.Record(1);
    record.Clear();
    // Without a catalogue entry both the picture and the model slot hold the file's path.
    record.SetSlot(kSlotPicture, path);
    record.SetSlot(kSlotModel, path);
    record.SetSlot(kSlotFileName, name);
}

void Listings::showlikepath() {
    auto* full = dynamic_cast<rt::forms::ListBox*>(form_.Find(L"List1"));
    auto* shown = dynamic_cast<rt::forms::ListBox*>(form_.Find(L"List2"));
    if (full) full->Clear();
    if (shown) shown->Clear();
    const Statement st = SelectAll(L"mylikepath");
    state_.CurrentSql = st;
    data1_.SetRecordSource(st);
    data1_.Refresh();
    ReportProblem();
    const auto rs = data1_.Recordset();
    if (rs->Eof()) return;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        std::wstring path;
        // A row without a text path is skipped in both lists, so List2's index i always matches
        // List1's index i.
        if (!rs->Fields(L"path").Text(path)) continue;  // both lists stay aligned
        if (full) full->AddItem(path);
        if (shown) shown->AddItem(SavedFolderText(path));
    }
    rs->Close();
}

void Listings::addlikepath(const std::wstring& mypath) {
    const Statement st = SelectSavedFolder(mypath);
    state_.CurrentSql = st;
    data1_.SetRecordSource(st);
    // If the look-up cannot run, nothing is written and the problem is reported.
    if (!data1_.Refresh()) return ReportProblem();  // the look-up could not run: nothing is written
    const auto rs = data1_.Recordset();
    // A folder already saved is not added twice, and the lists are not refreshed.
    if (!rs->Eof()) return;
    if (rs->AddNew() && rs->Fields(L"path").SetValue(mypath)) rs->Update();
    rs->Close();
    showlikepath();
}

void Listings::delelikepath(const std::wstring& mypath) {
    const Statement st = SelectSavedFolder(mypath);
    state_.CurrentSql = st;
    data1_.SetRecordSource(st);
    if (!data1_.Refresh()) return ReportProblem();
    const auto rs = data1_.Recordset();
    // Only the first row matching the path is deleted; a folder that is not saved changes nothing.
    if (rs->Eof()) return;
    rs->Delete();
    rs->Close();
    showlikepath();
}

// Maps the selection in List2, which shows display texts, to the full path at the same index in
// List1; no selection gives "".
std::wstring Listings::SelectedSavedFolder() const {
    auto* full = dynamic_cast<rt::forms::ListBox*>(form_.Find(L"List1"));
    auto* shown = dynamic_cast<rt::forms::ListBox*>(form_.Find(L"List2"));
    if (!full || !shown) return {};
    const int i = shown->ListIndex();
    if (i < 0 || i >= full->ListCount()) return {};
    return full->List(i);
}

void Listings::ListSavedFolder() {
    const std::wstring path = SelectedSavedFolder();
    if (path.empty()) return;
    const auto query = SelectPicturesUnder(path);
    if (!query) return;
    FillResultList(data1_, *query, state_);
    Listed(false);
}

void Listings::LoadContactPicture(const std::wstring& address) {
    if (address.empty()) return;  // nothing to fetch: the picture stays empty
    std::weak_ptr<bool> alive = alive_;
    // The form holds the request: no call back once it unloaded.
    form_.LoadPictureFromUrl(address, [this, alive](IPicture* picture) {
        const auto live = alive.lock();
        if (!live || !*live || !picture || !form_.IsLoaded()) return;
        if (auto* image = dynamic_cast<rt::forms::Image*>(form_.Find(L"Image1"))) image->SetPicture(picture);
    });
}

void Listings::OpenHelp() {
    const std::wstring document = programFolder_ + L"\\" + kHelpDocument;
    // The help document opens only when it exists as a file; otherwise nothing happens.
    if (IsFile(document)) rt::forms::services().ShellOpen(nullptr, document);
}

}  // namespace sorvane::catalogue
