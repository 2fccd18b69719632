// The rules of the bulk import that need no window: the model folder of a
// picture, the folder texts, and what must not start while a maintenance run
// lasts (which files are pictures: catalogue/picture_files.h). No Windows
// headers.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sorvane::maintenance {

// `folder` with one closing "\" (a drive root keeps its own).
std::wstring WithClosingSeparator(std::wstring_view folder);

// The model folder of picture `name` found in `walked` (which ends in "\"):
// root & "\" & the name up to its last ".", where root is `modelRoot` unless
// that is empty, else the walked folder. A root that ends in "\" (a drive
// root) gets no second one. Nothing for a name without ".".
std::optional<std::wstring> ModelFolderOf(std::wstring_view modelRoot, std::wstring_view walked,
                                          std::wstring_view name);

// The main window's controls that must not start anything while an import
// or a migration runs: everything that writes the catalogue or replaces the
// result list. Control arrays stand for all their elements.
std::span<const wchar_t* const> GuardedControls();

}  // namespace sorvane::maintenance
