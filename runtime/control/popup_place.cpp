/*
 * Works out where a pop-up opens from the anchor, its size and the work area alone, so placement
 * needs no window.
 */
#include "runtime/control/popup_place.h"

namespace rt::control {

PopupSpot PlacePopup(const PopupBox& anchor, long width, long height, const PopupBox& work, long gap) {
    PopupSpot s;
    s.left = anchor.left;
    s.top = anchor.bottom + gap;
    // Example: anchor bottom 700, height 200, work bottom 800 gives 900 > 800, so it opens above.
    if (s.top + height > work.bottom) {
        s.top = anchor.top - gap - height;
        s.above = true;
    }
    if (s.left + width > work.right) s.left = work.right - width;
    // Checked after the right-edge pull, so a pop-up wider than the work area starts at its left
    // edge.
    if (s.left < work.left) s.left = work.left;
    if (s.top < work.top) s.top = work.top;
    return s;
}

}  // namespace rt::control
