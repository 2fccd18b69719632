// The grid's frame on every tick: background, the page's pictures with their
// file names, the pulsing hover frame, the header strip with the hovered
// record's fields. Fonts and decoration pictures are made once.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/d3dx/font.h"
#include "runtime/d3dx/image.h"
#include "runtime/d3dx/texture.h"
#include "sorvane/grid/grid_cell.h"
#include "sorvane/grid/grid_device.h"
#include "sorvane/grid/header_text.h"
#include "sorvane/grid/pulse.h"

namespace sorvane::grid {

class GridRenderer {
public:
    // `programFolder` holds Img\IMG1.png .. IMG3.png (no closing "\").
    explicit GridRenderer(std::wstring programFolder);
    ~GridRenderer();
    GridRenderer(const GridRenderer&) = delete;
    GridRenderer& operator=(const GridRenderer&) = delete;

    // Starts decoding the decoration pictures on a thread of their own, so
    // that InitGridRenderer finds them decoded (optional).
    void StartPictures();
    // Fonts and decoration pictures on the device; stops at the first
    // failing step.
    void InitGridRenderer(IDirect3DDevice8* device);

    struct Frame {
        PageCells& cells;
        bool showMode;
        std::int32_t hoverCell;
        bool hoverFrame;  // Check13 ticked
        const HeaderLine& header;
    };
    // Draws one frame and presents it; `beforePresent` sees the finished
    // back buffer. Each step that fails is skipped. The pulse steps on.
    void RenderGrid(GridDevice& device, Frame& frame,
                    const std::function<void(IDirect3DDevice8*)>& beforePresent = {});
    // The tick's pulse step alone, for a tick that draws nothing.
    void StepPulse() { pulse_.Tick(); }
    // Draws with the pulse as it stands.
    void Draw(GridDevice& device, Frame& frame, const std::function<void(IDirect3DDevice8*)>& beforePresent = {});
    // Whether the hover frame of `hoverCell` covers any pixel of a box of
    // width x height (it cannot pulse on screen when it does not).
    bool HoverFrameOnScreen(bool showMode, std::int32_t hoverCell, LONG width, LONG height) const;

    const Pulse& PulseState() const { return pulse_; }
    // Seconds the last frame spent rendering its new texts.
    double LastTextSeconds() const { return lastTexts_; }

private:
    static constexpr int kPictures = 3;
    std::wstring PicturePath(int i) const;
    void TakePictures();  // waits for StartPictures' thread

    std::wstring folder_;
    HANDLE picturesThread_ = nullptr;
    std::optional<rt::d3dx::DecodedImage> decoded_[kPictures];  // by StartPictures' thread
    std::unique_ptr<rt::d3dx::Font> captionFont_, headerFont_;
    std::shared_ptr<rt::d3dx::Texture> background_, frame3x3_, frame2x2_;
    Pulse pulse_{0, 0};  // set by InitGridRenderer
    double lastTexts_ = 0;
};

}  // namespace sorvane::grid
