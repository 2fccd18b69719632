// Type libraries built by widl with our oabase.idl: their interfaces derive
// from the real IDispatch and standard types come from stdole2.
#include <gtest/gtest.h>

#include "runtime/com/ptr.h"
#include "tests/runtime/control/testctl/testctl_ids.h"
#include "tests/support/test_paths.h"

namespace {

using rt::com::Ptr;

// The library GUID that the failure messages below call stdole2's; each type that should come from
// stdole2 is compared against it.
const GUID kStdOle = {0x00020430, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Asks the type info for the library that holds it and copies that library's GUID out before
// ReleaseTLibAttr frees the attribute block; it returns GUID_NULL when there is no containing
// library.
GUID LibOf(ITypeInfo* info) {
    Ptr<ITypeLib> lib;
    UINT index = 0;
    if (FAILED(info->GetContainingTypeLib(lib.Put(), &index))) return GUID_NULL;
    TLIBATTR* attr = nullptr;
    lib->GetLibAttr(&attr);
    const GUID g = attr->guid;
    lib->ReleaseTLibAttr(attr);
    return g;
}

// Reads the GUID of the type itself, the IID for an interface, and copies it out before the
// attribute block is released.
GUID GuidOf(ITypeInfo* info) {
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    const GUID g = attr->guid;
    info->ReleaseTypeAttr(attr);
    return g;
}

class TypeLibTest : public ::testing::Test {
protected:
    // REGKIND_NONE loads the library from the file beside the test executable without registering
    // it; an ASSERT failure in SetUp ends the test before its body runs.
    void SetUp() override {
        const std::wstring path = svtest::ExeDir() + L"\\" + testctl::kFile;
        ASSERT_EQ(LoadTypeLibEx(path.c_str(), REGKIND_NONE, lib_.Put()), S_OK);
        ASSERT_EQ(lib_->GetTypeInfoOfGuid(testctl::kIid, dual_.Put()), S_OK);
    }
    // The first parameter's type of member `id` (of the invoke kind given).
    TYPEDESC ParamType(DISPID id, INVOKEKIND kind, int param) {
        // Scans every FUNCDESC and matches on both memid and invkind, because a property's get and
        // put share one DISPID; `param` picks the parameter.
        TYPEATTR* attr = nullptr;
        dual_->GetTypeAttr(&attr);
        const UINT n = attr->cFuncs;
        dual_->ReleaseTypeAttr(attr);
        for (UINT i = 0; i < n; ++i) {
            FUNCDESC* f = nullptr;
            dual_->GetFuncDesc(i, &f);
            if (f->memid == id && f->invkind == kind) {
                TYPEDESC t = f->lprgelemdescParam[param].tdesc;
                dual_->ReleaseFuncDesc(f);
                return t;
            }
            dual_->ReleaseFuncDesc(f);
        }
        // On no match it records a failure and returns a zeroed TYPEDESC, whose vt is VT_EMPTY, so
        // Resolve then yields a null pointer.
        ADD_FAILURE() << "no member " << id;
        return {};
    }
    // Strips pointer levels, so VT_PTR to VT_USERDEFINED reaches the user type; any other base
    // kind gives an empty Ptr.
    Ptr<ITypeInfo> Resolve(const TYPEDESC& t) {
        const TYPEDESC* d = &t;
        while (d->vt == VT_PTR) d = d->lptdesc;
        Ptr<ITypeInfo> ref;
        if (d->vt == VT_USERDEFINED) dual_->GetRefTypeInfo(d->hreftype, ref.Put());
        return ref;
    }

    Ptr<ITypeLib> lib_;
    Ptr<ITypeInfo> dual_;
};

// Implemented type 0 of the dual interface is its base. It must be IDispatch by IID and also live
// in stdole2, not be a copy inside the test library.
TEST_F(TypeLibTest, DualInterfaceDerivesFromStdOleIDispatch) {
    HREFTYPE base = 0;
    ASSERT_EQ(dual_->GetRefTypeOfImplType(0, &base), S_OK);
    Ptr<ITypeInfo> parent;
    ASSERT_EQ(dual_->GetRefTypeInfo(base, parent.Put()), S_OK);
    EXPECT_EQ(GuidOf(parent.get()), IID_IDispatch);
    EXPECT_EQ(LibOf(parent.get()), kStdOle) << "IDispatch is a copy, not stdole2's";
}

TEST_F(TypeLibTest, AutomationTypesKeepTheirVariantKinds) {
    EXPECT_EQ(ParamType(testctl::kDescribe, INVOKE_FUNC, 0).vt, VT_VARIANT);
    EXPECT_EQ(ParamType(testctl::kDescribe, INVOKE_FUNC, 1).vt, VT_VARIANT);
    EXPECT_EQ(ParamType(testctl::kFail, INVOKE_FUNC, 0).vt, VT_BSTR);

    // DISPID -512 as property-putref: the message below calls its parameter Font, passed as a
    // pointer to a user-defined type.
    const TYPEDESC font = ParamType(-512, INVOKE_PROPERTYPUTREF, 0);
    EXPECT_EQ(font.vt, VT_PTR);
    Ptr<ITypeInfo> f = Resolve(font);
    ASSERT_TRUE(f);
    EXPECT_EQ(LibOf(f.get()), kStdOle) << "Font is not stdole2's";

    // DISPID -501 as property-put: its parameter, OLE_COLOR per the message, resolves to a
    // user-defined type too.
    Ptr<ITypeInfo> colour = Resolve(ParamType(-501, INVOKE_PROPERTYPUT, 0));
    ASSERT_TRUE(colour);
    EXPECT_EQ(LibOf(colour.get()), kStdOle) << "OLE_COLOR is not stdole2's";
}

// The coclass must carry the control flag and exactly two implemented types, in order: the dual
// interface first, then the events interface.
TEST_F(TypeLibTest, CoclassNamesDefaultAndSourceInterfaces) {
    Ptr<ITypeInfo> cls;
    ASSERT_EQ(lib_->GetTypeInfoOfGuid(testctl::kClsid, cls.Put()), S_OK);
    TYPEATTR* attr = nullptr;
    cls->GetTypeAttr(&attr);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FCONTROL);
    const UINT n = attr->cImplTypes;
    cls->ReleaseTypeAttr(attr);
    ASSERT_EQ(n, 2u);
    GUID found[2];
    for (UINT i = 0; i < 2; ++i) {
        HREFTYPE h = 0;
        cls->GetRefTypeOfImplType(i, &h);
        Ptr<ITypeInfo> t;
        cls->GetRefTypeInfo(h, t.Put());
        found[i] = GuidOf(t.get());
    }
    EXPECT_EQ(found[0], testctl::kIid);
    EXPECT_EQ(found[1], testctl::kEvents);
}

// Every interface of every library we build: its IDispatch is stdole2's.
TEST(TypeLibraries, EveryInterfaceDerivesFromStdOleIDispatch) {
    // Counts only interfaces whose walk ends on IDispatch, so the final check proves the loop
    // found something.
    int checked = 0;
    for (const wchar_t* file : {testctl::kFile, L"Tessavo.ocx", L"Kaldrien.ocx"}) {
        Ptr<ITypeLib> lib;
        const std::wstring path = svtest::ExeDir() + L"\\" + file;
        ASSERT_EQ(LoadTypeLibEx(path.c_str(), REGKIND_NONE, lib.Put()), S_OK) << file;
        for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
            Ptr<ITypeInfo> info;
            lib->GetTypeInfo(i, info.Put());
            TYPEATTR* attr = nullptr;
            info->GetTypeAttr(&attr);
            // Only interfaces and dispinterfaces with at least one base are walked.
            const bool itf = (attr->typekind == TKIND_INTERFACE || attr->typekind == TKIND_DISPATCH) &&
                             attr->cImplTypes >= 1;
            info->ReleaseTypeAttr(attr);
            if (!itf) continue;
            // Walk up to the root below IUnknown.
            Ptr<ITypeInfo> base = info;
            // The walk stops on a lookup failure, or when the parent is IUnknown, which leaves
            // base as the last type below it. It also stops on reaching IDispatch. For IFoo :
            // IDispatch the first pass sets base to IDispatch and stops; for IBar : IUnknown base
            // stays IBar and IBar is not counted.
            for (;;) {
                HREFTYPE h = 0;
                Ptr<ITypeInfo> parent;
                if (FAILED(base->GetRefTypeOfImplType(0, &h)) || FAILED(base->GetRefTypeInfo(h, parent.Put())))
                    break;
                if (GuidOf(parent.get()) == IID_IUnknown) break;
                base = parent;
                if (GuidOf(base.get()) == IID_IDispatch) break;
            }
            if (GuidOf(base.get()) == IID_IDispatch) {
                EXPECT_EQ(LibOf(base.get()), kStdOle) << file << " type " << i;
                ++checked;
            }
        }
    }
    // At least four IDispatch-rooted interfaces must be found across the three libraries.
    EXPECT_GE(checked, 4);
}

}  // namespace
