/*
 * Draws and drives the calendar pop-up. Handle turns mouse messages into twip points, HitTest maps
 * a point to an arrow, a day cell, the today label or a strip, and the mouse handlers change
 * highlight and press state before Redraw repaints the whole surface. MoveDateCap alone rebuilds
 * the month texts and cells: StepTick calls it on each tick while an arrow is held, and Pick calls
 * it before hiding the panel and reporting the date. Layout constants are in twips and are turned
 * into pixels by PxRect only when drawing, and closeTimer_ runs while the panel is open.
 */
#include "kaldrien/input/calendar_panel.h"

#include "runtime/control/entry.h"
#include "runtime/control/gdi.h"
#include "runtime/control/module_class.h"

namespace kaldrien {
namespace {

using rt::control::OleColour;

constexpr OleColour kPanelBack = 0xFCEFDC, kBorder = 0x59620F, kStripBack = 0xF7E1BF;
constexpr OleColour kHeaderText = 0x004000, kHighlight = 0xFDE26F;
constexpr OleColour kWeekend = 0x8080FF, kWeekday = 0x800000, kRed = 0x0000FF;
constexpr int kTpp = 15;   // the panel's fixed twips per pixel
const wchar_t* const kArrows[] = {L"<<", L"<", L">", L">>"};
constexpr POINT kArrowAt[] = {{360, 120}, {720, 120}, {2400, 120}, {2760, 120}};
const wchar_t* const kWeekdays[] = {L"日", L"一", L"二", L"三", L"四", L"五", L"六"};
constexpr RECT kWeekStrip{30, 400, 30 + 3325, 400 + 375};
constexpr RECT kBottomStrip{30, 2465, 30 + 3325, 2465 + 375};
constexpr POINT kTodayAt{30 + 440, 2465 + 120};

// Integer division truncates: 30 twips give 2 px and 29 give 1.
int Px(int twips) { return twips / kTpp; }
RECT PxRect(const RECT& t) { return {Px(t.left), Px(t.top), Px(t.right), Px(t.bottom)}; }
COLORREF Rgb(OleColour c) { return rt::control::ResolveColour(c); }

HFONT MakeFont(const wchar_t* face, double points, bool bold, int charset) {
    LOGFONTW lf{};
    // A negative lfHeight asks for a character height; points are converted at a fixed 96 DPI, so
    // 10.5 pt gives 14.5 and is cut to 14 px.
    lf.lfHeight = -static_cast<LONG>(points * 96 / 72 + 0.5);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = static_cast<BYTE>(charset);
    // Copies at most LF_FACESIZE - 1 characters; the zeroed LOGFONTW supplies the terminator.
    wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}

void Fill(HDC dc, const RECT& r, OleColour c) {
    rt::control::Brush b(CreateSolidBrush(Rgb(c)));
    FillRect(dc, &r, b.get());
}

void Outline(HDC dc, const RECT& r, OleColour c) {
    rt::control::Brush b(CreateSolidBrush(Rgb(c)));
    FrameRect(dc, &r, b.get());
}

void Text(HDC dc, const RECT& r, const std::wstring& s, HFONT font, COLORREF colour, UINT format) {
    rt::control::SelectScope sel(dc, font);
    const COLORREF old = SetTextColor(dc, colour);
    const int mode = SetBkMode(dc, TRANSPARENT);
    RECT box = r;
    // DT_NOCLIP lets the month and year texts at their zero-size rectangles show at all.
    DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &box, format | DT_NOCLIP | DT_SINGLELINE);
    // Restoring the mode and the colour leaves the surface DC as it was for the next drawing call.
    SetBkMode(dc, mode);
    SetTextColor(dc, old);
}

DATE DateOf(int y, int m, int d) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    DATE date = 0;
    SystemTimeToVariantTime(&st, &date);
    return date;
}

bool StrictlyInPanel(HWND panel, POINT p) {
    RECT r{};
    // GetWindowRect gives screen coordinates, the same space as the GetCursorPos point that
    // ClosePoll passes in.
    if (!panel || !GetWindowRect(panel, &r)) return false;
    return StrictlyInside({r.left, r.top, r.right, r.bottom}, p.x, p.y);
}

}  // namespace

CalendarPanel::CalendarPanel(std::function<void(DATE)> onPick, std::function<void()> onClose)
    : onPick_(std::move(onPick)), onClose_(std::move(onClose)),
      headerFont_(MakeFont(L"宋体", 10.5, true, 134)), cellFont_(MakeFont(L"宋体", 10.5, false, 134)),
      plainFont_(MakeFont(L"MS Sans Serif", 8.25, false, 0)),
      stepTimer_([this] { StepTick(); }), closeTimer_([this] { ClosePoll(); }) {
    stepTimer_.SetInterval(100);
    closeTimer_.SetInterval(100);
    surface().Resize(Px(kPanelWidth), Px(kPanelHeight));
    surface().SetScaleMode(3);
}

CalendarPanel::~CalendarPanel() { Destroy(); }

LRESULT CalendarPanel::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    // Client coordinates are signed 16-bit values; the cast through short keeps points left of or
    // above the panel negative before they are scaled to twips.
    const int x = static_cast<short>(LOWORD(lp)) * kTpp, y = static_cast<short>(HIWORD(lp)) * kTpp;
    switch (msg) {
    case WM_MOUSEMOVE: MouseMove(x, y); return 0;
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK:
        MouseDown(x, y);
        return 0;
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP: MouseUp(x, y); return 0;
    default: break;
    }
    return PopupWindow::Handle(msg, wp, lp);
}

DATE CalendarPanel::MoveDateCap(int year, int month, int day) {
    monthText_ = TwoDigits(month);
    yearText_ = std::to_wstring(year);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    todayText_ = TodayText(now.wYear, now.wMonth, now.wDay);
    cells_ = MonthCells(year, month);
    // The red frame is drawn only in the current month; todayCell_ is set in every case, and Paint
    // checks todayFrame_ first.
    todayFrame_ = now.wYear == year && now.wMonth == month;
    todayCell_ = now.wDay - 1;
    // Example: day 15 highlights cell 14; day 0 clears the highlight and returns the zero date.
    highlightedDay_ = day >= 1 ? day - 1 : -1;
    Redraw();
    return day < 1 ? 0 : DateOf(year, month, day);
}

void CalendarPanel::Open(int leftTwips, int topTwips, const ScreenRect& dropRect) {
    // If Create fails nothing changes and the close poll stays off.
    if (!Create(L"Kaldrien.Calendar")) return;
    dropRect_ = dropRect;
    ShowAt(leftTwips / kTpp, topTwips / kTpp, Px(kPanelWidth), Px(kPanelHeight));
    Redraw();
    closeTimer_.SetEnabled(true);
}

void CalendarPanel::Close() {
    stepTimer_.SetEnabled(false);
    closeTimer_.SetEnabled(false);
    Hide();
}

RECT CalendarPanel::LabelRect(int x, int y, const std::wstring& text, HFONT font) const {
    SIZE size{};
    HDC dc = surface().hDC();
    {
        rt::control::SelectScope sel(dc, font);
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    }
    // GDI measures in pixels; scaling by kTpp gives a twip rectangle that can be compared with
    // HitTest's twip points, and Paint turns it back with PxRect.
    return {x, y, x + size.cx * kTpp, y + size.cy * kTpp};
}

CalendarPanel::Hit CalendarPanel::HitTest(int x, int y, int& index) const {
    const POINT p{x, y};
    // The first match wins: arrows come before cells, and the today label before the bottom strip
    // that contains it.
    for (int i = 0; i < 4; ++i) {
        const RECT r = LabelRect(kArrowAt[i].x, kArrowAt[i].y, kArrows[i], headerFont_.get());
        if (PtInRect(&r, p)) {
            index = i;
            return Hit::Arrow;
        }
    }
    for (int k = 0; k < 31; ++k) {
        const RECT r{cells_[k].left, cells_[k].top, cells_[k].left + kCellWidth, cells_[k].top + kCellHeight};
        if (PtInRect(&r, p)) {
            index = k;
            return cells_[k].enabled ? Hit::Day : Hit::None;   // greyed cells take no input
        }
    }
    const RECT today = LabelRect(kTodayAt.x, kTodayAt.y, todayText_, plainFont_.get());
    if (PtInRect(&today, p)) return Hit::TodayLabel;
    if (PtInRect(&kBottomStrip, p)) return Hit::BottomStrip;
    // The weekday strip reports None, so MouseMove returns early and keeps every highlight and the
    // current text.
    if (PtInRect(&kWeekStrip, p)) return Hit::None;
    return Hit::Background;
}

void CalendarPanel::ResetTodayText() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    todayText_ = TodayText(now.wYear, now.wMonth, now.wDay);
}

void CalendarPanel::MouseMove(int x, int y) {
    int index = -1;
    switch (HitTest(x, y, index)) {
    case Hit::Arrow: arrowHighlight_ = index; break;
    case Hit::Background:
        arrowHighlight_ = -1;
        todayHighlight_ = false;
        ResetTodayText();
        break;
    case Hit::BottomStrip: todayHighlight_ = false; break;
    case Hit::TodayLabel:
        todayHighlight_ = true;
        ResetTodayText();
        break;
    case Hit::Day: {
        const int year = _wtoi(yearText_.c_str()), month = _wtoi(monthText_.c_str());
        // Hovering a day puts that day's text in place of the today text; moving onto the
        // background or the today label brings back today's text.
        todayText_ = DayText(yearText_, monthText_, index + 1, Weekday(year, month, index + 1));
        break;
    }
    default: return;
    }
    Redraw();
}

void CalendarPanel::MouseDown(int x, int y) {
    int index = -1;
    switch (HitTest(x, y, index)) {
    case Hit::Arrow:
        stepMode_ = index;
        stepTimer_.SetEnabled(true);   // the first step comes with the first tick
        // Capture sends the release to the panel even outside it, so MouseUp always stops the step
        // timer.
        SetCapture(hwnd());
        break;
    case Hit::Day:
        highlightedDay_ = index;
        pressedDay_ = index;
        SetCapture(hwnd());
        Redraw();
        break;
    case Hit::TodayLabel: pressedToday_ = true; break;
    default: break;
    }
}

void CalendarPanel::MouseUp(int x, int y) {
    if (GetCapture() == hwnd()) ReleaseCapture();
    // A release that ends arrow stepping does nothing else.
    if (stepTimer_.enabled()) {
        stepTimer_.SetEnabled(false);
        return;
    }
    if (pressedDay_ >= 0) {   // the cell that took the press, wherever released
        const int day = pressedDay_ + 1;
        pressedDay_ = -1;
        Pick(_wtoi(yearText_.c_str()), _wtoi(monthText_.c_str()), day);
        return;
    }
    int index = -1;
    const bool onToday = HitTest(x, y, index) == Hit::TodayLabel;
    // The today label picks only when both the press and the release are on it; any other release
    // just clears the press.
    if (pressedToday_ && onToday) {
        pressedToday_ = false;
        todayHighlight_ = false;
        SYSTEMTIME now{};
        GetLocalTime(&now);
        Pick(now.wYear, now.wMonth, now.wDay);
        return;
    }
    pressedToday_ = false;
}

void CalendarPanel::Pick(int year, int month, int day) {
    selYear = year;
    selMonth = month;
    selDay = day;
    // The panel is laid out for the picked month before it is hidden, so it shows that month when
    // it next opens.
    const DATE date = MoveDateCap(year, month, day);
    Hide();
    if (onPick_) onPick_(date);
    // Stopping the close poll keeps the hidden panel from closing again and calling onClose_.
    closeTimer_.SetEnabled(false);
}

void CalendarPanel::StepTick() {
    // The shown texts hold the current month, so each tick reads them back, steps them and writes
    // them again.
    int year = _wtoi(yearText_.c_str()), month = _wtoi(monthText_.c_str());
    StepMonth(stepMode_, year, month);
    // The selected day is marked again only when stepping comes back to its month; any other month
    // gets day 0, with no highlight.
    MoveDateCap(year, month, year == selYear && month == selMonth ? selDay : 0);
}

void CalendarPanel::ClosePoll() {
    POINT p{};
    GetCursorPos(&p);
    // Virtual-key codes 1 to 4 are VK_LBUTTON, VK_RBUTTON, VK_CANCEL and VK_MBUTTON; a nonzero
    // GetAsyncKeyState means the key is down or was pressed since the last call.
    for (int key = 1; key <= 4; ++key) {
        if (GetAsyncKeyState(key) == 0) continue;
        // A press inside the drop rectangle or the panel does not close it here.
        if (StrictlyInside(dropRect_, p.x, p.y) || StrictlyInPanel(hwnd(), p)) continue;
        // Close runs before onClose_, so the owner sees the panel already hidden with both timers
        // stopped.
        Close();
        if (onClose_) onClose_();
        return;
    }
}

void CalendarPanel::Redraw() {
    Paint();
    // Paint always draws into the surface, and Refresh only shows it when visible, so MoveDateCap
    // on a hidden panel prepares the next opening.
    if (visible()) surface().Refresh();
}

void CalendarPanel::Paint() {
    HDC dc = surface().hDC();
    if (!dc) return;
    const RECT all{0, 0, Px(kPanelWidth), Px(kPanelHeight)};
    Fill(dc, all, kPanelBack);
    Outline(dc, all, kBorder);
    for (int i = 0; i < 4; ++i) {
        const RECT r = PxRect(LabelRect(kArrowAt[i].x, kArrowAt[i].y, kArrows[i], headerFont_.get()));
        if (arrowHighlight_ == i) Fill(dc, r, kHighlight);
        Text(dc, r, kArrows[i], headerFont_.get(), Rgb(kHeaderText), DT_CENTER);
    }
    Text(dc, PxRect({1320, 135, 1320, 135}), monthText_, plainFont_.get(), Rgb(kHeaderText), DT_LEFT);
    Text(dc, PxRect({1680, 135, 1680, 135}), yearText_, plainFont_.get(), Rgb(kHeaderText), DT_LEFT);
    Fill(dc, PxRect(kWeekStrip), kStripBack);
    for (int k = 0; k < 7; ++k) {
        // Weekday names sit 480 twips apart, 120 twips into the strip; names 0 and 6 take the
        // weekend colour.
        const int x = kWeekStrip.left + 120 + 480 * k, y = kWeekStrip.top + 90;
        Text(dc, PxRect({x, y, x + 195, y + 195}), kWeekdays[k], cellFont_.get(),
             Rgb(k == 0 || k == 6 ? kWeekend : kWeekday), DT_LEFT);
    }
    for (int k = 0; k < 31; ++k) {
        const DayCell& c = cells_[k];
        const RECT r = PxRect({c.left, c.top, c.left + kCellWidth, c.top + kCellHeight});
        if (highlightedDay_ == k) Fill(dc, r, kHighlight);
        // Cells that are not enabled use the system grey text colour, matching HitTest, which
        // gives them no input.
        const COLORREF colour = !c.enabled ? GetSysColor(COLOR_GRAYTEXT) : Rgb(c.weekend ? kWeekend : kWeekday);
        Text(dc, r, std::to_wstring(k + 1), cellFont_.get(), colour, DT_CENTER);
    }
    if (todayFrame_ && todayCell_ >= 0 && todayCell_ < 31) {
        const DayCell& c = cells_[todayCell_];
        // The frame is 255 twips square, starting 5 twips above and left of the today cell.
        Outline(dc, PxRect({c.left - 5, c.top - 5, c.left - 5 + 255, c.top - 5 + 255}), kRed);
    }
    Fill(dc, PxRect(kBottomStrip), kStripBack);
    Outline(dc, PxRect({kBottomStrip.left + 120, kBottomStrip.top + 80, kBottomStrip.left + 375,
                        kBottomStrip.top + 335}),
            kRed);
    const RECT today = PxRect(LabelRect(kTodayAt.x, kTodayAt.y, todayText_, plainFont_.get()));
    if (todayHighlight_) Fill(dc, today, kHighlight);
    Text(dc, today, todayText_, plainFont_.get(), GetSysColor(COLOR_WINDOWTEXT), DT_LEFT);
}

}  // namespace kaldrien
