// The parts both picture-strip boxes share: the box that shows one frame of
// a strip (a window onto the strip, with its own background and the strip's
// background behind transparent pixels) and the caption beside it. Drawn on
// the control's surface; hit-tested to tell the parts' mouse input apart.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <string>

#include "kaldrien/input/strip_layout.h"
#include "runtime/com/ptr.h"
#include "runtime/control/properties.h"
#include "runtime/control/surface.h"

namespace kaldrien {

class StripBox {
public:
    enum class Part { Surface, Box, Strip, Caption };

    // pictureId: the built-in strip; captionHeightTwips 0: the caption is
    // as high as its text, else that fixed height; wrap: caption words wrap.
    StripBox(int pictureId, int captionHeightTwips, bool wrap);

    // The strip.
    HRESULT GetPicture(IPictureDisp** out);
    // E_INVALIDARG for a non-picture, CTL_E_INVALIDPROPERTYVALUE for one
    // that cannot be stored.
    HRESULT SetPicture(IUnknown* picture);
    const rt::control::PictureBytes& PictureBytes() const { return picture_.bytes(); }  // for saving
    const rt::control::PictureBytes& builtinBytes() const { return builtin_; }
    // Stored bytes, kept as read; they show the built-in strip when unreadable.
    void LoadPicture(rt::control::PictureBytes bytes);

    int frame = 0;
    rt::control::OleColour boxBack = 0x80000005;    // the box window's background
    rt::control::OleColour stripBack = 0x80000005;  // behind the strip's clear pixels
    std::wstring caption;
    StripPlace place;
    int alignment = 0;

    // Layout on a resize; the alignment let.
    void Layout(rt::control::Surface& s);
    void Align(rt::control::Surface& s, int newAlignment);

    // Draws the whole control (the surface's back colour is its background,
    // its font and fore colour the caption's).
    void Paint(rt::control::Surface& s) const;

    // The part under a point in pixels and the point in that part's units:
    // twips from the surface or the caption's corner, pixels in the box,
    // twips from the strip's origin.
    Part HitTest(const rt::control::Surface& s, int xPx, int yPx, double& x, double& y) const;

    int CaptionHeightTwips(const rt::control::Surface& s) const;

private:
    IPicture* Shown() const;
    RECT BoxPixels(const rt::control::Surface& s) const;
    RECT CaptionPixels(const rt::control::Surface& s) const;
    SIZE StripSize() const;

    rt::control::PictureBytes builtin_;
    rt::com::Ptr<IPicture> builtinPicture_;
    rt::control::StoredPicture picture_;
    int captionHeight_;
    bool wrap_;
};

}  // namespace kaldrien
