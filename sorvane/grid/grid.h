// The preview grid on Form1's Picture1: device set-up, the renderer on
// Timer1, paging with VH_Scroll1, page loading and the 3X3/2X2 layout switch.
// It binds its handlers on the form it is given and is the listings' Paging.
//
// Page loading: each picture is decoded once, off the window thread, in
// parallel; the window thread makes the textures. Decoded pictures stay in a
// least-recently-used cache with a byte budget, so a page seen before shows
// at once; a file changed on disk is decoded again. The next page is
// prepared when the current one is complete. A new page request during a
// load wins: results of an older request never reach a cell.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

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
    void InitGridRenderer();
    void StartGdiplusSession();

    // Paging.
    void ResetPaging() override;
    void ShowPage() override { VH_Scroll1_Change(); }
    void FocusGrid() override;
    void VH_Scroll1_Change();
    void LoadPageTextures(std::int32_t page);
    void SwitchLayout();

    // One tick of Timer1: takes in decoded pictures, draws the frame, writes
    // the status bar.
    void RenderGrid();

    // Tests and benchmarks: takes in decoded pictures until the current page
    // is complete (and, with `ahead`, the next one prepared).
    void FinishLoading(bool ahead = false);
    bool PageComplete() const { return pending_ == 0; }
    const GridCell& Cell(int row, int column) const { return cells_[row][column]; }
    GridDevice& Device() { return *device_; }
    // Sees each finished frame before it is presented.
    void SetFrameObserver(std::function<void(IDirect3DDevice8*)> observer) { observer_ = std::move(observer); }
    struct CacheFigures {
        std::size_t bytes, peakBytes, budget, entries;
        std::uint64_t decodes;       // pictures decoded so far
        std::uint64_t texturesMade;  // textures made for them (the rest reused evicted ones)
    };
    CacheFigures Cache() const;

private:
    struct Cached {
        std::shared_ptr<rt::d3dx::Texture> texture;
        FileStamp stamp;
    };

    void Bind();
    void FillCell(std::int32_t cell, const std::wstring& path, const std::wstring& caption);
    void PlacePicture(GridCell& cell, std::int32_t cellNumber, const std::shared_ptr<rt::d3dx::Texture>& texture);
    const std::shared_ptr<rt::d3dx::Texture>* CachedTexture(const std::wstring& path, const FileStamp& stamp);
    std::shared_ptr<rt::d3dx::Texture> Remember(const DecodeResult& result);
    void TakeDecoded();
    void PrepareNextPage();
    // Paths of the shown page and the one before it, which pictures
    // prepared ahead must not push out of the cache.
    std::unordered_set<std::wstring> PathsToKeep() const;
    GridCell& CellAt(std::int32_t cellNumber);
    int ValueOf(const wchar_t* control) const;

    rt::forms::Form& form_;
    rt::forms::HandlerGroup handlers_;
    Options options_;
    sorvane::catalogue::ModuleState& state_;
    std::unique_ptr<GridDevice> device_;
    GridRenderer renderer_;
    PageCells cells_;
    std::unique_ptr<DecodePool> pool_;
    LruCache<std::wstring, Cached> cache_;
    std::uint64_t decodes_ = 0, texturesMade_ = 0;
    std::uint64_t generation_ = 0;
    bool pageShowMode_ = false;  // the layout of the loading page
    int pending_ = 0;            // cells of the current page still decoding
    bool preparedAhead_ = false;
    int preparing_ = 0;          // pictures of the next page still decoding
    ULONG_PTR gdiplusToken_ = 0;
    std::function<void(IDirect3DDevice8*)> observer_;
};

}  // namespace sorvane::grid
