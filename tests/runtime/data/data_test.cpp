// The database control on real catalogue files in temporary folders.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "runtime/data/data.h"
#include "runtime/data/dialect.h"
#include "runtime/data/schema.h"
#include "runtime/data/sqlite_text.h"
#include "tests/runtime/data/temp_folder.h"

using rt::data::Data;
using rt::data::Error;
using rt::data::Statement;
using rt::data::Utf8;
using rt::data::Value;

// Memory running out: while g_allocationsLeft is not negative, it counts the
// allocations that still succeed; every one after them throws.
namespace {
long g_allocationsLeft = -1;
}  // namespace

void* operator new(size_t n) {
    if (g_allocationsLeft == 0) throw std::bad_alloc();
    if (g_allocationsLeft > 0) --g_allocationsLeft;
    if (void* p = HeapAlloc(GetProcessHeap(), 0, n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { HeapFree(GetProcessHeap(), 0, p); }
void operator delete(void* p, size_t) noexcept { HeapFree(GetProcessHeap(), 0, p); }

namespace {

// A raw SQLite connection, for looking at the file from outside the control.
class Raw {
public:
    explicit Raw(const std::wstring& file, int flags = SQLITE_OPEN_READWRITE) {
        sqlite3_open_v2(Utf8(file).c_str(), &db_, flags, nullptr);
        rt::data::AddWinCaseCollation(db_);
    }
    ~Raw() { sqlite3_close_v2(db_); }
    // The first column of every row, as text; {"<error>"} when it fails.
    std::vector<std::string> Column(const std::string& sql, int column = 0) {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return {"<error>"};
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* t = sqlite3_column_text(st, column);
            out.emplace_back(t ? reinterpret_cast<const char*>(t) : "<null>");
        }
        sqlite3_finalize(st);
        return out;
    }
    bool Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }
    sqlite3* db() { return db_; }

private:
    sqlite3* db_ = nullptr;
};

class Catalogue : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = folder_ / L"mydata.mdb";
        data_.SetDatabaseName(file_);
    }

    // Adds one mytable row with the given fields through the control.
    void AddEntry(const std::map<std::wstring, Value>& fields) {
        data_.SetRecordSource(L"select * from mytable");
        ASSERT_TRUE(data_.Refresh());
        auto rs = data_.Recordset();
        ASSERT_TRUE(rs->AddNew());
        for (const auto& [name, value] : fields) ASSERT_TRUE(rs->Fields(name).SetValue(value)) << Utf8(name);
        ASSERT_TRUE(rs->Update());
        rs->Close();
    }

    // The IDs of the rows a statement lists, in order.
    std::vector<std::wstring> Ids(const Statement& st) {
        data_.SetRecordSource(st);
        std::vector<std::wstring> ids;
        if (!data_.Refresh()) return {L"<failed>"};
        auto rs = data_.Recordset();
        for (; !rs->Eof(); rs->MoveNext()) {
            std::wstring id;
            rs->Fields(L"ID").Text(id);
            ids.push_back(id);
        }
        return ids;
    }

    svtest::TempFolder folder_;
    std::wstring file_;
    Data data_;
};

TEST_F(Catalogue, MissingFileIsCreatedWithTheThreeTablesInWriteAheadMode) {
    ASSERT_FALSE(std::filesystem::exists(file_));
    for (const auto& table : rt::data::CatalogueTables()) {
        data_.SetRecordSource(Statement(L"select * from ").Add(table.name));
        ASSERT_TRUE(data_.Refresh()) << Utf8(table.name);
        auto rs = data_.Recordset();
        EXPECT_TRUE(rs->Eof());
        EXPECT_EQ(rs->RecordCount(), 0);
        ASSERT_EQ(rs->FieldCount(), static_cast<int>(table.fields.size()));
        for (size_t i = 0; i < table.fields.size(); ++i)
            EXPECT_EQ(rs->FieldName(static_cast<int>(i)), table.fields[i].name);
    }
    data_.SetRecordSource(L"select * from mytable");
    ASSERT_TRUE(data_.Refresh());
    EXPECT_EQ(data_.Recordset()->FieldCount(), 31);
    EXPECT_FALSE(std::filesystem::exists(file_ + L".new"));

    Raw raw(file_);
    EXPECT_EQ(raw.Column("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    EXPECT_EQ(raw.Column("PRAGMA encoding"), std::vector<std::string>{"UTF-16le"});
    EXPECT_EQ(raw.Column("SELECT name FROM sqlite_master WHERE type='index' ORDER BY name"),
              (std::vector<std::string>{"mytable_ID", "mytable_picture"}));
    // Number fields are the three flags; 模型指定标记 is text.
    EXPECT_EQ(raw.Column("SELECT name FROM pragma_table_info('mytable') WHERE type='INTEGER'"),
              (std::vector<std::string>{"收藏标记", "常用标记", "材质标记"}));
}

TEST_F(Catalogue, MissingFileIsNotCreatedWhenAskedNotTo) {
    data_.SetCreateMissing(false);
    data_.SetRecordSource(L"select * from mytable");
    EXPECT_FALSE(data_.Refresh());
    EXPECT_EQ(data_.error(), Error::NoDatabase);
    EXPECT_TRUE(data_.Recordset()->Eof());
    EXPECT_FALSE(data_.Recordset()->MoveFirst());
    EXPECT_FALSE(std::filesystem::exists(file_));
}

// Files that exist but are no catalogue: every statement that needs what is
// missing fails, and the file keeps every byte.
TEST_F(Catalogue, FileThatIsNoCatalogueFailsAndIsNeverTouched) {
    struct Case {
        const char* what;
        std::string bytes;
        Error error;
    };
    std::string foreignDb;
    {
        const std::wstring made = folder_ / L"foreign.db";
        Raw raw(made, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ASSERT_TRUE(raw.Exec("CREATE TABLE other(x TEXT); INSERT INTO other VALUES('a');"));
    }
    foreignDb = svtest::ReadBytes(folder_ / L"foreign.db");
    const Case cases[] = {
        {"text file", std::string("Standard Jet DB\0\0 not really", 28), Error::NotDatabase},
        {"empty file", "", Error::NoTable},
        {"SQLite file without the tables", foreignDb, Error::NoTable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        svtest::WriteBytes(file_, c.bytes);
        Data data;
        data.SetDatabaseName(file_);
        for (const wchar_t* sql : {L"select * from mytable", L"select * from mylikepath", L"select * from IP"}) {
            data.SetRecordSource(sql);
            EXPECT_FALSE(data.Refresh());
            EXPECT_EQ(data.error(), c.error);
            auto rs = data.Recordset();
            EXPECT_TRUE(rs->Eof());
            EXPECT_FALSE(rs->AddNew());
            EXPECT_FALSE(rs->Update());
        }
        data.SetDatabaseName(L"");  // lets the file go
        EXPECT_EQ(svtest::ReadBytes(file_), c.bytes);
        EXPECT_FALSE(std::filesystem::exists(file_ + L"-wal"));
    }
}

// A catalogue from elsewhere may lack a table or a field: only what needs
// the missing piece fails.
TEST_F(Catalogue, MissingTableOrFieldFailsOnlyWhatNeedsIt) {
    {
        Raw raw(file_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ASSERT_TRUE(raw.Exec("CREATE TABLE mytable(ID TEXT, 模型图片路径 TEXT, 收藏标记 INTEGER);"
                             "INSERT INTO mytable VALUES('1','D:\\a.jpg',1);"));
    }
    data_.SetRecordSource(L"select * from mylikepath");
    EXPECT_FALSE(data_.Refresh());
    EXPECT_EQ(data_.error(), Error::NoTable);

    data_.SetRecordSource(Statement(L"select * from mytable where 使用次数=").Bind(L"0"));
    EXPECT_FALSE(data_.Refresh());
    EXPECT_EQ(data_.error(), Error::NoField);

    data_.SetRecordSource(L"select * from mytable");
    ASSERT_TRUE(data_.Refresh());
    auto rs = data_.Recordset();
    ASSERT_FALSE(rs->Eof());
    EXPECT_FALSE(rs->Fields(L"使用次数").Exists());
    EXPECT_TRUE(rs->Fields(L"使用次数").value().IsNull());
    std::wstring text;
    EXPECT_FALSE(rs->Fields(L"使用次数").Text(text));
    EXPECT_EQ(rs->error(), Error::NoField);
    ASSERT_TRUE(rs->Fields(L"模型图片路径").Text(text));
    EXPECT_EQ(text, L"D:\\a.jpg");

    ASSERT_TRUE(rs->AddNew());
    EXPECT_FALSE(rs->Fields(L"使用次数").SetValue(L"0"));
    EXPECT_TRUE(rs->Fields(L"ID").SetValue(L"2"));
    EXPECT_TRUE(rs->Update());
    EXPECT_EQ(Ids(L"select * from mytable"), (std::vector<std::wstring>{L"1", L"2"}));
}

TEST_F(Catalogue, AddEditUpdateDeleteAndMovingThroughTheRows) {
    for (const wchar_t* id : {L"1", L"2", L"3", L"4"})
        AddEntry({{L"ID", id}, {L"名称", std::wstring(L"n") + id}, {L"收藏标记", 0}});

    data_.SetRecordSource(L"select * from mytable");
    ASSERT_TRUE(data_.Refresh());
    auto rs = data_.Recordset();
    EXPECT_FALSE(rs->Eof());
    ASSERT_TRUE(rs->MoveLast());
    EXPECT_EQ(rs->RecordCount(), 4);
    ASSERT_TRUE(rs->MoveFirst());

    // Edit then Update changes the row in place and in the set.
    ASSERT_TRUE(rs->Edit());
    ASSERT_TRUE(rs->Fields(L"名称").SetValue(L"改"));
    ASSERT_TRUE(rs->Fields(L"收藏标记").SetValue(1));
    ASSERT_TRUE(rs->Update());
    EXPECT_EQ(rs->Fields(L"名称").value(), Value(L"改"));

    // Delete: the row is gone, the position is on nothing until MoveNext
    // reaches the row after it.
    ASSERT_TRUE(rs->MoveNext());
    ASSERT_TRUE(rs->Delete());
    EXPECT_FALSE(rs->Eof());
    std::wstring text;
    EXPECT_FALSE(rs->Fields(L"ID").Text(text));
    EXPECT_EQ(rs->error(), Error::NoCurrentRow);
    EXPECT_FALSE(rs->Edit());
    EXPECT_FALSE(rs->Delete());
    ASSERT_TRUE(rs->MoveNext());
    ASSERT_TRUE(rs->Fields(L"ID").Text(text));
    EXPECT_EQ(text, L"3");
    EXPECT_EQ(rs->RecordCount(), 3);

    // Deleting the last row: MoveNext then reaches the end.
    ASSERT_TRUE(rs->MoveNext());
    ASSERT_TRUE(rs->Delete());
    ASSERT_TRUE(rs->MoveNext());
    EXPECT_TRUE(rs->Eof());
    EXPECT_FALSE(rs->MoveNext());

    // Update outside AddNew/Edit fails; moving cancels an Edit.
    EXPECT_FALSE(rs->Update());
    EXPECT_EQ(rs->error(), Error::NotEditing);
    ASSERT_TRUE(rs->MoveFirst());
    ASSERT_TRUE(rs->Edit());
    ASSERT_TRUE(rs->Fields(L"名称").SetValue(L"lost"));
    ASSERT_TRUE(rs->MoveNext());
    EXPECT_FALSE(rs->Update());
    rs->Close();
    EXPECT_TRUE(rs->Eof());
    EXPECT_FALSE(rs->MoveFirst());

    // Each change was stored at once: a second control sees it.
    Data other;
    other.SetDatabaseName(file_);
    other.SetRecordSource(L"select * from mytable");
    ASSERT_TRUE(other.Refresh());
    auto seen = other.Recordset();
    std::vector<std::wstring> rows;
    for (; !seen->Eof(); seen->MoveNext()) {
        std::wstring id, name, flag;
        seen->Fields(L"ID").Text(id);
        seen->Fields(L"名称").Text(name);
        seen->Fields(L"收藏标记").Text(flag);
        rows.push_back(id + L"|" + name + L"|" + flag);
    }
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"1|改|1", L"3|n3|0"}));
}

TEST_F(Catalogue, EmptySetFailsToMoveAndAddNewStaysPastTheEnd) {
    data_.SetRecordSource(L"select * from IP");
    ASSERT_TRUE(data_.Refresh());
    auto rs = data_.Recordset();
    EXPECT_TRUE(rs->Eof());
    EXPECT_FALSE(rs->MoveFirst());
    EXPECT_FALSE(rs->MoveLast());
    EXPECT_FALSE(rs->MoveNext());
    EXPECT_FALSE(rs->Delete());
    ASSERT_TRUE(rs->AddNew());
    ASSERT_TRUE(rs->Fields(L"IP").SetValue(L"192.168.1.5"));
    ASSERT_TRUE(rs->Fields(L"MANE").SetValue(L"书房"));
    ASSERT_TRUE(rs->Update());
    EXPECT_TRUE(rs->Eof());
    ASSERT_TRUE(rs->MoveFirst());
    EXPECT_EQ(rs->Fields(L"MANE").value(), Value(L"书房"));
}

// Two record sets over the same rows: each acts only on rows that still hold
// what it read, so a set never changes or deletes a row it did not select.
TEST_F(Catalogue, TwoRecordSetsDoNotDisturbEachOther) {
    for (const wchar_t* id : {L"1", L"2", L"3"}) AddEntry({{L"ID", id}, {L"名称", L"x"}});
    data_.SetRecordSource(L"select * from mytable");
    ASSERT_TRUE(data_.Refresh());
    auto all = data_.Recordset();

    Data data2;  // a second control on the same file
    data2.SetDatabaseName(file_);
    data2.SetRecordSource(Statement(L"select * from mytable where ID=").Bind(L"3"));
    ASSERT_TRUE(data2.Refresh());
    auto three = data2.Recordset();

    // A set outlives the next Refresh of its control.
    data_.SetRecordSource(Statement(L"select * from mytable where ID=").Bind(L"2"));
    ASSERT_TRUE(data_.Refresh());
    auto two = data_.Recordset();
    EXPECT_EQ(all->RecordCount(), 3);
    EXPECT_EQ(two->RecordCount(), 1);

    // Row 3 deleted through one set, then a new row takes its row id.
    ASSERT_TRUE(all->MoveLast());
    ASSERT_TRUE(all->Delete());
    AddEntry({{L"ID", L"9"}, {L"名称", L"x"}});
    ASSERT_TRUE(three->Edit());
    ASSERT_TRUE(three->Fields(L"名称").SetValue(L"y"));
    EXPECT_FALSE(three->Update());
    EXPECT_EQ(three->error(), Error::RowGone);
    EXPECT_FALSE(three->Delete());

    // Row 2 changed through one set: the other set's stale copy deletes nothing.
    ASSERT_TRUE(two->Edit());
    ASSERT_TRUE(two->Fields(L"名称").SetValue(L"z"));
    ASSERT_TRUE(two->Update());
    ASSERT_TRUE(all->MoveFirst());
    ASSERT_TRUE(all->MoveNext());
    EXPECT_FALSE(all->Delete());
    EXPECT_EQ(all->error(), Error::RowGone);

    EXPECT_EQ(Ids(L"select * from mytable"), (std::vector<std::wstring>{L"1", L"2", L"9"}));
    data2.SetRecordSource(L"select * from mytable");
    ASSERT_TRUE(data2.Refresh());
    auto seen = data2.Recordset();
    ASSERT_TRUE(seen->MoveLast());
    EXPECT_EQ(seen->Fields(L"名称").value(), Value(L"x"));
}

// Writing values: each field stores what it is given in its own kind, and a
// value that does not fit is refused with the field unchanged.
TEST_F(Catalogue, ValuesAreStoredInTheFieldsKind) {
    struct Case {
        const wchar_t* field;
        Value given;
        bool accepted;
        Value stored;
    };
    const Case cases[] = {
        {L"收藏标记", 1, true, 1},
        {L"收藏标记", L"1", true, 1},
        {L"收藏标记", L" 0 ", true, 0},
        {L"收藏标记", L"2.5", true, 2},
        {L"收藏标记", 3.5, true, 4},
        {L"收藏标记", L"abc", false, 7},
        {L"收藏标记", L"", false, 7},
        {L"收藏标记", L"1 2", false, 7},
        {L"收藏标记", 4294967296LL, false, 7},
        {L"收藏标记", Value(), true, Value()},
        {L"ID", 5, true, L"5"},
        {L"ID", L"0100", true, L"0100"},
        {L"名称", L"O'Brien 50%_[x]#?", true, L"O'Brien 50%_[x]#?"},
        {L"名称", L"", true, L""},
        {L"名称", Value(), true, Value()},
    };
    AddEntry({{L"ID", L"1"}, {L"收藏标记", 7}});
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.field) + " <- " + (c.given.IsNull() ? "Null" : Utf8(c.given.Render())));
        data_.SetRecordSource(L"select * from mytable");
        ASSERT_TRUE(data_.Refresh());
        auto rs = data_.Recordset();
        ASSERT_TRUE(rs->Edit());
        // Every case starts from 收藏标记 = 7.
        ASSERT_TRUE(rs->Fields(L"收藏标记").SetValue(7));
        EXPECT_EQ(rs->Fields(c.field).SetValue(c.given), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(rs->error(), Error::TypeMismatch);
        }
        ASSERT_TRUE(rs->Update());
        data_.SetRecordSource(L"select * from mytable");
        ASSERT_TRUE(data_.Refresh());
        EXPECT_EQ(data_.Recordset()->Fields(c.field).value(), c.stored);
        // Put ID back for the next case.
        auto back = data_.Recordset();
        ASSERT_TRUE(back->Edit());
        ASSERT_TRUE(back->Fields(L"ID").SetValue(L"1"));
        ASSERT_TRUE(back->Update());
    }
}

TEST_F(Catalogue, NullReadsAsNoText) {
    AddEntry({{L"ID", L"1"}});
    data_.SetRecordSource(L"select * from mytable");
    ASSERT_TRUE(data_.Refresh());
    auto rs = data_.Recordset();
    std::wstring text = L"kept";
    EXPECT_FALSE(rs->Fields(L"名称").Text(text));
    EXPECT_EQ(rs->error(), Error::NullValue);
    EXPECT_EQ(text, L"kept");
    EXPECT_TRUE(rs->Fields(L"名称").value().IsNull());
    // Field names ignore letter case.
    ASSERT_TRUE(rs->Fields(L"id").Text(text));
    EXPECT_EQ(text, L"1");
}

TEST_F(Catalogue, StatementsOutsideTheDialectAreRefused) {
    const Statement refused[] = {
        Statement(L"select * from mytable where ID='1'"),  // a pasted value
        Statement(L"select * from mytable where ID=\"1\""),
        Statement(L"select * from mytable; drop table mytable"),
        Statement(L"delete from mytable"),
        Statement(L"select ID from mytable"),
        Statement(L"select * from mytable where ID=?"),  // no value for it
        Statement(L"select * from mytable").Bind(L"1"),  // a value without a place
        Statement(L"select * from mytable where (ID=?").Bind(L"1"),
        Statement(L"select * from mytable where 收藏标记 like 1"),
        Statement(L""),
    };
    AddEntry({{L"ID", L"1"}});
    for (const auto& st : refused) {
        SCOPED_TRACE(Utf8(st.Render()));
        data_.SetRecordSource(st);
        EXPECT_FALSE(data_.Refresh());
        EXPECT_EQ(data_.error(), Error::BadStatement);
    }
    EXPECT_EQ(Ids(L"select * from mytable"), std::vector<std::wstring>{L"1"});
}

// The engine serves prefix listings and look-ups from the indexes.
TEST_F(Catalogue, LookupsAndPrefixListingsUseTheIndexes) {
    AddEntry({{L"ID", L"1"}});  // creates the file
    struct Case {
        Statement st;
        const char* index;
    };
    const Case cases[] = {
        {Statement(L"select * from mytable where 模型图片路径  Like").Bind(L"D:\\pics*"), "mytable_picture"},
        {Statement(L"select * from mytable where 模型图片路径  Like").Bind(L"d:\\PICS`*"), "mytable_picture"},
        {Statement(L"select * from mytable where 模型图片路径=").Bind(L"D:\\a.jpg"), "mytable_picture"},
        {Statement(L"select * from mytable  where ID=").Bind(L"12"), "mytable_ID"},
    };
    Raw raw(file_);
    sqlite3_create_function(raw.db(), "wlike", 2, SQLITE_UTF16, nullptr,
                            [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_int(c, 1); }, nullptr,
                            nullptr);
    for (const auto& c : cases) {
        rt::data::EngineQuery q;
        ASSERT_TRUE(rt::data::TranslateSelect(c.st, q));
        const auto plan = raw.Column("EXPLAIN QUERY PLAN " + Utf8(q.sql), 3);
        ASSERT_FALSE(plan.empty());
        EXPECT_NE(plan.back().find("USING INDEX " + std::string(c.index)), std::string::npos)
            << Utf8(q.sql) << " -> " << plan.back();
    }
}

// A writer process killed in the middle of its writes: the catalogue opens
// intact, with every row that was stored complete and in order.
TEST(CrashWriterChild, WritesUntilKilled) {
    const wchar_t* file = _wgetenv(L"SV_CRASH_CATALOGUE");
    if (!file) GTEST_SKIP() << "runs only as the child of Catalogue.KilledWriterLosesNothingStored";
    Data data;
    data.SetDatabaseName(file);
    for (int i = 1;; ++i) {
        data.SetRecordSource(L"select * from mytable");
        ASSERT_TRUE(data.Refresh());
        auto rs = data.Recordset();
        ASSERT_TRUE(rs->AddNew());
        for (const auto& f : rt::data::CatalogueTables()[0].fields)
            rs->Fields(f.name).SetValue(f.number ? Value(i % 2) : Value(std::to_wstring(i)));
        ASSERT_TRUE(rs->Update());
    }
}

TEST_F(Catalogue, KilledWriterLosesNothingStored) {
    AddEntry({{L"ID", L"0"}});  // the file exists before the writer starts
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring cmd = L"\"" + std::wstring(exe) + L"\" --gtest_filter=CrashWriterChild.*";
    SetEnvironmentVariableW(L"SV_CRASH_CATALOGUE", file_.c_str());
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(exe, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(L"SV_CRASH_CATALOGUE", nullptr);
    ASSERT_TRUE(started);
    // Let it store a few dozen rows, then kill it where it stands.
    Data watch;
    watch.SetDatabaseName(file_);
    watch.SetRecordSource(L"select * from mytable");
    for (int tries = 0; tries < 400; ++tries) {
        if (watch.Refresh() && watch.Recordset()->RecordCount() > 40) break;
        Sleep(50);
    }
    TerminateProcess(pi.hProcess, 9);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    watch.SetDatabaseName(L"");

    {
        Raw raw(file_);
        EXPECT_EQ(raw.Column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    }
    data_.SetRecordSource(L"select * from mytable");
    ASSERT_TRUE(data_.Refresh());
    auto rs = data_.Recordset();
    ASSERT_TRUE(rs->MoveLast());
    const long n = rs->RecordCount();
    EXPECT_GT(n, 40);
    ASSERT_TRUE(rs->MoveFirst());
    ASSERT_TRUE(rs->MoveNext());  // past the row written before the writer
    for (long i = 1; i < n; ++i, rs->MoveNext()) {
        for (const auto& f : rt::data::CatalogueTables()[0].fields) {
            const Value expected = f.number ? Value(static_cast<int>(i % 2)) : Value(std::to_wstring(i));
            ASSERT_EQ(rs->Fields(f.name).value(), expected) << "row " << i;
        }
    }
}

}  // namespace

// A field view of one row stays valid while other rows are written or added
// (a large text, so that storage given back would be gone at once).
TEST_F(Catalogue, FieldViewsOutliveWritesToOtherRows) {
    const std::wstring large(400000, L'名');
    AddEntry({{L"ID", L"1"}, {L"名称", large}});
    AddEntry({{L"ID", L"2"}, {L"名称", L"短"}});
    data_.SetRecordSource(L"select * from mytable");
    ASSERT_TRUE(data_.Refresh());
    auto rs = data_.Recordset();
    const int name = rs->FieldIndex(L"名称");
    ASSERT_TRUE(rs->MoveFirst());
    rt::data::FieldView first;
    ASSERT_TRUE(rs->View(name, first));

    const std::wstring longer(1000000, L'长');
    ASSERT_TRUE(rs->MoveNext());
    ASSERT_TRUE(rs->Edit());
    ASSERT_TRUE(rs->Fields(L"名称").SetValue(longer));
    ASSERT_TRUE(rs->Update());
    ASSERT_TRUE(rs->AddNew());
    ASSERT_TRUE(rs->Fields(L"ID").SetValue(L"3"));
    ASSERT_TRUE(rs->Fields(L"名称").SetValue(longer + longer));
    ASSERT_TRUE(rs->Update());

    EXPECT_TRUE(first.text == large);
    ASSERT_TRUE(rs->MoveFirst());
    EXPECT_TRUE(rs->Fields(L"名称").value() == Value(large));
}

// Memory running out at each allocation in turn: the member reports it and
// never throws, and the set always shows what the file holds, which is the
// file as before or fully changed.
TEST_F(Catalogue, RunningOutOfMemoryLeavesSetAndFileWhole) {
    const std::wstring one(50, L'一');  // longer than a string holds without allocating
    AddEntry({{L"ID", L"1"}, {L"名称", one}});
    AddEntry({{L"ID", L"2"}, {L"名称", L"二"}});
    const Value id(L"3"), big(std::wstring(100000, L'长'));
    struct Case {
        const char* what;
        std::function<bool(rt::data::Recordset&)> act;
    };
    const Case cases[] = {
        {"add", [&](auto& rs) { return rs.AddNew() && rs.Fields(L"ID").SetValue(id) &&
                                       rs.Fields(L"名称").SetValue(big) && rs.Update(); }},
        {"edit", [&](auto& rs) { return rs.Edit() && rs.Fields(L"名称").SetValue(big) && rs.Update(); }},
        {"delete", [&](auto& rs) { return rs.Delete(); }},
        {"read", [&](auto& rs) {
             std::wstring text;
             return rs.Fields(L"名称").Text(text) && !rs.Fields(L"ID").value().IsNull();
         }},
    };
    // The rows as "ID|名称 length", from the set and from the file.
    auto inSet = [](rt::data::Recordset& rs) {
        std::vector<std::string> rows;
        for (bool more = rs.MoveFirst(); more && !rs.Eof(); more = rs.MoveNext()) {
            std::wstring id, name;
            rs.Fields(L"ID").Text(id);
            rs.Fields(L"名称").Text(name);
            rows.push_back(Utf8(id) + "|" + std::to_string(name.size()));
        }
        return rows;
    };
    auto inFile = [&] { return Raw(file_).Column("SELECT ID || '|' || length(名称) FROM mytable ORDER BY rowid"); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool done = false;
        for (long left = 0; !done && left < 5000; ++left) {
            SCOPED_TRACE(left);
            const auto before = inFile();
            data_.SetRecordSource(L"select * from mytable");
            ASSERT_TRUE(data_.Refresh());
            auto rs = data_.Recordset();
            ASSERT_TRUE(rs->MoveFirst());
            g_allocationsLeft = left;
            done = c.act(*rs);
            g_allocationsLeft = -1;
            if (!done) {
                EXPECT_EQ(rs->error(), Error::OutOfMemory);
                EXPECT_EQ(inFile(), before);
            }
            EXPECT_EQ(inSet(*rs), inFile());
            rs->Close();
            // Undo a change that went through for the next case.
            Raw(file_).Exec("DELETE FROM mytable WHERE ID='3';"
                            "UPDATE mytable SET 名称=replace(hex(zeroblob(50)), '00', '一') WHERE ID='1';"
                            "INSERT INTO mytable(rowid, ID, 名称) SELECT 1, '1', replace(hex(zeroblob(50)), '00', '一') "
                            "WHERE NOT EXISTS "
                            "(SELECT 1 FROM mytable WHERE ID='1')");
        }
        EXPECT_TRUE(done);
    }

    // Refresh: on failure a closed, empty set.
    bool done = false;
    for (long left = 0; !done && left < 5000; ++left) {
        SCOPED_TRACE(left);
        data_.SetRecordSource(L"select * from mytable");
        g_allocationsLeft = left;
        done = data_.Refresh();
        g_allocationsLeft = -1;
        if (!done) {
            EXPECT_EQ(data_.error(), Error::OutOfMemory);
            EXPECT_FALSE(data_.Recordset()->IsOpen());
            EXPECT_EQ(data_.Recordset()->RecordCount(), 0);
        }
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(inSet(*data_.Recordset()), inFile());
}
