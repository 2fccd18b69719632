// Stored properties: round trips per value kind through the in-memory bag,
// default omission, case-insensitive and repeated keys, conversions on read;
// stored pictures kept as read and saved in their own form.
#include <gtest/gtest.h>
#include <ole2.h>
#include <olectl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/control/ole_stream.h"
#include "runtime/control/picture_check.h"
#include "runtime/control/propbag.h"
#include "runtime/control/properties.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/picture_objects.h"

using namespace rt::control;

namespace {

// Owns one reference to a new in-memory bag and releases it when the test's scope ends. Tests pass
// bag.p where a raw pointer is wanted and use -> to reach the bag's members.
struct Bag {
    MemoryPropertyBag* p = MemoryPropertyBag::Create();
    ~Bag() { p->Release(); }
    MemoryPropertyBag* operator->() { return p; }
};

// A 2 x 1 24-bit BMP file: one red and one blue pixel.
PictureBytes SmallBmp() {
    // Sixty-two zeroed bytes; the puts below fill header fields, and every field not set stays
    // zero.
    PictureBytes b(62, 0);
    // memcpy stores each value in host byte order at any offset, with no aligned store needed.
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
    // Creates a font for the probe face and returns the name the font object reports; if the
    // object cannot be made or described, the probe name is returned as it is.
    FontDesc probe;
    probe.name = L"Tahoma";
    IFont* f = CreateFontObject(probe);
    if (!f) return probe.name;
    const auto d = FontDescOf(f);
    f->Release();
    return d ? d->name : probe.name;
}

// CY holds its amount scaled by 10000, so Cy takes the scaled integer: Cy(123456789) is
// 12345.6789.
CY Cy(long long scaled) {
    CY c;
    c.int64 = scaled;
    return c;
}

}  // namespace

// Every default differs from its value, so each write adds one entry: thirteen calls give thirteen
// entries, and each read gives back the written value.
TEST(PropertiesTest, EachKindRoundTripsWhenDifferentFromItsDefault) {
    Bag bag;
    PropertyWriter w(bag.p);
    FontDesc font;
    font.name = InstalledFace();
    font.size = 12;
    // Weight 700 is what back.bold() is checked against after the round trip.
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
    // One colour with its high bit set and one without; both must read back as the same unsigned
    // value.
    ASSERT_EQ(w.WriteColour(L"K", 0x80000012, 0), S_OK);
    ASSERT_EQ(w.WriteColour(L"K2", 0x00C56A31, 0), S_OK);
    ASSERT_EQ(w.WriteFont(L"Font", font, FontDesc{}), S_OK);
    // The picture is stored as the BMP file's bytes and must read back byte for byte.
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

// Each call passes the same value as value and default; each returns S_OK while adding nothing to
// the bag.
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
    // An empty byte vector is no picture, and no picture is omitted as well.
    EXPECT_EQ(w.WritePicture(L"Pic", {}), S_OK);
    EXPECT_TRUE(bag->entries().empty());

    // Omitted keys read back as the reader's defaults.
    PropertyReader r(bag.p);
    // With no entry stored, each read returns exactly the default it is given.
    EXPECT_EQ(r.ReadLong(L"L", 0xC56A31), 0xC56A31);
    EXPECT_EQ(r.ReadFont(L"Font", ambient), ambient);
    EXPECT_TRUE(r.ReadPicture(L"Pic").empty());
}

TEST(PropertiesTest, NumbersCompareByValueAcrossKinds) {
    // Builds a 64-bit integer variant and converts it in place to the asked type, so both sides
    // start from the same number. For example, 5 as VT_R8 is 5.0, and 10000 as VT_CY is held
    // scaled as 100000000.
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
    // Equality is by numeric value, not by type or bits: VT_BOOL -1 equals VT_I2 -1, while VT_I2
    // -1 and VT_UI4 65535 differ although their low 16 bits match.
    const Case cases[] = {
        {VT_I2, 100, VT_I4, 100, true},   {VT_UI1, 255, VT_I2, 255, true},
        {VT_I4, 5, VT_R8, 5, true},       {VT_I4, 5, VT_R4, 6, false},
        {VT_BOOL, -1, VT_I2, -1, true},   {VT_BOOL, 0, VT_I4, 0, true},
        {VT_I4, 10000, VT_CY, 10000, true}, {VT_I2, -1, VT_UI4, 0xFFFF, false},
        {VT_I4, 7, VT_I4, 8, false},
    };
    for (const auto& c : cases) {
        VARIANT a = var(c.a, c.x), b = var(c.b, c.y);
        // a and b hold no allocations, so they are not cleared.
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
    // Only the two strings need freeing; n is numeric.
    VariantClear(&s);
    VariantClear(&t);

    // The writer omits a Long equal to an Integer default.
    Bag bag;
    // The stored value is a Long; the defaults are Integers, one equal to it by value and one not.
    VARIANT value = var(VT_I4, 100), def = var(VT_I2, 100), other = var(VT_I2, 99);
    PropertyWriter w(bag.p);
    EXPECT_EQ(w.WriteVariant(L"Max", value, &def), S_OK);
    // A count of zero shows the first write was omitted; the second, against 99, adds exactly one
    // entry.
    EXPECT_EQ(bag->Count(L"Max"), 0u);
    EXPECT_EQ(w.WriteVariant(L"Max", value, &other), S_OK);
    EXPECT_EQ(bag->Count(L"Max"), 1u);
}

// Keys match whatever their case, and reads of one key walk its entries in write order.
TEST(PropertiesTest, KeysIgnoreCaseAndRepeatedKeysReadBackInOrder) {
    Bag bag;
    PropertyWriter w(bag.p);
    w.WriteLong(L"Item", 1, -1);
    w.WriteString(L"Caption", L"x", L"");
    w.WriteLong(L"ITEM", 2, -1);
    w.WriteLong(L"item", 3, -1);
    // Three entries share the key in different cases; Caption is not counted.
    EXPECT_EQ(bag->Count(L"iTeM"), 3u);

    PropertyReader r(bag.p);
    // Reading Caption between them does not move the position within the Item entries.
    EXPECT_EQ(r.ReadString(L"CAPTION", L""), L"x");
    EXPECT_EQ(r.ReadLong(L"item", 0), 1);
    EXPECT_EQ(r.ReadLong(L"Item", 0), 2);
    EXPECT_EQ(r.ReadLong(L"ITEM", 0), 3);
    // After the third entry, further reads keep returning the last one rather than the default.
    EXPECT_EQ(r.ReadLong(L"Item", 0), 3);  // past the last: the last again
    // After Rewind, the next read of Item returns its first entry again.
    bag->Rewind();
    EXPECT_EQ(r.ReadLong(L"Item", 0), 1);
}

TEST(PropertiesTest, ReadConvertsToTheKindAskedOrGivesTheDefault) {
    // Entries are appended raw, bypassing the writer, so the reader meets types it did not write.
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
    // Clearing v right after Append frees the test's string; this relies on Append keeping its own
    // copy.
    VariantClear(&v);
    v.vt = VT_UI4;
    v.ulVal = 0x80000005;
    bag->Append(L"Colour", v);
    // Each text is stored under a key equal to itself, so each read below names the text it
    // converts.
    for (const wchar_t* text : {L"True", L"-1", L"0"}) {
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(text);
        bag->Append(text, v);
        VariantClear(&v);
    }

    PropertyReader r(bag.p);
    // An Integer 100 read as Currency is the scaled 100 x 10000 = 1000000.
    EXPECT_EQ(r.ReadCurrency(L"Max", Cy(0)).int64, 1000000);
    // 70000 does not fit a 16-bit Integer, so the reader gives the default 9 rather than a
    // truncated value.
    EXPECT_EQ(r.ReadInteger(L"Big", 9), 9);          // overflow
    EXPECT_EQ(r.ReadLong(L"Text", 9), 9);            // mismatch
    EXPECT_EQ(r.ReadLong(L"Missing", 9), 9);
    EXPECT_EQ(r.ReadColour(L"Colour", 0), 0x80000005u);
    EXPECT_TRUE(r.ReadBool(L"True", false));
    EXPECT_TRUE(r.ReadBool(L"-1", false));
    // "0" reads as false even though the default passed is true.
    EXPECT_FALSE(r.ReadBool(L"0", true));
    const FontDesc def;
    // A number under the key is neither a font object nor picture data, so the font read gives its
    // default and the picture read gives no bytes.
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
    // A 3 x 2 bitmap at 32 bits per pixel with no initial bits; the TRUE in the next call hands
    // its ownership to the picture object.
    pd.bmp.hbitmap = CreateBitmap(3, 2, 1, 32, nullptr);
    ASSERT_EQ(OleCreatePictureIndirect(&pd, IID_IPicture, TRUE, reinterpret_cast<void**>(&made)), S_OK);

    // Each picture is stored as an object, not as bytes. ReadPicture must turn it into file bytes
    // that load back to the same HIMETRIC width.
    for (IPicture* pic : {loaded, made}) {
        OLE_XSIZE_HIMETRIC w = 0;
        pic->get_Width(&w);
        // This positive width is the reference the reloaded picture is compared with.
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
        // The bag's release drops its own reference, then pic->Release drops the test's reference
        // taken at creation.
        bag->Release();
        pic->Release();
    }
}

// Read converts the stored Integer 42 to the type the caller's variant names, here the text "42",
// matching the key whatever its case.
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
    // A missing key gives E_INVALIDARG, and a null key gives E_POINTER.
    EXPECT_EQ(bag->Read(L"Nothing", &out, nullptr), E_INVALIDARG);
    EXPECT_EQ(bag->Read(nullptr, &out, nullptr), E_POINTER);
}

// The caller's VARIANT only names the type it wants: whatever its value
// field holds is not the caller's to give up and must not be released.
TEST(PropertiesTest, BagReadLeavesTheValueFieldOfTheTypeHintAlone) {
    // Counted keeps a plain count and never deletes itself, since both instances live on the
    // stack; the test reads refs to see who took or returned references.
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
    // Append is expected to hold its own reference to stored until Clear.
    ASSERT_EQ(bag->Append(L"Object", in), S_OK);

    // Both a hint matching the stored type and an empty hint are tried.
    for (VARTYPE hint : {VARTYPE(VT_UNKNOWN), VARTYPE(VT_EMPTY)}) {
        SCOPED_TRACE(hint);
        VARIANT out;
        VariantInit(&out);
        out.vt = hint;
        // The stale pointer must be overwritten by Read, not released, so stale.refs stays at 1.
        out.punkVal = &stale;  // left over in the caller's variable
        ASSERT_EQ(bag->Read(L"Object", &out, nullptr), S_OK);
        EXPECT_EQ(out.vt, VT_UNKNOWN);
        EXPECT_EQ(out.punkVal, &stored);
        // VariantClear returns the reference Read handed out with the value.
        VariantClear(&out);
        EXPECT_EQ(stale.refs, 1u);
    }
    // After Clear, stored.refs is back to 1: the bag's reference and every reference Read gave out
    // have all been returned.
    bag->Clear();
    EXPECT_EQ(stored.refs, 1u);
}

namespace {

// The bag's entries through a stored stream and back.
void ThroughStream(MemoryPropertyBag* from, MemoryPropertyBag* to) {
    // CreateStreamOnHGlobal with TRUE frees the memory on Release. The seek back to the start lets
    // loading read what saving just wrote. An ASSERT failing here ends only this helper, not the
    // calling test.
    IStream* s = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
    ASSERT_EQ(SaveBagToStream(*from, s), S_OK);
    s->Seek({}, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(LoadBagFromStream(s, *to), S_OK);
    s->Release();
}

// A stream of one StdPicture object whose persisted data ("lt\0\0", length,
// file) holds `file`, under `key`.
std::vector<std::uint8_t> PictureObjectStream(const wchar_t* key, const PictureBytes& file) {
    // Builds the stream by hand so the test controls every byte of the stored picture object; each
    // word is written in host byte order.
    std::vector<std::uint8_t> b;
    auto u32 = [&](std::uint32_t v) { b.insert(b.end(), reinterpret_cast<std::uint8_t*>(&v), reinterpret_cast<std::uint8_t*>(&v) + 4); };
    u32(0x42505452);   // "RTPB"
    u32(1);
    u32(1);
    const std::wstring k(key);
    // The key's length is counted in UTF-16 characters, followed by its characters without a
    // terminator.
    u32(static_cast<std::uint32_t>(k.size()));
    b.insert(b.end(), reinterpret_cast<const std::uint8_t*>(k.data()), reinterpret_cast<const std::uint8_t*>(k.data() + k.size()));
    // The value is tagged as an object, followed by the 16 bytes of its class id and then its
    // persisted data.
    u32(VT_UNKNOWN);
    b.insert(b.end(), reinterpret_cast<const std::uint8_t*>(&CLSID_StdPicture), reinterpret_cast<const std::uint8_t*>(&CLSID_StdPicture) + 16);
    u32(0x0000746C);
    u32(static_cast<std::uint32_t>(file.size()));
    b.insert(b.end(), file.begin(), file.end());
    return b;
}

}  // namespace

// Bytes the check does not vouch for read as no picture, and are written
// back byte for byte through a bag and through a stream (as a byte array or
// a stored picture object), until another picture or Nothing is set.
TEST(StoredPictureTest, BytesTheCheckRefusesAreKeptAndWrittenBack) {
    // A sound 6 x 4 BMP; each lie alters it in one way the check must refuse, and one extra case
    // is bytes that are no picture at all.
    const PictureBytes sound = svtest::SolidBmp(6, 4, RGB(10, 200, 30));
    struct Case {
        const char* what;
        PictureBytes bytes;
    };
    std::vector<Case> cases;
    for (const svtest::BmpLie& lie : svtest::kBmpLies) cases.push_back({lie.field, svtest::Lying(sound, lie)});
    cases.push_back({"not a picture", PictureBytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The check refuses every case, so what follows tests only how refused bytes are kept.
        ASSERT_FALSE(StoredPictureSound(c.bytes.data(), c.bytes.size()));
        // Each refused value travels one of three paths: entries copied directly from bag to bag,
        // a saved and loaded stream, or a hand-built stream holding it as a stored picture object.
        for (const char* path : {"bag", "stream", "picture object in a stream"}) {
            SCOPED_TRACE(path);
            Bag stored, loaded;
            PropertyWriter(stored.p).WriteString(L"Caption", L"keep me", L"");
            PropertyWriter(stored.p).WritePicture(L"Picture", c.bytes);
            if (std::string(path) == "bag") {
                for (const auto& e : stored->entries()) loaded->Append(e.key, e.value);
            } else if (std::string(path) == "stream") {
                ThroughStream(stored.p, loaded.p);
            } else {
                const auto b = PictureObjectStream(L"Picture", c.bytes);
                IStream* s = nullptr;
                ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
                s->Write(b.data(), ULONG(b.size()), nullptr);
                s->Seek({}, STREAM_SEEK_SET, nullptr);
                EXPECT_EQ(LoadBagFromStream(s, *loaded.p), S_OK);
                s->Release();
                // The hand-built stream holds only the picture, so the caption is copied over from
                // the stored bag.
                loaded->Append(L"Caption", *stored->Find(L"Caption"));
            }
            PropertyReader in(loaded.p);
            StoredPicture pic;
            pic.Read(in, L"Picture");
            // Refused bytes give no picture object, and reading them leaves the other keys
            // readable.
            EXPECT_EQ(pic.get(), nullptr) << "reads as Nothing";
            EXPECT_EQ(in.ReadString(L"Caption", L""), L"keep me");
            Bag saved;
            PropertyWriter out(saved.p);
            EXPECT_EQ(pic.Write(out, L"Picture"), S_OK);
            // The write must reproduce the refused bytes exactly rather than dropping them.
            EXPECT_EQ(PropertyReader(saved.p).ReadPicture(L"Picture"), c.bytes) << "written back byte for byte";
        }
    }
    // A picture set replaces them; Nothing clears them.
    StoredPicture pic;
    // Setting a real picture replaces the kept bytes with its own, and setting Nothing leaves no
    // bytes at all.
    pic.Load(cases[0].bytes);
    // Adopt takes over the reference PictureFromBytes returned.
    const auto other = rt::com::Ptr<IPicture>::Adopt(PictureFromBytes(sound));
    ASSERT_EQ(pic.Set(other.get()), S_OK);
    EXPECT_NE(pic.get(), nullptr);
    EXPECT_NE(pic.bytes(), cases[0].bytes);
    pic.Load(cases[0].bytes);
    ASSERT_EQ(pic.Set(nullptr), S_OK);
    EXPECT_TRUE(pic.bytes().empty());
}

// Stored pictures over the bounds a put applies (longer than a stored value
// may be, a side over the largest) are no picture, and are kept as read.
TEST(StoredPictureTest, StoredBytesOverTheBoundsAreNoPictureButAreKept) {
    struct Case {
        const char* what;
        PictureBytes bytes;
        bool shown;
    };
    // The widest accepted side; the case one column wider must load as no picture.
    const int side = int(kMaxPictureSide);
    const Case cases[] = {
        {"the widest", svtest::SolidBmp(side, 1, RGB(1, 2, 3)), true},
        {"one column wider", svtest::SolidBmp(side + 1, 1, RGB(1, 2, 3)), false},
        {"longer than a stored value", svtest::SolidBmp(4730, 4730, RGB(1, 2, 3)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Checks the case table itself: only the 4730 x 4730 bitmap is longer than
        // kMaxStoredLength, so its refusal comes from the length bound and not from a side.
        ASSERT_EQ(c.bytes.size() > kMaxStoredLength, std::string(c.what) == "longer than a stored value");
        StoredPicture pic;
        // Whether or not a picture is shown, bytes() must be exactly what was loaded.
        pic.Load(c.bytes);
        EXPECT_EQ(pic.get() != nullptr, c.shown);
        EXPECT_EQ(pic.bytes(), c.bytes);
    }
}

// Pictures a caller sets are stored in their own form and load back from a
// stored stream as the same kind and size with the same pixels, beside the
// other values; one the control could not load again is refused and the
// value kept.
TEST(StoredPictureTest, PicturesSetLoadBackEqualOrAreRefused) {
    using svtest::HandleKind;
    const std::uint32_t side = kMaxPictureSide;
    struct Case {
        svtest::PictureRecipe recipe;
        bool stored;
        int storedBits;   // a bitmap file's bits per pixel
    };
    // A 16-bit bitmap is stored as a 24-bit file; every other depth keeps its own. The accepted
    // and refused pairs bracket the bounds: 8192 x 8192 at one bit is the most pixels accepted. At
    // 32 bits, 4096 x 4095 x 4 = 67092480 bytes is accepted while one more row, 67108864 bytes, is
    // refused. A storedBits of 0 skips the depth check for icons and metafiles.
    const Case cases[] = {
        {{"1 bit", HandleKind::Bitmap, 13, 7, 1}, true, 1},
        {{"4 bits", HandleKind::Bitmap, 11, 5, 4}, true, 4},
        {{"8 bits", HandleKind::Bitmap, 9, 6, 8}, true, 8},
        {{"16 bits", HandleKind::Bitmap, 7, 3, 16}, true, 24},
        {{"24 bits", HandleKind::Bitmap, 5, 4, 24}, true, 24},
        {{"32 bits", HandleKind::Bitmap, 6, 5, 32}, true, 32},
        {{"1 bit, the most pixels", HandleKind::Bitmap, 8192, 8192, 1}, true, 1},
        {{"1 bit, one row more", HandleKind::Bitmap, 8192, 8193, 1}, false, 0},
        {{"1 bit, the widest", HandleKind::Bitmap, int(side), 1, 1}, true, 1},
        {{"1 bit, one column wider", HandleKind::Bitmap, int(side) + 1, 1, 1}, false, 0},
        {{"1 bit, one row taller", HandleKind::Bitmap, 1, int(side) + 1, 1}, false, 0},
        {{"32 bits, the most bytes", HandleKind::Bitmap, 4096, 4095, 32}, true, 32},
        {{"32 bits, one row more", HandleKind::Bitmap, 4096, 4096, 32}, false, 0},
        {{"icon", HandleKind::Icon, 32, 32}, true, 0},
        {{"monochrome icon", HandleKind::MonoIcon, 16, 16}, true, 0},
        {{"enhanced metafile", HandleKind::Emf}, true, 0},
        {{"metafile", HandleKind::Wmf}, true, 0},
    };
    const rt::com::Ptr<IPicture> before = rt::com::Ptr<IPicture>::Adopt(PictureFromBytes(SmallBmp()));
    ASSERT_TRUE(before);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipe.name);
        const rt::com::Ptr<IPicture> put = svtest::MakePicture(c.recipe);
        ASSERT_TRUE(put);
        StoredPicture pic;
        // Each case starts from a stored SmallBmp picture, so a refused Set can be seen to keep
        // it.
        ASSERT_EQ(pic.Set(before.get()), S_OK);
        const PictureBytes kept = pic.bytes();
        if (!c.stored) {
            // A refused picture returns CTL_E_INVALIDPROPERTYVALUE and changes neither the object
            // nor the stored bytes.
            EXPECT_EQ(pic.Set(put.get()), CTL_E_INVALIDPROPERTYVALUE);
            EXPECT_EQ(pic.get(), before.get()) << "the value is kept";
            EXPECT_EQ(pic.bytes(), kept);
            continue;
        }
        ASSERT_EQ(pic.Set(put.get()), S_OK);
        // An accepted Set keeps the caller's object itself, not one reloaded from the bytes.
        EXPECT_EQ(pic.get(), put.get()) << "the caller's own object";
        ASSERT_FALSE(pic.bytes().empty());
        if (c.storedBits) {
            // Byte 28 is where the test reads the stored bitmap file's bits per pixel, so the file
            // must reach past it.
            ASSERT_GE(pic.bytes().size(), 30u);
            EXPECT_EQ(pic.bytes()[28], c.storedBits) << "a bitmap at its own depth";
        }

        Bag stored, loaded;
        PropertyWriter out(stored.p);
        // Values written before and after the picture must still read back, so the picture's entry
        // does not disturb its neighbours in the stream.
        out.WriteString(L"Caption", L"keep me", L"");
        ASSERT_EQ(pic.Write(out, L"Picture"), S_OK);
        out.WriteLong(L"Value", 7, 0);
        ThroughStream(stored.p, loaded.p);
        PropertyReader in(loaded.p);
        StoredPicture back;
        back.Read(in, L"Picture");
        EXPECT_EQ(in.ReadString(L"Caption", L""), L"keep me");
        EXPECT_EQ(in.ReadLong(L"Value", 0), 7);
        ASSERT_NE(back.get(), nullptr) << "loads again";
        EXPECT_EQ(back.bytes(), pic.bytes());
        SHORT t1 = 0, t2 = 0;
        put->get_Type(&t1);
        back.get()->get_Type(&t2);
        // Loaded again, the picture must have the same type and HIMETRIC size as the caller's.
        EXPECT_EQ(t2, t1);
        const SIZE size = svtest::HimetricSize(put.get());
        OLE_XSIZE_HIMETRIC w = 0;
        OLE_YSIZE_HIMETRIC h = 0;
        back.get()->get_Width(&w);
        back.get()->get_Height(&h);
        EXPECT_EQ(w, size.cx);
        EXPECT_EQ(h, size.cy);
        // Large bitmaps: their top-left corner at its size.
        const bool large = c.recipe.width > 64 || c.recipe.height > 64;
        const int rw = c.recipe.width ? std::min(c.recipe.width, 64) : 40, rh = c.recipe.height ? std::min(c.recipe.height, 64) : 30;
        const int pw = large ? c.recipe.width : 0, ph = large ? c.recipe.height : 0;
        const auto drawn = svtest::Rendered(put.get(), rw, rh, pw, ph);
        ASSERT_FALSE(drawn.empty());
        // At least one pixel differs from 0x808080, so the comparison below is not between two
        // blank renders.
        EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](std::uint32_t p) { return p != 0x808080u; }))
            << "the picture draws";
        // The reloaded picture must render to the same pixels as the caller's.
        EXPECT_EQ(svtest::Rendered(back.get(), rw, rh, pw, ph), drawn) << "the same pixels";
    }
}

namespace {

// A caller's picture whose own file (SaveAsFile) is no picture; the rest is
// the real picture's.
class JunkFilePicture final : public IPicture {
public:
    // Holds the real picture without taking a reference; the test keeps it alive for the wrapper's
    // whole life.
    explicit JunkFilePicture(IPicture* real) : real_(real) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid != IID_IUnknown && riid != IID_IPicture) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IPicture*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    // Release never deletes, since instances live on the stack.
    STDMETHODIMP_(ULONG) Release() override { return --refs_; }   // on the stack
    STDMETHODIMP get_Handle(OLE_HANDLE* h) override { return real_->get_Handle(h); }
    STDMETHODIMP get_hPal(OLE_HANDLE* h) override { return real_->get_hPal(h); }
    STDMETHODIMP get_Type(SHORT* t) override { return real_->get_Type(t); }
    STDMETHODIMP get_Width(OLE_XSIZE_HIMETRIC* w) override { return real_->get_Width(w); }
    STDMETHODIMP get_Height(OLE_YSIZE_HIMETRIC* h) override { return real_->get_Height(h); }
    STDMETHODIMP Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xs, OLE_YPOS_HIMETRIC ys,
                        OLE_XSIZE_HIMETRIC cxs, OLE_YSIZE_HIMETRIC cys, LPCRECT bounds) override {
        return real_->Render(dc, x, y, cx, cy, xs, ys, cxs, cys, bounds);
    }
    STDMETHODIMP set_hPal(OLE_HANDLE h) override { return real_->set_hPal(h); }
    STDMETHODIMP get_CurDC(HDC* dc) override { return real_->get_CurDC(dc); }
    STDMETHODIMP SelectPicture(HDC in, HDC* out, OLE_HANDLE* bmp) override { return real_->SelectPicture(in, out, bmp); }
    STDMETHODIMP get_KeepOriginalFormat(BOOL* keep) override { return real_->get_KeepOriginalFormat(keep); }
    STDMETHODIMP put_KeepOriginalFormat(BOOL keep) override { return real_->put_KeepOriginalFormat(keep); }
    STDMETHODIMP PictureChanged() override { return real_->PictureChanged(); }
    // Writes a fixed string, terminator included, instead of the real picture's file, so a stored
    // form that loads must come from elsewhere.
    STDMETHODIMP SaveAsFile(IStream* s, BOOL, LONG* size) override {
        static const char junk[] = "BM junk, not a picture file";
        if (size) *size = sizeof junk;
        return s->Write(junk, sizeof junk, nullptr);
    }
    STDMETHODIMP get_Attributes(DWORD* a) override { return real_->get_Attributes(a); }

private:
    IPicture* real_;
    ULONG refs_ = 1;
};

}  // namespace

// A picture whose own file could not be loaded again is stored in its own
// form instead; one whose own form the check does not vouch for (an
// enhanced metafile with a record of no known kind) is refused.
TEST(StoredPictureTest, APictureWhoseOwnFileCannotLoadIsStoredInItsOwnForm) {
    // A 5 x 3 bitmap at 4 bits per pixel.
    const rt::com::Ptr<IPicture> real = svtest::MakePicture({"4 bits", svtest::HandleKind::Bitmap, 5, 3, 4});
    ASSERT_TRUE(real);
    JunkFilePicture caller(real.get());
    StoredPicture pic;
    // Set succeeds although the caller's file is junk: the stored bytes pass the check and keep
    // the bitmap's 4 bits per pixel.
    ASSERT_EQ(pic.Set(&caller), S_OK);
    ASSERT_TRUE(StoredPictureSound(pic.bytes().data(), pic.bytes().size()));
    EXPECT_EQ(pic.bytes()[28], 4);
    // Reset empties pic before the metafile half of the test.
    pic.Reset();

    const rt::com::Ptr<IPicture> emf = svtest::MakePicture({"emf", svtest::HandleKind::Emf});
    OLE_HANDLE h = 0;
    ASSERT_EQ(emf->get_Handle(&h), S_OK);
    const auto hemf = reinterpret_cast<HENHMETAFILE>(static_cast<UINT_PTR>(h));
    // The first call sizes the buffer; the second copies the metafile's bytes.
    std::vector<std::uint8_t> bytes(GetEnhMetaFileBits(hemf, 0, nullptr));
    ASSERT_EQ(GetEnhMetaFileBits(hemf, UINT(bytes.size()), bytes.data()), bytes.size());
    const std::uint32_t unknown[2] = {0x7FFF, 8};   // a record of no kind, before the last
    // The 8-byte record, type 0x7FFF and size 8, goes before the last 20 bytes, which the code
    // takes as the final record.
    bytes.insert(bytes.end() - 20, reinterpret_cast<const std::uint8_t*>(unknown),
                 reinterpret_cast<const std::uint8_t*>(unknown) + 8);
    std::uint32_t total = 0, records = 0;
    // The header words at offsets 48 and 52 grow by the inserted record's 8 bytes and by one
    // record. The metafile stays consistent, and only the unknown record makes the check refuse
    // it.
    std::memcpy(&total, &bytes[48], 4);
    std::memcpy(&records, &bytes[52], 4);
    total += 8, records += 1;
    std::memcpy(&bytes[48], &total, 4);
    std::memcpy(&bytes[52], &records, 4);
    ASSERT_FALSE(StoredPictureSound(bytes.data(), bytes.size()));
    PICTDESC pd{sizeof pd, PICTYPE_ENHMETAFILE};
    // SetEnhMetaFileBits accepts the altered bytes; the TRUE below gives the handle to the picture
    // object.
    pd.emf.hemf = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
    ASSERT_NE(pd.emf.hemf, nullptr);
    rt::com::Ptr<IPicture> odd;
    ASSERT_EQ(OleCreatePictureIndirect(&pd, IID_IPicture, TRUE, odd.PutVoid()), S_OK);
    ASSERT_EQ(pic.Set(real.get()), S_OK);
    // The refusal leaves the previously set picture in place.
    EXPECT_EQ(pic.Set(odd.get()), CTL_E_INVALIDPROPERTYVALUE);
    EXPECT_EQ(pic.get(), real.get());
}

// A metafile is stored as a placeable metafile: the key, no handle, its size
// as its bounds at 2540 units an inch (fewer when a side passes 32767 units),
// nothing reserved, the checksum of the ten words before it, then the
// metafile's own bytes.
TEST(StoredPictureTest, AMetafileIsStoredWithAPlaceableHeaderOfItsSize) {
    struct Case {
        const char* what;
        OLE_XSIZE_HIMETRIC width;
        OLE_YSIZE_HIMETRIC height;
        std::uint16_t right, bottom, inch;
    };
    // The second case's numbers: 2540 x 32767 / 80000 = 1040.3, so 1040 units an inch. Then 80000
    // x 1040 / 2540 = 32755.9 and 20000 x 1040 / 2540 = 8189.0, rounded to 32756 and 8189. The
    // first case needs no scaling, so 1400 x 1050 stays as it is.
    const Case cases[] = {
        {"at its HIMETRIC size", 1400, 1050, 1400, 1050, 2540},
        // 2540 x 32767 / 80000 units an inch: 80000 x 20000 HIMETRIC in 16 bits.
        {"a side over 32767", 80000, 20000, 32756, 8189, 1040},
    };
    // Reads a little-endian 16-bit word at a byte offset.
    const auto word = [](const PictureBytes& b, size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A memory metafile with a window extent and one rectangle, so it has content to copy.
        HDC dc = CreateMetaFileW(nullptr);
        ASSERT_NE(dc, nullptr);
        SetWindowExtEx(dc, 40, 30, nullptr);
        Rectangle(dc, 3, 4, 22, 20);
        PICTDESC pd{sizeof pd, PICTYPE_METAFILE};
        pd.wmf.hmeta = CloseMetaFile(dc);
        ASSERT_NE(pd.wmf.hmeta, nullptr);
        pd.wmf.xExt = c.width;
        pd.wmf.yExt = c.height;
        // Sized first, then filled, as GetMetaFileBitsEx needs.
        std::vector<std::uint8_t> metafile(GetMetaFileBitsEx(pd.wmf.hmeta, 0, nullptr));
        ASSERT_FALSE(metafile.empty());
        ASSERT_EQ(GetMetaFileBitsEx(pd.wmf.hmeta, UINT(metafile.size()), metafile.data()), metafile.size());
        rt::com::Ptr<IPicture> real;
        ASSERT_EQ(OleCreatePictureIndirect(&pd, IID_IPicture, TRUE, real.PutVoid()), S_OK);
        JunkFilePicture caller(real.get());   // its own form, whatever the picture object saves

        const PictureBytes bytes = BytesOfPicture(&caller);
        // The stored form is a 22-byte header followed by the metafile's bytes unchanged.
        ASSERT_EQ(bytes.size(), 22 + metafile.size());
        EXPECT_EQ(word(bytes, 0) | std::uint32_t(word(bytes, 2)) << 16, 0x9AC6CDD7u) << "the key";
        EXPECT_EQ(word(bytes, 4), 0) << "no handle";
        EXPECT_EQ(word(bytes, 6), 0) << "left";
        EXPECT_EQ(word(bytes, 8), 0) << "top";
        EXPECT_EQ(word(bytes, 10), c.right);
        EXPECT_EQ(word(bytes, 12), c.bottom);
        EXPECT_EQ(word(bytes, 14), c.inch);
        EXPECT_EQ(word(bytes, 16), 0) << "reserved";
        EXPECT_EQ(word(bytes, 18), 0) << "reserved";
        std::uint16_t sum = 0;
        // The checksum is the XOR of the ten words at offsets 0 through 18.
        for (size_t at = 0; at < 20; at += 2) sum ^= word(bytes, at);
        EXPECT_EQ(word(bytes, 20), sum) << "the checksum";
        // A nonzero sum rules out a header that passes by being all zero.
        EXPECT_NE(sum, 0);
        EXPECT_TRUE(std::equal(metafile.begin(), metafile.end(), bytes.begin() + 22)) << "the metafile follows";

        StoredPicture pic;
        ASSERT_EQ(pic.Set(&caller), S_OK);
        // Set stores exactly what BytesOfPicture produces for the same picture.
        EXPECT_EQ(pic.bytes(), bytes);
    }
}
