// Forms: the window, its definition, its controls, handlers bound by name
// and the window's messages. Unloading and deferred destruction are in
// lifetime.cpp, the loops in pump.cpp, focus and keys in navigation.cpp.
#include "runtime/forms/form.h"

#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <utility>

#include "runtime/control/gdi.h"
#include "runtime/forms/controls.h"
#include "runtime/forms/form_internal.h"
#include "runtime/forms/picture.h"
#include "runtime/forms/services.h"
#include "runtime/forms/site_control.h"
#include "runtime/forms/window_util.h"

namespace rt::forms {
namespace {

constexpr wchar_t kFormClass[] = L"RtFormsForm";
// Posted while loading: the form makes its tooltip window once the loop runs.
constexpr UINT kMakeToolTips = WM_APP + 0x45;
std::wstring g_logPath;

// Twips per pixel along one axis: 1440 twips per inch divided by the screen's dots per inch, so 96
// DPI gives 15 and 120 DPI gives 12. Any cap other than LOGPIXELSX reads the vertical DPI.
double TwipsPerPixel(int cap) { return 1440.0 / (cap == LOGPIXELSX ? control::ScreenDpiX() : control::ScreenDpiY()); }

// Owner of forms that are not shown in the taskbar and have no owner form.
HWND HiddenOwner() {
    // Made on the first call; every later call returns the same handle for the rest of the
    // process. Load uses it as the owner of forms kept out of the taskbar.
    static HWND hwnd = CreateHelperWindow(L"RtFormsHiddenOwner", DefWindowProcW, WS_POPUP, nullptr);
    return hwnd;
}

// Client coordinates in a mouse LPARAM are signed 16-bit values. The short cast keeps positions
// left of or above the client area negative, so 0xFFFF reads as -1 rather than 65535.
int XOf(LPARAM lp) { return static_cast<short>(LOWORD(lp)); }
int YOf(LPARAM lp) { return static_cast<short>(HIWORD(lp)); }

// Painting and windowless mouse state for each form, kept outside Form and keyed by the form's
// address. SurfaceOf creates an entry on demand, and the destructor drops it through
// ForgetSurface.
struct FormSurfaces {
    std::map<const Form*, ContainerSurface> map;
};
FormSurfaces& Surfaces() {
    static FormSurfaces s;
    return s;
}

}  // namespace

// Upper-cases a name for handler keys one character at a time, so "cmdOK" and "CMDOK" give the
// same key.
std::wstring UpperKey(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towupper(c));
    return s;
}

// Turns a point size into a negative CreateFontW height, which asks for the character height
// rather than the cell height. For example, 8 pt at 96 DPI gives 8*96/72 + 0.5 = 11.17, truncated
// to 11, so -11. The caller owns the returned font.
HFONT MakeFont(const FontValue& f) {
    const int h = -static_cast<int>(f.size * control::ScreenDpiY() / 72.0 + 0.5);
    return CreateFontW(h, 0, 0, 0, f.bold ? FW_BOLD : FW_NORMAL, f.italic, f.underline, f.strikethrough,
                       static_cast<BYTE>(f.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH, f.name.c_str());
}

// operator[] inserts a default surface for a form not seen yet, so the returned reference is
// always valid.
ContainerSurface& SurfaceOf(const Form* form) { return Surfaces().map[form]; }
void ForgetSurface(const Form* form) { Surfaces().map.erase(form); }

// ---------------------------------------------------------------- helpers

COLORREF TranslateColour(std::uint32_t c) {
    // What names no OLE colour keeps this runtime's reading: with the high
    // bit set the low byte as a system colour index, else the RGB bits.
    return control::ResolveColour(c, (c & 0x80000000u) ? GetSysColor(static_cast<int>(c & 0xFF)) : c & 0x00FFFFFFu);
}

double TwipsPerPixelX() { return TwipsPerPixel(LOGPIXELSX); }
double TwipsPerPixelY() { return TwipsPerPixel(LOGPIXELSY); }

// A null module means the program's own executable. The resource name also becomes the
// definition's name.
Block DefinitionFromResource(const std::wstring& name, HMODULE module) {
    if (!module) module = GetModuleHandleW(nullptr);
    HRSRC res = FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!res) throw std::runtime_error("window definition resource not found");
    HGLOBAL mem = LoadResource(module, res);
    const void* data = mem ? LockResource(mem) : nullptr;
    if (!data) throw std::runtime_error("window definition resource cannot be loaded");
    // SizeofResource bounds the view, so the resource text needs no terminator.
    return ParseDefinition(std::string_view(static_cast<const char*>(data), SizeofResource(module, res)), name);
}

// Reads the whole file in 16 KB chunks until ReadFile fails or returns zero bytes at the end of
// the file.
Block DefinitionFromFile(const std::wstring& path) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) throw std::runtime_error("window definition file cannot be opened");
    std::string text;
    char buf[16384];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got) text.append(buf, got);
    CloseHandle(f);
    // The definition is named after the file name without its folder, with either slash counting:
    // "C:\forms\Main.frm" gives "Main.frm".
    const size_t slash = path.find_last_of(L"\\/");
    return ParseDefinition(text, slash == std::wstring::npos ? path : path.substr(slash + 1));
}

// An empty override falls back to forms.log in the program folder.
std::wstring LogFilePath() { return g_logPath.empty() ? ProgramFolder() + L"\\forms.log" : g_logPath; }
void SetLogFilePath(const std::wstring& path) { g_logPath = path; }

// Opens, appends one line and closes on every call, so no handle stays open between lines and
// other processes may read or write the file meanwhile. If the file cannot be opened, the line is
// dropped. Each line starts with the local time as "YYYY-MM-DD hh:mm:ss ", is written as UTF-8 and
// ends with CRLF.
void LogLine(const std::wstring& line) {
    HANDLE f = CreateFileW(LogFilePath().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    SYSTEMTIME t;
    GetLocalTime(&t);
    wchar_t stamp[32];
    wsprintfW(stamp, L"%04u-%02u-%02u %02u:%02u:%02u ", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    const std::string text = WideToUtf8(stamp + line + L"\r\n");
    DWORD written = 0;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(f);
}

// Adds WS_EX_LAYERED to the existing extended style, then makes every pixel of exactly `key`
// transparent. Returns false for a handle that is no window or when the attribute call fails.
bool MakeColorKeyWindow(HWND hwnd, COLORREF key) {
    if (!IsWindow(hwnd)) return false;
    const LONG ex = GetWindowLongW(hwnd, GWL_EXSTYLE);
    SetWindowLongW(hwnd, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    return SetLayeredWindowAttributes(hwnd, key, 0, LWA_COLORKEY) != FALSE;
}

// A missing argument throws std::out_of_range through at(). A value that does not convert reads as
// 0 or 0.0.
int EventArgs::Int(size_t i) const { return args.at(i).ToInt32().value_or(0); }
double EventArgs::Number(size_t i) const { return args.at(i).ToDouble().value_or(0.0); }
std::wstring EventArgs::Text(size_t i) const { return args.at(i).ToString(); }

// ---------------------------------------------------------------- Form

LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // GWLP_USERDATA holds the Form pointer once WM_NCCREATE has stored it. Messages that arrive
    // before that find null and get the default handling.
    Form* form = reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // WM_NCCREATE carries the `this` that Load passed to CreateWindowExW. Storing hwnd_ here sets
    // it before CreateWindowExW returns, which is why Load tests hwnd_ rather than the returned
    // handle.
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        form = static_cast<Form*>(cs->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->hwnd_ = hwnd;
    }
    if (!form) return DefWindowProcW(hwnd, msg, wp, lp);
    bool handled = false;
    LRESULT r = 0;
    // No exception may cross the window procedure into the system; a message whose handling throws
    // falls back to DefWindowProcW.
    try {
        r = form->FormMessage(hwnd, msg, wp, lp, &handled);
    } catch (...) {
        handled = false;
    }
    return handled ? r : DefWindowProcW(hwnd, msg, wp, lp);
}

// Routes child notifications to the Control owning the child window, found through the
// kControlProp window property. WM_COMMAND with a zero lp has no child window and is left alone. A
// window without the property leaves `handled` unset and returns 0.
LRESULT ForwardChildMessage(UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
    if (msg == WM_COMMAND && lp) {
        if (auto* c = static_cast<Control*>(GetPropW(reinterpret_cast<HWND>(lp), kControlProp))) {
            *handled = true;
            return c->OnCommand(HIWORD(wp));
        }
    } else if (msg == WM_NOTIFY) {
        auto* nm = reinterpret_cast<NMHDR*>(lp);
        if (auto* c = static_cast<Control*>(GetPropW(nm->hwndFrom, kControlProp))) {
            *handled = true;
            return c->OnNotify(nm);
        }
    }
    return 0;
}

// Only keeps the definition; no window or control exists until Load.
Form::Form(Block definition) : def_(std::move(definition)) {}

Form::~Form() {
    // Cancelled first, so a deferred delete scheduled for this object cannot run after it is gone.
    CancelDelete(this);
    deleteOnUnload_ = false;  // the unload below must not schedule this object again
    // A loaded form is torn down here. The busy count and query flag are reset first, since no
    // loop or QueryUnload handler of this object can go on once it is destroyed.
    if (IsLoaded()) {
        busy_ = 0;
        querying_ = false;
        FinishUnload();
    }
    // Afterwards the form's retired objects and painting state go, and its font last.
    PurgeRetired(this);
    ForgetSurface(this);
    if (font_) DeleteObject(font_);
}

// ---------------------------------------------------------------- handlers

namespace {
// One counter for all forms. Group 0 is kept for Form::On, so every HandlerGroup gets a fresh
// positive id.
int g_nextGroup = 1;  // 0: the form's own bindings
}

void Form::On(const std::wstring& control, const std::wstring& event, Handler handler) {
    Bind(0, control, event, std::move(handler));
}

// Handlers are keyed "CONTROL.EVENT" in upper case, so ("cmdOK", "Click") gives "CMDOK.CLICK".
// Group 0 keeps at most one binding per key and replaces it in place, so it keeps its place in the
// run order. Other groups append, and an empty handler from them adds nothing.
void Form::Bind(int group, const std::wstring& control, const std::wstring& event, Handler handler) {
    const std::wstring key = UpperKey(control) + L"." + UpperKey(event);
    auto& list = handlers_[key];
    if (group == 0) {  // the form's own binding replaces its earlier one
        auto it = std::find_if(list.begin(), list.end(), [](const Binding& b) { return b.group == 0; });
        if (it != list.end()) {
            if (handler) it->handler = std::move(handler);
            else list.erase(it);
        } else if (handler) {
            list.push_back({0, std::move(handler)});
        }
    } else if (handler) {
        list.push_back({group, std::move(handler)});
    }
    // A key left with no bindings is removed, so Deliver's look-up fails and reports that nothing
    // is bound.
    if (list.empty()) handlers_.erase(key);
}

// Removes the group's bindings under every key and drops keys that become empty. Erasing through
// the returned iterator keeps the walk valid.
void Form::Unbind(int group) {
    for (auto it = handlers_.begin(); it != handlers_.end();) {
        auto& list = it->second;
        list.erase(std::remove_if(list.begin(), list.end(), [group](const Binding& b) { return b.group == group; }),
                   list.end());
        it = list.empty() ? handlers_.erase(it) : std::next(it);
    }
}

// The destructor unbinds through form_, so the form must still exist when the group goes.
HandlerGroup::HandlerGroup(Form& form) : form_(form), id_(g_nextGroup++) {}
HandlerGroup::~HandlerGroup() { form_.Unbind(id_); }
void HandlerGroup::On(const std::wstring& control, const std::wstring& event, Handler handler) {
    form_.Bind(id_, control, event, std::move(handler));
}

// Returns true whenever bindings exist for the key, even if a handler threw or the form unloaded
// part way.
bool Form::Deliver(const std::wstring& control, int index, const std::wstring& event, std::vector<Variant>& args) {
    if (unloading_) return false;  // no events while the window and its controls go
    auto it = handlers_.find(UpperKey(control) + L"." + UpperKey(event));
    if (it == handlers_.end()) return false;
    // A handler may rebind or unload: run a copy, and stop once this load of
    // the form is over.
    const std::vector<Binding> bound = it->second;
    // A weak copy of this load's token. Load assigns a fresh token, which expires the old one, so
    // the remaining handlers stop once this load of the form has ended.
    const std::weak_ptr<void> load = alive_;
    DispatchScope scope;
    for (const Binding& b : bound) {
        if (load.expired()) break;
        // Every handler gets its own EventArgs over the same args vector, so a change one handler
        // makes (Cancel, KeyCode) is seen by the next handler and by the caller.
        EventArgs e{index, args};
        try {
            b.handler(e);
        } catch (const std::exception& ex) {
            LogLine(L"handler " + control + L"_" + event + L" failed: " + Utf8ToWide(ex.what()));
        } catch (...) {
            LogLine(L"handler " + control + L"_" + event + L" failed");
        }
    }
    return true;
}

// Form events use the control name "Form" and index -1.
void Form::RaiseForm(const wchar_t* event, std::vector<Variant> args) { Deliver(L"Form", -1, event, args); }

const std::vector<Form*>& Form::Loaded() { return LoadedForms(); }

// Maps any window, child or top-level, to its loaded form through the window's root ancestor.
// Returns null for a window that belongs to no loaded form.
Form* Form::FromWindow(HWND hwnd) {
    if (!hwnd) return nullptr;
    HWND root = GetAncestor(hwnd, GA_ROOT);
    for (Form* f : LoadedForms())
        if (f->hwnd_ == root) return f;
    return nullptr;
}

// ---------------------------------------------------------------- loading

bool Form::Load() {
    // Refuses a second load, and any load while QueryUnload or Unload handlers run or while the
    // window is going.
    if (hwnd_ || querying_ || unloading_) return false;
    // Class registration and common-control setup run once per process, on the first Load, through
    // the static's initialiser.
    static const bool registered = [] {
        WNDCLASSEXW wc{sizeof(wc)};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ContainerProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kFormClass;
        wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
        RegisterClassExW(&wc);
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};
        InitCommonControlsEx(&icc);
        return true;
    }();
    (void)registered;
    // ScaleMode 3 selects pixels; any other value, or none, gives twips.
    scale_ = def_.Int(L"ScaleMode", 1) == 3 ? ScaleMode::Pixels : ScaleMode::Twips;
    backColor_ = def_.ColourValue(L"BackColor", 0x8000000F);
    keyPreview = def_.Bool(L"KeyPreview", false);
    // BorderStyle maps to window styles. 0 gives a popup without caption, 1 a caption with a thin
    // border, 3 a dialog frame, 4 a tool window without a sizing frame and 5 a sizing tool window;
    // 2 or any other value gives a sizing captioned window. MaxButton and MinButton default to
    // true only for 1 and 2.
    const int border = static_cast<int>(def_.Int(L"BorderStyle", 2));
    const bool controlBox = def_.Bool(L"ControlBox", true);
    const bool maxButton = def_.Bool(L"MaxButton", border == 1 || border == 2);
    const bool minButton = def_.Bool(L"MinButton", border == 1 || border == 2);
    DWORD style = WS_CLIPCHILDREN;
    DWORD ex = 0;
    switch (border) {
    case 0: style |= WS_POPUP; break;
    case 1: style |= WS_CAPTION | WS_BORDER; break;
    case 3: style |= WS_CAPTION | WS_DLGFRAME; ex |= WS_EX_DLGMODALFRAME; break;
    case 4: style |= WS_CAPTION; ex |= WS_EX_TOOLWINDOW; break;
    case 5: style |= WS_CAPTION | WS_THICKFRAME; ex |= WS_EX_TOOLWINDOW; break;
    default: style |= WS_CAPTION | WS_THICKFRAME; break;
    }
    // A form with BorderStyle 0 never gets a system menu or its buttons, whatever ControlBox says.
    if (border != 0 && controlBox) {
        style |= WS_SYSMENU;
        if (maxButton) style |= WS_MAXIMIZEBOX;
        if (minButton) style |= WS_MINIMIZEBOX;
    }
    // Definition positions are in twips; at 15 twips per pixel the default 4800 by 3600 becomes
    // 320 by 240 pixels.
    const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    const int x = TwipsToPixels(def_.Number(L"Left", 0), tx);
    const int y = TwipsToPixels(def_.Number(L"Top", 0), ty);
    int w = TwipsToPixels(def_.Number(L"Width", 4800), tx);
    int h = TwipsToPixels(def_.Number(L"Height", 3600), ty);
    // A client size, where given, holds whatever frame and caption the
    // system draws around it.
    if (def_.Find(L"ClientWidth") || def_.Find(L"ClientHeight")) {
        RECT r{0, 0, TwipsToPixels(def_.Number(L"ClientWidth", 0), tx), TwipsToPixels(def_.Number(L"ClientHeight", 0), ty)};
        AdjustWindowRectEx(&r, style, FALSE, ex);
        if (def_.Find(L"ClientWidth")) w = r.right - r.left;
        if (def_.Find(L"ClientHeight")) h = r.bottom - r.top;
    }
    // A form kept out of the taskbar is owned by the hidden helper window; owned top-level windows
    // get no taskbar button.
    HWND owner = def_.Bool(L"ShowInTaskbar", true) ? nullptr : HiddenOwner();
    // A reload replaces the font of an earlier load; font_ stays null without a Font value.
    if (font_) DeleteObject(font_);
    font_ = nullptr;
    if (const Value* f = def_.Find(L"Font"); f && std::holds_alternative<FontValue>(*f)) font_ = MakeFont(std::get<FontValue>(*f));
    // ContainerProc sets hwnd_ during this call, so messages sent while the window is being
    // created already reach FormMessage.
    CreateWindowExW(ex, kFormClass, def_.String(L"Caption").c_str(), style, x, y, w, h, owner, nullptr,
                    GetModuleHandleW(nullptr), this);
    if (!hwnd_) return false;
    // Each load gets a new life token, which Deliver and late-bound objects watch.
    alive_ = std::make_shared<int>(0);
    auto& surface = SurfaceOf(this);
    surface.backColor = backColor_;
    if (const Value* p = def_.Find(L"Picture"); p && std::holds_alternative<PictureRef>(*p)) {
        surface.picture = LoadPictureFile(ResolvePicturePath(std::get<PictureRef>(*p).file));
    }
    // The form is listed as loaded before its controls are made and Load is raised, so FromWindow
    // and the loops see it during those handlers.
    LoadedForms().push_back(this);
    CreateControls(def_, nullptr);
    // AfterCreate runs only once every control exists, so a control can look up the others there.
    for (auto& c : controls_) c->AfterCreate();
    // Reset so the first Show after this load applies StartUpPosition again.
    shownOnce_ = false;
    RaiseForm(L"Load");
    OnLoaded();
    // Read again after the Load event and OnLoaded, so the result is false if the window is gone
    // by then.
    return hwnd_ != nullptr;
}

namespace {
// Null unless SetCreationProbe installed one; while it is null, CreateControls does no timing.
CreationProbe g_creationProbe = nullptr;
void* g_creationProbeContext = nullptr;

// Seconds from the performance counter since an unspecified start; only differences between two
// readings mean anything.
double Seconds() {
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}
}  // namespace

void SetCreationProbe(CreationProbe probe, void* context) {
    g_creationProbe = probe;
    g_creationProbeContext = context;
}

// Walks the definition depth first. Each child block becomes a COM or intrinsic control, and a
// container then gets its own children with itself as their container. A child that cannot be made
// is logged as "Form.Name(index): left out (reason)" and skipped together with its children, so
// the rest of the load goes on. controls_ ends up holding every control in creation order, each
// container before its children.
void Form::CreateControls(const Block& block, Control* container) {
    for (const Block& child : block.children) {
        std::unique_ptr<Control> c;
        std::wstring error;
        const double started = g_creationProbe ? Seconds() : 0;
        if (child.IsCom()) {
            c = CreateComControl(*this, container, child, &error);
        } else {
            c = CreateIntrinsic(*this, container, child);
            if (!c) error = L"unknown class " + child.className;
        }
        // The timing covers only this control's creation call; the recursion reports children
        // separately.
        if (g_creationProbe) g_creationProbe(child.className, Seconds() - started, g_creationProbeContext);
        if (!c) {
            std::wstring name = child.name;
            if (child.index >= 0) name += L"(" + std::to_wstring(child.index) + L")";
            LogLine(def_.name + L"." + name + L": left out (" + error + L")");
            continue;
        }
        Control* raw = c.get();
        controls_.push_back(std::move(c));
        if (raw->IsContainer()) CreateControls(child, raw);
    }
}

void Form::Show(bool modal, Form* owner) {
    // Remembered before loading so a modal form can give activation back to the window that was
    // active before it; the form itself does not count.
    HWND before = GetActiveWindow();
    if (before == hwnd_) before = nullptr;
    // Loads on demand; a load that fails or is refused shows nothing.
    if (!hwnd_ && !Load()) return;
    // A Load handler may already have unloaded the form.
    if (!hwnd_) return;
    if (owner && owner->hwnd_) SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner->hwnd_));
    // Placement happens only on the first show after each load; later shows keep wherever the
    // window was moved.
    if (!shownOnce_) {
        shownOnce_ = true;
        // StartUpPosition 1 centres on the owner's window when an owner is given, otherwise on the
        // screen as 2 does; other values keep the defined position. For example, a 400x300 window
        // on a 1920x1080 screen goes to (760, 390).
        const int pos = static_cast<int>(def_.Int(L"StartUpPosition", 0));
        RECT r;
        GetWindowRect(hwnd_, &r);
        const int w = r.right - r.left, h = r.bottom - r.top;
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (pos == 1 && owner && owner->hwnd_) GetWindowRect(owner->hwnd_, &area);
        if (pos == 1 || pos == 2)
            SetWindowPos(hwnd_, nullptr, area.left + (area.right - area.left - w) / 2,
                         area.top + (area.bottom - area.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(hwnd_, SW_SHOW);
    SetActiveWindow(hwnd_);
    if (!hwnd_) return;  // an Activate handler unloaded it
    // When the focus is not already inside this form, it goes to the first control in the Tab
    // order, or to the form window when no control takes it.
    if (!GetFocus() || Form::FromWindow(GetFocus()) != this) {
        auto order = TabOrder();
        if (!order.empty()) order.front()->SetFocus();
        else ::SetFocus(hwnd_);
    }
    if (modal) {
        // The window to reactivate on Hide is set by the first modal Show: the owner if one is
        // given, otherwise the window that was active before.
        if (!modalReturn_) modalReturn_ = owner && owner->hwnd_ ? owner->hwnd_ : before;
        RunModal();
    }
}

void Form::Hide() {
    if (!hwnd_) return;
    HWND back = nullptr;
    // Hiding a modal form ends its loop and takes the return window, which is cleared so it is
    // used only once.
    if (modalDepth_ > 0) {
        EndModal();
        back = std::exchange(modalReturn_, nullptr);
    }
    ShowWindow(hwnd_, SW_HIDE);
    // The window is reactivated only while it still exists and is visible.
    if (back && IsWindow(back) && IsWindowVisible(back)) SetActiveWindow(back);
}

bool Form::Visible() const { return hwnd_ && IsWindowVisible(hwnd_); }

double ScreenWidthTwips() { return PixelsToTwips(GetSystemMetrics(SM_CXSCREEN), TwipsPerPixelX()); }
double ScreenHeightTwips() { return PixelsToTwips(GetSystemMetrics(SM_CYSCREEN), TwipsPerPixelY()); }

// ---------------------------------------------------------------- controls and properties

Control* Form::Find(const std::wstring& name, int index) const {
    // Linear search. The default index -1 matches only a control outside any array, so an array
    // element is found only with its index.
    for (const auto& c : controls_)
        if (c->Index() == index && SameKey(c->Name(), name)) return c.get();
    return nullptr;
}

std::wstring Form::ControlText(const std::wstring& name, int index) const {
    Control* c = Find(name, index);
    if (!c) return {};
    // Empty for a missing control or a control with no Text property.
    const auto v = c->GetProperty(L"Text");
    return v ? v->ToString() : std::wstring();
}

void Form::SetControlText(const std::wstring& name, const std::wstring& text, int index) const {
    if (Control* c = Find(name, index)) c->SetProperty(L"Text", Variant(text));
}

bool Form::IsTicked(const std::wstring& name, int index) const {
    Control* c = Find(name, index);
    if (!c) return false;
    const auto v = c->GetProperty(L"Value");
    // Only a Value of exactly 1 counts; any other value, or one that does not convert, reads
    // false.
    return v && v->ToInt32() == 1;
}

std::vector<Control*> Form::Array(const std::wstring& name) const {
    std::vector<Control*> out;
    // Takes array elements only (index 0 or more) and sorts them by index, so indexes 3, 0, 1 come
    // back as 0, 1, 3, with gaps kept.
    for (const auto& c : controls_)
        if (c->Index() >= 0 && SameKey(c->Name(), name)) out.push_back(c.get());
    std::sort(out.begin(), out.end(), [](Control* a, Control* b) { return a->Index() < b->Index(); });
    return out;
}

Control& Form::operator()(const std::wstring& name, int index) const {
    Control* c = Find(name, index);
    // Throws std::out_of_range instead of returning null like Find.
    if (!c) throw std::out_of_range("no control of that name");
    return *c;
}

std::wstring Form::Caption() const {
    // Without a window this reads the definition's Caption; while loaded it reads the live window
    // text.
    if (!hwnd_) return def_.String(L"Caption");
    const int n = GetWindowTextLengthW(hwnd_);
    // The buffer has room for the terminator GetWindowTextW writes, then is cut back to the text.
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    GetWindowTextW(hwnd_, s.data(), n + 1);
    s.resize(static_cast<size_t>(n));
    return s;
}

void Form::SetCaption(const std::wstring& text) {
    // Does nothing before the form is loaded.
    if (hwnd_) SetWindowTextW(hwnd_, text.c_str());
}

double Form::Left() const {
    RECT r{};
    // The outer window in screen coordinates, in twips. Without a window the rectangle stays zero,
    // so Left, Top, Width and Height all read 0.
    if (hwnd_) GetWindowRect(hwnd_, &r);
    return PixelsToTwips(r.left, TwipsPerPixelX());
}
double Form::Top() const {
    RECT r{};
    if (hwnd_) GetWindowRect(hwnd_, &r);
    return PixelsToTwips(r.top, TwipsPerPixelY());
}
double Form::Width() const {
    RECT r{};
    if (hwnd_) GetWindowRect(hwnd_, &r);
    return PixelsToTwips(r.right - r.left, TwipsPerPixelX());
}
double Form::Height() const {
    RECT r{};
    if (hwnd_) GetWindowRect(hwnd_, &r);
    return PixelsToTwips(r.bottom - r.top, TwipsPerPixelY());
}

void Form::Move(double left, std::optional<double> top, std::optional<double> width, std::optional<double> height) {
    if (!hwnd_) return;
    const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    RECT r;
    GetWindowRect(hwnd_, &r);
    const int x = TwipsToPixels(left, tx);
    // `left` is always applied; each omitted value keeps the window's current pixels.
    const int y = top ? TwipsToPixels(*top, ty) : r.top;
    const int w = width ? TwipsToPixels(*width, tx) : r.right - r.left;
    const int h = height ? TwipsToPixels(*height, ty) : r.bottom - r.top;
    SetWindowPos(hwnd_, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

double Form::ScaleWidth() const {
    RECT r{};
    if (hwnd_) GetClientRect(hwnd_, &r);
    // The client size in the form's scale mode; 0 without a window.
    return FromPixels(r.right, scale_, TwipsPerPixelX());
}
double Form::ScaleHeight() const {
    RECT r{};
    if (hwnd_) GetClientRect(hwnd_, &r);
    return FromPixels(r.bottom, scale_, TwipsPerPixelY());
}

void Form::SetBackColor(std::uint32_t c) {
    backColor_ = c;
    // While loaded, the surface takes the colour, the whole window repaints and controls placed
    // directly on the form are told the ambient back colour changed.
    if (hwnd_) {
        SurfaceOf(this).backColor = c;
        InvalidateRect(hwnd_, nullptr, TRUE);
        NotifyAmbient(DISPID_AMBIENT_BACKCOLOR, nullptr);
    }
}

void Form::SetPicture(IPicture* picture) {
    // Ignored before load; the new picture replaces any earlier one on the surface.
    if (!hwnd_) return;
    SurfaceOf(this).picture = com::Ptr<IPicture>(picture);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void Form::SetDefaultControl(Control* c) {
    // Only controls whose flag differs are changed, so at most the old and the new default are
    // touched; a null `c` clears every control. A command button that has a window also has its
    // push-button style switched, so the system draws its default frame.
    for (const auto& other : controls_) {
        const bool now = other.get() == c;
        if (other->isDefault == now) continue;
        other->isDefault = now;
        if (dynamic_cast<CommandButton*>(other.get()) && other->hWnd())
            SendMessageW(other->hWnd(), BM_SETSTYLE, now ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
        other->AmbientChanged(DISPID_AMBIENT_DISPLAYASDEFAULT);
    }
}

void Form::NotifyAmbient(DISPID id, const Control* container) {
    // Reaches only controls whose container is exactly `container`, not their descendants. Life
    // tokens are taken first because an AmbientChanged call may unload other controls; controls
    // already gone are skipped.
    std::vector<std::weak_ptr<void>> alive;
    std::vector<Control*> targets;
    for (const auto& c : controls_)
        if (c->Container() == container) {
            targets.push_back(c.get());
            alive.push_back(c->LifeToken());
        }
    DispatchScope scope;
    for (size_t i = 0; i < targets.size(); ++i)
        if (!alive[i].expired()) targets[i]->AmbientChanged(id);
}

void Form::LoadPictureFromUrl(const std::wstring& url, std::function<void(IPicture*)> done) {
    // Does nothing before load; the request object is kept in urlRequests_.
    if (!hwnd_) return;
    urlRequests_.push_back(services().LoadPictureFromUrl(url, std::move(done)));
}

HWND Form::ToolTips() {
    // Made on the first call while loaded, owned by the form's window. Every control that already
    // has tooltip text registers with it at once.
    if (!tips_ && hwnd_) {
        tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0,
                                0, 0, 0, hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (tips_)
            for (const auto& c : controls_)
                if (!c->toolTip_.empty()) c->RegisterToolTip();
    }
    return tips_;
}

void Form::MakeToolTipsLater() {
    // At most one request is posted at a time. tipsPosted_ stays true until the message is
    // handled, and a failed post leaves it false, so a later call tries again.
    if (tipsPosted_ || !hwnd_) return;
    tipsPosted_ = PostMessageW(hwnd_, kMakeToolTips, 0, 0) != FALSE;
}

UINT_PTR Form::AddTimer(Control* c, UINT interval) {
    // Ids start at 100 and only grow, so a removed timer's id is not reused. Before load only the
    // entry is recorded and no system timer starts.
    const UINT_PTR id = nextTimer_++;
    timers_[id] = c;
    // Ticks go straight to TimerProc: dispatching them through the window
    // procedure would pass every tick down the chain of subclasses the
    // controls put on the form, each step a window-property look-up.
    if (hwnd_) SetTimer(hwnd_, id, interval, &Form::TimerProc);
    return id;
}

bool Form::Tick(UINT_PTR id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return false;
    // An id must be registered; ids of controls that are not Timers are accepted without a tick.
    if (auto* t = dynamic_cast<Timer*>(it->second)) t->Tick();
    return true;
}

void CALLBACK Form::TimerProc(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // The check rejects a window whose stored pointer is not this form's current window.
    if (!form || form->hwnd_ != hwnd) return;
    try {
        form->Tick(id);
    } catch (...) {
    }
}

void Form::RemoveTimer(UINT_PTR id) {
    // KillTimer is skipped without a window; the entry is dropped either way.
    if (hwnd_) KillTimer(hwnd_, id);
    timers_.erase(id);
}

void Form::OnControlDestroyed(Control* c) {
    // The control's surface state is forgotten. A remembered focus window inside the control is
    // cleared so the next activation does not focus a destroyed window.
    if (auto it = Surfaces().map.find(this); it != Surfaces().map.end()) it->second.Forget(c);
    if (lastFocus_ && (lastFocus_ == c->hWnd() || IsChild(c->hWnd(), lastFocus_))) lastFocus_ = nullptr;
}


// ---------------------------------------------------------------- messages

LRESULT Form::FormMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
    // Child WM_COMMAND and WM_NOTIFY go to their controls first; everything else gets the form's
    // own handling below.
    LRESULT r = ForwardChildMessage(msg, wp, lp, handled);
    if (*handled) return r;
    auto& surface = SurfaceOf(this);
    switch (msg) {
    // The surface paints the back colour and picture in WM_PAINT, so the erase is skipped to avoid
    // flicker.
    case WM_ERASEBKGND:
        *handled = true;
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        surface.Paint(hwnd, dc, ChildrenOf(*this, nullptr));
        EndPaint(hwnd, &ps);
        // Paint is raised after EndPaint, so a handler draws outside the paint cycle.
        RaiseForm(L"Paint");
        *handled = true;
        return 0;
    }
    case WM_PRINTCLIENT:
        // Paints into the device context the sender supplies in wp.
        surface.Paint(hwnd, reinterpret_cast<HDC>(wp), ChildrenOf(*this, nullptr));
        *handled = true;
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        // Static and button children get a brush of the form's back colour so they blend with it.
        // Text boxes, and children that are not controls, get the default answer. One brush object
        // serves all forms.
        static CtlColourBrush brush;
        HWND child = reinterpret_cast<HWND>(lp);
        auto* c = static_cast<Control*>(GetPropW(child, kControlProp));
        if (!c || dynamic_cast<TextBox*>(c)) return 0;
        *handled = true;
        return brush.Answer(wp, TranslateColour(backColor_));
    }
    case WM_CLOSE:
        // The caption's close button goes through Unload as kFromControlMenu, so QueryUnload may
        // cancel it. The default handling, which would destroy the window, never runs.
        Unload(kFromControlMenu);
        *handled = true;
        return 0;
    case kMakeToolTips:
        // Cleared before making the tooltip window, so a later MakeToolTipsLater can post again.
        tipsPosted_ = false;
        ToolTips();
        *handled = true;
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE) {
            HWND f = GetFocus();
            // On deactivation the focused child is remembered for the next activation.
            if (f && IsChild(hwnd, f)) lastFocus_ = f;
            RaiseForm(L"Deactivate");
        } else {
            RaiseForm(L"Activate");
            // The focus went back to its control: the system must not move
            // it to the form.
            if (!HIWORD(wp) && Activated(hwnd)) *handled = true;
        }
        return 0;
    case WM_SIZE:
        // Status bars lay themselves out again on every size change, before Resize is raised;
        // WM_SIZE still reaches the default procedure.
        for (const auto& c : controls_)
            if (auto* s = dynamic_cast<StatusBar*>(c.get())) s->Relayout();
        RaiseForm(L"Resize");
        return 0;
    case WM_TIMER:
        // Ids that are not this form's timers fall through to the default handling.
        if (Tick(wp)) *handled = true;
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MOUSELEAVE: {
        // Windowless controls get the message first; only what they leave becomes a form mouse
        // event. An unclaimed WM_MOUSELEAVE stops here.
        if (surface.RouteMouse(hwnd, msg, wp, lp, ChildrenOf(*this, nullptr))) {
            *handled = true;
            return 0;
        }
        if (msg == WM_MOUSELEAVE) return 0;
        const int x = XOf(lp), y = YOf(lp);
        // The shift mask carries only Shift and Ctrl; kAlt is never set here.
        int shift = 0;
        if (wp & MK_SHIFT) shift |= kShift;
        if (wp & MK_CONTROL) shift |= kCtrl;
        // Pixel coordinates converted to the form's unit; at 15 twips per pixel, x = 20 becomes
        // 300 in twips mode.
        const float fx = static_cast<float>(FromPixels(x, scale_, TwipsPerPixelX()));
        const float fy = static_cast<float>(FromPixels(y, scale_, TwipsPerPixelY()));
        int button = 0;
        const wchar_t* ev = L"MouseMove";
        // A double click counts as MouseDown of its button. For moves every held button is
        // reported, so left and right held together give 3.
        switch (msg) {
        case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: button = kLeftButton; ev = L"MouseDown"; break;
        case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: button = kRightButton; ev = L"MouseDown"; break;
        case WM_MBUTTONDOWN: button = kMiddleButton; ev = L"MouseDown"; break;
        case WM_LBUTTONUP: button = kLeftButton; ev = L"MouseUp"; break;
        case WM_RBUTTONUP: button = kRightButton; ev = L"MouseUp"; break;
        case WM_MBUTTONUP: button = kMiddleButton; ev = L"MouseUp"; break;
        default:
            if (wp & MK_LBUTTON) button |= kLeftButton;
            if (wp & MK_RBUTTON) button |= kRightButton;
            if (wp & MK_MBUTTON) button |= kMiddleButton;
        }
        // Capture on a left or right press keeps move and release messages arriving after the
        // pointer leaves the window; the middle button takes no capture.
        if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) SetCapture(hwnd);
        if (msg == WM_LBUTTONUP || msg == WM_RBUTTONUP) ReleaseCapture();
        // Arguments in order: button and shift as shorts, then x and y as floats.
        RaiseForm(ev, {Variant(static_cast<short>(button)), Variant(static_cast<short>(shift)), Variant(fx), Variant(fy)});
        // Click and DblClick follow only if the window survived the mouse handler.
        if (msg == WM_LBUTTONUP && hwnd_) RaiseForm(L"Click");
        if (msg == WM_LBUTTONDBLCLK && hwnd_) RaiseForm(L"DblClick");
        *handled = true;
        return 0;
    }
    case WM_NCDESTROY:
        // The window's last message: the stored pointer is cleared, so any later message for this
        // handle finds no form.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        return 0;
    default:
        return 0;
    }
}

}  // namespace rt::forms
