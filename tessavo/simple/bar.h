// nxBar: a horizontal progress bar that also serves as a slider. The fill
// grows from the left as a colour ramp or a stretched picture over a
// vertical background ramp or picture, with an optional label. The drawing
// surface `pct` is a child window inside a one-pixel frame in BorderColor;
// the background is composed off screen first. Pointer events come from
// the frame strip; over `pct` a move with InteractiveButton held drags.
#pragma once

#include <type_traits>

#include "runtime/com/ptr.h"
#include "runtime/control/constituent.h"
#include "runtime/control/ole_font.h"
#include "runtime/control/properties.h"
#include "tessavo/base/scaffold.h"

#include "Tessavo_h.h"

namespace tessavo {

// The bar's COM face. Each accessor below takes a pointer, reads or writes one field (or the
// surface for BorderColor), and setters report the property through PropertyChanged. Store and
// StoreColour also repaint, while StoreOnly does not. Drawing, layout and pointer handling live in
// bar.cpp behind the private helpers.
class NxBar : public Scaffold<_nxBar, &IID__nxBar> {
public:
    static const rt::control::ControlClass kClass;
    NxBar();

    // Window procedure calls are passed on to PublicWindowProc.
    STDMETHODIMP WindowProc(long hwnd, long msg, long wParam, long lParam, long* result) override {
        return PublicWindowProc(hwnd, msg, wParam, lParam, result);
    }
    STDMETHODIMP get_Alignment(Text_Alignment* v) override { return Out(v, alignment_); }
    STDMETHODIMP put_Alignment(Text_Alignment* v) override { return Store(v, alignment_, L"Alignment"); }
    STDMETHODIMP get_ForeColor(OLE_COLOR* v) override { return Out(v, fore_); }
    STDMETHODIMP put_ForeColor(OLE_COLOR* v) override { return StoreColour(v, fore_, L"ForeColor"); }
    STDMETHODIMP get_Value(double* v) override { return Out(v, value_); }
    STDMETHODIMP put_Value(double* v) override;
    STDMETHODIMP get_InteractiveButton(Button_Type* v) override { return Out(v, button_); }
    // InteractiveButton, InteractiveControl and UnRefreshControl are not read by PaintBar, so
    // storing them needs no repaint.
    STDMETHODIMP put_InteractiveButton(Button_Type* v) override { return StoreOnly(v, button_, L"InteractiveButton"); }
    STDMETHODIMP get_InteractiveControl(VARIANT_BOOL* v) override { return OutBool(v, interactive_); }
    STDMETHODIMP put_InteractiveControl(VARIANT_BOOL* v) override {
        return StoreOnly(v, interactive_, L"InteractiveControl");
    }
    STDMETHODIMP get_DisplayLabel(Label_Mode* v) override { return Out(v, label_); }
    STDMETHODIMP put_DisplayLabel(Label_Mode* v) override { return Store(v, label_, L"DisplayLabel"); }
    STDMETHODIMP get_Font(Font** v) override { return font_.Get(v); }
    STDMETHODIMP putref_Font(Font** v) override;
    STDMETHODIMP get_DisplayBorder(VARIANT_BOOL* v) override;
    STDMETHODIMP put_DisplayBorder(VARIANT_BOOL* v) override;
    STDMETHODIMP get_BackPicture(Picture** v) override { return GetPicture(back_, v); }
    STDMETHODIMP putref_BackPicture(Picture** v) override;
    STDMETHODIMP get_FrontPicture(Picture** v) override { return GetPicture(front_, v); }
    STDMETHODIMP putref_FrontPicture(Picture** v) override;
    STDMETHODIMP get_LeftColor(OLE_COLOR* v) override { return Out(v, left_); }
    STDMETHODIMP put_LeftColor(OLE_COLOR* v) override { return StoreColour(v, left_, L"LeftColor"); }
    STDMETHODIMP get_BorderStyle(Border* v) override { return Out(v, borderStyle_); }
    STDMETHODIMP put_BorderStyle(Border* v) override;
    STDMETHODIMP get_Decimals(long* v) override { return Out(v, decimals_); }
    STDMETHODIMP put_Decimals(long* v) override;
    STDMETHODIMP get_RightColor(OLE_COLOR* v) override { return Out(v, right_); }
    STDMETHODIMP put_RightColor(OLE_COLOR* v) override { return StoreColour(v, right_, L"RightColor"); }
    STDMETHODIMP get_BackColorTop(OLE_COLOR* v) override { return Out(v, top_); }
    STDMETHODIMP put_BackColorTop(OLE_COLOR* v) override { return StoreColour(v, top_, L"BackColorTop"); }
    STDMETHODIMP get_BackColorBottom(OLE_COLOR* v) override { return Out(v, bottom_); }
    STDMETHODIMP put_BackColorBottom(OLE_COLOR* v) override { return StoreColour(v, bottom_, L"BackColorBottom"); }
    STDMETHODIMP get_OffSetX(long* v) override { return Out(v, offX_); }
    STDMETHODIMP put_OffSetX(long* v) override { return Store(v, offX_, L"OffSetX"); }
    STDMETHODIMP get_OffSetY(long* v) override { return Out(v, offY_); }
    STDMETHODIMP put_OffSetY(long* v) override { return Store(v, offY_, L"OffSetY"); }
    STDMETHODIMP get_Min(double* v) override { return Out(v, min_); }
    STDMETHODIMP put_Min(double* v) override { return StoreOnly(v, min_, L"Min"); }   // not checked
    STDMETHODIMP get_Max(double* v) override { return Out(v, max_); }
    STDMETHODIMP put_Max(double* v) override;
    // BorderColor is the control surface's back colour, which WriteProperties also reads.
    STDMETHODIMP get_BorderColor(OLE_COLOR* v) override { return Out(v, surface().backColour()); }
    STDMETHODIMP put_BorderColor(OLE_COLOR* v) override;
    STDMETHODIMP get_GradientMode(Mode_Degrade* v) override { return Out(v, gradient_); }
    STDMETHODIMP put_GradientMode(Mode_Degrade* v) override { return Store(v, gradient_, L"GradientMode"); }
    // The control's own window, not pct_; DrawingWindow gives that one.
    STDMETHODIMP get_hwnd(long* v) override { return Out(v, HandleValue(hWnd())); }
    STDMETHODIMP get_UnRefreshControl(VARIANT_BOOL* v) override { return OutBool(v, unRefresh_); }
    STDMETHODIMP put_UnRefreshControl(VARIANT_BOOL* v) override {
        return StoreOnly(v, unRefresh_, L"UnRefreshControl");
    }

    // The drawing surface (for tests and hosts that read its pixels).
    HWND DrawingWindow() const { return pct_.hwnd(); }

protected:
    void InitProperties() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    void Resize() override;
    void Draw() override { PaintBar(); }
    // The ids 3, 2 and 4 are the first three entries of kEvents in bar.cpp.
    void OnKeyDown(std::int16_t& code, int shift) override { RaiseKey(*this, 3, code, shift); }
    void OnKeyPress(std::int16_t& ascii) override { RaiseKeyPress(*this, 2, ascii); }
    void OnKeyUp(std::int16_t& code, int shift) override { RaiseKey(*this, 4, code, shift); }
    // Losing focus changes nothing in the bar.
    void OnLostFocus() override {}

private:
    using Picture = rt::control::StoredPicture;
    // A Let that stores only, and one that stores and repaints.
    template <typename T, typename V>
    HRESULT StoreOnly(V* v, T& field, const wchar_t* name) {
        // StoreOnly turns any VARIANT_BOOL other than VARIANT_FALSE into true. Other types are
        // cast with no range check, so an enum property stores whatever number arrives.
        if (!v) return E_POINTER;
        if constexpr (std::is_same_v<V, VARIANT_BOOL>) field = *v != VARIANT_FALSE;
        else field = static_cast<T>(*v);
        PropertyChanged(name);
        return S_OK;
    }
    template <typename T, typename V>
    HRESULT Store(V* v, T& field, const wchar_t* name) {
        const HRESULT hr = StoreOnly(v, field, name);
        // The repaint follows only a successful store, so a null pointer changes nothing on
        // screen.
        if (SUCCEEDED(hr)) Repaint();
        return hr;
    }
    HRESULT StoreColour(OLE_COLOR* v, rt::control::OleColour& field, const wchar_t* name);
    HRESULT GetPicture(const Picture& p, ::Picture** v);
    HRESULT SetPicture(Picture& p, ::Picture** v);
    void SetValue(double v);
    void RaiseLimits();
    void PaintBar();
    void PaintBarBackground(int w, int h);
    bool EnsureDrawingSurface();
    void Layout();
    void ApplyBorderStyle();
    void OnDrawingMessage(rt::control::SubclassCall& c);
    int DrawWidth() const;
    int DrawHeight() const;

    // pct_ has no window until EnsureDrawingSurface creates one; until then DrawWidth and
    // DrawHeight read 0.
    rt::control::Constituent pct_;
    // tpn_ is resized to pct_'s client size whenever PaintBar finds the two differ.
    rt::control::Surface tpn_;   // the background, composed off screen
    // An empty back_ or front_ means the matching colour ramp is drawn instead.
    Picture back_, front_;
    rt::control::SharedFont font_;
    rt::control::OleColour top_ = 0, bottom_ = 0, left_ = 0, right_ = 0, fore_ = 0;
    // SetValue keeps value_ between min_ and max_ when the range is in order, and a drag stays in
    // it through bar::DragValue.
    double min_ = 0, max_ = 0, value_ = 0;
    // leftDown_ is set by a press over pct_ and cleared by the release; Click fires only while it
    // is set.
    bool interactive_ = false, displayBorder_ = false, leftDown_ = false;
    Button_Type button_ = NoButton;
    Label_Mode label_ = No;
    Mode_Degrade gradient_ = OnlyValue;
    // decimals_ is at most 22 when it comes through put_Decimals or ReadProperties.
    long decimals_ = 0;
    Border borderStyle_ = NoBorder;
    Text_Alignment alignment_ = TopLeft;
    long offX_ = 0, offY_ = 0;
};

}  // namespace tessavo
