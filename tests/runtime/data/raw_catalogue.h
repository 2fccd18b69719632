// A plain SQLite connection to a catalogue file, registering nothing of
// ours: the file as any SQLite tool sees it.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "runtime/data/dialect.h"
#include "runtime/data/sqlite_text.h"

namespace svtest {

class Raw {
public:
    explicit Raw(const std::wstring& file, int flags = SQLITE_OPEN_READWRITE) {
        sqlite3_open_v2(rt::data::Utf8(file).c_str(), &db_, flags, nullptr);
    }
    ~Raw() { sqlite3_close_v2(db_); }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    // One column of every row, as text; {"<error: ...>"} when it fails.
    std::vector<std::string> Column(const std::string& sql, int column = 0) {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return {std::string("<error: ") + sqlite3_errmsg(db_) + ">"};
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto* t = sqlite3_column_text(st, column);
            out.emplace_back(t ? reinterpret_cast<const char*>(t) : "<null>");
        }
        if (rc != SQLITE_DONE) out = {std::string("<error: ") + sqlite3_errmsg(db_) + ">"};
        sqlite3_finalize(st);
        return out;
    }
    bool Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }
    sqlite3* db() { return db_; }
    // What this connection writes stays in the write-ahead log: never copied
    // into the file, after a commit or at the close. Call before anything is
    // read.
    void KeepLog() {
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_wal_autocheckpoint(db_, 0);
    }

    // The query plan's lines of a translated statement, with its values bound
    // (the plan of a Like depends on its pattern).
    std::string Plan(const rt::data::EngineQuery& q) {
        sqlite3_stmt* st = nullptr;
        const std::wstring sql = L"EXPLAIN QUERY PLAN " + q.sql;
        if (sqlite3_prepare16_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return std::string("<error: ") + sqlite3_errmsg(db_) + ">";
        for (size_t i = 0; i < q.params.size(); ++i) {
            const int at = static_cast<int>(i) + 1;
            const auto& v = q.params[i];
            switch (v.kind()) {
            case rt::data::Value::Kind::Integer: sqlite3_bind_int64(st, at, v.integer()); break;
            case rt::data::Value::Kind::Real: sqlite3_bind_double(st, at, v.real()); break;
            case rt::data::Value::Kind::Text:
                sqlite3_bind_text16(st, at, v.text().c_str(), static_cast<int>(v.text().size() * 2), SQLITE_TRANSIENT);
                break;
            case rt::data::Value::Kind::Null: break;
            }
        }
        std::string plan;
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (!plan.empty()) plan += "; ";
            plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
        }
        sqlite3_finalize(st);
        return plan;
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace svtest
