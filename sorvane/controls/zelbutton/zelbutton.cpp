// zelbutton: interface, stored properties, lifecycle, input and states,
// window messages, tooltip and drop-down menu.
#include "sorvane/controls/zelbutton/zel_impl.h"

#include <commctrl.h>
#include <shellapi.h>
#include <uxtheme.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "runtime/com/events.h"
#include "runtime/control/members.h"
#include "sorvane/controls/button_common.h"
#include "sorvane/controls/button_tip.h"

#include "Zelbutton_guards.h"

namespace sorvane {

// The COM class identifier of the control, tied to its interface and event ids in kZelbuttonClass.
const CLSID kZelbuttonClsid = {0xC2B593A7, 0xE4F9, 0x4016, {0x85, 0xBC, 0xAB, 0xA8, 0x39, 0x5F, 0x6C, 0x30}};

// The registration record: class id, interfaces, OLE misc flags, the default extent pair and the
// class name.
const rt::control::ControlClass kZelbuttonClass{
    &kZelbuttonClsid, &IID__zelbutton, &DIID___zelbutton,
    OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
        OLEMISC_SETCLIENTSITEFIRST,
    {1335, 375}, {}, {}, L"zelbutton"};

// The factory the runtime calls to create an instance for riid.
HRESULT CreateZelbutton(REFIID riid, void** ppv) { return rt::control::Create<zel::Zelbutton>(riid, ppv); }

}  // namespace sorvane

namespace sorvane::zel {
namespace {

using enum controls::ButtonEvent;
using controls::ApplyMouseIcon;
using controls::DispatchPendingMessages;
using controls::IconCursorOf;
using controls::RaiseMouseEvent;
using controls::SendTabKeys;
using controls::PutPicture;

// The smallest width and height in twips. At 96 dpi this is 220 / 15 ≈ 14.7 pixels.
constexpr int kMinTwips = 220;

// Every live instance, for option groups (all zelbuttons live on the one UI thread).
std::vector<Zelbutton*>& Instances() {
    // A function-local static, built on first use; the constructor and destructor keep it in step
    // with live objects.
    static std::vector<Zelbutton*> all;
    return all;
}

using rt::control::Out;
using rt::control::OutBool;
HRESULT OutText(BSTR* out, const std::wstring& s) { return rt::control::OutString(out, s); }
std::wstring Text(BSTR b) { return rt::control::FromBstr(b); }
// With no picture the call succeeds and returns null. Otherwise the caller gets an added reference
// from QueryInterface.
HRESULT OutPicture(IPictureDisp** out, IPicture* p) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!p) return S_OK;
    return p->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(out));
}

// The window of the form that holds `hwnd`: the first ancestor that is a
// top-level window or an MDI child.
HWND FormWindow(HWND hwnd) {
    // The search starts at the parent, so hwnd itself is never returned; a null hwnd gives null.
    HWND w = hwnd ? GetParent(hwnd) : nullptr;
    while (w) {
        const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
        const LONG_PTR ex = GetWindowLongPtrW(w, GWL_EXSTYLE);
        // Stops at the first ancestor that has no WS_CHILD or has WS_EX_MDICHILD.
        if (!(style & WS_CHILD) || (ex & WS_EX_MDICHILD)) return w;
        w = GetParent(w);
    }
    return nullptr;
}

}  // namespace

// font_ calls ApplyFont whenever its description changes; it starts as Tahoma 8.25.
Zelbutton::Zelbutton()
    : ControlOf(kZelbuttonClass), font_([this] { ApplyFont(); }, rt::control::FontDesc{L"Tahoma", 8.25}) {
    Instances().push_back(this);
}

// The destructor removes this from the registry, so ResetOptionGroup never reaches a destroyed
// button.
Zelbutton::~Zelbutton() {
    CloseTheme();
    auto& all = Instances();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// ---- helpers -------------------------------------------------------------

void Zelbutton::SetState(int s) {
    // No redraw happens when the state is unchanged.
    if (state_ == s) return;
    state_ = s;
    RedrawButton();
}

// Property-change notices are suppressed while the properties load.
void Zelbutton::Changed(const wchar_t* name) {
    if (!loading()) PropertyChanged(name);
}

void Zelbutton::StoreRedrawNotify(const wchar_t* name) {
    RedrawButton();
    Changed(name);
}

// settingFont_ marks the font_ update as the control's own, so ApplyFont can tell it apart from a
// change the host made to the font object.
void Zelbutton::SetFontDesc(const rt::control::FontDesc& d) {
    fontDesc_ = d;
    settingFont_ = true;
    font_.SetDesc(d);
    settingFont_ = false;
}

// When the host changed the font object, its new values are taken. The name and charset are kept
// from fontDesc_ unless they differ from the last reported values. For example, a size change
// leaves now.name equal to fontReported_.name, so the stored name is kept.
void Zelbutton::ApplyFont() {
    const rt::control::FontDesc now = font_.desc();
    if (!settingFont_) {
        // The host changed the object: take what it changed.
        rt::control::FontDesc d = now;
        if (now.name == fontReported_.name) d.name = fontDesc_.name;
        if (now.charset == fontReported_.charset) d.charset = fontDesc_.charset;
        fontDesc_ = d;
    }
    fontReported_ = now;
    if (settingFont_) {
        // What the object reports once the system realised it.
        IFontDisp* disp = nullptr;
        // Asking for the HFONT makes the object realise the font. fontReported_ then holds the
        // realised description, and the next host change is compared against it.
        if (SUCCEEDED(font_.Get(&disp)) && disp) {
            rt::com::Ptr<IFont> f = rt::com::Ptr<IFontDisp>::Adopt(disp).As<IFont>(IID_IFont);
            HFONT h = nullptr;
            if (f) f->get_hFont(&h);
            fontReported_ = font_.desc();
        }
    }
    // The surface gets the font even while loading; only the redraw and the notice wait until
    // loading is over.
    surface().SetFont(fontDesc_);
    if (loading()) return;
    RedrawButton();
    Changed(L"Font");
}

void Zelbutton::SetAccessKey() {
    // The key becomes a one-character string; no key clears the access keys.
    const wchar_t key = AccessKeyOf(caption_);
    SetAccessKeys(key ? std::wstring(1, key) : std::wstring());
}

void Zelbutton::ShowHand() {
    if (hand_ && handCursor_) SetCursor(handCursor_);
}

// This turns off every other mode-2 button that has a window and the same parent window as this
// one, using put_Value.
void Zelbutton::ResetOptionGroup() {
    HWND container = hWnd() ? GetParent(hWnd()) : nullptr;
    // A copy: a handler may create or destroy buttons.
    const std::vector<Zelbutton*> all = Instances();
    for (Zelbutton* other : all) {
        if (other == this || other->mode_ != 2 || !other->hWnd()) continue;
        // Each candidate is looked up again in the live registry, because an earlier put_Value may
        // have destroyed it.
        if (std::find(Instances().begin(), Instances().end(), other) == Instances().end()) continue;
        if (GetParent(other->hWnd()) != container || other->hWnd() == hWnd()) continue;
        other->put_Value(VARIANT_FALSE);
    }
}

bool Zelbutton::IsThemed() {
    // The theme query runs once and is cached in themed_.
    if (!themed_) themed_ = IsAppThemed() != FALSE;
    return *themed_;
}

// ---- lifecycle -----------------------------------------------------------

void Zelbutton::Initialize() {
    // The surface is configured before any property is read: scale mode, transparent text and the
    // current font description.
    surface().SetScaleMode(3);
    surface().SetFontTransparent(true);
    surface().SetFont(fontDesc_);
}

// Defaults for a new instance. The caption comes from the ambient display name. The default colour
// scheme of style 13 is then applied, which may overwrite back_ and showFocus_.
void Zelbutton::InitProperties() {
    style_ = 13;
    showFocus_ = true;
    enabled_ = true;
    caption_ = ambient().DisplayName();
    back_ = 0;
    foreHover_ = 0;
    tip_.back = 0;
    effOver_ = 0;
    effDown_ = 0;
    rt::control::FontDesc f = surface().font();
    f.name = L"Tahoma";
    SetFontDesc(f);
    opacity_ = opacityOver_ = 255;
    picAlign_ = 1;
    useMask_ = true;
    mask_ = 0xE0E0E0;
    captionAlign_ = 1;
    default_ = ambient().DisplayAsDefault();
    SetAccessKey();
    RefreshSize();
    SetDefaultColorScheme();
    ApplyColorScheme();
    RedrawButton();
}

void Zelbutton::ReadProperties(rt::control::PropertyReader& in) {
    using rt::control::FontDesc;
    // Each default here equals the matching default in WriteProperties, because the two name the
    // same stored default. The defaults for a new instance are in InitProperties and differ, for
    // example style 1 here against 13 there.
    style_ = in.ReadLong(L"ButtonStyle", 1);
    showFocus_ = in.ReadBool(L"ShowFocusRect", false);
    SetFontDesc(in.ReadFont(L"Font", ambient().Font()));
    back_ = in.ReadColour(L"BackColor", 0x8000000F);
    enabled_ = in.ReadBool(L"Enabled", true);
    caption_ = in.ReadString(L"Caption", L"zelbutton");
    value_ = in.ReadBool(L"Value", false);
    input().SetMousePointer(in.ReadInteger(L"MousePointer", 0));
    hand_ = in.ReadBool(L"HandPointer", false);
    mouseIcon_.Read(in, L"MouseIcon");
    // The mouse icon reaches the input only when it yields a cursor.
    if (HCURSOR icon = IconCursorOf(mouseIcon_.get())) input().SetMouseIcon(icon);
    picNormal_.Read(in, L"PictureNormal");
    picHot_.Read(in, L"PictureHot");
    picDown_.Read(in, L"PictureDown");
    picShadow_ = in.ReadBool(L"PictureShadow", false);
    opacity_ = in.ReadByte(L"PictureOpacity", 255);
    opacityOver_ = in.ReadByte(L"PictureOpacityOnOver", 255);
    disabledMode_ = in.ReadLong(L"DisabledPictureMode", 0);
    pushOnHover_ = in.ReadBool(L"PicturePushOnHover", false);
    effOver_ = in.ReadLong(L"PictureEffectOnOver", 1);
    effDown_ = in.ReadLong(L"PictureEffectOnDown", 2);
    mask_ = in.ReadColour(L"MaskColor", 0xE0E0E0);
    useMask_ = in.ReadBool(L"UseMaskColor", true);
    captionEffects_ = in.ReadLong(L"CaptionEffects", 0);
    mode_ = in.ReadLong(L"Mode", 0);
    picAlign_ = in.ReadLong(L"PictureAlign", 1);
    captionAlign_ = in.ReadLong(L"CaptionAlign", 1);
    fore_ = in.ReadColour(L"ForeColor", 0x80000012);
    foreHover_ = in.ReadColour(L"ForeColorHover", 0x80000012);
    surface().SetForeColour(fore_);
    dropSeparator_ = in.ReadBool(L"DropDownSeparator", false);
    tip_.Read(in);
    rtl_ = in.ReadBool(L"RightToLeft", false);
    dropSymbol_ = in.ReadLong(L"DropDownSymbol", 0);
    scheme_ = in.ReadLong(L"ColorScheme", 0);

    // The window may not exist yet while loading; RuntimeSetup enables it later.
    if (hWnd()) EnableWindow(hWnd(), enabled_);
    SetAccessKey();
    RefreshSize();
    if (hand_) {
        handCursor_ = LoadCursorW(nullptr, IDC_HAND);
        // If the system hand cursor cannot be loaded, HandPointer is turned off.
        if (!handCursor_) hand_ = false;
    }
    default_ = ambient().DisplayAsDefault();
    // The run-time set-up needs the windows: it runs once they exist.
    wantSetup_ = ambient().UserMode();
    // Runs last, so the minimum size and the region use the loaded style.
    ResizeHandling();
}

void Zelbutton::WriteProperties(rt::control::PropertyWriter& out) {
    out.WriteLong(L"ButtonStyle", style_, 1);
    out.WriteBool(L"ShowFocusRect", showFocus_, false);
    out.WriteBool(L"Enabled", enabled_, true);
    out.WriteFont(L"Font", fontDesc_, ambient().Font());
    // Colours that depend on the machine are stored as the system colour
    // they name by default, so a saved form looks the same everywhere.
    out.WriteColour(L"BackColor", back_, 0x8000000F);
    out.WriteString(L"Caption", caption_, L"zelbutton");
    out.WriteColour(L"ForeColor", fore_, 0x80000012);
    out.WriteColour(L"ForeColorHover", foreHover_, 0x80000012);
    out.WriteLong(L"Mode", mode_, 0);
    out.WriteBool(L"Value", value_, false);
    out.WriteInteger(L"MousePointer", static_cast<std::int16_t>(input().mousePointer()), 0);
    out.WriteBool(L"HandPointer", hand_, false);
    mouseIcon_.Write(out, L"MouseIcon");
    picNormal_.Write(out, L"PictureNormal");
    picHot_.Write(out, L"PictureHot");
    picDown_.Write(out, L"PictureDown");
    out.WriteLong(L"PictureAlign", picAlign_, 1);
    out.WriteLong(L"PictureEffectOnOver", effOver_, 1);
    out.WriteLong(L"PictureEffectOnDown", effDown_, 2);
    out.WriteBool(L"PicturePushOnHover", pushOnHover_, false);
    out.WriteBool(L"PictureShadow", picShadow_, false);
    out.WriteByte(L"PictureOpacity", opacity_, 255);
    out.WriteByte(L"PictureOpacityOnOver", opacityOver_, 255);
    out.WriteLong(L"DisabledPictureMode", disabledMode_, 0);
    VARIANT effects;
    effects.vt = VT_I4;
    effects.lVal = captionEffects_;
    out.WriteVariant(L"CaptionEffects", effects, nullptr);  // always written
    out.WriteBool(L"UseMaskColor", useMask_, true);
    out.WriteColour(L"MaskColor", mask_, 0xE0E0E0);
    out.WriteLong(L"CaptionAlign", captionAlign_, 1);
    tip_.Write(out);
    out.WriteBool(L"RightToLeft", rtl_, false);
    out.WriteLong(L"DropDownSymbol", dropSymbol_, 0);
    out.WriteBool(L"DropDownSeparator", dropSeparator_, false);
    out.WriteLong(L"ColorScheme", scheme_, 0);
}

void Zelbutton::ResizeHandling() {
    // Without a window only a redraw is possible.
    if (!hWnd()) {
        RedrawButton();
        return;
    }
    const int w = WidthTwips(), h = HeightTwips();
    // For example, a width of 100 twips and a height of 300 becomes SetSize(220, 300).
    if (h < kMinTwips || w < kMinTwips) {
        SetSize(std::max(w, kMinTwips), std::max(h, kMinTwips));  // Resize runs again
        return;
    }
    RefreshSize();
    // The region follows the current style after each accepted size.
    SetButtonRegion(style_);
    RedrawButton();
}

void Zelbutton::Resize() {
    // Resize, Show and Paint each try the one-time setup, so it runs on the first of them after
    // the window exists.
    RuntimeSetup();
    ResizeHandling();
}

void Zelbutton::Show() {
    RuntimeSetup();
    // While shown, the extender's ToolTipText is blank; Hide writes tip_.text back.
    extender().Put(L"ToolTipText", rt::com::Variant(L""));
}

void Zelbutton::Hide() { extender().Put(L"ToolTipText", rt::com::Variant(tip_.text)); }

void Zelbutton::Paint() {
    RuntimeSetup();
    DrawButton();
}

void Zelbutton::AmbientChanged(const std::wstring& name) {
    // default_ is refreshed on every ambient change, but only DisplayAsDefault and BackColor cause
    // a redraw.
    default_ = ambient().DisplayAsDefault();
    if (name == L"DisplayAsDefault" || name == L"BackColor") RedrawButton();
}

void Zelbutton::Terminate() {
    // Teardown clears the menu, closes the theme and detaches from the form. The watch flags are
    // cleared so that later messages do nothing.
    UnsetPopupMenu();
    CloseTheme();
    formSub_.Detach();
    watchLeave_ = watchTheme_ = watchSysColour_ = false;
}

// The mouse-leave, activation, theme and colour messages, once the control
// runs in a host (not for new instances or design).
void Zelbutton::RuntimeSetup() {
    // Runs at most once, and only when loading found user mode and the window exists.
    if (!wantSetup_ || setupDone_ || !hWnd()) return;
    setupDone_ = true;
    if (hWnd()) EnableWindow(hWnd(), enabled_);
    watchLeave_ = true;
    watchTheme_ = true;
    // System colour changes are followed only under a theme.
    watchSysColour_ = IsThemed();
    HWND form = FormWindow(hWnd());
    if (!form) return;
    // An MDI child form reports activation through WM_NCACTIVATE, a top-level form through
    // WM_ACTIVATE; only the matching message is watched, after the form handles it.
    const bool mdiChild = (GetWindowLongPtrW(form, GWL_EXSTYLE) & WS_EX_MDICHILD) != 0;
    const UINT msg = mdiChild ? WM_NCACTIVATE : WM_ACTIVATE;
    if (formSub_.Attach(form, [this](rt::control::SubclassCall& c) {
            if (c.before) return;
            // For WM_ACTIVATE the low word tells inactive apart from the other values; for
            // WM_NCACTIVATE a nonzero wParam means active.
            const bool on = c.msg == WM_ACTIVATE ? LOWORD(c.wParam) != WA_INACTIVE : c.wParam != 0;
            Activation(on);
        }))
        formSub_.Watch(msg, rt::control::Phase::After);
    // The starting activity: whether the form's root window is the active window.
    active_ = GetActiveWindow() == GetAncestor(form, GA_ROOT);
}

LRESULT Zelbutton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND self = hWnd();
    // Default processing runs first. If the window was destroyed or replaced meanwhile, its result
    // is returned untouched.
    const LRESULT r = Control::WindowProc(msg, wParam, lParam);
    if (!self || hWnd() != self) return r;
    switch (msg) {
    case WM_MOUSELEAVE:
        if (watchLeave_) MouseLeft();
        break;
    case WM_THEMECHANGED:
        // The theme handle is closed on every theme change, even when no redraw follows, so the
        // next themed paint opens a fresh one.
        CloseTheme();
        if (watchTheme_) RedrawButton();
        break;
    case WM_SYSCOLORCHANGE:
        if (watchSysColour_) RedrawButton();
        break;
    case WM_GETDLGCODE:
        // Enter, Space and the arrows are the button's own keys.
        return r | DLGC_WANTARROWS | DLGC_BUTTON;
    default:
        break;
    }
    return r;
}

// This callback reacts without checking the watch flags. A null wParam counts as inactive.
STDMETHODIMP Zelbutton::Subclass_WndProc(VARIANT_BOOL, VARIANT_BOOL*, long*, long*, long* uMsg, long* wParam,
                                         long*) {
    if (!uMsg) return E_POINTER;
    return rt::com::Guard([&] {
        switch (*uMsg) {
        case WM_ACTIVATE:
        case WM_NCACTIVATE:
            Activation(wParam && *wParam != 0);
            break;
        case WM_MOUSELEAVE:
            MouseLeft();
            break;
        case WM_THEMECHANGED:
        case WM_SYSCOLORCHANGE:
            RedrawButton();
            break;
        default:
            break;
        }
        return S_OK;
    });
}

// ---- messages from the watched windows -------------------------------------

void Zelbutton::Activation(bool on) {
    // Both directions drop to state 0. Losing activation also clears the mouse hold, the Space
    // hold and focus.
    if (on) {
        active_ = true;
        state_ = 0;
        RedrawButton();
    } else {
        held_ = spaceHeld_ = focus_ = false;
        active_ = false;
        state_ = 0;
        RedrawButton();
    }
}

void Zelbutton::MouseLeft() {
    over_ = false;
    // When the menu state or a held Space keeps the press, the state stays and no MouseLeave is
    // raised.
    if (menuState_.PointerLeft()) return;
    if (spaceHeld_) return;
    SetState(0);
    Raise(kMouseLeave);
}

void Zelbutton::RequestMouseLeave() {
    if (!hWnd()) return;
    // TrackMouseEvent reports one leave per request, so OnMouseMove asks again while the pointer
    // is over the button.
    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, hWnd(), 0};
    TrackMouseEvent(&t);
}

// ---- input -----------------------------------------------------------------

void Zelbutton::OnMouseDown(const rt::control::MouseArgs& a) {
    // The arguments are kept so OnDblClick can replay the press.
    lastDown_ = a;
    ShowHand();
    // Only button 1 presses, except right after the menu closed.
    if (a.button != 1 && !menuState_.justClosed) return;
    focus_ = true;
    held_ = true;
    // A held Space keeps its own pressed state.
    if (!spaceHeld_) SetState(2);
    // With a menu attached, a press opens the menu instead of raising MouseDown, unless this press
    // follows the menu just closing.
    if (!menuState_.attached) RaiseMouseEvent(*this, kMouseDown, a);
    else if (!menuState_.justClosed) ShowDropDownMenu();
}

void Zelbutton::OnMouseMove(const rt::control::MouseArgs& a) {
    ShowHand();
    // The cursor's screen position is the one this move reports.
    POINT p{static_cast<LONG>(a.x), static_cast<LONG>(a.y)};
    ClientToScreen(hWnd(), &p);
    // over_ holds only when this window is the topmost one at the point, so covered parts count as
    // outside. MouseEnter is raised on every move while over.
    if (WindowFromPoint(p) == hWnd()) {
        over_ = true;
        RequestMouseLeave();
        Raise(kMouseEnter);
    } else {
        over_ = false;
    }
    // An event handler may have destroyed the window.
    if (!hWnd()) return;
    if (!spaceHeld_) {
        if (over_) {
            if (held_) {
                SetState(2);
            } else if (state_ != 1) {
                SetState(1);
                ShowToolTip();
            }
        } else {
            SetState(0);
        }
    }
    RaiseMouseEvent(*this, kMouseMove, a);
}

void Zelbutton::OnMouseUp(const rt::control::MouseArgs& a) {
    ShowHand();
    // With a menu attached, releasing only resets the button; no Click or MouseUp is raised.
    if (menuState_.attached) {
        held_ = false;
        menuState_.justClosed = false;
        state_ = 0;
        RedrawButton();
        return;
    }
    if (a.button == 1) {
        // A press that deactivation or focus loss cancelled clicks nothing.
        const bool pressed = held_;
        held_ = false;
        // The release must fall strictly inside the surface; releasing at x = 0 clicks nothing.
        // Mode 1 toggles Value, and mode 2 clears its group and then sets Value.
        if (pressed && a.x > 0 && a.y > 0 && a.x < surface().ScaleWidth() && a.y < surface().ScaleHeight()) {
            if (mode_ == 1) {
                value_ = !value_;
                RedrawButton();
            } else if (mode_ == 2) {
                ResetOptionGroup();
                value_ = true;
            }
            state_ = 0;
            RedrawButton();
            Raise(kClick);
            // A Click handler may have destroyed the control, so MouseUp is skipped then.
            if (!hWnd()) return;
        }
    }
    RaiseMouseEvent(*this, kMouseUp, a);
}

// The second click of a double click replays the saved press with capture, so it presses like the
// first. DblClick is raised only without a menu.
void Zelbutton::OnDblClick() {
    ShowHand();
    if (lastDown_.button != 1) return;
    if (hWnd()) SetCapture(hWnd());
    state_ = 2;
    RedrawButton();
    OnMouseDown(lastDown_);
    if (!hWnd()) return;
    if (!menuState_.attached) Raise(kDblClick);
    else if (!menuState_.justClosed) ShowDropDownMenu();
}

void Zelbutton::OnKeyDown(std::int16_t& keyCode, int shift) {
    switch (keyCode) {
    // Enter raises Click directly, without changing Value.
    case VK_RETURN:
        Raise(kClick);
        break;
    case VK_SPACE:
        // With shift 4, Space is ignored and no KeyDown is raised.
        if (shift == 4) return;
        if (!held_) {
            spaceHeld_ = true;
            if (mode_ == 1) {
                value_ = !value_;
            } else if (mode_ == 2) {
                ResetOptionGroup();
                value_ = true;
            }
            SetState(2);
        } else {
            SetState(over_ ? 2 : 0);
        }
        // Capture is taken so OnKeyUp's ReleaseCapture pairs with it and the mouse stays routed
        // here.
        if (hWnd() && GetCapture() != hWnd()) {
            ReleaseCapture();
            SetCapture(hWnd());
        }
        break;
    case VK_LEFT:
    case VK_UP:
        // The arrow keys move focus by sending tab keys; left and up go back.
        SendTabKeys(true);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        SendTabKeys(false);
        break;
    default:
        // Any other key cancels a Space hold.
        if (spaceHeld_) {
            spaceHeld_ = false;
            state_ = 0;
            RedrawButton();
        }
        break;
    }
    if (!hWnd()) return;
    rt::control::RaiseKey(*this, kKeyDown, keyCode, shift);
}

void Zelbutton::OnKeyUp(std::int16_t& keyCode, int shift) {
    // Only Space matters here; the other keys raise no KeyUp from this method.
    if (keyCode != VK_SPACE) return;
    ReleaseCapture();
    bool click = false;
    if (over_ && held_) {
        SetState(2);
    } else {
        SetState(over_ ? 1 : 0);
        // Click fires only when the mouse is not holding and Space was held. It is raised before
        // KeyUp, and both holds are cleared after.
        click = !held_ && spaceHeld_;
    }
    if (click) Raise(kClick);
    if (hWnd()) rt::control::RaiseKey(*this, kKeyUp, keyCode, shift);
    spaceHeld_ = false;
    held_ = false;
}

void Zelbutton::OnKeyPress(std::int16_t& keyAscii) { rt::control::RaiseKeyPress(*this, kKeyPress, keyAscii); }

void Zelbutton::AccessKeyPress(short key) {
    if (!enabled_) return;
    if (spaceHeld_) {
        spaceHeld_ = false;
        held_ = false;
    }
    // Keys 13 and 27 leave Value alone and raise no Click in modes 1 and 2. Mode 0 always clicks.
    const bool enterOrEscape = key == 13 || key == 27;
    if (mode_ == 1) {
        if (enterOrEscape) return;
        value_ = !value_;
        // Clearing Value also drops the pressed look.
        if (!value_) state_ = 0;
        RedrawButton();
    } else if (mode_ == 2) {
        if (enterOrEscape) return;
        ResetOptionGroup();
        value_ = true;
        RedrawButton();
    }
    // Let the pending paints and moves run first.
    DispatchPendingMessages(64);
    Raise(kClick);
}

void Zelbutton::OnGotFocus() { focus_ = true; }

void Zelbutton::OnLostFocus() {
    focus_ = false;
    held_ = false;
    spaceHeld_ = false;
    // Losing focus cancels both holds; the state goes back to hot only when active and over.
    state_ = (active_ && over_) ? 1 : 0;
    RedrawButton();
}

// ---- tooltip and drop-down menu ------------------------------------------

void Zelbutton::ShowToolTip() {
    // No tooltip while disabled, pressed, right after the menu closed, or without a window.
    if (!enabled_ || menuState_.justClosed || state_ == 2 || !hWnd()) return;
    controls::ShowButtonTip(hWnd(), controls::ShadowTooltipClass(L"SorvaneZelbuttonTip"), tip_.Tip(rtl_), tooltip_);
}

STDMETHODIMP Zelbutton::SetPopupMenu(VARIANT* Menu, long* Align, VARIANT Flags, VARIANT DefaultMenu) {
    return rt::com::Guard([&] {
        // Missing arguments, dispatch objects, zero handles and non-menu handles are ignored, and
        // all return S_OK.
        if (!Menu || !Align) return S_OK;
        const rt::com::Variant m(*Menu);
        rt::com::Variant handle = m;
        if (m.vt() == VT_DISPATCH || m.vt() == (VT_DISPATCH | VT_BYREF)) return S_OK;  // no host menu objects
        const HMENU h = reinterpret_cast<HMENU>(static_cast<INT_PTR>(handle.ToLong(0)));
        if (!h || !IsMenu(h)) return S_OK;
        menu_ = h;
        menuAlign_ = *Align;
        const rt::com::Variant flags(Flags);
        // An absent Flags gives 0. A value that does not convert to VT_I4 fails with a type
        // mismatch.
        const bool missing = Flags.vt == VT_ERROR && Flags.scode == DISP_E_PARAMNOTFOUND;
        rt::com::Variant f;
        if (!missing && !flags.To(VT_I4, f))
            return rt::com::Error(DISP_E_TYPEMISMATCH, L"Type mismatch", IID__zelbutton);
        menuFlags_ = missing ? 0 : f.ToLong(0);
        menuDefault_.reset();
        // DefaultMenu counts as absent when it is VT_ERROR or VT_EMPTY; otherwise its value names
        // the default item.
        const bool noDefault = DefaultMenu.vt == VT_ERROR || DefaultMenu.vt == VT_EMPTY;
        if (!noDefault) menuDefault_ = static_cast<UINT>(rt::com::Variant(DefaultMenu).ToLong(0));
        menuState_.attached = true;
        return S_OK;
    });
}

STDMETHODIMP Zelbutton::UnsetPopupMenu() {
    // Clearing the menu also clears justClosed, so the next press acts normally.
    menu_ = nullptr;
    menuDefault_.reset();
    menuState_.attached = false;
    menuState_.justClosed = false;
    return S_OK;
}

void Zelbutton::ShowDropDownMenu() {
    RefreshSize();
    menuState_.showing = true;
    // PlaceMenu turns the alignment, size and flags into a client position and flags. With no
    // place, no menu or no window, nothing opens.
    const auto place = PlaceMenu(menuAlign_, w_, h_, menuFlags_);
    if (!place || !menu_ || !hWnd()) {
        menuState_.showing = false;
        return;
    }
    // The placed flags replace menuFlags_, so the next placement starts from them.
    menuFlags_ = place->flags;
    if (menuDefault_) SetMenuDefaultItem(menu_, *menuDefault_, FALSE);
    POINT at{place->x, place->y};
    ClientToScreen(hWnd(), &at);
    HWND self = hWnd();
    // TPM_RETURNCMD makes the call block and return the chosen command instead of posting it. The
    // window is checked afterwards because it may be gone.
    const UINT cmd = static_cast<UINT>(TrackPopupMenuEx(menu_, static_cast<UINT>(menuFlags_) | TPM_RETURNCMD,
                                                        at.x, at.y, self, nullptr));
    if (hWnd() != self) return;
    // The chosen item goes to the container's window as a menu command.
    if (cmd) PostMessageW(GetParent(self), WM_COMMAND, MAKEWPARAM(cmd, 0), 0);
    POINT cursor{};
    GetCursorPos(&cursor);
    // If the cursor is still over the button, justClosed stops the click that closed the menu from
    // reopening it. Otherwise the button resets completely.
    if (WindowFromPoint(cursor) == self) {
        menuState_.justClosed = true;
    } else {
        held_ = over_ = spaceHeld_ = false;
        state_ = 0;
        menuState_.justClosed = false;
        menuState_.showing = false;
        RedrawButton();
    }
}

STDMETHODIMP Zelbutton::OpenWebsite(BSTR sAddress) {
    const std::wstring address = Text(sAddress);
    // The shell result is ignored, so the method always returns S_OK.
    ShellExecuteW(hWnd(), L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return S_OK;
}

STDMETHODIMP Zelbutton::About() {
    MessageBoxW(hWnd(), L"ZelButton v 1.02\r\nSorvane's owner-drawn button.", L"About", MB_ICONINFORMATION);
    return S_OK;
}

// ---- colour schemes ------------------------------------------------------

void Zelbutton::SetDefaultColorScheme() {
    // A style with no default scheme keeps the current one.
    if (auto s = DefaultColorScheme(static_cast<int>(style_))) scheme_ = *s;
}

// Applying a scheme also resets the foreground colour and the focus-rectangle flag. Style 4 also
// forces PicturePushOnHover on.
void Zelbutton::ApplyColorScheme() {
    if (auto b = SchemeBackColor(static_cast<int>(style_), static_cast<int>(scheme_), GetSysColor(COLOR_BTNFACE)))
        back_ = *b;
    fore_ = Tc(0x80000012);
    surface().SetForeColour(fore_);
    showFocus_ = SchemeShowsFocusRect(static_cast<int>(style_));
    if (style_ == 4) pushOnHover_ = true;
}

// ---- properties ------------------------------------------------------------

STDMETHODIMP Zelbutton::get_BackColor(OLE_COLOR* v) { return Out(v, back_); }
STDMETHODIMP Zelbutton::put_BackColor(OLE_COLOR v) {
    back_ = v;
    // Setting a back colour switches every style except 4 to scheme 3.
    if (style_ != 4) scheme_ = 3;
    StoreRedrawNotify(L"BackColor");
    return S_OK;
}
STDMETHODIMP Zelbutton::get_ButtonStyle(long* v) { return Out(v, style_); }
// A new style resets the scheme, the colours, the size and the region before the redraw.
STDMETHODIMP Zelbutton::put_ButtonStyle(long v) {
    style_ = v;
    SetDefaultColorScheme();
    ApplyColorScheme();
    RefreshSize();
    SetButtonRegion(static_cast<int>(style_));
    StoreRedrawNotify(L"ButtonStyle");
    return S_OK;
}
STDMETHODIMP Zelbutton::get_Caption(BSTR* v) { return OutText(v, caption_); }
STDMETHODIMP Zelbutton::put_Caption(BSTR v) {
    return rt::com::Guard([&] {
        caption_ = Text(v);
        SetAccessKey();
        StoreRedrawNotify(L"Caption");
        return S_OK;
    });
}

// Each generated setter stores, redraws and then notifies under the property's own name, made into
// a wide string.
#define ZEL_LONG_PROPERTY(Name, field)                                  \
    STDMETHODIMP Zelbutton::get_##Name(long* v) { return Out(v, field); } \
    STDMETHODIMP Zelbutton::put_##Name(long v) {                        \
        field = v;                                                      \
        StoreRedrawNotify(L## #Name);                                   \
        return S_OK;                                                    \
    }
#define ZEL_BOOL_PROPERTY(Name, field)                                          \
    STDMETHODIMP Zelbutton::get_##Name(VARIANT_BOOL* v) { return OutBool(v, field); } \
    STDMETHODIMP Zelbutton::put_##Name(VARIANT_BOOL v) {                        \
        field = v != VARIANT_FALSE;                                             \
        StoreRedrawNotify(L## #Name);                                           \
        return S_OK;                                                            \
    }
// The colour setter takes the notice name explicitly, because TooltipBackColor is notified as
// L"TooltipBackcolor".
#define ZEL_COLOUR_PROPERTY(Name, field, notice)                             \
    STDMETHODIMP Zelbutton::get_##Name(OLE_COLOR* v) { return Out(v, field); } \
    STDMETHODIMP Zelbutton::put_##Name(OLE_COLOR v) {                        \
        field = v;                                                           \
        StoreRedrawNotify(notice);                                           \
        return S_OK;                                                         \
    }

ZEL_LONG_PROPERTY(CaptionAlign, captionAlign_)
ZEL_LONG_PROPERTY(DropDownSymbol, dropSymbol_)
ZEL_LONG_PROPERTY(DisabledPictureMode, disabledMode_)
ZEL_LONG_PROPERTY(PictureEffectOnOver, effOver_)
ZEL_LONG_PROPERTY(PictureEffectOnDown, effDown_)
ZEL_LONG_PROPERTY(CaptionEffects, captionEffects_)
ZEL_LONG_PROPERTY(ToolTipType, tip_.type)
ZEL_BOOL_PROPERTY(DropDownSeparator, dropSeparator_)
ZEL_BOOL_PROPERTY(PictureShadow, picShadow_)
ZEL_BOOL_PROPERTY(PicturePushOnHover, pushOnHover_)
ZEL_BOOL_PROPERTY(RightToLeft, rtl_)
ZEL_COLOUR_PROPERTY(ForeColorHover, foreHover_, L"ForeColorHover")
ZEL_COLOUR_PROPERTY(TooltipBackColor, tip_.back, L"TooltipBackcolor")

STDMETHODIMP Zelbutton::get_Enabled(VARIANT_BOOL* v) { return OutBool(v, enabled_); }
STDMETHODIMP Zelbutton::put_Enabled(VARIANT_BOOL v) {
    enabled_ = v != VARIANT_FALSE;
    // The window is enabled or disabled along with the flag, so input matches what is drawn.
    if (hWnd()) EnableWindow(hWnd(), enabled_);
    StoreRedrawNotify(L"Enabled");
    return S_OK;
}
STDMETHODIMP Zelbutton::get_Font(IFontDisp** v) { return font_.Get(v); }
STDMETHODIMP Zelbutton::putref_Font(IFontDisp* v) {
    // On success, font_ runs ApplyFont, which does the redraw and the notice.
    const HRESULT hr = font_.Set(v);   // applies, redraws and notifies
    if (FAILED(hr)) return rt::com::Error(hr, L"Invalid property value", IID__zelbutton);
    return S_OK;
}
STDMETHODIMP Zelbutton::get_ForeColor(OLE_COLOR* v) { return Out(v, fore_); }
STDMETHODIMP Zelbutton::put_ForeColor(OLE_COLOR v) {
    fore_ = v;
    surface().SetForeColour(v);
    StoreRedrawNotify(L"ForeColor");
    return S_OK;
}
STDMETHODIMP Zelbutton::get_HandPointer(VARIANT_BOOL* v) { return OutBool(v, hand_); }
STDMETHODIMP Zelbutton::put_HandPointer(VARIANT_BOOL v) {
    hand_ = v != VARIANT_FALSE;
    if (hand_) {
        // Turning the hand on resets MousePointer to 0. If the system hand cursor cannot be
        // loaded, HandPointer stays off.
        input().SetMousePointer(0);
        if (!handCursor_) handCursor_ = LoadCursorW(nullptr, IDC_HAND);
        if (!handCursor_) hand_ = false;
    }
    StoreRedrawNotify(L"HandPointer");
    return S_OK;
}
STDMETHODIMP Zelbutton::get_hWnd(long* v) { return Out(v, static_cast<long>(reinterpret_cast<LONG_PTR>(hWnd()))); }
STDMETHODIMP Zelbutton::get_MaskColor(OLE_COLOR* v) { return Out(v, mask_); }
STDMETHODIMP Zelbutton::put_MaskColor(OLE_COLOR v) {
    mask_ = v;
    StoreRedrawNotify(L"MaskColor");
    return S_OK;
}
STDMETHODIMP Zelbutton::get_Mode(long* v) { return Out(v, mode_); }
STDMETHODIMP Zelbutton::put_Mode(long v) {
    mode_ = v;
    // Leaving the toggle modes drops the pressed look. Value is notified as well as Mode.
    if (mode_ == 0) state_ = 0;
    RedrawButton();
    Changed(L"Value");
    Changed(L"Mode");
    return S_OK;
}
STDMETHODIMP Zelbutton::get_MouseIcon(IPictureDisp** v) { return OutPicture(v, mouseIcon_.get()); }
STDMETHODIMP Zelbutton::putref_MouseIcon(IPictureDisp* v) {
    if (const HRESULT hr = PutPicture(mouseIcon_, v, IID__zelbutton); FAILED(hr)) return hr;
    // The callback turns HandPointer off and notifies it.
    ApplyMouseIcon(input(), mouseIcon_.get(), [this] {
        hand_ = false;
        Changed(L"HandPointer");
    });
    Changed(L"MouseIcon");
    return S_OK;
}
STDMETHODIMP Zelbutton::get_MousePointer(short* v) { return Out(v, input().mousePointer()); }
STDMETHODIMP Zelbutton::put_MousePointer(short v) {
    // A pointer the surface refuses leaves the old one.
    input().SetMousePointer(v);
    Changed(L"MousePointer");
    return S_OK;
}
STDMETHODIMP Zelbutton::get_PictureNormal(IPictureDisp** v) { return OutPicture(v, picNormal_.get()); }
STDMETHODIMP Zelbutton::putref_PictureNormal(IPictureDisp* v) {
    if (const HRESULT hr = PutPicture(picNormal_, v, IID__zelbutton); FAILED(hr)) return hr;
    // Clearing the normal picture also clears the hot and pressed pictures and runs the size
    // handling again.
    if (picNormal_.get()) {
        RedrawButton();
        Changed(L"PictureNormal");
    } else {
        ResizeHandling();
        picHot_.Reset();
        picDown_.Reset();
        Changed(L"PictureHot");
        Changed(L"PictureDown");
    }
    return S_OK;
}
STDMETHODIMP Zelbutton::get_PictureHot(IPictureDisp** v) { return OutPicture(v, picHot_.get()); }
STDMETHODIMP Zelbutton::putref_PictureHot(IPictureDisp* v) { return SetStatePicture(picHot_, v, L"PictureHot"); }
STDMETHODIMP Zelbutton::get_PictureDown(IPictureDisp** v) { return OutPicture(v, picDown_.get()); }
STDMETHODIMP Zelbutton::putref_PictureDown(IPictureDisp* v) { return SetStatePicture(picDown_, v, L"PictureDown"); }

// The hot and pressed pictures: without a normal picture the given one
// becomes the normal picture instead.
HRESULT Zelbutton::SetStatePicture(rt::control::StoredPicture& slot, IPictureDisp* v, const wchar_t* name) {
    // When the normal picture is filled this way, the requested slot stays unchanged and no redraw
    // is done here.
    if (!picNormal_.get()) {
        if (const HRESULT hr = PutPicture(picNormal_, v, IID__zelbutton); FAILED(hr)) return hr;
        Changed(L"PictureNormal");
        return S_OK;
    }
    if (const HRESULT hr = PutPicture(slot, v, IID__zelbutton); FAILED(hr)) return hr;
    Changed(name);
    RedrawButton();
    return S_OK;
}
STDMETHODIMP Zelbutton::get_PictureAlign(long* v) { return Out(v, picAlign_); }
STDMETHODIMP Zelbutton::put_PictureAlign(long v) {
    picAlign_ = v;
    // Alignment only affects drawing when a normal picture exists.
    if (picNormal_.get()) RedrawButton();
    Changed(L"PictureAlign");
    return S_OK;
}
STDMETHODIMP Zelbutton::get_PictureOpacity(unsigned char* v) { return Out(v, opacity_); }
STDMETHODIMP Zelbutton::put_PictureOpacity(unsigned char v) {
    opacity_ = v;
    StoreRedrawNotify(L"PictureOpacity");
    return S_OK;
}
STDMETHODIMP Zelbutton::get_PictureOpacityOnOver(unsigned char* v) { return Out(v, opacityOver_); }
STDMETHODIMP Zelbutton::put_PictureOpacityOnOver(unsigned char v) {
    opacityOver_ = v;
    StoreRedrawNotify(L"PictureOpacityOnOver");
    return S_OK;
}
STDMETHODIMP Zelbutton::get_ShowFocusRect(VARIANT_BOOL* v) { return OutBool(v, showFocus_); }
STDMETHODIMP Zelbutton::put_ShowFocusRect(VARIANT_BOOL v) {
    // Only the flag and the notice change; the current paint stays until the next redraw.
    showFocus_ = v != VARIANT_FALSE;
    Changed(L"ShowFocusRect");
    return S_OK;
}
STDMETHODIMP Zelbutton::get_UseMaskColor(VARIANT_BOOL* v) { return OutBool(v, useMask_); }
STDMETHODIMP Zelbutton::put_UseMaskColor(VARIANT_BOOL v) {
    useMask_ = v != VARIANT_FALSE;
    if (picNormal_.get()) RedrawButton();
    Changed(L"UseMaskColor");
    return S_OK;
}
STDMETHODIMP Zelbutton::get_Value(VARIANT_BOOL* v) { return OutBool(v, value_); }
STDMETHODIMP Zelbutton::put_Value(VARIANT_BOOL v) {
    // In mode 0 the stored value is ignored; the call only resets the state and redraws, with no
    // notice.
    if (mode_ != 0) {
        value_ = v != VARIANT_FALSE;
        if (!value_) state_ = 0;
        RedrawButton();
        Changed(L"Value");
    } else {
        state_ = 0;
        RedrawButton();
    }
    return S_OK;
}
STDMETHODIMP Zelbutton::get_TooltipTitle(BSTR* v) { return OutText(v, tip_.title); }
STDMETHODIMP Zelbutton::put_TooltipTitle(BSTR v) {
    return rt::com::Guard([&] {
        tip_.title = Text(v);
        StoreRedrawNotify(L"TooltipTitle");
        return S_OK;
    });
}
STDMETHODIMP Zelbutton::get_ToolTip(BSTR* v) { return OutText(v, tip_.text); }
STDMETHODIMP Zelbutton::put_ToolTip(BSTR v) {
    return rt::com::Guard([&] {
        tip_.text = Text(v);
        StoreRedrawNotify(L"ToolTip");
        return S_OK;
    });
}
// This setter takes a pointer and rejects null.
STDMETHODIMP Zelbutton::put_ToolTipIcon(long* v) {
    if (!v) return E_POINTER;
    tip_.icon = *v;
    StoreRedrawNotify(L"TooltipIcon");
    return S_OK;
}
STDMETHODIMP Zelbutton::get_ToolTipIcon(long* v) { return Out(v, tip_.icon); }
STDMETHODIMP Zelbutton::get_ColorScheme(long* v) { return Out(v, scheme_); }
STDMETHODIMP Zelbutton::put_ColorScheme(long v) {
    // The scheme is applied at once, which may replace BackColor, ForeColor and ShowFocusRect.
    scheme_ = v;
    ApplyColorScheme();
    StoreRedrawNotify(L"ColorScheme");
    return S_OK;
}

}  // namespace sorvane::zel
