/*
 * Describes the design-time page for the list box's VScroll settings as plain data. A table of ten
 * fields, check boxes for Enabled and EnableWheel and number boxes for the other eight, each with
 * its place on the page, goes into the runtime's page description with the page size, the list box
 * interface and the VScroll property name.
 */
#include "tessavo/listbox/list_page.h"

#include "Tessavo_h.h"

namespace tessavo {
namespace {

using rt::control::FieldKind;
using rt::control::PageField;

// Each entry gives the field kind, the property it edits, its label and its rectangle on the page
// in twips. Only Max, Min and Value end with true.
const PageField kFields[] = {
    {FieldKind::Check, L"Enabled", L"Enabled", {120, 240, 1215, 255}},
    {FieldKind::Check, L"EnableWheel", L"EnableWheel", {120, 600, 1695, 255}},
    {FieldKind::Number, L"LargeChange", L"LargeChange", {1200, 960, 1935, 285}},
    {FieldKind::Number, L"Max", L"Max", {1200, 1320, 1935, 285}, {}, 0, 975, true},
    {FieldKind::Number, L"Min", L"Min", {1200, 1680, 1935, 285}, {}, 0, 975, true},
    {FieldKind::Number, L"MouseInterval", L"MouseInterval", {1320, 2040, 1815, 285}, {}, 0, 1095},
    {FieldKind::Number, L"ScrollHeight", L"ScrollHeight", {1200, 2400, 1935, 285}},
    {FieldKind::Number, L"SmallChange", L"SmallChange", {1200, 2760, 1935, 285}},
    {FieldKind::Number, L"Value", L"Value", {1200, 3120, 1935, 285}, {}, 0, 975, true},
    {FieldKind::Number, L"WheelChange", L"WheelChange", {1320, 3480, 1815, 285}, {}, 0, 1095},
};

}  // namespace

// The page is 4800 by 3885 twips, is bound to IID__nxListBox and edits the property named VScroll.
const rt::control::PageDescription kPropListBoxVScroll{
    &CLSID_propListBoxVScroll, L"VScroll", {4800, 3885}, &IID__nxListBox, kFields, true, L"VScroll"};

}  // namespace tessavo
