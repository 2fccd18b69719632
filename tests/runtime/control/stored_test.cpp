// Stored properties as a table: a control declares its keys once and the
// base resets, reads and writes them in that order, omitting defaults.
#include <gtest/gtest.h>
#include <ole2.h>

#include "runtime/com/ptr.h"
#include "runtime/control/control.h"
#include "runtime/control/propbag.h"

namespace {

using rt::control::StoredKind;

// Shape is stored as a Long; the table default is Square, while the member starts at Star.
enum Shape { Round = 0, Square = 1, Star = 2 };

// A control whose stored keys are a table, plus one key of its own written
// after them.
class TableCtl : public rt::control::ControlOf<IDispatch, &IID_IDispatch> {
public:
    // The order of kStored is the order the base resets, writes and reads the keys.
    static const rt::control::StoredKey kStored[];
    static const rt::control::ControlClass kClass;
    TableCtl() : ControlOf(kClass) {}

    // Stored through the table.
    Shape shape = Star;
    // Each initializer differs from its table default (-1 against 10, "unset" against "Table1", 0
    // against 0x8000000F, 9 against 255), so ExpectDefaults on a new instance shows the base reset
    // them.
    std::int32_t count = -1;
    std::wstring caption = L"unset";
    rt::control::OleColour colour = 0;
    std::int16_t style = 9;
    rt::control::FontDesc font{L"Arial", 12};
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    short level() const { return level_; }
    // An out-of-range value is silently dropped, which is how a loaded 9 is refused.
    void SetLevel(short v) {   // refuses values outside 0..3
        if (v >= 0 && v <= 3) level_ = v;
    }
    const rt::control::FontDesc& fontDesc() const { return font; }
    void SetFontDesc(const rt::control::FontDesc& f) { font = f; }
    // Its own key.
    std::int32_t extra = 0;
    bool enabled_ = false;
    short level_ = 2;

protected:
    // The control's own key is read and written after the table keys, which is why Extra comes
    // last in the saved keys; an Extra of 0 is omitted.
    void ReadProperties(rt::control::PropertyReader& in) override { extra = in.ReadLong(L"Extra", 0); }
    void WriteProperties(rt::control::PropertyWriter& out) override { out.WriteLong(L"Extra", extra, 0); }
};

// Stored binds a member directly, while StoredBy goes through a getter and a setter; the last
// argument is the default. Font has no default given: it is omitted when it equals the ambient
// font and written when it differs.
const rt::control::StoredKey TableCtl::kStored[] = {
    rt::control::Stored<&TableCtl::shape>(L"Shape", StoredKind::Long, Square),
    rt::control::StoredBy<&TableCtl::enabled, &TableCtl::SetEnabled>(L"Enabled", StoredKind::Bool, 1),
    rt::control::Stored<&TableCtl::caption>(L"Caption", L"Table1"),
    rt::control::Stored<&TableCtl::colour>(L"BackColor", StoredKind::Colour, 0x8000000F),
    rt::control::Stored<&TableCtl::count>(L"Count", StoredKind::Long, 10),
    rt::control::StoredBy<&TableCtl::level, &TableCtl::SetLevel>(L"Level", StoredKind::Integer, 1),
    rt::control::Stored<&TableCtl::style>(L"Style", StoredKind::Byte, 255),
    rt::control::StoredBy<&TableCtl::fontDesc, &TableCtl::SetFontDesc>(L"Font", StoredKind::Font),
};
// kStored reaches the base only through this class description.
const rt::control::ControlClass TableCtl::kClass{&GUID_NULL, &IID_IDispatch, nullptr, 0, {600, 600},
                                                 {}, kStored, L"TableCtl"};

struct Bag {
    // Bag owns the reference that Create returns and releases it on destruction.
    rt::control::MemoryPropertyBag* p = rt::control::MemoryPropertyBag::Create();
    ~Bag() { p->Release(); }
    std::vector<std::wstring> Keys() const {
        std::vector<std::wstring> keys;
        for (const auto& e : p->entries()) keys.push_back(e.key);
        return keys;
    }
};

struct Made {
    rt::com::Ptr<IPersistPropertyBag> persist;
    TableCtl* ctl = nullptr;
    Made() {
        EXPECT_HRESULT_SUCCEEDED(rt::control::Create<TableCtl>(IID_IPersistPropertyBag, persist.PutVoid()));
        // The cast chain turns the interface pointer back into the TableCtl behind it; it depends
        // on Create<TableCtl> building a TableCtl.
        ctl = static_cast<TableCtl*>(static_cast<rt::control::Control*>(
            static_cast<IPersistPropertyBag*>(persist.get())));
    }
};

// Every key of the table at its default (the font aside: it is the control's own).
void ExpectDefaults(const TableCtl& c) {
    EXPECT_EQ(c.shape, Square);
    EXPECT_TRUE(c.enabled());
    EXPECT_EQ(c.caption, L"Table1");
    EXPECT_EQ(c.colour, 0x8000000Fu);
    EXPECT_EQ(c.count, 10);
    EXPECT_EQ(c.level(), 1);
    EXPECT_EQ(c.style, 255);
}

TEST(StoredTable, ANewInstanceHasTheDefaultsAndStoresNothing) {
    Made m;
    ExpectDefaults(*m.ctl);   // reset when made
    // The font is set to the ambient one so that it matches its default too, which lets the saved
    // bag be empty.
    m.ctl->font = m.ctl->ambient().Font();
    ASSERT_HRESULT_SUCCEEDED(m.persist->InitNew());
    ExpectDefaults(*m.ctl);
    Bag bag;
    ASSERT_HRESULT_SUCCEEDED(m.persist->Save(bag.p, TRUE, TRUE));
    EXPECT_TRUE(bag.Keys().empty()) << bag.Keys().size() << " keys stored";
}

TEST(StoredTable, WritesInTableOrderOmittingDefaultsAndReadsBack) {
    Made m;
    TableCtl& c = *m.ctl;
    c.shape = Round;
    c.SetEnabled(false);
    // A non-ASCII caption checks that text survives the round trip through a BSTR.
    c.caption = L"标题";
    // Black (0) differs from the default 0x8000000F, so it must be written and not taken for an
    // absent value.
    c.colour = 0;   // black
    c.count = 10;   // the default: omitted
    c.SetLevel(3);
    c.style = 7;
    c.extra = 5;
    Bag bag;
    ASSERT_HRESULT_SUCCEEDED(m.persist->Save(bag.p, TRUE, TRUE));
    // The font (Arial 12) differs from the ambient one.
    EXPECT_EQ(bag.Keys(), (std::vector<std::wstring>{L"Shape", L"Enabled", L"Caption", L"BackColor", L"Level",
                                                     L"Style", L"Font", L"Extra"}));
    // Each StoredKind maps to a variant type: Long and Colour to VT_I4, Bool to VT_BOOL, Integer
    // to VT_I2, Byte to VT_UI1; text goes to VT_BSTR.
    const struct {
        const wchar_t* key;
        VARTYPE vt;
    } kinds[] = {{L"Shape", VT_I4}, {L"Enabled", VT_BOOL}, {L"Caption", VT_BSTR}, {L"BackColor", VT_I4},
                 {L"Level", VT_I2}, {L"Style", VT_UI1}, {L"Extra", VT_I4}};
    for (const auto& k : kinds) {
        const VARIANT* v = bag.p->Find(k.key);
        ASSERT_NE(v, nullptr) << k.key;
        EXPECT_EQ(v->vt, k.vt) << k.key;
    }

    // A fresh instance starts from its reset defaults, so each value checked below has to come
    // from the bag.
    Made back;
    ASSERT_HRESULT_SUCCEEDED(back.persist->Load(bag.p, nullptr));
    const TableCtl& b = *back.ctl;
    EXPECT_EQ(b.shape, Round);
    EXPECT_FALSE(b.enabled());
    EXPECT_EQ(b.caption, L"标题");
    EXPECT_EQ(b.colour, 0u) << "black is a colour of its own";
    EXPECT_EQ(b.count, 10);
    EXPECT_EQ(b.level(), 3);
    EXPECT_EQ(b.style, 7);
    EXPECT_EQ(b.font.size, 12);   // the name is whatever face the system has for it
    EXPECT_EQ(b.extra, 5);

    // A new instance goes back to the defaults, its font untouched.
    const rt::control::FontDesc loaded = b.font;
    // InitNew resets every table key but leaves the loaded font as it was.
    ASSERT_HRESULT_SUCCEEDED(back.persist->InitNew());
    ExpectDefaults(b);
    EXPECT_EQ(b.font.name, loaded.name);
    EXPECT_EQ(b.font.size, 12);
}

TEST(StoredTable, MissingBadAndRefusedValuesReadAsTheDefault) {
    Made m;
    TableCtl& c = *m.ctl;
    c.shape = Star;
    c.caption = L"set";
    c.SetLevel(3);
    Bag bag;
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = 0x12345678;   // names no colour
    // The keys are written in other cases ("BACKCOLOR", "level"). Level ending at 3 rather than
    // its default 1 shows "level" was found despite the case, and that the setter then refused the
    // 9.
    bag.p->Append(L"BACKCOLOR", v);
    v.vt = VT_I2;
    v.iVal = 9;            // the setter refuses it
    bag.p->Append(L"level", v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(L"not a number");
    bag.p->Append(L"Count", v);
    VariantClear(&v);
    ASSERT_HRESULT_SUCCEEDED(m.persist->Load(bag.p, nullptr));
    // Shape and Caption are absent from the bag, yet they return to their defaults even though
    // they were set before Load, so Load resets missing keys rather than keeping the current
    // values.
    EXPECT_EQ(c.shape, Square) << "missing: the default";
    EXPECT_EQ(c.caption, L"Table1");
    EXPECT_EQ(c.colour, 0x8000000Fu) << "no colour: the default";
    EXPECT_EQ(c.count, 10) << "unconvertible: the default";
    // Unlike a missing key, a refused value does not reset to the default: the setter's refusal
    // keeps the 3 set before Load.
    EXPECT_EQ(c.level(), 3) << "a refused value leaves the state as it was";
}

}  // namespace
