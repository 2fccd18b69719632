/*
 * Finds, for a simple-frame control, which child window a notification came from and which objects
 * its container placed inside it. ContainedControlsOf walks the container's object list and takes
 * each object's shown view through ViewOf. It then reads that view's Container property, and that
 * holder's hWnd, through GetByName. It keeps the views whose holder window is the control's own
 * window.
 */
#include "runtime/control/frame.h"

#include <ocidl.h>

#include "runtime/com/dispatch.h"

namespace rt::control {

namespace {

com::Variant GetByName(IDispatch* d, const wchar_t* name) {
    com::Variant v;
    if (!d) return v;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    // A name the object does not know, or any failed call, gives an empty Variant. A failed Invoke
    // returns a fresh empty Variant rather than v.
    if (FAILED(d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id))) return v;
    DISPPARAMS none{};
    if (FAILED(d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, v.Put(), nullptr,
                         nullptr)))
        return com::Variant();
    return v;
}

// What a container shows of an object: the extender of a control, else the
// object's own dispatch.
com::Ptr<IDispatch> ViewOf(IUnknown* object) {
    com::Ptr<IDispatch> view;
    com::Ptr<IOleObject> ole;
    com::Ptr<IOleClientSite> site;
    com::Ptr<IOleControlSite> cs;
    if (SUCCEEDED(object->QueryInterface(IID_IOleObject, ole.PutVoid())) &&
        SUCCEEDED(ole->GetClientSite(site.Put())) && site &&
        SUCCEEDED(site->QueryInterface(IID_IOleControlSite, cs.PutVoid())) &&
        SUCCEEDED(cs->GetExtendedControl(view.Put())) && view)
        return view;
    // Clears whatever the extender chain left before asking the object itself for IDispatch.
    view.Reset();
    object->QueryInterface(IID_IDispatch, view.PutVoid());
    return view;
}

}  // namespace

HWND NotificationSender(UINT msg, WPARAM, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<HWND>(lParam);   // null: a menu, an accelerator, the window's own bar
    case WM_NOTIFY:
        return lParam ? reinterpret_cast<const NMHDR*>(lParam)->hwndFrom : nullptr;
    case WM_DRAWITEM: {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // For an owner-drawn menu item, hwndItem holds the menu rather than a child window, so it
        // gives null.
        return d && d->CtlType != ODT_MENU ? d->hwndItem : nullptr;
    }
    case WM_DELETEITEM:
        return lParam ? reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)->hwndItem : nullptr;
    case WM_COMPAREITEM:
        return lParam ? reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam)->hwndItem : nullptr;
    default:
        return nullptr;
    }
}

std::vector<com::Ptr<IDispatch>> ContainedControlsOf(IOleClientSite* site, HWND self) {
    std::vector<com::Ptr<IDispatch>> out;
    com::Ptr<IOleContainer> container;
    com::Ptr<IEnumUnknown> all;
    if (!site || !self || FAILED(site->GetContainer(container.Put())) || !container ||
        FAILED(container->EnumObjects(OLECONTF_EMBEDDINGS | OLECONTF_OTHERS, all.Put())) || !all)
        return out;
    for (;;) {
        com::Ptr<IUnknown> object;
        ULONG got = 0;
        // Objects come one at a time. Any result other than S_OK, including the end of the list,
        // stops the walk.
        if (all->Next(1, object.Put(), &got) != S_OK || got != 1 || !object) break;
        com::Ptr<IDispatch> view = ViewOf(object.get());
        if (!view) continue;
        const com::Variant holder = GetByName(view.get(), L"Container");
        if (holder.vt() != VT_DISPATCH || !holder.get()->pdispVal) continue;
        const com::Variant hwnd = GetByName(holder.get()->pdispVal, L"hWnd");
        if (hwnd.vt() == VT_EMPTY) continue;
        // The hWnd value is compared with the control's window as a pointer-sized integer. Views
        // whose Container or hWnd cannot be read were skipped above.
        if (static_cast<LONG_PTR>(hwnd.ToLong()) == reinterpret_cast<LONG_PTR>(self))
            out.push_back(std::move(view));
    }
    return out;
}

}  // namespace rt::control
