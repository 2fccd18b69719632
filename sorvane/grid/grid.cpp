#include "sorvane/grid/grid.h"

#include <gdiplus.h>

#include "runtime/forms/controls.h"
#include "runtime/forms/services.h"
#include "sorvane/catalogue/settings.h"
#include "sorvane/grid/cell_layout.h"
#include "sorvane/grid/header_text.h"
#include "sorvane/grid/paging_rules.h"

namespace sorvane::grid {

namespace cat = sorvane::catalogue;
using rt::forms::Variant;

namespace {

// Runs one step on its own: a failure abandons only it.
template <class F>
void Step(F&& f) noexcept {
    try {
        f();
    } catch (...) {
    }
}

constexpr const wchar_t* kGdiplusMessage = L"GDI+ 初始化错误。程序即将关闭。";
constexpr const wchar_t* kGdiplusTitle = L"初始化错误";

}  // namespace

Grid::Grid(rt::forms::Form& form, Options options, cat::ModuleState& state)
    : form_(form),
      handlers_(form),
      options_(std::move(options)),
      state_(state),
      device_(std::make_unique<GridDevice>(options_.device)),
      renderer_(options_.programFolder.empty() ? cat::ProgramFolder() : options_.programFolder),
      pool_(std::make_unique<DecodePool>(options_.decodeThreads)),
      cache_(options_.cacheBudget) {
    if (options_.programFolder.empty()) options_.programFolder = cat::ProgramFolder();
    Bind();
}

Grid::~Grid() {
    pool_.reset();  // the workers stop before the cells and the device go
    for (auto& row : cells_)
        for (GridCell& c : row) c.Texture.reset();
    cache_.Clear();
}

void Grid::Bind() {
    handlers_.On(L"Timer1", L"Timer", [this](rt::forms::EventArgs&) { RenderGrid(); });
    handlers_.On(L"VH_Scroll1", L"Change", [this](rt::forms::EventArgs&) { Step([&] { VH_Scroll1_Change(); }); });
    for (const wchar_t* option : {L"Option15", L"Option16"})
        handlers_.On(option, L"Change", [this](rt::forms::EventArgs&) { Step([&] { SwitchLayout(); }); });
}

// ---------------------------------------------------------------- start-up

void Grid::StartGrid() {
    Step([&] {
        const rt::forms::Control& picture = form_(L"Picture1");
        device_->InitD3D(picture.hWnd(), D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL);
    });
    InitGridRenderer();
    StartGdiplusSession();
}

void Grid::InitGridRenderer() {
    Step([&] {
        renderer_.InitGridRenderer(device_->Device());
        if (device_->Device()) pool_->SetLimits(rt::d3dx::LimitsOf(device_->Device()));
    });
}

void Grid::StartGdiplusSession() {
    Gdiplus::GdiplusStartupInput input;  // version 1, no callback, nothing suppressed
    if (Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr) == Gdiplus::Ok) return;
    rt::forms::services().ShowMessage(form_.hWnd(), kGdiplusMessage, kGdiplusTitle, rt::forms::MsgButtons::Ok,
                                      rt::forms::MsgIcon::Critical);
    options_.device.endProgram ? options_.device.endProgram() : ExitProcess(0);
}

// ---------------------------------------------------------------- paging

int Grid::ValueOf(const wchar_t* control) const {
    auto v = form_(control).GetProperty(L"Value");
    return v ? v->ToInt32().value_or(-1) : -1;
}

void Grid::ResetPaging() {
    const CellLayout& layout = LayoutFor(state_.ShowMode);
    for (int r = 1; r <= layout.rows; ++r)
        for (int c = 1; c <= layout.columns; ++c) cells_[r][c].InUse = false;
    const std::int32_t pages = PageCount(state_.ResultList.Count(), state_.ShowMode);
    Step([&] { form_(L"VH_Scroll1").SetProperty(L"Max", Variant(pages)); });
    Step([&] {
        auto max = form_(L"VH_Scroll1").GetProperty(L"Max");
        if (max) form_(L"VH_Scroll1").SetProperty(L"Max", Variant(max->ToInt32().value_or(pages) - 1));
    });
    Step([&] { form_(L"VH_Scroll1").SetProperty(L"Min", Variant(0)); });
    Step([&] { form_(L"VH_Scroll1").SetProperty(L"value", Variant(0)); });
}

void Grid::VH_Scroll1_Change() {
    std::int32_t page = 0;
    Step([&] {
        if (auto value = form_(L"VH_Scroll1").GetProperty(L"value")) page = value->ToInt32().value_or(0);
    });
    LoadPageTextures(page);
}

void Grid::FocusGrid() {
    Step([&] { form_(L"Picture1").SetFocus(); });
}

void Grid::SwitchLayout() {
    const bool twoByTwo = ValueOf(L"Option15") != 1;
    state_.ShowMode = twoByTwo;
    Step([&] {
        cat::WriteIniKey(options_.programFolder + L"\\" + cat::kSettingsFileName, cat::kSettingsSection,
                         L"SHOWMODE", twoByTwo ? L"1" : L"0");
    });
    ResetPaging();
    VH_Scroll1_Change();
}

GridCell& Grid::CellAt(std::int32_t cellNumber) {
    const CellPlace p = PlaceOfCell(pageShowMode_, cellNumber);
    return cells_[p.row][p.column];
}

void Grid::LoadPageTextures(std::int32_t page) {
    ++generation_;
    pool_->DropOlderThan(generation_);
    const CellLayout& layout = LayoutFor(state_.ShowMode);
    for (int r = 1; r <= layout.rows; ++r)
        for (int c = 1; c <= layout.columns; ++c) {
            cells_[r][c].InUse = false;
            cells_[r][c].Texture.reset();
        }
    state_.CurrentPage = page;
    pageShowMode_ = state_.ShowMode;
    pending_ = 0;
    preparing_ = 0;
    preparedAhead_ = false;

    std::vector<DecodeJob> jobs;
    for (const CellRecord& cr : RecordsOfPage(page, state_.ResultList.Count(), pageShowMode_)) {
        Step([&] {
            const std::wstring path = state_.ResultList.SlotText(cr.record, cat::kSlotPicture);
            GridCell& cell = CellAt(cr.cell);
            cell.Caption = state_.ResultList.SlotText(cr.record, cat::kSlotFileName);
            const PixelRect box = PictureBox(pageShowMode_, PlaceOfCell(pageShowMode_, cr.cell).row,
                                             PlaceOfCell(pageShowMode_, cr.cell).column);
            cell.Position = {float(box.left), float(box.top)};
            const auto stamp = StampOf(path);
            if (!stamp || !device_->Device()) {  // nothing to decode: the caption alone
                cell.InUse = true;
                return;
            }
            if (const auto* cached = CachedTexture(path, *stamp)) {
                PlacePicture(cell, cr.cell, *cached);
                cell.InUse = true;
                return;
            }
            jobs.push_back({generation_, cr.cell, path, *stamp});
        });
    }
    pending_ = int(jobs.size());
    if (!jobs.empty()) pool_->Submit(std::move(jobs), true);
}

void Grid::PlacePicture(GridCell& cell, std::int32_t cellNumber, const std::shared_ptr<rt::d3dx::Texture>& texture) {
    cell.Texture = texture;
    if (!texture) return;
    cell.PictureWidth = std::int32_t(texture->PictureWidth());
    cell.PictureHeight = std::int32_t(texture->PictureHeight());
    const CellLayout& layout = LayoutFor(pageShowMode_);
    if (cell.PictureWidth > 0 && cell.PictureHeight > 0)
        cell.Scale = {float(layout.boxWidth) / float(cell.PictureWidth),
                      float(layout.boxHeight) / float(cell.PictureHeight)};
}

const std::shared_ptr<rt::d3dx::Texture>* Grid::CachedTexture(const std::wstring& path, const FileStamp& stamp) {
    Cached* hit = cache_.Get(path);
    if (!hit) return nullptr;
    if (!(hit->stamp == stamp)) {  // changed on disk since decoded
        cache_.Erase(path);
        return nullptr;
    }
    return &hit->texture;
}

std::shared_ptr<rt::d3dx::Texture> Grid::Remember(const DecodeResult& result) {
    if (!result.image || !device_->Device()) return nullptr;
    const rt::d3dx::TextureFit fit =
        rt::d3dx::FitTexture(result.image->width, result.image->height, rt::d3dx::LimitsOf(device_->Device()));
    // Pictures prepared ahead never push out the shown page or the one
    // before it.
    std::unordered_set<std::wstring> keep;
    if (result.job.cell == 0) keep = PathsToKeep();
    const auto kept = [&](const std::wstring& k) { return keep.count(k) != 0; };
    std::shared_ptr<rt::d3dx::Texture> texture;
    if (cache_.Bytes() + fit.Bytes() > cache_.Budget()) {
        // An entry that must go anyway and that no cell shows gives its
        // texture when it has the same texels.
        Cached spare;
        if (cache_.TakeOldest(
                [&](const std::wstring& k, const Cached& c) {
                    return !kept(k) && c.texture && c.texture.use_count() == 1 &&
                           c.texture->TextureWidth() == fit.textureWidth &&
                           c.texture->TextureHeight() == fit.textureHeight;
                },
                spare) &&
            spare.texture->Refill(*result.image))
            texture = std::move(spare.texture);
    }
    if (result.job.cell == 0 && !cache_.PutIfRoom(result.job.path, Cached{}, fit.Bytes(), kept)) return nullptr;
    if (!texture) {
        texture = rt::d3dx::CreateTexture(device_->Device(), *result.image);
        if (texture) ++texturesMade_;
    }
    if (texture) cache_.Put(result.job.path, Cached{texture, result.job.stamp}, texture->Bytes());
    else cache_.Erase(result.job.path);
    return texture;
}

void Grid::TakeDecoded() {
    for (DecodeResult& result : pool_->Take()) {
        ++decodes_;
        if (result.job.generation != generation_) continue;  // a page no longer asked for
        std::shared_ptr<rt::d3dx::Texture> texture;
        Step([&] { texture = Remember(result); });
        if (result.job.cell == 0) {
            --preparing_;
            continue;
        }
        GridCell& cell = CellAt(result.job.cell);
        PlacePicture(cell, result.job.cell, texture);  // a failed picture shows none
        cell.InUse = true;
        --pending_;
    }
}

std::unordered_set<std::wstring> Grid::PathsToKeep() const {
    std::unordered_set<std::wstring> keep;
    for (std::int32_t page : {state_.CurrentPage - 1, state_.CurrentPage})
        for (const CellRecord& cr : RecordsOfPage(page, state_.ResultList.Count(), pageShowMode_))
            keep.insert(state_.ResultList.SlotText(cr.record, cat::kSlotPicture));
    return keep;
}

void Grid::PrepareNextPage() {
    if (pending_ != 0 || preparedAhead_) return;
    preparedAhead_ = true;
    if (!device_->Device()) return;
    // As many pictures as the cache has room for beside the shown page and
    // the one before, judged by the shown page's pictures: a picture decoded
    // ahead that cannot be kept would be decoded for nothing.
    std::size_t shownBytes = 0, shown = 0;
    for (const auto& row : cells_)
        for (const GridCell& c : row)
            if (c.InUse && c.Texture) shownBytes += c.Texture->Bytes(), ++shown;
    const std::unordered_set<std::wstring> keep = PathsToKeep();
    std::size_t room = cache_.Room([&](const std::wstring& k) { return keep.count(k) != 0; });
    const std::size_t each = shown ? shownBytes / shown : 0;
    std::vector<DecodeJob> jobs;
    for (const CellRecord& cr : RecordsOfPage(state_.CurrentPage + 1, state_.ResultList.Count(), pageShowMode_)) {
        const std::wstring path = state_.ResultList.SlotText(cr.record, cat::kSlotPicture);
        const auto stamp = StampOf(path);
        if (!stamp || CachedTexture(path, *stamp)) continue;
        if (room < each) break;
        room -= each;
        jobs.push_back({generation_, 0, path, *stamp});
    }
    preparing_ = int(jobs.size());
    if (!jobs.empty()) pool_->Submit(std::move(jobs), false);
}

void Grid::FinishLoading(bool ahead) {
    for (;;) {
        TakeDecoded();
        if (ahead) PrepareNextPage();
        if (pending_ == 0 && (!ahead || preparing_ == 0)) return;
        if (!pool_->WaitForResult()) {
            TakeDecoded();
            if (pending_ != 0 || (ahead && preparing_ != 0)) return;  // nothing left to wait for
        }
    }
}

Grid::CacheFigures Grid::Cache() const {
    return {cache_.Bytes(), cache_.PeakBytes(), cache_.Budget(), cache_.Size(), decodes_, texturesMade_};
}

// ---------------------------------------------------------------- rendering

void Grid::RenderGrid() {
    Step([&] {
        TakeDecoded();
        PrepareNextPage();
    });
    const std::int32_t hovered = RecordOfCell(state_.CurrentPage, state_.HoverCell, state_.ShowMode);
    HeaderLine header;
    Step([&] {
        const SYSTEMTIME now = rt::forms::services().Now();
        header = ComposeHeader(state_.ResultList, hovered, DashedDate(now.wYear, now.wMonth, now.wDay));
    });
    Step([&] {
        bool hoverFrame = false;
        Step([&] { hoverFrame = ValueOf(L"Check13") == 1; });
        GridRenderer::Frame frame{cells_, state_.ShowMode, state_.HoverCell, hoverFrame, header};
        renderer_.RenderGrid(*device_, frame, observer_);
    });
    // The bar is repainted only when a text changed.
    for (int i = 0; i < 4; ++i)
        Step([&] {
            auto& bar = form_.Ctl<rt::forms::StatusBar>(L"StatusBar1");
            if (bar.PanelText(i + 1) != header.panels[i]) bar.SetPanelText(i + 1, header.panels[i]);
        });
}

}  // namespace sorvane::grid
