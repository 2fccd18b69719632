/*
 * Binds the preview grid Picture1 and the panel picture Image2 of a form to hovering, selecting,
 * opening and previewing records held in the shared ModuleState. Every press, move and release on
 * Picture1 first runs MouseMove, which hit-tests against Picture1's client rectangle and stores
 * HoverValid and HoverCell. Click, DblClick and RightClick then turn that cell into a record index
 * through HoveredRecord and, when it is non-zero, set SelectedIndex and fill the info panel.
 * ShowRecordInfo fills text and flag boxes from the tables below and has panelPicture_ decode the
 * picture at Image2's size. ShowPicture hands a record to the system viewer or to Form3, as
 * Option12 chooses.
 */
#include "sorvane/viewer/grid_pointer.h"

#include <algorithm>

#include "runtime/forms/controls.h"
#include "sorvane/viewer/hit_test.h"
#include "sorvane/viewer/record_picture.h"
#include "runtime/forms/try.h"

namespace sorvane::viewer {
namespace {

namespace cat = sorvane::catalogue;
using rt::forms::EventArgs;
using rt::forms::Variant;

// Pairs a text box with the ResultList slot whose text it shows.
struct TextSlot {
    const wchar_t* box;
    int slot;
};
// ShowRecordInfo fills these boxes in table order, so an entry added here is filled with no other
// change.
constexpr TextSlot kTexts[] = {
    {L"Text12", cat::kSlotId},        {L"Text13", cat::kSlotName},      {L"Text14", cat::kSlotType},
    {L"Text15", cat::kSlotStyle},     {L"Text16", cat::kSlotComplexity}, {L"Text17", cat::kSlotRating},
    {L"Text18", cat::kSlotAdded},     {L"Text19", cat::kSlotMade},      {L"Text20", cat::kSlotMaxVersion},
    {L"Text21", cat::kSlotKeywords},  {L"Text22", cat::kSlotPicture},   {L"Text23", cat::kSlotModel},
};

// A check box, the control-array index passed to form_ (-1 for nxCheck1), and the slot that sets
// it.
struct FlagSlot {
    const wchar_t* box;
    int index;
    int slot;
};
// A box gets Value 1 only when its slot is exactly "1"; any other text gives 0.
constexpr FlagSlot kFlags[] = {
    {L"Check21", 1, cat::kSlotFavourite},
    {L"Check21", 2, cat::kSlotCommon},
    {L"Check21", 0, cat::kSlotMaterial},
    {L"nxCheck1", -1, cat::kSlotModelIsFile},
};

}  // namespace

GridPointer::GridPointer(rt::forms::Form& form, cat::ModuleState& state, Opening& opening, Form3& viewer)
    : form_(form), state_(state), opening_(opening), viewer_(viewer), handlers_(form) {
    handlers_.On(L"Picture1", L"MouseMove", [this](EventArgs& e) { MouseMove(e.Number(2), e.Number(3)); });
    // A press or release marks the cell under it too: one outside the box
    // (the mouse captured) leaves no cell to select or open.
    handlers_.On(L"Picture1", L"MouseDown", [this](EventArgs& e) { MouseMove(e.Number(2), e.Number(3)); });
    handlers_.On(L"Picture1", L"Click", [this](EventArgs&) { Click(); });
    handlers_.On(L"Picture1", L"DblClick", [this](EventArgs&) { DblClick(); });
    handlers_.On(L"Picture1", L"MouseUp", [this](EventArgs& e) {
        MouseMove(e.Number(2), e.Number(3));
        if (e.Int(0) == rt::forms::kRightButton) RightClick();
    });
    handlers_.On(L"Image2", L"DblClick", [this](EventArgs&) {
        // SelectedIndex may be left over from a longer list, so it is checked before opening.
        if (state_.ResultList.IsRecord(state_.SelectedIndex)) opening_.OpenRecord(state_.SelectedIndex);
    });
    handlers_.On(L"Image2", L"MouseUp", [this](EventArgs& e) {
        if (e.Int(0) != rt::forms::kRightButton) return;
        // The list's Count is the viewer's last index: with 12 records, stepping forward stops at
        // record 12.
        const std::int32_t last = state_.ResultList.Count();
        // A selection a shorter list left behind shows nothing.
        if (state_.ResultList.IsRecord(state_.SelectedIndex)) ShowPicture(state_.SelectedIndex, last);
    });
}

// If Picture1 is missing, the box stays zero-sized, so HitTest finds no point inside it and
// HoverValid becomes false.
void GridPointer::MouseMove(double x, double y) {
    RECT box{};
    if (rt::forms::Control* picture = form_.Find(L"Picture1")) GetClientRect(picture->hWnd(), &box);
    const Hit hit = HitTest(x, y, state_.ShowMode, box.right, box.bottom);
    state_.HoverValid = hit.onPicture;
    // HoverCell keeps its previous value off a picture; only HoverValid marks it as stale.
    if (hit.onPicture) state_.HoverCell = hit.cell;
}

std::int32_t GridPointer::HoveredRecord() const {
    if (!state_.HoverValid) return 0;
    // Pages count from 0. For example, page 2, cell 3 and 20 cells per page give record 43, or 0
    // if the list holds fewer than 43 records.
    return RecordUnderCell(state_.CurrentPage, state_.HoverCell, state_.ShowMode, state_.ResultList.Count());
}

void GridPointer::Click() {
    const std::int32_t h = HoveredRecord();
    if (h == 0) return;
    state_.SelectedIndex = h;
    ShowRecordInfo(h);
}

void GridPointer::DblClick() {
    const std::int32_t h = HoveredRecord();
    if (h == 0) return;
    state_.SelectedIndex = h;
    ShowRecordInfo(h);
    // The selection and panel are already updated, so a failed open leaves them showing this
    // record.
    rt::forms::Try([&] { opening_.OpenRecord(h); });
}

void GridPointer::RightClick() {
    const std::int32_t h = HoveredRecord();
    if (h == 0) return;
    state_.SelectedIndex = h;
    ShowRecordInfo(h);
    ShowPicture(h, state_.ResultList.Count());
}

void GridPointer::ShowPicture(std::int32_t index, std::int32_t last) {
    const std::wstring picture = state_.ResultList.SlotText(index, cat::kSlotPicture);
    // A record with no picture path opens neither viewer.
    if (picture.empty()) return;
    rt::forms::Control* systemOption = form_.Find(L"Option12");
    // A missing Option12, or a Value that does not read as 1, sends the record to Form3.
    const auto v = systemOption ? systemOption->GetProperty(L"Value") : std::nullopt;
    if (v && v->ToInt32() == 1) rt::forms::Try([&] { opening_.OpenPictureWithSystem(picture); });
    else rt::forms::Try([&] { viewer_.ShowRecordOf(index, last); });
}

void GridPointer::ShowRecordInfo(std::int32_t index) {
    const cat::ResultList& list = state_.ResultList;
    // Each box has its own Try, so a missing control skips only its own text.
    for (const TextSlot& t : kTexts)
        rt::forms::Try([&] { form_(t.box).SetProperty(L"Text", Variant(list.SlotText(index, t.slot))); });
    rt::forms::Try([&] {
        // Until the picture is decoded, and when it cannot be, the box stays
        // empty, never showing the previous record's picture.
        rt::forms::Image& image = form_.Ctl<rt::forms::Image>(L"Image2");
        image.SetPicture(nullptr);
        const RECT box = image.PixelRect();
        // Each side is at least one pixel, so a collapsed box still asks for a picture with a
        // valid size.
        panelPicture_.Request(list.SlotText(index, cat::kSlotPicture), std::uint32_t(std::max(1L, box.right - box.left)),
                              std::uint32_t(std::max(1L, box.bottom - box.top)), [this](RecordPicture& loaded) {
                                  rt::forms::Try([&] {
                                      // The callback looks up Image2 again rather than holding the
                                      // reference taken at request time.
                                      form_.Ctl<rt::forms::Image>(L"Image2").SetPicture(loaded.picture.get());
                                  });
                              });
    });
    for (const FlagSlot& f : kFlags)
        rt::forms::Try([&] { form_(f.box, f.index).SetProperty(L"Value", Variant(list.Slot(index, f.slot) == L"1" ? 1 : 0)); });
}

}  // namespace sorvane::viewer
