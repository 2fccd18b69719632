// The RadeVuvadi button: a push, toggle or option button drawn as a glossy
// capsule (capsule.h) with a caption, a picture and a drop-down glyph.
#include "sorvane/controls/radevuvadi/radevuvadi.h"

#include <commctrl.h>
#include <olectl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/com/events.h"
#include "sorvane/controls/button_common.h"
#include "sorvane/controls/button_tip.h"
#include "sorvane/controls/drop_down_menu.h"
#include "runtime/control/control.h"
#include "runtime/control/members.h"
#include "runtime/control/gdi.h"
#include "runtime/control/ole_font.h"
#include "runtime/control/subclass.h"
#include "sorvane/controls/radevuvadi/capsule.h"
#include "sorvane/controls/radevuvadi/look.h"

#include "RadeVuvadi_guards.h"

#include "RadeVuvadi_h.h"

namespace sorvane::radevuvadi {

// Status flags reported to the container: the client site is set before loading, and the control
// activates in place when visible.
const CLSID kClsid = CLSID_RadeVuvadi;
const DWORD kMiscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
                          OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;

namespace {

using rt::control::MouseArgs;
using rt::control::OleColour;
using enum controls::ButtonEvent;
using controls::ApplyMouseIcon;
using controls::DispatchPendingMessages;
using controls::IconCursorOf;
using controls::MenuPlace;
using controls::MenuState;
using controls::PlaceMenu;
using controls::RaiseMouseEvent;
using controls::SendTabKeys;
using controls::PutPicture;

constexpr OleColour kButtonText = 0x80000012;   // COLOR_BTNTEXT
constexpr OleColour kSilver = 0x00C0C0C0;
// The mask colour of a new instance, and the default passed to both ReadColour and WriteColour for
// MaskColor.
constexpr OleColour kDefaultMask = 0x00E0E0E0;
constexpr wchar_t kDefaultCaption[] = L"zelbutton";
// Resize enlarges the control to at least these sizes, each dimension on its own.
constexpr int kMinWidthTwips = 615, kMinHeightTwips = 345;
// The window class name handed to ShadowTooltipClass for this control's tooltip.
constexpr wchar_t kTipClass[] = L"SorvaneRadeVuvadiTip";

// An OLE colour as RGB; -1 when it names no colour.
Rgb Translate(OleColour c) {
    // The palette argument is null, so a system colour index maps through the current system
    // colours.
    COLORREF rgb = 0;
    return SUCCEEDED(OleTranslateColor(c, nullptr, &rgb)) ? rgb : 0xFFFFFFFFu;
}

using rt::control::FromBstr;
HRESULT ToBstr(const std::wstring& s, BSTR* out) { return rt::control::OutString(out, s); }
VARIANT_BOOL Vb(bool b) { return rt::control::Bool(b); }

// A late-bound property get or method call by name.
std::optional<rt::com::Variant> LateBound(IDispatch* d, const wchar_t* name, WORD flags,
                                          std::vector<rt::com::Variant> args = {}) {
    // IDispatch::Invoke takes its arguments last-first, so args is copied in reverse. The raw
    // VARIANTs are bitwise copies whose contents are still owned by args, which lives until Invoke
    // returns. A null object, an unknown name or a failed call each give nullopt.
    if (!d) return std::nullopt;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    if (FAILED(d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id))) return std::nullopt;
    std::vector<VARIANT> raw;
    for (auto it = args.rbegin(); it != args.rend(); ++it) raw.push_back(*it->get());
    DISPPARAMS p{raw.data(), nullptr, static_cast<UINT>(raw.size()), 0};
    rt::com::Variant result;
    if (FAILED(d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &p, result.get(), nullptr, nullptr)))
        return std::nullopt;
    return result;
}

// The pixels of the surface's persistent image.
PixelView ImagePixels(rt::control::Surface& s) {
    DIBSECTION ds{};
    // An empty view (bits null) comes back when the surface has no image, the image is not a DIB
    // section, or its bits are not mapped; RedrawButton stops on that. GdiFlush makes pending GDI
    // drawing land in the bits before they are touched directly.
    if (!s.image() || GetObjectW(s.image(), sizeof ds, &ds) != sizeof ds || !ds.dsBm.bmBits) return {};
    GdiFlush();
    return {static_cast<std::uint32_t*>(ds.dsBm.bmBits), s.imageWidth(), s.imageHeight(), s.imageStride()};
}

// A picture object's pixels, 32 bits a pixel, rows top-down.
struct PicturePixels {
    std::vector<std::uint32_t> bits;
    int width = 0, height = 0;
    bool alpha = false;    // a 32-bit bitmap: blended by its own alpha
    // Icons are masked by silver in DrawPicture, whatever UseMaskColor says.
    bool icon = false;
    ConstPixelView view() const { return {bits.data(), width, height}; }
};

// Bitmaps are read at their own size through GetDIBits, and w and h are then replaced by the
// bitmap's size. Icons and metafiles are drawn at w x h into a 32-bit DIB first filled with the
// background colour, so their transparent parts come out in that colour. A failed read leaves bits
// empty, which DrawPicture treats as nothing to draw.
PicturePixels ReadPicture(IPicture* pic, int w, int h, Rgb background) {
    PicturePixels out;
    SHORT type = PICTYPE_NONE;
    OLE_HANDLE handle = 0;
    if (!pic || w <= 0 || h <= 0 || FAILED(pic->get_Type(&type)) || FAILED(pic->get_Handle(&handle))) return out;
    out.width = w;
    out.height = h;
    out.bits.assign(static_cast<size_t>(w) * h, ToDib(background));
    BITMAPINFO bi{};
    // A negative height asks for rows top-down, the order PixelView expects.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    rt::control::MemoryDC dc;
    if (type == PICTYPE_BITMAP) {
        HBITMAP bmp = reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle));
        BITMAP info{};
        if (GetObjectW(bmp, sizeof info, &info) != sizeof info) return {};
        // A 32-bit source is first taken as carrying alpha; the check below can withdraw that.
        out.alpha = info.bmBitsPixel == 32;
        out.width = w = info.bmWidth;
        out.height = h = std::abs(info.bmHeight);
        out.bits.assign(static_cast<size_t>(w) * h, 0);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        if (!GetDIBits(dc.get(), bmp, 0, h, out.bits.data(), &bi, DIB_RGB_COLORS)) out.bits.clear();
        // A 32-bit bitmap without any alpha (a screen-compatible bitmap) is opaque.
        if (out.alpha && std::all_of(out.bits.begin(), out.bits.end(), [](std::uint32_t p) { return p >> 24 == 0; }))
            out.alpha = false;
        return out;
    }
    // Icons and metafiles: drawn over the background into a bitmap of their own.
    void* bits = nullptr;
    rt::control::Bitmap dib(CreateDIBSection(dc.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib) {
        out.bits.clear();
        return out;
    }
    rt::control::SelectScope sel(dc.get(), dib.get());
    // The DIB starts as the background, so whatever the icon or metafile leaves undrawn shows the
    // background colour.
    std::copy(out.bits.begin(), out.bits.end(), static_cast<std::uint32_t*>(bits));
    if (type == PICTYPE_ICON) {
        out.icon = true;
        DrawIconEx(dc.get(), 0, 0, reinterpret_cast<HICON>(static_cast<UINT_PTR>(handle)), w, h, 0, nullptr,
                   DI_NORMAL);
    } else {
        OLE_XSIZE_HIMETRIC hw = 0;
        OLE_YSIZE_HIMETRIC hh = 0;
        pic->get_Width(&hw);
        pic->get_Height(&hh);
        // The source rectangle starts at hh with height -hh, turning HIMETRIC's upward y into the
        // DIB's downward rows.
        pic->Render(dc.get(), 0, 0, w, h, 0, hh, hw, -hh, nullptr);
    }
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    // The top byte is cleared; these pixels carry no alpha and are blended without it.
    for (size_t i = 0; i < out.bits.size(); ++i) out.bits[i] = p[i] & 0xFFFFFF;
    return out;
}

// The live instances of this thread (an option group lives on one thread).
class RadeVuvadi;
// Each thread keeps its own list. Constructors add to it and destructors remove from it, so
// ResetOptionGroup only sees buttons of the calling thread.
std::vector<RadeVuvadi*>& Instances() {
    thread_local std::vector<RadeVuvadi*> all;
    return all;
}

// The COM property accessors store into fields and mostly call Repaint. The input handlers move
// face_ between Normal, Hot and Pressed and raise the events, and RedrawButton paints the capsule,
// separator, picture, caption and glyph into the surface's image, in that order. Run-time
// behaviour (the parent's activation subclass, the hand cursor) starts only through StartRunning.
class RadeVuvadi : public rt::control::ControlOf<_RadeVuvadi, &IID__RadeVuvadi> {
public:

    // font_ calls FontChanged whenever the shared font changes; it starts as Tahoma 8.25.
    RadeVuvadi() : ControlOf(kClass), font_([this] { FontChanged(); }, TahomaFont()) {
        Instances().push_back(this);
    }
    ~RadeVuvadi() override { std::erase(Instances(), this); }

    // ---- methods ----------------------------------------------------------------
    STDMETHODIMP SetPopupMenu(IDispatch* menu, long* align, VARIANT flags, VARIANT defaultItem) override {
        // A null menu or null align returns S_OK and changes nothing. Missing optional arguments
        // become empty: the flags then default to 0, and an empty default item is left out of the
        // PopupMenu call in OpenAttachedMenu.
        if (!menu || !align) return S_OK;
        return rt::com::Guard([&] {
            menu_ = rt::com::Ptr<IDispatch>(menu);
            menuAlign_ = *align;
            menuFlags_ = Optional(flags).ToLong(0);
            menuDefault_ = Optional(defaultItem);
            menuState_.attached = true;
            return S_OK;
        });
    }
    // Clearing the attachment makes the left button raise MouseDown and MouseUp again instead of
    // opening a menu. Terminate calls this too.
    STDMETHODIMP UnsetPopupMenu() override {
        menu_ = {};
        menuDefault_ = rt::com::Variant();
        menuState_.attached = menuState_.justClosed = false;
        return S_OK;
    }
    STDMETHODIMP About() override {
        MessageBoxW(hWnd(), L"RadeVuvadi\nSorvane's glossy capsule button.", L"About", MB_OK | MB_ICONINFORMATION);
        return S_OK;
    }

    // ---- properties -------------------------------------------------------------
    STDMETHODIMP get_Caption(BSTR* v) override { return ToBstr(caption_, v); }
    // The access key follows the caption; AccessKeyOf gives empty when no key is marked.
    STDMETHODIMP put_Caption(BSTR v) override {
        return rt::com::Guard([&] {
            caption_ = FromBstr(v);
            SetAccessKeys(AccessKeyOf(caption_));
            Repaint();
            PropertyChanged(L"Caption");
            return S_OK;
        });
    }
    STDMETHODIMP get_CaptionAlign(long* v) override { return Out(v, captionAlign_); }
    STDMETHODIMP put_CaptionAlign(long v) override { return Store(captionAlign_, v, L"CaptionAlign"); }
    STDMETHODIMP get_DisabledPictureMode(long* v) override { return Out(v, disabledPictureMode_); }
    STDMETHODIMP put_DisabledPictureMode(long v) override {
        return Store(disabledPictureMode_, v, L"DisabledPictureMode");
    }
    STDMETHODIMP get_DropDownSymbol(long* v) override { return Out(v, dropDownSymbol_); }
    STDMETHODIMP put_DropDownSymbol(long v) override { return Store(dropDownSymbol_, v, L"DropDownSymbol"); }
    STDMETHODIMP get_DropDownSeparator(VARIANT_BOOL* v) override { return Out(v, Vb(dropDownSeparator_)); }
    STDMETHODIMP put_DropDownSeparator(VARIANT_BOOL v) override {
        return Store(dropDownSeparator_, v != 0, L"DropDownSeparator");
    }
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override { return Out(v, Vb(enabled_)); }
    STDMETHODIMP put_Enabled(VARIANT_BOOL v) override {
        // The window is enabled or disabled at once. While disabled, the caption paints in the
        // system grey and the picture follows LookFor's disabled rules.
        enabled_ = v != 0;
        if (hWnd()) EnableWindow(hWnd(), enabled_);
        Repaint();
        PropertyChanged(L"Enabled");
        return S_OK;
    }
    STDMETHODIMP get_Font(Font** v) override { return font_.Get(v); }
    STDMETHODIMP putref_Font(Font* v) override {
        // Any failure from the shared font is reported as an invalid property value.
        const HRESULT hr = font_.Set(v);
        return FAILED(hr) ? rt::com::Error(hr, L"Invalid property value", IID__RadeVuvadi) : S_OK;
    }
    STDMETHODIMP get_ForeColor(OLE_COLOR* v) override { return Out(v, foreColor_); }
    STDMETHODIMP put_ForeColor(OLE_COLOR v) override { return SetForeColour(foreColor_, v, L"ForeColor"); }
    STDMETHODIMP get_ForeColorHover(OLE_COLOR* v) override { return Out(v, foreColorHover_); }
    STDMETHODIMP put_ForeColorHover(OLE_COLOR v) override {
        return SetForeColour(foreColorHover_, v, L"ForeColorHover");
    }
    STDMETHODIMP get_HandPointer(VARIANT_BOOL* v) override { return Out(v, Vb(handPointer_)); }
    STDMETHODIMP put_HandPointer(VARIANT_BOOL v) override {
        // Turning it on resets MousePointer to 0 and, at run time, loads the system hand cursor
        // once. Turning it off keeps the loaded cursor, and UseHandCursor then stops using it.
        handPointer_ = v != 0;
        if (handPointer_) {
            input().SetMousePointer(0);
            if (running_ && !handCursor_) handCursor_ = LoadCursorW(nullptr, IDC_HAND);
        }
        PropertyChanged(L"HandPointer");
        return S_OK;
    }
    STDMETHODIMP get_hWnd(long* v) override {
        return Out(v, static_cast<long>(reinterpret_cast<LONG_PTR>(hWnd())));
    }
    STDMETHODIMP get_MaskColor(OLE_COLOR* v) override { return Out(v, maskColor_); }
    STDMETHODIMP put_MaskColor(OLE_COLOR v) override { return Store(maskColor_, v, L"MaskColor"); }
    STDMETHODIMP get_Mode(long* v) override { return Out(v, mode_); }
    STDMETHODIMP put_Mode(long v) override {
        // Mode 0 makes a push button, so the face returns to Normal; Value is reported changed
        // along with Mode.
        mode_ = v;
        if (v == 0) face_ = Face::Normal;
        Repaint();
        PropertyChanged(L"Value");
        PropertyChanged(L"Mode");
        return S_OK;
    }
    STDMETHODIMP get_MouseIcon(Picture** v) override { return GetPicture(mouseIcon_, v); }
    STDMETHODIMP putref_MouseIcon(Picture* v) override {
        if (const HRESULT hr = PutPicture(mouseIcon_, v, IID__RadeVuvadi); FAILED(hr)) return hr;
        // The callback passed here turns HandPointer off and reports that change.
        ApplyMouseIcon(input(), mouseIcon_.get(), [this] {
            handPointer_ = false;
            PropertyChanged(L"HandPointer");
        });
        PropertyChanged(L"MouseIcon");
        return S_OK;
    }
    STDMETHODIMP get_MousePointer(short* v) override { return Out(v, static_cast<short>(input().mousePointer())); }
    STDMETHODIMP put_MousePointer(short v) override {
        if (!input().SetMousePointer(v))
            return rt::com::Error(CTL_E_INVALIDPROPERTYVALUE, L"Invalid property value", IID__RadeVuvadi);
        PropertyChanged(L"MousePointer");
        return S_OK;
    }
    STDMETHODIMP get_PictureNormal(Picture** v) override { return GetPicture(pictureNormal_, v); }
    STDMETHODIMP putref_PictureNormal(Picture* v) override {
        if (const HRESULT hr = PutPicture(pictureNormal_, v, IID__RadeVuvadi); FAILED(hr)) return hr;
        // Clearing the normal picture also resets the hot and down pictures, and Resize repaints.
        // A set picture only repaints.
        if (!pictureNormal_.get()) {
            Resize();
            pictureHot_.Reset();
            pictureDown_.Reset();
            PropertyChanged(L"PictureHot");
            PropertyChanged(L"PictureDown");
        } else {
            Repaint();
            PropertyChanged(L"PictureNormal");
        }
        return S_OK;
    }
    STDMETHODIMP get_PictureHot(Picture** v) override { return GetPicture(pictureHot_, v); }
    STDMETHODIMP putref_PictureHot(Picture* v) override { return SetStatePicture(pictureHot_, v, L"PictureHot"); }
    STDMETHODIMP get_PictureDown(Picture** v) override { return GetPicture(pictureDown_, v); }
    STDMETHODIMP putref_PictureDown(Picture* v) override {
        return SetStatePicture(pictureDown_, v, L"PictureDown");
    }
    STDMETHODIMP get_PictureShadow(VARIANT_BOOL* v) override { return Out(v, Vb(pictureShadow_)); }
    STDMETHODIMP put_PictureShadow(VARIANT_BOOL v) override {
        return Store(pictureShadow_, v != 0, L"PictureShadow");
    }
    STDMETHODIMP get_PictureAlign(long* v) override { return Out(v, pictureAlign_); }
    // A repaint happens only when there is a normal picture to move.
    STDMETHODIMP put_PictureAlign(long v) override {
        pictureAlign_ = v;
        if (pictureNormal_.get()) Repaint();
        PropertyChanged(L"PictureAlign");
        return S_OK;
    }
    STDMETHODIMP get_PictureEffectOnOver(long* v) override { return Out(v, effectOver_); }
    STDMETHODIMP put_PictureEffectOnOver(long v) override { return Store(effectOver_, v, L"PictureEffectOnOver"); }
    STDMETHODIMP get_PictureEffectOnDown(long* v) override { return Out(v, effectDown_); }
    STDMETHODIMP put_PictureEffectOnDown(long v) override { return Store(effectDown_, v, L"PictureEffectOnDown"); }
    STDMETHODIMP get_PicturePushOnHover(VARIANT_BOOL* v) override { return Out(v, Vb(pushOnHover_)); }
    STDMETHODIMP put_PicturePushOnHover(VARIANT_BOOL v) override {
        return Store(pushOnHover_, v != 0, L"PicturePushOnHover");
    }
    STDMETHODIMP get_PictureOpacity(unsigned char* v) override { return Out(v, opacity_); }
    STDMETHODIMP put_PictureOpacity(unsigned char v) override { return Store(opacity_, v, L"PictureOpacity"); }
    STDMETHODIMP get_PictureOpacityOnOver(unsigned char* v) override { return Out(v, opacityOver_); }
    STDMETHODIMP put_PictureOpacityOnOver(unsigned char v) override {
        return Store(opacityOver_, v, L"PictureOpacityOnOver");
    }
    STDMETHODIMP get_RightToLeft(VARIANT_BOOL* v) override { return Out(v, Vb(rightToLeft_)); }
    STDMETHODIMP put_RightToLeft(VARIANT_BOOL v) override {
        // The tooltip's direction follows RightToLeft on each change.
        tooltipRightToLeft_ = v != 0;
        return Store(rightToLeft_, v != 0, L"RightToLeft");
    }
    STDMETHODIMP get_CaptionEffects(long* v) override { return Out(v, captionEffects_); }
    STDMETHODIMP put_CaptionEffects(long v) override { return Store(captionEffects_, v, L"CaptionEffects"); }
    STDMETHODIMP get_ShowFocusRect(VARIANT_BOOL* v) override { return Out(v, Vb(showFocusRect_)); }
    STDMETHODIMP put_ShowFocusRect(VARIANT_BOOL v) override {
        showFocusRect_ = v != 0;
        PropertyChanged(L"ShowFocusRect");
        return S_OK;
    }
    STDMETHODIMP get_UseMaskColor(VARIANT_BOOL* v) override { return Out(v, Vb(useMaskColor_)); }
    STDMETHODIMP put_UseMaskColor(VARIANT_BOOL v) override {
        useMaskColor_ = v != 0;
        if (pictureNormal_.get()) Repaint();
        PropertyChanged(L"UseMaskColor");
        return S_OK;
    }
    STDMETHODIMP get_Value(VARIANT_BOOL* v) override { return Out(v, Vb(value_)); }
    STDMETHODIMP put_Value(VARIANT_BOOL v) override {
        // In mode 0 the value is not stored and no change is reported; only the face is reset. In
        // modes 1 and 2 a false value also returns the face to Normal. ResetOptionGroup clears the
        // other option buttons through this method.
        if (mode_ == 0) {
            face_ = Face::Normal;
            Repaint();
            return S_OK;
        }
        value_ = v != 0;
        if (!value_) face_ = Face::Normal;
        Repaint();
        PropertyChanged(L"Value");
        return S_OK;
    }
    STDMETHODIMP get_ToolTip(BSTR* v) override { return ToBstr(tip_.text, v); }
    STDMETHODIMP put_ToolTip(BSTR v) override {
        // FromBstr runs inside Guard, as in put_Caption, so its failure becomes an HRESULT.
        return rt::com::Guard([&] { return Store(tip_.text, FromBstr(v), L"ToolTip"); });
    }
    STDMETHODIMP get_TooltipTitle(BSTR* v) override { return ToBstr(tip_.title, v); }
    STDMETHODIMP put_TooltipTitle(BSTR v) override {
        return rt::com::Guard([&] {
            tip_.title = FromBstr(v);
            PropertyChanged(L"TooltipTitle");
            return S_OK;
        });
    }
    STDMETHODIMP get_TooltipBackColor(OLE_COLOR* v) override { return Out(v, tip_.back); }
    STDMETHODIMP put_TooltipBackColor(OLE_COLOR v) override {
        return Store(tip_.back, v, L"TooltipBackcolor");
    }
    STDMETHODIMP put_ToolTipIcon(long v) override {
        tip_.icon = v;
        PropertyChanged(L"TooltipIcon");
        return S_OK;
    }
    STDMETHODIMP get_ToolTipIcon(long* v) override { return Out(v, tip_.icon); }
    STDMETHODIMP get_ToolTipType(long* v) override { return Out(v, tip_.type); }
    STDMETHODIMP put_ToolTipType(long v) override {
        tip_.type = v;
        PropertyChanged(L"ToolTipType");
        return S_OK;
    }

protected:
    // ---- lifecycle ----------------------------------------------------------------
    void Initialize() override {
        // Arrow keys move the focus from KeyDown, as Tab and Shift+Tab do.
        SetKeyInterest(DLGC_WANTARROWS);
        surface().SetScaleMode(3);
        surface().SetFont(TahomaFont());
        // Builds the effect tables now, before any paint.
        Tables();
    }
    // Runs for a new instance in place of ReadProperties; the caption starts as the container's
    // display name, and its access key is taken from it.
    void InitProperties() override {
        enabled_ = true;
        caption_ = ambient().DisplayName();
        SetAccessKeys(AccessKeyOf(caption_));
        font_.SetDesc(TahomaFont());
        opacity_ = opacityOver_ = 255;
        pictureAlign_ = 1;
        useMaskColor_ = true;
        maskColor_ = kDefaultMask;
        captionAlign_ = 1;
        // A container that creates a new instance at run time (not a designer)
        // gets the run-time behaviour at once.
        if (ambient().UserMode()) StartRunning();
        // Paints once with the defaults, whether design or run time.
        Repaint();
    }
    // Each property is read with its own default. The mouse icon is applied to the input handler
    // as soon as it is read.
    void ReadProperties(rt::control::PropertyReader& in) override {
        font_.SetDesc(in.ReadFont(L"Font", ambient().Font()));
        enabled_ = in.ReadBool(L"Enabled", true);
        caption_ = in.ReadString(L"Caption", kDefaultCaption);
        value_ = in.ReadBool(L"Value", false);
        input().SetMousePointer(in.ReadInteger(L"MousePointer", 0));
        handPointer_ = in.ReadBool(L"HandPointer", false);
        mouseIcon_.Read(in, L"MouseIcon");
        input().SetMouseIcon(IconCursorOf(mouseIcon_.get()));
        pictureNormal_.Read(in, L"PictureNormal");
        pictureHot_.Read(in, L"PictureHot");
        pictureDown_.Read(in, L"PictureDown");
        effectOver_ = in.ReadLong(L"PictureEffectOnOver", 1);
        effectDown_ = in.ReadLong(L"PictureEffectOnDown", 2);
        pushOnHover_ = in.ReadBool(L"PicturePushOnHover", false);
        pictureShadow_ = in.ReadBool(L"PictureShadow", false);
        opacityOver_ = in.ReadByte(L"PictureOpacityOnOver", 255);
        opacity_ = in.ReadByte(L"PictureOpacity", 255);
        disabledPictureMode_ = in.ReadLong(L"DisabledPictureMode", 0);
        maskColor_ = in.ReadColour(L"MaskColor", kDefaultMask);
        useMaskColor_ = in.ReadBool(L"UseMaskColor", true);
        captionEffects_ = in.ReadLong(L"CaptionEffects", 0);
        mode_ = in.ReadLong(L"Mode", 0);
        pictureAlign_ = in.ReadLong(L"PictureAlign", 1);
        captionAlign_ = in.ReadLong(L"CaptionAlign", 1);
        foreColor_ = in.ReadColour(L"ForeColor", kButtonText);
        foreColorHover_ = in.ReadColour(L"ForeColorHover", kButtonText);
        // Only ForeColor becomes the surface's text colour here; the hover colour is chosen on
        // each paint.
        surface().SetForeColour(foreColor_);
        dropDownSeparator_ = in.ReadBool(L"DropDownSeparator", false);
        tip_.Read(in);
        rightToLeft_ = in.ReadBool(L"RightToLeft", false);
        tooltipRightToLeft_ = rightToLeft_;
        dropDownSymbol_ = in.ReadLong(L"DropDownSymbol", 0);

        // The window state, access keys and default-button ambient are only settled after every
        // property is read.
        if (hWnd()) EnableWindow(hWnd(), enabled_);
        SetAccessKeys(AccessKeyOf(caption_));
        showAsDefault_ = ambient().DisplayAsDefault();
        rt::com::Ptr<IDispatch> parent = ParentObject();
        // The parent's hWnd is read late-bound through the extender's Parent; when that fails,
        // parentHwnd_ stays null and WatchParent falls back to the root window.
        if (auto h = LateBound(parent.get(), L"hWnd", DISPATCH_PROPERTYGET))
            parentHwnd_ = reinterpret_cast<HWND>(static_cast<LONG_PTR>(h->ToLong()));
        Resize();
        // In design mode nothing of the run-time behaviour starts.
        if (!ambient().UserMode()) return;
        if (handPointer_) {
            handCursor_ = LoadCursorW(nullptr, IDC_HAND);
            // A hand pointer whose cursor cannot be loaded is turned off.
            handPointer_ = handCursor_ != nullptr;
        }
        StartRunning();
    }
    void WriteProperties(rt::control::PropertyWriter& out) override {
        out.WriteBool(L"ShowFocusRect", showFocusRect_, false);
        out.WriteBool(L"Enabled", enabled_, true);
        out.WriteFont(L"Font", font_.desc(), AsFontObject(ambient().Font()));
        out.WriteString(L"Caption", caption_, kDefaultCaption);
        out.WriteColour(L"ForeColor", foreColor_, kButtonText);
        out.WriteColour(L"ForeColorHover", foreColorHover_, kButtonText);
        out.WriteLong(L"Mode", mode_, 0);
        out.WriteBool(L"Value", value_, false);
        out.WriteInteger(L"MousePointer", static_cast<std::int16_t>(input().mousePointer()), 0);
        out.WriteBool(L"HandPointer", handPointer_, false);
        mouseIcon_.Write(out, L"MouseIcon");
        pictureNormal_.Write(out, L"PictureNormal");
        pictureHot_.Write(out, L"PictureHot");
        pictureDown_.Write(out, L"PictureDown");
        out.WriteLong(L"PictureAlign", pictureAlign_, 1);
        out.WriteBool(L"PictureShadow", pictureShadow_, false);
        out.WriteByte(L"PictureOpacity", opacity_, 255);
        out.WriteByte(L"PictureOpacityOnOver", opacityOver_, 255);
        out.WriteLong(L"DisabledPictureMode", disabledPictureMode_, 0);
        out.WriteBool(L"PicturePushOnHover", pushOnHover_, false);
        out.WriteLong(L"PictureEffectOnOver", effectOver_, 1);
        out.WriteLong(L"PictureEffectOnDown", effectDown_, 2);
        rt::com::Variant effects(static_cast<long>(captionEffects_));
        out.WriteVariant(L"CaptionEffects", *effects.get(), nullptr);   // always written
        out.WriteBool(L"UseMaskCOlor", useMaskColor_, true);
        out.WriteColour(L"MaskColor", maskColor_, kDefaultMask);
        out.WriteLong(L"CaptionAlign", captionAlign_, 1);
        tip_.Write(out);
        out.WriteBool(L"RightToLeft", rightToLeft_, false);
        out.WriteLong(L"DropDownSymbol", dropDownSymbol_, 0);
        out.WriteBool(L"DropDownSeparator", dropDownSeparator_, false);
    }
    void Resize() override {
        // Only a positive size below the minimum in either dimension is enlarged, and only the
        // short dimension grows: 500 x 400 twips becomes 615 x 400.
        if (HeightTwips() > 0 && WidthTwips() > 0 &&
            (HeightTwips() < kMinHeightTwips || WidthTwips() < kMinWidthTwips)) {
            SetSize(std::max(WidthTwips(), kMinWidthTwips), std::max(HeightTwips(), kMinHeightTwips));
        }
        // The -1 size makes SetRoundRegion rebuild the outline whatever the new size.
        regionSize_ = {-1, -1};
        SetRoundRegion();
        Repaint();
    }
    void Show() override {
        // The parent subclass is attached here too, for a run-time instance whose window did not
        // exist when StartRunning ran.
        if (hWnd()) EnableWindow(hWnd(), enabled_);
        if (running_) WatchParent();
        // The extender's ToolTipText is emptied while the control is shown and restored from the
        // stored tooltip text by Hide.
        extender().Put(L"ToolTipText", rt::com::Variant(L""));
    }
    void Hide() override { extender().Put(L"ToolTipText", rt::com::Variant(tip_.text)); }
    void Paint() override { RedrawButton(); }
    void AmbientChanged(const std::wstring& name) override {
        // DisplayAsDefault is read again on every ambient change, but only it and BackColor
        // repaint. RedrawButton paints with the ambient back colour and shows a default button as
        // Hot.
        showAsDefault_ = ambient().DisplayAsDefault();
        if (_wcsicmp(name.c_str(), L"DisplayAsDefault") == 0 || _wcsicmp(name.c_str(), L"BackColor") == 0) Repaint();
    }
    void Terminate() override {
        UnsetPopupMenu();
        parentSub_.Detach();
        // Terminate destroys whatever tooltip window ShowButtonTooltip left in tooltip_.
        if (tooltip_ && IsWindow(tooltip_)) DestroyWindow(tooltip_);
        tooltip_ = nullptr;
    }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // The base procedure handles every message first; a theme change then repaints at run
        // time.
        const LRESULT r = Control::WindowProc(msg, wParam, lParam);
        if (msg == WM_THEMECHANGED && running_ && hWnd()) Repaint();
        return r;
    }

    // ---- input ------------------------------------------------------------------------
    void OnMouseMove(const MouseArgs& a) override {
        // The hand cursor is set on every move. MouseEnter is raised on every move inside, not
        // only on entry, and a handler that destroys the window ends the method. While Space holds
        // the button, the face is left alone.
        UseHandCursor();
        const bool inside = UnderPointer({static_cast<LONG>(std::lround(a.x)), static_cast<LONG>(std::lround(a.y))});
        mouseInside_ = inside;
        if (inside && !RaiseEvent(kMouseEnter)) return;
        if (spacePressed_) return;
        if (inside && mousePressed_) {
            SetFace(Face::Pressed);
        } else if (inside) {
            // The Normal-to-Hot change happens once per entry, and only then is the tooltip shown.
            if (face_ != Face::Hot) {
                face_ = Face::Hot;
                Repaint();
                ShowButtonTooltip();
            }
        } else {
            SetFace(Face::Normal);
        }
        MouseEvent(kMouseMove, a);
    }
    void OnMouseDown(const MouseArgs& a) override {
        // lastDown_ keeps the press for OnDblClick to replay.
        lastDown_ = a;
        UseHandCursor();
        // Buttons other than the left one pass only while menuState_.justClosed is set.
        if (a.button != 1 && !menuState_.justClosed) return;
        focused_ = mousePressed_ = true;
        if (!spacePressed_) SetFace(Face::Pressed);
        // With an attached menu, MouseDown is not raised; the menu opens unless it has just
        // closed.
        if (!menuState_.attached) MouseEvent(kMouseDown, a);
        else if (!menuState_.justClosed) OpenAttachedMenu();
    }
    void OnMouseUp(const MouseArgs& a) override {
        UseHandCursor();
        // With an attached menu, a release only resets the press, justClosed and the face, and
        // raises nothing.
        if (menuState_.attached) {
            mousePressed_ = menuState_.justClosed = false;
            face_ = Face::Normal;
            Repaint();
            return;
        }
        if (a.button == 1) {
            mousePressed_ = false;
            const rt::control::Surface& s = surface();
            // The test is strict, so a release exactly on the left or top edge, or at ScaleWidth
            // or ScaleHeight, gives no click. Inside, mode 1 toggles Value and mode 2 selects this
            // button and clears the rest of its group.
            if (a.x > 0 && a.x < s.ScaleWidth() && a.y > 0 && a.y < s.ScaleHeight()) {
                if (mode_ == 1) {
                    SetValue(!value_);
                } else if (mode_ == 2) {
                    ResetOptionGroup();
                    SetValue(true);
                }
                face_ = Face::Normal;
                Repaint();
                // MouseUp follows Click unless a Click handler destroyed the window; releases of
                // other buttons, or outside, raise only MouseUp.
                if (!RaiseEvent(kClick)) return;
            }
        }
        MouseEvent(kMouseUp, a);
    }
    void OnClick() override {}   // Click follows the rules of OnMouseUp
    void OnDblClick() override {
        UseHandCursor();
        // Only a left double click counts. It replays the stored press through OnMouseDown,
        // raising MouseDown again, then raises DblClick or opens the attached menu. Either step is
        // skipped when the window is gone.
        if (lastDown_.button != 1) return;
        SetCapture(hWnd());
        face_ = Face::Pressed;
        Repaint();
        OnMouseDown(lastDown_);
        if (!hWnd()) return;
        if (!menuState_.attached) RaiseEvent(kDblClick);
        else if (!menuState_.justClosed) OpenAttachedMenu();
    }
    void OnKeyDown(std::int16_t& key, int shift) override {
        // Enter raises Click at once. Space presses the button and changes Value on the press, and
        // its click comes on KeyUp. The arrows move the focus, and any other key cancels a held
        // Space.
        switch (key) {
        case VK_RETURN:
            if (!RaiseEvent(kClick)) return;
            break;
        case VK_SPACE:
            // With shift 4, Space returns before KeyDown is raised.
            if (shift == 4) return;
            if (!mousePressed_) {
                spacePressed_ = true;
                if (mode_ == 1) {
                    SetValue(!value_);
                } else if (mode_ == 2) {
                    ResetOptionGroup();
                    SetValue(true);
                }
                SetFace(Face::Pressed);
            }
            // Capture is taken again by the control so that mouse input stays with it while Space
            // is held; OnKeyUp releases it.
            if (hWnd() && GetCapture() != hWnd()) {
                ReleaseCapture();
                SetCapture(hWnd());
            }
            break;
        case VK_LEFT:
        case VK_UP:
            MoveFocus(true);
            break;
        case VK_RIGHT:
        case VK_DOWN:
            MoveFocus(false);
            break;
        default:
            if (spacePressed_) {
                spacePressed_ = false;
                face_ = Face::Normal;
                Repaint();
            }
            break;
        }
        rt::control::RaiseKey(*this, kKeyDown, key, shift);
    }
    void OnKeyUp(std::int16_t& key, int shift) override {
        // Only Space is handled. Capture is released, and the face follows the pointer. Click
        // comes when Space started the press and the pointer is inside, or when the pointer is
        // outside and the mouse is not pressed. KeyUp is raised and both press flags are cleared
        // unless a Click handler destroyed the window.
        if (key != VK_SPACE) return;
        ReleaseCapture();
        if (mouseInside_ && mousePressed_) {
            SetFace(Face::Pressed);
        } else if (mouseInside_) {
            SetFace(Face::Hot);
            if (spacePressed_ && !RaiseEvent(kClick)) return;
        } else {
            SetFace(Face::Normal);
            if (spacePressed_ && !mousePressed_ && !RaiseEvent(kClick)) return;
        }
        rt::control::RaiseKey(*this, kKeyUp, key, shift);
        spacePressed_ = mousePressed_ = false;
    }
    void OnKeyPress(std::int16_t& key) override { rt::control::RaiseKeyPress(*this, kKeyPress, key); }
    void OnMouseLeave() override {
        // Leave reports are ignored until the control runs.
        if (!running_) return;
        mouseInside_ = false;
        // When menuState_.PointerLeft() returns true, or Space is held, the face stays and
        // MouseLeave is not raised.
        if (menuState_.PointerLeft()) return;
        if (spacePressed_) return;
        SetFace(Face::Normal);
        RaiseEvent(kMouseLeave);
    }
    void OnGotFocus() override {
        // The face is set without a repaint here; the next paint shows it.
        focused_ = true;
        if (mouseInside_) face_ = Face::Hot;
        else if (!mousePressed_) face_ = Face::Normal;
    }
    void OnLostFocus() override {
        // Losing focus cancels any press; the face stays Hot only while the parent window is
        // active and the pointer is inside.
        focused_ = mousePressed_ = spacePressed_ = false;
        face_ = parentActive_ && mouseInside_ ? Face::Hot : Face::Normal;
        Repaint();
        if (showAsDefault_) Repaint();
    }
    void AccessKeyPress(short key) override {
        // A disabled button ignores the key, and a held Space is cancelled. Toggle and option
        // buttons change Value first, but keys 13 and 27 leave them unchanged and raise no Click.
        // A push button raises Click for any key.
        if (!enabled_) return;
        if (spacePressed_) spacePressed_ = mousePressed_ = false;
        if (mode_ == 1 || mode_ == 2) {
            if (key == 13 || key == 27) return;
            if (mode_ == 1) {
                SetValue(!value_);
                if (!value_) face_ = Face::Normal;
            } else {
                ResetOptionGroup();
                SetValue(true);
            }
            Repaint();
        }
        // Handlers of earlier messages finish first (at most 64 messages, as
        // zelbutton: a message that keeps coming back must not hold the click).
        DispatchPendingMessages(64);
        // Raised without the destroyed-window check of RaiseEvent, as nothing follows.
        Raise(kClick);
    }

private:
    // A description as a font object reports it back (the object may adjust it).
    static rt::control::FontDesc AsFontObject(const rt::control::FontDesc& d) {
        IFont* f = rt::control::CreateFontObject(d);
        if (!f) return d;
        const std::optional<rt::control::FontDesc> back = rt::control::FontDescOf(f);
        f->Release();
        return back.value_or(d);
    }
    static rt::control::FontDesc TahomaFont() {
        // The starting font of every instance, and the surface font set in Initialize.
        rt::control::FontDesc f;
        f.name = L"Tahoma";
        f.size = 8.25;
        return f;
    }
    template <typename T, typename V>
    static HRESULT Out(T* out, V value) {
        // A null out pointer gives E_POINTER; otherwise the value is converted with static_cast,
        // such as a long into the caller's type.
        if (!out) return E_POINTER;
        *out = static_cast<T>(value);
        return S_OK;
    }
    // Stores, repaints and marks the property changed.
    template <typename T, typename V>
    HRESULT Store(T& field, V value, const wchar_t* name) {
        field = value;
        Repaint();
        PropertyChanged(name);
        return S_OK;
    }
    HRESULT SetForeColour(OleColour& field, OLE_COLOR v, const wchar_t* name) {
        // Invalid OLE colours are refused before anything changes. Either colour, plain or hover,
        // becomes the surface's text colour at once, and the drop-down glyph is drawn in it.
        if (!rt::control::IsValidOleColour(v))
            return rt::com::Error(CTL_E_INVALIDPROPERTYVALUE, L"Invalid property value", IID__RadeVuvadi);
        field = v;
        surface().SetForeColour(v);
        Repaint();
        PropertyChanged(name);
        return S_OK;
    }
    static rt::com::Variant Optional(const VARIANT& v) {
        // A missing optional COM argument arrives as VT_ERROR with DISP_E_PARAMNOTFOUND and
        // becomes an empty Variant.
        if (v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND) return {};
        return rt::com::Variant(v);
    }
    static HRESULT GetPicture(const rt::control::StoredPicture& pic, Picture** out) {
        // With no picture, *out stays null and S_OK is returned; a failed QueryInterface also
        // returns S_OK.
        if (!out) return E_POINTER;
        *out = nullptr;
        if (pic.get()) pic.get()->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(out));
        return S_OK;
    }
    HRESULT SetStatePicture(rt::control::StoredPicture& field, Picture* v, const wchar_t* name) {
        // Without a normal picture, a hot or down picture set here becomes the normal picture
        // instead. The named property keeps its old value, only PictureNormal is reported, and no
        // repaint follows.
        if (!pictureNormal_.get()) {
            if (const HRESULT hr = PutPicture(pictureNormal_, v, IID__RadeVuvadi); FAILED(hr)) return hr;
            PropertyChanged(L"PictureNormal");
            return S_OK;
        }
        if (const HRESULT hr = PutPicture(field, v, IID__RadeVuvadi); FAILED(hr)) return hr;
        PropertyChanged(name);
        Repaint();
        return S_OK;
    }

    rt::com::Ptr<IDispatch> ParentObject() const {
        // Empty unless the extender's Parent is a non-null dispatch object.
        rt::com::Ptr<IDispatch> parent;
        rt::com::Variant v = extender().Get(L"Parent");
        if (v.vt() == VT_DISPATCH && v.get()->pdispVal) parent = rt::com::Ptr<IDispatch>(v.get()->pdispVal);
        return parent;
    }

    // Run mode: leave reports, activation of the parent window, themes.
    void StartRunning() {
        // Called from InitProperties or ReadProperties in user mode; Show calls WatchParent again
        // once running.
        running_ = true;
        WatchParent();
    }
    void WatchParent() {
        // Attaches at most once, to the parent's known window or else to the root ancestor of the
        // control's window. When MDIChild cannot be read, or reads true, WM_NCACTIVATE is watched;
        // only a readable false selects WM_ACTIVATE.
        if (parentSub_.attached()) return;
        HWND parent = parentHwnd_;
        if (!parent && hWnd()) parent = GetAncestor(hWnd(), GA_ROOT);
        if (!parent || !IsWindow(parent)) return;
        parentHwnd_ = parent;
        // An MDI child form reports its activation by WM_NCACTIVATE only.
        std::optional<rt::com::Variant> mdi = LateBound(ParentObject().get(), L"MDIChild", DISPATCH_PROPERTYGET);
        const UINT watched = (!mdi || mdi->ToBool(true)) ? WM_NCACTIVATE : WM_ACTIVATE;
        if (!parentSub_.Attach(parent, [this](rt::control::SubclassCall& c) { ParentMessage(c); })) return;
        parentSub_.Watch(watched, rt::control::Phase::After);
    }
    void ParentMessage(const rt::control::SubclassCall& c) {
        if (c.msg != WM_ACTIVATE && c.msg != WM_NCACTIVATE) return;
        // A non-zero wParam means the window became active. The face is reset, and RedrawButton
        // may turn it Hot again for a default or focused button. Deactivation clears every press,
        // the focus and the active flag.
        if (c.wParam != 0) {
            parentActive_ = true;
            face_ = Face::Normal;
            Repaint();
            if (showAsDefault_) Repaint();
        } else {
            mousePressed_ = spacePressed_ = focused_ = parentActive_ = false;
            face_ = Face::Normal;
            Repaint();
        }
    }

    // Whether the pointer at this client point is over the control's window:
    // inside its client area and its rounded outline.
    bool UnderPointer(POINT pt) const {
        RECT client{};
        if (!hWnd() || !GetClientRect(hWnd(), &client) || !PtInRect(&client, pt)) return false;
        rt::control::Region rgn(CreateRectRgn(0, 0, 0, 0));
        // A window without a region counts as over the control anywhere in its client area.
        if (rgn && GetWindowRgn(hWnd(), rgn.get()) != ERROR) return PtInRegion(rgn.get(), pt.x, pt.y) != FALSE;
        return true;
    }
    // Raises an event without arguments; false once a handler destroyed the window.
    bool RaiseEvent(DISPID id) {
        const HWND before = hWnd();
        Raise(id);
        return hWnd() == before;
    }
    void MouseEvent(DISPID id, const MouseArgs& a) { RaiseMouseEvent(*this, id, a); }
    void UseHandCursor() {
        if (handPointer_ && handCursor_) SetCursor(handCursor_);
    }
    void SetFace(Face f) {
        // Repaints only on a real change. The direct face_ assignments elsewhere either repaint
        // themselves or wait for the next paint.
        if (face_ == f) return;
        face_ = f;
        Repaint();
    }
    void SetValue(bool v) {
        // No repaint here; every caller repaints afterwards.
        value_ = v;
        PropertyChanged(L"Value");
    }
    // Clears the other option buttons of the same container.
    void ResetOptionGroup() {
        // Only mode-2 buttons with the same parent window and the same root window are cleared,
        // each through put_Value(false), which repaints and reports Value. The loop runs over a
        // copy of the list, so instances added or removed during put_Value leave it unaffected.
        if (!hWnd()) return;
        const HWND container = GetParent(hWnd());
        for (RadeVuvadi* other : std::vector<RadeVuvadi*>(Instances())) {
            if (other == this || !other->hWnd() || other->mode_ != 2) continue;
            if (GetParent(other->hWnd()) != container || GetAncestor(other->hWnd(), GA_ROOT) != GetAncestor(hWnd(), GA_ROOT))
                continue;
            other->put_Value(VARIANT_FALSE);
        }
    }
    // The previous or next control in the container's tab order.
    void MoveFocus(bool previous) { SendTabKeys(previous); }

    void OpenAttachedMenu() {
        // PlaceMenu turns the alignment and the control's pixel size into a point and flags, and
        // the returned flags replace menuFlags_ for later calls. The point is mapped into the
        // parent window's client pixels and passed, with the menu and the optional default item,
        // to the parent's PopupMenu method.
        const int W = surface().widthPixels(), H = surface().heightPixels();
        menuState_.showing = true;
        const std::optional<MenuPlace> place = PlaceMenu(menuAlign_, W, H, menuFlags_);
        if (!place) {
            menuState_.showing = false;
            return;
        }
        const long flags = menuFlags_ = place->flags;
        POINT at{place->x, place->y};
        // The host shows the menu (its form's PopupMenu), at the point in the
        // form's client pixels.
        if (hWnd() && parentHwnd_) MapWindowPoints(hWnd(), parentHwnd_, &at, 1);
        std::vector<rt::com::Variant> args{rt::com::Variant(menu_.get()), rt::com::Variant(flags),
                                           rt::com::Variant(static_cast<long>(at.x)),
                                           rt::com::Variant(static_cast<long>(at.y))};
        if (menuDefault_.vt() != VT_EMPTY) args.push_back(menuDefault_);
        const HWND self = hWnd();
        LateBound(ParentObject().get(), L"PopupMenu", DISPATCH_METHOD, std::move(args));
        // A handler may have destroyed the window during the menu call; then nothing more is
        // touched.
        if (hWnd() != self || !self) return;
        POINT cursor{};
        GetCursorPos(&cursor);
        ScreenToClient(self, &cursor);
        // A pointer still over the control marks the menu as just closed, so the next press does
        // not reopen it. Anywhere else, every press and menu flag is cleared.
        if (UnderPointer(cursor)) {
            menuState_.justClosed = true;
        } else {
            mousePressed_ = mouseInside_ = spacePressed_ = menuState_.justClosed = menuState_.showing = false;
            face_ = Face::Normal;
            Repaint();
        }
    }

    void ShowButtonTooltip() {
        // No tooltip while disabled, pressed or just after the menu closed.
        if (!enabled_ || menuState_.justClosed || face_ == Face::Pressed || !hWnd()) return;
        sorvane::controls::ShowButtonTip(hWnd(), sorvane::controls::ShadowTooltipClass(kTipClass),
                                         tip_.Tip(tooltipRightToLeft_), tooltip_);
    }

    void FontChanged() {
        // The surface font follows every change; while properties load, no repaint or change
        // report is made.
        surface().SetFont(font_.desc());
        if (loading()) return;
        Repaint();
        PropertyChanged(L"Font");
    }

    // ---- drawing ---------------------------------------------------------------------------
    void Repaint() {
        // Exceptions from drawing are swallowed, so property setters still return their result;
        // Refresh runs either way.
        try {
            RedrawButton();
        } catch (...) {
            // A redraw that fails keeps what it drew so far.
        }
        Refresh();
    }
    // The window's rounded outline (the surface's shape); made again only
    // when the size changed.
    void SetRoundRegion() {
        const SIZE size{surface().widthPixels(), surface().heightPixels()};
        if (!hWnd() || (size.cx == regionSize_.cx && size.cy == regionSize_.cy)) return;
        regionSize_ = size;
        // Corners use an 18-pixel ellipse. The +1 takes in the last column and row, which
        // CreateRoundRectRgn leaves outside its region.
        surface().SetShape(CreateRoundRectRgn(0, 0, size.cx + 1, size.cy + 1, 18, 18));
    }

    void RedrawButton() {
        rt::control::Surface& s = surface();
        // An empty surface paints nothing and leaves face_ as it is.
        if (s.widthPixels() <= 0 || s.heightPixels() <= 0) return;
        // A default or focused button in an active parent is shown Hot unless pressed; this
        // changes face_ itself, not just the paint.
        if (parentActive_ && (showAsDefault_ || focused_) && face_ != Face::Pressed) face_ = Face::Hot;
        s.SetBackColour(ambient().BackColor());
        s.Cls();
        PixelView px = ImagePixels(s);
        if (!px.bits) return;
        // The outline is refreshed only while the face is Normal, and SetRoundRegion rebuilds it
        // only when the size changed.
        if (face_ == Face::Normal) SetRoundRegion();
        PaintCapsule(px, face_);
        DrawCaptionAndPicture(px);
    }

    IPicture* ChoosePicture() const {
        auto first = [](std::initializer_list<IPicture*> list) -> IPicture* {
            for (IPicture* p : list)
                if (p) return p;
            return nullptr;
        };
        // Pressed, or a set toggle or option button, prefers the down picture, then hot, then
        // normal. Hot prefers hot, then normal. Any other face shows only the normal picture.
        if (face_ == Face::Pressed || (mode_ != 0 && value_))
            return first({pictureDown_.get(), pictureHot_.get(), pictureNormal_.get()});
        if (face_ == Face::Hot) return first({pictureHot_.get(), pictureNormal_.get()});
        return pictureNormal_.get();
    }
    static SIZE PictureSize(IPicture* pic) {
        OLE_XSIZE_HIMETRIC w = 0;
        OLE_YSIZE_HIMETRIC h = 0;
        // HIMETRIC counts hundredths of a millimetre, so 2540 units make an inch. Example: 1000
        // units at 96 dpi give 37.8 pixels, rounded to 38.
        if (!pic || FAILED(pic->get_Width(&w)) || FAILED(pic->get_Height(&h))) return {0, 0};
        const int dx = rt::control::ScreenDpiX(), dy = rt::control::ScreenDpiY();
        return {static_cast<LONG>(std::nearbyint(w * dx / 2540.0)), static_cast<LONG>(std::nearbyint(h * dy / 2540.0))};
    }

    void DrawCaptionAndPicture(PixelView px) {
        // Layout comes first: the caption is measured with DT_CALCRECT in MeasureRect's box, then
        // placed, then the picture is placed against it. The separator, picture, caption copies,
        // caption and glyph follow in that order, each over the last.
        HDC dc = surface().hDC();
        const int W = px.width, H = px.height;
        IPicture* current = ChoosePicture();
        const SIZE picSize = PictureSize(current);

        LayoutInput in;
        in.width = W;
        in.height = H;
        in.pictureWidth = picSize.cx;
        in.pictureHeight = picSize.cy;
        // The layout sees a picture only when PictureNormal is set, even when the hot or down
        // picture is the one drawn.
        in.hasPicture = pictureNormal_.get() != nullptr;
        in.dropDown = dropDownSymbol_ != 0 || dropDownSeparator_;
        in.captionAlign = captionAlign_;
        in.pictureAlign = pictureAlign_;
        in.captionBlank = caption_.find_first_not_of(L' ') == std::wstring::npos;

        const UINT textFlags = DT_WORDBREAK | (rightToLeft_ ? DT_RTLREADING : 0);
        const Rect m = MeasureRect(in);
        RECT measured{m.left, m.top, m.right, m.bottom};
        DrawTextW(dc, caption_.c_str(), -1, &measured, DT_CALCRECT | textFlags);
        // The measured right and bottom serve as width and height because the measuring box starts
        // at 0, 0.
        const Rect caption = CaptionRect(in, measured.right, measured.bottom);
        // picturePlace_ persists between paints, so an alignment without a rule keeps the previous
        // place.
        picturePlace_ = PicturePlace(in, caption, picturePlace_);

        if (dropDownSeparator_ && W - 8 > caption.right && W > 7 && H > 7) {
            const Rgb c = FromDib(px.At(7, 7) & 0xFFFFFF);
            DrawLine(px, W - 16, 3, W - 16, H - 3, ShiftColor(c, -0.1f));
            DrawLine(px, W - 15, 3, W - 15, H - 3, ShiftColor(c, 0.1f));
        }

        if (current) {
            // The face colour is sampled before any picture covers that spot.
            const Rgb faceColour = SampleFace(px, picturePlace_, picSize);
            const bool lifted = pushOnHover_ && face_ == Face::Hot;
            const PicturePixels pixels = ReadPicture(current, picSize.cx, picSize.cy, Translate(maskColor_));
            // Push on hover draws a silver silhouette at the place, then the picture 2 pixels up
            // and left, so the silhouette shows below and to the right; the shadow below is
            // skipped then.
            if (lifted) {
                DrawPicture(px, pixels, picturePlace_, Translate(kSilver));
                DrawPicture(px, pixels, {picturePlace_.x - 2, picturePlace_.y - 2}, std::nullopt);
            } else {
                DrawPicture(px, pixels, picturePlace_, std::nullopt);
            }
            if (pictureShadow_ && !lifted) {
                // The shadow is two silhouettes, offset by 2 and by 1, shaded from a mix of silver
                // and the face colour; the picture is then drawn again on top of them.
                const Rgb base = MixColors(Translate(kSilver), faceColour);
                DrawPicture(px, pixels, {picturePlace_.x + 2, picturePlace_.y + 2}, ShiftColor(base, -0.02f));
                DrawPicture(px, pixels, {picturePlace_.x + 1, picturePlace_.y + 1}, ShiftColor(base, -0.15f));
                DrawPicture(px, pixels, picturePlace_, std::nullopt);
            }
        }

        const int oldMode = SetBkMode(dc, TRANSPARENT);
        const RECT captionRect{caption.left, caption.top, caption.right, caption.bottom};
        const UINT drawFlags = DT_CENTER | textFlags;
        // A disabled caption uses the system grey text colour; otherwise the hover colour applies
        // only to the Hot face.
        const Rgb textColour = !enabled_ ? GetSysColor(COLOR_GRAYTEXT)
                                         : Translate(face_ == Face::Hot ? foreColorHover_ : foreColor_);
        if (captionEffects_ != 0) {
            // The copies shade the face's own colour.
            const Rgb ref = Capsule(face_).fill;
            auto copy = [&](Rgb colour, int dx, int dy) { DrawCaption(captionRect, colour, dx, dy, drawFlags); };
            // Effects 1 and 2 are a lighter copy up-left or down-right, 3 a silver copy
            // down-right, and 4 and 5 four diagonal copies lighter or darker. Any other value
            // draws no copy.
            switch (captionEffects_) {
            case 1: copy(ShiftColor(ref, 0.14f), -1, -1); break;
            case 2: copy(ShiftColor(ref, 0.14f), 1, 1); break;
            case 3: copy(Translate(kSilver), 1, 1); break;
            case 4:
            case 5: {
                const Rgb c = ShiftColor(ref, captionEffects_ == 4 ? 0.1f : -0.1f);
                for (POINT d : {POINT{1, 1}, POINT{1, -1}, POINT{-1, 1}, POINT{-1, -1}}) copy(c, d.x, d.y);
                break;
            }
            default: break;
            }
        }
        DrawCaption(captionRect, textColour, 0, 0, drawFlags);

        if (dropDownSymbol_ != 0) {
            const Rect d = DropDownRect(W, H);
            RECT r{d.left, d.top, d.right, d.bottom};
            rt::control::Font marlett(CreateFontW(14, 0, 0, 0, 0, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, L"Marlett"));
            // The glyph is the first decimal digit of DropDownSymbol, drawn in the symbol font: 6
            // gives "6", and 12 gives "1".
            const std::wstring glyph = std::to_wstring(dropDownSymbol_).substr(0, 1);
            const COLORREF old = SetTextColor(dc, Translate(surface().foreColour()));
            rt::control::SelectScope sel(dc, marlett.get());
            DrawTextW(dc, glyph.c_str(), 1, &r, DT_WORDBREAK);
            SetTextColor(dc, old);
        }
        SetBkMode(dc, oldMode);
    }

    void DrawCaption(RECT r, Rgb colour, int dx, int dy, UINT flags) {
        HDC dc = surface().hDC();
        // The caption copies are the same rectangle offset by dx and dy, restoring the text colour
        // after each.
        OffsetRect(&r, dx, dy);
        const COLORREF old = SetTextColor(dc, colour);
        DrawTextW(dc, caption_.c_str(), -1, &r, flags);
        SetTextColor(dc, old);
    }

    // The colour of the face under the middle of the picture's place.
    static Rgb SampleFace(PixelView px, Point at, SIZE size) {
        // The sample point is clamped into the image, so a picture placed partly outside still
        // samples an edge pixel.
        const int x = std::clamp(at.x + static_cast<int>(size.cx) / 2, 0, px.width - 1);
        const int y = std::clamp(at.y + static_cast<int>(size.cy) / 2, 0, px.height - 1);
        return FromDib(px.At(x, y) & 0xFFFFFF);
    }

    void DrawPicture(PixelView px, const PicturePixels& pic, Point at, std::optional<Rgb> silhouette) {
        if (pic.bits.empty()) return;
        GdiFlush();
        BlendOptions o;
        // Opacity and effect follow the current face, so silhouettes share the picture's opacity.
        // Pictures with alpha use it and no mask, icons are masked by silver, and other pictures
        // by MaskColor only when UseMaskColor is set.
        o.look = LookFor(static_cast<int>(face_), enabled_, disabledPictureMode_, opacity_, opacityOver_,
                         effectOver_, effectDown_);
        o.silhouette = silhouette;
        o.useAlpha = pic.alpha;
        if (!pic.alpha && (useMaskColor_ || pic.icon)) o.mask = pic.icon ? Translate(kSilver) : Translate(maskColor_);
        BlendPicture(px, at.x, at.y, pic.view(), o);
    }

    // Stored properties.
    std::wstring caption_;
    long captionAlign_ = 1, disabledPictureMode_ = 0, dropDownSymbol_ = 0;
    bool dropDownSeparator_ = false, enabled_ = true;
    rt::control::SharedFont font_;
    OleColour foreColor_ = 0, foreColorHover_ = 0, maskColor_ = kDefaultMask;
    bool handPointer_ = false;
    long mode_ = 0;
    // The four pictures persist through their own Read and Write in ReadProperties and
    // WriteProperties.
    rt::control::StoredPicture mouseIcon_, pictureNormal_, pictureHot_, pictureDown_;
    bool pictureShadow_ = false;
    long pictureAlign_ = 1, effectOver_ = 0, effectDown_ = 0;
    bool pushOnHover_ = false;
    std::uint8_t opacity_ = 255, opacityOver_ = 255;
    bool rightToLeft_ = false;
    long captionEffects_ = 0;
    bool showFocusRect_ = false, useMaskColor_ = true, value_ = false;
    controls::TipProperties tip_;

    // Run-time state.
    Face face_ = Face::Normal;
    // Press, pointer and focus flags shared by the input handlers, ParentMessage and
    // OpenAttachedMenu; each of these resets them on its own rules.
    bool mousePressed_ = false, mouseInside_ = false, focused_ = false, spacePressed_ = false;
    bool parentActive_ = false, showAsDefault_ = false, running_ = false;
    MouseArgs lastDown_;
    HCURSOR handCursor_ = nullptr;
    MenuState menuState_;
    rt::com::Ptr<IDispatch> menu_;
    long menuAlign_ = 0, menuFlags_ = 0;
    rt::com::Variant menuDefault_;
    HWND tooltip_ = nullptr;
    bool tooltipRightToLeft_ = false;
    HWND parentHwnd_ = nullptr;
    rt::control::WindowSubclass parentSub_;
    // The picture's last top-left corner, kept for PicturePlace's fallback.
    Point picturePlace_{};
    // -1 means no outline has been built for any size yet.
    SIZE regionSize_{-1, -1};
};

}  // namespace

const rt::control::ControlClass kClass{&CLSID_RadeVuvadi, &IID__RadeVuvadi, &DIID___RadeVuvadi, kMiscStatus,
                                       {1335, 375}, {}, {}, kName};

// Creates a RadeVuvadi instance and hands back the requested interface.
HRESULT Create(REFIID riid, void** ppv) { return rt::control::Create<RadeVuvadi>(riid, ppv); }

}  // namespace sorvane::radevuvadi
