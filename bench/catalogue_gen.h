// Generator of catalogue files for benchmarks: N entries spread over 100
// top folders (1% each), with realistic paths, keywords, dates and flags.
#pragma once

#include <string>

namespace bench {

// Creates `file` (which must not exist) as a catalogue with `n` entries.
// Entry i (0-based) has ID i + 1 and the picture path PicturePath(i).
bool GenerateCatalogue(const std::wstring& file, int n, std::wstring* error = nullptr);

// The picture path of entry i.
std::wstring PicturePath(int i);

// The top folder holding the entries i with i % 100 == folder (1% of them),
// with a closing "\".
std::wstring TopFolder(int folder);

// Its sub-folder holding the entries with (i / 100) % 100 == sub as well
// (0.01% of them, 10 of 100,000).
std::wstring SubFolder(int folder, int sub);

}  // namespace bench
