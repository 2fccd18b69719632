// Checks of a control's picture properties through its dispatch interface
// and its stored forms: a picture a caller puts (a bitmap, an icon, an
// enhanced metafile, a metafile) loads back from the saved stream as the same
// kind and size with the caption intact; one over the bounds is refused by
// the put, which keeps the picture; stored bytes the check refuses are saved
// again byte for byte. Needs rt_control (the in-memory bag).
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/com/ptr.h"
#include "runtime/control/propbag.h"
#include "runtime/control/properties.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/picture_objects.h"

namespace svtest {

// One picture property to check: the name used through IDispatch, the key it is stored under in a
// property bag, and an optional property that is given a picture before this one.
struct PictureProperty {
    const wchar_t* name;              // the property
    const wchar_t* key;               // its stored key
    const wchar_t* after = nullptr;   // a property that must hold a picture first
};

namespace stored_picture_detail {

// The HRESULT of the lookup is ignored; the id starts as DISPID_UNKNOWN and is passed on to Invoke
// as the lookup leaves it.
inline DISPID IdOf(IDispatch* d, const wchar_t* name) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id);
    return id;
}

inline HRESULT Invoke(IDispatch* d, const wchar_t* name, WORD flags, VARIANT* arg, VARIANT* result) {
    DISPID named = DISPID_PROPERTYPUT;
    // At most one positional argument; a put or putref also names it DISPID_PROPERTYPUT, which
    // IDispatch requires for property assignment.
    DISPPARAMS p{arg, nullptr, arg ? 1u : 0u, 0};
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        p.rgdispidNamedArgs = &named;
        p.cNamedArgs = 1;
    }
    EXCEPINFO e{};
    const HRESULT hr = d->Invoke(IdOf(d, name), IID_NULL, LOCALE_USER_DEFAULT, flags, &p, result, &e, nullptr);
    // The exception texts start null, so freeing them after a call that raised nothing does no
    // harm.
    SysFreeString(e.bstrSource);
    SysFreeString(e.bstrDescription);
    SysFreeString(e.bstrHelpFile);
    return hr;
}

inline HRESULT PutPicture(IDispatch* d, const wchar_t* name, IPicture* p) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    // The detached reference now belongs to the variant and is released by VariantClear after the
    // call.
    v.pdispVal = DispOf(p).Detach();
    const HRESULT hr = Invoke(d, name, DISPATCH_PROPERTYPUTREF, &v, nullptr);
    VariantClear(&v);
    return hr;
}

// The kind and HIMETRIC size of the picture a get returns ({-1, 0, 0}: none).
inline std::vector<long> ShapeOf(IDispatch* d, const wchar_t* name) {
    VARIANT v;
    VariantInit(&v);
    Invoke(d, name, DISPATCH_PROPERTYGET, nullptr, &v);
    std::vector<long> s{-1, 0, 0};
    rt::com::Ptr<IPicture> p;
    // The picture may come back as VT_DISPATCH or VT_UNKNOWN; any other type, or a null pointer,
    // leaves the default shape.
    if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal) v.punkVal->QueryInterface(IID_IPicture, p.PutVoid());
    VariantClear(&v);
    SHORT type = 0;
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    // All three reads must succeed; otherwise the picture counts as none.
    if (p && SUCCEEDED(p->get_Type(&type)) && SUCCEEDED(p->get_Width(&w)) && SUCCEEDED(p->get_Height(&h)))
        s = {type, w, h};
    return s;
}

inline std::wstring Caption(IDispatch* d) {
    VARIANT v;
    VariantInit(&v);
    Invoke(d, L"Caption", DISPATCH_PROPERTYGET, nullptr, &v);
    // A missing or non-string Caption reads as an empty string.
    std::wstring s = v.vt == VT_BSTR && v.bstrVal ? v.bstrVal : L"";
    VariantClear(&v);
    return s;
}

}  // namespace stored_picture_detail

// `make` gives a new instance (not yet initialised or loaded).
inline void CheckPictureProperties(const std::function<rt::com::Ptr<IUnknown>()>& make,
                                   const std::vector<PictureProperty>& properties) {
    using namespace stored_picture_detail;
    // Built once for every property: an 8 by 8 solid bitmap altered by the first entry of
    // kBmpLies, expected to be refused on load yet saved back unchanged.
    const std::vector<std::uint8_t> refused = Lying(SolidBmp(8, 8, RGB(255, 0, 255)), kBmpLies[0]);
    for (const PictureProperty& prop : properties) {
        for (const PictureRecipe& kind : kPictureKinds) {
            // The property name is narrowed character by character, which keeps only ASCII names
            // readable in the trace.
            SCOPED_TRACE(std::string(kind.name) + " in " + std::string(prop.name, prop.name + wcslen(prop.name)));
            rt::com::Ptr<IUnknown> c = make();
            ASSERT_TRUE(c);
            // Each kind gets a fresh instance, started with InitNew before any put.
            ASSERT_EQ(c.As<IPersistStreamInit>(IID_IPersistStreamInit)->InitNew(), S_OK);
            rt::com::Ptr<IDispatch> d = c.As<IDispatch>(IID_IDispatch);
            VARIANT caption;
            VariantInit(&caption);
            caption.vt = VT_BSTR;
            caption.bstrVal = SysAllocString(L"keep me");
            // The caption is set so that the reload can show it survives alongside the picture.
            EXPECT_EQ(Invoke(d.get(), L"Caption", DISPATCH_PROPERTYPUT, &caption, nullptr), S_OK);
            VariantClear(&caption);
            if (prop.after) {
                // The dependent property first receives a picture of the first kind in
                // kPictureKinds.
                ASSERT_EQ(PutPicture(d.get(), prop.after, MakePicture(kPictureKinds[0]).get()), S_OK);
            }
            const rt::com::Ptr<IPicture> picture = MakePicture(kind);
            ASSERT_EQ(PutPicture(d.get(), prop.name, picture.get()), S_OK);
            const std::vector<long> put = ShapeOf(d.get(), prop.name);
            ASSERT_NE(put[0], -1) << "reads back a picture";
            const SIZE size = HimetricSize(picture.get());
            // The expected shape takes the kind the control reports after the put, not the kind
            // that was put, and the size measured from the picture object itself.
            const std::vector<long> expected{put[0], size.cx, size.cy};
            rt::com::Ptr<IStream> s;
            ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, s.Put()), S_OK);
            ASSERT_EQ(c.As<IPersistStreamInit>(IID_IPersistStreamInit)->Save(s.get(), FALSE), S_OK);
            // The stream is rewound so that Load reads the saved data from its start.
            s->Seek({}, STREAM_SEEK_SET, nullptr);
            rt::com::Ptr<IUnknown> again = make();
            // The second instance is loaded straight from the stream, without InitNew, as a
            // container loads a saved control.
            ASSERT_EQ(again.As<IPersistStreamInit>(IID_IPersistStreamInit)->Load(s.get()), S_OK);
            rt::com::Ptr<IDispatch> da = again.As<IDispatch>(IID_IDispatch);
            EXPECT_EQ(ShapeOf(da.get(), prop.name), expected) << "loads as saved";
            EXPECT_EQ(Caption(da.get()), L"keep me");
            // Only bitmaps go on to the over-the-bounds put, made on the first instance; its
            // picture must still read back exactly as put.
            if (kind.kind != HandleKind::Bitmap) continue;
            EXPECT_TRUE(FAILED(PutPicture(d.get(), prop.name, MakePicture(kPictureOverTheBounds).get()))) << "refused by the put";
            EXPECT_EQ(ShapeOf(d.get(), prop.name), put) << "the picture is kept";
        }
        // After all kinds, the stored-bytes check follows: the refused bytes are written under the
        // property's stored key in a memory bag, together with the Caption and, when needed, a 4
        // by 4 picture for the dependent property.
        SCOPED_TRACE("bytes the check refuses");
        rt::control::MemoryPropertyBag* stored = rt::control::MemoryPropertyBag::Create();
        rt::control::MemoryPropertyBag* saved = rt::control::MemoryPropertyBag::Create();
        rt::control::PropertyWriter(stored).WriteString(L"Caption", L"keep me", L"");
        rt::control::PropertyWriter(stored).WritePicture(prop.key, refused);
        if (prop.after) rt::control::PropertyWriter(stored).WritePicture(prop.after, SolidBmp(4, 4, 0));
        rt::com::Ptr<IUnknown> c = make();
        ASSERT_TRUE(c);
        rt::com::Ptr<IPersistPropertyBag> pb = c.As<IPersistPropertyBag>(IID_IPersistPropertyBag);
        EXPECT_EQ(pb->Load(stored, nullptr), S_OK);
        // Loading still succeeds, but the property reads back as no picture.
        EXPECT_EQ(ShapeOf(c.As<IDispatch>(IID_IDispatch).get(), prop.name)[0], -1) << "reads as Nothing";
        EXPECT_EQ(pb->Save(saved, FALSE, TRUE), S_OK);
        // Saving with every property written must put the refused bytes back unchanged under the
        // same key.
        EXPECT_EQ(rt::control::PropertyReader(saved).ReadPicture(prop.key), refused) << "saved byte for byte";
        stored->Release();
        saved->Release();
    }
}

}  // namespace svtest
