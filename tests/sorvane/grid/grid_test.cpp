// The grid on a test form with its controls, fake services and generated
// pictures: device set-up with its fall-back, frames read back from the back
// buffer, paging with the real scroll bar, page loading and its cache.
#include "sorvane/grid/grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>
#include <psapi.h>

#include "runtime/d3dx/font.h"
#include "runtime/forms/controls.h"
#include "runtime/forms/services.h"
#include "sorvane/catalogue/settings.h"
#include "tests/runtime/data/temp_folder.h"
#include "tests/support/black_png.h"
#include "tests/support/claimed_pictures.h"
#include "tests/support/com_class.h"
#include "tests/support/d3d_device.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_paths.h"
#include "tests/support/text_columns.h"
#include "tests/support/fake_services.h"

namespace sorvane::grid {
namespace {

namespace cat = sorvane::catalogue;
namespace forms = rt::forms;

const CLSID kScrollBar = {0xDFC792F5, 0xD3AC, 0x4CA4, {0x8B, 0xE0, 0x6B, 0x9C, 0x03, 0xA6, 0x7C, 0x23}};

// The shell refuses; the clock stands on a day whose month and day differ
// in both digits.
class FakeServices : public testsupport::FakeServices {
public:
    FakeServices() {
        accept = false;
        now.wMonth = 3;
        now.wDay = 7;
    }
};

class TestForm : public forms::Form {
public:
    TestForm() : Form(forms::DefinitionFromResource(L"GRID")) {}
};

// Distinct opaque colours for the records' pictures.
std::uint32_t ColourOf(int record) {
    static const std::uint32_t kColours[] = {0xC01010, 0x10A010, 0x1010C0, 0xB0B000, 0xA000A0, 0x00A0A0,
                                             0x804000, 0x408000, 0x004080, 0x800040, 0x606060, 0x20C080};
    return kColours[(record - 1) % 12];
}

constexpr std::uint32_t kOrange = 0xFF8A00;  // the hover frame of Img\IMG2.png and IMG3.png

class GridTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(svtest::UseServerClass(L"Kaldrien.ocx", kScrollBar)) << "Kaldrien.ocx beside the test";
        forms::SetQuitWhenNoFormLeft(false);
        std::filesystem::create_directories(std::filesystem::path(root_.path()) / L"Img");
        for (const wchar_t* name : {L"IMG1.png", L"IMG2.png", L"IMG3.png"})
            std::filesystem::copy_file(svtest::ExeDir() + L"\\Img\\" + name, root_ / (std::wstring(L"Img\\") + name));
        ASSERT_TRUE(form_.Load());
        form_.Show();
    }
    void TearDown() override {
        grid_.reset();
        form_.Unload();
    }

    // The grid, started on the form. `budget` bounds its cache.
    Grid& Start(std::size_t budget = kDefaultCacheBudget, GridDevice::CreateFn create = {}, double slice = 0.006) {
        Grid::Options options;
        options.programFolder = root_.path();
        options.cacheBudget = budget;
        options.uploadSlice = slice;
        options.device.endProgram = [this] { ++ended_; };
        options.device.createDevice = std::move(create);
        grid_ = std::make_unique<Grid>(form_, std::move(options), state_);
        grid_->StartGrid();
        grid_->SetFrameObserver([this](IDirect3DDevice8* d) { frame_ = std::make_unique<svtest::BackBufferPixels>(d); });
        return *grid_;
    }

    std::wstring PicturePath(int record) const { return root_ / (L"p" + std::to_wstring(record) + L".bmp"); }
    // Record i's picture is (40 + i) x 30 pixels of ColourOf(i).
    void WritePicture(int record, int width = 0) {
        ASSERT_TRUE(svtest::WriteSolidPicture(PicturePath(record), width ? width : 40 + record, 30,
                                              0xFF000000u | ColourOf(record)));
    }
    // A listing of n records with pictures (of `width`, else their own
    // widths), then the paging reset and page 0.
    void List(int n, bool writePictures = true, int width = 0) {
        state_.ResultList.Empty();
        for (int i = 1; i <= n; ++i) {
            if (writePictures) WritePicture(i, width);
            state_.ResultList.Append();
            state_.ResultList.SetSlot(i, cat::kSlotPicture, PicturePath(i));
            state_.ResultList.SetSlot(i, cat::kSlotFileName, L"p" + std::to_wstring(i) + L".bmp");
            state_.ResultList.SetSlot(i, cat::kSlotName, L"name" + std::to_wstring(i));
        }
        grid_->ResetPaging();
        grid_->ShowPage();
    }
    int Scroll(const wchar_t* property) {
        auto v = form_(L"VH_Scroll1").GetProperty(property);
        return v ? v->ToInt32().value_or(-99) : -99;
    }
    void SetScroll(int value) { form_(L"VH_Scroll1").SetProperty(L"value", forms::Variant(value)); }
    // Renders one tick and returns its back buffer.
    const svtest::BackBufferPixels& Tick() {
        frame_.reset();
        grid_->Invalidate();
        grid_->RenderGrid();
        EXPECT_TRUE(frame_) << "no frame was drawn";
        static const svtest::BackBufferPixels kNone(nullptr);
        return frame_ ? *frame_ : kNone;
    }
    // Records shown in the cells of the page, by picture width (0: no picture).
    std::vector<int> Shown(bool twoByTwo = false) const {
        std::vector<int> out;
        const int side = twoByTwo ? 2 : 3;
        for (int r = 1; r <= side; ++r)
            for (int c = 1; c <= side; ++c) {
                const GridCell& cell = grid_->Cell(r, c);
                out.push_back(!cell.InUse ? -1 : cell.Texture ? cell.PictureWidth - 40 : 0);
            }
        return out;
    }

    svtest::TempFolder root_;
    FakeServices services_;
    forms::ScopedServices scoped_{services_};
    cat::ModuleState state_;
    TestForm form_;
    std::unique_ptr<Grid> grid_;
    std::unique_ptr<svtest::BackBufferPixels> frame_;
    int ended_ = 0;
};

TEST_F(GridTest, DeviceComesUpOnTheHardwareTypeWithoutMessages) {
    Grid& grid = Start();
    ASSERT_NE(grid.Device().Device(), nullptr);
    EXPECT_EQ(grid.Device().DeviceType(), D3DDEVTYPE_HAL);
    EXPECT_TRUE(services_.shown.empty());
    EXPECT_EQ(ended_, 0);
    // The back buffer is Picture1's client area.
    const auto& frame = Tick();
    EXPECT_EQ(frame.width(), 752);
    EXPECT_EQ(frame.height(), 624);
}

TEST_F(GridTest, FallsBackToTheReferenceTypeAndEndsWhenThatFailsToo) {
    struct Case {
        const char* name;
        bool referenceWorks;
        std::vector<forms::MsgIcon> icons;
        int ended;
    } cases[] = {
        {"reference works", true, {forms::MsgIcon::Information}, 0},
        {"nothing works", false, {forms::MsgIcon::Information, forms::MsgIcon::Critical}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services_.shown.clear();
        ended_ = 0;
        std::vector<D3DDEVTYPE> tried;
        DWORD behaviourOnReference = 0;
        // The hardware attempt fails; the reference one is served by the
        // hardware type (Wine has no reference rasterizer) when it works.
        Grid& grid = Start(kDefaultCacheBudget, [&](IDirect3D8* d3d, UINT a, D3DDEVTYPE t, HWND w, DWORD b,
                                                    D3DPRESENT_PARAMETERS* pp, IDirect3DDevice8** device) {
            tried.push_back(t);
            if (t == D3DDEVTYPE_REF) behaviourOnReference = b;
            if (t == D3DDEVTYPE_HAL || !c.referenceWorks) return D3DERR_NOTAVAILABLE;
            return d3d->CreateDevice(a, D3DDEVTYPE_HAL, w, b, pp, device);
        });
        EXPECT_EQ(tried, (std::vector<D3DDEVTYPE>{D3DDEVTYPE_HAL, D3DDEVTYPE_REF}));
        EXPECT_EQ(behaviourOnReference, grid.Device().Behaviour());  // the flags found for the hardware type
        ASSERT_EQ(services_.shown.size(), c.icons.size());
        for (std::size_t i = 0; i < c.icons.size(); ++i) {
            EXPECT_EQ(services_.shown[i].icon, c.icons[i]);
            EXPECT_EQ(services_.shown[i].title, kProgramTitle);
        }
        EXPECT_EQ(services_.shown[0].text, kNoHardwareMessage);
        if (c.icons.size() > 1) {
            EXPECT_EQ(services_.shown[1].text, kNoDeviceMessage);
        }
        EXPECT_EQ(ended_, c.ended);
        EXPECT_EQ(grid.Device().Device() != nullptr, c.referenceWorks);
        EXPECT_EQ(grid.Device().DeviceType(), D3DDEVTYPE_REF);
    }
}

TEST_F(GridTest, FrameShowsPicturesInTheirBoxesCaptionsHeaderAndHoverFrame) {
    Start();
    List(10);
    grid_->FinishLoading();
    form_.Ctl<forms::CheckBox>(L"Check13").SetValue(1);
    state_.HoverCell = 5;
    const auto& frame = Tick();
    ASSERT_FALSE(frame.empty());
    for (int cell = 1; cell <= 9; ++cell) {
        const CellPlace p = PlaceOfCell(false, cell);
        const PixelRect box = PictureBox(false, p.row, p.column);
        SCOPED_TRACE(cell);
        // Stretched to fill its box exactly: colour inside, not beyond.
        EXPECT_EQ(frame.At(box.left + 110, box.top + 75), ColourOf(cell));
        EXPECT_EQ(frame.At(box.left + 2, box.top + 2), ColourOf(cell));
        EXPECT_EQ(frame.At(box.right - 3, box.bottom - 3), ColourOf(cell));
        EXPECT_NE(frame.At(box.right + 3, box.top + 75), ColourOf(cell));
        EXPECT_NE(frame.At(box.left + 110, box.bottom + 2), ColourOf(cell));
        // The caption's ink lies in the strip under the box.
        EXPECT_GT(frame.CountDark(box.left, box.bottom, box.right, box.bottom + 30), 0);
    }
    // The header strip covers the top 44 rows; its texts are white.
    const std::uint32_t header = frame.At(200, 30);
    EXPECT_LT(header & 0xFF, 0x80u);
    EXPECT_GT(frame.Count(5, 2, 150, 15, 0xFFFFFF), 0);
    // The hover frame around cell 5 (box at 255, 245): its border is 10
    // pixels outside the box; cell 1 has none.
    const auto orange = [](std::uint32_t p) { return (p >> 16) > 0xC0 && (p & 0xFF) < 0x60; };
    EXPECT_TRUE(orange(frame.At(245 + 3, 245 + 75)));
    EXPECT_FALSE(orange(frame.At(245 + 3, 45 + 75)));  // around cell 2: none
    form_.Ctl<forms::CheckBox>(L"Check13").SetValue(0);
    EXPECT_FALSE(orange(Tick().At(245 + 3, 245 + 75)));
    // Status line of record 5.
    auto& bar = form_.Ctl<forms::StatusBar>(L"StatusBar1");
    EXPECT_EQ(bar.PanelText(1), L"查询总数 10");
    EXPECT_EQ(bar.PanelText(2), L"当前操作号 5");
    EXPECT_EQ(bar.PanelText(3), L"图片路径 " + PicturePath(5));
    EXPECT_EQ(bar.PanelText(4), L"2026-03-07       欢迎使用方便快捷的Sorvan工具");
}

// The header shows the hovered picture's path as it is: each underscore as a
// stroke on the last row of the 9-point face's cell (the face's own
// underscore lies below the cell), and "&" as a character that takes its room.
TEST_F(GridTest, HeaderShowsThePathAsItIs) {
    Start();
    List(1, false);
    state_.HoverCell = 1;
    // 图片路径 and the path, on the header strip's second line: a rectangle
    // from (5, 24) to (300, 37), one row taller than the cell. Bright ink on a
    // dark strip.
    const auto bright = [](std::uint32_t p) {
        return (p & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && ((p >> 16) & 0xFF) > 0xC0;
    };
    const auto rightmostOf = [&](const wchar_t* path) {
        state_.ResultList.SetSlot(1, cat::kSlotPicture, path);
        const auto& frame = Tick();
        int rightmost = 0;
        for (int y = 24; y < 44; ++y)
            for (int x = 5; x < 300; ++x)
                if (bright(frame.At(x, y))) rightmost = std::max(rightmost, x);
        return rightmost;
    };

    // The cell and the underscores' columns, as GDI measures the header's face.
    const std::wstring label = L"图片路径 ", underscores = L"Z:\\m_bmpx_4.bmp", spaces = L"Z:\\m bmpx 4.bmp";
    svtest::TextColumns measured;
    ASSERT_TRUE(svtest::MeasureText(rt::d3dx::PointFont(L"宋体", 9, false), label + underscores, L'_', measured));
    const TEXTMETRICW& tm = measured.metrics;
    std::vector<std::pair<int, int>> columns;   // [from, to) of each underscore in the frame
    for (const auto& [from, to] : measured.of) columns.emplace_back(5 + from, 5 + to);
    ASSERT_EQ(columns.size(), 2u);
    const int lastRow = 24 + tm.tmHeight - 1;
    ASSERT_LT(lastRow, 36) << "the cell is shorter than the rectangle";
    // Under each underscore: the whole of the cell's last row, and no ink
    // below the cell; spaces in their place leave that row dark.
    const auto strokes = [&](const std::wstring& path) {
        state_.ResultList.SetSlot(1, cat::kSlotPicture, path);
        const auto& frame = Tick();
        int onLastRow = 0, below = 0;
        for (const auto& [from, to] : columns)
            for (int x = from; x < to; ++x) {
                onLastRow += bright(frame.At(x, lastRow));
                for (int y = lastRow + 1; y < 44; ++y) below += bright(frame.At(x, y));
            }
        return std::pair{onLastRow, below};
    };
    const int width = (columns[0].second - columns[0].first) + (columns[1].second - columns[1].first);
    ASSERT_GT(width, 0);
    EXPECT_EQ(strokes(underscores), std::pair(width, 0));
    EXPECT_EQ(strokes(spaces), std::pair(0, 0));

    EXPECT_GT(rightmostOf(spaces.c_str()), 0);
    EXPECT_GE(rightmostOf(L"Z:\\a&b.bmp"), rightmostOf(L"Z:\\ab.bmp") + 4);
}

TEST_F(GridTest, PagingFollowsTheScrollBar) {
    Start();
    struct Case {
        const char* name;
        int records;
        bool twoByTwo;
        int max;
        int page;
        std::vector<int> shown;
    } cases[] = {
        {"empty list", 0, false, 1, 0, {-1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"9 in 3x3: page 1 is empty", 9, false, 1, 1, {-1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"10 in 3x3: page 1 holds record 10", 10, false, 1, 1, {10, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"19 in 3x3: page 2", 19, false, 2, 2, {19, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"20 in 2x2: page 4", 20, true, 4, 4, {17, 18, 19, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state_.ShowMode = c.twoByTwo;
        List(c.records);
        grid_->FinishLoading();
        EXPECT_EQ(Scroll(L"Max"), c.max);
        EXPECT_EQ(Scroll(L"Min"), 0);
        EXPECT_EQ(Scroll(L"value"), 0);
        EXPECT_EQ(state_.CurrentPage, 0);
        SetScroll(c.page);
        grid_->VH_Scroll1_Change();
        grid_->FinishLoading();
        EXPECT_EQ(state_.CurrentPage, c.page);
        EXPECT_EQ(Shown(c.twoByTwo), c.shown);
    }
}

TEST_F(GridTest, LayoutSwitchWritesTheSettingAndShowsPageZeroOfFour) {
    Start();
    List(10);
    SetScroll(1);
    grid_->VH_Scroll1_Change();
    grid_->FinishLoading();
    form_.Ctl<forms::CheckBox>(L"Option15").SetValue(0);
    form_.Ctl<forms::CheckBox>(L"Option16").SetValue(1);
    grid_->SwitchLayout();
    grid_->FinishLoading();
    EXPECT_TRUE(state_.ShowMode);
    EXPECT_EQ(cat::ReadIniKey(root_ / cat::kSettingsFileName, cat::kSettingsSection, L"SHOWMODE"), L"1");
    EXPECT_EQ(Scroll(L"Max"), 2);
    EXPECT_EQ(state_.CurrentPage, 0);
    EXPECT_EQ(Shown(true), (std::vector<int>{1, 2, 3, 4}));
    const auto& frame = Tick();
    EXPECT_EQ(frame.At(385 + 175, 345 + 125), ColourOf(4));  // 2x2 box of cell 4
    form_.Ctl<forms::CheckBox>(L"Option16").SetValue(0);
    form_.Ctl<forms::CheckBox>(L"Option15").SetValue(1);
    grid_->SwitchLayout();
    EXPECT_FALSE(state_.ShowMode);
    EXPECT_EQ(cat::ReadIniKey(root_ / cat::kSettingsFileName, cat::kSettingsSection, L"SHOWMODE"), L"0");
}

TEST_F(GridTest, PicturesGetTheirScaleFromTheirOwnSize) {
    Start();
    struct Case {
        bool twoByTwo;
        int w, h;
        float sx, sy;
    } cases[] = {{false, 440, 300, 0.5f, 0.5f}, {true, 100, 100, 3.5f, 2.5f}};
    for (const Case& c : cases) {
        state_.ShowMode = c.twoByTwo;
        List(1, false);
        grid_->FinishLoading();  // the decoder lets go of the file before it is written again
        ASSERT_TRUE(svtest::WriteSolidPicture(PicturePath(1), c.w, c.h, 0xFF000000u | ColourOf(1)));
        grid_->ShowPage();
        grid_->FinishLoading();
        const GridCell& cell = grid_->Cell(1, 1);
        EXPECT_EQ(cell.PictureWidth, c.w);
        EXPECT_EQ(cell.PictureHeight, c.h);
        EXPECT_FLOAT_EQ(cell.Scale.x, c.sx);
        EXPECT_FLOAT_EQ(cell.Scale.y, c.sy);
        const auto& frame = Tick();
        const PixelRect box = PictureBox(c.twoByTwo, 1, 1);
        EXPECT_EQ(frame.At(box.right - 3, box.bottom - 3), ColourOf(1));
        EXPECT_NE(frame.At(box.right + 2, box.bottom - 3), ColourOf(1));
    }
}

TEST_F(GridTest, ANewRequestDuringALoadWins) {
    Start();
    List(30);  // page 0 starts loading
    for (int page : {1, 2, 1}) {  // the bar moves on before anything is in
        SetScroll(page);
        grid_->VH_Scroll1_Change();
    }
    grid_->FinishLoading();
    EXPECT_EQ(state_.CurrentPage, 1);
    EXPECT_EQ(Shown(), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18}));
    // Frames drawn meanwhile show no cell of another page.
    SetScroll(2);
    grid_->VH_Scroll1_Change();
    for (int i = 0; i < 3; ++i) {
        const auto& frame = Tick();
        for (int cell = 1; cell <= 9; ++cell) {
            const CellPlace p = PlaceOfCell(false, cell);
            const PixelRect box = PictureBox(false, p.row, p.column);
            const std::uint32_t colour = frame.At(box.left + 110, box.top + 75);
            EXPECT_NE(colour, ColourOf(9 + cell)) << "cell " << cell << " still shows page 1";
        }
    }
    grid_->FinishLoading();
    EXPECT_EQ(Shown(), (std::vector<int>{19, 20, 21, 22, 23, 24, 25, 26, 27}));
}

TEST_F(GridTest, ARevisitedPageLoadsNoFileAndAChangedFileIsDecodedAgain) {
    Start();
    List(18);
    grid_->FinishLoading(true);  // page 0, and page 1 prepared ahead
    const auto decoded = grid_->Cache().decodes;
    EXPECT_EQ(decoded, 18u);
    SetScroll(1);
    grid_->VH_Scroll1_Change();
    EXPECT_TRUE(grid_->PageComplete());  // prepared: shown at once
    SetScroll(0);
    grid_->VH_Scroll1_Change();
    EXPECT_TRUE(grid_->PageComplete());
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(grid_->Cache().decodes, decoded);

    WritePicture(3, 40 + 33);  // same name, new content and size
    grid_->ShowPage();
    EXPECT_FALSE(grid_->PageComplete());
    grid_->FinishLoading();
    EXPECT_EQ(grid_->Cache().decodes, decoded + 1);
    EXPECT_EQ(grid_->Cell(1, 3).PictureWidth, 40 + 33);
}

TEST_F(GridTest, TexturesComeFromAPoolWithinTheBudget) {
    // A budget whose quarter holds 12 textures of 512 x 256 (more when the
    // device takes textures of the box's own size): fewer than the 36
    // pictures, so pages push each other out and reuse their textures.
    const std::size_t budget = 48 * 512 * 256 * 4;
    Start(budget);
    List(36, true, 64);
    for (int page : {0, 1, 2, 3, 0}) {
        SetScroll(page);
        grid_->VH_Scroll1_Change();
        grid_->FinishLoading(true);
        const auto& frame = Tick();
        for (int cell = 1; cell <= 9; ++cell) {
            const CellPlace p = PlaceOfCell(false, cell);
            const PixelRect box = PictureBox(false, p.row, p.column);
            EXPECT_EQ(frame.At(box.left + 110, box.top + 75), ColourOf(page * 9 + cell)) << page << "/" << cell;
        }
        EXPECT_LE(grid_->Cache().bytes, budget);
    }
    const auto figures = grid_->Cache();
    EXPECT_LE(figures.texturesMade, figures.maxTextures);
    EXPECT_LT(figures.maxTextures, 36u);
    EXPECT_LE(figures.peakBytes, budget);
    // Textures hold the picture at most at the box's size.
    EXPECT_LE(grid_->Cell(1, 1).Texture->TextureWidth(), 512u);
}

TEST_F(GridTest, LargePicturesAreDecodedAtTheirBoxSize) {
    Start();
    List(1, false);
    ASSERT_TRUE(svtest::WritePicture(PicturePath(1), 1000, 600, svtest::PictureKind::Bmp, [](int x, int) {
        return x < 500 ? 0xFF000000u | ColourOf(1) : 0xFF000000u | ColourOf(3);
    }));
    for (bool twoByTwo : {false, true}) {
        SCOPED_TRACE(twoByTwo ? "2x2" : "3x3");
        state_.ShowMode = twoByTwo;
        grid_->ShowPage();
        grid_->FinishLoading();
        const GridCell& cell = grid_->Cell(1, 1);
        ASSERT_TRUE(cell.Texture);
        const CellLayout& layout = LayoutFor(twoByTwo);
        // The file's size for the scale; the box's size for the texels.
        EXPECT_EQ(cell.PictureWidth, 1000);
        EXPECT_EQ(cell.PictureHeight, 600);
        EXPECT_EQ(cell.Texture->ContentWidth(), std::uint32_t(layout.boxWidth));
        EXPECT_EQ(cell.Texture->ContentHeight(), std::uint32_t(layout.boxHeight));
        const auto& frame = Tick();
        const PixelRect box = PictureBox(twoByTwo, 1, 1);
        EXPECT_EQ(frame.At(box.left + 3, box.top + 3), ColourOf(1));
        EXPECT_EQ(frame.At(box.right - 3, box.bottom - 3), ColourOf(3));
    }
}

TEST_F(GridTest, APictureTooLargeForTheBudgetShowsItsCaptionAndNoMemoryIsHeldForIt) {
    // 12 MB: one 2000 x 1500 PNG decoded whole needs 12 MB of its own.
    const std::size_t budget = std::size_t(12) << 20;
    Start(budget);
    List(2);
    ASSERT_TRUE(svtest::WriteHugePicture(PicturePath(2), 2000, 1500));
    grid_->ShowPage();
    grid_->FinishLoading();
    EXPECT_TRUE(grid_->Cell(1, 1).Texture);   // the small one
    EXPECT_FALSE(grid_->Cell(1, 2).Texture);  // caption only
    EXPECT_TRUE(grid_->Cell(1, 2).InUse);
    EXPECT_LE(grid_->Cache().peakBytes, budget);
    EXPECT_GT(Tick().CountDark(255, 195, 475, 225), 0);  // its caption
}

// The decode pool on a fake decoder that waits for a gate: two decodes
// that do not fit the limit together run one after the other, and each
// result keeps its pixels' bytes reserved until it is released.
std::atomic<int> g_poolDecoding{0}, g_poolMostAtOnce{0};
HANDLE g_poolGate = nullptr;

rt::d3dx::DecodeOutcome GatedTinyDecode(const std::wstring&, std::uint32_t, std::uint32_t, const std::atomic<bool>*) {
    const int now = ++g_poolDecoding;
    for (int most = g_poolMostAtOnce; now > most && !g_poolMostAtOnce.compare_exchange_weak(most, now);) {
    }
    WaitForSingleObject(g_poolGate, 30000);
    rt::d3dx::DecodeOutcome outcome;
    outcome.status = rt::d3dx::DecodeStatus::Decoded;
    outcome.image.emplace();
    outcome.image->width = outcome.image->height = 10;
    outcome.image->pixels.assign(100, 0xFF000000u);
    --g_poolDecoding;
    return outcome;
}

TEST(DecodePool, DecodesRunWithinTheLimitAndResultsHoldTheirBytes) {
    svtest::TempFolder folder;
    // A BMP header of 1000 x 1000 at 24 bits: 3 MB decoded, about 7 MB at
    // the peak of a decode at that size.
    std::string claim(54, '\0');
    claim[0] = 'B', claim[1] = 'M', claim[14] = 40, claim[18] = char(0xE8), claim[19] = 3, claim[22] = char(0xE8),
    claim[23] = 3, claim[26] = 1, claim[28] = 24;
    std::vector<DecodeJob> jobs;
    for (const wchar_t* name : {L"a.bmp", L"b.bmp"}) {
        svtest::WriteBytes(folder / name, claim);
        DecodeJob job;
        job.generation = 1;
        job.path = folder / name;
        job.maxWidth = job.maxHeight = 1000;
        jobs.push_back(job);
    }
    const std::size_t need = DecodeBytes(rt::d3dx::ReadPictureFileHeader(jobs[0].path), 1000, 1000);
    ASSERT_GT(need, std::size_t(6) << 20);
    g_poolGate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_poolMostAtOnce = 0;
    {
        DecodePool pool(2, need * 3 / 2, &GatedTinyDecode);
        pool.Submit(jobs, false);
        for (int i = 0; i < 500 && g_poolDecoding == 0; ++i) Sleep(10);
        Sleep(200);  // room for a second decode to start, were it let
        EXPECT_EQ(g_poolDecoding, 1);
        EXPECT_EQ(pool.ReservedBytes(), need);
        SetEvent(g_poolGate);
        std::vector<DecodeResult> results;
        while (results.size() < 2 && pool.WaitForResult())
            for (DecodeResult& r : pool.Take()) results.push_back(std::move(r));
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(g_poolMostAtOnce, 1);
        for (const DecodeResult& r : results) {
            EXPECT_EQ(r.end, DecodeEnd::Decoded);
            EXPECT_EQ(r.reserved, 400u);
        }
        EXPECT_EQ(pool.ReservedBytes(), 800u);
        for (const DecodeResult& r : results) pool.Release(r.reserved);
        EXPECT_EQ(pool.ReservedBytes(), 0u);
    }
    CloseHandle(g_poolGate);
}

// Icons and TIFFs count by the size of the image the decoder reads: one
// within the decode share shows, one past it or whose size its header does
// not tell shows its caption only, and the process's memory grows by no more
// than the share.
TEST_F(GridTest, IconsAndTiffsAreDecodedOnlyWithinTheBudget) {
    const std::size_t budget = std::size_t(12) << 20;  // a share of about 9 MB for decodes
    Start(budget);
    List(2);
    PROCESS_MEMORY_COUNTERS memory{sizeof(memory)};
    ASSERT_TRUE(K32GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory)));
    const std::size_t peakBefore = memory.PeakWorkingSetSize;
    struct Case {
        const wchar_t* name;
        std::string bytes;
        bool shows;
    } cases[] = {
        {L"png.ico", svtest::IconOf(svtest::BlackPng(600, 400)), true},
        {L"bitmap.ico", svtest::IconOf(svtest::IconBitmap(120, 90, 0xFF2080C0)), true},
        {L"big.ico", svtest::IconOf(svtest::BlackPng(2000, 1500)), false},  // 15 MB at 40 bits a pixel
        {L"huge.ico", svtest::IconOf(svtest::ClaimedPng(20000, 20000), 16), false},
        {L"small.tif", "", true},
        {L"big.tif", "", false},  // 2000 x 1500 at 24 bits: 9 MB and more
        {L"huge.tif", svtest::ClaimedTiff(20000, 20000), false},
        // A 4 x 4 TGA: the system decodes it, but no header tells its size.
        {L"tga.png", std::string("\0\0\x02", 3) + std::string(9, '\0') + std::string("\x04\0\x04\0\x18\0", 6) + std::string(48, '\x20'),
         false},
    };
    ASSERT_TRUE(svtest::WriteSolidPicture(root_ / L"small.tif", 300, 200, 0xFF2080C0, svtest::PictureKind::Tiff));
    ASSERT_TRUE(svtest::WriteSolidPicture(root_ / L"big.tif", 2000, 1500, 0xFF2080C0, svtest::PictureKind::Tiff));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::filesystem::path(c.name).string());
        const std::wstring path = root_ / c.name;
        if (!c.bytes.empty()) svtest::WriteBytes(path, c.bytes);
        state_.ResultList.SetSlot(2, cat::kSlotPicture, path);
        grid_->ShowPage();
        grid_->FinishLoading();
        EXPECT_TRUE(grid_->Cell(1, 1).Texture);  // the small one beside it
        EXPECT_EQ(bool(grid_->Cell(1, 2).Texture), c.shows);
        EXPECT_TRUE(grid_->Cell(1, 2).InUse);
        EXPECT_LE(grid_->Cache().peakBytes, budget);
        ASSERT_TRUE(K32GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory)));
        EXPECT_LE(memory.PeakWorkingSetSize - peakBefore, budget);
    }
}

TEST_F(GridTest, AFileThatIsNoPictureIsTriedOnceUntilItChanges) {
    Start();
    List(1, false);
    svtest::WriteBytes(PicturePath(1), "no picture");
    grid_->ShowPage();
    grid_->FinishLoading();
    const auto decodes = grid_->Cache().decodes;
    EXPECT_EQ(decodes, 1u);
    for (int visit = 0; visit < 3; ++visit) {
        grid_->ShowPage();
        EXPECT_TRUE(grid_->PageComplete());  // nothing to wait for
        grid_->FinishLoading();
    }
    EXPECT_EQ(grid_->Cache().decodes, decodes);
    EXPECT_EQ(Shown(), (std::vector<int>{0, -1, -1, -1, -1, -1, -1, -1, -1}));
    // Now a picture under the same name: tried again, and shown.
    WritePicture(1);
    grid_->ShowPage();
    grid_->FinishLoading();
    EXPECT_EQ(grid_->Cache().decodes, decodes + 1);
    EXPECT_EQ(Shown(), (std::vector<int>{1, -1, -1, -1, -1, -1, -1, -1, -1}));
}

TEST_F(GridTest, APageChangeFillsPooledTexturesOverSeveralTicks) {
    // No time to spare in a tick: one texture filled per tick.
    Start(kDefaultCacheBudget, {}, 0);
    List(27);
    grid_->FinishLoading(true);
    for (int i = 0; i < 40; ++i) grid_->RenderGrid();  // spare textures are made while nothing loads
    const auto made = grid_->Cache().texturesMade;
    ASSERT_GE(made, 27u);  // page 0, page 1 prepared ahead, and nine spare
    SetScroll(2);
    grid_->VH_Scroll1_Change();
    const auto textures = [&] {
        int n = 0;
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c) n += grid_->Cell(r, c).Texture != nullptr;
        return n;
    };
    std::vector<int> filled;
    for (int tick = 0; tick < 2000 && !grid_->PageComplete(); ++tick) {
        const int before = textures();
        grid_->RenderGrid();
        filled.push_back(textures() - before);
        Sleep(1);
    }
    ASSERT_TRUE(grid_->PageComplete());
    EXPECT_EQ(textures(), 9);
    EXPECT_LE(*std::max_element(filled.begin(), filled.end()), 1);
    EXPECT_EQ(grid_->Cache().texturesMade, made);  // none made for the page
    EXPECT_EQ(Shown(), (std::vector<int>{19, 20, 21, 22, 23, 24, 25, 26, 27}));
}

TEST_F(GridTest, FramesAreDrawnOnlyWhenSomethingShownChanges) {
    Start();
    List(10);
    grid_->FinishLoading();
    auto& check13 = form_.Ctl<forms::CheckBox>(L"Check13");
    check13.SetValue(0);
    state_.HoverCell = 1;
    for (int i = 0; i < 40; ++i) grid_->RenderGrid();  // settles, the pool made
    auto drawnBy = [&](const std::function<void()>& change) {
        const auto before = grid_->FramesDrawn();
        change();
        for (int i = 0; i < 3; ++i) grid_->RenderGrid();
        return grid_->FramesDrawn() - before;
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        std::uint64_t frames;
    } cases[] = {
        {"nothing", [] {}, 0},
        {"hover cell", [&] { state_.HoverCell = 2; }, 1},
        {"page", [&] { SetScroll(1); grid_->VH_Scroll1_Change(); grid_->FinishLoading(); }, 1},
        {"the same page again, from the cache", [&] { grid_->ShowPage(); }, 1},
        {"results: the hovered cell's record arrives",
         [&] {
             state_.ResultList.Append();
             state_.ResultList.SetSlot(11, cat::kSlotName, L"eleven");
         },
         1},
        {"results: its name changes", [&] { state_.ResultList.SetSlot(11, cat::kSlotName, L"renamed"); }, 1},
        {"layout", [&] { state_.ShowMode = true; }, 1},
        {"hover frame ticked on a cell: it pulses", [&] { check13.SetValue(1); }, 3},
        {"hover frame ticked, no cell hovered yet: off screen", [&] { state_.HoverCell = 0; }, 1},
        {"still off screen", [] {}, 0},
        {"the box painted over", [&] { grid_->Invalidate(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(drawnBy(c.change), c.frames);
    }
}

TEST_F(GridTest, FramesReachPicture1ThroughGdiUnderWine) {
    if (!RunningUnderWine()) GTEST_SKIP() << "frames go straight to the box on Windows";
    Grid& grid = Start();
    ASSERT_TRUE(grid.Device().CopiesThroughGdi());
    ASSERT_NE(grid.Device().DeviceWindow(), form_(L"Picture1").hWnd());
    EXPECT_FALSE(IsWindowVisible(grid.Device().DeviceWindow()));
    List(9);
    grid_->FinishLoading();
    grid_->RenderGrid();
    // What the screen shows of Picture1, read back through GDI.
    const HWND box = form_(L"Picture1").hWnd();
    RECT client{};
    GetClientRect(box, &client);
    HDC screen = GetDC(box);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const auto at = [&](int x, int y) {
        return static_cast<const std::uint32_t*>(bits)[std::size_t(y) * client.right + x] & 0xFFFFFF;
    };
    for (int cell = 1; cell <= 9; ++cell) {
        const CellPlace p = PlaceOfCell(false, cell);
        const PixelRect r = PictureBox(false, p.row, p.column);
        EXPECT_EQ(at(r.left + 110, r.top + 75), ColourOf(cell)) << "cell " << cell;
    }
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(box, screen);
}

TEST_F(GridTest, AFailedPictureShowsNoneNotThePreviousOne) {
    Start();
    List(2);
    grid_->FinishLoading();
    ASSERT_EQ(Shown(), (std::vector<int>{1, 2, -1, -1, -1, -1, -1, -1, -1}));
    // Now record 1's picture is not a picture and record 2's is gone.
    svtest::WriteBytes(PicturePath(1), "no picture");
    DeleteFileW(PicturePath(2).c_str());
    List(2, false);
    grid_->FinishLoading();
    EXPECT_EQ(Shown(), (std::vector<int>{0, 0, -1, -1, -1, -1, -1, -1, -1}));
    const auto& frame = Tick();
    EXPECT_NE(frame.At(5 + 110, 45 + 75), ColourOf(1));
    EXPECT_NE(frame.At(255 + 110, 45 + 75), ColourOf(2));
    EXPECT_GT(frame.CountDark(5, 195, 225, 225), 0);  // the caption still shows
}

TEST_F(GridTest, TheGridComesBackAfterAReset) {
    Start();
    List(1);
    grid_->FinishLoading();
    ASSERT_TRUE(grid_->Device().Reset());
    EXPECT_TRUE(grid_->Device().ReadyForFrame());
    const auto& frame = Tick();
    EXPECT_EQ(frame.At(5 + 110, 45 + 75), ColourOf(1));
    EXPECT_EQ(frame.width(), 752);
    EXPECT_EQ(grid_->Device().Resets(), 1);
}

}  // namespace
}  // namespace sorvane::grid
