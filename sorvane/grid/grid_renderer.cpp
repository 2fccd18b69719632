/*
 * Draws the grid's frames in this order: a white clear, the background picture, each used cell's
 * picture and caption, the current layout's pulsing hover frame, the background's top 44 rows
 * again as a header band, and the header texts. The finished frame is handed to an observer, then
 * presented. The three decoration pictures are decoded on a thread StartPictures starts.
 * InitGridRenderer waits for that thread, turns the pictures into device textures and makes the
 * two fonts; until it has run, frames show no decorations or texts. Texts are prepared before the
 * scene begins, and that time is kept in lastTexts_.
 */
#include "sorvane/grid/grid_renderer.h"

#include <algorithm>
#include <utility>

namespace sorvane::grid {

namespace {

constexpr D3DCOLOR kOpaqueWhite = 0xFFFFFFFF;
constexpr D3DCOLOR kOpaqueBlack = 0xFF000000;
// Names and paths show as they are: "&" is no access-key prefix.
constexpr UINT kCaptionFormat = DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
constexpr UINT kHeaderFormat = DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;

// A decoration picture from its top-left corner at its own size, at most
// width x height of it.
void DrawDecoration(rt::d3dx::Sprite& sprite, const rt::d3dx::Texture* texture, LONG width, LONG height, float x,
                    float y, D3DCOLOR tint) {
    // The source is clipped to both the limits and the picture. Example: a 1024x768 background
    // with limits 1024x44 draws its top 44 rows.
    if (!texture) return;
    const RECT source{0, 0, std::min<LONG>(width, LONG(texture->PictureWidth())),
                      std::min<LONG>(height, LONG(texture->PictureHeight()))};
    sprite.Draw(*texture, source, {1, 1}, {x, y}, tint);
}

}  // namespace

GridRenderer::GridRenderer(std::wstring programFolder) : folder_(std::move(programFolder)) {}

GridRenderer::~GridRenderer() { TakePictures(); }

std::wstring GridRenderer::PicturePath(int i) const {
    // The order is background, 3x3 frame, 2x2 frame, matching the targets in InitGridRenderer.
    static const wchar_t* const names[kPictures] = {L"\\Img\\IMG1.png", L"\\Img\\IMG2.png", L"\\Img\\IMG3.png"};
    return folder_ + names[i];
}

void GridRenderer::StartPictures() {
    // Does nothing while a thread from an earlier call has not been taken.
    if (picturesThread_) return;
    picturesThread_ = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            auto* self = static_cast<GridRenderer*>(p);
            // Decoded for the default limits; a device with smaller ones
            // has them decoded again (see InitGridRenderer).
            for (int i = 0; i < kPictures; ++i) {
                try {
                    self->decoded_[i] = rt::d3dx::DecodePictureFile(self->PicturePath(i), rt::d3dx::TextureLimits{});
                } catch (...) {
                    // A failed decode leaves the slot empty, so InitGridRenderer reads that file
                    // again on the device.
                    self->decoded_[i].reset();
                }
            }
            return 0;
        },
        this, 0, nullptr);
}

void GridRenderer::TakePictures() {
    // decoded_ belongs to the thread until this wait returns.
    if (!picturesThread_) return;
    WaitForSingleObject(picturesThread_, INFINITE);
    CloseHandle(std::exchange(picturesThread_, nullptr));
}

void GridRenderer::InitGridRenderer(IDirect3DDevice8* device) {
    TakePictures();
    try {
        // The thread was joined above, even when there is no device.
        if (!device) return;
        captionFont_ = std::make_unique<rt::d3dx::Font>(device, rt::d3dx::PointFont(L"宋体", 12, true));
        headerFont_ = std::make_unique<rt::d3dx::Font>(device, rt::d3dx::PointFont(L"宋体", 9, false));
        std::shared_ptr<rt::d3dx::Texture>* targets[kPictures] = {&background_, &frame3x3_, &frame2x2_};
        for (int i = 0; i < kPictures; ++i) {
            // A picture decoded beforehand that does not fit the device is
            // read again for it.
            if (decoded_[i]) *targets[i] = rt::d3dx::CreateTexture(device, *decoded_[i]);
            decoded_[i].reset();
            if (!*targets[i]) *targets[i] = rt::d3dx::LoadTextureFromFile(device, PicturePath(i));
            // A picture that cannot be read stops here: later decorations stay unmade and the
            // pulse is not restarted. Exceptions are dropped the same way.
            if (!*targets[i]) return;
        }
        pulse_ = Pulse{};
    } catch (...) {
    }
}

void GridRenderer::RenderGrid(GridDevice& device, Frame& frame,
                              const std::function<void(IDirect3DDevice8*)>& beforePresent) {
    // The pulse runs whether or not a frame is drawn.
    pulse_.Tick();
    Draw(device, frame, beforePresent);
}

bool GridRenderer::HoverFrameOnScreen(bool showMode, std::int32_t hoverCell, LONG width, LONG height) const {
    const rt::d3dx::Texture* texture = (showMode ? frame2x2_ : frame3x3_).get();
    if (!texture) return false;
    const PixelPoint corner = HoverFrameCorner(showMode, hoverCell);
    // The 1024 caps match the limits the hover frame is drawn with in Draw. The frame counts as on
    // screen when any part of it overlaps the width x height area.
    const LONG w = std::min<LONG>(1024, LONG(texture->PictureWidth())), h = std::min<LONG>(1024, LONG(texture->PictureHeight()));
    return corner.x < width && corner.y < height && corner.x + w > 0 && corner.y + h > 0;
}

void GridRenderer::Draw(GridDevice& device, Frame& frame,
                        const std::function<void(IDirect3DDevice8*)>& beforePresent) {
    const D3DCOLOR pulseColour = pulse_.Colour();
    IDirect3DDevice8* d = device.Device();
    // A device that cannot draw gets neither a frame nor a Present.
    if (!device.ReadyForFrame()) return;
    const CellLayout& layout = LayoutFor(frame.showMode);
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    // New texts first, before anything of this frame is queued.
    for (int r = 1; r <= layout.rows; ++r)
        for (int c = 1; c <= layout.columns; ++c) {
            const GridCell& cell = frame.cells[r][c];
            if (!cell.InUse || !captionFont_) continue;
            const LONG x = LONG(cell.Position.x), y = LONG(cell.Position.y);
            captionFont_->Prepare(cell.Caption,
                                  {x, y + layout.boxHeight, x + layout.boxWidth,
                                   y + layout.boxHeight + layout.captionHeight},
                                  kCaptionFormat);
        }
    if (headerFont_)
        for (const PlacedText& t : frame.header.texts)
            headerFont_->Prepare(t.text, {t.rect.left, t.rect.top, t.rect.right, t.rect.bottom}, kHeaderFormat);
    QueryPerformanceCounter(&t1);
    lastTexts_ = double(t1.QuadPart - t0.QuadPart) / double(f.QuadPart);
    rt::d3dx::Sprite* sprite = device.Sprite();
    // A failed BeginScene or sprite Begin still clears and presents, but draws no sprites.
    const bool scene = SUCCEEDED(d->BeginScene());
    const bool sprites = sprite && SUCCEEDED(sprite->Begin());
    d->Clear(0, nullptr, D3DCLEAR_TARGET, kOpaqueWhite, 0.0f, 0);
    if (sprites) DrawDecoration(*sprite, background_.get(), 1024, 1024, 0, 0, kOpaqueWhite);

    for (int r = 1; r <= layout.rows; ++r) {
        for (int c = 1; c <= layout.columns; ++c) {
            GridCell& cell = frame.cells[r][c];
            if (!cell.InUse) continue;
            // Reset from the picture size each frame, so the whole picture is drawn, scaled by
            // Scale.
            cell.SourceRect = {0, 0, cell.PictureWidth, cell.PictureHeight};
            if (sprites && cell.Texture)
                sprite->Draw(*cell.Texture, cell.SourceRect, cell.Scale, cell.Position, kOpaqueWhite);
            if (captionFont_) {
                const LONG x = LONG(cell.Position.x), y = LONG(cell.Position.y);
                const RECT box{x, y + layout.boxHeight, x + layout.boxWidth,
                               y + layout.boxHeight + layout.captionHeight};
                captionFont_->DrawText(cell.Caption, box, kCaptionFormat, kOpaqueBlack);
            }
        }
    }
    if (sprites && frame.hoverFrame) {
        const PixelPoint corner = HoverFrameCorner(frame.showMode, frame.hoverCell);
        DrawDecoration(*sprite, (frame.showMode ? frame2x2_ : frame3x3_).get(), 1024, 1024, float(corner.x),
                       float(corner.y), pulseColour);
    }
    // The header band is redrawn over pictures and hover frame, so the header texts stay readable
    // above them.
    if (sprites) DrawDecoration(*sprite, background_.get(), 1024, 44, 0, 0, kOpaqueWhite);
    if (headerFont_)
        for (const PlacedText& t : frame.header.texts)
            headerFont_->DrawText(t.text, {t.rect.left, t.rect.top, t.rect.right, t.rect.bottom}, kHeaderFormat,
                                  kOpaqueWhite);
    if (sprites) sprite->End();
    if (scene) d->EndScene();
    // The observer sees the finished back buffer before Present, and before any GDI copy.
    if (beforePresent) beforePresent(d);
    device.Present();
}

}  // namespace sorvane::grid
