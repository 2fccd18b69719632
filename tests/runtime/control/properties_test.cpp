// Stored properties: round trips per value kind through the in-memory bag,
// default omission, case-insensitive and repeated keys, conversions on read.
#include <gtest/gtest.h>
#include <ole2.h>
#include <olectl.h>

#include <cstring>

#include "runtime/control/propbag.h"
#include "runtime/control/properties.h"

using namespace rt::control;

namespace {

struct Bag {
    MemoryPropertyBag* p = MemoryPropertyBag::Create();
    ~Bag() { p->Release(); }
    MemoryPropertyBag* operator->() { return p; }
};

// A 2 x 1 24-bit BMP file: one red and one blue pixel.
PictureBytes SmallBmp() {
    PictureBytes b(62, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, 62);
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 1);
    put16(26, 1);
    put16(28, 24);
    put32(34, 8);
    const uint8_t px[8] = {0, 0, 255, 255, 0, 0, 0, 0};  // BGR red, BGR blue, padding
    std::memcpy(&b[54], px, 8);
    return b;
}

// Font objects replace a face the system lacks by the one it chose; the
// round trip is checked with a face the system has.
std::wstring InstalledFace() {
    FontDesc probe;
    probe.name = L"Tahoma";
    IFont* f = CreateFontObject(probe);
    if (!f) return probe.name;
    const auto d = FontDescOf(f);
    f->Release();
    return d ? d->name : probe.name;
}

CY Cy(long long scaled) {
    CY c;
    c.int64 = scaled;
    return c;
}

}  // namespace

TEST(PropertiesTest, EachKindRoundTripsWhenDifferentFromItsDefault) {
    Bag bag;
    PropertyWriter w(bag.p);
    FontDesc font;
    font.name = InstalledFace();
    font.size = 12;
    font.weight = 700;
    font.italic = font.underline = font.strikethrough = true;
    font.charset = 134;
    const PictureBytes bmp = SmallBmp();

    ASSERT_EQ(w.WriteBool(L"B", true, false), S_OK);
    ASSERT_EQ(w.WriteByte(L"Y", 200, 0), S_OK);
    ASSERT_EQ(w.WriteInteger(L"I", -3000, 0), S_OK);
    ASSERT_EQ(w.WriteLong(L"L", 100000, 0), S_OK);
    ASSERT_EQ(w.WriteSingle(L"F", 1.5f, 0), S_OK);
    ASSERT_EQ(w.WriteDouble(L"D", -2.25, 0), S_OK);
    ASSERT_EQ(w.WriteCurrency(L"C", Cy(123456789), Cy(0)), S_OK);
    ASSERT_EQ(w.WriteString(L"S", L"文本 text", L""), S_OK);
    ASSERT_EQ(w.WriteDate(L"T", 45000.5, 0), S_OK);
    ASSERT_EQ(w.WriteColour(L"K", 0x80000012, 0), S_OK);
    ASSERT_EQ(w.WriteColour(L"K2", 0x00C56A31, 0), S_OK);
    ASSERT_EQ(w.WriteFont(L"Font", font, FontDesc{}), S_OK);
    ASSERT_EQ(w.WritePicture(L"Pic", bmp), S_OK);
    EXPECT_EQ(bag->entries().size(), 13u);

    PropertyReader r(bag.p);
    EXPECT_TRUE(r.ReadBool(L"B", false));
    EXPECT_EQ(r.ReadByte(L"Y", 0), 200);
    EXPECT_EQ(r.ReadInteger(L"I", 0), -3000);
    EXPECT_EQ(r.ReadLong(L"L", 0), 100000);
    EXPECT_EQ(r.ReadSingle(L"F", 0), 1.5f);
    EXPECT_EQ(r.ReadDouble(L"D", 0), -2.25);
    EXPECT_EQ(r.ReadCurrency(L"C", Cy(0)).int64, 123456789);
    EXPECT_EQ(r.ReadString(L"S", L""), L"文本 text");
    EXPECT_EQ(r.ReadDate(L"T", 0), 45000.5);
    EXPECT_EQ(r.ReadColour(L"K", 0), 0x80000012u);
    EXPECT_EQ(r.ReadColour(L"K2", 0), 0x00C56A31u);
    const FontDesc back = r.ReadFont(L"Font", FontDesc{});
    EXPECT_EQ(back.name, font.name);
    EXPECT_EQ(back.size, 12);
    EXPECT_TRUE(back.bold());
    EXPECT_TRUE(back.italic && back.underline && back.strikethrough);
    EXPECT_EQ(back.charset, 134);
    EXPECT_EQ(r.ReadPicture(L"Pic"), bmp);
}

TEST(PropertiesTest, ValuesEqualToTheirDefaultAreNotWritten) {
    Bag bag;
    PropertyWriter w(bag.p);
    FontDesc ambient;
    ambient.name = L"SimSun";
    EXPECT_EQ(w.WriteBool(L"B", true, true), S_OK);
    EXPECT_EQ(w.WriteByte(L"Y", 7, 7), S_OK);
    EXPECT_EQ(w.WriteInteger(L"I", 1, 1), S_OK);
    EXPECT_EQ(w.WriteLong(L"L", 0xC56A31, 0xC56A31), S_OK);
    EXPECT_EQ(w.WriteSingle(L"F", 0.5f, 0.5f), S_OK);
    EXPECT_EQ(w.WriteDouble(L"D", 3, 3), S_OK);
    EXPECT_EQ(w.WriteCurrency(L"C", Cy(50000), Cy(50000)), S_OK);
    EXPECT_EQ(w.WriteString(L"S", L"Caption", L"Caption"), S_OK);
    EXPECT_EQ(w.WriteDate(L"T", 1, 1), S_OK);
    EXPECT_EQ(w.WriteColour(L"K", 0x8000000F, 0x8000000F), S_OK);
    EXPECT_EQ(w.WriteFont(L"Font", ambient, ambient), S_OK);
    EXPECT_EQ(w.WritePicture(L"Pic", {}), S_OK);
    EXPECT_TRUE(bag->entries().empty());

    // Omitted keys read back as the reader's defaults.
    PropertyReader r(bag.p);
    EXPECT_EQ(r.ReadLong(L"L", 0xC56A31), 0xC56A31);
    EXPECT_EQ(r.ReadFont(L"Font", ambient), ambient);
    EXPECT_TRUE(r.ReadPicture(L"Pic").empty());
}

TEST(PropertiesTest, NumbersCompareByValueAcrossKinds) {
    auto var = [](VARTYPE vt, long long n) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I8;
        v.llVal = n;
        VariantChangeType(&v, &v, 0, vt);
        return v;
    };
    struct Case {
        VARTYPE a;
        long long x;
        VARTYPE b;
        long long y;
        bool equal;
    };
    const Case cases[] = {
        {VT_I2, 100, VT_I4, 100, true},   {VT_UI1, 255, VT_I2, 255, true},
        {VT_I4, 5, VT_R8, 5, true},       {VT_I4, 5, VT_R4, 6, false},
        {VT_BOOL, -1, VT_I2, -1, true},   {VT_BOOL, 0, VT_I4, 0, true},
        {VT_I4, 10000, VT_CY, 10000, true}, {VT_I2, -1, VT_UI4, 0xFFFF, false},
        {VT_I4, 7, VT_I4, 8, false},
    };
    for (const auto& c : cases) {
        VARIANT a = var(c.a, c.x), b = var(c.b, c.y);
        EXPECT_EQ(PropertyValuesEqual(a, b), c.equal) << c.a << "=" << c.x << " vs " << c.b << "=" << c.y;
    }
    // Text is not a number, and compares exactly.
    VARIANT s, t, n = var(VT_I4, 5);
    VariantInit(&s);
    VariantInit(&t);
    s.vt = t.vt = VT_BSTR;
    s.bstrVal = SysAllocString(L"5");
    t.bstrVal = SysAllocString(L"5");
    EXPECT_FALSE(PropertyValuesEqual(s, n));
    EXPECT_TRUE(PropertyValuesEqual(s, t));
    VariantClear(&s);
    VariantClear(&t);

    // The writer omits a Long equal to an Integer default.
    Bag bag;
    VARIANT value = var(VT_I4, 100), def = var(VT_I2, 100), other = var(VT_I2, 99);
    PropertyWriter w(bag.p);
    EXPECT_EQ(w.WriteVariant(L"Max", value, &def), S_OK);
    EXPECT_EQ(bag->Count(L"Max"), 0u);
    EXPECT_EQ(w.WriteVariant(L"Max", value, &other), S_OK);
    EXPECT_EQ(bag->Count(L"Max"), 1u);
}

TEST(PropertiesTest, KeysIgnoreCaseAndRepeatedKeysReadBackInOrder) {
    Bag bag;
    PropertyWriter w(bag.p);
    w.WriteLong(L"Item", 1, -1);
    w.WriteString(L"Caption", L"x", L"");
    w.WriteLong(L"ITEM", 2, -1);
    w.WriteLong(L"item", 3, -1);
    EXPECT_EQ(bag->Count(L"iTeM"), 3u);

    PropertyReader r(bag.p);
    EXPECT_EQ(r.ReadString(L"CAPTION", L""), L"x");
    EXPECT_EQ(r.ReadLong(L"item", 0), 1);
    EXPECT_EQ(r.ReadLong(L"Item", 0), 2);
    EXPECT_EQ(r.ReadLong(L"ITEM", 0), 3);
    EXPECT_EQ(r.ReadLong(L"Item", 0), 3);  // past the last: the last again
    bag->Rewind();
    EXPECT_EQ(r.ReadLong(L"Item", 0), 1);
}

TEST(PropertiesTest, ReadConvertsToTheKindAskedOrGivesTheDefault) {
    Bag bag;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I2;  // bag defaults often are 16-bit integers
    v.iVal = 100;
    bag->Append(L"Max", v);
    v.vt = VT_I4;
    v.lVal = 70000;
    bag->Append(L"Big", v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(L"not a number");
    bag->Append(L"Text", v);
    VariantClear(&v);
    v.vt = VT_UI4;
    v.ulVal = 0x80000005;
    bag->Append(L"Colour", v);
    for (const wchar_t* text : {L"True", L"-1", L"0"}) {
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(text);
        bag->Append(text, v);
        VariantClear(&v);
    }

    PropertyReader r(bag.p);
    EXPECT_EQ(r.ReadCurrency(L"Max", Cy(0)).int64, 1000000);
    EXPECT_EQ(r.ReadInteger(L"Big", 9), 9);          // overflow
    EXPECT_EQ(r.ReadLong(L"Text", 9), 9);            // mismatch
    EXPECT_EQ(r.ReadLong(L"Missing", 9), 9);
    EXPECT_EQ(r.ReadColour(L"Colour", 0), 0x80000005u);
    EXPECT_TRUE(r.ReadBool(L"True", false));
    EXPECT_TRUE(r.ReadBool(L"-1", false));
    EXPECT_FALSE(r.ReadBool(L"0", true));
    const FontDesc def;
    EXPECT_EQ(r.ReadFont(L"Max", def), def);         // not a font object
    EXPECT_TRUE(r.ReadPicture(L"Max").empty());
}

TEST(PropertiesTest, PicturesStoredAsObjectsReadAsBytes) {
    // One picture loaded from a file's bytes, one made from a bitmap handle
    // (it has no file: its bitmap is written as a BMP file).
    IPicture* loaded = PictureFromBytes(SmallBmp());
    ASSERT_NE(loaded, nullptr);
    IPicture* made = nullptr;
    PICTDESC pd{};
    pd.cbSizeofstruct = sizeof(pd);
    pd.picType = PICTYPE_BITMAP;
    pd.bmp.hbitmap = CreateBitmap(3, 2, 1, 32, nullptr);
    ASSERT_EQ(OleCreatePictureIndirect(&pd, IID_IPicture, TRUE, reinterpret_cast<void**>(&made)), S_OK);

    for (IPicture* pic : {loaded, made}) {
        OLE_XSIZE_HIMETRIC w = 0;
        pic->get_Width(&w);
        EXPECT_GT(w, 0);
        MemoryPropertyBag* bag = MemoryPropertyBag::Create();
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_UNKNOWN;
        v.punkVal = pic;  // the bag copies (AddRef)
        bag->Append(L"Picture", v);

        PropertyReader r(bag);
        const PictureBytes back = r.ReadPicture(L"Picture");
        ASSERT_FALSE(back.empty());
        IPicture* again = PictureFromBytes(back);
        ASSERT_NE(again, nullptr);
        OLE_XSIZE_HIMETRIC w2 = 0;
        again->get_Width(&w2);
        EXPECT_EQ(w2, w);
        again->Release();
        bag->Release();
        pic->Release();
    }
}

TEST(PropertiesTest, BagReadConvertsToTheCallersTypeAndReportsMissingKeys) {
    Bag bag;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I2;
    v.iVal = 42;
    bag->Append(L"Value", v);

    VARIANT out;
    VariantInit(&out);
    out.vt = VT_BSTR;  // ask for text
    ASSERT_EQ(bag->Read(L"VALUE", &out, nullptr), S_OK);
    EXPECT_EQ(out.vt, VT_BSTR);
    EXPECT_STREQ(out.bstrVal, L"42");
    VariantClear(&out);
    EXPECT_EQ(bag->Read(L"Nothing", &out, nullptr), E_INVALIDARG);
    EXPECT_EQ(bag->Read(nullptr, &out, nullptr), E_POINTER);
}

// The caller's VARIANT only names the type it wants: whatever its value
// field holds is not the caller's to give up and must not be released.
TEST(PropertiesTest, BagReadLeavesTheValueFieldOfTheTypeHintAlone) {
    struct Counted : IUnknown {
        ULONG refs = 1;
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
            *ppv = riid == IID_IUnknown ? this : nullptr;
            if (!*ppv) return E_NOINTERFACE;
            AddRef();
            return S_OK;
        }
        STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
        STDMETHODIMP_(ULONG) Release() override { return --refs; }
    } stored, stale;
    Bag bag;
    VARIANT in;
    VariantInit(&in);
    in.vt = VT_UNKNOWN;
    in.punkVal = &stored;
    ASSERT_EQ(bag->Append(L"Object", in), S_OK);

    for (VARTYPE hint : {VARTYPE(VT_UNKNOWN), VARTYPE(VT_EMPTY)}) {
        SCOPED_TRACE(hint);
        VARIANT out;
        VariantInit(&out);
        out.vt = hint;
        out.punkVal = &stale;  // left over in the caller's variable
        ASSERT_EQ(bag->Read(L"Object", &out, nullptr), S_OK);
        EXPECT_EQ(out.vt, VT_UNKNOWN);
        EXPECT_EQ(out.punkVal, &stored);
        VariantClear(&out);
        EXPECT_EQ(stale.refs, 1u);
    }
    bag->Clear();
    EXPECT_EQ(stored.refs, 1u);
}
