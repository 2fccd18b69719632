// The main window Form1 in-process on the null display: start-up with and
// without a settings file, the tab strip, shutdown writing the settings and
// the next start restoring them; and Sorvane.exe as a process.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/data/data.h"
#include "runtime/forms/controls.h"
#include "runtime/forms/picture.h"
#include "runtime/forms/services.h"
#include "runtime/forms/site_control.h"
#include "sorvane/app/form1.h"
#include "sorvane/app/servers.h"
#include "sorvane/catalogue/module_state.h"
#include "sorvane/controls/classes.h"
#include "sorvane/catalogue/settings.h"
#include "sorvane/catalogue/settings_rules.h"
#include "sorvane/catalogue/statements.h"
#include "tests/runtime/data/unusable_catalogues.h"
#include "tests/support/fake_services.h"
#include "tests/support/test_paths.h"

namespace {

namespace cat = sorvane::catalogue;
using rt::forms::Variant;
using sorvane::app::Form1;

// Builds a folder name under the temp path from the process id and a counter, then tries to create
// it. A name that already exists is skipped and the next number is tried. Any other outcome
// returns the path, whether or not it was created.
std::wstring NewTempFolder() {
    // Shared by every call in the process, so two folders made in one test get different names,
    // for example sv_form1_<pid>_1 and sv_form1_<pid>_2.
    static int counter = 0;
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    // A folder no one made before: process ids come again, and a folder an
    // earlier process left behind would hold its catalogue.
    for (;;) {
        std::wstring path = std::wstring(base) + L"sv_form1_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                            std::to_wstring(++counter);
        // GetLastError is read only when CreateDirectoryW failed, so ERROR_ALREADY_EXISTS here
        // means this exact name is taken and the loop moves on to the next counter value.
        if (CreateDirectoryW(path.c_str(), nullptr) || GetLastError() != ERROR_ALREADY_EXISTS) return path;
    }
}

// Deletes the folder depth-first: the files and subfolders found by the wildcard search go first,
// then the folder itself. Return values are not checked, so a file that cannot be deleted leaves
// the folder in place without any report.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &d);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = d.cFileName;
            // The search also returns the folder's own "." and ".." entries; recursing into them
            // would climb out of the tree being removed.
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(path);
            else DeleteFileW(path.c_str());
        } while (FindNextFileW(h, &d));
        FindClose(h);
    }
    // RemoveDirectoryW removes only an empty folder, which is why the contents are deleted above
    // first.
    RemoveDirectoryW(folder.c_str());
}

// The settings file's lines as the program wrote them (ANSI code page).
std::vector<std::wstring> FileLines(const std::wstring& path) {
    // Reads the whole file as raw bytes; a missing file gives an empty string and so an empty list
    // of lines.
    std::ifstream in(path.c_str(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One wide character per byte is enough room, since the conversion yields no more UTF-16 units
    // than input bytes. The string is then cut to the count actually converted, which is 0 if the
    // conversion fails.
    std::wstring text(bytes.size(), L'\0');
    text.resize(MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                                    static_cast<int>(text.size())));
    std::vector<std::wstring> lines;
    size_t start = 0;
    // Splits on '\n', trims a trailing '\r' and drops empty lines. For example
    // "[mydata]\r\nID=41\r\n" gives {"[mydata]", "ID=41"}, so the comparisons against the written
    // file ignore blank lines.
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// A catalogue with entries of the given picture paths and saved folders.
void WriteCatalogue(const std::wstring& file, const std::vector<std::wstring>& pictures,
                    const std::vector<std::wstring>& savedFolders = {}) {
    // The helper fills table mytable first, then mylikepath, each through its own Refresh. A
    // failed ASSERT returns from this void helper at once, so later rows are not written.
    rt::data::Data data;
    data.SetDatabaseName(file);
    data.SetRecordSource(L"select * from mytable");
    ASSERT_TRUE(data.Refresh());
    auto rs = data.Recordset();
    // IDs are written as the strings "1", "2", ... in the order the pictures are given.
    int id = 0;
    for (const std::wstring& picture : pictures) {
        ASSERT_TRUE(rs->AddNew());
        rs->Fields(L"ID").SetValue(rt::data::Value(std::to_wstring(++id)));
        rs->Fields(L"模型图片路径").SetValue(rt::data::Value(picture));
        ASSERT_TRUE(rs->Update());
    }
    // The first recordset is closed before the record source is switched to the saved-folders
    // table.
    rs->Close();
    data.SetRecordSource(L"select * from mylikepath");
    ASSERT_TRUE(data.Refresh());
    rs = data.Recordset();
    for (const std::wstring& folder : savedFolders) {
        ASSERT_TRUE(rs->AddNew());
        rs->Fields(L"path").SetValue(rt::data::Value(folder));
        ASSERT_TRUE(rs->Update());
    }
    rs->Close();
}

// One window per test, each in its own temp folder: Start builds Form1 on folder_, and the helpers
// read its controls, the settings file in folder_ and the shared catalogue state. The folders are
// removed in TearDown.
class Form1Test : public ::testing::Test {
protected:
    // The control registration and servers are created once for the whole suite, before any Form1
    // is built, and kept for every test.
    static void SetUpTestSuite() {
        own_ = new sorvane::ControlRegistration();
        servers_ = new sorvane::app::ControlServers(svtest::ExeDir());
    }
    // Deleted in the reverse of the order they were made, then nulled.
    static void TearDownTestSuite() {
        delete servers_;
        delete own_;
        servers_ = nullptr;
        own_ = nullptr;
    }

    // Turned off before each test, since tests unload Form1 and load it again within one run.
    void SetUp() override {
        rt::forms::SetQuitWhenNoFormLeft(false);
        folder_ = NewTempFolder();
        // cat::State() is process-wide, so it is reset here; otherwise one test's ids, lists or
        // flags would carry into the next.
        cat::State() = cat::ModuleState{};
    }
    // The window is unloaded and released first. Messages still queued for it are then dispatched
    // before the current folder and every folder set aside by UseNewFolder are removed.
    void TearDown() override {
        if (form_ && form_->IsLoaded()) form_->Unload();
        form_.reset();
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        RemoveTree(folder_);
        for (const std::wstring& f : used_) RemoveTree(f);
    }
    // The old folder is kept in used_ for TearDown, and later settings go to a file in a folder no
    // start has used yet.
    void UseNewFolder() {
        if (form_ && form_->IsLoaded()) form_->Unload();
        used_.push_back(folder_);
        folder_ = NewTempFolder();
    }

    // The settings file lives in the same folder Form1 is given, which is also where the catalogue
    // mydata.mdb is looked for.
    std::wstring SettingsFile() const { return folder_ + L"\\" + cat::kSettingsFileName; }
    void Set(const wchar_t* key, const std::wstring& value) {
        cat::WriteIniKey(SettingsFile(), cat::kSettingsSection, key, value);
    }
    std::wstring Get(const wchar_t* key) const { return cat::ReadIniKey(SettingsFile(), cat::kSettingsSection, key); }

    // Each start unloads any earlier window and resets the module state, so the new Form1 reads
    // only what is in folder_. A failed Load is recorded but the form is still returned.
    Form1& Start() {
        if (form_ && form_->IsLoaded()) form_->Unload();
        cat::State() = cat::ModuleState{};
        // A port the system picks: the test must not hold the LAN port.
        form_ = std::make_unique<Form1>(sorvane::app::Form1Options{folder_, L"", 0});
        EXPECT_TRUE(form_->Load());
        return *form_;
    }
    // Closing as the user does: the shutdown runs from QueryUnload.
    void Close() { ASSERT_TRUE(form_->Unload(rt::forms::kFromControlMenu)); }

    // Skips when a control library of the window is not built yet.
    bool Has(const wchar_t* name, int index = -1) const { return form_->Find(name, index) != nullptr; }

    // Returns -1 when the property is missing or not a number, so a broken control cannot pass for
    // an unticked 0.
    int ValueOf(const wchar_t* name) {
        auto v = (*form_)(name).GetProperty(L"Value");
        return v ? v->ToInt32().value_or(-1) : -1;
    }
    void SetValue(const wchar_t* name, int v) { (*form_)(name).SetProperty(L"Value", Variant(v)); }
    // Reads the list through the control's own object: ListCount, then List(i) for each index. A
    // missing count gives no items, and an unreadable item shows as "?".
    std::vector<std::wstring> Items(const wchar_t* name) {
        auto& obj = form_->Ctl<rt::forms::ComControl>(name).Object();
        std::vector<std::wstring> items;
        const int n = obj.Get(L"ListCount").value_or(Variant(0)).ToInt32().value_or(0);
        for (short i = 0; i < n; ++i) items.push_back(obj.Get(L"List", {Variant(i)}).value_or(Variant(L"?")).ToString());
        return items;
    }
    // Left edge of the slider knob. The tests expect 568 + 97 × days / 30, so 0 days puts it at
    // the track's left edge and 30 days at 665.
    double KnobLeft() { return (*form_)(L"aicAlphaImage2").Left(); }

    static sorvane::ControlRegistration* own_;
    static sorvane::app::ControlServers* servers_;
    // The current test folder; UseNewFolder replaces it during a test.
    std::wstring folder_;
    // Folders used earlier in this test, removed in TearDown.
    std::vector<std::wstring> used_;
    // Null until the first Start, which is why each user of it checks it first.
    std::unique_ptr<Form1> form_;
};

sorvane::ControlRegistration* Form1Test::own_ = nullptr;
sorvane::app::ControlServers* Form1Test::servers_ = nullptr;

TEST_F(Form1Test, DefinitionHoldsTheWindowAndItsRegions) {
    Form1& f = Start();
    // The caption is also what the process test looks for to find the program's main window.
    EXPECT_EQ(f.Caption(), L"Sorvane V1.0.0.4");
    const LONG style = GetWindowLongW(f.hWnd(), GWL_STYLE);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME) << "fixed single border";
    EXPECT_EQ(f.Scale(), rt::forms::ScaleMode::Pixels);

    // Places in the window's pixels at 15 twips to the pixel.
    struct Place {
        const wchar_t* name;
        int index;
        double left, top, width, height;
    } places[] = {
        {L"Picture1", -1, 240, 60, 752, 624},    {L"Frame12", -1, 1000, 8, 201, 697},
        {L"aicAlphaImage1", -1, 568, 40, 97, 25}, {L"aicAlphaImage2", -1, 568, 45, 17, 17},
        {L"List2", -1, 8, 48, 209, 602},
    };
    // Each region must exist at exactly its pixel place; SCOPED_TRACE names the control in any
    // failure.
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(Has(p.name, p.index));
        auto& c = f(p.name, p.index);
        EXPECT_DOUBLE_EQ(c.Left(), p.left);
        EXPECT_DOUBLE_EQ(c.Top(), p.top);
        EXPECT_DOUBLE_EQ(c.Width(), p.width);
        EXPECT_DOUBLE_EQ(c.Height(), p.height);
    }
    // Only the shortened list is shown; the full-path list stays loaded but hidden.
    EXPECT_FALSE(f(L"List1").Visible()) << "the full-path list is hidden";

    // The inside holds every region and, under the option row, the status bar.
    RECT client;
    GetClientRect(f.hWnd(), &client);
    // 730 = the status bar's top 705 + its height 25, so the bar fills the client area's last row.
    EXPECT_EQ(client.bottom, 730);
    auto& bar = f(L"StatusBar1");
    EXPECT_DOUBLE_EQ(bar.Height(), 25);
    EXPECT_DOUBLE_EQ(bar.Top(), 705);
    // The labels may run up to 2 pixels past the bar's top and still count as shown.
    EXPECT_LE(f(L"Label16").Top() + f(L"Label16").Height(), bar.Top() + 2) << "the option row's labels show";
    EXPECT_LE(f(L"Frame12").Top() + f(L"Frame12").Height(), bar.Top());
    // The four panels that ChooseTab switches between.
    EXPECT_EQ(f.Array(L"PicProps").size(), 4u);
}

TEST_F(Form1Test, StartsWithoutSettingsFileOnTheDefaults) {
    Form1& f = Start();
    const cat::ModuleState& s = cat::State();
    // With no settings file, every number read at start-up is 0 and SHOWMODE is off.
    EXPECT_EQ(s.NextId, 0);
    EXPECT_EQ(s.RecentDays, 0);
    EXPECT_FALSE(s.ShowMode);
    EXPECT_EQ(s.ResultList.Count(), 0);
    // The send queue starts with one empty string, not empty.
    EXPECT_EQ(s.SendQueue, std::vector<std::wstring>{L""});
    // The catalogue is always mydata.mdb in the folder the window was given.
    EXPECT_EQ(f.Data1().DatabaseName(), folder_ + L"\\mydata.mdb");
    EXPECT_DOUBLE_EQ(KnobLeft(), 568) << "knob at the track's left edge";

    // All four panels at [8, 40], panel 0 alone visible.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(f(L"PicProps", i).Left(), 8);
        EXPECT_DOUBLE_EQ(f(L"PicProps", i).Top(), 40);
        EXPECT_EQ(f(L"PicProps", i).Visible(), i == 0);
    }

    // Everything after this needs the controls from that library, so the test stops here if they
    // are absent.
    if (!Has(L"Combo8")) GTEST_SKIP() << "Kaldrien.ocx not built";
    for (const wchar_t* list : {L"Combo8", L"Text15", L"Qd_ComboBox_Text2", L"Qd_ComboBox_Text4", L"Qd_ComboBox_Text3",
                                L"Qd_ComboBox_Text5", L"Qd_ComboBox_Text1", L"Combo1", L"Combo9", L"Text14"})
        EXPECT_TRUE(Items(list).empty()) << list;
    // With no settings file, each of these boxes is left without text.
    for (const wchar_t* box : {L"Combo8", L"Combo9", L"Combo1", L"Text1", L"Text2", L"Text5", L"Text12", L"Text21",
                               L"Text24", L"Text25"})
        EXPECT_EQ((*form_)(box).GetProperty(L"Text").value_or(Variant(L"?")).ToString(), L"") << box << " shows no text";
    // These two lists are fixed and do not come from the settings, so they are filled even without
    // a file.
    EXPECT_EQ(Items(L"Text16"), (std::vector<std::wstring>{L"简单", L"复杂", L"很复杂"}));
    EXPECT_EQ(Items(L"Text17"), (std::vector<std::wstring>{L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8",
                                                            L"9", L"10"}));

    // Option and check values are read only if that library's buttons exist.
    if (!Has(L"Option9")) GTEST_SKIP() << "Tessavo.ocx's option buttons not built";
    // The defaults are Option15, Option9 and Option11, each paired with an unset partner; the
    // check boxes start clear.
    EXPECT_EQ(ValueOf(L"Option15"), 1);
    EXPECT_EQ(ValueOf(L"Option16"), 0);
    EXPECT_EQ(ValueOf(L"Option9"), 1);
    EXPECT_EQ(ValueOf(L"Option10"), 0);
    EXPECT_EQ(ValueOf(L"Option11"), 1);
    EXPECT_EQ(ValueOf(L"Option12"), 0);
    EXPECT_EQ(ValueOf(L"Check6"), 0);
    EXPECT_EQ(ValueOf(L"Check13"), 0);
}

TEST_F(Form1Test, SettingsAreReadAtStartUp) {
    // The cases record how start-up turns text into numbers. 45 days is capped at 30 (knob at
    // 665), and -3 becomes 0. 12.5 gives 12 and 13.5 gives 14: halves go to the even neighbour. A
    // number past the integer range gives 0, not the cap. "12 34" reads as 1234 and "abc" as 0.
    // Any non-zero SHOWMODE, -1 included, turns on the two-by-two mode, while an empty or
    // non-numeric value leaves it off.
    struct Case {
        const wchar_t* key;
        const wchar_t* value;
        int nextId, recentDays;
        bool twoByTwo;
        double knobLeft;  // 568 + 97 x days / 30, in single precision
    } cases[] = {
        {L"LIULANSHIJIAN", L"45", 0, 30, false, 665},
        {L"LIULANSHIJIAN", L"-3", 0, 0, false, 568},
        {L"LIULANSHIJIAN", L"12.5", 0, 12, false, 606.8f},
        {L"LIULANSHIJIAN", L"13.5", 0, 14, false, static_cast<float>(568 + 97 * (14 / 30.0))},
        {L"LIULANSHIJIAN", L"99999999999", 0, 0, false, 568},
        {L"ID", L"12 34", 1234, 0, false, 568},
        {L"ID", L"7.5", 8, 0, false, 568},
        {L"ID", L"abc", 0, 0, false, 568},
        {L"ID", L"99999999999", 0, 0, false, 568},
        {L"SHOWMODE", L"2", 0, 0, true, 568},
        {L"SHOWMODE", L"-1", 0, 0, true, 568},
        {L"SHOWMODE", L"0", 0, 0, false, 568},
        {L"SHOWMODE", L"", 0, 0, false, 568},
        {L"SHOWMODE", L"abc", 0, 0, false, 568},
    };
    // Each case gets a file holding that one key, so every other value stays at its default.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.key) + L"=" + c.value);
        UseNewFolder();  // a fresh file: the system caches profile files by name
        Set(c.key, c.value);
        Start();
        const cat::ModuleState& s = cat::State();
        EXPECT_EQ(s.NextId, c.nextId);
        EXPECT_EQ(s.RecentDays, c.recentDays);
        EXPECT_EQ(s.ShowMode, c.twoByTwo);
        EXPECT_DOUBLE_EQ(KnobLeft(), c.knobLeft);
        // The two options mirror SHOWMODE: Option16 is set for two-by-two, and Option15 otherwise.
        if (Has(L"Option15")) {
            EXPECT_EQ(ValueOf(L"Option16"), c.twoByTwo ? 1 : 0);
            EXPECT_EQ(ValueOf(L"Option15"), c.twoByTwo ? 0 : 1);
        }
    }
}

TEST_F(Form1Test, TwoWaySettingsAndPresetListsAreReadAtStartUp) {
    // Two-way settings: shutdown writes these back. The lists are made by splitting on '#', which
    // keeps empty pieces: "欧式#美式#" gives three items, the last empty, and "#家具##" gives four.
    Set(L"MEIHUA", L"-1");
    Set(L"XUANKUAN", L"0.0");
    Set(L"MOUSEDblClick", L"0.5");
    Set(L"MOUSERIGHTlClick", L"  0  ");
    Set(L"FENGE", L"欧式#美式#");
    // An empty value gives no items at all, not one empty item, as the empty lists checked below
    // show.
    Set(L"YANGSHI", L"");
    Set(L"LEIXING", L"#家具##");
    Start();
    if (!Has(L"Combo8")) GTEST_SKIP() << "Kaldrien.ocx not built";
    const std::vector<std::wstring> styles{L"欧式", L"美式", L""};
    // One style list fills all four of these boxes alike.
    for (const wchar_t* list : {L"Combo8", L"Text15", L"Qd_ComboBox_Text2", L"Qd_ComboBox_Text4"})
        EXPECT_EQ(Items(list), styles) << list;
    EXPECT_TRUE(Items(L"Qd_ComboBox_Text3").empty());
    EXPECT_TRUE(Items(L"Qd_ComboBox_Text5").empty());
    const std::vector<std::wstring> types{L"", L"家具", L"", L""};
    EXPECT_EQ(Items(L"Combo9"), types);
    EXPECT_EQ(Items(L"Text14"), types);

    if (!Has(L"Check6")) GTEST_SKIP() << "Tessavo.ocx's check boxes not built";
    // MEIHUA -1 ticks Check6, since any non-zero value counts; XUANKUAN "0.0" reads as zero and
    // leaves Check13 clear.
    EXPECT_EQ(ValueOf(L"Check6"), 1);
    EXPECT_EQ(ValueOf(L"Check13"), 0);
    EXPECT_EQ(ValueOf(L"Option10"), 1) << "0.5 is not 0: 打开模型";
    EXPECT_EQ(ValueOf(L"Option9"), 0);
    EXPECT_EQ(ValueOf(L"Option11"), 1) << "blanks around 0: 自制浏览";
}

TEST_F(Form1Test, TabStripShowsOnePanelAndRaisesItsButton) {
    Form1& f = Start();
    // The second round clicks the already chosen tab and expects the same state as the first.
    for (int round = 0; round < 2; ++round) {  // a second click on the same tab changes nothing
        f.ChooseTab(2);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(f(L"PicProps", i).Visible(), i == 2);
            if (!Has(L"cmdProperties", i)) continue;
            auto& b = f(L"cmdProperties", i);
            // The chosen button moves up 3 and grows by 3 (top 7, height 39), so its bottom stays
            // at 46, the same as the others (10 + 36).
            EXPECT_DOUBLE_EQ(b.Top(), i == 2 ? 7 : 10);
            EXPECT_DOUBLE_EQ(b.Height(), i == 2 ? 39 : 36);
            auto font = b.GetProperty(L"Font");
            ASSERT_TRUE(font && font->ToDispatch());
            // Bold is read through the Font object's own dispatch, so this checks the font the
            // control really uses.
            EXPECT_EQ(rt::forms::Dispatch(font->ToDispatch()).Get(L"Bold").value_or(Variant(false)).ToBool(), i == 2);
        }
    }
    f.ChooseTab(0);
    EXPECT_TRUE(f(L"PicProps", 0).Visible());
    EXPECT_FALSE(f(L"PicProps", 2).Visible());
}

// The maintenance's handlers answer the window's own controls: a flag
// button stores the flag of the entry in the ID box and ticks its box.
TEST_F(Form1Test, FlagButtonActsOnTheEntryInTheInfoPanel) {
    // Skips unless the button, the ID box and the second flag box all exist.
    Form1& f = Start();
    if (!Has(L"zelbutton8") || !Has(L"Text12") || !Has(L"Check21", 1)) GTEST_SKIP() << "control libraries";
    // A second connection on the catalogue the window opened, used to add the entry and to read
    // back what the button stored.
    rt::data::Data data;
    data.SetDatabaseName(folder_ + L"\\mydata.mdb");
    data.SetRecordSource(cat::SelectAll(L"mytable"));
    ASSERT_TRUE(data.Refresh());
    auto rs = data.Recordset();
    // The steps are chained with &&, so the first one that fails ends the chain and fails the
    // assertion.
    ASSERT_TRUE(rs->AddNew() && rs->Fields(L"ID").SetValue(L"7") && rs->Fields(L"收藏标记").SetValue(0) && rs->Update());
    rs->Close();

    f(L"Text12").SetProperty(L"Text", Variant(std::wstring(L"7")));
    std::vector<Variant> none;
    // The click is delivered through the form's event path with no arguments, as a real click
    // would be.
    ASSERT_TRUE(f.Deliver(L"zelbutton8", -1, L"Click", none));
    data.SetRecordSource(cat::SelectEntryById(L"7"));
    ASSERT_TRUE(data.Refresh());
    std::wstring flag;
    // Read back through a fresh query by id, so the value checked is the stored one, not the
    // window's copy.
    data.Recordset()->Fields(L"收藏标记").Text(flag);
    EXPECT_EQ(flag, L"1");
    EXPECT_EQ(f(L"Check21", 1).GetProperty(L"Value")->ToInt32(), 1);
}

TEST_F(Form1Test, ShutdownWritesExactlyItsKeysAndTheNextStartRestoresThem) {
    Start();
    // Set directly in the shared state, so shutdown writes 17 even though no entry was added.
    cat::State().NextId = 17;
    // Without these controls, shutdown writes 0 for each of the four option keys.
    const bool withOptions = Has(L"Option10") && Has(L"Check6");
    if (withOptions) {
        SetValue(L"Option10", 1);  // 打开模型
        SetValue(L"Option12", 1);  // 系统默认
        SetValue(L"Check6", 1);
        SetValue(L"Check13", 1);
    }
    // 40 pixels right of the track's left edge on its 97: 12.37 days.
    auto& track = (*form_)(L"aicAlphaImage1");
    (*form_)(L"aicAlphaImage2").SetLeft(track.Left() + 40);
    // Days written are 40 × 30 / 97 = 12.37113..., shown to five decimals in the expected file.
    Close();

    // Shutdown writes each of the four option keys as 1 when set and 0 when not.
    const std::wstring on = withOptions ? L"1" : L"0";
    EXPECT_EQ(FileLines(SettingsFile()),
              (std::vector<std::wstring>{L"[mydata]", L"ID=17", L"MOUSEDblClick=" + on, L"MOUSERIGHTlClick=" + on,
                                         L"MEIHUA=" + on, L"XUANKUAN=" + on, L"LIULANSHIJIAN=12.37113"}));

    // Start-up rounds 12.37113 to 12 days and places the knob for 12: 568 + 97 × 12 / 30 = 606.8.
    Start();
    EXPECT_EQ(cat::State().NextId, 17);
    EXPECT_EQ(cat::State().RecentDays, 12);
    if (withOptions) {
        EXPECT_EQ(ValueOf(L"Option10"), 1);
        EXPECT_EQ(ValueOf(L"Option12"), 1);
        EXPECT_EQ(ValueOf(L"Check6"), 1);
        EXPECT_EQ(ValueOf(L"Check13"), 1);
    }
    // Untouched, the knob placed for 12 days is saved as 12; ID is written
    // again although no entry was added.
    EXPECT_DOUBLE_EQ(KnobLeft(), 606.8f);
    Close();
    // The knob's offset 38.8 gives 38.8 × 30 / 97 = 12 exactly, so the whole number is written
    // this time.
    EXPECT_EQ(Get(L"LIULANSHIJIAN"), L"12");
    EXPECT_EQ(Get(L"ID"), L"17");
}

TEST_F(Form1Test, DataSyncButtonShowsTheSyncWindowAndShutdownUnloadsIt) {
    Form1& f = Start();
    // Looks the sync window up by name among the loaded forms each time, since it is not a control
    // of Form1.
    auto syncWindow = [] {
        for (rt::forms::Form* form : rt::forms::Form::Loaded())
            if (form->Name() == L"Form4") return form;
        return static_cast<rt::forms::Form*>(nullptr);
    };
    EXPECT_EQ(syncWindow(), nullptr) << "not loaded at start-up";
    HWND button = f(L"Command11").hWnd();
    ASSERT_NE(button, nullptr);
    // Real button-down and button-up messages go to the button's window, so the click takes the
    // same path a mouse click does.
    SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    rt::forms::Form* shown = syncWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->Visible());
    // A plain Unload, not the control-menu one, still unloads the sync window with the main one.
    EXPECT_TRUE(f.Unload());
    EXPECT_EQ(syncWindow(), nullptr);
}

// The window's list buttons and saved folders run through its listings on
// the catalogue beside the program.
TEST_F(Form1Test, ListingsWorkOnTheCatalogueBesideTheProgram) {
    // Three entries, two of them under D:\pics, plus two saved folders.
    WriteCatalogue(folder_ + L"\\mydata.mdb", {L"D:\\pics\\a.jpg", L"D:\\pics\\b.jpg", L"E:\\c.jpg"},
                   {L"D:\\pics", L"D:\\模型库\\欧式家具\\客厅沙发"});
    Form1& f = Start();
    auto& shown = f.Ctl<rt::forms::ListBox>(L"List2");
    auto& full = f.Ctl<rt::forms::ListBox>(L"List1");
    // Start-up reads the saved folders from the catalogue into both lists.
    ASSERT_EQ(full.ListCount(), 2) << "start-up fills the saved folders";
    EXPECT_EQ(full.List(1), L"D:\\模型库\\欧式家具\\客厅沙发");
    EXPECT_EQ(shown.List(0), L"D:\\pics");
    // The short folder shows whole. The long one shows with its leading "D:\" replaced by "...",
    // while the full list keeps the whole path.
    EXPECT_EQ(shown.List(1), L"...模型库\\欧式家具\\客厅沙发");

    f(L"zelbutton3").Raise(L"Click");  // 全部显示
    // Show-all lists every entry in the catalogue.
    EXPECT_EQ(cat::State().ResultList.Count(), 3);
    shown.SetListIndex(0);
    // Double-clicking D:\pics lists a.jpg and b.jpg but not E:\c.jpg.
    f(L"List2").Raise(L"DblClick");
    EXPECT_EQ(cat::State().ResultList.Count(), 2) << "the folder's entries only";
}

// The loaded window of that name, or null.
rt::forms::Form* LoadedForm(const std::wstring& name) {
    for (rt::forms::Form* form : rt::forms::Form::Loaded())
        if (form->Name() == name) return form;
    return nullptr;
}

TEST_F(Form1Test, GridRightClickOpensTheViewerWhichShutdownUnloads) {
    Form1& f = Start();
    cat::ResultList& list = cat::State().ResultList;
    // One entry whose picture file does not exist, so loading the picture fails.
    list.SetSlot(list.Append(), cat::kSlotPicture, folder_ + L"\\none.jpg");
    const HWND grid = f(L"Picture1").hWnd();
    // The move comes first, so the window knows the cell under the pointer before the right-button
    // release at the same point.
    SendMessageW(grid, WM_MOUSEMOVE, 0, MAKELPARAM(10, 50));
    SendMessageW(grid, WM_RBUTTONUP, 0, MAKELPARAM(10, 50));
    // The first cell gives index 1: the selection here counts from 1.
    EXPECT_EQ(cat::State().SelectedIndex, 1);
    rt::forms::Form* viewer = LoadedForm(L"Form3");
    ASSERT_NE(viewer, nullptr);
    // The caption comes once the picture was tried off the window thread.
    const std::wstring failed = L"现实图片出错  none.jpg    提示：按下Ctrl键可建立子窗体";
    // Up to 2000 rounds of a wait of at most 10 ms and DoEvents, about 20 seconds in all, for the
    // background load to report back through the message queue.
    for (int i = 0; i < 2000 && viewer->Caption() != failed; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        rt::forms::DoEvents();
    }
    EXPECT_EQ(viewer->Caption(), failed);
    // Closing the main window also unloads the viewer.
    Close();
    EXPECT_EQ(LoadedForm(L"Form3"), nullptr);
}

TEST_F(Form1Test, ShutdownKeepsKeysItDoesNotWrite) {
    Set(L"SHOWMODE", L"1");
    Set(L"FENGE", L"欧式#美式");
    Start();
    // Neither key is among those shutdown writes, so both must survive the rewrite.
    Close();
    EXPECT_EQ(Get(L"SHOWMODE"), L"1");
    EXPECT_EQ(Get(L"FENGE"), L"欧式#美式");
    EXPECT_EQ(FileLines(SettingsFile()).front(), L"[mydata]");
    // SHOWMODE was written first, and it keeps the first line after the section header.
    EXPECT_EQ(FileLines(SettingsFile())[1], L"SHOWMODE=1") << "earlier keys keep their place";
}

// A catalogue beside the program that it cannot use: start-up names the
// problem once, listings stay empty, an import names it again, and after
// closing the file holds every byte it held, with nothing beside it but the
// log of earlier writes it came with, as it was.
TEST_F(Form1Test, UnusableCatalogueIsNamedAndLeftAsItIs) {
    // The fake services record every message box instead of showing it; the scoped object puts
    // them in place for this test only.
    testsupport::FakeServices services;
    rt::forms::ScopedServices scoped(services);
    // A second folder, not folder_, so the pictures to import survive each UseNewFolder; it is
    // added to used_ for removal.
    const std::wstring scratch = NewTempFolder();
    used_.push_back(scratch);
    CreateDirectoryW((scratch + L"\\pics").c_str(), nullptr);
    for (const wchar_t* name : {L"a.jpg", L"b.gif"}) svtest::WriteBytes(scratch + L"\\pics\\" + name, "x");
    const auto unusable = svtest::UnusableCatalogues(scratch);
    const wchar_t* named[] = {L"文件不是数据库", L"数据库文件已损坏", L"数据库缺少字段：名称", L"数据库文件已损坏",
                              L"数据库文件已损坏", L"数据库文件已损坏"};
    // The expected messages must line up one to one with the unusable cases.
    ASSERT_EQ(unusable.size(), std::size(named));
    for (size_t i = 0; i < unusable.size(); ++i) {
        SCOPED_TRACE(unusable[i].what);
        // Each case starts in a fresh folder with its own unusable catalogue beside the program.
        UseNewFolder();
        const std::wstring file = folder_ + L"\\mydata.mdb";
        svtest::Lay(file, unusable[i]);
        // Cleared before start-up, so the messages checked are this case's only.
        services.shown.clear();
        Form1& f = Start();
        // Show-all and search both run on the broken catalogue; neither may add a message or fill
        // the result list.
        f(L"zelbutton3").Raise(L"Click");  // 全部显示
        f(L"Command1").Raise(L"Click");    // 搜索
        EXPECT_EQ(cat::State().ResultList.Count(), 0);
        f.SetControlText(L"Text6", scratch + L"\\pics");
        // An import of the scratch pictures, which must fail with the same problem named again.
        f(L"Command8", 0).Raise(L"Click");
        Close();
        // The window is released before the files are compared.
        form_.reset();
        std::vector<std::wstring> texts;
        for (const auto& m : services.shown) texts.push_back(m.text);
        // Exactly two messages: the problem named at start-up, and the import failure naming it
        // again with 0 entries imported.
        EXPECT_EQ(texts, (std::vector<std::wstring>{named[i], std::wstring(L"模型数据导入失败：") + named[i] +
                                                                  L"\n已导入 0 条数据。"}));
        EXPECT_TRUE(svtest::HoldsBytes(file, unusable[i].bytes));
        EXPECT_TRUE(svtest::HoldsBytes(file + L"-wal", unusable[i].log));
        // The log file must exist after closing exactly when the case came with one.
        EXPECT_EQ(GetFileAttributesW((file + L"-wal").c_str()) != INVALID_FILE_ATTRIBUTES, !unusable[i].log.empty());
        // Neither of these side files may be left beside the catalogue.
        for (const wchar_t* beside : {L"-shm", L"-journal"})
            EXPECT_EQ(GetFileAttributesW((file + beside).c_str()), INVALID_FILE_ATTRIBUTES) << rt::data::Utf8(beside);
    }
}

// ---------------------------------------------------------------- files

// The pictures the build draws beside the program: the grid's background
// and hover frames, the slider's track and knob, at the sizes the window
// places them, with see-through corners where they lie over other pictures.
TEST(ProgramFiles, PicturesAndGuideLieBesideTheProgram) {
    // Each expected picture: its number, size in pixels and whether its first corner pixel is
    // fully transparent.
    struct Case {
        int n;
        LONG width, height;
        bool clearCorner;
    } cases[] = {{1, 752, 624, false}, {2, 240, 200, true}, {3, 370, 300, true},
                 {4, 97, 25, true},    {5, 17, 17, true},   {6, 17, 17, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        SIZE size{};
        HBITMAP bitmap =
            rt::forms::LoadAlphaBitmap(svtest::ExeDir() + L"\\Img\\IMG" + std::to_wstring(c.n) + L".png", &size);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(size.cx, c.width);
        EXPECT_EQ(size.cy, c.height);
        DIBSECTION dib{};
        ASSERT_EQ(GetObjectW(bitmap, sizeof(dib), &dib), static_cast<int>(sizeof(dib)));
        const auto* bits = static_cast<const std::uint8_t*>(dib.dsBm.bmBits);
        // Byte 3 is the first pixel's alpha in the 32-bit pixel data; only picture 1 is opaque
        // there.
        const std::uint8_t cornerAlpha = bits[3];  // a corner row, whichever way up
        EXPECT_EQ(cornerAlpha, c.clearCorner ? 0 : 255);
        DeleteObject(bitmap);
    }
    // A zip package starts with the bytes "PK".
    std::ifstream guide((svtest::ExeDir() + L"\\Sorvane使用说明.docx").c_str(), std::ios::binary);
    char magic[2] = {};
    guide.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "PK") << "the user guide is a zip package";
}

// The demo library that scripts/run makes (the ctest fixture demo_library):
// every entry points at files that exist, as Wine sees them, and the flags
// and dates give each list button something to list.
TEST(DemoLibrary, EntriesPointAtItsFiles) {
    // The demo library sits one folder above the program; without it the test is skipped, not
    // failed.
    const std::wstring folder = svtest::ExeDir() + L"\\..\\demo-library";
    if (GetFileAttributesW((folder + L"\\mydata.mdb").c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no demo library: run through ctest (fixture demo_library)";
    rt::data::Data data;
    data.SetDatabaseName(folder + L"\\mydata.mdb");
    data.SetRecordSource(L"select * from mytable");
    ASSERT_TRUE(data.Refresh());
    auto rs = data.Recordset();
    int entries = 0, materials = 0, favourites = 0, used = 0;
    // Each entry's picture must be an existing file and its place an existing path.
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        ++entries;
        std::wstring picture, place, named, lastUsed;
        rs->Fields(L"模型图片路径").Text(picture);
        rs->Fields(L"模型所在文件夹").Text(place);
        rs->Fields(L"模型指定标记").Text(named);
        rs->Fields(L"最后使用日期").Text(lastUsed);
        SCOPED_TRACE(picture);
        const DWORD p = GetFileAttributesW(picture.c_str());
        const DWORD m = GetFileAttributesW(place.c_str());
        EXPECT_TRUE(p != INVALID_FILE_ATTRIBUTES && !(p & FILE_ATTRIBUTE_DIRECTORY));
        ASSERT_NE(m, INVALID_FILE_ATTRIBUTES) << place;
        std::wstring flag;
        // Text returns whether the field could be read, so an unreadable flag counts as 0.
        const bool material = rs->Fields(L"材质标记").Text(flag) && flag == L"1";
        materials += material;
        // The place is a file only for a named model or a material, and a folder otherwise.
        EXPECT_EQ(!(m & FILE_ATTRIBUTE_DIRECTORY), named == L"1" || material)
            << "a named model file or a material's own picture, else the model's folder";
        if (rs->Fields(L"收藏标记").Text(flag) && flag == L"1") ++favourites;
        if (!lastUsed.empty()) ++used;
    }
    // At least 30 entries, with some materials, some favourites and some with a last-used date, so
    // each list button has something to list.
    EXPECT_GE(entries, 30);
    EXPECT_GT(materials, 0);
    EXPECT_GT(favourites, 0);
    EXPECT_GT(used, 0);
    data.SetRecordSource(L"select * from mylikepath");
    ASSERT_TRUE(data.Refresh());
    EXPECT_FALSE(data.Recordset()->Eof()) << "saved folders";
}

// ---------------------------------------------------------------- process

struct Found {
    DWORD pid;
    HWND hwnd;
};

// Walks all top-level windows and stops at the first visible one of this process with the exact
// main caption. The match is handed back through the Found passed as LPARAM, and null means the
// window is not shown yet.
HWND MainWindowOf(DWORD pid) {
    Found f{pid, nullptr};
    EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
            auto* f = reinterpret_cast<Found*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(h, &owner);
            // Captions longer than 63 characters are cut off here; the one compared is shorter.
            wchar_t text[64] = {};
            GetWindowTextW(h, text, 64);
            if (owner == f->pid && std::wstring(text) == L"Sorvane V1.0.0.4" && IsWindowVisible(h)) {
                f->hwnd = h;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.hwnd;
}

// The port message of a start-up while another program holds the LAN port
// (another copy, or a test elsewhere on the machine): OK goes on.
void DismissMessageBoxes(DWORD pid) {
    // "#32770" is the dialog window class. Every dialog of the process gets a posted OK, which
    // lets a blocked start-up continue.
    EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
            DWORD owner = 0;
            GetWindowThreadProcessId(h, &owner);
            wchar_t cls[16] = {};
            GetClassNameW(h, cls, 16);
            if (owner == static_cast<DWORD>(lp) && std::wstring(cls) == L"#32770")
                PostMessageW(h, WM_COMMAND, IDOK, 0);
            return TRUE;
        },
        static_cast<LPARAM>(pid));
}

// The visible and the full-path list of saved folders: list boxes in the
// window that hold exactly `item`.
int ListsHolding(HWND parent, const std::wstring& item) {
    // Counts list boxes at any depth that hold exactly one item equal to the given text.
    struct Look {
        std::wstring item;
        int found;
    } look{item, 0};
    EnumChildWindows(
        parent,
        [](HWND h, LPARAM lp) -> BOOL {
            auto* look = reinterpret_cast<Look*>(lp);
            wchar_t cls[32] = {};
            GetClassNameW(h, cls, 32);
            // The class name is compared without regard to case; lists with any other count are
            // skipped.
            if (lstrcmpiW(cls, L"ListBox") != 0 || SendMessageW(h, LB_GETCOUNT, 0, 0) != 1) return TRUE;
            wchar_t text[MAX_PATH] = {};
            // The length is checked first, so the text is read only when it fits the buffer; a
            // longer item stays empty and does not match.
            if (SendMessageW(h, LB_GETTEXTLEN, 0, 0) < MAX_PATH) SendMessageW(h, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
            if (look->item == text) ++look->found;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&look));
    return look.found;
}

// EnumChildWindows visits nested children too, so this counts every descendant window; the comma
// expression counts and keeps going.
int CountDescendants(HWND parent) {
    int n = 0;
    EnumChildWindows(
        parent, [](HWND, LPARAM lp) -> BOOL { return ++*reinterpret_cast<int*>(lp), TRUE; },
        reinterpret_cast<LPARAM>(&n));
    return n;
}

TEST(Form1Process, StartsOnACatalogueShowsItsControlsAndWritesTheSettingsOnClose) {
    const std::wstring folder = NewTempFolder();
    // The program and both control libraries run from a fresh folder, so the settings file and
    // catalogue it finds are the ones made here.
    for (const wchar_t* file : {L"Sorvane.exe", L"Tessavo.ocx", L"Kaldrien.ocx"})
        ASSERT_TRUE(CopyFileW((svtest::ExeDir() + L"\\" + file).c_str(), (folder + L"\\" + file).c_str(), FALSE))
            << file;
    WriteCatalogue(folder + L"\\mydata.mdb", {L"D:\\pics\\a.jpg"}, {L"D:\\pics"});
    const std::wstring ini = folder + L"\\" + cat::kSettingsFileName;
    {
        std::ofstream out(ini.c_str(), std::ios::binary);
        // Two keys shutdown does not touch (SHOWMODE) and one it rewrites (ID).
        out << "[mydata]\r\nID=41\r\nSHOWMODE=1\r\n";
    }

    std::wstring cmd = L"\"" + folder + L"\\Sorvane.exe\"";
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    // Started with the new folder as its working folder.
    ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi));
    WaitForInputIdle(pi.hProcess, 60000);
    HWND main = nullptr;
    // Up to 600 rounds of at most 100 ms each, about a minute. Each round looks for the window,
    // dismisses any dialog, and ends early if the process exits.
    for (int i = 0; i < 600 && !main; ++i) {  // until the window is shown or the process ends
        main = MainWindowOf(pi.dwProcessId);
        if (!main) DismissMessageBoxes(pi.dwProcessId);
        if (!main && WaitForSingleObject(pi.hProcess, 100) == WAIT_OBJECT_0) break;
    }
    ASSERT_NE(main, nullptr) << "the main window is shown";
    EXPECT_GT(CountDescendants(main), 40) << "its controls exist";
    // Two lists: the shown and the hidden one both hold D:\pics unshortened.
    EXPECT_EQ(ListsHolding(main, L"D:\\pics"), 2) << "start-up read the saved folder from the catalogue";

    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    // 99 stands for no exit code read, so only a real 0 passes.
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);

    // Existing keys keep their place and the new ones follow, each written 0 with no options set
    // and no days chosen.
    EXPECT_EQ(FileLines(ini), (std::vector<std::wstring>{L"[mydata]", L"ID=41", L"SHOWMODE=1", L"MOUSEDblClick=0",
                                                         L"MOUSERIGHTlClick=0", L"MEIHUA=0", L"XUANKUAN=0",
                                                         L"LIULANSHIJIAN=0"}));
    RemoveTree(folder);
}

}  // namespace

namespace {

// An overload for wide literals; from here on, name lookups with a literal use it.
rt::forms::Form* LoadedForm(const wchar_t* name) {
    for (rt::forms::Form* f : rt::forms::Form::Loaded())
        if (f->Name() == name) return f;
    return nullptr;
}

}  // namespace

TEST_F(Form1Test, TheProgressWindowIsLoadedHiddenAndGoesAtShutdown) {
    Start();
    // The progress window is loaded at start-up even though nothing is in progress.
    rt::forms::Form* progress = LoadedForm(L"Form5");
    ASSERT_NE(progress, nullptr) << "prepared at start-up";
    EXPECT_FALSE(IsWindowVisible(progress->hWnd()));
    // It is a layered window.
    EXPECT_TRUE(GetWindowLongPtrW(progress->hWnd(), GWL_EXSTYLE) & WS_EX_LAYERED) << "keyed on pure red";
    Close();
    // Closing the main window unloads it too.
    EXPECT_EQ(LoadedForm(L"Form5"), nullptr);
}
