// The owner-drawn scroll bar all four Tessavo bars are made of: the public
// nxVScroll and nxHScroll and the private nxVScrollPrivate and
// nxHScrollPrivate, one engine parametrised by axis and by the rules of its
// kind (BarRules below).
//
// Geometry, steps and thumb placement are scroll_rules.h; this file keeps
// the state, the members, the messages, the timers and the drawing. All
// positions are twips along the bar ("along", y for a vertical bar, x for a
// horizontal one) or across it.
//
// Input: once the subclass is started (the public bar at the end of a load
// in run mode, a private bar by its host's LaunchKeyMouseEvents) the window's
// mouse messages step, page and drag; a left press holds the mouse capture
// until the release, so a release outside the bar still ends every repeat.
// The two repeat timers follow MouseInterval.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <cstdint>

#include "runtime/control/timers.h"
#include "tessavo/base/currency.h"
#include "tessavo/base/currency_variant.h"
#include "tessavo/base/scaffold.h"
#include "tessavo/scroll/scroll_rules.h"

namespace tessavo::scroll {

// What sets the four bars apart.
struct BarRules {
    bool vertical;
    bool isPublic;       // public: minimum size, subclass after a load, Max Let guarded,
                         // Enabled Let always repaints, UnRefreshControl False by default
    bool changeOnMove;   // Change after every pointer move with the left button held
    bool blockClears;    // BlockVS is cleared by the Value Let and BlockValue blocks it
};
inline constexpr BarRules kPublicV{true, true, true, false};
inline constexpr BarRules kPublicH{false, true, true, false};
inline constexpr BarRules kPrivateV{true, false, false, true};
inline constexpr BarRules kPrivateH{false, false, true, false};

// Event numbers, the same in every bar's event interface.
inline constexpr DISPID kChangeEvent = 1, kScrollEvent = 12;

// Default colours.
inline constexpr rt::control::OleColour kWhite = 0xFFFFFF, kBorder = 0xFF8080, kFront = 0xF0D0BF,
                                        kDown = 0xBE9E8D, kGreyArrow = 0x99A8AC;

template <typename Itf, const IID* Iid, const BarRules& R>
class ScrollBar : public WindowScaffold<Itf, Iid> {
    using Base = WindowScaffold<Itf, Iid>;

public:
    // ---- members shared by the four interfaces ----------------------------
    STDMETHODIMP get_BackColor(OLE_COLOR* v) override { return Out(v, back_); }
    STDMETHODIMP put_BackColor(OLE_COLOR* v) override { return SetColour(v, back_, L"BackColor"); }
    STDMETHODIMP get_BorderColor(OLE_COLOR* v) override { return Out(v, border_); }
    STDMETHODIMP put_BorderColor(OLE_COLOR* v) override { return SetColour(v, border_, L"BorderColor"); }
    STDMETHODIMP get_ArrowColor(OLE_COLOR* v) override { return Out(v, arrow_); }
    STDMETHODIMP put_ArrowColor(OLE_COLOR* v) override { return SetColour(v, arrow_, L"ArrowColor"); }
    STDMETHODIMP get_FrontColor(OLE_COLOR* v) override { return Out(v, front_); }
    STDMETHODIMP put_FrontColor(OLE_COLOR* v) override { return SetColour(v, front_, L"FrontColor"); }
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override { return OutBool(v, enabled_); }
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override {
        if (!v) return E_POINTER;
        SetEnabled(*v != VARIANT_FALSE);
        return S_OK;
    }
    STDMETHODIMP get_EnableWheel(VARIANT_BOOL* v) override { return OutBool(v, wheel_); }
    STDMETHODIMP put_EnableWheel(VARIANT_BOOL* v) override {
        if (!v) return E_POINTER;
        wheel_ = *v != VARIANT_FALSE;
        Changed(L"EnableWheel");
        return S_OK;
    }
    STDMETHODIMP get_Min(CY* v) override { return OutCy(v, min_); }
    STDMETHODIMP put_Min(CY* v) override {
        if (!v) return E_POINTER;
        LetMin(FromCy(*v));
        return S_OK;
    }
    STDMETHODIMP get_Max(CY* v) override { return OutCy(v, max_); }
    STDMETHODIMP put_Max(CY* v) override {
        if (!v) return E_POINTER;
        LetMax(FromCy(*v));
        return S_OK;
    }
    STDMETHODIMP get_Value(CY* v) override { return OutCy(v, value_); }
    STDMETHODIMP put_Value(CY* v) override {
        if (!v) return E_POINTER;
        LetValue(FromCy(*v));
        return S_OK;
    }
    STDMETHODIMP get_SmallChange(CY* v) override { return OutCy(v, small_); }
    STDMETHODIMP put_SmallChange(CY* v) override { return SetStep(v, small_, L"SmallChange"); }
    STDMETHODIMP get_LargeChange(CY* v) override { return OutCy(v, large_); }
    STDMETHODIMP put_LargeChange(CY* v) override { return SetStep(v, large_, L"LargeChange"); }
    STDMETHODIMP get_WheelChange(CY* v) override { return OutCy(v, wheelStep_); }
    STDMETHODIMP put_WheelChange(CY* v) override { return SetStep(v, wheelStep_, L"WheelChange"); }
    STDMETHODIMP get_DownColor(OLE_COLOR* v) override { return Out(v, down_); }
    STDMETHODIMP put_DownColor(OLE_COLOR* v) override { return SetColour(v, down_, L"DownColor"); }
    STDMETHODIMP get_MouseHoverColor(OLE_COLOR* v) override { return Out(v, hover_); }
    STDMETHODIMP put_MouseHoverColor(OLE_COLOR* v) override { return SetColour(v, hover_, L"MouseHoverColor"); }
    STDMETHODIMP get_MouseInterval(long* v) override { return Out(v, interval_); }
    STDMETHODIMP put_MouseInterval(long* v) override {
        if (!v) return E_POINTER;
        const HRESULT hr = SetMouseInterval(*v);
        return FAILED(hr) ? rt::com::Error(hr, L"Invalid property value", *Iid) : hr;
    }
    STDMETHODIMP get_LargeChangeColor(OLE_COLOR* v) override { return Out(v, pageColour_); }
    STDMETHODIMP put_LargeChangeColor(OLE_COLOR* v) override {
        return SetColour(v, pageColour_, L"LargeChangeColor");
    }
    STDMETHODIMP get_UnRefreshControl(VARIANT_BOOL* v) override { return OutBool(v, this->unRefresh_); }
    STDMETHODIMP put_UnRefreshControl(VARIANT_BOOL* v) override { return this->PutUnRefresh(v); }
    STDMETHODIMP Refresh() override {
        return rt::com::Guard([&] {
            this->RefreshNow();
            return S_OK;
        });
    }

    // ---- C++ access (hosts in this library, tests) -------------------------
    Currency value() const { return value_; }
    Currency min() const { return min_; }
    Currency max() const { return max_; }
    int thumbPos() const { return thumbPos_; }
    int thumbLength() const { return thumbLen_; }
    int pageDirection() const { return pageDir_; }
    bool repeatTimerRunning() const { return timer1_.enabled(); }
    bool pageTimerRunning() const { return timer2_.enabled(); }

protected:
    ScrollBar(const rt::control::ControlClass& cls)
        : Base(cls, CommonFrom(2), LeaveHandling::LeaveSeen),
          timer1_([this] { ArrowTick(); }),
          timer2_([this] { PageTick(); }) {
        this->SetKeyInterest(DLGC_WANTARROWS);
    }

    // The thumb's percentage of the track (ScrollHeight / ScrollWidth).
    HRESULT GetPercent(unsigned char* v) { return Out(v, percent_); }
    HRESULT SetPercent(unsigned char* v, const wchar_t* name) {
        if (!v) return E_POINTER;
        percent_ = *v;
        thumbLen_ = ThumbLength(Length(), percent_);
        Changed(name);
        return S_OK;
    }

    // The subclass of a private bar, started by its host.
    void Launch() { this->StartSubclass(); }
    // BlockVS and BlockValue of a private bar.
    void SetBlockVS(bool on) { blockVS_ = on; }
    void SetBlockValue(bool on) { blockValue_ = on; }

    virtual const wchar_t* PercentKey() const = 0;

    // Min: only while the current Min is not above Value, and when it
    // differs. Max: when it differs (the public bar also only while the
    // current Max is not below Value). Either may pull Value into range
    // silently.
    void LetMin(Currency v) {
        if (min_ > value_ || v == min_) return;
        min_ = v;
        this->PropertyChanged(L"Min");
        PlaceThumb();
    }
    void LetMax(Currency v) {
        if (R.isPublic && max_ < value_) return;
        if (v == max_) return;
        max_ = v;
        this->PropertyChanged(L"Max");
        PlaceThumb();
    }
    // Value: Change with the old value before the store, unless blocked.
    void LetValue(Currency v) {
        if (R.blockClears && blockValue_) return;
        if (v == value_) {
            if (R.blockClears) blockVS_ = false;
            return;
        }
        if (R.isPublic || !blockVS_) RaiseChange();
        value_ = v;
        this->PropertyChanged(L"Value");
        PlaceThumb();
        if (R.blockClears) blockVS_ = false;
    }


    // ---- lifecycle -----------------------------------------------------
    void InitProperties() override {
        this->isLoading_ = true;
        arrow_ = kWhite;
        back_ = kWhite;
        border_ = kBorder;
        SetEnabled(true);
        wheel_ = true;
        front_ = kFront;
        large_ = Whole(10);
        LetMax(Whole(100));
        LetMin(Whole(0));
        unsigned char p = 10;
        SetPercent(&p, PercentKey());
        small_ = Whole(1);
        LetValue(Whole(50));
        wheelStep_ = Whole(3);
        down_ = kDown;
        hover_ = kWhite;
        SetMouseInterval(100);
        pageColour_ = kDown;
        this->unRefresh_ = !R.isPublic;
        this->isLoading_ = false;
        this->PaintGate();
        timer1_.SetEnabled(true);
        timer2_.SetEnabled(true);
        // A public bar made new in a running host takes input as well.
        if (R.isPublic) this->StartSubclass();
    }

    void ReadProperties(rt::control::PropertyReader& in) override {
        this->isLoading_ = true;
        arrow_ = in.ReadColour(L"ArrowColor", kWhite);
        back_ = in.ReadColour(L"BackColor", kWhite);
        border_ = in.ReadColour(L"BorderColor", kBorder);
        SetEnabled(in.ReadBool(L"Enabled", true));
        wheel_ = in.ReadBool(L"EnableWheel", true);
        front_ = in.ReadColour(L"FrontColor", kFront);
        large_ = FromCy(in.ReadCurrency(L"LargeChange", ToCy(Whole(10))));
        LetMax(FromCy(in.ReadCurrency(L"Max", ToCy(Whole(100)))));
        LetMin(FromCy(in.ReadCurrency(L"Min", ToCy(Whole(0)))));
        unsigned char p = in.ReadByte(PercentKey(), 10);
        SetPercent(&p, PercentKey());
        small_ = FromCy(in.ReadCurrency(L"SmallChange", ToCy(Whole(1))));
        LetValue(FromCy(in.ReadCurrency(L"Value", ToCy(Whole(50)))));
        wheelStep_ = FromCy(in.ReadCurrency(L"WheelChange", ToCy(Whole(3))));
        hover_ = in.ReadColour(L"MouseHoverColor", kWhite);
        down_ = in.ReadColour(L"DownColor", kDown);
        SetMouseInterval(in.ReadLong(L"MouseInterval", 100));
        pageColour_ = in.ReadColour(L"LargeChangeColor", kDown);
        this->unRefresh_ = in.ReadBool(L"UnRefreshControl", !R.isPublic);
        this->isLoading_ = false;
        this->RefreshNow();
        if (R.isPublic) this->StartSubclass();
    }

    void WriteProperties(rt::control::PropertyWriter& out) override {
        out.WriteColour(L"ArrowColor", arrow_, kWhite);
        out.WriteColour(L"BackColor", back_, kWhite);
        out.WriteColour(L"BorderColor", border_, kBorder);
        out.WriteBool(L"Enabled", enabled_, true);
        out.WriteBool(L"EnableWheel", wheel_, true);
        out.WriteColour(L"FrontColor", front_, kFront);
        out.WriteCurrency(L"LargeChange", ToCy(large_), ToCy(Whole(10)));
        out.WriteCurrency(L"Max", ToCy(max_), ToCy(Whole(100)));
        out.WriteCurrency(L"Min", ToCy(min_), ToCy(Whole(0)));
        out.WriteCurrency(L"WheelChange", ToCy(wheelStep_), ToCy(Whole(3)));
        out.WriteByte(PercentKey(), percent_, 10);
        out.WriteCurrency(L"SmallChange", ToCy(small_), ToCy(Whole(1)));
        out.WriteCurrency(L"Value", ToCy(value_), ToCy(Whole(50)));
        out.WriteColour(L"MouseHoverColor", hover_, kWhite);
        out.WriteColour(L"DownColor", down_, kDown);
        out.WriteLong(L"MouseInterval", interval_, 100);
        out.WriteColour(L"LargeChangeColor", pageColour_, kDown);
        out.WriteBool(L"UnRefreshControl", this->unRefresh_, !R.isPublic);
    }

    void Resize() override {
        if (R.isPublic) {
            // At least 800 along and 255 across; SetSize runs Resize again.
            const int w = this->WidthTwips(), h = this->HeightTwips();
            const int minW = R.vertical ? 255 : 800, minH = R.vertical ? 800 : 255;
            if (h < minH || w < minW) {
                if (this->SetSize(w < minW ? minW : w, h < minH ? minH : h)) return;
            }
        }
        thumbLen_ = ThumbLength(Length(), percent_);
        PlaceThumb();
    }

    void Paint() override { this->PaintGate(); }

    void Draw() override;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    using Base::WindowProc;   // the published member, callable by name too

    // Keys: steps only while Enabled; KeyDown then follows, for any key.
    void OnKeyDown(std::int16_t& code, int shift) override {
        if (!enabled_) return;
        bool stepped = true;
        switch (code) {
        case VK_PRIOR: StepTowardsMin(large_); break;
        case VK_NEXT: StepTowardsMax(large_); break;
        case VK_END: value_ = max_; break;
        case VK_HOME: value_ = min_; break;
        case VK_LEFT: case VK_UP: StepTowardsMin(small_); break;
        case VK_RIGHT: case VK_DOWN: StepTowardsMax(small_); break;
        default: stepped = false;
        }
        if (stepped) {
            PlaceThumb();
            RaiseChange();
        }
        RaiseKey(*this, this->events_.keyDown, code, shift);
    }

private:
    static Currency Whole(std::int64_t n) { return Currency::FromUnits(n * Currency::kScale); }
    static HRESULT OutCy(CY* out, Currency c) {
        if (!out) return E_POINTER;
        *out = ToCy(c);
        return S_OK;
    }
    int Length() { return R.vertical ? this->HeightTwips() : this->WidthTwips(); }
    int Breadth() { return R.vertical ? this->WidthTwips() : this->HeightTwips(); }

    // A Let that stores and repaints.
    void Changed(const wchar_t* name) {
        this->PropertyChanged(name);
        this->Repaint();
    }
    HRESULT SetColour(OLE_COLOR* v, rt::control::OleColour& field, const wchar_t* name) {
        if (!v) return E_POINTER;
        field = *v;
        Changed(name);
        return S_OK;
    }
    HRESULT SetStep(CY* v, Currency& field, const wchar_t* name) {
        if (!v) return E_POINTER;
        field = FromCy(*v);
        Changed(name);
        return S_OK;
    }
    void SetEnabled(bool on) {
        if (!R.isPublic && on == enabled_) return;
        enabled_ = on;
        Changed(L"Enabled");
    }
    HRESULT SetMouseInterval(long ms) {
        interval_ = ms;
        this->PropertyChanged(L"MouseInterval");
        HRESULT hr = timer1_.SetInterval(ms);
        if (SUCCEEDED(hr)) hr = timer2_.SetInterval(ms);
        return hr;
    }

    // Steps that would leave the Currency range are refused: Value stays.
    void StepTowardsMin(Currency s) {
        if (auto r = Minus(value_, s)) value_ = *r;
    }
    void StepTowardsMax(Currency s) {
        if (auto r = Plus(value_, s)) value_ = *r;
    }

    void PlaceThumb() {
        if (value_ > max_) value_ = max_;
        if (value_ < min_) value_ = min_;
        const int length = Length();
        if (auto p = ThumbFor(value_, min_, max_, length, thumbLen_)) thumbPos_ = *p;
        thumbPos_ = ClampThumb(thumbPos_, length, thumbLen_);
        this->Repaint();
    }

    // Change(Value) by reference: a handler's assignment lands in Value.
    void RaiseChange() {
        CY cy = ToCy(value_);
        VARIANT arg;
        arg.vt = VT_BYREF | VT_CY;
        arg.pcyVal = &cy;
        this->Raise(kChangeEvent, {arg});
        value_ = FromCy(cy);
    }

    void ArrowTick() {
        if (!enabled_) return;
        if (first_ == 2) StepTowardsMin(small_);
        else if (second_ == 2) StepTowardsMax(small_);
        else return;
        PlaceThumb();
        RaiseChange();
    }
    void PageTick() {
        if (!enabled_ || pageDir_ == 0) return;
        if (pageDir_ > 0) StepTowardsMax(large_);
        else StepTowardsMin(large_);
        PlaceThumb();
        RaiseChange();
        if (value_ == max_ || value_ == min_) timer2_.SetEnabled(false);
    }

    void PointerMove(HWND hwnd, WPARAM wParam, int along);
    void LeftDown(HWND hwnd, int along);
    void LeftUp(HWND hwnd, int along);
    void LeftDblClick(HWND hwnd, int along);
    void Wheel(WPARAM wParam);
    void CaptureLost();
    void RefreshArrow(int& state, int to) {
        state = to;
        this->RefreshNow();
    }

    rt::control::OleColour back_ = 0, border_ = 0, arrow_ = 0, front_ = 0, down_ = 0, hover_ = 0, pageColour_ = 0;
    bool enabled_ = false, wheel_ = false, blockVS_ = false, blockValue_ = false;
    unsigned char percent_ = 0;
    Currency min_, max_, value_, small_, large_, wheelStep_;
    long interval_ = 0;
    int thumbPos_ = 0, thumbLen_ = 0, lastPos_ = 0;
    int first_ = 0, second_ = 0;   // arrow states: 0 idle, 1 hovered, 2 pressed
    int pageDir_ = 0;              // -1 paging towards Min, 1 towards Max
    bool pressed_ = false;         // a left press holds the capture
    rt::control::Timer timer1_, timer2_;
};

}  // namespace tessavo::scroll

#include "tessavo/scroll/scroll_bar_impl.h"
