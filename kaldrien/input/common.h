// Helpers every Kaldrien input control shares: out-parameters, mouse and key
// events with by-reference arguments, hover polling and built-in pictures.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <cstdint>
#include <functional>
#include <string>

#include "kaldrien/input/member_util.h"
#include "kaldrien/input/strip_layout.h"
#include "runtime/control/control.h"
#include "runtime/control/ole_font.h"
#include "runtime/control/properties.h"
#include "runtime/control/timers.h"

namespace kaldrien {

using members::Bool;
using members::Handle32;
using members::Out;
using members::OutText;
using members::RaiseKey;
using members::RaiseKeyPress;
using members::RaiseMouse;
inline std::wstring InString(const BSTR* in) { return in ? members::Text(*in) : std::wstring(); }

// Sets the colour of a part that is not a window: false (unchanged) when c
// names no colour.
bool SetPartColour(rt::control::OleColour& part, rt::control::OleColour c);

// A member refusing a value it cannot take (CTL_E_INVALIDPROPERTYVALUE).
HRESULT InvalidValue(REFIID iid);
// Whether a font size property takes `points`: 0 < size <= 2160. A taken
// size still makes a font no larger than the font dialog offers
// (rt::control::BoundedFontPoints).
bool TakesFontSize(double points);
// Sets the font size in points; false (unchanged) for a size not taken.
class ControlFont;
bool SetFontSize(ControlFont& font, float points);

// MouseEnter / MouseLeave with the cursor's screen position by reference.
void RaisePoint(rt::control::Control& c, DISPID id, POINT p);

// Hover polling: Start takes the window rectangle (screen pixels) and runs
// the timer; each tick reads the cursor and reports whether it lies strictly
// inside that rectangle. The owner stops it.
class HoverPoll {
public:
    using Tick = std::function<void(bool inside, POINT cursor)>;
    HoverPoll(int intervalMs, Tick tick);
    void Start(HWND hwnd);
    void Resume() { timer_.SetEnabled(true); }   // with the rectangle taken last
    void Stop() { timer_.SetEnabled(false); }
    bool running() const { return timer_.enabled(); }

private:
    rt::control::Timer timer_;
    ScreenRect rect_;
    Tick tick_;
};

// A control's font object with the description it was given: the object may
// report a realised size, while stored properties and size members keep the
// description as set. onChanged gets the description after every change.
class ControlFont {
public:
    explicit ControlFont(std::function<void(const rt::control::FontDesc&)> onChanged);
    HRESULT Get(IFontDisp** out) { return font_.Get(out); }
    HRESULT Set(IUnknown* font);   // E_INVALIDARG for a non-font
    void SetDesc(const rt::control::FontDesc& desc);
    const rt::control::FontDesc& desc() const { return desc_; }

private:
    void Changed();

    std::function<void(const rt::control::FontDesc&)> onChanged_;
    rt::control::FontDesc desc_;
    bool setting_ = false;
    rt::control::SharedFont font_;
};

// A picture of the library's resources (RCDATA, the picture file's bytes).
rt::control::PictureBytes ResourceBytes(int id);
// A picture object from such bytes (one reference, or null).
IPicture* ResourcePicture(int id);

// The bitmap of a picture object (null for other kinds or none).
HBITMAP BitmapOf(IPicture* picture);

// Resource identifiers of the built-in pictures (Kaldrien.rc).
enum PictureId : int {
    kCheckStrip = 201,
    kOptionStrip = 202,
    kDropNormal = 203,
    kDropHover = 204,
    kDropPressed = 205,
};

// The OLEMISC flags of every input control (class table and control class).
inline constexpr DWORD kControlMisc = members::kMiscStatus;

// Magenta marks the transparent pixels of the built-in pictures.
inline constexpr rt::control::OleColour kClearColour = 0x00FF00FF;

// Registers the common control classes (tooltips, combo boxes …) once per
// process, for the controls whose constituents use them.
void InitCommonControlsOnce();

}  // namespace kaldrien
