// propListBoxVScroll: the design-time page of the list box's vertical bar.
// It edits the list box's VScroll settings object: loaded from the first
// selected list box's snapshot; applied by writing the changed fields into
// a fresh snapshot of each selected list box and assigning it back. Max,
// Min and Value are shown only.
#pragma once

#include "runtime/control/property_page.h"

namespace tessavo {

extern const rt::control::PageDescription kPropListBoxVScroll;

}  // namespace tessavo
