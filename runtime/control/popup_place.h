// Where a pop-up (menu, drop-down panel, on-screen keyboard) opens against
// its anchor, in screen pixels. No Windows call: popup.h reads the work area.
#pragma once

namespace rt::control {

struct PopupBox {
    long left = 0, top = 0, right = 0, bottom = 0;
};

struct PopupSpot {
    long left = 0, top = 0;
    bool above = false;   // opened above the anchor
};

// A pop-up of width x height for an anchor inside a work area: below the
// anchor (top = anchor bottom + gap) when it ends inside the work area, else
// above it (bottom = anchor top - gap); left-aligned with the anchor, pulled
// left to end at the work area's right edge; never left of or above the
// work area.
PopupSpot PlacePopup(const PopupBox& anchor, long width, long height, const PopupBox& work, long gap = 0);

}  // namespace rt::control
