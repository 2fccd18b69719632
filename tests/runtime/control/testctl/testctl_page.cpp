// The test control's property page: one field of each kind.
#include "runtime/control/property_page.h"

#include "TestCtl_h.h"
#include "tests/runtime/control/testctl/testctl_ids.h"
#include "tests/runtime/control/testctl/testctl_page.h"

namespace testctl {

namespace {

using rt::control::FieldKind;

// The display texts of the Mode list, one per mode.
const wchar_t* const kModeEntries[] = {L"1 - ModeOne", L"2 - ModeTwo"};
// Each field gives its kind, a label whose & marks the access key, the _TestCtl property it edits,
// and its rectangle. The five fields cover text, number, list and check kinds.
const rt::control::PageField kFields[] = {
    {FieldKind::Text, L"&Caption", L"Caption", {1200, 240, 1935, 285}},
    {FieldKind::Number, L"&Value", L"Value", {1200, 600, 1935, 285}},
    {FieldKind::List, L"&Mode", L"Mode", {1200, 960, 1935, 315}, kModeEntries, 1},
    {FieldKind::Check, L"&Keys", L"KeyInterest", {120, 1320, 3015, 255}},
    {FieldKind::Number, L"&Back style", L"BackStyle", {1200, 1680, 1935, 285}},
};

}  // namespace

// Joins the page CLSID, tab title, page size, the interface whose properties are edited, and the
// fields. Being non-static, testctl_page.h can declare it extern.
const rt::control::PageDescription kTestPage{&kPageClsid, L"General", {4800, 3600}, &IID__TestCtl, kFields};

}  // namespace testctl
