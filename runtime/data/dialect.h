// The statements the database control accepts, and their translation into
// SQLite's SQL. No Windows headers.
//
//   select * from <table> [where <condition>]
//   condition: comparisons joined by "and" / "or" ("and" binds first),
//              grouped in brackets
//   comparison: <field> = ?   |   <field> = <whole number>   |   <field> like ?
//
// Keywords in any letter case, blanks anywhere between the pieces. Values are
// placeholders only: a quoted literal is refused. Text comparisons ignore
// letter case (collation "wincase"); in a like pattern "*" is the only
// wildcard (function "wlike"). A pattern "prefix*" becomes a range on the
// field plus the match, so an index on the field serves it.
#pragma once

#include <string>
#include <vector>

#include "runtime/data/statement.h"

namespace rt::data {

inline constexpr const char* kCollation = "wincase";
inline constexpr const char* kLikeFunction = "wlike";

struct EngineQuery {
    std::wstring table;       // the table named after "from"
    std::wstring sql;         // "SELECT rowid, * FROM ..." with ?1..?n
    std::vector<Value> params;
};

// False, with a reason in `why`, when the statement is outside the dialect.
bool TranslateSelect(const Statement& statement, EngineQuery& out, std::wstring* why = nullptr);

// "name" with inner double quotes doubled.
std::wstring QuoteIdentifier(std::wstring_view name);

}  // namespace rt::data
