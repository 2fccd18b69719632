// The data migration from another catalogue file, and its progress window.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "sorvane/maintenance/batch.h"
#include "sorvane/maintenance/form5.h"
#include "sorvane/maintenance/migration.h"
#include "tests/sorvane/maintenance/maintenance_fixture.h"

using namespace mtest;
using rt::data::Value;
using Texts = std::vector<std::wstring>;

namespace {

// Writes rows into a table of a catalogue file (made when missing).
void Insert(const std::wstring& file, const wchar_t* table, const std::vector<Row>& rows) {
    // Every row gets a fresh refresh, AddNew, field writes and Update, so each row is committed
    // before the next one starts.
    rt::data::Data d;
    d.SetDatabaseName(file);
    for (const Row& row : rows) {
        d.SetRecordSource(cat::SelectAll(table));
        ASSERT_TRUE(d.Refresh());
        auto rs = d.Recordset();
        ASSERT_TRUE(rs->AddNew());
        // Writing to a field the table lacks fails here, and the failure message prints the field
        // name.
        for (const auto& [name, value] : row) ASSERT_TRUE(rs->Fields(name).SetValue(value)) << testing::PrintToString(name);
        ASSERT_TRUE(rs->Update());
    }
}

// Files of other designs, written with the engine directly.
void Sql(const std::wstring& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open16(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

class Migration : public MaintenanceTest {
public:
    void SetUp() override {
        MaintenanceTest::SetUp();
        source_ = Path(L"other\\old.mdb");
        std::filesystem::create_directories(Path(L"other"));
        // The fake file dialog returns this path whenever the migration asks for a source file.
        services_.file = source_;
    }
    std::vector<Row> Where(const std::wstring& picture) {
        return RowsOf(data1_.DatabaseName(), cat::SelectPictureDuplicate(picture));
    }
    Texts SavedFolders() {
        Texts out;
        for (const Row& r : RowsOf(data1_.DatabaseName(), cat::SelectAll(L"mylikepath"))) out.push_back(r.at(L"path").text());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::wstring source_;
};

// Every catalogue field is filled, and the texts include quote, percent, underscore and asterisk
// characters; the test expects each value back unchanged after copying and matching.
const Row kFull = {
    {L"ID", L"77"},          {L"名称", L"O'Brien 50%_*"}, {L"类型", L"灯具"},          {L"模型风格", L"中式"},
    {L"模型加入日期", L"2010/01/02"}, {L"模型生产日期", L"2009/03/04"}, {L"复杂度", L"复杂"},
    {L"使用次数", L"3"},     {L"查看次数", L"4"},         {L"推荐使用指数", L"9"},    {L"max版本", L"2012"},
    {L"点数", L"11"},        {L"面数", L"12"},            {L"物体个数", L"13"},        {L"模型大小", L"14"},
    {L"关键词", L"木 it's *"}, {L"模型图片路径", L"D:\\pics\\O'Brien *.jpg"}, {L"模型所在文件夹", L"D:\\m\\O'Brien"},
    {L"关联我的模型_公司", L"c"}, {L"关联我的模型_日期", L"d"}, {L"关联我的模型_其他", L"e"}, {L"材质标记", 1},
    {L"最后使用日期", L"2011/05/06"}, {L"收藏标记", 1}, {L"常用标记", 1}, {L"模型指定标记", L"1"},
    {L"扩展1", L"x1"}, {L"扩展2", L"x2"}, {L"扩展3", L"x3"}, {L"扩展4", L"x4"}, {L"扩展5", L"x5"},
};

TEST_F(Migration, AddsWhatIsMissingWithNewNumbersAndLeavesPresentEntriesAlone) {
    // The target already holds entry 5 with here.jpg and the saved folder D:\pics\, so both must
    // count as present.
    Insert(data1_.DatabaseName(), L"mytable",
           {{{L"ID", L"5"}, {L"模型图片路径", L"D:\\pics\\here.jpg"}, {L"关键词", L"mine"}, {L"收藏标记", 0}}});
    Insert(data1_.DatabaseName(), L"mylikepath", {{{L"path", L"D:\\pics\\"}}});
    // Source rows: the full entry; here.jpg in other letter case with other field values; one path
    // twice with different names; and a bare entry with a quote in its path.
    Insert(source_, L"mytable",
           {kFull,
            {{L"ID", L"1"}, {L"模型图片路径", L"D:\\PICS\\HERE.JPG"}, {L"关键词", L"theirs"}, {L"收藏标记", 1}},
            {{L"ID", L"2"}, {L"模型图片路径", L"D:\\pics\\twice.jpg"}, {L"名称", L"first"}},
            {{L"ID", L"3"}, {L"模型图片路径", L"D:\\pics\\twice.jpg"}, {L"名称", L"second"}},
            {{L"ID", L"4"}, {L"模型图片路径", L"D:\\pics\\O'Brien x.jpg"}}});
    // One saved folder already in the target and one listed twice in the source; only one new
    // folder should be added.
    Insert(source_, L"mylikepath", {{{L"path", L"D:\\pics\\"}}, {{L"path", L"E:\\it's *"}}, {{L"path", L"E:\\it's *"}}});
    const std::string sourceBytes = svtest::ReadBytes(source_);
    // The number to probe from, so the new IDs below come out as a predictable sequence.
    state_.NextId = 4;

    Click(L"zelbutton13");

    EXPECT_EQ(services_.request.title, L"选择数据库文件");
    // The filter holds an embedded NUL between its description and its pattern, the layout Windows
    // file dialogs use.
    EXPECT_EQ(services_.request.filter, std::wstring(L"所有数据文件") + L'\0' + L"*.mdb;");
    EXPECT_EQ(services_.request.initialFolder, root_.path());
    EXPECT_EQ(services_.request.defaultExtension, L"mdb");
    EXPECT_EQ(services_.messages, Texts{L"数据迁移完成！"});

    // Four entries: here.jpg, the full entry, the twice path and the bare entry; the upper-case
    // copy of here.jpg counts as already present.
    EXPECT_EQ(Entries().size(), 4u);
    // The full entry: every field copied but the number.
    const auto full = Where(L"D:\\pics\\O'Brien *.jpg");
    ASSERT_EQ(full.size(), 1u);
    for (const auto& [field, value] : kFull)
        if (field != L"ID") {
            EXPECT_EQ(full[0].at(field), value) << testing::PrintToString(field);
        }
    EXPECT_EQ(full[0].at(L"ID"), Value(L"105")) << "NextId 4 + 1 is taken by 5: a hundred on";
    // The present entry keeps its own fields.
    const auto here = Where(L"D:\\pics\\here.jpg");
    ASSERT_EQ(here.size(), 1u);
    EXPECT_EQ(here[0].at(L"关键词"), Value(L"mine"));
    // The source had 1 for this flag, yet the present entry keeps its 0, so a matched entry is
    // never overwritten.
    EXPECT_EQ(here[0].at(L"收藏标记"), Value(0));
    // A path twice in the source is added once, the first time.
    const auto twice = Where(L"D:\\pics\\twice.jpg");
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice[0].at(L"名称"), Value(L"first"));
    // The next new entry takes the number after the last one given.
    EXPECT_EQ(twice[0].at(L"ID"), Value(L"106"));
    // A bare source entry gets the defaults of a model import.
    const auto bare = Where(L"D:\\pics\\O'Brien x.jpg");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].at(L"模型风格"), Value(L"欧式"));
    EXPECT_EQ(bare[0].at(L"模型加入日期"), Value(L"2026/12/14"));
    EXPECT_EQ(bare[0].at(L"材质标记"), Value(0));
    // The defaults fill every field the bare source row left out, so nothing is stored as null.
    for (const auto& [field, value] : bare[0]) EXPECT_FALSE(value.IsNull()) << testing::PrintToString(field);

    // Sorted comparison: the existing folder is not added again and the doubled source folder is
    // added once.
    EXPECT_EQ(SavedFolders(), (Texts{L"D:\\pics\\", L"E:\\it's *"}));
    // The saved-folder list is redrawn once at the end, with no add call for each path.
    EXPECT_EQ(folders_.calls, Texts{L"show"});
    // NextId holds the last number given: 105 and 106 above, then 107 for the bare entry, which
    // comes last in source order.
    EXPECT_EQ(state_.NextId, 107);
    EXPECT_EQ(SavedId(), L"107");
    // Byte equality proves the migration neither wrote to the source nor changed it by opening it.
    EXPECT_EQ(svtest::ReadBytes(source_), sourceBytes) << "the source is only read";
    EXPECT_FALSE(maintenance_.ProgressWindow().IsLoaded()) << "the progress window is unloaded";

    // Again, and from this catalogue itself: nothing more.
    services_.messages.clear();
    // The same source a second time: every row is now present.
    Click(L"zelbutton13");
    services_.file = data1_.DatabaseName();
    // The target file as its own source: every row matches itself, and the test expects no error.
    Click(L"zelbutton13");
    EXPECT_EQ(Entries().size(), 4u);
    EXPECT_EQ(SavedFolders().size(), 2u);
    EXPECT_EQ(services_.messages, (Texts{L"数据迁移完成！", L"数据迁移完成！"}));
}

TEST_F(Migration, FieldsTheSourceLacksOrCannotFitTakeTheirDefaults) {
    // An older design: fewer fields, a flag stored as words, no saved folders.
    Sql(source_,
        "CREATE TABLE mytable (ID text, 名称 text, 模型图片路径 text, 材质标记 text, 收藏标记 text);"
        "INSERT INTO mytable VALUES ('1', 'n', 'D:\\a.jpg', 'abc', '1');"
        "INSERT INTO mytable VALUES ('2', NULL, NULL, '1', NULL);");
    Click(L"zelbutton13");
    EXPECT_EQ(services_.messages, Texts{L"数据迁移完成！"});
    const auto a = Where(L"D:\\a.jpg");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].at(L"名称"), Value(L"n"));
    // The text 'abc' in a flag column cannot be read as a number, so the default is stored in its
    // place.
    EXPECT_EQ(a[0].at(L"材质标记"), Value(0)) << "a value that does not fit takes the default";
    EXPECT_EQ(a[0].at(L"收藏标记"), Value(1)) << "a number written as text fits";
    EXPECT_EQ(a[0].at(L"使用次数"), Value(L"0")) << "a field the source lacks";
    EXPECT_EQ(a[0].at(L"模型加入日期"), Value(L"2026/12/14"));
    EXPECT_EQ(a[0].at(L"类型"), Value(L"家具"));
    EXPECT_EQ(a[0].at(L"ID"), Value(L"1"));
    // A row without a picture path is stored with an empty one.
    const auto none = Where(L"");
    ASSERT_EQ(none.size(), 1u);
    // The text '1' in this row fits, so it is copied.
    EXPECT_EQ(none[0].at(L"材质标记"), Value(1));
}

TEST_F(Migration, AFileThatIsNoCatalogueIsNeitherReadNorChanged) {
    // Five kinds of unusable source, each checked the same way: one message, the file left as it
    // was, and the catalogue left empty.
    struct Case {
        const char* name;
        std::function<void(const std::wstring&)> make;
    } cases[] = {
        {"text", [](const std::wstring& f) { svtest::WriteBytes(f, "not a database at all, just some words\r\n"); }},
        {"empty", [](const std::wstring& f) { svtest::WriteBytes(f, ""); }},
        {"other tables", [](const std::wstring& f) { Sql(f, "CREATE TABLE photos (path text);"); }},
        {"no picture path", [](const std::wstring& f) { Sql(f, "CREATE TABLE mytable (ID text, 名称 text);"); }},
        {"missing", [](const std::wstring&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services_.messages.clear();
        // The file name comes from the case index, 0.mdb to 4.mdb, so no case reuses a file left
        // by an earlier one.
        const std::wstring file = Path(L"other\\") + std::to_wstring(&c - cases) + L".mdb";
        c.make(file);
        // Recorded before the click, so the check below can prove a missing file stays missing and
        // an existing one keeps its bytes.
        const bool existed = std::filesystem::exists(file);
        const std::string before = existed ? svtest::ReadBytes(file) : std::string();
        services_.file = file;
        Click(L"zelbutton13");
        ASSERT_EQ(services_.messages.size(), 1u);
        // rfind(prefix, 0) == 0 tests that the message starts with the prefix; a reason may follow
        // it.
        EXPECT_EQ(services_.messages[0].rfind(L"数据迁移失败：所选文件不是可用的数据库", 0), 0u)
            << testing::PrintToString(services_.messages[0]);
        EXPECT_EQ(std::filesystem::exists(file), existed) << "never created";
        if (existed) {
            EXPECT_EQ(svtest::ReadBytes(file), before) << "never changed";
        }
        EXPECT_TRUE(Entries().empty());
        EXPECT_FALSE(maintenance_.ProgressWindow().IsLoaded());
    }
}

TEST_F(Migration, ACancelledFileDialogShowsNothing) {
    // An empty path is what the fake dialog returns when the user cancels.
    services_.file = L"";
    Click(L"zelbutton13");
    EXPECT_TRUE(services_.messages.empty());
    EXPECT_FALSE(maintenance_.ProgressWindow().IsLoaded());
    EXPECT_TRUE(folders_.calls.empty());
}

// Logs phase captions and each counter update as "total/current", in the order they arrive.
class RecordedProgress : public mnt::MigrationProgress {
public:
    void SetPhase(const std::wstring& caption) override { calls.push_back(caption); }
    void shuaxinjindu(int zongshu, int dqshu) override {
        calls.push_back(std::to_wstring(zongshu) + L"/" + std::to_wstring(dqshu));
    }
    Texts calls;
};

TEST_F(Migration, ProgressCountsEachPhaseFromItsFirstRow) {
    Insert(source_, L"mytable", {{{L"模型图片路径", L"D:\\a.jpg"}}, {{L"模型图片路径", L"D:\\b.jpg"}},
                                 {{L"模型图片路径", L"D:\\c.jpg"}}});
    Insert(source_, L"mylikepath", {{{L"path", L"D:\\x"}}, {{L"path", L"D:\\y"}}});
    RecordedProgress progress;
    rt::data::Data target;
    target.SetDatabaseName(data1_.DatabaseName());
    std::int32_t nextId = 0;
    int yields = 0;
    // A separate Data on the same catalogue file, so the call runs without the form; the callback
    // counts the yields.
    const auto r = mnt::MigrateCatalogue(source_, target, nextId, L"2026/12/14", progress, [&] {
        ++yields;
        return true;
    });
    EXPECT_TRUE(r.failure.empty());
    EXPECT_EQ(r.stored, 5);
    EXPECT_EQ(yields, 2) << "at the first row of each phase";
    // Each phase shows its caption, then the counter at its first row and at its last. With three
    // entries that gives 3/1 and 3/3, with no 3/2 in between.
    EXPECT_EQ(progress.calls, (Texts{mnt::kEntriesPhase, L"3/1", L"3/3", mnt::kFoldersPhase, L"2/1", L"2/2"}));

    // An empty mytable: the second phase still counts its own rows.
    RecordedProgress second;
    const std::wstring empty = Path(L"other\\empty.mdb");
    // Only saved folders are written, so the source's entry table holds no rows.
    Insert(empty, L"mylikepath", {{{L"path", L"D:\\z"}}});
    mnt::MigrateCatalogue(empty, target, nextId, L"2026/12/14", second, [] { return true; });
    // The empty entry phase logs its caption and no counter, and the folder phase still starts
    // counting from its own first row.
    EXPECT_EQ(second.calls, (Texts{mnt::kEntriesPhase, mnt::kFoldersPhase, L"1/1"}));
}

TEST_F(Migration, ClosingTheWindowEndsTheMigrationWithWholeEntries) {
    std::vector<Row> rows;
    // Eight yields' worth of rows, so a run stopped after the third yield is clearly unfinished.
    const int n = 8 * mnt::Batch::kRowsPerYield;
    for (int i = 0; i < n; ++i) rows.push_back({{L"模型图片路径", L"D:\\p" + std::to_wstring(i) + L".jpg"}});
    Insert(source_, L"mytable", rows);
    // The first two runs return true and so repost; the third posts WM_CLOSE to the form and
    // stops. The run meets that close at a later yield.
    during_.Post([&] {
        if (during_.runs < 3) return true;
        PostMessageW(form_.hWnd(), WM_CLOSE, 0, 0);
        return false;
    });
    Click(L"zelbutton13");
    EXPECT_FALSE(form_.IsLoaded());
    // A run ended by closing the window shows no completion or failure message.
    EXPECT_TRUE(services_.messages.empty());
    const size_t stored = Entries().size();
    // The close posted in the third run is met in a later yield.
    EXPECT_GE(stored, static_cast<size_t>(3 * mnt::Batch::kRowsPerYield));
    EXPECT_LT(stored, static_cast<size_t>(n)) << "the run stopped";
    // Only whole yields' batches are committed, so the stored count is a multiple of
    // kRowsPerYield.
    EXPECT_EQ(stored % mnt::Batch::kRowsPerYield, 0u);
    // Even a stopped run leaves the saved ID equal to the last number it gave out.
    EXPECT_EQ(SavedId(), std::to_wstring(state_.NextId));

    // The form is loaded again after the close, and the same migration then completes the rest.
    ASSERT_TRUE(form_.Load());
    Click(L"zelbutton13");
    EXPECT_EQ(Entries().size(), static_cast<size_t>(n)) << "the rest, no duplicate";
    EXPECT_EQ(services_.messages, Texts{L"数据迁移完成！"});
}

// ---------------------------------------------------------------- Form5

class ProgressWindow : public MaintenanceTest {
public:
    // Renders the client area into a memory bitmap through WM_PRINTCLIENT, so the pixel read does
    // not depend on what covers the window on screen or on its colour key.
    COLORREF PixelAt(mnt::Form5& w, int x, int y) {
        RECT rc;
        GetClientRect(w.hWnd(), &rc);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, rc.right, rc.bottom);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bmp);
        SendMessageW(w.hWnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        const COLORREF c = GetPixel(dc, x, y);
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
        return c;
    }
};

TEST_F(ProgressWindow, StartUpLeavesItLoadedHiddenAndKeyedOnPureRed) {
    maintenance_.PrepareProgressWindow(form_);
    mnt::Form5& w = maintenance_.ProgressWindow();
    ASSERT_TRUE(w.IsLoaded());
    EXPECT_FALSE(IsWindowVisible(w.hWnd()));
    EXPECT_TRUE(GetWindowLongPtrW(w.hWnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
    COLORREF key = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(w.hWnd(), &key, nullptr, &flags));
    // With LWA_COLORKEY, pure red pixels of the window are drawn transparent.
    EXPECT_EQ(key, RGB(255, 0, 0));
    EXPECT_TRUE(flags & LWA_COLORKEY);
    EXPECT_FALSE(GetWindowLongPtrW(w.hWnd(), GWL_STYLE) & WS_CAPTION) << "no title bar";
    // Label3 is the bar's fill: zero width before any progress.
    EXPECT_EQ(w(L"Label3").Width(), 0);
    EXPECT_EQ(w.Caption(), L"数据迁移进度");
    maintenance_.UnloadProgressWindow();
    EXPECT_FALSE(w.IsLoaded());
}

TEST_F(ProgressWindow, TheBarFillsAndTheCounterPutsTheTotalFirst) {
    mnt::Form5& w = maintenance_.ProgressWindow();
    w.Show();
    struct Case {
        int total, current;
        double width;
        const wchar_t* counter;
    } cases[] = {{250, 1, 6170.0 / 250, L"250/1"}, {250, 125, 3085, L"250/125"}, {250, 250, 6170, L"250/250"}};
    for (const Case& c : cases) {
        w.shuaxinjindu(c.total, c.current);
        // 15 twips is one pixel at 96 DPI, so the fill may differ from the exact value by up to
        // one pixel of rounding.
        EXPECT_NEAR(w(L"Label3").Width(), c.width, 15) << c.counter;
        EXPECT_EQ(w.Ctl<forms::Label>(L"Label4").Caption(), c.counter);
    }
    // Half way: the fill's grey on the left of the frame, the frame's white on the right.
    w.shuaxinjindu(2, 1);
    // Integer arithmetic: 675 / 2 is 337, and 1185 / 15 is 79; dividing by 15 turns twips into
    // pixels.
    const int y = (848 + 675 / 2) / 15;
    EXPECT_EQ(PixelAt(w, 20, y), RGB(0xE0, 0xE0, 0xE0));
    EXPECT_EQ(PixelAt(w, 400, y), GetSysColor(COLOR_WINDOW));
    EXPECT_NE(PixelAt(w, 5, 5), RGB(255, 0, 0)) << "the panel covers the window";
    // A row of fill-grey pixels across the bar shows no counter text is drawn over it.
    for (int x = 20; x < 100; x += 4) EXPECT_EQ(PixelAt(w, x, 60), RGB(0xE0, 0xE0, 0xE0)) << "no text in the bar";
    w.Unload();
}

TEST_F(ProgressWindow, DraggingWithTheLeftButtonMovesTheWindow) {
    mnt::Form5& w = maintenance_.ProgressWindow();
    w.Show();
    const double left = w.Left(), top = w.Top();
    // A 20 by 5 pixel drag with the left button held moves the window by 300 by 75 twips.
    SendMessageW(w.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageW(w.hWnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 15));
    EXPECT_NEAR(w.Left(), left + 20 * 15, 15);
    EXPECT_NEAR(w.Top(), top + 5 * 15, 15);
    // Same move with only the right button flag: the window must stay where it is.
    SendMessageW(w.hWnd(), WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(60, 60));
    EXPECT_NEAR(w.Left(), left + 20 * 15, 15) << "only the left button drags";
    SendMessageW(w.hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(30, 15));
    w.Unload();
}

}  // namespace
