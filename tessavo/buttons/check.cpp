/*
 * Defines the check box's class, its event numbers and the toggle a user action makes, on the
 * glyph button's shared machinery.
 */
#include "tessavo/buttons/check.h"

#include "tessavo/base/classes.h"

namespace tessavo {
namespace {
constexpr DISPID kClick = 1, kChange = 2;
}

const rt::control::ControlClass NxCheck::kClass{
    &CLSID_nxCheck, &IID__nxCheck, &DIID___nxCheck, kMiscStatus, {4800, 3600}, kCheckPages, {}, L"nxCheck",
    TESSAVO_BITMAP_CHECK};

NxCheck::NxCheck()
    : GlyphButton(kClass, CommonFrom(3), {GlyphShape::Square, false, false}) {}

STDMETHODIMP NxCheck::put_Value(CheckValue* v) {
    if (!v) return E_POINTER;
    value_ = *v;
    return Changed(L"Value");
}

void NxCheck::InitProperties() {
    isLoading_ = true;
    ApplyNewInstance();
    isLoading_ = false;
    // Painting is held back while the defaults are applied and is done once after.
    PaintGate();
    StartSubclass();   // a new instance in a running host takes input too
}

void NxCheck::ReadProperties(rt::control::PropertyReader& in) {
    isLoading_ = true;
    for (const wchar_t* key : {L"BackColor", L"BackStyle", L"Caption", L"Font", L"ForeColor", L"Enabled"})
        ReadKey(in, key);
    value_ = in.ReadLong(L"Value", 0);
    ReadKey(in, L"Alignment");
    ReadKey(in, L"UnRefreshControl");
    EndRead();
}

void NxCheck::WriteProperties(rt::control::PropertyWriter& out) {
    WriteCommon(out);
    WriteKey(out, L"Alignment");
    WriteKey(out, L"UnRefreshControl");
}

void NxCheck::UserAction() {
    if (!enabled_) return;
    // A grayed 2, or any other value, is left as it is, but the events still fire.
    if (value_ == 1) value_ = 0;
    else if (value_ == 0) value_ = 1;
    Raise(kChange, {rt::com::Ref(value_)});
    Raise(kClick);
    Repaint();
}

}  // namespace tessavo
