#include "runtime/forms/form.h"

#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <fstream>

#include "runtime/control/gdi.h"
#include "runtime/forms/controls.h"
#include "runtime/forms/picture.h"
#include "runtime/forms/site_control.h"
#include "runtime/forms/window_util.h"

namespace rt::forms {
namespace {

constexpr wchar_t kFormClass[] = L"RtFormsForm";
constexpr wchar_t kControlProp[] = L"RtFormsControl";
constexpr UINT kDeleteForm = WM_APP + 0x42;

std::vector<Form*>& LoadedForms() {
    static std::vector<Form*> forms;
    return forms;
}
bool g_quitWhenEmpty = true;
std::wstring g_logPath;

std::wstring Upper(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towupper(c));
    return s;
}

int ShiftState() {
    int s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= kShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= kCtrl;
    if (GetKeyState(VK_MENU) < 0) s |= kAlt;
    return s;
}

double TwipsPerPixel(int cap) {
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, cap);
    ReleaseDC(nullptr, dc);
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

// Owner of forms that are not shown in the taskbar and have no owner form.
HWND HiddenOwner() {
    static HWND hwnd = CreateHelperWindow(L"RtFormsHiddenOwner", DefWindowProcW, WS_POPUP, nullptr);
    return hwnd;
}

LRESULT CALLBACK DeferredProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kDeleteForm) {
        delete reinterpret_cast<Form*>(lp);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND DeferredWindow() {
    static HWND hwnd = CreateHelperWindow(L"RtFormsDeferred", DeferredProc, 0, HWND_MESSAGE);
    return hwnd;
}

HFONT MakeFont(const FontValue& f) {
    HDC dc = GetDC(nullptr);
    const int h = -static_cast<int>(f.size * GetDeviceCaps(dc, LOGPIXELSY) / 72.0 + 0.5);
    ReleaseDC(nullptr, dc);
    return CreateFontW(h, 0, 0, 0, f.bold ? FW_BOLD : FW_NORMAL, f.italic, f.underline, f.strikethrough,
                       static_cast<BYTE>(f.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH, f.name.c_str());
}

int XOf(LPARAM lp) { return static_cast<short>(LOWORD(lp)); }
int YOf(LPARAM lp) { return static_cast<short>(HIWORD(lp)); }

}  // namespace

// ---------------------------------------------------------------- helpers

COLORREF TranslateColour(std::uint32_t c) {
    // What names no OLE colour keeps this runtime's reading: with the high
    // bit set the low byte as a system colour index, else the RGB bits.
    return control::ResolveColour(c, (c & 0x80000000u) ? GetSysColor(static_cast<int>(c & 0xFF)) : c & 0x00FFFFFFu);
}

double TwipsPerPixelX() { return TwipsPerPixel(LOGPIXELSX); }
double TwipsPerPixelY() { return TwipsPerPixel(LOGPIXELSY); }

Block DefinitionFromResource(const std::wstring& name, HMODULE module) {
    if (!module) module = GetModuleHandleW(nullptr);
    HRSRC res = FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!res) throw std::runtime_error("window definition resource not found");
    HGLOBAL mem = LoadResource(module, res);
    const void* data = mem ? LockResource(mem) : nullptr;
    if (!data) throw std::runtime_error("window definition resource cannot be loaded");
    return ParseDefinition(std::string_view(static_cast<const char*>(data), SizeofResource(module, res)), name);
}

Block DefinitionFromFile(const std::wstring& path) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) throw std::runtime_error("window definition file cannot be opened");
    std::string text;
    char buf[16384];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got) text.append(buf, got);
    CloseHandle(f);
    const size_t slash = path.find_last_of(L"\\/");
    return ParseDefinition(text, slash == std::wstring::npos ? path : path.substr(slash + 1));
}

std::wstring LogFilePath() { return g_logPath.empty() ? ProgramFolder() + L"\\forms.log" : g_logPath; }
void SetLogFilePath(const std::wstring& path) { g_logPath = path; }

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

bool MakeColorKeyWindow(HWND hwnd, COLORREF key) {
    if (!IsWindow(hwnd)) return false;
    const LONG ex = GetWindowLongW(hwnd, GWL_EXSTYLE);
    SetWindowLongW(hwnd, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    return SetLayeredWindowAttributes(hwnd, key, 0, LWA_COLORKEY) != FALSE;
}

int EventArgs::Int(size_t i) const { return args.at(i).ToInt32().value_or(0); }
double EventArgs::Number(size_t i) const { return args.at(i).ToDouble().value_or(0.0); }
std::wstring EventArgs::Text(size_t i) const { return args.at(i).ToString(); }

// ---------------------------------------------------------------- Control

Control::Control(Form& form, Control* container, const Block& block)
    : form_(form), container_(container), name_(block.name), className_(block.className), index_(block.index) {
    const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    rect_.left = TwipsToPixels(block.Number(L"Left", 0), tx);
    rect_.top = TwipsToPixels(block.Number(L"Top", 0), ty);
    rect_.right = rect_.left + TwipsToPixels(block.Number(L"Width", 1215), tx);
    rect_.bottom = rect_.top + TwipsToPixels(block.Number(L"Height", 495), ty);
    visible_ = block.Bool(L"Visible", true);
    enabled_ = block.Bool(L"Enabled", true);
    tag = block.String(L"Tag");
    toolTip_ = block.String(L"ToolTipText");
    tabIndex = static_cast<int>(block.Int(L"TabIndex", static_cast<std::int64_t>(form.Controls().size())));
    tabStop = block.Bool(L"TabStop", true);
    isDefault = block.Bool(L"Default", false);
    isCancel = block.Bool(L"Cancel", false);
    if (const Value* f = block.Find(L"Font"); f && std::holds_alternative<FontValue>(*f)) {
        fontValue_ = std::get<FontValue>(*f);
        font_ = MakeFont(fontValue_);
    }
}

Control::~Control() {
    if (font_) DeleteObject(font_);
}

void Control::Destroy() {
    form_.OnControlDestroyed(this);
    if (hwnd_) {
        RemovePropW(hwnd_, kControlProp);
        DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }
}

ScaleMode Control::InnerScale() const { return form_.Scale(); }

HWND Control::ParentWindow() const {
    return container_ ? container_->ClientWindow() : form_.hWnd();
}

void Control::CreateChildWindow(const wchar_t* cls, const std::wstring& text, DWORD style, DWORD exStyle) {
    style |= WS_CHILD | WS_CLIPSIBLINGS;
    if (visible_ && (!container_ || container_->hWnd())) style |= WS_VISIBLE;
    if (!enabled_) style |= WS_DISABLED;
    hwnd_ = CreateWindowExW(exStyle, cls, text.c_str(), style, rect_.left, rect_.top, rect_.right - rect_.left,
                            rect_.bottom - rect_.top, ParentWindow(), nullptr, GetModuleHandleW(nullptr),
                            this);
    if (!hwnd_) return;
    SetPropW(hwnd_, kControlProp, this);
    SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(EffectiveFont()), FALSE);
    if (!toolTip_.empty()) SetToolTipText(toolTip_);
}

HFONT Control::EffectiveFont() const {
    if (font_) return font_;
    if (form_.font_) return form_.font_;
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void Control::ApplyFont(const FontValue& font) {
    HFONT old = font_;
    fontValue_ = font;
    font_ = MakeFont(font);
    if (hwnd_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    if (old) DeleteObject(old);
    InvalidateArea();
}

void Control::InvalidateArea() const {
    HWND parent = ParentWindow();
    if (!parent) return;
    if (hwnd_) {
        InvalidateRect(hwnd_, nullptr, TRUE);
    } else {
        RECT r = rect_;
        InflateRect(&r, 1, 1);
        InvalidateRect(parent, &r, TRUE);
    }
}

double Control::ToUnit(int px, bool horizontal) const {
    const ScaleMode m = container_ ? container_->InnerScale() : form_.Scale();
    return FromPixels(px, m, horizontal ? TwipsPerPixelX() : TwipsPerPixelY());
}

int Control::ToPixel(double v, bool horizontal) const {
    const ScaleMode m = container_ ? container_->InnerScale() : form_.Scale();
    return ToPixels(v, m, horizontal ? TwipsPerPixelX() : TwipsPerPixelY());
}

double Control::Left() const { return ToUnit(rect_.left, true); }
double Control::Top() const { return ToUnit(rect_.top, false); }
double Control::Width() const { return ToUnit(rect_.right - rect_.left, true); }
double Control::Height() const { return ToUnit(rect_.bottom - rect_.top, false); }

void Control::SetLeft(double v) { Move(v); }
void Control::SetTop(double v) { Move(Left(), v); }
void Control::SetWidth(double v) { Move(Left(), Top(), v); }
void Control::SetHeight(double v) { Move(Left(), Top(), Width(), v); }

void Control::Move(double left, std::optional<double> top, std::optional<double> width,
                   std::optional<double> height) {
    RECT r = rect_;
    const int w = width ? std::max(0, ToPixel(*width, true)) : rect_.right - rect_.left;
    const int h = height ? std::max(0, ToPixel(*height, false)) : rect_.bottom - rect_.top;
    r.left = ToPixel(left, true);
    if (top) r.top = ToPixel(*top, false);
    r.right = r.left + w;
    r.bottom = r.top + h;
    SetPixelRect(r);
}

void Control::SetPixelRect(const RECT& r) {
    if (EqualRect(&r, &rect_)) return;
    InvalidateArea();
    rect_ = r;
    if (hwnd_)
        SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateArea();
}

void Control::SetVisible(bool v) {
    visible_ = v;
    if (hwnd_) ShowWindow(hwnd_, v ? SW_SHOWNA : SW_HIDE);
    InvalidateArea();
    if (!v && !hwnd_) {
        RECT r = rect_;
        if (HWND p = ParentWindow()) InvalidateRect(p, &r, TRUE);
    }
}

void Control::SetEnabled(bool v) {
    enabled_ = v;
    if (hwnd_) EnableWindow(hwnd_, v);
}

bool Control::EffectivelyVisible() const {
    for (const Control* c = this; c; c = c->container_)
        if (!c->visible_) return false;
    return true;
}

bool Control::EffectivelyEnabled() const {
    for (const Control* c = this; c; c = c->container_)
        if (!c->enabled_) return false;
    return true;
}

void Control::SetToolTipText(const std::wstring& text) {
    toolTip_ = text;
    HWND tips = form_.ToolTips();
    HWND parent = ParentWindow();
    if (!tips || !parent) return;
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    if (hwnd_) {
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = parent;
        ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    } else {
        ti.uFlags = TTF_SUBCLASS;
        ti.hwnd = parent;
        ti.uId = reinterpret_cast<UINT_PTR>(this);
        ti.rect = rect_;
    }
    SendMessageW(tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    if (text.empty()) return;
    ti.lpszText = const_cast<LPWSTR>(toolTip_.c_str());
    SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void Control::ZOrder(int position) {
    auto& list = const_cast<std::vector<std::unique_ptr<Control>>&>(form_.Controls());
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
    if (it != list.end()) {
        std::unique_ptr<Control> self = std::move(*it);
        list.erase(it);
        if (position == 0) list.push_back(std::move(self));
        else list.insert(list.begin(), std::move(self));
    }
    if (hwnd_)
        SetWindowPos(hwnd_, position == 0 ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    InvalidateArea();
}

void Control::SetFocus() {
    if (hwnd_) ::SetFocus(hwnd_);
}

bool Control::HasFocus() const {
    HWND f = GetFocus();
    return hwnd_ && f && (f == hwnd_ || IsChild(hwnd_, f));
}

void Control::OnMouse(UINT msg, WPARAM keys, int x, int y) {
    int held = 0;
    if (keys & MK_LBUTTON) held |= kLeftButton;
    if (keys & MK_RBUTTON) held |= kRightButton;
    if (keys & MK_MBUTTON) held |= kMiddleButton;
    switch (msg) {
    case WM_LBUTTONDOWN: RaiseMouse(L"MouseDown", kLeftButton, keys, x, y); break;
    case WM_RBUTTONDOWN: RaiseMouse(L"MouseDown", kRightButton, keys, x, y); break;
    case WM_MBUTTONDOWN: RaiseMouse(L"MouseDown", kMiddleButton, keys, x, y); break;
    case WM_LBUTTONUP:
        RaiseMouse(L"MouseUp", kLeftButton, keys, x, y);
        Raise(L"Click");
        break;
    case WM_RBUTTONUP: RaiseMouse(L"MouseUp", kRightButton, keys, x, y); break;
    case WM_MBUTTONUP: RaiseMouse(L"MouseUp", kMiddleButton, keys, x, y); break;
    case WM_LBUTTONDBLCLK:
        Raise(L"DblClick");
        RaiseMouse(L"MouseDown", kLeftButton, keys, x, y);
        break;
    case WM_MOUSEMOVE: RaiseMouse(L"MouseMove", held, keys, x, y); break;
    default: break;
    }
}

void Control::Raise(const wchar_t* event, std::vector<Variant> args) {
    if (!form_.IsLoaded()) return;
    form_.Deliver(name_, index_, event, args);
}

void Control::RaiseMouse(const wchar_t* event, int button, WPARAM keys, int x, int y) {
    int shift = 0;
    if (keys & MK_SHIFT) shift |= kShift;
    if (keys & MK_CONTROL) shift |= kCtrl;
    if (GetKeyState(VK_MENU) < 0) shift |= kAlt;
    const ScaleMode m = IsContainer() ? InnerScale() : (container_ ? container_->InnerScale() : form_.Scale());
    const float fx = static_cast<float>(FromPixels(x, m, TwipsPerPixelX()));
    const float fy = static_cast<float>(FromPixels(y, m, TwipsPerPixelY()));
    Raise(event, {Variant(static_cast<short>(button)), Variant(static_cast<short>(shift)), Variant(fx), Variant(fy)});
}

std::optional<Variant> Control::GetProperty(const std::wstring& name) {
    const std::wstring n = Upper(name);
    if (n == L"NAME") return Variant(name_);
    if (n == L"INDEX") return Variant(index_);
    if (n == L"LEFT") return Variant(static_cast<float>(Left()));
    if (n == L"TOP") return Variant(static_cast<float>(Top()));
    if (n == L"WIDTH") return Variant(static_cast<float>(Width()));
    if (n == L"HEIGHT") return Variant(static_cast<float>(Height()));
    if (n == L"VISIBLE") return Variant(visible_);
    if (n == L"ENABLED") return Variant(enabled_);
    if (n == L"TAG") return Variant(tag);
    if (n == L"TOOLTIPTEXT") return Variant(toolTip_);
    if (n == L"TABINDEX") return Variant(static_cast<short>(tabIndex));
    if (n == L"TABSTOP") return Variant(tabStop);
    if (n == L"HWND") return Variant(static_cast<int>(reinterpret_cast<INT_PTR>(hWnd())));
    return std::nullopt;
}

bool Control::SetProperty(const std::wstring& name, const Variant& value) {
    const std::wstring n = Upper(name);
    if (n == L"LEFT" || n == L"TOP" || n == L"WIDTH" || n == L"HEIGHT") {
        const auto d = value.ToDouble();
        if (!d) return false;
        if (n == L"LEFT") SetLeft(*d);
        else if (n == L"TOP") SetTop(*d);
        else if (n == L"WIDTH") SetWidth(*d);
        else SetHeight(*d);
        return true;
    }
    if (n == L"VISIBLE" || n == L"ENABLED" || n == L"TABSTOP") {
        const auto b = value.ToBool();
        if (!b) return false;
        if (n == L"VISIBLE") SetVisible(*b);
        else if (n == L"ENABLED") SetEnabled(*b);
        else tabStop = *b;
        return true;
    }
    if (n == L"TAG") { tag = value.ToString(); return true; }
    if (n == L"TOOLTIPTEXT") { SetToolTipText(value.ToString()); return true; }
    if (n == L"TABINDEX") {
        const auto i = value.ToInt16();
        if (!i) return false;
        tabIndex = *i;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- Form

LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Form* form = reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        form = static_cast<Form*>(cs->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->hwnd_ = hwnd;
    }
    if (!form) return DefWindowProcW(hwnd, msg, wp, lp);
    bool handled = false;
    LRESULT r = 0;
    try {
        r = form->FormMessage(hwnd, msg, wp, lp, &handled);
    } catch (...) {
        handled = false;
    }
    return handled ? r : DefWindowProcW(hwnd, msg, wp, lp);
}

namespace {

struct FormSurfaces {
    std::map<const Form*, ContainerSurface> map;
};
FormSurfaces& Surfaces() {
    static FormSurfaces s;
    return s;
}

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

}  // namespace

LRESULT ContainerChildMessage(UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
    return ForwardChildMessage(msg, wp, lp, handled);
}

Form::Form(Block definition) : def_(std::move(definition)) {}

Form::~Form() {
    if (IsLoaded()) {
        busy_ = 0;
        FinishUnload();
    }
    Surfaces().map.erase(this);
    if (font_) DeleteObject(font_);
}

void Form::On(const std::wstring& control, const std::wstring& event, Handler handler) {
    const std::wstring key = Upper(control) + L"." + Upper(event);
    if (handler) handlers_[key] = std::move(handler);
    else handlers_.erase(key);
}

bool Form::Deliver(const std::wstring& control, int index, const std::wstring& event, std::vector<Variant>& args) {
    if (unloading_) return false;  // no events while the window and its controls go
    auto it = handlers_.find(Upper(control) + L"." + Upper(event));
    if (it == handlers_.end()) return false;
    EventArgs e{index, args};
    const Handler handler = it->second;  // a handler may rebind itself
    try {
        handler(e);
    } catch (const std::exception& ex) {
        LogLine(L"handler " + control + L"_" + event + L" failed: " + Utf8ToWide(ex.what()));
    } catch (...) {
        LogLine(L"handler " + control + L"_" + event + L" failed");
    }
    return true;
}

void Form::RaiseForm(const wchar_t* event, std::vector<Variant> args) { Deliver(L"Form", -1, event, args); }

const std::vector<Form*>& Form::Loaded() { return LoadedForms(); }

Form* Form::FromWindow(HWND hwnd) {
    if (!hwnd) return nullptr;
    HWND root = GetAncestor(hwnd, GA_ROOT);
    for (Form* f : LoadedForms())
        if (f->hwnd_ == root) return f;
    return nullptr;
}

bool Form::Load() {
    if (hwnd_) return false;
    retired_.clear();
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
    scale_ = def_.Int(L"ScaleMode", 1) == 3 ? ScaleMode::Pixels : ScaleMode::Twips;
    backColor_ = def_.ColourValue(L"BackColor", 0x8000000F);
    keyPreview = def_.Bool(L"KeyPreview", false);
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
    if (border != 0 && controlBox) {
        style |= WS_SYSMENU;
        if (maxButton) style |= WS_MAXIMIZEBOX;
        if (minButton) style |= WS_MINIMIZEBOX;
    }
    const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    const int x = TwipsToPixels(def_.Number(L"Left", 0), tx);
    const int y = TwipsToPixels(def_.Number(L"Top", 0), ty);
    const int w = TwipsToPixels(def_.Number(L"Width", 4800), tx);
    const int h = TwipsToPixels(def_.Number(L"Height", 3600), ty);
    HWND owner = def_.Bool(L"ShowInTaskbar", true) ? nullptr : HiddenOwner();
    if (const Value* f = def_.Find(L"Font"); f && std::holds_alternative<FontValue>(*f)) font_ = MakeFont(std::get<FontValue>(*f));
    CreateWindowExW(ex, kFormClass, def_.String(L"Caption").c_str(), style, x, y, w, h, owner, nullptr,
                    GetModuleHandleW(nullptr), this);
    if (!hwnd_) return false;
    auto& surface = Surfaces().map[this];
    surface.backColor = backColor_;
    if (const Value* p = def_.Find(L"Picture"); p && std::holds_alternative<PictureRef>(*p)) {
        surface.picture = LoadPictureFile(ResolvePicturePath(std::get<PictureRef>(*p).file));
    }
    LoadedForms().push_back(this);
    CreateControls(def_, nullptr);
    for (auto& c : controls_) c->AfterCreate();
    shownOnce_ = false;
    RaiseForm(L"Load");
    OnLoaded();
    return hwnd_ != nullptr;
}

void Form::CreateControls(const Block& block, Control* container) {
    for (const Block& child : block.children) {
        std::unique_ptr<Control> c;
        std::wstring error;
        if (child.IsCom()) {
            c = CreateComControl(*this, container, child, &error);
        } else {
            c = CreateIntrinsic(*this, container, child);
            if (!c) error = L"unknown class " + child.className;
        }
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

std::vector<Control*> ChildrenOf(const Form& form, const Control* container) {
    std::vector<Control*> out;
    for (const auto& c : form.Controls())
        if (c->Container() == container) out.push_back(c.get());
    return out;
}

void Form::Show(bool modal, Form* owner) {
    if (!hwnd_ && !Load()) return;
    if (!hwnd_) return;
    if (owner && owner->hwnd_) SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner->hwnd_));
    if (!shownOnce_) {
        shownOnce_ = true;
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
    if (!GetFocus() || Form::FromWindow(GetFocus()) != this) {
        auto order = TabOrder();
        if (!order.empty()) order.front()->SetFocus();
        else ::SetFocus(hwnd_);
    }
    if (!modal) return;
    std::vector<HWND> disabled;
    for (Form* f : LoadedForms())
        if (f != this && f->hwnd_ && IsWindowEnabled(f->hwnd_)) {
            EnableWindow(f->hwnd_, FALSE);
            disabled.push_back(f->hwnd_);
        }
    ++modalDepth_;
    MSG m;
    while (hwnd_ && IsWindowVisible(hwnd_)) {
        const BOOL r = GetMessageW(&m, nullptr, 0, 0);
        if (r <= 0) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        Form* target = Form::FromWindow(m.hwnd);
        if (target && target->PreTranslate(m)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    --modalDepth_;
    for (HWND w : disabled)
        if (IsWindow(w)) EnableWindow(w, TRUE);
    if (!hwnd_ && deleteOnUnload_ && modalDepth_ == 0)
        PostMessageW(DeferredWindow(), kDeleteForm, 0, reinterpret_cast<LPARAM>(this));
}

double ScreenWidthTwips() { return PixelsToTwips(GetSystemMetrics(SM_CXSCREEN), TwipsPerPixelX()); }
double ScreenHeightTwips() { return PixelsToTwips(GetSystemMetrics(SM_CYSCREEN), TwipsPerPixelY()); }

void Form::Hide() {
    if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
}

bool Form::Visible() const { return hwnd_ && IsWindowVisible(hwnd_); }

bool Form::Unload(UnloadMode mode) {
    if (!hwnd_) return true;
    if (unloading_) return false;
    if (busy_ > 0) {
        closePending_ = true;
        return false;
    }
    std::vector<Variant> q{Variant(static_cast<short>(0)), Variant(static_cast<short>(mode))};
    Deliver(L"Form", -1, L"QueryUnload", q);
    if (q[0].ToInt32().value_or(0) != 0) return false;
    std::vector<Variant> u{Variant(static_cast<short>(0))};
    Deliver(L"Form", -1, L"Unload", u);
    if (u[0].ToInt32().value_or(0) != 0) return false;
    FinishUnload();
    return true;
}

void Form::FinishUnload() {
    unloading_ = true;
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) (*it)->Destroy();
    for (auto& [id, c] : timers_) KillTimer(hwnd_, id);
    timers_.clear();
    retired_ = std::move(controls_);
    controls_.clear();
    if (tips_) DestroyWindow(tips_);
    tips_ = nullptr;
    HWND h = hwnd_;
    lastFocus_ = nullptr;
    closePending_ = false;
    auto& loaded = LoadedForms();
    loaded.erase(std::remove(loaded.begin(), loaded.end(), this), loaded.end());
    if (h) DestroyWindow(h);
    hwnd_ = nullptr;
    Surfaces().map.erase(this);
    unloading_ = false;
    if (loaded.empty() && g_quitWhenEmpty) PostQuitMessage(0);
    // Inside its own modal loop the object must outlive the loop: Show posts.
    if (deleteOnUnload_ && modalDepth_ == 0) PostMessageW(DeferredWindow(), kDeleteForm, 0, reinterpret_cast<LPARAM>(this));
}

Control* Form::Find(const std::wstring& name, int index) const {
    for (const auto& c : controls_)
        if (c->Index() == index && SameKey(c->Name(), name)) return c.get();
    return nullptr;
}

std::vector<Control*> Form::Array(const std::wstring& name) const {
    std::vector<Control*> out;
    for (const auto& c : controls_)
        if (c->Index() >= 0 && SameKey(c->Name(), name)) out.push_back(c.get());
    std::sort(out.begin(), out.end(), [](Control* a, Control* b) { return a->Index() < b->Index(); });
    return out;
}

Control& Form::operator()(const std::wstring& name, int index) const {
    Control* c = Find(name, index);
    if (!c) throw std::out_of_range("no control of that name");
    return *c;
}

std::wstring Form::Caption() const {
    if (!hwnd_) return def_.String(L"Caption");
    const int n = GetWindowTextLengthW(hwnd_);
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    GetWindowTextW(hwnd_, s.data(), n + 1);
    s.resize(static_cast<size_t>(n));
    return s;
}

void Form::SetCaption(const std::wstring& text) {
    if (hwnd_) SetWindowTextW(hwnd_, text.c_str());
}

double Form::Left() const {
    RECT r{};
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
    const int y = top ? TwipsToPixels(*top, ty) : r.top;
    const int w = width ? TwipsToPixels(*width, tx) : r.right - r.left;
    const int h = height ? TwipsToPixels(*height, ty) : r.bottom - r.top;
    SetWindowPos(hwnd_, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

double Form::ScaleWidth() const {
    RECT r{};
    if (hwnd_) GetClientRect(hwnd_, &r);
    return FromPixels(r.right, scale_, TwipsPerPixelX());
}
double Form::ScaleHeight() const {
    RECT r{};
    if (hwnd_) GetClientRect(hwnd_, &r);
    return FromPixels(r.bottom, scale_, TwipsPerPixelY());
}

void Form::SetBackColor(std::uint32_t c) {
    backColor_ = c;
    if (hwnd_) {
        Surfaces().map[this].backColor = c;
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
}

HWND Form::ToolTips() {
    if (!tips_ && hwnd_) {
        tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0,
                                0, 0, 0, hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    return tips_;
}

UINT_PTR Form::AddTimer(Control* c) {
    const UINT_PTR id = nextTimer_++;
    timers_[id] = c;
    return id;
}

void Form::RemoveTimer(UINT_PTR id) {
    if (hwnd_) KillTimer(hwnd_, id);
    timers_.erase(id);
}

void Form::OnControlDestroyed(Control* c) {
    if (auto it = Surfaces().map.find(this); it != Surfaces().map.end()) it->second.Forget(c);
}

Control* Form::DefaultButton() const {
    for (const auto& c : controls_)
        if (c->isDefault && c->EffectivelyVisible() && c->EffectivelyEnabled()) return c.get();
    return nullptr;
}

Control* Form::CancelButton() const {
    for (const auto& c : controls_)
        if (c->isCancel && c->EffectivelyVisible() && c->EffectivelyEnabled()) return c.get();
    return nullptr;
}

std::vector<Control*> Form::TabOrder() const {
    std::vector<Control*> out;
    for (const auto& c : controls_)
        if (c->CanFocus() && c->EffectivelyVisible() && c->EffectivelyEnabled()) out.push_back(c.get());
    std::stable_sort(out.begin(), out.end(), [](Control* a, Control* b) { return a->tabIndex < b->tabIndex; });
    return out;
}

void Form::FocusNext(bool backwards) {
    const auto order = TabOrder();
    if (order.empty()) return;
    size_t cur = order.size();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i]->HasFocus()) cur = i;
    size_t next;
    if (cur == order.size()) next = backwards ? order.size() - 1 : 0;
    else next = backwards ? (cur + order.size() - 1) % order.size() : (cur + 1) % order.size();
    order[next]->SetFocus();
}

bool Form::PreTranslate(MSG& m) {
    if (!hwnd_) return false;
    const bool keyDown = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
    const bool keyUp = m.message == WM_KEYUP || m.message == WM_SYSKEYUP;
    if (!keyDown && !keyUp) return false;
    HWND focus = GetFocus();
    Control* focused = nullptr;
    for (const auto& c : controls_)
        if (c->HasFocus()) focused = c.get();
    const bool formHasFocus = focus == hwnd_;
    if (keyPreview || formHasFocus || !focused) {
        std::vector<Variant> a{Variant(static_cast<short>(m.wParam)), Variant(static_cast<short>(ShiftState()))};
        Deliver(L"Form", -1, keyDown ? L"KeyDown" : L"KeyUp", a);
        if (!hwnd_) return true;  // the handler unloaded the form
        if (a[0].ToInt32().value_or(0) == 0) return true;
    }
    // COM controls raise their own key events.
    if (focused && !formHasFocus && !dynamic_cast<ComControl*>(focused)) {
        std::vector<Variant> a{Variant(static_cast<short>(m.wParam)), Variant(static_cast<short>(ShiftState()))};
        Deliver(focused->Name(), focused->Index(), keyDown ? L"KeyDown" : L"KeyUp", a);
        if (!hwnd_) return true;
        if (a[0].ToInt32().value_or(0) == 0) return true;
    }
    if (focused && focused->TranslateKey(m)) return true;
    if (!keyDown) return false;
    const bool alt = (m.message == WM_SYSKEYDOWN && (m.lParam & (1 << 29))) || GetKeyState(VK_MENU) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (m.wParam) {
    case VK_TAB:
        if (alt || ctrl) return false;
        FocusNext(GetKeyState(VK_SHIFT) < 0);
        return true;
    case VK_RETURN: {
        if (focused && dynamic_cast<CommandButton*>(focused)) return focused->Press(m);
        if (auto* t = dynamic_cast<TextBox*>(focused); t && t->MultiLine()) return false;
        if (Control* d = DefaultButton()) return d->Press(m);
        return false;
    }
    case VK_ESCAPE:
        if (Control* c = CancelButton()) return c->Press(m);
        return false;
    default:
        break;
    }
    if (alt) {
        for (const auto& c : controls_)
            if (c->EffectivelyVisible() && c->EffectivelyEnabled() && c->HandlesAccessKey(m.wParam) && c->Mnemonic(m))
                return true;
    }
    return false;
}

LRESULT Form::FormMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
    LRESULT r = ForwardChildMessage(msg, wp, lp, handled);
    if (*handled) return r;
    auto& surface = Surfaces().map[this];
    switch (msg) {
    case WM_ERASEBKGND:
        *handled = true;
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        surface.Paint(hwnd, dc, ChildrenOf(*this, nullptr));
        EndPaint(hwnd, &ps);
        RaiseForm(L"Paint");
        *handled = true;
        return 0;
    }
    case WM_PRINTCLIENT:
        surface.Paint(hwnd, reinterpret_cast<HDC>(wp), ChildrenOf(*this, nullptr));
        *handled = true;
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        static CtlColourBrush brush;
        HWND child = reinterpret_cast<HWND>(lp);
        auto* c = static_cast<Control*>(GetPropW(child, kControlProp));
        if (!c || dynamic_cast<TextBox*>(c)) return 0;
        *handled = true;
        return brush.Answer(wp, TranslateColour(backColor_));
    }
    case WM_CLOSE:
        Unload(kFromControlMenu);
        *handled = true;
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE) {
            HWND f = GetFocus();
            if (f && IsChild(hwnd, f)) lastFocus_ = f;
            RaiseForm(L"Deactivate");
        } else {
            RaiseForm(L"Activate");
            if (hwnd_ && lastFocus_ && IsWindow(lastFocus_) && IsChild(hwnd, lastFocus_)) ::SetFocus(lastFocus_);
        }
        return 0;
    case WM_SIZE:
        for (const auto& c : controls_)
            if (auto* s = dynamic_cast<StatusBar*>(c.get())) s->Relayout();
        RaiseForm(L"Resize");
        return 0;
    case WM_TIMER:
        if (auto it = timers_.find(wp); it != timers_.end()) {
            if (auto* t = dynamic_cast<Timer*>(it->second)) t->Tick();
            *handled = true;
        }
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
        if (surface.RouteMouse(hwnd, msg, wp, lp, ChildrenOf(*this, nullptr))) {
            *handled = true;
            return 0;
        }
        if (msg == WM_MOUSELEAVE) return 0;
        const int x = XOf(lp), y = YOf(lp);
        int shift = 0;
        if (wp & MK_SHIFT) shift |= kShift;
        if (wp & MK_CONTROL) shift |= kCtrl;
        const float fx = static_cast<float>(FromPixels(x, scale_, TwipsPerPixelX()));
        const float fy = static_cast<float>(FromPixels(y, scale_, TwipsPerPixelY()));
        int button = 0;
        const wchar_t* ev = L"MouseMove";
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
        if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) SetCapture(hwnd);
        if (msg == WM_LBUTTONUP || msg == WM_RBUTTONUP) ReleaseCapture();
        RaiseForm(ev, {Variant(static_cast<short>(button)), Variant(static_cast<short>(shift)), Variant(fx), Variant(fy)});
        if (msg == WM_LBUTTONUP && hwnd_) RaiseForm(L"Click");
        if (msg == WM_LBUTTONDBLCLK && hwnd_) RaiseForm(L"DblClick");
        *handled = true;
        return 0;
    }
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- loops

Form::Busy::Busy(Form& form, std::vector<Control*> disable) : form_(form), disabled_(std::move(disable)) {
    ++form_.busy_;
    for (Control* c : disabled_) c->SetEnabled(false);
}

Form::Busy::~Busy() {
    for (Control* c : disabled_)
        if (form_.IsLoaded()) c->SetEnabled(true);
    if (--form_.busy_ == 0 && form_.closePending_) {
        form_.closePending_ = false;
        form_.Unload(kFromControlMenu);
    }
}

bool Form::Busy::Pump() {
    if (!DoEvents()) return false;
    return !form_.closePending_ && form_.IsLoaded();
}

bool DoEvents() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            return false;
        }
        Form* f = Form::FromWindow(m.hwnd);
        if (f && f->PreTranslate(m)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return true;
}

int RunMessageLoop() {
    MSG m;
    while (true) {
        const BOOL r = GetMessageW(&m, nullptr, 0, 0);
        if (r == 0) return static_cast<int>(m.wParam);
        if (r < 0) return -1;
        Form* f = Form::FromWindow(m.hwnd);
        if (f && f->PreTranslate(m)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

void SetQuitWhenNoFormLeft(bool on) { g_quitWhenEmpty = on; }

}  // namespace rt::forms
