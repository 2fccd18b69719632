// Window definitions: parsing, errors naming file/line/expectation, the
// round trip, and the property bag of a COM control's block.
#include <gtest/gtest.h>

#include <limits>

#include <ocidl.h>

#include "runtime/forms/definition.h"
#include "runtime/forms/dispatch.h"
#include "runtime/forms/propbag.h"
#include "runtime/forms/units.h"

namespace rt::forms {
namespace {

// The first line is a comment and starts with extra bytes; the parser must pass over both. The
// second line ends in "\r\n" and still counts as one line. Repeated keys that differ only in case
// are kept as separate entries.
const char kSample[] =
    "\xEF\xBB\xBF' a window\n"
    "Begin Form Form1\r\n"
    "    Caption = \"Sorvane \\\"V1\\\" \xE6\x9F\xA5\xE8\xAF\xA2 \\u00e9\"\n"
    "    Width = 18105\n"
    "    FontSize = 8.25\n"
    "    KeyPreview = True\n"
    "    BackColor = &H8000000F&\n"
    "    ForeColor = &HFF\n"
    "    Font = Font(\"Tahoma\", 8.25, Bold, Italic, Charset=134)\n"
    "    Picture = Picture(\"Img\\\\IMG4.png\")\n"
    "    AddItem = \"a\"   ' repeated keys keep their order\n"
    "    additem = \"b\"\n"
    "    Begin CommandButton cmdProperties(3)\n"
    "        Caption = \"\"\n"
    "    End\n"
    "    Begin Tessavo.nxCheck Check7 {01234567-89AB-CDEF-0123-456789ABCDEF}\n"
    "        Value = -1\n"
    "    End\n"
    "End\n";

TEST(Definition, ParsesEveryValueKindAndNesting) {
    // The file name given here is the one that appears in error messages; a successful parse does
    // not use it.
    const Block b = ParseDefinition(kSample, L"Form1.frm");
    EXPECT_EQ(b.className, L"Form");
    EXPECT_EQ(b.name, L"Form1");
    // A block without a "(n)" suffix gets index -1. This keeps it apart from a control-array
    // member such as cmdProperties(3).
    EXPECT_EQ(b.index, -1);
    EXPECT_EQ(b.String(L"caption"), L"Sorvane \"V1\" \u67e5\u8be2 \u00e9");
    EXPECT_EQ(b.Int(L"WIDTH", 0), 18105);
    EXPECT_DOUBLE_EQ(b.Number(L"fontsize", 0), 8.25);
    EXPECT_TRUE(b.Bool(L"KeyPreview", false));
    // A colour may end in '&' (BackColor) or not (ForeColor). The hex digits give the value as
    // written, so &H8000000F& is 0x8000000F.
    EXPECT_EQ(b.ColourValue(L"BackColor", 0), 0x8000000Fu);
    EXPECT_EQ(b.ColourValue(L"ForeColor", 0), 0xFFu);
    // The two style words Bold and Italic set the two flags that follow the size. Charset=134
    // fills the last field, and Underline and Strikethrough stay false.
    EXPECT_EQ(std::get<FontValue>(*b.Find(L"font")),
              (FontValue{L"Tahoma", 8.25, true, true, false, false, 134}));
    // The definition text holds "\\" inside the quotes, and the parser reads it as one backslash
    // in the file name.
    EXPECT_EQ(std::get<PictureRef>(*b.Find(L"Picture")).file, L"Img\\IMG4.png");
    // FindAll returns every entry whose key matches without regard to case, in file order. Here
    // that gives "AddItem" first and "additem" second.
    const auto items = b.FindAll(L"ADDITEM");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(std::get<std::wstring>(*items[0]), L"a");
    EXPECT_EQ(std::get<std::wstring>(*items[1]), L"b");

    ASSERT_EQ(b.children.size(), 2u);
    EXPECT_EQ(b.children[0].name, L"cmdProperties");
    EXPECT_EQ(b.children[0].index, 3);
    EXPECT_FALSE(b.children[0].IsCom());
    // The fallback "x" is used only when the key is missing. A key that is present with an empty
    // string returns the empty string.
    EXPECT_EQ(b.children[0].String(L"Caption", L"x"), L"");
    EXPECT_TRUE(b.children[1].IsCom());
    EXPECT_EQ(b.children[1].className, L"Tessavo.nxCheck");
    EXPECT_EQ(b.children[1].classId, L"{01234567-89AB-CDEF-0123-456789ABCDEF}");
    // Lines count from the first line of the file, comment line included. Counting down kSample: 2
    // is "Begin Form", 13 is the button and 16 is the COM control's Begin.
    EXPECT_EQ(b.children[1].line, 16);
}

TEST(Definition, RoundTripsThroughTheWriter) {
    const Block b = ParseDefinition(kSample, L"Form1.frm");
    // The writer's output is checked against itself after one more parse, not against kSample. So
    // the writer may lay the text out differently from the source, as long as its own output reads
    // back the same.
    const std::string text = WriteDefinition(b);
    const Block again = ParseDefinition(text, L"again");
    EXPECT_EQ(WriteDefinition(again), text);
    EXPECT_EQ(again.String(L"Caption"), b.String(L"Caption"));
    EXPECT_EQ(again.children[1].classId, b.children[1].classId);
    EXPECT_EQ(again.FindAll(L"AddItem").size(), 2u);
    // Decimals stay decimals, also whole-valued ones; odd characters survive.
    Block x;
    x.className = L"Form";
    x.name = L"F";
    x.properties.push_back({L"D", 2.0, 0});
    // The NUL is appended on its own because a wide string made from a literal stops at its first
    // NUL. The emoji lies outside the 16-bit range, so it is stored as two wide characters.
    x.properties.push_back({L"S", std::wstring(L"tab\tnl\nnul") + L'\0' + L"\x01\U0001F600", 0});
    const Block y = ParseDefinition(WriteDefinition(x), L"x");
    // 2.0 has no fraction, yet it must come back as a double and not as a whole number.
    EXPECT_TRUE(std::holds_alternative<double>(*y.Find(L"D")));
    EXPECT_EQ(y.String(L"S"), std::get<std::wstring>(x.properties[1].value));
}

// Each case pairs an input text with the exact message its DefinitionError must carry.
struct BadCase {
    const char* text;
    const wchar_t* error;
};

TEST(Definition, ErrorsNameFileLineAndExpectation) {
    // Every message has the form "file(line): expected X, found Y". Y quotes the text from the
    // point of failure to the end of the line, or "end of line"/"end of file". In the long-number
    // case the quote is cut to twelve characters.
    const BadCase cases[] = {
        {"", L"f.frm(1): expected Begin, found end of file"},
        {"Caption = 1\n", L"f.frm(1): expected Begin, found 'Caption = 1'"},
        {"Begin Form F\n  Caption \"x\"\nEnd\n", L"f.frm(2): expected '=' after the key Caption, found '\"x\"'"},
        {"Begin Form F\n  A = \"open\nEnd\n", L"f.frm(2): expected a closing '\"', found end of line"},
        {"Begin Form F\n  A = Blue\nEnd\n",
         L"f.frm(2): expected a value (number, string, True/False, &H colour, Font(...) or Picture(...)), found 'Blue'"},
        {"Begin Form F\n  A = 1 2\nEnd\n", L"f.frm(2): expected end of line, found '2'"},
        {"Begin Form F\n  A = &HZZ&\nEnd\n", L"f.frm(2): expected hex digits after '&H', found 'ZZ&'"},
        {"Begin Form F\n  A = Font(\"T\")\nEnd\n", L"f.frm(2): expected ',' and the font size, found ')'"},
        {"Begin Form F\n  A = Font(\"T\", 9, Heavy)\nEnd\n",
         L"f.frm(2): expected Bold, Italic, Underline, Strikethrough or Charset=, found 'Heavy)'"},
        {"Begin Form F\n  A = 99999999999999999999\nEnd\n",
         L"f.frm(2): expected a whole number in the 64-bit range, found '999999999999'"},
        {"Begin Form F\n  Begin Label L(x)\n  End\nEnd\n", L"f.frm(2): expected a control-array index, found 'x)'"},
        {"Begin Form F\n  Begin Label L(1\n  End\nEnd\n", L"f.frm(2): expected ')' after the index, found end of line"},
        {"Begin Form F\n  Begin A.B C {123}\n  End\nEnd\n",
         L"f.frm(2): expected a class id {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}, found '{123}'"},
        {"Begin Form F\n  Begin Label L\n  End\n", L"f.frm(3): expected End for the block F begun on line 1, found end of file"},
        {"Begin Form F\nEnd\nEnd\n", L"f.frm(3): expected nothing after the End of the top-level block, found 'End'"},
        {"Begin Form\nEnd\n", L"f.frm(1): expected a control name after the class, found end of line"},
        {"Begin Form F\n  A = \"\\q\"\nEnd\n", L"f.frm(2): expected one of \\\" \\\\ \\n \\r \\t \\0 \\uXXXX, found 'q\"'"},
    };
    for (const auto& c : cases) {
        // If the parse returns normally, the case counts as a failure. An exception of any other
        // type escapes the loop and fails the whole test.
        try {
            ParseDefinition(c.text, L"f.frm");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const DefinitionError& e) {
            EXPECT_EQ(e.Text(), c.error) << c.text;
        }
    }
}

// Text of `depth` nested blocks.
std::string Nested(int depth) {
    // For example, Nested(2) gives "Begin Frame F0\nBegin Frame F1\nEnd\nEnd\n", so every block
    // except the innermost has exactly one child.
    std::string text;
    for (int i = 0; i < depth; ++i) text += "Begin Frame F" + std::to_string(i) + "\n";
    for (int i = 0; i < depth; ++i) text += "End\n";
    return text;
}

TEST(Definition, NestingAndNumbersStayWithinWhatBothSidesRead) {
    const struct {
        int depth;
        bool ok;
    } depths[] = {{1, true}, {kMaxDepth, true}, {kMaxDepth + 1, false}, {30000, false}};
    for (const auto& d : depths) {
        SCOPED_TRACE(d.depth);
        try {
            const Block b = ParseDefinition(Nested(d.depth), L"deep.frm");
            EXPECT_TRUE(d.ok);
            // A block written at the limit must read back. The top block has one child when the
            // depth is above 1 and none at depth 1; the bool times 1u gives that count.
            EXPECT_EQ(ParseDefinition(WriteDefinition(b), L"again.frm").children.size(), 1u * (d.depth > 1));
        } catch (const DefinitionError& e) {
            EXPECT_FALSE(d.ok);
            // Both failing depths report line kMaxDepth + 1, the first Begin that goes past the
            // limit.
            EXPECT_EQ(e.Line(), kMaxDepth + 1);
            EXPECT_NE(e.Text().find(L"at most 100 levels"), std::wstring::npos) << e.Text();
        }
    }

    // What the writer cannot write in a form the reader takes is refused.
    for (const double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(bad);
        Block b;
        b.className = L"Form";
        b.name = L"F";
        b.Set(L"Ratio", bad);
        EXPECT_THROW(WriteDefinition(b), DefinitionError);
        IPropertyBag* bag = nullptr;
        Block target;
        ASSERT_EQ(CreateBlockPropertyBag(&target, L"", IID_IPropertyBag, reinterpret_cast<void**>(&bag)), S_OK);
        VARIANT v;
        v.vt = VT_R8;
        v.dblVal = bad;
        EXPECT_EQ(bag->Write(L"Ratio", &v), E_INVALIDARG);
        v.vt = VT_R4;
        v.fltVal = static_cast<float>(bad);
        EXPECT_EQ(bag->Write(L"Ratio", &v), E_INVALIDARG);
        bag->Release();
        EXPECT_FALSE(target.Find(L"Ratio"));
    }
}

TEST(Definition, PropertyBagReadsAndWritesTheBlockWithoutRegardToCase) {
    // A class name with a dot marks a COM control's block, and the bag is made over exactly this
    // kind of block.
    Block b = ParseDefinition(
        "Begin A.B C\n  Value = 1\n  Caption = \"x\"\n  Size = 2.5\n  On = True\n"
        "  Font = Font(\"Tahoma\", 9, Bold)\nEnd\n",
        L"c");
    IPropertyBag* bag = nullptr;
    ASSERT_EQ(CreateBlockPropertyBag(&b, L"", IID_IPropertyBag, reinterpret_cast<void**>(&bag)), S_OK);

    Variant v;
    // An empty VARIANT receives the stored type, so the whole number 1 comes back as VT_I4.
    ASSERT_EQ(bag->Read(L"VALUE", v.get(), nullptr), S_OK);
    EXPECT_EQ(v.vt(), VT_I4);
    EXPECT_EQ(*v.ToInt32(), 1);
    // The caller's type is honoured.
    Variant s;
    // When the caller sets VT_BSTR first, the bag converts the stored double 2.5 to the text
    // "2.5".
    s.get()->vt = VT_BSTR;
    ASSERT_EQ(bag->Read(L"size", s.get(), nullptr), S_OK);
    EXPECT_EQ(s.ToString(), L"2.5");
    Variant f;
    // A Font(...) value is handed out as a font object reached through IDispatch, not as text.
    ASSERT_EQ(bag->Read(L"font", f.get(), nullptr), S_OK);
    Dispatch font(f.ToDispatch());
    EXPECT_FALSE(font.Get(L"Name")->ToString().empty());
    EXPECT_EQ(*font.Get(L"Bold")->ToBool(), true);
    Variant missing;
    // A key that the block lacks gives E_INVALIDARG.
    EXPECT_EQ(bag->Read(L"Nope", missing.get(), nullptr), E_INVALIDARG);

    // Writing: replaces without regard to case, adds new keys, a font object
    // becomes a Font(...) value; the font it handed out keeps its face and
    // size (the font object reports the face it realised) and its new style.
    font.Put(L"Italic", true);
    Variant nv(7);
    // "value" replaces the existing "Value". It does not add a second key.
    EXPECT_EQ(bag->Write(L"value", nv.get()), S_OK);
    Variant txt(L"\u4e2d\u6587");
    EXPECT_EQ(bag->Write(L"Text", txt.get()), S_OK);
    EXPECT_EQ(bag->Write(L"Font2", f.get()), S_OK);
    bag->Release();
    EXPECT_EQ(b.Int(L"Value", 0), 7);
    // The replaced entry keeps its first position and the spelling it had in the file, even though
    // it was written as "value".
    EXPECT_EQ(b.properties[0].key, L"Value");
    EXPECT_EQ(b.String(L"text"), L"\u4e2d\u6587");
    // The result is Tahoma at 9 with Bold kept and Italic added. Charset is 0 because the file
    // gave none.
    EXPECT_EQ(std::get<FontValue>(*b.Find(L"Font2")), (FontValue{L"Tahoma", 9, true, true, false, false, 0}));
    // The changed block must still write and parse back, so the values the bag stored can be
    // expressed in the text format.
    const Block again = ParseDefinition(WriteDefinition(b), L"again");
    EXPECT_EQ(again.Int(L"value", 0), 7);
}

TEST(Definition, PropertyBag2ListsAndReadsSeveralKeys) {
    Block b = ParseDefinition("Begin A.B C\n  Value = 3\n  Text = \"t\"\nEnd\n", L"c");
    IPropertyBag2* bag = nullptr;
    // The same factory returns the IPropertyBag2 interface when asked for that IID.
    ASSERT_EQ(CreateBlockPropertyBag(&b, L"", IID_IPropertyBag2, reinterpret_cast<void**>(&bag)), S_OK);
    ULONG n = 0;
    ASSERT_EQ(bag->CountProperties(&n), S_OK);
    EXPECT_EQ(n, 2u);
    PROPBAG2 info[2] = {};
    ULONG got = 0;
    // The info entries are filled in block order. Each vt is the type the value was parsed as: the
    // whole number 3 is VT_I4 and the string is VT_BSTR.
    ASSERT_EQ(bag->GetPropertyInfo(0, 2, info, &got), S_OK);
    ASSERT_EQ(got, 2u);
    EXPECT_STREQ(info[0].pstrName, L"Value");
    EXPECT_EQ(info[0].vt, VT_I4);
    EXPECT_EQ(info[1].vt, VT_BSTR);

    PROPBAG2 ask[2] = {};
    // Names are matched without regard to case here too, so "TEXT" finds "Text".
    ask[0].pstrName = const_cast<LPOLESTR>(L"TEXT");
    ask[1].pstrName = const_cast<LPOLESTR>(L"missing");
    VARIANT values[2];
    HRESULT errors[2] = {};
    // When any one of several reads fails, the call returns E_FAIL. Each name's own result is
    // placed in errors, and the keys that were found are still read.
    EXPECT_EQ(bag->Read(2, ask, nullptr, values, errors), E_FAIL);
    EXPECT_EQ(errors[0], S_OK);
    EXPECT_EQ(Variant(values[0]).ToString(), L"t");
    EXPECT_TRUE(FAILED(errors[1]));
    VariantClear(&values[0]);
    VariantClear(&values[1]);
    // The names returned by GetPropertyInfo belong to the caller, and IPropertyBag2 requires
    // CoTaskMemFree to release them.
    CoTaskMemFree(info[0].pstrName);
    CoTaskMemFree(info[1].pstrName);
    bag->Release();
}

TEST(Units, RoundHalfEvenAndTwips) {
    const struct { double in; double out; } rounding[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {12.5, 12}, {13.5, 14}, {2.4999, 2}, {2.51, 3},
    };
    for (const auto& r : rounding) EXPECT_EQ(RoundHalfEven(r.in), r.out) << r.in;
    // 32767.5 rounds to the even 32768, which is past INT16_MAX, so the result is empty. 32766.5
    // rounds down to the even 32766 and fits.
    EXPECT_FALSE(RoundToRange(32767.5, INT16_MIN, INT16_MAX));
    EXPECT_EQ(*RoundToRange(32766.5, INT16_MIN, INT16_MAX), 32766);
    // All three conversions divide exactly: 8520/15 = 568, 1455/15 = 97, and 57*15 = 855.
    EXPECT_EQ(TwipsToPixels(8520, 15), 568);
    EXPECT_EQ(TwipsToPixels(1455, 15), 97);
    EXPECT_EQ(PixelsToTwips(57, 15), 855);
    EXPECT_EQ(ToPixels(40, ScaleMode::Pixels, 15), 40);
    EXPECT_EQ(FromPixels(40, ScaleMode::Twips, 15), 600);

    // A position set in twips: each edge to the nearest pixel, sizes whole.
    const struct {
        Position p;
        PixelBox px;
    } boxes[] = {
        {{100, 7, 1215, 495}, {7, 0, 88, 33}},
        {{157, 22.5, 8, 7}, {10, 2, 11, 2}},
        {{-30, 0, 0, -15}, {-2, 0, -2, 0}},
    };
    for (const auto& b : boxes) {
        const PixelBox got = PixelsOf(b.p, 15, 15);
        EXPECT_EQ(got.left, b.px.left);
        EXPECT_EQ(got.top, b.px.top);
        EXPECT_EQ(got.right, b.px.right);
        EXPECT_EQ(got.bottom, b.px.bottom);
    }
    EXPECT_EQ(UnitToTwips(7, ScaleMode::Pixels, 15), 105);
    // Going to pixels keeps the fraction: 100 twips is 6.67 pixels, with no rounding.
    EXPECT_EQ(TwipsToUnit(100, ScaleMode::Pixels, 15), 100.0 / 15);
    EXPECT_EQ(TwipsToUnit(UnitToTwips(13, ScaleMode::Twips, 15), ScaleMode::Twips, 15), 13);

    // The VARIANT conversions round the same way and refuse overflow.
    EXPECT_EQ(*Variant(2.5).ToInt32(), 2);
    EXPECT_EQ(*Variant(3.5f).ToInt16(), 4);
    EXPECT_EQ(*Variant(L"13.5").ToInt32(), 14);
    EXPECT_EQ(*Variant(true).ToInt32(), -1);
    // 40000 does not fit in 16 bits, and "abc" is not a number, so both conversions give an empty
    // result.
    EXPECT_FALSE(Variant(40000).ToInt16());
    EXPECT_FALSE(Variant(L"abc").ToInt32());
}

}  // namespace
}  // namespace rt::forms
