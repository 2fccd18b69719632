/*
 * Builds a popup menu from items added between BeginMenu and EndMenu, paints it with GDI+ and GDI,
 * and reports the pointer and buttons as events. EndMenu runs Build, which sizes and shapes the
 * window, draws the highlight bar and makes brushes and fonts, then ComposeLayers, which draws a
 * caption-free `plain` layer and a `base` layer with captions. Render copies `base` and overlays
 * the hot item's row. ShowMenu places the window and starts the button poll, and mouse movement
 * starts the hover poll. Both polls read the cursor and key state rather than window messages, and
 * share `ticking_` so that hiding waits for a tick's end.
 */
#include "kaldrien/menus/c_menu.h"

#include "kaldrien/gdiplus/images.h"
#include "kaldrien/input/member_util.h"
#include "runtime/control/popup.h"
#include "runtime/control/scale.h"

namespace kaldrien {

using namespace members;
namespace flat = gdip::flat;
using menus::Kind;

namespace {

// The outline colour that FillBody writes into the chamfered octagon around the ramps.
constexpr Gdiplus::ARGB kBody = 0xFF19555F;
// Side of the design-time face in pixels; Resize turns it into twips for the control's size.
constexpr int kFaceSize = 32;

// The submenu arrow: a solid triangle pointing right over columns 6 to 9
// and rows 4 to 10 of a 16 x 16 cell, its left column a shade lighter.
void DrawArrow(HDC dc, int x, int y) {
    // The row width is 4 - |row - 7|: row 4 gives 1 column, row 7 gives 4 (columns 6 to 9) and row
    // 10 gives 1 again, so the widest column sits at the middle row.
    for (int row = 4; row <= 10; ++row) {
        const int width = 4 - std::abs(row - 7);
        for (int col = 6; col < 6 + width; ++col)
            SetPixelV(dc, x + col, y + row, col == 6 ? RGB(49, 107, 157) : RGB(41, 101, 153));
    }
}

// ARGB a over b, both opaque results.
std::uint32_t Lerp(std::uint32_t from, std::uint32_t to, double t) {
    // Interpolates each colour channel linearly and rounds it; e.g. 0xCC (204) toward 0xB7 (183)
    // at t = 0.25 gives 198.75, rounded to 199. Alpha is forced to 0xFF.
    auto ch = [&](int shift) {
        const double a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
        return static_cast<std::uint32_t>(rt::control::RoundToInt(a + (b - a) * t)) << shift;
    };
    return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

// The menu's body into a layer of w x h: the octagon cut 3 pixels at each
// corner in the outline colour, the icon column's ramp (3, 3, w - 6, h - 6)
// and the captions' ramp (29, 3, w - 32, h - 6), top to bottom.
void FillBody(gdip::Layer& layer, int w, int h) {
    // Without a pixel buffer nothing is written; GdiFlush makes pending GDI drawing on the layer
    // finish before the pixels are written directly.
    auto* px = static_cast<std::uint32_t*>(layer.bits());
    if (!px) return;
    GdiFlush();
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = px + static_cast<size_t>(y) * w;
        // Cuts the corners diagonally: with h = 20, row 0 is inset 3, row 1 is inset 2, row 2 is
        // inset 1, and rows 3 to 16 are full width.
        const int inset = std::max(0, 3 - std::min(y, h - 1 - y));
        for (int x = inset; x < w - inset; ++x) row[x] = kBody;
        // The first and last three rows stay outline only; the ramps fill the rows in between.
        if (y < 3 || y >= h - 3) continue;
        // t is measured at each row's centre across the h - 6 inner rows; with h = 26, row 3 gives
        // 0.025 and row 22 gives 0.975. The guard keeps the division away from zero.
        const double t = h > 6 ? (y + 0.5 - 3) / (h - 6) : 0;
        const std::uint32_t column = Lerp(0xFFCCE9FD, 0xFFB7DEF9, t), captions = Lerp(0xFFEDF6FE, 0xFFD9EEFB, t);
        // Pixels 3 to 28 form the icon column's ramp, and everything from 29 to w - 4 forms the
        // captions' ramp.
        for (int x = 3; x < w - 3; ++x) row[x] = x < 29 ? column : captions;
    }
}

// If GDI+ fails to make the gradient, the returned Brush stays empty.
gdip::Brush LineBrush(float x1, float y1, float x2, float y2, Gdiplus::ARGB from, Gdiplus::ARGB to,
                      Gdiplus::WrapMode wrap) {
    gdip::Brush b;
    const Gdiplus::PointF p1(x1, y1), p2(x2, y2);
    Gdiplus::GpLineGradient* g = nullptr;
    if (flat::GdipCreateLineBrush(&p1, &p2, from, to, wrap, &g) == Gdiplus::Ok) b.reset(g);
    return b;
}

// As with LineBrush, a failed creation leaves the Brush empty.
gdip::Brush SolidBrush(Gdiplus::ARGB c) {
    gdip::Brush b;
    Gdiplus::GpSolidFill* f = nullptr;
    if (flat::GdipCreateSolidFill(c, &f) == Gdiplus::Ok) b.reset(f);
    return b;
}

// "宋体" at 12 pixels; a family GDI+ cannot find falls back to its sans serif.
void MakeFont(int style, gdip::FontFamily& family, gdip::Font& font, gdip::StringFormat& format) {
    if (flat::GdipCreateFontFamilyFromName(L"宋体", nullptr, family.put()) != Gdiplus::Ok)
        flat::GdipGetGenericFontFamilySansSerif(family.put());
    // The font is made only when some family was obtained; an empty font makes DrawText skip every
    // caption.
    if (family) flat::GdipCreateFont(family.get(), 12.0f, style, Gdiplus::UnitPixel, font.put());
    // Text starts at the left of its rectangle and is centred vertically in it, so a caption sits
    // in the middle of its row's height.
    if (flat::GdipCreateStringFormat(0, LANG_NEUTRAL, format.put()) == Gdiplus::Ok) {
        flat::GdipSetStringFormatAlign(format.get(), Gdiplus::StringAlignmentNear);
        flat::GdipSetStringFormatLineAlign(format.get(), Gdiplus::StringAlignmentCenter);
    }
}

void DrawText(Gdiplus::GpGraphics* g, const std::wstring& text, const gdip::Font& font,
              const gdip::StringFormat& format, const gdip::Brush& brush, float x, float y, float w, float h) {
    // Empty runs and a missing font draw nothing; this lets DrawCaption pass empty before or after
    // runs without checks.
    if (text.empty() || !font) return;
    const Gdiplus::RectF r(x, y, w, h);
    flat::GdipDrawString(g, text.c_str(), static_cast<INT>(text.size()), font.get(), &r, format.get(), brush.get());
}

}  // namespace

const rt::control::ControlClass cMenu::kClass{
    &CLSID_cMenu, &IID__cMenu, &DIID___cMenu, kMiscStatus, {4260, 3150}, {}, {}, L"cMenu"};

// Both polls tick every 50 ms; Terminate disables them before the items and drawing are released.
cMenu::cMenu() : ControlOf(kClass) {
    hover_.SetInterval(50);
    hover_.SetCallback([this] { HoverTick(); });
    buttons_.SetInterval(50);
    buttons_.SetCallback([this] { ButtonTick(); });
}

void cMenu::Initialize() {
    // Key preview is switched on so key presses reach OnKeyPress while the menu has focus.
    surface().SetScaleMode(3);
    surface().SetBackColour(0xFFFFFF);
    SetKeyPreview(true);
}

// Design mode follows the container's ambient user mode, both for a new instance and for a loaded
// one.
void cMenu::InitProperties() { designMode_ = !ambient().UserMode(); }

void cMenu::ReadProperties(rt::control::PropertyReader&) { designMode_ = !ambient().UserMode(); }

void cMenu::Resize() {
    // Only the design-time control is snapped to a square of kFaceSize pixels; at run time Build
    // sets the size. Comparing first avoids setting a size that is already right.
    if (!designMode_) return;
    const double tpp = surface().scale().twipsPerPixelX;
    const int side = rt::control::TwipsOfPixels(kFaceSize, tpp);
    if (WidthTwips() != side || HeightTwips() != side) SetSize(side, side);
}

void cMenu::Paint() {
    if (designMode_) DrawDesignFace();
}

void cMenu::Terminate() {
    // The polls stop in both modes; only run mode holds items and a cached drawing to release.
    hover_.SetEnabled(false);
    buttons_.SetEnabled(false);
    if (designMode_) return;
    items_.Clear();
    drawing_.reset();
}

LRESULT cMenu::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;   // a shown menu never takes the activation
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
        // Buttons are polled; the window never captures the mouse.
        return DefWindowProcW(hWnd(), msg, wParam, lParam);
    default:
        return Control::WindowProc(msg, wParam, lParam);
    }
}

// An empty caption measures as 0 without calling the surface; the const_cast is there because
// surface() is not const here.
double cMenu::CaptionWidth(const std::wstring& text) const {
    return text.empty() ? 0.0 : const_cast<cMenu*>(this)->surface().TextWidth(text);
}

// ---- building -----------------------------------------------------------------

STDMETHODIMP cMenu::BeginMenu(long MenuWidth) {
    // Clearing the hot item keeps Render from highlighting an index from the previous menu.
    items_.Begin(MenuWidth);
    hotId_ = -1;
    hotIndex_ = -1;
    return S_OK;
}

STDMETHODIMP cMenu::AddMenu(long ItemID, MenuItemType ItemType, BSTR Caption, long Icon, long IconW, long IconH) {
    const std::wstring caption = Text(Caption);
    // Each caption's width is measured as it is added and handed to the layout; bumping version_
    // makes the next Render recompose the layers.
    items_.Add(ItemID, static_cast<long>(ItemType), caption, Icon, IconW, IconH, CaptionWidth(caption));
    ++version_;
    return S_OK;
}

STDMETHODIMP cMenu::EndMenu() {
    return rt::com::Guard([&] {
        // Order matters: End finishes the layout that gives Build its width and height, and Build
        // makes the layers that Render copies.
        items_.End();
        Build();
        Render();
        return S_OK;
    });
}

void cMenu::Build() {
    // Dropping the old drawing first means ComposeLayers and Render skip drawing until the new one
    // is complete.
    drawing_.reset();
    const int w = items_.width(), h = items_.height();
    const double tppX = surface().scale().twipsPerPixelX, tppY = surface().scale().twipsPerPixelY;
    // The control's size goes to the container in twips, while the surface is sized in pixels,
    // with negative sizes clamped to 0.
    SetSize(rt::control::TwipsOfPixels(w, tppX), rt::control::TwipsOfPixels(h, tppY));
    surface().Resize(std::max(w, 0), std::max(h, 0));

    auto d = std::make_unique<Drawing>();
    // The window's shape: the chamfered outline.
    {
        gdip::Path outline;
        // The 3-pixel chamfer matches the corners FillBody cuts, so the window shape hides exactly
        // the unpainted corners.
        gdip::MakeChamferRectPath(0, 0, static_cast<float>(w), static_cast<float>(h), 3, outline);
        gdip::Region region;
        gdip::Graphics g;
        flat::GdipCreateFromHDC(surface().hDC(), g.put());
        if (outline && g && flat::GdipCreateRegionPath(outline.get(), region.put()) == Gdiplus::Ok) {
            HRGN shape = nullptr;
            if (flat::GdipGetRegionHRgn(region.get(), g.get(), &shape) == Gdiplus::Ok && shape)
                surface().SetShape(shape);
        }
    }
    // The highlight bar, premultiplied for blending over the item.
    if (d->hot.Make(w - 6, menus::kItemHeight)) {
        gdip::Graphics g;
        d->hot.Graphics(g);
        if (g) {
            flat::GdipSetSmoothingMode(g.get(), Gdiplus::SmoothingModeAntiAlias);
            gdip::Path bar;
            // The rounded rectangle is one pixel narrower and shorter than the layer, leaving room
            // for the 1-pixel outline, which the pen draws with the same gradient as the fill.
            gdip::MakeRoundRectPath(0, 0, static_cast<float>(w - 7), 21, 4, bar);
            gdip::Brush fill = LineBrush(0, 0, 0, 22, 0xFF00B9ED, 0xFF009CD7, Gdiplus::WrapModeTileFlipY);
            gdip::Pen pen;
            flat::GdipCreatePen2(fill.get(), 1.0f, Gdiplus::UnitPixel, pen.put());
            if (bar) {
                flat::GdipFillPath(g.get(), fill.get(), bar.get());
                flat::GdipDrawPath(g.get(), pen.get(), bar.get());
            }
        }
    }
    // Hot captions use the white brush over the bar, and all other captions use the dark one.
    d->textBrush = SolidBrush(0xFF001524);
    d->hotTextBrush = SolidBrush(0xFFFFFFFF);
    MakeFont(Gdiplus::FontStyleRegular, d->textFamily, d->textFont, d->textFormat);
    // A second, underlined font draws only the access-key character.
    MakeFont(Gdiplus::FontStyleUnderline, d->keyFamily, d->keyFont, d->keyFormat);
    // drawing_ must be set before ComposeLayers, which returns at once without it.
    drawing_ = std::move(d);
    ComposeLayers();
}

// The menu without a hot item, drawn once per build (or when the items
// changed since): `plain` holds the body, separators, icons and arrows,
// `base` the same with every caption in the normal colour.
void cMenu::ComposeLayers() {
    if (!drawing_) return;
    Drawing& d = *drawing_;
    // The versions are recorded before any early return, so a failed compose is not retried until
    // the items or images change again.
    d.version = version_;
    d.images = gdip::ImagesVersion();
    const int w = items_.width(), h = items_.height();
    if (!d.plain.Make(w, h) || !d.base.Make(w, h)) return;
    {
        gdip::Graphics graphics;
        d.plain.Graphics(graphics);
        Gdiplus::GpGraphics* g = graphics.get();
        if (!g) return;
        // The body (the chamfered octagon in the outline colour) and the two
        // vertical ramps, written straight into the pixels.
        FillBody(d.plain, w, h);
        gdip::Pen pen;
        flat::GdipCreatePen1(kBody, 1.0f, Gdiplus::UnitPixel, pen.put());
        // Separators: two lines fading in from each end to the middle.
        const float half = static_cast<float>(w) / 2.0f - 16.0f;
        gdip::Brush upper = LineBrush(29, 0, 29 + half, 0, 0x00B2DEF6, 0xFFB2DEF6, Gdiplus::WrapModeTileFlipX);
        gdip::Brush lower = LineBrush(29, 0, 29 + half, 0, 0x00FEFFFF, 0xFFFEFFFF, Gdiplus::WrapModeTileFlipX);
        for (const menus::MenuItem& m : items_.items()) {
            if (m.kind() != Kind::Split) continue;
            // Each separator is two 1-pixel lines, one darker and one lighter, just below the
            // item's top.
            const int top = rt::control::RoundToInt(m.item.y);
            flat::GdipFillRectangleI(g, upper.get(), 29, top + 1, w - 32, 1);
            flat::GdipFillRectangleI(g, lower.get(), 29, top + 2, w - 32, 1);
        }
        // Only the two rings are antialiased; smoothing is switched off again before the icons are
        // drawn.
        flat::GdipSetSmoothingMode(g, Gdiplus::SmoothingModeAntiAlias);
        gdip::Path ring;
        // The outer ring is light blue with radius 8, and the inner ring one pixel in is white
        // with radius 6.
        gdip::MakeRoundRectPath(1, 1, static_cast<float>(w - 3), static_cast<float>(h - 3), 8, ring);
        flat::GdipSetPenColor(pen.get(), 0xFF89D6FF);
        if (ring) flat::GdipDrawPath(g, pen.get(), ring.get());
        gdip::MakeRoundRectPath(2, 2, static_cast<float>(w - 5), static_cast<float>(h - 5), 6, ring);
        flat::GdipSetPenColor(pen.get(), 0xFFFFFFFF);
        if (ring) flat::GdipDrawPath(g, pen.get(), ring.get());
        flat::GdipSetSmoothingMode(g, Gdiplus::SmoothingModeNone);
        for (const menus::MenuItem& m : items_.items()) {
            // An icon of 0 means no icon; handles that ImageOf cannot resolve are skipped too.
            if (m.kind() == Kind::Split || m.icon == 0) continue;
            if (Gdiplus::GpImage* icon = gdip::ImageOf(m.icon)) {
                // IconPlace gives the icon's top-left corner from the item's top and the icon's
                // size.
                const menus::IconSpot at = menus::IconPlace(m.item.y, m.iconW, m.iconH);
                flat::GdipDrawImageRectI(g, icon, at.left, at.top, m.iconW, m.iconH);
            }
        }
    }
    // The arrows are drawn with GDI pixels on the layer's DC after the GDI+ graphics for it have
    // gone out of scope; each Flick item gets one 18 pixels from the right edge, 3 pixels below
    // its text top.
    for (const menus::MenuItem& m : items_.items())
        if (m.kind() == Kind::Flick) DrawArrow(d.plain.dc(), w - 18, rt::control::RoundToInt(m.text.y) + 3);
    // `base` begins as a copy of `plain`, then gains the captions; `plain` stays caption-free so
    // Render can restore the hot row without its normal caption.
    BitBlt(d.base.dc(), 0, 0, w, h, d.plain.dc(), 0, 0, SRCCOPY);
    gdip::Graphics graphics;
    d.base.Graphics(graphics);
    if (!graphics) return;
    for (const menus::MenuItem& m : items_.items())
        if (m.kind() != Kind::Split) DrawCaption(graphics.get(), m, d.textBrush);
}

// A caption in its brush, the access-key character underlined.
void cMenu::DrawCaption(Gdiplus::GpGraphics* g, const menus::MenuItem& m, const gdip::Brush& brush) {
    const Drawing& d = *drawing_;
    const menus::AccessKey key = menus::FindAccessKey(m.caption);
    const menus::RectF& t = m.text;
    // k of 0 means the caption has no access key, so the first captionLen characters are drawn as
    // a single run.
    if (key.k == 0) {
        DrawText(g, m.caption.substr(0, m.captionLen), d.textFont, d.textFormat, brush, t.x, t.y, t.w, t.h);
        return;
    }
    const menus::CaptionRuns runs = menus::SplitCaption(m.caption, key.k);
    // The key run starts at the width of the first k - 2 characters and the after run at the width
    // of the first k - 1, both shifted by one pixel.
    const float w2 = static_cast<float>(CaptionWidth(m.caption.substr(0, key.k - 2)));
    const float w1 = static_cast<float>(CaptionWidth(m.caption.substr(0, key.k - 1)));
    DrawText(g, runs.before, d.textFont, d.textFormat, brush, t.x, t.y, t.w - w2, t.h);
    DrawText(g, runs.key, d.keyFont, d.keyFormat, brush, t.x + w2 + 1, t.y, t.w - w2, t.h);
    DrawText(g, runs.after, d.textFont, d.textFormat, brush, t.x + w1 + 1, t.y, t.w - w1, t.h);
}

// ---- painting -----------------------------------------------------------------

STDMETHODIMP cMenu::Redraw() {
    return rt::com::Guard([&] {
        Render();
        return S_OK;
    });
}

// The layers drawn at the build, then the hot item: its band without the
// caption, the highlight bar, its caption in white.
void cMenu::Render(bool announce) {
    // A menu without items draws nothing, raises no event and refreshes nothing.
    if (items_.items().empty()) return;
    if (announce) Raise(kMenuRedraw);
    const auto& items = items_.items();
    // Access keys are gathered again on every render because event handlers can rewrite captions
    // in RaiseOverAndMoveItem and RaiseClicked.
    for (const menus::MenuItem& m : items) {
        if (m.kind() == Kind::Split) continue;
        const menus::AccessKey key = menus::FindAccessKey(m.caption);
        if (key.set) SetAccessKeys(key.keys);
    }
    rt::control::Surface& s = surface();
    HDC dc = s.hDC();
    if (drawing_) {
        Drawing& d = *drawing_;
        // The layers are recomposed when items were added or cleared, or when the set of loaded
        // images changed since the last compose.
        if (d.version != version_ || d.images != gdip::ImagesVersion()) ComposeLayers();
        if (d.base.dc()) {
            BitBlt(dc, 0, 0, d.base.width(), d.base.height(), d.base.dc(), 0, 0, SRCCOPY);
            // For a hot, non-separator item: restore its row from `plain` to remove the normal
            // caption, blend the bar only while hotId_ is set, then draw the caption in white.
            if (items_.valid(hotIndex_) && items[hotIndex_].kind() != Kind::Split) {
                const menus::MenuItem& m = items[hotIndex_];
                const int top = rt::control::RoundToInt(m.item.y);
                BitBlt(dc, 0, top, d.plain.width(), menus::kItemHeight, d.plain.dc(), 0, top, SRCCOPY);
                if (hotId_ >= 0 && d.hot.dc()) {
                    // Per-pixel alpha at full constant opacity; the bar's pixels are
                    // premultiplied, as AC_SRC_ALPHA requires.
                    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
                    GdiAlphaBlend(dc, 3, top, d.hot.width(), d.hot.height(), d.hot.dc(), 0, 0, d.hot.width(),
                                  d.hot.height(), blend);
                }
                gdip::Graphics graphics;
                flat::GdipCreateFromHDC(dc, graphics.put());
                if (graphics) DrawCaption(graphics.get(), m, d.hotTextBrush);
            }
        }
    }
    // While the face is shown it is drawn over the menu; ShowMenu clears it.
    if (faceShown_) DrawDesignFace();
    Refresh();
}

// The design-time face: a small menu drawn into the top-left 32 x 32 pixels.
void cMenu::DrawDesignFace() {
    // Paints a white square with a frame and three short bars, the middle bar in the highlight
    // colour.
    HDC dc = surface().hDC();
    const RECT face{0, 0, kFaceSize, kFaceSize};
    rt::control::Brush white(CreateSolidBrush(RGB(255, 255, 255)));
    rt::control::Brush frame(CreateSolidBrush(RGB(0x19, 0x55, 0x5F)));
    rt::control::Brush bar(CreateSolidBrush(RGB(0x00, 0xB9, 0xED)));
    FillRect(dc, &face, white.get());
    FrameRect(dc, &face, frame.get());
    for (int row = 0; row < 3; ++row) {
        const RECT line{6, 7 + row * 7, 26, 10 + row * 7};
        FillRect(dc, &line, row == 1 ? bar.get() : frame.get());
    }
    if (designMode_) {
        SetBkMode(dc, TRANSPARENT);
        RECT label{80, 0, 80 + 33, 12};
        DrawTextW(dc, L"Menu", 4, &label, DT_CENTER | DT_SINGLELINE);
    }
}

STDMETHODIMP cMenu::Clear(VARIANT* result) {
    // The result is set to empty; clearing the items and bumping version_ makes the next Render
    // recompose, and Cls blanks the surface now.
    if (result) VariantInit(result);
    items_.Clear();
    ++version_;
    surface().Cls();
    Refresh();
    return S_OK;
}

// ---- showing and hiding --------------------------------------------------------

STDMETHODIMP cMenu::ShowMenu(long ParentHwnd, long X, long Y, VARIANT_BOOL Submenu) {
    return rt::com::Guard([&] {
        menus::MenuPlaceArgs a;
        a.w = items_.width();
        a.h = items_.height();
        a.x = X;
        a.y = Y;
        a.submenu = Submenu != VARIANT_FALSE;
        HWND parent = rt::control::WindowOf(ParentHwnd);
        if (ParentHwnd != 0 && IsWindow(parent)) {
            RECT r{};
            GetWindowRect(parent, &r);
            a.hasParent = true;
            a.parent = {r.left, r.top, r.right, r.bottom};
        }
        POINT cursor{};
        GetCursorPos(&cursor);
        a.cursorX = cursor.x;
        a.cursorY = cursor.y;
        // The work area of the monitor under the anchor.
        const menus::MenuSpot anchor = menus::MenuAnchor(a);
        const RECT at{anchor.x, anchor.top, anchor.x + 1, anchor.top + 1};
        const RECT work = rt::control::WorkAreaOf(at);
        a.work = {work.left, work.top, work.right, work.bottom};
        const menus::MenuSpot spot = menus::PlaceMenu(a);
        PopUp(RECT{spot.x, spot.top, spot.x + a.w, spot.top + a.h});
        // With every button marked released, a button still held at showing reads as a new press
        // on the first tick.
        for (bool& k : keyDown_) k = false;
        // Buttons are polled only while the menu is shown; Hide stops the poll again.
        buttons_.SetEnabled(true);
        // The design face is removed by one render that raises no redraw event.
        if (faceShown_) {
            faceShown_ = false;
            Render(false);
        }
        return S_OK;
    });
}

STDMETHODIMP cMenu::HideMenu(long ParentHwnd) {
    return rt::com::Guard([&] {
        HWND parent = rt::control::WindowOf(ParentHwnd);
        // The parent is used only when the handle names an existing window; otherwise Hide gets
        // null.
        Hide(ParentHwnd != 0 && IsWindow(parent) ? parent : nullptr);
        EndHover();
        return S_OK;
    });
}

// Hides the window inside `parent` (null: the container's window).
void cMenu::Hide(HWND parent) {
    // A popped-up window goes through PopDown; otherwise the window is reparented if needed and
    // hidden at the bottom of the z-order without being activated.
    if (poppedUp()) {
        PopDown(parent);
    } else if (HWND w = hWnd()) {
        if (parent && GetParent(w) != parent) SetParent(w, parent);
        SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
    // The hide event and the end of the button poll happen in both branches.
    Raise(kMenuHide);
    buttons_.SetEnabled(false);
}

// The hover poll ends with the showing: the pointer has left a hidden menu.
// Inside a tick of either poll it waits for the tick's end, which still
// reports the item the press or the pointer found.
void cMenu::EndHover() {
    // It acts only outside every tick, while hovering, and once the window is hidden.
    if (ticking_ == 0 && hover_.enabled() && !IsWindowVisible(hWnd())) LeaveStep();
}

// ---- hover ---------------------------------------------------------------------

bool cMenu::Inside(POINT p) const {
    // Strict comparisons count points on the rectangle's edge as outside; both the rectangle and
    // the cursor are in screen coordinates.
    return menuRect_.left < p.x && p.x < menuRect_.right && menuRect_.top < p.y && p.y < menuRect_.bottom;
}

void cMenu::OnMouseMove(const rt::control::MouseArgs& m) {
    // Each move refreshes the window's screen rectangle and the item coordinates, then starts the
    // hover poll, which keeps running after the pointer stops so that leaving is noticed.
    if (HWND w = hWnd()) GetWindowRect(w, &menuRect_);
    mouseX_ = rt::control::RoundToInt(m.x);
    mouseY_ = rt::control::RoundToInt(m.y);
    hover_.SetEnabled(true);
}

void cMenu::HoverTick() {
    // ticking_ marks the tick so that Hide called from inside it does not end hovering until the
    // tick's own EndHover.
    ++ticking_;
    HoverStep();
    --ticking_;
    EndHover();
}

void cMenu::HoverStep() {
    POINT p{};
    GetCursorPos(&p);
    if (!Inside(p)) {
        LeaveStep();
        return;
    }
    const long before = hotId_;
    // A miss leaves the previous hot item in place, so only a hit changes it.
    const long hit = items_.HitTest(mouseX_, mouseY_);
    if (hit >= 0) {
        hotIndex_ = hit;
        hotId_ = items_.items()[hit].id;
    }
    // The arguments go by reference and hotId_ is compared after the event, so a handler's change
    // of the hot id also counts as a change.
    Raise(kMenuMouseMove, {rt::com::Ref(mouseX_), rt::com::Ref(mouseY_), rt::com::Ref(hotId_), rt::com::Ref(hotIndex_)});
    if (hotId_ == before) return;
    if (hotId_ != -1) RaiseOverAndMoveItem();
    Render();
}

void cMenu::LeaveStep() {
    hover_.SetEnabled(false);
    Raise(kMouseLeave);
    // A hot Flick item keeps its highlight after the pointer leaves; any other hot item is
    // cleared.
    if (hotIndex_ != -1 && !(items_.valid(hotIndex_) && items_.items()[hotIndex_].kind() == Kind::Flick)) {
        hotId_ = -1;
        hotIndex_ = -1;
    }
    Render();
}

void cMenu::RaiseOverAndMoveItem() {
    // Indexes are checked again after each event, since a handler may clear or rebuild the items.
    if (!items_.valid(hotIndex_)) return;
    rt::control::ByRefArg caption(items_.items()[hotIndex_].caption);
    Raise(kMenuOver, {rt::com::Ref(mouseX_), rt::com::Ref(mouseY_), rt::com::Ref(hotId_), rt::com::Ref(hotIndex_),
                      caption.Ref()});
    if (!items_.valid(hotIndex_)) return;
    menus::MenuItem& item = items_.items()[hotIndex_];
    item.caption = caption.Text();
    // The item's row in screen coordinates: the window's top plus the item's offset, with a height
    // of kItemHeight.
    long top = menuRect_.top + static_cast<long>(item.item.y);
    long bottom = top + menus::kItemHeight;
    rt::control::ByRefArg right(rt::com::Val(menuRect_.right)), down(rt::com::Val(bottom));
    long type = item.type;
    rt::control::ByRefArg text(item.caption);
    Raise(kMenuMoveItem, {rt::com::Ref(menuRect_.left), rt::com::Ref(top), right.Ref(), down.Ref(),
                          rt::com::Ref(hotId_), rt::com::Ref(hotIndex_), text.Ref(),
                          rt::com::Ref(type)});
    // A right edge the handler hands back as something convertible to a long replaces
    // menuRect_.right, which widens or narrows the area Inside accepts.
    rt::com::Variant handed(right.Value());
    rt::com::Variant asLong;
    if (handed.To(VT_I4, asLong)) menuRect_.right = asLong.get()->lVal;
    if (items_.valid(hotIndex_)) {
        items_.items()[hotIndex_].caption = text.Text();
        items_.items()[hotIndex_].type = type;
    }
}

// ---- buttons -------------------------------------------------------------------

void cMenu::ButtonTick() {
    ++ticking_;
    ButtonStep();
    --ticking_;
    EndHover();
}

void cMenu::ButtonStep() {
    POINT p{};
    GetCursorPos(&p);
    // Polls virtual-key codes 1 to 4, which include the left, right and middle mouse buttons.
    for (int key = 1; key <= 4; ++key) {
        const SHORT first = GetAsyncKeyState(key);
        const SHORT second = GetAsyncKeyState(key);
        // The high bit of either read means the button is down now.
        const bool down = ((first | second) & 0x8000) != 0;
        // A press counts once: when it went down since the previous read or
        // since the previous tick, not on every tick while it is held.
        const bool press = (first & 1) != 0 || (down && !keyDown_[key]);
        keyDown_[key] = down;
        if (!press) continue;
        // A press outside the menu hides it unless NO_Off is set, and is otherwise ignored.
        if (!Inside(p)) {
            if (!noOff_) Hide(nullptr);
            continue;
        }
        short button = static_cast<short>(key);
        // Down and up are both raised at the press; the release is never waited for.
        Raise(kMenuMouseDown, {rt::com::Ref(button), rt::com::Ref(mouseX_), rt::com::Ref(mouseY_),
                               rt::com::Ref(hotId_), rt::com::Ref(hotIndex_)});
        button = static_cast<short>(key);
        Raise(kMenuMouseUp, {rt::com::Ref(button), rt::com::Ref(mouseX_), rt::com::Ref(mouseY_), rt::com::Ref(hotId_),
                             rt::com::Ref(hotIndex_)});
        // The right and middle buttons never click an item.
        if (key == VK_RBUTTON || key == VK_MBUTTON || GetAsyncKeyState(VK_RBUTTON) < 0 ||
            GetAsyncKeyState(VK_MBUTTON) < 0)
            continue;
        // Clicks need the pointer inside the item area and a valid hot item.
        if (mouseX_ < 0 || mouseX_ > items_.width() || mouseY_ < 0 || mouseY_ > items_.height() || hotId_ == -1 ||
            !items_.valid(hotIndex_))
            continue;
        // Only Normal items close the menu, and they close it before Clicked is raised; other
        // kinds leave it shown.
        if (items_.items()[hotIndex_].kind() == Kind::Normal) Hide(nullptr);
        RaiseClicked(static_cast<short>(key));
    }
}

void cMenu::RaiseClicked(short button) {
    if (!items_.valid(hotIndex_)) return;
    long type = items_.items()[hotIndex_].type;
    rt::control::ByRefArg caption(items_.items()[hotIndex_].caption);
    Raise(kMenuClicked, {rt::com::Ref(button), rt::com::Ref(mouseX_), rt::com::Ref(mouseY_), rt::com::Ref(hotId_),
                         rt::com::Ref(hotIndex_), rt::com::Ref(type), caption.Ref()});
    // The handler may change the type and caption by reference; they are written back while the
    // index is still valid.
    if (items_.valid(hotIndex_)) {
        items_.items()[hotIndex_].type = type;
        items_.items()[hotIndex_].caption = caption.Text();
    }
}

// Key presses are forwarded to the container as a KeyPress event.
void cMenu::OnKeyPress(std::int16_t& keyAscii) { RaiseKeyPress(*this, kKeyPress, keyAscii); }

// ---- pictures, GDI+ and properties ---------------------------------------------

STDMETHODIMP cMenu::LoadImg(BSTR ImgFile, ImgStruct* Img, VARIANT_BOOL* ok) {
    // Both out pointers are required; ok reports whether the picture loaded.
    if (!Img || !ok) return E_POINTER;
    *ok = Bool(gdip::LoadImg(Text(ImgFile), *Img));
    return S_OK;
}

STDMETHODIMP cMenu::DisposeImg(ImgStruct* Img) {
    if (!Img) return E_POINTER;
    gdip::DisposeImg(*Img);
    return S_OK;
}

STDMETHODIMP cMenu::InitGdi(long* mToken, VARIANT_BOOL* ok) {
    if (!mToken || !ok) return E_POINTER;
    // The token passes in and out through a 32-bit copy, so StartGdiPlus can replace it.
    std::int32_t token = *mToken;
    *ok = Bool(gdip::StartGdiPlus(token));
    *mToken = token;
    return S_OK;
}

STDMETHODIMP cMenu::UnloadGDIPlus(long* mToken, VARIANT* result) {
    if (!mToken) return E_POINTER;
    // The result is set to empty and the token given to StopGdiPlus; the caller's token is left
    // unchanged.
    if (result) VariantInit(result);
    std::int32_t token = *mToken;
    gdip::StopGdiPlus(token);
    return S_OK;
}

STDMETHODIMP cMenu::get_NO_Off(VARIANT_BOOL* value) { return Out(value, Bool(noOff_)); }
STDMETHODIMP cMenu::put_NO_Off(VARIANT_BOOL value) {
    // While set, presses outside the menu no longer hide it.
    noOff_ = value != VARIANT_FALSE;
    return S_OK;
}
STDMETHODIMP cMenu::get_hWnd(long* value) { return Out(value, Handle32(hWnd())); }

}  // namespace kaldrien
