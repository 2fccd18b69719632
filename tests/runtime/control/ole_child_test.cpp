// A control inside a control: the outer side's handler of an inner event
// may close the inner control.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include <memory>

#include "runtime/control/control.h"
#include "runtime/control/ole_child.h"
#include "tests/support/test_window.h"

namespace {

// Identifiers used only by this test's Probe, for its class and for its event interface.
constexpr CLSID kProbeClsid = {0x5b1e7a10, 0x2c4d, 0x4f6e, {0x9a, 0x01, 0x3e, 0x77, 0x10, 0x42, 0x6d, 0x01}};
constexpr IID kProbeEvents = {0x5b1e7a10, 0x2c4d, 0x4f6e, {0x9a, 0x01, 0x3e, 0x77, 0x10, 0x42, 0x6d, 0x02}};

// A bare control that raises event 1 on a left button press.
class Probe : public rt::control::Control {
public:
    static const rt::control::ControlClass kClass;
    Probe() : Control(kClass) {}

protected:
    void* QueryDispatch(REFIID) override { return nullptr; }
    // Raising event 1 here runs the outer handler, including its Destroy call, inside the handling
    // of WM_LBUTTONDOWN for the inner window.
    void OnMouseDown(const rt::control::MouseArgs&) override { Raise(1); }
};
const rt::control::ControlClass Probe::kClass{&kProbeClsid, nullptr, &kProbeEvents, 0, {600, 600}};

TEST(ChildControlTest, HandlerMayDestroyTheChildItIsCalledFor) {
    OleInitialize(nullptr);
    HWND parent = svtest::CreateTestWindow(L"ChildControlParent", DefWindowProcW, WS_POPUP | WS_VISIBLE,
                                           0, 0, 100, 100);
    ASSERT_NE(parent, nullptr);
    {
        // Marks `early` when the handler's captures go while it still runs.
        struct Capture {
            bool* running;
            bool* early;
            // Runs when the last copy of the handler lets its capture go. If running is still true
            // at that moment, the handler was freed during its own call.
            ~Capture() {
                if (*running) *early = true;
            }
        };
        bool running = false, early = false, called = false;
        rt::control::ChildControl child;
        // The handler lambda copies this shared_ptr. After the reset below, that copy is the only
        // owner, so Capture dies exactly when the handler does.
        auto capture = std::make_shared<Capture>(Capture{&running, &early});
        ASSERT_EQ(child.Create(&rt::control::Create<Probe>, parent, RECT{0, 0, 20, 20},
                               [&, capture](DISPID id, DISPPARAMS&) {
                                   running = true;
                                   called = id == 1;
                                   // Destroys the very child whose event is being handled. running
                                   // is set back only after this returns, so only a handler freed
                                   // inside Destroy marks early.
                                   child.Destroy();
                                   running = false;
                               }),
                  S_OK);
        // Drops the test's own owner, leaving the handler's capture as the last one.
        capture.reset();
        HWND inner = child.hwnd();
        ASSERT_TRUE(IsWindow(inner));
        SendMessageW(inner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        // The press's handler already destroyed the inner window, so SendMessageW to its stale
        // handle fails and nothing happens.
        SendMessageW(inner, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        EXPECT_TRUE(called);
        EXPECT_FALSE(early) << "the handler was destroyed while it ran";
        EXPECT_FALSE(IsWindow(inner));
    }
    DestroyWindow(parent);
    OleUninitialize();
}

}  // namespace
