// Writes a catalogue file.
//   make_catalogue <entries> <file>        generated entries, for benchmarks
//   make_catalogue --rows <list> <file>    the entries of a UTF-8 list: a line
//       of 31 tab-separated fields is an entry of mytable, a line of one
//       field a saved folder
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/catalogue_gen.h"

namespace {

// Splits at every occurrence of `at` and keeps empty fields, so the result always has at least one
// part: an empty line gives one empty string, and "a\t\tb" gives "a", "", "b".
std::vector<std::wstring> Split(const std::wstring& line, wchar_t at) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (size_t end; (end = line.find(at, start)) != std::wstring::npos; start = end + 1)
        parts.push_back(line.substr(start, end - start));
    parts.push_back(line.substr(start));
    return parts;
}

// Reads the whole list as bytes, converts it from UTF-8, and sorts each line into a saved folder
// or an entry before the catalogue is written; on failure `error` holds the reason and the result
// is false.
bool FromList(const std::wstring& list, const std::wstring& file, std::wstring* error) {
    std::ifstream in(list.c_str(), std::ios::binary);
    if (!in) return *error = L"cannot read " + list, false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::wstring text(bytes.size(), L'\0');
    // UTF-8 never yields more UTF-16 units than it has bytes, so the buffer is large enough; the
    // resize trims it to the count the conversion returns, which is 0 when the conversion fails
    // and leaves the text empty.
    text.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()),
                                                        text.data(), static_cast<int>(text.size()))));
    std::vector<bench::Entry> entries;
    std::vector<std::wstring> folders;
    for (std::wstring line : Split(text, L'\n')) {
        // Dropping a trailing carriage return lets CRLF lists split like LF ones; blank lines are
        // skipped.
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        if (line.empty()) continue;
        const std::vector<std::wstring> fields = Split(line, L'\t');
        if (fields.size() == 1) {
            folders.push_back(fields[0]);
        } else if (fields.size() == bench::Entry().size()) {
            bench::Entry& e = entries.emplace_back();
            for (size_t k = 0; k < e.size(); ++k) e[k] = fields[k];
        } else {
            return *error = L"a line of neither 1 nor 31 fields: " + line, false;
        }
    }
    // The writer is given the number of entries and a callback that copies the i-th parsed entry
    // into the one it asks for.
    return bench::WriteCatalogue(
        file, static_cast<int>(entries.size()), [&](int i, bench::Entry& e) { e = entries[static_cast<size_t>(i)]; },
        folders, error);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring error;
    bool ok = false;
    if (argc == 4 && std::wstring(argv[1]) == L"--rows") {
        ok = FromList(argv[2], argv[3], &error);
    } else if (argc == 3) {
        // wcstol yields 0 when the count argument is not a number.
        ok = bench::GenerateCatalogue(argv[2], std::wcstol(argv[1], nullptr, 10), &error);
    } else {
        std::fwprintf(stderr, L"usage: make_catalogue <entries> <file> | make_catalogue --rows <list> <file>\n");
        return 2;
    }
    // Exit codes are 2 for bad usage, 1 when writing failed and 0 on success.
    if (!ok) {
        std::fwprintf(stderr, L"make_catalogue: %ls\n", error.c_str());
        return 1;
    }
    return 0;
}
