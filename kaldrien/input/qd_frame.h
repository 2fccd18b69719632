// Qd_Frame: Kaldrien's etched group frame. Ten lines and a caption painted
// on a surface that is otherwise transparent (a window region keeps only
// the pixels that differ from the host's background colour), so the host's
// window shows inside the frame.
#pragma once

#include <string>

#include "kaldrien/input/member_util.h"
#include "runtime/control/control.h"
#include "runtime/control/ole_font.h"

#include "Kaldrien_h.h"

namespace kaldrien {

class Qd_Frame : public rt::control::ControlOf<_Qd_Frame, &IID__Qd_Frame> {
public:
    static const rt::control::StoredKey kStored[];
    static const rt::control::ControlClass kClass;
    static constexpr DWORD kMiscStatus = members::kMiscStatus;
    static constexpr rt::control::OleColour kLight = 0xFFE485;
    static constexpr rt::control::OleColour kDark = 0xD1A04E;
    Qd_Frame();

    STDMETHODIMP get_BackColor(OLE_COLOR* v) override;
    STDMETHODIMP put_BackColor(OLE_COLOR* v) override;
    STDMETHODIMP get_ForeColor(OLE_COLOR* v) override;
    STDMETHODIMP put_ForeColor(OLE_COLOR* v) override;
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP get_Font(Font** v) override;
    STDMETHODIMP putref_Font(Font* v) override;
    STDMETHODIMP get_Caption(BSTR* v) override;
    STDMETHODIMP put_Caption(BSTR* v) override;
    STDMETHODIMP get_FillColor(OLE_COLOR* v) override;
    STDMETHODIMP put_FillColor(OLE_COLOR* v) override;
    STDMETHODIMP get_BackStyle(short* v) override;
    STDMETHODIMP put_BackStyle(short* v) override;

protected:
    void Initialize() override;
    void InitProperties() override;
    void Resize() override { Redraw(); }
    void Show() override;
    void Paint() override { Render(); }

private:
    void Render();
    void Redraw();
    HRESULT SetColour(rt::control::OleColour& field, const OLE_COLOR* v, const wchar_t* name);
    bool enabledNow() const { return members::EnabledNow(hWnd(), enabled_); }
    void SetStoredEnabled(bool on) { enabled_ = on; }
    rt::control::FontDesc fontDesc() const { return font_.desc(); }
    void SetFontDesc(const rt::control::FontDesc& f) { font_.SetDesc(f); }
    short backStyle() const { return backStyle_; }
    void SetStoredBackStyle(short style) { backStyle_ = style == 0 ? 0 : 1; }

    // Stored keys (kStored): reset to their defaults when the control is made.

    std::wstring caption_ = L"rgfwds";
    rt::control::OleColour back_ = 0x8000000F, fore_ = 0x80000012, fill_ = 0;
    short backStyle_ = 1;
    bool enabled_ = true;
    rt::control::SharedFont font_;
};

}  // namespace kaldrien
