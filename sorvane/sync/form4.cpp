/*
 * Wires the synchronisation window's controls to the peer table, the scan broadcast, the
 * folder-list request and the timed run. The constructor binds each control event to a method.
 * StartRun collects the local picture paths under Text3, then starts run and Timer1. On each tick,
 * run.Tick decides whether SendRequest sends a keyword request for the current path, moves to the
 * next one or ends the run. Answers arrive through the main window's datagram handling, which
 * calls ListsFoldersOf, Scanning, TakeScanReply and RunWaitsFor to decide whether a reply belongs
 * here. ListFolders and StartRun both take SyncPeer from the selected List1 line through
 * ChoosePeer.
 */
#include "sorvane/sync/form4.h"

#include <utility>

#include "runtime/forms/controls.h"
#include "runtime/forms/services.h"
#include "runtime/forms/site_control.h"
#include "sorvane/catalogue/dialogs.h"
#include "sorvane/catalogue/paths.h"
#include "sorvane/catalogue/statements.h"
#include "sorvane/sync/protocol.h"
#include "sorvane/sync/synchronisation.h"
#include "sorvane/sync/wire_text.h"

namespace sorvane::sync {
namespace {

namespace cat = sorvane::catalogue;
using rt::data::Value;
using rt::forms::EventArgs;
using rt::forms::ListBox;
using rt::forms::Variant;

// A peer line's address: its text before the first blank.
std::wstring AddressOfLine(const std::wstring& line) { return line.substr(0, line.find(L' ')); }

// Many lines at once: the list box draws once at the end.
void FillList(ListBox& list, const std::vector<std::wstring>& lines) {
    // Without a window handle the items are still added, only without the redraw pause and the
    // storage hint.
    HWND h = list.hWnd();
    if (h) {
        SendMessageW(h, WM_SETREDRAW, FALSE, 0);
        size_t chars = 0;
        // The storage hint counts each line plus one terminating character: lines "ab" and "c"
        // give 5 characters, 10 bytes with two-byte wchar_t.
        for (const std::wstring& line : lines) chars += line.size() + 1;
        SendMessageW(h, LB_INITSTORAGE, lines.size(), chars * sizeof(wchar_t));
    }
    for (const std::wstring& line : lines) list.AddItem(line);
    if (h) {
        // Redraw comes back on and the whole client area is invalidated, since nothing was painted
        // while the items went in.
        SendMessageW(h, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(h, nullptr, TRUE);
    }
}

bool SameAddress(const std::wstring& a, const std::wstring& b) {
    const auto x = ParseIPv4(a);
    return x && x == ParseIPv4(b);
}

}  // namespace

Form4::Form4(Synchronisation& sync, rt::forms::Block definition) : Form(std::move(definition)), sync_(sync) {
    On(L"Form", L"Load", &Form4::Form_Load);
    On(L"Form", L"Unload", &Form4::Form_Unload);
    On(L"Command1", L"Click", [this](EventArgs&) { AddPeer(); });
    On(L"Command2", L"Click", [this](EventArgs&) { StartRun(); });
    On(L"Command3", L"Click", [this](EventArgs&) { Scan(); });
    On(L"zelbutton1", L"Click", [this](EventArgs&) { ListFolders(); });
    On(L"List1", L"DblClick", [this](EventArgs&) { DeleteSelectedPeer(); });
    // Puts the clicked line of a folder list into its text box: List2, filled with the local
    // folders by ListFolders, feeds Text3, and List3 feeds Text4, the two folders StartRun needs.
    // An unselected list or an empty line leaves the box as it was.
    auto copyLine = [this](const wchar_t* list, const wchar_t* box) {
        ListBox& l = Ctl<ListBox>(list);
        if (l.ListIndex() < 0) return;
        const std::wstring line = l.List(l.ListIndex());
        if (!line.empty()) (*this)(box).SetProperty(L"Text", Variant(line));
    };
    On(L"List2", L"Click", [copyLine](EventArgs&) { copyLine(L"List2", L"Text3"); });
    On(L"List3", L"Click", [copyLine](EventArgs&) { copyLine(L"List3", L"Text4"); });
    On(L"Timer1", L"Timer", [this](EventArgs&) { Timer1_Timer(); });
}

Form4::~Form4() = default;

void Form4::Form_Load(EventArgs&) {
    // Each step is guarded on its own, so a failing catalogue query or a missing label does not
    // keep the later labels from being set.
    try {
        upDATA();
    } catch (...) {
    }
    try {
        Ctl<rt::forms::Label>(L"Label5").SetCaption(L"本机:" + sync_.LocalIP());
    } catch (...) {
    }
    try {
        Ctl<rt::forms::Label>(L"Label6").SetCaption(cat::GetLocalComputerName());
    } catch (...) {
    }
}

void Form4::Form_Unload(EventArgs&) {
    // The timer goes with the window; the run's members keep their values.
    run.Stop();
    // With folderPeer_ and scanned_ cleared, ListsFoldersOf and Scanning turn down answers that
    // come in after the window closed.
    folderPeer_.clear();
    scanned_ = false;
    scanReplies_.clear();
}

bool Form4::ListsFoldersOf(const std::wstring& address) const {
    return IsLoaded() && !folderPeer_.empty() && SameAddress(folderPeer_, address);
}

// True only after a Scan in this loaded window, and only until kScanReplyMs have passed since its
// broadcast.
bool Form4::Scanning() const { return IsLoaded() && scanned_ && sync_.Now() - scanTick_ < kScanReplyMs; }

void Form4::TakeScanReply(const std::wstring& address, const std::wstring& name) {
    // The set's insert result drops a repeated address, so each peer appears once per scan.
    if (!Scanning() || scanReplies_.size() >= static_cast<size_t>(kMaxScanLines)) return;
    if (!scanReplies_.insert(address).second) return;
    Ctl<ListBox>(L"List1").AddItem(address + L" " + name);
}

bool Form4::RunWaitsFor(const std::wstring& address) const {
    // SyncPeer keeps its value after a run, so Running() is what limits this to a live run.
    return IsLoaded() && run.Running() && SameAddress(SyncPeer, address);
}

std::wstring Form4::TextOf(const wchar_t* box) { return ControlText(box); }

// ---------------------------------------------------------------- peers

void Form4::upDATA() {
    // Each line is the address, a blank, then the MANE field; AddressOfLine relies on the address
    // coming first.
    auto rs = sync_.Query(cat::SelectAll(L"IP"));
    ListBox& list = Ctl<ListBox>(L"List1");
    list.Clear();
    if (!rs) return;
    for (; !rs->Eof(); rs->MoveNext()) list.AddItem(FieldText(*rs, L"IP") + L" " + FieldText(*rs, L"MANE"));
}

void Form4::AddPeer() {
    const std::wstring address = TextOf(L"Text1");
    // An empty address adds nothing; an empty name is stored as it is.
    if (address.empty()) return;
    const std::wstring name = TextOf(L"Text2");
    if (auto rs = sync_.Query(cat::SelectAll(L"IP"))) {
        // The row is written only when AddNew and both field assignments succeed. The recordset is
        // closed either way, and upDATA then re-reads the table so the list shows what was stored.
        if (rs->AddNew() && rs->Fields(L"IP").SetValue(Value(address)) && rs->Fields(L"MANE").SetValue(Value(name)))
            rs->Update();
        rs->Close();
    }
    upDATA();
}

void Form4::DeleteSelectedPeer() {
    ListBox& list = Ctl<ListBox>(L"List1");
    if (list.ListIndex() < 0) return;
    const std::wstring line = list.List(list.ListIndex());
    if (line.empty()) return;
    // The row is looked up by the address part of the selected line only; the name after the blank
    // plays no part.
    auto rs = sync_.Query(cat::SelectPeer(AddressOfLine(line)));
    list.Clear();
    if (!rs || rs->Eof()) return;
    rs->MoveFirst();
    rs->Delete();
    rs->Close();
    upDATA();
}

// ---------------------------------------------------------------- network

// After a failed bind nothing can reach this copy: say so at once instead of
// waiting for answers that cannot come.
bool Form4::RefuseWhenUnavailable() {
    if (sync_.Available()) return false;
    rt::forms::services().ShowMessage(hWnd(), kPortInUse, kAppTitle, rt::forms::MsgButtons::Ok,
                                      rt::forms::MsgIcon::None);
    return true;
}

void Form4::ChoosePeer() {
    ListBox& list = Ctl<ListBox>(L"List1");
    // With no line selected SyncPeer keeps its previous value, so a later request goes to the last
    // chosen peer.
    if (list.ListIndex() >= 0) SyncPeer = AddressOfLine(list.List(list.ListIndex()));
}

void Form4::Scan() {
    Ctl<ListBox>(L"List1").Clear();
    if (RefuseWhenUnavailable()) return;
    // scanned_ and scanTick_ open the reply window before the broadcast goes out, so even an early
    // reply is taken.
    scanned_ = true;
    scanReplies_.clear();
    scanTick_ = sync_.Now();
    // When the computer name holds the separator, ComposeMessage gives nothing and no broadcast is
    // sent, though the window still counts as scanning.
    if (auto text = ComposeMessage(kScan, {cat::GetLocalComputerName()}))
        sync_.SendDatagram(kBroadcastAddress, sync_.RequestPort(), *text);
}

void Form4::ListFolders() {
    Ctl<ListBox>(L"List2").Clear();
    Ctl<ListBox>(L"List3").Clear();
    // The local folders are shown even when no peer is chosen or the socket is unavailable; only
    // the request needs both.
    if (auto folders = sync_.PictureFolders()) FillList(Ctl<ListBox>(L"List2"), *folders);
    ChoosePeer();
    if (SyncPeer.empty() || RefuseWhenUnavailable()) return;
    // Recorded before the send, so ListsFoldersOf already accepts the peer's 106 answers.
    folderPeer_ = SyncPeer;
    // ComposeMessage cannot fail here, because the single empty field holds no separator.
    sync_.SendDatagram(SyncPeer, sync_.RequestPort(), *ComposeMessage(kFolderRequest, {L""}));
}

// ---------------------------------------------------------------- the run

void Form4::SetButtonsEnabled(bool on) {
    // Only Command1 to Command3 change; zelbutton1 stays enabled during a run.
    for (const wchar_t* name : {L"Command1", L"Command2", L"Command3"}) {
        // A missing control is skipped, so the remaining buttons still change.
        try {
            rt::forms::Control& button = (*this)(name);
            button.SetEnabled(on);
            // The zelbutton draws its disabled look from its own member.
            if (auto* com = dynamic_cast<rt::forms::ComControl*>(&button)) com->Object().Put(L"Enabled", Variant(on));
        } catch (...) {
        }
    }
}

void Form4::StartRun() {
    ChoosePeer();
    const std::wstring local = TextOf(L"Text3");
    // A run needs a chosen peer and both folders; otherwise nothing changes.
    if (SyncPeer.empty() || local.empty() || TextOf(L"Text4").empty()) return;
    if (RefuseWhenUnavailable()) return;
    run.SyncIndex = 0;
    // A folder for which no statement is built gives no paths. The run then does not start, though
    // List1 and List4 are still cleared.
    std::vector<std::wstring> paths;
    if (auto statement = cat::SelectPicturesUnder(local))
        if (auto rs = sync_.Query(*statement))
            for (; !rs->Eof(); rs->MoveNext()) paths.push_back(FieldText(*rs, L"模型图片路径"));
    Ctl<ListBox>(L"List1").Clear();
    Ctl<ListBox>(L"List4").Clear();
    if (paths.empty()) return;
    // Keeps Text3 as it was at the start, so editing the box during the run does not change the
    // mapping; Text4 is read anew at each send.
    runLocalFolder_ = local;
    run.Start(std::move(paths), sync_.Now());
    auto& timer = Ctl<rt::forms::Timer>(L"Timer1");
    timer.SetInterval(kRunTimerMs);
    timer.SetEnabled(true);
    SetButtonsEnabled(false);
}

void Form4::SendRequest() {
    const std::wstring& path = run.dqlujing;
    // For local "D:\pics", peer "E:\pics" and path "D:\pics\a\b.jpg" the folder is "E:\pics\a"; a
    // path directly in "D:\pics" gets "E:\pics" as typed.
    const std::wstring folder = PeerFolderFor(path, runLocalFolder_, TextOf(L"Text4"));
    const std::optional<std::wstring> text = ComposeMessage(kKeywordRequest, {path, folder});
    // A path or folder the message cannot carry faithfully is skipped, not
    // sent corrupted: the run moves on at its next tick.
    if (!text || !EncodeWire(*text)) {
        run.shifouxiangying = true;
        Log(L"无法发送，已跳过：" + path);
        return;
    }
    sync_.SendDatagram(SyncPeer, sync_.RequestPort(), *text);
}

void Form4::ShowProgress() {
    // ProgressText shows total, then index: 40 paths with 3 answered gives "40/3".
    Ctl<rt::forms::Label>(L"Label8").SetCaption(ProgressText(run.SyncTotal, run.SyncIndex));
    rt::forms::Control& fill = (*this)(L"Label10");
    // The fill label's width comes from Label7's width through ProgressWidth.
    fill.SetWidth(ProgressWidth(run.SyncTotal, run.SyncIndex, (*this)(L"Label7").Width()));
}

void Form4::EndRun() {
    // With the timer off, no later tick reaches run after the run ended, and the buttons are back
    // for the next action.
    Ctl<rt::forms::Timer>(L"Timer1").SetEnabled(false);
    SetButtonsEnabled(true);
}

// The ticks counted from the send: an answered path moves on at the second
// tick after it, 20 ms later, not at a third one when a tick came late.
void Form4::RestartTicks() { Ctl<rt::forms::Timer>(L"Timer1").SetInterval(kRunTimerMs); }

void Form4::Timer1_Timer() {
    // The timer only carries out what run.Tick decides; time comes from sync_.Now, not from
    // counting ticks.
    switch (run.Tick(sync_.Now())) {
    case RunState::Step::Nothing:
        break;
    // Send repeats the current path's request, since no answer came after the last send. Next has
    // already moved to the following path, so it also updates the progress.
    case RunState::Step::Send:
        SendRequest();
        RestartTicks();
        break;
    case RunState::Step::Next:
        SendRequest();
        RestartTicks();
        ShowProgress();
        break;
    case RunState::Step::Finished: {
        EndRun();
        // Only a run that merged something says it completed.
        Ctl<rt::forms::Label>(L"Label8").SetCaption(run.merged > 0 ? kRunDone : kRunNothingMerged);
        break;
    }
    // Comes when no step happened within kRunTimeoutMs of the start or the last step; the run's
    // counters keep their values.
    case RunState::Step::TimedOut:
        EndRun();
        rt::forms::services().ShowMessage(hWnd(), kRunTimedOut, kAppTitle, rt::forms::MsgButtons::Ok,
                                          rt::forms::MsgIcon::None);
        break;
    }
}

void Form4::Log(const std::wstring& line) {
    ListBox& log = Ctl<ListBox>(L"List4");
    log.AddItem(line);
    // Selecting the last item scrolls the list so the newest line is visible.
    log.SetListIndex(log.ListCount() - 1);
}

}  // namespace sorvane::sync
