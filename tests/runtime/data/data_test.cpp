// The database control on real catalogue files in temporary folders.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "runtime/data/data.h"
#include "runtime/data/dialect.h"
#include "runtime/data/schema.h"
#include "runtime/data/text_compare.h"
#include "runtime/data/sqlite_text.h"
#include "tests/runtime/data/raw_catalogue.h"
#include "tests/runtime/data/temp_folder.h"
#include "tests/runtime/data/unusable_catalogues.h"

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

using svtest::Raw;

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
              (std::vector<std::string>{"mytable_ID", "mytable_model", "mytable_picture"}));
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

// The catalogue's three tables as SQL: each field as `declare` gives it
// after its name (nullopt leaves it out), a table without fields left out.
std::string DesignSql(
    const std::function<std::optional<std::string>(const std::string& table, const rt::data::FieldDef&)>& declare) {
    std::string sql;
    for (const auto& table : rt::data::CatalogueTables()) {
        std::string fields;
        for (const auto& field : table.fields)
            if (const auto d = declare(Utf8(table.name), field))
                fields += (fields.empty() ? "\"" : ", \"") + Utf8(field.name) + "\" " + *d;
        if (!fields.empty()) sql += "CREATE TABLE \"" + Utf8(table.name) + "\" (" + fields + ");";
    }
    return sql;
}

std::optional<std::string> AsMade(const std::string&, const rt::data::FieldDef& f) {
    return f.number ? "INTEGER" : "TEXT";
}

// Files that exist but are no usable catalogue: not a database, damaged, or
// lacking a table or field of the catalogue. Every statement fails with the
// problem, which names what is missing, nothing is written, and the file
// keeps every byte, with no journal left beside it; a log of earlier writes
// that lay beside it stays as it was, not copied into the file. Each case has
// a file of its own: damage holds a file's path for the rest of the process.
TEST_F(Catalogue, FileThatIsNoCatalogueFailsAndIsNeverTouched) {
    const auto design = [&](const char* name, const std::string& sql) {
        const std::wstring made = folder_ / (std::wstring(name, name + std::strlen(name)) + L".db");
        {
            Raw raw(made, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            EXPECT_TRUE(raw.Exec(sql)) << name;
        }
        return svtest::ReadBytes(made);
    };
    const auto without = [](const char* table, const char* field) {
        return [=](const std::string& t, const rt::data::FieldDef& f) -> std::optional<std::string> {
            if (t == table && (!field || Utf8(f.name) == field)) return std::nullopt;
            return AsMade(t, f);
        };
    };
    std::vector<svtest::UnusableCatalogue> cases = {
        {"text file", std::string("Standard Jet DB\0\0 not really", 28), Error::NotDatabase, L""},
        {"empty file", "", Error::NoTable, L"mytable"},
        {"SQLite file without the tables", design("foreign", "CREATE TABLE other(x TEXT); INSERT INTO other VALUES('a');"),
         Error::NoTable, L"mytable"},
        {"no IP table", design("noip", DesignSql(without("IP", nullptr))), Error::NoTable, L"IP"},
        {"IP without MANE", design("nomane", DesignSql(without("IP", "MANE")) + "PRAGMA journal_mode=WAL;"),
         Error::NoField, L"MANE"},
        {"mytable without its last spare", design("nospare", DesignSql(without("mytable", "扩展5"))), Error::NoField,
         L"扩展5"},
        {"mytable without ID", design("noid", DesignSql(without("mytable", "ID"))), Error::NoField, L"ID"},
        {"field names in another case",
         design("upper", DesignSql(AsMade) + "ALTER TABLE mylikepath RENAME COLUMN path TO PATH;"),
         Error::None, L""},
    };
    {
        // The same design in write-ahead mode, a row that a writer left in
        // the log beside it.
        design("nomanelog", DesignSql(without("IP", "MANE")) + "PRAGMA journal_mode=WAL;");
        const std::wstring made = folder_ / L"nomanelog.db";
        {
            Raw writer(made);
            writer.KeepLog();
            EXPECT_TRUE(writer.Exec("INSERT INTO mylikepath VALUES ('D:\\kept\\')"));
        }
        cases.push_back({"IP without MANE, a row in its log", svtest::ReadBytes(made), Error::NoField, L"MANE",
                         svtest::ReadBytes(made + L"-wal")});
    }
    for (auto& c : svtest::UnusableCatalogues(folder_.path())) cases.push_back(std::move(c));
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::wstring file = folder_ / (L"case" + std::to_wstring(i) + L".mdb");
        svtest::Lay(file, c);
        Data data;
        data.SetDatabaseName(file);
        if (c.error == Error::None) {
            EXPECT_TRUE(data.Open());
            EXPECT_EQ(data.Problem().error, Error::None);
            continue;
        }
        EXPECT_FALSE(data.Open());
        EXPECT_EQ(data.error(), c.error);
        EXPECT_EQ(data.Problem().error, c.error);
        EXPECT_EQ(data.Problem().name, c.missing);
        for (const wchar_t* sql : {L"select * from mytable", L"select * from mylikepath", L"select * from IP"}) {
            data.SetRecordSource(sql);
            EXPECT_FALSE(data.Refresh());
            EXPECT_EQ(data.error(), c.error);
            auto rs = data.Recordset();
            EXPECT_TRUE(rs->Eof());
            EXPECT_FALSE(rs->AddNew());
            EXPECT_FALSE(rs->Update());
            long deleted = -1;
            EXPECT_FALSE(data.DeleteAllRows(deleted));
            std::vector<std::int64_t> ids;
            EXPECT_FALSE(data.RefreshRowIds(ids));
            EXPECT_EQ(data.OpenRowReader(), nullptr);
        }
        EXPECT_FALSE(data.BeginTrans());
        EXPECT_EQ(data.error(), c.error);
        data.SetDatabaseName(L"");  // lets the file go
        EXPECT_TRUE(svtest::HoldsBytes(file, c.bytes));
        EXPECT_TRUE(svtest::HoldsBytes(file + L"-wal", c.log));
        EXPECT_EQ(std::filesystem::exists(file + L"-wal"), !c.log.empty());
        for (const wchar_t* beside : {L"-shm", L"-journal"})
            EXPECT_FALSE(std::filesystem::exists(file + beside)) << Utf8(beside);
    }
}

// A damaged file whose last writes still lie in its log: no connection, one
// that may write or one only reading, copies the log into the file or
// removes it, whether it opens, lists or closes. Both stay byte for byte.
TEST_F(Catalogue, LogBesideADamagedFileStaysAsItIs) {
    const auto unusable = svtest::UnusableCatalogues(folder_.path());
    const auto logged =
        std::find_if(unusable.begin(), unusable.end(), [](const auto& c) { return !c.log.empty(); });
    ASSERT_NE(logged, unusable.end());
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "reader" : "writer");
        const std::wstring file = folder_ / (readOnly ? L"reader.mdb" : L"writer.mdb");
        svtest::Lay(file, *logged);
        {
            Data data;
            data.SetReadOnly(readOnly);
            data.SetDatabaseName(file);
            EXPECT_EQ(data.Open(), readOnly) << "a reader leaves the check to the statements";
            for (const wchar_t* sql : {L"select * from mytable", L"select * from mylikepath"}) {
                data.SetRecordSource(sql);
                EXPECT_FALSE(data.Refresh());
                EXPECT_EQ(data.error(), Error::Damaged);
            }
            EXPECT_TRUE(svtest::HoldsBytes(file, logged->bytes));
            EXPECT_TRUE(svtest::HoldsBytes(file + L"-wal", logged->log));
        }
        EXPECT_TRUE(svtest::HoldsBytes(file, logged->bytes));
        EXPECT_TRUE(svtest::HoldsBytes(file + L"-wal", logged->log));
    }
}

// A healthy catalogue's log is copied into the file when the last
// connection closes, and goes.
TEST_F(Catalogue, LogOfAHealthyCatalogueIsCopiedInAtTheClose) {
    svtest::WholeCatalogue(file_, "WAL", 2000);
    ASSERT_TRUE(svtest::LeaveChangesInLog(file_));
    ASSERT_FALSE(svtest::ReadBytes(file_ + L"-wal").empty());
    data_.SetRecordSource(L"select * from mytable");
    ASSERT_TRUE(data_.Refresh());
    int changed = 0;
    for (auto rs = data_.Recordset(); !rs->Eof(); rs->MoveNext()) {
        std::wstring picture;
        rs->Fields(L"模型图片路径").Text(picture);
        changed += picture.rfind(L"D:\\PICS\\", 0) == 0;
    }
    EXPECT_EQ(changed, 50);
    data_.Recordset()->Close();
    data_.SetDatabaseName(L"");
    for (const wchar_t* beside : {L"-wal", L"-shm"})
        EXPECT_FALSE(std::filesystem::exists(file_ + beside)) << Utf8(beside);
    EXPECT_EQ(Raw(file_, SQLITE_OPEN_READONLY)
                  .Column("SELECT count(*) FROM mytable WHERE 模型图片路径 GLOB 'D:\\PICS\\*'"),
              std::vector<std::string>{"50"});
}

// Damage the open's check could not see (a page overwritten after it),
// found by a statement on an open connection or by another connection's
// open: from then on the file is held read-only for every connection, made
// before or after. Reads and writes fail with Damaged, a batch open
// elsewhere is undone at its commit, a missing file is not made anew, and
// the file keeps every byte: the log of earlier writes stays beside it, its
// rows kept, instead of being copied in.
TEST_F(Catalogue, DamageFoundOnceHoldsTheFileReadOnlyForEveryConnection) {
    struct Case {
        const char* what;
        std::function<Error(const std::wstring& file, Data& open)> find;
    } cases[] = {
        {"a statement",
         [](const std::wstring&, Data& open) {
             open.SetRecordSource(L"select * from mytable");
             EXPECT_FALSE(open.Refresh());
             return open.error();
         }},
        {"another open, by the path in capitals",
         [](const std::wstring& file, Data&) {
             std::wstring upper = file;
             for (wchar_t& ch : upper) ch = static_cast<wchar_t>(std::towupper(ch));
             Data other;
             other.SetDatabaseName(upper);
             EXPECT_FALSE(other.Open());
             return other.error();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring file = folder_ / (std::wstring(c.what, c.what + std::strlen(c.what)) + L".mdb");
        svtest::WholeCatalogue(file, "WAL", 2000);
        const int root = svtest::RootPage(file, "mytable");
        ASSERT_GT(root, 1);
        Data data;
        data.SetDatabaseName(file);
        data.SetRecordSource(L"select * from mylikepath");
        ASSERT_TRUE(data.Refresh());
        auto saved = data.Recordset();
        ASSERT_TRUE(saved->AddNew() && saved->Fields(L"path").SetValue(L"D:\\kept\\") && saved->Update());
        auto reader = data.OpenRowReader();
        ASSERT_NE(reader, nullptr);
        const std::int64_t first = 1;
        ASSERT_EQ(reader->Read(&first, 1)->RecordCount(), 1);
        Data idle;  // opened before, and closed last without being asked anything since
        idle.SetDatabaseName(file);
        ASSERT_TRUE(idle.Open());
        Data batch;
        batch.SetDatabaseName(file);
        batch.SetRecordSource(L"select * from mylikepath");
        ASSERT_TRUE(batch.BeginTrans());
        ASSERT_TRUE(batch.Refresh());
        auto pending = batch.Recordset();
        ASSERT_TRUE(pending->AddNew() && pending->Fields(L"path").SetValue(L"D:\\undone\\") && pending->Update());

        ASSERT_TRUE(svtest::OverwritePage(file, root));
        const std::string damaged = svtest::ReadBytes(file);
        EXPECT_EQ(c.find(file, data), Error::Damaged);
        for (Data* d : {&data, &batch}) EXPECT_EQ(d->Problem().error, Error::Damaged);

        // Every way in now fails with the damage, on every connection.
        EXPECT_FALSE(saved->AddNew() && saved->Fields(L"path").SetValue(L"D:\\late\\") && saved->Update());
        EXPECT_EQ(saved->error(), Error::Damaged);
        EXPECT_FALSE(saved->MoveFirst() && saved->Delete());
        EXPECT_EQ(saved->error(), Error::Damaged);
        EXPECT_FALSE(reader->Read(&first, 1)->IsOpen());
        std::vector<std::int64_t> ids;
        EXPECT_FALSE(reader->RowsWith(L"path", L"D:\\kept\\", ids));
        for (Data* d : {&data, &batch}) {
            d->SetRecordSource(L"select * from mylikepath");
            EXPECT_FALSE(d->Refresh());
            EXPECT_EQ(d->error(), Error::Damaged);
            long deleted = -1;
            EXPECT_FALSE(d->DeleteAllRows(deleted));
        }
        EXPECT_FALSE(batch.CommitTrans());
        EXPECT_EQ(batch.error(), Error::Damaged);
        EXPECT_FALSE(data.BeginTrans());
        EXPECT_EQ(data.error(), Error::Damaged);
        Data later;
        later.SetDatabaseName(file);
        EXPECT_FALSE(later.Open());
        EXPECT_EQ(later.Problem().error, Error::Damaged);

        for (Data* d : {&data, &batch, &later}) d->SetDatabaseName(L"");
        saved.reset();
        pending.reset();
        reader.reset();
        idle.SetDatabaseName(L"");
        EXPECT_EQ(svtest::ReadBytes(file), damaged);
        EXPECT_EQ(Raw(file, SQLITE_OPEN_READONLY).Column("SELECT path FROM mylikepath"),
                  std::vector<std::string>{"D:\\kept\\"});

        // Gone and asked for again, it is not made anew.
        for (const wchar_t* beside : {L"", L"-wal", L"-shm"}) std::filesystem::remove(file + beside);
        later.SetDatabaseName(file);
        EXPECT_FALSE(later.Open());
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

// A bulk write checks every page again first: damage that no statement met
// yet (a page of the peers' table, which the batch never reads) fails the
// check and holds the file.
TEST_F(Catalogue, CheckingThePagesFindsDamageNoStatementMet) {
    svtest::WholeCatalogue(file_, "WAL", 2000);
    ASSERT_TRUE(data_.CheckPages());
    ASSERT_TRUE(svtest::OverwritePage(file_, svtest::RootPage(file_, "IP")));
    data_.SetRecordSource(L"select * from mytable");
    EXPECT_TRUE(data_.Refresh()) << "the entries still read";
    EXPECT_FALSE(data_.CheckPages());
    EXPECT_EQ(data_.error(), Error::Damaged);
    EXPECT_EQ(data_.Problem().error, Error::Damaged);
    EXPECT_FALSE(data_.Refresh());
}

// A header that no longer reads as a database, met once another program's
// write makes the engine read the header again, is damage too, found by a
// statement or by the page check.
TEST_F(Catalogue, HeaderOverwrittenUnderAnOpenConnectionIsDamage) {
    for (const bool check : {false, true}) {
        SCOPED_TRACE(check ? "page check" : "statement");
        const std::wstring file = folder_ / (check ? L"check.mdb" : L"statement.mdb");
        svtest::WholeCatalogue(file, "WAL", 10);
        Data data;
        data.SetDatabaseName(file);
        data.SetRecordSource(L"select * from mylikepath");
        ASSERT_TRUE(data.Refresh());
        Raw writer(file);
        ASSERT_EQ(writer.Column("SELECT count(*) FROM mylikepath"), std::vector<std::string>{"0"});
        ASSERT_TRUE(svtest::OverwritePage(file, 1));
        ASSERT_TRUE(writer.Exec("INSERT INTO mylikepath VALUES ('D:\\other\\')"));
        EXPECT_FALSE(check ? data.CheckPages() : data.Refresh());
        EXPECT_EQ(data.error(), Error::Damaged);
        EXPECT_EQ(data.Problem().error, Error::Damaged);
    }
}

// A catalogue read only (the migration's source) may lack a table or a
// field: only what needs the missing piece fails.
TEST_F(Catalogue, ReadOnlyCatalogueMissingTableOrFieldFailsOnlyWhatNeedsIt) {
    {
        Raw raw(file_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ASSERT_TRUE(raw.Exec("CREATE TABLE mytable(ID TEXT, 模型图片路径 TEXT, 收藏标记 INTEGER);"
                             "INSERT INTO mytable VALUES('1','D:\\a.jpg',1);"));
    }
    data_.SetReadOnly(true);
    data_.SetRecordSource(L"select * from mylikepath");
    EXPECT_FALSE(data_.Refresh());
    EXPECT_EQ(data_.error(), Error::NoTable);
    EXPECT_EQ(data_.Problem().error, Error::None);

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
        Statement(L"select * from mytable where ID > ?").Bind(L"1"),  // only >= and <= order
        Statement(L"select * from mytable where ID => ?").Bind(L"1"),
        Statement(L"select * from mytable where ID >= '1'"),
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

// The engine serves look-ups and prefix listings from the indexes, with the
// values bound as the control binds them; what must scan says why.
TEST_F(Catalogue, QueryPlansOfTheDialectsShapes) {
    AddEntry({{L"ID", L"1"}});  // creates the file
    const auto where = [](const wchar_t* text) { return Statement(L"select * from mytable where ").Add(text); };
    struct Case {
        Statement st;
        const char* plan;  // a part of the plan
    };
    const Case cases[] = {
        {where(L"模型图片路径=").Bind(L"D:\\a.jpg"), "USING INDEX mytable_picture"},
        {where(L"ID=").Bind(L"12"), "USING INDEX mytable_ID"},
        {where(L"ID = 5"), "USING INDEX mytable_ID"},  // a number compared with a text field
        {where(L"模型图片路径  Like").Bind(L"D:\\pics\\*"), "USING INDEX mytable_picture"},
        {where(L"模型图片路径  Like").Bind(L"d:\\PICS`*"), "USING INDEX mytable_picture"},
        {where(L"模型图片路径  Like").Bind(L"D:\\pics\\**"), "USING INDEX mytable_picture"},
        {where(L"模型图片路径  Like").Bind(L"D:\\p_c%^s\\*.jpg"), "USING INDEX mytable_picture"},
        {where(L"模型图片路径  Like").Bind(L"D:\\a.jpg"), "USING INDEX mytable_picture"},
        {where(L"模型所在文件夹  Like").Bind(L"D:\\models\\*"), "USING INDEX mytable_model"},
        {where(L"ID like").Bind(L"12*"), "USING INDEX mytable_ID"},
        {where(L"ID=").Bind(L"1").Add(L" or 模型图片路径=").Bind(L"D:\\a.jpg"), "MULTI-INDEX OR"},
        // A pattern that begins with "*" can only be tested row by row.
        {where(L"模型图片路径 like").Bind(L"*.jpg"), "SCAN mytable"},
        // The flags hold 0 or 1: an index would not narrow a listing.
        {where(L"收藏标记 = 1"), "SCAN mytable"},
    };
    Raw raw(file_);
    for (const auto& c : cases) {
        rt::data::EngineQuery q;
        ASSERT_TRUE(rt::data::TranslateSelect(c.st, q));
        const std::string plan = raw.Plan(q);
        EXPECT_NE(plan.find(c.plan), std::string::npos) << Utf8(c.st.Render()) << " -> " << plan;
    }
}

// The ids of a listing come in the order of its rows, whatever way the
// engine takes (a table scan, an index, a scan an index could cover); the
// reader gives the rows of the ids it is asked for, and no other.
TEST_F(Catalogue, RowIdsInTheOrderOfTheRowsAndRowsReadByThem) {
    const wchar_t* pictures[] = {L"D:\\pics\\z.jpg", L"D:\\pics\\a.jpg", L"C:\\b.png", L"D:\\pics\\m.jpg", L"E:\\c.jpg"};
    int id = 10;
    for (const wchar_t* p : pictures) AddEntry({{L"ID", std::to_wstring(id--)}, {L"模型图片路径", p}});
    const auto where = [](const wchar_t* text) { return Statement(L"select * from mytable where ").Add(text); };
    const Statement cases[] = {
        Statement(L"select * from mytable"),
        where(L"模型图片路径 like").Bind(L"D:\\pics\\*"),
        where(L"模型图片路径 like").Bind(L"*.jpg"),
        where(L"ID >= ").Bind(L"7").Add(L" and ID <= 9"),
        where(L"ID=").Bind(L"6").Add(L" or 模型图片路径=").Bind(L"C:\\b.png"),
        where(L"ID=").Bind(L"nothing"),
    };
    for (const Statement& st : cases) {
        SCOPED_TRACE(Utf8(st.Render()));
        data_.SetRecordSource(st);
        ASSERT_TRUE(data_.Refresh());
        std::vector<std::int64_t> rows;
        for (auto rs = data_.Recordset(); !rs->Eof(); rs->MoveNext()) rows.push_back(rs->RowId());
        std::vector<std::int64_t> ids = {-1};
        ASSERT_TRUE(data_.RefreshRowIds(ids));
        EXPECT_EQ(ids, rows);
        EXPECT_FALSE(data_.Recordset()->IsOpen());
    }
    std::vector<std::int64_t> ids;
    data_.SetRecordSource(Statement(L"select * from nothing"));
    EXPECT_FALSE(data_.RefreshRowIds(ids));
    EXPECT_EQ(data_.error(), Error::NoTable);

    data_.SetRecordSource(Statement(L"select * from mytable"));
    const auto reader = data_.OpenRowReader();
    ASSERT_TRUE(reader);
    data_.SetDatabaseName(folder_ / L"other.mdb");  // the reader stays on its file
    const std::int64_t wanted[] = {4, 99, 2, 2};
    const auto rs = reader->Read(wanted, 4);
    ASSERT_TRUE(rs && rs->IsOpen());
    std::vector<std::wstring> read;
    for (; !rs->Eof(); rs->MoveNext()) {
        std::wstring id;
        rs->Fields(L"ID").Text(id);
        read.push_back(std::to_wstring(rs->RowId()) + L":" + id);
    }
    EXPECT_EQ(read, (std::vector<std::wstring>{L"2:9", L"4:7"}));
}

// Watchers hear of each row a record set is about to change or delete, with
// the row as read; not of a new row, nor of a write that cannot start.
TEST_F(Catalogue, RowWatchersHearOfChangesBeforeTheyAreWritten) {
    AddEntry({{L"ID", L"1"}, {L"名称", L"a"}});
    AddEntry({{L"ID", L"2"}, {L"名称", L"b"}});
    struct Watch : rt::data::RowWatch {
        void BeforeRowWrite(const std::wstring& database, const std::wstring& table, std::int64_t rowId,
                            const rt::data::Recordset& row) override {
            Value name;
            row.Read(row.FieldIndex(L"名称"), name);
            std::wstring text;
            name.ToText(text);
            heard.push_back(std::filesystem::path(database).filename().wstring() + L" " + table + L" " +
                            std::to_wstring(rowId) + L" " + text);
        }
        void BeforeTableEmptied(const std::wstring&, const std::wstring& table) override {
            heard.push_back(L"all of " + table);
        }
        std::vector<std::wstring> heard;
    } watch;
    rt::data::AddRowWatch(&watch);
    data_.SetRecordSource(L"select * from mytable");
    ASSERT_TRUE(data_.Refresh());
    auto rs = data_.Recordset();
    ASSERT_TRUE(rs->Edit() && rs->Fields(L"名称").SetValue(L"changed") && rs->Update());
    ASSERT_TRUE(rs->Edit() && rs->Update());  // nothing to write
    ASSERT_TRUE(rs->MoveNext() && rs->Delete());
    ASSERT_TRUE(rs->AddNew() && rs->Fields(L"ID").SetValue(L"3") && rs->Update());
    // A whole table at once, inside a batch that is rolled back, then kept.
    long deleted = -1;
    data_.SetRecordSource(Statement(L"select * from mytable where ID=").Bind(L"1"));  // the table is what counts
    ASSERT_TRUE(data_.BeginTrans());
    ASSERT_TRUE(data_.DeleteAllRows(deleted));
    EXPECT_EQ(deleted, 2);
    ASSERT_TRUE(data_.Rollback());
    EXPECT_EQ(Ids(Statement(L"select * from mytable")), (std::vector<std::wstring>{L"1", L"3"}));
    rt::data::RemoveRowWatch(&watch);
    data_.SetRecordSource(L"select * from mytable");
    ASSERT_TRUE(data_.DeleteAllRows(deleted));
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(Ids(Statement(L"select * from mytable")).empty());
    EXPECT_EQ(watch.heard, (std::vector<std::wstring>{L"mydata.mdb mytable 1 a", L"mydata.mdb mytable 2 b",
                                                      L"all of mytable"}));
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

// Letter case: ASCII letters fold and nothing else does, alike for "=" and
// Like, on an indexed field and on one without an index, and in the
// program's own comparison.
TEST_F(Catalogue, CaseFoldingTable) {
    struct Case {
        const wchar_t* stored;
        const wchar_t* asked;
        bool equal;
    };
    const Case cases[] = {
        {L"D:\\Pics\\A.jpg", L"d:\\pICS\\a.JPG", true},
        {L"abc_[Z]", L"ABC_[z]", true},
        {L"0100", L"100", false},
        {L"图库\\É", L"图库\\É", true},
        {L"É", L"é", false},              // Latin-1
        {L"\u01C4", L"\u01C6", false},    // Latin Extended-B
        {L"\u1EA0", L"\u1EA1", false},    // Vietnamese
        {L"\u0386", L"\u03AC", false},    // Greek with tonos
        {L"\u0416", L"\u0436", false},    // Cyrillic
        {L"\u0460", L"\u0461", false},    // Cyrillic above U+045F
        {L"\uFF21", L"\uFF41", false},    // full width
        {L"K", L"\u212A", false},         // Kelvin sign
        {L"i", L"\u0130", false},         // I with dot above
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        AddEntry({{L"ID", std::to_wstring(i)}, {L"名称", cases[i].stored}, {L"模型图片路径", cases[i].stored}});
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(rt::data::EqualNoCase(c.stored, c.asked), c.equal);
        EXPECT_EQ(rt::data::MatchPattern(std::wstring(c.asked) + L"*", c.stored), c.equal);
        const std::wstring prefix = std::wstring(c.asked) + L"*";
        const Statement asked[] = {
            Statement(L"select * from mytable where 名称=").Bind(c.asked),
            Statement(L"select * from mytable where 模型图片路径=").Bind(c.asked),
            Statement(L"select * from mytable where 名称 like ").Bind(c.asked),
            Statement(L"select * from mytable where 模型图片路径 like ").Bind(c.asked),
            Statement(L"select * from mytable where 名称 like ").Bind(prefix),
            Statement(L"select * from mytable where 模型图片路径 like ").Bind(prefix),
        };
        for (const auto& st : asked) {
            const auto ids = Ids(st);
            EXPECT_EQ(std::count(ids.begin(), ids.end(), std::to_wstring(i)) == 1, c.equal) << Utf8(st.Render());
        }
    }
}

// A catalogue as an earlier version made it: text fields comparing in
// binary, indexes with a collation of its own ("wincase"). Returns `rows`
// as read back from it.
std::vector<std::string> MakeOldCatalogue(const std::wstring& file, const std::string& rows) {
    Raw old(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_create_collation(old.db(), "wincase", SQLITE_UTF16_ALIGNED, nullptr,
                             [](void*, int n1, const void* a, int n2, const void* b) {
                                 const std::wstring x(static_cast<const wchar_t*>(a), size_t(n1) / 2);
                                 const std::wstring y(static_cast<const wchar_t*>(b), size_t(n2) / 2);
                                 return _wcsicmp(x.c_str(), y.c_str());
                             });
    std::string sql = "PRAGMA encoding='UTF-16le'; PRAGMA journal_mode=WAL; ";
    for (const auto& table : rt::data::CatalogueTables()) {
        sql += "CREATE TABLE \"" + Utf8(table.name) + "\" (";
        for (size_t i = 0; i < table.fields.size(); ++i)
            sql += (i ? ", \"" : "\"") + Utf8(table.fields[i].name) + (table.fields[i].number ? "\" INTEGER" : "\" TEXT");
        sql += ");";
    }
    sql += "CREATE INDEX mytable_ID ON mytable (ID COLLATE wincase);"
           "CREATE INDEX mytable_picture ON mytable (模型图片路径 COLLATE wincase);"
           "CREATE INDEX mytable_dates ON mytable (模型加入日期, 最后使用日期);"
           "INSERT INTO mytable (ID, 模型图片路径) VALUES ('1', 'D:\\PICS\\a.jpg'), ('2', 'd:\\pics\\B.jpg'), "
           "('3', 'E:\\Ѐ.jpg');"
           "DELETE FROM mytable WHERE ID='2'; INSERT INTO mytable (ID, 模型图片路径) VALUES ('2', 'd:\\pics\\B.jpg');";
    EXPECT_TRUE(old.Exec(sql));
    return old.Column(rows);
}

// A catalogue whose indexes an earlier version built with its own collation
// is rebuilt when opened: the rows stay, and a plain SQLite connection can
// check, sort and write it.
TEST_F(Catalogue, CatalogueOfTheOldCollationIsRebuiltWhenOpened) {
    const std::string rows = "SELECT rowid || '|' || ID || '|' || 模型图片路径 FROM mytable ORDER BY rowid";
    const std::vector<std::string> before = MakeOldCatalogue(file_, rows);
    EXPECT_NE(Raw(file_).Column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});

    EXPECT_EQ(Ids(Statement(L"select * from mytable where 模型图片路径 Like ").Bind(L"D:\\Pics\\*")),
              (std::vector<std::wstring>{L"1", L"2"}));
    data_.SetDatabaseName(L"");  // lets the file go

    Raw plain(file_);
    EXPECT_EQ(plain.Column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    EXPECT_EQ(plain.Column(rows), before);
    EXPECT_EQ(plain.Column("SELECT ID FROM mytable ORDER BY 模型图片路径"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(plain.Exec("INSERT INTO mytable (ID, 模型图片路径) VALUES ('4', 'd:\\PICS\\c.jpg')"));
    EXPECT_EQ(plain.Column("SELECT ID FROM mytable WHERE 模型图片路径 LIKE 'D:\\pics\\%' ORDER BY ID"),
              (std::vector<std::string>{"1", "2", "4"}));
    EXPECT_EQ(plain.Column("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%wincase%'"),
              std::vector<std::string>{"0"});
    // An index of someone else's is made again.
    EXPECT_EQ(plain.Column("SELECT name FROM sqlite_master WHERE type='index' ORDER BY name"),
              (std::vector<std::string>{"mytable_ID", "mytable_dates", "mytable_model", "mytable_picture"}));
    EXPECT_EQ(plain.Column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

// Like on a number field compares the numbers' texts.
TEST_F(Catalogue, LikeOnANumberFieldComparesTexts) {
    for (const int v : {1, 10, 12, 21}) AddEntry({{L"ID", std::to_wstring(v)}, {L"收藏标记", v}});
    struct Case {
        Statement st;
        std::vector<std::wstring> ids;
    };
    const auto like = [](const wchar_t* pattern) {
        return Statement(L"select * from mytable where 收藏标记 Like ").Bind(pattern);
    };
    const Case cases[] = {
        {like(L"1*"), {L"1", L"10", L"12"}},
        {like(L"*1"), {L"1", L"21"}},
        {like(L"1"), {L"1"}},
        {like(L"2*"), {L"21"}},
        {like(L"*"), {L"1", L"10", L"12", L"21"}},
        {Statement(L"select * from mytable where 收藏标记 = 1"), {L"1"}},
        {Statement(L"select * from mytable where 收藏标记 = ").Bind(L"12"), {L"12"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Ids(c.st), c.ids) << Utf8(c.st.Render());
}

// A row with a binary value (written by another program) can still be
// changed and deleted; the value itself stays as it was.
TEST_F(Catalogue, RowHoldingABinaryValueCanBeChangedAndDeleted) {
    AddEntry({{L"ID", L"1"}});
    AddEntry({{L"ID", L"2"}});
    {
        Raw raw(file_);
        ASSERT_TRUE(raw.Exec("UPDATE mytable SET 名称 = x'00FF10', 扩展1 = x'ABCDEF' WHERE ID='1';"
                             "UPDATE mytable SET 名称 = x'' WHERE ID='2'"));
    }
    data_.SetRecordSource(L"select * from mytable");
    ASSERT_TRUE(data_.Refresh());
    auto rs = data_.Recordset();
    EXPECT_TRUE(rs->Fields(L"名称").value().IsNull());
    ASSERT_TRUE(rs->Edit());
    ASSERT_TRUE(rs->Fields(L"关键词").SetValue(L"木"));
    EXPECT_TRUE(rs->Update()) << static_cast<int>(rs->error());
    ASSERT_TRUE(rs->MoveNext());
    EXPECT_TRUE(rs->Delete()) << static_cast<int>(rs->error());
    EXPECT_EQ(Raw(file_).Column("SELECT ID || hex(名称) || hex(扩展1) || 关键词 FROM mytable"),
              std::vector<std::string>{"100FF10ABCDEF木"});
    ASSERT_TRUE(rs->MoveFirst());
    EXPECT_TRUE(rs->Delete()) << static_cast<int>(rs->error());
    EXPECT_EQ(Ids(L"select * from mytable"), std::vector<std::wstring>{});
}

// A batch inside one transaction is stored whole or not at all.
TEST_F(Catalogue, TransactionsStoreABatchWholeOrNotAtAll) {
    AddEntry({{L"ID", L"0"}, {L"名称", L"before"}});
    auto addRows = [&](int n) {
        data_.SetRecordSource(L"select * from mytable");
        ASSERT_TRUE(data_.Refresh());
        auto rs = data_.Recordset();
        for (int i = 1; i <= n; ++i) {
            ASSERT_TRUE(rs->AddNew());
            ASSERT_TRUE(rs->Fields(L"ID").SetValue(std::to_wstring(i)));
            ASSERT_TRUE(rs->Update());
        }
    };
    // A write that fails inside: a set whose row another set changed.
    auto failedWrite = [&] {
        data_.SetRecordSource(Statement(L"select * from mytable where ID=").Bind(L"0"));
        ASSERT_TRUE(data_.Refresh());
        auto stale = data_.Recordset();
        ASSERT_TRUE(data_.Refresh());
        auto fresh = data_.Recordset();
        ASSERT_TRUE(fresh->Edit());
        ASSERT_TRUE(fresh->Fields(L"名称").SetValue(L"changed"));
        ASSERT_TRUE(fresh->Update());
        EXPECT_FALSE(stale->Delete());
    };
    struct Case {
        const char* what;
        std::function<void()> inside;
        bool commit;          // CommitTrans, else Rollback
        bool stored;          // the batch is in the file afterwards
        Error error;          // of the commit
    };
    const Case cases[] = {
        {"commit", [&] { addRows(3); }, true, true, Error::None},
        {"rollback", [&] { addRows(3); }, false, false, Error::None},
        {"a write fails inside", [&] { addRows(2); failedWrite(); }, true, false, Error::RowGone},
    };
    const std::vector<std::wstring> untouched{L"0"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(data_.BeginTrans());
        EXPECT_TRUE(data_.InTransaction());
        EXPECT_FALSE(data_.BeginTrans());
        EXPECT_EQ(data_.error(), Error::InTransaction);
        c.inside();
        {
            // Nothing shows outside the transaction before it ends.
            Data other;
            other.SetDatabaseName(file_);
            other.SetRecordSource(L"select * from mytable");
            ASSERT_TRUE(other.Refresh());
            EXPECT_EQ(other.Recordset()->RecordCount(), 1);
        }
        EXPECT_EQ(c.commit ? data_.CommitTrans() : data_.Rollback(), c.error == Error::None);
        EXPECT_EQ(data_.error(), c.error);
        EXPECT_FALSE(data_.InTransaction());
        const auto ids = Raw(file_).Column("SELECT ID || ifnull(名称, '') FROM mytable ORDER BY rowid");
        if (c.stored) {
            EXPECT_EQ(ids, (std::vector<std::string>{"0before", "1", "2", "3"}));
            ASSERT_TRUE(Raw(file_).Exec("DELETE FROM mytable WHERE ID <> '0'"));
        } else {
            EXPECT_EQ(ids, std::vector<std::string>{"0before"});
        }
    }
    EXPECT_FALSE(data_.CommitTrans());
    EXPECT_EQ(data_.error(), Error::NoTransaction);
    EXPECT_FALSE(data_.Rollback());
    {
        rt::data::Transaction batch(data_);  // ends without Commit
        ASSERT_TRUE(batch.IsOpen());
        addRows(2);
    }
    EXPECT_FALSE(data_.InTransaction());
    EXPECT_EQ(Ids(L"select * from mytable"), untouched);
}

// A process killed in the middle of a batch leaves none of it.
TEST(CrashBatchChild, AddsInOneTransactionAndWaits) {
    const wchar_t* file = _wgetenv(L"SV_BATCH_CATALOGUE");
    if (!file) GTEST_SKIP() << "runs only as the child of Catalogue.KilledInsideABatchLeavesNothingOfIt";
    Data data;
    data.SetDatabaseName(file);
    ASSERT_TRUE(data.BeginTrans());
    data.SetRecordSource(L"select * from mytable");
    ASSERT_TRUE(data.Refresh());
    auto rs = data.Recordset();
    for (int i = 1; i <= 500; ++i) {
        ASSERT_TRUE(rs->AddNew());
        ASSERT_TRUE(rs->Fields(L"ID").SetValue(std::to_wstring(i)));
        ASSERT_TRUE(rs->Update());
    }
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, _wgetenv(L"SV_BATCH_EVENT"));
    SetEvent(ready);
    WaitForSingleObject(GetCurrentProcess(), INFINITE);  // until killed
}

TEST_F(Catalogue, KilledInsideABatchLeavesNothingOfIt) {
    AddEntry({{L"ID", L"0"}});
    data_.SetDatabaseName(L"");
    const std::wstring eventName = L"sv-batch-" + std::to_wstring(GetCurrentProcessId());
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring cmd = L"\"" + std::wstring(exe) + L"\" --gtest_filter=CrashBatchChild.*";
    SetEnvironmentVariableW(L"SV_BATCH_CATALOGUE", file_.c_str());
    SetEnvironmentVariableW(L"SV_BATCH_EVENT", eventName.c_str());
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(exe, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(L"SV_BATCH_CATALOGUE", nullptr);
    SetEnvironmentVariableW(L"SV_BATCH_EVENT", nullptr);
    ASSERT_TRUE(started);
    const HANDLE waits[] = {ready, pi.hProcess};
    EXPECT_EQ(WaitForMultipleObjects(2, waits, FALSE, 120000), WAIT_OBJECT_0) << "the child ended before its batch";
    TerminateProcess(pi.hProcess, 9);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    CloseHandle(ready);

    Raw raw(file_);
    EXPECT_EQ(raw.Column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    EXPECT_EQ(raw.Column("SELECT ID FROM mytable"), std::vector<std::string>{"0"});
}

// Another writer and a file held without sharing fail at once with errors
// of their own, and the control works again when they let go.
TEST_F(Catalogue, BusyAndLockedFilesFailWithTheirOwnErrors) {
    AddEntry({{L"ID", L"1"}});
    {
        Raw writer(file_);
        ASSERT_TRUE(writer.Exec("BEGIN IMMEDIATE; INSERT INTO mytable (ID) VALUES ('9')"));
        data_.SetRecordSource(L"select * from mytable");
        ASSERT_TRUE(data_.Refresh());  // readers go on
        auto rs = data_.Recordset();
        ASSERT_TRUE(rs->Edit());
        ASSERT_TRUE(rs->Fields(L"名称").SetValue(L"x"));
        EXPECT_FALSE(rs->Update());
        EXPECT_EQ(rs->error(), Error::Busy);
        EXPECT_FALSE(rs->Delete());
        EXPECT_EQ(rs->error(), Error::Busy);
        EXPECT_FALSE(data_.BeginTrans());
        EXPECT_EQ(data_.error(), Error::Busy);
        ASSERT_TRUE(writer.Exec("ROLLBACK"));
        ASSERT_TRUE(rs->Edit());
        ASSERT_TRUE(rs->Fields(L"名称").SetValue(L"x"));
        EXPECT_TRUE(rs->Update());
        rs->Close();
    }
    data_.SetDatabaseName(L"");
    HANDLE held = CreateFileW(file_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Data other;
    other.SetDatabaseName(file_);
    other.SetRecordSource(L"select * from mytable");
    EXPECT_FALSE(other.Refresh());
    EXPECT_EQ(other.error(), Error::Locked);
    EXPECT_FALSE(other.BeginTrans());
    EXPECT_EQ(other.error(), Error::Locked);
    CloseHandle(held);
    EXPECT_TRUE(other.Refresh());
    EXPECT_EQ(other.Recordset()->RecordCount(), 1);
}

// A catalogue that is only read: never created, its journal and bytes left
// as they are, writes refused.
TEST_F(Catalogue, ReadOnlyCatalogueIsLeftAsItIs) {
    Data source;
    source.SetReadOnly(true);
    source.SetDatabaseName(folder_ / L"mistyped.mdb");
    source.SetRecordSource(L"select * from mytable");
    EXPECT_FALSE(source.Refresh());
    EXPECT_EQ(source.error(), Error::NoDatabase);
    EXPECT_FALSE(std::filesystem::exists(folder_ / L"mistyped.mdb"));

    AddEntry({{L"ID", L"1"}});
    data_.SetDatabaseName(L"");
    for (const char* journal : {"delete", "wal"}) {
        SCOPED_TRACE(journal);
        ASSERT_EQ(Raw(file_).Column(std::string("PRAGMA journal_mode=") + journal), std::vector<std::string>{journal});
        const std::string bytes = svtest::ReadBytes(file_);
        source.SetDatabaseName(file_);
        ASSERT_TRUE(source.Refresh()) << static_cast<int>(source.error());
        auto rs = source.Recordset();
        EXPECT_EQ(rs->RecordCount(), 1);
        ASSERT_TRUE(rs->AddNew());
        ASSERT_TRUE(rs->Fields(L"ID").SetValue(L"2"));
        EXPECT_FALSE(rs->Update());
        EXPECT_EQ(rs->error(), Error::ReadOnly);
        ASSERT_TRUE(rs->MoveFirst());
        EXPECT_FALSE(rs->Delete());
        rs->Close();
        source.SetDatabaseName(L"");
        EXPECT_EQ(svtest::ReadBytes(file_), bytes);
        for (const wchar_t* beside : {L"-wal", L"-shm"})
            EXPECT_FALSE(std::filesystem::exists(file_ + beside)) << "a reader's log stays behind";
        EXPECT_EQ(Raw(file_).Column("PRAGMA journal_mode"), std::vector<std::string>{journal});
    }
}

// The log files a reader made go when it closes, but not while a writer
// uses them: its rows stay and it goes on writing.
TEST_F(Catalogue, ReaderLeavesTheLogToAWriterThatUsesIt) {
    AddEntry({{L"ID", L"1"}});
    data_.SetDatabaseName(L"");
    ASSERT_FALSE(std::filesystem::exists(file_ + L"-wal"));
    auto reader = std::make_unique<Data>();
    reader->SetReadOnly(true);
    reader->SetDatabaseName(file_);
    reader->SetRecordSource(L"select * from mytable");
    ASSERT_TRUE(reader->Refresh());
    reader->Recordset()->Close();
    data_.SetDatabaseName(file_);
    EXPECT_EQ(Ids(L"select * from mytable"), std::vector<std::wstring>{L"1"});
    reader.reset();
    EXPECT_TRUE(std::filesystem::exists(file_ + L"-wal"));
    EXPECT_TRUE(std::filesystem::exists(file_ + L"-shm"));
    AddEntry({{L"ID", L"2"}});
    EXPECT_EQ(Ids(L"select * from mytable"), (std::vector<std::wstring>{L"1", L"2"}));
    data_.SetDatabaseName(L"");
    EXPECT_EQ(Raw(file_).Column("SELECT ID FROM mytable ORDER BY ID"), (std::vector<std::string>{"1", "2"}));
}

TEST_F(Catalogue, PathTooLongIsReportedAndNothingMade) {
    std::wstring deep = folder_.path();
    for (int i = 0; i < 4; ++i) deep += L"\\" + std::wstring(110, L'图');
    data_.SetDatabaseName(deep + L"\\mydata.mdb");
    data_.SetRecordSource(L"select * from mytable");
    EXPECT_FALSE(data_.Refresh());
    EXPECT_EQ(data_.error(), Error::PathTooLong);
    EXPECT_FALSE(data_.BeginTrans());
    EXPECT_EQ(data_.error(), Error::PathTooLong);
}

// The name is made absolute when it is set: a folder dialog that changes
// the current folder later does not move the catalogue.
TEST_F(Catalogue, NameIsFixedAgainstTheCurrentFolderWhenSet) {
    wchar_t was[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, was);
    svtest::TempFolder elsewhere;
    ASSERT_TRUE(SetCurrentDirectoryW(folder_.path().c_str()));
    Data data;
    data.SetDatabaseName(L"mydata.mdb");
    ASSERT_TRUE(SetCurrentDirectoryW(elsewhere.path().c_str()));
    data.SetRecordSource(L"select * from mytable");
    const bool ok = data.Refresh();
    SetCurrentDirectoryW(was);
    EXPECT_TRUE(ok);
    EXPECT_EQ(data.DatabaseName(), file_);
    EXPECT_TRUE(std::filesystem::exists(file_));
    EXPECT_FALSE(std::filesystem::exists(elsewhere / L"mydata.mdb"));
}

// The source of a migration may be a catalogue of an earlier version: read
// as it is, without rebuilding it.
TEST_F(Catalogue, OldCatalogueIsReadOnlyAsItIs) {
    MakeOldCatalogue(file_, "SELECT 1");
    const std::string bytes = svtest::ReadBytes(file_);
    data_.SetReadOnly(true);
    EXPECT_EQ(Ids(Statement(L"select * from mytable where 模型图片路径 Like ").Bind(L"D:\\Pics\\*")),
              (std::vector<std::wstring>{L"1", L"2"}));
    EXPECT_EQ(Ids(Statement(L"select * from mytable where 模型图片路径=").Bind(L"D:\\pics\\b.JPG")),
              std::vector<std::wstring>{L"2"});
    EXPECT_EQ(Ids(Statement(L"select * from mytable where ID=").Bind(L"3")), std::vector<std::wstring>{L"3"});
    data_.Recordset()->Close();
    data_.SetDatabaseName(L"");
    EXPECT_EQ(svtest::ReadBytes(file_), bytes);
}

// A new row joins its set as the file stored it, also where the file adds
// to what was given (a default, a key of its own, a trigger).
TEST_F(Catalogue, NewRowShowsWhatTheFileStored) {
    {
        Raw raw(file_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ASSERT_TRUE(raw.Exec("CREATE TABLE mylikepath(n INTEGER PRIMARY KEY, path TEXT);" +
                             DesignSql([](const std::string& t, const rt::data::FieldDef& f) -> std::optional<std::string> {
                                 if (t == "mylikepath") return std::nullopt;
                                 if (Utf8(f.name) == "名称") return "TEXT DEFAULT '无名'";
                                 return AsMade(t, f);
                             }) +
                             "CREATE TRIGGER named AFTER INSERT ON IP BEGIN "
                             "UPDATE IP SET MANE = 'peer ' || NEW.IP WHERE rowid = NEW.rowid; END;"));
    }
    struct Case {
        const wchar_t* table;
        const wchar_t* given;
        const wchar_t* shown;
        Value expected;
    };
    const Case cases[] = {
        {L"mytable", L"ID", L"名称", L"无名"},
        {L"mylikepath", L"path", L"n", 1},
        {L"IP", L"IP", L"MANE", L"peer 10.0.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.table));
        data_.SetRecordSource(Statement(L"select * from ").Add(c.table));
        ASSERT_TRUE(data_.Refresh());
        auto rs = data_.Recordset();
        ASSERT_TRUE(rs->AddNew());
        ASSERT_TRUE(rs->Fields(c.given).SetValue(L"10.0.0.1"));
        ASSERT_TRUE(rs->Update());
        ASSERT_TRUE(rs->MoveLast());
        EXPECT_EQ(rs->Fields(c.shown).value(), c.expected);
    }
}
