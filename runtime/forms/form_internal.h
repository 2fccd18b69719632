// What the files of the form runtime share and callers do not see.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/forms/form.h"

namespace rt::forms {

class ContainerSurface;

// The window property that leads from a control's window to its Control.
inline constexpr wchar_t kControlProp[] = L"RtFormsControl";

// Upper case of a name, for comparisons without regard to case.
std::wstring UpperKey(std::wstring s);
// The shift mask (kShift, kCtrl, kAlt) of the keyboard now.
int ShiftState();
HFONT MakeFont(const FontValue& f);

std::vector<Form*>& LoadedForms();
ContainerSurface& SurfaceOf(const Form* form);
void ForgetSurface(const Form* form);
// WM_COMMAND / WM_NOTIFY from a control's window to its Control.
LRESULT ForwardChildMessage(UINT msg, WPARAM wp, LPARAM lp, bool* handled);

// Lifetime. Handlers run inside a dispatch scope; controls of an unloaded
// form and forms deleted on unload are destroyed only once no scope is open,
// from a posted message, so a handler that unloads returns into live objects.
class DispatchScope {
public:
    DispatchScope();
    ~DispatchScope();
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;
};
int DispatchDepth();
void RetireControls(const Form* form, std::vector<std::unique_ptr<Control>> controls);
// Destroys the form's retired controls now (the form itself goes).
void PurgeRetired(const Form* form);
void ScheduleDelete(Form* form);
void CancelDelete(Form* form);
// Posts the check that ends the program when no form is loaded.
void ScheduleQuitCheck();

}  // namespace rt::forms
