// What the grid's openers may hand to the shell: a model file of a known
// model format, a picture of a known picture format, or the first "max"
// file of a model folder. No Windows headers.
#pragma once

#include <string>
#include <string_view>

namespace sorvane::viewer {

// A file name (or path) whose extension is a 3D model format, in any case.
bool IsModelFileName(std::wstring_view name);
// A file name (or path) of a picture the program takes
// (catalogue::IsPictureFile).
bool IsPictureFileName(std::wstring_view name);
// The model-folder search's rule: the text after the last "." (the whole
// name without one) is exactly "max", case included.
bool IsMaxFileName(std::wstring_view name);

// `folder` with one closing "\" (a copy: the caller's text stays).
std::wstring WithClosingBackslash(std::wstring folder);

}  // namespace sorvane::viewer
