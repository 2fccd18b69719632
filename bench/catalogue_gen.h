// Generator of catalogue files for benchmarks: N entries spread over 100
// top folders (1% each), with realistic paths, keywords, dates and flags.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// One row of mytable: its 31 fields in the table's order, the number fields
// (the three flags) as decimal text.
using Entry = std::array<std::wstring, 31>;

// Creates `file` (which must not exist) as a catalogue through the data
// control, then writes `n` entries, entry i filled by `fill(i, entry)`, and
// the saved folders, in one transaction.
bool WriteCatalogue(const std::wstring& file, int n, const std::function<void(int, Entry&)>& fill,
                    const std::vector<std::wstring>& savedFolders = {}, std::wstring* error = nullptr);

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
