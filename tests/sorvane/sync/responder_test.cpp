// The main window's answers to peers over real UDP on loopback: a test peer
// with its own port sends each request and reads the answers; the rate
// limit; malformed and unasked datagrams change nothing.
#include "tests/sorvane/sync/sync_fixture.h"

#include "sorvane/catalogue/dialogs.h"
#include "sorvane/sync/machine_subnets.h"

using namespace synctest;

namespace {

// Registers the environment for the whole test binary at static initialisation. gtest owns the
// pointer, and the variable only gives the call a place to run.
[[maybe_unused]] auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

// Every scan answer is expected to carry this name after its code.
const std::wstring kName = sorvane::catalogue::GetLocalComputerName();

class ResponderTest : public SyncTest {
protected:
    // Five entries for the lookups below: two directly in D:\图库 (one of them without keywords),
    // one in its sub folder, one elsewhere, and one whose path has no backslash.
    void SetUp() override {
        SyncTest::SetUp();
        FillCatalogue(inst_.data1, {
            {L"D:\\图库\\椅子.jpg", rt::data::Value(L"木 椅")},
            {L"D:\\图库\\sub\\桌.jpg", rt::data::Value(L"桌")},
            {L"D:\\图库\\空.jpg", rt::data::Value()},
            {L"E:\\other\\x.jpg", rt::data::Value(L"x")},
            {L"nobackslash.jpg", rt::data::Value(L"n")},
        });
    }

    // Sends `text` and waits for the answer that starts with `code`.
    std::optional<Datagram> Ask(const std::wstring& text, const std::wstring& code) {
        peer_.Send(port_, text);
        return peer_.Await([&](const std::wstring& t) { return t.rfind(code, 0) == 0; });
    }
};

// Anything not read as another code, including empty text, draws a scan answer. A keyword request
// matches the file name of field 1 in the asked folder, which is trimmed and compared
// case-insensitively, and the answer echoes field 1 as sent. An entry without keywords gets a
// three-field answer, while a missing entry gets one extra empty field.
TEST_F(ResponderTest, AnswersEachRequestToTheSendersAddressAndPort) {
    const struct {
        std::wstring request;
        std::wstring answer;
    } cases[] = {
        {L"101#@#$#PC9", L"102#@#$#" + kName},
        {L"101", L"102#@#$#" + kName},
        {L"", L"102#@#$#" + kName},
        {L"hello#@#$#x", L"102#@#$#" + kName},
        // Found in the asked folder (trimmed), by the file name of field 1.
        {L"103#@#$#X:\\any\\椅子.jpg#@#$# D:\\图库 ", L"104#@#$#X:\\any\\椅子.jpg#@#$#木 椅"},
        {L"103#@#$#椅子.jpg#@#$#D:\\图库", L"104#@#$#椅子.jpg#@#$#木 椅"},
        {L"103.0#@#$#X:\\椅子.jpg#@#$#d:\\图库", L"104#@#$#X:\\椅子.jpg#@#$#木 椅"},
        // A picture of a sub-folder is found only under its whole path.
        {L"103#@#$#X:\\桌.jpg#@#$#D:\\图库", L"104#@#$#X:\\桌.jpg#@#$##@#$#"},
        {L"103#@#$#X:\\桌.jpg#@#$#D:\\图库\\sub", L"104#@#$#X:\\桌.jpg#@#$#桌"},
        // An entry without keywords, and no entry.
        {L"103#@#$#X:\\空.jpg#@#$#D:\\图库", L"104#@#$#X:\\空.jpg#@#$#"},
        {L"103#@#$#X:\\无.jpg#@#$#D:\\图库", L"104#@#$#X:\\无.jpg#@#$##@#$#"},
        // Outside text is a value, never statement text.
        {L"103#@#$#X:\\it's.jpg#@#$#D:\\图库", L"104#@#$#X:\\it's.jpg#@#$##@#$#"},
        {L"103#@#$#X:\\*.jpg#@#$#D:\\图库", L"104#@#$#X:\\*.jpg#@#$##@#$#"},
        {L"103#@#$#X:\\椅子.jpg#@#$#D:\\图库' or '1'='1", L"104#@#$#X:\\椅子.jpg#@#$##@#$#"},
    };
    for (const auto& c : cases) {
        // The expected answer's first three characters are its code.
        const auto answer = Ask(c.request, c.answer.substr(0, 3));
        ASSERT_TRUE(answer) << c.request;
        EXPECT_EQ(answer->text, c.answer) << c.request;
        EXPECT_EQ(answer->port, port_) << "answers go out from the bound socket";
        EXPECT_EQ(answer->address, L"127.0.0.1");
    }
}

// Tries up to 200 ports from 50123, so that a port already in use does not fail the test.
TEST_F(ResponderTest, AnswersASourcePortAbove32767) {
    std::unique_ptr<TestPeer> high;
    for (std::uint16_t p = 50123; p < 50323 && !(high && high->Bound()); ++p)
        high = std::make_unique<TestPeer>("127.0.0.1", p);
    ASSERT_TRUE(high && high->Bound());
    ASSERT_GT(high->Port(), 32767);
    high->Send(port_, L"103#@#$#X:\\椅子.jpg#@#$#D:\\图库");
    const auto answer = high->Await([](const std::wstring& t) { return t.rfind(L"104", 0) == 0; });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text, L"104#@#$#X:\\椅子.jpg#@#$#木 椅");
}

// Timer5 sends one folder per tick, every 50 ms, in the order the folders first appear. The path
// with no backslash gives the empty folder.
TEST_F(ResponderTest, SendsTheKeptFolderListOncePerTickAndKeepsItCurrent) {
    auto* timer = &inst_.main.Ctl<forms::Timer>(L"Timer5");
    std::vector<std::wstring> folders = {L"106#@#$#D:\\图库", L"106#@#$#D:\\图库\\sub", L"106#@#$#E:\\other",
                                         L"106#@#$#"};
    // Pumps until n datagrams have arrived and the timer is off, so a datagram sent beyond the
    // list still shows up in the result.
    auto receiveFolders = [&](size_t n) {
        std::vector<std::wstring> got;
        PumpUntil([&] {
            for (const Datagram& d : peer_.Drain()) got.push_back(d.text);
            return got.size() >= n && !timer->Enabled();
        });
        return got;
    };
    auto ask = [&](size_t n) {
        inst_.now += 10000;  // a new folder-list budget
        peer_.Send(port_, L"105#@#$#");
        return receiveFolders(n);
    };
    peer_.Send(port_, L"105");
    EXPECT_EQ(receiveFolders(4), folders) << "\"105\" alone asks for the list";
    EXPECT_EQ(timer->Interval(), 50);
    EXPECT_FALSE(timer->Enabled()) << "stops on the tick after the last";
    EXPECT_EQ(ask(4), folders);
    EXPECT_EQ(inst_.sync->FolderReads(), 1) << "an unchanged catalogue is not read again";

    // An import and an unload on connections of their own, as the
    // maintenance runs them.
    rt::data::Data other;
    // A second connection on the same file changes the catalogue behind the instance, so the next
    // request has to read the folders again.
    other.SetDatabaseName(inst_.File());
    FillCatalogue(other, {{L"F:\\新\\y.jpg", rt::data::Value(L"y")}, {L"D:\\图库\\z.jpg", rt::data::Value()}});
    folders.push_back(L"106#@#$#F:\\新");
    // z.jpg lies in D:\图库, which is already listed, so only F:\新 is added.
    EXPECT_EQ(ask(5), folders) << "a new folder comes last, a known one once";
    for (const wchar_t* path : {L"E:\\other\\x.jpg", L"D:\\图库\\sub\\桌.jpg"}) {
        other.SetRecordSource(sorvane::catalogue::SelectPictureEntry(path));
        ASSERT_TRUE(other.Refresh());
        ASSERT_TRUE(other.Recordset()->Delete());
    }
    // Deleting the only entry of E:\other and the only entry of the sub folder leaves three
    // folders in their former order.
    EXPECT_EQ(ask(3), (std::vector<std::wstring>{L"106#@#$#D:\\图库", L"106#@#$#", L"106#@#$#F:\\新"}))
        << "folders left without entries are gone";
    // One read at the start, one after the import and one after the deletions.
    EXPECT_EQ(inst_.sync->FolderReads(), 3);
}

// Calls the handler and the tick directly, so each step can be checked between calls.
TEST_F(ResponderTest, IgnoresAFolderRequestWhileItsListGoesOutAndBudgetsThem) {
    auto& timer = inst_.main.Ctl<forms::Timer>(L"Timer5");
    auto& s = *inst_.sync;
    auto finish = [&] {
        // The list has four entries, so ten ticks are enough to reach the stopping tick.
        for (int i = 0; i < 10 && timer.Enabled(); ++i) s.Timer5_Timer();
        ASSERT_FALSE(timer.Enabled());
    };
    s.HandleSyncMessage(L"127.0.0.1", peer_.Port(), L"105");
    ASSERT_TRUE(timer.Enabled());
    s.Timer5_Timer();
    s.HandleSyncMessage(L"127.0.0.1", peer_.Port() + 1, L"105");
    // After one tick SendIndex is 2; a request from the same address on another port leaves it
    // there.
    EXPECT_EQ(s.SendIndex, 2) << "the list going out to that address is not restarted";
    s.HandleSyncMessage(L"127.0.0.2", peer_.Port(), L"105");
    EXPECT_EQ(s.SendIndex, 1) << "another address restarts it towards itself";
    EXPECT_EQ(s.SendHost, L"127.0.0.2");
    finish();

    // Two a period per address: the ignored one above spent none.
    s.HandleSyncMessage(L"127.0.0.1", peer_.Port(), L"105");
    EXPECT_TRUE(timer.Enabled());
    finish();
    s.HandleSyncMessage(L"127.0.0.1", peer_.Port(), L"105");
    EXPECT_FALSE(timer.Enabled()) << "over the folder-list budget";
    s.HandleSyncMessage(L"127.0.0.1", peer_.Port(), L"101");
    EXPECT_EQ(peer_.Await([](const std::wstring& t) { return t.rfind(L"102", 0) == 0; }).has_value(), true)
        << "other requests keep their own budget";
    // Half of the 10000 ms period refills one request.
    inst_.now += 5000;
    s.HandleSyncMessage(L"127.0.0.1", peer_.Port(), L"105");
    EXPECT_TRUE(timer.Enabled()) << "refilled";
    finish();
}

TEST_F(ResponderTest, AnswersRequestsOnlyFromTheMachinesOwnSubnets) {
    auto& timer = inst_.main.Ctl<forms::Timer>(L"Timer5");
    // A documentation address no interface holds.
    inst_.sync->HandleSyncMessage(L"203.0.113.9", 7520, L"105");
    EXPECT_FALSE(timer.Enabled()) << "off-link";
    inst_.sync->HandleSyncMessage(L"255.255.255.255", 7520, L"105");
    EXPECT_FALSE(timer.Enabled()) << "the broadcast address";
    // An address of one of the machine's interfaces is on its own subnet.
    for (const sorvane::sync::InterfaceSubnet& i : sorvane::sync::MachineSubnets()) {
        // Loopback and prefixes of 0, 31 and 32 are skipped. The first interface left is written
        // top byte first and is the only one tried. With none left, the loop checks nothing.
        if ((i.address >> 24) == 127 || i.prefixLength < 1 || i.prefixLength > 30) continue;
        const std::wstring own = std::to_wstring(i.address >> 24) + L"." + std::to_wstring((i.address >> 16) & 255) +
                                 L"." + std::to_wstring((i.address >> 8) & 255) + L"." +
                                 std::to_wstring(i.address & 255);
        inst_.sync->HandleSyncMessage(own, 7520, L"105");
        EXPECT_TRUE(timer.Enabled()) << "on-link " << testing::PrintToString(own);
        break;
    }
}

// With no entries the list is empty: the timer still starts, then stops on a tick without sending
// any datagram.
TEST_F(ResponderTest, AnEmptyCatalogueTurnsTheTimerOnAndItStopsWithoutSending) {
    Instance empty(peer_.Port());
    empty.sync->BindSyncPort();
    auto& timer = empty.main.Ctl<forms::Timer>(L"Timer5");
    empty.sync->HandleSyncMessage(L"127.0.0.1", peer_.Port(), L"105");
    EXPECT_TRUE(timer.Enabled());
    PumpUntil([&] { return !timer.Enabled(); });
    EXPECT_FALSE(timer.Enabled());
    EXPECT_TRUE(peer_.Drain().empty());
}

TEST_F(ResponderTest, LimitsAnswersPerSourceAddress) {
    // The instance's clock stands still: one second's budget and no more.
    // Each request read takes the clock once, which tells when the
    // instance has handled what was sent.
    std::vector<Datagram> answers;
    // Sends n scans and pumps until the instance has read them all, then collects whatever answers
    // have arrived.
    auto flood = [&](int n) {
        const int target = inst_.clockReads + n;
        for (int i = 0; i < n; ++i) peer_.Send(port_, L"101#@#$#flood");
        EXPECT_TRUE(PumpUntil([&] { return inst_.clockReads >= target; }));
        forms::DoEvents();
        for (Datagram& d : peer_.Drain()) answers.push_back(d);
    };
    // 150 scans against a clock that stands still: the first 100 are answered and the other 50
    // dropped.
    for (int burst = 0; burst < 15; ++burst) flood(10);
    EXPECT_EQ(answers.size(), 100u);
    for (const Datagram& d : answers) EXPECT_EQ(d.text.substr(0, 3), L"102");

    answers.clear();
    flood(1);
    EXPECT_TRUE(answers.empty()) << "still over budget";
    // A second on the instance's clock refills the budget; the keyword request draws on the same
    // budget as the scans.
    inst_.now += 1000;
    EXPECT_TRUE(Ask(L"103#@#$#X:\\椅子.jpg#@#$#D:\\图库", L"104")) << "a second later it is answered again";
}

TEST_F(ResponderTest, MalformedAndUnaskedDatagramsChangeNothing) {
    // The file and write-ahead-log bytes are compared at the end, to show that no datagram wrote
    // anything.
    const std::string before = svtest::ReadBytes(inst_.File());
    const std::string wal = svtest::ReadBytes(inst_.File() + L"-wal");
    const std::string gbk = *sorvane::sync::EncodeWire(L"104#@#$#D:\\图库\\椅子.jpg#@#$#毒");
    const std::string datagrams[] = {
        "102",
        "103#@#$#X:\\a.jpg",
        "104#@#$#D:\\\xCD\xBC\xBF\xE2\\\xD2\xCE\xD7\xD3.jpg",  // too few fields
        gbk,                                                   // no run waits for it
        "106",
        "106#@#$#D:\\evil",                                    // no folder list asked for
        "102#@#$#evil",                                        // no scan
        "107#@#$#x",
        "103#@#$#\xD2",                                        // not code page text
        "103#@#$#X:\\" + std::string(sorvane::sync::kMaxDatagramBytes, 'a') + "#@#$#D:\\",  // oversized
    };
    // Raw bytes, bypassing the encoding that would refuse some of them.
    for (const std::string& d : datagrams) peer_.SendBytes(port_, d);
    std::vector<Datagram> others;
    peer_.Send(port_, L"103#@#$#X:\\椅子.jpg#@#$#D:\\图库");
    // Datagrams arriving before the sentinel's answer are collected into others; with none, no
    // malformed datagram drew an answer.
    const auto sentinel = peer_.Await([](const std::wstring& t) { return t.rfind(L"104", 0) == 0; }, &others);
    ASSERT_TRUE(sentinel);
    // The streamed message runs only on failure, when others is not empty, so front() is reached
    // only then.
    EXPECT_TRUE(others.empty()) << others.front().text;
    EXPECT_EQ(sentinel->text, L"104#@#$#X:\\椅子.jpg#@#$#木 椅") << "the first answer is the sentinel's";
    EXPECT_EQ(KeywordsOf(inst_.File(), L"D:\\图库\\椅子.jpg"), L"木 椅");
    EXPECT_EQ(svtest::ReadBytes(inst_.File()), before);
    EXPECT_EQ(svtest::ReadBytes(inst_.File() + L"-wal"), wal);
}

// A second instance is bound to the port the first already holds: it is unavailable, and the
// services record exactly one message.
TEST_F(ResponderTest, FailedBindShowsThePortMessageOnceAndTheCopyGoesOn) {
    Instance second(peer_.Port(), port_);
    second.sync->BindSyncPort();
    EXPECT_FALSE(second.sync->Available());
    EXPECT_EQ(services_.messages, (std::vector<std::wstring>{L"Sorvane: 7520端口被占用！无法开启相关服务"}));
}

}  // namespace
