// The picture viewer Form3: one record's preview picture at its own size in
// a window that fits it (decoded off the window thread at the size shown; the
// window takes it once it is decoded), stepped through ResultList with the arrow keys (and
// the wheel, on the main viewer), moved by dragging the picture, closed with
// Esc or a right-click. Each release of Ctrl in the main viewer opens one
// more child viewer at the screen's top-left corner; a child lives until it
// is closed (or the main viewer goes) and makes no children itself.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/forms/form.h"
#include "sorvane/catalogue/module_state.h"
#include "sorvane/viewer/record_opener.h"
#include "sorvane/viewer/record_picture.h"

namespace sorvane::viewer {

// A picture of width x height scaled down, proportions kept, to lie within
// maxWidth x maxHeight; unchanged when it already does.
struct ScaledSize {
    double width = 0, height = 0;
};
ScaledSize FitWithin(double width, double height, double maxWidth, double maxHeight);

class Form3 : public rt::forms::Form {
public:
    // The main viewer, from the program's resource FORM3.
    Form3(catalogue::ModuleState& state, RecordOpener& opener);
    // A viewer from `definition`; `mainViewer` is null for the main viewer.
    Form3(rt::forms::Block definition, catalogue::ModuleState& state, RecordOpener& opener,
          Form3* mainViewer = nullptr);
    ~Form3() override;

    std::int32_t xianshixuhao = 0;    // the record shown
    std::int32_t xianshizongshu = 0;  // the last record the next-record step reaches
    bool zichuangti = false;          // a child made with Ctrl

    // Shows record xianshixuhao, or `index` (xianshixuhao unchanged).
    void showme();
    void showme1(std::int32_t index);
    // Previous and next record; nothing in a child viewer.
    void shangfan();
    void xiafan();

    // The main window's right-click: record `index` of a list whose last
    // index is `last`, shown (not modal) or re-targeted when on screen.
    void ShowRecordOf(std::int32_t index, std::int32_t last);

    // The child made by the last Ctrl release while it is open; null before
    // the first and once it is closed.
    Form3* ChildViewer() const;
    // The picture of the record shown is still being decoded.
    bool PictureLoading() const { return loader_.Busy(); }

private:
    void Bind();
    void Close();
    void Step(std::int32_t delta);
    void OpenChild();
    // Shows a decoded picture (or the failure to decode it) of `path`.
    void ShowLoaded(const std::wstring& path, RecordPicture& loaded);
    // Pixels a picture of `path` is decoded at: the size it is shown at.
    void ShownSize(const std::wstring& path, std::uint32_t& width, std::uint32_t& height) const;
    // The window around a picture of width x height pixels.
    void FitWindowToPicture(std::uint32_t width, std::uint32_t height);
    // The largest client area the work area leaves, in twips.
    ScaledSize RoomForPicture() const;
    // The work area of the monitor the window is on, in pixels.
    RECT WorkArea() const;
    void CentreMainViewer();

    catalogue::ModuleState& state_;
    RecordOpener& opener_;
    Form3* main_;  // null in the main viewer
    // The children made so far, newest last. A child deletes itself once
    // closed (its life token expires then); the main viewer deletes those
    // still open when it goes.
    struct Child {
        Form3* form;
        std::weak_ptr<void> life;
    };
    std::vector<Child> children_;
    std::int32_t dragStartX_ = 0, dragStartY_ = 0;  // twips
    RecordPictureLoader loader_;
};
// Where a span of `size` starting at `start` goes to lie within low..high
// (at `low` when it is longer).
double KeepWithin(double start, double size, double low, double high);

// The viewer's caption for a picture path: the file name after the title
// (or the error title when the picture could not be shown) and the hint.
std::wstring ViewerCaption(const std::wstring& picturePath, bool shown);

}  // namespace sorvane::viewer
