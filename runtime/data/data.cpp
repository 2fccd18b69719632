#include "runtime/data/data.h"

#include <sqlite3.h>
#include <stdio.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "runtime/data/dialect.h"
#include "runtime/data/file_place.h"
#include "runtime/data/schema.h"
#include "runtime/data/sqlite_text.h"
#include "runtime/data/text_compare.h"

namespace rt::data {

// ---------------------------------------------------------------------------
// Connection: one open catalogue file, its prepared statements and its
// transaction.

struct RowShape;
class Connection;

// A statement prepared once for a connection's life.
struct CachedStatement {
    sqlite3_stmt* stmt = nullptr;
    std::shared_ptr<RowShape> shape;  // of a listing, made on its first run
};

// One write statement of a shape, found in the connection's cache once and
// kept while the cache keeps it.
struct StatementSlot {
    CachedStatement* entry = nullptr;
    unsigned generation = 0;
    CachedStatement* Get(Connection& c, const std::wstring& sql);
};

// The table and fields of one statement's rows, and the write statements
// built for them once.
struct RowShape {
    std::wstring table;
    std::vector<Recordset::Column> columns;
    std::wstring guard;      // " WHERE rowid = ? AND <field> IS ? ..."
    std::wstring deleteSql;
    std::wstring readSql;    // one row by its id
    std::vector<std::uint8_t> insertFields;  // of the last insert statement
    std::wstring insertSql;
    StatementSlot insert;                    // insertSql prepared
    StatementSlot remove;                    // deleteSql prepared

    // From a prepared "SELECT rowid, * FROM <table> ...".
    static std::shared_ptr<RowShape> Make(sqlite3_stmt* st, const std::wstring& table);

    // A new row is stored exactly as given: no field has a default, a key
    // of its own, a computed value or a number kind that changes values,
    // and no trigger acts on the table. Then the set takes the row as
    // given instead of reading it back.
    bool PlainInsert(sqlite3* db) {
        if (plain < 0) plain = AskPlain(db) ? 1 : 0;
        return plain == 1;
    }

private:
    int plain = -1;
    bool AskPlain(sqlite3* db) const;
};

bool RowShape::AskPlain(sqlite3* db) const {
    for (const auto& c : columns)
        if (c.kind == Recordset::Kind::Real) return false;
    int count = -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare16_v2(db,
                             L"SELECT (SELECT count(*) FROM pragma_table_xinfo(?1) WHERE dflt_value IS NOT NULL OR "
                             L"pk > 0 OR hidden <> 0) + (SELECT count(*) FROM sqlite_master WHERE type = 'trigger' "
                             L"AND tbl_name = ?1 COLLATE NOCASE), (SELECT count(*) FROM pragma_table_xinfo(?1))",
                             -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_bind_text16(st, 1, table.c_str(), static_cast<int>(table.size() * sizeof(wchar_t)), SQLITE_STATIC) ==
            SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 1) == static_cast<int>(columns.size()))
        count = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return count == 0;
}

namespace {

// The catalogue files that a statement or a check of this process found
// damaged, by path (letter case ignored): each stays read-only, for every
// connection, until the program starts again. Never destroyed, as the
// watchers.
std::unordered_set<std::wstring>& DamagedFiles() {
    static auto* files = new std::unordered_set<std::wstring>();
    return *files;
}
unsigned g_damagedCount = 0;  // grows with DamagedFiles(); connections look again when it changed

std::wstring FileKey(const std::wstring& path) {
    std::wstring key = path;
    for (wchar_t& c : key) c = FoldCase(c);
    return key;
}

bool KnownDamaged(const std::wstring& path) { return DamagedFiles().count(FileKey(path)) != 0; }

// Keeps the write-ahead log as it is (`keep`), or lets the engine copy it
// into the file again. A kept log is never copied in: not when the last
// connection to the file closes, nor after a commit. Until every page of
// the file is known to hold, the log may hold the only good copy of the
// pages it has, and copying it in would write into a damaged file and
// remove the log.
void KeepLog(sqlite3* db, bool keep) {
    constexpr int kEngineAutoCheckpoint = 1000;  // the engine's default, in pages of the log
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, keep ? 1 : 0, nullptr);
    sqlite3_wal_autocheckpoint(db, keep ? 0 : kEngineAutoCheckpoint);
}

}  // namespace

class Connection {
public:
    using Entry = CachedStatement;

    Connection(sqlite3* db, bool readOnly) : db_(db), readOnly_(readOnly) {}
    ~Connection() {
        Problem();  // damage another connection met keeps the log out of the file
        for (auto& [sql, e] : cache_) sqlite3_finalize(e.stmt);
        for (sqlite3_stmt* st : {save_, undo_, release_}) sqlite3_finalize(st);
        sqlite3_close_v2(db_);
        RemoveLeftovers();
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* db() const { return db_; }
    bool readOnly() const { return readOnly_; }

    // The statement for `sql`, prepared once for the connection's life;
    // null when it cannot be prepared. Used through a StmtUse.
    Entry* Prepared(const std::wstring& sql) {
        if (auto it = cache_.find(sql); it != cache_.end()) return &it->second;
        sqlite3_stmt* st = Prepare(sql.c_str());
        if (!st) return nullptr;
        try {
            return &cache_.emplace(sql, Entry{st, nullptr}).first->second;
        } catch (...) {
            sqlite3_finalize(st);
            throw;
        }
    }
    // Called where no statement is in use: keeps the cache small when many
    // different statements come by (the search form builds many shapes).
    void Trim() {
        if (cache_.size() < 64) return;
        for (auto& [sql, e] : cache_) sqlite3_finalize(e.stmt);
        cache_.clear();
        ++generation_;
    }
    // Changes whenever cached statements are let go.
    unsigned generation() const { return generation_; }
    // The savepoint around each stored row, prepared once.
    bool SavepointStatements(sqlite3_stmt*& save, sqlite3_stmt*& undo, sqlite3_stmt*& release) {
        if (!save_) save_ = Prepare(L"SAVEPOINT rs_write");
        if (!undo_) undo_ = Prepare(L"ROLLBACK TO rs_write");
        if (!release_) release_ = Prepare(L"RELEASE rs_write");
        save = save_;
        undo = undo_;
        release = release_;
        return save_ && undo_ && release_;
    }

    // What holds the file read-only, so that no statement runs: the problem
    // found at open, or damage that any connection of this process met
    // since.
    const CatalogueProblem& Problem() noexcept {
        if (damagedSeen_ != g_damagedCount) {
            try {
                if (problem.error == Error::None && KnownDamaged(path)) Hold(Error::Damaged);
                damagedSeen_ = g_damagedCount;
            } catch (...) {  // out of memory: asked again at the next statement
            }
        }
        return problem;
    }
    // A statement or a check met damage: the file is held read-only from now
    // on, by every connection of this process.
    void MarkDamaged() noexcept {
        try {
            if (DamagedFiles().insert(FileKey(path)).second) ++g_damagedCount;
        } catch (...) {  // out of memory: this connection holds it at least
        }
        if (problem.error == Error::None) Hold(Error::Damaged);
    }
    void Hold(Error e) {
        problem.error = e;
        // A log that holds pages stays beside the file instead of being
        // copied into it when the connection closes.
        KeepLog(db_, true);
    }

    bool inTransaction = false;
    Error doomed = Error::None;  // the first write that failed inside the transaction
    std::wstring path;           // of the catalogue file
    CatalogueProblem problem;    // set: the file is held read-only and no statement runs
    // The write-ahead log and its index lay beside the file before it was
    // opened.
    bool hadLog = true;
    bool hadLogIndex = true;

private:
    // The log files the engine made for this connection and left behind (a
    // reader cannot fold the log back and delete it, and a log kept beside
    // a damaged file stays): an empty log goes, and so does the log's index,
    // which the engine makes again from the log. A log that holds pages, a
    // log or index that lay there before, and files another connection
    // still has open (they are opened without delete sharing) stay.
    void RemoveLeftovers() const {
        if (path.empty()) return;
        std::error_code ec;
        const std::filesystem::path log(path + L"-wal"), index(path + L"-shm");
        if (!hadLog && std::filesystem::exists(log, ec) && std::filesystem::file_size(log, ec) == 0 && !ec)
            std::filesystem::remove(log, ec);
        if (!hadLogIndex) std::filesystem::remove(index, ec);
    }

    sqlite3_stmt* Prepare(const wchar_t* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare16_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return nullptr;
        }
        return st;
    }

    sqlite3* db_;
    bool readOnly_;
    unsigned damagedSeen_ = 0;
    std::unordered_map<std::wstring, Entry> cache_;
    unsigned generation_ = 1;
    sqlite3_stmt* save_ = nullptr;
    sqlite3_stmt* undo_ = nullptr;
    sqlite3_stmt* release_ = nullptr;
};

CachedStatement* StatementSlot::Get(Connection& c, const std::wstring& sql) {
    if (!entry || generation != c.generation()) {
        entry = c.Prepared(sql);
        generation = c.generation();
    }
    return entry;
}

namespace {

constexpr int kBusyMilliseconds = 250;  // a short wait for another writer, then Busy

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A cached statement in use: reset and its values let go when the use ends.
struct StmtUse {
    Connection::Entry* entry = nullptr;
    sqlite3_stmt* stmt = nullptr;
    StmtUse(Connection& c, const std::wstring& sql) : StmtUse(c.Prepared(sql)) {}
    explicit StmtUse(Connection::Entry* e) : entry(e), stmt(e ? e->stmt : nullptr) {}
    ~StmtUse() {
        if (stmt) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    }
    StmtUse(const StmtUse&) = delete;
    StmtUse& operator=(const StmtUse&) = delete;
};

// Runs a statement without values to its end and resets it.
bool Step(sqlite3_stmt* st) {
    const bool done = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
    return done;
}

// Undoes everything written since it was made unless Commit() succeeds.
// Declared before the statements it covers, so that they end first. Its
// three statements are prepared up front: the undo never allocates.
struct Savepoint {
    explicit Savepoint(Connection& c) { open = c.SavepointStatements(begin, undo, release) && Step(begin); }
    ~Savepoint() {
        if (open) {
            Step(undo);
            Step(release);
        }
    }
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    bool Commit() {
        open = !Step(release);
        return !open;
    }
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* undo = nullptr;
    sqlite3_stmt* release = nullptr;
    bool open = false;
};

// Room for `extra` more elements, growing geometrically.
template <typename T>
void Grow(std::vector<T>& v, size_t extra) {
    if (v.size() + extra > v.capacity()) v.reserve(std::max(v.capacity() * 2, v.size() + extra));
}

// The longest path SQLite opens: its journal's name (8 more bytes) must fit
// the VFS's limit.
bool PathFits(const std::wstring& path) {
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    return !vfs || Utf8(path).size() + 8 <= static_cast<size_t>(vfs->mxPathname);
}

// Another program holds the file without sharing (Windows' sharing and lock
// violations).
bool HeldElsewhere(sqlite3* db) {
    const int e = sqlite3_system_errno(db);
    return e == 32 || e == 33;
}

Error EngineError(sqlite3* db, int rc) {
    switch (rc & 0xFF) {
    case SQLITE_NOTADB: return Error::NotDatabase;
    case SQLITE_CORRUPT: return Error::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Error::Busy;
    case SQLITE_READONLY: return Error::ReadOnly;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR: return HeldElsewhere(db) ? Error::Locked : Error::Engine;
    case SQLITE_ERROR: {
        const char* msg = sqlite3_errmsg(db);
        if (std::strncmp(msg, "no such table", 13) == 0) return Error::NoTable;
        if (std::strncmp(msg, "no such column", 14) == 0) return Error::NoField;
        if (std::strstr(msg, "has no column named")) return Error::NoField;
        return Error::Engine;
    }
    default: return Error::Engine;
    }
}

// The failure `rc` of a statement on `c`. Damage, or a file that no longer
// reads as a database, marks the file damaged.
Error Met(Connection& c, int rc) {
    const Error e = EngineError(c.db(), rc);
    if (e != Error::Damaged && e != Error::NotDatabase) return e;
    c.MarkDamaged();
    return Error::Damaged;
}

Error MetLast(Connection& c) { return Met(c, sqlite3_errcode(c.db())); }

// The engine's check of every page of the file (PRAGMA quick_check, stopping
// at the first fault): Damaged when it fails; Busy, Locked or Engine when
// the engine could not tell.
Error QuickCheck(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    Error e = Error::Engine;
    if (rc == SQLITE_ROW) {
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (verdict) e = std::strcmp(verdict, "ok") == 0 ? Error::None : Error::Damaged;
    } else if (rc != SQLITE_DONE) {
        e = EngineError(db, rc);
        if (e == Error::NotDatabase) e = Error::Damaged;
    }
    sqlite3_finalize(st);
    return e;
}

// A connection to `path` that keeps the file's log as it is (KeepLog) until
// told otherwise: set before it reads anything, since the engine opens the
// log at the first read and may copy it into the file from then on.
sqlite3* OpenRaw(const std::wstring& path, int flags, Error& err) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(Utf8(path).c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        err = db && HeldElsewhere(db) ? Error::Locked : Error::NoDatabase;
        sqlite3_close_v2(db);
        return nullptr;
    }
    KeepLog(db, true);
    sqlite3_extended_result_codes(db, 0);
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    return db;
}

const char* JournalFor(PlaceKind place) {
    // Write-ahead logging needs memory shared on one machine: a file that
    // other machines may open keeps the rollback journal.
    return place == PlaceKind::Remote ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL";
}

// Creates the catalogue under a temporary name and moves it into place, so a
// crash never leaves a half-made file under the catalogue's name.
bool CreateCatalogue(const std::wstring& path, PlaceKind place) {
    const std::wstring temp = path + L".new";
    const std::string schema = Utf8(CatalogueSchemaSql());  // nothing throws once the file is open
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(temp), ec);
    Error ignored = Error::None;
    sqlite3* db = OpenRaw(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, ignored);
    if (!db) return false;
    KeepLog(db, false);  // made here: its log goes into it at the close, before the move
    bool ok = Exec(db, "PRAGMA encoding='UTF-16le'") && Exec(db, JournalFor(place)) && Exec(db, "BEGIN") &&
              Exec(db, schema.c_str()) && Exec(db, "COMMIT");
    ok = (sqlite3_close(db) == SQLITE_OK) && ok;
    if (!ok) {
        std::filesystem::remove(std::filesystem::path(temp), ec);
        return false;
    }
    // _wrename refuses to replace a file that appeared meanwhile.
    if (_wrename(temp.c_str(), path.c_str()) != 0) {
        std::filesystem::remove(std::filesystem::path(temp), ec);
        return std::filesystem::exists(std::filesystem::path(path), ec);
    }
    return true;
}

std::vector<std::wstring> Texts(sqlite3* db, const std::wstring& sql) {
    std::vector<std::wstring> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare16_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const void* t = sqlite3_column_text16(st, 0);
            out.emplace_back(t ? static_cast<const wchar_t*>(t) : L"");
        }
    }
    sqlite3_finalize(st);
    return out;
}

// A table exactly as an earlier version made it (text fields comparing in
// binary, no trigger) is copied into one made as now: the same rows under
// the same row ids, its other indexes made again.
bool RebuildTable(sqlite3* db, const TableDef& table) {
    const std::wstring name = QuoteIdentifier(table.name);
    const std::wstring literal = L"'" + std::wstring(table.name) + L"'";
    std::wstring earlier = L"CREATE TABLE " + name + L" (", made, list;
    for (size_t i = 0; i < table.fields.size(); ++i) {
        const std::wstring field = QuoteIdentifier(table.fields[i].name);
        const wchar_t* sep = i ? L", " : L"";
        earlier += sep + field + (table.fields[i].number ? L" INTEGER" : L" TEXT");
        made += sep + field + (table.fields[i].number ? L" INTEGER" : L" TEXT COLLATE NOCASE");
        list += sep + field;
    }
    earlier += L")";
    if (Texts(db, L"SELECT sql FROM sqlite_master WHERE type='table' AND name=" + literal) !=
            std::vector<std::wstring>{earlier} ||
        Texts(db, L"SELECT count(*) FROM sqlite_master WHERE type='trigger' AND tbl_name=" + literal) !=
            std::vector<std::wstring>{L"0"})
        return true;  // made otherwise: left as it is
    const auto indexes =
        Texts(db, L"SELECT sql FROM sqlite_master WHERE type='index' AND sql IS NOT NULL AND tbl_name=" + literal);
    const std::wstring temp = QuoteIdentifier(std::wstring(table.name) + L"_rebuilt");
    bool ok = Exec(db, Utf8(L"CREATE TABLE " + temp + L" (" + made + L")").c_str()) &&
              Exec(db, Utf8(L"INSERT INTO " + temp + L" (rowid, " + list + L") SELECT rowid, " + list + L" FROM " +
                            name).c_str()) &&
              Exec(db, Utf8(L"DROP TABLE " + name).c_str()) &&
              Exec(db, Utf8(L"ALTER TABLE " + temp + L" RENAME TO " + name).c_str());
    for (const auto& index : indexes) ok = ok && Exec(db, Utf8(index).c_str());
    return ok;
}

// A catalogue of an earlier version, whose indexes used a collation of its
// own and whose text fields compared in binary, is rebuilt as now when it is
// opened; its rows stay as they are.
void RebuildCatalogue(sqlite3* db) {
    const auto stale = Texts(db,
                             L"SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='mytable' AND "
                             L"sql LIKE '%collate%' AND sql NOT LIKE '%collate nocase%'");
    const auto missing = Texts(db, L"SELECT count(*) FROM sqlite_master WHERE type='index' AND name IN "
                                   L"('mytable_ID','mytable_picture','mytable_model')");
    const auto binary = Texts(db, L"SELECT count(*) FROM sqlite_master WHERE type='table' AND "
                                  L"name IN ('mytable','mylikepath','IP') AND sql NOT LIKE '%NOCASE%'");
    if (stale.empty() && missing == std::vector<std::wstring>{L"3"} && binary == std::vector<std::wstring>{L"0"})
        return;
    if (!Exec(db, "BEGIN IMMEDIATE")) return;
    bool ok = true;
    for (const auto& index : stale) ok = ok && Exec(db, Utf8(L"DROP INDEX " + QuoteIdentifier(index)).c_str());
    for (const auto& table : CatalogueTables()) ok = ok && RebuildTable(db, table);
    // A catalogue from elsewhere may lack a field: that index is left out.
    for (const auto& sql : CatalogueIndexSql()) Exec(db, Utf8(sql).c_str());
    if (!ok || !Exec(db, "COMMIT")) Exec(db, "ROLLBACK");
}

// What keeps the file from being used as a catalogue: not a database,
// damaged, or the first table or field of the catalogue it lacks. Busy,
// Locked or Engine when the engine could not tell.
CatalogueProblem CheckCatalogue(sqlite3* db) {
    CatalogueProblem problem;
    sqlite3_stmt* st = nullptr;
    // Reading the design reads the file's header and its schema pages.
    int rc = sqlite3_prepare16_v2(db, L"SELECT name FROM pragma_table_info(?1)", -1, &st, nullptr);
    for (const auto& table : CatalogueTables()) {
        if (rc != SQLITE_OK) break;
        std::vector<std::wstring> fields;
        rc = sqlite3_bind_text16(st, 1, table.name, -1, SQLITE_STATIC);
        if (rc != SQLITE_OK) break;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const void* name = sqlite3_column_text16(st, 0);
            fields.emplace_back(name ? static_cast<const wchar_t*>(name) : L"");
        }
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) break;
        rc = SQLITE_OK;
        if (fields.empty()) {
            problem = {Error::NoTable, table.name};
            break;
        }
        for (const auto& field : table.fields) {
            if (std::none_of(fields.begin(), fields.end(),
                             [&](const std::wstring& f) { return EqualNoCase(f, field.name); })) {
                problem = {Error::NoField, field.name};
                break;
            }
        }
        if (problem.error != Error::None) break;
    }
    if (problem.error == Error::None && rc != SQLITE_OK) problem.error = EngineError(db, rc);
    sqlite3_finalize(st);
    return problem;
}

// The page cache of every connection to a catalogue (the check of every
// page takes 8x as long with the engine's default).
void UsualPages(sqlite3* db, PlaceKind place) {
    Exec(db, "PRAGMA cache_size=-16384");  // 16 MB of pages besides the mapped file
    // Pages read straight from the mapped file; not over the network.
    if (place == PlaceKind::Local) Exec(db, "PRAGMA mmap_size=1073741824");
}

// Every page of the file checked on a connection of its own, which stands
// in for collations the schema names and this program lacks (an earlier
// version's indexes, rebuilt after the check): the check opens such an
// index but orders nothing by it.
Error QuickCheckFile(const std::wstring& path, PlaceKind place) {
    Error err = Error::None;
    sqlite3* db = OpenRaw(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, err);
    if (!db) return err == Error::Locked ? err : Error::Engine;
    UsualPages(db, place);
    sqlite3_collation_needed16(db, nullptr, [](void*, sqlite3* d, int, const void* name) {
        sqlite3_create_collation16(d, name, SQLITE_UTF16_ALIGNED, nullptr,
                                   [](void*, int n1, const void* a, int n2, const void* b) {
                                       const int c = std::memcmp(a, b, static_cast<size_t>(std::min(n1, n2)));
                                       return c ? c : n1 - n2;
                                   });
    });
    const Error e = QuickCheck(db);
    sqlite3_close_v2(db);
    return e;
}

std::shared_ptr<Connection> OpenCatalogue(const std::wstring& path, bool createMissing, bool readOnly, Error& err) {
    if (!PathFits(path)) {
        err = Error::PathTooLong;
        return nullptr;
    }
    const PlaceKind place = PlaceOf(path);
    // Damage found earlier in this session holds the file read-only; a file
    // gone meanwhile is not made anew.
    const bool damaged = KnownDamaged(path);
    switch (ProbeFile(path)) {
    case FileState::Locked: err = Error::Locked; return nullptr;
    case FileState::Missing:
        if (readOnly || damaged || !createMissing || !CreateCatalogue(path, place)) {
            err = Error::NoDatabase;
            return nullptr;
        }
        break;
    default: break;
    }
    std::error_code ec;
    const bool hadLog = std::filesystem::exists(std::filesystem::path(path + L"-wal"), ec) || ec;
    const bool hadLogIndex = std::filesystem::exists(std::filesystem::path(path + L"-shm"), ec) || ec;
    // One thread uses a connection: no engine mutex on every call.
    const int noMutex = SQLITE_OPEN_NOMUTEX;
    sqlite3* db = OpenRaw(path, (readOnly || damaged ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | noMutex, err);
    if (!db) return nullptr;
    std::shared_ptr<Connection> conn;
    auto hold = [&](sqlite3* opened, bool asReader) {
        try {
            conn = std::make_shared<Connection>(opened, asReader);
        } catch (...) {
            sqlite3_close_v2(opened);
            throw;
        }
        conn->path = path;
        conn->hadLog = hadLog;
        conn->hadLogIndex = hadLogIndex;
    };
    hold(db, readOnly || damaged);
    if (damaged) return conn;  // its Problem() names the damage
    UsualPages(db, place);
    if (readOnly) return conn;
    // Only a catalogue whose every page holds gets its journal mode and
    // indexes and is written, and only then may its log be copied into it;
    // a file that is anything else is held read-only and left exactly as it
    // is, its log beside it.
    CatalogueProblem problem = CheckCatalogue(db);
    if (problem.error == Error::None) problem.error = QuickCheckFile(path, place);
    if (problem.error == Error::Busy || problem.error == Error::Locked || problem.error == Error::Engine) {
        err = problem.error;  // nothing is known yet: the next statement asks again, the log kept meanwhile
        return nullptr;
    }
    if (problem.error != Error::None) {
        conn.reset();  // closes the file, its log kept
        db = OpenRaw(path, SQLITE_OPEN_READONLY | noMutex, err);
        if (!db) return nullptr;
        hold(db, true);
        conn->problem = std::move(problem);
        if (conn->problem.error == Error::Damaged) conn->MarkDamaged();
        return conn;
    }
    KeepLog(db, false);
    Exec(db, "PRAGMA synchronous=FULL");
    Exec(db, JournalFor(place));
    RebuildCatalogue(db);
    return conn;
}

bool BindValue(sqlite3_stmt* st, int index, const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Null: return sqlite3_bind_null(st, index) == SQLITE_OK;
    case Value::Kind::Integer: return sqlite3_bind_int64(st, index, v.integer()) == SQLITE_OK;
    case Value::Kind::Real: return sqlite3_bind_double(st, index, v.real()) == SQLITE_OK;
    case Value::Kind::Text:
        // The value outlives the statement's use (StmtUse clears the bindings).
        return sqlite3_bind_text16(st, index, v.text().data(),
                                   static_cast<int>(v.text().size() * sizeof(wchar_t)), SQLITE_STATIC) == SQLITE_OK;
    }
    return false;
}

bool RoundToInt32(double d, std::int64_t& out) {
    if (!std::isfinite(d)) return false;
    const double r = std::nearbyint(d);  // halves to even in the default rounding mode
    if (r < -2147483648.0 || r > 2147483647.0) return false;
    out = static_cast<std::int64_t>(r);
    return true;
}

}  // namespace

bool ParseNumberText(std::wstring_view text, double& out) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == L' ' || text[b] == L'\t')) ++b;
    while (e > b && (text[e - 1] == L' ' || text[e - 1] == L'\t')) --e;
    std::string s;
    size_t i = b;
    if (i < e && (text[i] == L'+' || text[i] == L'-')) {
        if (text[i] == L'-') s += '-';
        ++i;
    }
    size_t digits = 0;
    auto takeDigits = [&] {
        size_t n = 0;
        while (i < e && text[i] >= L'0' && text[i] <= L'9') {
            s += char(text[i++]);
            ++n;
        }
        return n;
    };
    digits += takeDigits();
    if (i < e && text[i] == L'.') {
        s += '.';
        ++i;
        digits += takeDigits();
    }
    if (digits == 0) return false;
    if (i < e && (text[i] == L'e' || text[i] == L'E')) {
        s += 'e';
        ++i;
        if (i < e && (text[i] == L'+' || text[i] == L'-')) s += char(text[i++]);
        if (takeDigits() == 0) return false;
    }
    if (i != e) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && std::isfinite(out);
}

// ---------------------------------------------------------------------------
// Field

bool Field::Read(Value& out) const {
    if (col_ < 0) return rs_->Fail(Error::NoField);
    return rs_->Read(col_, out);
}

Value Field::value() const {
    Value v;
    Read(v);
    return v;
}

bool Field::Text(std::wstring& out) const {
    Value v;
    if (!Read(v)) return false;
    if (v.IsNull()) return rs_->Fail(Error::NullValue);
    try {
        return v.ToText(out);
    } catch (...) {
        return rs_->Fail(Error::OutOfMemory);
    }
}

bool Field::SetValue(const Value& v) const {
    if (col_ < 0) return rs_->Fail(Error::NoField);
    return rs_->SetValue(col_, v);
}

// ---------------------------------------------------------------------------
// Watchers of row writes

namespace {

// Never destroyed: a watcher of static lifetime may leave after it would be.
std::vector<RowWatch*>& Watches() {
    static auto* watches = new std::vector<RowWatch*>();
    return *watches;
}

}  // namespace

void AddRowWatch(RowWatch* watch) { Watches().push_back(watch); }

void RemoveRowWatch(RowWatch* watch) { std::erase(Watches(), watch); }

// ---------------------------------------------------------------------------
// Recordset

std::shared_ptr<RowShape> RowShape::Make(sqlite3_stmt* st, const std::wstring& table) {
    auto shape = std::make_shared<RowShape>();
    shape->table = table;
    const int ncol = sqlite3_column_count(st) - 1;
    for (int i = 0; i < ncol; ++i) {
        const void* name = sqlite3_column_name16(st, i + 1);
        const char* decl = sqlite3_column_decltype(st, i + 1);
        std::string type = decl ? decl : "";
        for (auto& ch : type) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // SQLite's rules for a column's kind from its declared type.
        Recordset::Kind kind = Recordset::Kind::Any;
        if (type.find("INT") != std::string::npos)
            kind = Recordset::Kind::Integer;
        else if (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
                 type.find("TEXT") != std::string::npos)
            kind = Recordset::Kind::Text;
        else if (type.empty() || type.find("BLOB") != std::string::npos)
            kind = Recordset::Kind::Any;
        else
            kind = Recordset::Kind::Real;
        shape->columns.push_back({name ? std::wstring(static_cast<const wchar_t*>(name)) : std::wstring(), kind});
    }
    return shape;
}

namespace {

// The shape of a set that never ran: no fields.
const std::shared_ptr<RowShape>& NoShape() {
    static const std::shared_ptr<RowShape> none = std::make_shared<RowShape>();
    return none;
}

}  // namespace

Recordset::Recordset() : shape_(NoShape()) {}

Recordset::~Recordset() = default;

bool Recordset::HasRow() const {
    return open_ && pos_ >= 0 && pos_ < Rows() && !deleted_[static_cast<size_t>(pos_)];
}

bool Recordset::Eof() const { return !open_ || pos_ >= Rows() || live_ == 0; }

bool Recordset::MoveFirst() {
    if (!open_) return Fail(Error::Closed);
    if (live_ == 0) return Fail(Error::NoCurrentRow);
    mode_ = Mode::None;
    pos_ = 0;
    while (deleted_[static_cast<size_t>(pos_)]) ++pos_;
    return true;
}

bool Recordset::MoveLast() {
    if (!open_) return Fail(Error::Closed);
    if (live_ == 0) return Fail(Error::NoCurrentRow);
    mode_ = Mode::None;
    pos_ = Rows() - 1;
    while (deleted_[static_cast<size_t>(pos_)]) --pos_;
    return true;
}

bool Recordset::MoveNext() {
    if (!open_) return Fail(Error::Closed);
    if (live_ == 0 || pos_ >= Rows()) return Fail(Error::NoCurrentRow);
    mode_ = Mode::None;
    do {
        ++pos_;
    } while (pos_ < Rows() && deleted_[static_cast<size_t>(pos_)]);
    return true;
}

long Recordset::RecordCount() const { return open_ ? live_ : 0; }

std::int64_t Recordset::RowId() const { return HasRow() ? rowIds_[static_cast<size_t>(pos_)] : 0; }

int Recordset::FieldIndex(std::wstring_view name) const {
    for (size_t i = 0; i < Columns().size(); ++i)
        if (EqualNoCase(Columns()[i].name, name)) return static_cast<int>(i);
    return -1;
}

bool Recordset::View(int index, FieldView& out) const {
    if (!open_) return Fail(Error::Closed);
    if (index < 0 || index >= FieldCount()) return Fail(Error::NoField);
    if (!HasRow()) return Fail(Error::NoCurrentRow);
    const size_t at = static_cast<size_t>(pos_) * Columns().size() + static_cast<size_t>(index);
    out = FieldView{};
    // A binary value (no field of the catalogue holds one) reads as Null.
    out.kind = kinds_[at] == kBlob ? Value::Kind::Null : static_cast<Value::Kind>(kinds_[at]);
    const Cell& c = cells_[at];
    switch (out.kind) {
    case Value::Kind::Integer: out.integer = c.integer; break;
    case Value::Kind::Real: out.real = c.real; break;
    case Value::Kind::Text: out.text = std::wstring_view(arena_.data() + c.text.offset, c.text.length); break;
    case Value::Kind::Null: break;
    }
    return true;
}

bool Recordset::Read(int index, Value& out) const {
    FieldView v;
    if (!View(index, v)) return false;
    try {
        switch (v.kind) {
        case Value::Kind::Null: out = Value(); break;
        case Value::Kind::Integer: out = Value(static_cast<long long>(v.integer)); break;
        case Value::Kind::Real: out = Value(v.real); break;
        case Value::Kind::Text: out = Value(v.text); break;
        }
    } catch (...) {
        return Fail(Error::OutOfMemory);
    }
    return true;
}

void Recordset::ReserveText(size_t n) {
    const size_t at = arena_.size();
    if (at + n <= arena_.capacity()) return;
    const size_t room = std::max(arena_.capacity() * 2, at + n);
    if (!open_) {
        arena_.reserve(room);
        return;
    }
    // Views of the open set point into the arena: move on to a larger one
    // and keep the old one as it is.
    std::vector<wchar_t> next;
    next.reserve(room);
    next.assign(arena_.begin(), arena_.end());
    retired_.push_back(std::move(arena_));
    arena_ = std::move(next);
}

std::uint32_t Recordset::AddText(const wchar_t* text, size_t n) {
    ReserveText(n);  // does nothing when reserved before
    const size_t at = arena_.size();
    arena_.insert(arena_.end(), text, text + n);
    return static_cast<std::uint32_t>(at);
}

void Recordset::Store(long row, int col, const Value& v) {
    const size_t at = static_cast<size_t>(row) * Columns().size() + static_cast<size_t>(col);
    kinds_[at] = static_cast<std::uint8_t>(v.kind());
    Cell& c = cells_[at];
    switch (v.kind()) {
    case Value::Kind::Null: c.integer = 0; break;
    case Value::Kind::Integer: c.integer = v.integer(); break;
    case Value::Kind::Real: c.real = v.real(); break;
    case Value::Kind::Text:
        c.text.offset = AddText(v.text().data(), v.text().size());
        c.text.length = static_cast<std::uint32_t>(v.text().size());
        break;
    }
}

bool Recordset::AppendRow(void* stmtPtr) {
    auto* st = static_cast<sqlite3_stmt*>(stmtPtr);
    const size_t ncol = Columns().size();
    // Room for the whole row first: below this nothing allocates.
    size_t text = 0;
    for (size_t i = 0; i < ncol; ++i) {
        const int c = static_cast<int>(i) + 1;
        const int type = sqlite3_column_type(st, c);
        if (type == SQLITE_BLOB) {
            if (!sqlite3_column_blob(st, c) && sqlite3_errcode(sqlite3_db_handle(st)) == SQLITE_NOMEM) return false;
            text += (static_cast<size_t>(sqlite3_column_bytes(st, c)) + 1) / 2;
            continue;
        }
        if (type != SQLITE_TEXT) continue;
        if (!sqlite3_column_text16(st, c) && sqlite3_errcode(sqlite3_db_handle(st)) == SQLITE_NOMEM) return false;
        text += static_cast<size_t>(sqlite3_column_bytes16(st, c)) / 2;
    }
    Grow(rowIds_, 1);
    Grow(deleted_, 1);
    Grow(cells_, ncol);
    Grow(kinds_, ncol);
    ReserveText(text);
    rowIds_.push_back(sqlite3_column_int64(st, 0));
    deleted_.push_back(0);
    for (size_t i = 0; i < ncol; ++i) {
        const int c = static_cast<int>(i) + 1;
        Cell cell{};
        Value::Kind kind = Value::Kind::Null;
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER:
            kind = Value::Kind::Integer;
            cell.integer = sqlite3_column_int64(st, c);
            break;
        case SQLITE_FLOAT:
            kind = Value::Kind::Real;
            cell.real = sqlite3_column_double(st, c);
            break;
        case SQLITE_TEXT: {
            const void* p = sqlite3_column_text16(st, c);
            const size_t n = static_cast<size_t>(sqlite3_column_bytes16(st, c)) / 2;
            kind = Value::Kind::Text;
            cell.text.offset = AddText(static_cast<const wchar_t*>(p), n);
            cell.text.length = static_cast<std::uint32_t>(n);
            break;
        }
        case SQLITE_BLOB: {
            // Kept as stored, so that the row can still be found to write it.
            const size_t bytes = static_cast<size_t>(sqlite3_column_bytes(st, c));
            std::wstring_view units;
            if (bytes) units = {static_cast<const wchar_t*>(sqlite3_column_blob(st, c)), (bytes + 1) / 2};
            cell.text.offset = AddText(units.data(), units.size());
            cell.text.length = static_cast<std::uint32_t>(bytes);
            cells_.push_back(cell);
            kinds_.push_back(kBlob);
            continue;
        }
        default: break;  // Null
        }
        cells_.push_back(cell);
        kinds_.push_back(static_cast<std::uint8_t>(kind));
    }
    ++live_;
    return true;
}

void Recordset::DropLastRow() {
    rowIds_.pop_back();
    deleted_.pop_back();
    cells_.resize(cells_.size() - Columns().size());
    kinds_.resize(kinds_.size() - Columns().size());
    --live_;
}

const std::vector<Recordset::Column>& Recordset::Columns() const { return shape_->columns; }

int Recordset::FieldCount() const { return static_cast<int>(Columns().size()); }

const std::wstring& Recordset::FieldName(int index) const { return Columns()[static_cast<size_t>(index)].name; }

const std::wstring& Recordset::GuardSql() const {
    // The row by its id, and only while every field still holds what was read.
    if (shape_->guard.empty()) {
        std::wstring sql = L" WHERE rowid = ?";
        for (const auto& col : Columns()) sql += L" AND " + QuoteIdentifier(col.name) + L" IS ?";
        shape_->guard = std::move(sql);
    }
    return shape_->guard;
}

bool Recordset::BindGuard(void* stmtPtr, int first, long row) const {
    auto* st = static_cast<sqlite3_stmt*>(stmtPtr);
    if (sqlite3_bind_int64(st, first, rowIds_[static_cast<size_t>(row)]) != SQLITE_OK) return false;
    for (size_t i = 0; i < Columns().size(); ++i) {
        const size_t at = static_cast<size_t>(row) * Columns().size() + i;
        const Cell& c = cells_[at];
        const int index = first + 1 + static_cast<int>(i);
        int rc = SQLITE_OK;
        if (kinds_[at] == kBlob) {
            rc = sqlite3_bind_blob(st, index, arena_.data() + c.text.offset, static_cast<int>(c.text.length),
                                   SQLITE_STATIC);
            if (rc != SQLITE_OK) return false;
            continue;
        }
        switch (static_cast<Value::Kind>(kinds_[at])) {
        case Value::Kind::Null: rc = sqlite3_bind_null(st, index); break;
        case Value::Kind::Integer: rc = sqlite3_bind_int64(st, index, c.integer); break;
        case Value::Kind::Real: rc = sqlite3_bind_double(st, index, c.real); break;
        case Value::Kind::Text:
            rc = sqlite3_bind_text16(st, index, arena_.data() + c.text.offset,
                                     static_cast<int>(c.text.length * sizeof(wchar_t)), SQLITE_STATIC);
            break;
        }
        if (rc != SQLITE_OK) return false;
    }
    return true;
}

bool Recordset::ClearPending() {
    mode_ = Mode::None;
    try {
        pending_.assign(Columns().size(), Value());
        pendingSet_.assign(Columns().size(), 0);
    } catch (...) {
        return Fail(Error::OutOfMemory);
    }
    return true;
}

bool Recordset::AddNew() {
    if (!open_) return Fail(Error::Closed);
    if (!ClearPending()) return false;
    mode_ = Mode::Adding;
    return true;
}

bool Recordset::Edit() {
    if (!open_) return Fail(Error::Closed);
    if (!HasRow()) return Fail(Error::NoCurrentRow);
    if (!ClearPending()) return false;
    mode_ = Mode::Editing;
    return true;
}

bool Recordset::SetValue(int index, const Value& v) {
    if (!open_) return Fail(Error::Closed);
    if (index < 0 || index >= FieldCount()) return Fail(Error::NoField);
    if (mode_ == Mode::None) return Fail(Error::NotEditing);
    Value stored;
    try {
        const Kind kind = Columns()[static_cast<size_t>(index)].kind;
        if (v.IsNull() || kind == Kind::Any) {
            stored = v;
        } else if (kind == Kind::Text) {
            std::wstring t;
            v.ToText(t);
            stored = Value(std::move(t));
        } else {
            double d = 0;
            if (v.kind() == Value::Kind::Integer) {
                d = static_cast<double>(v.integer());
            } else if (v.kind() == Value::Kind::Real) {
                d = v.real();
            } else if (!ParseNumberText(v.text(), d)) {
                return Fail(Error::TypeMismatch);
            }
            if (kind == Kind::Integer) {
                std::int64_t i = 0;
                if (v.kind() == Value::Kind::Integer) {
                    i = v.integer();
                    if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
                        return Fail(Error::TypeMismatch);
                } else if (!RoundToInt32(d, i)) {
                    return Fail(Error::TypeMismatch);
                }
                stored = Value(static_cast<long long>(i));
            } else {
                stored = Value(d);
            }
        }
    } catch (...) {
        return Fail(Error::OutOfMemory);
    }
    pending_[static_cast<size_t>(index)] = std::move(stored);
    pendingSet_[static_cast<size_t>(index)] = 1;
    return true;
}

bool Recordset::Update() {
    if (!open_) return Fail(Error::Closed);
    if (mode_ == Mode::None) return Fail(Error::NotEditing);
    const Mode mode = mode_;
    mode_ = Mode::None;
    if (const Error held = connection_->Problem().error; held != Error::None) return Written(Fail(held));
    try {
        return Written(mode == Mode::Adding ? StoreNew() : StoreChanges());
    } catch (...) {  // thrown only before anything is stored (or rolled back)
        return Written(Fail(Error::OutOfMemory));
    }
}

bool Recordset::Written(bool ok) {
    if (!ok && connection_ && connection_->inTransaction && connection_->doomed == Error::None &&
        error_ != Error::NoCurrentRow)
        connection_->doomed = error_;
    return ok;
}

bool Recordset::StoreNew() {
    sqlite3* db = connection_->db();
    std::vector<int>& changed = changed_;
    changed.clear();
    for (size_t i = 0; i < Columns().size(); ++i)
        if (pendingSet_[i]) changed.push_back(static_cast<int>(i));
    RowShape& shape = *shape_;
    if (shape.insertSql.empty() || shape.insertFields != pendingSet_) {
        shape.insert = {};
        std::wstring sql = L"INSERT INTO " + QuoteIdentifier(shape.table);
        if (changed.empty()) {
            sql += L" DEFAULT VALUES";
        } else {
            std::wstring names, marks;
            for (const int c : changed) {
                if (!names.empty()) {
                    names += L", ";
                    marks += L", ";
                }
                names += QuoteIdentifier(Columns()[static_cast<size_t>(c)].name);
                marks += L"?";
            }
            sql += L" (" + names + L") VALUES (" + marks + L")";
        }
        shape.insertFields = pendingSet_;
        shape.insertSql = std::move(sql);
    }
    if (shape.readSql.empty()) shape.readSql = L"SELECT rowid, * FROM " + QuoteIdentifier(shape.table) + L" WHERE rowid = ?";
    const std::wstring& sql = shape.insertSql;
    const std::wstring& read = shape.readSql;

    // The new row joins the end of the set as stored, in the same step as
    // the file gets it; the current row stays where it was (past the last
    // row stays past the last row).
    const bool atEnd = pos_ >= Rows();
    bool appended = false;
    connection_->Trim();
    if (shape.PlainInsert(db)) {
        // The row is stored as given: room for it first, so that once the
        // file has it the set takes it without fail.
        size_t text = 0;
        for (const int c : changed)
            if (pending_[static_cast<size_t>(c)].kind() == Value::Kind::Text)
                text += pending_[static_cast<size_t>(c)].text().size();
        const size_t ncol = Columns().size();
        Grow(rowIds_, 1);
        Grow(deleted_, 1);
        Grow(cells_, ncol);
        Grow(kinds_, ncol);
        ReserveText(text);
        StmtUse st(shape.insert.Get(*connection_, sql));
        if (!st.stmt) return Fail(MetLast(*connection_));
        int n = 1;
        for (const int c : changed)
            if (!BindValue(st.stmt, n++, pending_[static_cast<size_t>(c)])) return Fail(Error::Engine);
        const int rc = sqlite3_step(st.stmt);
        if (rc != SQLITE_DONE) return Fail(Met(*connection_, rc));
        rowIds_.push_back(sqlite3_last_insert_rowid(db));
        deleted_.push_back(0);
        cells_.resize(cells_.size() + ncol);
        kinds_.resize(kinds_.size() + ncol, static_cast<std::uint8_t>(Value::Kind::Null));
        ++live_;
        for (const int c : changed) Store(Rows() - 1, c, pending_[static_cast<size_t>(c)]);
        if (atEnd) pos_ = Rows();
        return true;
    }
    Savepoint save(*connection_);
    if (!save.open) return Fail(MetLast(*connection_));
    {
        StmtUse st(*connection_, sql);
        if (!st.stmt) return Fail(MetLast(*connection_));
        int n = 1;
        for (const int c : changed)
            if (!BindValue(st.stmt, n++, pending_[static_cast<size_t>(c)])) return Fail(Error::Engine);
        const int rc = sqlite3_step(st.stmt);
        if (rc != SQLITE_DONE) return Fail(Met(*connection_, rc));
        const std::int64_t id = sqlite3_last_insert_rowid(db);
        StmtUse back(*connection_, read);
        if (!back.stmt) return Fail(MetLast(*connection_));
        if (sqlite3_bind_int64(back.stmt, 1, id) != SQLITE_OK) return Fail(Error::Engine);
        const int found = sqlite3_step(back.stmt);
        if (found == SQLITE_ROW && sqlite3_column_count(back.stmt) == static_cast<int>(Columns().size()) + 1) {
            if (!AppendRow(back.stmt)) return Fail(Error::OutOfMemory);
            appended = true;
        } else if (found != SQLITE_ROW && found != SQLITE_DONE) {
            return Fail(Met(*connection_, found));
        }
    }
    if (!save.Commit()) {
        if (appended) DropLastRow();
        return Fail(MetLast(*connection_));
    }
    if (appended && atEnd) pos_ = Rows();
    return true;
}

bool Recordset::StoreChanges() {
    if (!HasRow()) return Fail(Error::NoCurrentRow);
    sqlite3* db = connection_->db();
    std::vector<int> changed;
    size_t text = 0;
    for (size_t i = 0; i < Columns().size(); ++i) {
        if (!pendingSet_[i]) continue;
        changed.push_back(static_cast<int>(i));
        if (pending_[i].kind() == Value::Kind::Text) text += pending_[i].text().size();
    }
    if (changed.empty()) return true;
    std::wstring sql = L"UPDATE " + QuoteIdentifier(shape_->table) + L" SET ";
    for (size_t k = 0; k < changed.size(); ++k) {
        if (k) sql += L", ";
        sql += QuoteIdentifier(Columns()[static_cast<size_t>(changed[k])].name) + L" = ?";
    }
    sql += GuardSql();
    // Room for the new texts first: once the file has them, the set takes
    // them without fail.
    ReserveText(text);

    NotifyWrite();
    connection_->Trim();
    StmtUse st(*connection_, sql);
    if (!st.stmt) return Fail(MetLast(*connection_));
    int n = 1;
    for (const int c : changed)
        if (!BindValue(st.stmt, n++, pending_[static_cast<size_t>(c)])) return Fail(Error::Engine);
    if (!BindGuard(st.stmt, n, pos_)) return Fail(Error::Engine);
    const int rc = sqlite3_step(st.stmt);
    if (rc != SQLITE_DONE) return Fail(Met(*connection_, rc));
    if (sqlite3_changes(db) == 0) return Fail(Error::RowGone);
    for (const int c : changed) Store(pos_, c, pending_[static_cast<size_t>(c)]);
    return true;
}

void Recordset::NotifyWrite() const {
    for (RowWatch* watch : Watches())
        watch->BeforeRowWrite(connection_->path, shape_->table, rowIds_[static_cast<size_t>(pos_)], *this);
}

bool Recordset::Delete() {
    if (!open_) return Fail(Error::Closed);
    if (!HasRow()) return Fail(Error::NoCurrentRow);
    mode_ = Mode::None;
    if (const Error held = connection_->Problem().error; held != Error::None) return Written(Fail(held));
    sqlite3* db = connection_->db();
    try {
        if (shape_->deleteSql.empty()) shape_->deleteSql = L"DELETE FROM " + QuoteIdentifier(shape_->table) + GuardSql();
        NotifyWrite();
        connection_->Trim();
        StmtUse st(shape_->remove.Get(*connection_, shape_->deleteSql));
        if (!st.stmt) return Written(Fail(MetLast(*connection_)));
        if (!BindGuard(st.stmt, 1, pos_)) return Written(Fail(Error::Engine));
        const int rc = sqlite3_step(st.stmt);
        if (rc != SQLITE_DONE) return Written(Fail(Met(*connection_, rc)));
    } catch (...) {
        return Written(Fail(Error::OutOfMemory));
    }
    if (sqlite3_changes(db) == 0) return Written(Fail(Error::RowGone));
    deleted_[static_cast<size_t>(pos_)] = 1;
    --live_;
    return true;
}

void Recordset::Close() {
    open_ = false;
    mode_ = Mode::None;
    error_ = Error::Closed;
    // Give the memory back (assigning {} would keep the capacity).
    std::vector<std::int64_t>().swap(rowIds_);
    std::vector<Cell>().swap(cells_);
    std::vector<std::uint8_t>().swap(kinds_);
    std::vector<std::uint8_t>().swap(deleted_);
    std::vector<wchar_t>().swap(arena_);
    std::vector<std::vector<wchar_t>>().swap(retired_);
    live_ = 0;
    pos_ = 0;
    connection_.reset();
}

// ---------------------------------------------------------------------------
// Data

Data::Data() : recordset_(std::shared_ptr<rt::data::Recordset>(new rt::data::Recordset())), closed_(recordset_) {}

Data::~Data() {
    // Record sets may keep the connection: no transaction outlives its control.
    if (InTransaction()) Rollback();
}

void Data::SetDatabaseName(std::wstring path) {
    path = AbsolutePath(path);
    if (path != databaseName_) {
        if (InTransaction()) Rollback();
        connection_.reset();
    }
    databaseName_ = std::move(path);
}

void Data::SetReadOnly(bool readOnly) {
    if (readOnly != readOnly_) {
        if (InTransaction()) Rollback();
        connection_.reset();
    }
    readOnly_ = readOnly;
}

bool Data::Connect() {
    if (!connection_) {
        if (databaseName_.empty()) return Fail(Error::NoDatabase);
        Error e = Error::None;
        connection_ = OpenCatalogue(databaseName_, createMissing_ && !readOnly_, readOnly_, e);
        if (!connection_) return Fail(e);
    }
    const Error held = connection_->Problem().error;
    return held == Error::None ? true : Fail(held);
}

bool Data::Open() {
    try {
        if (!Connect()) return false;
    } catch (...) {
        return Fail(Error::OutOfMemory);
    }
    error_ = Error::None;
    return true;
}

const CatalogueProblem& Data::Problem() const {
    static const CatalogueProblem kNone;
    return connection_ ? connection_->Problem() : kNone;
}

bool Data::CheckPages() {
    try {
        if (!Connect()) return false;
    } catch (...) {
        return Fail(Error::OutOfMemory);
    }
    const Error e = QuickCheck(connection_->db());
    if (e == Error::Damaged) connection_->MarkDamaged();
    if (e != Error::None) return Fail(e);
    error_ = Error::None;
    return true;
}

bool Data::InTransaction() const { return connection_ && connection_->inTransaction; }

bool Data::BeginTrans() {
    try {
        if (!Connect()) return false;
    } catch (...) {
        return Fail(Error::OutOfMemory);
    }
    if (connection_->inTransaction) return Fail(Error::InTransaction);
    // A writer takes the write lock at once, so the batch never fails
    // half-way for want of it.
    sqlite3* db = connection_->db();
    if (!Exec(db, connection_->readOnly() ? "BEGIN" : "BEGIN IMMEDIATE")) return Fail(MetLast(*connection_));
    connection_->inTransaction = true;
    connection_->doomed = Error::None;
    error_ = Error::None;
    return true;
}

bool Data::CommitTrans() {
    if (!InTransaction()) return Fail(Error::NoTransaction);
    sqlite3* db = connection_->db();
    // Damage met inside the batch, on any connection to the file, undoes it.
    const Error doomed =
        connection_->doomed != Error::None ? connection_->doomed : connection_->Problem().error;
    if (doomed == Error::None && Exec(db, "COMMIT")) {
        connection_->inTransaction = false;
        error_ = Error::None;
        return true;
    }
    const Error e = doomed != Error::None ? doomed : MetLast(*connection_);
    Rollback();
    return Fail(e);
}

bool Data::Rollback() {
    if (!InTransaction()) return Fail(Error::NoTransaction);
    sqlite3* db = connection_->db();
    connection_->inTransaction = false;
    connection_->doomed = Error::None;
    // Fails only when the engine already rolled back by itself.
    Exec(db, "ROLLBACK");
    error_ = Error::None;
    return true;
}

const EngineQuery* Data::Translate() {
    // Statements of one text (a look-up run for many paths) are translated
    // once.
    auto known = translations_.find(recordSource_.Text());
    if (known == translations_.end() || !RebindQuery(recordSource_, known->second)) {
        EngineQuery fresh;
        if (!TranslateSelect(recordSource_, fresh)) return nullptr;
        if (translations_.size() >= 64) translations_.clear();
        known = translations_.insert_or_assign(recordSource_.Text(), std::move(fresh)).first;
    }
    return &known->second;
}

bool Data::RefreshRowIds(std::vector<std::int64_t>& ids) {
    ids.clear();
    recordset_ = closed_;
    auto fail = [&](Error e) {
        ids.clear();
        error_ = e;
        return false;
    };
    try {
        if (databaseName_.empty()) return fail(Error::NoDatabase);
        const EngineQuery* query = Translate();
        if (!query) return fail(Error::BadStatement);
        // The statement as Refresh runs it, so that the engine takes the same
        // way through the table and gives the rows in the same order; only
        // the ids are read.
        const std::wstring& sql = query->sql;
        if (!Connect()) return fail(error_);
        connection_->Trim();
        StmtUse st(*connection_, sql);
        if (!st.stmt) return fail(MetLast(*connection_));
        for (size_t i = 0; i < query->params.size(); ++i)
            if (!BindValue(st.stmt, static_cast<int>(i) + 1, query->params[i])) return fail(Error::Engine);
        int rc;
        while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(st.stmt, 0));
        if (rc != SQLITE_DONE) return fail(Met(*connection_, rc));
        error_ = Error::None;
        return true;
    } catch (...) {  // out of memory
        return fail(Error::OutOfMemory);
    }
}

bool Data::DeleteAllRows(long& deleted) {
    deleted = 0;
    auto doom = [&](Error e) {
        if (InTransaction() && connection_->doomed == Error::None) connection_->doomed = e;
        return Fail(e);
    };
    try {
        if (databaseName_.empty()) return Fail(Error::NoDatabase);
        const EngineQuery* query = Translate();
        if (!query) return Fail(Error::BadStatement);
        if (!Connect()) return false;
        if (connection_->readOnly()) return Fail(Error::ReadOnly);
        const std::wstring table = query->table;
        for (RowWatch* watch : Watches()) watch->BeforeTableEmptied(connection_->path, table);
        sqlite3* db = connection_->db();
        connection_->Trim();
        // Without a condition the engine lets the table's pages go at once
        // instead of removing row after row.
        StmtUse st(*connection_, L"DELETE FROM " + QuoteIdentifier(table));
        if (!st.stmt) return doom(MetLast(*connection_));
        const int rc = sqlite3_step(st.stmt);
        if (rc != SQLITE_DONE) return doom(Met(*connection_, rc));
        deleted = sqlite3_changes(db);
        error_ = Error::None;
        return true;
    } catch (...) {
        return doom(Error::OutOfMemory);
    }
}

std::shared_ptr<RowReader> Data::OpenRowReader() {
    try {
        const EngineQuery* query = Translate();
        if (!query) return Fail(Error::BadStatement), nullptr;
        const std::wstring table = query->table;
        if (!Connect()) return nullptr;
        auto reader = std::shared_ptr<RowReader>(new RowReader());
        reader->connection_ = connection_;
        reader->database_ = connection_->path;
        reader->table_ = table;
        reader->sql_ = L"SELECT rowid, * FROM " + QuoteIdentifier(table) + L" WHERE rowid IN (";
        for (size_t i = 1; i <= RowReader::kMaxRows; ++i) reader->sql_ += (i > 1 ? L", ?" : L"?");
        reader->sql_ += L")";
        return reader;
    } catch (...) {
        error_ = Error::OutOfMemory;
        return nullptr;
    }
}

std::shared_ptr<Recordset> RowReader::Read(const std::int64_t* ids, size_t n) {
    std::shared_ptr<Recordset> rs;
    try {
        rs.reset(new Recordset());
        if (const Error held = connection_->Problem().error; held != Error::None) return rs->Fail(held), rs;
        connection_->Trim();
        StmtUse st(*connection_, sql_);
        if (!st.stmt) return rs->Fail(MetLast(*connection_)), rs;
        for (size_t i = 0; i < kMaxRows; ++i) {
            // A place without an id is Null, which no row id equals.
            const int rc = i < n ? sqlite3_bind_int64(st.stmt, static_cast<int>(i) + 1, ids[i])
                                 : sqlite3_bind_null(st.stmt, static_cast<int>(i) + 1);
            if (rc != SQLITE_OK) return rs->Fail(Error::Engine), rs;
        }
        const int ncol = sqlite3_column_count(st.stmt) - 1;
        if (!st.entry->shape || static_cast<int>(st.entry->shape->columns.size()) != ncol)
            st.entry->shape = RowShape::Make(st.stmt, table_);
        rs->connection_ = connection_;
        rs->shape_ = st.entry->shape;
        int rc;
        while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW)
            if (!rs->AppendRow(st.stmt)) break;
        if (rc != SQLITE_DONE) {
            const Error e = rc == SQLITE_ROW ? Error::OutOfMemory : Met(*connection_, rc);
            rs->Close();
            rs->Fail(e);
            return rs;
        }
        rs->open_ = true;
        rs->error_ = Error::None;
        rs->pos_ = 0;
        return rs;
    } catch (...) {
        if (rs) rs->Close();
        return rs ? rs : std::shared_ptr<Recordset>();
    }
}

bool RowReader::RowsWith(const std::wstring& field, std::wstring_view text, std::vector<std::int64_t>& ids) {
    ids.clear();
    try {
        if (connection_->Problem().error != Error::None) return false;
        const std::wstring sql = L"SELECT rowid FROM " + QuoteIdentifier(table_) + L" WHERE " + QuoteIdentifier(field) +
                                 L" = ?1 COLLATE NOCASE";
        connection_->Trim();
        StmtUse st(*connection_, sql);
        if (!st.stmt || sqlite3_bind_text16(st.stmt, 1, text.data(), static_cast<int>(text.size() * sizeof(wchar_t)),
                                            SQLITE_STATIC) != SQLITE_OK)
            return false;
        int rc;
        while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(st.stmt, 0));
        if (rc == SQLITE_DONE) return true;
        Met(*connection_, rc);
        ids.clear();
        return false;
    } catch (...) {
        return false;
    }
}

bool Data::Refresh() {
    std::shared_ptr<rt::data::Recordset> rs;
    try {
        rs.reset(new rt::data::Recordset());
    } catch (...) {
        recordset_ = closed_;
        error_ = Error::OutOfMemory;
        return false;
    }
    recordset_ = rs;
    auto fail = [&](Error e) {
        error_ = e;
        rs->error_ = e;
        return false;
    };
    try {
        if (databaseName_.empty()) return fail(Error::NoDatabase);
        const EngineQuery* translated = Translate();
        if (!translated) return fail(Error::BadStatement);
        const EngineQuery& query = *translated;
        if (!Connect()) return fail(error_);
        connection_->Trim();
        StmtUse st(*connection_, query.sql);
        if (!st.stmt) return fail(MetLast(*connection_));
        for (size_t i = 0; i < query.params.size(); ++i)
            if (!BindValue(st.stmt, static_cast<int>(i) + 1, query.params[i])) return fail(Error::Engine);

        rs->connection_ = connection_;
        const int ncol = sqlite3_column_count(st.stmt) - 1;
        if (!st.entry->shape || static_cast<int>(st.entry->shape->columns.size()) != ncol)
            st.entry->shape = RowShape::Make(st.stmt, query.table);
        rs->shape_ = st.entry->shape;
        Error failure = Error::None;
        int rc;
        while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
            if (!rs->AppendRow(st.stmt)) {
                failure = Error::OutOfMemory;
                break;
            }
        }
        if (failure == Error::None && rc != SQLITE_DONE) failure = Met(*connection_, rc);
        if (failure != Error::None) {
            rs->Close();
            return fail(failure);
        }
        rs->open_ = true;
        rs->error_ = Error::None;
        rs->pos_ = 0;
        error_ = Error::None;
        return true;
    } catch (...) {  // out of memory
        rs->Close();
        return fail(Error::OutOfMemory);
    }
}

}  // namespace rt::data
