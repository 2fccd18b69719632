// KeyCmd: one key of an on-screen keyboard. Its face is three pictures cut
// into a left cap, a stretched middle and a right cap (normal, hover,
// pressed); one centred caption or two (one black, one grey); a 100 ms poll
// follows the cursor; ButtonDown latches the pressed face.
#pragma once

#include <array>
#include <string>

#include "Kaldrien_h.h"
#include "kaldrien/input/common.h"
#include "kaldrien/password/key_art.h"
#include "runtime/control/control.h"
#include "runtime/control/gdi.h"

namespace kaldrien {

class KeyCmd : public rt::control::ControlOf<_KeyCmd, &IID__KeyCmd> {
public:
    static const rt::control::ControlClass kClass;
    static const rt::control::StoredKey kStored[];
    static constexpr int kHeightTwips = 360;
    static constexpr rt::control::OleColour kGrey = 0x888888;

    KeyCmd();

    STDMETHODIMP get_ButtonDown(VARIANT_BOOL* v) override { return Out(v, Bool(buttonDown_)); }
    STDMETHODIMP put_ButtonDown(VARIANT_BOOL* v) override;
    STDMETHODIMP get_CaptionType(capType* v) override { return Out(v, captionType_); }
    STDMETHODIMP put_CaptionType(capType* v) override;
    STDMETHODIMP get_MainCaption(KeyCaption* v) override { return Out(v, mainCaption_); }
    STDMETHODIMP put_MainCaption(KeyCaption* v) override;
    STDMETHODIMP get_Caption1(BSTR* v) override { return OutText(v, caption1_); }
    STDMETHODIMP put_Caption1(BSTR* v) override;
    STDMETHODIMP get_Caption2(BSTR* v) override { return OutText(v, caption2_); }
    STDMETHODIMP put_Caption2(BSTR* v) override;

    // The face state: 0 normal, 1 hover, 2 pressed.
    int faceState() const { return faceState_; }

protected:
    void Initialize() override;
    void ReadProperties(rt::control::PropertyReader&) override { DrawKey(); }
    void Resize() override;
    void Terminate() override { hover_.Stop(); }

    void OnMouseMove(const rt::control::MouseArgs&) override;
    void OnMouseDown(const rt::control::MouseArgs& a) override;
    void OnClick() override { Raise(1); }

private:
    void DrawKey();
    void Tick(bool inside);

    bool buttonDown_ = false;
    long captionType_ = 0, mainCaption_ = 0;
    std::wstring caption1_, caption2_;
    int faceState_ = 0;
    HoverPoll hover_;
};

}  // namespace kaldrien
