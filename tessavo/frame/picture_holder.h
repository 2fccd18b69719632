// The picture of the frame and the buttons and its grey copy: the colour
// image holds the picture as given; the grey one a copy made at the
// picture's own pixel size (one unit throughout) and turned grey. Each
// image has a place (twips) and a visibility, kept between paints; the
// visible one is drawn over the control's surface.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include "runtime/com/ptr.h"
#include "runtime/control/gdi.h"
#include "runtime/control/properties.h"
#include "runtime/control/surface.h"

namespace tessavo {

// Pixel size of a picture: a bitmap's or an icon's own, a metafile's from
// its HIMETRIC size at the screen's DPI. {0, 0} for none.
SIZE PicturePixels(IPicture* picture);

class PictureHolder {
public:
    enum class Shown { None, Colour, Gray };

    // The picture put by reference (null: none). CTL_E_INVALIDPICTURE when
    // `picture` is no picture object, CTL_E_INVALIDPROPERTYVALUE when it
    // cannot be stored (StoredPicture::Set); the picture is kept then.
    HRESULT Set(IUnknown* picture);
    // Read back from stored bytes (empty: none); kept to be written back.
    void SetBytes(rt::control::PictureBytes bytes);
    HRESULT Get(IPictureDisp** out) const;
    const rt::control::PictureBytes& bytes() const { return picture_.bytes(); }

    // The colour image holds a picture whose handle is not 0.
    bool hasPicture() const;
    // The size of the images in twips (that of the picture).
    double WidthTwips() const;
    double HeightTwips() const;
    HBITMAP gray() const { return gray_.get(); }

    // Places and shows one image, hiding the other; or hides both.
    void Show(Shown which, double left, double top) {
        shown_ = which;
        left_ = left;
        top_ = top;
    }
    void Hide() { shown_ = Shown::None; }
    Shown shown() const { return shown_; }
    double left() const { return left_; }
    double top() const { return top_; }
    // Draws the shown image at its place.
    void Draw(rt::control::Surface& s) const;

private:
    void MakeGray();

    rt::control::StoredPicture picture_;
    rt::control::Bitmap colour_;   // a bitmap picture's pixels, drawn without the picture object
    rt::control::Bitmap gray_;
    SIZE pixels_{};
    Shown shown_ = Shown::None;
    double left_ = 0, top_ = 0;
};

}  // namespace tessavo
