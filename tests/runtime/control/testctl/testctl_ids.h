// Identities of the test control server, for the tests that host it.
#pragma once

#include <windows.h>

namespace testctl {

inline constexpr wchar_t kFile[] = L"RtTestCtl.dll";
inline constexpr wchar_t kProgId[] = L"RtTestCtl.TestCtl";
// LIBID, class, dual interface, source dispinterface, record TestPoint.
inline constexpr GUID kLibId = {0x7E0F191C, 0xFE6E, 0x4F77, {0x85, 0x7F, 0xEF, 0x83, 0x95, 0x15, 0x40, 0x78}};
inline constexpr GUID kClsid = {0x296B2796, 0xB6EE, 0x40F2, {0x85, 0x25, 0x7B, 0x78, 0xCD, 0x1D, 0x68, 0xF3}};
inline constexpr GUID kHiddenClsid = {0x565F073F, 0x48C7, 0x4216, {0x8F, 0x49, 0xA9, 0xBD, 0xAB, 0xC2, 0x32, 0x7B}};
inline constexpr GUID kItemClsid = {0x232251B6, 0x2554, 0x449D, {0xBD, 0x6F, 0x94, 0x0D, 0x98, 0x45, 0x57, 0x7C}};
inline constexpr GUID kIid = {0x97423562, 0xF277, 0x45CE, {0xA9, 0xAC, 0x35, 0xBC, 0xCE, 0x55, 0x12, 0xEC}};
inline constexpr GUID kEvents = {0x93723873, 0x318B, 0x4906, {0xA4, 0xEB, 0xBA, 0x04, 0xF9, 0x8C, 0xC5, 0x98}};
inline constexpr GUID kPointRecord = {0x3BC5ED43, 0x99E2, 0x4039, {0xAB, 0x9D, 0x0B, 0x6D, 0x5E, 0xB3, 0xF8, 0xB9}};

// Members of _TestCtl and __TestCtl.
enum : DISPID {
    kValue = 0x68030007, kCaption = 0x68030006, kInterval = 0x68030005, kMode = 0x68030004,
    kText = 0x68030003, kKeyInterest = 0x68030002, kBackStyle = 0x68030001, kAdd = 0x60030000, kDescribe = 0x60030001, kFail = 0x60030002,
    kSwap = 0x60030003, kMakePoint = 0x60030004, kOffset = 0x60030005, kAmbient = 0x60030006,
    kExtender = 0x60030007, kRaise = 0x60030008, kAddInner = 0x60030009, kInnerRaise = 0x6003000A,
    kPutExtender = 0x6003000B, kAddEdit = 0x6003000C,
    kEvChange = 1, kEvTimer = 2,
};

// The error Fail raises.
inline constexpr HRESULT kFailError = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x1001);

// The record TestPoint.
struct Point {
    long X;
    long Y;
    BSTR Label;
};

// Lifecycle journal of the server: entries joined with ","; `clear` empties it.
using JournalFn = BSTR(WINAPI*)(BOOL clear);

}  // namespace testctl
