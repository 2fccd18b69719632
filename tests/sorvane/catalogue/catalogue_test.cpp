// The program's statements and the row-to-record copy on a small catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "runtime/data/data.h"
#include "runtime/data/dialect.h"
#include "runtime/data/sqlite_text.h"
#include "sorvane/catalogue/fill.h"
#include "sorvane/catalogue/statements.h"
#include "tests/runtime/data/raw_catalogue.h"
#include "tests/runtime/data/temp_folder.h"

using rt::data::Data;
using rt::data::Statement;
using rt::data::Value;
using namespace sorvane::catalogue;

namespace {

using Row = std::map<std::wstring, Value>;

// Builds one mytable row from its ten named columns. Keywords is a Value so a caller can pass
// Value() to store a Null; the three flags are stored as integers.
Row Entry(const wchar_t* id, const wchar_t* name, const wchar_t* type, const wchar_t* style, Value keywords,
          const wchar_t* picture, const wchar_t* model, int favourite, int common, int material) {
    return {{L"ID", id},           {L"名称", name},           {L"类型", type},
            {L"模型风格", style},  {L"关键词", keywords},     {L"模型图片路径", picture},
            {L"模型所在文件夹", model}, {L"收藏标记", favourite}, {L"常用标记", common},
            {L"材质标记", material}};
}

// Gives each test a fresh temporary mydata.mdb holding five mytable entries, two saved folders and
// one IP peer. The statements are run through data1_.
class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The database name is set before any Add, because each Add refreshes data1_ against that
        // file.
        data1_.SetDatabaseName(folder_ / L"mydata.mdb");
        Add(L"mytable", Entry(L"1", L"红木椅", L"家具", L"欧式", L"木 桌", L"D:\\pics\\a.jpg", L"D:\\models\\a", 1, 0, 0));
        // Entries 2 and 4 have names that differ only by case. Entry 3 has wildcard-like
        // characters and an apostrophe in its name and paths, and its model folder equals its
        // picture path. Entry 100 has Null keywords and sits under D:\picsX, whose name begins
        // with D:\pics but which lies outside that folder.
        Add(L"mytable", Entry(L"2", L"Chair", L"灯具", L"中式", L"木", L"D:\\pics2\\b.JPG", L"D:\\Models\\b", 0, 1, 0));
        Add(L"mytable", Entry(L"3", L"O'Brien 50%_[x]#?", L"木材", L"材质", L"", L"D:\\pics\\sub\\it's.png",
                              L"D:\\pics\\sub\\it's.png", 0, 0, 1));
        Add(L"mytable", Entry(L"4", L"chair", L"家具", L"美式", L"桌 木", L"E:\\lib\\c.bmp", L"E:\\lib\\c", 0, 0, 0));
        Add(L"mytable", Entry(L"100", L"50X", L"家具", L"欧式", Value(), L"D:\\picsX\\d.jpg", L"D:\\picsX\\d", 0, 0, 0));
        // The two saved folders differ only by their closing backslash.
        Add(L"mylikepath", {{L"path", L"D:\\pics"}});
        Add(L"mylikepath", {{L"path", L"D:\\pics\\"}});
        Add(L"IP", {{L"IP", L"192.168.1.5"}, {L"MANE", L"书房"}});
    }

    void Add(const wchar_t* table, const Row& row) {
        // Opens the whole table, appends one row field by field, updates it and then closes the
        // recordset.
        data1_.SetRecordSource(SelectAll(table));
        ASSERT_TRUE(data1_.Refresh());
        auto rs = data1_.Recordset();
        ASSERT_TRUE(rs->AddNew());
        for (const auto& [name, value] : row) ASSERT_TRUE(rs->Fields(name).SetValue(value));
        ASSERT_TRUE(rs->Update());
        rs->Close();
    }

    // One field of every row the statement lists, in order.
    std::vector<std::wstring> Column(const Statement& st, const wchar_t* field) {
        // A failed refresh yields the single marker "<failed>", so the comparison shows the
        // failure instead of an empty listing.
        data1_.SetRecordSource(st);
        if (!data1_.Refresh()) return {L"<failed>"};
        std::vector<std::wstring> out;
        for (auto rs = data1_.Recordset(); !rs->Eof(); rs->MoveNext()) {
            // v starts as "<null>", so a field whose Text call leaves v as it was appears as that
            // marker.
            std::wstring v = L"<null>";
            rs->Fields(field).Text(v);
            out.push_back(v);
        }
        return out;
    }

    // Members are destroyed in reverse order, so data1_ goes before the folder its file lives in.
    svtest::TempFolder folder_;
    Data data1_;
};

using Ids = std::vector<std::wstring>;

// Each statement shape the program builds: its text as shown, byte for byte,
// and the rows it lists (in the engine's order, so compared sorted).
TEST_F(CatalogueFixture, StatementTable) {
    // The search helper prefixes the shared head. In each case, Add appends fragments as written
    // and Bind appends a value, which Render shows between single quotes.
    const auto search = [](const wchar_t* head) { return Statement(L"select * from mytable where ").Add(head); };
    struct Case {
        Statement st;
        const wchar_t* text;
        Ids rows;
        const wchar_t* field = L"ID";
    };
    // Worked rows for these cases. CHAIR finds both Chair and chair, so comparison ignores case.
    // '5_X' lists nothing, so "_" matches itself. In the 类型 case, "and" binds before "or": all 家具
    // rows (1, 4, 100) are listed, while 灯具 row 2 is left out because it is not flagged. "D:\pics"
    // and "d:\PICS\" give the same pattern and list 1 and 3 but not 100. d:\pics2\b.jpg finds the
    // stored D:\pics2\b.JPG. The ID value containing quotes lists nothing, because it is compared
    // as one bound text.
    const Case cases[] = {
        {SelectAll(L"mytable"), L"select * from mytable", {L"1", L"2", L"3", L"4", L"100"}},
        {Statement(L"select * from mytable "), L"select * from mytable ", {L"1", L"2", L"3", L"4", L"100"}},
        {SelectFlagged(L"收藏标记", 1), L"select * from mytable where 收藏标记 = 1 ", {L"1"}},
        {SelectFlagged(L"常用标记", 1), L"select * from mytable where 常用标记 = 1 ", {L"2"}},
        {SelectFlagged(L"材质标记", 1), L"select * from mytable where 材质标记 = 1 ", {L"3"}},
        {SelectFlagged(L"材质标记", 0), L"select * from mytable where 材质标记 = 0 ", {L"1", L"2", L"4", L"100"}},
        // The search form's shapes.
        {search(L" ( 名称 like ").Bind(L"*椅*").Add(L" ) "),
         L"select * from mytable where  ( 名称 like '*椅*' ) ", {L"1"}},
        {search(L" ( 模型风格 = ").Bind(L"欧式").Add(L" or 模型风格 = ").Bind(L"中式").Add(L" )  and  ( 类型 = ")
             .Bind(L"家具").Add(L" ) "),
         L"select * from mytable where  ( 模型风格 = '欧式' or 模型风格 = '中式' )  and  ( 类型 = '家具' ) ",
         {L"1", L"100"}},
        {search(L" ( 材质标记 =  1  ) "), L"select * from mytable where  ( 材质标记 =  1  ) ", {L"3"}},
        {search(L" (  关键词 like ").Bind(L"*木*").Add(L" and 关键词 like ").Bind(L"*桌*").Add(L"  ) "),
         L"select * from mytable where  (  关键词 like '*木*' and 关键词 like '*桌*'  ) ", {L"1", L"4"}},
        {search(L" (  关键词 like ").Bind(L"*木*").Add(L" and 关键词 like ").Bind(L"**").Add(L"  ) "),
         L"select * from mytable where  (  关键词 like '*木*' and 关键词 like '**'  ) ", {L"1", L"2", L"4"}},
        {search(L" ( 关键词 = ").Bind(L"木").Add(L" ) "), L"select * from mytable where  ( 关键词 = '木' ) ", {L"2"}},
        {search(L" ( 名称 = ").Bind(L"CHAIR").Add(L" ) "), L"select * from mytable where  ( 名称 = 'CHAIR' ) ",
         {L"2", L"4"}},
        {search(L"名称 LIKE ").Bind(L"CH*"), L"select * from mytable where 名称 LIKE 'CH*'", {L"2", L"4"}},
        {search(L"名称 Like ").Bind(L"*AIR"), L"select * from mytable where 名称 Like '*AIR'", {L"2", L"4"}},
        {search(L"类型 = ").Bind(L"家具").Add(L" or 类型 = ").Bind(L"灯具").Add(L" and 收藏标记 = 1"),
         L"select * from mytable where 类型 = '家具' or 类型 = '灯具' and 收藏标记 = 1", {L"1", L"4", L"100"}},
        // Characters other than "*" match themselves.
        {search(L"名称 like ").Bind(L"*50%*"), L"select * from mytable where 名称 like '*50%*'", {L"3"}},
        {search(L"名称 like ").Bind(L"*_[x]*"), L"select * from mytable where 名称 like '*_[x]*'", {L"3"}},
        {search(L"名称 like ").Bind(L"*#?"), L"select * from mytable where 名称 like '*#?'", {L"3"}},
        {search(L"名称 like ").Bind(L"*'*"), L"select * from mytable where 名称 like '*'*'", {L"3"}},
        {search(L"名称 like ").Bind(L"5_X"), L"select * from mytable where 名称 like '5_X'", {}},
        // Folder listings, look-ups and the path rewrite's selection.
        {*SelectPicturesUnder(L"D:\\pics"), L"select * from mytable where 模型图片路径  Like'D:\\pics\\*'",
         {L"1", L"3"}},
        {*SelectPicturesUnder(L"d:\\PICS\\"), L"select * from mytable where 模型图片路径  Like'd:\\PICS\\*'",
         {L"1", L"3"}},
        {*SelectPicturesUnder(L"D:\\pics\\sub\\it's"),
         L"select * from mytable where 模型图片路径  Like'D:\\pics\\sub\\it's\\*'", {}},
        {*SelectModelsUnder(L"D:\\models"), L"select * from mytable where 模型所在文件夹  Like'D:\\models\\*'",
         {L"1", L"2"}},
        {SelectPathsHolding(L"PICS\\SUB"),
         L"select * from mytable where 模型图片路径 like '*PICS\\SUB*' or 模型所在文件夹 like '*PICS\\SUB*'", {L"3"}},
        {SelectPathsHolding(L"lib"),
         L"select * from mytable where 模型图片路径 like '*lib*' or 模型所在文件夹 like '*lib*'", {L"4"}},
        {SelectPictureEntry(L"d:\\pics2\\b.jpg"), L"select * from mytable where 模型图片路径  ='d:\\pics2\\b.jpg'",
         {L"2"}},
        {SelectPictureDuplicate(L"D:\\pics\\sub\\it's.png"),
         L"select * from mytable where 模型图片路径='D:\\pics\\sub\\it's.png'", {L"3"}},
        {SelectPictureDuplicate(L"D:\\pics"), L"select * from mytable where 模型图片路径='D:\\pics'", {}},
        {SelectPictureToStamp(L"E:\\lib\\c.bmp"), L"select * from mytable  where 模型图片路径='E:\\lib\\c.bmp'",
         {L"4"}},
        {SelectEntryById(L"100"), L"select * from mytable where ID='100'", {L"100"}},
        {SelectEntryById(L"0100"), L"select * from mytable where ID='0100'", {}},
        {SelectEntryById(L"1' or '1'='1"), L"select * from mytable where ID='1' or '1'='1'", {}},
        {SelectIdProbe(L"4"), L"select * from mytable  where ID='4'", {L"4"}},
        {SelectAll(L"mylikepath"), L"select * from mylikepath", {L"D:\\pics", L"D:\\pics\\"}, L"path"},
        {SelectSavedFolder(L"d:\\pics"), L"select * from mylikepath where path='d:\\pics'", {L"D:\\pics"}, L"path"},
        {SelectAll(L"IP"), L"select * from IP", {L"书房"}, L"MANE"},
        {SelectPeer(L"192.168.1.5"), L"select * from IP where IP='192.168.1.5'", {L"书房"}, L"MANE"},
    };
    // Engine order is not fixed, so both sides are sorted before comparing. SCOPED_TRACE labels
    // any failure with the statement text converted to UTF-8.
    for (const auto& c : cases) {
        SCOPED_TRACE(rt::data::Utf8(c.text));
        EXPECT_EQ(c.st.Render(), c.text);
        auto rows = Column(c.st, c.field);
        auto expected = c.rows;
        std::sort(rows.begin(), rows.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(rows, expected);
    }
    // Nothing was changed by any of them.
    EXPECT_EQ(Column(SelectAll(L"mytable"), L"ID"), (Ids{L"1", L"2", L"3", L"4", L"100"}));
}

// Every statement shape the program builds, by its query plan on a real
// catalogue with its values bound: an index, or the reason it reads the
// whole table.
TEST_F(CatalogueFixture, QueryPlanOfEveryStatement) {
    // Each expected plan is a substring of the engine's plan text. The reason is printed only when
    // a case fails.
    const auto search = [](const wchar_t* head) { return Statement(L"select * from mytable where ").Add(head); };
    constexpr const char* kPicture = "USING INDEX mytable_picture";
    constexpr const char* kModel = "USING INDEX mytable_model";
    constexpr const char* kId = "USING INDEX mytable_ID";
    constexpr const char* kScan = "SCAN ";
    struct Case {
        Statement st;
        const char* plan;
        const char* reason = "";  // why it reads every row
    };
    const Case cases[] = {
        {SelectPictureDuplicate(L"D:\\pics\\a.jpg"), kPicture},
        {SelectPictureEntry(L"D:\\pics\\a.jpg"), kPicture},
        {SelectPictureToStamp(L"D:\\pics\\a.jpg"), kPicture},
        {SelectEntryById(L"12"), kId},
        {SelectIdProbe(L"12"), kId},
        {*SelectPicturesUnder(L"D:\\pics"), kPicture},
        {*SelectPicturesUnder(L"D:\\"), kPicture},
        {*SelectModelsUnder(L"D:\\models"), kModel},
        {search(L"名称 LIKE ").Bind(L"CH*"), kScan, "名称 has no index: the search form's fields are not indexed"},
        {SelectAll(L"mytable"), kScan, "the whole listing"},
        {SelectFlagged(L"收藏标记", 1), kScan, "flags hold 0 or 1: an index would not narrow the listing"},
        {search(L" ( 模型风格 = ").Bind(L"欧式").Add(L" or 模型风格 = ").Bind(L"中式").Add(L" )  and  ( 类型 = ")
             .Bind(L"家具").Add(L" ) "),
         kScan, "the search form's fields are not indexed"},
        {search(L" (  关键词 like ").Bind(L"*木*").Add(L"  ) "), kScan, "a pattern that begins with \"*\""},
        {SelectPathsHolding(L"pics"), kScan, "patterns that begin with \"*\""},
        {SelectAll(L"mylikepath"), kScan, "the whole listing"},
        {SelectSavedFolder(L"D:\\pics"), kScan, "mylikepath holds a few saved folders"},
        {SelectAll(L"IP"), kScan, "the whole listing"},
        {SelectPeer(L"192.168.1.5"), kScan, "IP holds a few peers"},
    };
    // Raw opens the same file directly. TranslateSelect turns each statement, with its values
    // bound, into the engine query whose plan is read.
    svtest::Raw raw(folder_ / L"mydata.mdb");
    for (const auto& c : cases) {
        rt::data::EngineQuery q;
        ASSERT_TRUE(rt::data::TranslateSelect(c.st, q));
        const std::string plan = raw.Plan(q);
        EXPECT_NE(plan.find(c.plan), std::string::npos)
            << rt::data::Utf8(c.st.Render()) << " -> " << plan << " " << c.reason;
    }
}

// "This folder and its sub-folders": a folder name that another folder's
// name begins with, and the folder a chooser returns without its closing
// "\", list and delete only what lies inside; an empty folder is refused.
TEST(CatalogueFolders, ListedAndDeletedByFolder) {
    // Each path is stored in both the picture and the model column, so both folder listings share
    // one table of expectations.
    svtest::TempFolder folder;
    Data data;
    data.SetDatabaseName(folder / L"mydata.mdb");
    // D:\pics2 and "D:\pics - old" begin with "D:\pics" but lie outside it, and D:\d.jpg lies only
    // under D:\.
    const wchar_t* pictures[] = {L"D:\\pics\\a.jpg", L"D:\\pics2\\b.jpg", L"D:\\pics - old\\c.jpg",
                                 L"D:\\d.jpg"};
    data.SetRecordSource(SelectAll(L"mytable"));
    ASSERT_TRUE(data.Refresh());
    for (const wchar_t* p : pictures) {
        auto rs = data.Recordset();
        ASSERT_TRUE(rs->AddNew());
        ASSERT_TRUE(rs->Fields(L"模型图片路径").SetValue(p));
        ASSERT_TRUE(rs->Fields(L"模型所在文件夹").SetValue(p));
        ASSERT_TRUE(rs->Update());
    }
    // Returns the listed picture paths sorted, or an empty list if the refresh fails.
    auto listed = [&](const Statement& st) {
        data.SetRecordSource(st);
        std::vector<std::wstring> out;
        if (!data.Refresh()) return out;
        for (auto rs = data.Recordset(); !rs->Eof(); rs->MoveNext()) {
            std::wstring p;
            rs->Fields(L"模型图片路径").Text(p);
            out.push_back(p);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    struct Case {
        const wchar_t* folder;
        std::vector<std::wstring> inside;
    };
    // "D:\pic" lists nothing, since its pattern needs a backslash straight after the folder name.
    // "D:\" gets no doubled backslash and lists all four paths.
    const Case cases[] = {
        {L"D:\\pics", {L"D:\\pics\\a.jpg"}},
        {L"d:\\PICS\\", {L"D:\\pics\\a.jpg"}},
        {L"D:\\pics2", {L"D:\\pics2\\b.jpg"}},
        {L"D:\\", {L"D:\\d.jpg", L"D:\\pics - old\\c.jpg", L"D:\\pics2\\b.jpg", L"D:\\pics\\a.jpg"}},
        {L"D:\\pic", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rt::data::Utf8(c.folder));
        EXPECT_EQ(listed(*SelectPicturesUnder(c.folder)), c.inside);
        EXPECT_EQ(listed(*SelectModelsUnder(c.folder)), c.inside);
    }
    // An empty folder gives no statement at all, rather than a pattern that would match every
    // path.
    EXPECT_FALSE(SelectPicturesUnder(L"").has_value());
    EXPECT_FALSE(SelectModelsUnder(L"").has_value());
    EXPECT_FALSE(FolderPattern(L"").has_value());

    // Deleting by folder, as the unloading does, in one batch.
    ASSERT_TRUE(data.BeginTrans());
    // Inside the transaction, only D:\pics\a.jpg lies under D:\pics, so it is the only row
    // deleted; the three rows outside that folder remain.
    data.SetRecordSource(*SelectModelsUnder(L"D:\\pics"));
    ASSERT_TRUE(data.Refresh());
    for (auto rs = data.Recordset(); !rs->Eof(); rs->MoveNext()) ASSERT_TRUE(rs->Delete());
    ASSERT_TRUE(data.CommitTrans());
    EXPECT_EQ(listed(SelectAll(L"mytable")),
              (std::vector<std::wstring>{L"D:\\d.jpg", L"D:\\pics - old\\c.jpg", L"D:\\pics2\\b.jpg"}));
}

// The list is pre-sized to 9, and FillResultList brings it to the row count of 5. Indexes start at
// 1, so record 0 is null and its slots read empty. The recordset is left closed afterwards.
TEST_F(CatalogueFixture, FillResultListCopiesEveryRowInOrder) {
    ModuleState state;
    state.ResultList.SizeTo(9);
    ASSERT_TRUE(FillResultList(data1_, SelectAll(L"mytable"), state));
    EXPECT_EQ(state.CurrentSql, SelectAll(L"mytable"));
    const ResultList& list = state.ResultList;
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Record(0), nullptr);
    for (int s = 0; s < ResultRecord::kSlots; ++s) EXPECT_EQ(list.Slot(0, s), L"");
    EXPECT_FALSE(data1_.Recordset()->IsOpen());

    // First row by slot: 1 to 4 hold ID, name, type and style; 16 keywords; 17 picture path; 18
    // model folder; 22 the file name after the last backslash; 24 to 26 the flags as text. Every
    // other slot stays empty.
    const std::map<int, std::wstring> first = {
        {1, L"1"},          {2, L"红木椅"},        {3, L"家具"},          {4, L"欧式"},  {16, L"木 桌"},
        {17, L"D:\\pics\\a.jpg"}, {18, L"D:\\models\\a"}, {22, L"a.jpg"}, {24, L"1"}, {25, L"0"}, {26, L"0"},
    };
    for (int s = 0; s < ResultRecord::kSlots; ++s) {
        const auto it = first.find(s);
        EXPECT_EQ(list.Slot(1, s), it == first.end() ? L"" : it->second) << "slot " << s;
    }
    std::vector<std::wstring> order;
    // IDs come back in table order: 100 is last, although as text it would sort before 2.
    for (int i = 1; i <= list.Count(); ++i) order.emplace_back(list.Slot(i, 1));
    EXPECT_EQ(order, (Ids{L"1", L"2", L"3", L"4", L"100"}));
    EXPECT_EQ(list.Slot(3, 22), L"it's.png");
    // Entry 100's Null keywords read as an empty slot.
    EXPECT_EQ(list.Slot(5, 16), L"");  // Null keywords
}

TEST_F(CatalogueFixture, FillResultListWithoutRowsLeavesTheListEmpty) {
    // The three statements are: one that lists no rows, one on a missing table, and one with its
    // ID written into the text instead of bound. Each returns false and empties a list that held 3
    // records, while CurrentSql still records the statement.
    const Statement none = SelectEntryById(L"999");
    const Statement failing = Statement(L"select * from nothing");
    const Statement refused = Statement(L"select * from mytable where ID='1'");
    for (const Statement* st : {&none, &failing, &refused}) {
        ModuleState state;
        state.ResultList.SizeTo(3);
        state.ResultList.SetSlot(1, 1, L"old");
        EXPECT_FALSE(FillResultList(data1_, *st, state));
        EXPECT_EQ(state.ResultList.Count(), 0);
        EXPECT_EQ(state.CurrentSql, *st);
    }
}

// A row with every kind of value, and a row of Nulls copied over a record
// that already holds texts: Nulls leave their slots as they were.
TEST_F(CatalogueFixture, CopyRowToRecordWithEveryKindAndNulls) {
    // Row 7 sets every text column to "v" plus the column name, a picture path with no folder, and
    // flags 1, 0, 1. Row 8 sets only its ID, so all its other fields are Null.
    Row full;
    const wchar_t* textFields[] = {L"名称", L"类型", L"模型风格", L"复杂度", L"使用次数", L"查看次数",
                                   L"推荐使用指数", L"模型加入日期", L"模型生产日期", L"max版本", L"点数", L"面数",
                                   L"物体个数", L"模型大小", L"关键词", L"模型所在文件夹", L"关联我的模型_公司",
                                   L"关联我的模型_日期", L"关联我的模型_其他", L"最后使用日期", L"模型指定标记",
                                   L"扩展1", L"扩展2", L"扩展3", L"扩展4", L"扩展5"};
    for (const wchar_t* f : textFields) full[f] = std::wstring(L"v") + f;
    full[L"ID"] = L"7";
    full[L"模型图片路径"] = L"nofolder.png";
    full[L"收藏标记"] = 1;
    full[L"常用标记"] = 0;
    full[L"材质标记"] = 1;
    Add(L"mytable", full);
    Add(L"mytable", {{L"ID", L"8"}});

    ResultList list;
    list.SizeTo(2);
    // Record 2 is filled with "old" in every slot so the test can see which slots the Null row
    // writes.
    for (int s = 0; s < ResultRecord::kSlots; ++s) list.SetSlot(2, s, L"old");

    data1_.SetRecordSource(SelectEntryById(L"7"));
    ASSERT_TRUE(data1_.Refresh());
    CopyRowToRecord(*data1_.Recordset(), list, 1);
    // Columns such as 使用次数, 点数, 面数, 模型大小, the 关联 columns and the 扩展 columns land in no slot. With
    // no backslash in the picture path, slot 22 holds the whole path.
    const std::map<int, std::wstring> expected = {
        {1, L"7"},           {2, L"v名称"},          {3, L"v类型"},          {4, L"v模型风格"},
        {5, L"v复杂度"},     {8, L"v推荐使用指数"},  {9, L"v模型加入日期"},  {10, L"v模型生产日期"},
        {11, L"vmax版本"},   {16, L"v关键词"},       {17, L"nofolder.png"},  {18, L"v模型所在文件夹"},
        {22, L"nofolder.png"}, {23, L"v最后使用日期"}, {24, L"1"},         {25, L"0"},
        {26, L"1"},          {27, L"v模型指定标记"},
    };
    for (int s = 0; s < ResultRecord::kSlots; ++s) {
        const auto it = expected.find(s);
        EXPECT_EQ(list.Slot(1, s), it == expected.end() ? L"" : it->second) << "slot " << s;
    }

    data1_.SetRecordSource(SelectEntryById(L"8"));
    ASSERT_TRUE(data1_.Refresh());
    CopyRowToRecord(*data1_.Recordset(), list, 2);
    // Only slot 1 takes row 8's ID; every Null field leaves its "old" text.
    for (int s = 0; s < ResultRecord::kSlots; ++s) EXPECT_EQ(list.Slot(2, s), s == 1 ? L"8" : L"old") << s;

    // No current row, or no such record: nothing changes.
    CopyRowToRecord(*data1_.Recordset(), list, 3);
    // After MoveNext there is no current row, so copying into record 1 leaves it as it was. Record
    // 3 lies beyond SizeTo(2), so the copy just before also changes nothing.
    data1_.Recordset()->MoveNext();
    CopyRowToRecord(*data1_.Recordset(), list, 1);
    EXPECT_EQ(list.Slot(1, 1), L"7");
}

// The listing keeps row ids and reads each record when first asked for; a
// row that the program changes or deletes afterwards, through any control
// on the same file, still shows what it held when listed. Writes to another
// file or table leave it alone.
TEST_F(CatalogueFixture, ListedRowsShowWhatTheyHeldWhenListed) {
    // A second file whose one row has row id 1, the same id as entry 1 of the listed file.
    svtest::TempFolder otherFolder;
    Data other;
    other.SetDatabaseName(otherFolder / L"mydata.mdb");
    other.SetRecordSource(SelectAll(L"mytable"));
    ASSERT_TRUE(other.Refresh());
    ASSERT_TRUE(other.Recordset()->AddNew() && other.Recordset()->Fields(L"名称").SetValue(L"其他") &&
                other.Recordset()->Update());

    ModuleState state;
    ASSERT_TRUE(FillResultList(data1_, SelectAll(L"mytable"), state));
    const ResultList& list = state.ResultList;
    ASSERT_EQ(list.Count(), 5);
    // Outside the program, before the rows are read: a row gone reads as an
    // empty record.
    ASSERT_TRUE(svtest::Raw(data1_.DatabaseName()).Exec("DELETE FROM mytable WHERE ID = '4'"));
    // Reading record 1 here also reads the rows listed after it, so records 2, 3 and 5 are held
    // from this point.
    EXPECT_EQ(list.Slot(1, kSlotName), L"红木椅");  // read now, with the rows after it

    Data writer;  // a control of its own, as the batches use
    writer.SetDatabaseName(data1_.DatabaseName());
    // Edits the name of the first row the statement lists.
    auto edit = [](Data& d, const Statement& st, const wchar_t* name) {
        d.SetRecordSource(st);
        ASSERT_TRUE(d.Refresh());
        auto rs = d.Recordset();
        ASSERT_TRUE(rs->Edit() && rs->Fields(L"名称").SetValue(name) && rs->Update());
    };
    edit(other, SelectAll(L"mytable"), L"别处");  // row id 1 of another file
    writer.SetRecordSource(SelectAll(L"mylikepath"));
    ASSERT_TRUE(writer.Refresh());
    ASSERT_TRUE(writer.Recordset()->Delete());  // row id 1 of another table
    edit(writer, SelectEntryById(L"2"), L"改过");
    edit(writer, SelectEntryById(L"1"), L"改过");  // already read once
    writer.SetRecordSource(SelectEntryById(L"3"));
    ASSERT_TRUE(writer.Refresh());
    ASSERT_TRUE(writer.Recordset()->Delete());

    // Record 4 is empty because its row was gone before it was first read. Records 1 to 3 keep the
    // values they held when read, despite the edits and the delete that came later.
    const Ids names = {list.SlotText(1, kSlotName), list.SlotText(2, kSlotName), list.SlotText(3, kSlotName),
                       list.SlotText(4, kSlotName), list.SlotText(5, kSlotName)};
    EXPECT_EQ(names, (Ids{L"红木椅", L"Chair", L"O'Brien 50%_[x]#?", L"", L"50X"}));
    EXPECT_EQ(list.SlotText(3, kSlotFileName), L"it's.png");
    EXPECT_EQ(list.SlotText(4, kSlotId), L"");

    // A new listing shows the catalogue as it is now.
    ASSERT_TRUE(FillResultList(data1_, SelectAll(L"mytable"), state));
    // Each entry joins ID and name, so row 100 named 50X reads "10050X"; rows 3 and 4 no longer
    // exist.
    Ids now;
    for (int i = 1; i <= list.Count(); ++i) now.push_back(list.SlotText(i, kSlotId) + list.SlotText(i, kSlotName));
    EXPECT_EQ(now, (Ids{L"1改过", L"2改过", L"10050X"}));

    // Every row at once: the listing keeps them all.
    writer.SetRecordSource(SelectAll(L"mytable"));
    // DeleteAllRows reports 3 rows removed and leaves the held list untouched. Refilling
    // afterwards returns false because no rows remain.
    long deleted = 0;
    ASSERT_TRUE(writer.DeleteAllRows(deleted));
    EXPECT_EQ(deleted, 3);
    Ids kept;
    for (int i = 1; i <= list.Count(); ++i) kept.push_back(list.SlotText(i, kSlotId) + list.SlotText(i, kSlotName));
    EXPECT_EQ(kept, now);
    EXPECT_FALSE(FillResultList(data1_, SelectAll(L"mytable"), state));
}

// A new listing replaces the old one whole: no record read, written or kept
// of the old one shows in it, whatever index it had.
TEST_F(CatalogueFixture, ChangingTheListingNeverShowsTheOldOne) {
    ModuleState state;
    ResultList& list = state.ResultList;
    ASSERT_TRUE(FillResultList(data1_, SelectAll(L"mytable"), state));
    // Find matches a slot's whole text: after record 2's ID is set to 100, it returns records 2
    // and 5, while "10" matches nothing.
    for (int i = 1; i <= list.Count(); ++i) EXPECT_FALSE(list.Slot(i, kSlotId).empty());
    list.SetSlot(1, kSlotName, L"edited");
    list.SetSlot(2, kSlotId, L"100");
    EXPECT_EQ(list.Find(kSlotId, L"100"), (std::vector<int>{2, 5}));
    EXPECT_EQ(list.Find(kSlotId, L"10"), (std::vector<int>{}));

    struct Case {
        Statement st;
        Ids rows;  // ID and name of each record, in order
    };
    // The listings differ in size, and record 1 is edited before each one, to show that no edited
    // or earlier record carries over into the next listing.
    const Case cases[] = {
        {SelectFlagged(L"常用标记", 1), {L"2 Chair"}},
        {SelectFlagged(L"收藏标记", 1), {L"1 红木椅"}},
        {SelectAll(L"mytable"), {L"1 红木椅", L"2 Chair", L"3 O'Brien 50%_[x]#?", L"4 chair", L"100 50X"}},
        {SelectFlagged(L"材质标记", 1), {L"3 O'Brien 50%_[x]#?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rt::data::Utf8(c.st.Render()));
        ASSERT_TRUE(FillResultList(data1_, c.st, state));
        Ids rows;
        for (int i = 1; i <= list.Count(); ++i) rows.push_back(list.SlotText(i, kSlotId) + L" " + list.SlotText(i, kSlotName));
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(list.Record(list.Count() + 1), nullptr);
        list.SetSlot(1, kSlotName, L"edited");  // before the next listing
    }

    // Records added after the rows, and the list cut and grown again: a new
    // index is an empty record, never the row that stood there before.
    ASSERT_TRUE(FillResultList(data1_, SelectAll(L"mytable"), state));
    // Append returns the new index 6, which holds an empty record. After SizeTo(2) and SizeTo(4),
    // record 2 is kept, but records 3 and 4 come back empty rather than as rows 3 and 4.
    EXPECT_EQ(list.Append(), 6);
    EXPECT_TRUE(list.Record(6)->IsEmpty());
    list.SizeTo(2);
    list.SizeTo(4);
    EXPECT_EQ(list.SlotText(2, kSlotName), L"Chair");
    EXPECT_EQ(list.SlotText(3, kSlotId), L"");
    EXPECT_EQ(list.SlotText(4, kSlotId), L"");
}

// More rows than stay at hand, read forwards, backwards and in jumps: each
// index shows its own row.
TEST_F(CatalogueFixture, LongListingReadsEachRowAtItsIndex) {
    // Adds rows with IDs 1000 to 3199, 2200 in all, named n1000 to n3199.
    ASSERT_TRUE(svtest::Raw(data1_.DatabaseName())
                    .Exec("WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 3199) "
                          "INSERT INTO mytable (ID, 名称) SELECT i, 'n' || i FROM n"));
    ModuleState state;
    const ResultList& list = state.ResultList;
    // A one-row listing comes first, so the long listing replaces a shorter one.
    ASSERT_TRUE(FillResultList(data1_, SelectFlagged(L"收藏标记", 1), state));  // one row
    ASSERT_TRUE(FillResultList(data1_, Statement(L"select * from mytable where 名称 like ").Bind(L"n*"), state));
    ASSERT_EQ(list.Count(), 2200);
    // Index i holds name n(999+i): index 1 is n1000 and index 2200 is n3199.
    auto expect = [&](int i) {
        EXPECT_EQ(list.SlotText(i, kSlotName), L"n" + std::to_wstring(999 + i)) << i;
    };
    for (int i = 1; i <= 2200; ++i) expect(i);
    for (int i = 2200; i >= 1; --i) expect(i);
    // Steps of 97 read from both ends in turn: first 2200 then 1, next 2103 then 98.
    for (int i = 1; i <= 2200; i += 97) expect(2201 - i), expect(i);
    // The bound is 2200 × 8 + 600 × 400 = 257600 bytes.
    EXPECT_LT(list.MemoryBytes(), 2200u * 8 + 600u * 400);  // ids, and a few hundred records at hand
}

}  // namespace
