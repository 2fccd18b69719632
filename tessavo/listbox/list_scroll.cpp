/*
 * Connects the list box to its private vertical scroll bar and moves the bar's settings between a
 * live bar and a _nxPrivateScroll snapshot. PrivateListBar creates the bar under a parent window
 * and turns its events into BarChange and BarScroll calls on the given BarEvents. Its setters are
 * forwarded only once a bar exists. ApplySettings copies a snapshot onto a bar, and SnapshotOf
 * builds one back from a bar together with its handles, range and size in twips. SettingsText and
 * ReadSettingsText turn the kSettings subset into a Name=value; text and back.
 */
#include "tessavo/listbox/list_scroll.h"

#include <cwchar>
#include <vector>

#include "runtime/control/gdi.h"
#include "tessavo/base/currency.h"

namespace tessavo {
namespace {

using scroll::NxPrivateScroll;
using scroll::NxVScrollPrivate;

CY CyOf(long long whole) {
    CY c;
    c.int64 = whole * 10000;
    return c;
}

// One stored setting: how to read it from a snapshot and store it in one.
// Enabled is not among them: the list sets it from its rows on every redraw.
struct Setting {
    const wchar_t* name;
    HRESULT (*get)(_nxPrivateScroll&, double&);
    HRESULT (*put)(_nxPrivateScroll&, double);
};

// Builds the get and put pair that carries a setting of type T through a double. For a CY value,
// the get divides int64 by 10000 (25000 gives 2.5) and the put multiplies by 10000 and truncates
// toward zero.
template <auto Get, auto Put, typename T>
Setting Number(const wchar_t* name) {
    return {name,
            [](_nxPrivateScroll& s, double& out) {
                T v{};
                const HRESULT hr = (s.*Get)(&v);
                if constexpr (std::is_same_v<T, CY>) out = static_cast<double>(v.int64) / 10000.0;
                else out = static_cast<double>(v);
                return hr;
            },
            [](_nxPrivateScroll& s, double in) {
                T v{};
                if constexpr (std::is_same_v<T, CY>) v.int64 = static_cast<long long>(in * 10000.0);
                else v = static_cast<T>(in);
                return (s.*Put)(&v);
            }};
}

// The thirteen settings carried by the text form. Enabled, UnRefreshControl, Value, Min and Max
// are not among them, so the text neither writes nor reads them.
const Setting kSettings[] = {
    Number<&_nxPrivateScroll::get_ArrowColor, &_nxPrivateScroll::put_ArrowColor, OLE_COLOR>(L"ArrowColor"),
    Number<&_nxPrivateScroll::get_BackColor, &_nxPrivateScroll::put_BackColor, OLE_COLOR>(L"BackColor"),
    Number<&_nxPrivateScroll::get_BorderColor, &_nxPrivateScroll::put_BorderColor, OLE_COLOR>(L"BorderColor"),
    Number<&_nxPrivateScroll::get_DownColor, &_nxPrivateScroll::put_DownColor, OLE_COLOR>(L"DownColor"),
    Number<&_nxPrivateScroll::get_EnableWheel, &_nxPrivateScroll::put_EnableWheel, VARIANT_BOOL>(L"EnableWheel"),
    Number<&_nxPrivateScroll::get_FrontColor, &_nxPrivateScroll::put_FrontColor, OLE_COLOR>(L"FrontColor"),
    Number<&_nxPrivateScroll::get_LargeChange, &_nxPrivateScroll::put_LargeChange, CY>(L"LargeChange"),
    Number<&_nxPrivateScroll::get_LargeChangeColor, &_nxPrivateScroll::put_LargeChangeColor, OLE_COLOR>(
        L"LargeChangeColor"),
    Number<&_nxPrivateScroll::get_MouseHoverColor, &_nxPrivateScroll::put_MouseHoverColor, OLE_COLOR>(
        L"MouseHoverColor"),
    Number<&_nxPrivateScroll::get_MouseInterval, &_nxPrivateScroll::put_MouseInterval, long>(L"MouseInterval"),
    Number<&_nxPrivateScroll::get_ScrollHeight, &_nxPrivateScroll::put_ScrollHeight, unsigned char>(L"ScrollHeight"),
    Number<&_nxPrivateScroll::get_SmallChange, &_nxPrivateScroll::put_SmallChange, CY>(L"SmallChange"),
    Number<&_nxPrivateScroll::get_WheelChange, &_nxPrivateScroll::put_WheelChange, CY>(L"WheelChange"),
};

}  // namespace

// The callback holds events by reference, so the BarEvents object must outlive the bar. Event 1
// with one by-reference currency argument becomes BarChange with the value rounded to a whole
// number. Event 12 becomes BarScroll, and every other event is ignored.
HRESULT PrivateListBar::Create(HWND parent, const RECT& pixels, bool userMode, BarEvents& events) {
    return vs_.Create(
        &rt::control::Create<NxVScrollPrivate>, parent, pixels,
        [&events](DISPID id, DISPPARAMS& args) {
            if (id == 1 && args.cArgs == 1 && args.rgvarg[0].vt == (VT_BYREF | VT_CY))
                events.BarChange(RoundCurrencyToInt(FromCy(*args.rgvarg[0].pcyVal)));
            else if (id == 12)
                events.BarScroll();
        },
        nullptr, userMode);
}

// Each forwarder below does nothing while bar() gives no bar.
void PrivateListBar::SetUnRefresh(bool on) {
    if (auto* b = bar()) b->SetUnRefresh(on);
}
void PrivateListBar::SetMax(long long v) {
    // When FromWhole gives no currency for v, the bar keeps its previous maximum; the same holds
    // for SetMin and SetValue.
    if (auto* b = bar())
        if (auto c = Currency::FromWhole(v)) b->SetMax(*c);
}
void PrivateListBar::SetMin(long long v) {
    if (auto* b = bar())
        if (auto c = Currency::FromWhole(v)) b->SetMin(*c);
}
void PrivateListBar::SetValue(long long v) {
    if (auto* b = bar())
        if (auto c = Currency::FromWhole(v)) b->SetValue(*c);
}
void PrivateListBar::SetBlockVS() {
    VARIANT_BOOL on = VARIANT_TRUE;
    if (auto* b = bar()) b->put_BlockVS(&on);
}
// Gives 0 when there is no bar.
long long PrivateListBar::Value() {
    auto* b = bar();
    return b ? RoundCurrencyToInt(b->value()) : 0;
}
void PrivateListBar::SetEnabled(bool on) {
    VARIANT_BOOL v = on ? VARIANT_TRUE : VARIANT_FALSE;
    if (auto* b = bar()) b->put_Enabled(&v);
}
void PrivateListBar::Refresh() {
    if (auto* b = bar()) b->Refresh();
}
void PrivateListBar::LaunchKeyMouseEvents() {
    if (auto* b = bar()) b->LaunchKeyMouseEvents();
}

// Copies sixteen properties in a fixed order and returns the first failing get or put. Properties
// copied before that failure stay applied. Unlike kSettings, this list includes Enabled,
// UnRefreshControl and Value, but it copies neither Min nor Max.
HRESULT ApplySettings(NxVScrollPrivate& bar, _nxPrivateScroll& from) {
    OLE_COLOR c = 0;
    VARIANT_BOOL b = 0;
    CY cy{};
    long l = 0;
    unsigned char u = 0;
    HRESULT hr;
#define SV_COPY(name, var)                                  \
    if (FAILED(hr = from.get_##name(&var))) return hr;      \
    if (FAILED(hr = bar.put_##name(&var))) return hr;
    SV_COPY(ArrowColor, c)
    SV_COPY(BackColor, c)
    SV_COPY(BorderColor, c)
    SV_COPY(DownColor, c)
    SV_COPY(Enabled, b)
    SV_COPY(EnableWheel, b)
    SV_COPY(FrontColor, c)
    SV_COPY(LargeChange, cy)
    SV_COPY(LargeChangeColor, c)
    SV_COPY(MouseHoverColor, c)
    SV_COPY(MouseInterval, l)
    SV_COPY(ScrollHeight, u)
    SV_COPY(SmallChange, cy)
    SV_COPY(UnRefreshControl, b)
    SV_COPY(Value, cy)
    SV_COPY(WheelChange, cy)
#undef SV_COPY
    return S_OK;
}

// Gives a null Ptr when no snapshot object can be made. The get and put results in the copy below
// are not checked.
rt::com::Ptr<NxPrivateScroll> SnapshotOf(NxVScrollPrivate& bar) {
    rt::com::Ptr<NxPrivateScroll> s = NxPrivateScroll::New();
    if (!s) return s;
    OLE_COLOR c = 0;
    VARIANT_BOOL b = 0;
    CY cy{};
    long l = 0;
    unsigned char u = 0;
#define SV_TAKE(name, var)  \
    bar.get_##name(&var);   \
    s->put_##name(&var);
    SV_TAKE(ArrowColor, c)
    SV_TAKE(BackColor, c)
    SV_TAKE(BorderColor, c)
    SV_TAKE(DownColor, c)
    SV_TAKE(Enabled, b)
    SV_TAKE(EnableWheel, b)
    SV_TAKE(FrontColor, c)
    SV_TAKE(LargeChange, cy)
    SV_TAKE(LargeChangeColor, c)
    SV_TAKE(MouseHoverColor, c)
    SV_TAKE(MouseInterval, l)
    SV_TAKE(ScrollHeight, u)
    SV_TAKE(SmallChange, cy)
    SV_TAKE(UnRefreshControl, b)
    SV_TAKE(Value, cy)
    SV_TAKE(WheelChange, cy)
#undef SV_TAKE
    long dc = 0, hwnd = 0;
    bar.get_hDc(&dc);
    bar.get_hwnd(&hwnd);
    s->SetHandles(dc, hwnd);
    s->SetRange(bar.min(), bar.max());
    RECT r{};
    // If hwnd names no window, r stays zero, so the snapshot's width and height are 0.
    if (HWND h = rt::control::WindowOf(hwnd)) GetWindowRect(h, &r);
    // Converts pixels to twips and rounds; for example, 17 pixels at 15 twips per pixel give 255.
    long width = rt::control::RoundToInt((r.right - r.left) * rt::control::ScreenTwipsPerPixelX());
    s->put_Width(&width);
    s->SetHeight(rt::control::RoundToInt((r.bottom - r.top) * rt::control::ScreenTwipsPerPixelY()));
    return s;
}

// Writes only settings that can be read and differ from a freshly made default snapshot; for
// example, LargeChange 2.5 becomes LargeChange=2.5;. If no default snapshot can be made, every
// readable setting is written.
std::wstring SettingsText(_nxPrivateScroll& s) {
    rt::com::Ptr<NxPrivateScroll> defaults = NxPrivateScroll::New();
    std::wstring text;
    for (const Setting& k : kSettings) {
        double v = 0, d = 0;
        if (FAILED(k.get(s, v))) continue;
        if (defaults && SUCCEEDED(k.get(*defaults.get(), d)) && d == v) continue;
        wchar_t buf[64];
        // The %.15g format keeps up to fifteen significant digits, so whole numbers print without
        // a decimal point.
        swprintf(buf, 64, L"%.15g", v);
        text += std::wstring(k.name) + L"=" + buf + L";";
    }
    return text;
}

void ReadSettingsText(const std::wstring& text, _nxPrivateScroll& into) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(L';', at);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring item = text.substr(at, end - at);
        // Moves past the semicolon before the item is checked, so skipping an item still moves on.
        at = end + 1;
        const size_t eq = item.find(L'=');
        if (eq == std::wstring::npos) continue;
        const std::wstring name = item.substr(0, eq);
        wchar_t* stop = nullptr;
        const double v = std::wcstod(item.c_str() + eq + 1, &stop);
        // An item whose text after the equals sign does not start with a number is skipped.
        if (stop == item.c_str() + eq + 1) continue;
        for (const Setting& k : kSettings)
            if (_wcsicmp(k.name, name.c_str()) == 0) k.put(into, v);
    }
}

}  // namespace tessavo
