/*
 * Builds the main window and its subsystems, then runs the load and unload handlers that tie them
 * to the settings file. The constructor creates the grid, binds the form's handlers, then creates
 * listings, maintenance, upkeep, synchronisation and browsing, passing each the pieces made before
 * it. Form_Load runs a fixed sequence of steps, each wrapped in Try so one failure does not stop
 * the rest, and reports each finished phase to the optional probe. Form_QueryUnload writes the
 * option states back in the encoding the load step reads, then unloads the secondary windows.
 */
#include "sorvane/app/form1.h"

#include <utility>

#include "runtime/forms/controls.h"
#include "runtime/forms/picture.h"
#include "runtime/forms/site_control.h"
#include "runtime/forms/try.h"
#include "sorvane/app/window_rules.h"
#include "sorvane/catalogue/module_state.h"
#include "sorvane/catalogue/settings.h"
#include "sorvane/catalogue/settings_rules.h"
#include "sorvane/grid/grid.h"
#include "sorvane/maintenance/maintenance.h"
#include "sorvane/maintenance/upkeep.h"
#include "sorvane/sync/synchronisation.h"
#include "sorvane/viewer/browsing.h"

namespace sorvane::app {
namespace {

using rt::forms::Try;

namespace cat = sorvane::catalogue;
using rt::forms::EventArgs;
using rt::forms::Variant;

// The preset keys and the lists each feeds, in the order they are filled.
struct PresetKey {
    // The settings key whose list of values is read.
    const wchar_t* key;
    // Every list named here receives each value of the key, in this order.
    std::initializer_list<const wchar_t*> lists;
};
const PresetKey kPresetKeys[] = {
    {L"FENGE", {L"Combo8", L"Text15", L"Qd_ComboBox_Text2", L"Qd_ComboBox_Text4"}},
    {L"YANGSHI", {L"Qd_ComboBox_Text3", L"Qd_ComboBox_Text5"}},
    {L"MOXINGYUANSU", {L"Qd_ComboBox_Text1", L"Combo1"}},
    {L"LEIXING", {L"Combo9", L"Text14"}},
};

}  // namespace

Form1::Form1(Form1Options options) : Form1(rt::forms::DefinitionFromResource(L"FORM1"), std::move(options)) {}

Form1::Form1(rt::forms::Block definition, Form1Options options)
    : Form(std::move(definition)), options_(std::move(options)) {
    // An empty folder means the program's own folder.
    if (options_.folder.empty()) options_.folder = rt::forms::ProgramFolder();
    grid_ = std::make_unique<sorvane::grid::Grid>(*this, sorvane::grid::Grid::Options{options_.folder});
    // The Direct3D libraries and the grid's pictures load while the window
    // and its controls are made.
    grid_->StartEarly();
    Bind();
    // Listings comes before maintenance and upkeep, which are given its pointer.
    listings_ = std::make_unique<cat::Listings>(*this, *grid_, data1_, cat::State(), options_.folder);
    maintenance_ = std::make_unique<sorvane::maintenance::Maintenance>(*this, data1_, grid_.get(), listings_.get(),
                                                                       cat::State(), options_.folder);
    upkeep_ = std::make_unique<sorvane::maintenance::Upkeep>(*this, data1_, cat::State(), options_.folder,
                                                             listings_.get());
    sync::SyncOptions syncOptions;
    syncOptions.bindPort = options_.syncPort;
    sync_ = std::make_unique<sync::Synchronisation>(*this, data1_, cat::State(), std::move(syncOptions));
    browsing_ = std::make_unique<sorvane::viewer::Browsing>(*this, data1_, grid_.get(), cat::State(),
                                                            rt::forms::DefinitionFromResource(L"FORM3"));
}

Form1::~Form1() = default;

void Form1::Bind() {
    On(L"Form", L"Load", &Form1::Form_Load);
    On(L"Form", L"QueryUnload", &Form1::Form_QueryUnload);
    On(L"cmdProperties", L"Click", [this](EventArgs& e) { ChooseTab(e.index); });
}

// Folder, a backslash, then the settings file name.
std::wstring Form1::SettingsFile() const { return options_.folder + L"\\" + cat::kSettingsFileName; }

std::wstring Form1::Setting(const wchar_t* key) const {
    return cat::ReadIniKey(SettingsFile(), cat::kSettingsSection, key);
}

void Form1::WriteSetting(const wchar_t* key, const std::wstring& value) const {
    cat::WriteIniKey(SettingsFile(), cat::kSettingsSection, key, value);
}

int Form1::ValueOf(const wchar_t* control) const {
    auto v = (*this)(control).GetProperty(L"Value");
    if (!v) return -1;
    // Gives -1 both when the control has no Value and when the value is not an integer.
    return v->ToInt32().value_or(-1);
}

void Form1::SetValue(const wchar_t* control, int value) { (*this)(control).SetProperty(L"Value", Variant(value)); }

void Form1::AddItem(const wchar_t* control, const std::wstring& item) {
    // A late-bound AddItem on the COM control's own object.
    Ctl<rt::forms::ComControl>(control).Object().Call(L"AddItem", {Variant(item)});
}

// ---------------------------------------------------------------- start-up

void Form1::Form_Load(EventArgs&) {
    // The trailing numbers give each step's place in the start-up order. Each phase call follows
    // the step it names, so the probe measures that step's time.
    cat::ModuleState& state = cat::State();
    const auto phase = [this](const wchar_t* name) {
        if (options_.startupProbe) options_.startupProbe(name);
    };
    phase(L"controls");
    StartGrid();                                                              // 1-3
    phase(L"Direct3D, grid fonts and pictures, GDI+");
    Try([&] { data1_.SetDatabaseName(options_.folder + L"\\mydata.mdb"); });  // 4
    phase(L"catalogue");
    StartMouseInput();                                                        // 5
    phase(L"DirectInput mouse");
    Try([&] { state.ResultList.Empty(); });                                   // 6
    // The send queue starts with a single empty entry.
    Try([&] { state.SendQueue.assign(1, std::wstring()); });                  // 7
    Try([&] {                                                                 // 8
        // NextId changes only when the ID setting parses as a whole number; otherwise the current
        // value stays.
        if (auto id = cat::WholeNumberOfText(Setting(L"ID"))) state.NextId = *id;
    });
    phase(L"settings");
    Try([&] { listings_->LoadContactPicture(options_.contactPicture); });     // 9
    Try([&] { listings_->LoadSliderPictures(); });                            // 10
    phase(L"pictures");
    FillPresetLists();                                                        // 11
    phase(L"settings");
    Try([&] { state.RecentDays = cat::RecentDaysOfText(Setting(L"LIULANSHIJIAN"), state.RecentDays); });  // 12
    Try([&] { listings_->PlaceKnob(); });                                     // 13
    // Each item has its own Try, so one failed add does not skip the rest.
    for (const wchar_t* item : {L"简单", L"复杂", L"很复杂"}) Try([&] { AddItem(L"Text16", item); });  // 14
    for (int i = 0; i <= 10; ++i) Try([&] { AddItem(L"Text17", std::to_wstring(i)); });              // 15
    // Each pair of option buttons encodes one setting: the second choice selects the second button
    // (Option10), and anything else selects Option9.
    Try([&] { SetValue(cat::SecondChoice(Setting(L"MOUSEDblClick")) ? L"Option10" : L"Option9", 1); });     // 16
    Try([&] { SetValue(cat::SecondChoice(Setting(L"MOUSERIGHTlClick")) ? L"Option12" : L"Option11", 1); });  // 17
    Try([&] { SetValue(L"Check6", cat::SecondChoice(Setting(L"MEIHUA")) ? 1 : 0); });                       // 18
    Try([&] { SetValue(L"Check13", cat::SecondChoice(Setting(L"XUANKUAN")) ? 1 : 0); });                    // 19
    phase(L"settings");
    FillSavedFolders();                                                       // 20
    phase(L"catalogue");
    Try([&] {                                                                 // 21
        const bool twoByTwo = cat::SecondChoice(Setting(L"SHOWMODE"));
        SetValue(twoByTwo ? L"Option16" : L"Option15", 1);
        // The radio button and the module state are set from the same reading.
        state.ShowMode = twoByTwo;
    });
    phase(L"settings");
    BindSyncPort();                                                           // 22
    phase(L"sync port");
    Try([&] { ChooseTab(0); });                                               // 23
    // Every tab panel sits at the same place, so only the visible one shows.
    for (int i = 0; i < kTabCount; ++i) Try([&] { (*this)(L"PicProps", i).SetLeft(kPanelLeft); });  // 24
    for (int i = 0; i < kTabCount; ++i) Try([&] { (*this)(L"PicProps", i).SetTop(kPanelTop); });
    phase(L"tabs");
    PrepareProgressWindow();                                                  // 25
    phase(L"progress window Form5");
}

void Form1::FillPresetLists() {
    for (const PresetKey& preset : kPresetKeys) {
        std::vector<std::wstring> items;
        // An unreadable key leaves the list empty, and nothing is added for it.
        Try([&] { items = cat::SplitList(Setting(preset.key)); });
        for (const std::wstring& item : items)
            for (const wchar_t* list : preset.lists) Try([&] { AddItem(list, item); });
    }
}

// InitD3D on Picture1 (adapter 0, hardware), InitGridRenderer,
// StartGdiplusSession; the program ends when neither device can be made or
// GDI+ fails.
void Form1::StartGrid() { grid_->StartGrid(); }
void Form1::StartMouseInput() {
    Try([&] { browsing_->wheel.InitMouseInput(); });
}
void Form1::FillSavedFolders() {
    Try([&] { listings_->showlikepath(); });
}
void Form1::BindSyncPort() {
    Try([&] { sync_->BindSyncPort(); });
}
// Form5's back colour pure red, shown without modality owned by this
// window, MakeColorKeyWindow, then hidden.
void Form1::PrepareProgressWindow() {
    Try([&] { maintenance_->PrepareProgressWindow(*this); });
}
// Form3, Form4 and Form5, in this order; a child viewer stays open.
void Form1::UnloadOtherWindows() {
    Try([&] { browsing_->viewer.Unload(); });              // Form3
    Try([&] { sync_->UnloadWindow(); });                   // Form4
    Try([&] { maintenance_->UnloadProgressWindow(); });  // Form5
}

// ---------------------------------------------------------------- tab strip

void Form1::ChooseTab(int index) {
    // Marks a tab button chosen or idle, setting both its bold font and its placement.
    auto place = [this](int i, bool chosen) {
        rt::forms::Control& button = (*this)(L"cmdProperties", i);
        // Through IFont: the system font object's dispatch loads (and
        // registers) its type library at every name look-up.
        if (auto font = button.GetProperty(L"Font"))
            if (IDispatch* d = font->ToDispatch()) {
                IFont* f = nullptr;
                if (SUCCEEDED(d->QueryInterface(IID_IFont, reinterpret_cast<void**>(&f)))) {
                    f->put_Bold(chosen ? TRUE : FALSE);
                    f->Release();
                } else {
                    // A font object without IFont falls back to a late-bound Bold.
                    rt::forms::Dispatch(d).Put(L"Bold", Variant(chosen));
                }
            }
        const TabButtonPlace p = chosen ? kTabChosen : kTabIdle;
        button.SetTop(p.top);
        button.SetHeight(p.height);
    };
    // All tabs are reset before one is chosen. An index outside 0..kTabCount-1, such as -1, leaves
    // every panel hidden and no tab bold.
    for (int i = 0; i < kTabCount; ++i) {
        Try([&] { place(i, false); });
        Try([&] { (*this)(L"PicProps", i).SetVisible(false); });
    }
    if (index < 0 || index >= kTabCount) return;
    Try([&] { (*this)(L"PicProps", index).SetVisible(true); });
    Try([&] { place(index, true); });
}

// ---------------------------------------------------------------- shutdown

void Form1::Form_QueryUnload(EventArgs&) {
    // The settings are written back in the form the load reads: Option9 selected writes "0", which
    // the load maps back to Option9.
    const cat::ModuleState& state = cat::State();
    Try([&] { WriteSetting(L"ID", std::to_wstring(state.NextId)); });
    Try([&] { WriteSetting(L"MOUSEDblClick", ValueOf(L"Option9") == 1 ? L"0" : L"1"); });
    Try([&] { WriteSetting(L"MOUSERIGHTlClick", ValueOf(L"Option11") == 1 ? L"0" : L"1"); });
    Try([&] { WriteSetting(L"MEIHUA", ValueOf(L"Check6") == 1 ? L"1" : L"0"); });
    Try([&] { WriteSetting(L"XUANKUAN", ValueOf(L"Check13") == 1 ? L"1" : L"0"); });
    Try([&] { WriteSetting(L"LIULANSHIJIAN", cat::SingleText(listings_->KnobDays())); });
    // The other windows are unloaded only after the settings are written.
    UnloadOtherWindows();
}

}  // namespace sorvane::app
