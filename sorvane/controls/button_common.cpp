#include "sorvane/controls/button_common.h"

#include "runtime/com/events.h"

namespace sorvane::controls {

void RaiseMouseEvent(rt::control::Control& c, DISPID id, const rt::control::MouseArgs& a) {
    short button = static_cast<short>(a.button), shift = static_cast<short>(a.shift);
    float x = static_cast<float>(a.x), y = static_cast<float>(a.y);
    c.Raise(id, {rt::com::Ref(button), rt::com::Ref(shift), rt::com::Ref(x), rt::com::Ref(y)});
}

void SendTabKeys(bool backwards) {
    INPUT in[4]{};
    UINT n = 0;
    auto key = [&](WORD vk, bool up) {
        in[n].type = INPUT_KEYBOARD;
        in[n].ki.wVk = vk;
        in[n].ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        ++n;
    };
    if (backwards) key(VK_SHIFT, false);
    key(VK_TAB, false);
    key(VK_TAB, true);
    if (backwards) key(VK_SHIFT, true);
    SendInput(n, in, sizeof(INPUT));
}

void DispatchPendingMessages(int most) {
    MSG m;
    for (int i = 0; i < most && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

rt::com::Ptr<IPicture> PictureOf(IUnknown* p) {
    rt::com::Ptr<IPicture> pic;
    if (p) p->QueryInterface(IID_IPicture, pic.PutVoid());
    return pic;
}

rt::com::Ptr<IPicture> ReadPictureKey(rt::control::PropertyReader& in, const wchar_t* key) {
    rt::com::Ptr<IPicture> pic;
    const rt::control::PictureBytes bytes = in.ReadPicture(key);
    if (!bytes.empty()) *pic.Put() = rt::control::PictureFromBytes(bytes);
    return pic;
}

void WritePictureKey(rt::control::PropertyWriter& out, const wchar_t* key, IPicture* pic) {
    if (pic) out.WritePicture(key, rt::control::BytesOfPicture(pic));
}

HCURSOR IconCursorOf(IPicture* pic) {
    SHORT type = PICTYPE_NONE;
    OLE_HANDLE h = 0;
    if (pic && SUCCEEDED(pic->get_Type(&type)) && type == PICTYPE_ICON && SUCCEEDED(pic->get_Handle(&h)))
        return reinterpret_cast<HCURSOR>(static_cast<UINT_PTR>(h));
    return nullptr;
}

}  // namespace sorvane::controls
