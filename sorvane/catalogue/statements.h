// The statements the program runs on the catalogue, each in its fixed shape
// with every outside text as a bound value. Render() gives the text as it
// reads with the values in place. No Windows headers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/data/statement.h"

namespace sorvane::catalogue {

using rt::data::Statement;

// "select * from <table>" (mytable, mylikepath, IP).
Statement SelectAll(std::wstring_view table);

// A fixed listing by a number field: "select * from mytable where <field> = <n> ".
Statement SelectFlagged(std::wstring_view field, int value);

// "select * from mytable where 模型图片路径='<path>'": the duplicate test of
// every insert and of the migration.
Statement SelectPictureDuplicate(std::wstring_view path);

// "select * from mytable where 模型图片路径  ='<path>'": one picture's entry
// (single-picture opener, keyword request and answer).
Statement SelectPictureEntry(std::wstring_view path);

// "select * from mytable  where 模型图片路径='<path>'": the last-use stamp.
Statement SelectPictureToStamp(std::wstring_view path);

// "select * from mytable where ID='<id>'": look-up by ID.
Statement SelectEntryById(std::wstring_view id);

// "select * from mytable  where ID='<id>'": the free-ID probe.
Statement SelectIdProbe(std::wstring_view id);

// The Like pattern of "this folder and its sub-folders": the folder with
// one closing "\" and "*" (D:\pics and D:\pics\ both give D:\pics\*, which
// leaves out D:\pics2). Nothing for an empty folder (a cancelled chooser),
// which would match every entry.
std::optional<std::wstring> FolderPattern(std::wstring_view folder);

// "select * from mytable where 模型图片路径  Like'<folder>\*'": entries whose
// picture lies in the folder or below; nothing for an empty folder.
std::optional<Statement> SelectPicturesUnder(std::wstring_view folder);

// "select * from mytable where 模型所在文件夹  Like'<folder>\*'"; nothing for
// an empty folder.
std::optional<Statement> SelectModelsUnder(std::wstring_view folder);

// "select * from mytable where 模型图片路径 like '*<old>*' or 模型所在文件夹 like '*<old>*'".
Statement SelectPathsHolding(std::wstring_view old);

// "select * from mylikepath where path='<path>'".
Statement SelectSavedFolder(std::wstring_view path);

// "select * from IP where IP='<address>'".
Statement SelectPeer(std::wstring_view address);

}  // namespace sorvane::catalogue
