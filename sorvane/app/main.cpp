#include <ole2.h>

#include "runtime/forms/form.h"
#include "runtime/forms/picture.h"
#include "sorvane/app/form1.h"
#include "sorvane/app/servers.h"
#include "sorvane/controls/classes.h"
#include "sorvane/grid/grid_device.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The Direct3D libraries take long to load: they load meanwhile.
    sorvane::grid::StartDirect3DEarly();
    if (FAILED(OleInitialize(nullptr))) return 1;
    int code = 1;
    try {
        const std::wstring folder = rt::forms::ProgramFolder();
        // The window definitions create the program's own controls and the
        // libraries' controls by class id.
        sorvane::ControlRegistration controls;
        sorvane::app::ControlServers servers(folder);
        sorvane::app::Form1 main({folder});
        main.Show();
        code = main.IsLoaded() ? rt::forms::RunMessageLoop() : 1;
    } catch (...) {
        code = 1;
    }
    OleUninitialize();
    return code;
}
