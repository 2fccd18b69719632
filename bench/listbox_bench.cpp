// The list box with 100,000 items: adding them and sorting them beside
// std::sort of the same strings in the same run (goal: within 3x), and the
// repaint of a scrolled 100,000-item list (goal: one repaint under 2 ms).
// The list is hosted in the test container at 300 x 400 pixels and called
// through its interface. Fails loudly when nothing was measured.
#include <windows.h>
#include <ole2.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/com/ptr.h"
#include "tests/runtime/control/testctl/test_container.h"
#include "tests/support/control_host.h"

#include "Tessavo_h.h"

namespace {

constexpr long kItems = 100000;
constexpr int kRepaints = 400;

double Now() {
    static const double freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / freq;
}

std::vector<std::wstring> Texts() {
    std::vector<std::wstring> t;
    t.reserve(kItems);
    unsigned x = 12345;
    for (long i = 0; i < kItems; ++i) {
        x = x * 1103515245u + 12345u;
        wchar_t buf[32];
        swprintf(buf, 32, L"item %08u %ld", x >> 3, i);
        t.emplace_back(buf);
    }
    return t;
}

int Run() {
    svtest::ServerModule server(L"Tessavo.ocx");
    const std::vector<std::wstring> texts = Texts();

    // Baseline: std::sort of the same strings.
    std::vector<std::wstring> copy = texts;
    const double s0 = Now();
    std::sort(copy.begin(), copy.end());
    const double stdSort = Now() - s0;

    testctl::Container box;
    rt::com::Ptr<IUnknown> unk = server.Create(CLSID_nxListBox);
    if (!unk) {
        std::fprintf(stderr, "listbox_bench: no list box\n");
        return 1;
    }
    box.Site(unk.get(), true);
    box.Activate({0, 0, 300, 400});
    rt::com::Ptr<_nxListBox> list = unk.As<_nxListBox>(IID__nxListBox);
    VARIANT_BOOL on = VARIANT_TRUE, off = VARIANT_FALSE;
    list->put_UnRefreshControl(&on);
    std::vector<BSTR> bstrs;
    bstrs.reserve(texts.size());
    for (const std::wstring& t : texts) bstrs.push_back(SysAllocStringLen(t.data(), static_cast<UINT>(t.size())));
    BSTR empty = SysAllocString(L"");
    const double a0 = Now();
    for (BSTR b : bstrs) list->AddItem(b, nullptr, empty, -1);
    const double added = Now() - a0;
    const double q0 = Now();
    list->SortItems(Alphabetical);
    const double sorted = Now() - q0;
    list->put_UnRefreshControl(&off);
    long count = 0;
    list->get_ListCount(&count);
    long first = 1;
    BSTR top = nullptr;
    list->get_List(&first, &top);
    const bool inOrder = top && copy.front() == top;
    SysFreeString(top);

    // Repaints at tops spread over the whole list (after one that warms
    // the font's glyphs up).
    list->Refresh();
    std::vector<double> times;
    for (int r = 0; r < kRepaints; ++r) {
        long at = 1 + static_cast<long>((static_cast<long long>(r) * 7919) % (count > 50 ? count - 50 : 1));
        list->put_TopIndex(&at);   // stores and repaints
        const double r0 = Now();
        list->Refresh();
        times.push_back(Now() - r0);
    }
    for (BSTR b : bstrs) SysFreeString(b);
    SysFreeString(empty);
    list.Reset();
    box.Close();
    unk.Reset();

    if (count != kItems || times.empty() || stdSort <= 0 || !inOrder) {
        std::fprintf(stderr, "listbox_bench: measured nothing (items %ld, repaints %zu, sorted %d)\n", count,
                     times.size(), inOrder ? 1 : 0);
        return 1;
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2], worst = times.back();
    std::printf("items: %ld\n", count);
    std::printf("std::sort of the strings: %.1f ms\n", stdSort * 1e3);
    std::printf("AddItem x %ld: %.1f ms\n", count, added * 1e3);
    std::printf("SortItems: %.1f ms (%.2fx std::sort)\n", sorted * 1e3, sorted / stdSort);
    std::printf("add and sort: %.1f ms (%.2fx std::sort; goal 3x)\n", (added + sorted) * 1e3,
                (added + sorted) / stdSort);
    std::printf("repaint of the scrolled list, %d runs: median %.3f ms, worst %.3f ms (goal 2 ms)\n", kRepaints,
                median * 1e3, worst * 1e3);
    return 0;
}

}  // namespace

int main() {
    OleInitialize(nullptr);
    const int rc = Run();
    OleUninitialize();
    return rc;
}
