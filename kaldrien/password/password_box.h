// PasswordBox: a one-line password entry. The control keeps the password and
// shows one "●" per character in a locked, borderless edit; a keyboard
// button opens an on-screen keyboard panel of 50 KeyCmd keys whose rows are
// rotated at random each time it opens. Typing works alike from the
// keyboard and the soft keys: at the caret, printable ASCII, within
// MaxLength. The edit's own subclass swallows cut, copy, paste and its
// context menu. A two-line frame lights up while the pointer is over it.
//
// The password is never stored with the other properties.
#pragma once

#include <array>
#include <memory>
#include <random>
#include <string>

#include "Kaldrien_h.h"
#include "kaldrien/input/common.h"
#include "kaldrien/password/password_text.h"
#include "runtime/control/constituent.h"
#include "runtime/control/control.h"
#include "runtime/control/gdi.h"
#include "runtime/control/ole_child.h"
#include "runtime/control/popup.h"
#include "runtime/control/timers.h"

namespace kaldrien {

class PasswordBox : public rt::control::ControlOf<_PasswordBox, &IID__PasswordBox> {
public:
    static const rt::control::ControlClass kClass;
    static constexpr int kHeightTwips = 350;
    static constexpr rt::control::OleColour kOuterIdle = 0xFFF8D9;   // RGB(217, 248, 255)
    static constexpr rt::control::OleColour kOuterHot = 0xFFE485;
    static constexpr rt::control::OleColour kInner = 0xD5A554;
    static constexpr int kPanelWidth = 361, kPanelHeight = 111;
    static constexpr int kKeys = 50;

    PasswordBox();
    ~PasswordBox() override;

    STDMETHODIMP PicShow() override;
    STDMETHODIMP get_BackColor(OLE_COLOR* v) override;
    STDMETHODIMP put_BackColor(OLE_COLOR* v) override;
    STDMETHODIMP get_ForeColor(OLE_COLOR* v) override { return Out(v, fore_); }
    STDMETHODIMP put_ForeColor(OLE_COLOR* v) override;
    STDMETHODIMP get_Password(BSTR* v) override { return OutText(v, password_.text()); }
    STDMETHODIMP put_Password(BSTR* v) override;
    STDMETHODIMP get_MaxLength(long* v) override { return Out(v, password_.maxLength()); }
    STDMETHODIMP put_MaxLength(long* v) override;
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override;

protected:
    void Initialize() override;
    void InitProperties() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    void Resize() override;
    void Terminate() override;

    void OnMouseMove(const rt::control::MouseArgs&) override { hover_.Start(hWnd()); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    class Panel;
    enum class KeyKind { Row, BackSpace, Shift, CapsLock };
    struct KeySpec;

    // Parts.
    void EnsureParts();
    void EditMessage(rt::control::SubclassCall& c);
    void ButtonMessage(rt::control::SubclassCall& c);
    void ApplyEditFont();
    void ApplyColours();
    void PaintButton();
    void DrawFrame(bool hot);
    void HoverTick(bool inside, POINT p);
    void DestroyTip();

    // Editing.
    DWORD Caret() const;
    void RefreshMask(int caretShift);
    void ShowMaskAtEnd();
    void Press(int code);   // the key-press edit, then KeyPress
    void PhysicalKeyDown(int code);
    void PhysicalKeyUp(int code);

    // The keyboard panel.
    bool EnsurePanel();
    bool EnsureKeys();
    void OpenPanel();
    void HidePanel();
    void WatchTick();
    void KeyClicked(int index);
    void ApplyLetterCase();
    void ApplyShiftCaptions();
    void SetKeyCaption(int index, const std::wstring& text);
    void SetKeyLatched(int index, bool on);
    void CapsFromSystem();

    password::PasswordText password_;
    rt::control::OleColour back_ = 0xFFFFFF, fore_ = 0;
    bool enabled_ = true;
    rt::control::Constituent text_, button_;
    rt::control::Font editFont_;
    rt::control::Brush editBrush_;
    rt::control::Bitmap icon_;
    bool buttonHeld_ = false;
    HWND tip_ = nullptr;
    HoverPoll hover_;
    rt::control::Timer watch_;

    std::unique_ptr<Panel> panel_;
    bool lifted_ = false;       // the panel is a window of its own on the desktop
    std::array<std::unique_ptr<rt::control::ChildControl>, kKeys> keys_;
    bool keysMade_ = false;
    std::array<std::wstring, password::kRows> rows_, shifted_;
    bool shiftOn_ = false, capsOn_ = false;
    RECT controlRect_{};
    std::mt19937 random_;
};

}  // namespace kaldrien
