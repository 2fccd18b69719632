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
#include "tests/support/typelib_reading.h"

namespace {

using rt::com::Ptr;

// Fixture that reads the type library of Kaldrien.ocx through the shared helpers; each test below
// looks up type infos by GUID string.
class KeypadTypeLib : public svtest::TypeLibTest {
protected:
    KeypadTypeLib() : TypeLibTest(L"Kaldrien.ocx") {}
};

TEST_F(KeypadTypeLib, ClassesMembersAndEventsWithTheirIdentifiers) {
    // One expected control: the coclass GUID, its dual interface, its event interface, and the
    // name-to-DISPID pairs expected on each interface.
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
        // All three type infos are looked up by GUID string before anything is checked.
        Ptr<ITypeInfo> co = Info(c.clsid), dual = Info(c.iid), events = Info(c.events);
        // Stops this class's checks at once if any lookup failed, so no null pointer is used
        // below.
        ASSERT_TRUE(co && dual && events);
        ExpectControlClass(co.get(), c.name, c.iid, c.events);
        TYPEATTR* a = nullptr;
        dual->GetTypeAttr(&a);
        // The flag must be set on the interface itself, not only implied by the coclass.
        EXPECT_TRUE(a->wTypeFlags & TYPEFLAG_FDUAL);
        // Each GetTypeAttr is paired with ReleaseTypeAttr; the same pointer is reused for the
        // event interface below.
        dual->ReleaseTypeAttr(a);
        for (const auto& [name, id] : c.members) EXPECT_EQ(IdOf(dual.get(), name), id) << name;
        for (const auto& [name, id] : c.raised) EXPECT_EQ(IdOf(events.get(), name), id) << name;
        events->GetTypeAttr(&a);
        // Exactly the listed events: an extra or missing event function on the interface fails
        // here even when every listed name resolves.
        EXPECT_EQ(a->cFuncs, c.raised.size());
        events->ReleaseTypeAttr(a);
        ExpectEventArgumentsByReference(events.get());
    }
}

TEST_F(KeypadTypeLib, TheKeysEnumerations) {
    // An enumeration by GUID, its type name, and its members as name=value pairs joined by '|'.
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
        // The comparison is exact, so member order, names and values must all match.
        EXPECT_EQ(EnumMembers(ti.get()), e.members);
    }
}

}  // namespace
