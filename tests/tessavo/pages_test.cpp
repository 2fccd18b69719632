// The library's property pages on real controls: each page on one and on
// three selected controls writes only the edited field (every other property
// the page shows keeps each control's own value), a refused value is named
// on the page, numbers follow the site's locale, and the common page edits
// the container's extender of the first control only.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Tessavo_h.h"
#include "tessavo/proppages/pages.h"
#include "tests/support/test_window.h"
#include "tests/tessavo/tessavo_client.h"

namespace tvtest {
namespace {

using rt::control::FieldKind;
using rt::control::PageDescription;

class Site final : public IPropertyPageSite {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        *ppv = riid == IID_IUnknown || riid == IID_IPropertyPageSite ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP OnStatusChange(DWORD) override { return S_OK; }
    STDMETHODIMP GetLocaleID(LCID* out) override {
        *out = lcid;
        return S_OK;
    }
    STDMETHODIMP GetPageContainer(IUnknown** u) override {
        *u = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP TranslateAccelerator(MSG*) override { return E_NOTIMPL; }
    LCID lcid = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
};

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

// A property's value as text, Booleans as True and False.
std::wstring Shown(const Variant& v) {
    if (v.vt() == VT_BOOL) return v.get()->boolVal ? L"True" : L"False";
    return v.ToString();
}

Variant GetNamed(IDispatch* d, const wchar_t* name) {
    LPOLESTR n = const_cast<LPOLESTR>(name);
    DISPID id = 0;
    if (FAILED(d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id))) return Variant(L"<none>");
    return testctl::Get(d, id);
}

// A page on the given objects, shown in its own window.
class OpenPage {
public:
    OpenPage(const PageDescription& desc, std::vector<IUnknown*> objects, Site* site) : desc_(desc) {
        // The host window is created before anything can fail, so the destructor always has a
        // window to destroy; if the class object or the page cannot be made, `page` stays null,
        // and every test asserts on that before editing.
        host_ = svtest::CreateTestWindow(L"PagesHost", PlainProc, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 600);
        // The page is made through the library's own exported class-object entry point rather than
        // through the registry, so the test does not depend on registration.
        auto get = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
            GetProcAddress(Library(), "DllGetClassObject"));
        Ptr<IClassFactory> factory;
        if (FAILED(get(*desc.clsid, IID_IClassFactory, factory.PutVoid()))) return;
        if (FAILED(factory->CreateInstance(nullptr, IID_IPropertyPage2, page.PutVoid()))) return;
        // The site goes in before SetObjects, so the page can read the site's locale while it
        // loads the objects' values into its fields.
        page->SetPageSite(site);
        page->SetObjects(static_cast<ULONG>(objects.size()), objects.data());
        RECT r{0, 0, 480, 560};
        // Activate creates the page's dialog as a child of `host_`, so `Field` and `Report` can
        // find its controls by walking the host's children.
        page->Activate(host_, &r, TRUE);
        page->Show(SW_SHOW);
    }
    ~OpenPage() {
        // The page is deactivated before its objects and site are cleared, and it is released
        // before the host window is destroyed, because the page's window is a child of that host.
        if (page) {
            page->Deactivate();
            page->SetObjects(0, nullptr);
            page->SetPageSite(nullptr);
        }
        page = {};
        DestroyWindow(host_);
    }
    // Maps a property name to its position in the page description, or SIZE_MAX if the page does
    // not show it; that position also fixes the field's control id.
    size_t Index(const wchar_t* property) const {
        for (size_t i = 0; i < desc_.fields.size(); ++i)
            if (std::wstring(desc_.fields[i].property) == property) return i;
        return SIZE_MAX;
    }
    // Returns the first child of the host, at any depth, whose control id equals `id`, or null;
    // the callback stops the enumeration by returning FALSE once it finds one.
    HWND Field(int id) const {
        std::pair<int, HWND> find{id, nullptr};
        EnumChildWindows(
            host_,
            [](HWND w, LPARAM l) -> BOOL {
                auto* f = reinterpret_cast<std::pair<int, HWND>*>(l);
                if (GetDlgCtrlID(w) != f->first) return TRUE;
                f->second = w;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&find));
        return find.second;
    }
    // The user's edit of a field: text typed, an entry chosen, a click.
    void Edit(const wchar_t* property, const wchar_t* text, int entry = -1) {
        const size_t i = Index(property);
        ASSERT_NE(i, SIZE_MAX) << property;
        // The control for the description's field i has id 1001 + 2*i; for example, i = 2 gives
        // 1005.
        const int id = 1001 + 2 * static_cast<int>(i);
        HWND w = Field(id);
        ASSERT_TRUE(w) << property;
        switch (desc_.fields[i].kind) {
            case FieldKind::Text:
            case FieldKind::Number:
                // For text and number fields, setting the window text is the whole edit; the page
                // is expected to notice the change and mark itself dirty.
                SetWindowTextW(w, text);
                break;
            case FieldKind::Check:
                // BM_CLICK toggles the check box from whatever state it has, so `text` is not used
                // here.
                SendMessageW(w, BM_CLICK, 0, 0);
                break;
            case FieldKind::List:
                // CB_SETCURSEL changes the selection without notifying anyone, so CBN_SELCHANGE is
                // sent to the list's parent by hand, as a user's choice would send it.
                SendMessageW(w, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
                SendMessageW(GetParent(w), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(w));
                break;
        }
    }
    // Reads the page's report line (control id 999), returning empty text if that control is
    // missing or hidden; the tests read it to see which refused property the page named.
    std::wstring Report() const {
        wchar_t buf[512] = {};
        HWND w = Field(999);
        if (w && IsWindowVisible(w)) GetWindowTextW(w, buf, 512);
        return buf;
    }

    Ptr<IPropertyPage2> page;

private:
    // This holds a reference to the description, so the description must outlive the OpenPage;
    // every caller passes one of the library's static tables.
    const PageDescription& desc_;
    HWND host_ = nullptr;
};

// One edit scenario: the page and the control class it edits, the field to change, the input
// (typed text, or a list entry index), and the text expected back from the control afterwards.
struct Row {
    const PageDescription* page;
    const CLSID* control;
    const IID* events;
    const wchar_t* property;
    // For list fields this is null and `entry` gives the zero-based entry to select; for check
    // fields both are unused and the field is clicked.
    const wchar_t* text;   // typed; a list's entry below
    int entry;
    const wchar_t* readBack;
};

// The read-back values trace the page's conversions: "1.5" and "7.5" and "3.5" come back rounded
// to 2, 8 and 4; "12abc" keeps its leading 12; "&H10" reads as 16.
const Row kRows[] = {
    {&tessavo::kPropCheck, &CLSID_nxCheck, &DIID___nxCheck, L"Caption", L"Go", -1, L"Go"},
    {&tessavo::kPropCheck, &CLSID_nxCheck, &DIID___nxCheck, L"Value", nullptr, 2, L"2"},
    {&tessavo::kPropOptionButton, &CLSID_nxOptionButton, &DIID___nxOptionButton, L"Group", L"1.5", -1, L"2"},
    {&tessavo::kPropLabel, &CLSID_nxLabel, &DIID___nxLabel, L"BorderStyle", nullptr, 1, L"1"},
    {&tessavo::kPropFrame, &CLSID_nxFrame, &DIID___nxFrame, L"RoundAngle", L"7.5", -1, L"8"},
    {&tessavo::kPropFrame, &CLSID_nxFrame, &DIID___nxFrame, L"TitleGradient", nullptr, 2, L"2"},
    {&tessavo::kPropCommand, &CLSID_nxCommand, &DIID___nxCommand, L"PictureOffsetX", L"12abc", -1, L"12"},
    {&tessavo::kPropToggleButton, &CLSID_nxToggleButton, &DIID___nxToggleButton, L"Value", nullptr, -1, L"True"},
    {&tessavo::kPropBar, &CLSID_nxBar, &DIID___nxBar, L"InteractiveButton", nullptr, 3, L"4"},
    {&tessavo::kPropBar, &CLSID_nxBar, &DIID___nxBar, L"Alignment", nullptr, 0, L"1"},
    {&tessavo::kPropHScroll, &CLSID_nxHScroll, &DIID___nxHScroll, L"LargeChange", L"&H10", -1, L"16"},
    {&tessavo::kPropVScroll, &CLSID_nxVScroll, &DIID___nxVScroll, L"MouseInterval", L"3.5", -1, L"4"},
    {&tessavo::kPropUpDown, &CLSID_nxUpDown, &DIID___nxUpDown, L"Direction", nullptr, 0, L"0"},
    {&tessavo::kPropSysTray, &CLSID_nxSysTray, &DIID___nxSysTray, L"BalloonTipString", L"tip", -1, L"tip"},
};

// Every property the page shows, per control.
std::vector<std::vector<std::wstring>> Snapshot(const PageDescription& d, const std::vector<Hosted*>& controls) {
    std::vector<std::vector<std::wstring>> out;
    for (Hosted* h : controls) {
        out.emplace_back();
        for (const auto& f : d.fields) out.back().push_back(Shown(GetNamed(h->d(), f.property)));
    }
    return out;
}

// For each row, the test runs once with one control and once with three controls, so a write to
// only the first control, or a write of the first control's values to the others, would both fail.
TEST(TessavoPages, EachPageWritesOnlyTheEditedFieldToEveryControlOfItsKind) {
    Site site;
    for (const Row& row : kRows) {
        // With three controls, the later ones are given different text and check values, so a page
        // that writes back what it loaded from the first control would overwrite them and be
        // caught.
        for (int count : {1, 3}) {
            SCOPED_TRACE(testing::Message() << count << " controls, "
                                            << std::string(row.property, row.property + wcslen(row.property)));
            std::vector<std::unique_ptr<Hosted>> hosted;
            std::vector<Hosted*> controls;
            std::vector<IUnknown*> objects;
            for (int i = 0; i < count; ++i) {
                hosted.push_back(std::make_unique<Hosted>(*row.control, *row.events));
                ASSERT_TRUE(hosted.back()->d());
                controls.push_back(hosted.back().get());
                objects.push_back(hosted.back()->unk());
            }
            // The second and third differ from the first in every text and
            // check the user leaves alone: those must keep their own values.
            for (size_t i = 1; i < controls.size(); ++i)
                for (const auto& f : row.page->fields) {
                    if (std::wstring(f.property) == row.property) continue;
                    LPOLESTR n = const_cast<LPOLESTR>(f.property);
                    DISPID id = 0;
                    // Fields the control does not expose are skipped here; the loop below flags
                    // them on the first control instead.
                    if (FAILED(controls[i]->d()->GetIDsOfNames(IID_NULL, &n, 1, 0, &id))) continue;
                    // Only text and check fields are made to differ; number and list fields keep
                    // their defaults on every control.
                    if (f.kind == FieldKind::Text)
                        controls[i]->Put(id, Variant((L"own" + std::to_wstring(i)).c_str()));
                    else if (f.kind == FieldKind::Check)
                        controls[i]->Put(id, Variant(!controls[i]->Get(id).ToBool()));
                }
            for (const auto& f : row.page->fields) {
                LPOLESTR n = const_cast<LPOLESTR>(f.property);
                DISPID id = 0;
                EXPECT_EQ(controls[0]->d()->GetIDsOfNames(IID_NULL, &n, 1, 0, &id), S_OK) << "no property " << n;
            }
            const auto before = Snapshot(*row.page, controls);
            OpenPage page(*row.page, objects, &site);
            ASSERT_TRUE(page.page);
            // Only filling the fields on activation must not count as an edit, or Apply would be
            // run for pages the user never touched.
            EXPECT_EQ(page.page->IsPageDirty(), S_FALSE) << "loading is no edit";
            page.Edit(row.property, row.text, row.entry);
            EXPECT_EQ(page.page->IsPageDirty(), S_OK);
            EXPECT_EQ(page.page->Apply(), S_OK) << page.Report();
            EXPECT_EQ(page.page->IsPageDirty(), S_FALSE);
            const auto after = Snapshot(*row.page, controls);
            const size_t edited = page.Index(row.property);
            // The edited field must read back `readBack` on every control, and every other field
            // must equal that same control's value from before.
            for (size_t c = 0; c < controls.size(); ++c)
                for (size_t f = 0; f < after[c].size(); ++f)
                    if (f == edited) EXPECT_EQ(after[c][f], row.readBack) << "control " << c;
                    else EXPECT_EQ(after[c][f], before[c][f]) << "control " << c << " field " << f;
        }
    }
}

// Bounds are written before the value: a range that moves wholly above the
// old one is taken whole, and the value is clamped into the new range.
TEST(TessavoPages, RangesApplyBeforeTheValue) {
    // The three control classes whose pages show Min, Max and Value.
    const struct {
        const PageDescription* page;
        const CLSID* control;
        const IID* events;
    } cases[] = {{&tessavo::kPropBar, &CLSID_nxBar, &DIID___nxBar},
                 {&tessavo::kPropHScroll, &CLSID_nxHScroll, &DIID___nxHScroll},
                 {&tessavo::kPropUpDown, &CLSID_nxUpDown, &DIID___nxUpDown}};
    for (const auto& c : cases) {
        Site site;
        Hosted h(*c.control, *c.events);
        auto put = [&](const wchar_t* name, double v) {
            LPOLESTR n = const_cast<LPOLESTR>(name);
            DISPID id = 0;
            ASSERT_EQ(h.d()->GetIDsOfNames(IID_NULL, &n, 1, 0, &id), S_OK);
            ASSERT_EQ(h.Put(id, Variant(v)), S_OK);
        };
        // The starting state is the range 1..100 with the value 20.
        put(L"Min", 1);
        put(L"Max", 100);
        put(L"Value", 20);
        OpenPage page(*c.page, {h.unk()}, &site);
        ASSERT_TRUE(page.page);
        // The edits are made in the order Value, Min, Max. Writing in that order would fail twice:
        // Value 50 would be written into the old range, and Min 150 would exceed the old Max of
        // 100. The page must therefore write Max, then Min, then Value.
        page.Edit(L"Value", L"50");
        page.Edit(L"Min", L"150");
        page.Edit(L"Max", L"300");
        EXPECT_EQ(page.page->Apply(), S_OK) << page.Report();
        EXPECT_EQ(GetNamed(h.d(), L"Max").ToDouble(), 300);
        EXPECT_EQ(GetNamed(h.d(), L"Min").ToDouble(), 150);
        // The typed value 50 lies below the new Min of 150, so it is clamped up to 150.
        EXPECT_EQ(GetNamed(h.d(), L"Value").ToDouble(), 150);
    }
}

// A value the control refuses (300 overflows the byte Group) is named on the
// page, the other edited fields are still written, and the page stays dirty.
TEST(TessavoPages, ARefusedValueIsReportedAndThePageStaysDirty) {
    Site site;
    Hosted a(CLSID_nxOptionButton, DIID___nxOptionButton);
    Hosted b(CLSID_nxOptionButton, DIID___nxOptionButton);
    // Group's value before the edit; the refused write must leave this value on both controls.
    const std::wstring group = GetNamed(a.d(), L"Group").ToString();
    OpenPage page(tessavo::kPropOptionButton, {a.unk(), b.unk()}, &site);
    ASSERT_TRUE(page.page);
    page.Edit(L"Group", L"300");
    page.Edit(L"Caption", L"after");
    // Apply fails because one field was refused, yet the Caption edit made after it must still
    // reach both controls.
    EXPECT_TRUE(FAILED(page.page->Apply()));
    for (Hosted* h : {&a, &b}) {
        EXPECT_EQ(GetNamed(h->d(), L"Group").ToString(), group);
        EXPECT_EQ(GetNamed(h->d(), L"Caption").ToString(), L"after");
    }
    // The refused field keeps the page dirty, so a later OK or Apply retries it.
    EXPECT_EQ(page.page->IsPageDirty(), S_OK);
    EXPECT_NE(page.Report().find(L"Group"), std::wstring::npos) << page.Report();
    // Correcting the field and applying again succeeds and clears the report line.
    page.Edit(L"Group", L"3");
    EXPECT_EQ(page.page->Apply(), S_OK);
    EXPECT_EQ(GetNamed(b.d(), L"Group").ToString(), L"3");
    EXPECT_EQ(page.Report(), L"");
}

// With a comma as decimal separator a fraction is shown with a comma and a
// typed "150,5" applies 150.5; the "." locale reads the same text as 150.
TEST(TessavoPages, NumbersInTheSitesLocale) {
    const struct {
        LANGID language;
        const wchar_t* shown;
        double applied;
    } cases[] = {{MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), L"200,5", 150.5},
                 {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), L"200.5", 150}};
    for (const auto& c : cases) {
        Site site;
        // The page reads this locale through GetLocaleID, so the decimal separator follows the
        // site rather than the user's settings.
        site.lcid = MAKELCID(c.language, SORT_DEFAULT);
        Hosted bar(CLSID_nxBar, DIID___nxBar);
        LPOLESTR n = const_cast<LPOLESTR>(L"Max");
        DISPID id = 0;
        ASSERT_EQ(bar.d()->GetIDsOfNames(IID_NULL, &n, 1, 0, &id), S_OK);
        // A fraction is set first, so that the loaded text shows which separator the page used.
        ASSERT_EQ(bar.Put(id, Variant(200.5)), S_OK);
        OpenPage page(tessavo::kPropBar, {bar.unk()}, &site);
        ASSERT_TRUE(page.page);
        wchar_t shown[64] = {};
        // This reads the Max field's text right after loading, through the same 1001 + 2*i id rule
        // that Edit uses.
        GetWindowTextW(page.Field(1001 + 2 * static_cast<int>(page.Index(L"Max"))), shown, 64);
        EXPECT_STREQ(shown, c.shown);
        // The same text is typed under both locales: with a comma separator it applies 150.5, and
        // under the English locale it applies 150.
        page.Edit(L"Max", L"150,5");
        ASSERT_EQ(page.page->Apply(), S_OK);
        EXPECT_EQ(bar.Get(id).ToDouble(), c.applied);
    }
}

// The common page edits the container's extender of the first selected
// control only, whatever the others are.
TEST(TessavoPages, TheCommonPageEditsTheFirstControlsExtenderOnly) {
    Site site;
    // Each container gives its control an extender with name, position, size, tag, tooltip and
    // visibility; the common page reads and writes these values, not the control's own properties.
    Container first, second;
    for (Container* box : {&first, &second}) {
        box->extender.values[L"name"] = Variant(box == &first ? L"Label1" : L"Check1");
        for (const wchar_t* k : {L"left", L"top", L"width", L"height"}) box->extender.values[k] = Variant(100L);
        box->extender.values[L"tag"] = Variant(L"t");
        box->extender.values[L"tooltiptext"] = Variant(L"");
        box->extender.values[L"visible"] = Variant(true);
    }
    Hosted label(CLSID_nxLabel, DIID___nxLabel, nullptr, {10, 10, 210, 40}, &first);
    Hosted check(CLSID_nxCheck, DIID___nxCheck, nullptr, {10, 10, 210, 40}, &second);
    OpenPage page(tessavo::kPropAll, {label.unk(), check.unk()}, &site);
    ASSERT_TRUE(page.page);
    wchar_t name[64] = {};
    // The common page's first field (id 1001) shows the first control's extender name, here
    // "Label1" and not "Check1".
    GetWindowTextW(page.Field(1001), name, 64);
    EXPECT_STREQ(name, L"Label1");
    // An empty Left is written as 0, and clicking Visible turns the loaded True into False.
    page.Edit(L"Left", L"");
    page.Edit(L"Visible", nullptr);
    ASSERT_EQ(page.page->Apply(), S_OK) << page.Report();
    EXPECT_EQ(first.extender.values[L"left"].ToString(), L"0");
    EXPECT_FALSE(first.extender.values[L"visible"].ToBool());
    EXPECT_EQ(first.extender.values[L"top"].ToString(), L"100") << "not edited";
    // The second control's extender keeps 100 and True, although it was selected too.
    EXPECT_EQ(second.extender.values[L"left"].ToString(), L"100");
    EXPECT_TRUE(second.extender.values[L"visible"].ToBool());
}

// Every control names its pages: its own first, the common page where it has one.
TEST(TessavoPages, ControlsNameTheirPagesInOrder) {
    const struct {
        const CLSID* control;
        std::vector<CLSID> pages;
    } cases[] = {
        {&CLSID_nxCheck, {CLSID_propCheck, CLSID_CFontPropPage, CLSID_CColorPropPage, CLSID_propAll}},
        {&CLSID_nxOptionButton, {CLSID_propOptionButton, CLSID_CFontPropPage, CLSID_CColorPropPage, CLSID_propAll}},
        {&CLSID_nxLabel, {CLSID_propLabel, CLSID_CFontPropPage, CLSID_CColorPropPage, CLSID_propAll}},
        {&CLSID_nxBar,
         {CLSID_propBar, CLSID_CFontPropPage, CLSID_CColorPropPage, CLSID_CPicturePropPage, CLSID_propAll}},
        {&CLSID_nxFrame,
         {CLSID_propFrame, CLSID_CFontPropPage, CLSID_CColorPropPage, CLSID_CPicturePropPage, CLSID_propAll}},
        {&CLSID_nxCommand,
         {CLSID_propCommand, CLSID_CFontPropPage, CLSID_CColorPropPage, CLSID_CPicturePropPage, CLSID_propAll}},
        {&CLSID_nxToggleButton,
         {CLSID_propToggleButton, CLSID_CFontPropPage, CLSID_CColorPropPage, CLSID_CPicturePropPage, CLSID_propAll}},
        {&CLSID_nxHScroll, {CLSID_propHScroll, CLSID_CColorPropPage, CLSID_propAll}},
        {&CLSID_nxVScroll, {CLSID_propVScroll, CLSID_CColorPropPage, CLSID_propAll}},
        {&CLSID_nxUpDown, {CLSID_propUpDown, CLSID_CColorPropPage, CLSID_propAll}},
        {&CLSID_nxListBox, {CLSID_propAll, CLSID_CFontPropPage, CLSID_CColorPropPage, CLSID_propListBoxVScroll}},
        {&CLSID_nxSysTray, {CLSID_propSysTray}},
    };
    for (const auto& c : cases) {
        // Each control is created without a container; asking for its pages needs no site.
        Ptr<IUnknown> control = Create(*c.control);
        ASSERT_TRUE(control);
        Ptr<ISpecifyPropertyPages> specify = control.As<ISpecifyPropertyPages>(IID_ISpecifyPropertyPages);
        ASSERT_TRUE(specify);
        CAUUID named{};
        // GetPages allocates the array with the task allocator, so it is freed with CoTaskMemFree
        // after the GUIDs are copied out.
        ASSERT_EQ(specify->GetPages(&named), S_OK);
        const std::vector<CLSID> got(named.pElems, named.pElems + named.cElems);
        CoTaskMemFree(named.pElems);
        // The order counts: the expected lists put each control's own page first, except the list
        // box, whose list starts with the common page.
        EXPECT_EQ(got, c.pages);
    }
}

// Tab visits a page's fields in the page's own order, not the table's.
TEST(TessavoPages, TabFollowsThePagesFocusOrder) {
    Site site;
    Hosted check(CLSID_nxCheck, DIID___nxCheck);
    OpenPage page(tessavo::kPropCheck, {check.unk()}, &site);
    ASSERT_TRUE(page.page);
    // The walk starts at Enabled, the field expected first in tab order; `dialog` is the page
    // window that holds the fields.
    HWND first = page.Field(1001 + 2 * static_cast<int>(page.Index(L"Enabled")));
    ASSERT_TRUE(first);
    HWND dialog = GetParent(first);
    std::vector<std::wstring> order;
    HWND at = first;
    do {
        const int id = GetDlgCtrlID(at);
        // The property is recovered from the control id by reversing id = 1001 + 2*i.
        order.push_back(tessavo::kPropCheck.fields[static_cast<size_t>(id - 1001) / 2].property);
        at = GetNextDlgTabItem(dialog, at, FALSE);
    } while (at && at != first && order.size() < 10);
    EXPECT_EQ(order, (std::vector<std::wstring>{L"Enabled", L"Caption", L"BackStyle", L"Alignment", L"Value"}));
}

// Each page is a class of the type library without flags whose default
// interface is a dual interface without members of its own.
TEST(TessavoPages, PagesInTheTypeLibrary) {
    wchar_t path[MAX_PATH] = {};
    ASSERT_TRUE(GetModuleFileNameW(Library(), path, MAX_PATH));
    Ptr<ITypeLib> lib;
    // REGKIND_NONE loads the library's embedded type library without registering it.
    ASSERT_EQ(LoadTypeLibEx(path, REGKIND_NONE, lib.Put()), S_OK);
    const PageDescription* pages[] = {&tessavo::kPropCheck,   &tessavo::kPropOptionButton, &tessavo::kPropLabel,
                                      &tessavo::kPropFrame,   &tessavo::kPropCommand,      &tessavo::kPropToggleButton,
                                      &tessavo::kPropBar,     &tessavo::kPropHScroll,      &tessavo::kPropVScroll,
                                      &tessavo::kPropUpDown,  &tessavo::kPropAll,          &tessavo::kPropSysTray};
    for (const PageDescription* page : pages) {
        Ptr<ITypeInfo> co;
        ASSERT_EQ(lib->GetTypeInfoOfGuid(*page->clsid, co.Put()), S_OK);
        TYPEATTR* a = nullptr;
        ASSERT_EQ(co->GetTypeAttr(&a), S_OK);
        EXPECT_EQ(a->typekind, TKIND_COCLASS);
        EXPECT_EQ(a->wTypeFlags, 0);
        // Each page class lists exactly one interface, its default interface.
        EXPECT_EQ(a->cImplTypes, 1);
        co->ReleaseTypeAttr(a);
        HREFTYPE ref = 0;
        Ptr<ITypeInfo> dual, vtable;
        ASSERT_EQ(co->GetRefTypeOfImplType(0, &ref), S_OK);
        ASSERT_EQ(co->GetRefTypeInfo(ref, dual.Put()), S_OK);
        // On a dual interface, index -1 gives its vtable side, which holds the flags and function
        // count checked below.
        ASSERT_EQ(dual->GetRefTypeOfImplType(-1, &ref), S_OK);
        ASSERT_EQ(dual->GetRefTypeInfo(ref, vtable.Put()), S_OK);
        ASSERT_EQ(vtable->GetTypeAttr(&a), S_OK);
        EXPECT_EQ(a->wTypeFlags, 0x11D0);
        // No functions of its own: the interface only inherits.
        EXPECT_EQ(a->cFuncs, 0);
        vtable->ReleaseTypeAttr(a);
        // The class table creates it as a property page.
        EXPECT_TRUE(Create(*page->clsid).As<IPropertyPage2>(IID_IPropertyPage2));
    }
}

// ---- the platform's property frame ----

struct FrameScript {
    // The property frame window, found once it shows the page's Caption field.
    HWND frame = nullptr;
    // Counts ticks after the frame is found, so the scripted edit runs only on the first of them.
    int step = 0;
    // Tick count when the test began; the time limit is measured from here.
    DWORD start = 0;
    bool gaveUp = false;
    std::wstring loaded;
    Ptr<IPropertyPage> page;   // the page the frame created
};
// The state lives in a global because the thread timer's callback receives no pointer of the
// test's own.
FrameScript g_script;

// The page's class object for the frame, keeping the page it hands out.
class PageFactory final : public IClassFactory {
public:
    // A wrapper registered in place of the page's class object, so that the page the frame creates
    // can be reached from the timer script.
    explicit PageFactory(Ptr<IClassFactory> inner) : inner_(std::move(inner)) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        *ppv = riid == IID_IUnknown || riid == IID_IClassFactory ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    // Not reference counted: the factory lives on the test's stack and must stay alive until
    // CoRevokeClassObject has run.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        const HRESULT hr = inner_->CreateInstance(outer, riid, ppv);
        // Each page this class object makes is kept in `g_script.page`; if several were made, only
        // the last one is kept.
        if (SUCCEEDED(hr)) static_cast<IUnknown*>(*ppv)->QueryInterface(IID_IPropertyPage, g_script.page.PutVoid());
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override { return inner_->LockServer(lock); }

private:
    Ptr<IClassFactory> inner_;
};

// Like OpenPage::Field, but under any parent window, so it can search the frame's windows.
HWND FindIn(HWND parent, int id) {
    std::pair<int, HWND> find{id, nullptr};
    EnumChildWindows(
        parent,
        [](HWND w, LPARAM l) -> BOOL {
            auto* f = reinterpret_cast<std::pair<int, HWND>*>(l);
            if (GetDlgCtrlID(w) != f->first) return TRUE;
            f->second = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.second;
}

// The ids follow the 1001 + 2*i rule: Caption is propCheck's field 0 and Value its field 2.
constexpr int kCheckCaption = 1001, kCheckValue = 1005;   // propCheck's Caption and Value fields

// The visible top-level window of this thread that holds `id` (the frame
// once its page is up), else null.
HWND ThreadWindowWith(int id) {
    std::pair<int, HWND> find{id, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM l) -> BOOL {
            auto* f = reinterpret_cast<std::pair<int, HWND>*>(l);
            // Invisible windows and windows without the field are passed over; the first match
            // stops the enumeration.
            if (!IsWindowVisible(w) || !FindIn(w, f->first)) return TRUE;
            f->second = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.second;
}

// Runs on a 30 ms thread timer inside the frame's modal loop. It waits for the frame, then acts
// once: it records the loaded caption, selects the second Value entry, and posts OK.
void CALLBACK ScriptTick(HWND, UINT, UINT_PTR, DWORD) {
    FrameScript& s = g_script;
    if (!s.frame) s.frame = ThreadWindowWith(kCheckCaption);
    // The unsigned subtraction stays correct even if the tick count wraps. After two minutes the
    // script cancels whatever frame it can find, so the modal call returns and the test can fail.
    if (GetTickCount() - s.start > 120000) {   // a safety net only: never leave the modal loop running
        s.gaveUp = true;
        // If the page never appeared, a thread window with a Cancel button is taken instead.
        HWND frame = s.frame ? s.frame : ThreadWindowWith(IDCANCEL);
        if (frame) PostMessageW(frame, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
    }
    if (!s.frame) return;
    if (s.step++ != 0) return;
    wchar_t text[64] = {};
    GetWindowTextW(FindIn(s.frame, kCheckCaption), text, 64);
    s.loaded = text;
    HWND list = FindIn(s.frame, kCheckValue);
    // Entry 1 is the second list entry; the test expects it to set Value to 1. CBN_SELCHANGE is
    // sent by hand because CB_SETCURSEL does not notify.
    SendMessageW(list, CB_SETCURSEL, 1, 0);
    SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(kCheckValue, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    // OK is posted, not sent, so the frame handles it after this callback returns, by which time
    // the dirty page has already been applied below.
    PostMessageW(s.frame, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(s.frame, IDOK)));
    // OK applies every dirty page; Wine's frame applies nothing, so there
    // the script applies as OK does elsewhere.
    if (s.page && s.page->IsPageDirty() == S_OK) s.page->Apply();
}

// propCheck in OleCreatePropertyFrame on two check boxes captioned A and B:
// choosing "1 - vbChecked" and OK checks both and leaves each its caption.
TEST(TessavoPages, InThePlatformsPropertyFrame) {
    // The two controls get distinct captions, so the test can see that only the chosen Value was
    // written to both.
    Hosted a(CLSID_nxCheck, DIID___nxCheck);
    Hosted b(CLSID_nxCheck, DIID___nxCheck);
    LPOLESTR caption = const_cast<LPOLESTR>(L"Caption");
    DISPID captionId = 0;
    ASSERT_EQ(a.d()->GetIDsOfNames(IID_NULL, &caption, 1, 0, &captionId), S_OK);
    ASSERT_EQ(a.Put(captionId, Variant(L"A")), S_OK);
    ASSERT_EQ(b.Put(captionId, Variant(L"B")), S_OK);

    auto get = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
        GetProcAddress(Library(), "DllGetClassObject"));
    Ptr<IClassFactory> inner;
    ASSERT_EQ(get(CLSID_propCheck, IID_IClassFactory, inner.PutVoid()), S_OK);
    // The wrapper is registered for propCheck's class id, so the frame's creation of the page goes
    // through it.
    PageFactory factory(inner);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_propCheck, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    // The script state is reset before the frame starts, so that nothing is left over from an
    // earlier run.
    g_script = {};
    g_script.start = GetTickCount();
    HWND owner = svtest::CreateTestWindow(L"FrameOwner", PlainProc, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100);
    // This is a thread timer with no window, so its ticks are delivered by the frame's own message
    // loop.
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, &ScriptTick);
    IUnknown* objects[] = {a.unk(), b.unk()};
    CLSID pages[] = {CLSID_propCheck};
    // This call blocks in the frame's modal loop until OK or Cancel; the timer script drives the
    // frame meanwhile.
    const HRESULT hr = OleCreatePropertyFrame(owner, 0, 0, L"nxCheck", 2, objects, 1, pages, LOCALE_USER_DEFAULT, 0,
                                              nullptr);
    // The timer is killed and the class object revoked before anything is checked, so that no
    // later tick or creation touches the freed state. The stored page is then released while the
    // controls it holds are still alive.
    KillTimer(nullptr, timer);
    CoRevokeClassObject(cookie);
    g_script.page = {};
    DestroyWindow(owner);
    ASSERT_EQ(hr, S_OK);
    ASSERT_TRUE(g_script.frame) << "no frame with the page came up";
    EXPECT_FALSE(g_script.gaveUp) << "the script had to cancel the frame";
    // The frame loads its fields from the first object, so the Caption field shows "A".
    EXPECT_EQ(g_script.loaded, L"A");
    for (Hosted* h : {&a, &b}) EXPECT_EQ(GetNamed(h->d(), L"Value").ToString(), L"1");
    EXPECT_EQ(GetNamed(a.d(), L"Caption").ToString(), L"A");
    EXPECT_EQ(GetNamed(b.d(), L"Caption").ToString(), L"B");
}

}  // namespace
}  // namespace tvtest
