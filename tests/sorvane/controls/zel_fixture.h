// A zelbutton in a minimal container for tests: created through the class
// table, loaded from stored properties (so it runs as in a host) or new,
// activated in place; its events logged, its members called, its face
// rendered into a 32-bit DIB.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/com/ptr.h"
#include "runtime/control/propbag.h"
#include "sorvane/controls/zelbutton/zelbutton.h"
#include "tests/runtime/control/testctl/test_container.h"

#include "Zelbutton_h.h"

namespace zeltest {

using rt::com::Ptr;
using rt::com::Variant;

// Logs every event of the control by name, with its arguments.
class EventLog final : public IDispatch {
public:
    // One string per event, in the order the control raised them. Mouse enter and mouse move
    // events give the bare name. Other events with arguments give the name followed by the
    // arguments in parentheses, comma separated, first to last, e.g. "KeyDown(13,0)".
    std::vector<std::wstring> entries;

    // Joins the entries with single spaces, with no leading space, e.g. {"Click", "KeyUp(13,0)"}
    // gives "Click KeyUp(13,0)"; an empty log gives an empty string.
    std::wstring Joined() const {
        std::wstring s;
        for (const auto& e : entries) s += (s.empty() ? L"" : L" ") + e;
        return s;
    }
    // Counts entries that equal the name or start with the name plus "(", so "KeyDown" counts
    // "KeyDown(13,0)" while "Key" counts neither it nor "KeyPress(97)". rfind with position 0 only
    // tests the prefix.
    int Count(const std::wstring& name) const {
        int n = 0;
        for (const auto& e : entries)
            if (e == name || e.rfind(name + L"(", 0) == 0) ++n;
        return n;
    }
    void Clear() { entries.clear(); }

    // Besides IUnknown and IDispatch, the control's event dispinterface is also answered, so a
    // query for it finds this sink.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID___zelbutton) {
            *ppv = static_cast<IDispatch*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constants and nothing is ever deleted: the log lives as a member of Button,
    // so its lifetime comes from that object, not from references. It must stay alive until
    // Unadvise runs.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // No type information is offered; the control reaches the sink only through Invoke with a
    // DISPID.
    STDMETHODIMP GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // The negative IDs are the standard OLE stock event DISPIDs; 1 and 2 are the control's own
    // enter and leave events. An ID not in the map is logged as "?" followed by the number, e.g. 7
    // gives "?7".
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) override {
        static const std::map<DISPID, const wchar_t*> names{
            {-600, L"Click"}, {-601, L"DblClick"}, {1, L"MouseEnter"}, {2, L"MouseLeave"}, {-606, L"MouseMove"},
            {-607, L"MouseUp"}, {-605, L"MouseDown"}, {-602, L"KeyDown"}, {-604, L"KeyUp"}, {-603, L"KeyPress"}};
        auto it = names.find(id);
        std::wstring e = it == names.end() ? L"?" + std::to_wstring(id) : it->second;
        // Enter and move events are logged without their arguments, so a test matches them by name
        // alone.
        if (id == 1 || id == -606) {
            entries.push_back(e);  // moves: name only
            return S_OK;
        }
        if (p && p->cArgs) {
            e += L"(";
            // DISPPARAMS keeps arguments in reverse order, so walking i from cArgs - 1 down to 0
            // writes them first to last. A comma follows each one except the last, at i == 0.
            for (UINT i = p->cArgs; i-- > 0;) {
                VARIANT v;
                VariantInit(&v);
                // VariantCopyInd follows by-reference arguments, so a byref key code is printed as
                // its value; the local copy v is cleared once value has been built from it.
                VariantCopyInd(&v, &p->rgvarg[i]);
                Variant value(v);
                VariantClear(&v);
                e += value.ToString() + (i ? L"," : L"");
            }
            e += L")";
        }
        entries.push_back(e);
        return S_OK;
    }
};

// A 32-bit top-down DIB the control's face is drawn into.
class Face {
public:
    // A negative height makes the DIB top-down, so row 0 of bits_ is the top of the face. The DIB
    // is selected into a memory DC before IViewObject::Draw paints the content aspect into a w by
    // h rectangle. If the control has no IViewObject, nothing is drawn. GdiFlush completes batched
    // GDI calls before At or Save read bits_.
    Face(IUnknown* control, int w, int h) : w_(w), h_(h) {
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
        dc_ = CreateCompatibleDC(nullptr);
        dib_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits_, nullptr, 0);
        old_ = SelectObject(dc_, dib_);
        Ptr<IViewObject> view = Ptr<IUnknown>(control).As<IViewObject>(IID_IViewObject);
        RECTL bounds{0, 0, w, h};
        if (view) view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc_, &bounds, nullptr, nullptr, 0);
        GdiFlush();
    }
    // The original bitmap goes back into the DC before the DIB is deleted, since a bitmap still
    // selected into a DC should not be deleted.
    ~Face() {
        SelectObject(dc_, old_);
        DeleteObject(dib_);
        DeleteDC(dc_);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    // The pixel as a COLORREF (0x00BBGGRR).
    COLORREF At(int x, int y) const {
        // Each DWORD is 0x00RRGGBB (bytes B, G, R, unused in memory), so red and blue are swapped
        // into a COLORREF: 0x00102030 becomes RGB(0x10, 0x20, 0x30). x must lie in [0, w) and y in
        // [0, h); there is no check.
        const DWORD p = static_cast<const DWORD*>(bits_)[y * w_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Writes the face as a BMP file (for looking at it).
    void Save(const std::wstring& path) const {
        // The file is a 14-byte file header, a 40-byte info header and the raw rows, so the pixels
        // start at byte 54. The negative height is kept, so viewers read it top-down. Rows of
        // 32-bit pixels need no padding: for 75x25 the data is 7500 bytes and bfSize is 7554.
        BITMAPFILEHEADER fh{};
        BITMAPINFOHEADER ih{sizeof ih, w_, -h_, 1, 32, BI_RGB};
        const DWORD bytes = static_cast<DWORD>(w_ * h_ * 4);
        fh.bfType = 0x4D42;
        fh.bfOffBits = sizeof fh + sizeof ih;
        fh.bfSize = fh.bfOffBits + bytes;
        HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        // If the file can't be opened, the call returns silently; later write results are not
        // checked either.
        if (f == INVALID_HANDLE_VALUE) return;
        DWORD n = 0;
        WriteFile(f, &fh, sizeof fh, &n, nullptr);
        WriteFile(f, &ih, sizeof ih, &n, nullptr);
        WriteFile(f, bits_, bytes, &n, nullptr);
        CloseHandle(f);
    }

private:
    int w_, h_;
    HDC dc_;
    HBITMAP dib_;
    HGDIOBJ old_;
    void* bits_;
};

// Formats a COLORREF as "(r,g,b)", e.g. RGB(1, 2, 3) gives "(1,2,3)", for readable comparisons in
// assertions.
inline std::wstring Rgb(COLORREF c) {
    return L"(" + std::to_wstring(GetRValue(c)) + L"," + std::to_wstring(GetGValue(c)) + L"," +
           std::to_wstring(GetBValue(c)) + L")";
}

// One stored property for Make().
using Stored = std::vector<std::pair<std::wstring, Variant>>;

// One zelbutton in a container window.
class Button {
public:
    // Stored properties: loaded as by a running host (with its run-time
    // set-up); null: a new instance.
    explicit Button(const Stored* stored, RECT pos = {10, 10, 85, 35}) {
        // The container window is placed at a fixed screen spot above other windows, without
        // taking activation.
        SetWindowPos(box_.window(), HWND_TOPMOST, 500, 300, 400, 300, SWP_NOACTIVATE);
        // If creation fails, unknown_ stays null and the constructor returns here. zel_ and point_
        // then stay null, and activated stays E_FAIL.
        sorvane::CreateZelbutton(IID_IUnknown, unknown_.PutVoid());
        if (!unknown_) return;
        zel_ = unknown_.As<_zelbutton>(IID__zelbutton);
        // Stored properties are sited with false and then loaded through IPersistPropertyBag from
        // a memory bag filled in Stored order. A new instance is sited with true and not loaded.
        if (stored) {
            box_.Site(unknown_.get(), false);
            rt::control::MemoryPropertyBag* bag = rt::control::MemoryPropertyBag::Create();
            for (const auto& [key, value] : *stored) bag->Append(key, *value.get());
            Ptr<IPersistPropertyBag> ppb = unknown_.As<IPersistPropertyBag>(IID_IPersistPropertyBag);
            ppb->Load(bag, nullptr);
            // The bag is released here, once Load has returned.
            bag->Release();
        } else {
            box_.Site(unknown_.get(), true);
        }
        // The EventLog is advised as the sink and cookie_ is kept for Unadvise. If there is no
        // connection point, point_ stays null and nothing is logged.
        Ptr<IConnectionPointContainer> cpc = unknown_.As<IConnectionPointContainer>(IID_IConnectionPointContainer);
        if (cpc && SUCCEEDED(cpc->FindConnectionPoint(DIID___zelbutton, point_.Put())))
            point_->Advise(&log, &cookie_);
        // Activation comes after the sink is advised, so events raised while activating are
        // already logged.
        activated = box_.Activate(pos);
    }
    ~Button() {
        // Unadvise runs before the container closes, while the log member is still alive.
        if (point_) point_->Unadvise(cookie_);
        box_.Close();
    }
    Button(const Button&) = delete;
    Button& operator=(const Button&) = delete;

    _zelbutton* operator->() const { return zel_.get(); }
    IUnknown* unknown() const { return unknown_.get(); }
    testctl::Container& box() { return box_; }
    // Reads the control's hWnd property as a long and widens it to a handle; it is 0 if the getter
    // fails. Calling it needs a non-null zel_.
    HWND hwnd() const {
        long h = 0;
        zel_->get_hWnd(&h);
        return reinterpret_cast<HWND>(static_cast<LONG_PTR>(h));
    }
    RECT Client() const {
        RECT r{};
        GetClientRect(hwnd(), &r);
        return r;
    }
    // The client rect starts at (0, 0), so right and bottom are the width and height of the face
    // to draw.
    std::unique_ptr<Face> Draw() const {
        const RECT r = Client();
        return std::make_unique<Face>(unknown_.get(), r.right, r.bottom);
    }

    // Input through real window messages.
    void Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { SendMessageW(hwnd(), msg, wp, lp); }
    // MAKELPARAM puts x in the low word and y in the high word, both in client coordinates. Down
    // sets MK_LBUTTON in wParam; Up sends 0 because the button is released.
    void Move(int x, int y) const { Send(WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
    void Down(int x, int y) const { Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    void Up(int x, int y) const { Send(WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    // lParam carries a repeat count of 1. For key up, 0xC0000001 also sets bit 30 (the key was
    // down) and bit 31 (the key is being released).
    void Key(UINT vk, bool up = false) const { Send(up ? WM_KEYUP : WM_KEYDOWN, vk, up ? 0xC0000001 : 1); }
    void Focus() const { Send(WM_SETFOCUS); }
    void Blur() const { Send(WM_KILLFOCUS); }
    // WM_ACTIVATE goes to the container window, not to the control's own window.
    void Activate(bool on) const { SendMessageW(box_.window(), WM_ACTIVATE, on ? WA_ACTIVE : WA_INACTIVE, 0); }
    void Leave() const { Send(WM_MOUSELEAVE); }

    // A null BSTR from the getter gives an empty string; the BSTR is freed after it is copied.
    std::wstring Caption() const {
        BSTR b = nullptr;
        zel_->get_Caption(&b);
        std::wstring s = b ? b : L"";
        SysFreeString(b);
        return s;
    }
    // Any non-zero VARIANT_BOOL counts as true, not only VARIANT_TRUE.
    bool Value() const {
        VARIANT_BOOL v = VARIANT_FALSE;
        zel_->get_Value(&v);
        return v != VARIANT_FALSE;
    }
    // Calls whichever long-valued getter of _zelbutton is passed as a member pointer. The result
    // stays -1 if the getter doesn't write it.
    long Long(HRESULT (STDMETHODCALLTYPE _zelbutton::*get)(long*)) const {
        long v = -1;
        (zel_.get()->*get)(&v);
        return v;
    }

    EventLog log;
    // The HRESULT from activating the control in the container, or E_FAIL when construction
    // stopped early.
    HRESULT activated = E_FAIL;

private:
    testctl::Container box_;
    Ptr<IUnknown> unknown_;
    Ptr<_zelbutton> zel_;
    Ptr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

}  // namespace zeltest
