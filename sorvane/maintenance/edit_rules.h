// Text rules of the catalogue upkeep: moving a folder prefix in stored paths
// and appending a preset word. No Windows headers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorvane::maintenance {

// The folder moved: `path` with its leading `oldFolder` replaced by
// `newFolder`, when the path is that folder or lies below it (the folder
// followed by "\"). ASCII letters compare without regard to case, as the
// catalogue compares; a closing "\" of either folder is ignored
// (D:\models\ and D:\models are one folder). Nothing when the path lies
// elsewhere (D:\models2\x, C:\D:\models\x) or a folder is empty or "\".
std::optional<std::wstring> MoveFolderPrefix(std::wstring_view path, std::wstring_view oldFolder,
                                             std::wstring_view newFolder);

// A preset word added to a keyword box: after the old text and one blank,
// or alone when the box is empty (a box of blanks is not empty).
std::wstring AppendWord(std::wstring_view text, std::wstring_view word);

}  // namespace sorvane::maintenance
