// A child process for the kill tests: runs an import or a migration into a
// catalogue and, at the given yield, signals the named event and waits to
// be killed, with a batch open.
//   maintenance_kill_child import  <catalogue> <picture folder> <event> <yield>
//   maintenance_kill_child migrate <catalogue> <source file>    <event> <yield>
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "sorvane/maintenance/import.h"
#include "sorvane/maintenance/migration.h"

namespace {

struct NoProgress : sorvane::maintenance::MigrationProgress {
    void SetPhase(const std::wstring&) override {}
    void shuaxinjindu(int, int) override {}
};

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 6) return 2;
    const std::wstring mode = argv[1], catalogue = argv[2], from = argv[3];
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[4]);
    const int at = _wtoi(argv[5]);
    if (!event || at <= 0) return 3;
    int yields = 0;
    auto yield = [&] {
        if (++yields == at) {
            SetEvent(event);
            Sleep(INFINITE);
        }
        return true;
    };
    auto today = [] { return std::wstring(L"2026/12/14"); };
    rt::data::Data data;
    data.SetDatabaseName(catalogue);
    if (mode == L"import") {
        sorvane::catalogue::ModuleState state;
        sorvane::maintenance::ImportFolder(data, state, sorvane::maintenance::ImportKind::Model, from, L"", today,
                                           yield);
    } else {
        std::int32_t nextId = 0;
        NoProgress progress;
        sorvane::maintenance::MigrateCatalogue(from, data, nextId, today(), progress, yield);
    }
    return 0;  // the yield was never reached
}
