// Layout of the date box and of its calendar panel, the panel's month grid,
// stepping and texts, and the panel's place on the screen. No Windows headers;
// places in twips unless said otherwise.
#pragma once

#include <array>
#include <string>

namespace kaldrien {

// ---- the date box ----------------------------------------------------------
inline constexpr int kPickerHeight = 330;
inline constexpr int kPickerMinWidth = 400;
inline constexpr int kDropWidth = 315, kDropHeight = 300;   // 21 x 20 pixels

struct TwipRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TwipRect&) const = default;
};

struct PickerLayout {
    int width = 0;             // the control's width after the minimum
    TwipRect outer, inner;     // Shape1, Shape2
    int lineX1 = 0, lineY = 0, lineX2 = 0;   // Line1
    TwipRect button, text;     // PicButton, Text1
    bool operator==(const PickerLayout&) const = default;
};
PickerLayout LayoutPicker(int widthTwips);

// ---- dates -------------------------------------------------------------------
// Years the panel shows and a picked date can hold (those of a date value).
inline constexpr int kMinYear = 100, kMaxYear = 9999;

bool IsLeapYear(int year);                    // Gregorian
int DaysInMonth(int year, int month);         // 28..31; 0 for a month outside 1..12
int Weekday(int year, int month, int day);    // Sunday 1 .. Saturday 7

// ---- the calendar panel -----------------------------------------------------
inline constexpr int kPanelWidth = 3390, kPanelHeight = 2860;
inline constexpr int kCellWidth = 255, kCellHeight = 225;

struct DayCell {
    int left = 0, top = 0;
    bool enabled = false;   // a day of the month
    bool weekend = false;   // Sunday or Saturday: drawn 0x8080FF
};
// The 31 cells of a month (cell k shows day k + 1); the cells after the
// month's last day continue the rows, disabled.
std::array<DayCell, 31> MonthCells(int year, int month);

// One step of a held header arrow (0 "<<", 1 "<", 2 ">", 3 ">>"): the month
// does not wrap; years stay within kMinYear..kMaxYear.
void StepMonth(int mode, int& year, int& month);

std::wstring TwoDigits(int month);                                  // "03"
std::wstring TodayText(int year, int month, int day);               // "今天:2024-03-05"
std::wstring DayText(const std::wstring& yearText, const std::wstring& monthText, int day,
                     int weekday);                                  // "2024-03-5 星期二"

// ---- placing the panel -------------------------------------------------------
struct PixelBox {
    long left = 0, top = 0, right = 0, bottom = 0;
};
// The panel's top left in twips for a control at `control` (screen pixels)
// inside the work area `work` (screen pixels) of its monitor: under the
// control when it ends above the work area's bottom (ending on it does not
// fit), else over it; moved
// left so that its right edge lies 10 twips inside the work area's right
// edge when it would pass it; never left of the work area.
void PlacePanel(const PixelBox& control, const PixelBox& work, int twipsPerPixel, int& left, int& top);

}  // namespace kaldrien
