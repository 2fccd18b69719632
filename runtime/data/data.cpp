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

#include "runtime/data/dialect.h"
#include "runtime/data/schema.h"
#include "runtime/data/sqlite_text.h"
#include "runtime/data/text_compare.h"

namespace rt::data {

// ---------------------------------------------------------------------------
// Connection: one open catalogue file with the collation and match function.

class Connection {
public:
    explicit Connection(sqlite3* db) : db_(db) {}
    ~Connection() { sqlite3_close_v2(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* db() const { return db_; }

private:
    sqlite3* db_;
};

namespace {

void WLikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL ||
        sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const void* p = sqlite3_value_text16(argv[0]);
    const int pn = sqlite3_value_bytes16(argv[0]);
    const void* t = sqlite3_value_text16(argv[1]);
    const int tn = sqlite3_value_bytes16(argv[1]);
    sqlite3_result_int(ctx, MatchPattern(View16(p, pn), View16(t, tn)) ? 1 : 0);
}

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Prepare(sqlite3_stmt** stmt, sqlite3* db, const std::wstring& sql) {
    *stmt = nullptr;
    return sqlite3_prepare16_v2(db, sql.c_str(), static_cast<int>(sql.size() * sizeof(wchar_t)), stmt,
                                nullptr) == SQLITE_OK;
}

struct StmtGuard {
    sqlite3_stmt* stmt = nullptr;
    ~StmtGuard() { sqlite3_finalize(stmt); }
};

// Undoes everything written since it was made unless Commit() succeeds.
// Declared before the statements it covers, so that they end first.
struct Savepoint {
    explicit Savepoint(sqlite3* d) : db(d), open(Exec(d, "SAVEPOINT rs_write")) {}
    ~Savepoint() {
        if (open) Exec(db, "ROLLBACK TO rs_write; RELEASE rs_write");
    }
    bool Commit() {
        open = !Exec(db, "RELEASE rs_write");
        return !open;
    }
    sqlite3* db;
    bool open;
};

// Room for `extra` more elements, growing geometrically.
template <typename T>
void Grow(std::vector<T>& v, size_t extra) {
    if (v.size() + extra > v.capacity()) v.reserve(std::max(v.capacity() * 2, v.size() + extra));
}

sqlite3* OpenRaw(const std::wstring& path, int flags) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(Utf8(path).c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 0);
    sqlite3_busy_timeout(db, 5000);
    AddWinCaseCollation(db);
    sqlite3_create_function_v2(db, kLikeFunction, 2, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                               WLikeFunction, nullptr, nullptr, nullptr);
    return db;
}

// Creates the catalogue under a temporary name and moves it into place, so a
// crash never leaves a half-made file under the catalogue's name.
bool CreateCatalogue(const std::wstring& path) {
    const std::wstring temp = path + L".new";
    const std::string schema = Utf8(CatalogueSchemaSql());  // nothing throws once the file is open
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(temp), ec);
    sqlite3* db = OpenRaw(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!db) return false;
    bool ok = Exec(db, "PRAGMA encoding='UTF-16le'") && Exec(db, "PRAGMA journal_mode=WAL") &&
              Exec(db, "BEGIN") && Exec(db, schema.c_str()) && Exec(db, "COMMIT");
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

std::shared_ptr<Connection> OpenCatalogue(const std::wstring& path, bool createMissing, Error& err) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(std::filesystem::path(path), ec);
    if (!exists) {
        if (!createMissing || !CreateCatalogue(path)) {
            err = Error::NoDatabase;
            return nullptr;
        }
    }
    // One thread uses a connection: no engine mutex on every call.
    sqlite3* db = OpenRaw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (!db) {
        err = Error::NoDatabase;
        return nullptr;
    }
    std::shared_ptr<Connection> conn;
    try {
        conn = std::make_shared<Connection>(db);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    Exec(db, "PRAGMA synchronous=FULL");
    Exec(db, "PRAGMA cache_size=-16384");  // 16 MB of pages: repeated listings stay in memory
    // A catalogue (all three tables present) is kept in write-ahead mode; a
    // file that is anything else is left exactly as it is.
    sqlite3_stmt* st = nullptr;
    int tables = 0;
    if (sqlite3_prepare_v2(db,
                           "SELECT count(*) FROM sqlite_master WHERE type='table' AND "
                           "name IN ('mytable','mylikepath','IP')",
                           -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        tables = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
    if (tables == 3) Exec(db, "PRAGMA journal_mode=WAL");
    return conn;
}

Error EngineError(sqlite3* db, int rc) {
    switch (rc & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return Error::NotDatabase;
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

bool BindValue(sqlite3_stmt* st, int index, const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Null: return sqlite3_bind_null(st, index) == SQLITE_OK;
    case Value::Kind::Integer: return sqlite3_bind_int64(st, index, v.integer()) == SQLITE_OK;
    case Value::Kind::Real: return sqlite3_bind_double(st, index, v.real()) == SQLITE_OK;
    case Value::Kind::Text:
        return sqlite3_bind_text16(st, index, v.text().data(),
                                   static_cast<int>(v.text().size() * sizeof(wchar_t)),
                                   SQLITE_TRANSIENT) == SQLITE_OK;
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
// Recordset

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

int Recordset::FieldIndex(std::wstring_view name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (EqualNoCase(columns_[i].name, name)) return static_cast<int>(i);
    return -1;
}

bool Recordset::View(int index, FieldView& out) const {
    if (!open_) return Fail(Error::Closed);
    if (index < 0 || index >= FieldCount()) return Fail(Error::NoField);
    if (!HasRow()) return Fail(Error::NoCurrentRow);
    const size_t at = static_cast<size_t>(pos_) * columns_.size() + static_cast<size_t>(index);
    out = FieldView{};
    out.kind = static_cast<Value::Kind>(kinds_[at]);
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
    const size_t at = static_cast<size_t>(row) * columns_.size() + static_cast<size_t>(col);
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
    const size_t ncol = columns_.size();
    // Room for the whole row first: below this nothing allocates.
    size_t text = 0;
    for (size_t i = 0; i < ncol; ++i) {
        const int c = static_cast<int>(i) + 1;
        if (sqlite3_column_type(st, c) != SQLITE_TEXT) continue;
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
        default:  // Null, and pictures or other binary values, which no field holds
            break;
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
    cells_.resize(cells_.size() - columns_.size());
    kinds_.resize(kinds_.size() - columns_.size());
    --live_;
}

std::wstring Recordset::GuardSql() const {
    // The row by its id, and only while every field still holds what was read.
    std::wstring sql = L" WHERE rowid = ?";
    for (const auto& col : columns_) sql += L" AND " + QuoteIdentifier(col.name) + L" IS ?";
    return sql;
}

bool Recordset::BindGuard(void* stmtPtr, int first, long row) const {
    auto* st = static_cast<sqlite3_stmt*>(stmtPtr);
    if (sqlite3_bind_int64(st, first, rowIds_[static_cast<size_t>(row)]) != SQLITE_OK) return false;
    for (size_t i = 0; i < columns_.size(); ++i) {
        const size_t at = static_cast<size_t>(row) * columns_.size() + i;
        const Cell& c = cells_[at];
        const int index = first + 1 + static_cast<int>(i);
        int rc = SQLITE_OK;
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
        pending_.assign(columns_.size(), Value());
        pendingSet_.assign(columns_.size(), 0);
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
        const Kind kind = columns_[static_cast<size_t>(index)].kind;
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
    try {
        return mode == Mode::Adding ? StoreNew() : StoreChanges();
    } catch (...) {  // thrown only before anything is stored (or rolled back)
        return Fail(Error::OutOfMemory);
    }
}

bool Recordset::StoreNew() {
    sqlite3* db = connection_->db();
    std::vector<int> changed;
    for (size_t i = 0; i < columns_.size(); ++i)
        if (pendingSet_[i]) changed.push_back(static_cast<int>(i));
    std::wstring sql = L"INSERT INTO " + QuoteIdentifier(table_);
    if (changed.empty()) {
        sql += L" DEFAULT VALUES";
    } else {
        std::wstring names, marks;
        for (const int c : changed) {
            if (!names.empty()) {
                names += L", ";
                marks += L", ";
            }
            names += QuoteIdentifier(columns_[static_cast<size_t>(c)].name);
            marks += L"?";
        }
        sql += L" (" + names + L") VALUES (" + marks + L")";
    }
    const std::wstring read = L"SELECT rowid, * FROM " + QuoteIdentifier(table_) + L" WHERE rowid = ?";

    // The new row joins the end of the set as stored, in the same step as
    // the file gets it; the current row stays where it was (past the last
    // row stays past the last row).
    const bool atEnd = pos_ >= Rows();
    bool appended = false;
    Savepoint save(db);
    if (!save.open) return Fail(EngineError(db, sqlite3_errcode(db)));
    {
        StmtGuard st;
        if (!Prepare(&st.stmt, db, sql)) return Fail(EngineError(db, sqlite3_errcode(db)));
        int n = 1;
        for (const int c : changed)
            if (!BindValue(st.stmt, n++, pending_[static_cast<size_t>(c)])) return Fail(Error::Engine);
        const int rc = sqlite3_step(st.stmt);
        if (rc != SQLITE_DONE) return Fail(EngineError(db, rc));
        const std::int64_t id = sqlite3_last_insert_rowid(db);
        StmtGuard back;
        if (!Prepare(&back.stmt, db, read)) return Fail(EngineError(db, sqlite3_errcode(db)));
        if (sqlite3_bind_int64(back.stmt, 1, id) != SQLITE_OK) return Fail(Error::Engine);
        const int found = sqlite3_step(back.stmt);
        if (found == SQLITE_ROW && sqlite3_column_count(back.stmt) == static_cast<int>(columns_.size()) + 1) {
            if (!AppendRow(back.stmt)) return Fail(Error::OutOfMemory);
            appended = true;
        } else if (found != SQLITE_ROW && found != SQLITE_DONE) {
            return Fail(EngineError(db, found));
        }
    }
    if (!save.Commit()) {
        if (appended) DropLastRow();
        return Fail(EngineError(db, sqlite3_errcode(db)));
    }
    if (appended && atEnd) pos_ = Rows();
    return true;
}

bool Recordset::StoreChanges() {
    if (!HasRow()) return Fail(Error::NoCurrentRow);
    sqlite3* db = connection_->db();
    std::vector<int> changed;
    size_t text = 0;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!pendingSet_[i]) continue;
        changed.push_back(static_cast<int>(i));
        if (pending_[i].kind() == Value::Kind::Text) text += pending_[i].text().size();
    }
    if (changed.empty()) return true;
    std::wstring sql = L"UPDATE " + QuoteIdentifier(table_) + L" SET ";
    for (size_t k = 0; k < changed.size(); ++k) {
        if (k) sql += L", ";
        sql += QuoteIdentifier(columns_[static_cast<size_t>(changed[k])].name) + L" = ?";
    }
    sql += GuardSql();
    // Room for the new texts first: once the file has them, the set takes
    // them without fail.
    ReserveText(text);

    StmtGuard st;
    if (!Prepare(&st.stmt, db, sql)) return Fail(EngineError(db, sqlite3_errcode(db)));
    int n = 1;
    for (const int c : changed)
        if (!BindValue(st.stmt, n++, pending_[static_cast<size_t>(c)])) return Fail(Error::Engine);
    if (!BindGuard(st.stmt, n, pos_)) return Fail(Error::Engine);
    const int rc = sqlite3_step(st.stmt);
    if (rc != SQLITE_DONE) return Fail(EngineError(db, rc));
    if (sqlite3_changes(db) == 0) return Fail(Error::RowGone);
    for (const int c : changed) Store(pos_, c, pending_[static_cast<size_t>(c)]);
    return true;
}

bool Recordset::Delete() {
    if (!open_) return Fail(Error::Closed);
    if (!HasRow()) return Fail(Error::NoCurrentRow);
    mode_ = Mode::None;
    sqlite3* db = connection_->db();
    std::wstring sql;
    try {
        sql = L"DELETE FROM " + QuoteIdentifier(table_) + GuardSql();
    } catch (...) {
        return Fail(Error::OutOfMemory);
    }
    StmtGuard st;
    if (!Prepare(&st.stmt, db, sql)) return Fail(EngineError(db, sqlite3_errcode(db)));
    if (!BindGuard(st.stmt, 1, pos_)) return Fail(Error::Engine);
    const int rc = sqlite3_step(st.stmt);
    if (rc != SQLITE_DONE) return Fail(EngineError(db, rc));
    if (sqlite3_changes(db) == 0) return Fail(Error::RowGone);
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

Data::~Data() = default;

void Data::SetDatabaseName(std::wstring path) {
    if (path != databaseName_) connection_.reset();
    databaseName_ = std::move(path);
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
        EngineQuery query;
        if (!TranslateSelect(recordSource_, query)) return fail(Error::BadStatement);
        if (!connection_) {
            Error e = Error::None;
            connection_ = OpenCatalogue(databaseName_, createMissing_, e);
            if (!connection_) return fail(e);
        }
        sqlite3* db = connection_->db();
        StmtGuard st;
        if (!Prepare(&st.stmt, db, query.sql)) return fail(EngineError(db, sqlite3_errcode(db)));
        for (size_t i = 0; i < query.params.size(); ++i)
            if (!BindValue(st.stmt, static_cast<int>(i) + 1, query.params[i])) return fail(Error::Engine);

        rs->connection_ = connection_;
        rs->table_ = query.table;
        const int ncol = sqlite3_column_count(st.stmt) - 1;
        for (int i = 0; i < ncol; ++i) {
            const void* name = sqlite3_column_name16(st.stmt, i + 1);
            const char* decl = sqlite3_column_decltype(st.stmt, i + 1);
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
            rs->columns_.push_back({name ? std::wstring(static_cast<const wchar_t*>(name)) : std::wstring(), kind});
        }
        Error failure = Error::None;
        int rc;
        while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
            if (!rs->AppendRow(st.stmt)) {
                failure = Error::OutOfMemory;
                break;
            }
        }
        if (failure == Error::None && rc != SQLITE_DONE) failure = EngineError(db, rc);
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
