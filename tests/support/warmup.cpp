// Started once before the tests of a Wine session: brings up Wine's helper
// processes (desktop, services, RPC) with their output away from the test
// runner's pipes, so no test waits on a helper that inherited its output.
#include <windows.h>
#include <ole2.h>

int main() {
    OleInitialize(nullptr);
    HWND hwnd = CreateWindowExW(0, L"STATIC", L"warm-up", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10,
                                nullptr, nullptr, nullptr, nullptr);
    IUnknown* unknown = nullptr;
    CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                     IID_IUnknown, reinterpret_cast<void**>(&unknown));
    if (unknown) unknown->Release();
    if (hwnd) DestroyWindow(hwnd);
    OleUninitialize();
    return 0;
}
