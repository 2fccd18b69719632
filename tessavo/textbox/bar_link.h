// What the text box uses of its two private scroll bars, as one small
// interface. Values are Currency (CY: value x 10000).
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

}  // namespace tessavo::text
