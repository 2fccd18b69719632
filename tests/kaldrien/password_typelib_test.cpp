// The soft-keyboard key and the password box in the type library of the
// built Kaldrien.ocx: controls with dual interfaces, events by reference,
// the DISPIDs hosts bind to, and the key's enumerations.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/com/ptr.h"
#include "tests/support/test_paths.h"
#include "tests/support/typelib_reading.h"

namespace {

using rt::com::Ptr;
using svtest::Str;

class KeypadTypeLib : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(LoadTypeLibEx((svtest::ExeDir() + L"\\Kaldrien.ocx").c_str(), REGKIND_NONE, lib_.Put()), S_OK);
    }
    Ptr<ITypeInfo> Info(const wchar_t* guid) {
        GUID g{};
        CLSIDFromString(guid, &g);
        Ptr<ITypeInfo> ti;
        lib_->GetTypeInfoOfGuid(g, ti.Put());
        return ti;
    }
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
    Ptr<ITypeLib> lib_;
};

TEST_F(KeypadTypeLib, ClassesMembersAndEventsWithTheirIdentifiers) {
    struct Class {
        const wchar_t *name, *clsid, *iid, *events;
        std::vector<std::pair<const wchar_t*, MEMBERID>> members, raised;
    } classes[] = {
        {L"KeyCmd", L"{CF49B0E8-B34B-4CBF-A23E-F39F5D66EE7B}", L"{D305B223-C822-454E-89E9-4A54F3B40C39}",
         L"{F2093541-3D34-4FC2-9388-29C83A765557}",
         {{L"ButtonDown", 0x68030004}, {L"CaptionType", 0x68030003}, {L"MainCaption", 0x68030002},
          {L"Caption1", 0x68030001}, {L"Caption2", 0x68030000}},
         {{L"Click", 1}}},
        {L"PasswordBox", L"{9A553C4E-4BDD-4397-B56A-949E759A98FF}", L"{D3C50057-7A8A-42BA-A82C-F07B4D874DE3}",
         L"{080A3071-C467-4DE3-B16C-3FDD213E3D8F}",
         {{L"PicShow", 0x60030015}, {L"BackColor", 0x68030004}, {L"ForeColor", 0x68030003},
          {L"Password", 0x68030002}, {L"MaxLength", 0x68030001}, {L"Enabled", 0x68030000}},
         {{L"MouseLeave", 1}, {L"MouseEnter", 2}, {L"Click", 3}, {L"Change", 4}, {L"KeyDown", 5}, {L"KeyUp", 6},
          {L"KeyPress", 7}}},
    };
    for (const Class& c : classes) {
        SCOPED_TRACE(c.name);
        Ptr<ITypeInfo> co = Info(c.clsid), dual = Info(c.iid), events = Info(c.events);
        ASSERT_TRUE(co && dual && events);
        EXPECT_EQ(Name(co.get()), c.name);
        TYPEATTR* a = nullptr;
        co->GetTypeAttr(&a);
        EXPECT_TRUE(a->wTypeFlags & TYPEFLAG_FCONTROL);
        co->ReleaseTypeAttr(a);
        svtest::ExpectDefaultAndSource(co.get(), c.iid, c.events);
        dual->GetTypeAttr(&a);
        EXPECT_TRUE(a->wTypeFlags & TYPEFLAG_FDUAL);
        dual->ReleaseTypeAttr(a);
        for (const auto& [name, id] : c.members) EXPECT_EQ(IdOf(dual.get(), name), id) << name;
        for (const auto& [name, id] : c.raised) EXPECT_EQ(IdOf(events.get(), name), id) << name;
        events->GetTypeAttr(&a);
        EXPECT_EQ(a->cFuncs, c.raised.size());
        for (UINT i = 0; i < a->cFuncs; ++i) {
            FUNCDESC* f = nullptr;
            events->GetFuncDesc(i, &f);
            for (SHORT p = 0; p < f->cParams; ++p)
                EXPECT_EQ(f->lprgelemdescParam[p].tdesc.vt, VT_PTR) << Name(events.get(), f->memid);
            events->ReleaseFuncDesc(f);
        }
        events->ReleaseTypeAttr(a);
    }
}

TEST_F(KeypadTypeLib, TheKeysEnumerations) {
    struct Enumeration {
        const wchar_t *guid, *name, *members;
    } enums[] = {
        {L"{6D3E2B1A-5C0F-4E8B-9A71-2F64C8D03B15}", L"capType", L"Single_Caption=0|Double_Caption=1"},
        {L"{A8C41F27-93D6-4B0E-8E25-71B0D6F9C4A2}", L"Caption", L"Caption_1=0|Caption_2=1"},
    };
    for (const Enumeration& e : enums) {
        Ptr<ITypeInfo> ti = Info(e.guid);
        ASSERT_TRUE(ti) << e.name;
        EXPECT_EQ(Name(ti.get()), e.name);
        TYPEATTR* a = nullptr;
        ti->GetTypeAttr(&a);
        std::wstring members;
        for (UINT i = 0; i < a->cVars; ++i) {
            VARDESC* v = nullptr;
            ti->GetVarDesc(i, &v);
            if (i) members += L"|";
            members += Name(ti.get(), v->memid) + L"=" + std::to_wstring(v->lpvarValue->lVal);
            ti->ReleaseVarDesc(v);
        }
        ti->ReleaseTypeAttr(a);
        EXPECT_EQ(members, e.members);
    }
}

}  // namespace
