#include "sorvane/viewer/form3.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "runtime/forms/controls.h"
#include "sorvane/catalogue/paths.h"
#include "sorvane/viewer/record_picture.h"
#include "sorvane/viewer/step.h"

namespace sorvane::viewer {
namespace {

using rt::forms::EventArgs;
namespace cat = sorvane::catalogue;

constexpr int kKeyCtrl = 17, kKeyEsc = 27, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;

}  // namespace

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

// The child goes first: it may still be on screen.
Form3::~Form3() { child_.reset(); }

void Form3::Bind() {
    On(L"Form", L"KeyDown", [this](EventArgs& e) {
        const int key = e.Int(0);
        rt::forms::DoEvents();
        if (!IsLoaded()) return;
        if (key == kKeyLeft || key == kKeyDown) Try([&] { Step(-1); });
        else if (key == kKeyRight || key == kKeyUp) Try([&] { Step(+1); });
        else if (key == kKeyEsc) Try([&] { Close(); });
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
        Try([&] { Move(Left() - dragStartX_ + e.Number(2), Top() - dragStartY_ + e.Number(3)); });
    });
    On(L"Image1", L"MouseUp", [this](EventArgs& e) {
        if (e.Int(0) == rt::forms::kRightButton) Try([&] { Close(); });
    });
    On(L"Image1", L"DblClick", [this](EventArgs&) { Try([&] { opener_.OpenRecord(xianshixuhao); }); });
}

void Form3::showme() { showme1(xianshixuhao); }

void Form3::showme1(std::int32_t index) {
    if (!IsLoaded() && !Load()) return;
    // A record the list no longer holds has no path: the load fails.
    const std::wstring path = state_.ResultList.SlotText(index, cat::kSlotPicture);
    bool shown = Try([&] {
        const rt::com::Ptr<IPicture> picture = LoadRecordPicture(path);
        // A failed load shows no picture rather than the previous record's.
        Ctl<rt::forms::Image>(L"Image1").SetPicture(picture.get());
        if (!picture) throw std::runtime_error("no picture");
    });
    if (shown) shown = Try([&] { FitWindowToPicture(); });
    shown = Try([&] { CentreMainViewer(); }) && shown;
    Try([&] { SetCaption(ViewerCaption(path, shown)); });
}

// The client area takes the picture's size, so the frame hides none of it.
void Form3::FitWindowToPicture() {
    const rt::forms::Control& image = (*this)(L"Image1");
    const double frameX = Width() - ScaleWidth(), frameY = Height() - ScaleHeight();
    Move(Left(), Top(), image.Width() + frameX, image.Height() + frameY);
}

// Centres the main viewer, also when a child shows a record.
void Form3::CentreMainViewer() {
    Form3& m = main_ ? *main_ : *this;
    if (!m.IsLoaded()) return;
    m.Move((rt::forms::ScreenWidthTwips() - m.Width()) / 2, (rt::forms::ScreenHeightTwips() - m.Height()) / 2);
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

void Form3::Close() { Unload(); }

void Form3::OpenChild() {
    Try([&] {
        if (!child_) child_ = std::make_unique<Form3>(Definition(), state_, opener_, this);
    });
    if (!child_) return;
    Form3& child = *child_;
    child.xianshixuhao = xianshixuhao;
    child.xianshizongshu = xianshizongshu;
    Try([&] { child.showme1(xianshixuhao); });
    child.zichuangti = true;
    Try([&] {
        child.Show();
        child.Move(0, 0);
    });
    Try([&] { Show(); });
}

}  // namespace sorvane::viewer
