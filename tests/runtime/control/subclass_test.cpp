// Subclassing foreign windows: order of the calls, before/after phases,
// several subclasses on one window nested in the order of attaching (also
// one attached or a message sent from inside a handler) and removed in
// either order, removal at
// WM_NCDESTROY and from inside a handler, failures that swallow nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/control/subclass.h"
#include "tests/support/test_window.h"

using namespace rt::control;

namespace {

// Both messages reach FormProc; tests watch kPing and mostly leave kOther unwatched, so the log
// tells watched calls from unwatched ones.
constexpr UINT kPing = WM_APP + 1;
constexpr UINT kOther = WM_APP + 2;

// Shared by FormProc and every handler in call order; SetUp clears it and each test compares the
// whole sequence, so order counts as much as content.
std::vector<std::string> g_log;

LRESULT CALLBACK FormProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == kPing || m == kOther) {
        g_log.push_back("form " + std::to_string(w));
        // The result 100 + wParam shows which wParam reached the form; a handled message returns
        // its own value instead, such as 55 or 9.
        return 100 + static_cast<LRESULT>(w);
    }
    return DefWindowProcW(h, m, w, l);
}

class SubclassTest : public ::testing::Test {
protected:
    void SetUp() override {
        form_ = svtest::CreateTestWindow(L"SubclassTestForm", FormProc, WS_POPUP, 0, 0, 50, 50);
        ASSERT_NE(form_, nullptr);
        g_log.clear();
    }
    void TearDown() override {
        if (IsWindow(form_)) DestroyWindow(form_);
    }
    // SendMessageW runs the whole chain synchronously, so the log is complete when Ping returns.
    LRESULT Ping(WPARAM w = 1, UINT msg = kPing) { return SendMessageW(form_, msg, w, 0); }

    // A handler that logs "<name> before|after <wParam>".
    static WindowSubclass::Handler Logger(std::string name) {
        // The name is captured by value because the handler lives on in the subclass after Logger
        // returns.
        return [name](SubclassCall& c) {
            g_log.push_back(name + (c.before ? " before " : " after ") + std::to_string(c.wParam));
        };
    }

    HWND form_ = nullptr;
};

}  // namespace

TEST_F(SubclassTest, WatchedMessagesCallTheHandlerAroundThePreviousProcedure) {
    WindowSubclass sub;
    ASSERT_TRUE(sub.Attach(form_, Logger("a")));
    EXPECT_EQ(sub.window(), form_);
    sub.Watch(kPing, Phase::Both);
    // Watching Before again on top of Both still gives one before call, as the expected log shows.
    sub.Watch(kPing, Phase::Before);  // twice: still one call
    EXPECT_EQ(Ping(), 101);
    Ping(2, kOther);  // not watched
    EXPECT_EQ(g_log, (std::vector<std::string>{"a before 1", "form 1", "a after 1", "form 2"}));

    g_log.clear();
    sub.Unwatch(kPing, Phase::Before);
    // With Before removed for kPing, kAllMessages in the After phase also catches the unwatched
    // kOther, but only after the form.
    sub.Watch(kAllMessages, Phase::After);
    Ping(3, kOther);
    EXPECT_EQ(g_log, (std::vector<std::string>{"form 3", "a after 3"}));
}

TEST_F(SubclassTest, BeforeCallsMayChangeOrHandleTheMessage) {
    WindowSubclass sub;
    sub.Attach(form_, [](SubclassCall& c) {
        if (!c.before) {
            c.result += 1000;
            return;
        }
        if (c.wParam == 5) {
            c.handled = true;
            c.result = 55;
        } else {
            c.wParam *= 10;
        }
    });
    sub.Watch(kPing, Phase::Both);
    // Trace: the before call turns wParam 2 into 20, the form returns 120, and the after call adds
    // 1000, giving 1120.
    EXPECT_EQ(Ping(2), 1120);  // the previous procedure saw 20
    // With handled set, 55 is returned at once; the form and the after call never run, so "form
    // 20" is the only log entry.
    EXPECT_EQ(Ping(5), 55);    // handled: neither the form nor the after call
    EXPECT_EQ(g_log, (std::vector<std::string>{"form 20"}));
}

TEST_F(SubclassTest, TwoSubclassesOnOneWindowComeOffInEitherOrder) {
    for (bool firstOffFirst : {true, false}) {
        g_log.clear();
        auto a = std::make_unique<WindowSubclass>();
        auto b = std::make_unique<WindowSubclass>();
        ASSERT_TRUE(a->Attach(form_, Logger("a")));
        ASSERT_TRUE(b->Attach(form_, Logger("b")));
        a->Watch(kPing, Phase::Before);
        b->Watch(kPing, Phase::Before);
        Ping(1);
        // The subclass attached last is called first, and each passes the message on to the one
        // attached before it.
        EXPECT_EQ(g_log, (std::vector<std::string>{"b before 1", "a before 1", "form 1"}));

        g_log.clear();
        (firstOffFirst ? a : b).reset();
        Ping(2);
        const char* left = firstOffFirst ? "b before 2" : "a before 2";
        EXPECT_EQ(g_log, (std::vector<std::string>{left, "form 2"}));

        g_log.clear();
        (firstOffFirst ? b : a).reset();
        EXPECT_EQ(Ping(3), 103);
        EXPECT_EQ(g_log, (std::vector<std::string>{"form 3"}));
    }
    // With both gone, in either order, the window procedure is FormProc again.
    EXPECT_EQ(GetWindowLongPtrW(form_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(FormProc));
}

TEST_F(SubclassTest, SubclassesNestInTheOrderOfAttaching) {
    // c (newest) handles wParam 9 itself; b sends kOther from its before call.
    WindowSubclass a, b, c;
    ASSERT_TRUE(a.Attach(form_, Logger("a")));
    ASSERT_TRUE(b.Attach(form_, [&](SubclassCall& call) {
        g_log.push_back(std::string("b ") + (call.before ? "before " : "after ") + std::to_string(call.wParam));
        if (call.before && call.msg == kPing) SendMessageW(form_, kOther, 4, 0);
    }));
    ASSERT_TRUE(c.Attach(form_, [](SubclassCall& call) {
        g_log.push_back(std::string("c ") + (call.before ? "before " : "after ") + std::to_string(call.wParam));
        if (call.before && call.wParam == 9) {
            call.handled = true;
            call.result = 9;
        }
    }));
    for (WindowSubclass* s : {&a, &b, &c}) {
        s->Watch(kPing, Phase::Both);
        s->Watch(kOther, Phase::Before);
    }
    EXPECT_EQ(Ping(1), 101);
    // b's before call sends kOther 4, which runs through the whole chain from the top (c, b, a,
    // form) before kPing 1 goes on to a and the form; the after calls then unwind as c, b, a's
    // reverse.
    EXPECT_EQ(g_log, (std::vector<std::string>{"c before 1", "b before 1", "c before 4", "b before 4", "a before 4",
                                               "form 4", "a before 1", "form 1", "a after 1", "b after 1",
                                               "c after 1"}));
    g_log.clear();
    // c handles wParam 9 itself, so neither b, a nor the form sees it and no after calls run.
    EXPECT_EQ(Ping(9), 9);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c before 9"}));

    // One attached from inside a handler sees the next message, above the others.
    g_log.clear();
    WindowSubclass d;
    // Attaching a again replaces its handler and puts it above c, as "a again" comes first in the
    // log.
    a.Attach(form_, [&](SubclassCall&) {
        g_log.push_back("a again");
        // The guard attaches d only once, although a's handler runs for every kOther.
        if (d.attached()) return;
        d.Attach(form_, Logger("d"));
        d.Watch(kOther, Phase::Before);
    });
    a.Watch(kOther, Phase::Before);
    Ping(2, kOther);
    // d was attached during message 2 but is not called for it.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a again", "c before 2", "b before 2", "form 2"}));
    g_log.clear();
    Ping(3, kOther);
    // From message 3 on, d is the newest and is called first.
    EXPECT_EQ(g_log, (std::vector<std::string>{"d before 3", "a again", "c before 3", "b before 3", "form 3"}));

    // All off, then on again.
    for (WindowSubclass* s : {&b, &d, &a, &c}) s->Detach();
    // Taking them off in an order unlike attaching still restores FormProc, and b can attach
    // afresh afterwards.
    EXPECT_EQ(GetWindowLongPtrW(form_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(FormProc));
    g_log.clear();
    ASSERT_TRUE(b.Attach(form_, Logger("b")));
    b.Watch(kPing, Phase::Before);
    EXPECT_EQ(Ping(5), 105);
    EXPECT_EQ(g_log, (std::vector<std::string>{"b before 5", "form 5"}));
}

TEST_F(SubclassTest, DestroyingTheWindowRemovesTheSubclass) {
    WindowSubclass a, b;
    a.Attach(form_, Logger("a"));
    b.Attach(form_, Logger("b"));
    a.Watch(WM_NCDESTROY, Phase::After);
    DestroyWindow(form_);
    // Only a watches WM_NCDESTROY; its wParam is 0, hence "a after 0".
    EXPECT_EQ(g_log, (std::vector<std::string>{"a after 0"}));
    EXPECT_FALSE(a.attached());
    // Both subclasses are off once the window is destroyed, whether or not they watched the
    // message.
    EXPECT_FALSE(b.attached());
    EXPECT_EQ(a.window(), nullptr);
    // Detach on a subclass that is no longer attached does nothing.
    a.Detach();  // nothing left to do; b goes with its destructor
}

TEST_F(SubclassTest, AHandlerMayRemoveOrDestroyItsOwnSubclass) {
    WindowSubclass keep;
    keep.Attach(form_, Logger("keep"));
    keep.Watch(kPing, Phase::Before);

    WindowSubclass self;
    self.Attach(form_, [&](SubclassCall& c) {
        g_log.push_back("self");
        // Detaching during its own before call still lets the message go on to keep and the form;
        // only one "self" entry appears, so no after call follows.
        self.Detach();
    });
    self.Watch(kPing, Phase::Both);

    auto* owned = new WindowSubclass;
    owned->Attach(form_, [&](SubclassCall&) {
        g_log.push_back("owned");
        // Deleting the subclass from inside its own handler is expected not to cut the chain: keep
        // and the form still get the message.
        delete owned;
    });
    owned->Watch(kPing, Phase::Before);

    EXPECT_EQ(Ping(1), 101);
    // The newest, owned, runs first, then self, then keep.
    EXPECT_EQ(g_log, (std::vector<std::string>{"owned", "self", "keep before 1", "form 1"}));
    g_log.clear();
    Ping(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"keep before 2", "form 2"}));
}

TEST_F(SubclassTest, AFailingHandlerSwallowsNoMessage) {
    WindowSubclass sub;
    sub.Attach(form_, [](SubclassCall& c) {
        c.handled = true;
        // The thrown exception goes no further than the subclass, and the handled flag set before
        // it counts for nothing: the form's 107 comes back.
        throw std::runtime_error("failed");
    });
    sub.Watch(kPing, Phase::Both);
    EXPECT_EQ(Ping(7), 107);
    EXPECT_EQ(g_log, (std::vector<std::string>{"form 7"}));
}

TEST_F(SubclassTest, WindowsThatCannotBeSubclassedAreRefused) {
    WindowSubclass sub;
    // A null window is refused.
    EXPECT_FALSE(sub.Attach(nullptr, Logger("x")));
    HWND gone = CreateWindowW(L"SubclassTestForm", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    DestroyWindow(gone);
    // A handle whose window is already destroyed is refused too.
    EXPECT_FALSE(sub.Attach(gone, Logger("x")));
    EXPECT_FALSE(sub.attached());
    // Watch on a subclass that is not attached is expected to change nothing; the form still
    // answers 101.
    sub.Watch(kPing, Phase::Both);  // no effect, no failure
    EXPECT_EQ(Ping(1), 101);
}

namespace {
// This is the procedure that was in place before ForeignProc, which ForeignProc forwards every
// message to.
WNDPROC g_belowForeign = nullptr;
LRESULT CALLBACK ForeignProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == kPing) g_log.push_back("foreign " + std::to_string(w));
    return CallWindowProcW(g_belowForeign, h, m, w, l);
}
}  // namespace

TEST_F(SubclassTest, ASubclassOfAnotherPartyAboveStaysWhole) {
    // Another party subclasses the window through its procedure above ours.
    WindowSubclass a;
    ASSERT_TRUE(a.Attach(form_, Logger("a")));
    a.Watch(kPing, Phase::Before);
    // SetWindowLongPtrW returns the previous procedure, which here is our subclass's.
    g_belowForeign = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(form_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ForeignProc)));
    ASSERT_NE(g_belowForeign, nullptr);

    // Ours coming off leaves the procedure above in place and the chain whole.
    a.Detach();
    // Our Detach leaves ForeignProc installed, and messages still pass from it down to the form.
    EXPECT_EQ(GetWindowLongPtrW(form_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&ForeignProc));
    EXPECT_EQ(Ping(1), 101);
    EXPECT_EQ(g_log, (std::vector<std::string>{"foreign 1", "form 1"}));

    // A new subclass is called again, below the other party's.
    g_log.clear();
    WindowSubclass b;
    ASSERT_TRUE(b.Attach(form_, Logger("b")));
    b.Watch(kPing, Phase::Before);
    EXPECT_EQ(Ping(2), 102);
    // b is called below the other party's procedure, after "foreign 2".
    EXPECT_EQ(g_log, (std::vector<std::string>{"foreign 2", "b before 2", "form 2"}));

    // The window going takes ours off with it.
    b.Watch(WM_NCDESTROY, Phase::After);
    g_log.clear();
    DestroyWindow(form_);
    // WM_NCDESTROY takes b off even with a foreign procedure above it.
    EXPECT_FALSE(b.attached());
    EXPECT_EQ(g_log, (std::vector<std::string>{"b after 0"}));
}
