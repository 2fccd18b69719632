// One full copy of the program's main window for the two-copies test: it
// keeps a small catalogue beside it and either answers peers until told to
// stop, or asks a peer: scan, folder lists, a run, and checks the merge.
//   sync_copy.exe answer <folder>
//   sync_copy.exe ask <folder> <peer address>
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <functional>
#include <string>

#include "runtime/data/data.h"
#include "runtime/forms/controls.h"
#include "sorvane/app/form1.h"
#include "sorvane/app/servers.h"
#include "sorvane/catalogue/statements.h"
#include "sorvane/controls/classes.h"
#include "sorvane/sync/form4.h"
#include "tests/sorvane/sync/pump.h"
#include "tests/support/test_paths.h"

namespace {

namespace forms = rt::forms;
using synctest::PumpUntil;

// Appends one row to mytable in the catalogue file: it selects the whole table and adds a record
// through that recordset; if the refresh fails, nothing is added and no error is reported.
void AddEntry(const std::wstring& file, const std::wstring& path, const std::wstring& keywords) {
    rt::data::Data data;
    data.SetDatabaseName(file);
    data.SetRecordSource(sorvane::catalogue::SelectAll(L"mytable"));
    if (!data.Refresh()) return;
    auto rs = data.Recordset();
    // The counter is shared by every call in the process, so the first entry gets ID "1" and the
    // second gets "2".
    static int id = 1;
    rs->AddNew();
    rs->Fields(L"ID").SetValue(rt::data::Value(std::to_wstring(id++)));
    rs->Fields(L"模型图片路径").SetValue(rt::data::Value(path));
    rs->Fields(L"关键词").SetValue(rt::data::Value(keywords));
    rs->Update();
}

// Returns an empty string both when the path has no entry and when its keyword field is empty.
std::wstring Keywords(const std::wstring& file, const std::wstring& path) {
    rt::data::Data data;
    data.SetDatabaseName(file);
    data.SetRecordSource(sorvane::catalogue::SelectPictureEntry(path));
    std::wstring k;
    if (data.Refresh() && !data.Recordset()->Eof()) data.Recordset()->Fields(L"关键词").Text(k);
    return k;
}

// Both messages are sent, not posted, so the button's click handler has run before this returns.
void Click(forms::Control& button) {
    SendMessageW(button.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(button.hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

// The index of the first line that begins with `start` (rfind at position 0), or -1.
int LineStarting(forms::ListBox& list, const std::wstring& start) {
    for (int i = 0; i < list.ListCount(); ++i)
        if (list.List(i).rfind(start, 0) == 0) return i;
    return -1;
}

int Fail(const char* what) {
    std::printf("FAIL: %s\n", what);
    return 1;
}

// Drives the synchronisation window as a user would, then reads the catalogue back.
int Ask(sorvane::app::Form1& main, const std::wstring& file, const std::wstring& peer) {
    Click(main(L"Command11"));
    sorvane::sync::Form4* w = nullptr;
    for (forms::Form* f : forms::Form::Loaded())
        if (auto* s = dynamic_cast<sorvane::sync::Form4*>(f)) w = s;
    if (!w) return Fail("Command11 shows the synchronisation window");
    auto& peers = w->Ctl<forms::ListBox>(L"List1");
    // Scan until the peer answered (it may still be starting).
    bool found = PumpUntil([&] {
        if (LineStarting(peers, peer + L" ") >= 0) return true;
        // Each pass that has not yet found the peer starts a fresh scan.
        Click((*w)(L"Command3"));
        // The condition never holds, so this only pumps messages for one second to let answers
        // come in before the list is checked again.
        PumpUntil([] { return false; }, 1000);
        return LineStarting(peers, peer + L" ") >= 0;
    }, 60000);
    if (!found) return Fail("the scan finds the peer");
    std::printf("scan: %ls\n", peers.List(LineStarting(peers, peer + L" ")).c_str());
    peers.SetListIndex(LineStarting(peers, peer + L" "));
    Click((*w)(L"zelbutton1"));
    auto& local = w->Ctl<forms::ListBox>(L"List2");
    auto& remote = w->Ctl<forms::ListBox>(L"List3");
    if (!PumpUntil([&] { return remote.ListCount() >= 2; }, 30000)) return Fail("the peer's folders arrive");
    // These prefixes match the folders the two modes seed in wmain: D:\图 on the asking side, E:\库
    // on the answering side.
    const int l = LineStarting(local, L"D:\\图"), r = LineStarting(remote, L"E:\\库");
    if (l < 0 || r < 0) return Fail("both folder lists hold the folders");
    local.SetListIndex(l);
    remote.SetListIndex(r);
    Click((*w)(L"Command2"));
    // This is checked right after the click, before any pumping, so the run must start
    // synchronously.
    if (!w->run.Running()) return Fail("the run starts");
    if (!PumpUntil([&] { return !w->run.Running(); }, 60000)) return Fail("the run ends");
    const std::wstring merged = Keywords(file, L"D:\\图\\椅.jpg");
    const std::wstring label = w->Ctl<forms::Label>(L"Label8").Caption();
    std::printf("merged: %ls / %ls\n", merged.c_str(), Keywords(file, L"D:\\图\\sub\\桌.jpg").c_str());
    // The peer's "椅 木" merged into the local "木 旧" is expected to give "木 旧 椅": the local words
    // stay in their order and only the new word is appended. The local entry with empty keywords
    // is expected to take the peer's "桌".
    if (merged != L"木 旧 椅" || Keywords(file, L"D:\\图\\sub\\桌.jpg") != L"桌" || label != L"同步完成")
        return Fail("the peer's keywords are merged");
    std::printf("OK\n");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Exit codes: 2 for bad arguments or setup, 1 for a failed check, 0 for success.
    if (argc < 3) return 2;
    const std::wstring mode = argv[1], folder = argv[2];
    if (FAILED(OleInitialize(nullptr))) return 2;
    int code = 1;
    {
        forms::SetQuitWhenNoFormLeft(false);
        sorvane::ControlRegistration own;
        sorvane::app::ControlServers servers(svtest::ExeDir());
        const std::wstring file = folder + L"\\mydata.mdb";
        if (mode == L"answer") {
            AddEntry(file, L"E:\\库\\椅.jpg", L"椅 木");
            AddEntry(file, L"E:\\库\\sub\\桌.jpg", L"桌");
        } else {
            AddEntry(file, L"D:\\图\\椅.jpg", L"木 旧");
            AddEntry(file, L"D:\\图\\sub\\桌.jpg", L"");
        }
        sorvane::app::Form1 main({folder, L""});
        main.Show();
        if (!main.IsLoaded()) return 2;
        if (mode == L"answer") {
            const std::wstring stop = folder + L"\\stop";
            // An answering copy serves peers for up to 180 s, until a file named stop appears in
            // its folder, and then exits with 0.
            PumpUntil([&] { return GetFileAttributesW(stop.c_str()) != INVALID_FILE_ATTRIBUTES; }, 180000);
            code = 0;
        } else {
            code = argc > 3 ? Ask(main, file, argv[3]) : 2;
        }
        // Flushing before Unload gets the printed result out before the window is taken down.
        std::fflush(stdout);
        main.Unload();
    }
    OleUninitialize();
    return code;
}
