// The database control: Data runs one statement on a catalogue file and holds
// the resulting Recordset. Over SQLite. No Windows headers.
//
// A Refresh reads all matching rows, with their row ids, into the record set;
// Edit/Update and Delete then act on the row by its id, and only while the
// row still holds the values read (a row changed or removed meanwhile fails
// with RowGone instead of touching another row). Every Update and Delete is
// stored at once, or with the batch when the connection is inside
// BeginTrans/CommitTrans. A record set stays usable after the next Refresh
// for whoever holds it, so two record sets can be worked on side by side.
//
// Failures never throw: members return false (or an empty value) and keep
// the reason in error().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/data/dialect.h"
#include "runtime/data/statement.h"
#include "runtime/data/value.h"

namespace rt::data {

enum class Error {
    None,
    NoDatabase,    // no DatabaseName, or the file can be neither opened nor created
    PathTooLong,   // the file's path is longer than the engine accepts
    Busy,          // another program is writing the catalogue; try again later
    Locked,        // another program holds the file without sharing it
    ReadOnly,      // a write to a catalogue opened only for reading
    InTransaction, // BeginTrans while a transaction is open
    NoTransaction, // CommitTrans or Rollback without BeginTrans
    NotDatabase,   // the file is not a database
    Damaged,       // the file is a damaged database (cut short, overwritten)
    BadStatement,  // the record source is not a statement the control runs
    NoTable,       // the statement's table is missing
    NoField,       // a field named in the statement or a member is missing
    Engine,        // another failure of the engine (locked, disk full, ...)
    Closed,        // the record set is closed or never opened
    NoCurrentRow,  // before the first row, past the last, or on a deleted row
    NotEditing,    // a field written or Update called outside AddNew/Edit
    TypeMismatch,  // the value does not fit the field's kind
    NullValue,     // a field without a value read as text
    RowGone,       // the row was removed or changed since it was read
    OutOfMemory,   // memory ran out; nothing was half done to the set or the file
};

class Connection;
class Recordset;
struct RowShape;

// Why a catalogue file opened for writing cannot be used: it is not a
// database (NotDatabase), is damaged (Damaged: a page fails the engine's
// check, or a statement met damage), or lacks a table (NoTable) or a field
// (NoField) of the catalogue's tables, `name` naming the first one missing.
// Such a file is held read-only and never written: every statement on it
// fails with `error`, its journal mode and indexes stay as they are, and a
// write-ahead log beside it is neither copied into it nor removed (no
// connection copies the log in before every page was checked).
// Damage holds the file for every connection of the process until it ends.
struct CatalogueProblem {
    Error error = Error::None;
    std::wstring name;
};

// One field value as stored, without copying: texts point into the record
// set and stay valid until that row is written or the set is closed.
struct FieldView {
    Value::Kind kind = Value::Kind::Null;
    std::wstring_view text;
    std::int64_t integer = 0;
    double real = 0;
};

// Fields(name) of a record set: reads the current row, writes during
// AddNew/Edit.
class Field {
public:
    bool Exists() const { return col_ >= 0; }
    bool Read(Value& out) const;
    Value value() const;  // Null when it cannot be read
    // As text: a text as stored, a whole number in plain decimal. False for
    // a field without a value (Null), a missing field or no current row.
    bool Text(std::wstring& out) const;
    bool SetValue(const Value& v) const;

private:
    friend class Recordset;
    Field(Recordset* rs, int col) : rs_(rs), col_(col) {}
    Recordset* rs_;
    int col_;
};

class Recordset {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    bool IsOpen() const { return open_; }
    Error error() const { return error_; }

    bool Eof() const;  // no current row: none matched, or moved past the last
    bool MoveFirst();  // these three fail on an empty or closed set
    bool MoveLast();
    bool MoveNext();
    long RecordCount() const;  // rows not deleted

    // The engine's id of the current row (0 without one).
    std::int64_t RowId() const;

    int FieldCount() const;
    const std::wstring& FieldName(int index) const;
    int FieldIndex(std::wstring_view name) const;  // -1 when missing; letter case ignored

    Field Fields(std::wstring_view name) { return Field(this, FieldIndex(name)); }
    Field Fields(int index) { return Field(this, index >= 0 && index < FieldCount() ? index : -1); }

    // Reading by index; false (and error()) on a missing field or no row.
    bool Read(int index, Value& out) const;
    bool View(int index, FieldView& out) const;

    bool AddNew();                       // a new row of the statement's table
    bool Edit();                         // the current row
    bool SetValue(int index, const Value& v);  // stored in the field's kind
    bool Update();                       // stores the new or changed row at once
    bool Delete();                       // MoveNext then reaches the row after it
    void Close();

private:
    friend class Data;
    friend class Field;
    friend class RowReader;
    friend struct RowShape;
    enum class Kind : std::uint8_t { Text, Integer, Real, Any };
    enum class Mode { None, Adding, Editing };
    struct Column {
        std::wstring name;
        Kind kind;
    };
    struct Span {
        std::uint32_t offset;
        std::uint32_t length;
    };
    union Cell {
        Span text;
        std::int64_t integer;
        double real;
    };

    Recordset();
    bool Fail(Error e) const {
        error_ = e;
        return false;
    }
    bool HasRow() const;
    long Rows() const { return static_cast<long>(rowIds_.size()); }
    void Store(long row, int col, const Value& v);
    void ReserveText(size_t n);  // room for n more characters; may throw
    std::uint32_t AddText(const wchar_t* text, size_t n);  // offset in the arena
    // From a prepared "SELECT rowid, *": the whole row or nothing (false or a
    // throw leave the set as it was).
    bool AppendRow(void* stmt);
    void DropLastRow();
    bool ClearPending();
    bool StoreNew();
    bool StoreChanges();
    bool BindGuard(void* stmt, int first, long row) const;
    bool Written(bool ok);  // a failed write inside a transaction dooms it
    void NotifyWrite() const;  // the watchers, of the current row
    const std::wstring& GuardSql() const;
    const std::vector<Column>& Columns() const;

    std::shared_ptr<Connection> connection_;
    static constexpr std::uint8_t kBlob = 4;  // a kinds_ entry beside Value::Kind
    // The table, fields and write statements, shared by every set of one
    // statement.
    std::shared_ptr<RowShape> shape_;
    std::vector<std::int64_t> rowIds_;
    std::vector<Cell> cells_;                // rows x columns
    std::vector<std::uint8_t> kinds_;        // rows x columns, a Value::Kind each
    std::vector<std::uint8_t> deleted_;
    std::vector<wchar_t> arena_;             // text of every cell
    std::vector<std::vector<wchar_t>> retired_;  // earlier arenas that views may still show
    long live_ = 0;
    long pos_ = 0;                           // the current row; Rows() past the last
    Mode mode_ = Mode::None;
    std::vector<Value> pending_;
    std::vector<int> changed_;               // scratch of StoreNew
    std::vector<std::uint8_t> pendingSet_;
    bool open_ = false;
    mutable Error error_ = Error::Closed;
};

// Told of every row that a record set is about to change (Update after
// Edit) or delete, before the write, with the set standing on that row as
// it was read. Watchers are called on the writer's thread; one thread uses
// the catalogue.
class RowWatch {
public:
    virtual void BeforeRowWrite(const std::wstring& database, const std::wstring& table, std::int64_t rowId,
                                const Recordset& row) = 0;
    // Every row of the table is about to be deleted (Data::DeleteAllRows).
    virtual void BeforeTableEmptied(const std::wstring& database, const std::wstring& table) = 0;

protected:
    ~RowWatch() = default;
};
void AddRowWatch(RowWatch* watch);
void RemoveRowWatch(RowWatch* watch);

// Reads rows of one table by their ids, on the connection it was made on.
class RowReader {
public:
    static constexpr size_t kMaxRows = 32;

    // The rows of `ids` (at most kMaxRows of them) that still exist, as an
    // open set of every field in the engine's order (RowId() tells which
    // row is which); a closed set when the read failed.
    std::shared_ptr<rt::data::Recordset> Read(const std::int64_t* ids, size_t n);
    // The ids of the rows whose `field` equals `text` as the catalogue
    // compares (ASCII case ignored); false when the look-up failed.
    bool RowsWith(const std::wstring& field, std::wstring_view text, std::vector<std::int64_t>& ids);
    const std::wstring& Database() const { return database_; }
    const std::wstring& Table() const { return table_; }

private:
    friend class Data;
    std::shared_ptr<Connection> connection_;
    std::wstring database_;
    std::wstring table_;
    std::wstring sql_;
};

class Data {
public:
    Data();
    ~Data();
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    // The catalogue file the next Refresh opens, made absolute against the
    // current folder at once. A missing file is created with the
    // catalogue's tables unless SetCreateMissing(false). A catalogue on
    // another machine keeps the rollback journal, a local one write-ahead.
    void SetDatabaseName(std::wstring path);
    const std::wstring& DatabaseName() const { return databaseName_; }
    void SetCreateMissing(bool create) { createMissing_ = create; }
    // Only reading: the file is opened read-only, never created, and its
    // journal and indexes are left as they are. The catalogue check is
    // left to the reader.
    void SetReadOnly(bool readOnly);

    // Opens the catalogue file now unless it is open; the same failures as
    // Refresh (a catalogue that fails the check among them). Opened for
    // writing, the file is checked for its tables and fields and then every
    // page is checked before anything is written to it.
    bool Open();
    // The problem found when the open catalogue was checked, or damage met
    // since by any statement on the file; error None while it is usable or
    // not open.
    const CatalogueProblem& Problem() const;
    // Checks every page of the open catalogue again (before a bulk write):
    // false with Damaged when one fails, which then holds the file
    // read-only; Busy, Locked or Engine when the engine could not tell.
    bool CheckPages();

    // One transaction of the connection around a batch (lookups share one
    // read, writes are stored together or not at all). Not nested: a second
    // BeginTrans fails with InTransaction. When an Update or Delete inside
    // fails, CommitTrans rolls everything back and fails with that error.
    bool BeginTrans();
    bool CommitTrans();
    bool Rollback();
    bool InTransaction() const;

    void SetRecordSource(Statement statement) { recordSource_ = std::move(statement); }
    const Statement& RecordSource() const { return recordSource_; }

    // Runs the record source. True when it ran (with or without rows); on
    // false Recordset() is a closed, empty set and error() says why.
    bool Refresh();
    // Runs the record source for the ids of its rows only, in the order
    // Refresh would give them; Recordset() is then a closed set. The same
    // failures as Refresh.
    bool RefreshRowIds(std::vector<std::int64_t>& ids);
    // Deletes every row of the record source's table in one statement;
    // `deleted` counts them. Inside BeginTrans a failure dooms the batch.
    bool DeleteAllRows(long& deleted);
    // A reader of the rows of the record source's table on this control's
    // catalogue, which stays on that file whatever the control opens later;
    // null (and error()) when the statement or the catalogue fails.
    std::shared_ptr<RowReader> OpenRowReader();
    // Never null: before a Refresh and after a failed one a closed set.
    std::shared_ptr<rt::data::Recordset> Recordset() const { return recordset_; }
    Error error() const { return error_; }

private:
    std::wstring databaseName_;
    Statement recordSource_;
    bool createMissing_ = true;
    bool readOnly_ = false;
    std::unordered_map<std::wstring, EngineQuery> translations_;
    bool Connect();
    const EngineQuery* Translate();  // the record source, translated once per text
    bool Fail(Error e) {
        error_ = e;
        return false;
    }
    std::shared_ptr<Connection> connection_;
    std::shared_ptr<rt::data::Recordset> recordset_;
    std::shared_ptr<rt::data::Recordset> closed_;  // shown when memory runs out before a new set exists
    Error error_ = Error::None;
};

// BeginTrans on construction; rolls back on destruction unless Commit() ran.
class Transaction {
public:
    explicit Transaction(Data& data) : data_(data), open_(data.BeginTrans()) {}
    ~Transaction() {
        if (open_) data_.Rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool IsOpen() const { return open_; }
    bool Commit() {
        if (!open_) return false;
        open_ = false;
        return data_.CommitTrans();
    }

private:
    Data& data_;
    bool open_;
};

// Parses a number written as text for a number field: blanks around, an
// optional sign, digits with an optional fraction and exponent. False for
// anything else, the empty text included.
bool ParseNumberText(std::wstring_view text, double& out);

}  // namespace rt::data
