/*
 * Implements the VH_Scroll control: layout through scroll:: arithmetic, painting from skin
 * bitmaps, and mouse and key input with an auto-repeat timer. Layout turns the size, range and
 * page into layout_ and position_ and records in laidVertical_ the orientation that painting and
 * hit tests use. Dwag can set laidVertical_ apart from orientation_. Presses on the track, arrow
 * repeats, key repeats and thumb drags move value_ and position_ through StepValue, DragPosition
 * and ValueAt, then Redraw and raise Change. The pressed_, held_, dragging_ and timer state ties
 * one press to its moves and release.
 */
#include "kaldrien/input/vh_scroll.h"

#include <cmath>

#include "kaldrien/input/member_util.h"
#include "kaldrien/input/skin_bitmap.h"
#include "runtime/com/events.h"

namespace kaldrien {

using namespace members;
namespace {

using rt::control::MouseArgs;
using rt::control::PictureDraw;

// This colour fills each arrow's box before its picture, so it shows through the pictures' clear
// corners.
constexpr rt::control::OleColour kArrowBack = 0x00C0FFC0;
// The auto-repeat period, shared by arrow presses and arrow keys.
constexpr UINT kRepeatMs = 100;

// The dispatch ids the control's events are raised with.
enum : DISPID {
    kChange = 1, kScroll = 2, kKeyDown = 3, kKeyPress = 4, kKeyUp = 5,
    kMouseDown = 6, kMouseMove = 7, kMouseUp = 8,
};

}  // namespace

// The stored keys with their defaults. Enabled is read and written through enabledNow and
// SetStoredEnabled instead of a field.
const rt::control::StoredKey VH_Scroll::kStored[] = {
    rt::control::Stored<&VH_Scroll::orientation_>(L"Orientation", rt::control::StoredKind::Long, HScroll),
    rt::control::Stored<&VH_Scroll::max_>(L"Max", rt::control::StoredKind::Long, 100),
    rt::control::Stored<&VH_Scroll::min_>(L"Min", rt::control::StoredKind::Long, 0),
    rt::control::Stored<&VH_Scroll::value_>(L"Value", rt::control::StoredKind::Long, 0),
    rt::control::Stored<&VH_Scroll::large_>(L"LargeChange", rt::control::StoredKind::Long, 1),
    rt::control::Stored<&VH_Scroll::small_>(L"SmallChange", rt::control::StoredKind::Long, 1),
    rt::control::StoredBy<&VH_Scroll::enabledNow, &VH_Scroll::SetStoredEnabled>(L"Enabled",
                                                                                rt::control::StoredKind::Bool, 1),
};

const rt::control::ControlClass VH_Scroll::kClass{
    &CLSID_VH_Scroll, &IID__VH_Scroll, &DIID___VH_Scroll, kMiscStatus, {2400, 240}, {}, kStored, L"VH_Scroll"};

// The bitmaps for both orientations are built up front, so a change of orientation only switches
// sets. The timer calls Tick.
VH_Scroll::VH_Scroll() : ControlOf(kClass), timer_([this] { Tick(); }) {
    timer_.SetInterval(kRepeatMs);
    SetKeyInterest(DLGC_WANTARROWS);   // the arrow keys step the bar
    for (int i = 0; i < skin::kScrollPictures; ++i) {
        horizontal_[i] = skin::MakeBitmap(skin::ScrollPicture(i, false));
        vertical_[i] = skin::MakeBitmap(skin::ScrollPicture(i, true));
    }
}

// ---- layout and painting ------------------------------------------------------

void VH_Scroll::Layout(bool vertical, std::int64_t page) {
    inLayout_ = true;   // the size fix below resizes us: no layout inside this one
    const scroll::Size given{static_cast<double>(WidthTwips()), static_cast<double>(HeightTwips())};
    const scroll::Size fixed = scroll::FixedSize(given, vertical);
    // The size is set only when the fix changes it. Resize returns early while inLayout_ is set,
    // so this does not recurse.
    if (!(fixed == given)) SetSize(static_cast<int>(fixed.width), static_cast<int>(fixed.height));
    inLayout_ = false;
    laidVertical_ = vertical;
    // The length is read after the fix, so it is the final size along the bar.
    const double length = vertical ? HeightTwips() : WidthTwips();
    // Max - Min is taken in 64 bits, so a Max of 2147483647 with a Min of -2147483648 gives
    // 4294967295 instead of overflowing.
    layout_ = scroll::LayoutBar(length, static_cast<std::int64_t>(max_) - min_, page);
    position_ = scroll::ThumbPosition(value_, min_, StepNow());
    // Whether the thumb is drawn and hit-tested now follows only whether it fits between the
    // arrows.
    thumbShown_ = layout_.thumbVisible;
    Redraw();
}

// Twips per unit of value for the current layout and range. It is 0 when Max does not exceed Min.
float VH_Scroll::StepNow() const {
    return scroll::Step(layout_.trackLength, layout_.thumbLength, static_cast<std::int64_t>(max_) - min_);
}

// A snapshot of the state that the scroll:: step, drag and value functions read.
scroll::Bar VH_Scroll::BarNow() const {
    return {min_, max_, value_, layout_.trackLength, layout_.thumbLength, position_};
}

void VH_Scroll::Redraw() {
    Render();
    Refresh();
}

void VH_Scroll::Render() {
    rt::control::Surface& s = surface();
    s.Cls();
    const auto& set = laidVertical_ ? vertical_ : horizontal_;
    const bool v = laidVertical_;
    // Maps along/across to x/y for the laid-out orientation, so one drawing path serves both bars.
    auto at = [v](double along, double across, double& x, double& y) {
        x = v ? across : along;
        y = v ? along : across;
    };
    auto paint = [&](int index, double along, double across, double length) {
        PictureDraw d;
        at(along, across, d.x, d.y);
        // A negative length keeps the picture's own size. Otherwise the picture is stretched along
        // the bar to that length.
        if (length >= 0) (v ? d.height : d.width) = length;
        d.maskColour = skin::kMaskKey;
        s.PaintPicture(set[index].get(), d);
    };
    // Arrow boxes: their back colour shows through the pictures' clear corners.
    const double arrows[2] = {0, layout_.secondArrow};
    for (int i = 0; i < 2; ++i) {
        double x, y;
        at(arrows[i], 0, x, y);
        s.FilledBox(x, y, x + scroll::kArrow - 1, y + scroll::kArrow - 1, kArrowBack);
        // Pictures 6 and 7 are the pressed forms of arrows 0 and 1.
        paint(arrowPressed_[i] ? 6 + i : i, arrows[i], 0, -1);
    }
    // The track is stretched over the space between the arrows at full thickness. It is skipped
    // when the arrows leave no room.
    if (layout_.trackLength > 0) {
        PictureDraw d;
        at(scroll::kArrow, 0, d.x, d.y);
        (v ? d.height : d.width) = layout_.trackLength;
        (v ? d.width : d.height) = scroll::kThickness;
        s.PaintPicture(set[2].get(), d);
    }
    if (!thumbShown_ || layout_.trackLength <= 0) return;
    // The thumb lies inside the track, which cuts off what falls outside it.
    const rt::control::Scale& sc = s.scale();
    double tx, ty;
    at(scroll::kArrow, 0, tx, ty);
    const double tw = v ? scroll::kThickness : layout_.trackLength;
    const double th = v ? layout_.trackLength : scroll::kThickness;
    // The clip keeps a thumb that runs past the track off the second arrow. SaveDC and RestoreDC
    // drop the clip again afterwards.
    const int saved = SaveDC(s.hDC());
    IntersectClipRect(s.hDC(), sc.ToPixelX(tx), sc.ToPixelY(ty), sc.ToPixelX(tx + tw), sc.ToPixelY(ty + th));
    // Pressed thumbs use pictures 8 to 10 and idle thumbs use 3 to 5, ordered start cap, middle,
    // end cap.
    const int first = thumbPressed_ ? 8 : 3;
    const double start = scroll::kArrow + position_;
    // A cap is 2 pixels along the bar, expressed in twips. Example: at 15 twips per pixel, cap is
    // 30. A 120-twip thumb then has its end cap at start + 90 and a 60-twip middle from start +
    // 30.
    const double cap = 2 * (v ? sc.twipsPerPixelY : sc.twipsPerPixelX);
    paint(first, start, 0, -1);
    paint(first + 2, start + layout_.thumbLength - cap, 0, -1);
    const double middle = layout_.thumbLength - 2 * cap;
    // The middle is drawn only when the thumb is longer than its two caps.
    if (middle > 0) paint(first + 1, start + cap, 0, middle);
    RestoreDC(s.hDC(), saved);
}

void VH_Scroll::Resize() {
    // Layout's own SetSize lands here, and skipping it avoids a nested layout. Any other resize
    // lays out with LargeChange as the page.
    if (inLayout_) return;
    Layout(vertical(), large_);
}

void VH_Scroll::Show() { ApplyEnabled(); }

void VH_Scroll::Paint() { Render(); }

void VH_Scroll::ApplyEnabled() { members::ApplyEnabled(hWnd(), enabled_); }

// ---- members ---------------------------------------------------------------------

STDMETHODIMP VH_Scroll::Dwag(Direction* direction, VARIANT* largChang, VARIANT* result) {
    if (!direction) return E_POINTER;
    return rt::com::Guard([&] {
        std::int64_t page = large_;
        // A null argument, VT_ERROR (an omitted optional) or VT_EMPTY counts as missing, and the
        // page stays LargeChange.
        const bool missing = !largChang || largChang->vt == VT_ERROR || largChang->vt == VT_EMPTY;
        if (!missing) {
            rt::com::Variant v;
            if (FAILED(VariantChangeType(v.get(), largChang, 0, VT_I4)))
                return rt::com::Error(DISP_E_TYPEMISMATCH, L"Type mismatch", IID__VH_Scroll);
            page = v.get()->lVal;
            if (page < 1)
                return rt::com::Error(E_INVALIDARG, L"The page size must be at least 1", IID__VH_Scroll);
        }
        // The direction sets only laidVertical_ for this layout. orientation_ is left unchanged,
        // and a later Resize lays out by orientation_ again.
        Layout(*direction == vScroll, page);
        // VariantInit sets *result to VT_EMPTY without freeing anything it held.
        if (result) VariantInit(result);
        return S_OK;
    });
}

STDMETHODIMP VH_Scroll::get_Orientation(Direction* v) { return Out(v, orientation_); }
STDMETHODIMP VH_Scroll::put_Orientation(Direction* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        orientation_ = *v;
        Layout(vertical(), large_);
        PropertyChanged(L"Orientation");
        return S_OK;
    });
}

STDMETHODIMP VH_Scroll::get_Max(long* v) { return Out(v, max_); }
STDMETHODIMP VH_Scroll::put_Max(long* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        // Example: with Min 0, a Max of 0 or -5 leaves Max unchanged, but the layout still reruns
        // and the change is still reported.
        if (*v > min_) max_ = *v;   // a Max not above Min is ignored
        Layout(vertical(), large_);
        PropertyChanged(L"Max");
        return S_OK;
    });
}

STDMETHODIMP VH_Scroll::get_Min(long* v) { return Out(v, min_); }
STDMETHODIMP VH_Scroll::put_Min(long* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        // Likewise, a Min that is not below Max is ignored.
        if (*v < max_) min_ = *v;
        Layout(vertical(), large_);
        PropertyChanged(L"Min");
        return S_OK;
    });
}

STDMETHODIMP VH_Scroll::get_value(long* v) { return Out(v, value_); }
STDMETHODIMP VH_Scroll::put_value(long* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        // The value is not clamped to Min..Max, and no Change event is raised here.
        value_ = *v;
        position_ = scroll::ThumbPosition(value_, min_, StepNow());
        Redraw();
        PropertyChanged(L"Value");
        return S_OK;
    });
}

STDMETHODIMP VH_Scroll::get_LargeChange(long* v) { return Out(v, large_); }
STDMETHODIMP VH_Scroll::put_LargeChange(long* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        // Zero or negative values become 1. The layout reruns because the page sets the thumb's
        // length.
        large_ = *v <= 0 ? 1 : *v;
        Layout(vertical(), large_);
        PropertyChanged(L"LargeChange");
        return S_OK;
    });
}

STDMETHODIMP VH_Scroll::get_SmallChange(long* v) { return Out(v, small_); }
STDMETHODIMP VH_Scroll::put_SmallChange(long* v) {
    if (!v) return E_POINTER;
    // No relayout is needed here, since SmallChange only sizes the repeat steps in Tick.
    small_ = *v <= 0 ? 1 : *v;
    PropertyChanged(L"SmallChange");
    return S_OK;
}

STDMETHODIMP VH_Scroll::get_Enabled(VARIANT_BOOL* v) {
    return Out(v, Bool(EnabledNow(hWnd(), enabled_)));
}
STDMETHODIMP VH_Scroll::put_Enabled(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        enabled_ = *v != VARIANT_FALSE;
        ApplyEnabled();
        if (!enabled_) {   // no input while disabled: end a repeat or a drag
            timer_.SetEnabled(false);
            dragging_ = false;
            thumbPressed_ = false;
            arrowPressed_ = {};
        }
        // Hides the thumb while disabled, so it is neither drawn nor hit. The next Layout resets
        // thumbShown_ from the fit.
        thumbShown_ = enabled_;
        Redraw();
        PropertyChanged(L"Enabled");
        return S_OK;
    });
}

STDMETHODIMP VH_Scroll::get_hDc(long* v) { return Out(v, Handle32(surface().hDC())); }
STDMETHODIMP VH_Scroll::get_hWnd(long* v) { return Out(v, Handle32(hWnd())); }

// ---- stored properties ---------------------------------------------------------

// The keys themselves are the table's (kStored).
void VH_Scroll::ReadProperties(rt::control::PropertyReader&) { ApplyEnabled(); }

// ---- input -----------------------------------------------------------------------

LRESULT VH_Scroll::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // Quick presses on an arrow or the track are presses, not double-clicks.
    case WM_LBUTTONDBLCLK: msg = WM_LBUTTONDOWN; break;
    case WM_RBUTTONDBLCLK: msg = WM_RBUTTONDOWN; break;
    case WM_MBUTTONDBLCLK: msg = WM_MBUTTONDOWN; break;
    default: break;
    }
    return Control::WindowProc(msg, wParam, lParam);
}

VH_Scroll::Part VH_Scroll::HitPart(double x, double y) const {
    const double along = laidVertical_ ? y : x, across = laidVertical_ ? x : y;
    // Anything outside the bar's thickness or length is Surface. Example: for a horizontal bar
    // with position_ 300 and thumbLength 120, x = 600 is 360 into the track, which lies in [300,
    // 420) and so is Thumb, while x = 700 is Track.
    if (across < 0 || across >= scroll::kThickness || along < 0 || along >= layout_.length) return Part::Surface;
    if (along < scroll::kArrow) return Part::FirstArrow;
    if (along >= layout_.secondArrow) return Part::SecondArrow;
    const double inTrack = along - scroll::kArrow;
    if (thumbShown_ && inTrack >= position_ && inTrack < position_ + layout_.thumbLength) return Part::Thumb;
    return Part::Track;
}

// Gives a part's origin along the bar, so events report coordinates relative to that part. Surface
// and FirstArrow use 0.
void VH_Scroll::Origin(Part part, double& x, double& y) const {
    double along = 0;
    switch (part) {
    case Part::SecondArrow: along = layout_.secondArrow; break;
    case Part::Track: along = scroll::kArrow; break;
    case Part::Thumb: along = scroll::kArrow + position_; break;
    default: break;
    }
    x = laidVertical_ ? 0 : along;
    y = laidVertical_ ? along : 0;
}

void VH_Scroll::MouseEvent(DISPID id, Part part, const MouseArgs& a) {
    double ox, oy;
    Origin(part, ox, oy);
    RaiseMouse(*this, id, a.button, a.shift, a.x - ox, a.y - oy);
}

void VH_Scroll::OnMouseDown(const MouseArgs& a) {
    // The part is fixed by the first button down. Later buttons, moves and the release are
    // reported against that same part until every button is up.
    if (held_ == 0 || pressed_ == Part::None) pressed_ = HitPart(a.x, a.y);
    held_ |= a.button;
    const Part part = pressed_;
    const bool left = a.button == 1;
    switch (part) {
    case Part::FirstArrow:
    case Part::SecondArrow: {
        // Any button starts the repeat on an arrow. The value first moves on a timer tick, not on
        // the press.
        const int i = part == Part::FirstArrow ? 0 : 1;
        repeatDirection_ = i;
        arrowPressed_[i] = true;
        Redraw();
        timer_.SetEnabled(true);
        break;
    }
    case Part::Track:
        if (left) {
            double ox, oy;
            Origin(Part::Track, ox, oy);
            const double along = laidVertical_ ? a.y - oy : a.x - ox;
            const scroll::Hit hit = scroll::HitThumb(along, position_, layout_.thumbLength);
            if (hit != scroll::Hit::Thumb) {
                // A press before the thumb steps by LargeChange towards Min, and one after it
                // steps towards Max.
                const scroll::Move m = scroll::StepValue(BarNow(), large_ < 1 ? 1 : large_, hit == scroll::Hit::After);
                value_ = m.value;
                position_ = m.position;
                Redraw();
            }
            // Change is raised for every left press on the track, including one HitThumb counts as
            // on the thumb's far end, which moves nothing.
            Raise(kChange);
        }
        break;
    case Part::Thumb:
        if (left) {
            double ox, oy;
            Origin(Part::Thumb, ox, oy);
            thumbPressed_ = true;
            dragging_ = true;
            // The grab point within the thumb is rounded to whole twips with nearbyint (nearest,
            // halves to even by default). Both axes are kept, and only the one along the bar is
            // used.
            grabX_ = static_cast<std::int32_t>(std::nearbyint(a.x - ox));
            grabY_ = static_cast<std::int32_t>(std::nearbyint(a.y - oy));
            Redraw();
        }
        break;
    default:
        break;
    }
    MouseEvent(kMouseDown, part, a);
}

void VH_Scroll::OnMouseMove(const MouseArgs& a) {
    // While buttons are held, moves belong to the pressed part, so a drag continues with the
    // cursor off the thumb.
    const Part part = (held_ != 0 && pressed_ != Part::None) ? pressed_ : HitPart(a.x, a.y);
    if (part == Part::Thumb && dragging_ && a.button == 1) {
        double ox, oy;
        Origin(Part::Thumb, ox, oy);
        const double grab = laidVertical_ ? grabY_ : grabX_;
        const double coordinate = laidVertical_ ? a.y - oy : a.x - ox;
        // Only the thumb's position follows the drag; value_ is set on release.
        position_ = scroll::DragPosition(BarNow(), grab, coordinate);
        Redraw();
    }
    MouseEvent(kMouseMove, part, a);
}

void VH_Scroll::OnMouseUp(const MouseArgs& a) {
    // The part is read before pressed_ is cleared, so the release goes to the part that was
    // pressed.
    const Part part = pressed_ != Part::None ? pressed_ : HitPart(a.x, a.y);
    held_ &= ~a.button;
    if (held_ == 0) pressed_ = Part::None;
    switch (part) {
    case Part::FirstArrow:
    case Part::SecondArrow:
        arrowPressed_ = {};
        Redraw();
        timer_.SetEnabled(false);
        break;
    case Part::Thumb:
        if (a.button == 1) {
            thumbPressed_ = false;
            // The value comes from where the thumb was dropped, followed by Change and then
            // Scroll.
            value_ = scroll::ValueAt(BarNow());
            Redraw();
            Raise(kChange);
            Raise(kScroll);
        }
        // A release of any button over the thumb ends the drag.
        dragging_ = false;
        break;
    default:
        break;
    }
    MouseEvent(kMouseUp, part, a);
}

void VH_Scroll::Tick() {
    // Steps by SmallChange, with at least 1, towards Max when repeatDirection_ is 1. A step that
    // reaches a limit stops the timer, but that tick still raises Change.
    const scroll::Move m = scroll::StepValue(BarNow(), small_ < 1 ? 1 : small_, repeatDirection_ != 0);
    value_ = m.value;
    position_ = m.position;
    if (m.atLimit) timer_.SetEnabled(false);
    Redraw();
    Raise(kChange);
}

void VH_Scroll::OnKeyDown(std::int16_t& keyCode, int shift) {
    // The keys follow the orientation given by vertical(): up and left step towards Min, down and
    // right towards Max. The key's own repeat re-enables the timer.
    const int towardsMin = vertical() ? VK_UP : VK_LEFT;
    const int towardsMax = vertical() ? VK_DOWN : VK_RIGHT;
    if (keyCode == towardsMin || keyCode == towardsMax) {
        repeatDirection_ = keyCode == towardsMax ? 1 : 0;
        timer_.SetEnabled(true);
    }
    RaiseKey(*this, kKeyDown, keyCode, shift);
}

void VH_Scroll::OnKeyPress(std::int16_t& keyAscii) { RaiseKeyPress(*this, kKeyPress, keyAscii); }

void VH_Scroll::OnKeyUp(std::int16_t& keyCode, int shift) {
    // Releasing any key stops a repeat, including one a held arrow button started.
    timer_.SetEnabled(false);
    RaiseKey(*this, kKeyUp, keyCode, shift);
}

}  // namespace kaldrien
