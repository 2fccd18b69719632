// VH_Scroll: Kaldrien's skinned scroll bar. Two arrow boxes, a track and a
// thumb, all painted from the skin pictures onto the control's surface; the
// parts are places on that surface, and the mouse goes to the part under it
// (or, while a button is held, to the part that took the press).
#pragma once

#include <array>
#include <cstdint>

#include "kaldrien/input/scroll_layout.h"
#include "kaldrien/input/member_util.h"
#include "runtime/control/control.h"
#include "runtime/control/gdi.h"
#include "runtime/control/timers.h"

#include "Kaldrien_h.h"

namespace kaldrien {

class VH_Scroll : public rt::control::ControlOf<_VH_Scroll, &IID__VH_Scroll> {
public:
    static const rt::control::StoredKey kStored[];
    static const rt::control::ControlClass kClass;
    static constexpr DWORD kMiscStatus = members::kMiscStatus;
    VH_Scroll();

    // _VH_Scroll
    STDMETHODIMP Dwag(Direction* direction, VARIANT* largChang, VARIANT* result) override;
    STDMETHODIMP get_Orientation(Direction* v) override;
    STDMETHODIMP put_Orientation(Direction* v) override;
    STDMETHODIMP get_Max(long* v) override;
    STDMETHODIMP put_Max(long* v) override;
    STDMETHODIMP get_Min(long* v) override;
    STDMETHODIMP put_Min(long* v) override;
    STDMETHODIMP get_value(long* v) override;
    STDMETHODIMP put_value(long* v) override;
    STDMETHODIMP get_LargeChange(long* v) override;
    STDMETHODIMP put_LargeChange(long* v) override;
    STDMETHODIMP get_SmallChange(long* v) override;
    STDMETHODIMP put_SmallChange(long* v) override;
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP get_hDc(long* v) override;
    STDMETHODIMP get_hWnd(long* v) override;

protected:
    void ReadProperties(rt::control::PropertyReader& in) override;
    void Resize() override;
    void Show() override;
    void Paint() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void OnMouseDown(const rt::control::MouseArgs& a) override;
    void OnMouseMove(const rt::control::MouseArgs& a) override;
    void OnMouseUp(const rt::control::MouseArgs& a) override;
    void OnKeyDown(std::int16_t& keyCode, int shift) override;
    void OnKeyPress(std::int16_t& keyAscii) override;
    void OnKeyUp(std::int16_t& keyCode, int shift) override;

private:
    enum class Part { None, FirstArrow, SecondArrow, Track, Thumb, Surface };

    bool vertical() const { return orientation_ == vScroll; }
    void Layout(bool vertical, std::int64_t page);
    void Render();
    void Redraw();   // render and show
    float StepNow() const;
    scroll::Bar BarNow() const;
    Part HitPart(double x, double y) const;
    // The part's origin on the surface, in twips.
    void Origin(Part part, double& x, double& y) const;
    void Tick();
    void MouseEvent(DISPID id, Part part, const rt::control::MouseArgs& a);
    void ApplyEnabled();
    bool enabledNow() const { return members::EnabledNow(hWnd(), enabled_); }
    void SetStoredEnabled(bool on) { enabled_ = on; }

    // Stored keys (kStored): reset to their defaults when the control is made.
    Direction orientation_ = HScroll;
    std::int32_t max_ = 100, min_ = 0, value_ = 0, large_ = 1, small_ = 1;
    bool enabled_ = true;

    // What the last layout made: its orientation, sizes and the thumb's place.
    bool laidVertical_ = false;
    scroll::Layout layout_;
    double position_ = 0;
    bool thumbShown_ = false;
    bool inLayout_ = false;
    std::array<bool, 2> arrowPressed_{};
    bool thumbPressed_ = false;

    // Input state.
    int repeatDirection_ = 0;
    bool dragging_ = false;
    std::int32_t grabX_ = 0, grabY_ = 0;
    Part pressed_ = Part::None;
    int held_ = 0;   // buttons held since the press
    rt::control::Timer timer_;

    std::array<rt::control::Bitmap, 11> horizontal_, vertical_;
};

}  // namespace kaldrien
