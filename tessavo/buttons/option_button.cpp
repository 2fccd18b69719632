/*
 * Keeps every live option button of the thread in one list, so that a button can find the buttons
 * on its root window and clear those in its group. A button joins the list in its constructor and
 * leaves it in Terminate or in the destructor. SameForm filters the list by form, and
 * ClearSiblings sets same-group buttons to 0; SetValue, UserAction and ReadProperties run it
 * whenever the value becomes 1. InitProperties picks a new button's group from the same list.
 */
#include "tessavo/buttons/option_button.h"

#include <algorithm>
#include <vector>

#include "tessavo/base/thread_table.h"
#include "tessavo/base/classes.h"

namespace tessavo {
namespace {

// The dispatch id that UserAction raises, with the current Value as its argument.
constexpr DISPID kChange = 1;

// The live option buttons of this thread, in creation order.
struct ButtonsTag;
using Buttons = ThreadTable<std::vector<NxOptionButton*>, ButtonsTag>;

void Forget(NxOptionButton* b) {
    // Erase-remove drops every entry for b; a later call for the same button finds nothing, so
    // Terminate followed by the destructor removes it only once.
    if (auto* list = Buttons::Find()) list->erase(std::remove(list->begin(), list->end(), b), list->end());
    Buttons::Tidy();
}

}  // namespace

const rt::control::ControlClass NxOptionButton::kClass{
    &CLSID_nxOptionButton, &IID__nxOptionButton, &DIID___nxOptionButton, kMiscStatus, {4800, 3600},
    kOptionButtonPages, {}, L"nxOptionButton", TESSAVO_BITMAP_OPTIONBUTTON};

NxOptionButton::NxOptionButton()
    : GlyphButton(kClass, CommonFrom(2), {GlyphShape::Round, true, true}) {
    Buttons::Get().push_back(this);
}

NxOptionButton::~NxOptionButton() { Forget(this); }

void NxOptionButton::Terminate() { Forget(this); }

HWND NxOptionButton::Form() {
    const HWND c = ContainerWindow();
    // Null while the control has no container window, and then SameForm returns an empty list.
    return c ? GetAncestor(c, GA_ROOT) : nullptr;
}

std::vector<NxOptionButton*> NxOptionButton::SameForm() {
    std::vector<NxOptionButton*> r;
    const HWND form = Form();
    // Without a form the result is empty, and this button is not in it either.
    if (!form) return r;
    if (const auto* list = Buttons::Find())
        for (NxOptionButton* b : *list)
            if (b == this || b->Form() == form) r.push_back(b);
    return r;
}

STDMETHODIMP NxOptionButton::put_Value(CheckValue* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        // A Value set from code raises no Change event, only the property notice to the container.
        SetValue(*v);
        PropertyChanged(L"Value");
        return S_OK;
    });
}

void NxOptionButton::SetValue(long value) {
    value_ = value;
    // Only exactly 1 clears the siblings; 0 and any other value, such as a grayed state, is stored
    // as it is.
    if (value_ == 1) ClearSiblings();
    Repaint();
}

STDMETHODIMP NxOptionButton::put_Group(unsigned char* v) {
    if (!v) return E_POINTER;
    // Stored with no repaint, and a button that is already on does not clear the others of its new
    // group.
    group_ = *v;
    PropertyChanged(L"Group");
    return S_OK;
}

void NxOptionButton::ClearSiblings() {
    for (NxOptionButton* b : SameForm()) {
        // Each sibling gets SetValue(0), which does not enter ClearSiblings again because only the
        // value 1 does.
        if (b == this || b->group_ != group_) continue;
        // Each sibling stays alive while its Let runs.
        static_cast<IUnknown*>(static_cast<IOleObject*>(b))->AddRef();
        b->SetValue(0);
        static_cast<IUnknown*>(static_cast<IOleObject*>(b))->Release();
    }
    value_ = 1;
}

void NxOptionButton::UserAction() {
    // A disabled button ignores the action; an off button turns on, while a value other than 0 or
    // 1 stays and clears nothing, yet Change is still raised.
    if (!enabled_) return;
    if (value_ == 0) value_ = 1;
    if (value_ == 1) ClearSiblings();
    Raise(kChange, {rt::com::Ref(value_)});
    RefreshNow();
}

void NxOptionButton::InitProperties() {
    isLoading_ = true;
    ApplyNewInstance();
    group_ = 0;
    // The group of another button in the same container, else the lowest
    // number no button of the form uses (this one's 0 counts).
    const std::vector<NxOptionButton*> form = SameForm();
    const HWND container = ContainerWindow();
    bool found = false;
    for (NxOptionButton* b : form) {
        // A group is copied only when both buttons have a container window and it is the same
        // window; the first match in creation order wins.
        if (b != this && container && b->ContainerWindow() == container) {
            group_ = b->group_;
            found = true;
            break;
        }
    }
    // Groups are unsigned char, so the 256-entry table covers every value. A non-empty form always
    // holds this button with group 0, so with groups 0, 1 and 3 in use the result is 2. If all 256
    // are taken, the group stays 0.
    if (!found && !form.empty()) {
        bool used[256] = {};
        for (NxOptionButton* b : form) used[b->group_] = true;
        const auto free = std::find(std::begin(used), std::end(used), false);
        if (free != std::end(used)) group_ = static_cast<unsigned char>(free - std::begin(used));
    }
    isLoading_ = false;
    PaintGate();
    StartSubclass();   // a new instance in a running host takes input too
}

void NxOptionButton::ReadProperties(rt::control::PropertyReader& in) {
    isLoading_ = true;
    ReadKey(in, L"Alignment");
    for (const wchar_t* key : {L"BackColor", L"BackStyle", L"Caption", L"Font", L"ForeColor", L"Enabled"})
        ReadKey(in, key);
    // The group first, so that a stored selection clears its own group.
    group_ = in.ReadByte(L"Group", 0);
    SetValue(in.ReadLong(L"Value", 0));
    ReadKey(in, L"UnRefreshControl");
    EndRead();
}

void NxOptionButton::WriteProperties(rt::control::PropertyWriter& out) {
    WriteCommon(out);
    // Group is saved after the common keys, with 0 as its default.
    out.WriteByte(L"Group", group_, 0);
    WriteKey(out, L"Alignment");
    WriteKey(out, L"UnRefreshControl");
}

}  // namespace tessavo
