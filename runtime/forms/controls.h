// The intrinsic controls. Windowed ones wrap the system's window classes (or
// our container class); Label, Image, Line and AlphaImage are windowless and
// painted by their container, which routes mouse input to them.
//
// Definition keys (positions in twips): Left, Top, Width, Height, Visible,
// Enabled, Tag, ToolTipText, TabIndex, TabStop, Font, BackColor, ForeColor,
// Caption/Text, and per class the keys named below.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/com/ptr.h"
#include "runtime/forms/form.h"

namespace rt::forms {

// Creates the intrinsic control of the block's class; null for an unknown
// class.
std::unique_ptr<Control> CreateIntrinsic(Form& form, Control* container, const Block& block);
// Creates a COM control (site.cpp); null with `error` set when its class
// cannot be created.
std::unique_ptr<Control> CreateComControl(Form& form, Control* container, const Block& block,
                                          std::wstring* error);

// Shared by the form and the windowed containers: painting of back colour,
// back picture, auto-redraw surface and windowless children; mouse routing to
// windowless children with capture and leave tracking.
class ContainerSurface {
public:
    void Paint(HWND hwnd, HDC dc, const std::vector<Control*>& children);
    // True when a windowless child took the message.
    bool RouteMouse(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, const std::vector<Control*>& children);
    void Forget(Control* c);

    std::uint32_t backColor = 0x8000000F;
    com::Ptr<IPicture> picture;
    std::function<void(HDC)> background;  // drawn over the back colour and picture

private:
    Control* hover_ = nullptr;
    Control* capture_ = nullptr;
    bool tracking_ = false;
};

// Children of a container (form or control) in z-order, back to front.
std::vector<Control*> ChildrenOf(const Form& form, const Control* container);

class PictureBox : public Control {
public:
    PictureBox(Form& form, Control* container, const Block& block, bool frame = false);
    ~PictureBox() override;
    HWND ClientWindow() const override { return hwnd_; }
    bool IsContainer() const override { return true; }
    ScaleMode InnerScale() const override { return scale_; }
    bool CanFocus() const override { return hwnd_ && tabStop && !frame_; }

    // The auto-redraw surface: drawing goes to a persistent image that the
    // window shows; null when AutoRedraw is off.
    HDC hDC();
    bool autoRedraw = false;
    // Its owner paints the client (a Direct3D device): painting fills nothing
    // and only raises Paint, so the owner's picture does not flash.
    bool ownerPaints = false;
    void SetScale(ScaleMode m) { scale_ = m; }
    void Cls();
    void SetPicture(IPicture* picture);  // takes a reference
    void SetBackColor(std::uint32_t c);
    std::wstring Caption() const { return caption_; }
    void SetCaption(const std::wstring& c);
    wchar_t AccessKey() const override;
    bool OnAccessKey() override;

    std::optional<Variant> GetProperty(const std::wstring& name) override;
    bool SetProperty(const std::wstring& name, const Variant& value) override;

    LRESULT Message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void Destroy() override;

private:
    void EnsureSurface();
    bool frame_;
    ScaleMode scale_ = ScaleMode::Twips;
    ContainerSurface surface_;
    std::wstring caption_;
    HDC memDc_ = nullptr;
    HBITMAP memBmp_ = nullptr;
    HGDIOBJ oldBmp_ = nullptr;
};

class Frame : public PictureBox {
public:
    Frame(Form& form, Control* container, const Block& block) : PictureBox(form, container, block, true) {}
    ScaleMode InnerScale() const override;
};

class Label : public Control {
public:
    Label(Form& form, Control* container, const Block& block);
    bool Windowless() const override { return true; }
    bool CanFocus() const override { return false; }
    void PaintWindowless(HDC dc) override;
    void OnMouse(UINT msg, WPARAM keys, int x, int y) override;
    wchar_t AccessKey() const override;
    bool OnAccessKey() override;

    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& c);
    bool autoSize = false;
    bool wordWrap = false;
    bool transparent = false;  // BackStyle 0
    int alignment = 0;         // 0 left, 1 right, 2 centre
    int borderStyle = 0;       // 1 single line
    std::uint32_t backColor = 0x8000000F;
    std::uint32_t foreColor = 0x80000012;
    void SetBackColor(std::uint32_t c) {
        backColor = c;
        InvalidateArea();
    }

    std::optional<Variant> GetProperty(const std::wstring& name) override;
    bool SetProperty(const std::wstring& name, const Variant& value) override;

private:
    void Fit();
    std::wstring caption_;
};

class Image : public Control {
public:
    Image(Form& form, Control* container, const Block& block);
    ~Image() override;
    bool Windowless() const override { return true; }
    bool CanFocus() const override { return false; }
    void PaintWindowless(HDC dc) override;
    void OnMouse(UINT msg, WPARAM keys, int x, int y) override;
    // Takes a reference; null clears. Without Stretch the control takes the
    // picture's size.
    void SetPicture(IPicture* picture);
    IPicture* Picture() const { return picture_.get(); }
    bool stretch = false;

    std::optional<Variant> GetProperty(const std::wstring& name) override;
    bool SetProperty(const std::wstring& name, const Variant& value) override;

private:
    com::Ptr<IPicture> picture_;
};

class Line : public Control {
public:
    Line(Form& form, Control* container, const Block& block);
    bool Windowless() const override { return true; }
    bool CanFocus() const override { return false; }
    void PaintWindowless(HDC dc) override;
    // End points in pixels relative to the container.
    POINT p1{}, p2{};
    std::uint32_t borderColor = 0x80000008;
    int borderWidth = 1;
};

class ListBox : public Control {
public:
    ListBox(Form& form, Control* container, const Block& block, bool combo = false);
    void AddItem(const std::wstring& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    std::wstring List(int index) const;
    void SetList(int index, const std::wstring& text);
    int ListCount() const;
    int ListIndex() const;
    void SetListIndex(int index);  // raises Click as a user's choice does
    LONG_PTR ItemData(int index) const;
    void SetItemData(int index, LONG_PTR data);
    std::wstring Text() const;
    void SetText(const std::wstring& text);

    LRESULT OnCommand(UINT code) override;
    std::optional<Variant> GetProperty(const std::wstring& name) override;
    bool SetProperty(const std::wstring& name, const Variant& value) override;

private:
    bool combo_;
    UINT msg(UINT listMsg, UINT comboMsg) const { return combo_ ? comboMsg : listMsg; }
};

class ComboBox : public ListBox {
public:
    ComboBox(Form& form, Control* container, const Block& block) : ListBox(form, container, block, true) {}
    bool HasFocus() const override;
    bool DroppedDown() const;
};

class TextBox : public Control {
public:
    TextBox(Form& form, Control* container, const Block& block);
    std::wstring Text() const;
    void SetText(const std::wstring& text);
    bool MultiLine() const { return multiLine_; }
    bool Locked() const;
    void SetLocked(bool on);
    int MaxLength() const;
    void SetMaxLength(int n);
    int SelStart() const;
    int SelLength() const;
    std::wstring SelText() const;
    void SetSelStart(int v);
    void SetSelLength(int v);
    void SetSelText(const std::wstring& text);

    LRESULT OnCommand(UINT code) override;
    std::optional<Variant> GetProperty(const std::wstring& name) override;
    bool SetProperty(const std::wstring& name, const Variant& value) override;

private:
    bool multiLine_ = false;
};

class CheckBox : public Control {
public:
    CheckBox(Form& form, Control* container, const Block& block);
    int Value() const;  // 0 unchecked, 1 checked, 2 grey
    void SetValue(int v);  // raises Click when it changes
    wchar_t AccessKey() const override;
    bool OnAccessKey() override;
    LRESULT OnCommand(UINT code) override;
    std::optional<Variant> GetProperty(const std::wstring& name) override;
    bool SetProperty(const std::wstring& name, const Variant& value) override;
};

class CommandButton : public Control {
public:
    CommandButton(Form& form, Control* container, const Block& block);
    void Click();  // as a press does
    bool Press(const MSG&) override { Click(); return true; }
    bool ActsAsButton() const override { return true; }
    wchar_t AccessKey() const override;
    bool OnAccessKey() override;
    LRESULT OnCommand(UINT code) override;
    std::optional<Variant> GetProperty(const std::wstring& name) override;
    bool SetProperty(const std::wstring& name, const Variant& value) override;
};

// Interval in milliseconds (0 stops it); Timer events while Enabled and the
// interval is above 0.
class Timer : public Control {
public:
    Timer(Form& form, Control* container, const Block& block);
    ~Timer() override;
    bool CanFocus() const override { return false; }
    int Interval() const { return interval_; }
    void SetInterval(int ms);
    void SetEnabled(bool on) override;
    void SetVisible(bool) override {}
    void Tick();
    void Destroy() override;
    std::optional<Variant> GetProperty(const std::wstring& name) override;
    bool SetProperty(const std::wstring& name, const Variant& value) override;

private:
    void Restart();
    int interval_ = 0;
    UINT_PTR id_ = 0;
    bool running_ = false;
};

// The common controls' status bar, at the bottom of the form, with panels
// (keys Panel = "text" repeated, or SimpleText).
class StatusBar : public Control {
public:
    StatusBar(Form& form, Control* container, const Block& block);
    bool CanFocus() const override { return false; }
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    std::wstring PanelText(int i) const;  // 1-based as the platform's
    void SetPanelText(int i, const std::wstring& text);
    void AddPanel(const std::wstring& text, int widthPx = 100);
    void Relayout();
    std::optional<Variant> GetProperty(const std::wstring& name) override;
    bool SetProperty(const std::wstring& name, const Variant& value) override;

private:
    std::vector<std::pair<std::wstring, int>> panels_;
};

// A PNG shown with its transparency at its place; mouse down/move/up/leave
// with button mask, shift and x, y in pixels inside the control.
class AlphaImage : public Control {
public:
    AlphaImage(Form& form, Control* container, const Block& block);
    ~AlphaImage() override;
    bool Windowless() const override { return true; }
    bool CanFocus() const override { return false; }
    // Loads and shows the picture; a missing or unreadable file shows
    // nothing and is no error. Returns whether a picture was loaded.
    bool LoadPicture(const std::wstring& path);
    bool HasPicture() const { return bitmap_ != nullptr; }
    void PaintWindowless(HDC dc) override;
    void OnMouse(UINT msg, WPARAM keys, int x, int y) override;
    void OnMouseLeave() override;
    std::optional<Variant> GetProperty(const std::wstring& name) override;
    bool SetProperty(const std::wstring& name, const Variant& value) override;

private:
    HBITMAP bitmap_ = nullptr;
    SIZE size_{};
};

}  // namespace rt::forms
