// The text box's two private bars as the library's own private scroll-bar
// controls, held as constituent controls. They are made in a window of the
// text box's choosing and follow the edits into the control's window.
#pragma once

#include <windows.h>

#include "runtime/control/ole_child.h"
#include "tessavo/scroll/private_bars.h"
#include "tessavo/textbox/bar_link.h"

namespace tessavo::text {

// Adapts one private scroll-bar control to PrivateBar: it creates the control as a child window,
// forwards the interface calls to it when it exists and turns its events into BarHost calls.
template <typename Bar>
class ChildBar final : public PrivateBar {
public:
    // Vertical only for NxVScrollPrivate; any other Bar is treated as horizontal.
    static constexpr bool kVertical = std::is_same_v<Bar, scroll::NxVScrollPrivate>;

    // The thickness is fixed here, and the length along the bar stays 0 until Move. With 255 twips
    // at 15 twips per pixel, t = 17, and a vertical child starts as {0, 0, 17, 1}.
    ChildBar(BarHost& host, HWND parent, double thicknessTwips, double twipsPerPixel)
        : host_(host), tpp_(twipsPerPixel), width_(kVertical ? thicknessTwips : 0),
          height_(kVertical ? 0 : thicknessTwips) {
        const int t = rt::control::RoundToInt(thicknessTwips / tpp_);
        child_.Create(&rt::control::Create<Bar>, parent, RECT{0, 0, kVertical ? t : 1, kVertical ? 1 : t},
                      [this](DISPID id, DISPPARAMS& args) { OnEvent(id, args); }, nullptr, true);
    }

    HWND hwnd() const { return child_.hwnd(); }
    IDispatch* object() const { return child_.object(); }
    // Null until the child exists; every forwarder below checks it, and the readers then report 0
    // or False.
    Bar* bar() const { return scroll::BarOf<Bar>(child_); }

    void SetUnRefreshControl(bool on) override {
        if (Bar* b = bar()) b->SetUnRefresh(on);
    }
    void SetMin(CY v) override {
        // CY units pass through unchanged as Currency units, with no scaling.
        if (Bar* b = bar()) b->SetMin(Currency::FromUnits(v.int64));
    }
    void SetMax(CY v) override {
        if (Bar* b = bar()) b->SetMax(Currency::FromUnits(v.int64));
    }
    void SetValue(CY v) override {
        if (Bar* b = bar()) b->SetValue(Currency::FromUnits(v.int64));
    }
    CY Min() const override { return Units(bar() ? bar()->min().Units() : 0); }
    CY Max() const override { return Units(bar() ? bar()->max().Units() : 0); }
    CY Value() const override { return Units(bar() ? bar()->value().Units() : 0); }
    void SetEnabled(bool on) override {
        VARIANT_BOOL v = on ? VARIANT_TRUE : VARIANT_FALSE;
        if (Bar* b = bar()) b->put_Enabled(&v);
    }
    bool Enabled() const override {
        VARIANT_BOOL v = VARIANT_FALSE;
        if (Bar* b = bar()) b->get_Enabled(&v);
        return v != VARIANT_FALSE;
    }
    void SetVisible(bool on) override {
        // visible_ records the request even without a window; SW_SHOWNA shows the bar without
        // activating it.
        visible_ = on;
        if (hwnd()) ShowWindow(hwnd(), on ? SW_SHOWNA : SW_HIDE);
    }
    bool Visible() const override { return visible_; }
    void SetSteps(CY small, CY large, CY wheel) override {
        if (Bar* b = bar()) {
            b->put_SmallChange(&small);
            b->put_LargeChange(&large);
            b->put_WheelChange(&wheel);
        }
    }
    void SetBlockVS(bool on) override {
        VARIANT_BOOL v = on ? VARIANT_TRUE : VARIANT_FALSE;
        if (Bar* b = bar()) b->put_BlockVS(&v);
    }
    void Refresh() override {
        if (Bar* b = bar()) b->Refresh();
    }
    void LaunchKeyMouseEvents() override {
        if (Bar* b = bar()) b->LaunchKeyMouseEvents();
    }
    void Move(double left, double top, double width, double height) override {
        left_ = left;
        top_ = top;
        // Only the length follows Move (height for a vertical bar, width for a horizontal one);
        // the thickness set at construction is kept.
        if (kVertical) height_ = height;
        else width_ = width;
        Place();
    }
    // The bar's width in its host (the VScroll let docks it anew).
    void SetWidth(double twips) {
        // Sets width_ directly, which is the thickness of a vertical bar.
        width_ = twips;
        Place();
    }
    void SetLeft(double twips) {
        left_ = twips;
        Place();
    }
    double Left() const override { return left_; }
    double Width() const override { return width_; }
    double Height() const override { return height_; }

private:
    static CY Units(std::int64_t u) {
        CY c;
        c.int64 = u;
        return c;
    }
    void Place() {
        const auto px = [&](double t) { return rt::control::RoundToInt(t / tpp_); };
        const int l = px(left_), t = px(top_);
        // Twips are rounded to pixels, and negative sizes are clamped to 0: left 150 twips at 15
        // gives 10 pixels.
        child_.Move(RECT{l, t, l + std::max(0, px(width_)), t + std::max(0, px(height_))});
    }
    void OnEvent(DISPID id, DISPPARAMS& args) {
        // Change is forwarded only when its first argument is a non-null currency passed by
        // reference. The host gets the event's own value, so anything it writes reaches that
        // argument.
        if (id == scroll::kChangeEvent && args.cArgs >= 1 && args.rgvarg[0].vt == (VT_BYREF | VT_CY) &&
            args.rgvarg[0].pcyVal) {
            host_.BarChange(kVertical, *args.rgvarg[0].pcyVal);
        } else if (id == scroll::kScrollEvent) {
            host_.BarScroll(kVertical);
        } else if (id == 9) {   // MouseUp
            host_.BarMouseUp(kVertical);
        }
    }

    BarHost& host_;
    double tpp_;
    rt::control::ChildControl child_;
    bool visible_ = true;
    // width_ and height_ are always set by the constructor's initialiser list.
    double left_ = 0, top_ = 0, width_, height_;
};

}  // namespace tessavo::text
