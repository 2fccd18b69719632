// Entry inserts and the free-ID probe on real catalogue files.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "runtime/data/data.h"
#include "sorvane/catalogue/fill.h"
#include "sorvane/catalogue/statements.h"
#include "sorvane/maintenance/entries.h"
#include "tests/runtime/data/temp_folder.h"

using rt::data::Value;
using namespace sorvane::maintenance;
namespace cat = sorvane::catalogue;

namespace {

// The largest 32-bit ID; the probe cases put NextId next to it, so that a step past it would
// overflow to a negative number.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
// A fixed date is passed as the insert date, so the stored date fields can be compared exactly
// with it.
constexpr const wchar_t* kToday = L"2026/12/14";

// Each test gets a fresh temporary folder. data_ is the connection the inserts use, and state_
// carries the NextId counter and the result list that each insert updates.
class Entries : public ::testing::Test {
public:
    // Tests that switch data_ to another folder point it back here at the end of each case, so
    // that folder's file is no longer held open.
    void SetUp() override { data_.SetDatabaseName(root_ / L"mydata.mdb"); }

    // A bare entry with just an ID and a picture path.
    void Put(const std::wstring& id, const std::wstring& picture) {
        // Only the ID and the picture path are set. These rows stand for IDs already in use and
        // pictures already catalogued.
        data_.SetRecordSource(cat::SelectAll(L"mytable"));
        ASSERT_TRUE(data_.Refresh());
        auto rs = data_.Recordset();
        ASSERT_TRUE(rs->AddNew());
        ASSERT_TRUE(rs->Fields(L"ID").SetValue(Value(id)));
        ASSERT_TRUE(rs->Fields(L"模型图片路径").SetValue(Value(picture)));
        ASSERT_TRUE(rs->Update());
    }
    // Reads go through a second Data on the same file, so data_'s record source and current row
    // stay as the inserts left them.
    std::shared_ptr<rt::data::Recordset> Rows(const rt::data::Statement& st) {
        rt::data::Data d;
        d.SetDatabaseName(data_.DatabaseName());
        d.SetRecordSource(st);
        d.Refresh();
        return d.Recordset();
    }
    // The count of rows in mytable, read through a separate connection.
    long Count() { return Rows(cat::SelectAll(L"mytable"))->RecordCount(); }
    // Uses the same duplicate query as the inserts, so the IDs found are the rows the duplicate
    // check would match for this picture.
    std::vector<std::wstring> IdsOf(const std::wstring& picture) {
        std::vector<std::wstring> ids;
        for (auto rs = Rows(cat::SelectPictureDuplicate(picture)); !rs->Eof(); rs->MoveNext()) {
            std::wstring id;
            rs->Fields(L"ID").Text(id);
            ids.push_back(id);
        }
        return ids;
    }

    svtest::TempFolder root_;
    rt::data::Data data_;
    cat::ModuleState state_;
};

// Each insert tries NextId+1 and, while that ID is taken, adds 100. For example, NextId 4 with 5
// used gives 105, and the next insert gives 106. With 5 and 105 both used it gives 205. With
// NextId 10, the used 5 and 10 lie at or below the start, so the result is 11.
TEST_F(Entries, NewIdsSkipUsedNumbersInStepsOfAHundred) {
    struct Case {
        const char* name;
        std::int32_t nextId;
        std::vector<std::wstring> used;
        std::vector<std::wstring> expected;  // IDs of two inserts in a row
    } cases[] = {
        {"empty catalogue, no saved number", 0, {}, {L"1", L"2"}},
        {"the next number is taken", 4, {L"5"}, {L"105", L"106"}},
        {"and the one a hundred on too", 4, {L"5", L"105"}, {L"205", L"206"}},
        {"a lower number in use is no hindrance", 10, {L"5", L"10"}, {L"11", L"12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own catalogue, so the used IDs of one case do not show up in the next.
        svtest::TempFolder folder;
        data_.SetDatabaseName(folder / L"mydata.mdb");
        for (size_t i = 0; i < c.used.size(); ++i) Put(c.used[i], L"D:\\old\\" + std::to_wstring(i) + L".jpg");
        // The state is reset before NextId is seeded, so the result list and ResultCount start
        // empty.
        state_ = cat::ModuleState();
        state_.NextId = c.nextId;
        std::vector<std::wstring> got;
        for (const wchar_t* pic : {L"D:\\new\\a.jpg", L"D:\\new\\b.jpg"}) {
            ASSERT_EQ(InsertModelRecord(data_, state_, pic, L"D:\\m", kToday).outcome, AddResult::Added);
            // ResultCount is the index of the last listed record, so this reads the ID of the
            // record just added.
            got.push_back(state_.ResultList.SlotText(state_.ResultCount, cat::kSlotId));
            // Exactly one stored row has this picture, and its ID is the one shown in the list.
            EXPECT_EQ(IdsOf(pic), std::vector<std::wstring>{got.back()}) << "stored as listed";
        }
        EXPECT_EQ(got, c.expected);
        // NextId ends at the last ID handed out, for example 106 after 105 and 106.
        EXPECT_EQ(std::to_wstring(state_.NextId), c.expected.back());
        // This releases the case's file before its folder object is destroyed.
        data_.SetDatabaseName(root_ / L"mydata.mdb");  // let the folder go
    }
}

// NextId kMax-1 probes kMax, which is free. NextId kMax has no successor. NextId kMax-60 finds
// kMax-59 taken, and a further 100 would pass kMax. NextId kMax-101 finds kMax-100 taken, and
// adding 100 lands exactly on kMax.
TEST_F(Entries, TheProbeStopsBeforeTheLargestNumberWraps) {
    struct Case {
        const char* name;
        std::int32_t nextId;
        std::vector<std::int32_t> used;
        bool added;
        std::int32_t id;  // the new ID when added
    } cases[] = {
        {"the largest number itself is free", kMax - 1, {}, true, kMax},
        {"no number left after the largest", kMax, {}, false, 0},
        {"a step of a hundred would pass it", kMax - 60, {kMax - 59}, false, 0},
        {"a step that just fits", kMax - 101, {kMax - 100}, true, kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        svtest::TempFolder folder;
        data_.SetDatabaseName(folder / L"mydata.mdb");
        for (std::int32_t id : c.used) Put(std::to_wstring(id), L"D:\\old\\" + std::to_wstring(id) + L".jpg");
        // The row count before the insert shows on failure that no row was written.
        const long before = Count();
        state_ = cat::ModuleState();
        state_.NextId = c.nextId;
        // Material inserts take their ID with the same probe as model inserts.
        const AddResult r = InsertMaterialRecord(data_, state_, L"D:\\new\\a.jpg", kToday);
        if (c.added) {
            EXPECT_EQ(r.outcome, AddResult::Added);
            EXPECT_EQ(IdsOf(L"D:\\new\\a.jpg"), std::vector<std::wstring>{std::to_wstring(c.id)});
        } else {
            EXPECT_EQ(r.outcome, AddResult::Failed);
            EXPECT_EQ(r.error, AddError::IdsExhausted);
            EXPECT_EQ(Count(), before) << "no entry with a used or wrapped ID";
            EXPECT_EQ(state_.ResultCount, 0);
            // NextId may stay the same or advance, but it must never drop below its start by
            // wrapping.
            EXPECT_GE(state_.NextId, c.nextId) << "never wrapped to a negative number";
            EXPECT_FALSE(AddErrorText(r).empty());
        }
        data_.SetDatabaseName(root_ / L"mydata.mdb");
    }
}

// All cases run against one catalogue, so the pictures added by earlier non-duplicate cases remain
// for the later ones. Matching is on the whole path, with ASCII case ignored. Quotes, percent
// signs, underscores and asterisks in a path are compared as ordinary characters.
TEST_F(Entries, APictureAlreadyCataloguedAddsNothing) {
    Put(L"1", L"D:\\pics\\O'Brien 50%_a*.jpg");
    Put(L"2", L"D:\\pics\\chair.jpg");
    struct Case {
        const wchar_t* picture;
        bool duplicate;
    } cases[] = {
        {L"D:\\pics\\O'Brien 50%_a*.jpg", true},
        {L"D:\\PICS\\CHAIR.JPG", true},  // the engine's equality ignores ASCII case
        {L"D:\\pics\\O'Brien 50%_ab.jpg", false},  // quotes and wildcards are plain text
        {L"D:\\pics\\O'Brien 5", false},
        {L"D:\\pics\\chair.jpg.bak", false},  // the whole path, not a prefix
        {L"D:\\pics\\chair", false},
        {L"D:\\pics\\chaïr.jpg", false},
    };
    for (const Case& c : cases) {
        // The trace carries the row count, so a failure shows how far the catalogue had grown by
        // that case.
        SCOPED_TRACE(testing::Message() << (c.duplicate ? "duplicate " : "new ") << Count());
        state_ = cat::ModuleState();
        // IDs 1 and 2 are used, so 11 would be the next number. A duplicate must leave NextId at
        // 10, which shows the duplicate check comes before any number is taken.
        state_.NextId = 10;
        const long before = Count();
        const AddResult r = InsertModelRecord(data_, state_, c.picture, L"D:\\m", kToday);
        if (c.duplicate) {
            EXPECT_EQ(r.outcome, AddResult::Duplicate);
            EXPECT_EQ(state_.NextId, 10) << "no number used";
            EXPECT_EQ(state_.ResultCount, 0);
            EXPECT_EQ(state_.ResultList.Count(), 0) << "nothing listed";
            EXPECT_EQ(Count(), before);
        } else {
            EXPECT_EQ(r.outcome, AddResult::Added);
            EXPECT_EQ(Count(), before + 1);
            EXPECT_EQ(IdsOf(c.picture).size(), 1u);
            // The row just added must now be found by the duplicate check.
            EXPECT_EQ(InsertModelRecord(data_, state_, c.picture, L"D:\\m", kToday).outcome, AddResult::Duplicate)
                << "a second insert of the same picture";
        }
    }
}

// fields[0] is the picture path and fields[1] the model folder. For a material, the folder stored
// equals the picture path.
TEST_F(Entries, InsertsWriteAllFieldsAndListWhatTheyStored) {
    struct Case {
        bool material;
        std::vector<std::pair<const wchar_t*, Value>> fields;
    } cases[] = {
        {false,
         {{L"模型图片路径", L"D:\\pics\\chair.old.jpg"}, {L"模型所在文件夹", L"E:\\models\\chair.old"}, {L"ID", L"1"},
          {L"名称", L""}, {L"模型风格", L"欧式"}, {L"类型", L"家具"}, {L"模型加入日期", kToday},
          {L"模型生产日期", kToday}, {L"复杂度", L"简单"}, {L"使用次数", L"0"}, {L"查看次数", L"0"},
          {L"推荐使用指数", L"0"}, {L"max版本", L"10"}, {L"点数", L"0"}, {L"面数", L"0"}, {L"物体个数", L"0"},
          {L"模型大小", L"0"}, {L"关键词", L""}, {L"关联我的模型_公司", L""}, {L"关联我的模型_日期", L""},
          {L"关联我的模型_其他", L""}, {L"材质标记", 0}, {L"最后使用日期", L""}, {L"收藏标记", 0}, {L"常用标记", 0},
          {L"模型指定标记", L"0"}, {L"扩展1", L"0"}, {L"扩展2", L"0"}, {L"扩展3", L"0"}, {L"扩展4", L"0"},
          {L"扩展5", L"0"}}},
        {true,
         {{L"模型图片路径", L"D:\\wood\\oak.png"}, {L"模型所在文件夹", L"D:\\wood\\oak.png"}, {L"ID", L"1"},
          {L"模型风格", L"材质"}, {L"类型", L"木材"}, {L"材质标记", 1}, {L"max版本", L"10"}, {L"扩展5", L"0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material ? "material" : "model");
        svtest::TempFolder folder;
        data_.SetDatabaseName(folder / L"mydata.mdb");
        state_ = cat::ModuleState();
        const std::wstring picture = c.fields[0].second.text();
        const AddResult r = c.material ? InsertMaterialRecord(data_, state_, picture, kToday)
                                       : InsertModelRecord(data_, state_, picture, c.fields[1].second.text(), kToday);
        ASSERT_EQ(r.outcome, AddResult::Added);
        auto rs = Rows(cat::SelectAll(L"mytable"));
        ASSERT_EQ(rs->RecordCount(), 1);
        // Every column must be written, including the columns that are not listed in fields.
        for (int i = 0; i < rs->FieldCount(); ++i) {
            Value v;
            ASSERT_TRUE(rs->Read(i, v));
            EXPECT_FALSE(v.IsNull()) << "no field left unwritten: " << testing::PrintToString(rs->FieldName(i));
        }
        for (const auto& [name, value] : c.fields) {
            Value v;
            ASSERT_TRUE(rs->Fields(name).Read(v));
            EXPECT_EQ(v, value) << testing::PrintToString(std::wstring(name));
        }
        // Every slot of the listed record agrees with the stored entry.
        ASSERT_EQ(state_.ResultCount, 1);
        // A record built from the stored row by CopyRowToRecord, so the listed slots can be
        // compared with what reading the row back gives.
        cat::ResultList fromRow;
        fromRow.SizeTo(1);
        cat::CopyRowToRecord(*rs, fromRow, 1);
        for (int s : {1, 2, 3, 4, 5, 8, 9, 10, 11, 16, 17, 18, 22, 23, 24, 25, 26, 27})
            EXPECT_EQ(state_.ResultList.SlotText(1, s), fromRow.SlotText(1, s)) << "slot " << s;
        // These slots read "0" in the listed record for both kinds of insert.
        for (int s : {6, 7, 12, 13, 14, 15}) EXPECT_EQ(state_.ResultList.SlotText(1, s), L"0") << "slot " << s;
        // Slot 26 carries the material flag: 1 for a material, 0 for a model.
        EXPECT_EQ(state_.ResultList.SlotText(1, 26), c.material ? L"1" : L"0");
        // Slot 22 holds the last element of the picture path. "chair.old.jpg" keeps both of its
        // dots.
        EXPECT_EQ(state_.ResultList.SlotText(1, 22), c.material ? L"oak.png" : L"chair.old.jpg");
        data_.SetDatabaseName(root_ / L"mydata.mdb");
    }
}

TEST_F(Entries, AFailedWriteStoresAndListsNothing) {
    Put(L"1", L"D:\\pics\\a.jpg");
    // The read-only switch comes after Put, so the catalogue already holds ID 1 but the insert's
    // write fails.
    data_.SetReadOnly(true);
    // The probe skips the used 1 and takes 2. That number is counted as used even though nothing
    // is stored.
    state_.NextId = 1;
    const AddResult r = InsertModelRecord(data_, state_, L"D:\\pics\\b.jpg", L"D:\\m", kToday);
    EXPECT_EQ(r.outcome, AddResult::Failed);
    EXPECT_EQ(r.error, AddError::Write);
    EXPECT_EQ(r.dataError, rt::data::Error::ReadOnly);
    EXPECT_NE(AddErrorText(r).find(L"只读"), std::wstring::npos) << "says what failed";
    EXPECT_EQ(state_.ResultCount, 0);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(state_.NextId, 2) << "the number taken stays used up";

    // The folder does not exist, so the duplicate lookup fails before any write is tried, and the
    // error reported is Lookup.
    rt::data::Data missing;
    missing.SetDatabaseName(root_ / L"none\\mydata.mdb");
    EXPECT_EQ(InsertModelRecord(missing, state_, L"D:\\pics\\c.jpg", L"D:\\m", kToday).error, AddError::Lookup);
}

// The year is padded to four digits and the month and day to two, so 999 becomes "0999" and 5
// becomes "05".
TEST(EntryText, DatesHaveFourDigitYearsAndTwoDigitMonthsAndDays) {
    EXPECT_EQ(DateText(2013, 5, 7), L"2013/05/07");
    EXPECT_EQ(DateText(999, 12, 31), L"0999/12/31");
}

}  // namespace
