// The preview grid on Form1's Picture1: device set-up, the renderer on
// Timer1, paging with VH_Scroll1, page loading and the 3X3/2X2 layout switch.
// It binds its handlers on the form it is given and is the listings' Paging.
//
// Page loading: each picture is decoded once, off the window thread, in
// parallel, at the size of the box it is shown in. The window thread puts
// decoded pictures into textures of a fixed pool of box-sized textures,
// within a slice of time per tick, so a page change never stalls the
// window. The pool and the decodes share one byte budget; textures no cell
// shows stay as a least-recently-used cache, so a page seen before shows at
// once; a file changed on disk is decoded again, a file that is no picture
// is not tried again until it changes. The next page is prepared when the
// current one is complete. A new page request during a load wins: results
// of an older request never reach a cell.
//
// Timer1 ticks every 10 ms, but a frame is drawn only when something it
// shows changed or the hover frame pulses on screen.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runtime/forms/form.h"
#include "sorvane/catalogue/module_state.h"
#include "sorvane/catalogue/paging.h"
#include "sorvane/grid/decode_pool.h"
#include "sorvane/grid/grid_cell.h"
#include "sorvane/grid/grid_device.h"
#include "sorvane/grid/grid_renderer.h"
#include "sorvane/grid/lru_cache.h"

namespace sorvane::grid {

inline constexpr std::size_t kDefaultCacheBudget = 256u << 20;

class Grid final : public sorvane::catalogue::Paging {
public:
    struct Options {
        std::wstring programFolder;  // Img\ and the settings file; default: the program's folder
        std::size_t cacheBudget = kDefaultCacheBudget;
        unsigned decodeThreads = 0;  // 0: one per processor but one
        double uploadSlice = 0.006;  // seconds of a tick spent filling textures
        GridDevice::Options device;
    };

    Grid(rt::forms::Form& form, Options options, sorvane::catalogue::ModuleState& state = sorvane::catalogue::State());
    ~Grid() override;
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

    // Start-up steps 1 to 3: the device on Picture1 with its fall-back, the
    // renderer's fonts and pictures, GDI+. Ends the program when no device
    // can be made or GDI+ fails.
    void StartGrid();
    // Before the window loads: the Direct3D libraries and the grid's
    // decoration pictures start loading on threads of their own.
    void StartEarly();
    void InitGridRenderer();
    void StartGdiplusSession();

    // Paging.
    void ResetPaging() override;
    void ShowPage() override { VH_Scroll1_Change(); }
    void FocusGrid() override;
    void VH_Scroll1_Change();
    void LoadPageTextures(std::int32_t page);
    void SwitchLayout();

    // One tick of Timer1: takes in decoded pictures, draws the frame when
    // anything it shows changed, writes the status bar.
    void RenderGrid();
    // The next tick draws a frame whether or not anything changed.
    void Invalidate() { ++paints_; }
    // Seconds the last tick spent taking in and filling textures, and
    // drawing its frame (the copy into the window included).
    struct TickTimes {
        double textures = 0, frame = 0, texts = 0;  // texts: rendering new texts, part of the frame
    };
    TickTimes LastTick() const { return lastTick_; }
    // Frames drawn so far.
    std::uint64_t FramesDrawn() const { return framesDrawn_; }

    // Tests and benchmarks: takes in decoded pictures until the current page
    // is complete (and, with `ahead`, the next one prepared).
    void FinishLoading(bool ahead = false);
    bool PageComplete() const { return pending_ == 0; }
    const GridCell& Cell(int row, int column) const { return cells_[row][column]; }
    GridDevice& Device() { return *device_; }
    // Sees each finished frame before it is presented.
    void SetFrameObserver(std::function<void(IDirect3DDevice8*)> observer) { observer_ = std::move(observer); }
    struct CacheFigures {
        std::size_t bytes, peakBytes, budget, entries;  // textures and decodes together
        std::uint64_t decodes;       // pictures decoded (or found not to be pictures) so far
        std::uint64_t texturesMade;  // textures of the pool made so far
        std::size_t textureBytes;    // one texture of the pool
        std::size_t maxTextures;     // the pool's size
    };
    CacheFigures Cache() const;

private:
    struct Cached {
        std::shared_ptr<rt::d3dx::Texture> texture;
        FileStamp stamp;
        std::uint32_t boxWidth = 0, boxHeight = 0;  // the size it was decoded for
    };
    using TexturePtr = std::shared_ptr<rt::d3dx::Texture>;

    void Bind();
    void PlacePicture(GridCell& cell, const TexturePtr& texture);
    const TexturePtr* CachedTexture(const std::wstring& path, const FileStamp& stamp);
    bool KnownToFail(const std::wstring& path, const FileStamp& stamp) const;
    void TakeDecoded();
    // Fills textures from decoded pictures, the shown page's first, until
    // `slice` seconds are spent (negative: all).
    void Upload(double slice);
    bool UploadOne(DecodeResult& result);
    // A texture of the pool no one holds: a free one, a new one while the
    // pool is not full, or the oldest cached one outside `keep`.
    TexturePtr FreeTexture(const std::unordered_set<std::wstring>& keep);
    void PrepareNextPage();
    void EnsurePoolSize();
    // Paths of the shown page and the one before it, which pictures
    // prepared ahead must not push out of the cache.
    std::unordered_set<std::wstring> PathsToKeep() const;
    GridCell& CellAt(std::int32_t cellNumber);
    int ValueOf(const wchar_t* control) const;
    void NoteBytes();

    rt::forms::Form& form_;
    rt::forms::HandlerGroup handlers_;
    Options options_;
    sorvane::catalogue::ModuleState& state_;
    std::unique_ptr<GridDevice> device_;
    GridRenderer renderer_;
    PageCells cells_;
    std::unique_ptr<DecodePool> pool_;
    LruCache<std::wstring, Cached> cache_;
    std::vector<TexturePtr> textures_;  // the pool: every texture made
    std::size_t textureBytes_ = 0, maxTextures_ = 0;
    std::uint32_t textureWidth_ = 0, textureHeight_ = 0;
    std::deque<DecodeResult> uploads_;  // decoded, waiting for a texture
    std::unordered_map<std::wstring, FileStamp> failed_;  // not pictures, by stamp
    std::uint64_t decodes_ = 0;
    std::size_t peakBytes_ = 0;
    std::uint64_t generation_ = 0;
    bool pageShowMode_ = false;  // the layout of the loading page
    int pending_ = 0;            // cells of the current page still decoding
    bool preparedAhead_ = true;  // nothing to prepare before the first page
    int preparing_ = 0;          // pictures of the next page still decoding
    ULONG_PTR gdiplusToken_ = 0;
    std::function<void(IDirect3DDevice8*)> observer_;
    // What the last drawn frame showed.
    struct Shown {
        std::uint64_t cells = 0, paints = 0;
        int resets = 0;
        bool showMode = false, hoverFrame = false;
        std::int32_t hoverCell = 0, pulse = 0;
        std::vector<PlacedText> header;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> lastFrame_;
    RECT box_{};  // Picture1's client area
    TickTimes lastTick_;
    std::uint64_t cellsVersion_ = 0, paints_ = 0, framesDrawn_ = 0;
};

}  // namespace sorvane::grid
