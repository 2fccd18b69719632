// End to end: the main window Form1 in-process on a fixture catalogue with
// generated JPEG previews; every entry is listed, Timer1 draws the grid, and
// the frame is read from the back buffer.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>

#include "runtime/data/data.h"
#include "runtime/forms/controls.h"
#include "sorvane/app/form1.h"
#include "sorvane/app/servers.h"
#include "sorvane/catalogue/module_state.h"
#include "sorvane/controls/classes.h"
#include "sorvane/grid/cell_layout.h"
#include "sorvane/grid/grid.h"
#include "tests/runtime/data/temp_folder.h"
#include "tests/support/d3d_device.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_paths.h"

namespace {

namespace cat = sorvane::catalogue;
namespace grid = sorvane::grid;
using rt::data::Value;

// Entries count from 1, and entry 13 wraps back to the first colour, so the twelve fixture entries
// each get their own colour.
std::uint32_t ColourOf(int entry) {
    static const std::uint32_t kColours[] = {0xC02020, 0x20A020, 0x2020C0, 0xB0B020, 0xA020A0, 0x20A0A0,
                                             0x804020, 0x408020, 0x204080, 0x802040, 0x606060, 0x20C080};
    return kColours[(entry - 1) % 12];
}

// Compares the blue, green and red bytes one at a time and ignores the top byte, allowing up to 12
// per channel because JPEG is lossy; for example 0x20 against 0x2C passes and against 0x2D fails.
bool Near(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 12) return false;
    return true;
}

TEST(GridEndToEnd, ListingEveryEntryShowsTheFirstPageOfPreviews) {
    rt::forms::SetQuitWhenNoFormLeft(false);
    // A fresh ModuleState keeps result lists from earlier tests out of this one.
    cat::State() = cat::ModuleState{};
    svtest::TempFolder folder;
    std::filesystem::create_directories(std::filesystem::path(folder.path()) / L"Img");
    std::filesystem::create_directories(std::filesystem::path(folder.path()) / L"models");
    for (const wchar_t* name : {L"IMG1.png", L"IMG2.png", L"IMG3.png"})
        std::filesystem::copy_file(svtest::ExeDir() + L"\\Img\\" + name, folder / (std::wstring(L"Img\\") + name));
    {
        // The inner block ends the Data object and its closed recordset before Form1 loads the
        // same database.
        rt::data::Data data;
        data.SetDatabaseName(folder / L"mydata.mdb");
        data.SetRecordSource(L"select * from mytable");
        ASSERT_TRUE(data.Refresh());
        auto rs = data.Recordset();
        // Entry i gets a 400 x 300 JPEG of ColourOf(i) with alpha forced opaque, plus a record
        // that names it and its folder.
        for (int i = 1; i <= 12; ++i) {
            const std::wstring picture = folder / (L"models\\模型" + std::to_wstring(i) + L".jpg");
            ASSERT_TRUE(svtest::WriteSolidPicture(picture, 400, 300, 0xFF000000u | ColourOf(i),
                                                  svtest::PictureKind::Jpeg));
            ASSERT_TRUE(rs->AddNew());
            rs->Fields(L"ID").SetValue(Value(std::to_wstring(i)));
            rs->Fields(L"名称").SetValue(Value(L"模型" + std::to_wstring(i)));
            rs->Fields(L"模型图片路径").SetValue(Value(picture));
            rs->Fields(L"模型所在文件夹").SetValue(Value(folder / L"models"));
            ASSERT_TRUE(rs->Update());
        }
        rs->Close();
    }

    sorvane::ControlRegistration own;
    sorvane::app::ControlServers servers(svtest::ExeDir());
    sorvane::app::Form1 form(sorvane::app::Form1Options{folder.path(), L"", 0});  // no hold on port 7520
    ASSERT_TRUE(form.Load());
    form.Show();
    grid::Grid& g = form.Grid();
    // Without a device there is no frame to read, so the test stops here.
    ASSERT_NE(g.Device().Device(), nullptr) << "no Direct3D device on Picture1";

    // "全部显示": the listings fill ResultList and page through the grid.
    form.Listings().ListFixed(L"select * from mytable");
    ASSERT_EQ(cat::State().ResultList.Count(), 12);
    g.FinishLoading();

    // Timer1 draws the next frame.
    std::unique_ptr<svtest::BackBufferPixels> frame;
    // Only the first frame drawn is copied. Later calls leave it alone.
    g.SetFrameObserver([&](IDirect3DDevice8* d) {
        if (!frame) frame = std::make_unique<svtest::BackBufferPixels>(d);
    });
    // Up to 6000 waits of at most 50 ms each, pumping messages after each one so that Timer1's
    // ticks are delivered and the loop ends once a frame arrives.
    for (int i = 0; i < 6000 && !frame; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    // The observer captures the local `frame` by reference, so it is cleared before that variable
    // goes out of scope.
    g.SetFrameObserver({});
    ASSERT_TRUE(frame) << "Timer1 drew no frame";
    EXPECT_EQ(frame->width(), 752);
    // Cells 1 to 9 are page 0 of the 3 x 3 layout. A point inside each picture box must match that
    // entry's colour, and the 30-row strip below the box must hold caption ink.
    for (int cell = 1; cell <= 9; ++cell) {
        const grid::CellPlace p = grid::PlaceOfCell(false, cell);
        const grid::PixelRect box = grid::PictureBox(false, p.row, p.column);
        const std::uint32_t centre = frame->At(box.left + 110, box.top + 75);
        EXPECT_TRUE(Near(centre, ColourOf(cell))) << "cell " << cell << std::hex << ": " << centre;
        EXPECT_GT(frame->CountDark(box.left, box.bottom, box.right, box.bottom + 30), 0) << "caption of " << cell;
    }
    EXPECT_EQ(form.Ctl<rt::forms::StatusBar>(L"StatusBar1").PanelText(1), L"查询总数 12");
    // The frame is saved beside the test executable so it can be inspected.
    frame->SaveBmp((svtest::ExeDir() + L"\\grid-end-to-end.bmp").c_str());
    form.Unload();
}

}  // namespace
