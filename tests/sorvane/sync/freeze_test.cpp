// A stranger cannot freeze the window thread: a stream of folder-list
// requests and scans on loopback against a catalogue with many folders. The
// test measures how long a posted message and a peer's scan wait and prints
// the figures; it asserts what the times rest on: the folder list is read
// once, and the socket steps back to the window after each batch.
#include "tests/sorvane/sync/sync_fixture.h"

#include <algorithm>
#include <cstdio>

using namespace synctest;
using rt::data::Value;

namespace {

double Seconds() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// A window of the test's own that notes when its posted messages and its
// timer ticks are handled, and what the instance had handled by then.
class Probe {
public:
    explicit Probe(std::function<int()> handled) : handled_(std::move(handled)) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Probe::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"SyncFreezeProbe";
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
    }
    ~Probe() { DestroyWindow(hwnd_); }
    HWND hwnd() const { return hwnd_; }

    // Posts a message; true once handled, with the wait in `waitMs`.
    bool PostAndWait(double& waitMs) {
        posted_ = Seconds();
        handledAt_ = 0;
        PostMessageW(hwnd_, WM_APP, 0, 0);
        if (!PumpUntil([&] { return handledAt_ != 0; })) return false;
        waitMs = (handledAt_ - posted_) * 1000;
        return true;
    }
    void Post() {
        handledAt_ = 0;
        PostMessageW(hwnd_, WM_APP, 0, 0);
    }
    bool Handled() const { return handledAt_ != 0; }
    int HandledWhenPosted() const { return handledByMessage_; }
    int HandledAtFirstTick() const { return handledByTick_; }
    int ticks = 0;

private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_NCCREATE)
            SetWindowLongPtrW(h, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
        auto* self = reinterpret_cast<Probe*>(GetWindowLongPtrW(h, GWLP_USERDATA));
        if (self && msg == WM_APP) {
            self->handledAt_ = Seconds();
            self->handledByMessage_ = self->handled_();
            return 0;
        }
        if (self && msg == WM_TIMER) {
            if (self->ticks++ == 0) self->handledByTick_ = self->handled_();
            return 0;
        }
        return DefWindowProcW(h, msg, wp, lp);
    }
    HWND hwnd_ = nullptr;
    std::function<int()> handled_;
    double posted_ = 0;
    double handledAt_ = 0;
    int handledByMessage_ = -1;
    int handledByTick_ = -1;
};

// `n` entries, each in a folder of its own, written in one batch.
void FillManyFolders(rt::data::Data& data, int n) {
    rt::data::Transaction t(data);
    ASSERT_TRUE(t.IsOpen());
    data.SetRecordSource(sorvane::catalogue::SelectAll(L"mytable"));
    ASSERT_TRUE(data.Refresh());
    auto rs = data.Recordset();
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(rs->AddNew());
        ASSERT_TRUE(rs->Fields(L"ID").SetValue(Value(std::to_wstring(i + 1))));
        ASSERT_TRUE(rs->Fields(L"模型图片路径").SetValue(
            Value(L"D:\\库\\" + std::to_wstring(i / 100) + L"\\" + std::to_wstring(i) + L"\\p.jpg")));
        ASSERT_TRUE(rs->Update());
    }
    ASSERT_TRUE(t.Commit());
}

// The program's own message loop: every message in the system's order
// (posted ones before input, timer ticks last), until `done`.
bool PumpLikeTheProgram(const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    MSG m;
    while (!done()) {
        if (GetTickCount() - start > 20000) return false;
        if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
        }
    }
    return true;
}

bool IsCode(const std::wstring& text, const wchar_t* code) { return text.rfind(code, 0) == 0; }

TEST(SyncFreeze, AStreamOfFolderRequestsAndScansLeavesTheWindowAndAPeerAnswered) {
    FakeServices services;
    forms::ScopedServices scoped(services);
    TestPeer peer("127.0.0.1");
    // Requests from 10.9.0.x count as on-link.
    Instance inst(peer.Port(), 0, [](sync::SyncOptions& o) {
        o.interfaces = [] { return std::vector<sync::InterfaceSubnet>{{0x0A090001, 16}}; };
    });
    inst.sync->BindSyncPort();
    const std::uint16_t port = inst.sync->BoundPort();
    ASSERT_NE(port, 0);
    FillManyFolders(inst.data1, 5000);

    // A stranger asking for the folder list over and over, and scanners
    // asking everything. (Under Wine every loopback datagram comes from
    // 127.0.0.1, whatever address the sender bound: the sockets share one
    // budget, which the clock refills each round. Folder-list requests from
    // other addresses, which restart the list, are handed over directly.)
    TestPeer stranger;
    std::vector<std::unique_ptr<TestPeer>> scanners;
    for (int i = 0; i < 8; ++i) scanners.push_back(std::make_unique<TestPeer>());
    ASSERT_TRUE(stranger.Bound());
    for (auto& s : scanners) ASSERT_TRUE(s->Bound());

    Probe probe([&] { return inst.clockReads; });
    std::vector<double> waits;
    double peerMs = -1;
    const int rounds = 60;
    for (int round = 0; round < rounds; ++round) {
        inst.now += 1000;  // the stream's own pace on the instance's clock
        for (int k = 0; k < 4; ++k) stranger.Send(port, L"105#@#$#");
        for (auto& s : scanners) {
            s->Send(port, L"101#@#$#scan");
            s->Send(port, round % 2 ? L"105#@#$#" : L"103#@#$#X:\\p.jpg#@#$#D:\\库\\0\\0");
        }
        inst.sync->HandleSyncMessage(L"10.9.0." + std::to_wstring(round + 1), 7520, L"105#@#$#");
        if (round == rounds / 2) {
            // A peer's scan in the middle of the stream.
            const double t0 = Seconds();
            peer.Send(port, L"101#@#$#peer");
            ASSERT_TRUE(peer.Await([](const std::wstring& t) { return IsCode(t, L"102"); }));
            peerMs = (Seconds() - t0) * 1000;
        }
        double wait = 0;
        ASSERT_TRUE(probe.PostAndWait(wait));
        waits.push_back(wait);
        for (auto& s : scanners) s->Drain();
        stranger.Drain();
    }
    std::sort(waits.begin(), waits.end());
    std::printf("posted message waited: median %.2f ms, max %.2f ms over %d rounds; the peer's scan answered in "
                "%.2f ms\n",
                waits[waits.size() / 2], waits.back(), rounds, peerMs);
    ::testing::Test::RecordProperty("posted_wait_max_us", static_cast<int>(waits.back() * 1000));
    ::testing::Test::RecordProperty("peer_scan_us", static_cast<int>(peerMs * 1000));
    EXPECT_EQ(inst.sync->FolderReads(), 1) << "the folder list is kept, not read per request";
}

TEST(SyncFreeze, TheSocketStepsBackToPostedMessagesAndTimerTicksAfterEachBatch) {
    FakeServices services;
    forms::ScopedServices scoped(services);
    TestPeer peer("127.0.0.1");
    // Batches of one datagram: what comes after the first one of a stream
    // tells whether the window had its turn.
    Instance inst(peer.Port(), 0, [](sync::SyncOptions& o) { o.batchMs = 0; });
    inst.sync->BindSyncPort();
    const std::uint16_t port = inst.sync->BoundPort();
    Probe probe([&] { return inst.clockReads; });
    const int stream = 40;

    const int before = inst.clockReads;
    for (int i = 0; i < stream; ++i) peer.Send(port, L"101#@#$#scan");
    Sleep(50);  // the socket's notice is queued before the test's message
    probe.Post();
    ASSERT_TRUE(PumpLikeTheProgram([&] { return probe.Handled() && inst.clockReads - before >= stream; }));
    EXPECT_LE(probe.HandledWhenPosted() - before, 1) << "the posted message waited one batch at most";

    const int next = inst.clockReads;
    SetTimer(probe.hwnd(), 1, 10, nullptr);
    for (int i = 0; i < stream; ++i) peer.Send(port, L"101#@#$#scan");
    Sleep(50);  // the tick is due before the stream is taken
    ASSERT_TRUE(PumpLikeTheProgram([&] { return probe.ticks > 0 && inst.clockReads - next >= stream; }));
    KillTimer(probe.hwnd(), 1);
    EXPECT_LT(probe.HandledAtFirstTick() - next, stream) << "the timer ticked before the stream was through";
    EXPECT_EQ(peer.Drain().size(), static_cast<size_t>(2 * stream)) << "every scan answered";
}

}  // namespace
