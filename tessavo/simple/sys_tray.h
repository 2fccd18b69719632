// nxSysTray: icons in the taskbar's notification area, each known by an ID
// the host chooses, with the control's Icon and tip at the moment it is
// added; mouse activity on them becomes events. Each control has a hidden
// top-level window of its own: the icons' callback comes to it as a private
// registered message, and the shell's "TaskbarCreated" broadcast re-adds
// the icons when PreventFromCrash was set at load. One record per ID;
// IsInTray is True only while the shell holds the icon; the control's
// icons leave the notification area when it terminates.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <map>
#include <string>

#include "runtime/com/ptr.h"
#include "tessavo/base/fixed_face.h"
#include "runtime/control/properties.h"

#include "Tessavo_h.h"

namespace tessavo {

// The tip field's text: cut at 127 UTF-16 units without splitting a
// surrogate pair, padded with blanks to 127 (the field's last unit is the
// terminating zero).
std::wstring TrayTip(const std::wstring& text);

class NxSysTray : public FixedFace<_nxSysTray, &IID__nxSysTray> {
public:
    static const rt::control::ControlClass kClass;
    NxSysTray();
    ~NxSysTray() override;

    STDMETHODIMP WindowProc(long hwnd, long msg, long wParam, long lParam, long* result) override;
    STDMETHODIMP get_IsInTray(long* id, VARIANT_BOOL* v) override;
    STDMETHODIMP get_BalloonTipString(BSTR* v) override;
    STDMETHODIMP put_BalloonTipString(BSTR* v) override;
    STDMETHODIMP get_Icon(Picture** v) override;
    STDMETHODIMP putref_Icon(Picture** v) override;
    STDMETHODIMP get_PreventFromCrash(VARIANT_BOOL* v) override;
    STDMETHODIMP put_PreventFromCrash(VARIANT_BOOL* v) override;
    STDMETHODIMP AddToTray(long id) override;
    STDMETHODIMP RemoveFromTray(long id) override;
    STDMETHODIMP RefreshAllIcons2(VARIANT* result) override;

protected:
    void Initialize() override;
    void InitProperties() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    void Terminate() override;

private:
    struct Record {
        NOTIFYICONDATAW data{};
        bool filled = false;   // data holds an icon to show
        bool shown = false;    // the shell accepted it
    };
    static LRESULT CALLBACK NotifyProc(HWND, UINT, WPARAM, LPARAM);
    void OnNotify(UINT msg, WPARAM wParam, LPARAM lParam);
    void ReAddAll();
    void RemoveAll();

    std::wstring tip_;
    rt::control::StoredPicture icon_;
    bool preventFromCrash_ = true;
    bool watchTaskbar_ = false;     // PreventFromCrash as loaded, in run mode
    HWND notify_ = nullptr;         // our own hidden window
    std::map<long, Record> records_;
};

}  // namespace tessavo
