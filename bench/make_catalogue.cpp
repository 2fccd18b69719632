// make_catalogue <entries> <file>: writes a catalogue for benchmarks.
#include <cstdio>
#include <cwchar>
#include <string>

#include "bench/catalogue_gen.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fwprintf(stderr, L"usage: make_catalogue <entries> <file>\n");
        return 2;
    }
    std::wstring error;
    if (!bench::GenerateCatalogue(argv[2], std::wcstol(argv[1], nullptr, 10), &error)) {
        std::fwprintf(stderr, L"make_catalogue: %ls\n", error.c_str());
        return 1;
    }
    return 0;
}
