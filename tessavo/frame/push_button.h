// The design the command button and the toggle button share: a ramp or flat
// face (released or pushed colours), a caption, an optional picture left or
// right of it (grey while disabled), a one-pixel border with round corners
// that also shape the window, an orange hover frame and a blue focus frame.
// Click comes with the left press (and its double-click), Enter and Space.
// The command button is pushed while the left button or Space holds it; the
// toggle button's pushed state is its Value, flipped by each left press.
#pragma once

#include "tessavo/frame/face_base.h"
#include "tessavo/frame/gradient.h"
#include "tessavo/frame/layout.h"
#include "tessavo/frame/painters.h"

#include "Tessavo_h.h"

namespace tessavo {

// The eight lines of the hover and focus frames.
enum class ButtonFrame { Hover, Focus };
// Called by DrawFrame with the surface's scale width and height rounded to integers.
void DrawButtonFrame(rt::control::Surface& s, ButtonFrame which, int w, int h);

// Toggle decides whether a press flips pressed_ or holds it only until release; Itf and Iid pass
// through to FaceBase.
template <typename Itf, const IID* Iid, bool Toggle>
class PushButton : public FaceBase<Itf, Iid> {
public:
    // The event id that Raise sends for each click from a left press, Space or Enter.
    static constexpr DISPID kClick = 1;

    // Takes the BSTR by pointer; a null pointer gets E_POINTER. After the repaint, isPainted_ is
    // set to true.
    STDMETHODIMP put_Caption(BSTR* v) override {
        if (!v) return E_POINTER;
        return rt::com::Guard([&] {
            caption_ = FromBstr(*v);
            this->PropertyChanged(L"Caption");
            this->Repaint();
            this->isPainted_ = true;
            return S_OK;
        });
    }
    STDMETHODIMP get_BackColorPushed1(OLE_COLOR* v) override { return Out(v, pushed1_); }
    STDMETHODIMP put_BackColorPushed1(OLE_COLOR* v) override { return Store(v, pushed1_, L"BackColorPushed1"); }
    STDMETHODIMP get_BackColorPushed2(OLE_COLOR* v) override { return Out(v, pushed2_); }
    STDMETHODIMP put_BackColorPushed2(OLE_COLOR* v) override { return Store(v, pushed2_, L"BackColorPushed2"); }
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override { return Store(v, enabled_, L"Enabled"); }
    STDMETHODIMP get_DrawFocus(VARIANT_BOOL* v) override { return OutBool(v, drawFocus_); }
    STDMETHODIMP put_DrawFocus(VARIANT_BOOL* v) override { return Store(v, drawFocus_, L"DrawFocus"); }
    STDMETHODIMP get_DrawMouseInRect(VARIANT_BOOL* v) override { return OutBool(v, drawHover_); }
    STDMETHODIMP put_DrawMouseInRect(VARIANT_BOOL* v) override { return Store(v, drawHover_, L"DrawMouseInRect"); }
    STDMETHODIMP get_DisabledBackColor(OLE_COLOR* v) override { return Out(v, disabledBack_); }
    STDMETHODIMP put_DisabledBackColor(OLE_COLOR* v) override {
        return Store(v, disabledBack_, L"DisabledBackColor");
    }
    // Goes through Paint, so it draws nothing while unRefresh_ is set; passing false only stops
    // the disabled button from posting kPassFocus.
    STDMETHODIMP Refresh(VARIANT_BOOL showFocusRects) override {
        return rt::com::Guard([&] {
            Paint(showFocusRects != VARIANT_FALSE);
            return S_OK;
        });
    }

protected:
    using Face = FaceBase<Itf, Iid>;
    using Face::back1_, Face::back2_, Face::backGradient_, Face::border_, Face::breakCorner_, Face::caption_,
        Face::Changed, Face::displayPicture_, Face::enabled_, Face::font_, Face::fore_, Face::grayWhenDisabled_,
        Face::offsetX_, Face::offsetY_, Face::picture_, Face::pictureAlignment_, Face::Store, Face::textPosition_;

    PushButton(const rt::control::ControlClass& cls) : Face(cls, CommonFrom(2), LeaveHandling::LeaveSeen) {}

    // The same constants serve as read defaults in ReadProperties and as the default arguments of
    // the writes in WriteProperties, so the two must stay in step.
    static constexpr rt::control::OleColour kFore = 0x733C00, kBack1 = 0xFBFBFB, kBack2 = 0xDCDCDC,
                                            kPushed1 = 0xC8C8C8, kPushed2 = 0xEBEBEB, kDisabled = 0xE7E7E7;

    // isLoading_ stays true while fields are assigned. Only the toggle button paints here, through
    // PaintGate; the command button does not paint at this point.
    void InitProperties() override {
        this->isLoading_ = true;
        back1_ = kBack1;
        back2_ = kBack2;
        pushed1_ = kPushed1;
        pushed2_ = kPushed2;
        backGradient_ = Horizontal;
        caption_ = L"Caption";
        // Keeps the font's other fields and takes only the name from the host's ambient font.
        rt::control::FontDesc f = font_.desc();
        f.name = this->ambient().Font().name;
        font_.SetDesc(f);
        fore_ = kFore;
        this->surface().SetForeColour(fore_);
        textPosition_ = vbCenter;
        enabled_ = true;
        border_ = kFore;
        breakCorner_ = true;
        this->InitPicture();
        drawFocus_ = drawHover_ = true;
        disabledBack_ = kDisabled;
        if constexpr (Toggle) pressed_ = false;
        this->unRefresh_ = false;
        this->isLoading_ = false;
        if constexpr (Toggle) this->PaintGate();
        // Subclassing starts after every field is set.
        this->StartSubclass();   // a new instance in a running host takes input too
    }
    // Mirrors InitProperties, reading each property under its stored name with the same default.
    void ReadProperties(rt::control::PropertyReader& in) override {
        this->isLoading_ = true;
        back1_ = in.ReadColour(L"BackColor1", kBack1);
        back2_ = in.ReadColour(L"BackColor2", kBack2);
        pushed1_ = in.ReadColour(L"BackColorPushed1", kPushed1);
        pushed2_ = in.ReadColour(L"BackColorPushed2", kPushed2);
        backGradient_ = static_cast<GradientConstants>(in.ReadLong(L"BackGradient", Horizontal));
        caption_ = in.ReadString(L"Caption", L"Caption");
        font_.SetDesc(in.ReadFont(L"Font", this->ambient().Font()));
        fore_ = in.ReadColour(L"ForeColor", kFore);
        this->surface().SetForeColour(fore_);
        textPosition_ = static_cast<TextAlign>(in.ReadLong(L"TextPosition", vbCenter));
        enabled_ = in.ReadBool(L"Enabled", true);
        border_ = in.ReadColour(L"BorderColor", kFore);
        breakCorner_ = in.ReadBool(L"BreakCorner", true);
        // SetBytes rebuilds the picture's grey copy before the picture placement is read.
        picture_.SetBytes(in.ReadPicture(L"Picture"));
        this->ReadPicturePlacement(in);
        drawFocus_ = in.ReadBool(L"DrawFocus", true);
        drawHover_ = in.ReadBool(L"DrawMouseInRect", true);
        disabledBack_ = in.ReadColour(L"DisabledBackColor", kDisabled);
        if constexpr (Toggle) pressed_ = in.ReadBool(L"Value", false);
        this->unRefresh_ = in.ReadBool(L"UnRefreshControl", false);
        this->isLoading_ = false;
        // Paints once loading ends; Paint skips it when UnRefreshControl was read as true.
        Paint(true);
        this->StartSubclass();
    }
    // UnRefreshControl is written first for the command button and last for the toggle button;
    // Value is written only by the toggle button.
    void WriteProperties(rt::control::PropertyWriter& out) override {
        if constexpr (!Toggle) out.WriteBool(L"UnRefreshControl", this->unRefresh_, false);
        out.WriteColour(L"BackColor1", back1_, kBack1);
        out.WriteColour(L"BackColor2", back2_, kBack2);
        out.WriteColour(L"BackColorPushed1", pushed1_, kPushed1);
        out.WriteColour(L"BackColorPushed2", pushed2_, kPushed2);
        out.WriteLong(L"BackGradient", backGradient_, Horizontal);
        out.WriteString(L"Caption", caption_, L"Caption");
        out.WriteFont(L"Font", font_.desc(), this->ambient().Font());
        out.WriteColour(L"ForeColor", fore_, kFore);
        out.WriteLong(L"TextPosition", textPosition_, vbCenter);
        out.WriteBool(L"Enabled", enabled_, true);
        out.WriteColour(L"BorderColor", border_, kFore);
        out.WriteBool(L"BreakCorner", breakCorner_, true);
        out.WritePicture(L"Picture", picture_.bytes());
        this->WritePicturePlacement(out);
        out.WriteBool(L"DrawFocus", drawFocus_, true);
        out.WriteBool(L"DrawMouseInRect", drawHover_, true);
        if constexpr (Toggle) out.WriteBool(L"Value", pressed_, false);
        out.WriteColour(L"DisabledBackColor", disabledBack_, kDisabled);
        if constexpr (Toggle) out.WriteBool(L"UnRefreshControl", this->unRefresh_, false);
    }

    // ---- drawing ------------------------------------------------------
    void Draw() override { PaintFace(true); }
    void Paint(bool showFocusRects) {
        if (!this->unRefresh_) PaintFace(showFocusRects);
    }
    void PaintFace(bool showFocusRects) {
        rt::control::Surface& s = this->surface();
        s.Cls();
        s.SetPicture(nullptr);
        s.SetMaskPicture(nullptr);
        // The translated colours replace the stored fields, so later reads and writes see the
        // translated values.
        border_ = Translated(border_);
        fore_ = Translated(fore_);
        back1_ = Translated(back1_);
        back2_ = Translated(back2_);
        // The focus frame would be painted over at once; a disabled button
        // holding the focus passes it on once this paint is over.
        if (hasFocus_ && showFocusRects && !enabled_ && this->hWnd())
            PostMessageW(this->hWnd(), kPassFocus, 0, 0);
        // w and h are the rounded scale sizes; the painters read them as twips.
        const double sw = s.ScaleWidth(), sh = s.ScaleHeight();
        const int w = RoundToInt(sw), h = RoundToInt(sh);
        if (enabled_) {
            // The pushed colours are translated only when a pushed face uses them.
            if (pressed_) {
                pushed1_ = Translated(pushed1_);
                pushed2_ = Translated(pushed2_);
            }
            const rt::control::OleColour c1 = pressed_ ? pushed1_ : back1_, c2 = pressed_ ? pushed2_ : back2_;
            // A flat face uses back2_ when pushed and back1_ otherwise; the pushed colours only
            // feed the ramps.
            if (backGradient_ == None)
                s.FilledBox(15, 0, sw - 30, sh - 30, pressed_ ? back2_ : back1_);
            else if (backGradient_ == Horizontal)
                PaintGradientHorizontal(s, GetRGB(static_cast<std::int32_t>(c1)),
                                        GetRGB(static_cast<std::int32_t>(c2)), w, h, 0);
            else
                PaintGradientVertical(s, GetRGB(static_cast<std::int32_t>(c1)),
                                      GetRGB(static_cast<std::int32_t>(c2)), w, h, 0);
        } else {
            // A disabled face draws no ramp; only the back colour is set.
            s.SetBackColour(disabledBack_);
        }
        const double tx = s.scale().twipsPerPixelX, ty = s.scale().twipsPerPixelY;
        // The picture is shown only when DisplayPicture is on and the stored picture has a
        // non-zero handle.
        const bool shown = displayPicture_ && picture_.hasPicture();
        // The grey image is used only when the button is disabled and grayWhenDisabled_ is set.
        const bool grayImage = !enabled_ && grayWhenDisabled_;
        const ButtonLayout layout =
            LayoutButton(this->WidthTwips(), this->HeightTwips(), tx, ty, this->GetLineHeight(), shown, grayImage,
                         picture_.WidthTwips(), picture_.HeightTwips(), s.TextWidth(caption_), pictureAlignment_,
                         offsetX_, offsetY_);
        // A disabled caption always uses this fixed grey instead of fore_.
        const rt::control::OleColour text = enabled_ ? fore_ : 0x979797;
        s.SetForeColour(text);
        RECT r{layout.text.left, layout.text.top, layout.text.right, layout.text.bottom};
        // vbCenter maps to DT_CENTER and vbRightJustify to DT_RIGHT; any other value draws
        // left-justified.
        const UINT format = textPosition_ == vbCenter ? DT_CENTER : textPosition_ == vbRightJustify ? DT_RIGHT : DT_LEFT;
        // Transparent mode lets the ramp show through the caption; the mode and text colour are
        // restored right after drawing.
        const int oldMode = SetBkMode(s.hDC(), TRANSPARENT);
        const COLORREF oldColour = SetTextColor(s.hDC(), rt::control::ResolveColour(text));
        s.DrawShownText(caption_, r, format);
        SetTextColor(s.hDC(), oldColour);
        SetBkMode(s.hDC(), oldMode);
        // The picture's place is set again from the layout on every paint.
        if (shown)
            picture_.Show(grayImage ? PictureHolder::Shown::Gray : PictureHolder::Shown::Colour, layout.pictureLeft,
                          layout.pictureTop);
        else
            picture_.Hide();
        picture_.Draw(s);
        // The border; with round corners its outline is the window's shape.
        // Square corners give the window its whole rectangle back.
        const int pw = PixelsOfTwips(sw, tx), ph = PixelsOfTwips(sh, ty);
        rt::control::Brush brush(CreateSolidBrush(rt::control::ResolveColour(border_)));
        HRGN outline = breakCorner_ ? CreateRoundRectRgn(0, 0, pw, ph, 7, 7) : CreateRectRgn(0, 0, pw, ph);
        if (outline && brush) FrameRgn(s.hDC(), outline, brush.get(), 1, 1);
        // The round outline goes to SetShape instead of being deleted here; the square one is
        // deleted, and the shape is cleared.
        if (breakCorner_ && outline) {
            s.SetShape(outline);
        } else {
            if (outline) DeleteObject(outline);
            s.SetShape(nullptr);
        }
        // The window is updated only here, once the face, caption, picture and border are all
        // drawn.
        this->Present();
    }
    void DrawHoverFrame() {
        if (!drawHover_ || !enabled_) return;
        DrawFrame(ButtonFrame::Hover);
    }
    void DrawFocusFrame() {
        // No focus frame while the mouse hovers, so the hover frame takes precedence.
        if (!drawFocus_ || this->mouse_.hovering() || !hasFocus_ || !enabled_) return;
        DrawFrame(ButtonFrame::Focus);
    }
    void DrawFrame(ButtonFrame which) {
        rt::control::Surface& s = this->surface();
        DrawButtonFrame(s, which, RoundToInt(s.ScaleWidth()), RoundToInt(s.ScaleHeight()));
        // The frame is drawn over the finished face and shown through Control::Refresh, not
        // Present.
        rt::control::Control::Refresh();
    }

    // ---- input --------------------------------------------------------
    static constexpr UINT kPassFocus = WM_APP + 0x2A;

    // A disabled button ignores the press. The face is repainted before Click is raised, so the
    // handler sees it pushed.
    void Press() {
        if (!enabled_) return;
        if constexpr (Toggle) pressed_ = !pressed_;
        else pressed_ = true;
        Paint(true);
        this->Raise(kClick);
    }
    void LeftPressAction() override { Press(); }
    // The command button is released. Paint(false) posts no kPassFocus, and the focus frame is
    // drawn again over the fresh face.
    void LeaveRepaint() override {
        if constexpr (!Toggle) pressed_ = false;
        this->isPainted_ = false;
        Paint(false);
        DrawFocusFrame();
    }
    using FaceBase<Itf, Iid>::WindowProc;   // the published member, callable by name too
    // kPassFocus returns at once; every other message also reaches the Scaffold base after the
    // cases here.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        const HWND self = this->hWnd();
        switch (msg) {
        case WM_GETDLGCODE: {
            // Arrows move the focus our way; Enter clicks the button.
            const auto* key = reinterpret_cast<const MSG*>(lParam);
            // Asking for the Enter key-down keeps it at the button instead of going to the
            // dialog's default button.
            return DLGC_WANTARROWS | (key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN ? DLGC_WANTMESSAGE : 0);
        }
        case kPassFocus:
            // Checked again on delivery, because the focus or Enabled may have changed since the
            // post.
            if (!enabled_ && self && GetFocus() == self) this->MoveFocus(true);
            return 0;
        case WM_LBUTTONUP:
            // Only the command button is released on mouse-up; the toggle button keeps its Value.
            if (this->mouse_.active()) {
                if constexpr (!Toggle) {
                    pressed_ = false;
                    Paint(true);
                }
                DrawHoverFrame();
            }
            break;
        case WM_MOUSEHOVER:
            if (this->mouse_.active() && !this->mouse_.hovering()) DrawHoverFrame();
            break;
        default:
            break;
        }
        // The mouse state is read before the base handles the message, so leaving after a press is
        // still recognised.
        const bool wasActive = this->mouse_.active();
        const LRESULT r = Scaffold<Itf, Iid>::WindowProc(msg, wParam, lParam);
        if (msg == WM_MOUSELEAVE && wasActive) {
            if constexpr (!Toggle) pressed_ = false;
            this->isPainted_ = false;
        }
        return r;
    }
    // A disabled button passes the focus on and never sets hasFocus_.
    void OnGotFocus() override {
        if (!enabled_) {
            this->MoveFocus(true);
            return;
        }
        hasFocus_ = true;
        DrawFocusFrame();
    }
    void OnLostFocus() override {
        hasFocus_ = false;
        // hasFocus_ is cleared first, so DrawFocusFrame draws nothing from now on.
        this->Repaint();
    }
    // A disabled button neither acts nor raises KeyDown. Space pushes and clicks only on its first
    // key-down; repeats while the key is held find pressed_ set. Enter clicks without pushing the
    // face. KeyDown is raised after the action for every key.
    void OnKeyDown(std::int16_t& code, int shift) override {
        if (!enabled_) return;
        switch (code) {
        case VK_LEFT:
        case VK_UP: this->MoveFocus(false); break;
        case VK_RIGHT:
        case VK_DOWN: this->MoveFocus(true); break;
        case VK_SPACE:
            if (!pressed_) {
                pressed_ = true;
                Paint(true);
                this->Raise(kClick);
            }
            break;
        case VK_RETURN: this->Raise(kClick); break;
        default: break;
        }
        RaiseKey(*this, this->events_.keyDown, code, shift);
    }
    // KeyUp is raised before Space releases the face, and it is raised even while the button is
    // disabled.
    void OnKeyUp(std::int16_t& code, int shift) override {
        RaiseKey(*this, this->events_.keyUp, code, shift);
        if (code == VK_SPACE) {
            pressed_ = false;
            Paint(true);
            DrawHoverFrame();
        }
    }

    rt::control::OleColour pushed1_ = 0, pushed2_ = 0, disabledBack_ = 0;
    // hasFocus_ is set only by OnGotFocus on an enabled button and cleared by OnLostFocus.
    bool drawFocus_ = false, drawHover_ = false, hasFocus_ = false;
    bool pressed_ = false;   // the face is pushed (the toggle button's Value)
};

}  // namespace tessavo
