// Reading a type library back in tests: a fixture over the library a built
// server carries, text of BSTRs, GUIDs and enumerations, and the checks of a
// control's coclass and of its events.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <string>

#include "runtime/com/ptr.h"
#include "tests/support/test_paths.h"

namespace svtest {

inline std::wstring Str(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

inline std::wstring GuidText(const GUID& g) {
    wchar_t buf[64];
    StringFromGUID2(g, buf, 64);
    return buf;
}

// The coclass implements two types: iid as its default interface and events
// as its default source.
inline void ExpectDefaultAndSource(ITypeInfo* co, const wchar_t* iid, const wchar_t* events) {
    TYPEATTR* a = nullptr;
    co->GetTypeAttr(&a);
    ASSERT_EQ(a->cImplTypes, 2);
    co->ReleaseTypeAttr(a);
    for (UINT i = 0; i < 2; ++i) {
        INT flags = 0;
        co->GetImplTypeFlags(i, &flags);
        HREFTYPE ref = 0;
        co->GetRefTypeOfImplType(i, &ref);
        rt::com::Ptr<ITypeInfo> t;
        co->GetRefTypeInfo(ref, t.Put());
        ASSERT_TRUE(t);
        TYPEATTR* ta = nullptr;
        t->GetTypeAttr(&ta);
        EXPECT_EQ(GuidText(ta->guid), i == 0 ? iid : events);
        EXPECT_EQ(flags, i == 0 ? IMPLTYPEFLAG_FDEFAULT : IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
        t->ReleaseTypeAttr(ta);
    }
}

// The type library of a server built next to the test (`file`, e.g.
// L"Kaldrien.ocx"), loaded without registering it.
class TypeLibTest : public ::testing::Test {
protected:
    explicit TypeLibTest(const wchar_t* file) : file_(file) {}

    void SetUp() override {
        ASSERT_EQ(LoadTypeLibEx((ExeDir() + L"\\" + file_).c_str(), REGKIND_NONE, lib_.Put()), S_OK);
    }

    // The type with this GUID; null where the library has none.
    rt::com::Ptr<ITypeInfo> Info(const std::wstring& guid) {
        GUID g{};
        CLSIDFromString(guid.c_str(), &g);
        rt::com::Ptr<ITypeInfo> ti;
        lib_->GetTypeInfoOfGuid(g, ti.Put());
        return ti;
    }

    // The name of a type (MEMBERID_NIL) or of one of its members.
    static std::wstring Name(ITypeInfo* ti, MEMBERID id = MEMBERID_NIL) {
        BSTR name = nullptr;
        ti->GetDocumentation(id, &name, nullptr, nullptr, nullptr);
        std::wstring s = Str(name);
        SysFreeString(name);
        return s;
    }

    static MEMBERID IdOf(ITypeInfo* ti, const wchar_t* name) {
        MEMBERID id = MEMBERID_NIL;
        LPOLESTR n = const_cast<LPOLESTR>(name);
        ti->GetIDsOfNames(&n, 1, &id);
        return id;
    }

    // An enumeration's members in order, as "Name=value|Name=value".
    static std::wstring EnumMembers(ITypeInfo* ti) {
        TYPEATTR* a = nullptr;
        ti->GetTypeAttr(&a);
        std::wstring members;
        for (UINT i = 0; i < a->cVars; ++i) {
            VARDESC* v = nullptr;
            ti->GetVarDesc(i, &v);
            if (i) members += L"|";
            members += Name(ti, v->memid) + L"=" + std::to_wstring(v->lpvarValue->lVal);
            ti->ReleaseVarDesc(v);
        }
        ti->ReleaseTypeAttr(a);
        return members;
    }

    // A control's coclass: its name, the control flag, and iid and events as
    // its default interface and default source.
    static void ExpectControlClass(ITypeInfo* co, const wchar_t* name, const wchar_t* iid, const wchar_t* events) {
        EXPECT_EQ(Name(co), name);
        TYPEATTR* a = nullptr;
        co->GetTypeAttr(&a);
        EXPECT_TRUE(a->wTypeFlags & TYPEFLAG_FCONTROL);
        co->ReleaseTypeAttr(a);
        ExpectDefaultAndSource(co, iid, events);
    }

    // Every argument of every event is passed by reference.
    static void ExpectEventArgumentsByReference(ITypeInfo* events) {
        TYPEATTR* a = nullptr;
        events->GetTypeAttr(&a);
        for (UINT i = 0; i < a->cFuncs; ++i) {
            FUNCDESC* f = nullptr;
            events->GetFuncDesc(i, &f);
            for (SHORT p = 0; p < f->cParams; ++p)
                EXPECT_EQ(f->lprgelemdescParam[p].tdesc.vt, VT_PTR) << Name(events, f->memid);
            events->ReleaseFuncDesc(f);
        }
        events->ReleaseTypeAttr(a);
    }

    rt::com::Ptr<ITypeLib> lib_;

private:
    const wchar_t* file_;
};

}  // namespace svtest
