// nxTimer: raises Timer every Interval ms while the host runs, Enabled is
// True and Interval is not 0. Each running instance holds one thread timer
// (SetTimer without a window); a per-thread table maps timer ids to their
// controls for the shared callback, takes no reference, and loses a
// control's entry when its timer stops. A timer the system refuses is
// reported to the caller of the Let.
#pragma once

#include "tessavo/base/fixed_face.h"

#include "Tessavo_h.h"

namespace tessavo {

class NxTimer : public FixedFace<_nxTimer, &IID__nxTimer> {
public:
    static const rt::control::StoredKey kStored[];
    static const rt::control::ControlClass kClass;
    NxTimer();
    ~NxTimer() override;

    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP get_Interval(long* v) override;
    STDMETHODIMP put_Interval(long* v) override;

    void RaiseTimer();

protected:
    void ReadProperties(rt::control::PropertyReader& in) override;
    void Terminate() override;

private:
    long interval() const { return interval_; }
    void SetInterval(long v) { interval_ = v < 0 ? 0 : v; }
    HRESULT UpdateTimer();
    void StopTimer();
    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD);

    bool enabled_ = false;
    long interval_ = 0;
    UINT_PTR timerId_ = 0;
};

}  // namespace tessavo
