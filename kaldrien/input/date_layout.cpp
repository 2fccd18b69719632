/*
 * Pure arithmetic for the date box and its calendar panel. LayoutPicker places the box's shapes
 * from its width. The date functions compute month lengths and weekdays on the Gregorian calendar.
 * MonthCells lays out a month on a seven-column grid that starts at day 1's weekday, and
 * PlacePanel turns pixel rectangles into the panel's position in twips.
 */
#include "kaldrien/input/date_layout.h"

#include <algorithm>

namespace kaldrien {

PickerLayout LayoutPicker(int widthTwips) {
    PickerLayout l;
    // Widths up to 400 become 400. For example, a width of 2000 gives the button a left of 1675,
    // and the text a left of 42 and a width of 1613.
    l.width = widthTwips <= kPickerMinWidth ? kPickerMinWidth : widthTwips;
    l.outer = {0, 0, l.width, kPickerHeight};
    l.inner = {22, 22, l.width - 30, 300};
    l.lineX1 = l.inner.left + 10;
    l.lineY = l.inner.top + 10;
    l.lineX2 = l.inner.width - 10;
    l.button = {l.width - kDropWidth - 10, 10, kDropWidth, kDropHeight};
    l.text = {l.inner.left + 20, l.inner.top + 60, l.button.left - (l.inner.left + 20) - 20, 220};
    return l;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int Weekday(int year, int month, int day) {
    // Sakamoto's method on the proleptic Gregorian calendar: 0 is Sunday.
    static constexpr int kOffset[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    int y = year;
    if (month < 3) y -= 1;
    // Example for 2024-03-05: 2024 + 506 - 20 + 5 + 2 + 5 = 2522, and 2522 % 7 = 2, which is
    // Tuesday.
    const int w = (y + y / 4 - y / 100 + y / 400 + kOffset[(month - 1) % 12] + day) % 7;
    // Adding 7 keeps a negative remainder within 0..6 before the shift to 1..7.
    return (w + 7) % 7 + 1;
}

std::array<DayCell, 31> MonthCells(int year, int month) {
    std::array<DayCell, 31> cells{};
    const int first = Weekday(year, month, 1) - 1;   // column of day 1
    const int days = DaysInMonth(year, month);
    for (int k = 0; k < 31; ++k) {
        const int slot = first + k;
        const int column = slot % 7;
        // Example: March 2024 starts on a Friday, so first = 5. Day 1 sits at x 2520 in row 0. Day
        // 3 wraps to column 0 of row 1, at x 120 and y 1090, and is marked as weekend.
        cells[k] = {120 + 480 * column, 810 + 280 * (slot / 7), k < days, column == 0 || column == 6};
    }
    return cells;
}

void StepMonth(int mode, int& year, int& month) {
    switch (mode) {
    // At a limit the step does nothing. For example, month 1 stepped back stays 1.
    case 0: if (year > kMinYear) --year; break;
    case 1: if (month > 1) --month; break;
    case 2: if (month < 12) ++month; break;
    case 3: if (year < kMaxYear) ++year; break;
    default: break;
    }
}

std::wstring TwoDigits(int month) {
    std::wstring s = std::to_wstring(month);
    return s.size() == 1 ? L"0" + s : s;
}

std::wstring TodayText(int year, int month, int day) {
    std::wstring y = std::to_wstring(year);
    while (y.size() < 4) y.insert(0, L"0");
    return L"今天:" + y + L"-" + TwoDigits(month) + L"-" + TwoDigits(day);
}

std::wstring DayText(const std::wstring& yearText, const std::wstring& monthText, int day, int weekday) {
    static const wchar_t* const kNames[] = {L"星期日", L"星期一", L"星期二", L"星期三",
                                            L"星期四", L"星期五", L"星期六"};
    // A weekday outside 1..7 gives an empty name, but the space before it stays.
    const wchar_t* name = weekday >= 1 && weekday <= 7 ? kNames[weekday - 1] : L"";
    return yearText + L"-" + monthText + L"-" + std::to_wstring(day) + L" " + name;
}

void PlacePanel(const PixelBox& control, const PixelBox& work, int tpp, int& left, int& top) {
    const long bottom = control.bottom * tpp, workBottom = work.bottom * tpp;
    // Example at 15 twips per pixel: a control bottom of 700 and a work-area bottom of 1040 give
    // 2860 + 10500 < 15600, so the panel goes under the control at 10500.
    top = kPanelHeight + bottom < workBottom ? bottom : control.top * tpp - kPanelHeight;   // equal: over
    left = control.left * tpp;
    const long workRight = work.right * tpp;
    // Example: a left of 1800 and a work-area right of 1920 give 27000 + 3390 > 28800, so left
    // becomes 25400.
    if (left + kPanelWidth > workRight) left = workRight - kPanelWidth - 10;
    // These clamps run last, so they override both placements above.
    left = std::max<long>(left, work.left * tpp);
    top = std::max<long>(top, work.top * tpp);
}

}  // namespace kaldrien
