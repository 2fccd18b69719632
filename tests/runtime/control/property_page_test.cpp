// The table-driven property page on the test control's page: loading from
// the first object, dirty state through the page site, applying only the
// edited fields to every selected object of the page's kind, Tab and access
// keys; and the page inside the platform's own property frame
// (OleCreatePropertyFrame), driven by a timer from within its modal loop.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>

#include <string>
#include <utility>
#include <algorithm>
#include <vector>

#include "runtime/control/property_page.h"
#include "tests/runtime/control/testctl/testctl_client.h"
#include "tests/support/test_window.h"

namespace {

using testctl::Get;
using testctl::Ptr;
using testctl::Put;
using testctl::Variant;

// Control ids of the page: the label of field i is 1000 + 2i, the field 1001 + 2i.
enum : int { kCaptionEdit = 1001, kValueEdit = 1003, kModeList = 1005, kKeysCheck = 1007, kBackStyleEdit = 1009 };

class RecordingSite final : public IPropertyPageSite {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IPropertyPageSite) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP OnStatusChange(DWORD flags) override {
        if (flags & PROPPAGESTATUS_DIRTY) ++dirty;
        return S_OK;
    }
    STDMETHODIMP GetLocaleID(LCID* out) override {
        *out = lcid;
        return S_OK;
    }
    STDMETHODIMP GetPageContainer(IUnknown** u) override {
        *u = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP TranslateAccelerator(MSG*) override { return E_NOTIMPL; }
    int dirty = 0;
    LCID lcid = LOCALE_USER_DEFAULT;
};

std::wstring Text(HWND w) {
    wchar_t buf[256] = {};
    GetWindowTextW(w, buf, 256);
    return buf;
}

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

class PropertyPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 2; ++i) {
            controls_.push_back(server_.Create());
            ASSERT_TRUE(controls_.back());
        }
        // The first object decides what the page shows; the second differs in every field.
        Set(0, L"first", 7, 2, 0, 1);
        Set(1, L"second", 9, 2, 0, 1);
        host_ = svtest::CreateTestWindow(L"PageHost", PlainProc, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
        ASSERT_TRUE(host_);
    }
    void TearDown() override {
        if (page_) {
            page_->Deactivate();
            page_->SetObjects(0, nullptr);
            page_->SetPageSite(nullptr);
        }
        page_ = {};
        DestroyWindow(host_);
    }
    void Set(int i, const wchar_t* caption, long value, long mode, long keys, long backStyle) {
        IDispatch* d = controls_[i].get();
        ASSERT_EQ(Put(d, testctl::kCaption, Variant(caption)), S_OK);
        ASSERT_EQ(Put(d, testctl::kValue, Variant(value)), S_OK);
        ASSERT_EQ(Put(d, testctl::kMode, Variant(mode)), S_OK);
        ASSERT_EQ(Put(d, testctl::kKeyInterest, Variant(keys)), S_OK);
        ASSERT_EQ(Put(d, testctl::kBackStyle, Variant(backStyle)), S_OK);
    }
    std::wstring State(int i) {
        IDispatch* d = controls_[i].get();
        return Get(d, testctl::kCaption).ToString() + L"|" + Get(d, testctl::kValue).ToString() + L"|" +
               Get(d, testctl::kMode).ToString() + L"|" + Get(d, testctl::kKeyInterest).ToString() + L"|" +
               Get(d, testctl::kBackStyle).ToString();
    }
    // The page, on `objects`, shown in the host window.
    void Open(std::vector<IUnknown*> objects) {
        auto get = server_.Export<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>("DllGetClassObject");
        Ptr<IClassFactory> factory;
        ASSERT_EQ(get(testctl::kPageClsid, IID_IClassFactory, factory.PutVoid()), S_OK);
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPropertyPage2, page_.PutVoid()), S_OK);
        ASSERT_EQ(page_->SetPageSite(&site_), S_OK);
        ASSERT_EQ(page_->SetObjects(static_cast<ULONG>(objects.size()), objects.data()), S_OK);
        RECT r{0, 0, 320, 240};
        ASSERT_EQ(page_->Activate(host_, &r, TRUE), S_OK);
        ASSERT_EQ(page_->Show(SW_SHOW), S_OK);
    }
    HWND Field(int id) {
        HWND found = nullptr;
        struct Find {
            int id;
            HWND* out;
        } find{id, &found};
        EnumChildWindows(
            host_,
            [](HWND w, LPARAM l) -> BOOL {
                auto* f = reinterpret_cast<Find*>(l);
                if (GetDlgCtrlID(w) != f->id) return TRUE;
                *f->out = w;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&find));
        return found;
    }
    // The user's edits, as the fields' notifications report them.
    void Type(int id, const wchar_t* text) { SetWindowTextW(Field(id), text); }
    void Choose(int id, int entry) {
        HWND list = Field(id);
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
        SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    }
    HRESULT Key(UINT message, WPARAM key) {
        MSG msg{GetFocus(), message, key, message == WM_SYSCHAR ? (1 << 29) : 0, 0, {}};
        return page_->TranslateAccelerator(&msg);
    }

    testctl::Server server_;
    std::vector<Ptr<IDispatch>> controls_;
    RecordingSite site_;
    Ptr<IPropertyPage2> page_;
    HWND host_ = nullptr;
};

TEST_F(PropertyPageTest, DescribesItselfInTwips) {
    Open({controls_[0].get()});
    PROPPAGEINFO info{};
    info.cb = sizeof info;
    ASSERT_EQ(page_->GetPageInfo(&info), S_OK);
    EXPECT_STREQ(info.pszTitle, L"General");
    HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX), dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(info.size.cx, MulDiv(4800, dpiX, 1440));
    EXPECT_EQ(info.size.cy, MulDiv(3600, dpiY, 1440));
    CoTaskMemFree(info.pszTitle);
    // The Mode field at 1200, 960 twips, 1935 wide, in the page's pixels.
    RECT r{};
    GetWindowRect(Field(kModeList), &r);
    POINT at{r.left, r.top};
    ScreenToClient(GetParent(Field(kModeList)), &at);
    EXPECT_EQ(at.x, MulDiv(1200, dpiX, 1440));
    EXPECT_EQ(at.y, MulDiv(960, dpiY, 1440));
    EXPECT_EQ(r.right - r.left, MulDiv(1935, dpiX, 1440));
}

TEST_F(PropertyPageTest, LoadsTheFirstObjectWithoutBecomingDirty) {
    Open({controls_[0].get(), controls_[1].get()});
    EXPECT_EQ(Text(Field(kCaptionEdit)), L"first");
    EXPECT_EQ(Text(Field(kValueEdit)), L"7");
    EXPECT_EQ(SendMessageW(Field(kModeList), CB_GETCURSEL, 0, 0), 1) << "entry i stands for i + 1";
    EXPECT_EQ(SendMessageW(Field(kKeysCheck), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(Text(Field(kBackStyleEdit)), L"1");
    EXPECT_EQ(page_->IsPageDirty(), S_FALSE);
    EXPECT_EQ(site_.dirty, 0) << "loading is no edit";

    // A new selection loads again, and a value the list has no entry for
    // leaves that field alone while the others load.
    Set(1, L"other", -3, 5, 0, 0);
    IUnknown* second = controls_[1].get();
    ASSERT_EQ(page_->SetObjects(1, &second), S_OK);
    EXPECT_EQ(Text(Field(kCaptionEdit)), L"other");
    EXPECT_EQ(Text(Field(kValueEdit)), L"-3");
    EXPECT_EQ(SendMessageW(Field(kModeList), CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Text(Field(kBackStyleEdit)), L"0");
    EXPECT_EQ(site_.dirty, 0);
}

TEST_F(PropertyPageTest, AppliesOnlyEditedFieldsToEveryObjectOfItsKind) {
    // A third object of another kind is skipped.
    Ptr<IDispatch> item = server_.Create(testctl::kItemClsid);
    ASSERT_TRUE(item);
    Open({controls_[0].get(), item.get(), controls_[1].get()});
    Type(kCaptionEdit, L"both");
    EXPECT_EQ(site_.dirty, 1);
    EXPECT_EQ(page_->IsPageDirty(), S_OK);
    Choose(kModeList, 0);
    SendMessageW(Field(kKeysCheck), BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(Field(kKeysCheck), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(site_.dirty, 3);
    ASSERT_EQ(page_->Apply(), S_OK);
    // Value and BackStyle were not edited: each object keeps its own.
    EXPECT_EQ(State(0), L"both|7|1|-1|1");
    EXPECT_EQ(State(1), L"both|9|1|-1|1");
    EXPECT_EQ(page_->IsPageDirty(), S_FALSE);

    // The next apply writes only what was edited since.
    Set(1, L"kept", 9, 2, 0, 1);
    Type(kValueEdit, L" 1 2abc");
    ASSERT_EQ(page_->Apply(), S_OK);
    EXPECT_EQ(State(0), L"both|12|1|-1|1");
    EXPECT_EQ(State(1), L"kept|12|2|0|1");
}

// A refused write is skipped, the others go on; the page names the refused
// property, stays dirty with only that field to write again, and Apply
// returns the error.
TEST_F(PropertyPageTest, ARefusedWriteIsReportedAndLeavesThePageDirty) {
    Open({controls_[0].get(), controls_[1].get()});
    Type(kBackStyleEdit, L"7");   // the control refuses it
    Type(kCaptionEdit, L"after");
    const int heard = site_.dirty;
    EXPECT_EQ(page_->Apply(), CTL_E_INVALIDPROPERTYVALUE);
    EXPECT_EQ(State(0), L"after|7|2|0|1");
    EXPECT_EQ(State(1), L"after|9|2|0|1");
    EXPECT_EQ(page_->IsPageDirty(), S_OK);
    EXPECT_GT(site_.dirty, heard) << "the frame hears the page is still dirty";
    HWND report = Field(999);
    ASSERT_TRUE(report);
    EXPECT_TRUE(IsWindowVisible(report));
    EXPECT_NE(Text(report).find(L"BackStyle"), std::wstring::npos) << Text(report);
    EXPECT_EQ(Text(report).find(L"Caption"), std::wstring::npos) << Text(report);

    // The refused field alone is written again; put right, the report goes.
    Set(1, L"kept", 9, 2, 0, 1);
    Type(kBackStyleEdit, L"0");
    ASSERT_EQ(page_->Apply(), S_OK);
    EXPECT_EQ(State(0), L"after|7|2|0|0");
    EXPECT_EQ(State(1), L"kept|9|2|0|0");
    EXPECT_EQ(page_->IsPageDirty(), S_FALSE);
    EXPECT_FALSE(IsWindowVisible(report));
}

// Numbers are shown and read in the site's locale: with a comma as decimal
// separator "2,6" is 2.6 (3 in a whole-number property), not 2.
TEST_F(PropertyPageTest, NumbersFollowTheSitesLocale) {
    const struct {
        LCID lcid;
        int value;
    } cases[] = {{MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT), 3},
                 {MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT), 2}};
    for (const auto& c : cases) {
        site_.lcid = c.lcid;
        Open({controls_[0].get()});
        Type(kValueEdit, L"2,6");
        ASSERT_EQ(page_->Apply(), S_OK);
        EXPECT_EQ(Get(controls_[0].get(), testctl::kValue).ToString(), std::to_wstring(c.value)) << c.lcid;
        page_->Deactivate();
    }
}

// A page that stops at the first refused write: the error goes back to the
// frame, nothing after it is written, and the page stays dirty.
const rt::control::PageField kStoppingFields[] = {
    {rt::control::FieldKind::Number, L"Back style", L"BackStyle", {1200, 240, 1935, 285}},
    {rt::control::FieldKind::Text, L"Caption", L"Caption", {1200, 600, 1935, 285}},
};
const rt::control::PageDescription kStoppingPage{&testctl::kPageClsid, L"Stops", {4800, 1200}, &testctl::kIid,
                                                 kStoppingFields, true};

TEST_F(PropertyPageTest, APageThatStopsAtARefusedWriteReportsIt) {
    ASSERT_EQ(rt::control::CreatePage<kStoppingPage>(IID_IPropertyPage2, page_.PutVoid()), S_OK);
    IUnknown* objects[] = {controls_[0].get(), controls_[1].get()};
    ASSERT_EQ(page_->SetObjects(2, objects), S_OK);
    RECT r{0, 0, 320, 100};
    ASSERT_EQ(page_->Activate(host_, &r, TRUE), S_OK);
    Type(1001, L"7");   // refused by the control
    Type(1003, L"never");
    EXPECT_EQ(page_->Apply(), CTL_E_INVALIDPROPERTYVALUE);
    EXPECT_EQ(State(0), L"first|7|2|0|1");
    EXPECT_EQ(State(1), L"second|9|2|0|1");
    EXPECT_EQ(page_->IsPageDirty(), S_OK);
}

TEST_F(PropertyPageTest, TabAndAccessKeysStayInThePageUntilItsEnd) {
    Open({controls_[0].get()});
    SetForegroundWindow(host_);
    SetFocus(Field(kCaptionEdit));
    ASSERT_EQ(GetFocus(), Field(kCaptionEdit));
    EXPECT_EQ(Key(WM_KEYDOWN, VK_TAB), S_OK);
    EXPECT_EQ(GetFocus(), Field(kValueEdit));
    // Past the last field the frame's own controls come next.
    SetFocus(Field(kBackStyleEdit));
    EXPECT_EQ(Key(WM_KEYDOWN, VK_TAB), S_FALSE);
    EXPECT_EQ(GetFocus(), Field(kBackStyleEdit));
    // Shift+Tab before the first field, too.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    SetFocus(Field(kCaptionEdit));
    EXPECT_EQ(Key(WM_KEYDOWN, VK_TAB), S_FALSE);
    SetFocus(Field(kValueEdit));
    EXPECT_EQ(Key(WM_KEYDOWN, VK_TAB), S_OK);
    EXPECT_EQ(GetFocus(), Field(kCaptionEdit));
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);

    // Access keys: a label's focuses its field; a check box's also toggles it.
    EXPECT_EQ(Key(WM_SYSCHAR, L'm'), S_OK);
    EXPECT_EQ(GetFocus(), Field(kModeList));
    EXPECT_EQ(site_.dirty, 0);
    EXPECT_EQ(Key(WM_SYSCHAR, L'K'), S_OK);
    EXPECT_EQ(GetFocus(), Field(kKeysCheck));
    EXPECT_EQ(SendMessageW(Field(kKeysCheck), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(site_.dirty, 1);
    EXPECT_EQ(Key(WM_SYSCHAR, L'z'), S_FALSE) << "not the page's: the frame's";

    // EditProperty focuses the field of a property.
    EXPECT_EQ(page_->EditProperty(testctl::kBackStyle), S_OK);
    EXPECT_EQ(GetFocus(), Field(kBackStyleEdit));
    EXPECT_EQ(page_->EditProperty(testctl::kInterval), E_INVALIDARG);
}

// ---- the platform's property frame ----

struct FrameScript {
    HWND frame = nullptr;
    int step = 0, tries = 0;
    DWORD start = 0;
    bool gaveUp = false;
    std::wstring loaded;
    bool tabbed = false, accessKey = false, dirty = false;
    Ptr<IPropertyPage> page;   // the page the frame created
    std::vector<HWND> focused;  // windows that got the focus since the last key
};
FrameScript g_script;

// Another process taking the foreground deactivates the frame and takes its
// focus away: the script looks at the windows the keys focused, and tries a
// key again when the frame lost the focus before the key came.
LRESULT CALLBACK FocusWatch(int code, WPARAM wParam, LPARAM lParam) {
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && m->message == WM_SETFOCUS) g_script.focused.push_back(m->hwnd);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
bool GotFocus(HWND w) {
    return std::find(g_script.focused.begin(), g_script.focused.end(), w) != g_script.focused.end();
}

// The page's class object for the frame: hands out the server's pages and
// keeps the last one, so the script can ask it what the frame would.
class PageFactory final : public IClassFactory {
public:
    explicit PageFactory(Ptr<IClassFactory> inner) : inner_(std::move(inner)) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        const HRESULT hr = inner_->CreateInstance(outer, riid, ppv);
        if (SUCCEEDED(hr)) static_cast<IUnknown*>(*ppv)->QueryInterface(IID_IPropertyPage, g_script.page.PutVoid());
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override { return inner_->LockServer(lock); }

private:
    Ptr<IClassFactory> inner_;
};

HWND FindIn(HWND parent, int id) {
    struct Find {
        int id;
        HWND out;
    } find{id, nullptr};
    EnumChildWindows(
        parent,
        [](HWND w, LPARAM l) -> BOOL {
            auto* f = reinterpret_cast<Find*>(l);
            if (GetDlgCtrlID(w) != f->id) return TRUE;
            f->out = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.out;
}

// The frame: this thread's visible window that holds the page's Caption field.
HWND FindFrame() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM l) -> BOOL {
            if (!IsWindowVisible(w) || !FindIn(w, kCaptionEdit)) return TRUE;
            *reinterpret_cast<HWND*>(l) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

void CALLBACK ScriptTick(HWND, UINT, UINT_PTR, DWORD) {
    FrameScript& s = g_script;
    if (!s.frame) s.frame = FindFrame();
    if (GetTickCount() - s.start > 120000) {   // a safety net only: never leave the modal loop running
        s.gaveUp = true;
        if (s.frame) PostMessageW(s.frame, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
    }
    if (!s.frame) return;
    HWND caption = FindIn(s.frame, kCaptionEdit);
    switch (s.step) {
        case 0:
            if (s.loaded.empty()) s.loaded = Text(caption);
            SetForegroundWindow(s.frame);
            SetFocus(caption);
            // Keys go through the frame's own loop.
            s.focused.clear();
            PostMessageW(caption, WM_KEYDOWN, VK_TAB, 1);
            ++s.step;
            break;
        case 1:
            s.tabbed = GotFocus(FindIn(s.frame, kValueEdit));
            s.step = !s.tabbed && !GetFocus() && ++s.tries < 5 ? 0 : 2;
            break;
        case 2: {
            HWND value = FindIn(s.frame, kValueEdit);
            SetForegroundWindow(s.frame);
            if (GetFocus() != value) SetFocus(value);
            s.focused.clear();
            PostMessageW(value, WM_SYSCHAR, L'm', 1 << 29);
            ++s.step;
            break;
        }
        case 3: {
            s.accessKey = GotFocus(FindIn(s.frame, kModeList));
            if (!s.accessKey && !GetFocus() && ++s.tries < 5) {
                s.step = 2;
                break;
            }
            SetWindowTextW(caption, L"both");
            HWND list = FindIn(s.frame, kModeList);
            SendMessageW(list, CB_SETCURSEL, 0, 0);
            SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(kModeList, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(list));
            s.dirty = s.page && s.page->IsPageDirty() == S_OK;
            PostMessageW(s.frame, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(s.frame, IDOK)));
            // OK applies every dirty page and closes the frame. Wine's frame
            // applies nothing: there the script applies as OK does elsewhere.
            if (s.page && s.page->IsPageDirty() == S_OK) s.page->Apply();
            ++s.step;
            break;
        }
        default:
            break;
    }
}

TEST_F(PropertyPageTest, InThePlatformsPropertyFrameAppliedToTwoControls) {
    // The control names its page (the platform's font and colour pages
    // besides, which this frame does not need).
    Ptr<ISpecifyPropertyPages> specify = controls_[0].As<ISpecifyPropertyPages>(IID_ISpecifyPropertyPages);
    ASSERT_TRUE(specify);
    CAUUID named{};
    ASSERT_EQ(specify->GetPages(&named), S_OK);
    std::vector<CLSID> pages;
    for (ULONG i = 0; i < named.cElems; ++i)
        if (named.pElems[i] == testctl::kPageClsid) pages.push_back(named.pElems[i]);
    CoTaskMemFree(named.pElems);
    ASSERT_EQ(pages.size(), 1u);
    auto get = server_.Export<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>("DllGetClassObject");
    Ptr<IClassFactory> inner;
    ASSERT_EQ(get(testctl::kPageClsid, IID_IClassFactory, inner.PutVoid()), S_OK);
    PageFactory factory(inner);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(testctl::kPageClsid, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    g_script = {};
    g_script.start = GetTickCount();
    HHOOK watch = SetWindowsHookExW(WH_CALLWNDPROC, &FocusWatch, nullptr, GetCurrentThreadId());
    ASSERT_NE(watch, nullptr);
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, &ScriptTick);
    IUnknown* objects[] = {controls_[0].get(), controls_[1].get()};
    const HRESULT hr = OleCreatePropertyFrame(host_, 0, 0, L"TestCtl", 2, objects, 1, pages.data(),
                                              LOCALE_USER_DEFAULT, 0, nullptr);
    KillTimer(nullptr, timer);
    UnhookWindowsHookEx(watch);
    CoRevokeClassObject(cookie);
    g_script.page = {};
    ASSERT_EQ(hr, S_OK);
    ASSERT_TRUE(g_script.frame) << "no frame with the page came up";
    EXPECT_FALSE(g_script.gaveUp) << "the script had to cancel the frame";
    EXPECT_EQ(g_script.loaded, L"first");
    EXPECT_TRUE(g_script.tabbed) << "Tab moved from Caption to Value";
    EXPECT_TRUE(g_script.accessKey) << "Alt+M focused the Mode list";
    EXPECT_TRUE(g_script.dirty) << "the edits made the page dirty";
    EXPECT_EQ(State(0), L"both|7|1|0|1");
    EXPECT_EQ(State(1), L"both|9|1|0|1");
}

}  // namespace
