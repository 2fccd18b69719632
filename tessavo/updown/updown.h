// nxUpDown: the spin control. A box split into two halves with an arrow
// each; a left press on the first half (upper, or left when side by side)
// steps Value down by SmallChange, on the second half up, and holding the
// button repeats the step every MouseInterval ms. Arrows, Home and End step
// or jump while Enabled. Value stays within Min..Max (Min wins when it lies
// above Max); a step whose exact sum leaves the Currency range is refused
// and Value keeps its state. The wheel only raises MouseWheel.
//
// The control holds the mouse while a half is pressed, so a release
// anywhere ends the press and its repeat.
#pragma once

#include "runtime/control/timers.h"
#include "tessavo/base/scaffold.h"
#include "tessavo/updown/updown_rules.h"

#include "Tessavo_h.h"

namespace tessavo {

class NxUpDown : public WindowScaffold<_nxUpDown, &IID__nxUpDown> {
public:
    static const rt::control::ControlClass kClass;
    NxUpDown();

    // _nxUpDown
    STDMETHODIMP get_BorderColor(OLE_COLOR* v) override { return Out(v, border_); }
    STDMETHODIMP put_BorderColor(OLE_COLOR* v) override { return PutColour(v, border_, L"BorderColor"); }
    STDMETHODIMP get_ArrowColor(OLE_COLOR* v) override { return Out(v, arrow_); }
    STDMETHODIMP put_ArrowColor(OLE_COLOR* v) override { return PutColour(v, arrow_, L"ArrowColor"); }
    STDMETHODIMP get_FrontColor(OLE_COLOR* v) override { return Out(v, front_); }
    STDMETHODIMP put_FrontColor(OLE_COLOR* v) override { return PutColour(v, front_, L"FrontColor"); }
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override { return OutBool(v, enabled_); }
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP get_Min(CY* v) override { return OutCurrency(v, min_); }
    STDMETHODIMP put_Min(CY* v) override;
    STDMETHODIMP get_Max(CY* v) override { return OutCurrency(v, max_); }
    STDMETHODIMP put_Max(CY* v) override;
    STDMETHODIMP get_Value(CY* v) override { return OutCurrency(v, value_); }
    STDMETHODIMP put_Value(CY* v) override;
    STDMETHODIMP get_SmallChange(CY* v) override { return OutCurrency(v, smallChange_); }
    STDMETHODIMP put_SmallChange(CY* v) override;
    STDMETHODIMP get_DownColor(OLE_COLOR* v) override { return Out(v, down_); }
    STDMETHODIMP put_DownColor(OLE_COLOR* v) override { return PutColour(v, down_, L"DownColor"); }
    STDMETHODIMP get_MouseHoverColor(OLE_COLOR* v) override { return Out(v, hover_); }
    STDMETHODIMP put_MouseHoverColor(OLE_COLOR* v) override { return PutColour(v, hover_, L"MouseHoverColor"); }
    STDMETHODIMP get_MouseInterval(long* v) override { return Out(v, interval_); }
    STDMETHODIMP put_MouseInterval(long* v) override;
    STDMETHODIMP get_Direction(::Direction* v) override { return Out(v, direction_); }
    STDMETHODIMP put_Direction(::Direction* v) override;
    STDMETHODIMP get_UnRefreshControl(VARIANT_BOOL* v) override { return OutBool(v, unRefresh_); }
    STDMETHODIMP put_UnRefreshControl(VARIANT_BOOL* v) override;
    STDMETHODIMP Refresh() override;

protected:
    void InitProperties() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    void Resize() override;
    void Terminate() override;
    void Draw() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    using WindowScaffold::WindowProc;   // the published member, callable by name too
    void LeaveRepaint() override { RefreshNow(); }
    void OnKeyDown(std::int16_t& code, int shift) override;

private:
    static HRESULT OutCurrency(CY* out, Currency v);
    HRESULT PutColour(OLE_COLOR* v, rt::control::OleColour& field, const wchar_t* name);

    // The Lets, shared by the members, a new instance and loading. A
    // refused value changes nothing.
    void LetColour(rt::control::OleColour& field, rt::control::OleColour v);
    void LetEnabled(bool on);
    void LetMin(Currency v);
    void LetMax(Currency v);
    void LetValue(Currency v);
    void LetSmallChange(Currency v);
    HRESULT LetMouseInterval(long ms);
    void LetDirection(long d);

    bool Vertical() const { return direction_ == Up_Down; }
    void Step(bool up);            // refused outside the Currency range: Value kept
    void Clamp();                  // ClampValue, then the repaint gate
    void RaiseChange();            // Change(Value) by reference to the stored value
    void LeftPress();
    void LeftRelease(LPARAM lParam);
    void DoubleClick();
    void Track(LPARAM lParam);
    void Hold();
    void PressLost();
    void Tick();
    void DrawHalf(bool first, int state, double w, double h);
    void DrawArrows(rt::control::OleColour colour, double w, double h);

    rt::control::OleColour arrow_ = 0, front_ = 0, border_ = 0, hover_ = 0, down_ = 0;
    bool enabled_ = false;
    long direction_ = 0;
    Currency min_, max_, value_, smallChange_;
    Halves halves_;
    long interval_ = 0;
    bool captured_ = false;        // the mouse is held for a pressed half
    rt::control::Timer timer_;     // the auto-repeat
};

}  // namespace tessavo
