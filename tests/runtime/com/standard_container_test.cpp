// The test control in the system's standard ActiveX container (ATL's host
// window), which creates it by ProgID from the registry.
#include <gtest/gtest.h>

#include "tests/runtime/control/testctl/testctl_client.h"

namespace {

using namespace testctl;

constexpr COLORREF kRed = RGB(255, 0, 0);

// The colour of one pixel of a window, read through a memory bitmap.
COLORREF WindowPixel(HWND hwnd, int x, int y) {
    HDC wdc = GetDC(hwnd);
    HDC mem = CreateCompatibleDC(wdc);
    HBITMAP bmp = CreateCompatibleBitmap(wdc, 1, 1);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, 1, 1, wdc, x, y, SRCCOPY);
    const COLORREF c = GetPixel(mem, 0, 0);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(hwnd, wdc);
    return c;
}

void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

// The same control in the system's standard container (ATL's host window),
// created there by its ProgID from the registry.
TEST(StandardContainer, AtlHostWindowActivatesAndPaintsTheControl) {
    RegistryLock lock;
    Server server;
    ASSERT_EQ(server.Export<HRESULT(WINAPI*)()>("DllRegisterServer")(), S_OK);
    HMODULE atl = LoadLibraryW(L"atl.dll");
    ASSERT_NE(atl, nullptr);
    auto init = reinterpret_cast<BOOL(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxWinInit")));
    auto getControl = reinterpret_cast<HRESULT(WINAPI*)(HWND, IUnknown**)>(
        reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxGetControl")));
    ASSERT_TRUE(init && getControl);
    ASSERT_TRUE(init());

    HWND top = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                               300, 200, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(top, SW_SHOWNA);
    HWND ax = CreateWindowExW(0, L"AtlAxWin", kProgId, WS_CHILD | WS_VISIBLE, 0, 0, 60, 40, top,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(ax, nullptr);
    {
        Ptr<IUnknown> unk;
        ASSERT_EQ(getControl(ax, unk.Put()), S_OK);
        Ptr<IOleInPlaceObject> ip = unk.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
        ASSERT_TRUE(ip);
        HWND child = nullptr;
        ASSERT_EQ(ip->GetWindow(&child), S_OK) << "activated in place";
        EXPECT_EQ(GetParent(child), ax);
        EXPECT_TRUE(IsWindowVisible(child));

        Ptr<IDispatch> d = unk.As<IDispatch>(IID_IDispatch);
        ASSERT_EQ(Put(d.get(), -501, Variant(static_cast<long>(RGB(255, 255, 255)))), S_OK);
        RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(WindowPixel(child, 5, 5), kRed);
        EXPECT_EQ(WindowPixel(child, 16, 6), RGB(255, 255, 255));
    }
    DestroyWindow(ax);
    DestroyWindow(top);
    Pump();
    server.Journal();
    CoFreeUnusedLibraries();
    EXPECT_EQ(server.Export<HRESULT(WINAPI*)()>("DllUnregisterServer")(), S_OK);
}

}  // namespace
