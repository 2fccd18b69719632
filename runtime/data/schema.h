// The catalogue's tables, as a new catalogue file gets them. No Windows
// headers.
#pragma once

#include <span>
#include <string>

namespace rt::data {

struct FieldDef {
    const wchar_t* name;
    bool number;  // a whole number field; otherwise text
};

struct TableDef {
    const wchar_t* name;
    std::span<const FieldDef> fields;
};

// mytable, mylikepath and IP, fields in their order.
std::span<const TableDef> CatalogueTables();

// The statements that create the tables and the indexes on mytable's ID and
// picture path (both with the "wincase" collation), as one SQLite script.
std::wstring CatalogueSchemaSql();

}  // namespace rt::data
