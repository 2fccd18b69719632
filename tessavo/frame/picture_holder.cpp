/*
 * Keeps a control's picture together with the bitmaps drawn in its place. Every Set or SetBytes
 * stores the picture, then MakeGray recomputes its pixel size and rebuilds the grey copy and, for
 * a bitmap picture, a colour copy. PicturePixels supplies that size, and WidthTwips and
 * HeightTwips scale it to twips at the screen's twips per pixel. Callers then choose an image and
 * its place with Show or Hide, and Draw paints only that choice.
 */
#include "tessavo/frame/picture_holder.h"

#include "tessavo/base/gray.h"

namespace tessavo {

SIZE PicturePixels(IPicture* picture) {
    SIZE none{};
    if (!picture) return none;
    SHORT type = PICTYPE_NONE;
    OLE_HANDLE handle = 0;
    // A picture object with a zero handle holds no image, so it also measures {0, 0}.
    if (FAILED(picture->get_Type(&type)) || FAILED(picture->get_Handle(&handle)) || !handle) return none;
    const HANDLE h = LongToHandle(static_cast<LONG>(handle));
    if (type == PICTYPE_BITMAP) {
        BITMAP b{};
        if (!GetObjectW(h, sizeof(b), &b)) return none;
        // A top-down bitmap reports a negative height; the absolute value is its row count either
        // way.
        return {b.bmWidth, b.bmHeight < 0 ? -b.bmHeight : b.bmHeight};
    }
    if (type == PICTYPE_ICON) {
        ICONINFO info{};
        if (!GetIconInfo(static_cast<HICON>(h), &info)) return none;
        // Both bitmaps that GetIconInfo hands back are held in Bitmap wrappers for the rest of the
        // function, on every return path.
        rt::control::Bitmap colour(info.hbmColor), mask(info.hbmMask);
        BITMAP b{};
        if (!GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(b), &b)) return none;
        // A monochrome icon has no colour bitmap; its mask stacks the AND and XOR halves, so the
        // icon is half the mask's height.
        return {b.bmWidth, info.hbmColor ? b.bmHeight : b.bmHeight / 2};
    }
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC hh = 0;
    if (FAILED(picture->get_Width(&w)) || FAILED(picture->get_Height(&hh))) return none;
    // HIMETRIC counts hundredths of a millimetre, 2540 to the inch: a width of 2540 at 96 DPI
    // gives 96 pixels.
    return {MulDiv(w, rt::control::ScreenDpiX(), 2540), MulDiv(hh, rt::control::ScreenDpiY(), 2540)};
}

HRESULT PictureHolder::Set(IUnknown* picture) {
    rt::com::Ptr<IPicture> p;
    // A null argument clears the picture; any other object must answer IPicture.
    if (picture && FAILED(picture->QueryInterface(IID_IPicture, p.PutVoid()))) return CTL_E_INVALIDPICTURE;
    const HRESULT hr = picture_.Set(p.get());
    if (FAILED(hr)) return hr;
    // Runs only after a successful store, so the cached size and copies always match the stored
    // picture.
    MakeGray();
    return S_OK;
}

void PictureHolder::SetBytes(rt::control::PictureBytes bytes) {
    picture_.Load(std::move(bytes));
    MakeGray();
}

HRESULT PictureHolder::Get(IPictureDisp** out) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    // With no picture the call still succeeds, and *out stays null.
    if (picture_.get()) return picture_.get()->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(out));
    return S_OK;
}

bool PictureHolder::hasPicture() const {
    OLE_HANDLE handle = 0;
    return picture_.get() && SUCCEEDED(picture_.get()->get_Handle(&handle)) && handle != 0;
}

double PictureHolder::WidthTwips() const { return pixels_.cx * rt::control::ScreenTwipsPerPixelX(); }
double PictureHolder::HeightTwips() const { return pixels_.cy * rt::control::ScreenTwipsPerPixelY(); }

// The grey copy: the picture drawn at its pixel size on the button face
// colour, every pixel then made grey. A bitmap picture also keeps its
// pixels as they are, to be drawn at every paint without going through
// the picture object.
void PictureHolder::MakeGray() {
    gray_.reset();
    colour_.reset();
    pixels_ = PicturePixels(picture_.get());
    // Returning here leaves both copies empty and the size at its measured value.
    if (!picture_.get() || pixels_.cx <= 0 || pixels_.cy <= 0) return;
    SHORT type = PICTYPE_NONE;
    const bool bitmap = SUCCEEDED(picture_.get()->get_Type(&type)) && type == PICTYPE_BITMAP;
    rt::control::Surface work;
    work.SetScaleMode(3);
    work.Resize(pixels_.cx, pixels_.cy);
    work.SetBackColour(0x8000000F);
    if (!work.PaintPicture(picture_.get(), {})) return;
    void* bits = nullptr;
    rt::control::Bitmap copy(rt::control::CreateDib32(pixels_.cx, pixels_.cy, &bits));
    rt::control::MemoryDC dc(work.hDC());
    // Any failure from here on leaves gray_ empty, so a Gray choice draws nothing.
    if (!copy || !dc) return;
    {
        rt::control::SelectScope sel(dc.get(), copy.get());
        BitBlt(dc.get(), 0, 0, pixels_.cx, pixels_.cy, work.hDC(), 0, 0, SRCCOPY);
    }
    if (bitmap) {
        void* colourBits = nullptr;
        rt::control::Bitmap colour(rt::control::CreateDib32(pixels_.cx, pixels_.cy, &colourBits));
        if (colour) {
            rt::control::SelectScope sel(dc.get(), colour.get());
            // colour_ is set only when the copy succeeds; otherwise Draw falls back to the picture
            // object.
            if (BitBlt(dc.get(), 0, 0, pixels_.cx, pixels_.cy, work.hDC(), 0, 0, SRCCOPY)) colour_ = std::move(colour);
        }
    }
    if (GrayBitmap(copy.get())) gray_ = std::move(copy);
}

void PictureHolder::Draw(rt::control::Surface& s) const {
    // For Colour, the bitmap copy is tried first, then the picture object. Gray needs gray_. None
    // draws nothing.
    if (shown_ == Shown::Colour && colour_) {
        rt::control::PictureDraw d;
        d.x = left_;
        d.y = top_;
        s.PaintPicture(colour_.get(), d);
    } else if (shown_ == Shown::Colour && picture_.get()) {
        rt::control::PictureDraw d;
        d.x = left_;
        d.y = top_;
        s.PaintPicture(picture_.get(), d);
    } else if (shown_ == Shown::Gray && gray_) {
        rt::control::PictureDraw d;
        d.x = left_;
        d.y = top_;
        s.PaintPicture(gray_.get(), d);
    }
}

}  // namespace tessavo
