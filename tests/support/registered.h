// A test fixture that keeps a control library registered machine-wide for
// one test: other registering test processes wait (a named lock), the
// library is registered in SetUp and unregistered in TearDown.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include "tests/runtime/control/testctl/testctl_client.h"
#include "tests/support/control_host.h"

namespace svtest {

// `Module` gives the library's module, loaded beside the test.
template <HMODULE (*Module)()>
class RegisteredLibrary : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Call("DllRegisterServer"), S_OK); }
    void TearDown() override {
        Pump();
        CoFreeUnusedLibraries();
        EXPECT_EQ(Call("DllUnregisterServer"), S_OK);
    }

private:
    static HRESULT Call(const char* entry) {
        const HMODULE m = Module();
        auto fn = reinterpret_cast<HRESULT(WINAPI*)()>(
            reinterpret_cast<void*>(m ? GetProcAddress(m, entry) : nullptr));
        return fn ? fn() : E_FAIL;
    }
    testctl::RegistryLock lock_;
};

}  // namespace svtest
