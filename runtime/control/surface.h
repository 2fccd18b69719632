// The drawing surface of a control window.
//
// Image: a persistent 32-bit image (the "auto-redraw" surface) selected into
//   a memory DC. hDC() stays the same for the surface's whole life; drawing
//   goes into the image and reaches the window with Refresh() or on WM_PAINT
//   (HandlePaint). Resize() keeps the drawing at the top left and fills new
//   area with the back colour. Usable without a window (hidden controls, tests).
//   The image holds no more than the virtual screen can show: widthPixels()/
//   heightPixels() are the control's size, imageWidth()/imageHeight() the
//   image's, its top-left part; drawing beyond it is not kept.
//   The bitmap behind the image may be larger than the image (a size
//   reached before): a resize within it, or down to a quarter of its area,
//   makes no new bitmap (each new one costs a page fault per 4 KB when
//   first drawn). Rows of pixels() are imageStride() pixels apart.
// Scale: twips (default) or pixels; ScaleWidth/ScaleHeight are the client
//   size in that scale; twips per pixel come from the screen (15 at 96 DPI).
//   Coordinates given in units go to pixels by rounding (scale.h).
// Colours: OLE colours; system colours are translated when drawing. A setter
//   refuses (returns false, keeps the old value) a value that names no colour.
//   Setting the back colour clears the surface (Cls).
// Font: FontDesc (fontdesc.h) made into a GDI font selected into hDC().
//   FontTransparent false paints text cells in the back colour.
// Drawing: Cls (back colour, then the background picture at 0,0; CurrentX/Y
//   to 0), Line (end point not painted), Box, FilledBox (both corners
//   included), Print at CurrentX/CurrentY, TextWidth/TextHeight (lines split
//   at CR, LF, CRLF: widest line, line count x line height), PaintPicture
//   with stretch and an optional mask colour (its pixels are left unpainted).
//   Line, Box and FilledBox leave CurrentX/CurrentY at the second point.
// Back style: Opaque (1) or Transparent (0). Transparent gives the window a
//   region made of the mask picture's pixels that differ from the mask colour
//   (nothing outside the mask picture); rebuilt when the back style, mask
//   colour, mask picture or size change. Opaque removes the region.
//   SetClip (the container's clip, in client pixels) limits the region
//   further, whatever the back style.
// Shape: the surface owns the window region. SetShape gives the control's
//   own outline (rounded corners, chamfers; client pixels); the window's
//   region is that shape AND the transparent mask AND the container's clip.
//   The transparent mask keeps the control's visible child windows (what a
//   container control holds stays shown). A region equal to the one the
//   window has is not set again (each new one repaints the window and costs
//   the window system a pass over the siblings' regions: set it while the
//   window is hidden where the control can). The mask's region is built
//   once for a mask picture and colour. DrawTo paints what the window shows:
//   transparent, only the mask's pixels, scaled to the bounds.
// GDI: every object is owned here or by the drawing call that creates it.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/control/colour.h"
#include "runtime/control/fontdesc.h"
#include "runtime/control/gdi.h"
#include "runtime/control/scale.h"

namespace rt::control {

enum class BackStyle : int { Transparent = 0, Opaque = 1 };

// What of `text` DrawTextW with `format` into `r` on `dc` (its font) needs
// to draw the same pixels within an area of `area` pixels from the origin as
// it draws for the whole text. Wrapped text keeps a prefix (from a guess,
// doubling) that the platform itself wraps into more rows than reach into
// the area; unwrapped text keeps the lines reaching into the area (lines
// wholly above it go, and r.top moves down past them), a left-aligned line
// only its characters starting within twice the area's width. Centred,
// right-aligned and right-to-left lines, and ellipsis formats, keep their
// text whole. A view of `text`, or of `store` when a line was shortened.
std::wstring_view ShownText(HDC dc, std::wstring_view text, RECT& r, UINT format, SIZE area, std::wstring& store);

// Where and how PaintPicture draws. Destination in the surface's scale;
// a negative width or height means the picture's own size (no stretch).
// Source in the picture's pixels; a negative size means up to its edge.
struct PictureDraw {
    double x = 0, y = 0;
    double width = -1, height = -1;
    int srcX = 0, srcY = 0, srcWidth = -1, srcHeight = -1;
    std::optional<OleColour> maskColour;  // pixels of this colour stay unpainted
};

class Surface {
public:
    Surface();
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Window. Attach sizes the image to the client area; Detach removes the
    // region it set. The surface never destroys the window.
    void Attach(HWND hwnd);
    void Detach();
    HWND hwnd() const { return hwnd_; }

    // Persistent image.
    HDC hDC() const {
        Realize();
        return dc_;
    }
    HBITMAP image() const {   // imageStride() x at least imageHeight() pixels
        Realize();
        return image_.get();
    }
    int widthPixels() const { return width_; }
    int heightPixels() const { return height_; }
    void Resize(int widthPx, int heightPx);
    // Takes the size now; the image follows at the next drawing, hDC(),
    // image(), pixels() or Realize(): a size undone before then (a control
    // that sizes itself) costs no image.
    void ResizeLater(int widthPx, int heightPx);
    void Realize() const;
    void ResizeToClient();                  // Resize to the window's client area
    int imageWidth() const { return imageWidth_; }
    int imageHeight() const { return imageHeight_; }
    COLORREF PixelAt(int x, int y) const;   // CLR_INVALID outside the image
    // The image's pixels for direct writes: top row first, imageStride()
    // pixels from one row to the next, imageWidth() of them the image's,
    // imageHeight() rows, 0x00RRGGBB; null without an image. Call GdiFlush
    // first.
    std::uint32_t* pixels() {
        Realize();
        return static_cast<std::uint32_t*>(bits_);
    }
    int imageStride() const {
        Realize();
        return bitmapWidth_;
    }

    // Scale.
    ScaleMode scaleMode() const { return scale_.mode; }
    bool SetScaleMode(int mode);            // 1 twips, 3 pixels; false otherwise
    const Scale& scale() const { return scale_; }
    double ScaleWidth() const { return scale_.ToUnitsX(width_); }
    double ScaleHeight() const { return scale_.ToUnitsY(height_); }

    // Colours.
    OleColour backColour() const { return back_; }
    OleColour foreColour() const { return fore_; }
    bool SetBackColour(OleColour c);
    bool SetForeColour(OleColour c);

    // Font.
    const FontDesc& font() const { return font_; }
    bool SetFont(const FontDesc& f);        // false when no GDI font can be made
    HFONT hfont() const { return hfont_.get(); }
    bool fontTransparent() const { return fontTransparent_; }
    void SetFontTransparent(bool on) { fontTransparent_ = on; }

    // Drawing; colours default to the fore colour.
    void Cls();
    void Line(double x1, double y1, double x2, double y2, std::optional<OleColour> c = {});
    void Box(double x1, double y1, double x2, double y2, std::optional<OleColour> c = {});
    void FilledBox(double x1, double y1, double x2, double y2, std::optional<OleColour> c = {});
    double currentX() const { return currentX_; }
    double currentY() const { return currentY_; }
    void SetCurrentX(double x) { currentX_ = x; }
    void SetCurrentY(double y) { currentY_ = y; }
    // Draws text at CurrentX/CurrentY. With newLine, CurrentX becomes 0 and
    // CurrentY moves below the text; without, CurrentX moves past its last line.
    void Print(std::wstring_view text, bool newLine = true);
    double TextWidth(std::wstring_view text) const;
    double TextHeight(std::wstring_view text) const;
    int LineHeightPixels() const;           // height of one line of "A"
    // DrawTextW of `text` in `r` (pixels) on hDC(), given only the part
    // ShownText keeps within the image (r.top may move down past lines
    // dropped above it).
    void DrawShownText(std::wstring_view text, RECT& r, UINT format);
    bool PaintPicture(HBITMAP picture, const PictureDraw& d);
    bool PaintPicture(HICON icon, const PictureDraw& d);  // mask colour ignored
    // A picture object: bitmaps and icons as above, metafiles through Render
    // (mask colour ignored; natural size from the picture's HIMETRIC size).
    bool PaintPicture(IPicture* picture, const PictureDraw& d);

    // Background picture (a copy is kept; null removes it).
    bool SetPicture(HBITMAP picture);
    HBITMAP picture() const { return picture_.get(); }

    // Presentation.
    void Refresh();                         // image to the window now
    void HandlePaint();                     // WM_PAINT: BeginPaint, image, EndPaint
    void DrawTo(HDC dc, const RECT& bounds) const;  // image stretched into bounds (logical units)
    void SetClip(const RECT* clip);                 // null: none
    // The control's own outline; the surface takes the region over (null:
    // the whole rectangle).
    void SetShape(HRGN shape);
    bool hasShape() const { return static_cast<bool>(shape_); }
    // Builds the window region again (child windows came, went or moved).
    void UpdateShape() { UpdateRegion(); }
    // Hides a shaped child window before it goes: without a redraw, then
    // its rectangle repainted in the parent and siblings once the burst of
    // windows going ends (uncovered.h). The window system would otherwise
    // work out what the region uncovers against every sibling's region, a
    // pass that grows with the siblings and their shapes, and the parent
    // would paint once per window. False (nothing done) for a window
    // without a region.
    bool HideShaped();

    // Back style and transparency.
    BackStyle backStyle() const { return backStyle_; }
    bool SetBackStyle(int style);           // 0 or 1; false otherwise
    OleColour maskColour() const { return mask_; }
    bool SetMaskColour(OleColour c);
    bool SetMaskPicture(HBITMAP picture);   // copied; null removes it
    bool SetMaskPictureFromImage();         // the current image becomes the mask picture
    // The mask picture: its top-left maskSize() pixels (a mask made from the
    // image reuses the bitmap of the one before where the image fits it).
    HBITMAP maskPicture() const { return maskPicture_.get(); }
    SIZE maskSize() const { return maskSize_; }

private:
    void FillImage(const PixelRect& r, COLORREF c);
    void Show(HDC target) const;
    void UpdateRegion();
    void BuildRegion();
    HRGN MaskRegion() const;   // the mask picture's pixels that differ from the mask colour
    HRGN BuildMaskRegion() const;
    void AddChildWindows(HRGN rgn) const;
    int Px(double units) const { return scale_.ToPixelX(units); }
    int Py(double units) const { return scale_.ToPixelY(units); }
    COLORREF Resolve(std::optional<OleColour> c) const;

    HWND hwnd_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ originalBitmap_ = nullptr;
    HGDIOBJ originalFont_ = nullptr;
    // The bitmap behind the image and the part of it that holds the image
    // as drawn so far; Realize brings that part to imageWidth_ x imageHeight_.
    mutable Bitmap image_;
    mutable void* bits_ = nullptr;
    mutable int bitmapWidth_ = 1, bitmapHeight_ = 1;
    mutable int keptWidth_ = 0, keptHeight_ = 0;
    mutable bool pending_ = false;
    int width_ = 0, height_ = 0;
    mutable int imageWidth_ = 0, imageHeight_ = 0;
    Scale scale_;
    OleColour back_ = 0x8000000F;  // button face
    OleColour fore_ = 0x80000012;  // button text
    FontDesc font_;
    Font hfont_;
    bool fontTransparent_ = true;
    double currentX_ = 0, currentY_ = 0;
    Bitmap picture_;
    BackStyle backStyle_ = BackStyle::Opaque;
    OleColour mask_ = 0x00C0C0C0;
    Bitmap maskPicture_;           // may be larger than the mask: its top-left maskSize_
    SIZE maskSize_{0, 0};
    mutable Region maskRegion_;   // MaskRegion's, for the mask picture and this colour
    mutable COLORREF maskRegionKey_ = CLR_INVALID;
    Region shape_;
    Region applied_;          // a copy of the region the window has
    bool regionSet_ = false;
    bool clipped_ = false;
    RECT clip_{};
};

}  // namespace rt::control
