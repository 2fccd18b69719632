// The upkeep on a test form with just its controls, fake services and a
// catalogue file: unloading, reset and rewrite, the flag buttons, date boxes
// and preset pickers, and the info panel's modify and delete.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/forms/controls.h"
#include "runtime/forms/services.h"
#include "sorvane/catalogue/fill.h"
#include "sorvane/catalogue/settings.h"
#include "sorvane/maintenance/upkeep.h"
#include "tests/runtime/data/raw_catalogue.h"
#include "tests/runtime/data/unusable_catalogues.h"
#include "tests/sorvane/maintenance/catalogue_fixture.h"
#include "tests/sorvane/maintenance/maintenance_fixture.h"

using namespace sorvane::maintenance;
namespace cat = sorvane::catalogue;
namespace forms = rt::forms;
using Texts = std::vector<std::wstring>;

namespace {

class UpkeepForm : public forms::Form {
public:
    // The form is built from the UPKEEP resource definition, with just the upkeep controls.
    UpkeepForm() : Form(forms::DefinitionFromResource(L"UPKEEP")) {}
};

class UpkeepTest : public ::testing::Test {
public:
    void SetUp() override {
        forms::SetQuitWhenNoFormLeft(false);
        // Data1 points at the catalogue file that cat_ made and fills through its Add calls.
        data1_.SetDatabaseName(cat_.file());
        ASSERT_TRUE(form_.Load());
        form_.Show();
    }
    void TearDown() override { form_.Unload(); }

    void Click(const wchar_t* button) { form_.Ctl<forms::CommandButton>(button).Click(); }
    // Delivers the named event to the control with no arguments; index -1 addresses a control
    // outside a control array.
    void Raise(const wchar_t* control, const wchar_t* event) {
        std::vector<forms::Variant> args;
        form_.Deliver(control, -1, event, args);
    }
    // Set through the generic Text property, so the same helper serves text boxes and the preset
    // pickers alike.
    void Type(const wchar_t* box, const std::wstring& text) { form_(box).SetProperty(L"Text", forms::Variant(text)); }
    std::wstring TextIn(const wchar_t* box) const { return form_(box).GetProperty(L"Text")->ToString(); }
    // index picks the member of a checkbox control array such as Check21.
    void Tick(const wchar_t* box, int index, int value) { form_.Ctl<forms::CheckBox>(box, index).SetValue(value); }
    int ValueOf(const wchar_t* box, int index = -1) const { return form_.Ctl<forms::CheckBox>(box, index).Value(); }

    // The grid's listing: one record per entry, from its stored row.
    void List(const Texts& ids) {
        state_.ResultList.Empty();
        for (const std::wstring& id : ids) {
            rt::data::Data d;
            d.SetDatabaseName(cat_.file());
            d.SetRecordSource(cat::SelectEntryById(id));
            ASSERT_TRUE(d.Refresh());
            const int i = state_.ResultList.Append();
            cat::CopyRowToRecord(*d.Recordset(), state_.ResultList, i);
        }
    }
    std::wstring Slot(int i, int s) const { return state_.ResultList.SlotText(i, s); }

    svtest::CatalogueFile cat_;
    mtest::FakeServices services_;
    forms::ScopedServices scoped_{services_};
    rt::data::Data data1_;
    cat::ModuleState state_;
    mtest::FakeFolders folders_;
    UpkeepForm form_;
    // Declared last, so every object passed to it is built before it and outlives it.
    Upkeep upkeep_{form_, data1_, state_, cat_.folder().path(), &folders_};
};

// ---------------------------------------------------------------- unloading

TEST_F(UpkeepTest, UnloadingByPictureFolderSparesTheSiblingFolder) {
    // D:\pics2 starts with the same letters as D:\pics but is a different folder, so it must
    // survive unloading D:\pics.
    cat_.Add({{L"1", L"D:\\pics\\a.jpg", L"M:\\a"}, {L"2", L"D:\\pics\\s\\b.jpg", L"M:\\b"},
              {L"3", L"D:\\pics2\\c.jpg", L"M:\\c"}});
    services_.folder = L"D:\\pics";
    Click(L"Command9");
    EXPECT_EQ(services_.asked, (Texts{L"选择图片所在的文件夹"}));
    EXPECT_EQ(TextIn(L"Text8"), L"D:\\pics");
    // Two removed: a.jpg directly in the folder and b.jpg in its subfolder.
    EXPECT_EQ(services_.messages, (Texts{L"清空数据为2条"}));
    EXPECT_EQ(services_.titles, (Texts{kProgramTitle}));
    EXPECT_EQ(cat_.Ids(), (Texts{L"3"}));
}

TEST_F(UpkeepTest, UnloadingByModelFolderTakesTheFolderItselfAndWhatLiesBelow) {
    cat_.Add({{L"1", L"P:\\a.jpg", L"D:\\models\\chair"},  // a model folder
              {L"2", L"P:\\b.jpg", L"D:\\models\\chair\\b.max"},
              {L"3", L"D:\\models\\chair\\m.jpg", L"D:\\models\\chair\\m.jpg"},  // a material
              {L"4", L"P:\\c.jpg", L"D:\\models\\chair2"}});
    services_.folder = L"D:\\models\\chair";
    Click(L"Command10");
    EXPECT_EQ(services_.asked, (Texts{L"选择模型所在的文件夹"}));
    EXPECT_EQ(TextIn(L"Text9"), L"D:\\models\\chair");
    // Three removed: the folder itself, a path below it, and the entry whose picture and model
    // paths both lie below. chair2 only shares the prefix.
    EXPECT_EQ(services_.messages, (Texts{L"清空数据为3条"}));
    EXPECT_EQ(cat_.Ids(), (Texts{L"4"}));
}

TEST_F(UpkeepTest, UnloadingReportsNoneOrAFailureAndACancelDoesNothing) {
    cat_.Add({{L"1", L"D:\\pics\\a.jpg", L""}});
    // The fake's folder is still empty, which counts as a cancelled chooser: no message, and the
    // box stays empty.
    Click(L"Command9");  // cancelled
    EXPECT_TRUE(services_.messages.empty());
    EXPECT_EQ(TextIn(L"Text8"), L"");

    services_.folder = L"D:\\none";
    Click(L"Command9");
    services_.folder = L"D:\\pics";
    // Every delete on mytable now aborts, so the unloading fails and must leave entry 1 in place.
    ASSERT_TRUE(svtest::Raw(cat_.file()).Exec("CREATE TRIGGER refuse BEFORE DELETE ON mytable BEGIN SELECT RAISE(ABORT,'no'); END;"));
    Click(L"Command9");
    EXPECT_EQ(services_.messages, (Texts{L"清空数据为0条", L"数据卸载失败（数据库错误），数据库未作改动"}));
    EXPECT_EQ(cat_.Ids(), (Texts{L"1"}));
}

// ---------------------------------------------------------------- reset

TEST_F(UpkeepTest, ResetAsksFirstThenEmptiesTheCatalogueAndTheList) {
    cat_.Add({{L"1", L"D:\\a.jpg", L""}, {L"2", L"D:\\b.jpg", L""}});
    cat_.Save(L"D:\\pics\\");
    List({L"1", L"2"});
    // Set before the reset to show that reset leaves NextId unchanged.
    state_.NextId = 7;

    services_.answer = forms::MsgResult::No;
    Click(L"Command12");
    EXPECT_EQ(services_.messages, (Texts{L"你确定重置数据库吗？"}));
    EXPECT_EQ(cat_.Ids(), (Texts{L"1", L"2"}));
    EXPECT_EQ(state_.ResultList.Count(), 2);

    services_.answer = forms::MsgResult::Yes;
    Click(L"Command12");
    // The question is asked again on the second click before the reset goes ahead.
    EXPECT_EQ(services_.messages, (Texts{L"你确定重置数据库吗？", L"你确定重置数据库吗？", L"重置成功！"}));
    EXPECT_TRUE(cat_.Ids().empty());
    // Reset also clears the saved folders and then redraws their list once.
    EXPECT_TRUE(cat_.Column(L"mylikepath", L"path").empty());
    EXPECT_EQ(state_.ResultList.Count(), 0);
    EXPECT_EQ(folders_.calls, (Texts{L"show"}));
    EXPECT_EQ(state_.NextId, 7);
}

TEST_F(UpkeepTest, ClosingTheWindowDuringAResetEndsItWithTheCatalogueWhole) {
    cat_.Add({{L"1", L"D:\\a.jpg", L""}, {L"2", L"D:\\b.jpg", L""}, {L"3", L"D:\\c.jpg", L""}});
    // Entries 4 to 70 are added directly, so the reset has more rows to work through while the
    // window is closed.
    ASSERT_TRUE(svtest::Raw(cat_.file()).Exec("WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 70) "
                                              "INSERT INTO mytable (ID, 模型图片路径) SELECT i, 'D:\\' || i || '.jpg' FROM n"));
    List({L"1", L"2", L"3"});
    // While the loop runs: the other writers are disabled, a click on one
    // does nothing, and the user closes the window.
    bool sawLoop = false;
    mtest::DuringRun during;
    // Runs when the reset asks its question, so the posted check runs at the reset loop's first
    // pump.
    services_.onQuestion = [&] {
        during.Post([&] {
            sawLoop = form_.IsBusy();
            EXPECT_FALSE(form_(L"Command15").Enabled());
            EXPECT_FALSE(form_(L"zelbutton8").Enabled());
            Type(L"Text11", L"D:");
            Type(L"Text10", L"E:");
            // A click on the disabled rewrite button, which would move every D: path to E:; the
            // unchanged path of entry 1 below shows it did nothing.
            Click(L"Command15");
            return false;
        });
        // The close waits behind the check above: the pass that runs it
        // sees the close too.
        PostMessageW(form_.hWnd(), WM_CLOSE, 0, 0);
    };
    Click(L"Command12");
    EXPECT_TRUE(sawLoop);
    EXPECT_FALSE(form_.IsLoaded());
    EXPECT_EQ(services_.messages, (Texts{L"你确定重置数据库吗？"}));
    // All 70 entries remain: the reset ended by the close changed nothing.
    EXPECT_EQ(cat_.Ids().size(), 70u);
    EXPECT_EQ(cat_.FieldOf(L"1", L"模型图片路径"), L"D:\\a.jpg");
    EXPECT_EQ(state_.ResultList.Count(), 3);
}

// A page damaged after the catalogue was checked, in the peers' table that
// no batch reads: unloading, reset and rewrite check every page again
// first, write nothing and say why.
TEST_F(UpkeepTest, BatchesCheckEveryPageAgainAndWriteNothingIntoADamagedFile) {
    struct Case {
        const char* name;
        std::function<void()> run;
        Texts shown;
    } cases[] = {
        {"unloading",
         [&] {
             services_.folder = L"D:\\pics";
             Click(L"Command9");
         },
         {L"数据卸载失败（数据库文件已损坏），数据库未作改动"}},
        {"reset", [&] { Click(L"Command12"); }, {L"你确定重置数据库吗？", L"重置失败（数据库文件已损坏），数据库未作改动"}},
        {"rewrite",
         [&] {
             Type(L"Text11", L"D:\\pics");
             Type(L"Text10", L"E:\\pics");
             Click(L"Command15");
         },
         {L"路径修改失败（数据库文件已损坏），数据库未作改动"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh catalogue for each case, so a damage left by one case cannot affect the next.
        svtest::CatalogueFile other;
        other.Add({L"1", L"D:\\pics\\a.jpg", L"D:\\pics\\a"});
        other.Save(L"D:\\pics\\");
        data1_.SetDatabaseName(other.file());
        // Both connections open and checked: Data1, and the batches' own
        // through a rewrite that finds nothing.
        ASSERT_TRUE(data1_.Open());
        Type(L"Text11", L"X:\\none");
        Type(L"Text10", L"Y:\\none");
        Click(L"Command15");
        // Damages a page in table IP after both connections have checked the file, so only a check
        // made again can find it.
        ASSERT_TRUE(svtest::DamageAfterCheck(other.file(), "IP"));
        const std::string damaged = svtest::ReadBytes(other.file());
        services_.messages.clear();
        c.run();
        EXPECT_EQ(services_.messages, c.shown);
        EXPECT_EQ(svtest::ReadBytes(other.file()), damaged);
        EXPECT_EQ(svtest::ReadBytes(other.file() + L"-wal"), "") << "no page written to the log either";
        // Data1 lets go of the damaged file before `other` is destroyed at the end of this pass.
        data1_.SetDatabaseName(L"");
    }
}

// ---------------------------------------------------------------- rewrite

TEST_F(UpkeepTest, RewriteMovesTheFolderAndReports) {
    cat_.Add({{L"1", L"D:\\models\\a.jpg", L"D:\\models\\a"}, {L"2", L"D:\\mymodels\\b.jpg", L"D:\\mymodels\\b"}});
    cat_.Save(L"D:\\models\\");
    // With both boxes empty, nothing happens and no message is shown.
    Click(L"Command15");  // both boxes empty
    Type(L"Text11", L"D:\\models");
    Click(L"Command15");  // new path empty
    EXPECT_TRUE(services_.messages.empty());

    Type(L"Text10", L"E:\\lib");
    Click(L"Command15");
    EXPECT_EQ(cat_.Column(L"mytable", L"模型图片路径"), (Texts{L"D:\\mymodels\\b.jpg", L"E:\\lib\\a.jpg"}));
    // The saved folder moves too and keeps its trailing backslash.
    EXPECT_EQ(cat_.Column(L"mylikepath", L"path"), (Texts{L"E:\\lib\\"}));
    EXPECT_EQ(folders_.calls, (Texts{L"show"}));
    Click(L"Command15");  // nothing left under the old folder
    EXPECT_EQ(services_.messages, (Texts{L"一键修改路径完成！", L"没有找到匹配的原始路径！"}));
}

TEST_F(UpkeepTest, ChoosersFillTheRewriteBoxesUnlessCancelled) {
    Type(L"Text11", L"keep");
    // The fake's folder is still empty, so this chooser counts as cancelled and the typed text
    // stays.
    Click(L"Command14");
    EXPECT_EQ(TextIn(L"Text11"), L"keep");
    services_.folder = L"D:\\new";
    Click(L"Command13");
    EXPECT_EQ(TextIn(L"Text10"), L"D:\\new");
    EXPECT_EQ(services_.asked, (Texts{L"请选择原始路径", L"请选择当前路径"}));
}

// ---------------------------------------------------------------- flags

TEST_F(UpkeepTest, FlagButtonsChangeTheTypedEntryAndRefreshItsListedRecords) {
    cat_.Add({{L"1", L"D:\\a.jpg", L"", 0, 0}, {L"2", L"D:\\b.jpg", L"", 0, 1}});
    List({L"1", L"2", L"2"});
    // The selected record shows entry 1 while the panel's ID box names entry 2; the buttons act on
    // the typed ID.
    state_.SelectedIndex = 1;  // entry 1 is selected, 2 typed into the panel
    Type(L"Text12", L"2");
    Click(L"zelbutton8");  // 收藏 +
    EXPECT_EQ(cat_.FieldOf(L"2", L"收藏标记"), L"1");
    EXPECT_EQ(cat_.FieldOf(L"1", L"收藏标记"), L"0");
    EXPECT_EQ(Slot(1, cat::kSlotFavourite), L"0");
    EXPECT_EQ(Slot(2, cat::kSlotFavourite), L"1");
    // Records 2 and 3 both list entry 2, and both are refreshed from the catalogue; record 1 is
    // not.
    EXPECT_EQ(Slot(3, cat::kSlotFavourite), L"1");
    // Check21 member 1 follows the favourite flag and member 2 the common flag of the typed entry.
    EXPECT_EQ(ValueOf(L"Check21", 1), 1);

    Click(L"zelbutton11");  // 常用 -
    EXPECT_EQ(cat_.FieldOf(L"2", L"常用标记"), L"0");
    EXPECT_EQ(Slot(2, cat::kSlotCommon), L"0");
    EXPECT_EQ(Slot(2, cat::kSlotFavourite), L"1");
    EXPECT_EQ(ValueOf(L"Check21", 2), 0);

    Click(L"zelbutton10");  // 常用 +
    Click(L"zelbutton9");   // 收藏 -
    EXPECT_EQ(cat_.FieldOf(L"2", L"常用标记"), L"1");
    EXPECT_EQ(cat_.FieldOf(L"2", L"收藏标记"), L"0");
    EXPECT_EQ(ValueOf(L"Check21", 2), 1);
    EXPECT_EQ(ValueOf(L"Check21", 1), 0);
    EXPECT_TRUE(services_.messages.empty());
}

TEST_F(UpkeepTest, FlagButtonsWithoutAnEntryChangeNothing) {
    cat_.Add({L"1", L"D:\\a.jpg", L""});
    List({L"1"});
    Tick(L"Check21", 1, 1);
    // An empty ID, an ID that differs as text, and an unknown ID: none names entry 1, so the
    // button changes no field or box and shows no message.
    for (const wchar_t* id : {L"", L"01", L"9"}) {
        Type(L"Text12", id);
        Click(L"zelbutton9");
    }
    EXPECT_EQ(ValueOf(L"Check21", 1), 1);
    EXPECT_EQ(cat_.FieldOf(L"1", L"收藏标记"), L"0");
    EXPECT_TRUE(services_.messages.empty());
}

// ---------------------------------------------------------------- date boxes and pickers

TEST_F(UpkeepTest, DateBoxesTakeTodayAndPickersAppendTheirWord) {
    // A double-click on any of the four date boxes replaces their text with the fake services'
    // day.
    for (const wchar_t* box : {L"Text1", L"Text2", L"Text18", L"Text19"}) {
        Type(box, L"old");
        Raise(box, L"DblClick");
        EXPECT_EQ(TextIn(box), L"2026/12/14") << box;
    }
    struct {
        const wchar_t* picker;
        const wchar_t* target;
    } pickers[] = {{L"Qd_ComboBox_Text4", L"Text21"}, {L"Qd_ComboBox_Text5", L"Text21"},
                   {L"Qd_ComboBox_Text1", L"Text21"}, {L"Qd_ComboBox_Text2", L"Text5"},
                   {L"Qd_ComboBox_Text3", L"Text5"}};
    // Each picker adds its text to its target, joined by a space: two clicks give the word twice,
    // and the picker keeps its own text.
    for (const auto& p : pickers) {
        Type(p.target, L"");
        Type(p.picker, L"木");
        Raise(p.picker, L"Click");
        Raise(p.picker, L"Click");
        EXPECT_EQ(TextIn(p.target), L"木 木") << p.picker;
        EXPECT_EQ(TextIn(p.picker), L"木");
    }
}

// ---------------------------------------------------------------- modify and delete

void FillPanel(UpkeepTest& t) {
    const std::pair<const wchar_t*, const wchar_t*> boxes[] = {
        {L"Text13", L"新名"},   {L"Text14", L"灯具"},       {L"Text15", L"中式"},       {L"Text16", L"复杂"},
        {L"Text17", L"9"},      {L"Text18", L"2020/01/02"}, {L"Text19", L"2020/03/04"}, {L"Text20", L"2014"},
        {L"Text21", L"it's 木"}, {L"Text22", L"E:\\new's.jpg"}, {L"Text23", L"E:\\m"}};
    for (const auto& [box, text] : boxes) t.Type(box, text);
    t.Tick(L"Check21", 0, 1);
    t.Tick(L"Check21", 1, 2);  // the third state counts as not ticked
    t.Tick(L"Check21", 2, 1);
    t.Tick(L"nxCheck1", -1, 1);
}

TEST_F(UpkeepTest, ModifyWritesTheTypedEntryAndRefreshesItsRecordsOnly) {
    cat_.Add({{L"1", L"D:\\a.jpg", L"D:\\a", 1, 0}, {L"2", L"D:\\b.jpg", L"D:\\b"}});
    List({L"1", L"2"});
    state_.SelectedIndex = 1;
    Type(L"Text12", L"2");
    FillPanel(*this);
    Click(L"Command21");
    EXPECT_TRUE(services_.messages.empty());
    const std::pair<const wchar_t*, const wchar_t*> stored[] = {
        {L"名称", L"新名"},           {L"类型", L"灯具"},         {L"模型风格", L"中式"},
        {L"复杂度", L"复杂"},         {L"推荐使用指数", L"9"},    {L"模型加入日期", L"2020/01/02"},
        {L"模型生产日期", L"2020/03/04"}, {L"max版本", L"2014"}, {L"关键词", L"it's 木"},
        {L"模型图片路径", L"E:\\new's.jpg"}, {L"模型所在文件夹", L"E:\\m"}, {L"收藏标记", L"0"},
        {L"常用标记", L"1"},          {L"材质标记", L"1"},        {L"模型指定标记", L"1"}};
    // The favourite flag is stored as 0 because member 1 was set to the third state.
    for (const auto& [field, value] : stored) EXPECT_EQ(cat_.FieldOf(L"2", field), value) << field;
    EXPECT_EQ(cat_.FieldOf(L"1", L"名称"), L"名1");  // the selected entry stays
    EXPECT_EQ(Slot(1, cat::kSlotName), L"名1");
    EXPECT_EQ(Slot(1, cat::kSlotFavourite), L"1");
    EXPECT_EQ(Slot(2, cat::kSlotName), L"新名");
    EXPECT_EQ(Slot(2, cat::kSlotPicture), L"E:\\new's.jpg");
    // The file-name slot is the last part of the new picture path.
    EXPECT_EQ(Slot(2, cat::kSlotFileName), L"new's.jpg");
    EXPECT_EQ(Slot(2, cat::kSlotMaterial), L"1");
    EXPECT_EQ(Slot(2, cat::kSlotModelIsFile), L"1");
}

TEST_F(UpkeepTest, AddStoresThePanelAsANewEntryWithTheNextFreeId) {
    cat_.Add({L"1", L"D:\\a.jpg", L""});
    List({L"1"});
    Type(L"Text12", L"1");
    FillPanel(*this);
    Type(L"Text22", L"");
    // An empty picture path or an empty model path stops the add with no message.
    Click(L"Command20");  // no picture path
    Type(L"Text22", L"E:\\new's.jpg");
    Type(L"Text23", L"");
    Click(L"Command20");  // no model path
    EXPECT_TRUE(services_.messages.empty());
    EXPECT_EQ(cat_.Ids(), (Texts{L"1"}));

    Type(L"Text23", L"E:\\m");
    Click(L"Command20");
    EXPECT_EQ(services_.messages, (Texts{L"数据添加完成"}));
    EXPECT_EQ(cat_.Ids(), (Texts{L"1", L"101"}));  // 1 is taken: the probe moves by 100
    EXPECT_EQ(state_.NextId, 101);
    const std::wstring settings = cat_.folder() / cat::kSettingsFileName;
    EXPECT_EQ(cat::ReadIniKey(settings, cat::kSettingsSection, L"ID"), L"101");
    const std::pair<const wchar_t*, const wchar_t*> stored[] = {
        {L"名称", L"新名"},        {L"类型", L"灯具"},           {L"模型风格", L"中式"},
        {L"复杂度", L"复杂"},      {L"推荐使用指数", L"9"},      {L"模型加入日期", L"2020/01/02"},
        {L"模型生产日期", L"2020/03/04"}, {L"max版本", L"2014"}, {L"关键词", L"it's 木"},
        {L"模型图片路径", L"E:\\new's.jpg"}, {L"模型所在文件夹", L"E:\\m"}, {L"收藏标记", L"0"},
        {L"常用标记", L"1"},       {L"材质标记", L"1"},          {L"模型指定标记", L"1"},
        {L"使用次数", L"0"},       {L"模型大小", L"0"},          {L"扩展5", L"0"},
        {L"最后使用日期", L""},    {L"关联我的模型_公司", L""}};
    for (const auto& [field, value] : stored) EXPECT_EQ(cat_.FieldOf(L"101", field), value) << field;
    EXPECT_EQ(TextIn(L"Text12"), L"1");  // the panel keeps the ID it showed
    EXPECT_EQ(state_.ResultList.Count(), 1);  // nothing is listed

    // Letter case differs, yet the catalogue compares the paths as the same, so the add is
    // refused.
    Type(L"Text22", L"e:\\NEW's.jpg");  // the same path as the catalogue compares
    Click(L"Command20");
    EXPECT_EQ(services_.messages, (Texts{L"数据添加完成", L"数据已存在 无法重复添加！"}));
    // A refused duplicate takes no new number.
    EXPECT_EQ(state_.NextId, 101);
    EXPECT_EQ(cat_.Ids(), (Texts{L"1", L"101"}));
}

TEST_F(UpkeepTest, AFailedAddSaysSoAndKeepsTheTakenId) {
    ASSERT_TRUE(cat_.Ids().empty());  // the file exists
    ASSERT_TRUE(svtest::Raw(cat_.file()).Exec("CREATE TRIGGER r BEFORE INSERT ON mytable BEGIN SELECT RAISE(ABORT,'no'); END;"));
    state_.NextId = 41;
    Type(L"Text22", L"E:\\a.jpg");
    Type(L"Text23", L"E:\\m");
    Click(L"Command20");
    ASSERT_EQ(services_.messages.size(), 1u);
    EXPECT_EQ(services_.messages[0].rfind(L"数据添加失败：", 0), 0u) << services_.messages[0];
    EXPECT_TRUE(cat_.Ids().empty());
    // The probe from 41 took 42, and that number is saved although the insert failed, so it is not
    // handed out again.
    EXPECT_EQ(cat::ReadIniKey(cat_.folder() / cat::kSettingsFileName, cat::kSettingsSection, L"ID"), L"42");
}

TEST_F(UpkeepTest, ModifyAndDeleteNeedAnExistingId) {
    cat_.Add({L"100", L"D:\\a.jpg", L""});
    // With the ID box empty, modify and delete do nothing and show no message.
    Click(L"Command21");
    Click(L"Command22");
    EXPECT_TRUE(services_.messages.empty());
    // Entry 100 does not match "0100", so both buttons report the ID as not found and the entry is
    // left unchanged.
    Type(L"Text12", L"0100");  // IDs compare as text
    Click(L"Command21");
    Click(L"Command22");
    EXPECT_EQ(services_.messages, (Texts{L"错误！查不到此ID", L"错误！查不到此ID"}));
    EXPECT_EQ(cat_.FieldOf(L"100", L"名称"), L"名100");
}

TEST_F(UpkeepTest, DeleteRemovesTheTypedEntryAndMarksItsRecords) {
    cat_.Add({{L"1", L"D:\\a.jpg", L""}, {L"2", L"D:\\b.jpg", L""}});
    List({L"1", L"2"});
    state_.SelectedIndex = 1;
    Type(L"Text12", L"2");
    Click(L"Command22");
    EXPECT_EQ(cat_.Ids(), (Texts{L"1"}));
    EXPECT_EQ(Slot(1, cat::kSlotId), L"1");
    // The deleted entry's record keeps its place in the list, with its ID slot replaced by a
    // marker text; record 1 is untouched.
    EXPECT_EQ(Slot(2, cat::kSlotId), L"已删除");
    EXPECT_TRUE(services_.messages.empty());
    // The same ID again is no longer found.
    Click(L"Command22");
    EXPECT_EQ(services_.messages, (Texts{L"错误！查不到此ID"}));
}

TEST_F(UpkeepTest, AFailedWriteIsReportedAndTheListShowsWhatIsStored) {
    cat_.Add({L"1", L"D:\\a.jpg", L""});
    List({L"1"});
    Type(L"Text12", L"1");
    FillPanel(*this);
    svtest::Raw raw(cat_.file());
    // With both triggers in place, updates and deletes on mytable abort, so modify and delete each
    // fail as a whole.
    ASSERT_TRUE(raw.Exec("CREATE TRIGGER r1 BEFORE UPDATE ON mytable BEGIN SELECT RAISE(ABORT,'no'); END;"));
    ASSERT_TRUE(raw.Exec("CREATE TRIGGER r2 BEFORE DELETE ON mytable BEGIN SELECT RAISE(ABORT,'no'); END;"));
    Click(L"Command21");
    Click(L"Command22");
    EXPECT_EQ(services_.messages, (Texts{L"修改失败，数据库未作改动", L"删除失败，数据库未作改动"}));
    // The list keeps showing what is stored, not the typed panel values.
    EXPECT_EQ(Slot(1, cat::kSlotName), L"名1");
    EXPECT_EQ(Slot(1, cat::kSlotId), L"1");
    EXPECT_EQ(cat_.FieldOf(L"1", L"名称"), L"名1");
}

// ---------------------------------------------------------------- choosers

TEST_F(UpkeepTest, PictureAndModelChoosers) {
    services_.file = L"D:\\p.jpg";
    Click(L"Command18");
    EXPECT_EQ(TextIn(L"Text22"), L"D:\\p.jpg");
    EXPECT_EQ(services_.request.title, L"选择图片文件");
    EXPECT_EQ(services_.request.filter, std::wstring(L"所有图片文件") + L'\0' + L"*.jpg;*.bmp;*.png;*.jif");
    EXPECT_EQ(services_.request.defaultExtension, L"jpg");
    EXPECT_EQ(services_.request.initialFolder, cat_.folder().path());

    services_.folder = L"D:\\models\\chair";
    // With the checkbox unticked the model chooser asks for a folder; ticked, it asks for a file.
    Click(L"Command19");  // 指定 not ticked: a folder
    EXPECT_EQ(TextIn(L"Text23"), L"D:\\models\\chair");
    Tick(L"nxCheck1", -1, 1);
    services_.file = L"D:\\models\\chair.max";
    Click(L"Command19");
    EXPECT_EQ(TextIn(L"Text23"), L"D:\\models\\chair.max");
    EXPECT_EQ(services_.request.filter, std::wstring(L"所有模型文件") + L'\0' + L"*.*;*.max;*.3ds;");
    EXPECT_EQ(services_.request.defaultExtension, L"max");
    // An empty file path is the cancelled dialog, so the box keeps its earlier path.
    services_.file.clear();
    Click(L"Command19");  // cancelled
    EXPECT_EQ(TextIn(L"Text23"), L"D:\\models\\chair.max");
    EXPECT_EQ(services_.asked,
              (Texts{L"选择图片文件", L"选择模型所在的文件夹", L"选择模型文件", L"选择模型文件"}));
}

}  // namespace
