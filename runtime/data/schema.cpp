/*
 * Keeps the catalogue's tables as constant arrays and turns them into SQLite statements.
 * CatalogueSchemaSql writes one CREATE TABLE per entry of kTables, in order, and then appends the
 * statements from CatalogueIndexSql, each ended with ";\n". Every name goes through
 * QuoteIdentifier, so the non-ASCII field names reach SQLite exactly as written.
 */
#include "runtime/data/schema.h"

#include <array>

#include "runtime/data/dialect.h"

namespace rt::data {
namespace {

// The order of this array is the column order of the created table; the three fields marked true
// become INTEGER columns, and all the others become TEXT.
constexpr FieldDef kMyTable[] = {
    {L"ID", false},           {L"名称", false},         {L"类型", false},
    {L"模型风格", false},     {L"复杂度", false},       {L"使用次数", false},
    {L"查看次数", false},     {L"推荐使用指数", false}, {L"模型加入日期", false},
    {L"模型生产日期", false}, {L"max版本", false},      {L"点数", false},
    {L"面数", false},         {L"物体个数", false},     {L"模型大小", false},
    {L"关键词", false},       {L"模型图片路径", false}, {L"模型所在文件夹", false},
    {L"关联我的模型_公司", false}, {L"关联我的模型_日期", false}, {L"关联我的模型_其他", false},
    {L"最后使用日期", false}, {L"收藏标记", true},      {L"常用标记", true},
    {L"材质标记", true},      {L"模型指定标记", false}, {L"扩展1", false},
    {L"扩展2", false},        {L"扩展3", false},        {L"扩展4", false},
    {L"扩展5", false},
};
constexpr FieldDef kMyLikePath[] = {{L"path", false}};
constexpr FieldDef kIp[] = {{L"IP", false}, {L"MANE", false}};

constexpr std::array<TableDef, 3> kTables = {{
    {L"mytable", kMyTable},
    {L"mylikepath", kMyLikePath},
    {L"IP", kIp},
}};

}  // namespace

std::span<const TableDef> CatalogueTables() { return kTables; }

std::wstring CatalogueSchemaSql() {
    std::wstring sql;
    for (const auto& table : kTables) {
        sql += L"CREATE TABLE " + QuoteIdentifier(table.name) + L" (";
        bool first = true;
        for (const auto& f : table.fields) {
            if (!first) sql += L", ";
            first = false;
            // A field {L"收藏标记", true} becomes "收藏标记" INTEGER, while {L"ID", false} becomes "ID"
            // TEXT COLLATE NOCASE.
            sql += QuoteIdentifier(f.name) + (f.number ? L" INTEGER" : L" TEXT COLLATE NOCASE");
        }
        sql += L");\n";
    }
    // The indexes come after the tables because they refer to mytable; IF NOT EXISTS lets the same
    // statements run against a file that already has them.
    for (const auto& index : CatalogueIndexSql()) sql += index + L";\n";
    return sql;
}

std::vector<std::wstring> CatalogueIndexSql() {
    struct Index {
        const wchar_t* name;
        const wchar_t* field;
    };
    constexpr Index kIndexes[] = {
        {L"mytable_ID", L"ID"},
        {L"mytable_picture", L"模型图片路径"},
        {L"mytable_model", L"模型所在文件夹"},
    };
    std::vector<std::wstring> out;
    for (const auto& i : kIndexes)
        out.push_back(L"CREATE INDEX IF NOT EXISTS " + QuoteIdentifier(i.name) + L" ON \"mytable\" (" +
                      QuoteIdentifier(i.field) + L" COLLATE NOCASE)");
    return out;
}

}  // namespace rt::data
