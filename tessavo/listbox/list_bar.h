// The list box's vertical bar as the list box uses it: its range, value,
// enabled state and drawing bracket, its window, and its Change and Scroll
// events (handed to the list box through BarEvents).
#pragma once

#include <windows.h>

namespace tessavo {

class BarEvents {
public:
    virtual void BarChange(long long value) = 0;   // the value the event carries
    virtual void BarScroll() = 0;

protected:
    ~BarEvents() = default;
};

class ListBar {
public:
    virtual ~ListBar() = default;
    virtual void SetUnRefresh(bool on) = 0;
    virtual void SetMax(long long v) = 0;
    virtual void SetMin(long long v) = 0;
    virtual void SetValue(long long v) = 0;
    virtual long long Value() = 0;
    virtual void SetEnabled(bool on) = 0;
    virtual void Refresh() = 0;
    virtual void LaunchKeyMouseEvents() = 0;
    virtual HWND hwnd() const = 0;
};

}  // namespace tessavo
