// The synchronisation window on its definition, driven by real window
// messages, with a scripted peer on loopback: peers, scan, folder lists, the
// run with its resends, time-out and answers, and two copies merging.
#include "tests/sorvane/sync/sync_fixture.h"

#include "sorvane/catalogue/dialogs.h"
#include "sorvane/sync/protocol.h"

using namespace synctest;
using rt::data::Value;
using sync::Form4;

namespace {

// Helpers reach the window of the fixture's instance `inst_` and find its controls by name;
// `peer_` is the scripted peer and `port_` is the port the instance listens on.
class Form4Test : public SyncTest {
protected:
    Form4& Window() { return inst_.sync->Window(); }
    void Type(const wchar_t* box, const std::wstring& text) {
        // An ASSERT inside a void helper returns only from the helper, so the test goes on after a
        // failed set; the streamed name tells which box it was.
        ASSERT_TRUE(Window()(box).SetProperty(L"Text", forms::Variant(text))) << box;
    }
    std::wstring TextOf(const wchar_t* box) { return Window()(box).GetProperty(L"Text")->ToString(); }
    // A press and release of the left button on the zelbutton's window.
    void Click(const wchar_t* button) {
        // SendMessageW is synchronous, so the button's handler has finished when Click returns;
        // the point (5,5) lies inside the button, and the release carries no key flags because no
        // button is held any more.
        HWND h = Window()(button).hWnd();
        ASSERT_NE(h, nullptr) << button;
        SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
    bool ButtonEnabled(const wchar_t* button) { return IsWindowEnabled(Window()(button).hWnd()) != FALSE; }
    forms::ListBox& List(const wchar_t* name) { return Window().Ctl<forms::ListBox>(name); }
    // Reads every line in index order so that whole lists can be compared at once.
    std::vector<std::wstring> Lines(const wchar_t* name) {
        std::vector<std::wstring> lines;
        for (int i = 0; i < List(name).ListCount(); ++i) lines.push_back(List(name).List(i));
        return lines;
    }
    // The list box's own notice of a double-click on its selected line.
    void DoubleClick(const wchar_t* name, int line) {
        // The selection is set first because the handler works on the selected line; the
        // WM_COMMAND goes to the parent with the control's ID and LBN_DBLCLK, as the list box
        // would send it itself.
        forms::ListBox& l = List(name);
        SendMessageW(l.hWnd(), LB_SETCURSEL, line, 0);
        SendMessageW(GetParent(l.hWnd()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(l.hWnd()), LBN_DBLCLK),
                     reinterpret_cast<LPARAM>(l.hWnd()));
    }
    std::wstring Caption(const wchar_t* label) { return Window().Ctl<forms::Label>(label).Caption(); }
    void AddPeer(const std::wstring& address, const std::wstring& name) {
        Type(L"Text1", address);
        Type(L"Text2", name);
        Click(L"Command1");
    }
    // Starts a run over `local` with the peer on line 0.
    void StartRun(const std::wstring& local, const std::wstring& remote) {
        AddPeer(L"127.0.0.1", L"peer");
        List(L"List1").SetListIndex(0);
        Type(L"Text3", local);
        Type(L"Text4", remote);
        Click(L"Command2");
    }
    void Tick(std::uint32_t ms) {
        // The instance takes its time from `inst_.now`, so advancing it and calling the timer
        // handler directly makes each step of a run happen at a known time, with no real timer.
        inst_.now += ms;
        Window().Timer1_Timer();
    }
    std::optional<Datagram> Request() {
        // rfind at position 0 only tests whether the text starts with the 103 prefix; an empty
        // optional means no such datagram arrived while waiting.
        return peer_.Await([](const std::wstring& t) { return t.rfind(L"103#@#$#", 0) == 0; });
    }
    // Sends `text` from `from` and lets the instance take it: a 101 sent
    // after it is answered only once it was handled.
    void Deliver(TestPeer& from, const std::wstring& text) {
        // Waiting for the 102 reply to the mark is what lets the next check see the effect of
        // `text`; the wait takes any datagram starting with 102, and a failed ASSERT here leaves
        // only this helper.
        from.Send(port_, text);
        from.Send(port_, L"101#@#$#mark");
        ASSERT_TRUE(from.Await([](const std::wstring& t) { return t.rfind(L"102", 0) == 0; }));
    }
};

TEST_F(Form4Test, LoadsHiddenWithThisComputerAndTheStoredPeers) {
    // The row is written before Window() is first called in this test, and only its IP field is
    // set, so the name stays Null.
    inst_.data1.SetRecordSource(sorvane::catalogue::SelectAll(L"IP"));
    ASSERT_TRUE(inst_.data1.Refresh());
    auto rs = inst_.data1.Recordset();
    ASSERT_TRUE(rs->AddNew() && rs->Fields(L"IP").SetValue(Value(L"10.0.0.7")) && rs->Update());
    rs->Close();
    Form4& w = Window();
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(Lines(L"List1"), (std::vector<std::wstring>{L"10.0.0.7 "})) << "a Null name adds nothing after the blank";
    EXPECT_EQ(Caption(L"Label6"), sorvane::catalogue::GetLocalComputerName());
    EXPECT_EQ(w.Caption(), L"数据同步设置   进行同步时请勿进行其他操作");
    // Pressing Command11 on the main window is what shows the window that the load left hidden.
    inst_.main.Ctl<forms::CommandButton>(L"Command11").Click();
    EXPECT_TRUE(w.Visible());
}

// "本机:" shows an up interface that is not loopback, loopback only when
// there is none (the system's list injected).
TEST_F(Form4Test, ShowsTheAddressOfAnUpInterfaceThatIsNotLoopback) {
    using sync::InterfaceSubnet;
    // The parsed optional is dereferenced unchecked; every literal here is a valid dotted quad.
    auto a = [](const wchar_t* text) { return *sync::ParseIPv4(text); };
    const InterfaceSubnet loopback{a(L"127.0.0.1"), 8, true, true};
    const InterfaceSubnet lan{a(L"10.45.0.1"), 16, true, false};
    const InterfaceSubnet down{a(L"192.168.9.9"), 24, false, false};
    const InterfaceSubnet unflagged{a(L"127.0.1.1"), 8, true, false};  // loopback by its address
    const struct {
        const char* what;
        std::vector<InterfaceSubnet> interfaces;
        const wchar_t* shown;
    } cases[] = {
        {"loopback only", {loopback}, L"本机:127.0.0.1"},
        {"loopback first, then the LAN", {loopback, lan}, L"本机:10.45.0.1"},
        {"a down interface is passed over", {loopback, down, lan}, L"本机:10.45.0.1"},
        {"only a down one besides loopback", {down, loopback}, L"本机:127.0.0.1"},
        {"a 127 address not flagged loopback", {unflagged, lan}, L"本机:10.45.0.1"},
        {"none at all", {}, L"本机:127.0.0.1"},
    };
    for (const auto& c : cases) {
        // A fresh instance per case whose options return that case's interface list; the reference
        // to `c` stays valid because the instance dies at the end of the same iteration.
        Instance inst(peer_.Port(), 0, [&](sync::SyncOptions& o) { o.interfaces = [&c] { return c.interfaces; }; });
        EXPECT_EQ(inst.sync->Window().Ctl<forms::Label>(L"Label5").Caption(), c.shown) << c.what;
    }
}

TEST_F(Form4Test, AddsAndDeletesPeers) {
    Click(L"Command1");
    EXPECT_TRUE(Lines(L"List1").empty()) << "no address, nothing added";
    AddPeer(L"10.0.0.1", L"甲");
    // A name with an apostrophe comes back as typed, and a second row for an address already
    // stored gets a line of its own.
    AddPeer(L"10.0.0.2", L"O'Neil");
    AddPeer(L"10.0.0.1", L"again");
    EXPECT_EQ(Lines(L"List1"), (std::vector<std::wstring>{L"10.0.0.1 甲", L"10.0.0.2 O'Neil", L"10.0.0.1 again"}));
    DoubleClick(L"List1", 2);
    EXPECT_EQ(Lines(L"List1"), (std::vector<std::wstring>{L"10.0.0.2 O'Neil", L"10.0.0.1 again"}))
        << "the first stored row of that address goes";
    DoubleClick(L"List1", 0);
    EXPECT_EQ(Lines(L"List1"), (std::vector<std::wstring>{L"10.0.0.1 again"}));

    // A scan reply's address that is not stored: the list empties, nothing
    // is deleted.
    List(L"List1").AddItem(L"10.9.9.9 scanned");
    DoubleClick(L"List1", 1);
    EXPECT_TRUE(Lines(L"List1").empty());
    // upDATA reloads List1 from the store, which shows the stored row survived.
    Window().upDATA();
    EXPECT_EQ(Lines(L"List1"), (std::vector<std::wstring>{L"10.0.0.1 again"}));
}

TEST_F(Form4Test, TakesScanRepliesOnlyDuringAScanOneLinePerAddress) {
    Window();
    // Before Command3 starts a scan, a 102 adds no line.
    Deliver(peer_, L"102#@#$#early");
    EXPECT_TRUE(Lines(L"List1").empty());
    Click(L"Command3");
    // Under Wine every loopback datagram comes from 127.0.0.1: a second
    // address is handed over directly.
    Deliver(peer_, L"102#@#$#PC2");
    inst_.sync->HandleSyncMessage(L"10.0.0.2", 7520, L"102#@#$#");
    Deliver(peer_, L"102#@#$#PC2 again");
    inst_.sync->HandleSyncMessage(L"10.0.0.2", 7521, L"102#@#$#forged");
    EXPECT_EQ(Lines(L"List1"), (std::vector<std::wstring>{L"127.0.0.1 PC2", L"10.0.0.2 "}));
    inst_.now += sync::kScanReplyMs;
    inst_.sync->HandleSyncMessage(L"10.0.0.3", 7520, L"102#@#$#late");
    EXPECT_EQ(Lines(L"List1").size(), 2u);

    // Forged replies from many addresses fill at most 256 lines; the next
    // scan starts anew.
    Click(L"Command3");
    for (int i = 0; i < 300; ++i)
        inst_.sync->HandleSyncMessage(L"10.1." + std::to_wstring(i / 256) + L"." + std::to_wstring(i % 256), 7520,
                                      L"102#@#$#forged");
    const std::vector<std::wstring> lines = Lines(L"List1");
    ASSERT_EQ(lines.size(), static_cast<size_t>(sync::kMaxScanLines));
    EXPECT_EQ(lines.front(), L"10.1.0.0 forged");
    EXPECT_EQ(lines.back(), L"10.1.0.255 forged");
    // A new scan empties the list before it takes replies again.
    Click(L"Command3");
    Deliver(peer_, L"102#@#$#PC2");
    EXPECT_EQ(Lines(L"List1"), (std::vector<std::wstring>{L"127.0.0.1 PC2"}));
}

TEST_F(Form4Test, ListsBothSidesFoldersAndTakesFoldersOnlyFromTheAskedPeer) {
    // Three entries in two folders give one local line per folder.
    FillCatalogue(inst_.data1, {{L"D:\\a\\1.jpg", Value()}, {L"D:\\b\\2.jpg", Value()}, {L"D:\\a\\3.jpg", Value()}});
    AddPeer(L"127.0.0.1", L"peer");
    // This 106 arrives before any folder request and never reaches List3.
    Deliver(peer_, L"106#@#$#E:\\unasked");
    List(L"List1").SetListIndex(0);
    // zelbutton1 fills List2 from the catalogue and asks the selected peer with a 105 whose body
    // is empty, sent from the instance's own port.
    Click(L"zelbutton1");
    EXPECT_EQ(Lines(L"List2"), (std::vector<std::wstring>{L"D:\\a", L"D:\\b"}));
    const auto ask = peer_.Await([](const std::wstring& t) { return t.rfind(L"105", 0) == 0; });
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->text, L"105#@#$#");
    EXPECT_EQ(ask->port, port_);

    TestPeer stranger;
    // The stranger sends from another socket and its folder is dropped; only the asked peer's two
    // folders are listed, in arrival order.
    Deliver(stranger, L"106#@#$#E:\\stranger");
    Deliver(peer_, L"106#@#$#E:\\远端");
    Deliver(peer_, L"106#@#$#E:\\远端2");
    EXPECT_EQ(Lines(L"List3"), (std::vector<std::wstring>{L"E:\\远端", L"E:\\远端2"}));

    // Choosing a line copies it into the folder box of its side: List2 into Text3, List3 into
    // Text4.
    List(L"List2").SetListIndex(1);
    EXPECT_EQ(TextOf(L"Text3"), L"D:\\b");
    List(L"List3").SetListIndex(0);
    EXPECT_EQ(TextOf(L"Text4"), L"E:\\远端");

    // Closing ends the listing; the next load starts the local folders anew.
    Window().Unload();
    Deliver(peer_, L"106#@#$#E:\\after");
    EXPECT_TRUE(Lines(L"List3").empty());
}

TEST_F(Form4Test, ARunAsksEachEntryOfTheFolderAndMergesTheAnswers) {
    FillCatalogue(inst_.data1, {
        {L"D:\\lib\\a.jpg", Value(L"a b")},
        {L"D:\\lib\\sub\\b.jpg", Value(L"")},
        {L"D:\\lib\\c.jpg", Value()},
        {L"D:\\lib\\e.jpg", Value(L"e  e")},  // no entry on the peer: still rewritten
        {L"D:\\lib2\\d.jpg", Value(L"d")},  // a sibling folder: not part of the run
    });
    // Keyed by the peer-side path, so the answer for D:\lib\sub\b.jpg is looked up as
    // E:\peer\sub\b.jpg.
    const std::map<std::wstring, std::wstring> peerKeywords = {
        {L"E:\\peer\\a.jpg", L"b c"}, {L"E:\\peer\\sub\\b.jpg", L"x"}};
    StartRun(L"D:\\lib", L"E:\\peer");
    EXPECT_TRUE(Lines(L"List1").empty()) << "a run clears the peer list";
    EXPECT_FALSE(ButtonEnabled(L"Command2"));
    EXPECT_FALSE(ButtonEnabled(L"Command1"));
    EXPECT_TRUE(ButtonEnabled(L"zelbutton1"));

    std::vector<std::wstring> asked, progress;
    // The first tick starts the asking; the guard caps the loop at 20 answers should the run never
    // end.
    Tick(20);
    for (int guard = 0; guard < 20 && Window().run.Running(); ++guard) {
        const auto request = Request();
        ASSERT_TRUE(request);
        // A request has three fields: the code, the local path, and the peer folder, which for an
        // entry in a subfolder carries that subfolder.
        const auto f = sync::SplitFields(request->text);
        ASSERT_EQ(f.size(), 3u);
        asked.push_back(f[1] + L" > " + f[2]);
        // The peer path is the requested folder plus the file name cut after the last backslash of
        // the local path, e.g. E:\peer\sub with b.jpg.
        const auto known = peerKeywords.find(f[2] + L"\\" + f[1].substr(f[1].rfind(L'\\') + 1));
        // An entry the peer lacks is answered with an empty keyword field, two separators in a
        // row.
        Deliver(peer_, known != peerKeywords.end() ? L"104#@#$#" + f[1] + L"#@#$#" + known->second
                                                   : L"104#@#$#" + f[1] + L"#@#$##@#$#");
        Tick(20);
        // Progress is read only while the run goes on, so the answer that ends it adds no caption.
        if (Window().run.Running()) progress.push_back(Caption(L"Label8"));
    }
    EXPECT_FALSE(Window().run.Running());
    // In the query's order: the picture path's index.
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"D:\\lib\\a.jpg > E:\\peer", L"D:\\lib\\a.jpg > E:\\peer",
                                                L"D:\\lib\\c.jpg > E:\\peer", L"D:\\lib\\e.jpg > E:\\peer",
                                                L"D:\\lib\\sub\\b.jpg > E:\\peer\\sub"}));
    // Five requests went out, a.jpg twice, yet four captions were taken: the total 4 counts the
    // entries of D:\lib and its subfolder, and the last answer ends the run.
    EXPECT_EQ(progress, (std::vector<std::wstring>{L"4/1", L"4/2", L"4/3", L"4/4"}));
    // Merging keeps the local words first and adds the peer's words not already there: "a b" with
    // "b c" gives "a b c".
    EXPECT_EQ(KeywordsOf(inst_.File(), L"D:\\lib\\a.jpg"), L"a b c");
    EXPECT_EQ(KeywordsOf(inst_.File(), L"D:\\lib\\sub\\b.jpg"), L"x");
    // c.jpg stays Null and writes no List4 line, as neither side had words for it.
    EXPECT_EQ(KeywordsOf(inst_.File(), L"D:\\lib\\c.jpg"), L"<null>");
    // "e  e" with no peer words is rewritten as "e", so a repeated word and the extra blank go.
    EXPECT_EQ(KeywordsOf(inst_.File(), L"D:\\lib\\e.jpg"), L"e");
    EXPECT_EQ(KeywordsOf(inst_.File(), L"D:\\lib2\\d.jpg"), L"d");
    // Each line holds the peer's words, "******", the local words before, "$$$$$$$" and the merged
    // words; a.jpg has two lines because it was asked twice, the second starting from "a b c".
    EXPECT_EQ(Lines(L"List4"), (std::vector<std::wstring>{L"b c ******a b$$$$$$$a b c", L"b c ******a b c$$$$$$$a b c",
                                                          L"******e  e$$$$$$$e", L"x ******$$$$$$$x"}));
    EXPECT_EQ(List(L"List4").ListIndex(), 3) << "the last line is in view";
    EXPECT_EQ(Caption(L"Label8"), L"同步完成");
    EXPECT_DOUBLE_EQ(Window()(L"Label10").Width(), 2925);
    EXPECT_TRUE(ButtonEnabled(L"Command2"));
    EXPECT_TRUE(services_.messages.empty());
}

TEST_F(Form4Test, ResendsUntilTheTimeOutAndALateAnswerChangesNothing) {
    FillCatalogue(inst_.data1, {{L"D:\\lib\\a.jpg", Value(L"a")}});
    StartRun(L"D:\\lib", L"E:\\peer");
    // The first tick sends the request; 10 ms later nothing has been resent, and at 20 ms the
    // request goes again.
    Tick(20);
    ASSERT_TRUE(Request());
    Tick(10);
    // DoEvents runs pending messages before the peer's queue is drained.
    forms::DoEvents();
    EXPECT_TRUE(peer_.Drain().empty()) << "no resend within 20 ms";
    Tick(10);
    EXPECT_TRUE(Request()) << "resent after 20 ms";

    // A stranger's answer for the awaited path is not taken.
    TestPeer stranger;
    // The file's bytes are kept to show that the stranger's answer wrote nothing at all, not
    // merely the same keywords.
    const std::string before = svtest::ReadBytes(inst_.File());
    Deliver(stranger, L"104#@#$#D:\\lib\\a.jpg#@#$#evil");
    // shifouxiangying stays false, so the run still counts the path as unanswered.
    EXPECT_FALSE(Window().run.shifouxiangying);
    EXPECT_EQ(KeywordsOf(inst_.File(), L"D:\\lib\\a.jpg"), L"a");
    EXPECT_EQ(svtest::ReadBytes(inst_.File()), before);

    // One tick of kRunTimeoutMs ends the run with the time-out message.
    Tick(sync::kRunTimeoutMs);
    EXPECT_FALSE(Window().run.Running());
    EXPECT_EQ(services_.messages, (std::vector<std::wstring>{L"Sorvane: 由于远端长时间未响应 同步结束"}));
    EXPECT_TRUE(ButtonEnabled(L"Command2"));
    EXPECT_NE(Caption(L"Label8"), L"同步完成");
    // The peer's own answer after the time-out neither changes the keywords nor logs a line.
    Deliver(peer_, L"104#@#$#D:\\lib\\a.jpg#@#$#late");
    EXPECT_EQ(KeywordsOf(inst_.File(), L"D:\\lib\\a.jpg"), L"a");
    EXPECT_TRUE(Lines(L"List4").empty());
}

TEST_F(Form4Test, ARunThatMergesNothingDoesNotSayComplete) {
    FillCatalogue(inst_.data1, {{L"D:\\lib\\a.jpg", Value()}});
    StartRun(L"D:\\lib", L"E:\\peer");
    // Two rounds, each a tick and then the request for the only entry, answered with empty
    // keywords; the third tick ends the run.
    for (int i = 0; i < 2; ++i) {
        Tick(20);
        const auto request = Request();
        ASSERT_TRUE(request);
        Deliver(peer_, L"104#@#$#D:\\lib\\a.jpg#@#$##@#$#");
    }
    Tick(20);
    EXPECT_FALSE(Window().run.Running());
    // A Null local value with nothing from the peer merges to nothing, so the caption is
    // kRunNothingMerged instead of the completion text.
    EXPECT_EQ(Caption(L"Label8"), sync::kRunNothingMerged);
    EXPECT_TRUE(Lines(L"List4").empty()) << "no line of its own at the end";
}

TEST_F(Form4Test, SkipsAPathThatHoldsTheSeparator) {
    // The first path holds the field separator itself, so it cannot go into a request.
    FillCatalogue(inst_.data1, {{L"D:\\lib\\x#@#$#y.jpg", Value(L"k")}, {L"D:\\lib\\z.jpg", Value(L"k")}});
    StartRun(L"D:\\lib", L"E:\\peer");
    // At most four ticks, stopping as soon as dqlujing reaches z.jpg.
    for (int i = 0; i < 4 && Window().run.dqlujing != L"D:\\lib\\z.jpg"; ++i) Tick(20);
    ASSERT_EQ(Window().run.dqlujing, L"D:\\lib\\z.jpg");
    const auto request = Request();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->text, L"103#@#$#D:\\lib\\z.jpg#@#$#E:\\peer") << "nothing corrupt went out before it";
    // The skipped path is logged on two lines.
    EXPECT_EQ(Lines(L"List4"), (std::vector<std::wstring>{L"无法发送，已跳过：D:\\lib\\x#@#$#y.jpg",
                                                          L"无法发送，已跳过：D:\\lib\\x#@#$#y.jpg"}));
}

TEST_F(Form4Test, NothingToRunDoesNothingAndAnEmptyFolderClearsTheLists) {
    FillCatalogue(inst_.data1, {{L"D:\\lib\\a.jpg", Value(L"a")}});
    AddPeer(L"127.0.0.1", L"peer");
    Type(L"Text3", L"D:\\lib");
    // Text4 is still empty and no peer line is selected.
    Click(L"Command2");
    EXPECT_FALSE(Window().run.Running()) << "no peer chosen yet, no folder of the peer";
    EXPECT_EQ(Lines(L"List1").size(), 1u);
    List(L"List1").SetListIndex(0);
    Type(L"Text4", L"E:\\peer");
    // D:\li is a text prefix of D:\lib, but entries are matched by folder, so none is found, and
    // the start still empties List1.
    Type(L"Text3", L"D:\\li");
    Click(L"Command2");
    EXPECT_FALSE(Window().run.Running()) << "D:\\li holds no entry (D:\\lib is another folder)";
    EXPECT_TRUE(Lines(L"List1").empty());
    // Neither refusal raises a message.
    EXPECT_TRUE(services_.messages.empty());
}

TEST_F(Form4Test, WithoutTheSocketTheWindowSaysAtOnceThatSyncIsUnavailable) {
    // The second argument is port_, which the fixture's instance already holds, so this copy's
    // bind fails.
    Instance unbound(peer_.Port(), port_);  // the port is taken
    unbound.sync->BindSyncPort();
    ASSERT_FALSE(unbound.sync->Available());
    // Cleared so that only what StartRun and Scan raise is counted.
    services_.messages.clear();
    FillCatalogue(unbound.data1, {{L"D:\\lib\\a.jpg", Value(L"a")}});
    Form4& w = unbound.sync->Window();
    w(L"Text1").SetProperty(L"Text", forms::Variant(L"127.0.0.1"));
    // Methods are called directly instead of through clicks; the peer line carries only an
    // address.
    w.AddPeer();
    w.Ctl<forms::ListBox>(L"List1").SetListIndex(0);
    w(L"Text3").SetProperty(L"Text", forms::Variant(L"D:\\lib"));
    w(L"Text4").SetProperty(L"Text", forms::Variant(L"E:\\peer"));
    w.StartRun();
    EXPECT_FALSE(w.run.Running());
    w.Scan();
    // StartRun refuses with the port-taken message, and Scan repeats it: two identical messages.
    EXPECT_EQ(services_.messages, (std::vector<std::wstring>(2, L"Sorvane: 7520端口被占用！无法开启相关服务")));
}

TEST(TwoCopies, ARunMergesThePeersKeywordsOverRealSockets) {
    FakeServices services;
    forms::ScopedServices scoped(services);
    Instance b(0);
    FillCatalogue(b.data1, {{L"E:\\库\\椅.jpg", Value(L"椅 木")}, {L"E:\\库\\sub\\桌.jpg", Value(L"桌")}});
    b.sync->BindSyncPort();
    ASSERT_TRUE(b.sync->Available());
    // a is made with b's bound port, as the fixture's instances are made with the scripted peer's
    // port.
    Instance a(b.sync->BoundPort());
    FillCatalogue(a.data1, {{L"D:\\图\\椅.jpg", Value(L"木 旧")}, {L"D:\\图\\sub\\桌.jpg", Value()}});
    a.sync->BindSyncPort();
    Form4& w = a.sync->Window();
    // B's folders reach A's list.
    w.SyncPeer = L"127.0.0.1";
    w.ListFolders();
    // List3 receives B's two folders, E:\库 and its subfolder, E:\库 first.
    ASSERT_TRUE(PumpUntil([&] { return w.Ctl<forms::ListBox>(L"List3").ListCount() == 2; }));
    EXPECT_EQ(w.Ctl<forms::ListBox>(L"List3").List(0), L"E:\\库");

    w(L"Text3").SetProperty(L"Text", forms::Variant(L"D:\\图"));
    w(L"Text4").SetProperty(L"Text", forms::Variant(L"E:\\库"));
    // A's clock runs with the real one, so resends and moves happen as in use.
    a.now = GetTickCount();
    w.StartRun();
    ASSERT_TRUE(w.run.Running());
    // The wait allows up to 60000 ms for the whole run.
    ASSERT_TRUE(PumpUntil([&] {
        a.now = GetTickCount();
        return !w.run.Running();
    }, 60000));
    // The streamed front() is evaluated only when the check fails, that is when messages is not
    // empty.
    EXPECT_TRUE(services.messages.empty()) << services.messages.front();
    // "木 旧" merged with B's "椅 木" adds only 椅, after the local words.
    EXPECT_EQ(KeywordsOf(a.File(), L"D:\\图\\椅.jpg"), L"木 旧 椅");
    // A Null local entry takes the peer's words as they are.
    EXPECT_EQ(KeywordsOf(a.File(), L"D:\\图\\sub\\桌.jpg"), L"桌");
    EXPECT_EQ(KeywordsOf(b.File(), L"E:\\库\\椅.jpg"), L"椅 木") << "only the asking copy changes";
    EXPECT_EQ(w.Ctl<forms::Label>(L"Label8").Caption(), L"同步完成");
}

}  // namespace
