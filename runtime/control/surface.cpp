#include "runtime/control/surface.h"

#include <olectl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <unordered_map>
#include <vector>

#include "runtime/control/text_rows.h"
#include "runtime/control/uncovered.h"

namespace rt::control {

namespace {

// 0x00RRGGBB (DIB pixel) <-> 0x00BBGGRR (COLORREF).
COLORREF FromDibPixel(std::uint32_t p) {
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

SIZE BitmapSize(HBITMAP bmp) {
    BITMAP bm{};
    if (!bmp || !GetObjectW(bmp, sizeof(bm), &bm)) return {0, 0};
    return {bm.bmWidth, std::abs(bm.bmHeight)};
}

// A 32-bit DIB copy of any bitmap (not selected into another DC).
Bitmap CopyToDib(HBITMAP src, void** bits, SIZE* size) {
    *bits = nullptr;
    const SIZE s = BitmapSize(src);
    *size = s;
    Bitmap copy(CreateDib32(s.cx, s.cy, bits));
    if (!copy) return copy;
    MemoryDC from, to;
    if (!from || !to) return Bitmap();
    SelectScope a(from.get(), src), b(to.get(), copy.get());
    if (!BitBlt(to.get(), 0, 0, s.cx, s.cy, from.get(), 0, 0, SRCCOPY)) return Bitmap();
    return copy;
}

// Keeps a copy of `picture` in `slot`, or clears it for none; false when the
// copy fails (the slot stays as it was).
bool KeepCopy(Bitmap& slot, HBITMAP picture) {
    if (!picture) {
        slot.reset();
        return true;
    }
    void* bits = nullptr;
    SIZE s{};
    Bitmap copy = CopyToDib(picture, &bits, &s);
    if (!copy) return false;
    slot = std::move(copy);
    return true;
}

// The largest image worth keeping for a window of w x h pixels: what the
// virtual screen can show. Asking costs server round trips under Wine, and
// controls resize often: a size within the last reading needs none; a larger
// one reads the screen again (it may have grown).
SIZE ImageLimit(int w, int h) {
    static std::atomic<int> lastX{0}, lastY{0};
    SIZE limit{lastX.load(std::memory_order_relaxed), lastY.load(std::memory_order_relaxed)};
    if (w > limit.cx || h > limit.cy) {
        limit = {std::max(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1), std::max(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1)};
        lastX.store(limit.cx, std::memory_order_relaxed);
        lastY.store(limit.cy, std::memory_order_relaxed);
    }
    return limit;
}

// Fills `all` with `colour` but for its part left of x1 and above y1: what
// lies beyond the image.
void FillBeyond(HDC target, const RECT& all, int x1, int y1, COLORREF colour) {
    Brush back(CreateSolidBrush(colour));
    const RECT right{x1, all.top, all.right, all.bottom}, below{all.left, y1, x1, all.bottom};
    FillRect(target, &right, back.get());
    FillRect(target, &below, back.get());
}

// Formats whose drawing depends on the whole text (ellipses, a changed or
// only measured text): such text is drawn whole.
constexpr UINT kWholeTextFormats = DT_CALCRECT | DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS | DT_MODIFYSTRING;
// Texts shorter than this are drawn whole.
constexpr size_t kShortText = 64;

// The advances of the font selected into a DC, asked once per character.
class Advances {
public:
    explicit Advances(HDC dc) : dc_(dc) { low_.fill(-1); }
    int operator()(wchar_t c) {
        int& slot = c < low_.size() ? low_[c] : high_.try_emplace(c, -1).first->second;
        if (slot < 0) {
            INT w = 0;
            slot = GetCharWidth32W(dc_, c, c, &w) ? std::max<int>(w, 0) : 0;
        }
        return slot;
    }

private:
    HDC dc_;
    std::array<int, 256> low_;
    std::unordered_map<wchar_t, int> high_;
};

// The shortest prefix of `text`, from `guess` characters on and doubling,
// that DrawTextW wraps into at least `rows` rows within r's width: its rows
// but the last are those of the whole text (a row depends only on the text
// up to its end and the character after it).
std::wstring_view WrappedRows(HDC dc, std::wstring_view text, const RECT& r, UINT format, long long rows,
                              long long lineHeight, size_t guess) {
    size_t n = std::max<size_t>(guess, 1);
    while (n < text.size() && n <= static_cast<size_t>(std::numeric_limits<int>::max())) {
        RECT calc{r.left, 0, r.right, 0};
        if (!DrawTextW(dc, text.data(), static_cast<int>(n), &calc, format | DT_CALCRECT)) break;
        if ((calc.bottom - calc.top) / lineHeight >= rows) return text.substr(0, n);
        n = n > text.size() / 2 ? text.size() : 2 * n;
    }
    return text;
}

}  // namespace

std::wstring_view ShownText(HDC dc, std::wstring_view text, RECT& r, UINT format, SIZE area, std::wstring& store) {
    TEXTMETRICW tm{};
    if (!dc || text.size() < kShortText || (format & kWholeTextFormats) || !GetTextMetricsW(dc, &tm)) return text;
    const long long lineHeight =
        std::max<long long>(tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0), 1);
    const bool single = format & DT_SINGLELINE;
    const bool wrap = (format & DT_WORDBREAK) && !single;
    if (!wrap && !single) {
        // Lines wholly above the area: each is one row of its own.
        long long skipped = 0;
        text.remove_prefix(LinesAbove(text, r.top, lineHeight, &skipped));
        r.top += static_cast<LONG>(skipped * lineHeight);
    }
    const bool clip = !(format & DT_NOCLIP);
    const long long right = clip ? std::min<long long>(r.right, area.cx) : area.cx;
    const long long bottom = clip ? std::min<long long>(r.bottom, area.cy) : area.cy;
    const long long reachX = std::max<long long>(right - r.left, 0);
    const long long reachY = std::max<long long>(bottom - r.top, 0);
    // Rows reaching into the area, and one below whose glyphs may reach up.
    const long long rows = reachY / lineHeight + 2;
    if (wrap) {
        // Rows come from the platform's own wrapping of a prefix that gives
        // one row more than needed (the last row of a prefix may differ).
        const long long width = std::max<long long>(static_cast<long long>(r.right) - r.left, 0);
        const long long perRow = width / std::max<long long>(tm.tmAveCharWidth, 1) + 2;
        return WrappedRows(dc, text, r, format, rows + 1, lineHeight,
                           static_cast<size_t>(std::min<long long>((rows + 1) * perRow, text.size())));
    }
    // Unwrapped: each line is a row; a left-aligned line shows only its
    // characters starting within twice its reach and a glyph's width.
    Advances advances(dc);
    const std::function<int(wchar_t)> advance = std::ref(advances);
    const bool left = !(format & (DT_CENTER | DT_RIGHT | DT_RTLREADING));
    const long long lineReach = 2 * reachX + tm.tmMaxCharWidth + lineHeight;
    return FirstLines(text, single ? 1 : rows, !single,
                      [&](std::wstring_view line) { return left ? LeftLineShows(line, lineReach, advance) : line.size(); },
                      store);
}

Surface::Surface() {
    dc_ = CreateCompatibleDC(nullptr);
    scale_.twipsPerPixelX = ScreenTwipsPerPixelX();
    scale_.twipsPerPixelY = ScreenTwipsPerPixelY();
    image_.reset(CreateDib32(1, 1, &bits_));
    if (dc_) {
        originalBitmap_ = SelectObject(dc_, image_.get());
        SetFont(font_);
    }
}

Surface::~Surface() {
    Detach();
    if (dc_) {
        if (originalBitmap_) SelectObject(dc_, originalBitmap_);
        if (originalFont_) SelectObject(dc_, originalFont_);
        DeleteDC(dc_);
    }
}

void Surface::Attach(HWND hwnd) {
    if (hwnd_ != hwnd) Detach();
    hwnd_ = hwnd;
    ResizeToClient();
    UpdateRegion();
}

void Surface::Detach() {
    if (hwnd_ && regionSet_ && IsWindow(hwnd_)) SetWindowRgn(hwnd_, nullptr, FALSE);
    regionSet_ = false;
    applied_.reset();
    hwnd_ = nullptr;
}

void Surface::ResizeToClient() {
    RECT rc{};
    if (hwnd_ && GetClientRect(hwnd_, &rc)) Resize(rc.right - rc.left, rc.bottom - rc.top);
}

void Surface::Resize(int w, int h) {
    ResizeLater(w, h);
    Realize();
}

void Surface::ResizeLater(int w, int h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (!dc_ || (w == width_ && h == height_)) return;
    const SIZE limit = ImageLimit(w, h);
    imageWidth_ = std::min<int>(w, limit.cx);
    imageHeight_ = std::min<int>(h, limit.cy);
    pending_ = imageWidth_ != keptWidth_ || imageHeight_ != keptHeight_;
    width_ = w;
    height_ = h;
    UpdateRegion();
}

void Surface::Realize() const {
    if (!pending_ || !dc_) return;
    pending_ = false;
    const int iw = imageWidth_, ih = imageHeight_;
    const long long area = static_cast<long long>(std::max(iw, 1)) * std::max(ih, 1);
    const bool fits = iw <= bitmapWidth_ && ih <= bitmapHeight_;
    if (!fits || area * 4 < static_cast<long long>(bitmapWidth_) * bitmapHeight_) {
        void* bits = nullptr;
        Bitmap next(CreateDib32(std::max(iw, 1), std::max(ih, 1), &bits));
        if (next) {
            {
                MemoryDC tmp;
                SelectScope sel(tmp.get(), next.get());
                BitBlt(tmp.get(), 0, 0, std::min(iw, keptWidth_), std::min(ih, keptHeight_), dc_, 0, 0, SRCCOPY);
            }
            SelectObject(dc_, next.get());
            image_ = std::move(next);
            bits_ = bits;
            bitmapWidth_ = std::max(iw, 1);
            bitmapHeight_ = std::max(ih, 1);
        } else {
            // No memory for it: the image stays within the bitmap it has.
            imageWidth_ = std::min(iw, bitmapWidth_);
            imageHeight_ = std::min(ih, bitmapHeight_);
        }
    }
    // What the image gained is in the back colour; what it lost is gone.
    const int kw = std::min(keptWidth_, imageWidth_), kh = std::min(keptHeight_, imageHeight_);
    if (kw < imageWidth_ || kh < imageHeight_) {
        Brush back(CreateSolidBrush(ResolveColour(back_)));
        const RECT right{kw, 0, imageWidth_, kh}, below{0, kh, imageWidth_, imageHeight_};
        FillRect(dc_, &right, back.get());
        FillRect(dc_, &below, back.get());
    }
    keptWidth_ = imageWidth_;
    keptHeight_ = imageHeight_;
}

COLORREF Surface::PixelAt(int x, int y) const {
    Realize();
    if (!bits_ || x < 0 || y < 0 || x >= imageWidth_ || y >= imageHeight_) return CLR_INVALID;
    GdiFlush();
    return FromDibPixel(static_cast<const std::uint32_t*>(bits_)[static_cast<size_t>(y) * bitmapWidth_ + x]);
}

bool Surface::SetScaleMode(int mode) {
    if (!IsValidScaleMode(mode)) return false;
    scale_.mode = static_cast<ScaleMode>(mode);
    return true;
}

bool Surface::SetBackColour(OleColour c) {
    if (!IsValidOleColour(c)) return false;
    back_ = c;
    Cls();
    return true;
}

bool Surface::SetForeColour(OleColour c) {
    if (!IsValidOleColour(c)) return false;
    fore_ = c;
    return true;
}

bool Surface::SetFont(const FontDesc& f) {
    if (!dc_) return false;
    LOGFONTW lf{};
    lf.lfHeight = -RoundToInt(BoundedFontPoints(f.size) * GetDeviceCaps(dc_, LOGPIXELSY) / 72.0);
    lf.lfWeight = f.weight;
    lf.lfItalic = f.italic;
    lf.lfUnderline = f.underline;
    lf.lfStrikeOut = f.strikethrough;
    lf.lfCharSet = static_cast<BYTE>(f.charset);
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH;
    wcsncpy(lf.lfFaceName, f.name.c_str(), LF_FACESIZE - 1);
    Font next(CreateFontIndirectW(&lf));
    if (!next) return false;
    HGDIOBJ old = SelectObject(dc_, next.get());
    if (!originalFont_) originalFont_ = old;
    hfont_ = std::move(next);
    try {
        font_ = f;
        font_.size = BoundedFontPoints(f.size);
    } catch (...) {
        return false;
    }
    return true;
}

COLORREF Surface::Resolve(std::optional<OleColour> c) const {
    return ResolveColour(c ? *c : fore_);
}

void Surface::FillImage(const PixelRect& r, COLORREF c) {
    Realize();
    Brush brush(CreateSolidBrush(c));
    RECT rc{r.left, r.top, r.right, r.bottom};
    FillRect(dc_, &rc, brush.get());
}

void Surface::Cls() {
    if (!dc_) return;
    Realize();
    FillImage({0, 0, std::max(imageWidth_, 1), std::max(imageHeight_, 1)}, ResolveColour(back_));
    if (picture_) {
        const SIZE s = BitmapSize(picture_.get());
        MemoryDC src(dc_);
        SelectScope sel(src.get(), picture_.get());
        BitBlt(dc_, 0, 0, s.cx, s.cy, src.get(), 0, 0, SRCCOPY);
    }
    currentX_ = currentY_ = 0;
}

void Surface::Line(double x1, double y1, double x2, double y2, std::optional<OleColour> c) {
    if (!dc_) return;
    Realize();
    Pen pen(CreatePen(PS_SOLID, 1, Resolve(c)));
    SelectScope sel(dc_, pen.get());
    MoveToEx(dc_, Px(x1), Py(y1), nullptr);
    LineTo(dc_, Px(x2), Py(y2));
    currentX_ = x2;
    currentY_ = y2;
}

void Surface::Box(double x1, double y1, double x2, double y2, std::optional<OleColour> c) {
    if (!dc_) return;
    Realize();
    const PixelRect r = BoxPixels(Px(x1), Py(y1), Px(x2), Py(y2));
    Brush brush(CreateSolidBrush(Resolve(c)));
    RECT rc{r.left, r.top, r.right, r.bottom};
    FrameRect(dc_, &rc, brush.get());
    currentX_ = x2;
    currentY_ = y2;
}

void Surface::FilledBox(double x1, double y1, double x2, double y2, std::optional<OleColour> c) {
    if (!dc_) return;
    FillImage(BoxPixels(Px(x1), Py(y1), Px(x2), Py(y2)), Resolve(c));
    currentX_ = x2;
    currentY_ = y2;
}

int Surface::LineHeightPixels() const {
    TEXTMETRICW tm{};
    return dc_ && GetTextMetricsW(dc_, &tm) ? tm.tmHeight : 0;
}

void Surface::DrawShownText(std::wstring_view text, RECT& r, UINT format) {
    if (!dc_) return;
    std::wstring store;
    const std::wstring_view shown = ShownText(dc_, text, r, format, {imageWidth_, imageHeight_}, store);
    DrawTextW(dc_, shown.data(), static_cast<int>(shown.size()), &r, format);
}

double Surface::TextWidth(std::wstring_view text) const {
    if (!dc_) return 0;
    int widest = 0;
    for (auto line : SplitLines(text)) {
        SIZE s{};
        if (!line.empty() && GetTextExtentPoint32W(dc_, line.data(), static_cast<int>(line.size()), &s))
            widest = std::max(widest, static_cast<int>(s.cx));
    }
    return scale_.ToUnitsX(widest);
}

double Surface::TextHeight(std::wstring_view text) const {
    return scale_.ToUnitsY(static_cast<double>(SplitLines(text).size()) * LineHeightPixels());
}

void Surface::Print(std::wstring_view text, bool newLine) {
    if (!dc_) return;
    Realize();
    const int lineHeight = LineHeightPixels();
    SetTextColor(dc_, ResolveColour(fore_));
    SetBkColor(dc_, ResolveColour(back_));
    SetBkMode(dc_, fontTransparent_ ? TRANSPARENT : OPAQUE);
    SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    int x = Px(currentX_);
    int y = Py(currentY_);
    int endX = x;
    const auto lines = SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            x = 0;
            y += lineHeight;
        }
        const auto line = lines[i];
        SIZE s{};
        if (!line.empty()) {
            TextOutW(dc_, x, y, line.data(), static_cast<int>(line.size()));
            GetTextExtentPoint32W(dc_, line.data(), static_cast<int>(line.size()), &s);
        }
        endX = x + s.cx;
    }
    if (newLine) {
        currentX_ = 0;
        currentY_ = scale_.ToUnitsY(y + lineHeight);
    } else {
        currentX_ = scale_.ToUnitsX(endX);
        currentY_ = scale_.ToUnitsY(y);
    }
}

bool Surface::PaintPicture(HBITMAP picture, const PictureDraw& d) {
    if (!dc_ || !picture) return false;
    Realize();
    const SIZE s = BitmapSize(picture);
    const int sx = d.srcX, sy = d.srcY;
    const int sw = d.srcWidth < 0 ? s.cx - sx : d.srcWidth;
    const int sh = d.srcHeight < 0 ? s.cy - sy : d.srcHeight;
    if (sw <= 0 || sh <= 0) return false;
    const int dx = Px(d.x), dy = Py(d.y);
    const int dw = d.width < 0 ? sw : scale_.ToPixelX(d.width);
    const int dh = d.height < 0 ? sh : scale_.ToPixelY(d.height);
    if (dw <= 0 || dh <= 0) return true;  // nothing to draw
    MemoryDC src(dc_);
    if (!src) return false;
    SelectScope sel(src.get(), picture);
    if (d.maskColour) {
        if (!IsValidOleColour(*d.maskColour)) return false;
        return TransparentBlt(dc_, dx, dy, dw, dh, src.get(), sx, sy, sw, sh,
                              ResolveColour(*d.maskColour)) != FALSE;
    }
    const int oldMode = SetStretchBltMode(dc_, COLORONCOLOR);
    const BOOL ok = StretchBlt(dc_, dx, dy, dw, dh, src.get(), sx, sy, sw, sh, SRCCOPY);
    SetStretchBltMode(dc_, oldMode);
    return ok != FALSE;
}

bool Surface::PaintPicture(HICON icon, const PictureDraw& d) {
    if (!dc_ || !icon) return false;
    Realize();
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return false;
    Bitmap colour(info.hbmColor), mask(info.hbmMask);  // GetIconInfo made copies
    SIZE s = BitmapSize(info.hbmColor ? info.hbmColor : info.hbmMask);
    if (!info.hbmColor) s.cy /= 2;
    const int dw = d.width < 0 ? s.cx : scale_.ToPixelX(d.width);
    const int dh = d.height < 0 ? s.cy : scale_.ToPixelY(d.height);
    return DrawIconEx(dc_, Px(d.x), Py(d.y), icon, dw, dh, 0, nullptr, DI_NORMAL) != FALSE;
}

bool Surface::PaintPicture(IPicture* picture, const PictureDraw& d) {
    if (!dc_ || !picture) return false;
    Realize();
    SHORT type = PICTYPE_NONE;
    OLE_HANDLE handle = 0;
    if (FAILED(picture->get_Type(&type)) || FAILED(picture->get_Handle(&handle))) return false;
    if (type == PICTYPE_BITMAP)
        return PaintPicture(static_cast<HBITMAP>(LongToHandle(static_cast<LONG>(handle))), d);
    if (type == PICTYPE_ICON)
        return PaintPicture(static_cast<HICON>(LongToHandle(static_cast<LONG>(handle))), d);
    if (type != PICTYPE_METAFILE && type != PICTYPE_ENHMETAFILE) return false;
    OLE_XSIZE_HIMETRIC hmW = 0;
    OLE_YSIZE_HIMETRIC hmH = 0;
    if (FAILED(picture->get_Width(&hmW)) || FAILED(picture->get_Height(&hmH))) return false;
    const int dw = d.width < 0 ? MulDiv(hmW, GetDeviceCaps(dc_, LOGPIXELSX), 2540)
                               : scale_.ToPixelX(d.width);
    const int dh = d.height < 0 ? MulDiv(hmH, GetDeviceCaps(dc_, LOGPIXELSY), 2540)
                                : scale_.ToPixelY(d.height);
    return SUCCEEDED(picture->Render(dc_, Px(d.x), Py(d.y), dw, dh, 0, hmH, hmW, -hmH, nullptr));
}

bool Surface::SetPicture(HBITMAP picture) {
    if (!KeepCopy(picture_, picture)) return false;
    Cls();
    return true;
}

void Surface::Refresh() {
    // A hidden window shows nothing now; its paint draws the image once shown.
    if (!hwnd_ || !dc_ || !IsWindowVisible(hwnd_)) return;
    WindowDC target(hwnd_);
    if (!target) return;
    Show(target.get());
    ValidateRect(hwnd_, nullptr);
}

void Surface::HandlePaint() {
    if (!hwnd_) return;
    PAINTSTRUCT ps{};
    HDC target = BeginPaint(hwnd_, &ps);
    if (target && dc_) Show(target);
    EndPaint(hwnd_, &ps);
}

// The image at the window's top left; what lies beyond it (a window larger
// than the virtual screen) in the back colour.
void Surface::Show(HDC target) const {
    Realize();
    BitBlt(target, 0, 0, imageWidth_, imageHeight_, dc_, 0, 0, SRCCOPY);
    if (width_ > imageWidth_ || height_ > imageHeight_)
        FillBeyond(target, {0, 0, width_, height_}, imageWidth_, imageHeight_, ResolveColour(back_));
}

void Surface::DrawTo(HDC target, const RECT& b) const {
    if (!target || !dc_ || width_ <= 0 || height_ <= 0) return;
    Realize();
    const int w = b.right - b.left, h = b.bottom - b.top;
    std::vector<RECT> parts;
    if (backStyle_ == BackStyle::Transparent) {
        // Only what the window region shows: each of the mask's rectangles,
        // placed by the same arithmetic so that neighbours meet exactly
        // (logical units: metafiles and flipped mappings come out right).
        HRGN mask = MaskRegion();
        if (!mask) return;
        const DWORD size = GetRegionData(mask, 0, nullptr);
        std::vector<std::uint8_t> data(size ? size : sizeof(RGNDATAHEADER));
        auto* rd = reinterpret_cast<RGNDATA*>(data.data());
        const bool read = size && GetRegionData(mask, size, rd) == size;
        DeleteObject(mask);
        if (!read) return;
        const auto* r = reinterpret_cast<const RECT*>(rd->Buffer);
        parts.assign(r, r + rd->rdh.nCount);
    } else {
        parts.push_back({0, 0, imageWidth_, imageHeight_});
        if (imageWidth_ < width_ || imageHeight_ < height_) {
            // Beyond the image (a control larger than the screen): the back colour.
            FillBeyond(target, b, b.left + MulDiv(imageWidth_, w, width_), b.top + MulDiv(imageHeight_, h, height_),
                       ResolveColour(back_));
        }
    }
    const int oldMode = SetStretchBltMode(target, COLORONCOLOR);
    for (const RECT& p : parts) {
        const int x0 = b.left + MulDiv(p.left, w, width_), x1 = b.left + MulDiv(p.right, w, width_);
        const int y0 = b.top + MulDiv(p.top, h, height_), y1 = b.top + MulDiv(p.bottom, h, height_);
        const int sw = p.right - p.left, sh = p.bottom - p.top;
        if (x1 - x0 == sw && y1 - y0 == sh)
            BitBlt(target, x0, y0, sw, sh, dc_, p.left, p.top, SRCCOPY);
        else
            StretchBlt(target, x0, y0, x1 - x0, y1 - y0, dc_, p.left, p.top, sw, sh, SRCCOPY);
    }
    SetStretchBltMode(target, oldMode);
}

void Surface::SetShape(HRGN shape) {
    shape_.reset(shape);
    UpdateRegion();
}

void Surface::SetClip(const RECT* clip) {
    clipped_ = clip != nullptr;
    clip_ = clip ? *clip : RECT{};
    UpdateRegion();
}

bool Surface::SetBackStyle(int style) {
    if (style != 0 && style != 1) return false;
    backStyle_ = static_cast<BackStyle>(style);
    UpdateRegion();
    return true;
}

bool Surface::SetMaskColour(OleColour c) {
    if (!IsValidOleColour(c)) return false;
    mask_ = c;
    UpdateRegion();
    return true;
}

bool Surface::SetMaskPicture(HBITMAP picture) {
    if (!picture && !maskPicture_) return true;
    if (!KeepCopy(maskPicture_, picture)) return false;
    maskSize_ = BitmapSize(maskPicture_.get());
    maskRegion_.reset();
    UpdateRegion();
    return true;
}

bool Surface::SetMaskPictureFromImage() {
    Realize();
    if (!dc_ || !bits_ || imageWidth_ <= 0 || imageHeight_ <= 0) return SetMaskPicture(nullptr);
    // The image and the mask are top-down 32-bit DIB sections: a copy of the
    // bits, into the mask already held when the image fits it as it would
    // fit the image's own bitmap (a fresh section costs a page fault per
    // 4 KB on first touch).
    void* bits = nullptr;
    DIBSECTION ds{};
    const bool reuse = maskPicture_ && GetObjectW(maskPicture_.get(), sizeof ds, &ds) == sizeof ds &&
                       ds.dsBm.bmBits && ds.dsBm.bmBitsPixel == 32 && ds.dsBm.bmWidth >= imageWidth_ &&
                       std::abs(ds.dsBm.bmHeight) >= imageHeight_ &&
                       4LL * imageWidth_ * imageHeight_ >=
                           static_cast<long long>(ds.dsBm.bmWidth) * std::abs(ds.dsBm.bmHeight);
    Bitmap fresh;
    size_t maskStride = static_cast<size_t>(imageWidth_) * 4;
    if (reuse) {
        bits = ds.dsBm.bmBits;
        maskStride = static_cast<size_t>(ds.dsBm.bmWidth) * 4;
    } else {
        fresh.reset(CreateDib32(imageWidth_, imageHeight_, &bits));
        if (!fresh || !bits) return false;
    }
    GdiFlush();
    const size_t row = static_cast<size_t>(imageWidth_) * 4, stride = static_cast<size_t>(bitmapWidth_) * 4;
    auto* to = static_cast<std::uint8_t*>(bits);
    const auto* from = static_cast<const std::uint8_t*>(bits_);
    // The same pixels again (a control that draws the same face): the
    // region built from them stands.
    bool same = reuse && maskRegion_ && maskSize_.cx == imageWidth_ && maskSize_.cy == imageHeight_;
    for (int y = 0; y < imageHeight_ && same; ++y) same = !std::memcmp(to + maskStride * y, from + stride * y, row);
    if (same) return true;
    for (int y = 0; y < imageHeight_; ++y) std::memcpy(to + maskStride * y, from + stride * y, row);
    if (!reuse) maskPicture_ = std::move(fresh);
    maskSize_ = {imageWidth_, imageHeight_};
    maskRegion_.reset();
    UpdateRegion();
    return true;
}

void Surface::UpdateRegion() {
    try {
        BuildRegion();
    } catch (...) {
        // Out of memory: the window keeps its previous shape.
    }
}

void Surface::BuildRegion() {
    if (!hwnd_) return;
    // Each part limits the region further: none of them is the whole window.
    Region rgn;
    const auto limit = [&rgn](HRGN part) {
        if (!part) return false;
        if (rgn) {
            CombineRgn(rgn.get(), rgn.get(), part, RGN_AND);
            DeleteObject(part);
        } else {
            rgn.reset(part);
        }
        return true;
    };
    if (shape_) {
        HRGN copy = CreateRectRgn(0, 0, 0, 0);
        if (!copy || CombineRgn(copy, shape_.get(), nullptr, RGN_COPY) == ERROR) {
            if (copy) DeleteObject(copy);
            return;
        }
        limit(copy);
    }
    if (backStyle_ == BackStyle::Transparent) {
        HRGN mask = MaskRegion();
        if (!mask) return;
        AddChildWindows(mask);
        limit(mask);
    }
    if (clipped_ && !limit(CreateRectRgnIndirect(&clip_))) return;
    if (!rgn) {
        if (regionSet_) SetWindowRgn(hwnd_, nullptr, TRUE);
        regionSet_ = false;
        applied_.reset();
        return;
    }
    if (regionSet_ && applied_ && EqualRgn(applied_.get(), rgn.get())) return;
    Region copy(CreateRectRgn(0, 0, 0, 0));
    if (copy) CombineRgn(copy.get(), rgn.get(), nullptr, RGN_COPY);
    if (SetWindowRgn(hwnd_, rgn.get(), TRUE)) {
        rgn.release();   // the window owns the region now
        regionSet_ = true;
        applied_ = std::move(copy);
    }
}

bool Surface::HideShaped() {
    if (!hwnd_ || !regionSet_ || !IsWindowVisible(hwnd_) || !(GetWindowLongW(hwnd_, GWL_STYLE) & WS_CHILD))
        return false;
    const HWND parent = GetParent(hwnd_);
    RECT r{};
    if (!parent || !GetWindowRect(hwnd_, &r)) return false;
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    // No erase of the parent now either: an erase it has pending would run
    // here, against every sibling's region.
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOREDRAW | SWP_DEFERERASE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                     SWP_NOACTIVATE);
    RepaintUncovered(parent, r);
    return true;
}

// The rectangles of the window's visible children join the mask.
void Surface::AddChildWindows(HRGN rgn) const {
    for (HWND w = GetWindow(hwnd_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (!(GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE)) continue;
        RECT r{};
        GetWindowRect(w, &r);
        MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
        Region child(CreateRectRgnIndirect(&r));
        if (child) CombineRgn(rgn, rgn, child.get(), RGN_OR);
    }
}

HRGN Surface::MaskRegion() const {
    // Built once for the mask picture and colour; a copy each time.
    const COLORREF key = ResolveColour(mask_);
    if (!maskRegion_ || maskRegionKey_ != key) {
        maskRegion_.reset(BuildMaskRegion());
        maskRegionKey_ = key;
        if (!maskRegion_) return nullptr;
    }
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    if (copy && CombineRgn(copy, maskRegion_.get(), nullptr, RGN_COPY) == ERROR) {
        DeleteObject(copy);
        return nullptr;
    }
    return copy;
}

HRGN Surface::BuildMaskRegion() const {
    // Runs of pixels that differ from the mask colour, row by row.
    std::vector<RECT> rects;
    SIZE bound{1, 1};
    if (maskPicture_) {
        DIBSECTION ds{};
        if (GetObjectW(maskPicture_.get(), sizeof(ds), &ds) == sizeof(ds) && ds.dsBm.bmBits &&
            ds.dsBm.bmBitsPixel == 32) {
            GdiFlush();
            const int stride = ds.dsBm.bmWidth;
            const int w = std::min<int>(maskSize_.cx, stride), h = std::min<int>(maskSize_.cy, std::abs(ds.dsBm.bmHeight));
            bound = {std::max(w, 1), std::max(h, 1)};
            const auto* px = static_cast<const std::uint32_t*>(ds.dsBm.bmBits);
            const COLORREF m = ResolveColour(mask_);
            const std::uint32_t key = (GetRValue(m) << 16) | (GetGValue(m) << 8) | GetBValue(m);
            for (int y = 0; y < h; ++y) {
                const std::uint32_t* row = px + static_cast<size_t>(y) * stride;
                for (int x = 0; x < w;) {
                    if ((row[x] & 0xFFFFFF) == key) {
                        ++x;
                        continue;
                    }
                    const int start = x;
                    while (x < w && (row[x] & 0xFFFFFF) != key) ++x;
                    rects.push_back({start, y, x, y + 1});
                }
            }
        }
    }
    std::vector<std::uint8_t> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    auto* rd = reinterpret_cast<RGNDATA*>(data.data());
    rd->rdh.dwSize = sizeof(RGNDATAHEADER);
    rd->rdh.iType = RDH_RECTANGLES;
    rd->rdh.nCount = static_cast<DWORD>(rects.size());
    rd->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
    rd->rdh.rcBound = {0, 0, bound.cx, bound.cy};
    if (!rects.empty()) std::memcpy(rd->Buffer, rects.data(), rects.size() * sizeof(RECT));
    return rects.empty() ? CreateRectRgn(0, 0, 0, 0) : ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), rd);
}

}  // namespace rt::control
