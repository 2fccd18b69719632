// A client of our own that drives every control class of both libraries as
// a script engine does: created without a site (CreateObject), every
// property set to degenerate values passed by reference from a variable,
// every result copied into a variable and cleared, returned objects
// released, error information freed, by-reference arguments read back;
// every heap of the process validated after each call. ctest runs it with
// Wine's heap checking, which also reports a string freed twice (the BSTR
// cache hides that otherwise) and fails the test on any heap message.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <olectl.h>
#include <oleauto.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/com/ptr.h"
#include "tests/support/script_call.h"
#include "tests/support/test_paths.h"

namespace {

using rt::com::Ptr;

struct Library {
    const wchar_t* file;
    std::vector<CLSID> classes;
};

bool HeapsValid() {
    HANDLE heaps[64];
    const DWORD n = GetProcessHeaps(64, heaps);
    for (DWORD i = 0; i < n && i < 64; ++i)
        if (!HeapValidate(heaps[i], 0, nullptr)) return false;
    return true;
}

// The classes of a library's type library that are controls.
std::vector<CLSID> ControlClasses(ITypeLib* lib) {
    std::vector<CLSID> out;
    for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
        TYPEKIND kind;
        if (FAILED(lib->GetTypeInfoType(i, &kind)) || kind != TKIND_COCLASS) continue;
        Ptr<ITypeInfo> ti;
        lib->GetTypeInfo(i, ti.Put());
        TYPEATTR* a = nullptr;
        ti->GetTypeAttr(&a);
        if (a->wTypeFlags & TYPEFLAG_FCONTROL) out.push_back(a->guid);
        ti->ReleaseTypeAttr(a);
    }
    return out;
}

// The values a script may hand a member.
std::vector<VARIANT> DegenerateValues(IDispatch* self) {
    std::vector<VARIANT> v;
    auto add = [&](VARTYPE vt, auto set) {
        VARIANT x;
        VariantInit(&x);
        x.vt = vt;
        set(x);
        v.push_back(x);
    };
    for (long n : {0L, -1L, 1L, 2L, 255L, 256L, 32768L, -32769L, std::numeric_limits<long>::max(),
                   std::numeric_limits<long>::min()})
        add(VT_I4, [n](VARIANT& x) { x.lVal = n; });
    for (double d : {0.5, -0.5, 1e308, -1e308, std::numeric_limits<double>::quiet_NaN()})
        add(VT_R8, [d](VARIANT& x) { x.dblVal = d; });
    for (const wchar_t* s : {L"", L"abc", L"12", L"\x4E2D\x6587", L"&H80000000"})
        add(VT_BSTR, [s](VARIANT& x) { x.bstrVal = SysAllocString(s); });
    add(VT_BSTR, [](VARIANT& x) { x.bstrVal = SysAllocString(std::wstring(70000, L'x').c_str()); });
    add(VT_BOOL, [](VARIANT& x) { x.boolVal = VARIANT_TRUE; });
    add(VT_NULL, [](VARIANT&) {});
    add(VT_EMPTY, [](VARIANT&) {});
    add(VT_DATE, [](VARIANT& x) { x.date = -657434.0; });
    add(VT_DISPATCH, [](VARIANT& x) { x.pdispVal = nullptr; });   // Nothing
    add(VT_DISPATCH, [self](VARIANT& x) {
        x.pdispVal = self;
        self->AddRef();
    });
    add(VT_DISPATCH, [](VARIANT& x) {   // a font object
        FONTDESC fd{sizeof fd, const_cast<LPOLESTR>(L"Tahoma"), {82500, 0}, FW_NORMAL, 0, FALSE, FALSE, FALSE};
        OleCreateFontIndirect(&fd, IID_IDispatch, reinterpret_cast<void**>(&x.pdispVal));
    });
    add(VT_DISPATCH, [](VARIANT& x) {   // an empty picture
        PICTDESC pd{sizeof pd, PICTYPE_NONE, {}};
        OleCreatePictureIndirect(&pd, IID_IDispatch, TRUE, reinterpret_cast<void**>(&x.pdispVal));
    });
    return v;
}

// One call as a script engine makes it: arguments from variables passed by
// reference, the result copied to a variable, everything cleared after.
HRESULT ScriptCall(IDispatch* d, DISPID id, WORD flags, std::vector<VARIANT> args) {
    std::vector<const VARIANT*> in;
    for (const VARIANT& a : args) in.push_back(&a);
    std::vector<VARIANT> vars;
    VARIANT result;
    const HRESULT hr = svtest::InvokeAsScript(d, id, flags, in, vars, result);
    // The result into a variable; a returned object is used once and let go.
    VARIANT copy;
    VariantInit(&copy);
    VariantCopy(&copy, &result);
    VariantClear(&result);
    if (copy.vt == VT_DISPATCH && copy.pdispVal) {
        UINT count = 0;
        copy.pdispVal->GetTypeInfoCount(&count);
    }
    VariantClear(&copy);
    // By-reference arguments read back, then the variables go.
    for (VARIANT& v : vars) {
        VARIANT back;
        VariantInit(&back);
        VariantCopy(&back, &v);
        VariantClear(&back);
        VariantClear(&v);
    }
    return hr;
}

class ScriptClient : public ::testing::TestWithParam<const wchar_t*> {
protected:
    void SetUp() override {
        module_ = LoadLibraryW((svtest::ExeDir() + L"\\" + GetParam()).c_str());
        ASSERT_TRUE(module_);
        ASSERT_EQ(LoadTypeLibEx((svtest::ExeDir() + L"\\" + GetParam()).c_str(), REGKIND_NONE, lib_.Put()), S_OK);
    }
    void TearDown() override {
        lib_ = {};
        // The module stays loaded: objects may be waiting for a message.
    }
    Ptr<IDispatch> Create(const CLSID& clsid) {
        auto get = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
            reinterpret_cast<void*>(GetProcAddress(module_, "DllGetClassObject")));
        Ptr<IClassFactory> factory;
        Ptr<IDispatch> d;
        if (get && SUCCEEDED(get(clsid, IID_IClassFactory, factory.PutVoid())))
            factory->CreateInstance(nullptr, IID_IDispatch, d.PutVoid());
        return d;
    }
    HMODULE module_ = nullptr;
    Ptr<ITypeLib> lib_;
};

std::wstring NameOf(ITypeInfo* ti, MEMBERID id) {
    BSTR name = nullptr;
    ti->GetDocumentation(id, &name, nullptr, nullptr, nullptr);
    std::wstring s = name ? name : L"";
    SysFreeString(name);
    return s;
}

TEST_P(ScriptClient, DegenerateValuesLeaveEveryHeapWhole) {
    const std::vector<CLSID> classes = ControlClasses(lib_.get());
    ASSERT_FALSE(classes.empty());
    for (const CLSID& clsid : classes) {
        Ptr<ITypeInfo> co;
        ASSERT_EQ(lib_->GetTypeInfoOfGuid(clsid, co.Put()), S_OK);
        const std::wstring cls = NameOf(co.get(), MEMBERID_NIL);
        SCOPED_TRACE(cls);
        Ptr<IDispatch> d = Create(clsid);
        ASSERT_TRUE(d);
        Ptr<ITypeInfo> ti;
        ASSERT_EQ(d->GetTypeInfo(0, LOCALE_USER_DEFAULT, ti.Put()), S_OK);
        TYPEATTR* a = nullptr;
        ti->GetTypeAttr(&a);
        struct Member {
            MEMBERID id;
            INVOKEKIND kind;
            SHORT params;
        };
        std::vector<Member> members;
        for (UINT i = 0; i < a->cFuncs; ++i) {
            FUNCDESC* f = nullptr;
            ti->GetFuncDesc(i, &f);
            // The properties (methods take handles and run actions).
            if (f->invkind != INVOKE_FUNC && f->cParams <= 2) members.push_back({f->memid, f->invkind, f->cParams});
            ti->ReleaseFuncDesc(f);
        }
        ti->ReleaseTypeAttr(a);
        std::vector<VARIANT> values = DegenerateValues(d.get());
        for (const Member& m : members) {
            const std::wstring name = NameOf(ti.get(), m.id);
            for (size_t v = 0; v < values.size(); ++v) {
                std::vector<VARIANT> args;
                if (m.kind == INVOKE_PROPERTYPUT || m.kind == INVOKE_PROPERTYPUTREF) {
                    // Indexed members get an index of the same value.
                    for (SHORT p = 1; p < m.params; ++p) args.push_back(values[v]);
                    args.push_back(values[v]);
                    ScriptCall(d.get(), m.id, m.kind == INVOKE_PROPERTYPUT ? DISPATCH_PROPERTYPUT : DISPATCH_PROPERTYPUTREF,
                               args);
                } else if (m.kind == INVOKE_PROPERTYGET) {
                    for (SHORT p = 0; p < m.params; ++p) args.push_back(values[v]);
                    ScriptCall(d.get(), m.id, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args);
                } else {
                    continue;
                }
                // Read back, as a script that prints it does.
                if (m.kind != INVOKE_PROPERTYGET && m.params == 1)
                    ScriptCall(d.get(), m.id, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {});
                ASSERT_TRUE(HeapsValid()) << name << " with value " << v;
            }
            // Every property read after each member's values.
            for (const Member& g : members) {
                if (g.kind != INVOKE_PROPERTYGET || g.params) continue;
                ScriptCall(d.get(), g.id, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {});
            }
            ASSERT_TRUE(HeapsValid()) << "reading back after " << name;
        }
        for (VARIANT& v : values) VariantClear(&v);
        d = {};
        ti = {};
        ASSERT_TRUE(HeapsValid()) << "after the last release";
    }
    // Messages the controls left (timers, posted work) run now.
    MSG msg;
    for (int i = 0; i < 50 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageW(&msg);
    EXPECT_TRUE(HeapsValid());
}

INSTANTIATE_TEST_SUITE_P(Libraries, ScriptClient, ::testing::Values(L"Tessavo.ocx", L"Kaldrien.ocx"));

}  // namespace
