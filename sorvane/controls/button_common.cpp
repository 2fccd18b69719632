/*
 * Helpers shared by the button controls. They copy mouse arguments into the by-reference form the
 * mouse events take, synthesise Tab key presses, and drain the thread's pending messages. They
 * also turn an IUnknown into an IPicture, both for stored picture properties and for icon cursors.
 * Finally, they read and write the tooltip properties and turn them into a ButtonTip for display.
 */
#include "sorvane/controls/button_common.h"

#include <optional>

#include "runtime/com/events.h"

namespace sorvane::controls {

void RaiseMouseEvent(rt::control::Control& c, DISPID id, const rt::control::MouseArgs& a) {
    // The arguments are copied into short and float locals so that each rt::com::Ref refers to a
    // variable of the type the event declares.
    short button = static_cast<short>(a.button), shift = static_cast<short>(a.shift);
    float x = static_cast<float>(a.x), y = static_cast<float>(a.y);
    c.Raise(id, {rt::com::Ref(button), rt::com::Ref(shift), rt::com::Ref(x), rt::com::Ref(y)});
}

void SendTabKeys(bool backwards) {
    INPUT in[4]{};
    UINT n = 0;
    // Each call appends one keyboard event; at most four are needed (Shift down, Tab down, Tab up,
    // Shift up).
    auto key = [&](WORD vk, bool up) {
        in[n].type = INPUT_KEYBOARD;
        in[n].ki.wVk = vk;
        in[n].ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        ++n;
    };
    // Shift is pressed before Tab and released after it, so the receiver sees Shift+Tab as a
    // single backward move.
    if (backwards) key(VK_SHIFT, false);
    key(VK_TAB, false);
    key(VK_TAB, true);
    if (backwards) key(VK_SHIFT, true);
    SendInput(n, in, sizeof(INPUT));
}

void DispatchPendingMessages(int most) {
    MSG m;
    // The loop stops when PeekMessageW finds the queue empty or after `most` messages; a `most` of
    // 0 or less dispatches nothing.
    for (int i = 0; i < most && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (m.message == WM_QUIT) {
            // The removed WM_QUIT is posted again with its exit code, so the outer message loop
            // still ends.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

rt::com::Ptr<IPicture> PictureOf(IUnknown* p) {
    rt::com::Ptr<IPicture> pic;
    // A null p gives an empty pointer without any call.
    if (p) p->QueryInterface(IID_IPicture, pic.PutVoid());
    return pic;
}

HRESULT PutPicture(rt::control::StoredPicture& slot, IUnknown* p, REFIID iid) {
    const HRESULT hr = slot.Set(PictureOf(p).get());
    // Any failure from Set is reported as "Invalid property value" for iid, whatever the original
    // HRESULT was.
    return FAILED(hr) ? rt::com::Error(hr, L"Invalid property value", iid) : S_OK;
}

HCURSOR IconCursorOf(IPicture* pic) {
    SHORT type = PICTYPE_NONE;
    OLE_HANDLE h = 0;
    // A cursor comes only from an icon picture whose type and handle can both be read; the OLE
    // handle is widened through UINT_PTR before it becomes a handle.
    if (pic && SUCCEEDED(pic->get_Type(&type)) && type == PICTYPE_ICON && SUCCEEDED(pic->get_Handle(&h)))
        return reinterpret_cast<HCURSOR>(static_cast<UINT_PTR>(h));
    return nullptr;
}

namespace {
constexpr rt::control::OleColour kInfoBack = 0x80000018;   // COLOR_INFOBK
}  // namespace

void TipProperties::Read(rt::control::PropertyReader& in) {
    text = in.ReadString(L"ToolTip", L"");
    title = in.ReadString(L"TooltipTitle", L"");
    icon = in.ReadLong(L"TooltipIcon", 0);
    type = in.ReadLong(L"TooltipType", 0);
    back = in.ReadColour(L"TooltipBackColor", kInfoBack);
}

void TipProperties::Write(rt::control::PropertyWriter& out) const {
    out.WriteString(L"ToolTip", text, L"");
    out.WriteLong(L"TooltipType", type, 0);
    out.WriteLong(L"TooltipIcon", icon, 0);
    out.WriteString(L"TooltipTitle", title, L"");
    out.WriteColour(L"TooltipBackColor", back, kInfoBack);
}

ButtonTip TipProperties::Tip(bool rightToLeft) const {
    // A colour that names none passes on as 0xFFFFFFFF.
    std::optional<COLORREF> colour;
    // back 0 leaves colour empty, so the system colour is used. Any other value, including
    // kInfoBack (read when the key is absent), goes through OleTranslateColor.
    if (back != 0) {
        COLORREF rgb = 0;
        colour = SUCCEEDED(OleTranslateColor(back, nullptr, &rgb)) ? rgb : 0xFFFFFFFFu;
    }
    // Only type 1 gives a balloon; the icon is narrowed to int for TTM_SETTITLE.
    return ButtonTip{text, title, static_cast<int>(icon), type == 1, rightToLeft, colour};
}

}  // namespace sorvane::controls
