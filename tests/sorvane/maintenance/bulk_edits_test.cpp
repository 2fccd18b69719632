// The batches on real catalogue files: deleting a folder's entries, the
// reset and the folder move, each all or nothing.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "sorvane/maintenance/bulk_edits.h"
#include "tests/runtime/data/raw_catalogue.h"
#include "tests/sorvane/maintenance/catalogue_fixture.h"

using namespace sorvane::maintenance;
namespace cat = sorvane::catalogue;
using Texts = std::vector<std::wstring>;

namespace {

// Each test gets its own catalogue file, and SetUp points data_ at it before the test body adds
// rows.
class BulkEditsTest : public ::testing::Test {
protected:
    void SetUp() override { data_.SetDatabaseName(cat_.file()); }
    // A trigger that refuses one kind of change to the entry with this ID.
    void Refuse(const char* change, const char* id) {
        svtest::Raw raw(cat_.file());
        // A DELETE trigger sees only the old row, while an UPDATE is matched on the new one.
        const std::string row = std::string(change) == "DELETE" ? "old" : "new";
        ASSERT_TRUE(raw.Exec(std::string("CREATE TRIGGER refuse BEFORE ") + change + " ON mytable WHEN " + row +
                             ".ID='" + id + "' BEGIN SELECT RAISE(ABORT,'refused'); END;"));
    }

    svtest::CatalogueFile cat_;
    rt::data::Data data_;
};

// Entry 4 goes because ASCII case is ignored. Entry 3 stays because pics2 is another folder, and
// entry 5 stays because picsa.jpg has no separator after pics. So the count is 3.
TEST_F(BulkEditsTest, UnloadingAFolderLeavesItsSiblingsAlone) {
    cat_.Add({{L"1", L"D:\\pics\\a.jpg", L"M:\\a"},
              {L"2", L"D:\\pics\\sub\\b.jpg", L"M:\\b"},
              {L"3", L"D:\\pics2\\c.jpg", L"M:\\c"},
              {L"4", L"d:\\PICS\\d.jpg", L"M:\\d"},  // the catalogue ignores ASCII case
              {L"5", L"D:\\picsa.jpg", L"M:\\e"}});
    // Both spellings run on a fresh file, so the shared catalogue stays whole for the last check.
    for (const wchar_t* folder : {L"D:\\pics", L"D:\\pics\\"}) {
        SCOPED_TRACE(folder);
        svtest::CatalogueFile fresh;
        fresh.Add({{L"1", L"D:\\pics\\a.jpg", L"M:\\a"}, {L"3", L"D:\\pics2\\c.jpg", L"M:\\c"}});
        rt::data::Data d;
        d.SetDatabaseName(fresh.file());
        const BatchResult r = DeleteSelected(d, *cat::SelectPicturesUnder(folder));
        EXPECT_EQ(r.outcome, Outcome::Done);
        EXPECT_EQ(r.count, 1);
        EXPECT_EQ(fresh.Ids(), (Texts{L"3"}));
    }
    const BatchResult r = DeleteSelected(data_, *cat::SelectPicturesUnder(L"D:\\pics"));
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(cat_.Ids(), (Texts{L"3", L"5"}));
}

// In a LIKE pattern % and _ would match other text; here only entry 1 matches. Entry 2 would match
// if _ were a wildcard, and entry 3 lies in another folder.
TEST_F(BulkEditsTest, QuotesAndPatternCharactersInAFolderAreTakenAsWritten) {
    cat_.Add({{L"1", L"D:\\it's 50%_x\\a.jpg", L""},
              {L"2", L"D:\\it's 50%Ax\\b.jpg", L""},
              {L"3", L"D:\\it's 50%_xy\\c.jpg", L""},
              {L"4", L"D:\\it's 50% x\\d.jpg", L""}});
    const BatchResult r = DeleteSelected(data_, *cat::SelectPicturesUnder(L"D:\\it's 50%_x"));
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(cat_.Ids(), (Texts{L"2", L"3", L"4"}));
}

TEST_F(BulkEditsTest, AFolderWithoutEntriesDeletesNothing) {
    cat_.Add({L"1", L"D:\\pics\\a.jpg", L""});
    // An unmatched folder reports NoneFound, not Done with a zero count.
    EXPECT_EQ(DeleteSelected(data_, *cat::SelectPicturesUnder(L"D:\\other")).outcome, Outcome::NoneFound);
    EXPECT_EQ(cat_.Ids(), (Texts{L"1"}));
}

// Entry 1 may be deleted before the trigger stops entry 2, yet all three remain, and the
// connection is left outside a transaction.
TEST_F(BulkEditsTest, AFailingDeleteLeavesEveryEntry) {
    cat_.Add({{L"1", L"D:\\pics\\a.jpg", L""}, {L"2", L"D:\\pics\\b.jpg", L""}, {L"3", L"D:\\pics\\c.jpg", L""}});
    Refuse("DELETE", "2");
    EXPECT_EQ(DeleteSelected(data_, *cat::SelectPicturesUnder(L"D:\\pics")).outcome, Outcome::Failed);
    EXPECT_EQ(cat_.Ids(), (Texts{L"1", L"2", L"3"}));
    EXPECT_FALSE(data_.InTransaction());
}

// While another connection holds a transaction open, each of the three batches fails and reports
// Busy as the reason; the entry survives the rollback.
TEST_F(BulkEditsTest, AnotherWriterMakesABatchFailAndSayWhy) {
    cat_.Add({L"1", L"D:\\pics\\a.jpg", L""});
    rt::data::Data other;
    other.SetDatabaseName(cat_.file());
    ASSERT_TRUE(other.BeginTrans());
    for (const BatchResult& r : {DeleteSelected(data_, *cat::SelectPicturesUnder(L"D:\\pics")), EmptyCatalogue(data_),
                                 MoveFolder(data_, L"D:\\pics", L"E:")}) {
        EXPECT_EQ(r.outcome, Outcome::Failed);
        EXPECT_EQ(r.error, rt::data::Error::Busy);
    }
    other.Rollback();
    EXPECT_EQ(cat_.Ids(), (Texts{L"1"}));
}

// The count is 2, the entries only, though one saved folder is emptied too. Peers are kept.
TEST_F(BulkEditsTest, ResetEmptiesEntriesAndSavedFoldersButKeepsPeers) {
    cat_.Add({{L"1", L"D:\\a.jpg", L""}, {L"2", L"D:\\b.jpg", L""}});
    cat_.Save(L"D:\\pics\\");
    cat_.AddPeer(L"10.0.0.2");
    int yields = 0;
    // The comma operator counts the call and then returns true, meaning carry on.
    const BatchResult r = EmptyCatalogue(data_, [&] { return ++yields, true; });
    EXPECT_EQ(r.outcome, Outcome::Done);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(yields, 2);  // at the first entry and the first saved folder
    EXPECT_TRUE(cat_.Ids().empty());
    EXPECT_TRUE(cat_.Column(L"mylikepath", L"path").empty());
    EXPECT_EQ(cat_.Column(L"IP", L"IP"), (Texts{L"10.0.0.2"}));

    // Resetting an already empty catalogue gives Done, not NoneFound.
    EXPECT_EQ(EmptyCatalogue(data_).outcome, Outcome::Done);  // an empty catalogue resets too
}

// Messages run at the first row of each phase and every 64 rows after it,
// as during the imports (the reset empties each table in one statement,
// after one yield); a stop asked for at any of them undoes the batch.
TEST_F(BulkEditsTest, LongBatchesYieldEverySixtyFourRows) {
    cat_.Save(L"D:\\m\\");
    // Builds 129 entries in one statement, entry i with picture D:\m\i.jpg and folder D:\m\i.
    ASSERT_TRUE(svtest::Raw(cat_.file()).Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 129) "
                         "INSERT INTO mytable (ID, 模型图片路径, 模型所在文件夹) "
                         "SELECT i, 'D:\\m\\' || i || '.jpg', 'D:\\m\\' || i FROM n"));
    struct Case {
        const char* what;
        std::function<BatchResult(const Yield&)> run;
        int yields;  // 129 rows: at rows 0, 64 and 128; one saved folder: at row 0
    };
    // The cases run in order: the unload finds the entries under E:\n only because the rewrite
    // moved them there, which is why the table is empty afterwards.
    const Case cases[] = {
        {"rewrite", [&](const Yield& y) { return MoveFolder(data_, L"D:\\m", L"E:\\n", y); }, 4},
        {"unload", [&](const Yield& y) { return DeleteSelected(data_, *cat::SelectPicturesUnder(L"E:\\n"), y); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring before = cat_.FieldOf(L"129", L"模型图片路径");
        // Stopping at each yield in turn, the stopAt-th call returns false. Each stopped run must
        // leave all 129 entries and entry 129's picture as they were.
        for (int stopAt = 1; stopAt <= c.yields; ++stopAt) {
            int yields = 0;
            EXPECT_EQ(c.run([&] { return ++yields < stopAt; }).outcome, Outcome::Stopped);
            EXPECT_EQ(yields, stopAt);
            EXPECT_EQ(cat_.Ids().size(), 129u);
            EXPECT_EQ(cat_.FieldOf(L"129", L"模型图片路径"), before);
        }
        int yields = 0;
        const BatchResult r = c.run([&] { return ++yields, true; });
        EXPECT_EQ(r.outcome, Outcome::Done);
        EXPECT_EQ(yields, c.yields);
    }
    EXPECT_TRUE(cat_.Ids().empty());
    int yields = 0;
    EXPECT_EQ(EmptyCatalogue(data_, [&] { return ++yields, true; }).outcome, Outcome::Done);
    EXPECT_EQ(yields, 2);  // each table in one statement, after one yield
}

// The first yield carries on and the second stops, after mytable was already emptied in the same
// batch, yet the three entries come back. The refused delete of entry 3 then fails the reset with
// both tables whole.
TEST_F(BulkEditsTest, AStopOrAFailureDuringTheResetLeavesTheCatalogue) {
    cat_.Add({{L"1", L"D:\\a.jpg", L""}, {L"2", L"D:\\b.jpg", L""}, {L"3", L"D:\\c.jpg", L""}});
    cat_.Save(L"D:\\pics\\");
    int yields = 0;
    EXPECT_EQ(EmptyCatalogue(data_, [&] { return ++yields < 2; }).outcome, Outcome::Stopped);  // in mylikepath
    EXPECT_EQ(cat_.Ids(), (Texts{L"1", L"2", L"3"}));
    EXPECT_EQ(cat_.Column(L"mylikepath", L"path"), (Texts{L"D:\\pics\\"}));

    Refuse("DELETE", "3");
    EXPECT_EQ(EmptyCatalogue(data_).outcome, Outcome::Failed);
    EXPECT_EQ(cat_.Ids(), (Texts{L"1", L"2", L"3"}));
    EXPECT_EQ(cat_.Column(L"mylikepath", L"path"), (Texts{L"D:\\pics\\"}));
}

// The count of 5 is entries 1, 2 and 4 plus two saved folders. Entry 2 keeps its model folder,
// which is elsewhere. Entry 4 keeps its picture, where the folder is not at the start, but its
// model folder equals the folder.
TEST_F(BulkEditsTest, MovingAFolderRewritesOnlyPathsThatStartWithIt) {
    cat_.Add({{L"1", L"D:\\models\\chair.jpg", L"D:\\models\\chair"},
              {L"2", L"d:\\MODELS\\x.jpg", L"F:\\elsewhere\\x"},        // picture only, other case
              {L"3", L"D:\\models2\\y.jpg", L"D:\\models2\\y"},         // sibling
              {L"4", L"C:\\copy\\D:\\models\\z.jpg", L"D:\\models"},    // the model folder is the folder
              {L"5", L"D:\\mymodels\\w.jpg", L"D:\\mymodels\\w"}});
    cat_.Save(L"D:\\models\\");
    cat_.Save(L"D:\\models\\sub\\");
    cat_.Save(L"D:\\models2\\");
    const BatchResult r = MoveFolder(data_, L"D:\\models", L"E:\\lib");
    EXPECT_EQ(r.outcome, Outcome::Done);
    EXPECT_EQ(r.count, 5);  // entries 1, 2, 4 and two saved folders
    EXPECT_EQ(cat_.FieldOf(L"1", L"模型图片路径"), L"E:\\lib\\chair.jpg");
    EXPECT_EQ(cat_.FieldOf(L"1", L"模型所在文件夹"), L"E:\\lib\\chair");
    EXPECT_EQ(cat_.FieldOf(L"2", L"模型图片路径"), L"E:\\lib\\x.jpg");
    EXPECT_EQ(cat_.FieldOf(L"2", L"模型所在文件夹"), L"F:\\elsewhere\\x");
    EXPECT_EQ(cat_.FieldOf(L"3", L"模型图片路径"), L"D:\\models2\\y.jpg");
    EXPECT_EQ(cat_.FieldOf(L"4", L"模型图片路径"), L"C:\\copy\\D:\\models\\z.jpg");
    EXPECT_EQ(cat_.FieldOf(L"4", L"模型所在文件夹"), L"E:\\lib");
    EXPECT_EQ(cat_.FieldOf(L"5", L"模型图片路径"), L"D:\\mymodels\\w.jpg");
    EXPECT_EQ(cat_.Column(L"mylikepath", L"path"), (Texts{L"D:\\models2\\", L"E:\\lib\\", L"E:\\lib\\sub\\"}));
}

TEST_F(BulkEditsTest, ASavedFolderMovedOntoOneAlreadySavedIsNotKeptTwice) {
    cat_.Save(L"D:\\old\\a\\");
    cat_.Save(L"e:\\NEW\\a\\");
    cat_.Save(L"D:\\old\\b\\");
    EXPECT_EQ(MoveFolder(data_, L"D:\\old", L"E:\\new").outcome, Outcome::Done);
    EXPECT_EQ(cat_.Column(L"mylikepath", L"path"), (Texts{L"E:\\new\\b\\", L"e:\\NEW\\a\\"}));
}

TEST_F(BulkEditsTest, NothingToMoveIsReportedAndChangesNothing) {
    cat_.Add({L"1", L"D:\\mypics\\x.jpg", L"D:\\mypics\\x"});
    // A name inside a path, a prefix without a separator, a lone backslash and empty text each
    // find nothing.
    for (const wchar_t* from : {L"pics", L"D:\\my", L"\\", L""})
        EXPECT_EQ(MoveFolder(data_, from, L"E:\\lib").outcome, Outcome::NoneFound) << from;
    EXPECT_EQ(cat_.FieldOf(L"1", L"模型图片路径"), L"D:\\mypics\\x.jpg");
}

// The first run stops at its second yield and the second fails on entry 2's update. Both must
// leave every picture path and the saved folder unchanged.
TEST_F(BulkEditsTest, AFailingOrStoppedMoveLeavesEveryPath) {
    cat_.Add({{L"1", L"D:\\m\\a.jpg", L"D:\\m\\a"}, {L"2", L"D:\\m\\b.jpg", L"D:\\m\\b"}});
    cat_.Save(L"D:\\m\\");
    int yields = 0;
    EXPECT_EQ(MoveFolder(data_, L"D:\\m", L"E:", [&] { return ++yields < 2; }).outcome, Outcome::Stopped);
    Refuse("UPDATE", "2");
    EXPECT_EQ(MoveFolder(data_, L"D:\\m", L"E:").outcome, Outcome::Failed);
    EXPECT_EQ(cat_.Column(L"mytable", L"模型图片路径"), (Texts{L"D:\\m\\a.jpg", L"D:\\m\\b.jpg"}));
    EXPECT_EQ(cat_.Column(L"mylikepath", L"path"), (Texts{L"D:\\m\\"}));
}

}  // namespace
