// A standard font object (IFont) a control shares with its host, with the
// object's change notification.
//
//   SharedFont font_{[this] { surface().SetFont(font_.desc()); Refresh(); }};
//   get_Font(Font** v)    { return font_.Get(v); }
//   putref_Font(Font* v)  { return font_.Set(v); }   // the host's object is kept
//
// A host that changes the object it got (Bold, Size ...) triggers onChanged,
// as does Set. Without a font set, Get hands out a new object made from the
// default description, which is then shared the same way.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>

#include <functional>

#include "runtime/com/ptr.h"
#include "runtime/control/fontdesc.h"

namespace rt::control {

class SharedFont {
public:
    explicit SharedFont(std::function<void()> onChanged, FontDesc initial = {});
    ~SharedFont();
    SharedFont(const SharedFont&) = delete;
    SharedFont& operator=(const SharedFont&) = delete;

    // Keeps `font` (an object with IFont); E_INVALIDARG otherwise. Calls onChanged.
    HRESULT Set(IUnknown* font);
    // Replaces the object with a new one of this description. Calls onChanged.
    HRESULT SetDesc(const FontDesc& desc);
    // The object for a property get (one reference for the caller).
    HRESULT Get(IFontDisp** out);
    FontDesc desc() const;

private:
    class Sink;
    void Attach(IFont* font);
    void Detach();

    std::function<void()> onChanged_;
    FontDesc initial_;
    com::Ptr<IFont> font_;
    com::Ptr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
    Sink* sink_;
};

}  // namespace rt::control
