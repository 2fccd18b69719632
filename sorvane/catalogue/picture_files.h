// The picture files the program takes: what the grid and the viewer decode.
// One list for the imports, the folder preview and the viewer's openers.
// No Windows headers.
#pragma once

#include <string_view>

namespace sorvane::catalogue {

// A name (or path) whose last element has one of those extensions after its
// last ".", in any letter case (ASCII letters only). A name without "." is
// none.
bool IsPictureFile(std::wstring_view name);

}  // namespace sorvane::catalogue
