/*
 * Defines the class descriptions of the two public bars: each ties its class, interface and event
 * identifiers to the shared status bits, a default extent of 4800 by 3600, its three property
 * pages, its name and its toolbox bitmap.
 */
#include "tessavo/scroll/public_bars.h"

#include "tessavo/scroll/scroll_toolbox.h"
#include "tessavo/base/classes.h"

namespace tessavo::scroll {
namespace {

// Property pages, in the order the bars name them.
const CLSID kVScrollPages[] = {CLSID_propVScroll, CLSID_CColorPropPage, CLSID_propAll};
const CLSID kHScrollPages[] = {CLSID_propHScroll, CLSID_CColorPropPage, CLSID_propAll};

}  // namespace

const rt::control::ControlClass NxVScroll::kClass{
    &CLSID_nxVScroll, &IID__nxVScroll, &DIID___nxVScroll, kMiscStatus, {4800, 3600}, kVScrollPages, {},
    L"nxVScroll", TESSAVO_BITMAP_VSCROLL};
const rt::control::ControlClass NxHScroll::kClass{
    &CLSID_nxHScroll, &IID__nxHScroll, &DIID___nxHScroll, kMiscStatus, {4800, 3600}, kHScrollPages, {},
    L"nxHScroll", TESSAVO_BITMAP_HSCROLL};

}  // namespace tessavo::scroll
