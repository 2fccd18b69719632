/*
 * Implements the etched separator both line classes share: two lines kLineGap apart in two stored
 * colours, drawn along the width when horizontal and down the height otherwise. Initialize gives a
 * new control its created colours, while ReadProperties and WriteProperties fall back on
 * kStoredDefault for a missing key. Each colour setter stores the value, redraws and notifies the
 * host. Resize holds the concrete class's thickness before redrawing, and the template is
 * instantiated once per interface at the end.
 */
#include "kaldrien/containers/etched_line.h"

#include "kaldrien/input/member_util.h"

namespace kaldrien {

const rt::control::ControlClass ucHorizontal3DLine::kClass{
    &CLSID_ucHorizontal3DLine, &IID__ucHorizontal3DLine, &DIID___ucHorizontal3DLine, members::kMiscStatus,
    {1845, 180}, {}, {}, L"ucHorizontal3DLine"};
const rt::control::ControlClass ucVertical3DLine::kClass{
    &CLSID_ucVertical3DLine, &IID__ucVertical3DLine, &DIID___ucVertical3DLine, members::kMiscStatus,
    {210, 1590}, {}, {}, L"ucVertical3DLine"};

template <typename Itf, const IID* Iid>
void EtchedLine<Itf, Iid>::Initialize() {
    // A separator is no stop of the focus.
    this->SetCanGetFocus(false);
    // A new control starts with the created colours. A loaded control instead gets kStoredDefault
    // for any key absent from the store.
    b_ = kCreatedB;
    a_ = kCreatedA;
}

template <typename Itf, const IID* Iid>
void EtchedLine<Itf, Iid>::ReadProperties(rt::control::PropertyReader& in) {
    a_ = static_cast<rt::control::OleColour>(in.ReadLong(L"BorderColor_A", static_cast<std::int32_t>(kStoredDefault)));
    b_ = static_cast<rt::control::OleColour>(in.ReadLong(L"BorderColor_B", static_cast<std::int32_t>(kStoredDefault)));
}

template <typename Itf, const IID* Iid>
void EtchedLine<Itf, Iid>::WriteProperties(rt::control::PropertyWriter& out) {
    const auto def = static_cast<std::int32_t>(kStoredDefault);
    out.WriteLong(L"BorderColor_A", static_cast<std::int32_t>(a_), def);
    out.WriteLong(L"BorderColor_B", static_cast<std::int32_t>(b_), def);
}

template <typename Itf, const IID* Iid>
void EtchedLine<Itf, Iid>::Resize() {
    // The thickness is fixed; setting it runs Resize again.
    if (horizontal_) {
        // When the height is off, SetSize runs Resize again, which finds the height right and
        // redraws; this call then redraws once more.
        if (this->HeightTwips() != ucHorizontal3DLine::kThickness)
            this->SetSize(this->WidthTwips(), ucHorizontal3DLine::kThickness);
    } else if (this->WidthTwips() != ucVertical3DLine::kThickness) {
        this->SetSize(ucVertical3DLine::kThickness, this->HeightTwips());
    }
    Redraw();
}

template <typename Itf, const IID* Iid>
void EtchedLine<Itf, Iid>::Draw() {
    rt::control::Surface& s = this->surface();
    // Cls comes first so a changed colour or size leaves no old line behind.
    s.Cls();
    if (horizontal_) {
        const double w = this->WidthTwips();
        // Coordinates are in the units WidthTwips and HeightTwips return; the second line lies
        // kLineGap from the first.
        s.Line(0, 0, w, 0, a_);
        s.Line(0, kLineGap, w, kLineGap, b_);
    } else {
        const double h = this->HeightTwips();
        s.Line(0, 0, 0, h, a_);
        s.Line(kLineGap, 0, kLineGap, h, b_);
    }
}

template <typename Itf, const IID* Iid>
void EtchedLine<Itf, Iid>::Redraw() {
    // Paint only draws; Redraw also refreshes so the new image reaches the screen.
    Draw();
    this->Refresh();
}

template <typename Itf, const IID* Iid>
HRESULT EtchedLine<Itf, Iid>::SetColour(rt::control::OleColour& line, const OLE_COLOR* v, const wchar_t* name) {
    // A null value pointer gives E_POINTER and leaves the colour unchanged.
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        line = *v;
        Redraw();
        this->PropertyChanged(name);
        return S_OK;
    });
}

template <typename Itf, const IID* Iid>
STDMETHODIMP EtchedLine<Itf, Iid>::get_BorderColor_A(OLE_COLOR* v) { return members::Out(v, a_); }
template <typename Itf, const IID* Iid>
STDMETHODIMP EtchedLine<Itf, Iid>::put_BorderColor_A(OLE_COLOR* v) { return SetColour(a_, v, L"BorderColor_A"); }
template <typename Itf, const IID* Iid>
STDMETHODIMP EtchedLine<Itf, Iid>::get_BorderColor_B(OLE_COLOR* v) { return members::Out(v, b_); }
template <typename Itf, const IID* Iid>
STDMETHODIMP EtchedLine<Itf, Iid>::put_BorderColor_B(OLE_COLOR* v) { return SetColour(b_, v, L"BorderColor_B"); }

// These explicit instantiations are needed because the template's member definitions live in this
// file.
template class EtchedLine<_ucHorizontal3DLine, &IID__ucHorizontal3DLine>;
template class EtchedLine<_ucVertical3DLine, &IID__ucVertical3DLine>;

}  // namespace kaldrien
