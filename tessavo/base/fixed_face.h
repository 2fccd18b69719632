// The controls invisible at run time (timer, event source, notification-area
// icon): a fixed size whatever extent the container gives, and at design
// time their toolbox picture as their face.
#pragma once

#include "runtime/control/control.h"
#include "tessavo/base/gray.h"

namespace tessavo {

template <typename Itf, const IID* Iid>
class FixedFace : public rt::control::ControlOf<Itf, Iid> {
protected:
    // The design-time face is the class's toolbox bitmap.
    FixedFace(const rt::control::ControlClass& cls, int widthTwips, int heightTwips)
        : rt::control::ControlOf<Itf, Iid>(cls), width_(widthTwips), height_(heightTwips),
          bitmap_(cls.toolboxBitmap) {}

    void Resize() override {
        if (this->WidthTwips() != width_ || this->HeightTwips() != height_) this->SetSize(width_, height_);
    }
    void Paint() override {
        if (this->ambient().UserMode()) return;
        rt::control::Surface& s = this->surface();
        DrawDesignFace(s.hDC(), s.widthPixels(), s.heightPixels(), bitmap_);
    }

private:
    int width_, height_, bitmap_;
};

}  // namespace tessavo
