// The test control: one class on the control base that uses each service,
// and the server's class table and entry points.
#include "runtime/com/object.h"
#include "runtime/com/server.h"
#include "runtime/control/constituent.h"
#include "runtime/control/control.h"
#include "runtime/control/ole_child.h"
#include "runtime/control/ole_font.h"
#include "runtime/control/timers.h"
#include "tests/runtime/control/testctl/testctl_ids.h"
#include "tests/runtime/control/testctl/testctl_page.h"

#include "TestCtl_h.h"
#include "TestCtl_guards.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

using rt::com::Error;
using rt::com::Ref;

// Controls may live on several apartment threads.
std::mutex g_journalLock;
// Entries are appended in order by Note and read out, joined with commas, by TestCtlJournal,
// always under g_journalLock.
std::vector<std::wstring> g_journal;

// With unlessLast set, an entry equal to the current last entry is dropped, so back-to-back paints
// record a single "Paint". Any other entry in between lets the next one through.
void Note(const std::wstring& entry, bool unlessLast = false) {
    std::lock_guard<std::mutex> hold(g_journalLock);
    if (!unlessLast || g_journal.empty() || g_journal.back() != entry) g_journal.push_back(entry);
}

// Custom failure of Fail().
constexpr HRESULT kFailError = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x1001);
// This is the smallest width and height, in twips, that Resize allows.
constexpr int kMinTwips = 300;

// Each _TestCtl property and method is implemented here on the control base. Events are raised
// through Control::Raise with standard or custom DISPIDs, and the global journal records the
// control's own lifecycle steps.
class TestCtl : public rt::control::ControlOf<_TestCtl, &IID__TestCtl> {
public:
    static const rt::control::ControlClass kClass;

    // Subclasses pass their own ControlClass. The timer raises event 2, and only afterwards notes
    // "Tick:" with the caption, so a caption that a handler changes shows up in the entry.
    explicit TestCtl(const rt::control::ControlClass& cls = kClass)
        : ControlOf(cls),
          timer_([this] {
              Control::Raise(2);
              Note(L"Tick:" + caption_);   // control code after the handlers
          }),
          font_([this] { FontChanged(); }) {}

    // ---- _TestCtl ----
    STDMETHODIMP get_Value(long* v) override { return Out(v, value_); }
    // The value is stored before PropertyChanged is called.
    STDMETHODIMP put_Value(long* v) override {
        if (!v) return E_POINTER;
        value_ = *v;
        PropertyChanged(L"Value");
        return S_OK;
    }
    STDMETHODIMP get_Caption(BSTR* v) override {
        if (!v) return E_POINTER;
        *v = SysAllocStringLen(caption_.data(), static_cast<UINT>(caption_.size()));
        return *v ? S_OK : E_OUTOFMEMORY;
    }
    // A null BSTR means an empty caption. SysStringLen gives the length, so embedded nulls are
    // kept.
    STDMETHODIMP put_Caption(BSTR* v) override {
        if (!v) return E_POINTER;
        return rt::com::Guard([&] {
            SetCaption(*v ? std::wstring(*v, SysStringLen(*v)) : std::wstring());
            PropertyChanged(L"Caption");
            return S_OK;
        });
    }
    STDMETHODIMP get_BackColor(OLE_COLOR* v) override { return Out(v, surface().backColour()); }
    // An invalid colour fails with CTL_E_INVALIDPROPERTYVALUE before any change is reported or
    // anything is repainted.
    STDMETHODIMP put_BackColor(OLE_COLOR* v) override {
        if (!v) return E_POINTER;
        if (!surface().SetBackColour(*v))
            return Error(CTL_E_INVALIDPROPERTYVALUE, L"Invalid property value", IID__TestCtl);
        PropertyChanged(L"BackColor");
        Refresh();
        return S_OK;
    }
    STDMETHODIMP get_Font(Font** v) override { return font_.Get(v); }
    // A failure from font_.Set is reported as an error with the text "Not a font", and no property
    // change is announced.
    STDMETHODIMP putref_Font(Font* v) override {
        const HRESULT hr = font_.Set(v);
        if (FAILED(hr)) return Error(hr, L"Not a font", IID__TestCtl);
        PropertyChanged(L"Font");
        return S_OK;
    }
    STDMETHODIMP get_Interval(long* v) override { return Out(v, static_cast<long>(timer_.interval())); }
    // Each successful interval change also enables the timer. A rejected interval leaves the
    // timer's enabled state as it was.
    STDMETHODIMP put_Interval(long* v) override {
        if (!v) return E_POINTER;
        const HRESULT hr = timer_.SetInterval(*v);
        if (FAILED(hr)) return Error(hr, L"Invalid property value", IID__TestCtl);
        timer_.SetEnabled(true);
        return S_OK;
    }
    STDMETHODIMP get_Mode(TestMode* v) override { return Out(v, mode_); }
    // ModeTwo turns off the ability to take the focus; every other mode turns it on.
    STDMETHODIMP put_Mode(TestMode* v) override {
        if (!v) return E_POINTER;
        mode_ = *v;
        SetCanGetFocus(mode_ != ModeTwo);   // mode two never takes the focus
        return S_OK;
    }
    // text_ holds the characters that were typed, collected in OnKeyPress.
    STDMETHODIMP get_Text(BSTR* v) override {
        if (!v) return E_POINTER;
        *v = SysAllocStringLen(text_.data(), static_cast<UINT>(text_.size()));
        return S_OK;
    }
    // The dialog codes of the keys it handles itself.
    STDMETHODIMP get_KeyInterest(long* v) override { return Out(v, keyInterest()); }
    // The value is cast to UINT, so a negative value wraps around.
    STDMETHODIMP put_KeyInterest(long* v) override {
        if (!v) return E_POINTER;
        SetKeyInterest(static_cast<UINT>(*v));
        return S_OK;
    }
    // Transparent (0): only what it draws shows, the back colour is the mask.
    STDMETHODIMP get_BackStyle(long* v) override { return Out(v, static_cast<long>(surface().backStyle())); }
    // For style 0 the mask colour becomes the back colour, the control paints, and only then is
    // the mask picture taken from that image, so painting must come first. The base Refresh is
    // used here because this class's Refresh would paint again.
    STDMETHODIMP put_BackStyle(long* v) override {
        if (!v) return E_POINTER;
        if (!surface().SetBackStyle(*v)) return Error(CTL_E_INVALIDPROPERTYVALUE, L"Invalid property value", IID__TestCtl);
        if (*v == 0) {
            surface().SetMaskColour(surface().backColour());
            Paint();
            surface().SetMaskPictureFromImage();
        }
        Control::Refresh();
        return S_OK;
    }
    STDMETHODIMP get_hWnd(long* v) override {
        // The window handle is converted to a long, so it can be narrowed on 64-bit.
        return Out(v, static_cast<long>(reinterpret_cast<LONG_PTR>(hWnd())));
    }
    STDMETHODIMP Add(long a, long b, long* sum) override { return Out(sum, a + b); }
    // The text has the form "vt=<type> value=<value> tag=<tag>". An omitted optional tag arrives
    // as VT_ERROR with DISP_E_PARAMNOTFOUND and is shown as "missing"; a VT_I4 value, for example,
    // shows "vt=3".
    STDMETHODIMP Describe(VARIANT value, VARIANT tag, BSTR* text) override {
        if (!text) return E_POINTER;
        return rt::com::Guard([&] {
            const rt::com::Variant v(value), t(tag);
            std::wstring s = L"vt=" + std::to_wstring(value.vt) + L" value=" + v.ToString() + L" tag=";
            s += (tag.vt == VT_ERROR && tag.scode == DISP_E_PARAMNOTFOUND) ? L"missing" : t.ToString();
            *text = SysAllocString(s.c_str());
            return S_OK;
        });
    }
    STDMETHODIMP Fail(BSTR text) override {
        // A null text gives an empty description. The code is always kFailError.
        return Error(kFailError, text ? std::wstring_view(text, SysStringLen(text)) : L"", IID__TestCtl);
    }
    STDMETHODIMP Swap(short* a, short* b) override {
        if (!a || !b) return E_POINTER;
        std::swap(*a, *b);
        return S_OK;
    }
    // A null label has length 0, so the Label field is still allocated as an empty string.
    STDMETHODIMP MakePoint(long x, long y, BSTR label, TestPoint* point) override {
        if (!point) return E_POINTER;
        point->X = x;
        point->Y = y;
        point->Label = SysAllocStringLen(label, SysStringLen(label));
        return S_OK;
    }
    STDMETHODIMP Offset(TestPoint* point, long dx) override {
        if (!point) return E_POINTER;
        point->X += dx;
        return S_OK;
    }
    // Names are compared case-sensitively. Any name not in the list fails with E_INVALIDARG.
    STDMETHODIMP Ambient(BSTR name, VARIANT* value) override {
        if (!value || !name) return E_POINTER;
        return rt::com::Guard([&] {
            const std::wstring n = name;
            const rt::control::Ambient a = ambient();
            rt::com::Variant r;
            if (n == L"UserMode") r = rt::com::Variant(a.UserMode());
            else if (n == L"DisplayName") r = rt::com::Variant(a.DisplayName());
            else if (n == L"DisplayAsDefault") r = rt::com::Variant(a.DisplayAsDefault());
            else if (n == L"BackColor") r = rt::com::Variant(static_cast<long>(a.BackColor()));
            else if (n == L"ForeColor") r = rt::com::Variant(static_cast<long>(a.ForeColor()));
            else if (n == L"FontName") r = rt::com::Variant(a.Font().name);
            else return Error(E_INVALIDARG, L"Unknown ambient property", IID__TestCtl);
            *value = r.Detach();
            return S_OK;
        });
    }
    STDMETHODIMP Extender(BSTR name, VARIANT* value) override {
        if (!value || !name) return E_POINTER;
        return rt::com::Guard([&] {
            *value = extender().Get(name).Detach();
            return S_OK;
        });
    }
    // Event 1 receives the value by reference. Whatever the handlers leave in it is returned in
    // *after.
    STDMETHODIMP Raise(long value, long* after) override {
        if (!after) return E_POINTER;
        Control::Raise(1, {Ref(value)});
        *after = value;
        return S_OK;
    }
    // A TestCtl inside this one; its Change comes out as our Change with
    // 1000 added, and what our handlers write goes back to it.
    STDMETHODIMP AddInner(long* hwnd) override {
        if (!hwnd) return E_POINTER;
        return rt::com::Guard([&] {
            const HRESULT hr = inner_.Create(
                &rt::control::Create<TestCtl>, hWnd(), RECT{0, 0, 20, 20},
                [this](DISPID id, DISPPARAMS& p) {
                    if (id != 1 || p.cArgs != 1 || p.rgvarg[0].vt != (VT_BYREF | VT_I4)) return;
                    long v = *p.rgvarg[0].plVal + 1000;
                    Control::Raise(1, {Ref(v)});
                    *p.rgvarg[0].plVal = v - 1000;
                },
                nullptr, ambient().UserMode());
            *hwnd = static_cast<long>(reinterpret_cast<LONG_PTR>(inner_.hwnd()));
            return hr;
        });
    }
    // The inner control's method is called by that DISPID with one VT_I4 argument. The result is
    // converted to long for *after, and Invoke's HRESULT is returned.
    STDMETHODIMP InnerRaise(long value, long* after) override {
        if (!after) return E_POINTER;
        if (!inner_.object()) return Error(E_UNEXPECTED, L"No inner control", IID__TestCtl);
        VARIANT arg;
        arg.vt = VT_I4;
        arg.lVal = value;
        DISPPARAMS dp{&arg, nullptr, 1, 0};
        rt::com::Variant r;
        const HRESULT hr = inner_.object()->Invoke(0x60030008, IID_NULL, 0, DISPATCH_METHOD, &dp,
                                                   r.get(), nullptr, nullptr);
        *after = r.ToLong();
        return hr;
    }
    STDMETHODIMP Refresh() override {
        // Painting first brings the surface up to date before the base Refresh.
        Paint();
        Control::Refresh();
        return S_OK;
    }
    STDMETHODIMP PutExtender(BSTR name, VARIANT value) override {
        if (!name) return E_POINTER;
        return rt::com::Guard([&] {
            // A failed extender put is turned into an error with a description. Success returns
            // S_OK.
            const HRESULT hr = extender().Put(name, rt::com::Variant(value));
            return FAILED(hr) ? Error(hr, L"Extender property not set", IID__TestCtl) : S_OK;
        });
    }

    // An edit constituent whose keys the control sees first (its subclass):
    // KeyDown with the key code, then the journal entry "EditKey:<caption>".
    STDMETHODIMP AddEdit(long* hwnd) override {
        if (!hwnd) return E_POINTER;
        return rt::com::Guard([&] {
            // The edit control is created as a child of this window. The subclass hook watches
            // WM_KEYDOWN in the Before phase, so KeyDown (-602, using the low 16 bits of wParam as
            // the key code) and the journal entry come before the edit control sees the key.
            if (!edit_.Create(hWnd(), rt::control::ConstituentKind::Edit, 0, {0, 0, 40, 20}, 1))
                return Error(E_FAIL, L"No edit", IID__TestCtl);
            edit_.subclass().Attach(edit_.hwnd(), [this](rt::control::SubclassCall& c) {
                auto key = static_cast<std::int16_t>(c.wParam);
                KeyEvent(-602, key, 0);
                Note(L"EditKey:" + caption_);
            });
            edit_.subclass().Watch(WM_KEYDOWN, rt::control::Phase::Before);
            constituents().Add(&edit_);
            *hwnd = static_cast<long>(reinterpret_cast<LONG_PTR>(edit_.hwnd()));
            return S_OK;
        });
    }

    // What the host placed inside (a container class): their names.
    STDMETHODIMP ContainedNames(BSTR* names) override {
        if (!names) return E_POINTER;
        return rt::com::Guard([&] {
            std::wstring all;
            // Each contained control's Name is read by late binding. When lookup or Invoke fails,
            // the entry is left empty but its comma is kept, so "A,,C" still shows three controls.
            for (const auto& c : ContainedControls()) {
                DISPID id = DISPID_UNKNOWN;
                LPOLESTR n = const_cast<LPOLESTR>(L"Name");
                rt::com::Variant v;
                DISPPARAMS none{};
                if (SUCCEEDED(c->GetIDsOfNames(IID_NULL, &n, 1, 0, &id)))
                    c->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, v.Put(), nullptr, nullptr);
                all += (all.empty() ? L"" : L",") + v.ToString();
            }
            *names = SysAllocString(all.c_str());
            return S_OK;
        });
    }
    STDMETHODIMP EnableContained(VARIANT_BOOL on) override {
        // Any nonzero VARIANT_BOOL counts as enabled.
        SetContainedEnabled(on != VARIANT_FALSE);
        return S_OK;
    }
    // Its own outline: rounded corners of `corner` pixels (0: none).
    STDMETHODIMP SetShape(long corner) override {
        const int w = surface().widthPixels(), h = surface().heightPixels();
        // The region is one pixel larger than the control in each direction because
        // CreateRoundRectRgn leaves out the right and bottom edges. A corner of zero or less
        // passes null to remove the shape.
        surface().SetShape(corner > 0 ? CreateRoundRectRgn(0, 0, w + 1, h + 1, corner, corner) : nullptr);
        return S_OK;
    }
    STDMETHODIMP PopUp(long x, long y, long w, long h) override {
        // The position and size are turned into a RECT. If the popup fails, the method returns
        // E_UNEXPECTED.
        return Control::PopUp(RECT{x, y, x + w, y + h}) ? S_OK : E_UNEXPECTED;
    }
    STDMETHODIMP PopDown() override {
        Control::PopDown();
        return S_OK;
    }
    STDMETHODIMP get_KeyPreview(VARIANT_BOOL* v) override { return Out(v, keyPreview() ? VARIANT_TRUE : VARIANT_FALSE); }
    STDMETHODIMP put_KeyPreview(VARIANT_BOOL* v) override {
        if (!v) return E_POINTER;
        SetKeyPreview(*v != VARIANT_FALSE);
        return S_OK;
    }
    STDMETHODIMP get_UIActive(VARIANT_BOOL* v) override { return Out(v, uiActive() ? VARIANT_TRUE : VARIANT_FALSE); }

protected:
    void Initialize() override {
        Note(L"Initialize");
        // The scale mode is set before any property event runs.
        surface().SetScaleMode(3);
    }
    void InitProperties() override {
        Note(L"InitProperties");
        // A new instance takes the ambient display name as its caption; in the test container that
        // is "TestCtl1".
        SetCaption(ambient().DisplayName());
    }
    void ReadProperties(rt::control::PropertyReader& in) override {
        Note(L"ReadProperties");
        // The defaults here are the same as those passed to WriteProperties, so a value that was
        // written out as its default reads back unchanged.
        value_ = in.ReadLong(L"Value", 0);
        SetCaption(in.ReadString(L"Caption", L"TestCtl"));
        surface().SetBackColour(in.ReadColour(L"BackColor", 0x8000000F));
        font_.SetDesc(in.ReadFont(L"Font", ambient().Font()));
        mode_ = static_cast<TestMode>(in.ReadLong(L"Mode", ModeOne));
    }
    void WriteProperties(rt::control::PropertyWriter& out) override {
        Note(L"WriteProperties");
        // Each property is written with the same default that ReadProperties uses.
        out.WriteLong(L"Value", value_, 0);
        out.WriteString(L"Caption", caption_, L"TestCtl");
        out.WriteColour(L"BackColor", surface().backColour(), 0x8000000F);
        out.WriteFont(L"Font", font_.desc(), ambient().Font());
        out.WriteLong(L"Mode", mode_, ModeOne);
    }
    void Resize() override {
        Note(L"Resize");
        // Never smaller than kMinTwips either way (re-enters Resize).
        if (WidthTwips() < kMinTwips || HeightTwips() < kMinTwips)
            SetSize(std::max(WidthTwips(), kMinTwips), std::max(HeightTwips(), kMinTwips));
    }
    void Show() override { Note(L"Show"); }
    void Hide() override { Note(L"Hide"); }
    void Paint() override {
        // Repeated paints with nothing in between make a single journal entry.
        Note(L"Paint", true);
        rt::control::Surface& s = surface();
        s.Cls();
        s.FilledBox(2, 2, 9, 9, 0x0000FF);
        s.Line(0, 14, 10, 14, 0xFF0000);
        s.Box(12, 2, 20, 10, 0x00FF00);
    }
    // The shared font object changed (set, or changed by its holder).
    void FontChanged() {
        // The surface always takes the new font. The journal entry and repaint are skipped while
        // properties are loading, so a font restored by ReadProperties records nothing.
        surface().SetFont(font_.desc());
        if (loading()) return;
        Note(L"FontChanged");
        Refresh();
    }
    void AmbientChanged(const std::wstring& name) override { Note(L"AmbientChanged:" + name); }
    // Its access key, or Enter / Escape as the default / cancel control: a click.
    void AccessKeyPress(short key) override {
        // This raises the standard Click DISPID, the same one as OnClick, before the journal
        // entry.
        Control::Raise(-600);
        Note(L"AccessKeyPress:" + std::to_wstring(key));   // control code after the handlers
    }
    void Terminate() override {
        // The inner control is destroyed before the journal records Terminate.
        inner_.Destroy();
        Note(L"Terminate");
    }

    // Input: the events of the event interface; KeyPress codes a handler
    // zeroes are not typed.
    void OnKeyPress(std::int16_t& key) override {
        // The key goes to the handlers as a short by reference and is written back. A handler that
        // sets it to zero keeps it out of text_ and, through the written-back key, stops it being
        // typed.
        short k = key;
        Control::Raise(-603, {Ref(k)});
        key = k;
        if (k != 0) text_ += static_cast<wchar_t>(k);
    }
    void OnKeyDown(std::int16_t& key, int shift) override { KeyEvent(-602, key, shift); }
    void OnKeyUp(std::int16_t& key, int shift) override { KeyEvent(-604, key, shift); }
    void OnMouseDown(const rt::control::MouseArgs& a) override { MouseEvent(-605, a); }
    void OnMouseMove(const rt::control::MouseArgs& a) override { MouseEvent(-606, a); }
    void OnMouseUp(const rt::control::MouseArgs& a) override { MouseEvent(-607, a); }
    void OnClick() override { Control::Raise(-600); }
    void OnDblClick() override { Control::Raise(-601); }

private:
    // The caption's access key is the character after its first single "&"
    // ("&&" stands for an ampersand).
    void SetCaption(std::wstring caption) {
        caption_ = std::move(caption);
        std::wstring key;
        // The first "&" followed by something other than "&" gives the key, and each "&&" pair is
        // stepped over together. In "&&Save &As" the key is "A"; a lone trailing "&" gives no key
        // at all.
        for (size_t i = 0; i + 1 < caption_.size() && key.empty(); ++i) {
            if (caption_[i] != L'&') continue;
            if (caption_[i + 1] != L'&') key = caption_.substr(i + 1, 1);
            ++i;
        }
        SetAccessKeys(key);
    }
    template <typename T, typename V>
    static HRESULT Out(T* out, V value) {
        // A null out pointer gives E_POINTER; otherwise the value is cast to T.
        if (!out) return E_POINTER;
        *out = static_cast<T>(value);
        return S_OK;
    }
    void KeyEvent(DISPID id, std::int16_t& key, int shift) {
        // Handlers may change the key, and that change is written back. Any change to shift is
        // discarded.
        short k = key, s = static_cast<short>(shift);
        Control::Raise(id, {Ref(k), Ref(s)});
        key = k;
    }
    void MouseEvent(DISPID id, const rt::control::MouseArgs& a) {
        // Button and shift are passed as shorts and the coordinates as floats, all by reference.
        // Changes that handlers make are not returned.
        short b = static_cast<short>(a.button), s = static_cast<short>(a.shift);
        float x = static_cast<float>(a.x), y = static_cast<float>(a.y);
        Control::Raise(id, {Ref(b), Ref(s), Ref(x), Ref(y)});
    }

    // value_, caption_, mode_ and the font are persisted; text_ is not.
    long value_ = 0;
    std::wstring caption_;
    TestMode mode_ = ModeOne;
    std::wstring text_;
    // The timer runs the constructor's lambda, and font_ calls FontChanged.
    rt::control::Timer timer_;
    rt::control::SharedFont font_;
    rt::control::ChildControl inner_;
    rt::control::Constituent edit_;
};

// The same control marked invisible at run time.
class HiddenCtl : public TestCtl {
public:
    // The same control with OLEMISC_INVISIBLEATRUNTIME, its own CLSID and no property pages.
    static const rt::control::ControlClass kHidden;
    HiddenCtl() : TestCtl(kHidden) {}
};

// The same control acting like a button (it takes Enter itself).
class ButtonCtl : public TestCtl {
public:
    // This adds OLEMISC_ACTSLIKEBUTTON.
    static const rt::control::ControlClass kButton;
    ButtonCtl() : TestCtl(kButton) {}
};

// The same control as a simple frame: the host places controls inside it.
class BoxCtl : public TestCtl {
public:
    // This adds OLEMISC_SIMPLEFRAME, which makes ContainedNames and EnableContained meaningful.
    static const rt::control::ControlClass kBox;
    BoxCtl() : TestCtl(kBox) {}
};

// A plain (non-control) class.
class TestItem final : public rt::com::Object<_TestItem, &IID__TestItem, &CLSID_TestItem> {
public:
    // A null out pointer gives E_POINTER, and a failed allocation gives E_OUTOFMEMORY.
    STDMETHODIMP get_Name(BSTR* v) override {
        if (!v) return E_POINTER;
        *v = SysAllocStringLen(name_.data(), static_cast<UINT>(name_.size()));
        return *v ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP put_Name(BSTR* v) override {
        if (!v) return E_POINTER;
        return rt::com::Guard([&] {
            name_ = *v ? std::wstring(*v, SysStringLen(*v)) : std::wstring();
            return S_OK;
        });
    }

private:
    std::wstring name_;
};

// These property pages are listed only in TestCtl's class; the other control classes declare none.
const CLSID kPages[] = {CLSID_CFontPropPage, CLSID_CColorPropPage, testctl::kPageClsid};
const rt::control::ControlClass TestCtl::kClass{
    &CLSID_TestCtl, &IID__TestCtl, &DIID___TestCtl,
    OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
        OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE,
    {4800, 3600}, kPages};

const rt::control::ControlClass HiddenCtl::kHidden{
    &CLSID_HiddenCtl, &IID__TestCtl, &DIID___TestCtl,
    OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
        OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE | OLEMISC_INVISIBLEATRUNTIME,
    {3060, 2520}};

const rt::control::ControlClass ButtonCtl::kButton{
    &CLSID_ButtonCtl, &IID__TestCtl, &DIID___TestCtl,
    OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
        OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE | OLEMISC_ACTSLIKEBUTTON,
    {4800, 3600}};

const rt::control::ControlClass BoxCtl::kBox{
    &CLSID_BoxCtl, &IID__TestCtl, &DIID___TestCtl,
    OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
        OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE | OLEMISC_SIMPLEFRAME,
    {4800, 3600}};

// Each entry maps a CLSID to a name, a creator and registration flags. The four control entries
// also carry extra numbers; TestItem and the page entry do not.
const rt::com::ClassEntry kClasses[] = {
    {&CLSID_BoxCtl, L"BoxCtl", &rt::control::Create<BoxCtl>, rt::com::kPublicControl, 0x30191, 0},
    {&CLSID_TestCtl, L"TestCtl", &rt::control::Create<TestCtl>, rt::com::kPublicControl, 0x20191, 0},
    {&CLSID_TestItem, L"TestItem", &rt::com::Create<TestItem>, rt::com::kPublic},
    {&CLSID_HiddenCtl, L"HiddenCtl", &rt::control::Create<HiddenCtl>, rt::com::kPublicControl, 0x20591, 0},
    {&CLSID_ButtonCtl, L"ButtonCtl", &rt::control::Create<ButtonCtl>, rt::com::kPublicControl, 0x21191, 0},
    {&testctl::kPageClsid, L"TestPage", &rt::control::CreatePage<testctl::kTestPage>, rt::com::kCreatable},
};
// The type library is version 1.0, and the server lists every class in kClasses.
const rt::com::ServerInfo kServer{&LIBID_RtTestCtl, 1, 0, L"RtTestCtl", L"RtTestCtl", kClasses};

}  // namespace

// Every entry point hands kServer or the request to the runtime's server code.
STDAPI DllCanUnloadNow() { return rt::com::CanUnloadNow(); }
STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    return rt::com::GetClassObject(kServer, clsid, riid, ppv);
}
STDAPI DllRegisterServer() { return rt::com::RegisterServer(kServer); }
STDAPI DllUnregisterServer() { return rt::com::UnregisterServer(kServer); }

// The entries are joined with commas under the lock, so entries from other apartment threads
// cannot interleave with the read. An empty journal gives an empty string. With clear set, the
// next call starts from nothing, and the caller frees the returned BSTR.
extern "C" BSTR WINAPI TestCtlJournal(BOOL clear) {
    std::lock_guard<std::mutex> hold(g_journalLock);
    std::wstring all;
    for (const std::wstring& e : g_journal) all += (all.empty() ? L"" : L",") + e;
    if (clear) g_journal.clear();
    return SysAllocString(all.c_str());
}
