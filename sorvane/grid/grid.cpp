/*
 * Drives a form's picture grid: handlers on the timer, picture box, scroll bar and layout options
 * lead to page loads and frames. A page load raises generation_, drops older pool work, places
 * cached textures and captions at once, and submits the rest as urgent DecodeJobs. Their cell
 * numbers say where each picture goes, and cell 0 marks one prepared for the next page. Each tick
 * takes decoded results, fills pooled textures within a time slice and queues the next page once
 * the shown one is done. It draws only when the shown state changed. All textures share one size;
 * the LRU cache maps paths to them, and use_count tells which are free.
 */
#include "sorvane/grid/grid.h"

#include <gdiplus.h>

#include <algorithm>

#include "runtime/forms/controls.h"
#include "runtime/forms/services.h"
#include "runtime/forms/try.h"
#include "sorvane/catalogue/settings.h"
#include "sorvane/grid/cell_layout.h"
#include "sorvane/grid/header_text.h"
#include "sorvane/grid/paging_rules.h"

namespace sorvane::grid {

namespace cat = sorvane::catalogue;
using rt::forms::Variant;

namespace {

using rt::forms::Try;

constexpr const wchar_t* kGdiplusMessage = L"GDI+ 初始化错误。程序即将关闭。";
constexpr const wchar_t* kGdiplusTitle = L"初始化错误";

double Now() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    // Seconds on the performance counter; only differences between two calls are used.
    return double(t.QuadPart) / double(f.QuadPart);
}

// The largest box of both layouts: one texture size serves every picture.
constexpr std::uint32_t kPoolBoxWidth = 350, kPoolBoxHeight = 250;
// A quarter of the budget goes to textures, the rest to decoding; the pool
// holds at least the nine pictures of a page.
constexpr std::size_t kMinTextures = 9;
// Free textures made ahead of need while nothing loads: a page's worth.
constexpr std::size_t kSpareTextures = 9;

}  // namespace

Grid::Grid(rt::forms::Form& form, Options options, cat::ModuleState& state)
    : form_(form),
      handlers_(form),
      options_(std::move(options)),
      state_(state),
      device_(std::make_unique<GridDevice>(options_.device)),
      renderer_(options_.programFolder.empty() ? cat::ProgramFolder() : options_.programFolder),
      cache_(0) {
    // The renderer was already given the same fallback folder; this makes later settings writes
    // use it too.
    if (options_.programFolder.empty()) options_.programFolder = cat::ProgramFolder();
    // Until the device tells its limits: textures of the box's own size.
    textureWidth_ = kPoolBoxWidth;
    textureHeight_ = kPoolBoxHeight;
    textureBytes_ = std::size_t(textureWidth_) * textureHeight_ * 4;
    // Example: a 64 MiB budget (67108864 bytes) with 350000-byte textures gives 67108864 / 4 /
    // 350000 = 47 textures. A 2 MB budget gives 1, raised to 9.
    maxTextures_ = std::max(kMinTextures, options_.cacheBudget / 4 / textureBytes_);
    cache_ = LruCache<std::wstring, Cached>(maxTextures_ * textureBytes_);
    const std::size_t texturesBytes = maxTextures_ * textureBytes_;
    // The pool gets what the textures leave: 67108864 - 47*350000 = 50658864 bytes for 64 MiB.
    // When the textures alone reach the budget, as 9*350000 = 3150000 does for 2 MB, the pool gets
    // a quarter of the budget instead.
    pool_ = std::make_unique<DecodePool>(
        options_.decodeThreads,
        options_.cacheBudget > texturesBytes ? options_.cacheBudget - texturesBytes : options_.cacheBudget / 4);
    Bind();
}

Grid::~Grid() {
    pool_.reset();  // the workers are told to stop before the cells and the device go
    uploads_.clear();
    // References held by cells, then the cache, then the pool list are dropped in that order.
    for (auto& row : cells_)
        for (GridCell& c : row) c.Texture.reset();
    cache_.Clear();
    textures_.clear();
}

void Grid::Bind() {
    handlers_.On(L"Timer1", L"Timer", [this](rt::forms::EventArgs&) { RenderGrid(); });
    // The box painted over the frame: the next tick draws it again.
    handlers_.On(L"Picture1", L"Paint", [this](rt::forms::EventArgs&) { ++paints_; });
    handlers_.On(L"VH_Scroll1", L"Change", [this](rt::forms::EventArgs&) { Try([&] { VH_Scroll1_Change(); }); });
    // Both options call SwitchLayout, which reads Option15 alone to decide the layout.
    for (const wchar_t* option : {L"Option15", L"Option16"})
        handlers_.On(option, L"Change", [this](rt::forms::EventArgs&) { Try([&] { SwitchLayout(); }); });
}

// ---------------------------------------------------------------- start-up

void Grid::StartEarly() {
    device_->StartDirect3D();
    renderer_.StartPictures();
}

void Grid::StartGrid() {
    Try([&] {
        const rt::forms::Control& picture = form_(L"Picture1");
        device_->InitD3D(picture.hWnd(), D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL);
    });
    // Frames copied into the box: its own painting must not cover them.
    if (device_->CopiesThroughGdi())
        Try([&] { form_.Ctl<rt::forms::PictureBox>(L"Picture1").ownerPaints = true; });
    InitGridRenderer();
    StartGdiplusSession();
}

void Grid::InitGridRenderer() {
    Try([&] {
        renderer_.InitGridRenderer(device_->Device());
        if (device_->Device()) {
            const rt::d3dx::TextureFit fit =
                rt::d3dx::FitTexture(kPoolBoxWidth, kPoolBoxHeight, rt::d3dx::LimitsOf(device_->Device()));
            // The fitted size replaces the box size only if it holds a whole box and no texture
            // exists yet, since every pooled texture has one size. The pool keeps the byte limit
            // it got at construction.
            if (fit.textureWidth >= kPoolBoxWidth && fit.textureHeight >= kPoolBoxHeight && textures_.empty()) {
                textureWidth_ = fit.textureWidth;
                textureHeight_ = fit.textureHeight;
                textureBytes_ = fit.Bytes();
                maxTextures_ = std::max(kMinTextures, options_.cacheBudget / 4 / textureBytes_);
                cache_ = LruCache<std::wstring, Cached>(maxTextures_ * textureBytes_);
            }
        }
    });
}

void Grid::StartGdiplusSession() {
    Gdiplus::GdiplusStartupInput input;  // version 1, no callback, nothing suppressed
    if (Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr) == Gdiplus::Ok) return;
    rt::forms::services().ShowMessage(form_.hWnd(), kGdiplusMessage, kGdiplusTitle, rt::forms::MsgButtons::Ok,
                                      rt::forms::MsgIcon::Critical);
    // The endProgram hook ends the program when one is given; otherwise the process exits with
    // code 0.
    options_.device.endProgram ? options_.device.endProgram() : ExitProcess(0);
}

// ---------------------------------------------------------------- paging

int Grid::ValueOf(const wchar_t* control) const {
    auto v = form_(control).GetProperty(L"Value");
    // Gives -1 when the property is missing or not a whole number.
    return v ? v->ToInt32().value_or(-1) : -1;
}

void Grid::ResetPaging() {
    const CellLayout& layout = LayoutFor(state_.ShowMode);
    for (int r = 1; r <= layout.rows; ++r)
        for (int c = 1; c <= layout.columns; ++c) cells_[r][c].InUse = false;
    // A new cells version makes the next tick draw again.
    ++cellsVersion_;
    const std::int32_t pages = PageCount(state_.ResultList.Count(), state_.ShowMode);
    Try([&] { form_(L"VH_Scroll1").SetProperty(L"Max", Variant(pages)); });
    Try([&] {
        auto max = form_(L"VH_Scroll1").GetProperty(L"Max");
        // Max is read back and lowered by one. If the value read is not a whole number, the page
        // count set just before is used.
        if (max) form_(L"VH_Scroll1").SetProperty(L"Max", Variant(max->ToInt32().value_or(pages) - 1));
    });
    Try([&] { form_(L"VH_Scroll1").SetProperty(L"Min", Variant(0)); });
    Try([&] { form_(L"VH_Scroll1").SetProperty(L"value", Variant(0)); });
}

void Grid::VH_Scroll1_Change() {
    std::int32_t page = 0;
    Try([&] {
        if (auto value = form_(L"VH_Scroll1").GetProperty(L"value")) page = value->ToInt32().value_or(0);
    });
    LoadPageTextures(page);
}

void Grid::FocusGrid() {
    Try([&] { form_(L"Picture1").SetFocus(); });
}

void Grid::SwitchLayout() {
    // Only an Option15 value of 1 selects the other layout. Any other value, including -1 for an
    // unreadable one, selects two by two, saved as SHOWMODE 1.
    const bool twoByTwo = ValueOf(L"Option15") != 1;
    state_.ShowMode = twoByTwo;
    Try([&] {
        cat::WriteIniKey(options_.programFolder + L"\\" + cat::kSettingsFileName, cat::kSettingsSection,
                         L"SHOWMODE", twoByTwo ? L"1" : L"0");
    });
    ResetPaging();
    VH_Scroll1_Change();
}

GridCell& Grid::CellAt(std::int32_t cellNumber) {
    // Uses the layout the page was loaded with, not the current ShowMode, so the cell numbers of
    // one page load keep their places.
    const CellPlace p = PlaceOfCell(pageShowMode_, cellNumber);
    return cells_[p.row][p.column];
}

void Grid::LoadPageTextures(std::int32_t page) {
    ++generation_;
    ++cellsVersion_;
    // Raising the generation first lets TakeDecoded drop every result still coming for the page
    // before.
    pool_->DropOlderThan(generation_);
    // Pictures decoded for an older request are not put into textures.
    for (DecodeResult& r : uploads_) pool_->Release(r.reserved);
    uploads_.clear();
    const CellLayout& layout = LayoutFor(state_.ShowMode);
    for (int r = 1; r <= layout.rows; ++r)
        for (int c = 1; c <= layout.columns; ++c) {
            cells_[r][c].InUse = false;
            cells_[r][c].Texture.reset();
        }
    state_.CurrentPage = page;
    // pageShowMode_ stays fixed for CellAt, PlacePicture and the prepared page until the next
    // load.
    pageShowMode_ = state_.ShowMode;
    pending_ = 0;
    preparing_ = 0;
    preparedAhead_ = false;

    const CellLayout& shown = LayoutFor(pageShowMode_);
    std::vector<DecodeJob> jobs;
    for (const CellRecord& cr : RecordsOfPage(page, state_.ResultList.Count(), pageShowMode_)) {
        Try([&] {
            const std::wstring path = state_.ResultList.SlotText(cr.record, cat::kSlotPicture);
            GridCell& cell = CellAt(cr.cell);
            cell.Caption = state_.ResultList.SlotText(cr.record, cat::kSlotFileName);
            const CellPlace place = PlaceOfCell(pageShowMode_, cr.cell);
            const PixelRect box = PictureBox(pageShowMode_, place.row, place.column);
            cell.Position = {float(box.left), float(box.top)};
            const auto stamp = StampOf(path);
            // Nothing to decode: the caption alone.
            if (!stamp || !device_->Device() || KnownToFail(path, *stamp)) {
                cell.InUse = true;
                return;
            }
            // A cached texture is used only if the file keeps its stamp and the texture was filled
            // for this layout's box.
            if (const auto* cached = CachedTexture(path, *stamp)) {
                PlacePicture(cell, *cached);
                cell.InUse = true;
                return;
            }
            jobs.push_back({generation_, cr.cell, path, *stamp, std::uint32_t(shown.boxWidth),
                            std::uint32_t(shown.boxHeight)});
        });
    }
    // pending_ counts these jobs down as their results are placed; the next page is prepared only
    // at zero.
    pending_ = int(jobs.size());
    // These are urgent, so they go ahead of jobs still queued for a page prepared ahead.
    if (!jobs.empty()) pool_->Submit(std::move(jobs), true);
}

void Grid::PlacePicture(GridCell& cell, const TexturePtr& texture) {
    ++cellsVersion_;
    cell.Texture = texture;
    if (!texture) return;
    cell.PictureWidth = std::int32_t(texture->PictureWidth());
    cell.PictureHeight = std::int32_t(texture->PictureHeight());
    const CellLayout& layout = LayoutFor(pageShowMode_);
    // The scale maps the picture to its box per axis: a 700 x 500 picture in a 350 x 250 box gets
    // 0.5 by 0.5. A picture of zero size keeps the scale it had.
    if (cell.PictureWidth > 0 && cell.PictureHeight > 0)
        cell.Scale = {float(layout.boxWidth) / float(cell.PictureWidth),
                      float(layout.boxHeight) / float(cell.PictureHeight)};
}

const Grid::TexturePtr* Grid::CachedTexture(const std::wstring& path, const FileStamp& stamp) {
    Cached* hit = cache_.Get(path);
    if (!hit) return nullptr;
    if (!(hit->stamp == stamp)) {  // changed on disk since decoded
        cache_.Erase(path);
        return nullptr;
    }
    // Decoded for the other layout's box: decoded again for this one.
    const CellLayout& layout = LayoutFor(pageShowMode_);
    const rt::d3dx::Texture& t = *hit->texture;
    // The texture must hold the picture shrunk to this box; a 1000 x 800 picture read for a 350 x
    // 250 box has content 350 x 250. A box of another size therefore gives null, while the entry
    // stays.
    if (t.ContentWidth() != std::min<std::uint32_t>(t.PictureWidth(), layout.boxWidth) ||
        t.ContentHeight() != std::min<std::uint32_t>(t.PictureHeight(), layout.boxHeight))
        return nullptr;
    return &hit->texture;
}

bool Grid::KnownToFail(const std::wstring& path, const FileStamp& stamp) const {
    const auto it = failed_.find(path);
    // A failure counts only for the stamp it was seen with, so a rewritten file is tried again.
    return it != failed_.end() && it->second == stamp;
}

Grid::TexturePtr Grid::FreeTexture(const std::unordered_set<std::wstring>& keep) {
    // A use count of 1 means only the pool list holds the texture: no cell and no cache entry
    // does.
    for (const TexturePtr& t : textures_)
        if (t.use_count() == 1) return t;
    if (textures_.size() < maxTextures_ && device_->Device()) {
        TexturePtr made = rt::d3dx::CreateBlankTexture(device_->Device(), textureWidth_, textureHeight_);
        if (made) {
            textures_.push_back(made);
            NoteBytes();
            return made;
        }
    }
    // The oldest cached picture that no cell shows and that is not kept.
    Cached taken;
    // A count of 2 means only the pool list and this cache entry hold it, so no cell shows it, and
    // its texture is reused.
    if (cache_.TakeOldest(
            [&](const std::wstring& k, const Cached& c) { return !keep.count(k) && c.texture.use_count() == 2; },
            taken))
        return taken.texture;
    // Null when every texture is shown, kept or otherwise held.
    return nullptr;
}

bool Grid::UploadOne(DecodeResult& result) {
    const bool ahead = result.job.cell == 0;
    // Only a picture prepared ahead passes the paths of the shown and previous pages, so it cannot
    // take their textures. A shown-page picture may take any texture no cell shows.
    TexturePtr texture = FreeTexture(ahead ? PathsToKeep() : std::unordered_set<std::wstring>{});
    const bool filled = texture && result.image && texture->Fill(*result.image);
    // The decode bytes are given back whether or not the fill worked; zeroing reserved keeps
    // Upload from giving them back twice.
    pool_->Release(result.reserved);
    result.reserved = 0;
    if (filled)
        cache_.Put(result.job.path, Cached{texture, result.job.stamp, result.job.maxWidth, result.job.maxHeight},
                   textureBytes_);
    if (!ahead) {
        GridCell& cell = CellAt(result.job.cell);
        PlacePicture(cell, filled ? texture : nullptr);
        cell.InUse = true;
        --pending_;
    } else {
        --preparing_;
    }
    return filled;
}

void Grid::TakeDecoded() {
    std::vector<DecodeResult> results = pool_->Take();
    for (DecodeResult& result : results) {
        ++decodes_;
        if (result.job.generation != generation_) {  // a page no longer asked for
            pool_->Release(result.reserved);
            continue;
        }
        // NotAPicture and TooLarge are remembered with the stamp. A Cancelled result is not, so
        // its file is asked for again later.
        if (result.end == DecodeEnd::NotAPicture || result.end == DecodeEnd::TooLarge)
            failed_[result.job.path] = result.job.stamp;
        if (result.end != DecodeEnd::Decoded) {
            pool_->Release(result.reserved);
            if (result.job.cell == 0) {
                --preparing_;
                continue;
            }
            GridCell& cell = CellAt(result.job.cell);
            PlacePicture(cell, nullptr);  // a failed picture shows none
            cell.InUse = true;
            --pending_;
            continue;
        }
        // The shown page's pictures go before those prepared ahead.
        if (result.job.cell != 0) {
            auto firstAhead = std::find_if(uploads_.begin(), uploads_.end(),
                                           [](const DecodeResult& r) { return r.job.cell == 0; });
            // Inserting before the first prepared result keeps shown results in arrival order,
            // ahead of all prepared ones.
            uploads_.insert(firstAhead, std::move(result));
        } else {
            uploads_.push_back(std::move(result));
        }
    }
    NoteBytes();
}

void Grid::Upload(double slice) {
    const double start = Now();
    // A negative slice empties the queue. Otherwise time is checked after each upload, so a call
    // uploads at least one result.
    while (!uploads_.empty()) {
        DecodeResult result = std::move(uploads_.front());
        uploads_.pop_front();
        Try([&] { UploadOne(result); });
        // Reserved is still nonzero only when UploadOne threw before releasing it.
        if (result.reserved) pool_->Release(result.reserved);
        if (slice >= 0 && Now() - start >= slice) break;
    }
}

void Grid::EnsurePoolSize() {
    // While nothing loads, textures are made ahead of need, a few a tick.
    if (!device_->Device() || !uploads_.empty() || pending_ != 0) return;
    std::size_t free = 0;
    for (const TexturePtr& t : textures_) free += t.use_count() == 1;
    if (free >= kSpareTextures) return;
    // Example: with 20 textures of which 4 are free, the target is 20 + 9 - 4 = 25, capped by
    // maxTextures_. Creation stops early when the slice is used up or creation fails.
    const std::size_t target = std::min(maxTextures_, textures_.size() + kSpareTextures - free);
    const double start = Now();
    while (textures_.size() < target) {
        TexturePtr made = rt::d3dx::CreateBlankTexture(device_->Device(), textureWidth_, textureHeight_);
        if (!made) return;
        textures_.push_back(std::move(made));
        if (Now() - start >= options_.uploadSlice) break;
    }
    NoteBytes();
}

std::unordered_set<std::wstring> Grid::PathsToKeep() const {
    std::unordered_set<std::wstring> keep;
    // Covers the shown page and the one before, in the layout the page was loaded with.
    for (std::int32_t page : {state_.CurrentPage - 1, state_.CurrentPage})
        for (const CellRecord& cr : RecordsOfPage(page, state_.ResultList.Count(), pageShowMode_))
            keep.insert(state_.ResultList.SlotText(cr.record, cat::kSlotPicture));
    return keep;
}

void Grid::PrepareNextPage() {
    // Runs once per page load, and only after every shown-page job has been placed.
    if (pending_ != 0 || preparedAhead_) return;
    preparedAhead_ = true;
    if (!device_->Device()) return;
    // As many pictures as the pool has room for beside the shown page and
    // the one before: a picture decoded ahead that cannot be kept would be
    // decoded for nothing.
    const std::unordered_set<std::wstring> keep = PathsToKeep();
    std::size_t kept = 0;
    for (const std::wstring& k : keep) kept += cache_.Contains(k);
    // Example: 47 textures with 18 of the kept paths cached leave room for 29 pictures ahead.
    std::size_t room = maxTextures_ - std::min(maxTextures_, kept);
    const CellLayout& layout = LayoutFor(pageShowMode_);
    std::vector<DecodeJob> jobs;
    for (const CellRecord& cr : RecordsOfPage(state_.CurrentPage + 1, state_.ResultList.Count(), pageShowMode_)) {
        const std::wstring path = state_.ResultList.SlotText(cr.record, cat::kSlotPicture);
        const auto stamp = StampOf(path);
        // Skipped files use no room; the loop stops at the first picture that no longer fits.
        if (!stamp || KnownToFail(path, *stamp) || CachedTexture(path, *stamp)) continue;
        if (room == 0) break;
        --room;
        jobs.push_back({generation_, 0, path, *stamp, std::uint32_t(layout.boxWidth), std::uint32_t(layout.boxHeight)});
    }
    preparing_ = int(jobs.size());
    if (!jobs.empty()) pool_->Submit(std::move(jobs), false);
}

void Grid::FinishLoading(bool ahead) {
    for (;;) {
        TakeDecoded();
        Upload(-1);
        if (ahead) PrepareNextPage();
        // Done when the shown page is placed and, when ahead is asked, the prepared pictures too.
        if (pending_ == 0 && (!ahead || preparing_ == 0)) return;
        // False means the pool is empty with nothing to take; one more pass handles results that
        // arrived in between.
        if (!pool_->WaitForResult()) {
            TakeDecoded();
            Upload(-1);
            if (pending_ != 0 || (ahead && preparing_ != 0)) return;  // nothing left to wait for
        }
    }
}

void Grid::NoteBytes() {
    const std::size_t bytes = textures_.size() * textureBytes_ + pool_->ReservedBytes();
    peakBytes_ = std::max(peakBytes_, bytes);
}

Grid::CacheFigures Grid::Cache() const {
    return {textures_.size() * textureBytes_ + pool_->ReservedBytes(),
            peakBytes_,
            options_.cacheBudget,
            cache_.Size(),
            decodes_,
            textures_.size(),
            textureBytes_,
            maxTextures_};
}

// ---------------------------------------------------------------- rendering

void Grid::RenderGrid() {
    const double start = Now();
    lastTick_ = {};
    Try([&] {
        TakeDecoded();
        const bool waiting = !uploads_.empty();
        Upload(options_.uploadSlice);
        PrepareNextPage();
        // Spare textures are made only on a tick that had nothing to upload and nothing prepared
        // ahead in flight.
        if (!waiting && preparing_ == 0) EnsurePoolSize();
    });
    const std::int32_t hovered = RecordOfCell(state_.CurrentPage, state_.HoverCell, state_.ShowMode);
    HeaderLine header;
    Try([&] {
        const SYSTEMTIME now = rt::forms::services().Now();
        header = ComposeHeader(state_.ResultList, hovered, DashedDate(now.wYear, now.wMonth, now.wDay));
    });
    Try([&] {
        bool hoverFrame = false;
        Try([&] { hoverFrame = ValueOf(L"Check13") == 1; });
        // The pulse steps every tick; a frame is drawn only when what it
        // shows differs from the last one drawn.
        renderer_.StepPulse();
        Shown now;
        now.cells = cellsVersion_;
        now.paints = paints_;
        now.resets = device_->Resets();
        now.showMode = state_.ShowMode;
        now.hoverCell = state_.HoverCell;
        // The client rectangle is read once, while its right edge is still 0.
        if (box_.right == 0) Try([&] { GetClientRect(form_(L"Picture1").hWnd(), &box_); });
        // The hover frame counts only while it is on screen, and the pulse only while the frame
        // shows, so a pulse step alone redraws only when it can be seen.
        now.hoverFrame =
            hoverFrame && renderer_.HoverFrameOnScreen(state_.ShowMode, state_.HoverCell, box_.right, box_.bottom);
        now.pulse = now.hoverFrame ? renderer_.PulseState().alpha : 0;
        now.header = header.texts;
        lastTick_.textures = Now() - start;
        if (lastFrame_ && *lastFrame_ == now) return;
        // A lost device draws nothing: the frame stays owed until it is back.
        if (!device_->ReadyForFrame()) {
            // Clearing the last frame makes the first tick with a ready device draw.
            lastFrame_.reset();
            return;
        }
        GridRenderer::Frame frame{cells_, state_.ShowMode, state_.HoverCell, hoverFrame, header};
        const double drawing = Now();
        renderer_.Draw(*device_, frame, observer_);
        lastTick_.frame = Now() - drawing;
        lastTick_.texts = renderer_.LastTextSeconds();
        ++framesDrawn_;
        // Resets are read again after drawing, so a reset that happened inside Draw does not by
        // itself force another frame next tick.
        now.resets = device_->Resets();
        lastFrame_ = std::move(now);
    });
    // The bar is repainted only when a text changed.
    for (int i = 0; i < 4; ++i)
        Try([&] {
            auto& bar = form_.Ctl<rt::forms::StatusBar>(L"StatusBar1");
            // Panels are numbered from 1 in the bar and from 0 in the header.
            if (bar.PanelText(i + 1) != header.panels[i]) bar.SetPanelText(i + 1, header.panels[i]);
        });
}

}  // namespace sorvane::grid
