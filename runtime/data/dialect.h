// The statements the database control accepts, and their translation into
// SQLite's SQL. No Windows headers.
//
//   select * from <table> [where <condition>]
//   condition: comparisons joined by "and" / "or" ("and" binds first),
//              grouped in brackets
//   comparison: <field> = ?   |   <field> = <whole number>   |   <field> like ?
//               <field> >= ?  |   <field> <= ?   (either with a whole number too)
//
// Keywords in any letter case, blanks anywhere between the pieces. Values are
// placeholders only: a quoted literal is refused. Comparisons ignore the
// case of ASCII letters and nothing else (SQLite's built-in NOCASE and LIKE,
// so any SQLite tool compares the same way); in a like pattern "*" is the
// only wildcard. A pattern that does not begin with "*" is served by the
// field's index.
#pragma once

#include <string>
#include <vector>

#include "runtime/data/statement.h"

namespace rt::data {

inline constexpr wchar_t kLikeEscape = L'^';

// Where one engine value comes from: a value of the statement, a number
// written in its text, or a value of the statement as a Like pattern.
struct ParamSource {
    enum class From { Value, Literal, Like };
    From from = From::Value;
    size_t index = 0;  // of the statement's value
    Value literal;
};

struct EngineQuery {
    std::wstring table;       // the table named after "from"
    std::wstring sql;         // "SELECT rowid, * FROM ..." with ?1..?n
    std::vector<Value> params;
    std::vector<ParamSource> sources;  // one per param
    size_t valueCount = 0;             // of the statement
    bool reusable = true;              // false when a Like value was not text
};

// False, with a reason in `why`, when the statement is outside the dialect.
bool TranslateSelect(const Statement& statement, EngineQuery& out, std::wstring* why = nullptr);

// Puts the values of `statement` into `query`, translated before from a
// statement with the same text. False when it needs translating anew.
bool RebindQuery(const Statement& statement, EngineQuery& query);

// A pattern with "*" as its only wildcard as SQLite's LIKE pattern: "*"
// becomes "%"; "%", "_" and the escape character are escaped.
std::wstring LikePattern(std::wstring_view pattern);

// "name" with inner double quotes doubled.
std::wstring QuoteIdentifier(std::wstring_view name);

}  // namespace rt::data
