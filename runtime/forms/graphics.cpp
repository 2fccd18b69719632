// The windowless controls: label, image, line and the alpha-blended image.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "runtime/forms/controls_internal.h"
#include "runtime/forms/picture.h"
#include "runtime/forms/window_util.h"

namespace rt::forms {

// ---------------------------------------------------------------- Label

Label::Label(Form& form, Control* container, const Block& block) : Control(form, container, block) {
    // The Caption entry falls back to the block's name when the block has none.
    caption_ = block.String(L"Caption", block.name);
    autoSize = block.Bool(L"AutoSize", false);
    wordWrap = block.Bool(L"WordWrap", false);
    // Only BackStyle 0 makes the label transparent; any other value, including the default 1,
    // paints the background.
    transparent = block.Int(L"BackStyle", 1) == 0;
    alignment = static_cast<int>(block.Int(L"Alignment", 0));
    borderStyle = static_cast<int>(block.Int(L"BorderStyle", 0));
    backColor = block.ColourValue(L"BackColor", 0x8000000F);
    foreColor = block.ColourValue(L"ForeColor", 0x80000012);
    // A label is never a Tab stop; its access key moves focus to the control that follows it
    // instead.
    tabStop = false;
    // Fit runs last so that it measures with the caption, font flags and border already read; it
    // does nothing unless AutoSize is set.
    Fit();
}

void Label::SetCaption(const std::wstring& c) {
    caption_ = c;
    // Fit invalidates the old area before it resizes, and the InvalidateArea call below then
    // covers the new area.
    Fit();
    InvalidateArea();
}

void Label::Fit() {
    if (!autoSize) return;
    // A memory DC made against nullptr is compatible with the screen, so text is measured at
    // screen metrics.
    HDC dc = CreateCompatibleDC(nullptr);   // measures as the screen does
    HGDIOBJ old = SelectObject(dc, EffectiveFont());
    // With WordWrap the measuring rectangle keeps the current width, so DT_WORDBREAK wraps inside
    // it and only the height is found. Without it, a width of 0 and DT_SINGLELINE return the full
    // one-line width.
    RECT r{0, 0, wordWrap ? rect_.right - rect_.left : 0, 0};
    // An empty caption is measured as one space, so the label keeps one line of height instead of
    // collapsing to zero.
    DrawTextW(dc, caption_.empty() ? L" " : caption_.c_str(), -1, &r,
              DT_CALCRECT | (wordWrap ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    DeleteDC(dc);
    // Any nonzero BorderStyle adds two pixels in each direction. For example, 40x13 text gives a
    // 42x15 label.
    const int border = borderStyle ? 2 : 0;
    RECT n = rect_;
    // A wrapped label keeps its width. An unwrapped one grows or shrinks to the right, with its
    // left edge fixed.
    if (!wordWrap) n.right = n.left + r.right + border;
    n.bottom = n.top + r.bottom + border;
    // The old area is invalidated before rect_ changes, so a label that shrinks leaves no stale
    // pixels behind.
    InvalidateArea();
    rect_ = n;
}

void Label::PaintWindowless(HDC dc) {
    RECT r = rect_;
    // A transparent label skips the fill and leaves whatever was already painted beneath it.
    if (!transparent) {
        HBRUSH b = CreateSolidBrush(TranslateColour(backColor));
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    // Only BorderStyle 1 draws a frame. The text rectangle is then inset one pixel so the text
    // does not overdraw the frame.
    if (borderStyle == 1) {
        FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&r, -1, -1);
    }
    HGDIOBJ old = SelectObject(dc, EffectiveFont());
    SetBkMode(dc, TRANSPARENT);
    // A disabled label uses the system gray-text colour whatever ForeColor holds.
    SetTextColor(dc, enabled_ ? TranslateColour(foreColor) : GetSysColor(COLOR_GRAYTEXT));
    // Alignment 1 aligns right, 2 centres, and any other value aligns left.
    UINT fmt = alignment == 1 ? DT_RIGHT : alignment == 2 ? DT_CENTER : DT_LEFT;
    // This matches Fit: an autosized unwrapped label is drawn on one line, and every other case
    // wraps at the rectangle's width.
    if (autoSize && !wordWrap) fmt |= DT_SINGLELINE;
    else fmt |= DT_WORDBREAK;
    DrawTextW(dc, caption_.c_str(), -1, &r, fmt);
    SelectObject(dc, old);
}

void Label::OnMouse(UINT msg, WPARAM keys, int x, int y) { Control::OnMouse(msg, keys, x, y); }

wchar_t Label::AccessKey() const { return AccessKeyOf(caption_); }
bool Label::OnAccessKey() { return FocusAfter(form_, this); }

// Names are compared upper-cased, so property names ignore case. Names not matched here go to
// Control.
std::optional<Variant> Label::GetProperty(const std::wstring& name) {
    const std::wstring n = UpperKey(name);
    if (n == L"CAPTION") return Variant(caption_);
    // The 32-bit colour is returned reinterpreted as int, so system colours come back negative;
    // 0x8000000F reads as -2147483633.
    if (n == L"BACKCOLOR") return Variant(static_cast<int>(backColor));
    if (n == L"FORECOLOR") return Variant(static_cast<int>(foreColor));
    if (n == L"AUTOSIZE") return Variant(autoSize);
    return Control::GetProperty(name);
}

bool Label::SetProperty(const std::wstring& name, const Variant& value) {
    const std::wstring n = UpperKey(name);
    if (n == L"CAPTION") { SetCaption(value.ToString()); return true; }
    if (n == L"BACKCOLOR" || n == L"FORECOLOR") {
        const auto v = value.ToDouble();
        // A value that does not convert to a number is rejected, and both colours stay unchanged.
        if (!v) return false;
        (n == L"BACKCOLOR" ? backColor : foreColor) = static_cast<std::uint32_t>(static_cast<std::int64_t>(*v));
        InvalidateArea();
        return true;
    }
    return Control::SetProperty(name, value);
}

// ---------------------------------------------------------------- Image

Image::Image(Form& form, Control* container, const Block& block) : Control(form, container, block) {
    stretch = block.Bool(L"Stretch", false);
    tabStop = false;
    // Only a Picture entry that holds a PictureRef loads a file; other kinds of value are ignored.
    if (const Value* p = block.Find(L"Picture"); p && std::holds_alternative<PictureRef>(*p)) {
        SetPicture(LoadPictureFile(ResolvePicturePath(std::get<PictureRef>(*p).file)).get());
    }
}

Image::~Image() = default;

void Image::SetPicture(IPicture* picture) {
    picture_ = picture;
    // Without Stretch the control takes the picture's pixel size and keeps its top-left corner.
    // With Stretch, or with a null picture, rect_ stays as it is.
    if (picture_ && !stretch) {
        const SIZE s = PictureSizePixels(picture_.get());
        SetPixelRect(RECT{rect_.left, rect_.top, rect_.left + s.cx, rect_.top + s.cy});
    }
    InvalidateArea();
}

void Image::PaintWindowless(HDC dc) {
    if (!picture_) return;
    // A stretched picture is scaled to fill rect_. Otherwise it is drawn at natural size from the
    // top-left and clipped to rect_.
    if (stretch) {
        RenderPicture(dc, picture_.get(), rect_);
    } else {
        const SIZE s = PictureSizePixels(picture_.get());
        // SaveDC and RestoreDC undo the clip, so it does not limit later painting into the same
        // DC.
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, rect_.left, rect_.top, rect_.right, rect_.bottom);
        RenderPicture(dc, picture_.get(), RECT{rect_.left, rect_.top, rect_.left + s.cx, rect_.top + s.cy});
        RestoreDC(dc, saved);
    }
}

void Image::OnMouse(UINT msg, WPARAM keys, int x, int y) { Control::OnMouse(msg, keys, x, y); }

std::optional<Variant> Image::GetProperty(const std::wstring& name) {
    const std::wstring n = UpperKey(name);
    if (n == L"PICTURE") return PictureVariant(picture_);
    if (n == L"STRETCH") return Variant(stretch);
    return Control::GetProperty(name);
}

bool Image::SetProperty(const std::wstring& name, const Variant& value) {
    const std::wstring n = UpperKey(name);
    if (n == L"PICTURE") {
        SetPicture(PictureFromVariant(value).get());
        return true;
    }
    // A value that does not convert to a boolean turns Stretch off instead of being rejected.
    if (n == L"STRETCH") { stretch = value.ToBool().value_or(false); InvalidateArea(); return true; }
    return Control::SetProperty(name, value);
}

// ---------------------------------------------------------------- Line

Line::Line(Form& form, Control* container, const Block& block) : Control(form, container, block) {
    // The block gives the endpoints in twips, and each axis is converted with its own
    // twips-per-pixel factor.
    const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    p1 = POINT{TwipsToPixels(block.Number(L"X1", 0), tx), TwipsToPixels(block.Number(L"Y1", 0), ty)};
    p2 = POINT{TwipsToPixels(block.Number(L"X2", 0), tx), TwipsToPixels(block.Number(L"Y2", 0), ty)};
    borderColor = block.ColourValue(L"BorderColor", 0x80000008);
    borderWidth = static_cast<int>(block.Int(L"BorderWidth", 1));
    tabStop = false;
    // The bounding box of both endpoints is extended one pixel right and down to include the end
    // pixels. For example, (10,5)-(3,20) gives {3,5,11,21}.
    rect_ = RECT{std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x) + 1, std::max(p1.y, p2.y) + 1};
}

void Line::PaintWindowless(HDC dc) {
    HPEN pen = CreatePen(PS_SOLID, borderWidth, TranslateColour(borderColor));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, p1.x, p1.y, nullptr);
    LineTo(dc, p2.x, p2.y);
    // LineTo does not draw its final point, so that pixel is set separately.
    SetPixelV(dc, p2.x, p2.y, TranslateColour(borderColor));
    SelectObject(dc, old);
    DeleteObject(pen);
}


// ---------------------------------------------------------------- AlphaImage

AlphaImage::AlphaImage(Form& form, Control* container, const Block& block) : Control(form, container, block) {
    tabStop = false;
    if (const Value* p = block.Find(L"Picture"); p && std::holds_alternative<PictureRef>(*p))
        LoadPicture(ResolvePicturePath(std::get<PictureRef>(*p).file));
}

AlphaImage::~AlphaImage() {
    // The control owns bitmap_ and frees it here and whenever LoadPicture replaces it.
    if (bitmap_) DeleteObject(bitmap_);
}

// A failed load still replaces the current bitmap with null, so the control goes blank. The result
// only reports whether a bitmap was obtained.
bool AlphaImage::LoadPicture(const std::wstring& path) {
    SIZE s{};
    HBITMAP b = LoadAlphaBitmap(path, &s);
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = b;
    size_ = s;
    InvalidateArea();
    return b != nullptr;
}

void AlphaImage::PaintWindowless(HDC dc) {
    if (!bitmap_) return;
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, bitmap_);
    // The bitmap is drawn 1:1 from the top-left and cropped to the smaller of bitmap and control.
    // For example, a 100x80 bitmap in a 60x120 control draws 60x80.
    const int w = std::min<int>(size_.cx, rect_.right - rect_.left);
    const int h = std::min<int>(size_.cy, rect_.bottom - rect_.top);
    // Constant alpha 255 with AC_SRC_ALPHA lets the bitmap's per-pixel alpha alone decide the
    // blend. AlphaBlend expects premultiplied colours in this mode.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    if (w > 0 && h > 0) AlphaBlend(dc, rect_.left, rect_.top, w, h, src, 0, 0, w, h, bf);
    SelectObject(src, old);
    DeleteDC(src);
}

void AlphaImage::OnMouse(UINT msg, WPARAM keys, int x, int y) {
    // held collects every button currently down. Only MouseMove reports it; down and up events
    // report the single button that changed.
    int held = 0;
    if (keys & MK_LBUTTON) held |= kLeftButton;
    if (keys & MK_RBUTTON) held |= kRightButton;
    if (keys & MK_MBUTTON) held |= kMiddleButton;
    switch (msg) {
    // A left double-click raises another MouseDown. Right and middle double-clicks raise nothing.
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: RaiseMouse(L"MouseDown", kLeftButton, keys, x, y); break;
    case WM_RBUTTONDOWN: RaiseMouse(L"MouseDown", kRightButton, keys, x, y); break;
    case WM_MBUTTONDOWN: RaiseMouse(L"MouseDown", kMiddleButton, keys, x, y); break;
    case WM_LBUTTONUP: RaiseMouse(L"MouseUp", kLeftButton, keys, x, y); break;
    case WM_RBUTTONUP: RaiseMouse(L"MouseUp", kRightButton, keys, x, y); break;
    case WM_MBUTTONUP: RaiseMouse(L"MouseUp", kMiddleButton, keys, x, y); break;
    case WM_MOUSEMOVE: RaiseMouse(L"MouseMove", held, keys, x, y); break;
    default: break;
    }
}

void AlphaImage::OnMouseLeave() { Raise(L"MouseLeave"); }

std::optional<Variant> AlphaImage::GetProperty(const std::wstring& name) {
    // AlphaImage adds no readable properties, so even Picture is looked up in Control.
    return Control::GetProperty(name);
}

bool AlphaImage::SetProperty(const std::wstring& name, const Variant& value) {
    if (UpperKey(name) == L"PICTURE") {
        // Unlike Image, Picture is set from a path string. The call returns true even when the
        // file fails to load.
        LoadPicture(value.ToString());
        return true;
    }
    return Control::SetProperty(name, value);
}


}  // namespace rt::forms
