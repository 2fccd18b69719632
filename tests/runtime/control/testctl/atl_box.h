// The test control registered machine-wide and hosted by ATL's host window
// (created there by its ProgID from the registry) inside a top-level window;
// unregistered again at the end. Holds the registry lock meanwhile.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/runtime/control/testctl/testctl_client.h"
#include "tests/support/control_host.h"

namespace testctl {

class AtlBox {
public:
    AtlBox(const wchar_t* progId, int width, int height, int topWidth = 400, int topHeight = 300)
        : host_(topWidth, topHeight) {
        registered_ = server.Export<HRESULT(WINAPI*)()>("DllRegisterServer")() == S_OK;
        if (!registered_ || !host_.ok()) return;
        top = host_.top();
        ax = host_.Place(progId, width, height);
        if (ax) control = host_.Control(ax);
    }
    ~AtlBox() {
        control.Reset();
        if (ax) DestroyWindow(ax);
        svtest::Pump();
        server.Journal();   // read and cleared: nothing of this test is left for the next
        CoFreeUnusedLibraries();
        if (registered_) {
            EXPECT_EQ(server.Export<HRESULT(WINAPI*)()>("DllUnregisterServer")(), S_OK);
        }
    }
    AtlBox(const AtlBox&) = delete;
    AtlBox& operator=(const AtlBox&) = delete;

    RegistryLock lock;
    Server server;

private:
    svtest::AxHost host_;

public:
    HWND top = nullptr, ax = nullptr;
    rt::com::Ptr<IUnknown> control;

private:
    bool registered_ = false;
};

}  // namespace testctl
