/*
 * Implements the spin control. Each COM property member checks its pointer, calls a Let that
 * updates state and repaints, then reports PropertyChanged; InitProperties and ReadProperties run
 * the same Lets with isLoading_ set. Mouse messages go through WindowProc: TrackHalves updates
 * halves_, a press captures the mouse, steps value_ through StepValue and enables the timer, and
 * Tick repeats the step until release or loss of capture. Every step is followed by Clamp and
 * RaiseChange, whose handler can rewrite Value through its by-reference argument. Draw paints the
 * border, face, divider, each half's hover or pressed state, and the arrows.
 */
#include "tessavo/updown/updown.h"

#include <algorithm>

#include "tessavo/base/currency_variant.h"
#include "tessavo/base/classes.h"

namespace tessavo {
namespace {

constexpr DISPID kChange = 1;
constexpr rt::control::OleColour kDisabledArrow = 0x99A8AC;
// Resize keeps both width and height at or above this value.
constexpr int kMinSide = 255;   // twips

// Property pages, in the order the control names them.
const CLSID kUpDownPages[] = {CLSID_propUpDown, CLSID_CColorPropPage, CLSID_propAll};

// Lines of one colour on a surface under one pen, by the surface's own
// rules: ends in the surface's scale rounded to pixels, the second point
// not painted.
class Pencil {
public:
    // Members are constructed in declaration order, so pen_ exists before sel_ selects it into the
    // DC, and sel_ is destroyed before pen_.
    Pencil(rt::control::Surface& s, rt::control::OleColour c)
        : s_(s), pen_(CreatePen(PS_SOLID, 1, rt::control::ResolveColour(c))), sel_(s.hDC(), pen_.get()) {}
    void Line(double x1, double y1, double x2, double y2) {
        const rt::control::Scale& k = s_.scale();
        MoveToEx(s_.hDC(), k.ToPixelX(x1), k.ToPixelY(y1), nullptr);
        LineTo(s_.hDC(), k.ToPixelX(x2), k.ToPixelY(y2));
    }

private:
    rt::control::Surface& s_;
    rt::control::Pen pen_;
    rt::control::SelectScope sel_;
};

// The whole numbers of the defaults.
constexpr Currency Whole(std::int64_t n) { return Currency::FromUnits(n * Currency::kScale); }

}  // namespace

const rt::control::ControlClass NxUpDown::kClass{
    &CLSID_nxUpDown, &IID__nxUpDown, &DIID___nxUpDown, kMiscStatus, {4800, 3600}, kUpDownPages, {}, L"nxUpDown",
    TESSAVO_BITMAP_UPDOWN};

// DLGC_WANTARROWS has the dialog manager pass arrow keys through to OnKeyDown; the timer calls
// Tick on each interval.
NxUpDown::NxUpDown() : WindowScaffold(kClass, CommonFrom(2), LeaveHandling::LeaveSeen), timer_([this] { Tick(); }) {
    SetKeyInterest(DLGC_WANTARROWS);
}

// ---- members ------------------------------------------------------------

HRESULT NxUpDown::OutCurrency(CY* out, Currency v) {
    if (!out) return E_POINTER;
    *out = ToCy(v);
    return S_OK;
}

HRESULT NxUpDown::PutColour(OLE_COLOR* v, rt::control::OleColour& field, const wchar_t* name) {
    if (!v) return E_POINTER;
    // Shared by the five colour setters: LetColour stores and repaints, then the named property is
    // reported.
    LetColour(field, *v);
    PropertyChanged(name);
    return S_OK;
}

STDMETHODIMP NxUpDown::put_Enabled(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    LetEnabled(*v != VARIANT_FALSE);
    PropertyChanged(L"Enabled");
    return S_OK;
}

STDMETHODIMP NxUpDown::put_Min(CY* v) {
    if (!v) return E_POINTER;
    LetMin(FromCy(*v));
    PropertyChanged(L"Min");
    return S_OK;
}

STDMETHODIMP NxUpDown::put_Max(CY* v) {
    if (!v) return E_POINTER;
    LetMax(FromCy(*v));
    PropertyChanged(L"Max");
    return S_OK;
}

STDMETHODIMP NxUpDown::put_Value(CY* v) {
    if (!v) return E_POINTER;
    LetValue(FromCy(*v));
    PropertyChanged(L"Value");
    return S_OK;
}

STDMETHODIMP NxUpDown::put_SmallChange(CY* v) {
    if (!v) return E_POINTER;
    LetSmallChange(FromCy(*v));
    PropertyChanged(L"SmallChange");
    return S_OK;
}

STDMETHODIMP NxUpDown::put_MouseInterval(long* v) {
    if (!v) return E_POINTER;
    // PropertyChanged is reported even when the timer rejects the interval; the caller still
    // receives the error from LetMouseInterval.
    const HRESULT hr = LetMouseInterval(*v);
    PropertyChanged(L"MouseInterval");
    return hr;
}

STDMETHODIMP NxUpDown::put_Direction(::Direction* v) {
    if (!v) return E_POINTER;
    LetDirection(*v);
    PropertyChanged(L"Direction");
    return S_OK;
}

STDMETHODIMP NxUpDown::put_UnRefreshControl(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    unRefresh_ = *v != VARIANT_FALSE;
    PropertyChanged(L"UnRefreshControl");
    return S_OK;
}

STDMETHODIMP NxUpDown::Refresh() {
    return rt::com::Guard([&] {
        RefreshNow();
        return S_OK;
    });
}

// ---- the Lets -------------------------------------------------------------

void NxUpDown::LetColour(rt::control::OleColour& field, rt::control::OleColour v) {
    field = v;
    Repaint();
}

void NxUpDown::LetEnabled(bool on) {
    enabled_ = on;
    Repaint();
}

// The guards compare the current bound with Value, not the new bound.
void NxUpDown::LetMin(Currency v) {
    // With Min 0, Max 100 and Value 50, LetMin(60) sets Min to 60 and Clamp raises Value to 60;
    // while Value lies below Min, this setter changes nothing.
    if (value_ < min_ || v == min_) return;
    min_ = v;
    Clamp();
}

void NxUpDown::LetMax(Currency v) {
    // With Max 100 and Value 50, LetMax(40) sets Max to 40 and Clamp lowers Value to 40.
    if (max_ < value_ || v == max_) return;
    max_ = v;
    Clamp();
}

void NxUpDown::LetValue(Currency v) {
    // Equal values raise no Change. Whatever RaiseChange stores from the handler is replaced by v
    // on the next line and then clamped.
    if (v == value_) return;
    RaiseChange();   // the handler sees the previous value
    value_ = v;
    Clamp();
}

void NxUpDown::LetSmallChange(Currency v) {
    smallChange_ = v;
    Repaint();
}

HRESULT NxUpDown::LetMouseInterval(long ms) {
    // interval_ is assigned before the timer is asked, so it holds ms whether or not SetInterval
    // succeeds.
    interval_ = ms;
    const HRESULT hr = timer_.SetInterval(ms);
    return FAILED(hr) ? rt::com::Error(hr, L"Invalid property value", IID__nxUpDown) : S_OK;
}

void NxUpDown::LetDirection(long d) {
    direction_ = d;
    Repaint();
}

// ---- lifecycle -------------------------------------------------------------

void NxUpDown::InitProperties() {
    // Max is set before Min and Value, so the clamp in LetValue works against the final bounds.
    isLoading_ = true;
    LetColour(arrow_, 0xFFFFFF);
    LetColour(border_, 0xFF8080);
    LetEnabled(true);
    LetColour(front_, 0xF0D0BF);
    LetMax(Whole(100));
    LetMin(Currency());
    LetSmallChange(Whole(1));
    LetValue(Whole(50));
    LetColour(down_, 0xBE9E8D);
    LetColour(hover_, 0xFFFFFF);
    LetMouseInterval(100);
    LetDirection(Up_Down);
    unRefresh_ = false;
    isLoading_ = false;
    // The timer is enabled here, but Tick returns at once until a half is pressed.
    PaintGate();
    timer_.SetEnabled(true);
    StartSubclass();   // a new instance in a running host takes input too
}

void NxUpDown::ReadProperties(rt::control::PropertyReader& in) {
    isLoading_ = true;
    // The order follows InitProperties, with Max before Min and Value; each default mirrors the
    // one passed to WriteProperties. Unlike InitProperties, this path does not enable the timer; a
    // press enables it later.
    LetColour(arrow_, static_cast<rt::control::OleColour>(in.ReadLong(L"ArrowColor", 0xFFFFFF)));
    LetColour(border_, static_cast<rt::control::OleColour>(in.ReadLong(L"BorderColor", 0xFF8080)));
    LetEnabled(in.ReadBool(L"Enabled", true));
    LetColour(front_, static_cast<rt::control::OleColour>(in.ReadLong(L"FrontColor", 0xF0D0BF)));
    LetMax(FromCy(in.ReadCurrency(L"Max", ToCy(Whole(100)))));
    LetMin(FromCy(in.ReadCurrency(L"Min", ToCy(Whole(0)))));
    LetSmallChange(FromCy(in.ReadCurrency(L"SmallChange", ToCy(Whole(1)))));
    LetValue(FromCy(in.ReadCurrency(L"Value", ToCy(Whole(50)))));
    LetColour(hover_, static_cast<rt::control::OleColour>(in.ReadLong(L"MouseHoverColor", 0xFFFFFF)));
    LetColour(down_, static_cast<rt::control::OleColour>(in.ReadLong(L"DownColor", 0xBE9E8D)));
    LetMouseInterval(in.ReadLong(L"MouseInterval", 100));
    LetDirection(in.ReadLong(L"Direction", Up_Down));
    unRefresh_ = in.ReadBool(L"UnRefreshControl", false);
    isLoading_ = false;
    RefreshNow();
    StartSubclass();
}

void NxUpDown::WriteProperties(rt::control::PropertyWriter& out) {
    // Colours are written as signed 32-bit longs, the reverse of the casts in ReadProperties.
    out.WriteLong(L"ArrowColor", static_cast<std::int32_t>(arrow_), 0xFFFFFF);
    out.WriteLong(L"BorderColor", static_cast<std::int32_t>(border_), 0xFF8080);
    out.WriteBool(L"Enabled", enabled_, true);
    out.WriteLong(L"FrontColor", static_cast<std::int32_t>(front_), 0xF0D0BF);
    out.WriteCurrency(L"Max", ToCy(max_), ToCy(Whole(100)));
    out.WriteCurrency(L"Min", ToCy(min_), ToCy(Whole(0)));
    out.WriteCurrency(L"SmallChange", ToCy(smallChange_), ToCy(Whole(1)));
    out.WriteCurrency(L"Value", ToCy(value_), ToCy(Whole(50)));
    out.WriteLong(L"MouseHoverColor", static_cast<std::int32_t>(hover_), 0xFFFFFF);
    out.WriteLong(L"DownColor", static_cast<std::int32_t>(down_), 0xBE9E8D);
    out.WriteLong(L"MouseInterval", interval_, 100);
    out.WriteLong(L"Direction", direction_, Up_Down);
    out.WriteBool(L"UnRefreshControl", unRefresh_, false);
}

void NxUpDown::Resize() {
    const int w = WidthTwips(), h = HeightTwips();
    // If either side is under 255 twips, both are set to at least 255 and the larger side is kept:
    // 200 x 600 becomes 255 x 600.
    if (h < kMinSide || w < kMinSide) SetSize(std::max(w, kMinSide), std::max(h, kMinSide));
    Clamp();
}

void NxUpDown::Terminate() {
    // The timer is stopped first so that no Tick steps after termination; capture is released only
    // if this window still holds it.
    timer_.SetEnabled(false);
    if (captured_ && hWnd() && GetCapture() == hWnd()) ReleaseCapture();
    captured_ = false;
}

// ---- stepping ----------------------------------------------------------------

void NxUpDown::Step(bool up) {
    // A refused step leaves value_ unchanged. There is no clamp here, so every caller runs Clamp
    // afterwards.
    if (const auto next = StepValue(value_, smallChange_, up)) value_ = *next;
}

void NxUpDown::Clamp() {
    value_ = ClampValue(value_, min_, max_);
    Repaint();
}

void NxUpDown::RaiseChange() {
    // The event receives VT_BYREF | VT_CY pointing at a local copy; after Raise returns, whatever
    // the handler left there becomes value_ and is not clamped here.
    CY v = ToCy(value_);
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BYREF | VT_CY;
    arg.pcyVal = &v;
    Raise(kChange, {arg});
    value_ = FromCy(v);   // a handler's assignment goes straight into Value
}

// ---- input ---------------------------------------------------------------------

LRESULT NxUpDown::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // mouse_ starts on the first message that arrives with a window handle while startPending_ is
    // set, and only once.
    if (startPending_ && hWnd()) {
        startPending_ = false;
        mouse_.Start(hWnd());
    }
    if (mouse_.active()) {
        switch (msg) {
        case WM_MOUSEMOVE: Track(lParam); break;
        case WM_LBUTTONDOWN: LeftPress(); break;
        case WM_LBUTTONUP: LeftRelease(lParam); break;
        case WM_LBUTTONDBLCLK: DoubleClick(); break;
        case WM_MOUSELEAVE: halves_ = {}; break;   // repainted after MouseLeave
        case WM_CAPTURECHANGED:
            // lParam names the window that gains capture; only losing capture to another window
            // ends a press.
            if (reinterpret_cast<HWND>(lParam) != hWnd()) PressLost();
            break;
        default: break;
        }
        if (!hWnd()) return 0;   // a handler closed the control
    }
    return Scaffold::WindowProc(msg, wParam, lParam);
}

void NxUpDown::Track(LPARAM lParam) {
    // Client pixels are converted to twips along the layout's axis and compared with half the
    // scale size. For example, with a vertical layout and scale height 600, half is 300; y 25 px
    // at 15 twips per pixel is 375, so the second half hovers.
    const std::int32_t l = static_cast<std::int32_t>(lParam);
    const double w = surface().ScaleWidth(), h = surface().ScaleHeight();
    const int pos = Vertical() ? RoundToInt(HiWord(l) * rt::control::ScreenTwipsPerPixelY())
                               : RoundToInt(LoWord(l) * rt::control::ScreenTwipsPerPixelX());
    const int half = RoundToInt((Vertical() ? h : w) / 2);
    if (TrackHalves(halves_, pos, half)) RefreshNow();
}

void NxUpDown::LeftPress() {
    const bool first = halves_.first != kHalfIdle, second = halves_.second != kHalfIdle;
    if (first || second) Hold();
    if (first) {
        // A press steps once immediately, and the enabled timer repeats the step. Clamp runs
        // before RaiseChange so that the handler sees a value within bounds.
        Step(false);
        halves_.first = kHalfPressed;
        timer_.SetEnabled(true);
        Clamp();
        RaiseChange();
    }
    // hWnd() is checked again because the Change handler in the first branch may have closed the
    // control.
    if (second && hWnd()) {
        Step(true);
        halves_.second = kHalfPressed;
        timer_.SetEnabled(true);
        Clamp();
        RaiseChange();
    }
}

void NxUpDown::LeftRelease(LPARAM lParam) {
    // A release outside the window (it arrives while the mouse is held)
    // leaves both halves idle, as the pointer's leave would have.
    RECT client{};
    if (hWnd()) GetClientRect(hWnd(), &client);
    const POINT at{LoWord(static_cast<std::int32_t>(lParam)), HiWord(static_cast<std::int32_t>(lParam))};
    // A pressed half goes back to hovered on a release inside the window, or to idle outside it;
    // either way it is repainted and the repeat timer stops.
    const bool outside = captured_ && PtInRect(&client, at) == FALSE;
    const int after = outside ? kHalfIdle : kHalfHovered;
    if (halves_.first == kHalfPressed) {
        halves_.first = after;
        RefreshNow();
        timer_.SetEnabled(false);
    }
    if (halves_.second == kHalfPressed) {
        halves_.second = after;
        RefreshNow();
        timer_.SetEnabled(false);
    }
    // Outside the window, the other half is cleared as well, even if it was only hovered.
    if (outside) halves_ = {};
    if (captured_) {
        // captured_ is cleared before ReleaseCapture, so the WM_CAPTURECHANGED that ReleaseCapture
        // sends reaches PressLost, which then returns early.
        captured_ = false;
        if (hWnd() && GetCapture() == hWnd()) ReleaseCapture();
    }
}

// A pressed half holds the mouse until the release, wherever it happens.
void NxUpDown::Hold() {
    if (hWnd() && GetCapture() != hWnd()) SetCapture(hWnd());
    // captured_ records whether this window really holds capture, not merely whether SetCapture
    // was called.
    captured_ = hWnd() && GetCapture() == hWnd();
}

// The mouse was taken away while a half was pressed: the press ends.
void NxUpDown::PressLost() {
    if (!captured_) return;
    captured_ = false;
    // With no pressed half, nothing resets or repaints; with one, both halves go idle and the
    // repeat stops.
    if (halves_.first != kHalfPressed && halves_.second != kHalfPressed) return;
    halves_ = {};
    timer_.SetEnabled(false);
    RefreshNow();
}

void NxUpDown::DoubleClick() {
    // Only a hovered half becomes pressed and steps; Clamp and RaiseChange run whether or not a
    // half stepped.
    if (halves_.first == kHalfHovered) {
        halves_.first = kHalfPressed;
        Step(false);
    }
    if (halves_.second == kHalfHovered) {
        halves_.second = kHalfPressed;
        Step(true);
    }
    if (halves_.first == kHalfPressed || halves_.second == kHalfPressed) Hold();
    Clamp();
    RaiseChange();
}

void NxUpDown::Tick() {
    // If both halves are pressed, the first wins; a disabled control or no pressed half means no
    // step and no Change.
    if (!enabled_) return;
    if (halves_.first == kHalfPressed) Step(false);
    else if (halves_.second == kHalfPressed) Step(true);
    else return;
    Clamp();
    RaiseChange();
}

void NxUpDown::OnKeyDown(std::int16_t& code, int shift) {
    if (!enabled_) return;
    bool acted = true;
    switch (code) {
    // Left and Up step down like the first half, Right and Down step up, and End and Home jump to
    // the bounds. While the control is enabled, every key reaches KeyDown through RaiseKey,
    // whether or not it acted.
    case VK_END: value_ = max_; break;
    case VK_HOME: value_ = min_; break;
    case VK_LEFT:
    case VK_UP: Step(false); break;
    case VK_RIGHT:
    case VK_DOWN: Step(true); break;
    default: acted = false; break;
    }
    if (acted) {
        Clamp();
        RaiseChange();
    }
    RaiseKey(*this, events_.keyDown, code, shift);
}

// ---- drawing ----------------------------------------------------------------------

void NxUpDown::Draw() {
    rt::control::Surface& s = surface();
    // The border box below covers the whole image: no separate clearing.
    arrow_ = Translated(arrow_);
    front_ = Translated(front_);
    border_ = Translated(border_);
    const double w = s.ScaleWidth(), h = s.ScaleHeight();
    s.FilledBox(0, 0, w, h, border_);
    // A 15-twip border remains around the face. The divider lies at (h - 15) / 2 or (w - 15) / 2;
    // for example, h 600 gives 292.5.
    s.FilledBox(15, 15, w - 30, h - 30, front_);
    if (Vertical()) s.Line(0, (h - 15) / 2, w, (h - 15) / 2, border_);
    else s.Line((w - 15) / 2, 0, (w - 15) / 2, h, border_);
    DrawHalf(true, halves_.first, w, h);
    DrawHalf(false, halves_.second, w, h);
    const rt::control::OleColour colour = enabled_ ? arrow_ : kDisabledArrow;
    s.SetForeColour(colour);
    DrawArrows(colour, w, h);
    Present();
}

void NxUpDown::DrawHalf(bool first, int state, double w, double h) {
    if (!enabled_) return;
    // hover_ and down_ are overwritten with their translated values. A hovered half gets an
    // outline in hover_ and a pressed half a filled box in down_; m is the rounded inner edge, so
    // a horizontal first half with w 615 gives m = 285.
    hover_ = Translated(hover_);
    down_ = Translated(down_);
    rt::control::Surface& s = surface();
    const bool v = Vertical();
    if (state == kHalfHovered) {
        Pencil p(s, hover_);
        if (first && v) {
            const double m = RoundToInt((h - 45) / 2);
            p.Line(15, 15, w - 15, 15);
            p.Line(15, 15, 15, m);
            p.Line(15, m, w - 15, m);
            p.Line(w - 30, m, w - 30, 15);
        } else if (first) {
            const double m = RoundToInt((w - 45) / 2);
            p.Line(15, 15, 15, h - 15);
            p.Line(15, 15, m, 15);
            p.Line(m, 15, m, h - 15);
            p.Line(m, h - 30, 15, h - 30);
        } else if (v) {
            const double m = RoundToInt((h - 15) / 2);
            p.Line(15, h - 30, w - 15, h - 30);
            p.Line(15, h - 30, 15, h - m);
            p.Line(15, h - m, w - 15, h - m);
            p.Line(w - 30, h - m, w - 30, h - 30);
        } else {
            const double m = RoundToInt((w - 15) / 2);
            p.Line(w - 30, 15, w - 30, h - 15);
            p.Line(w - 30, 15, w - m, 15);
            p.Line(w - m, 15, w - m, h - 15);
            p.Line(w - m, h - 30, w - 30, h - 30);
        }
    } else if (state == kHalfPressed) {
        // The first vertical half is (h - 45) / 2 tall, matching the hover outline's inner edge.
        if (first && v) s.FilledBox(15, 15, w - 30, (h - 45) / 2, down_);
        else if (first) s.FilledBox(15, 15, (w - 30) / 2, h - 30, down_);
        else if (v) s.FilledBox(15, h - (h - 15) / 2, w - 30, h - 30, down_);
        else s.FilledBox(w - (w - 15) / 2, 15, w - 30, h - 30, down_);
    }
}

// Four lines each, 1, 3, 5 and 7 pixels long, the point towards the edge.
void NxUpDown::DrawArrows(rt::control::OleColour colour, double w, double h) {
    Pencil p(surface(), colour);
    if (Vertical()) {
        // a centres a 255-twip arrow box across the control, and b moves each arrow a quarter of
        // the spare length in from its end. Row i spans 15 + 30i twips, so w 255 gives a = 15 and
        // the first row runs from 120 to 135. With h 555, b = 75, the top arrow's rows lie at 120
        // to 165 and the bottom arrow's at 420 down to 375.
        const double a = RoundToInt((w - 255) / 2 + 15), b = RoundToInt((h - 255) / 4);
        for (int i = 0; i < 4; ++i) {
            const double x1 = a + 105 - 15 * i, x2 = a + 120 + 15 * i;
            p.Line(x1, b + 45 + 15 * i, x2, b + 45 + 15 * i);
            p.Line(x1, h - 60 - 15 * i - b, x2, h - 60 - 15 * i - b);
        }
    } else {
        // The same geometry turned a quarter: a centres across the height, b moves the arrows in
        // from the left and right ends, and each row is a vertical line.
        const double a = RoundToInt((h - 255) / 2 + 15), b = RoundToInt((w - 255) / 4);
        for (int i = 0; i < 4; ++i) {
            const double y1 = a + 105 - 15 * i, y2 = a + 120 + 15 * i;
            p.Line(b + 45 + 15 * i, y1, b + 45 + 15 * i, y2);
            p.Line(w - 60 - 15 * i - b, y1, w - 60 - 15 * i - b, y2);
        }
    }
}

}  // namespace tessavo
