// The picture list combo with 10,000 items: opening its drop-down to the
// first painted frame and scrolling one page (ten steps of the list's scroll
// bar, each a repaint), against a bare owner-drawn combo box of the same
// items in the same run (its list dropped and paged by ten rows).
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/com/ptr.h"

namespace {

// Gives seconds from an arbitrary start as a double, so the difference of two calls is the elapsed
// time.
double Now() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// Each timed loop runs kRuns + 1 times and drops run 0, so kRuns = 9 leaves nine samples.
constexpr int kItems = 10000, kWidth = 260, kRuns = 9, kPageSteps = 10;
constexpr CLSID kImageCom{0xC322C5A5, 0xD2FA, 0x46B6, {0x90, 0xF6, 0xD1, 0x5A, 0xE5, 0xDF, 0xD1, 0x13}};
constexpr CLSID kScrollBar{0xDFC792F5, 0xD3AC, 0x4CA4, {0x8B, 0xE0, 0x6B, 0x9C, 0x03, 0xA6, 0x7C, 0x23}};

// Looks the name up with GetIDsOfNames, then passes args reversed because DISPPARAMS lists
// arguments last to first, so {a, b} reaches the control as AddItem(a, b). An unknown name gives
// DISP_E_UNKNOWNNAME without calling Invoke. The VARIANTs are not cleared here, so the caller
// frees what they hold.
HRESULT Invoke(IDispatch* d, const wchar_t* name, WORD flags, std::vector<VARIANT> args, VARIANT* result = nullptr) {
    LPOLESTR n = const_cast<LPOLESTR>(name);
    DISPID id = 0;
    if (FAILED(d->GetIDsOfNames(IID_NULL, &n, 1, 0, &id))) return DISP_E_UNKNOWNNAME;
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS dp{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return d->Invoke(id, IID_NULL, 0, flags, &dp, result, nullptr, nullptr);
}

// Drains every queued message without waiting.
void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

// The visible window of a class whose name holds `part`, on this thread.
HWND FindShown(const wchar_t* part) {
    // EnumThreadWindows walks this thread's top-level windows. The callback returns FALSE at the
    // first visible match to stop the walk, and found stays null if nothing matches. Class names
    // are read into 80 characters.
    struct Search {
        const wchar_t* part;
        HWND found;
    } s{part, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            wchar_t cls[80] = {};
            GetClassNameW(w, cls, 80);
            if (IsWindowVisible(w) && wcsstr(cls, s->part)) {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// Paints a window and its children now.
void PaintNow(HWND w) { RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); }

// The bare owner-drawn combo box: each item an icon square and its text.
LRESULT CALLBACK BareProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // With CBS_OWNERDRAWFIXED the combo asks for one height, so every row is 24 pixels.
    if (msg == WM_MEASUREITEM) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 24;
        return TRUE;
    }
    if (msg == WM_DRAWITEM) {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        // itemID is -1 when there is no item to draw.
        if (d->itemID == static_cast<UINT>(-1)) return TRUE;
        const bool sel = d->itemState & ODS_SELECTED;
        HBRUSH back = CreateSolidBrush(sel ? RGB(0, 171, 226) : RGB(255, 255, 255));
        FillRect(d->hDC, &d->rcItem, back);
        DeleteObject(back);
        // A 20-by-20 square sits 4 pixels in from the left, and the text starts at 30, clear of
        // it.
        RECT icon{d->rcItem.left + 4, d->rcItem.top + 2, d->rcItem.left + 24, d->rcItem.top + 22};
        HBRUSH blue = CreateSolidBrush(RGB(55, 112, 184));
        FillRect(d->hDC, &icon, blue);
        DeleteObject(blue);
        wchar_t text[64] = {};
        // CB_GETLBTEXT works because the combo has CBS_HASSTRINGS; the longest text, "Item 10000",
        // fits the 64-character buffer.
        SendMessageW(d->hwndItem, CB_GETLBTEXT, d->itemID, reinterpret_cast<LPARAM>(text));
        SetBkMode(d->hDC, TRANSPARENT);
        RECT t = d->rcItem;
        t.left += 30;
        DrawTextW(d->hDC, text, -1, &t, DT_SINGLELINE | DT_VCENTER);
        return TRUE;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

int wmain() {
    OleInitialize(nullptr);
    // The control's classes come straight from the library's DllGetClassObject and are registered
    // for this process with CoRegisterClassObject, so creating them by CLSID below needs no
    // registry entry.
    HMODULE lib = LoadLibraryW(L"Kaldrien.ocx");
    auto getClass = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
        reinterpret_cast<void*>(lib ? GetProcAddress(lib, "DllGetClassObject") : nullptr));
    IClassFactory* factory = nullptr;
    DWORD cookie = 0;
    if (!getClass || FAILED(getClass(kImageCom, IID_IClassFactory, reinterpret_cast<void**>(&factory))) ||
        FAILED(CoRegisterClassObject(kImageCom, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie))) {
        std::fprintf(stderr, "cannot load Kaldrien.ocx's ImageCom\n");
        return 1;
    }
    // The registration holds its own reference, so this one is released; the variable is then
    // reused for the scroll bar's factory.
    factory->Release();
    DWORD barCookie = 0;
    if (FAILED(getClass(kScrollBar, IID_IClassFactory, reinterpret_cast<void**>(&factory))) ||
        FAILED(CoRegisterClassObject(kScrollBar, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &barCookie))) {
        std::fprintf(stderr, "cannot load Kaldrien.ocx's VH_Scroll\n");
        return 1;
    }
    factory->Release();
    // AtlAxWinInit registers the AtlAxWin window class, and AtlAxGetControl returns the control
    // hosted in such a window.
    HMODULE atl = LoadLibraryW(L"atl.dll");
    auto init = reinterpret_cast<BOOL(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxWinInit")));
    auto getControl = reinterpret_cast<HRESULT(WINAPI*)(HWND, IUnknown**)>(
        reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxGetControl")));
    if (!init || !getControl || !init()) {
        std::fprintf(stderr, "no ATL host window\n");
        return 1;
    }
    HWND top = CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 120, nullptr,
                               nullptr, nullptr, nullptr);
    // An AtlAxWin window creates the control named by its window text, here kImageCom's CLSID
    // written out. It is 26 pixels high and kWidth wide, the same width as the bare combo.
    HWND ax = CreateWindowExW(0, L"AtlAxWin", L"{C322C5A5-D2FA-46B6-90F6-D15AE5DFD113}", WS_CHILD | WS_VISIBLE, 10,
                              10, kWidth, 26, top, nullptr, nullptr, nullptr);
    rt::com::Ptr<IUnknown> unk;
    if (!ax || FAILED(getControl(ax, unk.Put()))) {
        std::fprintf(stderr, "the control was not created\n");
        return 1;
    }
    rt::com::Ptr<IDispatch> d = unk.As<IDispatch>(IID_IDispatch);
    HWND control = nullptr;
    unk.As<IOleInPlaceObject>(IID_IOleInPlaceObject)->GetWindow(&control);

    // InitGdi receives token by reference through VT_BYREF. The same VARIANT goes back to
    // UnloadGDIPlus at the end, so token must stay alive until then.
    long token = 0;
    VARIANT tv;
    tv.vt = VT_I4 | VT_BYREF;
    tv.plVal = &token;
    VARIANT ok;
    VariantInit(&ok);
    Invoke(d.get(), L"InitGdi", DISPATCH_METHOD, {tv}, &ok);
    for (int i = 1; i <= kItems; ++i) {
        VARIANT a, b;
        a.vt = b.vt = VT_BSTR;
        // Each item is two texts, "Item i" and "second i"; VariantClear frees both strings after
        // the call.
        a.bstrVal = SysAllocString((L"Item " + std::to_wstring(i)).c_str());
        b.bstrVal = SysAllocString((L"second " + std::to_wstring(i)).c_str());
        Invoke(d.get(), L"AddItem", DISPATCH_METHOD, {a, b});
        VariantClear(&a);
        VariantClear(&b);
    }
    VARIANT count;
    VariantInit(&count);
    Invoke(d.get(), L"ListCount", DISPATCH_PROPERTYGET, {}, &count);
    // With fewer items than kItems no timing below would compare like with like, so the run stops.
    if (count.lVal != kItems) {
        std::fprintf(stderr, "the list holds %ld items, not %d: nothing measured\n", count.lVal, kItems);
        return 1;
    }
    RECT cr{};
    GetClientRect(control, &cr);
    // The child 5 pixels in from the right edge and 5 down is used as the drop button. press sends
    // it a click directly, not through the input queue, and each press toggles the drop-down.
    HWND button = ChildWindowFromPoint(control, POINT{cr.right - 5, 5});
    auto press = [&] {
        SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    };

    // ImageCom: open to the first painted frame (closing not timed).
    HWND panel = nullptr;
    std::vector<double> opens;
    // Only the first painted frame is timed: press, find the visible panel, paint it at once.
    // panel keeps the last run's result, and that result is what the check after the loop tests.
    for (int r = 0; r <= kRuns; ++r) {
        const double t0 = Now();
        press();
        panel = FindShown(L"KaldrienPictureListPanel");
        if (panel) PaintNow(panel);
        const double t = Now() - t0;
        if (r) opens.push_back(t);
        // The second press closes the list, and Pump clears what closing posted, both outside the
        // timed part.
        press();
        Pump();
    }
    if (!panel) {
        std::fprintf(stderr, "the panel never opened: nothing measured\n");
        return 1;
    }
    // One page: ten track clicks below the thumb of the list's scroll bar.
    press();
    // The panel is looked up anew after reopening rather than reusing the earlier handle.
    panel = FindShown(L"KaldrienPictureListPanel");
    RECT pr{};
    GetClientRect(panel, &pr);
    // The bar is taken 9 pixels from the right and 30 from the bottom, the list at 5,5.
    // ChildWindowFromPointEx returns the panel itself when no visible child is there, hence the
    // comparisons.
    HWND bar = ChildWindowFromPointEx(panel, POINT{pr.right - 9, pr.bottom - 30}, CWP_SKIPINVISIBLE);
    HWND list = ChildWindowFromPointEx(panel, POINT{5, 5}, CWP_SKIPINVISIBLE);
    if (!bar || bar == panel || !list || list == panel) {
        std::fprintf(stderr, "no scroll bar or list in the panel: nothing measured\n");
        return 1;
    }
    RECT br{};
    GetClientRect(bar, &br);
    std::vector<double> steps, pages;
    // Ten pages of ten steps each; with run 0 dropped, this leaves 90 step times and nine page
    // times. A page's time also includes the inner Now calls.
    for (int r = 0; r <= kRuns; ++r) {
        const double p0 = Now();
        for (int s = 0; s < kPageSteps; ++s) {
            const double t0 = Now();
            // Clicks the track 8 pixels in and 20 above the bar's bottom, then repaints the list
            // so each step includes its drawing.
            SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, br.bottom - 20));
            SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(8, br.bottom - 20));
            PaintNow(list);
            if (r) steps.push_back(Now() - t0);
        }
        if (r) pages.push_back(Now() - p0);
    }
    // The list's repaint alone (Selected at this scroll position, shown at once).
    std::vector<double> repaints;
    // Makes kRuns * 3 + 1 = 28 calls and keeps 27.
    for (int r = 0; r <= kRuns * 3; ++r) {
        VARIANT id, result;
        id.vt = VT_I4;
        id.lVal = 0;
        VariantInit(&result);
        const double t0 = Now();
        // The return value is ignored; only the call's duration counts.
        Invoke(d.get(), L"Selected", DISPATCH_METHOD, {id}, &result);
        if (r) repaints.push_back(Now() - t0);
        VariantClear(&result);
    }
    press();
    Pump();

    // The scroll bar's own part of a step: a bar of the same size and range
    // alone, clicked on its track the same way.
    RECT panelRect{};
    GetClientRect(panel, &panelRect);
    // Creates a lone scroll bar the size of the panel's bar (a client rect starts at 0,0, so br's
    // right and bottom are its size), placed at x = 300 in the top window.
    HWND barHost = CreateWindowExW(0, L"AtlAxWin", L"{DFC792F5-D3AC-4CA4-8BE0-6B9C03A67C23}", WS_CHILD | WS_VISIBLE,
                                   300, 0, br.right, br.bottom, top, nullptr, nullptr, nullptr);
    rt::com::Ptr<IUnknown> barUnk;
    std::vector<double> barSteps;
    if (barHost && SUCCEEDED(getControl(barHost, barUnk.Put()))) {
        rt::com::Ptr<IDispatch> bd = barUnk.As<IDispatch>(IID_IDispatch);
        VARIANT v;
        v.vt = VT_I4;
        v.lVal = 1;
        Invoke(bd.get(), L"Orientation", DISPATCH_PROPERTYPUT, {v});
        // Max becomes kItems - 8 = 9992.
        v.lVal = kItems - 8;
        Invoke(bd.get(), L"Max", DISPATCH_PROPERTYPUT, {v});
        HWND alone = nullptr;
        barUnk.As<IOleInPlaceObject>(IID_IOleInPlaceObject)->GetWindow(&alone);
        // Makes kRuns * kPageSteps + 1 = 91 clicks and keeps 90, as many as the step samples.
        // Unlike a step, nothing is repainted here.
        for (int r = 0; r <= kRuns * kPageSteps; ++r) {
            const double t0 = Now();
            SendMessageW(alone, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, br.bottom - 20));
            SendMessageW(alone, WM_LBUTTONUP, 0, MAKELPARAM(8, br.bottom - 20));
            if (r) barSteps.push_back(Now() - t0);
        }
    }

    // The bare owner-drawn combo box.
    WNDCLASSW wc{};
    // The host answers the WM_MEASUREITEM and WM_DRAWITEM the combo sends its parent.
    wc.lpfnWndProc = BareProc;
    wc.lpszClassName = L"BareComboHost";
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, L"BareComboHost", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 200, 400, 400,
                                nullptr, nullptr, nullptr, nullptr);
    // For a CBS_DROPDOWNLIST combo the 260-pixel height includes the dropped list.
    HWND combo = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST |
                                 CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 10, 10, kWidth, 260, host, nullptr, nullptr,
                                 nullptr);
    // The temporary text lives until the end of the statement, and with CBS_HASSTRINGS the combo
    // keeps its own copy.
    for (int i = 1; i <= kItems; ++i)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>((L"Item " + std::to_wstring(i)).c_str()));
    // cbSize must be set first; hwndList is the list box shown when the combo is dropped.
    COMBOBOXINFO info{sizeof info};
    GetComboBoxInfo(combo, &info);
    std::vector<double> bareOpens, barePages;
    for (int r = 0; r <= kRuns; ++r) {
        const double t0 = Now();
        SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
        PaintNow(info.hwndList);
        const double t = Now() - t0;
        if (r) bareOpens.push_back(t);
        const double p0 = Now();
        // Pages by moving the top row down kPageSteps = 10 rows in one call, then repainting.
        const LRESULT topIndex = SendMessageW(info.hwndList, LB_GETTOPINDEX, 0, 0);
        SendMessageW(info.hwndList, LB_SETTOPINDEX, topIndex + kPageSteps, 0);
        PaintNow(info.hwndList);
        if (r) barePages.push_back(Now() - p0);
        SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
        Pump();
    }

    // Sorts a copy, takes element size/2 and converts it to milliseconds; nine samples give the
    // fifth smallest.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2] * 1000;
    };
    // A ratio above 1 means the picture list took longer than the bare combo.
    const double open = median(opens), bareOpen = median(bareOpens);
    const double page = median(pages), barePage = median(barePages), step = median(steps);
    std::printf("ImageCom, %d items\n", kItems);
    std::printf("  open to first painted frame: %.3f ms (bare owner-drawn combo %.3f ms, %.2fx)\n", open, bareOpen,
                open / bareOpen);
    std::printf("  one page (%d scroll steps): %.3f ms (bare %.3f ms, %.2fx)\n", kPageSteps, page, barePage,
                page / barePage);
    std::printf("  one scroll step (the bar's track click, its repaint and the list's): %.3f ms\n", step);
    if (!barSteps.empty()) {
        const double barStep = median(barSteps);
        // The list's share is estimated as the step median less the lone bar's click median.
        std::printf("  of which the scroll bar's own click: %.3f ms; the list's scroll repaint: %.3f ms\n", barStep,
                    step - barStep);
    }
    std::printf("  the list painted whole (Selected): %.3f ms\n", median(repaints));
    // Passes back the same by-reference token that InitGdi filled.
    Invoke(d.get(), L"UnloadGDIPlus", DISPATCH_METHOD, {tv});
    DestroyWindow(host);
    DestroyWindow(top);
    CoRevokeClassObject(cookie);
    CoRevokeClassObject(barCookie);
    return 0;
}
