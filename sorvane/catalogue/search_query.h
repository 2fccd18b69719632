// The search form's query and the small rules of the listings: recent dates,
// the recent-days slider, the saved-folder display text and bare picture
// records. No Windows headers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/data/statement.h"
#include "sorvane/catalogue/result_list.h"

namespace sorvane::catalogue {

// The state of the search form as the query builder reads it: a box is
// ticked, an option chosen, when its Value is exactly 1; a text is filled
// when not "" (blanks count).
struct SearchForm {
    bool styleAll = true;                 // Check7
    std::array<bool, 5> styles{};         // Check1..Check5: 欧式 美式 古典 现代 中式
    std::wstring styleText;               // Combo8
    bool typeAll = true;                  // Check14
    std::array<bool, 5> types{};          // Check8..Check12: 家具 装饰 灯具 厨卫 电器
    std::wstring typeText;                // Combo9
    bool complexityAll = true;            // Check18
    std::array<bool, 3> complexities{};   // Check15..Check17: 简单 一般 复杂 (复杂 with 很复杂)
    bool datesIgnored = true;             // Check19
    std::wstring addedFrom;               // Text1 (起始)
    std::wstring addedTo;                 // Text2 (结束)
    std::wstring name;                    // Text24
    bool nameExact = false;               // Option13
    std::wstring file;                    // Text25
    bool fileExact = false;               // Option20
    bool kindAll = true;                  // Option19
    bool kindMaterial = false;            // Option17
    std::wstring keywords;                // Text5
    bool keywordExact = false;            // Option1
    bool keywordFuzzy = true;             // Option2 (neither: 多项)
};

// What the search says of a date box that holds no date.
inline constexpr const wchar_t* kBadStartDate = L"起始日期无效，请按 yyyy/mm/dd 填写，例如 2013/05/07";
inline constexpr const wchar_t* kBadEndDate = L"结束日期无效，请按 yyyy/mm/dd 填写，例如 2013/05/07";

// A date box of the search form: "" when it holds nothing but blanks, the
// date as "yyyy/mm/dd" when it holds one ("yyyy/m/d" and "-" between the
// parts are read too; blanks around it are ignored), nothing when it holds
// something that is no date.
std::optional<std::wstring> SearchDate(std::wstring_view box);

// "select * from mytable " and, when a group filters, "where " with the
// groups' bracketed clauses joined by " and ": style, type, complexity,
// date added, name, file, kind, keywords. Every text of the form is a bound
// value. Nothing, with `problem` saying which, when a date box that filters
// holds no date.
std::optional<rt::data::Statement> BuildSearchQuery(const SearchForm& form, std::wstring* problem = nullptr);

// The keyword box after a preset pick: the pick alone into an empty box,
// else appended after one blank.
std::wstring WithPickedKeyword(std::wstring_view box, std::wstring_view picked);

// Days since 0000-03-01 of a date written "yyyy/mm/dd" (month and day may
// have one digit, "-" may separate); nothing when the text is no date.
std::optional<std::int64_t> DayNumberOfText(std::wstring_view text);
std::int64_t DayNumber(int year, int month, int day);

// True when `date` lies between `days` whole days before `today` and today,
// both included; false for a date after today. Nothing when the text is no
// date: the recent listing then lists the row.
std::optional<bool> IsRecentlyUsed(std::wstring_view date, std::int32_t days, std::int64_t today);

// The recent-days slider: the knob (width `knob`) is dragged from `trackLeft`
// to trackLeft + track - knob; its place in days is its distance from the
// track's left edge over the track's whole width, times 30 (0 to 25 by
// dragging with the stored sizes; start-up may place it further right, up to
// the track's right edge for 30).
struct SliderGeometry {
    double trackLeft = 0;
    double track = 0;
    double knob = 0;
    double Travel() const { return track - knob; }
};
// The pointer's x inside the knob at a press, to the nearest whole number
// (halves to even), limited to 16 bits.
std::int16_t KnobGrab(double x);
// The knob's Left while dragged: its Left moved by x - grab, kept on the track.
double KnobLeftAfterMove(const SliderGeometry& g, double knobLeft, double x, std::int16_t grab);
// The days the knob's place stands for, in single precision (for the
// settings file), and to the nearest whole number (halves to even).
float KnobDays(const SliderGeometry& g, double knobLeft);
std::int32_t RecentDaysOfKnob(const SliderGeometry& g, double knobLeft);
// The knob's Left for a number of days (0..30): the track's width times
// days / 30 right of its left edge, in single precision.
double KnobLeftOfDays(const SliderGeometry& g, std::int32_t days);

// What the saved-folder list shows of a path: the path when it has at most
// 13 characters, else "..." and its last 13 characters.
std::wstring SavedFolderText(std::wstring_view path);

// A picture file by name: the text after its last "." (the whole name
// without one) is exactly "jpg", "png" or "bmp".
bool IsPictureName(std::wstring_view name);

// A bare picture record of file `name` in `folder` (which ends in "\"):
// slot 17 the full path, slot 18 the path without extension (empty when the
// name has no "."), slot 22 the name.
void SetBarePicture(ResultRecord& record, std::wstring_view folder, std::wstring_view name);

}  // namespace sorvane::catalogue
