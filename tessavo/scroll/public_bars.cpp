#include "tessavo/scroll/public_bars.h"

#include "tessavo/scroll/scroll_toolbox.h"
#include "tessavo/server/classes.h"

namespace tessavo::scroll {
namespace {

// The library's own pages join the colour page when they are built.
const CLSID kScrollPages[] = {CLSID_CColorPropPage};

}  // namespace

const rt::control::ControlClass NxVScroll::kClass{
    &CLSID_nxVScroll, &IID__nxVScroll, &DIID___nxVScroll, kMiscStatus, {4800, 3600}, kScrollPages, {},
    L"nxVScroll", TESSAVO_BITMAP_VSCROLL};
const rt::control::ControlClass NxHScroll::kClass{
    &CLSID_nxHScroll, &IID__nxHScroll, &DIID___nxHScroll, kMiscStatus, {4800, 3600}, kScrollPages, {},
    L"nxHScroll", TESSAVO_BITMAP_HSCROLL};

}  // namespace tessavo::scroll
