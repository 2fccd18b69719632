// The notification-area icon against a stand-in for the shell's tray window
// in this process (the shell hands each request to the window of class
// "Shell_TrayWnd"): add, tips, refused icons, callback messages turned into
// events, remove, the taskbar's re-creation, terminate without remove.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <memory>
#include <vector>

#include "tests/tessavo/tessavo_client.h"

namespace tvtest {
namespace {

// Class id of the tray control and of its event interface, used by every Hosted below.
const CLSID kTray = {0x24EEE5B9, 0x8CC4, 0x4287, {0x8C, 0x94, 0x72, 0x4F, 0xA5, 0x80, 0x46, 0x34}};
const IID kTrayEvents = {0x0FCC9F25, 0xDF94, 0x4ACC, {0x95, 0xCA, 0x32, 0x7B, 0x68, 0x9C, 0x99, 0x88}};
enum : DISPID {
    kWindowProc = 0x60030004, kIsInTray = 0x68030003, kTip = 0x68030002, kIcon = 0x68030001,
    kPreventFromCrash = 0x68030000, kAdd = 0x6003000D, kRemove = 0x6003000E, kRefreshAll = 0x6003000F,
};

// What the shell passes to the tray window (its platform-independent record).
struct TrayData {
    // A 32-bit value even in a 64-bit process; it is widened through LONG_PTR back to a handle.
    LONG hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    // 128 wide characters including the terminator, so a tip holds at most 127.
    WCHAR szTip[128];
};

class FakeTray {
public:
    struct Request {
        DWORD message;
        HWND window;
        UINT id, flags, callback;
        std::wstring tip;
    };
    FakeTray() {
        WNDCLASSW wc{};
        // Registered under the tray's class name so that notification requests are delivered to
        // this window.
        wc.lpfnWndProc = &FakeTray::Proc;
        wc.lpszClassName = L"Shell_TrayWnd";
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(0, L"Shell_TrayWnd", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        // Messages sent during creation arrive before this pointer is stored, which is why Proc
        // checks for a null self.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~FakeTray() { DestroyWindow(hwnd_); }
    std::vector<Request> requests;
    bool accept = true;
    HWND hwnd() const { return hwnd_; }

private:
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        auto* self = reinterpret_cast<FakeTray*>(GetWindowLongPtrW(h, GWLP_USERDATA));
        // Only WM_COPYDATA carries a request: dwData is the NIM_ message and lpData the TrayData.
        if (m == WM_COPYDATA && self) {
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
            const auto* d = static_cast<const TrayData*>(cds->lpData);
            self->requests.push_back({static_cast<DWORD>(cds->dwData),
                                      reinterpret_cast<HWND>(static_cast<LONG_PTR>(d->hWnd)), d->uID, d->uFlags,
                                      d->uCallbackMessage, d->szTip});
            // The return value answers the request, so setting accept to false makes the add count
            // as refused.
            return self->accept;
        }
        return DefWindowProcW(h, m, w, l);
    }
    HWND hwnd_;
};

Variant IconPicture() {
    PICTDESC pd{sizeof(pd), PICTYPE_ICON};
    // CopyIcon gives the picture its own icon to own (fOwn TRUE), so releasing the picture leaves
    // the shared system icon alone.
    pd.icon.hicon = CopyIcon(LoadIconW(nullptr, IDI_APPLICATION));
    IPictureDisp* pic = nullptr;
    OleCreatePictureIndirect(&pd, IID_IPictureDisp, TRUE, reinterpret_cast<void**>(&pic));
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = pic;
    return Variant(v);
}

class Tray : public ::testing::Test {
protected:
    void SetUp() override {
        // If another window of this class existed on the desktop, FindWindow could return it and
        // the requests would not reach tray_.
        ASSERT_EQ(FindWindowW(L"Shell_TrayWnd", nullptr), tray_.hwnd()) << "the only tray window";
        h_ = std::make_unique<Hosted>(kTray, kTrayEvents, &bag_);
        ASSERT_TRUE(h_->d());
    }
    // Passes one long argument, the icon ID that Add and Remove take.
    HRESULT Call(DISPID id, long arg) { return h_->Call(id, {Variant(arg).Detach()}); }
    bool InTray(long id) {
        testctl::Call c;
        // IsInTray is a property get that takes the icon ID as its argument.
        testctl::Invoke(h_->d(), kIsInTray, DISPATCH_PROPERTYGET, {Variant(id).Detach()}, c);
        return c.result.ToBool(false);
    }
    HRESULT SetIcon() {
        Variant icon = IconPicture();
        VARIANT v = *icon.get();
        DISPID put = DISPID_PROPERTYPUT;
        // One argument, named DISPID_PROPERTYPUT as a property put requires; PUTREF assigns the
        // picture object by reference.
        DISPPARAMS dp{&v, &put, 1, 1};
        return h_->d()->Invoke(kIcon, IID_NULL, 0, DISPATCH_PROPERTYPUTREF, &dp, nullptr, nullptr, nullptr);
    }
    // Declared before h_, tray_ is destroyed after it, so the removal requests sent when the
    // control ends still reach the fake.
    FakeTray tray_;
    // Each fixture control loads with PreventFromCrash true.
    Bag bag_{{L"PreventFromCrash", Variant(true)}};
    std::unique_ptr<Hosted> h_;
};

TEST_F(Tray, AddShowsTheIconWithItsTipAndPrivateCallback) {
    ASSERT_EQ(h_->Put(kTip, Variant(L"\x6A21\x578B\x5E93")), S_OK);
    ASSERT_EQ(SetIcon(), S_OK);
    ASSERT_EQ(Call(kAdd, 3), S_OK);
    ASSERT_EQ(tray_.requests.size(), 1u);
    const FakeTray::Request& r = tray_.requests[0];
    EXPECT_EQ(r.message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(r.id, 3u);
    EXPECT_EQ(r.flags & (NIF_MESSAGE | NIF_ICON | NIF_TIP), static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    // Registered window messages start at 0xC000, above every mouse message.
    EXPECT_GE(r.callback, 0xC000u) << "a registered message, not a mouse message";
    // Three characters padded with 124 spaces fill 127 units, the tip field's 128 less its
    // terminator.
    EXPECT_EQ(r.tip, L"\x6A21\x578B\x5E93" + std::wstring(124, L' '));
    EXPECT_NE(r.window, h_->hwnd()) << "its own hidden window";
    EXPECT_TRUE(InTray(3));
    // Only the added ID 3 is in the tray; an unknown ID and a negative one report false.
    EXPECT_FALSE(InTray(1));
    EXPECT_FALSE(InTray(-1));

    // Later changes leave a shown icon alone; adding again asks to add again.
    ASSERT_EQ(h_->Put(kTip, Variant(L"other")), S_OK);
    EXPECT_EQ(tray_.requests.size(), 1u);
    ASSERT_EQ(Call(kAdd, 3), S_OK);
    ASSERT_EQ(tray_.requests.size(), 2u);
    EXPECT_EQ(tray_.requests[1].message, static_cast<DWORD>(NIM_ADD));
}

TEST_F(Tray, LongTipsAreCutWithoutSplittingACharacter) {
    ASSERT_EQ(SetIcon(), S_OK);
    struct Case {
        // 200 letters are cut to 127. A surrogate pair starting at position 126 would be split by
        // the cut, so only the 126 letters and one padding space remain. Starting at 125, the pair
        // ends exactly at 127 and stays.
        std::wstring tip, shown;
    } cases[] = {
        {std::wstring(200, L'a'), std::wstring(127, L'a')},
        {std::wstring(126, L'a') + L"\xD83D\xDE00", std::wstring(126, L'a') + L" "},
        {std::wstring(125, L'a') + L"\xD83D\xDE00", std::wstring(125, L'a') + L"\xD83D\xDE00"},
    };
    long id = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(h_->Put(kTip, Variant(c.tip.c_str())), S_OK);
        // A new ID each time; each Add sends its own request, whose tip is checked.
        ASSERT_EQ(Call(kAdd, id++), S_OK);
        EXPECT_EQ(tray_.requests.back().tip, c.shown);
    }
}

TEST_F(Tray, IsInTrayOnlyWhenTheShellAcceptedTheIcon) {
    ASSERT_EQ(Call(kAdd, 0), S_OK);
    // Add without an Icon still returns S_OK but sends nothing.
    EXPECT_TRUE(tray_.requests.empty()) << "no Icon: nothing sent";
    EXPECT_FALSE(InTray(0));
    ASSERT_EQ(SetIcon(), S_OK);
    tray_.accept = false;
    ASSERT_EQ(Call(kAdd, 1), S_OK);
    // The refusal leaves the ID out of the tray.
    EXPECT_FALSE(InTray(1)) << "refused by the shell";
    tray_.accept = true;
    Variant r;
    // RefreshAll returns nothing and sends the refused icon again, which the fake now accepts.
    ASSERT_EQ(h_->Call(kRefreshAll, {}, std::addressof(r)), S_OK);
    EXPECT_EQ(r.get()->vt, VT_EMPTY);
    EXPECT_TRUE(InTray(1)) << "added again by the refresh";
    ASSERT_EQ(Call(kAdd, -4), S_OK);
    ASSERT_EQ(Call(kRemove, 9), S_OK);
    // The two requests are the refused add and the refresh's add; -4 and 9 send none.
    EXPECT_EQ(tray_.requests.size(), 2u) << "a negative ID and an unknown one do nothing";
}

TEST_F(Tray, CallbackMessagesBecomeEvents) {
    ASSERT_EQ(SetIcon(), S_OK);
    ASSERT_EQ(Call(kAdd, 7), S_OK);
    ASSERT_FALSE(tray_.requests.empty());
    // Callbacks go to the window and registered message taken from the add request.
    const HWND w = tray_.requests[0].window;
    const UINT cb = tray_.requests[0].callback;
    h_->TakeEvents();
    struct Case {
        LPARAM mouse;
        std::wstring event;
    } cases[] = {
        {WM_MOUSEMOVE, L"4(0,7)"},    {WM_RBUTTONDOWN, L"2(2,7)"}, {WM_RBUTTONUP, L"1(2,7)"},
        {WM_LBUTTONDBLCLK, L"3(1,7)"}, {WM_MBUTTONDOWN, L"2(4,7)"}, {WM_MOUSEWHEEL, L""},
    };
    for (const Case& c : cases) {
        // wParam carries the icon ID and lParam the mouse message. The event's first argument is
        // the button (1 left, 2 right, 4 middle, 0 for a move) and its second the ID 7. The wheel
        // raises nothing.
        SendMessageW(w, cb, 7, c.mouse);
        const auto events = h_->TakeEvents();
        EXPECT_EQ(events, c.event.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.event});
    }
    // The same values sent under WM_MOUSEMOVE as the message raise nothing.
    SendMessageW(w, WM_MOUSEMOVE, 7, WM_LBUTTONDOWN);
    EXPECT_TRUE(h_->TakeEvents().empty()) << "only the private callback message counts";
    Variant r;
    // WindowProc takes handle, message, wParam and lParam. Given the callback message, it raises
    // the same event a sent message would, here 1(1,7) for a left button-up.
    ASSERT_EQ(h_->Call(kWindowProc,
                       {Variant(static_cast<long>(reinterpret_cast<LONG_PTR>(w))).Detach(),
                        Variant(static_cast<long>(cb)).Detach(), Variant(7L).Detach(),
                        Variant(static_cast<long>(WM_LBUTTONUP)).Detach()},
                       std::addressof(r)),
              S_OK);
    EXPECT_EQ(h_->TakeEvents(), std::vector<std::wstring>{L"1(1,7)"});

    // Nothing else goes through: no other kind of message to the notify
    // window, neither the callback message nor input to a window of another.
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // These are static because the window procedure is a captureless lambda, turned by unary plus
    // into a plain function pointer, and can reach only statics.
    static std::vector<UINT> received;
    static WNDPROC staticProc = nullptr;
    received.clear();
    staticProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        other, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND o, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            // Records only the messages the refused calls could forward; cb is at least 0xC000, so
            // the WM_APP bound catches it.
            if (m == WM_LBUTTONDOWN || m == WM_CLOSE || m >= WM_APP) received.push_back(m);
            return CallWindowProcW(staticProc, o, m, wp, lp);
        })));
    const struct {
        HWND target;
        UINT msg;
        long wp, lp;
    } refused[] = {{w, WM_CLOSE, 0, 0}, {other, cb, 7, WM_LBUTTONUP}, {other, WM_LBUTTONDOWN, MK_LBUTTON, 0},
                   {other, WM_CLOSE, 0, 0}};
    for (const auto& c : refused) {
        Variant none;
        EXPECT_EQ(h_->Call(kWindowProc,
                           {Variant(static_cast<long>(reinterpret_cast<LONG_PTR>(c.target))).Detach(),
                            Variant(static_cast<long>(c.msg)).Detach(), Variant(c.wp).Detach(), Variant(c.lp).Detach()},
                           std::addressof(none)),
                  S_OK);
    }
    EXPECT_TRUE(IsWindow(w)) << "the notify window was closed";
    EXPECT_TRUE(received.empty()) << "the other window received " << std::hex << (received.empty() ? 0u : received[0]);
    EXPECT_TRUE(h_->TakeEvents().empty());
    DestroyWindow(other);
}

// "TaskbarCreated" as the shell's broadcast delivers it, to this process's
// top-level windows only: a broadcast would wait on any hung window of
// another test process on the same desktop.
void AnnounceNewTaskbar() {
    // The captureless lambda converts to WNDENUMPROC; returning TRUE keeps the enumeration going,
    // so every top-level window of this process gets the message.
    EnumWindows(
        [](HWND w, LPARAM) -> BOOL {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            // RegisterWindowMessageW returns the same id for the same name in every caller, the id
            // the broadcast would carry.
            if (pid == GetCurrentProcessId()) SendMessageW(w, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
            return TRUE;
        },
        0);
}

TEST_F(Tray, RemoveTaskbarRecreationAndTerminate) {
    ASSERT_EQ(SetIcon(), S_OK);
    for (long id : {0L, 1L, 2L}) ASSERT_EQ(Call(kAdd, id), S_OK);
    // Remove sends NIM_DELETE for ID 1 only; 0 and 2 stay.
    ASSERT_EQ(Call(kRemove, 1), S_OK);
    ASSERT_EQ(tray_.requests.back().message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_EQ(tray_.requests.back().id, 1u);
    EXPECT_FALSE(InTray(1));
    EXPECT_TRUE(InTray(2));

    tray_.requests.clear();
    AnnounceNewTaskbar();
    // Only icons still shown are added again, 0 and 2, not the removed 1.
    ASSERT_EQ(tray_.requests.size(), 2u) << "icons 0 and 2 come back";
    EXPECT_EQ(tray_.requests[0].message, static_cast<DWORD>(NIM_ADD));

    tray_.requests.clear();
    h_.reset();   // terminates without RemoveFromTray
    ASSERT_EQ(tray_.requests.size(), 2u);
    // Ending the control deletes each icon it still shows.
    for (const auto& r : tray_.requests) EXPECT_EQ(r.message, static_cast<DWORD>(NIM_DELETE));
}

TEST_F(Tray, WithoutPreventFromCrashIconsWaitForTheHost) {
    // PreventFromCrash is off here, and a BalloonTipString is loaded to check that the save keeps
    // it.
    Bag bag{{L"PreventFromCrash", Variant(false)}, {L"BalloonTipString", Variant(L"tip")}};
    Hosted h(kTray, kTrayEvents, &bag);
    Variant icon = IconPicture();
    VARIANT v = *icon.get();
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS dp{&v, &put, 1, 1};
    ASSERT_EQ(h.d()->Invoke(kIcon, IID_NULL, 0, DISPATCH_PROPERTYPUTREF, &dp, nullptr, nullptr, nullptr), S_OK);
    ASSERT_EQ(h.Call(kAdd, {Variant(5L).Detach()}), S_OK);
    tray_.requests.clear();
    AnnounceNewTaskbar();
    // With PreventFromCrash false, icon 5 is not added again on TaskbarCreated.
    for (const auto& r : tray_.requests) EXPECT_NE(r.id, 5u);
    Bag out;
    h.Save(out);
    // The saved bag keeps the loaded BalloonTipString and PreventFromCrash values and also stores
    // the Icon.
    EXPECT_EQ(Variant(*out.Find(L"BalloonTipString")).ToString(), L"tip");
    EXPECT_FALSE(Variant(*out.Find(L"PreventFromCrash")).ToBool(true));
    ASSERT_TRUE(out.Find(L"Icon"));
}

}  // namespace

}  // namespace tvtest
