/*
 * Builds the statements run on the catalogue. Each one starts from a fixed SQL head, and every
 * outside text is attached with Statement::Bind rather than written into the SQL. With binds one
 * value after a head, and Pattern binds one value wrapped in fixed wildcards. The folder queries
 * first go through FolderPattern and give nothing for an empty folder.
 */
#include "sorvane/catalogue/statements.h"

#include <string>

namespace sorvane::catalogue {
namespace {

// The head ends exactly where the bound value belongs, so no quoting is added here.
Statement With(const wchar_t* head, std::wstring_view value) {
    Statement s(head);
    s.Bind(std::wstring(value));
    return s;
}

// Joins before, value and after into one bound value: "*", "abc", "*" binds "*abc*". The wildcards
// therefore travel inside the value, not inside the SQL text.
Statement Pattern(const wchar_t* head, std::wstring_view before, std::wstring_view value,
                  std::wstring_view after) {
    std::wstring pattern(before);
    pattern += value;
    pattern += after;
    Statement s(head);
    s.Bind(std::move(pattern));
    return s;
}

}  // namespace

Statement SelectAll(std::wstring_view table) {
    Statement s(L"select * from ");
    s.Add(table);
    return s;
}

// Unlike the other statements, the field name and the number are written into the text with Add;
// the number appears as its decimal digits and the trailing space is kept.
Statement SelectFlagged(std::wstring_view field, int value) {
    Statement s(L"select * from mytable where ");
    s.Add(field).Add(L" = ").Add(std::to_wstring(value)).Add(L" ");
    return s;
}

Statement SelectPictureDuplicate(std::wstring_view path) {
    return With(L"select * from mytable where 模型图片路径=", path);
}

// These heads differ from SelectPictureDuplicate and SelectPictureToStamp only in their spacing,
// and each function keeps its own exact text.
Statement SelectPictureEntry(std::wstring_view path) {
    return With(L"select * from mytable where 模型图片路径  =", path);
}

Statement SelectPictureToStamp(std::wstring_view path) {
    return With(L"select * from mytable  where 模型图片路径=", path);
}

Statement SelectEntryById(std::wstring_view id) { return With(L"select * from mytable where ID=", id); }

Statement SelectIdProbe(std::wstring_view id) { return With(L"select * from mytable  where ID=", id); }

// At most one backslash is added: "D:\pics" gives "D:\pics\*", and "D:\pics\" keeps its backslash
// and only gains the "*".
std::optional<std::wstring> FolderPattern(std::wstring_view folder) {
    if (folder.empty()) return std::nullopt;
    std::wstring pattern(folder);
    if (pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    return pattern;
}

std::optional<Statement> SelectPicturesUnder(std::wstring_view folder) {
    auto pattern = FolderPattern(folder);
    if (!pattern) return std::nullopt;
    return With(L"select * from mytable where 模型图片路径  Like", *pattern);
}

std::optional<Statement> SelectModelsUnder(std::wstring_view folder) {
    auto pattern = FolderPattern(folder);
    if (!pattern) return std::nullopt;
    return With(L"select * from mytable where 模型所在文件夹  Like", *pattern);
}

Statement SelectPathsHolding(std::wstring_view old) {
    Statement s = Pattern(L"select * from mytable where 模型图片路径 like ", L"*", old, L"*");
    std::wstring pattern = L"*";
    pattern += old;
    pattern += L"*";
    // The same "*old*" pattern is built a second time and bound to the second condition, so the
    // statement carries two bound values in order.
    s.Add(L" or 模型所在文件夹 like ").Bind(std::move(pattern));
    return s;
}

Statement SelectSavedFolder(std::wstring_view path) {
    return With(L"select * from mylikepath where path=", path);
}

Statement SelectPeer(std::wstring_view address) { return With(L"select * from IP where IP=", address); }

}  // namespace sorvane::catalogue
