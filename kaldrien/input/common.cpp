/*
 * Shared helpers for the input controls: one-time common-control registration, checked colour and
 * font-size setters, by-reference point events, hover polling on a timer, a font wrapper that
 * keeps the description it was given, and built-in pictures read from the module's RCDATA
 * resources. HoverPoll's timer callback tests the cursor against the rectangle Start last
 * captured. Resume reuses that rectangle. ControlFont routes every change through Changed and uses
 * setting_ to tell its own writes from changes the host makes.
 */
#include "kaldrien/input/common.h"

#include <commctrl.h>

#include "runtime/com/events.h"
#include "runtime/control/module_class.h"

namespace kaldrien {

void InitCommonControlsOnce() {
    // The lambda runs only on the first call, as a function-local static. Its result is discarded,
    // so a failed registration is not retried.
    static const bool done = [] {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)done;
}

bool SetPartColour(rt::control::OleColour& part, rt::control::OleColour c) {
    if (!rt::control::IsValidOleColour(c)) return false;
    part = c;
    return true;
}

HRESULT InvalidValue(REFIID iid) {
    return rt::com::Error(CTL_E_INVALIDPROPERTYVALUE, L"Invalid property value", iid);
}

// NaN fails both comparisons and is refused. 2160 is taken, 2160.5 is not.
bool TakesFontSize(double points) { return points > 0 && points <= 2160; }

bool SetFontSize(ControlFont& font, float points) {
    if (!TakesFontSize(points)) return false;
    // Copies the whole description so that only the size changes. SetDesc then bounds the size.
    rt::control::FontDesc f = font.desc();
    f.size = points;
    font.SetDesc(f);
    return true;
}

void RaisePoint(rt::control::Control& c, DISPID id, POINT p) {
    // The values are copied into locals because the event takes its arguments by reference. Any
    // change a handler makes to them is dropped.
    long x = p.x, y = p.y;
    c.Raise(id, {rt::com::Ref(x), rt::com::Ref(y)});
}

HoverPoll::HoverPoll(int intervalMs, Tick tick) : tick_(std::move(tick)) {
    timer_.SetInterval(intervalMs);
    // The callback captures this, so every tick reads this object's rect_ and tick_.
    timer_.SetCallback([this] {
        POINT p{};
        GetCursorPos(&p);
        const bool inside = StrictlyInside(rect_, p.x, p.y);
        if (tick_) tick_(inside, p);
    });
}

void HoverPoll::Start(HWND hwnd) {
    RECT r{};
    // With a null window or a failed GetWindowRect, the rectangle taken earlier is kept.
    if (hwnd && GetWindowRect(hwnd, &r)) rect_ = {r.left, r.top, r.right, r.bottom};
    timer_.SetEnabled(true);
}

ControlFont::ControlFont(std::function<void(const rt::control::FontDesc&)> onChanged)
    : onChanged_(std::move(onChanged)), font_([this] { Changed(); }) {}

void ControlFont::Changed() {
    // A change the host made on the object: take the object's description.
    if (!setting_) {
        rt::com::Ptr<IFontDisp> f;
        if (SUCCEEDED(font_.Get(f.Put())))
            desc_ = rt::control::FontDescOf(f.get()).value_or(desc_);
    }
    // onChanged_ runs for this object's own changes and the host's alike, always with desc_ as it
    // is kept.
    if (onChanged_) onChanged_(desc_);
}

HRESULT ControlFont::Set(IUnknown* font) {
    // desc_ is taken from the given font before the object is set. setting_ makes any Changed
    // callback during font_.Set keep desc_ instead of re-reading the object.
    const auto d = rt::control::FontDescOf(font);
    if (!d) return E_INVALIDARG;
    desc_ = *d;
    setting_ = true;
    const HRESULT hr = font_.Set(font);
    setting_ = false;
    return hr;
}

void ControlFont::SetDesc(const rt::control::FontDesc& desc) {
    desc_ = desc;
    // The stored description keeps the bounded size, not the requested one.
    desc_.size = rt::control::BoundedFontPoints(desc.size);
    setting_ = true;
    font_.SetDesc(desc_);
    setting_ = false;
}

rt::control::PictureBytes ResourceBytes(int id) {
    const HINSTANCE module = rt::control::ThisModule();
    HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
    // A missing resource, or a failed load or lock, gives empty bytes.
    if (!res) return {};
    HGLOBAL data = LoadResource(module, res);
    const DWORD size = SizeofResource(module, res);
    const auto* p = static_cast<const std::uint8_t*>(data ? LockResource(data) : nullptr);
    if (!p) return {};
    return rt::control::PictureBytes(p, p + size);
}

IPicture* ResourcePicture(int id) { return rt::control::PictureFromBytes(ResourceBytes(id)); }

HBITMAP BitmapOf(IPicture* picture) {
    if (!picture) return nullptr;
    SHORT type = PICTYPE_NONE;
    OLE_HANDLE handle = 0;
    // Only a bitmap picture yields a handle. Other picture types and empty pictures give null.
    if (FAILED(picture->get_Type(&type)) || type != PICTYPE_BITMAP ||
        FAILED(picture->get_Handle(&handle)))
        return nullptr;
    return static_cast<HBITMAP>(LongToHandle(static_cast<LONG>(handle)));
}

}  // namespace kaldrien
