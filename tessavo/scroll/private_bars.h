// nxVScrollPrivate and nxHScrollPrivate: the scroll bars the list box and
// the text box hold as constituents. Hosts of the library never see them:
// the server's class table lists them without a factory or registration
// (DllGetClassObject refuses them), and their dispatch interfaces come from
// the server's second, unregistered type library (ScrollPrivate.idl,
// resource TYPELIB 2).
//
// Using one in a control of this library (its own window exists):
//
//   #include "tessavo/scroll/private_bars.h"
//   rt::control::ChildControl vs_;   // member of the host control
//   vs_.Create(&rt::control::Create<tessavo::scroll::NxVScrollPrivate>, hWnd(),
//              {right - 17, 0, right, bottom},     // pixels in the host's window
//              [this](DISPID id, DISPPARAMS& args) { OnBarEvent(id, args); },
//              nullptr, ambient().UserMode());      // InitNew, or a bag of stored keys
//   // in the host's ReadProperties, in run mode only (pointer, wheel, hover):
//   //   vs_.object() -> LaunchKeyMouseEvents (DISPID kLaunchKeyMouseEvents)
//   vs_.Move({...});                                // place it again on a resize
//
// Settings go late bound through vs_.object() (the DISPIDs below), or in C++
// through BarOf<NxVScrollPrivate>(vs_). Batch them between UnRefreshControl True and False,
// then call Refresh once; nothing is drawn while UnRefreshControl is True,
// which is also its default:
//
//   auto* bar = tessavo::scroll::BarOf<tessavo::scroll::NxVScrollPrivate>(vs_);
//   bar->SetUnRefresh(true);
//   bar->SetMax(Currency::FromWhole(count).value()); bar->SetValue(Currency{});
//   bar->SetUnRefresh(false);
//   bar->Refresh();
//
// Events arrive at onEvent with the DISPIDs kChangeEvent (1, Value as
// VT_BYREF | VT_CY: the bar's own field, a write lands in Value), KeyDown 2,
// KeyPress 3, KeyUp 4, MouseHover 5, MouseLeave 6, MouseWheel 7, MouseDown 8,
// MouseUp 9, MouseDblClick 10, MouseMove 11 (Button, Shift, Control, x, y
// by reference) and kScrollEvent (12). Change comes before the store in a
// Value Let (old value), after the step for the bar's own steps (new value).
// BlockVS True suppresses the Change of the next Value Let (the vertical bar
// clears it there, the horizontal one never does); BlockValue True makes
// every Value Let of the vertical bar do nothing.
#pragma once

#include "runtime/control/ole_child.h"
#include "tessavo/scroll/scroll_bar.h"

#include "ScrollPrivate_h.h"
#include "ScrollPrivate_guards.h"

namespace tessavo::scroll {

// DISPIDs of the private bars' members (both bars).
enum : DISPID {
    kPrivWindowProc = 0x60030016, kLaunchKeyMouseEvents = 0x60030017, kPrivRefresh = 0x60030018,
    kPrivHDc = 0x68030015, kPrivHwnd = 0x68030014, kPrivBackColor = 0x68030013, kPrivBorderColor = 0x68030012,
    kPrivArrowColor = 0x68030011, kPrivFrontColor = 0x68030010, kPrivEnabled = 0x6803000F,
    kPrivEnableWheel = 0x6803000E, kPrivThumbPercent = 0x6803000D, kPrivMin = 0x6803000C, kPrivMax = 0x6803000B,
    kPrivValue = 0x6803000A, kPrivSmallChange = 0x68030009, kPrivLargeChange = 0x68030008,
    kPrivWheelChange = 0x68030007, kPrivDownColor = 0x68030006, kPrivMouseHoverColor = 0x68030005,
    kPrivMouseInterval = 0x68030004, kPrivLargeChangeColor = 0x68030003, kPrivUnRefreshControl = 0x68030002,
    kPrivBlockVS = 0x68030001, kPrivBlockValue = 0x68030000,
};

// The type information of a private bar's interface (TYPELIB 2 of this module).
HRESULT PrivateTypeInfo(REFGUID guid, ITypeInfo** info);

// IDispatch over the private type library, and the C++ face of a private bar.
template <typename Itf, const IID* Iid, const BarRules& R>
class PrivateBar : public ScrollBar<Itf, Iid, R> {
public:
    STDMETHODIMP LaunchKeyMouseEvents() override {
        return rt::com::Guard([&] {
            this->Launch();
            return S_OK;
        });
    }
    STDMETHODIMP put_BlockVS(VARIANT_BOOL* v) override {
        if (!v) return E_POINTER;
        this->SetBlockVS(*v != VARIANT_FALSE);
        return S_OK;
    }
    STDMETHODIMP put_BlockValue(VARIANT_BOOL* v) override {
        if (!v) return E_POINTER;
        this->SetBlockValue(*v != VARIANT_FALSE);
        return S_OK;
    }

    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
        if (!info) return E_POINTER;
        *info = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        return PrivateTypeInfo(*Iid, info);
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        rt::com::Ptr<ITypeInfo> info;
        const HRESULT hr = PrivateTypeInfo(*Iid, info.Put());
        if (FAILED(hr)) return hr;
        return rt::com::GetIDsOfNamesTypeInfo(info.get(), names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excep, UINT* argErr) override {
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        rt::com::Ptr<ITypeInfo> info;
        const HRESULT hr = PrivateTypeInfo(*Iid, info.Put());
        if (FAILED(hr)) return hr;
        return rt::com::InvokeTypeInfo(info.get(), static_cast<Itf*>(this), id, flags, params, result, excep,
                                       argErr);
    }

    // C++ settings for hosts in this library: the Lets' own effects.
    void SetUnRefresh(bool on) { this->unRefresh_ = on; }
    void SetValue(Currency v) { this->LetValue(v); }
    void SetMin(Currency v) { this->LetMin(v); }
    void SetMax(Currency v) { this->LetMax(v); }

protected:
    using ScrollBar<Itf, Iid, R>::ScrollBar;
};

class NxVScrollPrivate : public PrivateBar<_nxVScrollPrivate, &IID__nxVScrollPrivate, kPrivateV> {
public:
    static const rt::control::ControlClass kClass;
    NxVScrollPrivate() : PrivateBar(kClass) {}
    STDMETHODIMP get_ScrollHeight(unsigned char* v) override { return GetPercent(v); }
    STDMETHODIMP put_ScrollHeight(unsigned char* v) override { return SetPercent(v, PercentKey()); }

protected:
    const wchar_t* PercentKey() const override { return L"ScrollHeight"; }
};

class NxHScrollPrivate : public PrivateBar<_nxHScrollPrivate, &IID__nxHScrollPrivate, kPrivateH> {
public:
    static const rt::control::ControlClass kClass;
    NxHScrollPrivate() : PrivateBar(kClass) {}
    STDMETHODIMP get_ScrollWidth(unsigned char* v) override { return GetPercent(v); }
    STDMETHODIMP put_ScrollWidth(unsigned char* v) override { return SetPercent(v, PercentKey()); }

protected:
    const wchar_t* PercentKey() const override { return L"ScrollWidth"; }
};

// The private bar a ChildControl holds (null when it holds none or another class).
template <typename Bar>
Bar* BarOf(const rt::control::ChildControl& child) {
    IDispatch* d = child.object();
    if (!d) return nullptr;
    rt::com::Ptr<IUnknown> probe;
    if (FAILED(d->QueryInterface(*Bar::kClass.dispatch, probe.PutVoid()))) return nullptr;
    return static_cast<Bar*>(d);
}

}  // namespace tessavo::scroll
