/*
 * A one-row menu bar drawn on the control's own surface, whose drop-down levels are hidden cMenu
 * child controls driven through IDispatch. AddMenu with grade -1 lays out bar items; higher grades
 * store sub-items keyed by their parent's caption and ensure one level per grade. A left click on
 * a type-2 bar item fills level 0 from its children and shows it under the bar, and a MoveItem
 * event from level k over a Flick item fills and shows level k+1 beside it. While the pointer
 * hovers, a 100 ms timer polls the cursor against the bar's screen rectangle, raises MouseMove,
 * MoveItem and Over, and switches the open drop-down.
 */
#include "kaldrien/menus/qq2009_menu.h"

#include "kaldrien/gdiplus/images.h"
#include "kaldrien/input/common.h"
#include "kaldrien/input/member_util.h"
#include "kaldrien/menus/c_menu.h"
#include "runtime/control/codepage.h"
#include "runtime/control/scale.h"

#include "Kaldrien_guards.h"

namespace kaldrien {

using namespace members;
namespace flat = gdip::flat;
using menus::Kind;

namespace {

// cMenu's members and events as the bar calls and hears them.
enum : DISPID {
    // NoOff and hWnd are properties, read or written with DISPATCH_PROPERTYGET or
    // DISPATCH_PROPERTYPUT; the others are called as methods.
    kLevelBeginMenu = 0x6003000C, kLevelEndMenu = 0x6003000D, kLevelAddMenu = 0x6003000E, kLevelClear = 0x6003000F,
    kLevelShowMenu = 0x60030010, kLevelHideMenu = 0x60030011, kLevelNoOff = 0x68030001, kLevelHwnd = 0x68030000,
};

// Resize snaps the control back to this height in twips; the width stays free.
constexpr int kBarTwips = 330;
// Error numbers 9 and 5 in FACILITY_CONTROL, returned by AddMenu for out-of-range grades with the
// matching messages.
constexpr HRESULT kSubscriptOutOfRange = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 9);
constexpr HRESULT kInvalidCall = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 5);

// Set on the surface in Initialize; every caption width, and so every bar item's position, is
// measured in this font.
rt::control::FontDesc BarFont() {
    rt::control::FontDesc f;
    f.name = L"宋体";
    f.size = 9;
    f.charset = 134;
    return f;
}

VARIANT Long(long v) {
    VARIANT r;
    r.vt = VT_I4;
    r.lVal = v;
    return r;
}

}  // namespace

const rt::control::StoredKey QQ2009Menu::kStored[] = {
    rt::control::StoredBy<&QQ2009Menu::backColour, &QQ2009Menu::SetStoredBackColour>(
        L"BackColor", rt::control::StoredKind::Colour, 0x8000000F),
};

const rt::control::ControlClass QQ2009Menu::kClass{
    &CLSID_QQ2009Menu, &IID__QQ2009Menu, &DIID___QQ2009Menu, kMiscStatus, {6705, 1710}, {}, kStored,
    L"QQ2009Menu"};

// The timer runs Tick; a hover pass of PaintBar turns it on, and a press, leaving the bar and
// Terminate turn it off.
QQ2009Menu::QQ2009Menu() : ControlOf(kClass) {
    timer_.SetInterval(100);
    timer_.SetCallback([this] { Tick(); });
}

void QQ2009Menu::Initialize() {
    surface().SetScaleMode(3);
    surface().SetFont(BarFont());
    surface().SetBackColour(back_);
}

void QQ2009Menu::SetStoredBackColour(rt::control::OleColour c) {
    // back_ follows only a colour the surface accepts, so get_BackColor reports the last accepted
    // one.
    if (surface().SetBackColour(c)) back_ = c;
}

void QQ2009Menu::ReadProperties(rt::control::PropertyReader& in) {
    picture_.Read(in, L"Picture");
    // A stored picture becomes the surface's background, and Cls clears the surface to it at once.
    if (IPicture* p = picture_.get()) {
        surface().SetPicture(BitmapOf(p));
        surface().Cls();
        PropertyChanged(L"Picture");
    }
}

void QQ2009Menu::WriteProperties(rt::control::PropertyWriter& out) {
    picture_.Write(out, L"Picture");
}

void QQ2009Menu::Resize() {
    if (HeightTwips() != kBarTwips) SetSize(WidthTwips(), kBarTwips);
}

void QQ2009Menu::Show() { EnsureLevels(1); }

void QQ2009Menu::Terminate() {
    // The timer stops first so no Tick runs against levels being destroyed; clearing levels_
    // releases every child menu.
    timer_.SetEnabled(false);
    levels_.clear();
}

// ---- levels -------------------------------------------------------------------

bool QQ2009Menu::EnsureLevels(long count) {
    HWND hwnd = hWnd();
    // Without a window no level can be created; the result then only tells whether enough already
    // exist.
    if (!hwnd) return static_cast<long>(levels_.size()) >= count;
    while (static_cast<long>(levels_.size()) < count) {
        auto level = std::make_unique<Level>();
        // k is captured so OnLevelEvent learns which level raised each event.
        const long k = static_cast<long>(levels_.size());
        // Parked inside the bar, hidden, as the designer placed PopMenu(0).
        const HRESULT hr = level->menu.Create(
            &rt::control::Create<cMenu>, hwnd, RECT{264, 88, 296, 120},
            [this, k](DISPID id, DISPPARAMS& args) { OnLevelEvent(k, id, args); }, nullptr, true);
        if (FAILED(hr)) return false;
        if (HWND w = level->menu.hwnd()) ShowWindow(w, SW_HIDE);
        levels_.push_back(std::move(level));
    }
    return true;
}

HRESULT QQ2009Menu::LevelCall(long k, DISPID id, std::vector<VARIANT> args, VARIANT* result, WORD flags) {
    if (k < 0 || k >= static_cast<long>(levels_.size()) || !levels_[k]->menu.object()) return E_FAIL;
    // IDispatch takes arguments last-first, so callers list them in declaration order and they are
    // reversed here; a property put also needs the single named argument DISPID_PROPERTYPUT.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS dp{reversed.data(), flags == DISPATCH_PROPERTYPUT ? &put : nullptr, static_cast<UINT>(reversed.size()),
                  flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    rt::com::Ptr<IDispatch> d(levels_[k]->menu.object());   // a handler may drop the level meanwhile
    return d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp, result, nullptr, nullptr);
}

void QQ2009Menu::LevelHide(long k) {
    LevelCall(k, kLevelHideMenu, {Long(Handle32(hWnd()))});
}

void QQ2009Menu::LevelShow(long k, HWND parent, long x, long y, bool submenu) {
    VARIANT sub;
    sub.vt = VT_BOOL;
    sub.boolVal = submenu ? VARIANT_TRUE : VARIANT_FALSE;
    // x and y are screen coordinates, built by the callers from window rectangles.
    LevelCall(k, kLevelShowMenu, {Long(Handle32(parent)), Long(x), Long(y), sub});
}

bool QQ2009Menu::LevelNoOff(long k) {
    rt::com::Variant v;
    // A failed call, such as on a missing level, reads as false, so MoveItem treats that level as
    // not NoOff.
    if (FAILED(LevelCall(k, kLevelNoOff, {}, v.Put(), DISPATCH_PROPERTYGET))) return false;
    return v.ToBool();
}

void QQ2009Menu::SetLevelNoOff(long k, bool on) {
    VARIANT b;
    b.vt = VT_BOOL;
    b.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
    LevelCall(k, kLevelNoOff, {b}, nullptr, DISPATCH_PROPERTYPUT);
}

HWND QQ2009Menu::LevelWindow(long k) {
    rt::com::Variant v;
    if (FAILED(LevelCall(k, kLevelHwnd, {}, v.Put(), DISPATCH_PROPERTYGET))) return nullptr;
    return rt::control::WindowOf(v.ToLong());
}

long QQ2009Menu::FillLevel(long k, const std::wstring& parent) {
    // Clear and BeginMenu start the level empty; EndMenu is left to the caller, which shows the
    // level right after.
    LevelCall(k, kLevelClear);
    LevelCall(k, kLevelBeginMenu);
    long n = 0;
    // A copy: a handler may add definitions while the level fills.
    std::vector<menus::SubItem> children;
    for (const menus::SubItem* s : subs_.Children(k, parent)) children.push_back(*s);
    for (menus::SubItem& s : children) {
        BSTR caption = SysAllocStringLen(s.caption.data(), static_cast<UINT>(s.caption.size()));
        VARIANT c;
        // Each argument goes by reference to a field of the copy, so whatever the level's AddMenu
        // writes back lands in the copy, never in subs_; the caption gets a fresh BSTR per item,
        // freed once the call returns.
        c.vt = VT_BYREF | VT_BSTR;
        c.pbstrVal = &caption;
        VARIANT id, type, icon, w, h;
        id.vt = type.vt = icon.vt = w.vt = h.vt = VT_BYREF | VT_I4;
        id.plVal = &s.id;
        type.plVal = &s.type;
        icon.plVal = &s.icon;
        w.plVal = &s.iconW;
        h.plVal = &s.iconH;
        LevelCall(k, kLevelAddMenu, {id, type, c, icon, w, h});
        SysFreeString(caption);
        ++n;
    }
    return n;
}

void QQ2009Menu::HideLevels(long from) {
    // From `from` (0 when negative) to the last level, each level's NoOff is cleared first and
    // then the level is hidden.
    for (long i = std::max(from, 0L); i < static_cast<long>(levels_.size()); ++i) {
        SetLevelNoOff(i, false);
        LevelHide(i);
    }
}

void QQ2009Menu::SetAllNoOff(bool on) {
    for (long i = 0; i < static_cast<long>(levels_.size()); ++i) SetLevelNoOff(i, on);
}

void QQ2009Menu::Forward(DISPID id, DISPPARAMS& p) {
    // DISPPARAMS holds arguments last-first; a rebuilds declaration order before the event is
    // raised again under the bar's own id. Only 0, 4, 5, 7 or 8 arguments are relayed; other
    // counts are dropped.
    std::vector<VARIANT> a(p.cArgs);
    for (UINT i = 0; i < p.cArgs; ++i) a[i] = p.rgvarg[p.cArgs - 1 - i];
    switch (a.size()) {
    case 0: Raise(id); break;
    case 4: Raise(id, {a[0], a[1], a[2], a[3]}); break;
    case 5: Raise(id, {a[0], a[1], a[2], a[3], a[4]}); break;
    case 7: Raise(id, {a[0], a[1], a[2], a[3], a[4], a[5], a[6]}); break;
    case 8: Raise(id, {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]}); break;
    default: break;
    }
}

void QQ2009Menu::OnLevelEvent(long k, DISPID id, DISPPARAMS& p) {
    const long last = static_cast<long>(levels_.size()) - 1;
    switch (id) {
    case cMenu::kMenuMouseMove:
        // Movement inside the deepest created level sets NoOff on every level.
        if (k == last) SetAllNoOff(true);
        Forward(kMenuMouseMove, p);
        break;
    case cMenu::kMenuMouseDown:
        // A press in any level hides all levels before the event is relayed.
        HideLevels(0);
        Forward(kMenuMouseDown, p);
        break;
    case cMenu::kMouseLeave:
        SetAllNoOff(false);
        Forward(kMouseLeave, p);
        break;
    case cMenu::kMenuMoveItem: {
        if (p.cArgs != 8) break;
        // arg(i) reads the i-th argument in declaration order: 1 top, 2 right, 6 caption, 7 type.
        auto arg = [&](int i) -> VARIANT& { return p.rgvarg[p.cArgs - 1 - i]; };
        rt::com::Variant top(arg(1)), right(arg(2)), caption(arg(6)), type(arg(7));
        // Only a next level that has a grade defined for it (levelCount_) and that was actually
        // created can open.
        if (k + 1 <= levelCount_ - 1 && k + 1 < static_cast<long>(levels_.size())) {
            if (menus::KindOf(type.ToLong()) == Kind::Flick) {
                // Over a Flick item the next level is filled from the item's caption, shown as a
                // submenu beside level k 3 pixels in and up (right 150, top 40 opens at 147, 37),
                // then marked NoOff; if it already has NoOff, this MoveItem hides it and the
                // deeper levels.
                if (!LevelNoOff(k + 1)) {
                    FillLevel(k + 1, caption.ToString());
                    LevelCall(k + 1, kLevelEndMenu);
                    levels_[k + 1]->visible = false;
                    LevelShow(k + 1, LevelWindow(k), rt::control::RoundToInt(right.ToDouble() - 3),
                              top.ToLong() - 3, true);
                    SetLevelNoOff(k + 1, true);
                } else {
                    HideLevels(k + 1);
                }
            } else {
                HideLevels(k + 1);
            }
        }
        Forward(kMenuMoveItem, p);
        break;
    }
    case cMenu::kMenuClicked: Forward(kMenuClicked, p); break;
    case cMenu::kMenuMouseUp: Forward(kMenuMouseUp, p); break;
    case cMenu::kMenuOver: Forward(kMenuOver, p); break;
    case cMenu::kMenuCaptureChanged: Forward(kMenuCaptureChanged, p); break;
    case cMenu::kMenuRedraw: Forward(kMenuRedraw, p); break;
    case cMenu::kMenuHide: Forward(kMenuHide, p); break;
    default: break;   // KeyPress stays with the level
    }
}

// ---- definitions ---------------------------------------------------------------

double QQ2009Menu::CaptionWidthLessAmpersand(const std::wstring& caption) {
    // Subtracts one "&" when the caption has an access key, and sets the control's access keys
    // from the caption as a side effect; AddMenu measures the previous caption then the new one,
    // so the new caption's keys win when it is at least two characters long.
    double w = caption.empty() ? 0.0 : surface().TextWidth(caption);
    const menus::AccessKey key = menus::FindAccessKey(caption);
    if (key.set) SetAccessKeys(key.keys);
    if (key.k > 0) w -= surface().TextWidth(L"&");
    return w;
}

STDMETHODIMP QQ2009Menu::AddMenu(long ItemID, MenuItemType ItemType, long Grade, VARIANT FrontKey, BSTR Caption,
                                 long Icon, long IconWidth, long IconHeight) {
    return rt::com::Guard([&]() -> HRESULT {
        const std::wstring caption = Text(Caption);
        // Grade -1 adds a bar item placed after the last one from both captions' widths;
        // captionBytes keeps the caption's length in the ANSI code page.
        if (Grade == -1) {
            menus::BarItem item;
            item.id = ItemID;
            item.type = static_cast<long>(ItemType);
            item.icon = Icon;
            item.iconW = IconWidth;
            item.iconH = IconHeight;
            item.caption = caption;
            item.captionBytes = static_cast<long>(rt::control::EncodedLength(CP_ACP, caption));
            const menus::BarItem* prev = bar_.empty() ? nullptr : &bar_.back();
            const double prevWidth = prev ? CaptionWidthLessAmpersand(prev->caption) : 0.0;
            const double width = CaptionWidthLessAmpersand(caption);
            menus::PlaceBarItem(item, prev, prevWidth, width, surface().widthPixels());
            bar_.push_back(std::move(item));
            return S_OK;
        }
        // Grades below -1 get error 5; above 500, or into a full grade, error 9, before anything
        // is stored.
        if (Grade < -1) return rt::com::Error(kInvalidCall, L"Invalid procedure call or argument", IID__QQ2009Menu);
        if (Grade > menus::SubItemTable::kMaxGrade || subs_.GradeCount(Grade) >= menus::SubItemTable::kMaxPerGrade)
            return rt::com::Error(kSubscriptOutOfRange, L"Subscript out of range", IID__QQ2009Menu);
        // levelCount_ only grows: grade 1 makes it 2 and creates two levels when the window
        // exists; without a window, Show creates level 0 and a later AddMenu the rest.
        if (levelCount_ <= Grade + 1) levelCount_ = Grade + 1;
        EnsureLevels(levelCount_);
        menus::SubItem s;
        rt::com::Variant key(FrontKey);
        // An omitted FrontKey (VT_ERROR) or an empty one leaves frontKey empty, so the item lists
        // under a parent whose caption is empty.
        if (FrontKey.vt != VT_ERROR && FrontKey.vt != VT_EMPTY) s.frontKey = key.ToString();
        s.id = ItemID;
        s.type = static_cast<long>(ItemType);
        s.caption = caption;
        s.icon = Icon;
        s.iconW = IconWidth;
        s.iconH = IconHeight;
        subs_.Add(Grade, std::move(s));
        return S_OK;
    });
}

// ---- painting ------------------------------------------------------------------

STDMETHODIMP QQ2009Menu::ShowMenu() {
    return rt::com::Guard([&] {
        PaintBar(Look::Plain);
        return S_OK;
    });
}

void QQ2009Menu::DrawHighlight(Gdiplus::GpGraphics* g, const menus::BarItem& item, Look look) {
    gdip::Canvas c;
    // The highlight is drawn off-screen: a rounded rectangle of radius 4, w-4 by 21, filled with a
    // vertical gradient over 22 pixels in the pressed or hover colours and outlined by a pen of
    // the same brush; if the canvas cannot be made nothing is drawn.
    if (!gdip::MakeCanvas(rt::control::RoundToInt(item.bar.w - 1), menus::kBarHeight, c)) return;
    flat::GdipSetSmoothingMode(c.graphics.get(), Gdiplus::SmoothingModeAntiAlias);
    gdip::Path path;
    gdip::MakeRoundRectPath(0, 0, item.bar.w - 4, 21, 4, path);
    const bool pressed = look == Look::Pressed;
    const Gdiplus::PointF p1(1, 0), p2(1, 22);
    gdip::Brush brush;
    Gdiplus::GpLineGradient* lg = nullptr;
    if (flat::GdipCreateLineBrush(&p1, &p2, pressed ? 0xFF0090C4 : 0xFF00B9ED, pressed ? 0xFF4ACEEE : 0xFF009CD7,
                                  Gdiplus::WrapModeTileFlipY, &lg) == Gdiplus::Ok)
        brush.reset(lg);
    gdip::Pen pen;
    flat::GdipCreatePen2(brush.get(), 1.0f, Gdiplus::UnitPixel, pen.put());
    if (path) {
        flat::GdipFillPath(c.graphics.get(), brush.get(), path.get());
        flat::GdipDrawPath(c.graphics.get(), pen.get(), path.get());
    }
    // The canvas's graphics is released before its bitmap becomes the source of the draw below.
    c.graphics.reset();
    flat::GdipDrawImageRectI(g, c.bitmap.get(), rt::control::RoundToInt(item.bar.x),
                             rt::control::RoundToInt(item.bar.y), rt::control::RoundToInt(item.bar.w),
                             rt::control::RoundToInt(item.bar.h));
}

void QQ2009Menu::PaintBar(Look look, double x) {
    rt::control::Surface& s = surface();
    if (look == Look::Pressed) timer_.SetEnabled(false);
    // Plain paints over what is there; the other looks clear the surface first.
    if (look != Look::Plain) s.Cls();
    HDC dc = s.hDC();
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, s.hfont());
    {
        // One graphics per pass, released when the pass ends.
        gdip::Graphics graphics;
        flat::GdipCreateFromHDC(dc, graphics.put());
        if (look == Look::Plain) SetTextColor(dc, RGB(0, 0, 0));
        // downOnItem_ ends true only when the press lands on an item; a miss leaves hotBarIndex_
        // at the previous item.
        if (look == Look::Pressed) downOnItem_ = false;
        for (size_t i = 0; i < bar_.size(); ++i) {
            menus::BarItem& item = bar_[i];
            if (look != Look::Plain) {
                // Strict bounds: a band at x 2 of width 40 lights for x 3 through 41.
                if (item.bar.x < x && x < item.bar.x + item.bar.w) {
                    if (graphics) DrawHighlight(graphics.get(), item, look);
                    SetTextColor(dc, RGB(255, 255, 255));
                    hotBarIndex_ = static_cast<long>(i);
                    if (look == Look::Pressed) downOnItem_ = true;
                } else {
                    SetTextColor(dc, RGB(0, 0, 0));
                }
            }
            RECT box{item.captionBox.left, item.captionBox.top, item.captionBox.right, item.captionBox.bottom};
            // Pending GDI+ drawing is flushed so the GDI text below lands on top of the highlight.
            if (graphics) flat::GdipFlush(graphics.get(), Gdiplus::FlushIntentionSync);
            DrawTextW(dc, item.caption.c_str(), static_cast<int>(item.caption.size()), &box, 0);
            // The icon always draws at 16 x 16, 18 pixels left of the text, whatever iconW and
            // iconH hold.
            if (item.icon != 0 && graphics)
                if (Gdiplus::GpImage* icon = gdip::ImageOf(item.icon))
                    flat::GdipDrawImageRectI(graphics.get(), icon, item.textX - 18, 3, 16, 16);
        }
    }
    if (look == Look::Hover) {
        // A hover pass records the window's screen rectangle, which Tick and the drop-down
        // placement use, and starts the poll.
        if (HWND w = hWnd()) GetWindowRect(w, &barWindowRect_);
        timer_.SetEnabled(true);
    }
    Refresh();
}

// ---- mouse and the poll ------------------------------------------------------------

menus::BarItem* QQ2009Menu::BarItemAt(long i) {
    return i >= 0 && i < static_cast<long>(bar_.size()) ? &bar_[static_cast<size_t>(i)] : nullptr;
}

void QQ2009Menu::RaisePress(DISPID id, const rt::control::MouseArgs& m) {
    // The handler gets the item's id by reference to a copy written back afterward, and
    // hotBarIndex_ itself by reference so it may move it; the write-back still goes to the index
    // from before the event.
    const long at = hotBarIndex_;
    const menus::BarItem* item = BarItemAt(at);
    if (!item) return;   // no bar item to report
    short button = static_cast<short>(m.button);
    long x = rt::control::RoundToInt(m.x), y = rt::control::RoundToInt(m.y);
    long itemId = item->id;
    Raise(id, {rt::com::Ref(button), rt::com::Ref(x), rt::com::Ref(y), rt::com::Ref(itemId),
               rt::com::Ref(hotBarIndex_)});
    if (menus::BarItem* same = BarItemAt(at)) same->id = itemId;
}

void QQ2009Menu::OnMouseMove(const rt::control::MouseArgs& m) { PaintBar(Look::Hover, m.x); }

void QQ2009Menu::OnMouseDown(const rt::control::MouseArgs& m) {
    // Painting first sets hotBarIndex_ and downOnItem_ from the press point before the event reads
    // them.
    PaintBar(Look::Pressed, m.x);
    RaisePress(kMenuMouseDown, m);
}

void QQ2009Menu::OnMouseUp(const rt::control::MouseArgs& m) {
    const long hot = hotBarIndex_;
    const menus::BarItem* hotItem = BarItemAt(hot);
    if (!hotItem) return;   // no bar item: nothing opens, nothing is reported
    const std::wstring c = hotItem->caption;
    // Only a left-button release on a type-2 item, pressed on an item, toggles the drop-down; an
    // open one closes.
    if (m.button == 1 && hotItem->type == 2 && downOnItem_) {
        if (dropOpen_) {
            dropOpen_ = false;
            LevelHide(0);
        } else {
            dropOpen_ = true;
            EnsureLevels(1);
            // Level 0 fills from the caption read before MenuClicked, and opens under the item at
            // that earlier index even if the handler moves hotBarIndex_; with no children it
            // closes again.
            const long n = FillLevel(0, c);
            const long at = hotBarIndex_;
            if (const menus::BarItem* item = BarItemAt(at)) {
                short button = static_cast<short>(m.button);
                long x = rt::control::RoundToInt(m.x), y = rt::control::RoundToInt(m.y);
                long itemId = item->id, type = item->type;
                rt::control::ByRefArg caption(item->caption);
                Raise(kMenuClicked, {rt::com::Ref(button), rt::com::Ref(x), rt::com::Ref(y), rt::com::Ref(itemId),
                                     rt::com::Ref(hotBarIndex_), rt::com::Ref(type), caption.Ref()});
                if (menus::BarItem* same = BarItemAt(at)) {
                    same->id = itemId;
                    same->type = type;
                    same->caption = caption.Text();
                }
            }
            if (n == 0) {
                dropOpen_ = false;
                LevelHide(0);
            } else if (const menus::BarItem* item = BarItemAt(hot); item && !levels_.empty()) {
                // Band left plus the window's left from the last hover pass, one pixel below the
                // window: band x 2 in a window at 100, 50..72 opens at 102, 73.
                const long left = rt::control::RoundToInt(item->bar.x + barWindowRect_.left);
                LevelCall(0, kLevelEndMenu);
                // visible is false while the level is shown and true after; Tick switches
                // drop-downs only while it is true.
                if (!levels_.empty()) levels_[0]->visible = false;
                LevelShow(0, hWnd(), left, barWindowRect_.bottom + 1, false);
                if (!levels_.empty()) levels_[0]->visible = true;
            }
        }
    }
    RaisePress(kMenuMouseUp, m);
}

void QQ2009Menu::Tick() {
    // The cursor must lie strictly inside the bar's screen rectangle from the last hover pass.
    GetCursorPos(&cursor_);
    const RECT& r = barWindowRect_;
    const bool inside = r.left < cursor_.x && cursor_.x < r.right && r.top < cursor_.y && cursor_.y < r.bottom;
    if (!inside) {
        // Leaving repaints plain, marks the drop-down closed, raises MouseLeave and stops polling;
        // open levels are not hidden here.
        surface().Cls();
        PaintBar(Look::Plain);
        dropOpen_ = false;
        Raise(kMouseLeave);
        timer_.SetEnabled(false);
        return;
    }
    // Each event reports bar item HotBarIndex as the previous handler left it;
    // the item's fields go by reference to copies written back into that item.
    long at = hotBarIndex_;
    const menus::BarItem* item = BarItemAt(at);
    if (!item) return;   // no bar item to report
    {
        // The cursor goes by reference, and what the handler leaves in it is kept for the Over
        // event.
        long x = cursor_.x, y = cursor_.y, itemId = item->id;
        Raise(kMenuMouseMove, {rt::com::Ref(x), rt::com::Ref(y), rt::com::Ref(itemId), rt::com::Ref(hotBarIndex_)});
        cursor_ = {x, y};
        if (menus::BarItem* same = BarItemAt(at)) same->id = itemId;
    }
    at = hotBarIndex_;
    item = BarItemAt(at);
    if (!item) return;
    {
        long left = rt::control::RoundToInt(item->bar.x + r.left), top = rt::control::RoundToInt(item->bar.y + r.top);
        VARIANT w, h;
        // The third and fourth arguments carry the band's width and height as VT_R4 values, not
        // right and bottom edges.
        w.vt = h.vt = VT_R4;
        w.fltVal = item->bar.w;
        h.fltVal = item->bar.h;
        rt::control::ByRefArg right(w), bottom(h), caption(item->caption);
        long itemId = item->id, type = item->type;
        Raise(kMenuMoveItem, {rt::com::Ref(left), rt::com::Ref(top), right.Ref(), bottom.Ref(), rt::com::Ref(itemId),
                              rt::com::Ref(hotBarIndex_), caption.Ref(), rt::com::Ref(type)});
        if (menus::BarItem* same = BarItemAt(at)) {
            same->id = itemId;
            same->type = type;
            same->caption = caption.Text();
        }
    }
    at = hotBarIndex_;
    item = BarItemAt(at);
    if (!item) return;
    {
        long x = cursor_.x, y = cursor_.y, itemId = item->id;
        rt::control::ByRefArg caption(item->caption);
        Raise(kMenuOver, {rt::com::Ref(x), rt::com::Ref(y), rt::com::Ref(itemId), rt::com::Ref(hotBarIndex_),
                          caption.Ref()});
        cursor_ = {x, y};
        if (menus::BarItem* same = BarItemAt(at)) {
            same->id = itemId;
            same->caption = caption.Text();
        }
    }
    item = BarItemAt(hotBarIndex_);
    if (!item) return;
    // A copy, because the calls below can run event handlers that change bar_.
    const menus::BarItem last = *item;
    // Hovering any item not of type 2 hides every level.
    if (last.type != 2) {
        HideLevels(0);
        return;
    }
    // Switching happens only while level 0 shows; lastDropIndex_ stops a refill on every tick over
    // the same item.
    if (levels_.empty() || !levels_[0]->visible) return;
    dropOpen_ = true;
    if (lastDropIndex_ == hotBarIndex_) return;
    HideLevels(0);
    lastDropIndex_ = hotBarIndex_;
    levels_[0]->visible = false;
    // Level 0 refills from the new item's caption and opens under it, or closes when the item has
    // no children.
    const long n = FillLevel(0, last.caption);
    if (n == 0) {
        dropOpen_ = false;
        LevelHide(0);
    } else {
        LevelCall(0, kLevelEndMenu);
        LevelShow(0, hWnd(), rt::control::RoundToInt(last.bar.x + r.left), r.bottom + 1, false);
    }
}

// ---- GDI+, pictures and properties -----------------------------------------------

STDMETHODIMP QQ2009Menu::InitGdi(long* mToken, VARIANT_BOOL* ok) {
    // The token goes in and out by pointer; ok reports whether GDI+ started, and with valid
    // pointers the call returns S_OK either way.
    if (!mToken || !ok) return E_POINTER;
    std::int32_t token = *mToken;
    *ok = Bool(gdip::StartGdiPlus(token));
    *mToken = token;
    return S_OK;
}

STDMETHODIMP QQ2009Menu::UnloadGDIPlus(long* mToken, VARIANT* result) {
    if (!mToken) return E_POINTER;
    if (result) VariantInit(result);
    std::int32_t token = *mToken;
    gdip::StopGdiPlus(token);
    return S_OK;
}

STDMETHODIMP QQ2009Menu::LoadImg(BSTR ImgFile, ImgStruct* Img, VARIANT_BOOL* ok) {
    if (!Img || !ok) return E_POINTER;
    *ok = Bool(gdip::LoadImg(Text(ImgFile), *Img));
    return S_OK;
}

STDMETHODIMP QQ2009Menu::DisposeImg(ImgStruct* Img) {
    if (!Img) return E_POINTER;
    gdip::DisposeImg(*Img);
    return S_OK;
}

STDMETHODIMP QQ2009Menu::get_BackColor(OLE_COLOR* value) { return Out(value, back_); }

STDMETHODIMP QQ2009Menu::put_BackColor(OLE_COLOR value) {
    // A colour the check rejects returns its error and leaves everything unchanged.
    if (FAILED(CheckColour(value, IID__QQ2009Menu))) return CheckColour(value, IID__QQ2009Menu);
    SetStoredBackColour(value);
    Refresh();
    PropertyChanged(L"BackColor");
    return S_OK;
}

STDMETHODIMP QQ2009Menu::get_hWnd(long* value) { return Out(value, Handle32(hWnd())); }
STDMETHODIMP QQ2009Menu::get_hDc(long* value) { return Out(value, Handle32(surface().hDC())); }

STDMETHODIMP QQ2009Menu::get_Picture(Picture** value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    // No picture gives null with S_OK; otherwise QueryInterface adds the reference the caller
    // receives.
    if (!picture_.get()) return S_OK;
    return picture_.get()->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(value));
}

STDMETHODIMP QQ2009Menu::putref_Picture(Picture* value) {
    rt::com::Ptr<IPicture> p;
    // Null clears the picture; an object without IPicture is rejected before anything changes.
    if (value && FAILED(value->QueryInterface(IID_IPicture, p.PutVoid())))
        return rt::com::Error(E_INVALIDARG, L"Not a picture", IID__QQ2009Menu);
    const HRESULT hr = picture_.Set(p.get());
    if (FAILED(hr)) return rt::com::Error(hr, L"Invalid property value", IID__QQ2009Menu);
    surface().SetPicture(p ? BitmapOf(p.get()) : nullptr);
    surface().Cls();
    Refresh();
    PropertyChanged(L"Picture");
    return S_OK;
}

}  // namespace kaldrien
