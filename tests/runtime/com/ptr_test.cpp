// The owners of COM resources free what they hold exactly once.
#include <gtest/gtest.h>

#include "runtime/com/ptr.h"

namespace {

using rt::com::Bstr;
using rt::com::Ptr;
using rt::com::SafeArray;
using rt::com::Variant;

// Counts its references; the test checks the count after each owner step.
class Counted final : public IUnknown {
public:
    // Starts at 1 for the stack object itself. Release never frees it, so the count can still be
    // checked after every owner is gone.
    ULONG refs = 1;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        *ppv = riid == IID_IUnknown ? this : nullptr;
        // A successful QueryInterface adds a reference, as COM requires, which the As call below
        // shows going from 3 to 4.
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
};

TEST(ComPtr, SharesMovesAndReleasesOnce) {
    Counted c;
    {
        // Wrapping a raw pointer adds a reference, taking the count from 1 to 2.
        Ptr<IUnknown> a(&c);
        EXPECT_EQ(c.refs, 2u);
        Ptr<IUnknown> b = a;
        EXPECT_EQ(c.refs, 3u);
        // Moving hands the reference over, so the count stays 3 and b is left empty.
        Ptr<IUnknown> m = std::move(b);
        EXPECT_EQ(c.refs, 3u);
        EXPECT_FALSE(b);
        a = m;   // self-sharing keeps the count
        EXPECT_EQ(c.refs, 3u);
        Ptr<IUnknown> q = m.As<IUnknown>(IID_IUnknown);
        EXPECT_EQ(c.refs, 4u);
    }
    // a, m and q each release once on scope exit, taking the count from 4 to 1.
    EXPECT_EQ(c.refs, 1u);
    {
        c.AddRef();
        // Adopt takes over the reference added just above without adding another.
        Ptr<IUnknown> adopted = Ptr<IUnknown>::Adopt(&c);
        EXPECT_EQ(c.refs, 2u);
    }
    EXPECT_EQ(c.refs, 1u);
}

TEST(ComBstrVariantSafeArray, OwnAndConvert) {
    Bstr s(L"abc");
    EXPECT_EQ(s.size(), 3u);
    EXPECT_EQ(s.str(), L"abc");
    BSTR raw = s.Release();
    EXPECT_EQ(s.get(), nullptr);
    SysFreeString(raw);

    Variant v(L"42");
    EXPECT_EQ(v.ToLong(), 42);
    // true converts to -1, the VARIANT_TRUE value.
    EXPECT_EQ(Variant(true).ToLong(), -1);
    EXPECT_EQ(Variant(1.5).ToString(), L"1.5");
    EXPECT_EQ(Variant(L"x").ToLong(7), 7) << "no conversion gives the fallback";
    Variant copy = v;
    EXPECT_EQ(copy.vt(), VT_BSTR);
    EXPECT_NE(copy.get()->bstrVal, v.get()->bstrVal) << "copies own their string";
    Variant missing = Variant::Missing();
    EXPECT_EQ(missing.vt(), VT_ERROR);

    SafeArray a(VT_I4, 5);
    EXPECT_EQ(a.size(), 5u);
    SafeArray b = std::move(a);
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(b.size(), 5u);
}

}  // namespace
