/*
 * Implements the strip box: picks the strip to show, places the box and caption, paints them, and
 * hit-tests a point. The stored picture, or the built-in strip as fallback, feeds Shown.
 * StripSize, Paint and HitTest work from Shown. Layout (on a resize) or Align fill `place`, which
 * BoxPixels and CaptionPixels turn into pixels for both Paint and HitTest, so `place` must be laid
 * out before either is meaningful. `frame` chooses which 15-pixel slice of the strip the box
 * shows.
 */
#include "kaldrien/input/strip_box.h"

#include <algorithm>

#include "kaldrien/input/common.h"
#include "runtime/control/gdi.h"

namespace kaldrien {

using rt::control::OleColour;
using rt::control::Surface;

// picture_ starts with the built-in bytes, so a new box shows and saves the built-in strip until
// SetPicture or LoadPicture replaces it. builtinPicture_ is kept apart as the fallback for
// unreadable stored bytes.
StripBox::StripBox(int pictureId, int captionHeightTwips, bool wrap)
    : builtin_(ResourceBytes(pictureId)), captionHeight_(captionHeightTwips), wrap_(wrap) {
    builtinPicture_ = rt::com::Ptr<IPicture>::Adopt(rt::control::PictureFromBytes(builtin_));
    picture_.Load(builtin_);
}

// The strip drawn: the picture, or the built-in one for stored bytes it
// cannot show.
IPicture* StripBox::Shown() const {
    // There are three cases. A loaded picture is shown. No picture and no bytes, which is a
    // cleared strip, gives null, so nothing is drawn. Bytes that did not load give the built-in
    // strip.
    if (picture_.get() || picture_.bytes().empty()) return picture_.get();
    return builtinPicture_.get();
}

HRESULT StripBox::GetPicture(IPictureDisp** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    IPicture* shown = Shown();
    // When nothing is shown, the result is S_OK with *out null. Otherwise QueryInterface adds the
    // reference that the caller releases.
    if (!shown) return S_OK;
    return shown->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(out));
}

HRESULT StripBox::SetPicture(IUnknown* picture) {
    rt::com::Ptr<IPicture> p;
    // A null argument leaves p empty, so Set clears the strip.
    if (picture && FAILED(picture->QueryInterface(IID_IPicture, p.PutVoid()))) return E_INVALIDARG;
    return picture_.Set(p.get());
}

void StripBox::LoadPicture(rt::control::PictureBytes bytes) { picture_.Load(std::move(bytes)); }

int StripBox::CaptionHeightTwips(const Surface& s) const {
    if (captionHeight_ > 0) return captionHeight_;
    // Converts the text height, in the surface's units, to twips through the scale. Any fraction
    // is truncated.
    return static_cast<int>(s.TextHeight(caption) * s.scale().twipsPerPixelY / s.scale().UnitsPerPixelY());
}

void StripBox::Layout(Surface& s) {
    // The scale mode is set before the pixel sizes and text height below are read.
    s.SetScaleMode(1);
    place = LayoutStrip(place, rt::control::TwipsOfPixels(s.heightPixels(), s.scale().twipsPerPixelY),
                        rt::control::TwipsOfPixels(s.widthPixels(), s.scale().twipsPerPixelX), CaptionHeightTwips(s),
                        alignment);
}

void StripBox::Align(Surface& s, int newAlignment) {
    alignment = newAlignment;
    // Only the across placement changes; the tops from the last Layout are kept.
    place = AlignStrip(place, rt::control::TwipsOfPixels(s.widthPixels(), s.scale().twipsPerPixelX), alignment);
}

SIZE StripBox::StripSize() const {
    SIZE size{0, 0};
    if (HBITMAP b = BitmapOf(Shown())) {
        BITMAP bm{};
        if (GetObjectW(b, sizeof bm, &bm)) size = {bm.bmWidth, bm.bmHeight};
    }
    return size;
}

RECT StripBox::BoxPixels(const Surface& s) const {
    const auto& sc = s.scale();
    const int left = rt::control::PixelsOfTwips(place.boxLeft, sc.twipsPerPixelX);
    const int top = rt::control::PixelsOfTwips(place.boxTop, sc.twipsPerPixelY);
    return {left, top, left + kFramePixels, top + kFramePixels};
}

RECT StripBox::CaptionPixels(const Surface& s) const {
    const auto& sc = s.scale();
    const int left = rt::control::PixelsOfTwips(place.captionLeft, sc.twipsPerPixelX);
    const int top = rt::control::PixelsOfTwips(place.captionTop, sc.twipsPerPixelY);
    // A negative caption width, which a narrow control gives, counts as 0, so the rectangle is
    // never inverted.
    const int w = rt::control::PixelsOfTwips(std::max(place.captionWidth, 0), sc.twipsPerPixelX);
    const int h = rt::control::PixelsOfTwips(CaptionHeightTwips(s), sc.twipsPerPixelY);
    return {left, top, left + w, top + h};
}

void StripBox::Paint(Surface& s) const {
    // The painting order is clear, box background, strip, then caption, so the caption's text is
    // drawn last.
    s.Cls();
    HDC dc = s.hDC();
    if (!dc) return;
    const RECT box = BoxPixels(s);
    {
        rt::control::Brush back(CreateSolidBrush(rt::control::ResolveColour(boxBack)));
        FillRect(dc, &box, back.get());
    }
    // The strip: its left edge 15 pixels per frame left of the box, clipped to the box.
    const SIZE strip = StripSize();
    // Frame n's columns 15n to 15n+14 fall inside the box. Example: with box.left 100, frame 2 and
    // a strip 90 wide, stripLeft is 70, the shown span is 100 to 115 and the source x is 30, the
    // first column of frame 2.
    const int stripLeft = box.left - kFramePixels * frame;
    RECT shown{std::max<LONG>(box.left, stripLeft), box.top,
               std::min<LONG>(box.right, stripLeft + strip.cx), std::min<LONG>(box.bottom, box.top + strip.cy)};
    // A frame past the strip's end, or a strip with no bitmap size, leaves `shown` empty, and the
    // box keeps only boxBack.
    if (shown.right > shown.left && shown.bottom > shown.top) {
        rt::control::Brush back(CreateSolidBrush(rt::control::ResolveColour(stripBack)));
        FillRect(dc, &shown, back.get());
        if (HBITMAP b = BitmapOf(Shown())) {
            rt::control::MemoryDC src(dc);
            rt::control::SelectScope sel(src.get(), b);
            // Pixels of kClearColour are skipped, so the stripBack fill just painted shows through
            // them.
            TransparentBlt(dc, shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top,
                           src.get(), shown.left - stripLeft, 0, shown.right - shown.left,
                           shown.bottom - shown.top, rt::control::ResolveColour(kClearColour));
        }
    }
    RECT text = CaptionPixels(s);
    // The old background mode and text colour are restored afterwards, leaving the DC as it was
    // found.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, rt::control::ResolveColour(s.foreColour()));
    UINT format = (place.captionRight ? DT_RIGHT : DT_LEFT) | DT_NOCLIP;
    if (wrap_) format |= DT_WORDBREAK;
    s.DrawShownText(caption, text, format);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

StripBox::Part StripBox::HitTest(const Surface& s, int xPx, int yPx, double& x, double& y) const {
    const auto& sc = s.scale();
    const RECT box = BoxPixels(s);
    const POINT p{xPx, yPx};
    // The box is tested before the caption, so where the two overlap, the box wins.
    if (PtInRect(&box, p)) {
        const SIZE strip = StripSize();
        const int inX = xPx - box.left, inY = yPx - box.top;
        // A point counts as Strip only where, shifted by the current frame's offset, it lies on
        // the strip's pixels. Example: in frame 1, inX 4 is strip column 19, giving x = 19 *
        // twipsPerPixelX.
        if (inX + kFramePixels * frame < strip.cx && inY < strip.cy) {
            x = (inX + kFramePixels * frame) * sc.twipsPerPixelX;
            y = inY * sc.twipsPerPixelY;
            return Part::Strip;
        }
        // Box coordinates stay in pixels, unlike those of every other part.
        x = inX;
        y = inY;
        return Part::Box;
    }
    const RECT text = CaptionPixels(s);
    if (PtInRect(&text, p)) {
        x = (xPx - text.left) * sc.twipsPerPixelX;
        y = (yPx - text.top) * sc.twipsPerPixelY;
        return Part::Caption;
    }
    // Anywhere else, the result is twips from the surface's corner.
    x = xPx * sc.twipsPerPixelX;
    y = yPx * sc.twipsPerPixelY;
    return Part::Surface;
}

}  // namespace kaldrien
