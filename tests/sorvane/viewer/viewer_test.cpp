// The pointer side of the grid on a test form with fake services, a fixture
// catalogue and a folder tree of pictures and models: hit-test, selection
// and info panel, the openers with the last-use stamp, the picture viewer
// and the wheel.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/data/data.h"
#include "runtime/forms/controls.h"
#include "runtime/forms/picture.h"
#include "runtime/forms/services.h"
#include "sorvane/catalogue/statements.h"
#include "sorvane/viewer/browsing.h"
#include "sorvane/viewer/record_picture.h"
#include "tests/runtime/data/temp_folder.h"
#include "tests/support/client_pixels.h"
#include "tests/support/com_class.h"
#include "tests/support/fake_services.h"
#include "tests/support/black_png.h"
#include "tests/support/claimed_pictures.h"
#include "tests/support/picture_files.h"

namespace forms = rt::forms;
namespace cat = sorvane::catalogue;
using namespace sorvane::viewer;
using Calls = std::vector<std::wstring>;

namespace {

// Messages and shell hand-offs in one log, in the order they came.
class FakeServices : public testsupport::FakeServices {
public:
    forms::MsgResult ShowMessage(HWND, const std::wstring& text, const std::wstring&, forms::MsgButtons,
                                 forms::MsgIcon) override {
        calls.push_back(L"message " + text);
        return forms::MsgResult::Ok;
    }
    bool ShellOpen(HWND, const std::wstring& path) override {
        calls.push_back(L"open " + path);
        return accept;
    }
    bool ExploreAndSelect(HWND, const std::wstring& path) override {
        calls.push_back(L"explore " + path);
        return accept;
    }
    Calls calls;
};

// Records the scroll value each page load saw.
class FakePaging : public cat::Paging {
public:
    void ResetPaging() override {}
    void ShowPage() override { shown.push_back(value()); }
    std::function<int()> value;
    std::vector<int> shown;
};

class Script : public MouseSource {
public:
    std::optional<MouseState> Read() override {
        ++reads;
        if (states.empty()) return MouseState{};
        const MouseState s = states.front();
        states.pop_front();
        return s;
    }
    std::deque<MouseState> states;
    int reads = 0;
};

// Kaldrien's scroll bar, made known to COM in this process.
void UseKaldrienScrollBar() {
    static const CLSID kScroll = {0xDFC792F5, 0xD3AC, 0x4CA4, {0x8B, 0xE0, 0x6B, 0x9C, 0x03, 0xA6, 0x7C, 0x23}};
    static const bool used = svtest::UseServerClass(L"Kaldrien.ocx", kScroll);
    ASSERT_TRUE(used) << "Kaldrien.ocx beside the test";
}

// A 24-bit bottom-up BMP of one colour.
void WriteBmp(const std::wstring& path, int w, int h) {
    const int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{sizeof(ih), w, h, 1, 24};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = fh.bfOffBits + stride * h;
    std::string bytes(reinterpret_cast<const char*>(&fh), sizeof(fh));
    bytes.append(reinterpret_cast<const char*>(&ih), sizeof(ih));
    bytes.append(static_cast<size_t>(stride) * h, '\x60');
    svtest::WriteBytes(path, bytes);
}

// The decoder record pictures use during a test, put back afterwards.
class DecoderInUse {
public:
    explicit DecoderInUse(sorvane::grid::DecodePool::Decoder decoder) { UseRecordPictureDecoder(decoder); }
    ~DecoderInUse() { UseRecordPictureDecoder(nullptr); }
};

// The files the decoder was handed, and the threads it ran on.
std::mutex g_decodedMutex;
std::vector<std::wstring> g_decoded;
std::vector<DWORD> g_decodeThreads;
// While a Gate lives, decodes wait until it opens.
const HANDLE g_gate = CreateEventW(nullptr, TRUE, TRUE, nullptr);
class Gate {
public:
    Gate() { ResetEvent(g_gate); }
    ~Gate() { Open(); }
    void Open() { SetEvent(g_gate); }
};

rt::d3dx::DecodeOutcome NotedDecode(const std::wstring& path, std::uint32_t w, std::uint32_t h,
                                    const std::atomic<bool>*) {
    {
        std::lock_guard<std::mutex> lock(g_decodedMutex);
        g_decoded.push_back(path);
        g_decodeThreads.push_back(GetCurrentThreadId());
    }
    WaitForSingleObject(g_gate, 30000);
    // Finishes what it started, as a decoder inside its own reading of a
    // file does: a result of an older request still comes back.
    return rt::d3dx::DecodePictureAtSize(path, w, h, nullptr);
}

bool Decoded(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(g_decodedMutex);
    return std::find(g_decoded.begin(), g_decoded.end(), path) != g_decoded.end();
}

class HostForm : public forms::Form {
public:
    HostForm() : Form(forms::DefinitionFromResource(L"VIEWERHOST")) {}
};

struct Rec {
    const wchar_t* picture;  // below the folder; "" none
    const wchar_t* model;    // below the folder
    const wchar_t* modelIsFile;
};
// Records 1..9; 10..20 repeat record 10.
const Rec kRecords[] = {
    {L"pics\\a.bmp", L"models\\chair", L"0"},         // 1
    {L"pics\\b.bmp", L"models\\file.max", L"1"},      // 2
    {L"pics\\missing.bmp", L"models\\plain", L"0"},   // 3: no picture file, no max file
    {L"", L"models\\chair", L"0"},                    // 4: no picture
    {L"pics\\it's.bmp", L"models\\chair", L"0"},      // 5: apostrophe
    {L"pics\\a.bmp", L"models\\run.bat", L"1"},       // 6: not a model file
    {L"pics\\b.bmp", L"models\\bare", L"0"},          // 7: a file named max
    {L"pics\\b.bmp", L"models\\nowhere", L"0"},       // 8: missing folder
    {L"pics\\b.bmp", L"models\\missing.max", L"1"},   // 9: missing model file
    {L"pics\\b.bmp", L"models\\chair", L"0"},         // 10..20
};

class ViewerTest : public ::testing::Test {
public:
    void SetUp() override {
        UseKaldrienScrollBar();
        forms::SetQuitWhenNoFormLeft(false);
        namespace fs = std::filesystem;
        for (const wchar_t* d : {L"pics", L"models\\chair\\c", L"models\\plain", L"models\\bare"})
            fs::create_directories(Path(d));
        WriteBmp(Path(L"pics\\a.bmp"), 400, 300);
        WriteBmp(Path(L"pics\\b.bmp"), 200, 100);
        WriteBmp(Path(L"pics\\it's.bmp"), 40, 30);
        for (const wchar_t* f : {L"models\\chair\\a.MAX", L"models\\chair\\b.max", L"models\\chair\\c\\d.max",
                                 L"models\\plain\\notes.txt", L"models\\bare\\max", L"models\\file.max",
                                 L"models\\run.bat"})
            svtest::WriteBytes(Path(f), "x");

        data1_.SetDatabaseName(root_ / L"mydata.mdb");
        for (const wchar_t* p : {L"pics\\a.bmp", L"pics\\b.bmp", L"pics\\it's.bmp", L"pics\\missing.bmp"}) {
            data1_.SetRecordSource(cat::SelectAll(L"mytable"));
            ASSERT_TRUE(data1_.Refresh());
            auto rs = data1_.Recordset();
            ASSERT_TRUE(rs->AddNew());
            ASSERT_TRUE(rs->Fields(L"ID").SetValue(std::wstring(p)));
            ASSERT_TRUE(rs->Fields(L"模型图片路径").SetValue(Path(p)));
            ASSERT_TRUE(rs->Fields(L"最后使用日期").SetValue(L"2000/01/01"));
            ASSERT_TRUE(rs->Update());
            rs->Close();
        }

        cat::ResultList& list = state_.ResultList;
        for (int i = 1; i <= 20; ++i) {
            const Rec& r = kRecords[std::min(i, 10) - 1];
            list.Append();
            list.SetSlot(i, cat::kSlotId, std::to_wstring(i));
            list.SetSlot(i, cat::kSlotName, L"名" + std::to_wstring(i));
            list.SetSlot(i, cat::kSlotKeywords, L"木 桌");
            list.SetSlot(i, cat::kSlotPicture, *r.picture ? Path(r.picture) : L"");
            list.SetSlot(i, cat::kSlotModel, Path(r.model));
            list.SetSlot(i, cat::kSlotModelIsFile, r.modelIsFile);
            list.SetSlot(i, cat::kSlotFavourite, i == 1 ? L"1" : L"0");
            list.SetSlot(i, cat::kSlotCommon, i == 1 ? L"-1" : L"1");
            list.SetSlot(i, cat::kSlotMaterial, i == 1 ? L"1" : L"");
        }

        ASSERT_TRUE(form_.Load());
        form_.Show();
        browsing_ = std::make_unique<Browsing>(form_, data1_, &paging_, state_, forms::DefinitionFromResource(L"FORM3"));
        browsing_->wheel.foregroundWindow = [this] { return front_; };
        browsing_->wheel.cursorPos = [this] { return cursor_; };
        paging_.value = [this] { return Int(L"VH_Scroll1", L"value"); };
        Choose(L"Option9", L"Option10", 2);
        Choose(L"Option11", L"Option12", 1);
    }
    void TearDown() override {
        if (browsing_) browsing_->viewer.Unload();
        browsing_.reset();
        form_.Unload();
    }

    std::wstring Path(const std::wstring& below) const { return root_ / below; }
    HWND Grid() const { return form_.Find(L"Picture1")->hWnd(); }
    int Int(const wchar_t* control, const wchar_t* property, int index = -1) const {
        return form_(control, index).GetProperty(property)->ToInt32().value_or(-99);
    }
    std::wstring Text(const wchar_t* box) const { return form_(box).GetProperty(L"Text")->ToString(); }
    // The first (1) or second (2) option of a pair.
    void Choose(const wchar_t* first, const wchar_t* second, int which) {
        form_(first).SetProperty(L"Value", forms::Variant(which == 1 ? 1 : 0));
        form_(second).SetProperty(L"Value", forms::Variant(which == 2 ? 1 : 0));
    }
    void Mouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys = 0) {
        SendMessageW(hwnd, msg, keys, MAKELPARAM(x, y));
    }
    void ClickGrid(int x, int y) {
        Mouse(Grid(), WM_MOUSEMOVE, x, y);
        Mouse(Grid(), WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Mouse(Grid(), WM_LBUTTONUP, x, y);
    }
    std::wstring Stamp(const wchar_t* picture) {
        rt::data::Data probe;
        probe.SetDatabaseName(data1_.DatabaseName());
        probe.SetRecordSource(cat::SelectPictureEntry(Path(picture)));
        probe.Refresh();
        std::wstring date;
        probe.Recordset()->Fields(L"最后使用日期").Text(date);
        return date;
    }
    void ResetStamps() {
        for (const wchar_t* p : {L"pics\\a.bmp", L"pics\\b.bmp", L"pics\\it's.bmp"}) {
            data1_.SetRecordSource(cat::SelectPictureEntry(Path(p)));
            ASSERT_TRUE(data1_.Refresh());
            auto rs = data1_.Recordset();
            ASSERT_TRUE(rs->Edit());
            ASSERT_TRUE(rs->Fields(L"最后使用日期").SetValue(L"2000/01/01"));
            ASSERT_TRUE(rs->Update());
        }
    }
    IPicture* ViewerPicture() { return browsing_->viewer.Ctl<forms::Image>(L"Image1").Picture(); }
    bool Decoding() {
        Form3& viewer = browsing_->viewer;
        return browsing_->pointer.PictureLoading() || viewer.PictureLoading() ||
               (viewer.ChildViewer() && viewer.ChildViewer()->PictureLoading());
    }
    // Lets messages run until the info panel's and the viewers' pictures
    // are decoded and shown.
    void Settle() {
        for (int i = 0; i < 4000 && Decoding(); ++i) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            forms::DoEvents();
        }
        ASSERT_FALSE(Decoding()) << "a picture still decoding after 20 s";
    }
    RECT ClientOf(HWND hwnd) {
        RECT r{};
        GetClientRect(hwnd, &r);
        return r;
    }
    // A key through the loop's keyboard handling, pumped until it left the
    // queue (a busy machine may need more than one pass).
    void Key(HWND hwnd, UINT msg, WPARAM vk) {
        ASSERT_TRUE(PostMessageW(hwnd, msg, vk, msg == WM_KEYUP ? 0xC0000001 : 1));
        MSG m;
        for (int pass = 0; pass < 100; ++pass) {
            forms::DoEvents();
            if (!PeekMessageW(&m, hwnd, msg, msg, PM_NOREMOVE)) break;
        }
    }
    // Makes the wheel's poll see one movement with the pointer at (x, y)
    // relative to the host window.
    void Wheel(int z, int x, int y) {
        cursor_ = POINT{x + static_cast<int>(form_.Left() / forms::TwipsPerPixelX()) + 8,
                        y + static_cast<int>(form_.Top() / forms::TwipsPerPixelY()) + 30};
        script_.states.push_back(MouseState{z, {}});
        browsing_->wheel.TrackForeground();
        browsing_->wheel.PollMouse();
    }

    svtest::TempFolder root_;
    FakeServices services_;
    forms::ScopedServices scoped_{services_};
    rt::data::Data data1_;
    cat::ModuleState state_;
    FakePaging paging_;
    HostForm form_;
    std::unique_ptr<Browsing> browsing_;
    HWND front_ = nullptr;
    POINT cursor_{};
    Script script_;
};

// ---------------------------------------------------------------- grid

TEST_F(ViewerTest, PointerMarksTheCellUnderIt) {
    struct Step {
        bool twoByTwo;
        int x, y;
        bool valid;
        int cell;  // HoverCell afterwards
    } steps[] = {
        {false, 300, 100, true, 2},
        {false, 230, 100, false, 2},  // the gap keeps the cell
        {false, 2, 20, true, 1},
        {false, 600, 500, true, 9},
        {true, 400, 350, true, 4},
        {true, 370, 100, false, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
        state_.ShowMode = s.twoByTwo;
        Mouse(Grid(), WM_MOUSEMOVE, s.x, s.y);
        EXPECT_EQ(state_.HoverValid, s.valid);
        EXPECT_EQ(state_.HoverCell, s.cell);
    }
}

TEST_F(ViewerTest, ClickSelectsARecordOfThePageShown) {
    state_.CurrentPage = 2;  // records 19 and 20 in 3x3
    ClickGrid(515, 60);      // cell 3: index 21
    EXPECT_EQ(state_.SelectedIndex, 0);
    ClickGrid(230, 100);     // a gap
    EXPECT_EQ(state_.SelectedIndex, 0);
    ClickGrid(300, 60);      // cell 2
    EXPECT_EQ(state_.SelectedIndex, 20);
    EXPECT_EQ(Text(L"Text12"), L"20");
    state_.CurrentPage = 0;  // a page change keeps the selection until the next click
    EXPECT_EQ(state_.SelectedIndex, 20);
    ClickGrid(10, 50);
    EXPECT_EQ(state_.SelectedIndex, 1);
    EXPECT_TRUE(services_.calls.empty());
}

TEST_F(ViewerTest, APressOrReleaseOutsideTheGridSelectsAndOpensNothing) {
    // With the mouse captured, Picture1 (752 x 624) hears the pointer
    // beyond its edges, where the cell rule alone would give a cell: x 755
    // on row 1 gives cell 4, y 650 in column 1 gives cell 10.
    Choose(L"Option9", L"Option10", 1);
    struct Case {
        int x, y;
    } cases[] = {{755, 60}, {800, 300}, {60, 650}, {-10, -10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // Inside on cell 1 first, then the drag leaves the box.
        Mouse(Grid(), WM_MOUSEMOVE, 10, 50);
        Mouse(Grid(), WM_LBUTTONDOWN, 10, 50, MK_LBUTTON);
        SetCapture(Grid());
        Mouse(Grid(), WM_MOUSEMOVE, c.x, c.y, MK_LBUTTON);
        Mouse(Grid(), WM_LBUTTONUP, c.x, c.y);  // and Click
        ReleaseCapture();
        EXPECT_FALSE(state_.HoverValid);
        EXPECT_EQ(state_.SelectedIndex, 0);
        // A release outside that no move announced: the right button.
        Mouse(Grid(), WM_MOUSEMOVE, 10, 50);
        Mouse(Grid(), WM_RBUTTONUP, c.x, c.y);
        EXPECT_EQ(state_.SelectedIndex, 0);
        EXPECT_FALSE(browsing_->viewer.IsLoaded());
        // A double-click whose press lies outside.
        Mouse(Grid(), WM_MOUSEMOVE, 10, 50);
        Mouse(Grid(), WM_LBUTTONDOWN, c.x, c.y, MK_LBUTTON);
        Mouse(Grid(), WM_LBUTTONDBLCLK, c.x, c.y, MK_LBUTTON);
        EXPECT_EQ(state_.SelectedIndex, 0);
    }
    EXPECT_TRUE(services_.calls.empty());
    ClickGrid(10, 50);  // inside it still selects
    EXPECT_EQ(state_.SelectedIndex, 1);
}

TEST_F(ViewerTest, InfoPanelShowsTheRecord) {
    browsing_->pointer.ShowRecordInfo(1);
    Settle();
    EXPECT_EQ(Text(L"Text12"), L"1");
    EXPECT_EQ(Text(L"Text13"), L"名1");
    EXPECT_EQ(Text(L"Text21"), L"木 桌");
    EXPECT_EQ(Text(L"Text22"), Path(L"pics\\a.bmp"));
    EXPECT_EQ(Text(L"Text23"), Path(L"models\\chair"));
    EXPECT_EQ(Int(L"Check21", L"Value", 1), 1);
    EXPECT_EQ(Int(L"Check21", L"Value", 2), 0);  // only "1" ticks a box
    EXPECT_EQ(Int(L"Check21", L"Value", 0), 1);
    EXPECT_EQ(Int(L"nxCheck1", L"Value"), 0);
    auto& image = form_.Ctl<forms::Image>(L"Image2");
    EXPECT_NE(image.Picture(), nullptr);

    browsing_->pointer.ShowRecordInfo(3);  // its picture file is missing
    Settle();
    EXPECT_EQ(Text(L"Text12"), L"3");
    EXPECT_EQ(image.Picture(), nullptr);   // not record 1's picture
    EXPECT_EQ(Int(L"Check21", L"Value", 1), 0);
    EXPECT_EQ(Int(L"Check21", L"Value", 2), 1);
    EXPECT_EQ(Int(L"Check21", L"Value", 0), 0);

    browsing_->pointer.ShowRecordInfo(2);
    Settle();
    EXPECT_EQ(Int(L"nxCheck1", L"Value"), 1);
    EXPECT_NE(image.Picture(), nullptr);
}

// A BMP whose header does not match its data is no picture for the panel
// and the viewer; the same file with a sound header loads.
TEST_F(ViewerTest, ABitmapWhoseHeaderLiesIsNoPicture) {
    struct Case {
        const wchar_t* name;
        std::size_t at;  // a 32-bit field of the file; 0: none changed
        std::uint32_t value;
        bool loads;
    } cases[] = {
        {L"pics\\sound.bmp", 0, 0, true},
        {L"pics\\rle.bmp", 30, 1, false},              // 24 bits marked run-length
        {L"pics\\offset.bmp", 10, 0x100000, false},    // pixels past the file
        {L"pics\\rows.bmp", 22, 3000, false},          // rows past the file
        {L"pics\\named.jpg", 46, 0xFFFFFFFF, false},   // colours past the file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name);
        WriteBmp(Path(c.name), 40, 30);
        if (c.at) {
            std::fstream f(std::filesystem::path(Path(c.name)), std::ios::binary | std::ios::in | std::ios::out);
            f.seekp(std::streamoff(c.at));
            f.write(reinterpret_cast<const char*>(&c.value), 4);
        }
        state_.ResultList.SetSlot(1, cat::kSlotPicture, Path(c.name));
        browsing_->pointer.ShowRecordInfo(1);
        browsing_->viewer.ShowRecordOf(1, 20);
        Settle();
        EXPECT_EQ(form_.Ctl<forms::Image>(L"Image2").Picture() != nullptr, c.loads);
        EXPECT_EQ(ViewerPicture() != nullptr, c.loads);
    }
}

// ---------------------------------------------------------------- opening

TEST_F(ViewerTest, OpenRecordByTheDoubleClickOption) {
    struct Case {
        int option;  // 1 打开文件夹, 2 打开模型
        int record;
        bool accept;
        std::wstring call;  // "" nothing handed to the shell
        const wchar_t* stamped;  // picture whose stamp is written, or null
    } cases[] = {
        {1, 2, true, L"explore " + Path(L"models\\file.max"), L"pics\\b.bmp"},
        {1, 1, true, L"open " + Path(L"models\\chair"), L"pics\\a.bmp"},
        {1, 8, true, L"", nullptr},   // missing folder
        {1, 9, true, L"", nullptr},   // missing model file
        {2, 2, true, L"open " + Path(L"models\\file.max"), L"pics\\b.bmp"},
        {2, 6, true, L"", nullptr},   // a .bat is no model
        {2, 1, true, L"open " + Path(L"models\\chair\\b.max"), L"pics\\a.bmp"},  // not a.MAX, not c\d.max
        {2, 7, true, L"open " + Path(L"models\\bare\\max"), L"pics\\b.bmp"},
        {2, 3, true, L"", nullptr},   // no max file in the folder
        {2, 8, true, L"", nullptr},
        {2, 5, true, L"open " + Path(L"models\\chair\\b.max"), L"pics\\it's.bmp"},
        {2, 1, false, L"open " + Path(L"models\\chair\\b.max"), nullptr},  // the shell refused
        {1, 1, false, L"open " + Path(L"models\\chair"), nullptr},
        {2, 25, true, L"", nullptr},  // no such record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << c.option << " record " << c.record << " accept "
                                        << c.accept);
        ResetStamps();
        services_.calls.clear();
        services_.accept = c.accept;
        Choose(L"Option9", L"Option10", c.option);
        const std::wstring before = state_.ResultList.SlotText(c.record, cat::kSlotModel);
        browsing_->opening.OpenRecord(c.record);
        EXPECT_EQ(services_.calls, c.call.empty() ? Calls{} : Calls{c.call});
        for (const wchar_t* p : {L"pics\\a.bmp", L"pics\\b.bmp", L"pics\\it's.bmp"})
            EXPECT_EQ(Stamp(p), c.stamped && std::wstring(c.stamped) == p ? L"2026/12/14" : L"2000/01/01") << p;
        EXPECT_EQ(state_.ResultList.SlotText(c.record, cat::kSlotModel), before);  // no "\" appended
    }
}

TEST_F(ViewerTest, StampOfAPictureNotInTheCatalogueChangesNothing) {
    browsing_->opening.StampLastUsed(Path(L"pics\\elsewhere.bmp"));
    for (const wchar_t* p : {L"pics\\a.bmp", L"pics\\b.bmp", L"pics\\it's.bmp"}) EXPECT_EQ(Stamp(p), L"2000/01/01");
    EXPECT_EQ(state_.SqlText.Values().size(), 1u);  // the path is bound, never pasted
}

TEST_F(ViewerTest, DoubleClickSelectsOpensAndStamps) {
    Mouse(Grid(), WM_MOUSEMOVE, 300, 60);  // cell 2
    Mouse(Grid(), WM_LBUTTONDBLCLK, 300, 60, MK_LBUTTON);
    Mouse(Grid(), WM_LBUTTONUP, 300, 60);
    EXPECT_EQ(state_.SelectedIndex, 2);
    EXPECT_EQ(Text(L"Text12"), L"2");
    EXPECT_EQ(services_.calls, Calls{L"open " + Path(L"models\\file.max")});
    EXPECT_EQ(Stamp(L"pics\\b.bmp"), L"2026/12/14");

    // The info panel's picture opens the selected record.
    services_.calls.clear();
    Choose(L"Option9", L"Option10", 1);
    Mouse(form_.Find(L"Picture2")->hWnd(), WM_LBUTTONDBLCLK, 20, 20, MK_LBUTTON);
    EXPECT_EQ(services_.calls, Calls{L"explore " + Path(L"models\\file.max")});
    // A selection beyond a shorter list opens nothing.
    services_.calls.clear();
    state_.SelectedIndex = 25;
    Mouse(form_.Find(L"Picture2")->hWnd(), WM_LBUTTONDBLCLK, 20, 20, MK_LBUTTON);
    Mouse(form_.Find(L"Picture2")->hWnd(), WM_RBUTTONUP, 20, 20);
    EXPECT_TRUE(services_.calls.empty());
    EXPECT_FALSE(browsing_->viewer.IsLoaded());
}

TEST_F(ViewerTest, RightClickShowsThePicture) {
    Mouse(Grid(), WM_MOUSEMOVE, 10, 50);
    Mouse(Grid(), WM_RBUTTONUP, 10, 50);  // 自制浏览
    EXPECT_EQ(state_.SelectedIndex, 1);
    Form3& viewer = browsing_->viewer;
    ASSERT_TRUE(viewer.IsLoaded());
    EXPECT_EQ(viewer.xianshixuhao, 1);
    EXPECT_EQ(viewer.xianshizongshu, 20);
    EXPECT_TRUE(services_.calls.empty());

    // An open viewer moves to the newly chosen record.
    Mouse(Grid(), WM_MOUSEMOVE, 300, 60);
    Mouse(Grid(), WM_RBUTTONUP, 300, 60);
    EXPECT_EQ(viewer.xianshixuhao, 2);

    Choose(L"Option11", L"Option12", 2);  // 系统默认
    Mouse(Grid(), WM_MOUSEMOVE, 10, 50);
    Mouse(Grid(), WM_RBUTTONUP, 10, 50);
    EXPECT_EQ(services_.calls, Calls{L"open " + Path(L"pics\\a.bmp")});

    // A record without a picture is selected and shown in the panel only.
    services_.calls.clear();
    Mouse(Grid(), WM_MOUSEMOVE, 10, 250);
    Mouse(Grid(), WM_RBUTTONUP, 10, 250);
    EXPECT_EQ(state_.SelectedIndex, 4);
    EXPECT_EQ(Text(L"Text12"), L"4");
    EXPECT_TRUE(services_.calls.empty());
    EXPECT_EQ(viewer.xianshixuhao, 2);
}

// ---------------------------------------------------------------- viewer

TEST_F(ViewerTest, ViewerShowsTheWholePictureCentred) {
    Form3& viewer = browsing_->viewer;
    viewer.ShowRecordOf(1, 20);
    Settle();
    const RECT client = ClientOf(viewer.hWnd());
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    EXPECT_EQ(viewer.Caption(), L"图片浏览  a.bmp    提示：按下Ctrl键可建立子窗体");
    RECT outer{};
    GetWindowRect(viewer.hWnd(), &outer);
    EXPECT_NEAR(outer.left, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2, 1);
    EXPECT_NEAR(outer.top, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2, 1);

    viewer.showme1(3);  // the picture file is missing
    Settle();
    EXPECT_EQ(ViewerPicture(), nullptr);
    EXPECT_EQ(viewer.Caption(), L"现实图片出错  missing.bmp    提示：按下Ctrl键可建立子窗体");
    EXPECT_EQ(viewer.xianshixuhao, 1);

    viewer.showme1(2);
    Settle();
    EXPECT_EQ(ClientOf(viewer.hWnd()).right, 200);
    EXPECT_EQ(ClientOf(viewer.hWnd()).bottom, 100);

    viewer.xianshixuhao = 30;  // a record the list no longer holds
    viewer.showme();
    Settle();
    EXPECT_EQ(ViewerPicture(), nullptr);
    EXPECT_EQ(viewer.Caption().rfind(L"现实图片出错", 0), 0u);
    Mouse(viewer.hWnd(), WM_LBUTTONDBLCLK, 5, 5, MK_LBUTTON);
    EXPECT_TRUE(services_.calls.empty());
}

TEST_F(ViewerTest, APictureLargerThanTheWorkAreaIsScaledDownToFitIt) {
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    const int workW = work.right - work.left, workH = work.bottom - work.top;
    struct Case {
        const wchar_t* name;
        int w, h;
    } cases[] = {
        {L"pics\\wide.bmp", workW * 2, workH / 3},   // wider than the work area
        {L"pics\\tall.bmp", workW / 4, workH + 250},  // taller
        {L"pics\\both.bmp", workW + 80, workH + 40},
    };
    Form3& viewer = browsing_->viewer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        WriteBmp(Path(c.name), c.w, c.h);
        state_.ResultList.SetSlot(1, cat::kSlotPicture, Path(c.name));
        viewer.ShowRecordOf(1, 20);
        Settle();
        EXPECT_EQ(viewer.Caption().rfind(L"图片浏览", 0), 0u);
        RECT outer{};
        GetWindowRect(viewer.hWnd(), &outer);
        EXPECT_GE(outer.left, work.left);
        EXPECT_GE(outer.top, work.top);
        EXPECT_LE(outer.right, work.right);
        EXPECT_LE(outer.bottom, work.bottom);
        // The whole picture shows in the client area, its proportions kept,
        // filling it along the side that limits it.
        const RECT client = ClientOf(viewer.hWnd());
        const rt::forms::Image& image = viewer.Ctl<forms::Image>(L"Image1");
        EXPECT_TRUE(image.stretch);
        const RECT shown = image.PixelRect();
        EXPECT_LE(shown.right - shown.left, client.right);
        EXPECT_LE(shown.bottom - shown.top, client.bottom);
        EXPECT_NEAR(double(shown.right - shown.left) / (shown.bottom - shown.top), double(c.w) / c.h,
                    0.02 * c.w / c.h + 0.02);
        EXPECT_TRUE(shown.right - shown.left >= client.right - 1 || shown.bottom - shown.top >= client.bottom - 1);
        // Decoded at the size shown, not at its own.
        ASSERT_NE(image.Picture(), nullptr);
        EXPECT_EQ(forms::PictureSizePixels(image.Picture()).cx, shown.right - shown.left);
        EXPECT_EQ(forms::PictureSizePixels(image.Picture()).cy, shown.bottom - shown.top);
    }
    // A picture that fits is shown at its own size again.
    state_.ResultList.SetSlot(1, cat::kSlotPicture, Path(L"pics\\a.bmp"));
    viewer.ShowRecordOf(1, 20);
    Settle();
    EXPECT_FALSE(viewer.Ctl<forms::Image>(L"Image1").stretch);
    EXPECT_EQ(ClientOf(viewer.hWnd()).right, 400);
    EXPECT_EQ(ClientOf(viewer.hWnd()).bottom, 300);
}

// A 30 x 20 PNG, every pixel red at half opacity.
const char kHalfRedPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x1e\x00\x00\x00\x14\x08\x06\x00"
    "\x00\x00\x9a\xab\x8d\xc4\x00\x00\x00\x25\x49\x44\x41\x54\x78\xda\x63\xf8\xcf\xc0\xd0\x30\x10\x98\x61\xd4\xe2"
    "\x51\x8b\x47\x2d\x1e\xb5\x78\xd4\xe2\x51\x8b\x47\x2d\x1e\xb5\x78\xe4\x58\x0c\x00\x94\xbb\x81\xd6\x9f\xcb\x64"
    "\x2a\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

TEST_F(ViewerTest, PngPicturesShowOverWhite) {
    svtest::WriteBytes(Path(L"pics\\half.png"), std::string(kHalfRedPng, sizeof(kHalfRedPng) - 1));
    state_.ResultList.SetSlot(3, cat::kSlotPicture, Path(L"pics\\half.png"));
    Form3& viewer = browsing_->viewer;
    viewer.ShowRecordOf(3, 20);
    Settle();
    ASSERT_NE(ViewerPicture(), nullptr);
    EXPECT_GE(ClientOf(viewer.hWnd()).right, 30);  // a window has a least width
    EXPECT_EQ(ClientOf(viewer.hWnd()).bottom, 20);
    svtest::ClientPixels pixels(viewer.hWnd());
    for (POINT p : {POINT{0, 0}, POINT{15, 10}, POINT{29, 19}}) {
        const DWORD c = pixels.At(p.x, p.y);
        EXPECT_EQ(c >> 16, 0xFFu) << p.x << "," << p.y;
        EXPECT_NEAR(static_cast<int>((c >> 8) & 0xFF), 127, 2) << p.x << "," << p.y;
        EXPECT_NEAR(static_cast<int>(c & 0xFF), 127, 2) << p.x << "," << p.y;
    }
    browsing_->pointer.ShowRecordInfo(3);
    Settle();
    EXPECT_NE(form_.Ctl<forms::Image>(L"Image2").Picture(), nullptr);
}

// The most memory the process has held so far.
std::size_t PeakWorkingSet() {
    PROCESS_MEMORY_COUNTERS counters{sizeof(counters)};
    return K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)) ? counters.PeakWorkingSetSize
                                                                                     : 0;
}

// Pictures that decode, damaged ones and ones whose decode would pass the
// byte limit, in every format the picture list takes, in the info panel and
// the viewer: the panel shows the picture decoded at its box's size or
// nothing, the viewer the picture decoded at the size it shows or the error
// caption; a picture whose decode passes the limit, or whose size its header
// does not tell, never reaches the decoder, and the process's memory grows
// by no more than the limit.
TEST_F(ViewerTest, PanelAndViewerShowDecodablePicturesAtTheirSizeAndRefuseTheRest) {
    DecoderInUse noted(&NotedDecode);
    std::string cutPng(kHalfRedPng, 60);  // the header and part of the data
    std::string bmpClaim(54, '\0');       // a BMP header of 60000 x 60000 at 24 bits, no pixels
    bmpClaim[0] = 'B', bmpClaim[1] = 'M', bmpClaim[10] = 54, bmpClaim[14] = 40;
    for (int at : {18, 22}) bmpClaim[at] = char(0x60), bmpClaim[at + 1] = char(0xEA);
    bmpClaim[26] = 1, bmpClaim[28] = 24;
    const std::string jpegClaim("\xFF\xD8\xFF\xC0\x00\x11\x08\xFD\xE8\xFD\xE8\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01",
                                21);  // a frame of 65000 x 65000 and nothing more
    const std::wstring tiff = Path(L"pics\\small.tif");
    ASSERT_TRUE(svtest::WriteSolidPicture(tiff, 300, 200, 0xFF2080C0, svtest::PictureKind::Tiff));
    // 8-bit grey claims: 13500 x 13500 needs less than the decode share of
    // the budget (192 MB), 14500 x 14500 more, though less than the whole
    // budget (256 MB).
    struct Case {
        const wchar_t* name;
        std::string bytes;  // not written when `written` is false
        bool written, shows, tried;  // tried: handed to the decoder
    } cases[] = {
        {L"big.png", svtest::BlackPng(3000, 2000), true, true, true},
        {L"huge.png", svtest::BlackPng(20000, 20000), true, false, false},
        {L"within.png", svtest::ClaimedPng(13500, 13500), true, false, true},
        {L"share.png", svtest::ClaimedPng(14500, 14500), true, false, false},
        {L"claim.bmp", bmpClaim, true, false, false},  // its pixels missing as well
        {L"claim.jpg", jpegClaim, true, false, false},
        {L"cut.png", cutPng, true, false, true},
        {L"empty.png", "", true, false, false},
        {L"text.jpg", "no picture here", true, false, false},
        {L"gone.png", "", false, false, false},
        {L"png.ico", svtest::IconOf(svtest::BlackPng(3000, 2000)), true, true, true},
        {L"bitmap.ico", svtest::IconOf(svtest::IconBitmap(300, 200, 0xFF2080C0)), true, true, true},
        {L"huge.ico", svtest::IconOf(svtest::ClaimedPng(20000, 20000), 16), true, false, false},
        {L"huge-bitmap.ico", svtest::IconOf(svtest::IconBitmap(8, 2, 0).replace(4, 8, std::string("\x20\x4E\0\0\x40\x9C\0\0", 8))),
         true, false, false},  // 20000 x 20000 by its bitmap header
        {L"screen.gif", std::string("GIF89a\x0A\0\x0A\0\0\0\0\x2C\0\0\0\0\x20\x4E\x20\x4E\0\x02\x02\x44\x01\0;", 29), true,
         false, false},  // a first image of 20000 x 20000 on a screen of 10 x 10
        {L"small.tif", "", false, true, true},
        {L"huge.tif", svtest::ClaimedTiff(20000, 20000), true, false, false},
    };
    const wchar_t* hint = L"    提示：按下Ctrl键可建立子窗体";
    Form3& viewer = browsing_->viewer;
    forms::Image& panel = form_.Ctl<forms::Image>(L"Image2");
    const RECT box = panel.PixelRect();
    const std::size_t peakBefore = PeakWorkingSet();
    ASSERT_GT(peakBefore, 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::filesystem::path(c.name).string());
        const std::wstring path = Path(std::wstring(L"pics\\") + c.name);
        if (c.written) svtest::WriteBytes(path, c.bytes);
        state_.ResultList.SetSlot(1, cat::kSlotPicture, path);
        browsing_->pointer.ShowRecordInfo(1);
        viewer.ShowRecordOf(1, 20);
        Settle();
        if (c.shows) {
            ASSERT_NE(panel.Picture(), nullptr);
            EXPECT_EQ(forms::PictureSizePixels(panel.Picture()).cx, box.right - box.left);
            EXPECT_EQ(forms::PictureSizePixels(panel.Picture()).cy, box.bottom - box.top);
            EXPECT_EQ(viewer.Caption(), std::wstring(L"图片浏览  ") + c.name + hint);
            const forms::Image& image = viewer.Ctl<forms::Image>(L"Image1");
            ASSERT_NE(image.Picture(), nullptr);
            const RECT shown = image.PixelRect();
            EXPECT_LT(shown.right - shown.left, 3000);
            EXPECT_EQ(forms::PictureSizePixels(image.Picture()).cx, shown.right - shown.left);
            EXPECT_EQ(forms::PictureSizePixels(image.Picture()).cy, shown.bottom - shown.top);
        } else {
            EXPECT_EQ(panel.Picture(), nullptr);
            EXPECT_EQ(ViewerPicture(), nullptr);
            EXPECT_EQ(viewer.Caption(), std::wstring(L"现实图片出错  ") + c.name + hint);
        }
        EXPECT_EQ(Decoded(path), c.tried);
        EXPECT_LE(PeakWorkingSet() - peakBefore, RecordPictureByteLimit());
    }

    // A refused icon holds nothing up: a newer click shows its picture.
    state_.ResultList.SetSlot(1, cat::kSlotPicture, Path(L"pics\\huge.ico"));
    browsing_->pointer.ShowRecordInfo(1);
    viewer.ShowRecordOf(1, 20);
    browsing_->pointer.ShowRecordInfo(2);
    viewer.ShowRecordOf(2, 20);
    Settle();
    EXPECT_NE(panel.Picture(), nullptr);
    EXPECT_EQ(viewer.Caption(), std::wstring(L"图片浏览  b.bmp") + hint);
}

// A click and a viewer opening return while the decoder is held; the
// pictures come once it is let go, decoded on another thread, and of two
// requests in a row only the newer one shows.
TEST_F(ViewerTest, PicturesDecodeOffTheWindowThreadAndTheNewestWins) {
    ASSERT_NE(g_gate, nullptr);
    Gate gate;
    {
        std::lock_guard<std::mutex> lock(g_decodedMutex);
        g_decodeThreads.clear();
    }
    DecoderInUse gated(&NotedDecode);
    forms::Image& panel = form_.Ctl<forms::Image>(L"Image2");
    ClickGrid(10, 50);  // record 1
    EXPECT_EQ(state_.SelectedIndex, 1);
    EXPECT_EQ(Text(L"Text12"), L"1");
    EXPECT_EQ(panel.Picture(), nullptr);
    EXPECT_TRUE(browsing_->pointer.PictureLoading());

    Form3& viewer = browsing_->viewer;
    viewer.ShowRecordOf(1, 20);
    Key(viewer.hWnd(), WM_KEYDOWN, VK_RIGHT);  // on to record 2 before record 1's picture came
    EXPECT_EQ(viewer.xianshixuhao, 2);
    EXPECT_EQ(ViewerPicture(), nullptr);
    EXPECT_TRUE(viewer.PictureLoading());

    gate.Open();
    Settle();
    EXPECT_NE(panel.Picture(), nullptr);
    ASSERT_NE(ViewerPicture(), nullptr);
    EXPECT_EQ(viewer.Caption().rfind(L"图片浏览  b.bmp", 0), 0u);
    EXPECT_EQ(ClientOf(viewer.hWnd()).right, 200);
    EXPECT_EQ(ClientOf(viewer.hWnd()).bottom, 100);
    {
        std::lock_guard<std::mutex> lock(g_decodedMutex);
        EXPECT_FALSE(g_decodeThreads.empty());
        for (DWORD thread : g_decodeThreads) EXPECT_NE(thread, GetCurrentThreadId());
    }
}

TEST_F(ViewerTest, ViewerStepsWithKeysWithinItsBounds) {
    Form3& viewer = browsing_->viewer;
    viewer.ShowRecordOf(1, 3);
    struct Step {
        WPARAM key;
        int record;
    } steps[] = {{VK_LEFT, 1}, {VK_DOWN, 1}, {VK_RIGHT, 2}, {VK_UP, 3}, {VK_RIGHT, 3}, {VK_DOWN, 2}, {'A', 2}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        Key(viewer.hWnd(), WM_KEYDOWN, s.key);
        EXPECT_EQ(viewer.xianshixuhao, s.record);
    }
    viewer.shangfan();
    EXPECT_EQ(viewer.xianshixuhao, 1);
    viewer.shangfan();
    EXPECT_EQ(viewer.xianshixuhao, 1);
    viewer.xiafan();
    EXPECT_EQ(viewer.xianshixuhao, 2);
    Settle();
    EXPECT_EQ(viewer.Caption().rfind(L"图片浏览  b.bmp", 0), 0u);
    Key(viewer.hWnd(), WM_KEYDOWN, VK_ESCAPE);
    EXPECT_FALSE(viewer.IsLoaded());
}

// Threads of this process: each viewer that decoded a picture keeps one.
int ThreadsOfThisProcess() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 e{sizeof(e)};
    int n = 0;
    for (BOOL ok = Thread32First(snapshot, &e); ok; ok = Thread32Next(snapshot, &e))
        if (e.th32OwnerProcessID == GetCurrentProcessId()) ++n;
    CloseHandle(snapshot);
    return n;
}

// Each release of Ctrl in the main viewer opens one more child at the
// screen's top-left corner; ChildViewer is the newest while it is open; the
// earlier ones stay until closed; a child makes none. Closed children and
// those still open when the main viewer goes are freed.
TEST_F(ViewerTest, EachCtrlReleaseOpensOneMoreChildViewer) {
    Form3& viewer = browsing_->viewer;
    viewer.ShowRecordOf(2, 20);
    Settle();
    const int threadsBefore = ThreadsOfThisProcess();
    ASSERT_GT(threadsBefore, 0);
    Key(viewer.hWnd(), WM_KEYUP, VK_CONTROL);
    Form3* first = viewer.ChildViewer();
    ASSERT_NE(first, nullptr);
    Settle();
    ASSERT_TRUE(first->IsLoaded());
    EXPECT_TRUE(first->zichuangti);
    EXPECT_EQ(first->xianshixuhao, 2);
    EXPECT_EQ(first->xianshizongshu, 20);
    RECT r{};
    GetWindowRect(first->hWnd(), &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(ClientOf(first->hWnd()).right, 200);

    // Paging the main viewer leaves the child; the child ignores the wheel's
    // steps and makes no child of its own.
    viewer.xiafan();
    EXPECT_EQ(viewer.xianshixuhao, 3);
    EXPECT_EQ(first->xianshixuhao, 2);
    first->xiafan();
    EXPECT_EQ(first->xianshixuhao, 2);
    Key(first->hWnd(), WM_KEYUP, VK_CONTROL);
    EXPECT_EQ(first->ChildViewer(), nullptr);
    EXPECT_EQ(viewer.ChildViewer(), first);
    Key(first->hWnd(), WM_KEYDOWN, VK_RIGHT);  // keys page a child within its bounds
    EXPECT_EQ(first->xianshixuhao, 3);
    Key(first->hWnd(), WM_KEYDOWN, VK_LEFT);

    // Two more releases: two more children, each on the main viewer's record
    // then; the earlier ones stay as they were.
    Key(viewer.hWnd(), WM_KEYUP, VK_CONTROL);
    Form3* second = viewer.ChildViewer();
    viewer.xiafan();
    Key(viewer.hWnd(), WM_KEYUP, VK_CONTROL);
    Form3* third = viewer.ChildViewer();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(second, first);
    EXPECT_NE(third, second);
    Settle();
    for (Form3* child : {first, second, third}) {
        EXPECT_TRUE(child->IsLoaded());
        EXPECT_TRUE(child->zichuangti);
        GetWindowRect(child->hWnd(), &r);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
    }
    EXPECT_EQ(first->xianshixuhao, 2);
    EXPECT_EQ(second->xianshixuhao, 3);
    EXPECT_EQ(third->xianshixuhao, 4);
    EXPECT_EQ(ThreadsOfThisProcess(), threadsBefore + 3);  // one decoder each

    // A right-click closes only the viewer clicked, Esc likewise; closed
    // children are freed once no handler runs.
    Mouse(third->hWnd(), WM_RBUTTONDOWN, 5, 5, MK_RBUTTON);
    Mouse(third->hWnd(), WM_RBUTTONUP, 5, 5);
    EXPECT_EQ(viewer.ChildViewer(), nullptr);  // the newest is closed
    Key(first->hWnd(), WM_KEYDOWN, VK_ESCAPE);
    EXPECT_TRUE(viewer.IsLoaded());
    EXPECT_TRUE(second->IsLoaded());
    for (int pass = 0; pass < 50 && ThreadsOfThisProcess() > threadsBefore + 1; ++pass) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        forms::DoEvents();
    }
    EXPECT_EQ(ThreadsOfThisProcess(), threadsBefore + 1);

    // Another release after a close: a new child, the open one kept.
    Key(viewer.hWnd(), WM_KEYUP, VK_CONTROL);
    Form3* fourth = viewer.ChildViewer();
    ASSERT_NE(fourth, nullptr);
    Settle();
    EXPECT_TRUE(fourth->IsLoaded());
    EXPECT_TRUE(second->IsLoaded());

    // Children closed with no release after: an earlier one (the newest
    // stays the newest), then the newest (none is). Each is freed once no
    // handler runs, and the main viewer, which goes later, leaves them be.
    Key(viewer.hWnd(), WM_KEYUP, VK_CONTROL);
    Form3* fifth = viewer.ChildViewer();
    ASSERT_NE(fifth, nullptr);
    EXPECT_NE(fifth, fourth);
    Settle();
    EXPECT_EQ(ThreadsOfThisProcess(), threadsBefore + 3);
    Key(second->hWnd(), WM_KEYDOWN, VK_ESCAPE);
    EXPECT_EQ(viewer.ChildViewer(), fifth);
    Mouse(fifth->hWnd(), WM_RBUTTONDOWN, 5, 5, MK_RBUTTON);
    Mouse(fifth->hWnd(), WM_RBUTTONUP, 5, 5);
    EXPECT_EQ(viewer.ChildViewer(), nullptr);
    EXPECT_TRUE(fourth->IsLoaded());
    for (int pass = 0; pass < 50 && ThreadsOfThisProcess() > threadsBefore + 1; ++pass) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        forms::DoEvents();
    }
    EXPECT_EQ(ThreadsOfThisProcess(), threadsBefore + 1);  // the fourth's decoder is left
    const HWND windows[] = {fourth->hWnd()};

    // The main viewer closed leaves its children; the main viewer gone
    // takes those still open with it.
    Key(viewer.hWnd(), WM_KEYDOWN, VK_ESCAPE);
    EXPECT_FALSE(viewer.IsLoaded());
    EXPECT_TRUE(fourth->IsLoaded());
    EXPECT_EQ(viewer.ChildViewer(), nullptr);
    browsing_.reset();
    for (HWND w : windows) EXPECT_FALSE(IsWindow(w));
    forms::DoEvents();
    EXPECT_LT(ThreadsOfThisProcess(), threadsBefore);  // the main viewer's own decoder went too
}

TEST_F(ViewerTest, DraggingThePictureMovesTheViewer) {
    Form3& viewer = browsing_->viewer;
    viewer.ShowRecordOf(1, 20);
    Settle();
    RECT before{}, after{};
    GetWindowRect(viewer.hWnd(), &before);
    Mouse(viewer.hWnd(), WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    Mouse(viewer.hWnd(), WM_MOUSEMOVE, 30, 25, MK_LBUTTON);
    Mouse(viewer.hWnd(), WM_LBUTTONUP, 30, 25);
    GetWindowRect(viewer.hWnd(), &after);
    EXPECT_EQ(after.left - before.left, 20);
    EXPECT_EQ(after.top - before.top, 15);
    Mouse(viewer.hWnd(), WM_MOUSEMOVE, 60, 60);  // no button: no move
    RECT still{};
    GetWindowRect(viewer.hWnd(), &still);
    EXPECT_EQ(still.left, after.left);

    Mouse(viewer.hWnd(), WM_LBUTTONDBLCLK, 30, 25, MK_LBUTTON);  // opens like the grid
    EXPECT_EQ(services_.calls, Calls{L"open " + Path(L"models\\chair\\b.max")});
    EXPECT_EQ(Stamp(L"pics\\a.bmp"), L"2026/12/14");
}

// ---------------------------------------------------------------- wheel

TEST_F(ViewerTest, WheelPagesTheGridInsideItsArea) {
    browsing_->wheel.SetMouseSource(&script_);
    front_ = form_.hWnd();
    forms::Control& bar = form_(L"VH_Scroll1");
    bar.SetProperty(L"Max", forms::Variant(2));
    struct Step {
        int z, x, y;
        int value;   // afterwards
        int loads;   // page loads so far
    } steps[] = {
        {-120, 300, 100, 1, 1},
        {-360, 231, 1, 2, 2},    // three notches in one poll: one page
        {-120, 500, 300, 2, 3},  // the last page loads again
        {120, 230, 100, 2, 3},   // left of the area
        {120, 500, 640, 2, 3},   // below it
        {120, 999, 639, 1, 4},
        {120, 500, 300, 0, 5},
        {120, 500, 300, 0, 6},   // first page: corrected to Min and loaded again
        {0, 500, 300, 0, 6},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.z << " at " << s.x << "," << s.y);
        Wheel(s.z, s.x, s.y);
        EXPECT_EQ(Int(L"VH_Scroll1", L"value"), s.value);
        EXPECT_EQ(paging_.shown.size(), static_cast<size_t>(s.loads));
        if (!paging_.shown.empty()) EXPECT_EQ(paging_.shown.back(), s.value);
    }
}

TEST_F(ViewerTest, WheelStepsTheMainViewerInFront) {
    browsing_->wheel.SetMouseSource(&script_);
    Form3& viewer = browsing_->viewer;
    viewer.ShowRecordOf(2, 20);
    front_ = viewer.hWnd();
    Wheel(120, 500, 300);
    EXPECT_EQ(viewer.xianshixuhao, 1);
    Wheel(120, 500, 300);  // stops at the first
    EXPECT_EQ(viewer.xianshixuhao, 1);
    Wheel(-120, 5000, 5000);  // the position does not matter
    EXPECT_EQ(viewer.xianshixuhao, 2);
    EXPECT_TRUE(paging_.shown.empty());
    EXPECT_EQ(Int(L"VH_Scroll1", L"value"), 0);

    // A child viewer or another program in front: the device is not read.
    Key(viewer.hWnd(), WM_KEYUP, VK_CONTROL);
    ASSERT_NE(viewer.ChildViewer(), nullptr);
    const int reads = script_.reads;
    for (HWND other : {viewer.ChildViewer()->hWnd(), static_cast<HWND>(nullptr), GetDesktopWindow()}) {
        front_ = other;
        Wheel(-120, 500, 300);
        EXPECT_FALSE(state_.MainFormActive);
        EXPECT_FALSE(state_.ViewerActive);
    }
    EXPECT_EQ(script_.reads, reads);
    EXPECT_EQ(viewer.xianshixuhao, 2);
    EXPECT_TRUE(paging_.shown.empty());

    // The unloaded main viewer never counts as in front.
    viewer.Unload();
    front_ = nullptr;
    browsing_->wheel.TrackForeground();
    EXPECT_FALSE(state_.ViewerActive);
}

TEST_F(ViewerTest, TimersTrackTheFrontAndPollTheMouse) {
    browsing_->wheel.SetMouseSource(&script_);
    front_ = form_.hWnd();
    cursor_ = POINT{500 + static_cast<int>(form_.Left() / forms::TwipsPerPixelX()) + 8,
                    300 + static_cast<int>(form_.Top() / forms::TwipsPerPixelY()) + 30};
    script_.states.push_back(MouseState{-120, {}});
    for (int i = 0; i < 2000 && paging_.shown.empty(); ++i) {
        forms::DoEvents();
        Sleep(2);
    }
    EXPECT_TRUE(state_.MainFormActive);
    ASSERT_EQ(paging_.shown, std::vector<int>{1});
}

// The system mouse under test: read again after its input was lost.
TEST(DirectInputMouse, ReadsAgainAfterInputWasLost) {
    DirectInputMouse mouse;
    EXPECT_EQ(mouse.Read(), std::nullopt);  // not made yet
    if (!mouse.Init()) GTEST_SKIP() << "no DirectInput mouse here";
    EXPECT_TRUE(mouse.Read().has_value());
    mouse.Unacquire();
    EXPECT_TRUE(mouse.Read().has_value());
}

TEST_F(ViewerTest, MouseDeviceThatCannotBeReadRaisesNothing) {
    browsing_->wheel.InitMouseInput();  // may fail on a machine without a mouse: never fatal
    front_ = form_.hWnd();
    browsing_->wheel.TrackForeground();
    for (int i = 0; i < 3; ++i) browsing_->wheel.PollMouse();
    EXPECT_EQ(Int(L"VH_Scroll1", L"value"), 0);
}

}  // namespace
