/*
 * Runs an option button built on StripControl: SetSelected stores the state and shows the matching
 * strip frame, mouse events are raised only when the pointer is over the surface part of the strip
 * box, and a click clears every Qd_OptionButton in the same container before selecting this one
 * and raising Click. Finding those siblings uses late-bound IDispatch calls through the parent's
 * Controls collection. Properties are written and read back in one matching key order.
 */
#include "kaldrien/input/qd_optionbutton.h"

#include <vector>

namespace kaldrien {
namespace {

// Event DISPIDs 1 to 5, so kMouseLeave is 5, the value LeaveEvent returns in the class.
enum : DISPID { kClick = 1, kMouseMove, kMouseUp, kMouseDown, kMouseLeave };
constexpr rt::control::OleColour kTitleText = 0x80000009;

using rt::com::Ptr;
using rt::com::Variant;

// Late-bound get of a member by name, with optional arguments.
Variant GetNamed(IDispatch* d, const wchar_t* name, std::vector<Variant> args = {}) {
    Variant r;
    // A null object or a name that GetIDsOfNames cannot find returns an empty Variant, so a chain
    // of GetNamed calls that breaks ends in empty values instead of failing.
    if (!d) return r;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    if (FAILED(d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id))) return r;
    std::vector<VARIANT> raw;
    // DISPPARAMS takes its arguments last first, hence the reverse walk. raw holds bitwise copies,
    // so args must outlive the Invoke call, which it does as a parameter.
    for (auto it = args.rbegin(); it != args.rend(); ++it) raw.push_back(*it->get());
    DISPPARAMS dp{raw.data(), nullptr, static_cast<UINT>(raw.size()), 0};
    // Asking for both property get and method lets one name serve either, as with Item(i). The
    // HRESULT is ignored; callers see only what r holds.
    d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &dp, r.Put(), nullptr,
              nullptr);
    return r;
}

IDispatch* AsDispatch(const Variant& v) {
    return v.vt() == VT_DISPATCH ? v.get()->pdispVal : nullptr;
}

// What identifies a container: its window, else its name.
std::wstring ContainerKey(IDispatch* control) {
    const Variant container = GetNamed(control, L"Container");
    IDispatch* c = AsDispatch(container);
    if (!c) return {};
    const Variant hwnd = GetNamed(c, L"hWnd");
    // A non-zero window handle gives a key such as "#4660" for 4660; otherwise the Name is used.
    // With no container at all the key is empty, so two such controls compare equal.
    if (hwnd.vt() != VT_EMPTY && hwnd.ToLong() != 0) return L"#" + std::to_wstring(hwnd.ToLong());
    return GetNamed(c, L"Name").ToString();
}

}  // namespace

const rt::control::ControlClass QdOptionButton::kClass{
    &CLSID_Qd_OptionButton, &IID__Qd_OptionButton, &DIID___Qd_OptionButton, kControlMisc, {2400, 375}, {}, {}, L"Qd_OptionButton"};

QdOptionButton::QdOptionButton() : StripControl(kClass, kOptionStrip, 0, false) {}

void QdOptionButton::Initialize() {
    surface().SetScaleMode(1);
    surface().SetBackColour(0x00FFFFFF);
    surface().SetForeColour(0);
    box_.caption = L"opbb";
    box_.frame = 2;
}

void QdOptionButton::InitProperties() {
    // Each default is set and then reported through PropertyChanged, and a single Redraw at the
    // end shows the result.
    box_.caption = DefaultCaption(L"QdOption", ambient().DisplayName(), L"Qd_OptionButton");
    PropertyChanged(L"Caption");
    SetSelected(false);
    PropertyChanged(L"Value");
    box_.frame = 2;
    SetEnabled(true);
    PropertyChanged(L"Enabled");
    long left = 0;
    // Alignment 0 goes through the same path as a property set, which also reports the change.
    LetAlignment(&left, L"QdOptionAlignment");
    font_.SetDesc(ambient().Font());
    surface().SetBackColour(kTitleText);
    box_.boxBack = box_.stripBack = kTitleText;
    Redraw();
}

void QdOptionButton::ReadProperties(rt::control::PropertyReader& in) {
    // Keys are read in the same order WriteProperties writes them, so the two lists must change
    // together.
    SetSelected(in.ReadBool(L"Value", false));
    SetEnabled(in.ReadBool(L"Enabled", true));
    box_.caption = in.ReadString(L"Caption", L"opbb");
    surface().SetBackColour(in.ReadColour(L"BackColor", kTitleText));
    SetPartColour(box_.stripBack, in.ReadColour(L"BackColor", kTitleText));
    // Without a stored picture, the built-in strip bytes are loaded.
    box_.LoadPicture(in.ReadPicture(L"OptionPicture", box_.builtinBytes()));
    SetPartColour(box_.boxBack, in.ReadColour(L"BackColor", kTitleText));
    font_.SetDesc(in.ReadFont(L"Font", ambient().Font()));
    surface().SetForeColour(in.ReadColour(L"ForeColor", 0));
    // Read straight into box_ rather than through LetAlignment, so loading reports no change.
    box_.alignment = in.ReadLong(L"QdOptionAlignment", 0);
}

void QdOptionButton::WriteProperties(rt::control::PropertyWriter& out) {
    out.WriteBool(L"Value", selected_, false);
    out.WriteBool(L"Enabled", enabled_, true);
    out.WriteString(L"Caption", box_.caption, L"opbb");
    out.WriteColour(L"BackColor", surface().backColour(), kTitleText);
    out.WriteColour(L"BackColor", box_.stripBack, kTitleText);
    out.WritePicture(L"OptionPicture", box_.PictureBytes(), box_.builtinBytes());
    out.WriteColour(L"BackColor", box_.boxBack, kTitleText);
    out.WriteFont(L"Font", font_.desc(), ambient().Font());
    out.WriteColour(L"ForeColor", surface().foreColour(), 0);
    out.WriteLong(L"QdOptionAlignment", box_.alignment, 0);
}

void QdOptionButton::SetSelected(bool on) {
    selected_ = on;
    // The field and the shown frame change together; every selection change in this file goes
    // through here.
    ShowFrame(StateFrame());
}

// Unlike a click, setting Value leaves the other buttons of the group as they are.
STDMETHODIMP QdOptionButton::put_value(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    SetSelected(*v != VARIANT_FALSE);
    PropertyChanged(L"Value");
    return S_OK;
}

StripBox::Part QdOptionButton::PartAt(const rt::control::MouseArgs& a, double& x, double& y) {
    const auto& sc = surface().scale();
    // Mouse coordinates are converted to pixels before hit testing; x and y come back from HitTest
    // for the raised event.
    return box_.HitTest(surface(), sc.ToPixelX(a.x), sc.ToPixelY(a.y), x, y);
}

void QdOptionButton::OnMouseDown(const rt::control::MouseArgs& a) {
    double x, y;
    if (PartAt(a, x, y) == StripBox::Part::Surface) RaiseMouse(*this, kMouseDown, a.button, a.shift, x, y);
}

void QdOptionButton::OnMouseUp(const rt::control::MouseArgs& a) {
    double x, y;
    if (PartAt(a, x, y) == StripBox::Part::Surface) RaiseMouse(*this, kMouseUp, a.button, a.shift, x, y);
}

void QdOptionButton::OnMouseMove(const rt::control::MouseArgs& a) {
    double x, y;
    // Over the surface a MouseMove is raised and hover starts; over the caption only hover starts;
    // the box itself does neither.
    switch (PartAt(a, x, y)) {
    case StripBox::Part::Surface:
        RaiseMouse(*this, kMouseMove, a.button, a.shift, x, y);
        StartHover();
        break;
    case StripBox::Part::Caption:
        StartHover();
        break;
    default:   // the box: neither
        break;
    }
}

// Every option button of the host window in this control's container is
// cleared through its dispatch interface, this one included.
void QdOptionButton::ClearGroup() {
    rt::control::Extender self = extender();
    if (!self.exists()) return;
    // This control's key comes from its own extender; each candidate's key comes from its own
    // extender, ext, so the two are alike.
    const std::wstring mine = ContainerKey(self.object());
    const Variant parent = self.Get(L"Parent");
    const Variant controls = GetNamed(AsDispatch(parent), L"Controls");
    IDispatch* all = AsDispatch(controls);
    const long count = GetNamed(all, L"Count").ToLong();
    for (long i = 0; i < count; ++i) {
        // Each item goes through Item(i), then its Object, then QueryInterface for the option
        // interface; anything that is not a Qd_OptionButton is skipped before its container is
        // compared.
        const Variant item = GetNamed(all, L"Item", {Variant(i)});
        IDispatch* ext = AsDispatch(item);
        const Variant object = GetNamed(ext, L"Object");
        IDispatch* obj = AsDispatch(object);
        if (!obj) continue;
        Ptr<IDispatch> option;
        if (FAILED(obj->QueryInterface(IID__Qd_OptionButton, option.PutVoid()))) continue;
        if (ContainerKey(ext) != mine) continue;
        // The clear goes through the extender's value property, the same route a host would use.
        rt::control::Extender(option.get()).Put(L"value", Variant(false));
    }
}

void QdOptionButton::OnClick() {
    // ClearGroup also clears this button, so SetSelected must come after it for the clicked button
    // to end up selected.
    ClearGroup();
    SetSelected(true);
    PropertyChanged(L"Value");
    Raise(kClick);
}

}  // namespace kaldrien
