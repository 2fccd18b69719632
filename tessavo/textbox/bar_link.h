// What the text box uses of its two private scroll bars, as one small
// interface, and a plain stand-in that keeps a bar's range and value by the
// bars' rules (no window, no drawing) until the owner-drawn bars take its
// place. Values are Currency (CY: value x 10000).
#pragma once

#include <windows.h>

#include <cstdint>

namespace tessavo::text {

// Events a bar raises to its host, synchronously inside the call that
// causes them. `value` is the event's argument, by reference.
class BarHost {
public:
    virtual void BarChange(bool vertical, CY& value) = 0;
    virtual void BarScroll(bool vertical) = 0;
    virtual void BarMouseUp(bool vertical) = 0;

protected:
    ~BarHost() = default;
};

class PrivateBar {
public:
    virtual ~PrivateBar() = default;

    virtual void SetUnRefreshControl(bool on) = 0;
    virtual void SetMin(CY v) = 0;
    virtual void SetMax(CY v) = 0;
    virtual void SetValue(CY v) = 0;   // raises Change (old value) unless blocked
    virtual CY Min() const = 0;
    virtual CY Max() const = 0;
    virtual CY Value() const = 0;
    virtual void SetEnabled(bool on) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetVisible(bool on) = 0;
    virtual bool Visible() const = 0;
    virtual void SetSteps(CY small, CY large, CY wheel) = 0;
    virtual void SetBlockVS(bool on) = 0;
    virtual void Refresh() = 0;
    virtual void LaunchKeyMouseEvents() = 0;
    // Place in the host, twips.
    virtual void Move(double left, double top, double width, double height) = 0;
    virtual double Left() const = 0;
    virtual double Width() const = 0;
    virtual double Height() const = 0;
};

inline CY Cy(std::int64_t whole) { CY c; c.int64 = whole * 10000; return c; }
inline double CyValue(CY c) { return static_cast<double>(c.int64) / 10000.0; }

// The stand-in: range, value and flags by the bars' Let rules.
class StandInBar final : public PrivateBar {
public:
    StandInBar(BarHost& host, bool vertical, double thickness)
        : host_(host), vertical_(vertical), width_(vertical ? thickness : 0), height_(vertical ? 0 : thickness) {}

    void SetUnRefreshControl(bool) override {}
    void SetMin(CY v) override {
        if (min_.int64 <= value_.int64 && v.int64 != min_.int64) {
            min_ = v;
            Clamp();
        }
    }
    void SetMax(CY v) override {
        if (v.int64 != max_.int64) {
            max_ = v;
            Clamp();
        }
    }
    void SetValue(CY v) override {
        if (v.int64 == value_.int64) {
            blockVS_ = false;
            return;
        }
        if (!blockVS_) {
            CY old = value_;
            host_.BarChange(vertical_, old);
        }
        value_ = v;
        Clamp();
        blockVS_ = false;
    }
    CY Min() const override { return min_; }
    CY Max() const override { return max_; }
    CY Value() const override { return value_; }
    void SetEnabled(bool on) override { enabled_ = on; }
    bool Enabled() const override { return enabled_; }
    void SetVisible(bool on) override { visible_ = on; }
    bool Visible() const override { return visible_; }
    void SetSteps(CY, CY, CY) override {}
    void SetBlockVS(bool on) override { blockVS_ = on; }
    void Refresh() override {}
    void LaunchKeyMouseEvents() override { launched_ = true; }
    void Move(double left, double, double width, double height) override {
        left_ = left;
        if (vertical_) height_ = height;
        else width_ = width;
    }
    double Left() const override { return left_; }
    double Width() const override { return width_; }
    double Height() const override { return height_; }

    // What a user's step on the bar does: the value moves, then Change
    // with the new value (or Scroll while the thumb is dragged).
    void UserStep(CY v, bool dragging = false) {
        value_ = v;
        Clamp();
        if (dragging) {
            host_.BarScroll(vertical_);
        } else {
            CY now = value_;
            host_.BarChange(vertical_, now);
        }
    }
    bool launched() const { return launched_; }
    bool blockVS() const { return blockVS_; }

private:
    void Clamp() {
        if (value_.int64 > max_.int64) value_ = max_;
        if (value_.int64 < min_.int64) value_ = min_;
    }

    BarHost& host_;
    bool vertical_;
    CY min_{.int64 = 0}, max_{.int64 = 100 * 10000}, value_{.int64 = 50 * 10000};
    bool enabled_ = true, visible_ = true, blockVS_ = false, launched_ = false;
    double left_ = 0, width_, height_;
};

}  // namespace tessavo::text
