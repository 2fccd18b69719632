// nxPrivateScroll: a snapshot of a private vertical bar's settings, the
// value of the VScroll property of the list box and the text box. A plain
// record: each Let stores, each get returns. hDc, hwnd, Min, Max and Height
// have no Let on the interface; the library fills them with the C++ setters.
//
//   auto s = NxPrivateScroll::New();          // creation defaults
//   s->SetRange(bar->min(), bar->max());     // the library-only settings
//   ... s->Get(), then hand it out as _nxPrivateScroll*
#pragma once

#include "runtime/com/object.h"
#include "runtime/com/ptr.h"
#include "runtime/control/colour.h"
#include "tessavo/base/currency_variant.h"

#include "Tessavo_h.h"

namespace tessavo::scroll {

// Each get copies a field out and each Let copies one in, with no range or cross-field check. A
// Value outside Min to Max, or a Min above Max, is stored exactly as given.
class NxPrivateScroll final : public rt::com::Object<_nxPrivateScroll, &IID__nxPrivateScroll, &CLSID_nxPrivateScroll> {
public:
    // A new object with the creation defaults (null without memory).
    static rt::com::Ptr<NxPrivateScroll> New();

    // hDc and hwnd are read-only here and stay 0 until SetHandles fills them.
    STDMETHODIMP get_hDc(long* v) override { return Put(v, hDc_); }
    STDMETHODIMP get_hwnd(long* v) override { return Put(v, hwnd_); }
    STDMETHODIMP get_BackColor(OLE_COLOR* v) override { return Put(v, back_); }
    STDMETHODIMP put_BackColor(OLE_COLOR* v) override { return Take(v, back_); }
    STDMETHODIMP get_BorderColor(OLE_COLOR* v) override { return Put(v, border_); }
    STDMETHODIMP put_BorderColor(OLE_COLOR* v) override { return Take(v, border_); }
    STDMETHODIMP get_ArrowColor(OLE_COLOR* v) override { return Put(v, arrow_); }
    STDMETHODIMP put_ArrowColor(OLE_COLOR* v) override { return Take(v, arrow_); }
    STDMETHODIMP get_FrontColor(OLE_COLOR* v) override { return Put(v, front_); }
    STDMETHODIMP put_FrontColor(OLE_COLOR* v) override { return Take(v, front_); }
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override { return Put(v, enabled_); }
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override { return Take(v, enabled_); }
    STDMETHODIMP get_EnableWheel(VARIANT_BOOL* v) override { return Put(v, wheel_); }
    STDMETHODIMP put_EnableWheel(VARIANT_BOOL* v) override { return Take(v, wheel_); }
    // The thumb size as a byte, 25 in a new snapshot. Like every Let here, the Let receives its
    // value through a pointer.
    STDMETHODIMP get_ScrollHeight(unsigned char* v) override { return Put(v, percent_); }
    STDMETHODIMP put_ScrollHeight(unsigned char* v) override { return Take(v, percent_); }
    // Min and Max can only be read through the interface. SetRange is their only writer, and both
    // start at zero.
    STDMETHODIMP get_Min(CY* v) override { return Put(v, min_); }
    STDMETHODIMP get_Max(CY* v) override { return Put(v, max_); }
    STDMETHODIMP get_Value(CY* v) override { return Put(v, value_); }
    STDMETHODIMP put_Value(CY* v) override { return Take(v, value_); }
    STDMETHODIMP get_SmallChange(CY* v) override { return Put(v, small_); }
    STDMETHODIMP put_SmallChange(CY* v) override { return Take(v, small_); }
    STDMETHODIMP get_LargeChange(CY* v) override { return Put(v, large_); }
    STDMETHODIMP put_LargeChange(CY* v) override { return Take(v, large_); }
    STDMETHODIMP get_WheelChange(CY* v) override { return Put(v, wheelStep_); }
    STDMETHODIMP put_WheelChange(CY* v) override { return Take(v, wheelStep_); }
    STDMETHODIMP get_DownColor(OLE_COLOR* v) override { return Put(v, down_); }
    STDMETHODIMP put_DownColor(OLE_COLOR* v) override { return Take(v, down_); }
    STDMETHODIMP get_MouseHoverColor(OLE_COLOR* v) override { return Put(v, hover_); }
    STDMETHODIMP put_MouseHoverColor(OLE_COLOR* v) override { return Take(v, hover_); }
    STDMETHODIMP get_MouseInterval(long* v) override { return Put(v, interval_); }
    STDMETHODIMP put_MouseInterval(long* v) override { return Take(v, interval_); }
    STDMETHODIMP get_LargeChangeColor(OLE_COLOR* v) override { return Put(v, pageColour_); }
    STDMETHODIMP put_LargeChangeColor(OLE_COLOR* v) override { return Take(v, pageColour_); }
    STDMETHODIMP get_UnRefreshControl(VARIANT_BOOL* v) override { return Put(v, unRefresh_); }
    STDMETHODIMP put_UnRefreshControl(VARIANT_BOOL* v) override { return Take(v, unRefresh_); }
    // Width has a Let but Height does not; Height changes only through SetHeight.
    STDMETHODIMP get_Width(long* v) override { return Put(v, width_); }
    STDMETHODIMP put_Width(long* v) override { return Take(v, width_); }
    STDMETHODIMP get_Height(long* v) override { return Put(v, height_); }

    // The settings only the library sets.
    void SetHandles(long hDc, long hwnd) {
        hDc_ = hDc;
        hwnd_ = hwnd;
    }
    // Converts each bound to CY with ToCy. No order is enforced, so SetRange(5, 1) stores Min 5
    // and Max 1.
    void SetRange(Currency min, Currency max) {
        min_ = ToCy(min);
        max_ = ToCy(max);
    }
    // The bar's height as placed in its host, in twips; a new snapshot starts at 0.
    void SetHeight(long twips) { height_ = twips; }

private:
    // Every get goes through here. A null out-pointer gives E_POINTER and nothing is written.
    template <typename T>
    static HRESULT Put(T* out, const T& field) {
        if (!out) return E_POINTER;
        *out = field;
        return S_OK;
    }
    // Every Let goes through here. A null in-pointer gives E_POINTER and the field keeps its old
    // value.
    template <typename T>
    static HRESULT Take(T* in, T& field) {
        if (!in) return E_POINTER;
        field = *in;
        return S_OK;
    }
    // A whole number turned into CY by multiplying by Currency::kScale, so Cy(5) holds 5 whole
    // units. It is used only for the small constant defaults below.
    static CY Cy(std::int64_t whole) { return ToCy(Currency::FromUnits(whole * Currency::kScale)); }

    long hDc_ = 0, hwnd_ = 0;
    // Creation defaults. Changing any of them changes what a new snapshot holds, and so what
    // counts as a default setting.
    OLE_COLOR back_ = 0xFFFFFF, border_ = 0xFF8080, arrow_ = 0xFFFFFF, front_ = 0xF0D0BF;
    VARIANT_BOOL enabled_ = VARIANT_TRUE, wheel_ = VARIANT_TRUE;
    unsigned char percent_ = 25;
    // The range and Value start at zero. The steps start at 1 for SmallChange, 5 for LargeChange
    // and 3 for WheelChange.
    CY min_{}, max_{}, value_{}, small_ = Cy(1), large_ = Cy(5), wheelStep_ = Cy(3);
    OLE_COLOR down_ = 0xBE9E8D, hover_ = 0xFFFFFF;
    long interval_ = 50;
    OLE_COLOR pageColour_ = 0xBE9E8D;
    // True by default, the same default the private bar gives UnRefreshControl, so a new snapshot
    // means nothing is drawn.
    VARIANT_BOOL unRefresh_ = VARIANT_TRUE;
    // Width has no C++ setter, so it changes only through put_Width.
    long width_ = 0, height_ = 0;
};

}  // namespace tessavo::scroll
