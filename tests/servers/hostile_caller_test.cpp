// Hostile callers and damaged stored data against every class of both
// control libraries. The classes come from each library's type library (every
// coclass the server's class factory makes), so a new class is covered
// without editing a table. Each class runs in a child process of this test
// (the same executable, started with --hostile-child=...), a few at a time:
// a crash or a hang fails with the class's name, the attack and the member
// (or damaged copy) the child was at.
//
// Attacks, one table row each:
// - calls: the control hosted in place; every property put and read with
//   degenerate values, every method called with degenerate arguments, the
//   public WindowProc with pointer-carrying messages and garbage pointers;
//   the control draws after each member, then saves and is released;
// - stream: the control's saved stream (with its pictures and fonts set)
//   loaded truncated, with bytes changed across it and in its picture and
//   font data, and with length fields set huge; each copy into a new instance
//   that draws and is released;
// - bag: the same over a property bag: entries dropped, values replaced by
//   the wrong kinds and extremes, picture bytes damaged, fonts of extreme
//   sizes and names;
// - byref: an event sink that assigns every by-reference argument as a
//   script's handler does (the old value freed: Nothing, another object,
//   1000, -1, 0x7FFFFFFF, the smallest long, 2, 3) while the control takes real
//   input, its timers run and its properties are put; the other object must
//   come back with no reference left;
// - release: a sink that, inside an event raised by the caller's own put or
//   method call, closes the site and releases the caller's only reference.
// The byref and release children run under Wine's poisoning heap, so a use
// after free faults.
// Besides, in this process: every picture property of every class keeps
// stored bytes it cannot show and loads every picture it saves.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <olectl.h>
#include <oleauto.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/com/ptr.h"
#include "tests/support/child_process.h"
#include "tests/support/control_host.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/picture_objects.h"
#include "tests/support/recording_container.h"
#include "tests/support/script_call.h"
#include "tests/support/test_paths.h"

namespace {

using rt::com::Ptr;

// Methods that open modal UI (a menu loop, a dialog) and would wait for a
// user; the rest of each class is attacked.
struct Skipped {
    const wchar_t* name;
    const char* reason;
};
const Skipped kModal[] = {
    {L"ShowMenu", "tracks a pop-up menu until the user picks or dismisses it"},
};

bool IsModal(const std::wstring& name) {
    for (const Skipped& s : kModal)
        if (_wcsicmp(s.name, name.c_str()) == 0) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Child side.

// Where the child is: the parent reads it when the child crashes or hangs.
class Progress {
public:
    explicit Progress(const std::wstring& path)
        : file_(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                            0, nullptr)) {}
    ~Progress() {
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    }
    void At(const std::wstring& what) {
        if (file_ == INVALID_HANDLE_VALUE) return;
        std::string s;
        for (wchar_t c : what) s += c < 128 ? static_cast<char>(c) : '?';
        SetFilePointer(file_, 0, nullptr, FILE_BEGIN);
        DWORD done = 0;
        WriteFile(file_, s.data(), static_cast<DWORD>(s.size()), &done, nullptr);
        SetEndOfFile(file_);
    }

private:
    HANDLE file_;
};

std::wstring NameOf(ITypeInfo* ti, MEMBERID id) {
    BSTR name = nullptr;
    ti->GetDocumentation(id, &name, nullptr, nullptr, nullptr);
    std::wstring s = name ? name : L"";
    SysFreeString(name);
    return s;
}

// A small bitmap picture (8 x 8, two colours).
IPictureDisp* SmallPicture() {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 8, 8, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp) return nullptr;
    for (int i = 0; i < 64; ++i) static_cast<DWORD*>(bits)[i] = (i % 3) ? 0x00C04020 : 0x0020A0F0;
    PICTDESC pd{sizeof pd, PICTYPE_BITMAP, {}};
    pd.bmp.hbitmap = bmp;
    IPictureDisp* p = nullptr;
    if (FAILED(OleCreatePictureIndirect(&pd, IID_IPictureDisp, TRUE, reinterpret_cast<void**>(&p)))) {
        DeleteObject(bmp);
        return nullptr;
    }
    return p;
}

IFontDisp* MakeFont(const wchar_t* face, LONGLONG size10000, SHORT weight = FW_BOLD) {
    FONTDESC fd{sizeof fd, const_cast<LPOLESTR>(face), {}, weight, DEFAULT_CHARSET, TRUE, FALSE, FALSE};
    fd.cySize.int64 = size10000;
    IFontDisp* f = nullptr;
    OleCreateFontIndirect(&fd, IID_IFontDisp, reinterpret_cast<void**>(&f));
    return f;
}

VARIANT Var(VARTYPE vt) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    return v;
}
VARIANT Long(long n) {
    VARIANT v = Var(VT_I4);
    v.lVal = n;
    return v;
}
VARIANT Double(double d) {
    VARIANT v = Var(VT_R8);
    v.dblVal = d;
    return v;
}
VARIANT Text(const std::wstring& s) {
    VARIANT v = Var(VT_BSTR);
    v.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    return v;
}
VARIANT Object(IDispatch* d) {   // takes the reference
    VARIANT v = Var(VT_DISPATCH);
    v.pdispVal = d;
    return v;
}

// Values owned by a vector, cleared with it.
struct Values {
    std::vector<VARIANT> v;
    ~Values() {
        for (VARIANT& x : v) VariantClear(&x);
    }
};

const std::wstring& Huge() {
    static const std::wstring s(1 << 20, L'W');
    return s;
}

// The degenerate values of a hostile caller.
void Degenerate(IDispatch* self, Values& out) {
    for (long n : {0L, -1L, 1L, 0xFFFFL, 0x12345678L, std::numeric_limits<long>::min(),
                   std::numeric_limits<long>::max()})
        out.v.push_back(Long(n));
    for (double d : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), 1e308})
        out.v.push_back(Double(d));
    out.v.push_back(Text(L""));
    out.v.push_back(Text(L"abc"));
    out.v.push_back(Text(Huge()));
    VARIANT t = Var(VT_BOOL);
    t.boolVal = VARIANT_TRUE;
    out.v.push_back(t);
    out.v.push_back(Var(VT_NULL));
    out.v.push_back(Var(VT_EMPTY));
    out.v.push_back(Object(nullptr));
    self->AddRef();
    out.v.push_back(Object(self));
    out.v.push_back(Object(MakeFont(L"Tahoma", 1000000LL * 10000)));
    out.v.push_back(Object(SmallPicture()));
}

// One late-bound call as a script makes it: arguments by reference to
// variables, last first; results and returned objects let go.
HRESULT Call(IDispatch* d, DISPID id, WORD flags, const std::vector<const VARIANT*>& args) {
    std::vector<VARIANT> vars;
    VARIANT result;
    const HRESULT hr = svtest::InvokeAsScript(d, id, flags, args, vars, result);
    VariantClear(&result);
    for (VARIANT& v : vars) VariantClear(&v);
    return hr;
}

// The control drawn into a memory bitmap.
void Draw(IUnknown* control) {
    Ptr<IViewObject> view = Ptr<IUnknown>(control).As<IViewObject>(IID_IViewObject);
    if (!view) return;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 240, 120);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECTL r{0, 0, 240, 120};
    view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &r, nullptr, nullptr, 0);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
}

struct Member {
    MEMBERID id;
    INVOKEKIND kind;
    SHORT params;
    std::wstring name;
    std::wstring type;   // the last parameter's (a put's value) or the result's type name
};

std::wstring TypeName(ITypeInfo* ti, const TYPEDESC* t) {
    while (t && t->vt == VT_PTR) t = t->lptdesc;
    if (!t) return L"";
    if (t->vt == VT_USERDEFINED) {
        Ptr<ITypeInfo> ref;
        if (SUCCEEDED(ti->GetRefTypeInfo(t->hreftype, ref.Put()))) return NameOf(ref.get(), MEMBERID_NIL);
        return L"";
    }
    if (t->vt == VT_BSTR) return L"BSTR";
    return L"";
}

std::vector<Member> Members(IDispatch* d, Ptr<ITypeInfo>& ti) {
    std::vector<Member> out;
    if (FAILED(d->GetTypeInfo(0, LOCALE_USER_DEFAULT, ti.Put())) || !ti) return out;
    TYPEATTR* a = nullptr;
    if (FAILED(ti->GetTypeAttr(&a))) return out;
    for (UINT i = 0; i < a->cFuncs; ++i) {
        FUNCDESC* f = nullptr;
        if (FAILED(ti->GetFuncDesc(i, &f))) continue;
        const TYPEDESC* t = f->cParams ? &f->lprgelemdescParam[f->cParams - 1].tdesc : &f->elemdescFunc.tdesc;
        out.push_back({f->memid, f->invkind, f->cParams, NameOf(ti.get(), f->memid), TypeName(ti.get(), t)});
        ti->ReleaseFuncDesc(f);
    }
    ti->ReleaseTypeAttr(a);
    return out;
}

bool IsPictureType(const std::wstring& t) { return t.find(L"Picture") != std::wstring::npos; }
bool IsFontType(const std::wstring& t) { return t.find(L"Font") != std::wstring::npos; }

struct ChildArgs {
    std::wstring file, clsid, attack, progress;
};

bool ParseChild(ChildArgs& a) {
    const std::wstring line = GetCommandLineW();
    const std::wstring key = L"--hostile-child=";
    const size_t at = line.find(key);
    if (at == std::wstring::npos) return false;
    std::wstring rest = line.substr(at + key.size());
    if (!rest.empty() && rest[0] == L'"') rest = rest.substr(1);
    rest = rest.substr(0, rest.find_first_of(L"\" "));
    std::vector<std::wstring> parts;
    for (size_t s = 0;;) {
        const size_t e = rest.find(L'|', s);
        parts.push_back(rest.substr(s, e == std::wstring::npos ? e : e - s));
        if (e == std::wstring::npos) break;
        s = e + 1;
    }
    if (parts.size() != 4) return false;
    a = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

// The server beside the test, loaded once and kept (objects may be waiting
// for a message when a case ends).
const svtest::ServerModule& Server(const std::wstring& file) {
    static std::map<std::wstring, svtest::ServerModule*> modules;
    svtest::ServerModule*& m = modules[file];
    if (!m) m = new svtest::ServerModule(file.c_str());
    return *m;
}

// Messages whose wParam or lParam carries a pointer (or a handle) in a real
// message, sent through the public WindowProc with values that point nowhere.
const UINT kPointerMessages[] = {
    WM_WINDOWPOSCHANGED, WM_WINDOWPOSCHANGING, WM_SETTEXT, WM_GETTEXT, WM_NCCALCSIZE, WM_COPYDATA,
    WM_GETMINMAXINFO, WM_DRAWITEM, WM_MEASUREITEM, WM_DELETEITEM, WM_COMPAREITEM, WM_NOTIFY,
    WM_STYLECHANGING, WM_STYLECHANGED, WM_CREATE, WM_NCCREATE, WM_SETTINGCHANGE, WM_HELP, WM_TIMER,
    WM_MDICREATE, WM_SETFONT, WM_PAINT, WM_ERASEBKGND, WM_PRINTCLIENT, WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC,
    WM_GETOBJECT, WM_NCPAINT, WM_COMMAND, WM_CONTEXTMENU, WM_MOUSEWHEEL, WM_GETDLGCODE, WM_MOVE, WM_SIZE,
};

void AttackCalls(IUnknown* control, HWND window, HWND container, Progress& progress) {
    Ptr<IDispatch> d = Ptr<IUnknown>(control).As<IDispatch>(IID_IDispatch);
    if (!d) return;   // a property page: no members to call
    Ptr<ITypeInfo> ti;
    const std::vector<Member> members = Members(d.get(), ti);
    Values values;
    Degenerate(d.get(), values);
    for (const Member& m : members) {
        if (m.kind == INVOKE_FUNC && IsModal(m.name)) continue;
        progress.At(m.name);
        if (m.kind == INVOKE_FUNC && m.name == L"WindowProc" && m.params == 4) {
            const long hwnds[] = {static_cast<long>(reinterpret_cast<INT_PTR>(window)), 0,
                                  static_cast<long>(reinterpret_cast<INT_PTR>(container)), -1};
            const long words[] = {0, 1, -1, 0x12345678, 0x7FFFFFFF, std::numeric_limits<long>::min()};
            for (long h : hwnds)
                for (UINT msg : kPointerMessages)
                    for (long w : {0L, 1L, 0x7FFFFFFFL})
                        for (long l : words) {
                            progress.At(L"WindowProc(" + std::to_wstring(h) + L", " +
                                        std::to_wstring(msg) + L", " + std::to_wstring(w) + L", " +
                                        std::to_wstring(l) + L")");
                            VARIANT a[4] = {Long(h), Long(static_cast<long>(msg)), Long(w), Long(l)};
                            Call(d.get(), m.id, DISPATCH_METHOD, {&a[0], &a[1], &a[2], &a[3]});
                        }
        } else {
            for (const VARIANT& v : values.v) {
                std::vector<const VARIANT*> args(static_cast<size_t>(std::max<SHORT>(m.params, 0)), &v);
                switch (m.kind) {
                case INVOKE_PROPERTYPUT: Call(d.get(), m.id, DISPATCH_PROPERTYPUT, args); break;
                case INVOKE_PROPERTYPUTREF: Call(d.get(), m.id, DISPATCH_PROPERTYPUTREF, args); break;
                case INVOKE_PROPERTYGET: Call(d.get(), m.id, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args); break;
                default: Call(d.get(), m.id, DISPATCH_METHOD, args); break;
                }
                // Methods with optional arguments also without them.
                if (m.kind == INVOKE_FUNC && &v == &values.v.front()) Call(d.get(), m.id, DISPATCH_METHOD, {});
            }
        }
        svtest::Pump();
        progress.At(m.name + L" (drawing after)");
        Draw(control);
    }
    progress.At(L"reading every property");
    for (const Member& g : members)
        if (g.kind == INVOKE_PROPERTYGET && g.params == 0) Call(d.get(), g.id, DISPATCH_PROPERTYGET, {});
    progress.At(L"saving");
    Ptr<IPersistStreamInit> ps = Ptr<IUnknown>(control).As<IPersistStreamInit>(IID_IPersistStreamInit);
    if (ps) {
        Ptr<IStream> s;
        CreateStreamOnHGlobal(nullptr, TRUE, s.Put());
        ps->Save(s.get(), TRUE);
    }
    Draw(control);
}

// An in-memory property bag: keys without regard to case, values kept as
// given (a read asks for a kind: converted where it can be).
class MemoryBag final : public IPropertyBag {
public:
    std::vector<std::pair<std::wstring, VARIANT>> entries;

    MemoryBag() = default;
    MemoryBag(const MemoryBag&) = delete;
    ~MemoryBag() {
        for (auto& e : entries) VariantClear(&e.second);
    }
    void Set(const std::wstring& key, const VARIANT& v) {
        for (auto& e : entries)
            if (_wcsicmp(e.first.c_str(), key.c_str()) == 0) {
                VariantClear(&e.second);
                VariantCopy(&e.second, const_cast<VARIANT*>(&v));
                return;
            }
        entries.push_back({key, Var(VT_EMPTY)});
        VariantCopy(&entries.back().second, const_cast<VARIANT*>(&v));
    }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        *ppv = (riid == IID_IUnknown || riid == IID_IPropertyBag) ? static_cast<IPropertyBag*>(this) : nullptr;
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override { return --refs_; }   // lives on the stack
    STDMETHODIMP Read(LPCOLESTR key, VARIANT* v, IErrorLog*) override {
        if (!key || !v) return E_POINTER;
        for (auto& e : entries)
            if (_wcsicmp(e.first.c_str(), key) == 0) {
                const VARTYPE want = v->vt;
                VariantInit(v);
                if (want == VT_EMPTY || want == e.second.vt) return VariantCopy(v, &e.second);
                return SUCCEEDED(VariantChangeType(v, &e.second, 0, want)) ? S_OK : E_INVALIDARG;
            }
        return E_INVALIDARG;
    }
    STDMETHODIMP Write(LPCOLESTR key, VARIANT* v) override {
        if (!key || !v) return E_POINTER;
        Set(key, *v);
        return S_OK;
    }

private:
    ULONG refs_ = 1;
};

// The class made through its server and sited in `box`, in place active.
Ptr<IUnknown> Sited(const ChildArgs& a, const CLSID& clsid, svtest::RecordingContainer& box,
                    svtest::RecordingSite** site) {
    Ptr<IUnknown> c = Server(a.file).Create(clsid);
    if (!c) return c;
    *site = &box.Add(L"A", c.get(), {10, 10, 250, 130});
    (*site)->DoVerb(OLEIVERB_INPLACEACTIVATE);
    (*site)->DoVerb(OLEIVERB_SHOW);
    svtest::Pump();
    return c;
}

// Sets the control's pictures, fonts and texts so its stored data holds them.
void Furnish(IUnknown* control) {
    Ptr<IDispatch> d = Ptr<IUnknown>(control).As<IDispatch>(IID_IDispatch);
    if (!d) return;
    Ptr<ITypeInfo> ti;
    Values v;
    v.v.push_back(Object(SmallPicture()));
    v.v.push_back(Object(MakeFont(L"Tahoma", 120000)));
    v.v.push_back(Text(L"Hostile 1"));
    for (const Member& m : Members(d.get(), ti)) {
        if ((m.kind != INVOKE_PROPERTYPUT && m.kind != INVOKE_PROPERTYPUTREF) || m.params != 1) continue;
        const VARIANT* value = IsPictureType(m.type) ? &v.v[0] : IsFontType(m.type) ? &v.v[1]
                               : m.type == L"BSTR"  ? &v.v[2] : nullptr;
        if (value)
            Call(d.get(), m.id, m.kind == INVOKE_PROPERTYPUT ? DISPATCH_PROPERTYPUT : DISPATCH_PROPERTYPUTREF,
                 {value});
    }
}

std::vector<std::uint8_t> Bytes(IStream* s) {
    HGLOBAL h = nullptr;
    GetHGlobalFromStream(s, &h);
    STATSTG st{};
    s->Stat(&st, STATFLAG_NONAME);
    std::vector<std::uint8_t> out(static_cast<size_t>(st.cbSize.QuadPart));
    if (!out.empty()) {
        const void* p = GlobalLock(h);
        std::memcpy(out.data(), p, out.size());
        GlobalUnlock(h);
    }
    return out;
}

// Offsets spread evenly over [0, n): about `count` of them.
std::vector<size_t> Spread(size_t n, size_t count) {
    std::vector<size_t> out;
    if (!n) return out;
    const size_t step = std::max<size_t>(1, n / count);
    for (size_t i = 0; i < n; i += step) out.push_back(i);
    out.push_back(n - 1);
    return out;
}

size_t Find(const std::vector<std::uint8_t>& hay, const void* needle, size_t len, size_t from) {
    if (hay.size() < len) return std::wstring::npos;
    for (size_t i = from; i + len <= hay.size(); ++i)
        if (std::memcmp(hay.data() + i, needle, len) == 0) return i;
    return std::wstring::npos;
}

std::wstring Hex(std::uint32_t v) {
    wchar_t buf[16];
    swprintf(buf, 16, L"0x%08X", v);
    return buf;
}

void Put32(std::vector<std::uint8_t>& b, size_t at, std::uint32_t v) {
    for (size_t i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A new instance loads one damaged copy, draws and is released.
void LoadCopy(const ChildArgs& a, const CLSID& clsid, const std::function<void(IUnknown*)>& load) {
    Ptr<IUnknown> c = Server(a.file).Create(clsid);
    ASSERT_TRUE(c);
    load(c.get());
    Draw(c.get());
    Ptr<IOleObject> ole = c.As<IOleObject>(IID_IOleObject);
    if (ole) ole->Close(OLECLOSE_NOSAVE);
}

void AttackStream(const ChildArgs& a, const CLSID& clsid, IUnknown* control, Progress& progress) {
    Ptr<IPersistStreamInit> ps = Ptr<IUnknown>(control).As<IPersistStreamInit>(IID_IPersistStreamInit);
    if (!ps) return;   // nothing stored
    Ptr<IStream> s;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, s.Put()), S_OK);
    ASSERT_EQ(ps->Save(s.get(), FALSE), S_OK);
    const std::vector<std::uint8_t> saved = Bytes(s.get());
    ASSERT_FALSE(saved.empty());

    std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>> copies;
    auto add = [&](std::wstring what, std::vector<std::uint8_t> b) { copies.push_back({std::move(what), std::move(b)}); };
    // Truncated: every length of the header, then spread over the rest.
    for (size_t n = 0; n < std::min<size_t>(24, saved.size()); ++n)
        add(L"truncated to " + std::to_wstring(n), {saved.begin(), saved.begin() + static_cast<long>(n)});
    for (size_t n : Spread(saved.size(), 48))
        add(L"truncated to " + std::to_wstring(n), {saved.begin(), saved.begin() + static_cast<long>(n)});
    // Bytes changed and 32-bit fields set huge across the stream.
    for (size_t at : Spread(saved.size(), 64)) {
        auto b = saved;
        b[at] ^= 0xFF;
        add(L"byte flipped at " + std::to_wstring(at), b);
    }
    for (size_t at : Spread(saved.size(), 48))
        for (std::uint32_t v : {0x7FFFFFFFu, 0xFFFFFFFFu}) {
            auto b = saved;
            Put32(b, at, v);
            add(Hex(v) + L" at " + std::to_wstring(at), b);
        }
    // Picture data (bitmap files) and font data (a standard font object's
    // class, then its fields): every byte of their headers.
    std::vector<size_t> anchors;
    for (size_t at = Find(saved, "BM", 2, 0); at != std::wstring::npos; at = Find(saved, "BM", 2, at + 1))
        anchors.push_back(at);
    for (size_t at = Find(saved, &CLSID_StdFont, sizeof(CLSID), 0); at != std::wstring::npos;
         at = Find(saved, &CLSID_StdFont, sizeof(CLSID), at + 1))
        anchors.push_back(at + sizeof(CLSID));
    for (size_t anchor : anchors)
        for (size_t at = anchor >= 8 ? anchor - 8 : 0; at < std::min(saved.size(), anchor + 56); ++at) {
            auto b = saved;
            b[at] ^= 0xFF;
            add(L"data byte flipped at " + std::to_wstring(at), b);
            for (std::uint32_t v : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u}) {
                b = saved;
                Put32(b, at, v);
                add(L"data field " + Hex(v) + L" at " + std::to_wstring(at), b);
            }
        }
    for (const auto& [what, bytes] : copies) {
        progress.At(L"stream " + what);
        LoadCopy(a, clsid, [&](IUnknown* c) {
            Ptr<IPersistStreamInit> p = Ptr<IUnknown>(c).As<IPersistStreamInit>(IID_IPersistStreamInit);
            Ptr<IStream> in;
            CreateStreamOnHGlobal(nullptr, TRUE, in.Put());
            ULONG done = 0;
            if (!bytes.empty()) in->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &done);
            in->Seek({}, STREAM_SEEK_SET, nullptr);
            p->Load(in.get());
        });
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Damaged copies of picture bytes (a bitmap file in a byte array).
std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>> DamagedPictures(const std::vector<std::uint8_t>& p) {
    std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>> out;
    for (size_t n : {0, 1, 2, 6, 13, 14, 20, 40, 54})
        if (n < p.size()) out.push_back({L"picture truncated to " + std::to_wstring(n), {p.begin(), p.begin() + n}});
    for (size_t at : {2, 10, 14, 18, 22, 26, 28, 30, 34, 46, 50})
        for (std::uint32_t v : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 0u}) {
            auto b = p;
            if (b.size() < 64) b.resize(64);
            Put32(b, at, v);
            out.push_back({L"picture field " + Hex(v) + L" at " + std::to_wstring(at), b});
        }
    for (size_t at : Spread(p.size(), 16)) {
        auto b = p;
        b[at] ^= 0xFF;
        out.push_back({L"picture byte flipped at " + std::to_wstring(at), b});
    }
    // Other kinds of picture file with extreme sizes.
    out.push_back({L"icon of 65535 images", {0, 0, 1, 0, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 32, 0, 0xFF, 0xFF, 0xFF, 0x7F, 22, 0, 0, 0}});
    out.push_back({L"gif of 65535 x 65535", {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0xF7, 0, 0}});
    out.push_back({L"metafile header only", {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0xFF, 0x7F, 0xFF, 0x7F}});
    return out;
}

VARIANT ByteArray(const std::vector<std::uint8_t>& b) {
    VARIANT v = Var(VT_ARRAY | VT_UI1);
    v.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(b.size()));
    if (v.parray && !b.empty()) {
        void* p = nullptr;
        SafeArrayAccessData(v.parray, &p);
        std::memcpy(p, b.data(), b.size());
        SafeArrayUnaccessData(v.parray);
    }
    return v;
}

void AttackBag(const ChildArgs& a, const CLSID& clsid, IUnknown* control, Progress& progress) {
    Ptr<IPersistPropertyBag> pb = Ptr<IUnknown>(control).As<IPersistPropertyBag>(IID_IPersistPropertyBag);
    if (!pb) return;
    MemoryBag saved;
    ASSERT_EQ(pb->Save(&saved, FALSE, TRUE), S_OK);

    // A damaged copy: `change` edits the copied entries.
    auto load = [&](const std::wstring& what, const std::function<void(MemoryBag&)>& change) {
        progress.At(L"bag " + what);
        LoadCopy(a, clsid, [&](IUnknown* c) {
            MemoryBag bag;
            for (auto& e : saved.entries) bag.Set(e.first, e.second);
            change(bag);
            Ptr<IPersistPropertyBag> p = Ptr<IUnknown>(c).As<IPersistPropertyBag>(IID_IPersistPropertyBag);
            p->Load(&bag, nullptr);
        });
    };
    // Entries dropped from the end, as a file cut short.
    for (size_t keep = 0; keep < saved.entries.size(); ++keep)
        load(L"first " + std::to_wstring(keep) + L" entries", [&](MemoryBag& b) { b.entries.resize(keep, {}); });

    Values wrong;
    for (long n : {-1L, std::numeric_limits<long>::min(), std::numeric_limits<long>::max()}) wrong.v.push_back(Long(n));
    for (double d : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(), 1e308})
        wrong.v.push_back(Double(d));
    wrong.v.push_back(Text(Huge()));
    wrong.v.push_back(Text(L"abc"));
    wrong.v.push_back(Var(VT_NULL));
    wrong.v.push_back(Object(nullptr));
    wrong.v.push_back(Object(SmallPicture()));   // an object of the wrong kind
    wrong.v.push_back(ByteArray({'B', 'M'}));
    // Fonts of extreme sizes and names.
    const LONGLONG sizes[] = {0, 1, std::numeric_limits<LONGLONG>::max(), std::numeric_limits<LONGLONG>::min(),
                              100000LL * 10000, 0x7FFFFFFFLL};
    for (LONGLONG s : sizes) wrong.v.push_back(Object(MakeFont(L"Tahoma", s, FW_HEAVY)));
    wrong.v.push_back(Object(MakeFont(L"", 90000)));
    wrong.v.push_back(Object(MakeFont(Huge().substr(0, 4096).c_str(), 90000, 0)));

    for (size_t i = 0; i < saved.entries.size(); ++i) {
        const std::wstring key = saved.entries[i].first;
        for (size_t w = 0; w < wrong.v.size(); ++w)
            load(key + L" = value " + std::to_wstring(w), [&](MemoryBag& b) {
                VariantClear(&b.entries[i].second);
                VariantCopy(&b.entries[i].second, &wrong.v[w]);
            });
        const VARIANT& v = saved.entries[i].second;
        if (v.vt == (VT_ARRAY | VT_UI1) && v.parray) {
            std::vector<std::uint8_t> bytes(v.parray->rgsabound[0].cElements);
            if (!bytes.empty()) std::memcpy(bytes.data(), v.parray->pvData, bytes.size());
            for (const auto& [what, damaged] : DamagedPictures(bytes))
                load(key + L" " + what, [&](MemoryBag& b) {
                    VariantClear(&b.entries[i].second);
                    b.entries[i].second = ByteArray(damaged);
                });
        }
    }
}

// ---------------------------------------------------------------------------
// Event sinks.

// An IDispatch with no type information or names; Invoke is the class's own.
class StubDispatch : public IDispatch {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        *ppv = (riid == IID_IUnknown || riid == IID_IDispatch) ? static_cast<IDispatch*>(this) : nullptr;
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
};

// An object a handler stores into an argument; counts its references.
class Other final : public StubDispatch {
public:
    ULONG refs = 1;
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }   // lives with the child
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
};

// A sink of the control's default source interface; `on` runs for every event.
class Sink final : public StubDispatch {
public:
    std::function<void(DISPPARAMS&)> on;
    int events = 0;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) override {
        ++events;
        if (p && on) {
            const auto handler = on;   // a handler may replace `on`
            handler(*p);
        }
        return S_OK;
    }
};

// Where a sink was connected, to disconnect it before it goes.
struct Advised {
    Ptr<IConnectionPoint> point;
    DWORD cookie = 0;
    ~Advised() {
        if (point) point->Unadvise(cookie);
    }
};

// Connects `sink` to the control's default source interface.
bool Connect(IUnknown* control, Sink& sink, Advised* advised = nullptr) {
    Ptr<IProvideClassInfo2> info = Ptr<IUnknown>(control).As<IProvideClassInfo2>(IID_IProvideClassInfo2);
    GUID source{};
    if (!info || FAILED(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source))) return false;
    Ptr<IConnectionPointContainer> cpc =
        Ptr<IUnknown>(control).As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    Ptr<IConnectionPoint> cp;
    DWORD cookie = 0;
    if (!cpc || FAILED(cpc->FindConnectionPoint(source, cp.Put())) || FAILED(cp->Advise(&sink, &cookie))) return false;
    if (advised) {
        advised->point = std::move(cp);
        advised->cookie = cookie;
    }
    return true;
}

// What a script's handler does when it assigns `to` to a by-reference
// argument: the old value freed, the new one stored (an object only where
// an object may go, a number converted to the argument's type).
void Assign(VARIANT& arg, const VARIANT& to) {
    if (!(arg.vt & VT_BYREF) || !arg.byref) return;
    const VARTYPE t = arg.vt & ~VT_BYREF;
    const bool object = to.vt == VT_DISPATCH;
    const long n = object ? 0 : to.lVal;
    switch (t) {
    case VT_VARIANT:
        VariantClear(arg.pvarVal);
        VariantCopy(arg.pvarVal, const_cast<VARIANT*>(&to));
        return;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        if (!object) return;
        if (*arg.ppdispVal) (*arg.ppdispVal)->Release();
        *arg.ppdispVal = to.pdispVal;
        if (to.pdispVal) to.pdispVal->AddRef();
        return;
    case VT_BSTR:
        if (object) return;
        SysFreeString(*arg.pbstrVal);
        *arg.pbstrVal = SysAllocString(std::to_wstring(n).c_str());
        return;
    default:
        break;
    }
    if (object) return;
    switch (t) {
    case VT_I1: *reinterpret_cast<CHAR*>(arg.byref) = static_cast<CHAR>(n); break;
    case VT_UI1: *arg.pbVal = static_cast<BYTE>(n); break;
    case VT_I2: *arg.piVal = static_cast<SHORT>(n); break;
    case VT_UI2: *arg.puiVal = static_cast<USHORT>(n); break;
    case VT_I4: case VT_INT: *arg.plVal = n; break;
    case VT_UI4: case VT_UINT: *arg.pulVal = static_cast<ULONG>(n); break;
    case VT_R4: *arg.pfltVal = static_cast<float>(n); break;
    case VT_R8: case VT_DATE: *arg.pdblVal = n; break;
    case VT_BOOL: *arg.pboolVal = n ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_CY: arg.pcyVal->int64 = static_cast<LONGLONG>(n) * 10000; break;
    default: break;
    }
}

// Content for the item events: the members a class has of these are called
// with these arguments, in this order.
void FillItems(IDispatch* d) {
    Ptr<ITypeInfo> ti;
    const std::vector<Member> members = Members(d, ti);
    auto call = [&](const wchar_t* name, std::vector<VARIANT> args) {
        Values owned;
        owned.v = std::move(args);
        std::vector<const VARIANT*> ptrs;
        for (const VARIANT& v : owned.v) ptrs.push_back(&v);
        for (const Member& m : members)
            if (m.kind == INVOKE_FUNC && _wcsicmp(m.name.c_str(), name) == 0 && m.params >= SHORT(ptrs.size())) {
                Call(d, m.id, DISPATCH_METHOD, ptrs);
                return;
            }
    };
    call(L"BeginMenu", {});
    // A bar's drop-down item, a plain one and a sub-item under the first; a
    // level's plain and drop-down items (a level's AddMenu has no Grade).
    bool bar = false;
    for (const Member& m : members) bar |= m.kind == INVOKE_FUNC && m.name == L"AddMenu" && m.params == 8;
    if (bar) {
        call(L"AddMenu", {Long(1), Long(2), Long(-1), Text(L""), Text(L"Drop")});
        call(L"AddMenu", {Long(2), Long(0), Long(-1), Text(L""), Text(L"Plain")});
        call(L"AddMenu", {Long(3), Long(0), Long(0), Text(L"Drop"), Text(L"Sub")});
    } else {
        call(L"AddMenu", {Long(1), Long(0), Text(L"One")});
        call(L"AddMenu", {Long(2), Long(2), Text(L"Two")});
    }
    call(L"EndMenu", {});
    for (const wchar_t* item : {L"one", L"two", L"three"}) call(L"AddItem", {Text(item)});
    call(L"ShowMenu", {});
}

BOOL CALLBACK CollectWindow(HWND w, LPARAM out) {
    reinterpret_cast<std::vector<HWND>*>(out)->push_back(w);
    return TRUE;
}

// Real input on the control's window and every window inside it, over a
// grid of points (the pointer put there too, for the controls that poll it),
// then its timers run. The system's own windows inside (edits, combo boxes,
// scroll bars) get no right button, which opens a modal menu, and find a
// button's release queued before its press, as a tracking loop waits for one.
void Input(HWND window, HMODULE server, Progress& progress) {
    std::vector<HWND> windows{window};
    EnumChildWindows(window, CollectWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND w : windows) {
        RECT r{};
        if (!IsWindow(w) || !GetClientRect(w, &r)) continue;
        const bool ours = reinterpret_cast<HMODULE>(GetClassLongPtrW(w, GCLP_HMODULE)) == server;
        for (int fx : {1, 25, 50, 75, 99})
            for (int fy : {10, 50, 90}) {
                if (!IsWindow(w)) break;
                POINT p{r.right * fx / 100, r.bottom * fy / 100};
                const LPARAM at = MAKELPARAM(p.x, p.y);
                ClientToScreen(w, &p);
                SetCursorPos(p.x, p.y);
                progress.At(L"input at " + std::to_wstring(fx) + L"%," + std::to_wstring(fy) + L"%");
                const std::pair<UINT, WPARAM> sequence[] = {
                    {WM_MOUSEMOVE, 0}, {WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0},
                    {WM_LBUTTONDBLCLK, MK_LBUTTON}, {WM_LBUTTONUP, 0}, {WM_RBUTTONDOWN, MK_RBUTTON},
                    {WM_RBUTTONUP, 0}, {WM_MOUSEWHEEL, MAKEWPARAM(0, 120)}, {WM_MOUSEWHEEL, MAKEWPARAM(0, -120)},
                    {WM_MOUSEHOVER, 0}, {WM_MOUSELEAVE, 0}};
                for (const auto& [msg, wp] : sequence) {
                    if (!IsWindow(w)) break;
                    if (!ours && (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP)) continue;
                    const LPARAM lp = msg == WM_MOUSEWHEEL ? MAKELPARAM(p.x, p.y) : at;
                    if (!ours && (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK)) PostMessageW(w, WM_LBUTTONUP, 0, at);
                    SendMessageW(w, msg, wp, lp);
                }
                svtest::Pump();
            }
        for (WPARAM key : {WPARAM(VK_DOWN), WPARAM(VK_UP), WPARAM(VK_SPACE), WPARAM(VK_RETURN)}) {
            if (!IsWindow(w)) break;
            SendMessageW(w, WM_KEYDOWN, key, 1);
            SendMessageW(w, WM_CHAR, key == VK_SPACE || key == VK_RETURN ? key : 'a', 1);
            SendMessageW(w, WM_KEYUP, key, 0xC0000001);
        }
    }
    // The pointer moved onto the control's first item and left there while
    // its timers tick (a press stops some of them).
    if (IsWindow(window)) {
        POINT p{10, 8};
        ClientToScreen(window, &p);
        SetCursorPos(p.x, p.y);
        SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(10, 8));
    }
    const DWORD until = GetTickCount() + 300;
    while (GetTickCount() < until) {
        svtest::Pump();
        Sleep(10);
    }
}

void AttackByRef(IUnknown* control, HWND window, HMODULE server, Progress& progress) {
    Ptr<IDispatch> d = Ptr<IUnknown>(control).As<IDispatch>(IID_IDispatch);
    Sink sink;
    Advised advised;   // the control outlives this sink: disconnected first
    if (!d || !Connect(control, sink, &advised)) return;   // no events
    progress.At(L"items");
    FillItems(d.get());
    Ptr<ITypeInfo> ti;
    const std::vector<Member> members = Members(d.get(), ti);
    Other other;
    Values modes;
    modes.v.push_back(Object(nullptr));
    other.AddRef();
    modes.v.push_back(Object(&other));
    // Extremes, and the indexes just past the few items FillItems made.
    for (long n : {1000L, -1L, 0x7FFFFFFFL, std::numeric_limits<long>::min(), 2L, 3L}) modes.v.push_back(Long(n));
    for (size_t mode = 0; mode < modes.v.size(); ++mode) {
        sink.on = [&](DISPPARAMS& p) {
            for (UINT i = 0; i < p.cArgs; ++i) Assign(p.rgvarg[i], modes.v[mode]);
        };
        const std::wstring what = L"byref mode " + std::to_wstring(mode) + L": ";
        progress.At(what + L"input");
        Input(window, server, progress);
        Draw(control);
        // Events raised by the caller's own puts.
        for (const Member& m : members) {
            if (m.kind != INVOKE_PROPERTYPUT || m.params != 1) continue;
            progress.At(what + L"put " + m.name);
            for (long v : {1L, 50L}) {
                VARIANT x = Long(v);
                Call(d.get(), m.id, DISPATCH_PROPERTYPUT, {&x});
            }
        }
        Draw(control);
        svtest::Pump();
    }
    sink.on = nullptr;
    for (VARIANT& m : modes.v) VariantClear(&m);
    modes.v.clear();
    progress.At(L"byref: releasing");
    Ptr<IOleObject> ole = Ptr<IUnknown>(control).As<IOleObject>(IID_IOleObject);
    if (ole) ole->Close(OLECLOSE_NOSAVE);
    svtest::Pump();
    EXPECT_EQ(other.refs, 1u) << "an object a handler stored into an argument was kept or leaked";
}

// The members the release attack calls: every put and method, but modal
// ones and the published window procedure (the calls attack drives it with
// messages of its own).
bool ReleaseAttacks(INVOKEKIND kind, const std::wstring& name) {
    if (kind == INVOKE_FUNC) return !IsModal(name) && name != L"WindowProc";
    return (kind == INVOKE_PROPERTYPUT || kind == INVOKE_PROPERTYPUTREF) && name != L"WindowProc";
}

// A member of the dual interface as an early-bound caller sees it: its
// place in the interface's table and its parameters, each a type with
// aliases and enumerations resolved, passed as it is or through a pointer.
struct TableMember {
    std::wstring name;
    INVOKEKIND kind;
    short slot;   // byte offset in the table
    struct Param {
        VARTYPE vt;
        bool pointer;
    };
    std::vector<Param> params;
};

// False where the caller cannot make a value of the type (arrays, records).
bool TableParam(ITypeInfo* ti, const TYPEDESC* t, int depth, TableMember::Param& out) {
    while (t->vt == VT_PTR) {
        t = t->lptdesc;
        ++depth;
    }
    VARTYPE vt = t->vt;
    if (vt == VT_USERDEFINED) {
        Ptr<ITypeInfo> ref;
        TYPEATTR* a = nullptr;
        if (FAILED(ti->GetRefTypeInfo(t->hreftype, ref.Put())) || FAILED(ref->GetTypeAttr(&a))) return false;
        bool ok = true;
        if (a->typekind == TKIND_ALIAS) ok = TableParam(ref.get(), &a->tdescAlias, depth, out);
        else if (a->typekind == TKIND_ENUM) out = {VT_I4, depth == 1};
        else if (a->typekind == TKIND_INTERFACE || a->typekind == TKIND_DISPATCH || a->typekind == TKIND_COCLASS)
            out = {VT_UNKNOWN, depth == 2};   // the interface pointer itself, or a pointer to one
        else ok = false;
        ref->ReleaseTypeAttr(a);
        return ok && (out.vt != VT_UNKNOWN ? depth <= 1 : depth >= 1 && depth <= 2);
    }
    switch (vt) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_INT: case VT_UINT:
    case VT_I8: case VT_UI8: case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_BOOL: case VT_BSTR:
    case VT_VARIANT: case VT_DISPATCH: case VT_UNKNOWN: case VT_ERROR:
        out = {vt, depth == 1};
        return depth <= 1;
    default:
        return false;
    }
}

// The members of the dual interface behind `d` that the release attack
// calls (ReleaseAttacks), with the IID a caller asks for; none when the
// class has no dual interface.
std::vector<TableMember> TableMembers(IDispatch* d, IID& iid) {
    std::vector<TableMember> out;
    Ptr<ITypeInfo> table;
    if (FAILED(d->GetTypeInfo(0, LOCALE_USER_DEFAULT, table.Put())) || !table) return out;
    TYPEATTR* a = nullptr;
    if (FAILED(table->GetTypeAttr(&a))) return out;
    if (a->typekind == TKIND_DISPATCH) {   // a dual interface's dispatch view: its table is the interface
        HREFTYPE href = 0;
        Ptr<ITypeInfo> dual;
        const bool found = SUCCEEDED(table->GetRefTypeOfImplType(static_cast<UINT>(-1), &href)) &&
                           SUCCEEDED(table->GetRefTypeInfo(href, dual.Put()));
        table->ReleaseTypeAttr(a);
        a = nullptr;
        if (!found) return out;
        table = std::move(dual);
        if (FAILED(table->GetTypeAttr(&a))) return out;
    }
    if (a->typekind != TKIND_INTERFACE || !(a->wTypeFlags & TYPEFLAG_FDUAL)) {
        table->ReleaseTypeAttr(a);
        return out;
    }
    iid = a->guid;
    for (UINT i = 0; i < a->cFuncs; ++i) {
        FUNCDESC* f = nullptr;
        if (FAILED(table->GetFuncDesc(i, &f))) continue;
        TableMember m{NameOf(table.get(), f->memid), f->invkind, f->oVft, {}};
        bool ok = f->elemdescFunc.tdesc.vt == VT_HRESULT;
        for (SHORT p = 0; ok && p < f->cParams; ++p) {
            TableMember::Param param{};
            ok = TableParam(table.get(), &f->lprgelemdescParam[p].tdesc, 0, param);
            m.params.push_back(param);
        }
        if (ok && ReleaseAttacks(m.kind, m.name)) out.push_back(std::move(m));
        table->ReleaseFuncDesc(f);
    }
    table->ReleaseTypeAttr(a);
    return out;
}

// Calls `m` through the table of `itf` with `value` (converted to each
// parameter's type, or that type's zero) for every parameter; what the
// member leaves in them is let go.
HRESULT CallThroughTable(IUnknown* itf, const TableMember& m, const VARIANT& value) {
    const size_t n = m.params.size();
    std::vector<VARIANT> held(n), args(n);
    std::vector<VARTYPE> types(n);
    std::vector<VARIANTARG*> argp(n);
    for (size_t i = 0; i < n; ++i) {
        const TableMember::Param& p = m.params[i];
        VariantInit(&held[i]);
        VARIANT* from = const_cast<VARIANT*>(&value);
        if (p.vt == VT_VARIANT) VariantCopy(&held[i], from);
        else if (p.vt == VT_UNKNOWN || p.vt == VT_DISPATCH || FAILED(VariantChangeType(&held[i], from, 0, p.vt)))
            held[i] = Var(p.vt);
        VariantInit(&args[i]);
        if (p.pointer) {
            args[i].vt = types[i] = VT_BYREF | p.vt;
            args[i].byref = p.vt == VT_VARIANT ? static_cast<void*>(&held[i]) : static_cast<void*>(&held[i].llVal);
            argp[i] = &args[i];
        } else {
            types[i] = p.vt;
            argp[i] = &held[i];
        }
    }
    VARIANT result;
    VariantInit(&result);
    // The member's HRESULT comes back as VT_ERROR (the system refuses VT_HRESULT).
    const HRESULT hr = DispCallFunc(itf, m.slot, CC_STDCALL, VT_ERROR, static_cast<UINT>(n), types.data(),
                                    argp.data(), &result);
    for (VARIANT& h : held) VariantClear(&h);
    return FAILED(hr) ? hr : result.scode;
}

// For every put and method (each with a few values), called late-bound
// through IDispatch and early-bound through the dual interface's table: a
// new instance whose sink, at the first event, closes its site and releases
// the caller's only reference; the caller's call then returns.
void AttackRelease(const ChildArgs& a, const CLSID& clsid, Progress& progress) {
    std::vector<Member> members;
    std::vector<TableMember> table;
    IID dual = IID_NULL;
    {
        svtest::RecordingContainer box;
        svtest::RecordingSite* site = nullptr;
        Ptr<IUnknown> c = Sited(a, clsid, box, &site);
        ASSERT_TRUE(c);
        Ptr<IDispatch> d = c.As<IDispatch>(IID_IDispatch);
        Ptr<ITypeInfo> ti;
        if (d) {
            members = Members(d.get(), ti);
            table = TableMembers(d.get(), dual);
        }
        site->Close();
    }
    const bool callable = std::any_of(members.begin(), members.end(),
                                      [](const Member& m) { return ReleaseAttacks(m.kind, m.name); });
    EXPECT_EQ(callable, !table.empty()) << "the dual interface's table and its dispatch members differ";
    svtest::RecordingContainer box;
    Sink sink;   // outlives every instance it is connected to
    svtest::RecordingSite* site = nullptr;
    IDispatch* only = nullptr;
    Values values;
    values.v.push_back(Long(1));
    values.v.push_back(Long(50));
    values.v.push_back(Text(L"abc"));
    // One call on a new instance held only through `iid`; false when the
    // class raises no events.
    const auto attempt = [&](const std::wstring& what, const IID& iid, const std::function<void()>& call) {
        progress.At(what);
        {
            Ptr<IUnknown> c = Sited(a, clsid, box, &site);
            if (!c) {
                ADD_FAILURE() << "the server made no instance";
                return false;
            }
            c->QueryInterface(iid, reinterpret_cast<void**>(&only));
        }
        if (!only) return false;
        sink.on = nullptr;
        if (!Connect(only, sink)) {
            site->Close();
            only->Release();
            only = nullptr;
            return false;   // no events
        }
        // From here the site's reference and `only` are the control's last two.
        box.SetActiveObject(nullptr, nullptr);
        sink.on = [&](DISPPARAMS&) {
            sink.on = nullptr;
            site->Close();
            std::exchange(only, nullptr)->Release();
        };
        call();
        if (only) {   // no event came
            sink.on = nullptr;
            site->Close();
            std::exchange(only, nullptr)->Release();
        }
        svtest::Pump();
        return true;
    };
    for (const Member& m : members) {
        if (!ReleaseAttacks(m.kind, m.name)) continue;
        for (const VARIANT& v : values.v) {
            const std::wstring what = L"release inside " + m.name + L" (value " +
                                      std::to_wstring(&v - values.v.data()) + L")";
            if (!attempt(what, IID_IDispatch, [&] {
                    std::vector<const VARIANT*> args(static_cast<size_t>(std::max<SHORT>(m.params, 0)), &v);
                    Call(only, m.id,
                         m.kind == INVOKE_PROPERTYPUT      ? DISPATCH_PROPERTYPUT
                         : m.kind == INVOKE_PROPERTYPUTREF ? DISPATCH_PROPERTYPUTREF
                                                           : DISPATCH_METHOD,
                         args);
                }))
                return;
        }
    }
    for (const TableMember& m : table)
        for (const VARIANT& v : values.v) {
            const std::wstring what = L"release inside " + m.name + L" through the table (value " +
                                      std::to_wstring(&v - values.v.data()) + L")";
            if (!attempt(what, dual, [&] { CallThroughTable(only, m, v); })) return;
        }
}

// Every heap of the process whole: under the poisoning heap a write past a
// block or into a freed one shows here.
void ExpectSoundHeaps(Progress& progress) {
    progress.At(L"validating the heaps");
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 8);
    heaps.resize(std::min<size_t>(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()), heaps.size()));
    for (size_t i = 0; i < heaps.size(); ++i) EXPECT_TRUE(HeapValidate(heaps[i], 0, nullptr)) << "heap " << i << " damaged";
}

void RunChild(const ChildArgs& a) {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromString(a.clsid.c_str(), &clsid), S_OK);
    Progress progress(a.progress);
    progress.At(L"creating");
    if (a.attack == L"release") {
        AttackRelease(a, clsid, progress);
        ExpectSoundHeaps(progress);
        progress.At(L"done");
        return;
    }
    svtest::RecordingContainer box;
    svtest::RecordingSite* site = nullptr;
    Ptr<IUnknown> c = Sited(a, clsid, box, &site);
    ASSERT_TRUE(c) << "the server does not make the class";
    if (a.attack == L"calls") {
        AttackCalls(c.get(), site->ControlWindow(), box.window(), progress);
    } else if (a.attack == L"byref") {
        progress.At(L"furnishing");
        Furnish(c.get());
        AttackByRef(c.get(), site->ControlWindow(), GetModuleHandleW(a.file.c_str()), progress);
    } else {
        progress.At(L"furnishing");
        Furnish(c.get());
        svtest::Pump();
        if (a.attack == L"stream") AttackStream(a, clsid, c.get(), progress);
        else AttackBag(a, clsid, c.get(), progress);
    }
    progress.At(L"releasing");
    site->Close();
    c = {};
    svtest::Pump();
    if (a.attack == L"byref") ExpectSoundHeaps(progress);
    progress.At(L"done");
}

TEST(HostileChild, Run) {
    ChildArgs a;
    if (!ParseChild(a)) GTEST_SKIP() << "runs as a child of HostileCaller";
    RunChild(a);
}

// ---------------------------------------------------------------------------
// Parent side.

struct Case {
    const wchar_t* library;
    const wchar_t* attack;
    bool poisonHeap = false;
};

struct Class {
    std::wstring name, clsid;
};

// Every coclass of the library that its server's class factory makes.
std::vector<Class> Classes(const std::wstring& file) {
    std::vector<Class> out;
    Ptr<ITypeLib> lib;
    if (FAILED(LoadTypeLibEx((svtest::ExeDir() + L"\\" + file).c_str(), REGKIND_NONE, lib.Put()))) return out;
    const svtest::ServerModule& server = Server(file);
    for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
        TYPEKIND kind;
        if (FAILED(lib->GetTypeInfoType(i, &kind)) || kind != TKIND_COCLASS) continue;
        Ptr<ITypeInfo> ti;
        lib->GetTypeInfo(i, ti.Put());
        TYPEATTR* attr = nullptr;
        ti->GetTypeAttr(&attr);
        const CLSID clsid = attr->guid;
        ti->ReleaseTypeAttr(attr);
        Ptr<IClassFactory> factory;
        if (FAILED(server.ClassObject(clsid, factory.Put()))) continue;
        wchar_t text[64];
        StringFromGUID2(clsid, text, 64);
        out.push_back({NameOf(ti.get(), MEMBERID_NIL), text});
    }
    return out;
}

std::string Narrow(const std::wstring& s) {
    std::string out;
    for (wchar_t c : s) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

class HostileCaller : public ::testing::TestWithParam<Case> {};

TEST_P(HostileCaller, EveryClassSurvives) {
    const Case c = GetParam();
    const std::vector<Class> classes = Classes(c.library);
    ASSERT_FALSE(classes.empty());
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // Wine's poisoning heap for the children that need it: freed blocks are
    // filled, so a use after free faults instead of reading stale values.
    std::wstring environment;
    if (c.poisonHeap) {
        wchar_t* block = GetEnvironmentStringsW();
        for (const wchar_t* e = block; *e; e += wcslen(e) + 1)
            if (_wcsnicmp(e, L"WINEDEBUG=", 10) != 0) environment.append(e).push_back(L'\0');
        FreeEnvironmentStringsW(block);
        environment.append(L"WINEDEBUG=-all,err+module,warn+heap").push_back(L'\0');
        environment.push_back(L'\0');
    }

    struct Running {
        const Class* cls;
        PROCESS_INFORMATION pi;
        std::wstring progress;
        std::chrono::steady_clock::time_point started;
        HDESK desktop = nullptr;
        std::shared_ptr<svtest::ChildOutput> output;
    };
    constexpr size_t kAtOnce = 3;
    constexpr auto kBound = std::chrono::seconds(90);   // a class takes seconds alone; this is a hang
    std::vector<Running> running;
    size_t next = 0;
    auto lastStep = [](const std::wstring& path) {
        std::string s;
        HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            char buf[512];
            DWORD n = 0;
            ReadFile(f, buf, sizeof buf, &n, nullptr);
            s.assign(buf, n);
            CloseHandle(f);
        }
        return s;
    };
    while (next < classes.size() || !running.empty()) {
        while (running.size() < kAtOnce && next < classes.size()) {
            const Class& cls = classes[next++];
            Running r{&cls, {}, std::wstring(temp) + L"hostile-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                     std::to_wstring(next) + L".txt", std::chrono::steady_clock::now(), nullptr,
                      std::make_shared<svtest::ChildOutput>()};
            std::wstring cmd = L"\"" + std::wstring(exe) + L"\" --gtest_filter=HostileChild.Run --gtest_brief=1 "
                               L"\"--hostile-child=" + c.library + L"|" + cls.clsid + L"|" + c.attack + L"|" +
                               r.progress + L"\"";
            // A desktop of its own: a window handle a hostile value names
            // (HWND_BROADCAST is 0xFFFF) reaches no other child.
            std::wstring desktop = L"hostile-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(next);
            r.desktop = CreateDesktopW(desktop.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
            STARTUPINFOW si{sizeof si};
            if (r.desktop) si.lpDesktop = desktop.data();
            r.output->Attach(si);
            const BOOL started = CreateProcessW(exe, cmd.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                                c.poisonHeap ? environment.data() : nullptr, temp, &si, &r.pi);
            r.output->Started();
            if (!started) {
                if (r.desktop) CloseDesktop(r.desktop);
                ADD_FAILURE() << Narrow(cls.name) << ": the child process could not start";
                continue;
            }
            running.push_back(r);
        }
        std::vector<HANDLE> handles;
        for (const Running& r : running) handles.push_back(r.pi.hProcess);
        WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, 500);
        for (size_t i = 0; i < running.size();) {
            Running& r = running[i];
            DWORD code = STILL_ACTIVE;
            GetExitCodeProcess(r.pi.hProcess, &code);
            const bool hung = code == STILL_ACTIVE && std::chrono::steady_clock::now() - r.started > kBound;
            if (code == STILL_ACTIVE && !hung) {
                ++i;
                continue;
            }
            if (hung) {
                ADD_FAILURE() << Narrow(c.library) << " " << Narrow(r.cls->name) << ", attack " << Narrow(c.attack)
                              << ": hangs at " << lastStep(r.progress);
                TerminateProcess(r.pi.hProcess, 1);
                WaitForSingleObject(r.pi.hProcess, 10000);
            } else {
                // A child that faults may exit with 0: it must also have
                // closed its run with the test summary.
                const std::string output = r.output->Read();
                const std::string why = svtest::ChildRunFailure(code, output);
                if (!why.empty())
                    ADD_FAILURE() << Narrow(c.library) << " " << Narrow(r.cls->name) << ", attack "
                                  << Narrow(c.attack) << ": " << why << ", at " << lastStep(r.progress) << "\n"
                                  << output.substr(0, 4000);
            }
            CloseHandle(r.pi.hThread);
            CloseHandle(r.pi.hProcess);
            if (r.desktop) CloseDesktop(r.desktop);
            DeleteFileW(r.progress.c_str());
            running.erase(running.begin() + static_cast<long>(i));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Attacks, HostileCaller,
                         ::testing::Values(Case{L"Tessavo.ocx", L"calls"}, Case{L"Tessavo.ocx", L"stream"},
                                           Case{L"Tessavo.ocx", L"bag"}, Case{L"Kaldrien.ocx", L"calls"},
                                           Case{L"Kaldrien.ocx", L"stream"}, Case{L"Kaldrien.ocx", L"bag"},
                                           Case{L"Tessavo.ocx", L"byref", true}, Case{L"Tessavo.ocx", L"release", true},
                                           Case{L"Kaldrien.ocx", L"byref", true},
                                           Case{L"Kaldrien.ocx", L"release", true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string lib = Narrow(info.param.library);
                             return lib.substr(0, lib.find('.')) + "_" + Narrow(info.param.attack);
                         });

// ---------------------------------------------------------------------------
// Stored pictures, every class in this process.

// A get's value (empty on failure).
rt::com::Variant GetValue(IDispatch* d, DISPID id) {
    std::vector<VARIANT> vars;
    VARIANT result;
    svtest::InvokeAsScript(d, id, DISPATCH_PROPERTYGET, {}, vars, result);
    rt::com::Variant out(result);
    VariantClear(&result);
    return out;
}

HRESULT PutPictureValue(IDispatch* d, const Member& m, IPicture* p) {
    Values v;
    v.v.push_back(Object(svtest::DispOf(p).Detach()));
    return Call(d, m.id, m.kind == INVOKE_PROPERTYPUT ? DISPATCH_PROPERTYPUT : DISPATCH_PROPERTYPUTREF, {&v.v[0]});
}

// The picture a get returns: its kind and HIMETRIC size, or none.
struct Shape {
    SHORT type = -1;
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    bool operator==(const Shape&) const = default;
};
Shape ShapeOf(const VARIANT& v) {
    Shape s;
    if ((v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN) || !v.punkVal) return s;
    Ptr<IPicture> p = Ptr<IUnknown>(v.punkVal).As<IPicture>(IID_IPicture);
    if (p && SUCCEEDED(p->get_Type(&s.type))) {
        p->get_Width(&s.w);
        p->get_Height(&s.h);
    }
    return s;
}

// A new instance of the class, loaded from `stream` (null: a new one).
Ptr<IDispatch> Instance(const std::wstring& file, const CLSID& clsid, IStream* stream = nullptr) {
    Ptr<IUnknown> c = Server(file).Create(clsid);
    Ptr<IPersistStreamInit> ps = c.As<IPersistStreamInit>(IID_IPersistStreamInit);
    if (!ps) return {};
    if (stream) {
        stream->Seek({}, STREAM_SEEK_SET, nullptr);
        EXPECT_EQ(ps->Load(stream), S_OK);
    } else {
        EXPECT_EQ(ps->InitNew(), S_OK);
    }
    return c.As<IDispatch>(IID_IDispatch);
}

Ptr<IStream> Saved(IDispatch* d) {
    Ptr<IStream> s;
    CreateStreamOnHGlobal(nullptr, TRUE, s.Put());
    Ptr<IPersistStreamInit> ps = Ptr<IDispatch>(d).As<IPersistStreamInit>(IID_IPersistStreamInit);
    EXPECT_EQ(ps->Save(s.get(), FALSE), S_OK);
    return s;
}

const VARIANT* Entry(const MemoryBag& b, const std::wstring& key) {
    for (const auto& e : b.entries)
        if (_wcsicmp(e.first.c_str(), key.c_str()) == 0) return &e.second;
    return nullptr;
}

std::vector<std::uint8_t> ArrayBytes(const VARIANT* v) {
    std::vector<std::uint8_t> bytes;
    if (!v || v->vt != (VT_ARRAY | VT_UI1) || !v->parray) return bytes;
    bytes.resize(v->parray->rgsabound[0].cElements);
    if (!bytes.empty()) std::memcpy(bytes.data(), v->parray->pvData, bytes.size());
    return bytes;
}

// Every picture property of every class of both libraries: a picture a
// caller puts (a bitmap, an icon, an enhanced metafile, a metafile) is saved
// and loads back from the stream as the same kind and size, the texts
// intact; one over the bounds is refused by the put, which keeps the
// picture; stored bytes the check refuses are saved again byte for byte.
TEST(StoredPictures, EveryPicturePropertyLoadsWhatItSavesAndKeepsWhatItRead) {
    using svtest::HandleKind;
    const std::vector<std::uint8_t> refused =
        svtest::Lying(svtest::SolidBmp(8, 8, RGB(255, 0, 255)), svtest::kBmpLies[0]);
    int properties = 0;
    for (const wchar_t* file : {L"Tessavo.ocx", L"Kaldrien.ocx"}) {
        for (const Class& cls : Classes(file)) {
            CLSID clsid{};
            ASSERT_EQ(CLSIDFromString(cls.clsid.c_str(), &clsid), S_OK);
            Ptr<IDispatch> probe = Instance(file, clsid);
            if (!probe) continue;   // nothing stored
            Ptr<ITypeInfo> ti;
            const std::vector<Member> members = Members(probe.get(), ti);
            for (const Member& m : members) {
                if ((m.kind != INVOKE_PROPERTYPUT && m.kind != INVOKE_PROPERTYPUTREF) || m.params != 1 ||
                    (m.type != L"Picture" && m.type != L"IPictureDisp"))
                    continue;
                ++properties;
                const std::string where = Narrow(cls.name) + "." + Narrow(m.name);
                // Texts set beside the picture: every String put.
                auto furnish = [&](IDispatch* d) {
                    Values t;
                    t.v.push_back(Text(L"keep me"));
                    for (const Member& x : members)
                        if (x.kind == INVOKE_PROPERTYPUT && x.params == 1 && x.type == L"BSTR")
                            Call(d, x.id, DISPATCH_PROPERTYPUT, {&t.v[0]});
                };
                auto texts = [&](IDispatch* d) {
                    std::vector<std::wstring> out;
                    for (const Member& x : members)
                        if (x.kind == INVOKE_PROPERTYGET && x.params == 0 && x.type == L"BSTR") {
                            const rt::com::Variant v = GetValue(d, x.id);
                            out.push_back(v.get()->vt == VT_BSTR && v.get()->bstrVal ? v.get()->bstrVal : L"");
                        }
                    return out;
                };
                for (const svtest::PictureRecipe& kind : svtest::kPictureKinds) {
                    SCOPED_TRACE(where + ", " + kind.name);
                    const Ptr<IPicture> picture = svtest::MakePicture(kind);
                    ASSERT_TRUE(picture);
                    Ptr<IDispatch> d = Instance(file, clsid);
                    furnish(d.get());
                    ASSERT_EQ(PutPictureValue(d.get(), m, picture.get()), S_OK);
                    const Shape put = ShapeOf(*GetValue(d.get(), m.id).get());
                    ASSERT_NE(put.type, Shape{}.type) << "reads back a picture";
                    const SIZE size = svtest::HimetricSize(picture.get());
                    const Shape expected{put.type, size.cx, size.cy};
                    const Ptr<IStream> stream = Saved(d.get());
                    Ptr<IDispatch> again = Instance(file, clsid, stream.get());
                    EXPECT_EQ(ShapeOf(*GetValue(again.get(), m.id).get()), expected) << "loads as saved";
                    EXPECT_EQ(texts(again.get()), texts(d.get())) << "the texts load beside it";
                    if (kind.kind != HandleKind::Bitmap) continue;
                    const Ptr<IPicture> large = svtest::MakePicture(svtest::kPictureOverTheBounds);
                    ASSERT_TRUE(large);
                    EXPECT_TRUE(FAILED(PutPictureValue(d.get(), m, large.get()))) << "refused by the put";
                    EXPECT_EQ(ShapeOf(*GetValue(d.get(), m.id).get()), put) << "the picture is kept";
                }

                // The key it is stored under: the byte array a put adds.
                SCOPED_TRACE(where + ", bytes the check refuses");
                Ptr<IDispatch> d = Instance(file, clsid);
                MemoryBag without, with;
                Ptr<IPersistPropertyBag> pb = d.As<IPersistPropertyBag>(IID_IPersistPropertyBag);
                ASSERT_TRUE(pb);
                ASSERT_EQ(pb->Save(&without, FALSE, TRUE), S_OK);
                ASSERT_EQ(PutPictureValue(d.get(), m, svtest::MakePicture(svtest::kPictureKinds[0]).get()), S_OK);
                ASSERT_EQ(pb->Save(&with, FALSE, TRUE), S_OK);
                std::wstring key;
                for (const auto& e : with.entries)
                    if (e.second.vt == (VT_ARRAY | VT_UI1) && ArrayBytes(&e.second) != ArrayBytes(Entry(without, e.first)))
                        key = e.first;
                ASSERT_FALSE(key.empty()) << "the picture is stored";
                MemoryBag stored, resaved;
                for (const auto& e : with.entries) stored.Set(e.first, e.second);
                Values damaged;
                damaged.v.push_back(ByteArray(refused));
                stored.Set(key, damaged.v[0]);
                Ptr<IUnknown> loaded = Server(file).Create(clsid);
                ASSERT_EQ(loaded.As<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(&stored, nullptr), S_OK);
                ASSERT_EQ(loaded.As<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(&resaved, FALSE, TRUE), S_OK);
                EXPECT_EQ(ArrayBytes(Entry(resaved, key)), refused) << "saved again byte for byte";
            }
        }
    }
    EXPECT_GT(properties, 8) << "picture properties found";
}

}  // namespace
