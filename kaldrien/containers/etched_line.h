// ucHorizontal3DLine and ucVertical3DLine: an etched separator, two parallel
// one-pixel lines of two colours, across the control's width or down its
// height. Each keeps its own thickness (30 or 90 twips) on every resize.
#pragma once

#include <windows.h>

#include "runtime/control/control.h"

#include "Kaldrien_h.h"

namespace kaldrien {

// What both classes share; `horizontal` chooses the orientation.
template <typename Itf, const IID* Iid>
class EtchedLine : public rt::control::ControlOf<Itf, Iid> {
public:
    // The colours a new control is given.
    static constexpr rt::control::OleColour kCreatedA = 0x00D1A04E;   // RGB(78, 160, 209)
    static constexpr rt::control::OleColour kCreatedB = 0x00FFE485;   // RGB(133, 228, 255)
    static constexpr rt::control::OleColour kStoredDefault = 0x8000000F;   // button face
    static constexpr int kLineGap = 15;   // twips between the two lines

    STDMETHODIMP get_BorderColor_A(OLE_COLOR* v) override;
    STDMETHODIMP put_BorderColor_A(OLE_COLOR* v) override;
    STDMETHODIMP get_BorderColor_B(OLE_COLOR* v) override;
    STDMETHODIMP put_BorderColor_B(OLE_COLOR* v) override;

protected:
    EtchedLine(const rt::control::ControlClass& cls, bool horizontal)
        : rt::control::ControlOf<Itf, Iid>(cls), horizontal_(horizontal) {}

    void Initialize() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    void Resize() override;
    void Show() override { Redraw(); }
    void Paint() override { Draw(); }

private:
    void Draw();
    void Redraw();
    HRESULT SetColour(rt::control::OleColour& line, const OLE_COLOR* v, const wchar_t* name);

    const bool horizontal_;
    rt::control::OleColour a_ = kCreatedA, b_ = kCreatedB;
};

class ucHorizontal3DLine : public EtchedLine<_ucHorizontal3DLine, &IID__ucHorizontal3DLine> {
public:
    static const rt::control::ControlClass kClass;
    static constexpr int kThickness = 30;   // twips
    ucHorizontal3DLine() : EtchedLine(kClass, true) {}
};

class ucVertical3DLine : public EtchedLine<_ucVertical3DLine, &IID__ucVertical3DLine> {
public:
    static const rt::control::ControlClass kClass;
    static constexpr int kThickness = 90;   // twips
    ucVertical3DLine() : EtchedLine(kClass, false) {}
};

}  // namespace kaldrien
