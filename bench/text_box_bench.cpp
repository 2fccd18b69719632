// The text box beside a bare multi-line edit (scrolled sideways) in the
// same run: setting a 1 MB text, typing at its end (median per key), and
// scrolling a 100,000-line text by one line with the line-number gutter on
// (median per step: the scroll, the edit's repaint and the gutter's).
// Goals: each typed key within 3x of the bare edit and under 5 ms; one
// scroll repaint with the gutter under 2 ms.
#include <windows.h>
#include <ole2.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "runtime/control/propbag.h"
#include "tests/runtime/control/testctl/test_container.h"
#include "tests/runtime/control/testctl/testctl_client.h"

namespace {

const CLSID kTextBox = {0x93CAC4EF, 0x27A8, 0x4937, {0xBB, 0x24, 0xEA, 0x26, 0x09, 0xC1, 0x79, 0x0F}};
// Dispatch IDs used with testctl::Put and testctl::Invoke against the text box's IDispatch below.
constexpr DISPID kText = 0x68030027, kLegendType = 0x6803000D, kRefreshNum = 0x60030037;

// Seconds from the performance counter. The frequency is read once, on the first call, and kept in
// a function-local static.
double Now() {
    static const LARGE_INTEGER f = [] {
        LARGE_INTEGER x;
        QueryPerformanceFrequency(&x);
        return x;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// Median milliseconds of `runs` calls (one call before, not counted).
double MedianMs(int runs, const std::function<void()>& f) {
    // The first call is not timed, so one-time setup and cold caches stay out of the figures.
    f();
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const double a = Now();
        f();
        t.push_back((Now() - a) * 1000);
    }
    std::sort(t.begin(), t.end());
    // With 200 runs this takes sorted index 100, the upper of the two middle values.
    return t[t.size() / 2];
}

// A single timed call, for work that cannot be repeated on the same state, such as the first
// setting of the 1 MB text.
double OnceMs(const std::function<void()>& f) {
    const double a = Now();
    f();
    return (Now() - a) * 1000;
}

std::wstring MegaText() {
    std::wstring s;
    const std::wstring line = L"The quick brown fox jumps over the lazy dog 0123456789 ";
    while (s.size() < 1024 * 1024 / sizeof(wchar_t) * 2) s += line + L"\r\n";
    // The loop runs until the string holds at least 1,048,576 characters where wchar_t is two
    // bytes. This keeps exactly the first 1,048,576 characters, so the last line is cut wherever
    // that count falls.
    return s.substr(0, 1024 * 1024);
}
std::wstring ManyLines(int n) {
    std::wstring s;
    for (int i = 0; i < n; ++i) s += L"line " + std::to_wstring(i) + L"\r\n";
    return s;
}

// Creates the text box straight from the loaded module's class factory, without the registry. A
// null pointer comes back when the export is missing or either call fails.
rt::com::Ptr<IUnknown> MakeTextBox(HMODULE lib) {
    auto get = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
        reinterpret_cast<void*>(GetProcAddress(lib, "DllGetClassObject")));
    rt::com::Ptr<IClassFactory> factory;
    rt::com::Ptr<IUnknown> unk;
    if (get && SUCCEEDED(get(kTextBox, IID_IClassFactory, factory.PutVoid())))
        factory->CreateInstance(nullptr, IID_IUnknown, unk.PutVoid());
    return unk;
}

// Returns the first visible child whose class name is Edit, compared without case. A longer class
// name is cut to the 15-character buffer and so does not match. Returns null when there is no such
// child.
HWND ShownEdit(HWND control) {
    for (HWND c = GetWindow(control, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        GetClassNameW(c, cls, 16);
        if (lstrcmpiW(cls, L"Edit") == 0 && IsWindowVisible(c)) return c;
    }
    return nullptr;
}

struct Figures {
    // Milliseconds. A figure a run does not reach stays 0, which main reads as nothing measured.
    double setText = 0, key = 0, scroll = 0, gutter = 0;
};

Figures Bare(HWND parent, const std::wstring& mega, const std::wstring& lines) {
    Figures f;
    HWND e = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_HSCROLL,
                             0, 0, 400, 300, parent, nullptr, nullptr, nullptr);
    // Raises the edit's text limit so the whole 1 MB text is taken instead of being cut at the
    // default limit.
    SendMessageW(e, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
    f.setText = OnceMs([&] { SetWindowTextW(e, mega.c_str()); });
    // Puts the caret at the end so each typed key appends.
    SendMessageW(e, EM_SETSEL, mega.size(), mega.size());
    // An lParam of 1 is a repeat count of one.
    f.key = MedianMs(200, [&] { SendMessageW(e, WM_CHAR, 'a', 1); });
    SetWindowTextW(e, lines.c_str());
    // Starts in the middle of the 100,000 lines so single steps either way always have room.
    SendMessageW(e, EM_LINESCROLL, 0, 50000);
    // The step alternates +1 and -1, so the view moves between two neighbouring lines.
    // UpdateWindow makes the repaint happen inside the timed call instead of later.
    int dir = 1;
    f.scroll = MedianMs(200, [&] {
        SendMessageW(e, EM_LINESCROLL, 0, dir);
        dir = -dir;
        UpdateWindow(e);
    });
    DestroyWindow(e);
    return f;
}

Figures TextBox(HMODULE lib, const std::wstring& mega, const std::wstring& lines) {
    Figures f;
    testctl::Container box;
    rt::com::Ptr<IUnknown> unk = MakeTextBox(lib);
    // Without a text box every figure stays 0.
    if (!unk) return f;
    box.Site(unk.get(), false);
    auto* bag = rt::control::MemoryPropertyBag::Create();
    // MultiLine on and LegendType 2 are loaded through the property bag before activation, so the
    // control is created with them.
    rt::com::Variant multi(true), gutter(2L);
    bag->Append(L"MultiLine", *multi.get());
    bag->Append(L"LegendType", *gutter.get());
    unk.As<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(bag, nullptr);
    bag->Release();
    box.Activate({0, 0, 400, 300});
    rt::com::Ptr<IDispatch> d = unk.As<IDispatch>(IID_IDispatch);
    rt::com::Ptr<IOleInPlaceObject> ip = unk.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    HWND control = nullptr;
    ip->GetWindow(&control);
    rt::com::Variant off(0L);
    // The gutter is off while the text is set and keys are typed, so those figures compare with
    // the bare edit. It is switched back on for the scroll.
    testctl::Put(d.get(), kLegendType, off);
    const rt::com::Variant text(mega.c_str());
    f.setText = OnceMs([&] { testctl::Put(d.get(), kText, text); });
    // Keys and scrolls go to the visible inner Edit child, not to the control's own window.
    HWND e = ShownEdit(control);
    SendMessageW(e, EM_SETSEL, mega.size(), mega.size());
    f.key = MedianMs(200, [&] { SendMessageW(e, WM_CHAR, 'a', 1); });
    testctl::Put(d.get(), kLegendType, gutter);
    // The 100,000 lines replace the 1 MB text typed into above.
    testctl::Put(d.get(), kText, rt::com::Variant(lines.c_str()));
    SendMessageW(e, EM_LINESCROLL, 0, 50000);
    int dir = 1;
    f.scroll = MedianMs(200, [&] {
        SendMessageW(e, EM_LINESCROLL, 0, dir);
        dir = -dir;
        UpdateWindow(e);   // its colour request runs the scroll sync and the gutter
    });
    VARIANT force;
    force.vt = VT_BOOL;
    force.boolVal = VARIANT_TRUE;
    // The gutter repaint alone: kRefreshNum invoked as a method with a single VARIANT_TRUE
    // argument, 200 times after one warm-up.
    f.gutter = MedianMs(200, [&] {
        testctl::Call c;
        testctl::Invoke(d.get(), kRefreshNum, DISPATCH_METHOD, {force}, c);
    });
    box.Close();
    return f;
}

}  // namespace

int wmain() {
    OleInitialize(nullptr);
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path);
    // Keeps the directory with its trailing separator, so the file name can be appended.
    dir.resize(dir.find_last_of(L"\\/") + 1);
    HMODULE lib = LoadLibraryW((dir + L"Tessavo.ocx").c_str());
    if (!lib) {
        std::printf("Tessavo.ocx not found beside the benchmark\n");
        return 1;
    }
    // A plain STATIC top-level window parents both edits. SW_SHOWNA shows it without activating
    // it.
    HWND top = CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(top, SW_SHOWNA);
    const std::wstring mega = MegaText();
    const std::wstring lines = ManyLines(100000);
    // The bare edit is destroyed before the text box is created, so the two never share the
    // window.
    const Figures bare = Bare(top, mega, lines);
    const Figures box = TextBox(lib, mega, lines);
    std::printf("text box against a bare multi-line edit (milliseconds)\n");
    std::printf("%-34s %10s %10s %7s\n", "", "bare", "text box", "ratio");
    auto row = [](const char* what, double a, double b) {
        // Prints the text box figure over the bare one, or 0 when the bare figure is not positive.
        std::printf("%-34s %10.3f %10.3f %7.2f\n", what, a, b, a > 0 ? b / a : 0.0);
    };
    row("set Text to 1 MB (once)", bare.setText, box.setText);
    row("key typed at the end of 1 MB", bare.key, box.key);
    row("scroll 100,000 lines, gutter on", bare.scroll, box.scroll);
    std::printf("%-34s %10s %10.3f\n", "gutter repaint alone", "", box.gutter);
    DestroyWindow(top);
    OleUninitialize();
    // A zero here means a step did not run, for example because the text box could not be created,
    // and the exit code is then 1. The gutter figure and the bare set and scroll figures are not
    // part of this check.
    if (bare.key <= 0 || box.key <= 0 || box.setText <= 0 || box.scroll <= 0) {
        std::printf("measured nothing\n");
        return 1;
    }
    return 0;
}
