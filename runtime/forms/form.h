// Forms: top-level windows built from a window definition, with intrinsic
// controls as real windows (or light windowless objects), events bound to
// handlers by control name and event name, Tab order, access keys, default
// and cancel buttons, and the program's message loop.
//
// A window is a definition plus a class of handlers:
//
//   class Form3 : public rt::forms::Form {
//   public:
//       Form3() : Form(rt::forms::DefinitionFromResource(L"FORM3")) {
//           On(L"Form", L"Load", [this](EventArgs& e) { ... });
//           On(L"cmdProperties", L"Click", [this](EventArgs& e) { Tab(e.index); });
//       }
//   };
//
// Handlers get the control-array index first (EventArgs::index, -1 when the
// control is not in an array) and the event's arguments, which they may
// change (Cancel, KeyCode). Coordinates are in the container's unit.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/control/input.h"
#include "runtime/forms/definition.h"
#include "runtime/forms/dispatch.h"
#include "runtime/forms/units.h"

namespace rt::forms {

class Form;
class Control;
class ComControl;

struct EventArgs {
    int index = -1;
    std::vector<Variant>& args;

    Variant& operator[](size_t i) { return args.at(i); }
    int Int(size_t i) const;
    double Number(size_t i) const;
    std::wstring Text(size_t i) const;
};
using Handler = std::function<void(EventArgs&)>;

// Mouse button and shift masks as events carry them.
enum MouseButtonMask { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };
enum ShiftMask { kShift = 1, kCtrl = 2, kAlt = 4 };

// How a form is being unloaded (QueryUnload's second argument).
enum UnloadMode { kFromControlMenu = 0, kFromCode = 1, kFromWindows = 2 };

// An OLE colour with the high bit set is a system colour.
COLORREF TranslateColour(std::uint32_t oleColour);

// Twips per pixel of the screen (15 at 96 DPI), and the screen's size in twips.
double TwipsPerPixelX();
double TwipsPerPixelY();
double ScreenWidthTwips();
double ScreenHeightTwips();

// Window definition sources: an RCDATA resource of `module` (the program when
// null), or a file. Throw DefinitionError when the text is not a definition
// and std::runtime_error when the resource or file cannot be read.
Block DefinitionFromResource(const std::wstring& name, HMODULE module = nullptr);
Block DefinitionFromFile(const std::wstring& path);

// The log file beside the program that load problems go to.
std::wstring LogFilePath();
void SetLogFilePath(const std::wstring& path);  // tests
void LogLine(const std::wstring& line);

// The base of every control: intrinsic ones and COM controls.
class Control {
public:
    Control(Form& form, Control* container, const Block& block);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::wstring& Name() const { return name_; }
    int Index() const { return index_; }
    const std::wstring& ClassName() const { return className_; }
    Form& GetForm() const { return form_; }
    Control* Container() const { return container_; }  // null: the form

    // The control's own window; null for windowless controls.
    virtual HWND hWnd() const { return hwnd_; }
    // The window its children live in (containers only).
    virtual HWND ClientWindow() const { return nullptr; }
    virtual bool IsContainer() const { return false; }
    // The unit of coordinates inside this container.
    virtual ScaleMode InnerScale() const;

    // Position in the container's unit.
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void SetLeft(double v);
    void SetTop(double v);
    void SetWidth(double v);
    void SetHeight(double v);
    void Move(double left, std::optional<double> top = {}, std::optional<double> width = {},
              std::optional<double> height = {});
    // In pixels relative to the container's client area. Setting it in
    // pixels makes the pixels the control's position.
    RECT PixelRect() const { return rect_; }
    void SetPixelRect(const RECT& r);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool v);
    // Visible and enabled up to the form.
    bool EffectivelyVisible() const;
    bool EffectivelyEnabled() const;

    std::wstring tag;
    const std::wstring& ToolTipText() const { return toolTip_; }
    void SetToolTipText(const std::wstring& text);
    int tabIndex = 0;
    bool tabStop = true;
    // 0 brings the control to the front of its container, 1 sends it back.
    // The ownership list (Controls()) keeps its order.
    void ZOrder(int position = 0);
    long ZPosition() const { return zPosition_; }
    virtual bool CanFocus() const { return hwnd_ != nullptr && tabStop; }
    virtual void SetFocus();
    // True when the keyboard focus is in this control.
    virtual bool HasFocus() const;

    // The control's access key (the letter after '&' in its caption, upper
    // case), 0 if none.
    virtual wchar_t AccessKey() const { return 0; }
    // True when a key-down of virtual key `vk` (with Alt) presses it.
    virtual bool HandlesAccessKey(WPARAM vk) const { return rt::control::PressesAccessKey(AccessKey(), vk); }
    // Default and cancel buttons: Enter and Esc press them. Setting Default
    // through SetProperty moves it from the form's other controls.
    bool isDefault = false;
    bool isCancel = false;
    // False once the control's form unloaded it: it raises no more events.
    bool Live() const { return alive_ != nullptr; }
    // Expires when the control is unloaded (late-bound objects check it).
    std::weak_ptr<void> LifeToken() const { return alive_; }
    virtual bool Press(const MSG& key) { return false; }
    // Buttons (and COM controls) may be the default or cancel control.
    virtual bool ActsAsButton() const { return false; }
    // An access key with its message (COM controls: OnMnemonic).
    virtual bool Mnemonic(const MSG& key) { return OnAccessKey(); }
    // Keys for the focused control before the form's handling (COM
    // controls: their in-place active object); true when it used the key.
    virtual bool TranslateKey(MSG& key) { return false; }
    // What its access key does; returns false when it does nothing.
    virtual bool OnAccessKey() { return false; }

    // Late-bound access to the control's properties and methods by name, for
    // intrinsic and COM controls alike.
    virtual std::optional<Variant> GetProperty(const std::wstring& name);
    virtual bool SetProperty(const std::wstring& name, const Variant& value);

    // Windowless controls paint into their container and take its mouse input.
    virtual bool Windowless() const { return false; }
    virtual void PaintWindowless(HDC dc) {}
    // Mouse input routed to the control: msg is WM_xBUTTONDOWN/UP, WM_MOUSEMOVE,
    // WM_xBUTTONDBLCLK; x, y in pixels relative to the control.
    virtual void OnMouse(UINT msg, WPARAM keys, int x, int y);
    virtual void OnMouseLeave() {}
    // WM_COMMAND / WM_NOTIFY from its own window, delivered by the container.
    virtual LRESULT OnCommand(UINT code) { return 0; }
    virtual LRESULT OnNotify(NMHDR* nm) { return 0; }

    // Raises an event of this control on its form.
    void Raise(const wchar_t* event, std::vector<Variant> args = {});
    void RaiseMouse(const wchar_t* event, int button, WPARAM keys, int x, int y);

    // Called after all controls of the form exist.
    virtual void AfterCreate() {}
    // Releases windows and objects before the form's window goes.
    virtual void Destroy();
    // An ambient property of its container changed (COM controls).
    virtual void AmbientChanged(DISPID) {}

protected:
    // Moves the control's window to rect_ (after rect_ changed).
    virtual void ApplyRect();
    HWND ParentWindow() const;
    void CreateChildWindow(const wchar_t* cls, const std::wstring& text, DWORD style, DWORD exStyle = 0);
    void ApplyFont(const FontValue& font);
    HFONT Font() const { return font_; }
    // Its own font, else the form's, else the default GUI font.
    HFONT EffectiveFont() const;
    void InvalidateArea() const;  // repaint where the control lies
    double ToUnit(int px, bool horizontal) const;
    int ToPixel(double v, bool horizontal) const;
    ScaleMode OuterScale() const;  // the unit of the container it lies in
    Position CurrentPosition() const;

    Form& form_;
    Control* container_;
    std::wstring name_;
    std::wstring className_;
    int index_ = -1;
    HWND hwnd_ = nullptr;
    RECT rect_{};
    bool visible_ = true;
    bool enabled_ = true;
    std::wstring toolTip_;
    HFONT font_ = nullptr;
    FontValue fontValue_;

private:
    friend class Form;
    void SetPosition(const Position& p);
    void RegisterToolTip();  // with the form's tooltip window, when it is made
    // The position as last set in twips, and the pixels it gave; when rect_
    // differs from those pixels (the control sized itself), rect_ holds.
    Position position_;
    RECT positionPixels_{};
    long zPosition_ = 0;
    int busyDisables_ = 0;          // Busy objects holding it disabled
    bool enabledBeforeBusy_ = true;
    std::shared_ptr<void> alive_;
};

class Form;

// A subsystem's handlers on a shared form: each group binds its own handlers
// (several groups may bind the same control and event; they run in the order
// bound) and unbinds them all when it goes, which must be before the form
// goes (a member of the form's class, or of an object the form owns).
class HandlerGroup {
public:
    explicit HandlerGroup(Form& form);
    ~HandlerGroup();
    HandlerGroup(const HandlerGroup&) = delete;
    HandlerGroup& operator=(const HandlerGroup&) = delete;

    void On(const std::wstring& control, const std::wstring& event, Handler handler);
    template <class T>
    void On(const std::wstring& control, const std::wstring& event, T* self, void (T::*fn)(EventArgs&)) {
        On(control, event, [self, fn](EventArgs& e) { (self->*fn)(e); });
    }
    Form& form() const { return form_; }

private:
    Form& form_;
    int id_;
};

class Form {
public:
    explicit Form(Block definition);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Binds a handler: control name (or "Form") and event name, without
    // regard to case. A later binding of the same pair replaces the earlier;
    // an empty handler removes it. Handlers of HandlerGroups for the same
    // pair run as well, after those bound before them.
    void On(const std::wstring& control, const std::wstring& event, Handler handler);
    template <class F>
    void On(const std::wstring& control, const std::wstring& event, void (F::*fn)(EventArgs&)) {
        F* self = static_cast<F*>(this);
        On(control, event, [self, fn](EventArgs& e) { (self->*fn)(e); });
    }

    // Creates the window and its controls and raises Load. Returns false when
    // it was already loaded or the window could not be made.
    bool Load();
    bool IsLoaded() const { return hwnd_ != nullptr; }
    // Shows the form (loading it first): modal runs a loop until it is hidden
    // or unloaded; `owner` keeps it above that form.
    void Show(bool modal = false, Form* owner = nullptr);
    void Hide();
    // QueryUnload, Unload, then the window and controls go. False when a
    // handler cancelled, the form is already being unloaded (a handler of its
    // QueryUnload or Unload asked again) or the unload waits for a busy loop
    // to end. The controls' objects live on until no handler runs.
    bool Unload(UnloadMode mode = kFromCode);
    // Deletes the object once it is unloaded (forms made with new), when no
    // handler runs any more.
    void DeleteOnUnload() { deleteOnUnload_ = true; }
    // Expires when the form unloads (late-bound objects check it).
    std::weak_ptr<void> LifeToken() const { return alive_; }

    HWND hWnd() const { return hwnd_; }
    const Block& Definition() const { return def_; }
    const std::wstring& Name() const { return def_.name; }

    Control* Find(const std::wstring& name, int index = -1) const;
    template <class T>
    T& Ctl(const std::wstring& name, int index = -1) const {
        T* c = dynamic_cast<T*>(Find(name, index));
        if (!c) throw std::out_of_range("no control of that name and kind");
        return *c;
    }
    const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }
    // Elements of a control array in index order.
    std::vector<Control*> Array(const std::wstring& name) const;
    // Late-bound access to a control's members (intrinsic or COM).
    Control& operator()(const std::wstring& name, int index = -1) const;
    // A control's Text; empty when there is no such control or it has none.
    std::wstring ControlText(const std::wstring& name, int index = -1) const;
    // Sets a control's Text; a missing control is left alone.
    void SetControlText(const std::wstring& name, const std::wstring& text, int index = -1) const;
    // A check box or option button is ticked: its Value is 1.
    bool IsTicked(const std::wstring& name, int index = -1) const;

    // Window properties; coordinates in twips (outer size).
    std::wstring Caption() const;
    void SetCaption(const std::wstring& text);
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void Move(double left, std::optional<double> top = {}, std::optional<double> width = {},
              std::optional<double> height = {});
    ScaleMode Scale() const { return scale_; }
    void SetScale(ScaleMode m) { scale_ = m; }
    double ScaleWidth() const;  // client area in the form's unit
    double ScaleHeight() const;
    bool Visible() const;
    std::uint32_t BackColor() const { return backColor_; }
    void SetBackColor(std::uint32_t oleColour);
    // The back picture, drawn at the top left over the back colour until the
    // form unloads (null: none). Takes a reference.
    void SetPicture(IPicture* picture);
    bool keyPreview = false;

    // Makes `c` the default control (null: none) and tells the COM controls.
    void SetDefaultControl(Control* c);
    // Tells the COM controls inside `container` (null: on the form itself)
    // that an ambient property changed.
    void NotifyAmbient(DISPID id, const Control* container);

    // A picture from an URL for this form: `done` runs from the loop, never
    // after the form unloaded.
    void LoadPictureFromUrl(const std::wstring& url, std::function<void(IPicture*)> done);

    // Long loops: while busy, closing the form is deferred and Pump() returns
    // false, so the loop ends; the unload then runs when the loop ends, with
    // the mode it was asked with. The controls given are disabled for the
    // loop and get back the state they had (nested loops included).
    class Busy {
    public:
        explicit Busy(Form& form, std::vector<Control*> disable = {});
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
        // Lets waiting messages run; false once the form was asked to close.
        bool Pump();

    private:
        Form& form_;
        std::vector<Control*> disabled_;
        std::vector<std::weak_ptr<void>> alive_;
        std::shared_ptr<void> scope_;  // the form and controls outlive the loop
    };
    bool IsBusy() const { return busy_ > 0; }

    // Raises an event of the form itself (control name "Form").
    void RaiseForm(const wchar_t* event, std::vector<Variant> args = {});
    // Delivers an event to its bound handler; false when none is bound.
    bool Deliver(const std::wstring& control, int index, const std::wstring& event, std::vector<Variant>& args);

    // Keyboard handling before a message is dispatched: form KeyDown/KeyUp
    // with key preview, Tab and Shift+Tab, Enter and Esc for the default and
    // cancel buttons, Alt+letter access keys. True when the message was used.
    bool PreTranslate(MSG& msg);
    // Tab order: focusable controls sorted by TabIndex.
    std::vector<Control*> TabOrder() const;
    // Moves the focus to the next control in the Tab order that takes it.
    void FocusNext(bool backwards);
    // The innermost control that holds the keyboard focus, or null.
    Control* FocusedControl() const;

    // For controls: the form's tooltip window (made on first use, with the
    // tools of every control that has a ToolTipText), timers, windowless
    // routing.
    HWND ToolTips();
    // Starts a timer of the form's window for c, ticking every interval ms.
    UINT_PTR AddTimer(Control* c, UINT interval);
    void RemoveTimer(UINT_PTR id);
    void OnControlDestroyed(Control* c);
    Control* DefaultButton() const;
    Control* CancelButton() const;

    // The program's forms that are loaded.
    static const std::vector<Form*>& Loaded();
    static Form* FromWindow(HWND hwnd);

protected:
    virtual void OnLoaded() {}

private:
    friend class Control;
    friend class HandlerGroup;
    friend struct Lifetime;
    friend LRESULT CALLBACK ContainerProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT FormMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool* handled);
    static void CALLBACK TimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);
    bool Tick(UINT_PTR id);
    void CreateControls(const Block& block, Control* container);
    void FinishUnload();
    void Bind(int group, const std::wstring& control, const std::wstring& event, Handler handler);
    void Unbind(int group);
    void RunModal();
    void EndModal();
    bool Activated(HWND hwnd);
    bool HandleKey(MSG& m, Control* focused);

    Block def_;
    HWND hwnd_ = nullptr;
    HWND tips_ = nullptr;
    bool tipsPosted_ = false;  // the tooltip window is made once the loop runs
    void MakeToolTipsLater();
    ScaleMode scale_ = ScaleMode::Twips;
    std::uint32_t backColor_ = 0x8000000F;
    struct PictureHolder;
    std::shared_ptr<void> picture_;  // IPicture of the back picture
    HFONT font_ = nullptr;
    std::vector<std::unique_ptr<Control>> controls_;
    struct Binding {
        int group;
        Handler handler;
    };
    std::map<std::wstring, std::vector<Binding>> handlers_;
    std::map<UINT_PTR, Control*> timers_;
    UINT_PTR nextTimer_ = 100;
    long zNext_ = 0;
    int busy_ = 0;
    bool closePending_ = false;
    UnloadMode pendingMode_ = kFromControlMenu;
    bool deleteOnUnload_ = false;
    bool querying_ = false;   // QueryUnload / Unload handlers run
    bool unloading_ = false;  // the window and controls go
    bool shownOnce_ = false;
    HWND lastFocus_ = nullptr;
    int modalDepth_ = 0;
    std::vector<HWND> modalDisabled_;  // forms a modal Show disabled
    HWND modalReturn_ = nullptr;       // activated when the modal form goes
    std::vector<std::shared_ptr<void>> urlRequests_;
    std::shared_ptr<void> alive_;
};

// Lets the messages waiting at the call run once (timers, clicks), with the
// forms' keyboard handling: one pass, each timer at most once, so it returns
// even while timer handlers take longer than their interval. Returns false
// when WM_QUIT arrived (it is posted again).
bool DoEvents();

// The program's message loop: runs until no form is loaded (then the
// runtime posts WM_QUIT) and returns the quit code.
int RunMessageLoop();

// When true (the default), the program ends (WM_QUIT) once no form is loaded
// when the loop next runs, so a form shown right after the last one
// unloaded keeps it going.
void SetQuitWhenNoFormLeft(bool on);

// Start-up profiling (benchmarks): when set, called once per control a form
// creates, with its class name and the seconds its creation took (properties
// loaded and activated in place, children not included).
using CreationProbe = void (*)(const std::wstring& className, double seconds, void* context);
void SetCreationProbe(CreationProbe probe, void* context);

// The layered colour key: pixels of exactly `key` become transparent to the
// eye and to the mouse.
bool MakeColorKeyWindow(HWND hwnd, COLORREF key);

}  // namespace rt::forms
