// The catalogue's tables, as a new catalogue file gets them. No Windows
// headers.
#pragma once

#include <span>
#include <string>
#include <vector>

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

// The statements that create the tables (text fields with SQLite's built-in
// NOCASE collation) and the indexes, as one SQLite script.
std::wstring CatalogueSchemaSql();

// One "CREATE INDEX IF NOT EXISTS" each for mytable's ID, picture path and
// model folder, with the NOCASE collation.
std::vector<std::wstring> CatalogueIndexSql();

}  // namespace rt::data
