#include "sorvane/viewer/form3.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "runtime/forms/controls.h"
#include "sorvane/catalogue/paths.h"
#include "sorvane/viewer/record_picture.h"
#include "runtime/forms/try.h"

namespace sorvane::viewer {
namespace {

using rt::forms::EventArgs;
namespace cat = sorvane::catalogue;

constexpr int kKeyCtrl = 17, kKeyEsc = 27, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;

}  // namespace

ScaledSize FitWithin(double width, double height, double maxWidth, double maxHeight) {
    if (width <= maxWidth && height <= maxHeight) return {width, height};
    if (width <= 0 || height <= 0 || maxWidth <= 0 || maxHeight <= 0) return {width, height};
    const double scale = std::min(maxWidth / width, maxHeight / height);
    return {std::floor(width * scale), std::floor(height * scale)};
}

double KeepWithin(double start, double size, double low, double high) {
    if (start + size > high) start = high - size;
    return start < low ? low : start;
}

std::wstring ViewerCaption(const std::wstring& picturePath, bool shown) {
    return std::wstring(shown ? L"图片浏览" : L"现实图片出错") + L"  " + cat::TextAfterLast(picturePath, L"\\") +
           L"    提示：按下Ctrl键可建立子窗体";
}

Form3::Form3(cat::ModuleState& state, RecordOpener& opener)
    : Form3(rt::forms::DefinitionFromResource(L"FORM3"), state, opener) {}

Form3::Form3(rt::forms::Block definition, cat::ModuleState& state, RecordOpener& opener, Form3* mainViewer)
    : Form(std::move(definition)), state_(state), opener_(opener), main_(mainViewer) {
    Bind();
}

// The children still open go first: they show records through this viewer.
Form3::~Form3() {
    for (Child& c : children_)
        if (!c.life.expired()) delete c.form;
}

Form3* Form3::ChildViewer() const {
    return children_.empty() || children_.back().life.expired() ? nullptr : children_.back().form;
}

void Form3::Bind() {
    On(L"Form", L"KeyDown", [this](EventArgs& e) {
        const int key = e.Int(0);
        rt::forms::DoEvents();
        if (!IsLoaded()) return;
        if (key == kKeyLeft || key == kKeyDown) rt::forms::Try([&] { Step(-1); });
        else if (key == kKeyRight || key == kKeyUp) rt::forms::Try([&] { Step(+1); });
        else if (key == kKeyEsc) rt::forms::Try([&] { Close(); });
    });
    On(L"Form", L"KeyUp", [this](EventArgs& e) {
        if (e.Int(0) == kKeyCtrl && !zichuangti) OpenChild();
    });
    On(L"Image1", L"MouseDown", [this](EventArgs& e) {
        if (!(e.Int(0) & rt::forms::kLeftButton)) return;
        dragStartX_ = static_cast<std::int32_t>(std::lround(e.Number(2)));
        dragStartY_ = static_cast<std::int32_t>(std::lround(e.Number(3)));
    });
    On(L"Image1", L"MouseMove", [this](EventArgs& e) {
        if (!(e.Int(0) & rt::forms::kLeftButton)) return;
        rt::forms::Try([&] { Move(Left() - dragStartX_ + e.Number(2), Top() - dragStartY_ + e.Number(3)); });
    });
    On(L"Image1", L"MouseUp", [this](EventArgs& e) {
        if (e.Int(0) == rt::forms::kRightButton) rt::forms::Try([&] { Close(); });
    });
    On(L"Image1", L"DblClick", [this](EventArgs&) { rt::forms::Try([&] { opener_.OpenRecord(xianshixuhao); }); });
}

void Form3::showme() { showme1(xianshixuhao); }

void Form3::showme1(std::int32_t index) {
    if (!IsLoaded() && !Load()) return;
    // A record the list no longer holds has no path: the load fails.
    const std::wstring path = state_.ResultList.SlotText(index, cat::kSlotPicture);
    const bool requested = rt::forms::Try([&] {
        std::uint32_t width = 0, height = 0;
        ShownSize(path, width, height);
        loader_.Request(path, width, height, [this, path](RecordPicture& loaded) { ShowLoaded(path, loaded); });
    });
    if (!requested) {
        RecordPicture none;
        ShowLoaded(path, none);
    }
}

void Form3::ShowLoaded(const std::wstring& path, RecordPicture& loaded) {
    if (!IsLoaded()) return;
    bool shown = rt::forms::Try([&] {
        // A failed load shows no picture rather than the previous record's.
        // Unstretched, the picture control takes the picture's own size.
        rt::forms::Image& image = Ctl<rt::forms::Image>(L"Image1");
        image.stretch = false;
        image.SetPicture(loaded.picture.get());
        if (!loaded.picture) throw std::runtime_error("no picture");
    });
    if (shown) shown = rt::forms::Try([&] { FitWindowToPicture(loaded.pictureWidth, loaded.pictureHeight); });
    shown = rt::forms::Try([&] { CentreMainViewer(); }) && shown;
    rt::forms::Try([&] { SetCaption(ViewerCaption(path, shown)); });
}

// The picture's own size, or the size it is scaled down to; a file whose
// size its header does not tell is decoded to at most the room there is.
void Form3::ShownSize(const std::wstring& path, std::uint32_t& width, std::uint32_t& height) const {
    const double tx = rt::forms::TwipsPerPixelX(), ty = rt::forms::TwipsPerPixelY();
    const ScaledSize room = RoomForPicture();
    ScaledSize shown = room;
    if (const auto header = rt::d3dx::ReadPictureFileHeader(path))
        shown = FitWithin(header->width * tx, header->height * ty, room.width, room.height);
    width = std::uint32_t(std::max(1, rt::forms::TwipsToPixels(shown.width, tx)));
    height = std::uint32_t(std::max(1, rt::forms::TwipsToPixels(shown.height, ty)));
}

ScaledSize Form3::RoomForPicture() const {
    const double frameX = Width() - ScaleWidth(), frameY = Height() - ScaleHeight();
    const RECT work = WorkArea();
    return {(work.right - work.left) * rt::forms::TwipsPerPixelX() - frameX,
            (work.bottom - work.top) * rt::forms::TwipsPerPixelY() - frameY};
}

// The client area takes the picture's size, so the frame hides none of it;
// a picture larger than the work area of the window's monitor is scaled
// down to fit it, keeping its proportions.
void Form3::FitWindowToPicture(std::uint32_t width, std::uint32_t height) {
    rt::forms::Image& image = Ctl<rt::forms::Image>(L"Image1");
    const double frameX = Width() - ScaleWidth(), frameY = Height() - ScaleHeight();
    const ScaledSize room = RoomForPicture();
    const double w = width * rt::forms::TwipsPerPixelX(), h = height * rt::forms::TwipsPerPixelY();
    const ScaledSize fit = FitWithin(w, h, room.width, room.height);
    if (fit.width != w || fit.height != h) {
        image.stretch = true;
        image.Move(0, 0, fit.width, fit.height);
    }
    Move(Left(), Top(), fit.width + frameX, fit.height + frameY);
}

RECT Form3::WorkArea() const {
    MONITORINFO info{sizeof(info)};
    const HMONITOR monitor = MonitorFromWindow(hWnd(), MONITOR_DEFAULTTONEAREST);
    if (monitor && GetMonitorInfoW(monitor, &info)) return info.rcWork;
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// Centres the main viewer, also when a child shows a record; a window
// larger than the screen's spare room stays inside the work area.
void Form3::CentreMainViewer() {
    Form3& m = main_ ? *main_ : *this;
    if (!m.IsLoaded()) return;
    const RECT work = m.WorkArea();
    const double tx = rt::forms::TwipsPerPixelX(), ty = rt::forms::TwipsPerPixelY();
    m.Move(KeepWithin((rt::forms::ScreenWidthTwips() - m.Width()) / 2, m.Width(), work.left * tx, work.right * tx),
           KeepWithin((rt::forms::ScreenHeightTwips() - m.Height()) / 2, m.Height(), work.top * ty,
                      work.bottom * ty));
}

void Form3::Step(std::int32_t delta) {
    if (delta < 0 && xianshixuhao - 1 <= 0) return;
    if (delta > 0 && xianshizongshu < xianshixuhao + 1) return;
    xianshixuhao += delta;
    showme1(xianshixuhao);
}

void Form3::shangfan() {
    if (!zichuangti) Step(-1);
}

void Form3::xiafan() {
    if (!zichuangti) Step(+1);
}

void Form3::ShowRecordOf(std::int32_t index, std::int32_t last) {
    xianshixuhao = index;
    xianshizongshu = last;
    showme();
    Show();
}

void Form3::Close() {
    loader_.Cancel();
    Unload();
}

void Form3::OpenChild() {
    // Children closed since the last release are gone (deleted on unload).
    std::erase_if(children_, [](const Child& c) { return c.life.expired(); });
    Form3* made = nullptr;
    rt::forms::Try([&] {
        auto child = std::make_unique<Form3>(Definition(), state_, opener_, this);
        children_.reserve(children_.size() + 1);
        made = child.release();
        made->DeleteOnUnload();
    });
    if (!made) return;
    Form3& child = *made;
    child.xianshixuhao = xianshixuhao;
    child.xianshizongshu = xianshizongshu;
    rt::forms::Try([&] { child.showme1(xianshixuhao); });
    child.zichuangti = true;
    rt::forms::Try([&] {
        child.Show();
        child.Move(0, 0);
    });
    // A child that could not be loaded is never unloaded: it goes now.
    if (!child.IsLoaded()) {
        delete made;
    } else {
        children_.push_back({made, child.LifeToken()});
    }
    rt::forms::Try([&] { Show(); });
}

}  // namespace sorvane::viewer
