// The month calendar panel of the date box: a pop-up window (popup.h) shown
// outside the host window, with the month / year header and its stepping
// arrows, weekday names, day cells and the today label. It lays itself out
// with MoveDateCap, steps months while an arrow is held, and reports a
// picked date to its owner; a close poll hides it after a mouse press
// outside the date box and the panel.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "kaldrien/input/date_layout.h"
#include "kaldrien/input/strip_layout.h"
#include "runtime/control/popup.h"
#include "runtime/control/surface.h"
#include "runtime/control/timers.h"

namespace kaldrien {

class CalendarPanel final : public rt::control::PopupWindow {
public:
    // onPick(year, month, day, date): a day or the today label was picked
    // (the panel is hidden and its close poll stopped afterwards);
    // onClose(): the close poll or the owner hid it.
    CalendarPanel(std::function<void(DATE)> onPick, std::function<void()> onClose);
    ~CalendarPanel() override;
    CalendarPanel(const CalendarPanel&) = delete;
    CalendarPanel& operator=(const CalendarPanel&) = delete;

    // Lays the panel out for a month and marks a day (none for day < 1);
    // the zero date for no day. Works shown or hidden.
    DATE MoveDateCap(int year, int month, int day);

    // Opens at a place in twips (screen), or closes it.
    void Open(int leftTwips, int topTwips, const ScreenRect& dropRect);
    void Close();   // hides it and stops the close poll (no onClose)

    int selYear = 0, selMonth = 0, selDay = 0;

    // What it shows (for the owner and the tests).
    const std::wstring& monthText() const { return monthText_; }
    const std::wstring& yearText() const { return yearText_; }
    const std::wstring& todayText() const { return todayText_; }

private:
    enum class Hit { None, Arrow, Day, TodayLabel, BottomStrip, Background };
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) override;
    void Paint();
    void Redraw();
    Hit HitTest(int xTwips, int yTwips, int& index) const;
    RECT LabelRect(int x, int y, const std::wstring& text, HFONT font) const;   // twips
    void MouseMove(int x, int y);
    void MouseDown(int x, int y);
    void MouseUp(int x, int y);
    void StepTick();
    void ClosePoll();
    void Pick(int year, int month, int day);
    void ResetTodayText();

    std::function<void(DATE)> onPick_;
    std::function<void()> onClose_;
    rt::control::Font headerFont_, cellFont_, plainFont_;
    rt::control::Timer stepTimer_, closeTimer_;
    ScreenRect dropRect_;

    std::wstring monthText_, yearText_, todayText_;
    std::array<DayCell, 31> cells_{};
    int highlightedDay_ = -1;    // cell with the highlight
    int arrowHighlight_ = -1;
    bool todayHighlight_ = false;
    bool todayFrame_ = false;
    int todayCell_ = -1;
    int stepMode_ = 0;
    int pressedDay_ = -1;
    bool pressedToday_ = false;
};

}  // namespace kaldrien
