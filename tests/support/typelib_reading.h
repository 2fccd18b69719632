// Reading a type library back in tests: text of BSTRs and GUIDs, and the
// check that a coclass names its dual interface and its event interface.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <string>

#include "runtime/com/ptr.h"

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

}  // namespace svtest
