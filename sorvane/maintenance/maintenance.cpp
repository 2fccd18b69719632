/*
 * Ties the data tab of the main window to the bulk import and the migration. The constructor binds
 * the buttons. Import and Migrate run on work_, a second connection opened on data1_'s database
 * file, while Busy is handed the guarded controls and RunFlag keeps running_ set so that no second
 * run or folder choice starts. After each run the next ID is written to the settings file, the
 * listing or the saved folders are refreshed, and one message reports the outcome. Form5 is made
 * on first use and shows the migration's progress.
 */
#include "sorvane/maintenance/maintenance.h"

#include <windows.h>

#include <utility>

#include "runtime/forms/controls.h"
#include "runtime/forms/services.h"
#include "sorvane/catalogue/dialogs.h"
#include "sorvane/catalogue/picture_files.h"
#include "sorvane/catalogue/problem_text.h"
#include "sorvane/catalogue/search_query.h"
#include "sorvane/maintenance/entries.h"
#include "sorvane/maintenance/import_rules.h"

namespace sorvane::maintenance {
namespace {

using rt::forms::EventArgs;
namespace cat = sorvane::catalogue;

struct KindTexts {
    const wchar_t* folderBox;
    const wchar_t* chooseTitle;
    const wchar_t* done;
    const wchar_t* failed;
};
constexpr KindTexts kModel = {L"Text6", L"选择图片所在的文件夹", L"模型数据导入完成", L"模型数据导入失败："};
constexpr KindTexts kMaterial = {L"Text26", L"选择材质所在的文件夹", L"材质数据导入完成", L"材质数据导入失败："};
const KindTexts& TextsOf(ImportKind kind) { return kind == ImportKind::Model ? kModel : kMaterial; }

// Sets a flag for one run.
class RunFlag {
public:
    // Set in the constructor and cleared in the destructor, so every return from a run clears
    // running_; copying is deleted so that one flag is cleared only once.
    explicit RunFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunFlag() { flag_ = false; }
    RunFlag(const RunFlag&) = delete;
    RunFlag& operator=(const RunFlag&) = delete;

private:
    bool& flag_;
};

}  // namespace

Maintenance::Maintenance(rt::forms::Form& form, rt::data::Data& data1, cat::Paging* paging, SavedFolders* folders,
                         cat::ModuleState& state, std::wstring programFolder)
    : form_(form),
      data1_(data1),
      paging_(paging),
      folders_(folders),
      state_(state),
      programFolder_(std::move(programFolder)),
      handlers_(form) {
    handlers_.On(L"Command6", L"Click", [this](EventArgs&) { ChoosePictureFolder(ImportKind::Model); });
    handlers_.On(L"Command26", L"Click", [this](EventArgs&) { ChoosePictureFolder(ImportKind::Material); });
    handlers_.On(L"Command7", L"Click", [this](EventArgs&) {
        if (running_) return;
        const std::wstring path = cat::BrowseForFolder(form_.hWnd(), L"选择模型所在的文件夹");
        if (!path.empty()) SetText(L"Text7", path);
    });
    handlers_.On(L"Command8", L"Click", [this](EventArgs& e) {
        // Command8 is a control array: element 0 imports models, element 1 materials, and any
        // other element does nothing.
        if (e.index == 0) Import(ImportKind::Model);
        if (e.index == 1) Import(ImportKind::Material);
    });
    handlers_.On(L"zelbutton13", L"Click", [this](EventArgs&) { Migrate(); });
    for (const wchar_t* box : {L"Text6", L"Text7"})
        handlers_.On(box, L"DblClick", [this, box](EventArgs&) { SetText(box, L""); });
}

Maintenance::~Maintenance() = default;

std::vector<rt::forms::Control*> CatalogueWriters(rt::forms::Form& form) {
    std::vector<rt::forms::Control*> out;
    for (const wchar_t* name : GuardedControls()) {
        std::vector<rt::forms::Control*> elements = form.Array(name);
        // A guarded name with no array elements is taken as a single control; a name found as
        // neither adds nothing.
        if (elements.empty())
            if (rt::forms::Control* c = form.Find(name)) elements.push_back(c);
        out.insert(out.end(), elements.begin(), elements.end());
    }
    return out;
}

std::vector<rt::forms::Control*> Maintenance::Guarded() const { return CatalogueWriters(form_); }

std::wstring Maintenance::TextOf(const wchar_t* box) const { return form_.ControlText(box); }

void Maintenance::SetText(const wchar_t* box, const std::wstring& text) { form_.SetControlText(box, text); }

void Maintenance::Listed() {
    // Without paging the listing is not redrawn.
    if (!paging_) return;
    paging_->ResetPaging();
    paging_->ShowPage();
}

void Maintenance::Message(const std::wstring& text) {
    rt::forms::services().ShowMessage(form_.hWnd(), text, kProgramTitle, rt::forms::MsgButtons::Ok,
                                      rt::forms::MsgIcon::None);
}

std::wstring Maintenance::Today() const {
    const SYSTEMTIME now = rt::forms::services().Now();
    return DateText(now.wYear, now.wMonth, now.wDay);
}

bool Maintenance::SaveNextId() const {
    // The file is programFolder_ plus "\" plus the settings file name, and the key is ID in the
    // settings section.
    return cat::WriteIniKey(programFolder_ + L"\\" + cat::kSettingsFileName, cat::kSettingsSection, L"ID",
                            std::to_wstring(state_.NextId));
}

std::wstring Maintenance::PrepareCatalogue() {
    if (data1_.DatabaseName().empty()) return DataErrorText(rt::data::Error::NoDatabase);
    work_.SetDatabaseName(data1_.DatabaseName());
    // A file that is no usable catalogue is named at once; other failures
    // (a file held elsewhere) show at the first write.
    if (!work_.Open()) {
        if (work_.Problem().error != rt::data::Error::None) return cat::CatalogueProblemText(work_.Problem());
        return L"";
    }
    // Every page is checked again before the run writes anything.
    if (!work_.CheckPages()) {
        if (work_.Problem().error != rt::data::Error::None) return cat::CatalogueProblemText(work_.Problem());
        // A failed check with no recorded problem reports the data error itself.
        return DataErrorText(work_.error());
    }
    return L"";
}

void Maintenance::ChoosePictureFolder(ImportKind kind) {
    if (running_) return;
    if (kind == ImportKind::Model) {
        rt::forms::Control* option = form_.Find(L"Option8");
        const auto v = option ? option->GetProperty(L"Value") : std::nullopt;
        // Model folders are chosen only while Option8's Value is 1; a missing option or property
        // counts as not set.
        if (!v || v->ToInt32() != 1) return;
    }
    const KindTexts& texts = TextsOf(kind);
    const std::wstring path = cat::BrowseForFolder(form_.hWnd(), texts.chooseTitle);
    if (path.empty()) return;
    SetText(texts.folderBox, path);
    // The old listing is cleared so that the folder's pictures start at record 1.
    state_.ResultList.Empty();
    state_.ResultCount = 0;
    ListPictures(path);
    if (folders_) folders_->addlikepath(WithClosingSeparator(path));
    Listed();
}

void Maintenance::ListPictures(const std::wstring& folder) {
    const std::wstring walked = WithClosingSeparator(folder);
    rt::forms::DirWalk walk(walked + L"*", rt::forms::kDirHidden);
    cat::ResultList& list = state_.ResultList;
    while (const auto name = walk.Next()) {
        if (!cat::IsPictureFile(*name)) continue;
        // One record per picture, grown one step at a time; non-pictures leave the list as it is.
        list.SizeTo(state_.ResultCount + 1);
        ++state_.ResultCount;
        cat::SetBarePicture(*list.Record(state_.ResultCount), walked, *name);
    }
}

void Maintenance::Import(ImportKind kind) {
    if (running_) return;
    const KindTexts& texts = TextsOf(kind);
    const std::wstring folder = TextOf(texts.folderBox);
    // An empty folder box starts nothing, not even the clearing of the list.
    if (folder.empty()) return;
    const std::wstring modelRoot = kind == ImportKind::Model ? TextOf(L"Text7") : std::wstring();
    state_.ResultList.Empty();
    state_.ResultCount = 0;

    // A close asked for during the run is carried out when `busy` ends.
    rt::forms::Form::Busy busy(form_, Guarded());
    RunFlag running(running_);
    WalkResult r;
    r.failure = PrepareCatalogue();
    if (r.failure.empty())
        r = ImportFolder(work_, state_, kind, folder, modelRoot, [this] { return Today(); },
                         [&busy] { return busy.Pump(); });
    // Saved even after a failure, because nextId keeps every number already taken.
    const bool saved = SaveNextId();
    // A close was asked for during the run, so there is no listing and no message; the close
    // follows when busy ends.
    if (r.closing) return;
    Listed();
    // A run that succeeded but could not save the ID is still reported as a failure.
    if (r.failure.empty() && !saved) r.failure = L"编号未能写入配置文档";
    if (r.failure.empty())
        Message(texts.done);
    else
        Message(texts.failed + r.failure + L"\n已导入 " + std::to_wstring(r.added) + L" 条数据。");
}

Form5& Maintenance::ProgressWindow() {
    // Made on first use and kept for later runs.
    if (!progress_) progress_ = std::make_unique<Form5>();
    return *progress_;
}

void Maintenance::PrepareProgressWindow(rt::forms::Form& owner) {
    // Loaded, owned by the main window, keyed and hidden: what showing it and
    // hiding it again leaves, without putting up a window nobody is to see
    // (hiding a shown window under Wine waits for the window manager).
    // Setting its back colour loads it first, as touching an unloaded form does.
    Form5& window = ProgressWindow();
    if (!window.IsLoaded()) window.Load();
    // With no window handle after loading there is nothing to key or to own.
    if (!window.hWnd()) return;
    window.SetBackColor(0x000000FF);  // pure red: keyed out
    // Makes the main window its owner.
    if (owner.hWnd()) SetWindowLongPtrW(window.hWnd(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner.hWnd()));
    rt::forms::MakeColorKeyWindow(window.hWnd(), RGB(255, 0, 0));
    window.Hide();
}

void Maintenance::UnloadProgressWindow() {
    if (progress_) progress_->Unload();
}

void Maintenance::Migrate() {
    if (running_) return;
    // The filter holds a description and a pattern separated by an embedded null character.
    const std::wstring filter = std::wstring(L"所有数据文件") + L'\0' + L"*.mdb;";
    const std::wstring path = cat::ShowFileDialog(form_.hWnd(), 1, L"选择数据库文件", L"", filter, programFolder_, L"mdb");
    if (path.empty()) return;
    // Without its window (a program built without it) the run shows nothing.
    struct NoProgress : MigrationProgress {
        void SetPhase(const std::wstring&) override {}
        void shuaxinjindu(int, int) override {}
    } none;
    Form5* window = nullptr;
    // If making or showing the window throws, the run goes on with the silent none.
    try {
        window = &ProgressWindow();
        window->Show();
        window->SetPhase(kEntriesPhase);
    } catch (const std::exception&) {
        window = nullptr;
    }
    MigrationProgress& progress = window ? static_cast<MigrationProgress&>(*window) : none;

    rt::forms::Form::Busy busy(form_, Guarded());
    RunFlag running(running_);
    MigrationResult r;
    r.failure = PrepareCatalogue();
    if (r.failure.empty())
        r = MigrateCatalogue(path, work_, state_.NextId, Today(), progress, [&busy] { return busy.Pump(); });
    const bool saved = SaveNextId();
    // Unloaded before the closing test, so a run stopped by a close does not leave it loaded.
    if (window) window->Unload();
    if (r.closing) return;
    // A migration refreshes the saved folders rather than the result list.
    if (folders_) folders_->showlikepath();
    if (r.failure.empty() && !saved) r.failure = L"编号未能写入配置文档";
    if (r.failure.empty())
        Message(L"数据迁移完成！");
    else
        Message(L"数据迁移失败：" + r.failure + L"\n已迁移 " + std::to_wstring(r.stored) + L" 条数据。");
}

}  // namespace sorvane::maintenance
