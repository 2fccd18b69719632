/*
 * Implements the ImageCom control. Its face holds an icon, an edit and a drawn drop button; its
 * popup panel lists items, each with an icon and one or two texts, to be picked by mouse or arrow
 * keys. Two 100 ms timers poll the cursor: hover_ lights the frame and button while the pointer is
 * over the control, and watch_ closes the panel on any mouse press outside it. The panel holds the
 * list picture box, a close button on the selected row and a VH_Scroll bar. Rows are placed by
 * items_ and drawn with the GDI+ objects that InitGdi makes; until then Render draws only
 * backgrounds. Commit copies a chosen row into the face and hides the panel.
 */
#include "kaldrien/imagecombo/image_com.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <utility>

#include "kaldrien/gdiplus/images.h"
#include "kaldrien/imagecombo/combo_art.h"
#include "kaldrien/input/skin_bitmap.h"
#include "kaldrien/input/vh_scroll.h"
#include "runtime/control/edit.h"
#include "runtime/control/scale.h"

#include "Kaldrien_guards.h"

namespace kaldrien {
namespace {

using rt::control::EditBox;
using rt::control::OleColour;
using rt::control::RoundToInt;
namespace flat = gdip::flat;

enum : DISPID {
    kMouseEnter = 1, kMouseLeave = 2, kClaseClick = 3, kSelectClick = 4, kKeyDown = 5, kKeyPress = 6, kKeyUp = 7,
};
enum : UINT { kEditId = 1, kIconId = 2, kButtonId = 3, kComboId = 4, kListId = 5, kCloseId = 6 };
// Numbers of the scroll bar's events that ScrollEvent reacts to.
enum : DISPID { kScrollChange = 1, kScrollMouseMove = 7 };

constexpr int kPollMs = 100;
constexpr int kHeightPx = 26, kMinWidthPx = 51;        // 390 and 760 twips at 15 twips a pixel
constexpr int kIconLeft = 3, kIconTop = 3, kIconSize = 21;
constexpr int kEditTop = 7, kEditHeight = 16;
constexpr int kScrollWidth = 16;                        // 240 twips
constexpr int kRowStep = 24;                            // one scroll step: 360 twips

// Twips to pixels at a fixed 15 twips per pixel, rounded: 390 twips gives 26.
int Px(long twips) { return RoundToInt(twips / 15.0); }

// Shift mask for key events: 1 Shift, 2 Ctrl, 4 Alt; GetKeyState is negative while the key is
// down.
int ShiftNow() {
    int s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= 1;
    if (GetKeyState(VK_CONTROL) < 0) s |= 2;
    if (GetKeyState(VK_MENU) < 0) s |= 4;
    return s;
}

// Edges are excluded, so a point on any edge of the rectangle counts as outside.
bool StrictlyIn(const RECT& r, POINT p) { return r.left < p.x && p.x < r.right && r.top < p.y && p.y < r.bottom; }

// Built once on first use and shared by every control; the index must be 0..3 and is not checked.
const rt::control::Bitmap& ButtonBitmap(int index) {
    static const std::array<rt::control::Bitmap, 4> pictures{
        skin::MakeBitmap(imagecombo::ButtonPicture(0)), skin::MakeBitmap(imagecombo::ButtonPicture(1)),
        skin::MakeBitmap(imagecombo::ButtonPicture(2)), skin::MakeBitmap(imagecombo::ButtonPicture(3))};
    return pictures[static_cast<size_t>(index)];
}

// Built once and shared like the button pictures; the index must be 0..2.
const rt::control::Bitmap& CloseBitmap(int index) {
    static const std::array<rt::control::Bitmap, 3> pictures{skin::MakeBitmap(imagecombo::ClosePicture(0)),
                                                             skin::MakeBitmap(imagecombo::ClosePicture(1)),
                                                             skin::MakeBitmap(imagecombo::ClosePicture(2))};
    return pictures[static_cast<size_t>(index)];
}

// Font of the list surface. Render measures texts with it to fit them, while GDI+ draws them with
// its own font.
rt::control::FontDesc ListFontDesc() {
    rt::control::FontDesc f;
    f.name = L"宋体";
    f.size = 9.75;
    f.charset = 134;
    return f;
}

HRESULT Invalid() { return InvalidValue(IID__ImageCom); }

// Points to pixels at 96 DPI, negative so it means character height: 9.75 points gives -13.
HFONT MakeFont(const rt::control::FontDesc& f) {
    LOGFONTW lf{};
    lf.lfHeight = -static_cast<LONG>(std::lround(f.size * 96 / 72));
    lf.lfWeight = f.weight;
    lf.lfItalic = f.italic;
    lf.lfUnderline = f.underline;
    lf.lfStrikeOut = f.strikethrough;
    lf.lfCharSet = static_cast<BYTE>(f.charset);
    // At most LF_FACESIZE-1 characters are copied into the zeroed struct, so the name stays
    // terminated.
    wcsncpy(lf.lfFaceName, f.name.c_str(), LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}

}  // namespace

// The list's GDI+ drawing objects, made by InitGdi. The hold keeps GDI+
// running under them whatever the host stops; it goes last.
struct ImageCom::ListGdi {
    gdip::Hold hold;
    // The selected row's rounded gradient background, made once and stretched to the row when
    // drawn.
    gdip::Bitmap selection;
    gdip::Brush dark, white;
    gdip::FontFamily family;
    gdip::Font font;
    gdip::StringFormat format;
};

class ImageCom::Panel final : public rt::control::PopupWindow {
public:
    explicit Panel(ImageCom& owner) : owner_(owner) {}

protected:
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Moves over the panel's own border area turn arrow-key navigation back on; moves over the
        // list turn it off.
        if (msg == WM_MOUSEMOVE) owner_.keyMode_ = true;
        return PopupWindow::Handle(msg, wParam, lParam);
    }

private:
    ImageCom& owner_;
};

const rt::control::ControlClass ImageCom::kClass{&CLSID_ImageCom, &IID__ImageCom, &DIID___ImageCom, kControlMisc,
                                                 {2400, kHeightTwips}, {}, {}, L"ImageCom"};

ImageCom::ImageCom()
    : ControlOf(kClass), font_([this](const rt::control::FontDesc&) {
          ApplyFont();
          PropertyChanged(L"Font");
      }) {
    // Both cursor-watching timers poll at the same interval.
    hover_.SetInterval(kPollMs);
    hover_.SetCallback([this] { HoverTick(); });
    watch_.SetInterval(kPollMs);
    watch_.SetCallback([this] { WatchTick(); });
}

ImageCom::~ImageCom() { Terminate(); }

void ImageCom::Initialize() {
    InitCommonControlsOnce();
    surface().SetScaleMode(3);
    surface().SetBackColour(back_);
    SetKeyPreview(true);
}

void ImageCom::InitProperties() {
    font_.SetDesc(ambient().Font());
    listIndex_ = 0;
    showText_ = 0;
    // Draws the face in its idle look once the defaults are set.
    Draw_back();
}

void ImageCom::ReadProperties(rt::control::PropertyReader& in) {
    // BackColor is read four times to match the four writes in WriteProperties; only the first
    // value is kept.
    OleColour backs[4];
    for (OleColour& b : backs) b = in.ReadColour(L"BackColor", 0xFFFFFF);
    if (rt::control::IsValidOleColour(backs[0])) back_ = backs[0];
    enabled_ = in.ReadBool(L"Enabled", true);
    font_.SetDesc(in.ReadFont(L"Font", ambient().Font()));
    const OleColour fore = in.ReadColour(L"ForeColor", 0x80000008);
    if (rt::control::IsValidOleColour(fore)) fore_ = fore;
    SetEditText(in.ReadString(L"Text", L"Text1"));
    // LastBackColor is likewise read twice and only the first value is used.
    OleColour lasts[2];
    for (OleColour& b : lasts) b = in.ReadColour(L"LastBackColor", 0xFFFFFF);
    if (rt::control::IsValidOleColour(lasts[0])) lastBack_ = lasts[0];
    closeTip_ = in.ReadString(L"ClseToolTipText", L"");
    showText_ = in.ReadLong(L"ShowText", 0);
    surface().SetBackColour(back_);
    members::ApplyEnabled(hWnd(), enabled_);
    // Does nothing until the panel's close button exists; EnsurePanel applies the tip again.
    ApplyCloseTip();
}

void ImageCom::WriteProperties(rt::control::PropertyWriter& out) {
    // The repeated entries keep the stream in the layout that ReadProperties reads back.
    for (int i = 0; i < 4; ++i) out.WriteColour(L"BackColor", back_, 0xFFFFFF);
    out.WriteBool(L"Enabled", enabled_, true);
    out.WriteFont(L"Font", font_.desc(), ambient().Font());
    out.WriteColour(L"ForeColor", fore_, 0x80000008);
    out.WriteString(L"Text", EditText(), L"Text1");
    for (int i = 0; i < 2; ++i) out.WriteColour(L"LastBackColor", lastBack_, 0xFFFFFF);
    out.WriteString(L"ClseToolTipText", closeTip_, L"");
    out.WriteLong(L"ShowText", showText_, 0);
}

void ImageCom::Terminate() {
    // Timers stop first so no tick runs against windows that are being torn down.
    hover_.SetEnabled(false);
    watch_.SetEnabled(false);
    scroll_.Destroy();
    close_.Destroy();
    list_.Destroy();
    panel_.reset();
    gdi_.reset();   // the list's GDI+ objects, then their hold
    if (tip_) DestroyWindow(std::exchange(tip_, nullptr));
    // Each face part is unregistered before its window is destroyed.
    for (auto* c : {&edit_, &icon_, &button_, &combo_}) {
        constituents().Remove(c);
        c->Destroy();
    }
}

// ---- face ------------------------------------------------------------------------------

void ImageCom::EnsureParts() {
    // Runs only once there is a window, and only until the edit exists; the edit is made after the
    // icon and the button.
    if (!hWnd() || edit_.hwnd()) return;
    if (!icon_.Create(hWnd(), rt::control::ConstituentKind::PictureBox, 0,
                      RECT{kIconLeft, kIconTop, kIconLeft + kIconSize, kIconTop + kIconSize}, kIconId))
        return;
    ShowWindow(icon_.hwnd(), SW_HIDE);
    if (!button_.Create(hWnd(), rt::control::ConstituentKind::PictureBox, 0,
                        RECT{0, 0, imagecombo::kButtonWidth, imagecombo::kButtonHeight}, kButtonId))
        return;
    button_.subclass().Attach(button_.hwnd(), [this](rt::control::SubclassCall& c) { ButtonMessage(c); });
    // Watched before the button's own handling, so presses, releases and moves reach
    // ButtonMessage.
    for (UINT m : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP,
                   WM_MOUSEMOVE})
        button_.subclass().Watch(m, rt::control::Phase::Before);
    if (!edit_.Create(hWnd(), rt::control::ConstituentKind::Edit, ES_AUTOHSCROLL | WS_TABSTOP,
                      RECT{4, kEditTop, 40, kEditTop + kEditHeight}, kEditId))
        return;
    SetWindowTextW(edit_.hwnd(), text_.c_str());
    edit_.OnColour([this](HDC dc) -> HBRUSH {
        SetTextColor(dc, rt::control::ResolveColour(fore_));
        SetBkColor(dc, rt::control::ResolveColour(back_));
        if (!editBrush_) editBrush_.reset(CreateSolidBrush(rt::control::ResolveColour(back_)));
        return editBrush_.get();
    });
    edit_.subclass().Attach(edit_.hwnd(), [this](rt::control::SubclassCall& c) { EditMessage(c); });
    for (UINT m : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN})
        edit_.subclass().Watch(m, rt::control::Phase::Before);
    // Watched after the default handling, so EditMessage selects the text once the edit has taken
    // the focus.
    edit_.subclass().Watch(WM_SETFOCUS, rt::control::Phase::After);
    // Out of sight; it takes the focus and the list's keys while the panel is open.
    if (combo_.Create(hWnd(), rt::control::ConstituentKind::ComboBox, CBS_DROPDOWNLIST, RECT{-1000, 0, -900, 100},
                      kComboId)) {
        // Its key-downs reach ComboMessage before the combo handles them, and ComboMessage writes
        // the key code back into wParam.
        combo_.subclass().Attach(combo_.hwnd(), [this](rt::control::SubclassCall& c) { ComboMessage(c); });
        combo_.subclass().Watch(WM_KEYDOWN, rt::control::Phase::Before);
    }
    // Only parts whose windows exist are registered; Terminate removes all four either way.
    for (auto* c : {&icon_, &button_, &edit_, &combo_})
        if (c->hwnd()) constituents().Add(c);
    ApplyFont();
    members::ApplyEnabled(hWnd(), enabled_);
}

// Only the outer colour changes with hover. Coordinates are inclusive, so a 100-pixel-wide control
// is boxed from 0 to 99.
void ImageCom::Frame(OleColour outer) {
    rt::control::Surface& s = surface();
    const double w = s.ScaleWidth(), h = s.ScaleHeight();
    s.Box(0, 0, w - 1, h - 1, outer);
    s.Box(1, 1, w - 2, h - 2, kInner);
    s.Line(2, 2, w - 4, 2, kTopLine);
    Refresh();
}

void ImageCom::ButtonPicture(int index) {
    rt::control::Surface* s = button_.surface();
    if (!s) return;
    s->Cls();
    rt::control::PictureDraw d;   // the button is the picture's size
    d.maskColour = skin::kMaskKey;
    s->PaintPicture(ButtonBitmap(index).get(), d);
    s->Refresh();
}

STDMETHODIMP ImageCom::Draw_back() {
    surface().Cls();
    // Enforces the minimum width before drawing, as Resize does.
    if (hWnd() && surface().widthPixels() < kMinWidthPx) SetSize(kMinWidthTwips, kHeightTwips);
    Frame(kOuterIdle);
    ButtonPicture(0);
    return S_OK;
}

void ImageCom::PlaceEdit() {
    if (!edit_.hwnd() || !button_.hwnd()) return;
    RECT b{};
    GetWindowRect(button_.hwnd(), &b);
    // The button's screen rectangle, mapped into control coordinates, gives its left edge.
    MapWindowPoints(nullptr, hWnd(), reinterpret_cast<POINT*>(&b), 2);
    // The edit starts right of the icon when one is shown (3+21+3=27), otherwise at 4.
    const int left = iconShown_ ? kIconLeft + kIconSize + 3 : kIconLeft + 1;
    // The width stops one pixel short of the button and is never negative: a button at 75 with the
    // icon shown gives 75-27-1=47.
    MoveWindow(edit_.hwnd(), left, kEditTop, std::max(0, static_cast<int>(b.left) - left - 1), kEditHeight, TRUE);
}

void ImageCom::Resize() {
    const int h = surface().heightPixels();
    // Height is fixed at 26 pixels and width is at least 51.
    if (hWnd() && (h != kHeightPx || surface().widthPixels() < kMinWidthPx)) {
        // SetSize may run Resize again from inside this call; a changed counter shows that the
        // nested call already did the layout.
        const unsigned before = layouts_;
        SetSize(std::max(WidthTwips(), kMinWidthTwips), kHeightTwips);
        if (layouts_ != before) return;   // the Resize of the size set laid it out
    }
    EnsureParts();
    Draw_back();
    // The drop button sits at the right edge.
    if (button_.hwnd())
        MoveWindow(button_.hwnd(), surface().widthPixels() - imagecombo::kButtonWidth, 0, imagecombo::kButtonWidth,
                   imagecombo::kButtonHeight, TRUE);
    ButtonPicture(0);
    PlaceEdit();
    // Counted for the re-entry check above.
    ++layouts_;
}

// Started only by moves over the drop button, which is the only place WM_MOUSEMOVE is watched on
// the face.
void ImageCom::StartHover() {
    if (!hWnd()) return;
    // Screen rectangles are taken once per hover, so HoverTick does not see the control moving
    // during a hover.
    GetWindowRect(hWnd(), &ctlRect_);
    if (button_.hwnd()) GetWindowRect(button_.hwnd(), &btnRect_);
    hover_.SetEnabled(true);
}

void ImageCom::HoverTick() {
    surface().Cls();
    POINT p{};
    GetCursorPos(&p);
    if (StrictlyIn(ctlRect_, p)) {
        Frame(kOuterLit);
        ButtonPicture(StrictlyIn(btnRect_, p) ? 1 : 3);
        // MouseEnter is raised on every tick while the pointer is inside, not only on entering.
        RaisePoint(*this, kMouseEnter, p);
    } else {
        Frame(kOuterIdle);
        ButtonPicture(0);
        RaisePoint(*this, kMouseLeave, p);
        // Leaving stops the polling until the next move over the drop button.
        hover_.SetEnabled(false);
    }
}

void ImageCom::ButtonMessage(rt::control::SubclassCall& c) {
    switch (c.msg) {
    case WM_MOUSEMOVE:
        StartHover();
        break;
    case WM_LBUTTONDOWN:
        DropButtonDown(1);
        break;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // Right gives 2, middle 4 and left 1; DropButtonDown opens the panel only for 1.
        DropButtonDown(c.msg == WM_RBUTTONDOWN ? 2 : 4);
        break;
    default:   // a button released
        // Polling resumes after a release, so the look goes back to lit or idle.
        hover_.SetEnabled(true);
        break;
    }
}

void ImageCom::EditMessage(rt::control::SubclassCall& c) {
    if (c.msg == WM_SETFOCUS) {
        EditBox(edit_.hwnd()).SelectAll();
        return;
    }
    // A press in the edit closes the panel.
    if (panel_ && panel_->hwnd()) ShowWindow(panel_->hwnd(), SW_HIDE);
    // Stops the watcher and the cursor as ClosePanel does, but hotIndex_ is kept.
    watch_.SetEnabled(false);
    input().SetMousePointer(0);
}

void ImageCom::ApplyFont() {
    if (!edit_.hwnd()) return;
    // The new font is set before the old one is released, so the edit never refers to a deleted
    // font.
    rt::control::Font f(MakeFont(font_.desc()));
    if (!f) return;
    SendMessageW(edit_.hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(f.get()), TRUE);
    editFont_ = std::move(f);
}

// Before the edit exists, the text lives in text_.
std::wstring ImageCom::EditText() const { return edit_.hwnd() ? EditBox(edit_.hwnd()).Text() : text_; }

void ImageCom::SetEditText(const std::wstring& s) {
    text_ = s;
    if (edit_.hwnd()) SetWindowTextW(edit_.hwnd(), s.c_str());
}

void ImageCom::OnKeyPress(std::int16_t& keyAscii) { RaiseKeyPress(*this, kKeyPress, keyAscii); }

void ImageCom::OnKeyUp(std::int16_t& keyCode, int shift) { RaiseKey(*this, kKeyUp, keyCode, shift); }

// ---- the panel ---------------------------------------------------------------------------

HWND ImageCom::panelWindow() const { return panel_ ? panel_->hwnd() : nullptr; }

// A live panel is reused; a panel whose window is gone is built again.
bool ImageCom::EnsurePanel() {
    if (panel_ && panel_->hwnd()) return true;
    panel_ = std::make_unique<Panel>(*this);
    if (!panel_->Create(L"KaldrienPictureListPanel")) {
        panel_.reset();
        return false;
    }
    panel_->surface().SetScaleMode(3);
    panel_->surface().SetBackColour(lastBack_);
    HWND p = panel_->hwnd();
    if (!list_.Create(p, rt::control::ConstituentKind::PictureBox, 0, RECT{1, 1, 100, 100}, kListId)) return false;
    list_.surface()->SetScaleMode(3);
    list_.surface()->SetFont(ListFontDesc());
    list_.surface()->SetBackColour(lastBack_);
    list_.subclass().Attach(list_.hwnd(), [this](rt::control::SubclassCall& c) { ListMessage(c); });
    list_.subclass().Watch(WM_MOUSEMOVE, rt::control::Phase::Before);
    list_.subclass().Watch(WM_LBUTTONUP, rt::control::Phase::Before);
    if (!close_.Create(list_.hwnd(), rt::control::ConstituentKind::PictureBox, 0,
                       RECT{0, 0, imagecombo::kCloseSize, imagecombo::kCloseSize}, kCloseId))
        return false;
    ShowWindow(close_.hwnd(), SW_HIDE);
    close_.subclass().Attach(close_.hwnd(), [this](rt::control::SubclassCall& c) { CloseMessage(c); });
    for (UINT m : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN})
        close_.subclass().Watch(m, rt::control::Phase::Before);
    // Scroll events go to ScrollEvent; the bar is set vertical only when the object answers
    // _VH_Scroll.
    const HRESULT hr = scroll_.Create(&rt::control::Create<VH_Scroll>, p, RECT{0, 0, kScrollWidth, 100},
                                      [this](DISPID id, DISPPARAMS&) { ScrollEvent(id); });
    if (SUCCEEDED(hr)) {
        rt::com::Ptr<_VH_Scroll> bar = rt::com::Ptr<IUnknown>(scroll_.object()).As<_VH_Scroll>(IID__VH_Scroll);
        if (bar) {
            Direction vertical = vScroll;
            bar->put_Orientation(&vertical);
        }
    }
    ApplyCloseTip();
    return true;
}

void ImageCom::ApplyCloseTip() {
    if (!close_.hwnd() || !hWnd()) return;
    // One tooltip window per control, owned by the control's window.
    if (!tip_)
        tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, hWnd(),
                               nullptr, nullptr, nullptr);
    if (!tip_) return;
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = hWnd();
    ti.uId = reinterpret_cast<UINT_PTR>(close_.hwnd());
    // The tool is always deleted first so applying again never adds it twice; an empty text leaves
    // no tip at all.
    SendMessageW(tip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    if (closeTip_.empty()) return;
    ti.lpszText = closeTip_.data();
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

long ImageCom::ScrollValue() const { return scrollValue_; }

void ImageCom::SetScrollMax(long max) {
    rt::com::Ptr<_VH_Scroll> bar = rt::com::Ptr<IUnknown>(scroll_.object()).As<_VH_Scroll>(IID__VH_Scroll);
    if (!bar) return;
    // The value the bar actually took is read back into scrollMax_.
    bar->put_Max(&max);
    bar->get_Max(&scrollMax_);
}

void ImageCom::SetScrollValue(long value) {
    // Stored even without a bar, so ApplyScroll still has a value to work from.
    scrollValue_ = value;
    rt::com::Ptr<_VH_Scroll> bar = rt::com::Ptr<IUnknown>(scroll_.object()).As<_VH_Scroll>(IID__VH_Scroll);
    if (bar) bar->put_value(&value);
}

void ImageCom::ApplyScroll() {
    rt::com::Ptr<_VH_Scroll> bar = rt::com::Ptr<IUnknown>(scroll_.object()).As<_VH_Scroll>(IID__VH_Scroll);
    // When there is a bar, its value wins over the stored one.
    if (bar) bar->get_value(&scrollValue_);
    // Each step is 24 pixels: value 3 puts the list's top at 72.
    const int top = kRowStep * static_cast<int>(scrollValue_);
    const int delta = top - listTopPx_;
    if (delta == 0) return;
    listTopPx_ = top;
    PlaceClose(shownId_);
    // The list moves: what stays in view is moved, the rows that come into
    // view are painted.
    rt::control::Surface* s = list_.surface();
    if (!s) return;
    const int h = s->heightPixels(), w = s->widthPixels();
    // A jump of a full view or more repaints everything, since none of the visible rows survives.
    if (std::abs(delta) >= h) {
        Render(shownId_, 0, h);
    } else if (delta > 0) {
        // Scrolling down 24 on a 200-pixel list copies rows 24..199 to 0..175 and paints 176..199.
        BitBlt(s->hDC(), 0, 0, w, h - delta, s->hDC(), 0, delta, SRCCOPY);
        Render(shownId_, h - delta, h);
    } else {
        // Scrolling up copies the top part downwards and paints the band it uncovered.
        BitBlt(s->hDC(), 0, -delta, w, h + delta, s->hDC(), 0, 0, SRCCOPY);
        Render(shownId_, 0, -delta);
    }
    s->Refresh();
}

void ImageCom::ScrollEvent(DISPID id) {
    if (id == kScrollChange) ApplyScroll();
    else if (id == kScrollMouseMove) keyMode_ = true;
}

void ImageCom::LayoutPanel(int w, int h) {
    rt::control::Surface& s = panel_->surface();
    s.Resize(w, h);
    s.Cls();
    s.Box(0, 0, w - 1, h - 1, kInner);
    // Eight or more items show the bar, which matches the scroll maximum of count-8.
    const bool bar = items_.count() >= 8;
    // At least 1 pixel, so MoveWindow never gets a zero or negative size.
    const int listWidth = std::max(1, w - 2 - (bar ? kScrollWidth : 0));
    MoveWindow(list_.hwnd(), 1, 1, listWidth, std::max(1, h - 2), TRUE);
    if (scroll_.hwnd()) {
        scroll_.Move(RECT{w - kScrollWidth - 1, 1, w - 1, h - 1});
        ShowWindow(scroll_.hwnd(), bar ? SW_SHOWNA : SW_HIDE);
    }
}

void ImageCom::DropButtonDown(int button) {
    ButtonPicture(2);
    hover_.SetEnabled(false);
    // Every press shows the pressed picture and stops hover, but only a left press opens the
    // panel.
    if (button != 1 || !hWnd()) return;
    GetWindowRect(hWnd(), &dropRect_);
    if (!EnsurePanel()) return;
    panel_->surface().Cls();
    std::wstring word = EditText();
    const long found = items_.Find(word);
    SetScrollValue(0);
    listTopPx_ = 0;
    const long count = items_.count();
    // Height worked out in twips by the imagecombo helpers, then converted to pixels.
    const int height = Px(imagecombo::PanelHeightTwips(count, imagecombo::ListHeightTwips(count)));
    const int width = surface().widthPixels();
    // Below the control, or above it, in the work area of the control's monitor.
    const RECT work = rt::control::WorkAreaOf(dropRect_);
    // Opens below unless that would reach the work area's bottom. A 300-pixel panel under a
    // control ending at 900, in a work area ending at 1040, goes above, because 1200 is not below
    // 1040.
    const int top = height + dropRect_.bottom < work.bottom ? dropRect_.bottom : dropRect_.top - height;
    // Taken before the panel is moved, so a left press on an open panel still closes it, after the
    // layout.
    const bool wasOpen = panel_->visible();
    SetWindowPos(panel_->hwnd(), HWND_TOPMOST, dropRect_.left, top, width, height, SWP_NOACTIVATE);
    LayoutPanel(width, height);
    Paint(found);   // the edit's item selected, SelectClick raised
    SetScrollMax(count - 8);
    // Scrolls to show listIndex_, not the row that was found.
    SetScrollValue(imagecombo::ScrollValueFor(listIndex_));
    ApplyScroll();
    panel_->surface().Refresh();
    if (wasOpen) {
        // The press toggles the panel: an open panel closes and the focus returns to the edit with
        // its text selected.
        ClosePanel(true);
        EditBox(edit_.hwnd()).SelectAll();
        if (edit_.hwnd()) SetFocus(edit_.hwnd());
    } else {
        panel_->ShowAt(dropRect_.left, top, width, height);
        watch_.SetEnabled(true);
        input().SetMousePointer(1);
        keyMode_ = true;
        // The hidden combo takes the focus so arrow keys and Enter reach ComboMessage.
        if (combo_.hwnd()) SetFocus(combo_.hwnd());
    }
}

void ImageCom::ClosePanel(bool resetHot) {
    if (panel_) panel_->Hide();
    watch_.SetEnabled(false);
    input().SetMousePointer(0);
    // With the reset, the next down arrow starts again at row 1.
    if (resetHot) hotIndex_ = 0;
}

void ImageCom::WatchTick() {
    if (!panel_ || !panel_->hwnd()) return;
    POINT p{};
    GetCursorPos(&p);
    RECT pr{};
    GetWindowRect(panel_->hwnd(), &pr);
    bool pressed = false;
    for (int vk = 1; vk <= 4; ++vk) pressed |= GetAsyncKeyState(vk) != 0;   // each asked, to reset its "since"
    // Closes only on a press outside both the control's rectangle (taken when the panel opened)
    // and the panel.
    if (pressed && !StrictlyIn(dropRect_, p) && !StrictlyIn(pr, p)) ClosePanel(true);
}

// ---- the list ----------------------------------------------------------------------------

void ImageCom::Paint(long id) {
    // Selection 0 hides the close button.
    if (id == 0 && close_.hwnd()) ShowWindow(close_.hwnd(), SW_HIDE);
    rt::control::Surface* s = list_.surface();
    // Row places depend on the selected id, so they are laid out again before drawing.
    items_.Layout(id, s ? static_cast<float>(s->widthPixels()) : 0);
    shownId_ = id;
    if (s) {
        Render(id, 0, s->heightPixels());
        s->Refresh();
    }
    PlaceClose(id);
    if (id != 0 && close_.hwnd()) {
        ShowWindow(close_.hwnd(), SW_SHOWNA);
        PaintClose(0);
    }
    long raised = id;
    // SelectClick is raised on every Paint, including Paint(0) and each repaint while hovering.
    Raise(kSelectClick, {rt::com::Ref(raised)});
}

void ImageCom::PlaceClose(long id) {
    if (!close_.hwnd() || id < 1 || id > items_.count()) return;   // it keeps its last place
    const imagecombo::Item& it = items_.at(id);
    // The close button sits 6 pixels in from the row's right end, centred: a 48-high row at 48
    // gives top 48+24-7=65 before the scroll offset.
    const int left = static_cast<int>(it.rowWidth) - imagecombo::kCloseSize - 6;
    const int top = static_cast<int>(it.rowTop) + static_cast<int>(it.rowHeight) / 2 - imagecombo::kCloseSize / 2;
    SetWindowPos(close_.hwnd(), nullptr, left, top - listTopPx_, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ImageCom::Render(long id, int bandTop, int bandBottom) {
    rt::control::Surface* s = list_.surface();
    if (!s || bandBottom <= bandTop) return;
    const long count = items_.count();
    const int width = s->widthPixels();
    // A full-height band clears the surface; a partial band fills only itself with lastBack_ so
    // the copied rows stay.
    if (bandTop <= 0 && bandBottom >= s->heightPixels()) s->Cls();
    else s->FilledBox(0, bandTop, width - 1, bandBottom - 1, lastBack_);
    gdip::Graphics g;
    // Without InitGdi's objects, only the backgrounds are drawn.
    const bool drawing = gdi_ && flat::GdipCreateFromHDC(s->hDC(), g.put()) == Gdiplus::Ok;
    // The clip stops rows that straddle the band from overwriting copied pixels.
    if (drawing) flat::GdipSetClipRectI(g.get(), 0, bandTop, width, bandBottom - bandTop, Gdiplus::CombineModeReplace);
    // Line height comes from the first item's text and is used to centre the text of unselected
    // rows.
    const double lineHeight = count > 0 ? RoundToInt(s->TextHeight(items_.at(1).text1)) : 0;
    auto measure = [s](const std::wstring& t) { return s->TextWidth(t); };
    // Rows are in list coordinates; subtracting top maps them onto the visible surface.
    const float top = static_cast<float>(listTopPx_);
    auto text = [&](const std::wstring& t, float x, float y, float w, float h, Gdiplus::GpBrush* brush) {
        if (!drawing || t.empty()) return;
        Gdiplus::RectF r(x, y - top, w, h);
        flat::GdipDrawString(g.get(), t.c_str(), -1, gdi_->font.get(), &r, gdi_->format.get(), brush);
    };
    auto icon = [&](std::int32_t handle, float x, float y, float side) {
        Gdiplus::GpImage* image = gdip::ImageOf(handle);
        if (drawing && image)
            flat::GdipDrawImageRectI(g.get(), image, RoundToInt(x), RoundToInt(y - top), RoundToInt(side),
                                     RoundToInt(side));
    };
    const float from = top + static_cast<float>(bandTop), to = top + static_cast<float>(bandBottom);
    // Starts at the first row reaching into the band and stops at the first row that begins below
    // it.
    for (long i = count > 0 ? items_.FirstRowBelow(from) : 1; i <= count; ++i) {
        const imagecombo::Item& it = items_.at(i);
        if (it.rowTop >= to) break;
        if (i == id) {
            if (drawing)
                flat::GdipDrawImageRectI(g.get(), gdi_->selection.get(), 1, RoundToInt(it.rowTop - top),
                                         RoundToInt(static_cast<float>(width) - 2), RoundToInt(it.rowHeight));
            // The selected row gets a 44-pixel icon. With two texts, text2 is drawn dark above
            // text1 in white; a lone text1 is white near the middle. Both are cut to end before
            // the close button.
            icon(it.icon, 4, it.rowTop + 2, 44);
            const int closeLeft = static_cast<int>(it.rowWidth) - imagecombo::kCloseSize - 6;
            const float h = it.rowHeight;
            const int half = static_cast<int>(h) / 2, quarter = static_cast<int>(h) / 4;
            if (!it.text2.empty()) {
                const float left = it.textLeft + 3;
                const double room = closeLeft - left - 1;
                text(imagecombo::Fit(it.text2, room, measure), left, it.rowTop + quarter - 2, it.rowWidth, h,
                     gdi_ ? gdi_->dark.get() : nullptr);
                text(imagecombo::Fit(it.text1, room, measure), left, it.rowTop + half + 2, it.rowWidth, h,
                     gdi_ ? gdi_->white.get() : nullptr);
            } else {
                const double room = closeLeft - it.textLeft - 1;
                text(imagecombo::Fit(it.text1, room, measure), it.textLeft, it.rowTop + half - 5, it.rowWidth, h,
                     gdi_ ? gdi_->white.get() : nullptr);
            }
        } else {
            // Unselected rows get a 32-pixel icon at the neighbour height, otherwise a 20-pixel
            // one.
            if (it.rowHeight == imagecombo::kNeighbourHeight) icon(it.icon, 4, it.rowTop + 6, 32);
            else icon(it.icon, 4, it.rowTop + 2, 20);
            const float left = it.textLeft + 3;
            const float y = it.rowTop + static_cast<int>(it.rowHeight) / 2 - static_cast<int>(lineHeight) / 2;
            text(imagecombo::Fit(it.text1, it.rowWidth - left - 3, measure), left, y, it.rowWidth, it.rowHeight,
                 gdi_ ? gdi_->dark.get() : nullptr);
        }
    }
}

void ImageCom::PaintClose(int index) {
    rt::control::Surface* s = close_.surface();
    if (!s) return;
    s->Cls();
    rt::control::PictureDraw d;
    d.width = s->widthPixels();
    d.height = s->heightPixels();
    s->PaintPicture(CloseBitmap(index).get(), d);
    s->Refresh();
}

void ImageCom::ListMessage(rt::control::SubclassCall& c) {
    // Pointer y in list coordinates, the client y plus the scroll offset; the cast to short keeps
    // a negative y.
    const float y = static_cast<float>(static_cast<short>(HIWORD(c.lParam))) + static_cast<float>(listTopPx_);
    if (c.msg == WM_MOUSEMOVE) {
        // Every row under the pointer, each tested against the layout the
        // repaint before it made.
        for (long i = 1; i <= items_.count(); ++i) {
            const imagecombo::Item& it = items_.at(i);
            if (it.rowTop < y && y < it.rowTop + it.rowHeight) {
                Paint(i);
                closeIndex_ = hotIndex_ = i;
            }
        }
        // Mouse moves switch arrow keys off until a move over the panel or over the scroll bar
        // turns them on again.
        keyMode_ = false;
        PaintClose(0);
    } else if (c.msg == WM_LBUTTONUP) {
        // Each row at the release point is committed in turn, so the last one wins.
        for (long i : items_.RowsAt(y)) {
            listIndex_ = i;
            Commit(i);
        }
    }
}

void ImageCom::CloseMessage(rt::control::SubclassCall& c) {
    if (c.msg == WM_MOUSEMOVE) {
        PaintClose(1);
        return;
    }
    // Any watched press (left, right or middle) shows the pressed picture and raises kClaseClick
    // with the row last hovered.
    PaintClose(2);
    long index = closeIndex_;
    Raise(kClaseClick, {rt::com::Ref(index)});
}

void ImageCom::ComboMessage(rt::control::SubclassCall& c) {
    auto code = static_cast<std::int16_t>(c.wParam);
    if (keyMode_) {
        // Arrows keep the highlight within 1..count; in key mode any other key still repaints and
        // scrolls to the current row.
        if (code == VK_UP && hotIndex_ > 1) --hotIndex_;
        else if (code == VK_DOWN && hotIndex_ < items_.count()) ++hotIndex_;
        Paint(hotIndex_);
        SetScrollMax(items_.count() - 8);
        SetScrollValue(imagecombo::ScrollValueFor(hotIndex_));
        ApplyScroll();
    }
    // Enter commits the highlighted row; with no row of that number it does nothing.
    if (code == VK_RETURN && hotIndex_ >= 1 && hotIndex_ <= items_.count()) {
        listIndex_ = hotIndex_;
        Paint(hotIndex_);
        Commit(hotIndex_);
    }
    RaiseKey(*this, kKeyDown, code, ShiftNow());
    // The code is written back into the message as the KeyDown raise left it.
    c.wParam = static_cast<WPARAM>(static_cast<std::uint16_t>(code));
}

void ImageCom::Commit(long row) {
    if (row < 1 || row > items_.count()) return;
    const imagecombo::Item it = items_.at(row);
    // text2 replaces text1 only when ShowText is nonzero and the row has a text2.
    SetEditText(!it.text2.empty() && showText_ != 0 ? it.text2 : it.text1);
    if (edit_.hwnd()) {
        EditBox(edit_.hwnd()).SelectAll();
        SetFocus(edit_.hwnd());
    }
    if (rt::control::Surface* s = icon_.surface()) {
        s->Cls();
        Gdiplus::GpImage* image = gdip::ImageOf(it.icon);
        // The icon box is shown for any nonzero handle, even one ImageOf does not know, which
        // leaves it cleared.
        iconShown_ = it.icon != 0;
        // Drawn 1 pixel in from each side.
        if (image) {
            gdip::Graphics g;
            if (flat::GdipCreateFromHDC(s->hDC(), g.put()) == Gdiplus::Ok)
                flat::GdipDrawImageRectI(g.get(), image, 1, 1, s->widthPixels() - 2, s->heightPixels() - 2);
        }
        s->Refresh();
        ShowWindow(icon_.hwnd(), iconShown_ ? SW_SHOWNA : SW_HIDE);
    }
    // The edit moves as the icon appears or disappears.
    PlaceEdit();
    if (panel_) panel_->Hide();
    input().SetMousePointer(0);
}

// ---- members -----------------------------------------------------------------------------

STDMETHODIMP ImageCom::AddItem(BSTR text1, BSTR text2, long icon, VARIANT* result) {
    return rt::com::Guard([&] {
        items_.Add(rt::control::FromBstr(text1), rt::control::FromBstr(text2), icon);
        if (result) VariantInit(result);
        return S_OK;
    });
}

STDMETHODIMP ImageCom::RemoveItem(long index, VARIANT* result) {
    if (result) VariantInit(result);
    if (!items_.Remove(index))
        return rt::com::Error(DISP_E_BADINDEX, L"Subscript out of range", IID__ImageCom);
    // Paint(0) clears the selection and redraws.
    Paint(0);
    return S_OK;
}

STDMETHODIMP ImageCom::Clear(VARIANT* result) {
    if (result) VariantInit(result);
    items_.Clear();
    Paint(0);
    return S_OK;
}

STDMETHODIMP ImageCom::TextSelect_ID(BSTR* word, long* result) {
    if (!result) return E_POINTER;
    // A null word searches for the empty string.
    const long id = items_.Find(word ? rt::control::FromBstr(*word) : std::wstring());
    Paint(id);
    *result = id;
    return S_OK;
}

STDMETHODIMP ImageCom::Selected(long id, SelectText* result) {
    if (!result) return E_POINTER;
    // The texts as they are before SelectClick's handlers run.
    const bool named = id >= 1 && id <= items_.count();
    SelectText r{};
    // Ids outside 1..count give empty strings; the caller owns both BSTRs.
    r.Text_1 = SysAllocString(named ? items_.at(id).text1.c_str() : L"");
    r.Text_2 = SysAllocString(named ? items_.at(id).text2.c_str() : L"");
    Paint(id);
    *result = r;
    return S_OK;
}

STDMETHODIMP ImageCom::put_BackColor(OLE_COLOR* v) {
    if (!v) return E_POINTER;
    // Invalid colours are refused before anything changes.
    if (!rt::control::IsValidOleColour(*v)) return Invalid();
    back_ = *v;
    surface().SetBackColour(back_);
    if (icon_.surface()) icon_.surface()->SetBackColour(back_);
    if (button_.surface()) button_.surface()->SetBackColour(back_);
    // The brush is dropped so the edit's colour handler makes a new one in the new colour.
    editBrush_.reset();
    if (edit_.hwnd()) InvalidateRect(edit_.hwnd(), nullptr, TRUE);
    Draw_back();
    PropertyChanged(L"BackColor");
    return S_OK;
}

STDMETHODIMP ImageCom::get_Enabled(VARIANT_BOOL* v) { return Out(v, Bool(members::EnabledNow(hWnd(), enabled_))); }

STDMETHODIMP ImageCom::put_Enabled(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    // Any value other than VARIANT_FALSE counts as true.
    enabled_ = *v != VARIANT_FALSE;
    members::ApplyEnabled(hWnd(), enabled_);
    PropertyChanged(L"Enabled");
    return S_OK;
}

STDMETHODIMP ImageCom::get_Font(Font** v) {
    if (!v) return E_POINTER;
    return font_.Get(reinterpret_cast<IFontDisp**>(v));
}

STDMETHODIMP ImageCom::putref_Font(Font* v) {
    if (!v) return E_POINTER;
    return font_.Set(v);   // the change handler applies it and marks "Font"
}

STDMETHODIMP ImageCom::put_ForeColor(OLE_COLOR* v) {
    if (!v) return E_POINTER;
    if (!rt::control::IsValidOleColour(*v)) return Invalid();
    fore_ = *v;
    if (edit_.hwnd()) InvalidateRect(edit_.hwnd(), nullptr, TRUE);
    PropertyChanged(L"ForeColor");
    return S_OK;
}

STDMETHODIMP ImageCom::put_Text(BSTR* v) {
    SetEditText(InString(v));
    PropertyChanged(L"Text");
    return S_OK;
}

STDMETHODIMP ImageCom::TextHeight(BSTR str, float* result) {
    return Out(result, static_cast<float>(surface().TextHeight(rt::control::FromBstr(str))));
}

STDMETHODIMP ImageCom::TextWidth(BSTR str, float* result) {
    return Out(result, static_cast<float>(surface().TextWidth(rt::control::FromBstr(str))));
}

STDMETHODIMP ImageCom::put_LastBackColor(OLE_COLOR* v) {
    if (!v) return E_POINTER;
    if (!rt::control::IsValidOleColour(*v)) return Invalid();
    lastBack_ = *v;
    if (panel_) panel_->surface().SetBackColour(lastBack_);
    if (list_.surface()) list_.surface()->SetBackColour(lastBack_);
    PropertyChanged(L"LastBackColor");
    return S_OK;
}

STDMETHODIMP ImageCom::put_ListIndex(long* v) {
    if (!v) return E_POINTER;
    // Values above the count, and any value while the list is empty, are ignored without an error.
    if (items_.count() == 0 || *v > items_.count()) return S_OK;   // ignored
    listIndex_ = *v;
    Paint(*v);
    return S_OK;
}

STDMETHODIMP ImageCom::InitGdi(long* token, VARIANT_BOOL* result) {
    if (!token || !result) return E_POINTER;
    return rt::com::Guard([&] {
        std::int32_t t = *token;
        // The token is copied in and back out; StartGdiPlus writes it only on success.
        const bool started = gdip::StartGdiPlus(t);
        *token = t;
        *result = Bool(started);
        if (!started) return S_OK;
        // The panel is built so the list's width is known for the selection picture; without a
        // list, 100 pixels is used.
        EnsurePanel();
        const int w = list_.surface() ? list_.surface()->widthPixels() : 100;
        auto set = std::make_unique<ListGdi>();
        gdip::Canvas canvas;
        // The canvas is 48 high and a pixel narrower than the list; the path inside is 47 high, so
        // its outline stays on the bitmap.
        if (gdip::MakeCanvas(std::max(1, w - 1), 48, canvas)) {
            flat::GdipSetSmoothingMode(canvas.graphics.get(), Gdiplus::SmoothingModeAntiAlias);
            gdip::Path path;
            gdip::MakeRoundRectPath(0, 0, static_cast<float>(w - 2), 47, 4, path);
            Gdiplus::PointF from(0, 0), to(0, 48);
            Gdiplus::GpLineGradient* gradient = nullptr;
            // Vertical gradient over the 48 rows; the flip wrap mirrors it past its ends.
            flat::GdipCreateLineBrush(&from, &to, 0xFF00B9ED, 0xFF009CD7, Gdiplus::WrapModeTileFlipY, &gradient);
            gdip::Brush brush(gradient);
            gdip::Pen pen;
            flat::GdipCreatePen2(brush.get(), 1, Gdiplus::UnitPixel, pen.put());
            flat::GdipFillPath(canvas.graphics.get(), brush.get(), path.get());
            flat::GdipDrawPath(canvas.graphics.get(), pen.get(), path.get());
            // The graphics goes before the bitmap is moved out, since it draws on that bitmap.
            canvas.graphics.reset();
            set->selection = std::move(canvas.bitmap);
        }
        Gdiplus::GpSolidFill* fill = nullptr;
        flat::GdipCreateSolidFill(0xFF001524, &fill);
        set->dark.reset(fill);
        fill = nullptr;
        flat::GdipCreateSolidFill(0xFFFFFFFF, &fill);
        set->white.reset(fill);
        // Verdana, or the generic sans-serif face where the system has no Verdana
        // (the list's texts would not be drawn at all).
        if (flat::GdipCreateFontFamilyFromName(L"Verdana", nullptr, set->family.put()) != Gdiplus::Ok)
            flat::GdipGetGenericFontFamilySansSerif(set->family.put());
        // 11 pixels, regular style.
        if (set->family) flat::GdipCreateFont(set->family.get(), 11, 0, Gdiplus::UnitPixel, set->font.put());
        flat::GdipCreateStringFormat(0, 0, set->format.put());
        if (set->format) flat::GdipSetStringFormatAlign(set->format.get(), Gdiplus::StringAlignmentNear);
        gdi_ = std::move(set);   // the earlier set, if any, is freed
        return S_OK;
    });
}

STDMETHODIMP ImageCom::LoadImg(BSTR file, ImgStruct* img, VARIANT_BOOL* result) {
    if (!img || !result) return E_POINTER;
    return rt::com::Guard([&] {
        *result = Bool(gdip::LoadImg(rt::control::FromBstr(file), *img));
        return S_OK;
    });
}

STDMETHODIMP ImageCom::DisposeImg(ImgStruct* img) {
    if (img) gdip::DisposeImg(*img);
    return S_OK;
}

STDMETHODIMP ImageCom::UnloadGDIPlus(long* token, VARIANT* result) {
    if (!token) return E_POINTER;
    if (result) VariantInit(result);
    std::int32_t t = *token;
    // The caller's variable is left unchanged; stopping the same token again does nothing.
    gdip::StopGdiPlus(t);
    return S_OK;
}

STDMETHODIMP ImageCom::put_ClseToolTipText(BSTR* v) {
    closeTip_ = InString(v);
    ApplyCloseTip();
    PropertyChanged(L"ClseToolTipText");
    return S_OK;
}

STDMETHODIMP ImageCom::put_ShowText(ShowStr* v) {
    if (!v) return E_POINTER;
    // Any value is stored; Commit only asks whether it is nonzero.
    showText_ = static_cast<long>(*v);
    PropertyChanged(L"ShowText");
    return S_OK;
}

}  // namespace kaldrien
