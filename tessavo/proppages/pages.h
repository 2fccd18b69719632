// The library's design-time property pages, each a table for the page frame.
#pragma once

#include "runtime/control/property_page.h"

namespace tessavo {

// A const object at namespace scope has internal linkage by default. These extern declarations let
// the tables defined in pages.cpp be shared as one definition across files.
extern const rt::control::PageDescription kPropCheck;
extern const rt::control::PageDescription kPropOptionButton;
extern const rt::control::PageDescription kPropLabel;
extern const rt::control::PageDescription kPropFrame;
extern const rt::control::PageDescription kPropCommand;
extern const rt::control::PageDescription kPropToggleButton;
extern const rt::control::PageDescription kPropBar;
extern const rt::control::PageDescription kPropHScroll;
extern const rt::control::PageDescription kPropVScroll;
extern const rt::control::PageDescription kPropUpDown;
// The common page, and the only table with no interface.
extern const rt::control::PageDescription kPropAll;
extern const rt::control::PageDescription kPropSysTray;

}  // namespace tessavo
