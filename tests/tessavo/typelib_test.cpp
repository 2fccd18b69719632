// The type library as the built Tessavo.ocx carries it, read through
// ITypeLib and compared with the library's published face: identities,
// type flags, every member's DISPID, kinds, flags, help string and
// parameter directions, and the events.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/com/ptr.h"
#include "tests/support/typelib_reading.h"

namespace {

using rt::com::Ptr;

// Event lines of the shared set from a first number, with or without help.
std::wstring Common(int first, const std::vector<std::wstring>& help) {
    // Each name carries its parameter count in parentheses, matching what Events prints. Common
    // numbers the ten events from `first` upward, so Common(2, {}) yields "2 KeyDown(2)" through
    // "11 MouseMove(5)". Indexing `help[i]` for i up to 9 means a non-empty `help` must hold at
    // least ten strings, as both tables here do.
    const wchar_t* names[] = {L"KeyDown(2)", L"KeyPress(1)", L"KeyUp(2)", L"MouseHover(0)", L"MouseLeave(0)",
                              L"MouseWheel(1)", L"MouseDown(5)", L"MouseUp(5)", L"MouseDblClick(5)",
                              L"MouseMove(5)"};
    std::wstring s;
    for (int i = 0; i < 10; ++i) {
        s += std::to_wstring(first + i) + L" " + names[i];
        // With an empty vector no help text is appended, for the classes whose shared events carry
        // no help string.
        if (!help.empty()) s += L" \"" + help[i] + L"\"";
        s += L"\n";
    }
    return s;
}

// These help strings are in the same order as the names in Common: key down, press and up, then
// hover, leave, wheel, down, up, double click and move.
const std::vector<std::wstring> kControlHelp = {
    L"Happens when a key is down", L"Happens when a key is pressed", L"Happens when a key is up",
    L"Happens when mouse enters control", L"Happens when mouse leaves control", L"Happens when control gets a wheel",
    L"Happens when control gets a click", L"Happens when control gets a mouseup",
    L"Happens when control gets a dblclick", L"Happens when mouse moves on control"};
// This is the same set worded for the subclassing class, nxMouseKeyEvents, whose events report on
// another control's window.
const std::vector<std::wstring> kSubclassedHelp = {
    L"Happens when subclassed control gets a keydown", L"Happens when subclassed control gets a keypress",
    L"Happens when subclassed control gets a keyup", L"Happens when mouse enters subclassed control",
    L"Happens when mouse leaves subclassed control", L"Happens when subclassed control gets a wheel",
    L"Happens when subclassed control gets a click", L"Happens when subclassed control gets a mouseup",
    L"Happens when subclassed control gets a dblclick", L"Happens when mouse moves on subclassed control"};

// Each row is one class as the library must show it. `name` is compared with the coclass
// documentation. The three GUID strings are looked up through Info. `members` and `eventLines` are
// compared as whole strings with the output of Members and Events, so any change in order, spacing
// or help text fails.
struct Expected {
    const wchar_t* name;
    const wchar_t* clsid;
    const wchar_t* iid;
    const wchar_t* events;
    // Each line reads "Name kinds DISPID [H] [U] ["help"]". The kinds letters are g (get), l
    // (put), r (putref) and m (method), in the order the functions appear. So "Caption gl" means
    // the getter comes before the putter.
    std::wstring members;
    std::wstring eventLines;
};

// Every class in this table is checked by EveryClassAsPublished. Rows whose shared events begin at
// 2 have one event of their own at DISPID 1 ahead of the set.
const Expected kClasses[] = {
    {L"nxOptionButton", L"{E7366F7F-620B-492C-A94E-F0FCE25ECCBC}", L"{EB1EB37B-4640-452B-BA24-B4201820EF09}",
     L"{13973EC0-564D-4739-B214-2F6ACA129302}",
     L"WindowProc m 6003000E \"Internal proc for subclassing\"\n"
     L"hDc g 6803000D\nhwnd g 6803000C\nBackStyle gl 6803000B\nCaption gl 6803000A\nForeColor gl 68030009\n"
     L"BackColor gl 68030008\nFont gr 68030007\nEnabled gl 68030006\nValue gl 68030005 U\nGroup gl 68030004\n"
     L"Alignment gl 68030003\nContainerHwnd g 68030002\nUnRefreshControl gl 68030001 \"Prevent to refresh control\"\n"
     L"Refresh m 60030021\n",
     L"1 Change(1)\n" + Common(2, {})},
    {L"nxCheck", L"{37054797-C686-4B56-BF0B-807CFF3129C0}", L"{58EB7B42-4B1B-488E-82B8-0F3D81A30B1F}",
     L"{C1EE1721-77F1-4C65-ADB1-BACC233BC454}",
     L"WindowProc m 6003000C \"Internal proc for subclassing\"\n"
     L"hDc g 6803000B \"Get the control hDc\"\nhwnd g 6803000A \"Handle of the control\"\n"
     L"BackStyle gl 68030009 \"Use a transparent control or not\"\nCaption gl 68030008 \"Caption to display\"\n"
     L"ForeColor gl 68030007 \"Color of text\"\nBackColor gl 68030006 \"Backcolor\"\nFont gr 68030005 \"Text font\"\n"
     L"Enabled gl 68030004 \"Enable or not the control\"\nValue gl 68030003 U \"Value\"\n"
     L"Alignment gl 68030002 H \"Text alignment\"\nUnRefreshControl gl 68030001 \"Prevent to refresh control\"\n"
     L"Refresh m 6003001E \"Refresh control\"\n",
     L"1 Click(0) \"Happens when control gets a click (left button)\"\n2 Change(1) \"Happens when value changes\"\n" +
         Common(3, kControlHelp)},
    {L"nxLabel", L"{682BAF1A-C5FB-4F5E-9949-1F001F666502}", L"{8C313A62-F3A4-4156-99C1-7506D5AA70EF}",
     L"{E8961FE3-3F12-41A4-ABEA-10577FDB327E}",
     L"WindowProc m 6003000E H \"Internal proc for subclassing\"\n"
     L"hDc g 6803000D\nhwnd g 6803000C\nBackStyle gl 6803000B\nCaption gl 6803000A U\nForeColor gl 68030009\n"
     L"BackColor gl 68030008\nFont gr 68030007\nEnabled gl 68030006\nAlignment gl 68030005\nBorderStyle gl 68030004\n"
     L"BorderColor gl 68030003\nAutoSize gl 68030002\nUnRefreshControl gl 68030001 \"Prevent to refresh control\"\n"
     L"Refresh m 6003001D\n",
     Common(1, {})},
    {L"nxTimer", L"{EE79BD0A-44FF-46D8-9A9E-96B6E752005E}", L"{4C9B9D3E-2950-4A99-A641-CDC3135C482E}",
     L"{0D5373BB-BD00-4124-9803-E45563C9C34C}",
     L"Enabled gl 68030001 \"Enable or not the control\"\nInterval gl 68030000 \"Interval of timer\"\n",
     L"1 Timer(0) \"Happens each [interval] ms\"\n"},
    {L"nxMouseKeyEvents", L"{5AD3BFF9-648E-4381-A339-785709D24FB7}", L"{928A7CF3-82F6-432A-B239-6CC6BFA1B981}",
     L"{7FF03C88-84BB-49E2-A4EB-D0571F09C73D}",
     L"WindowProc m 60030001 \"Internal proc for subclassing\"\n"
     L"LaunchKeyMouseEvents m 60030004 \"Start subclassing of control\"\n"
     L"ControlHwnd gl 68030000 \"hWnd of the control you want to subclass\"\n",
     Common(1, kSubclassedHelp)},
    {L"nxBar", L"{C3E31732-321F-4CB9-A719-2BD8F7CEAB7F}", L"{B0054E7B-EE01-4799-B003-7817D8784312}",
     L"{71F4E9B0-F153-47C4-BD9D-1DF582FE4B71}",
     L"WindowProc m 60030019 H \"Internal proc for subclassing\"\n"
     L"Alignment gl 68030018 \"Text alignment\"\nForeColor gl 68030017 \"Text color\"\n"
     L"Value gl 68030016 U \"Current value\"\n"
     L"InteractiveButton gl 68030015 \"Define wich button is used to Interactive option\"\n"
     L"InteractiveControl gl 68030014 \"Active or not the Interactive option (allows to change value by using "
     L"mouse)\"\n"
     L"DisplayLabel gl 68030013 \"Define how to display label\"\nFont gr 68030012 \"Text font\"\n"
     L"DisplayBorder gl 68030011 \"Display or not the border\"\n"
     L"BackPicture gr 68030010 \"Define the picture wich is displayed on the back of the control\"\n"
     L"FrontPicture gr 6803000F \"Define the picture wich is displayed on the top of the control\"\n"
     L"LeftColor gl 6803000E \"Left color of the gradient\"\nBorderStyle gl 6803000D \"3D effect or not\"\n"
     L"Decimals gl 6803000C \"Number of decimal to use to display percentage\"\n"
     L"RightColor gl 6803000B \"Right color of the gradient\"\nBackColorTop gl 6803000A \"Top backcolor\"\n"
     L"BackColorBottom gl 68030009 \"Bottom backcolor\"\nOffSetX gl 68030008 \"Offset (pixels) of text\"\n"
     L"OffSetY gl 68030007 \"Offset (pixels) of text\"\nMin gl 68030006 \"Min of the range\"\n"
     L"Max gl 68030005 \"Max of the range\"\nBorderColor gl 68030004 \"Color of the border\"\n"
     L"GradientMode gl 68030003 \"Define how to display gradient\"\nhwnd g 68030002 \"Handle of the control\"\n"
     L"UnRefreshControl gl 68030001 \"Prevent to refresh control\"\n",
     L"1 Change(2) \"Happens when Value is changed\"\n2 KeyPress(1) \"Happens when a key is pressed\"\n"
     L"3 KeyDown(2) \"Happens when a key is down\"\n4 KeyUp(2) \"Happens when a key is up\"\n"
     L"5 Click(0) \"Happens when control gets a click (left button)\"\n"
     L"6 DblClick(0) \"Happens when control gets a dblclick (left button)\"\n"
     L"7 InteractionComplete(2) \"Happens when interaction is completed.\"\n"
     L"8 ValueIsMax(1) \"Happens when Value=Max\"\n9 ValueIsMin(1) \"Happens when Value=Min\"\n"
     L"10 MouseWheel(1) \"Happens when control gets a wheel\"\n11 MouseHover(0) \"Happens when mouse enters control\"\n"
     L"12 MouseLeave(0) \"Happens when mouse leaves control\"\n13 MouseDown(5) \"Happens when control getsa click\"\n"
     L"14 MouseUp(5) \"Happens when control gets a mouseup\"\n"
     L"15 MouseDblClick(5) \"Happens when control gets a dblclick\"\n"
     L"16 MouseMove(5) \"Happens when mouse moves on control\"\n"},
    {L"nxUpDown", L"{D61D10CE-E5B1-4DF2-BE8C-74CE3A2131E3}", L"{ADB28CE8-9A99-4C76-9062-5E73E572F03D}",
     L"{86889122-E155-4D39-9888-68DEF99947A3}",
     L"WindowProc m 60030010 \"Internal proc for subclassing\"\n"
     L"hDc g 6803000F\nhwnd g 6803000E\nBorderColor gl 6803000D\nArrowColor gl 6803000C H\n"
     L"FrontColor gl 6803000B\nEnabled gl 6803000A\nMin gl 68030009\nMax gl 68030008\nValue gl 68030007\n"
     L"SmallChange gl 68030006\nDownColor gl 68030005\nMouseHoverColor gl 68030004\nMouseInterval gl 68030003\n"
     L"Direction gl 68030002\nUnRefreshControl gl 68030001 \"Prevent to refresh control\"\nRefresh m 60030021\n",
     L"1 Change(1)\n" + Common(2, {})},
    {L"nxSysTray", L"{24EEE5B9-8CC4-4287-8C94-724FA5804634}", L"{298075F5-E38C-4F39-B4E0-776FBE62690F}",
     L"{0FCC9F25-DF94-4ACC-95CA-327B689C9988}",
     L"WindowProc m 60030004\nIsInTray g 68030003\nBalloonTipString gl 68030002\nIcon gr 68030001\n"
     L"PreventFromCrash gl 68030000\nAddToTray m 6003000D\nRemoveFromTray m 6003000E\nRefreshAllIcons2 m 6003000F\n",
     L"1 MouseUp(2)\n2 MouseDown(2)\n3 MouseDblClick(2)\n4 MouseMove(2)\n"},
    // Frame, command and toggle buttons:
    {L"nxFrame", L"{72FC0DC7-D0E9-42E9-BF75-C8B7A68BC37B}", L"{1B8B22F3-7C72-4124-8399-188CC8034F16}",
     L"{6989B26E-EC37-456A-A8FE-DF18FC087FB7}",
     L"WindowProc m 6003001E H \"Internal proc for subclassing\"\n"
     L"hDc g 6803001D \"Get the control hDc\"\nhwnd g 6803001C \"Handle of the control\"\n"
     L"BackStyle gl 6803001B \"Use a transparent control or not\"\nTextPosition gl 6803001A \"Text position\"\n"
     L"Caption gl 68030019 \"Text to display\"\nShowTitle gl 68030018 \"Display title zone or not\"\n"
     L"TitleHeight gl 68030017 \"Height of the title zone\"\nForeColor gl 68030016 \"Text color\"\n"
     L"TitleColor1 gl 68030015 \"Color1 of the title gradient\"\n"
     L"TitleColor2 gl 68030014 \"Color2 of the title gradient\"\n"
     L"BackColor1 gl 68030013 \"Color1 of the back gradient\"\nBackColor2 gl 68030012 \"Color2 of the back gradient\"\n"
     L"Font gr 68030011 \"Text font\"\nShowBackGround gl 68030010 \"Display background or not\"\n"
     L"TitleGradient gl 6803000F \"Title gradient type\"\nBackGradient gl 6803000E \"Type of back gradient\"\n"
     L"Enabled gl 6803000D \"Enable control or not\"\nBorderColor gl 6803000C \"Color of the border\"\n"
     L"DisplayBorder gl 6803000B \"Display border or not\"\nBreakCorner gl 6803000A \"Use rounded corner or not\"\n"
     L"Picture gr 68030009 \"Picture to display on the title zone\"\n"
     L"RoundAngle gl 68030008 \"Use rounded corners or not\"\nBorderWidth gl 68030007 \"Width of the border\"\n"
     L"PictureAlignment gl 68030006 \"Picture alignment\"\nDisplayPicture gl 68030005 \"Display picture or not\"\n"
     L"PictureOffsetX gl 68030004 \"Offset (twips) of the picture\"\n"
     L"PictureOffsetY gl 68030003 \"Offset (twips) of the picture\"\n"
     L"GrayPictureWhenDisabled gl 68030002 \"Use a gray (or color) picture when control is not enabled\"\n"
     L"UnRefreshControl gl 68030001 \"Prevent to refresh control\"\nRefresh m 60030031 \"Refresh control\"\n",
     Common(1, kControlHelp)},
    {L"nxCommand", L"{2F3696C6-1B48-4D90-9BE7-9ECBBBB109F9}", L"{99F09420-57A4-4A24-A6CB-41C33032C1B1}",
     L"{A63AB656-CC6B-42BC-B963-2F6D6C42D6FB}",
     L"WindowProc m 60030019 H \"Internal proc for subclassing\"\n"
     L"hDc g 68030018 \"Get the control hDc\"\nhwnd g 68030017 \"Handle of the control\"\n"
     L"TextPosition gl 68030016 \"Text position\"\nCaption gl 68030015 \"Text to display\"\n"
     L"ForeColor gl 68030014 \"Text color\"\nBackColor1 gl 68030013 \"Color1 of the back gradient\"\n"
     L"BackColor2 gl 68030012 \"Color2 of the back gradient\"\n"
     L"BackColorPushed1 gl 68030011 \"Color1 of the back gradient when command is pushed\"\n"
     L"BackColorPushed2 gl 68030010 \"Color2 of the back gradient when command is pushed\"\n"
     L"Font gr 6803000F \"Text font\"\nBackGradient gl 6803000E \"Type of back gradient\"\n"
     L"Enabled gl 6803000D \"Enable or not control\"\nBorderColor gl 6803000C \"Color of the border\"\n"
     L"BreakCorner gl 6803000B \"Use round corner or not\"\nPicture gr 6803000A \"Picture to display\"\n"
     L"PictureAlignment gl 68030009 \"Alignment of the picture\"\nDisplayPicture gl 68030008 \"Display a picture or not\"\n"
     L"PictureOffsetX gl 68030007 \"Offset (twips) of picture\"\nPictureOffsetY gl 68030006 \"Offset (twips) of picture\"\n"
     L"GrayPictureWhenDisabled gl 68030005 \"Use a gray picture (or color picture) when control is not enabled\"\n"
     L"DrawFocus gl 68030004 \"Draw focus when control has focus\"\n"
     L"DrawMouseInRect gl 68030003 \"Draw focus when mouse is hover control\"\n"
     L"DisabledBackColor gl 68030002 \"Color of then back color when control is not enabled\"\n"
     L"UnRefreshControl gl 68030001 \"Prevent to refresh control\"\nRefresh m 6003002D \"Refresh the control\"\n",
     L"1 Click(0) \"Happens when control gets a click (leftbutton)\"\n" + Common(2, kControlHelp)},
    {L"nxToggleButton", L"{060E8DC8-B1F0-4F4E-9D72-48D2BBBEEE47}", L"{FDA9293F-7174-4784-A96F-D598B4EA90A9}",
     L"{63835DCA-A8B4-40F8-AE5C-370DE5E60181}",
     L"WindowProc m 6003001A H \"Internal proc for subclassing\"\n"
     L"hDc g 68030019\nhwnd g 68030018\nTextPosition gl 68030017\nCaption gl 68030016\nForeColor gl 68030015\n"
     L"BackColor1 gl 68030014\nBackColor2 gl 68030013\nBackColorPushed1 gl 68030012\nBackColorPushed2 gl 68030011\n"
     L"Font gr 68030010\nBackGradient gl 6803000F\nEnabled gl 6803000E\nBorderColor gl 6803000D\n"
     L"BreakCorner gl 6803000C\nPicture gr 6803000B\nPictureAlignment gl 6803000A\nDisplayPicture gl 68030009\n"
     L"PictureOffsetX gl 68030008\nPictureOffsetY gl 68030007\nGrayPictureWhenDisabled gl 68030006\n"
     L"DrawFocus gl 68030005\nDrawMouseInRect gl 68030004\nDisabledBackColor gl 68030003\nValue gl 68030002 U\n"
     L"UnRefreshControl gl 68030001 \"Prevent to refresh control\"\nRefresh m 6003002E\n",
     L"1 Click(0)\n" + Common(2, {})},
};

using svtest::GuidText;
using svtest::Str;

// lib_ and Info come from svtest::TypeLibTest, opened on the named file. The tests use Info as a
// lookup by GUID string that yields a null pointer when the type is absent.
class TypeLib : public svtest::TypeLibTest {
protected:
    TypeLib() : TypeLibTest(L"Tessavo.ocx") {}
    // Returns the wTypeFlags of a type. The value is copied out before ReleaseTypeAttr, because
    // the TYPEATTR may not be read after it is released.
    static WORD Flags(ITypeInfo* ti) {
        TYPEATTR* a = nullptr;
        ti->GetTypeAttr(&a);
        const WORD f = a->wTypeFlags;
        ti->ReleaseTypeAttr(a);
        return f;
    }
    // The members of a dual interface (its own functions) as text lines;
    // `directions` collects the flags of the value parameters of puts.
    static std::wstring Members(ITypeInfo* dual, std::wstring& directions) {
        // For a dual dispinterface, index -1 of GetRefTypeOfImplType yields its vtable interface
        // half. On that half, property gets and puts appear as separate functions with distinct
        // invkinds. If the call fails, the given type info is read as it is.
        Ptr<ITypeInfo> ti;
        HREFTYPE ref = 0;
        if (SUCCEEDED(dual->GetRefTypeOfImplType(-1, &ref))) dual->GetRefTypeInfo(ref, ti.Put());
        else ti = Ptr<ITypeInfo>(dual);
        TYPEATTR* a = nullptr;
        ti->GetTypeAttr(&a);
        // There is one entry per member name. Its kinds string grows as further functions with the
        // same name arrive.
        struct Member {
            std::wstring name, kinds;
            MEMBERID id;
            WORD flags;
            std::wstring help;
        };
        std::vector<Member> members;
        // cFuncs counts only this interface's own functions, so the inherited IDispatch and
        // IUnknown methods never appear in the text.
        for (UINT i = 0; i < a->cFuncs; ++i) {
            FUNCDESC* f = nullptr;
            ti->GetFuncDesc(i, &f);
            BSTR name = nullptr, help = nullptr;
            // Looking up by memid returns the member's name and its help string.
            ti->GetDocumentation(f->memid, &name, &help, nullptr, nullptr);
            // For example, a property with get and let yields 'g' and then 'l', and a method
            // yields 'm'.
            const wchar_t kind = f->invkind == INVOKE_PROPERTYGET ? L'g' : f->invkind == INVOKE_PROPERTYPUT ? L'l'
                                 : f->invkind == INVOKE_PROPERTYPUTREF                              ? L'r'
                                                                                                    : L'm';
            // The first parameter of a let or set carries the value. Its flags are reduced to the
            // in and out bits, giving 1 (in), 2 (out) or 3 (both), and recorded as, for example,
            // "Caption:3 ".
            if (kind == L'l' || kind == L'r') {
                directions += Str(name) + L":" + std::to_wstring(f->lprgelemdescParam[0].paramdesc.wParamFlags &
                                                                  (PARAMFLAG_FIN | PARAMFLAG_FOUT)) + L" ";
            }
            // Each of WindowProc's first four parameters must carry exactly PARAMFLAG_FIN. Any
            // other flags add the marker "WindowProc! " that the tests search for.
            if (kind == L'm' && Str(name) == L"WindowProc") {
                for (int p = 0; p < 4; ++p)
                    if (f->lprgelemdescParam[p].paramdesc.wParamFlags != PARAMFLAG_FIN) directions += L"WindowProc! ";
            }
            // The DISPID, function flags and help kept for a merged name are those of its first
            // function. The put's own DISPID or flags therefore never reach the text, and the
            // output order is the order of first appearance.
            auto it = std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.name == Str(name); });
            if (it == members.end()) members.push_back({Str(name), std::wstring(1, kind), f->memid, f->wFuncFlags, Str(help)});
            else it->kinds += kind;
            // Both BSTRs and the FUNCDESC are freed on every pass, since each pass fetches new
            // ones.
            SysFreeString(name);
            SysFreeString(help);
            ti->ReleaseFuncDesc(f);
        }
        ti->ReleaseTypeAttr(a);
        std::wostringstream out;
        for (const Member& m : members) {
            wchar_t id[16];
            // DISPIDs are printed as eight upper-case hex digits through an unsigned cast. For
            // example, 0x6803000D prints as "6803000D". The 16-character buffer holds the eight
            // digits and the terminator.
            swprintf(id, 16, L"%08X", static_cast<unsigned>(m.id));
            out << m.name << L" " << m.kinds << L" " << id;
            // Markers follow a fixed order: H for hidden, U for user-interface default, then the
            // quoted help only when it is non-empty. This gives lines like "Value gl 68030003 U
            // \"Value\"".
            if (m.flags & FUNCFLAG_FHIDDEN) out << L" H";
            if (m.flags & FUNCFLAG_FUIDEFAULT) out << L" U";
            if (!m.help.empty()) out << L" \"" << m.help << L"\"";
            out << L"\n";
        }
        return out.str();
    }
    // Lists each event function in order as "memid Name(cParams)", with the DISPID in decimal, so
    // "1 Change(1)". Nothing is merged, and help is appended whenever the BSTR is non-null. Every
    // parameter that is not both in and out and typed as a pointer adds the event's name to
    // `directions`.
    static std::wstring Events(ITypeInfo* ti, std::wstring& directions) {
        TYPEATTR* a = nullptr;
        ti->GetTypeAttr(&a);
        std::wostringstream out;
        for (UINT i = 0; i < a->cFuncs; ++i) {
            FUNCDESC* f = nullptr;
            ti->GetFuncDesc(i, &f);
            BSTR name = nullptr, help = nullptr;
            ti->GetDocumentation(f->memid, &name, &help, nullptr, nullptr);
            // Streaming a MEMBERID prints it in decimal, which is why the event tables number 1,
            // 2, 3 while the member tables use hex.
            out << f->memid << L" " << Str(name) << L"(" << f->cParams << L")";
            if (help) out << L" \"" << Str(help) << L"\"";
            out << L"\n";
            // An event name is added once per offending parameter. A single by-value argument is
            // therefore enough to make the tests' emptiness check fail.
            for (SHORT p = 0; p < f->cParams; ++p)
                if (f->lprgelemdescParam[p].paramdesc.wParamFlags != (PARAMFLAG_FIN | PARAMFLAG_FOUT) ||
                    !(f->lprgelemdescParam[p].tdesc.vt == VT_PTR))
                    directions += Str(name) + L" ";
            SysFreeString(name);
            SysFreeString(help);
            ti->ReleaseFuncDesc(f);
        }
        ti->ReleaseTypeAttr(a);
        return out.str();
    }
};

TEST_F(TypeLib, LibraryIdentity) {
    TLIBATTR* a = nullptr;
    // ASSERT stops the test if GetLibAttr fails, before `a` is dereferenced.
    ASSERT_EQ(lib_->GetLibAttr(&a), S_OK);
    EXPECT_EQ(GuidText(a->guid), L"{8F529492-C7CB-4526-8A57-A7A1A2A3C1D9}");
    EXPECT_EQ(a->wMajorVerNum, 1);
    EXPECT_EQ(a->wMinorVerNum, 0);
    EXPECT_EQ(a->lcid, 0u);
    // Only the control bit is tested here; other library flags are left free.
    EXPECT_TRUE(a->wLibFlags & LIBFLAG_FCONTROL);
    lib_->ReleaseTLibAttr(a);
    BSTR name = nullptr, help = nullptr;
    // Index -1 asks for the library's own name and help string rather than those of a contained
    // type.
    lib_->GetDocumentation(-1, &name, &help, nullptr, nullptr);
    EXPECT_EQ(Str(name), L"Tessavo");
    EXPECT_EQ(Str(help), L"Tessavo");
    SysFreeString(name);
    SysFreeString(help);
}

TEST_F(TypeLib, EveryClassAsPublished) {
    for (const Expected& c : kClasses) {
        // Each failure inside the loop is tagged with the class name, so a mismatch points to its
        // row in kClasses.
        SCOPED_TRACE(c.name);
        // All three lookups must succeed before any of the infos is used, and the ASSERT ends the
        // test on the first class with a missing type.
        Ptr<ITypeInfo> co = Info(c.clsid), dual = Info(c.iid), events = Info(c.events);
        ASSERT_TRUE(co && dual && events);
        BSTR name = nullptr;
        co->GetDocumentation(-1, &name, nullptr, nullptr, nullptr);
        EXPECT_EQ(Str(name), c.name);
        SysFreeString(name);
        // This is an exact comparison, so TYPEFLAG_FCANCREATE or any other extra flag on the
        // coclass fails it.
        EXPECT_EQ(Flags(co.get()), TYPEFLAG_FCONTROL) << "a control, not creatable";
        {
            HREFTYPE ref = 0;
            Ptr<ITypeInfo> vtable;
            ASSERT_EQ(dual->GetRefTypeOfImplType(-1, &ref), S_OK);
            // This fetches the vtable half of the dual, the same way Members does, so both halves'
            // flags can be checked.
            dual->GetRefTypeInfo(ref, vtable.Put());
            // Dual, hidden, nonextensible, oleautomation (the dispatch half
            // widl writes carries all of them but oleautomation).
            EXPECT_EQ(Flags(vtable.get()), 0x11D0);
            // ORing in the automation flag makes the comparison pass whether or not the dispatch
            // half carries it.
            EXPECT_EQ(Flags(dual.get()) | TYPEFLAG_FOLEAUTOMATION, 0x11D0);
        }
        // Hidden, nonextensible, dispatchable.
        EXPECT_EQ(Flags(events.get()), 0x1090);
        // The coclass's default interface and default source.
        svtest::ExpectDefaultAndSource(co.get(), c.iid, c.events);
        // A single string collects the put-value flags and the WindowProc markers from Members,
        // for the three searches below.
        std::wstring directions;
        EXPECT_EQ(Members(dual.get(), directions), c.members);
        // Every Let and Set parameter is passed by reference, in and out.
        EXPECT_EQ(directions.find(L":1 "), std::wstring::npos) << directions;
        EXPECT_EQ(directions.find(L":2 "), std::wstring::npos) << directions;
        // The marker is written only by Members when one of WindowProc's first four parameters is
        // flagged other than in.
        EXPECT_EQ(directions.find(L"WindowProc!"), std::wstring::npos) << "WindowProc takes its four by value";
        std::wstring eventDirections;
        EXPECT_EQ(Events(events.get(), eventDirections), c.eventLines);
        // Empty means every argument of every event was an in-and-out pointer.
        EXPECT_TRUE(eventDirections.empty()) << "event arguments by reference: " << eventDirections;
    }
}

// The scroll bars and their settings object.
TEST_F(TypeLib, ScrollBarsAsPublished) {
    // Both scroll bars share the table's layout. Common(2, {}) ends at DISPID 11, so Scroll
    // follows at 12. nxHScroll's "ScrollWidth lg" requires its put to come before its get in the
    // function list.
    const Expected bars[] = {
        {L"nxHScroll", L"{B48F29B8-D0DA-4633-8E08-3C08D2F6BD30}", L"{29A49584-2F4C-46F6-9DDE-461E6CFF5802}",
         L"{1BC38F7B-FDB8-490B-A49B-92641B45B602}",
     L"WindowProc m 60030015 H \"Internal proc for subclassing\"\n"
     L"hDc g 68030014\n"
     L"hwnd g 68030013\n"
     L"BackColor gl 68030012\n"
     L"BorderColor gl 68030011\n"
     L"ArrowColor gl 68030010\n"
     L"FrontColor gl 6803000F\n"
     L"Enabled gl 6803000E\n"
     L"EnableWheel gl 6803000D\n"
     L"ScrollWidth lg 6803000C\n"
     L"Min gl 6803000B\n"
     L"Max gl 6803000A\n"
     L"Value gl 68030009\n"
     L"SmallChange gl 68030008\n"
     L"LargeChange gl 68030007\n"
     L"WheelChange gl 68030006\n"
     L"DownColor gl 68030005\n"
     L"MouseHoverColor gl 68030004\n"
     L"MouseInterval gl 68030003\n"
     L"LargeChangeColor gl 68030002\n"
     L"UnRefreshControl gl 68030001 \"Prevent to refresh control\"\n"
     L"Refresh m 60030027\n",
         L"1 Change(1)\n" + Common(2, {}) + L"12 Scroll(0)\n"},
        {L"nxVScroll", L"{340E898B-FC2D-4148-9596-1F46FEC5E29D}", L"{156FC28E-A776-4EFA-B641-0B30FCCDC0DF}",
         L"{D28FA7A4-C7EA-4BC6-A7D9-9ED0BE865F4D}",
     L"WindowProc m 60030015 \"Internal proc for subclassing\"\n"
     L"hDc g 68030014\n"
     L"hwnd g 68030013\n"
     L"BackColor gl 68030012\n"
     L"BorderColor gl 68030011\n"
     L"ArrowColor gl 68030010 H\n"
     L"FrontColor gl 6803000F\n"
     L"Enabled gl 6803000E\n"
     L"EnableWheel gl 6803000D\n"
     L"ScrollHeight gl 6803000C\n"
     L"Min gl 6803000B\n"
     L"Max gl 6803000A\n"
     L"Value gl 68030009\n"
     L"SmallChange gl 68030008\n"
     L"LargeChange gl 68030007\n"
     L"WheelChange gl 68030006 U\n"
     L"DownColor gl 68030005\n"
     L"MouseHoverColor gl 68030004\n"
     L"MouseInterval gl 68030003\n"
     L"LargeChangeColor gl 68030002\n"
     L"UnRefreshControl gl 68030001 \"Prevent to refresh control\"\n"
     L"Refresh m 60030027\n",
         L"1 Change(1)\n" + Common(2, {}) + L"12 Scroll(0)\n"},
    };
    // This loop repeats the main checks but leaves out the coclass name, the vtable half's flags
    // and the out-only search that EveryClassAsPublished performs.
    for (const Expected& c : bars) {
        SCOPED_TRACE(c.name);
        Ptr<ITypeInfo> co = Info(c.clsid), dual = Info(c.iid), events = Info(c.events);
        ASSERT_TRUE(co && dual && events);
        EXPECT_EQ(Flags(co.get()), TYPEFLAG_FCONTROL);
        EXPECT_EQ(Flags(dual.get()) | TYPEFLAG_FOLEAUTOMATION, 0x11D0);
        EXPECT_EQ(Flags(events.get()), 0x1090);
        svtest::ExpectDefaultAndSource(co.get(), c.iid, c.events);
        std::wstring directions, eventDirections;
        EXPECT_EQ(Members(dual.get(), directions), c.members);
        EXPECT_EQ(directions.find(L":1 "), std::wstring::npos) << directions;
        EXPECT_EQ(directions.find(L"WindowProc!"), std::wstring::npos);
        EXPECT_EQ(Events(events.get(), eventDirections), c.eventLines);
        EXPECT_TRUE(eventDirections.empty()) << eventDirections;
    }
    // The settings object: a creatable, predeclared application object.
    Ptr<ITypeInfo> co = Info(L"{E85D1B21-FFDD-4937-A7E9-B69FE7351F34}");
    // This is the settings object's dual, read the same way as the controls' duals.
    Ptr<ITypeInfo> dual = Info(L"{F098CE5A-4B29-4D59-9ABD-02998CCD9782}");
    ASSERT_TRUE(co && dual);
    // This is an exact comparison, so the settings coclass must carry no control flag.
    EXPECT_EQ(Flags(co.get()), 0x0B);
    EXPECT_EQ(Flags(dual.get()) | TYPEFLAG_FOLEAUTOMATION, 0x11D0);
    std::wstring directions;
    // Unlike the controls, this object lists no WindowProc, Refresh or help strings, and its Min,
    // Max and Height are get-only. The directions it collects are not checked here.
    EXPECT_EQ(Members(dual.get(), directions),
              L"hDc g 68030015\nhwnd g 68030014\nBackColor gl 68030013\nBorderColor gl 68030012\n"
              L"ArrowColor gl 68030011\nFrontColor gl 68030010\nEnabled gl 6803000F\nEnableWheel gl 6803000E\n"
              L"ScrollHeight gl 6803000D\nMin g 6803000C\nMax g 6803000B\nValue gl 6803000A\n"
              L"SmallChange gl 68030009\nLargeChange gl 68030008\nWheelChange gl 68030007\n"
              L"DownColor gl 68030006\nMouseHoverColor gl 68030005\nMouseInterval gl 68030004\n"
              L"LargeChangeColor gl 68030003\nUnRefreshControl gl 68030002\nWidth gl 68030001\n"
              L"Height g 68030000\n");
    // The private bars are not in it.
    EXPECT_FALSE(Info(L"{8B79BDAD-A3B9-4B66-B089-102E6CFF7618}"));
    // Each of these three GUIDs must fail to resolve, so Info must return a null pointer for them.
    EXPECT_FALSE(Info(L"{43EB416B-23BE-4C81-A412-667640E4569A}"));
    EXPECT_FALSE(Info(L"{BAB55D43-5042-445E-B350-F524F023E811}"));
}

// Enumeration values hosts and stored files rely on, odd ones included.
TEST_F(TypeLib, EnumerationValues) {
    // Each case names an enumeration by GUID, one member by its name exactly as stored (spaces
    // included), and the constant that member must hold.
    struct Case {
        const wchar_t* guid;
        const wchar_t* member;
        long value;
    } cases[] = {
        {L"{26D2E3A4-3F7D-421D-B7FB-22D4F2CA5556}", L"VerticalLegend", 0},
        {L"{26D2E3A4-3F7D-421D-B7FB-22D4F2CA5556}", L"HorizontalLegend", 0},
        {L"{EFC2D6D6-1E5D-4324-BAC0-C5CDBAABA8C8}", L"MiddleButton", 4},
        {L"{C8C907C9-AF13-4BE5-9812-1BB6A3F8566B}", L"All", 3111},
        {L"{8C2C079E-F346-463B-81D7-30F7AB56D640}", L"OnlyValue", 1},
        {L"{F8E70E52-2D6E-4C46-A6BC-5DC0D159D16B}", L"TopLeft", 1},
        {L"{F8E70E52-2D6E-4C46-A6BC-5DC0D159D16B}", L"BottomRight", 9},
        {L"{AD4EF4DE-FAC9-11CF-8425-00A0C9110056}", L"vbCenter", 2},
        {L"{AD4EF4E9-FAC9-11CF-8425-00A0C9110056}", L"vbGrayed", 2},
        {L"{AD4EF4C3-FAC9-11CF-8425-00A0C9110056}", L"vbMiddleButton", 4},
        {L"{AD4EF4C5-FAC9-11CF-8425-00A0C9110056}", L"vbBoth", 3},
        {L"{1DB527BA-9BCA-4C2C-AC1D-ADD06191DC41}", L"Size32", 32},
        {L"{C299D06B-C141-48BC-B31F-50F41E31F846}", L"Left Justify", 0},
        {L"{C299D06B-C141-48BC-B31F-50F41E31F846}", L"Right Justify", 1},
    };
    // Each case scans every variable of its enumeration and compares names. Two members sharing a
    // value, such as the two legends at 0, are checked independently.
    for (const Case& c : cases) {
        Ptr<ITypeInfo> ti = Info(c.guid);
        ASSERT_TRUE(ti) << c.member;
        TYPEATTR* a = nullptr;
        ti->GetTypeAttr(&a);
        bool found = false;
        for (UINT i = 0; i < a->cVars; ++i) {
            VARDESC* v = nullptr;
            ti->GetVarDesc(i, &v);
            BSTR name = nullptr;
            ti->GetDocumentation(v->memid, &name, nullptr, nullptr, nullptr);
            if (Str(name) == c.member) {
                found = true;
                // The constant is read through lVal.
                EXPECT_EQ(v->lpvarValue->lVal, c.value) << c.member;
            }
            SysFreeString(name);
            ti->ReleaseVarDesc(v);
        }
        ti->ReleaseTypeAttr(a);
        // This fails when no variable of the enumeration bears the member's name, even if the type
        // itself resolved.
        EXPECT_TRUE(found) << c.member;
    }
}

// The buttons' Refresh takes one optional Boolean, True when left out.
TEST_F(TypeLib, ButtonRefreshTakesAnOptionalShowFocusRects) {
    // These are the duals of nxCommand and nxToggleButton, taken from kClasses.
    for (const wchar_t* iid : {L"{99F09420-57A4-4A24-A6CB-41C33032C1B1}", L"{FDA9293F-7174-4784-A96F-D598B4EA90A9}"}) {
        Ptr<ITypeInfo> dual = Info(iid), ti;
        ASSERT_TRUE(dual);
        HREFTYPE ref = 0;
        ASSERT_EQ(dual->GetRefTypeOfImplType(-1, &ref), S_OK);
        // The vtable half is used here as well, since Refresh's parameter is described there.
        dual->GetRefTypeInfo(ref, ti.Put());
        MEMBERID id = DISPID_UNKNOWN;
        LPOLESTR name = const_cast<LPOLESTR>(L"Refresh");
        // GetIDsOfNames maps the name to its member id. The const_cast is needed only because the
        // API takes a non-const name pointer.
        ASSERT_EQ(ti->GetIDsOfNames(&name, 1, &id), S_OK);
        UINT index = 0;
        // GetFuncIndexOfMemId belongs to ITypeInfo2. It turns the member id and INVOKE_FUNC into
        // the index that GetFuncDesc needs.
        Ptr<ITypeInfo2> ti2 = ti.As<ITypeInfo2>(IID_ITypeInfo2);
        ASSERT_TRUE(ti2);
        ASSERT_EQ(ti2->GetFuncIndexOfMemId(id, INVOKE_FUNC, &index), S_OK);
        FUNCDESC* f = nullptr;
        ASSERT_EQ(ti->GetFuncDesc(index, &f), S_OK);
        ASSERT_EQ(f->cParams, 1);
        const PARAMDESC& p = f->lprgelemdescParam[0].paramdesc;
        EXPECT_EQ(f->lprgelemdescParam[0].tdesc.vt, VT_BOOL);
        EXPECT_TRUE(p.wParamFlags & PARAMFLAG_FOPT);
        // pparamdescex is only filled in when PARAMFLAG_FHASDEFAULT is set, so this must hold
        // before the default value is read.
        ASSERT_TRUE(p.wParamFlags & PARAMFLAG_FHASDEFAULT);
        EXPECT_EQ(p.pparamdescex->varDefaultValue.boolVal, VARIANT_TRUE);
        ti->ReleaseFuncDesc(f);
    }
}

// Every type of the library carries the library's version, 1.0.
TEST_F(TypeLib, EveryTypeVersionOneZero) {
    // Walks every type the library contains, by index, including enumerations and types the other
    // tests never name.
    const UINT count = lib_->GetTypeInfoCount();
    ASSERT_GT(count, 0u);
    for (UINT i = 0; i < count; ++i) {
        Ptr<ITypeInfo> ti;
        ASSERT_EQ(lib_->GetTypeInfo(i, ti.Put()), S_OK);
        BSTR name = nullptr;
        ti->GetDocumentation(-1, &name, nullptr, nullptr, nullptr);
        TYPEATTR* a = nullptr;
        ti->GetTypeAttr(&a);
        // Folding the version to major × 100 + minor turns 1.0 into 100. The type's name goes into
        // the failure message.
        EXPECT_EQ(a->wMajorVerNum * 100 + a->wMinorVerNum, 100) << Str(name);
        ti->ReleaseTypeAttr(a);
        SysFreeString(name);
    }
}

}  // namespace
