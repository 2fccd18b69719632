// The type library as the built Kaldrien.ocx carries it, read through
// ITypeLib: identities and flags of every class, every enumeration with its
// members as published (names with blanks included, set after the IDL
// compiler ran; the build step checks its name hashes against every name
// the compiler wrote).
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <string>

#include "runtime/com/ptr.h"
#include "tests/support/typelib_reading.h"

namespace {

using rt::com::Ptr;

using svtest::GuidText;
using svtest::Str;

// Fixture for the control library, which the base class is given by file name; lib_ and the lookup
// helpers Info, Name, EnumMembers and the Expect checks used below come from that base.
class KaldrienTypeLib : public svtest::TypeLibTest {
protected:
    KaldrienTypeLib() : TypeLibTest(L"Kaldrien.ocx") {}
};

TEST_F(KaldrienTypeLib, LibraryIdentity) {
    TLIBATTR* a = nullptr;
    // GetLibAttr allocates the attribute block that ReleaseTLibAttr hands back below, so every
    // field is read before that call.
    ASSERT_EQ(lib_->GetLibAttr(&a), S_OK);
    EXPECT_EQ(GuidText(a->guid), L"{642F4B48-38AF-493C-865C-5412FA308F5A}");
    EXPECT_EQ(a->wMajorVerNum, 1);
    EXPECT_EQ(a->wMinorVerNum, 0);
    // Only the control bit is checked; other library flags may be set as well without failing the
    // test.
    EXPECT_TRUE(a->wLibFlags & LIBFLAG_FCONTROL);
    lib_->ReleaseTLibAttr(a);
    BSTR name = nullptr;
    // Index -1 asks for the documentation of the library itself, not of one of its types; only the
    // name is requested, so the other out pointers stay null.
    lib_->GetDocumentation(-1, &name, nullptr, nullptr, nullptr);
    EXPECT_EQ(Str(name), L"Kaldrien");
    SysFreeString(name);
}

TEST_F(KaldrienTypeLib, EveryClassIsAControlWithDualAndEvents) {
    // Each row ties a class name to its coclass GUID, its default dual interface and its default
    // event interface, all as registry-form strings compared with GuidText.
    struct Class {
        const wchar_t *name, *clsid, *iid, *events;
    } classes[] = {
        {L"Qd_CheckBox", L"{345073ED-273D-40A2-A918-8DF59213AD05}", L"{6F4F679E-BAA3-48BA-B64A-3F3C4329B6CE}",
         L"{10EC9DAA-4850-4DC6-98B2-4F1945382C62}"},
        {L"Qd_OptionButton", L"{623E994C-8866-469D-9144-D10843863114}", L"{5AC37747-5CFF-4547-B18A-8A207688582A}",
         L"{1941AB0F-8412-4992-A34D-F2A64CFD50C8}"},
        {L"Qd_Button", L"{227FB83F-6C30-47B0-9287-EE93E259AD81}", L"{77089779-F289-48A3-9316-99DEE83C5646}",
         L"{4E6000EA-E0C9-4EBD-98FC-CED5808A1898}"},
        {L"Qd_DTPicker", L"{9B767748-9592-4455-AB95-72223452949B}", L"{295130BA-3E33-4648-A789-F401FE23A344}",
         L"{8669AC10-5029-4699-8422-E52B0EA74CD5}"},
        {L"VH_Scroll", L"{DFC792F5-D3AC-4CA4-8BE0-6B9C03A67C23}", L"{B677A581-779D-4E8F-922B-02980C2B0F72}",
         L"{1CFBF5CB-B094-44A9-8A06-BF8A0C356C98}"},
        {L"Qd_ComboBox_Text", L"{8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}", L"{BCD54A65-BC0D-471A-92BF-AA9DA6E80D49}",
         L"{4ECD0905-067A-43C1-9BF2-40CFC6FAC83C}"},
        {L"Qd_Frame", L"{351F824E-4D0A-45A1-B129-FF90B47AF12E}", L"{253F14A4-8EA8-4B8A-B41E-7608811C5AD7}",
         L"{73E0262D-14DD-41E1-833D-A47EFCA1B10D}"},
    };
    for (const Class& c : classes) {
        SCOPED_TRACE(c.name);
        // The three lookups are independent, so a row fails if any one of its interfaces is
        // absent, even when the coclass is found.
        Ptr<ITypeInfo> co = Info(c.clsid), dual = Info(c.iid), events = Info(c.events);
        // A failed ASSERT returns from the whole test, so the rows after the first broken one go
        // unchecked.
        ASSERT_TRUE(co && dual && events);
        // Compares the coclass against the row's name and its two interface GUIDs.
        ExpectControlClass(co.get(), c.name, c.iid, c.events);
        TYPEATTR* a = nullptr;
        dual->GetTypeAttr(&a);
        // Masking with both flags and comparing with both requires each one: a dual interface
        // without the dispatchable bit, or the reverse, gives a different value.
        EXPECT_EQ(a->wTypeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE), TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE);
        dual->ReleaseTypeAttr(a);
        // Applied to the event interface: its arguments must be passed by reference.
        ExpectEventArgumentsByReference(events.get());
    }
}

// Every enumeration, member names and values in order. The gradient
// container's names hold blanks; the shared names of the other enumerations
// (Left_Justify) keep their underscore.
const struct Enumeration {
    // members is the enumeration as one string of Name=value pairs joined by '|', so a wrong
    // order, a missing member or a changed blank all fail the comparison.
    const wchar_t *guid, *name, *members;
} kEnumerations[] = {
    {L"{2A22E71F-B162-455C-AAA2-3F6FDADFEC08}", L"state", L"Unchecked=0|Checked=1|Grayed=2"},
    {L"{3814F2EF-DD2F-4266-A85F-8F0F4EAB84DA}", L"PAlignment", L"Left_Justify=0|Right_Justify=1"},
    {L"{D7641764-379A-42BE-BE02-F7A00B090FF9}", L"OAlignment", L"Left_Justify=0|Right_Justify=1"},
    {L"{9D79DE62-98E9-4BCA-BB7A-C4A50554BBC9}", L"isbAlign", L"isbCenter=0|isbleft=1|isbRight=2|isbTop=3|isbbottom=4"},
    {L"{0C923025-2B54-4D09-9487-7A503BBA6540}", L"QdAlignment", L"Left_Justify=0|Right_Justify=1|Center_Justify=2"},
    {L"{7CF6071B-1700-4422-AAB1-F4EABC3D5184}", L"Direction", L"HScroll=0|vScroll=1"},
    {L"{F7048579-3653-4924-929D-EAED763179BA}", L"ButtonType", L"ComBox=0|TextBox=1"},
    {L"{B3EB8F9B-82C8-45F1-9370-97E02294D44A}", L"QdComAlignment", L"Left_Justify=0|Right_Justify=1|Center_Justify=2"},
    {L"{84925D07-197B-428A-95A8-9EE9A0BF5E97}", L"XPThemes",
     L"XP Blue=0|XP Dark Blue=1|XP Dark Green=2|XP Green=3|XP Light Blue=4|XP Light Green=5|XP Orange=6|"
     L"XP Pastel Green=7|XP Purple=8|XP Red=9|XP Silver=10|XP Yellow=11"},
    {L"{5F7E4A3C-41C4-4F80-A8FA-38C10C31B7BF}", L"CaptionAlignment", L"Left Justify=0|Right Justify=1|Center=2"},
    {L"{BA9F9D96-2626-427A-952A-2C52B676A34B}", L"IconSizeEnum", L"Display Full Size=0|Size To Header=1"},
    {L"{73E42F3E-358D-4978-990D-48B99611008B}", L"IconAlignmentOptions", L"Align Left=0|Align Right=1"},
    {L"{01548EA5-590B-4EF2-9587-4F8AC8C384AE}", L"AutoResizeEvent",
     L"Double Left Button Click=0|Double Right Button Click=1"},
};

TEST_F(KaldrienTypeLib, EnumerationsAsPublished) {
    for (const Enumeration& e : kEnumerations) {
        SCOPED_TRACE(e.name);
        Ptr<ITypeInfo> ti = Info(e.guid);
        ASSERT_TRUE(ti);
        // The enumeration is found by GUID and then its name is checked, so a renamed type with
        // the right GUID still fails.
        EXPECT_EQ(Name(ti.get()), e.name);
        TYPEATTR* a = nullptr;
        ti->GetTypeAttr(&a);
        // The attribute block is only read between GetTypeAttr and ReleaseTypeAttr.
        EXPECT_EQ(a->typekind, TKIND_ENUM);
        ti->ReleaseTypeAttr(a);
        // EnumMembers renders the members in the same joined form as the table, in declaration
        // order.
        EXPECT_EQ(EnumMembers(ti.get()), e.members);
    }
    // A name with a blank is a name of the library; the placeholder it
    // replaced is not.
    struct Look {
        const wchar_t* name;
        // found is the expected answer of IsName for this name.
        BOOL found;
    } looks[] = {{L"Size To Header", TRUE}, {L"XP Pastel Green", TRUE}, {L"IconSizeEnum_Size_To_Header", FALSE}};
    for (const Look& l : looks) {
        // IsName takes a writable buffer and may rewrite it with the library's own casing, so a
        // copy is passed instead of the literal.
        std::wstring name = l.name;
        // Starting from the opposite of the expectation means a call that leaves the flag
        // untouched cannot pass.
        BOOL found = !l.found;
        // A hash of 0 lets IsName compute the hash itself.
        EXPECT_EQ(lib_->IsName(name.data(), 0, &found), S_OK);
        EXPECT_EQ(found, l.found) << name;
    }
}

}  // namespace
