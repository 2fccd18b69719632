// The LAN synchronisation's figures on loopback, on a 100,000-entry catalogue
// with 10,000 folders:
// - the responder's keyword requests (103) against a bare SQLite look-up
//   loop in the same run, the look-ups alone (goal: within 1.5 times) and
//   with the answers' sends;
// - what a folder-list request (105) costs next to a scan (101), the first
//   read of the folder list, and the synchronisation window's 获取路径;
// - a stranger's stream (105s from one address at its budget for requests,
//   101/103/105 from 1,000 addresses at one a second each) while a peer
//   scans and the window takes posted clicks (goal: both within 100 ms);
// - a run over the 1,000 entries of one folder between two copies, against
//   the protocol's own floor: one answered request per 20 ms resend gate,
//   the first path asked twice (goal: within 1.2 times).
// Exits 2 when a goal is missed, 1 when a part measured nothing or fewer
// items than asked.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_common.h"
#include "bench/catalogue_gen.h"
#include "runtime/data/sqlite_text.h"
#include "runtime/forms/controls.h"
#include "sorvane/catalogue/statements.h"
#include "sorvane/sync/form4.h"
#include "sorvane/sync/synchronisation.h"
#include "sorvane/sync/wire_text.h"

namespace {

using bench::Median;
using bench::Now;

const char kMain[] =
    "Begin Form Main\n"
    "    Begin CommandButton Command11\n    End\n"
    "    Begin Timer Timer5\n        Enabled = False\n    End\n"
    "End\n";

// The synchronisation window's controls as intrinsic stand-ins.
const char kForm4[] =
    "Begin Form Form4\n"
    "    Begin Label Label5\n    End\n    Begin Label Label6\n    End\n"
    "    Begin ListBox List1\n    End\n    Begin ListBox List2\n    End\n"
    "    Begin ListBox List3\n    End\n    Begin ListBox List4\n    End\n"
    "    Begin TextBox Text1\n    End\n    Begin TextBox Text2\n    End\n"
    "    Begin TextBox Text3\n    End\n    Begin TextBox Text4\n    End\n"
    "    Begin CommandButton Command1\n    End\n    Begin CommandButton Command2\n    End\n"
    "    Begin CommandButton Command3\n    End\n    Begin CommandButton zelbutton1\n    End\n"
    "    Begin Label Label7\n        Width = 2955\n    End\n"
    "    Begin Label Label8\n    End\n    Begin Label Label10\n    End\n"
    "    Begin Timer Timer1\n        Enabled = False\n    End\n"
    "End\n";

// A bare main form built from kMain, so each Copy has a loaded form, with the Command11 button and
// the disabled Timer5, to hand to the synchronisation.
class BenchForm : public rt::forms::Form {
public:
    BenchForm() : Form(rt::forms::ParseDefinition(kMain, L"main.frm")) {}
};

// A copy of the program's synchronisation on a catalogue file; its answer
// budgets multiplied by `budgets` (0: no limit, the bench measures the work).
struct Copy {
    // The form is loaded before the synchronisation is made on it, and the port is bound last.
    // With budgets 0, both answer limits become INT_MAX / 2; with 1,001, as Stranger passes, each
    // default limit is multiplied by 1,001. bindPort 0 leaves the listening port to the system, to
    // be read back with BoundPort. In Run, a's requestPort is b's bound port.
    Copy(const std::wstring& file, std::uint16_t requestPort, int budgets = 0) {
        data1.SetDatabaseName(file);
        sorvane::sync::SyncOptions options;
        options.bindPort = 0;
        options.requestPort = requestPort;
        options.answersPerSecond = budgets ? options.answersPerSecond * budgets : INT_MAX / 2;
        options.folderRequests = budgets ? options.folderRequests * budgets : INT_MAX / 2;
        options.form4Definition = [] { return rt::forms::ParseDefinition(kForm4, L"form4.frm"); };
        main.Load();
        sync = std::make_unique<sorvane::sync::Synchronisation>(main, data1, state, options);
        sync->BindSyncPort();
    }
    // The synchronisation is released before the form it was handed is unloaded, the reverse of
    // construction. The fields are declared before sync, so they also outlive it.
    ~Copy() {
        sync.reset();
        main.Unload();
    }
    rt::data::Data data1;
    sorvane::catalogue::ModuleState state;
    BenchForm main;
    std::unique_ptr<sorvane::sync::Synchronisation> sync;
};

// A UDP socket on a loopback address.
class Sink {
public:
    // Binds to port 0 of the given address so the system picks a free port, which getsockname
    // reads back into port_. The socket starts non-blocking so Drain stops at the first empty
    // read. The 4 MB receive buffer holds bursts of answers between two drains.
    explicit Sink(const char* address = "127.0.0.1") {
        s_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, address, &a.sin_addr);
        ok_ = bind(s_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        u_long on = 1;
        ioctlsocket(s_, FIONBIO, &on);
        int size = sizeof a;
        getsockname(s_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
        int buffer = 4 << 20;
        setsockopt(s_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&buffer), sizeof buffer);
    }
    ~Sink() { closesocket(s_); }
    bool Ok() const { return ok_ && s_ != INVALID_SOCKET; }
    std::uint16_t Port() const { return port_; }
    // Counts datagrams until recv fails, which on the non-blocking socket happens as soon as
    // nothing is queued. The bytes are thrown away; only the number matters.
    int Drain() {
        char buf[20000];
        int n = 0;
        while (recv(s_, buf, sizeof buf, 0) >= 0) ++n;
        return n;
    }
    // true makes recv wait, which Receive needs for its timeout to apply.
    void Blocking(bool on) {
        u_long nonBlocking = on ? 0 : 1;
        ioctlsocket(s_, FIONBIO, &nonBlocking);
    }
    // Waits up to `ms` for one datagram.
    bool Receive(DWORD ms) {
        // SO_RCVTIMEO only limits a blocking recv; on a non-blocking socket this returns at once
        // when nothing is queued.
        setsockopt(s_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
        char buf[20000];
        return recv(s_, buf, sizeof buf, 0) >= 0;
    }
    void Send(std::uint16_t port, const std::string& bytes) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        sendto(s_, bytes.data(), static_cast<int>(bytes.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }

private:
    SOCKET s_;
    bool ok_ = false;
    std::uint16_t port_ = 0;
};

// Both split at the last backslash: L"C:\\p\\a.jpg" gives L"C:\\p" and L"a.jpg". With no backslash
// both return the whole string, since rfind gives npos and npos + 1 wraps to 0.
std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }
std::wstring NameOf(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

// Looks up each path's keywords with one prepared statement.
size_t BareLookups(sqlite3* db, const std::vector<std::wstring>& paths) {
    sqlite3_stmt* st = nullptr;
    // Prepared once and reused through bind, step and reset, so the loop times look-ups rather
    // than parsing; NOCASE makes the path comparison case-insensitive.
    sqlite3_prepare_v2(db, "SELECT rowid, * FROM mytable WHERE 模型图片路径 = ?1 COLLATE NOCASE", -1, &st, nullptr);
    // The position of the column 关键词 among the result columns, found once from the prepared
    // statement; -1 if no column has that name.
    const int keywords = [&] {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            if (std::string(sqlite3_column_name(st, c)) == "关键词") return c;
        return -1;
    }();
    size_t found = 0;
    std::wstring k;
    for (const std::wstring& p : paths) {
        // The byte length is the wchar_t count times two, since wchar_t holds UTF-16 on Windows.
        // SQLITE_STATIC suffices because p stays alive until the reset below.
        sqlite3_bind_text16(st, 1, p.data(), static_cast<int>(p.size() * 2), SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW) {
            const auto* t = static_cast<const wchar_t*>(sqlite3_column_text16(st, keywords));
            // The keyword text is copied into k, so each hit pays for reading the value as well as
            // finding the row; a NULL value yields an empty string.
            k.assign(t ? t : L"", t ? static_cast<size_t>(sqlite3_column_bytes16(st, keywords)) / 2 : 0);
            ++found;
        }
        // Reset lets the next path rebind the same statement; only the first matching row of each
        // path is read.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return found;
}

// A consistent copy of a catalogue, whatever its write-ahead log holds.
bool CopyCatalogue(const std::wstring& from, const std::wstring& to) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(rt::data::Utf8(from).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    // VACUUM INTO writes a new database file from what the read-only connection sees, changes
    // still in the write-ahead log included. Each step runs only if the previous one succeeded,
    // and finalize and close accept the null handles left by an early failure.
    ok = ok && sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &st, nullptr) == SQLITE_OK;
    const std::string target = rt::data::Utf8(to);
    ok = ok && sqlite3_bind_text(st, 1, target.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Interleaved rounds of several timed parts, the median of each: load that
// comes and goes falls on all of them alike.
std::vector<double> Interleaved(int rounds, const std::vector<std::function<void()>>& parts) {
    // Each part runs once untimed, so first-call costs fall outside the rounds.
    for (const auto& f : parts) f();  // warm-up
    std::vector<std::vector<double>> times(parts.size());
    // Within a round the parts run one after another, so each sees the same passing load. times[i]
    // gathers part i's rounds, and the result holds one median per part, in the order given.
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < parts.size(); ++i) {
            const double t0 = Now();
            parts[i]();
            times[i].push_back(Now() - t0);
        }
    std::vector<double> medians;
    for (auto& t : times) medians.push_back(Percentile(t, 0.5));
    return medians;
}

int worse = 0;   // goals missed
int empty = 0;   // parts that measured nothing or fewer items than asked

// Prints the reason and records a shortfall in `empty`, not `worse`, so main exits 1 for it.
void Expect(bool ok, const char* what) {
    if (ok) return;
    std::printf("  FAILED: %s\n", what);
    ++empty;
}

// ---------------------------------------------------------------- responder

void Responder(const std::wstring& file, int n) {
    // The sink plays the asker: both the copy's request port and the port given with each message
    // are the sink's, so the answers can be drained and counted there.
    Sink sink;
    Copy responder(file, sink.Port());
    const int requests = 2000;
    std::vector<std::wstring> texts, paths, names, folders;
    for (int k = 0; k < requests; ++k) {
        // Spreads the 2,000 requests over the catalogue: (k * 7919) % n gives 0, 7919, 15838, and
        // so on, wrapping; for example, k = 13 gives 2947 with n = 100,000. The largest product,
        // 1999 * 7919, fits in an int.
        const std::wstring path = bench::PicturePath((k * 7919) % n);
        paths.push_back(path);
        // Each asked name keeps the entry's file name but under another folder, X:\asked\, while
        // the entry's real folder travels as the message's last field.
        names.push_back(L"X:\\asked\\" + NameOf(path));
        folders.push_back(FolderOf(path));
        texts.push_back(L"103#@#$#" + names.back() + L"#@#$#" + folders.back());
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(rt::data::Utf8(file).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The data control's engine settings: the file mapped, 16 MB of cache.
    sqlite3_exec(db, "PRAGMA mmap_size=1073741824; PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
    size_t found = 0, answered = 0;
    int sent = 0;
    // Three parts interleaved over 9 rounds: the bare SQLite loop, KeywordAnswer called directly,
    // and whole 103 messages through HandleSyncMessage with their answers drained.
    const std::vector<double> t = Interleaved(
        9, {[&] { found = BareLookups(db, paths); },
            [&] {
                answered = 0;
                for (int k = 0; k < requests; ++k) {
                    auto a = responder.sync->KeywordAnswer(names[k], folders[k]);
                    // An answer counts only if it is present and holds no two separators back to
                    // back.
                    if (a && a->find(L"#@#$##@#$#") == std::wstring::npos) ++answered;
                }
            },
            [&] {
                sent = 0;
                for (int k = 0; k < requests; ++k) {
                    responder.sync->HandleSyncMessage(L"127.0.0.1", sink.Port(), texts[k]);
                    // Drains every 64 messages so answers do not pile up in the socket, and once
                    // more after the loop; sent counts datagrams received, not messages handled.
                    if (k % 64 == 63) sent += sink.Drain();
                }
                sent += sink.Drain();
            }});
    sqlite3_close(db);
    // t holds the medians in the order the parts were given.
    const double bare = t[0], lookups = t[1], handled = t[2];
    std::printf("responder, %d keyword requests on %d entries (median of 9 interleaved rounds):\n", requests, n);
    std::printf("  bare SQLite look-ups    %8.1f ms (%zu found)\n", bare * 1000, found);
    std::printf("  responder, look-ups     %8.1f ms (%zu found)   ratio %.2f (goal 1.5)%s\n", lookups * 1000,
                answered, lookups / bare, lookups / bare <= 1.5 ? "" : "  MISSED");
    std::printf("  responder, with sends   %8.1f ms (%d answers)   ratio %.2f\n", handled * 1000, sent,
                handled / bare);
    Expect(found == static_cast<size_t>(requests), "the bare loop found fewer entries than asked");
    Expect(answered == static_cast<size_t>(requests), "the responder found fewer entries than asked");
    Expect(sent >= requests, "fewer answers arrived than requests were sent");
    // Only the look-up ratio is a goal; the ratio with sends is printed but not judged.
    if (lookups / bare > 1.5) ++worse;
}

// ---------------------------------------------------------------- folder list

void FolderList(const std::wstring& file) {
    Sink sink;
    Copy copy(file, sink.Port());
    auto& s = *copy.sync;
    // PictureFolders is timed on a fresh copy, so this is its first read of the list; count is 0
    // if it yields nothing.
    const double t0 = Now();
    auto folders = s.PictureFolders();
    const double firstRead = Now() - t0;
    const size_t count = folders ? folders->size() : 0;
    std::printf("folder list: first read %.1f ms (%zu folders)\n", firstRead * 1000, count);
    Expect(count == 10000, "the folder list holds fewer folders than the catalogue");

    // A 105 from ever new addresses (each one restarts the list), against a
    // 101 with its answer.
    const int requests = 2000;
    std::vector<std::wstring> sources;
    for (int k = 0; k < requests; ++k)
        sources.push_back(L"127.2." + std::to_wstring(k / 250) + L"." + std::to_wstring(k % 250 + 1));
    const std::vector<double> t = Interleaved(
        5, {[&] {
                // The 101s come from the sink's address and port, and their answers are drained
                // once per round.
                for (int k = 0; k < requests; ++k) s.HandleSyncMessage(L"127.0.0.1", sink.Port(), L"101#@#$#x");
                sink.Drain();
            },
            [&] {
                // Port 9 is only the port named with the message; nothing in this bench listens
                // there.
                for (int k = 0; k < requests; ++k) s.HandleSyncMessage(sources[k], 9, L"105#@#$#");
            }});
    // Both times are per message: a round's median divided by 2,000. FolderReads counts the list's
    // reads across all rounds.
    std::printf("  a 101 with its answer %6.1f us, a 105 %6.1f us (folder list read %d times)\n",
                t[0] * 1e6 / requests, t[1] * 1e6 / requests, s.FolderReads());
    // After the rounds, SendCount must equal the number of folders.
    Expect(s.SendCount == static_cast<std::int32_t>(count), "the 105 did not queue the folder list");
    // This goal is relative: a 105 may cost at most 1.5 times a 101 with its answer.
    if (t[1] > t[0] * 1.5) {
        std::printf("  105 dearer than 101: MISSED\n");
        ++worse;
    }
    // Timer5 on this copy's form is switched off, so it no longer fires while the second copy
    // below is measured.
    copy.main.Ctl<rt::forms::Timer>(L"Timer5").SetEnabled(false);

    // 获取路径 on a window that has not read the list yet, then again.
    Copy fresh(file, sink.Port());
    // A second copy gives a window that has not read the folder list, so the first ListFolders
    // pays for that read.
    sorvane::sync::Form4& w = fresh.sync->Window();
    w.Show(false);
    double first = 0, again = 0;
    // The first pass stores its time in first, the second in again; DoEvents falls inside the
    // span, so drawing the list counts.
    for (double* took : {&first, &again}) {
        const double a = Now();
        w.ListFolders();
        rt::forms::DoEvents();  // and the list drawn
        *took = Now() - a;
    }
    // The lines are counted in List2, which must end with one line per folder.
    const int lines = w.Ctl<rt::forms::ListBox>(L"List2").ListCount();
    std::printf("  获取路径: %.1f ms the first time (folder list read), %.1f ms again; %d lines (goal 1000 ms)%s\n",
                first * 1000, again * 1000, lines, first <= 1.0 ? "" : "  MISSED");
    Expect(lines == static_cast<int>(count), "获取路径 listed fewer folders than the catalogue holds");
    // first is in seconds, so the 1000 ms goal is compared as 1.0.
    if (first > 1.0) ++worse;
}

// ---------------------------------------------------------------- stranger

// A window that notes how long its posted "clicks" waited.
class ClickProbe {
public:
    // A message-only window (HWND_MESSAGE) of its own class; `this` travels as the creation
    // parameter so Proc can find the object. Its messages are dispatched by the thread that
    // created it, which in Stranger is the main thread's pump.
    ClickProbe() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &ClickProbe::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"SyncBenchClick";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
    }
    ~ClickProbe() { DestroyWindow(hwnd); }
    void Post() {
        posted = Now();
        PostMessageW(hwnd, WM_APP, 0, 0);
    }
    HWND hwnd = nullptr;
    // posted is written by the posting thread and read in Proc on the window thread, hence atomic;
    // waits is guarded by lock. Each Post overwrites posted, so a wait runs from the latest post.
    std::atomic<double> posted{0};
    std::mutex lock;
    std::vector<double> waits;

private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        // WM_NCCREATE carries the CREATESTRUCTW during creation, so the pointer is stored before
        // any WM_APP can be posted.
        if (msg == WM_NCCREATE)
            SetWindowLongPtrW(h, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
        // The wait is the time from Post to the dispatch here.
        if (msg == WM_APP) {
            auto* self = reinterpret_cast<ClickProbe*>(GetWindowLongPtrW(h, GWLP_USERDATA));
            const double waited = Now() - self->posted.load();
            std::lock_guard<std::mutex> g(self->lock);
            self->waits.push_back(waited);
            return 0;
        }
        return DefWindowProcW(h, msg, wp, lp);
    }
};

// Under Wine every datagram on loopback arrives from 127.0.0.1, whatever
// address its sender bound: the 1,000 addresses are 1,000 sockets of their
// own, and the copy's budgets are those of 1,001 addresses, so that it
// answers what it would answer them.
void Stranger(const std::wstring& file) {
    const int addresses = 1000;
    // Budgets multiplied by 1,001, as the note above explains; the copy's own listening port is
    // read back into port.
    Copy copy(file, 0, addresses + 1);
    const std::uint16_t port = copy.sync->BoundPort();
    Sink stranger;
    std::vector<std::unique_ptr<Sink>> crowd;
    for (int i = 0; i < addresses; ++i) {
        crowd.push_back(std::make_unique<Sink>());
        // A socket that failed to bind is dropped, so crowd may hold fewer than 1,000;
        // crowd.size() is what the report gives.
        if (!crowd.back()->Ok()) crowd.pop_back();
    }
    Sink peer("127.0.0.1");
    ClickProbe probe;
    const std::string r105 = *sorvane::sync::EncodeWire(L"105#@#$#");
    const std::string r101 = *sorvane::sync::EncodeWire(L"101#@#$#crowd");
    const std::string r103 = *sorvane::sync::EncodeWire(L"103#@#$#X:\\" + NameOf(bench::PicturePath(5)) + L"#@#$#" +
                                                        FolderOf(bench::PicturePath(5)));
    // 50 samples 100 ms apart make the run about 5 s long.
    const int samples = 50;  // one every 100 ms
    std::atomic<bool> stop{false};
    std::atomic<long> streamSent{0};
    // The stream: the stranger's 105s at 100 a second (its budget for
    // requests), the crowd's 101/103/105 at one a second each.
    const double begun = Now();
    // Sends by elapsed milliseconds, catching up after each Sleep: due is the number of ms since
    // start, one crowd datagram per ms. That makes 1,000 a second over 1,000 sockets, one each per
    // second. Every tenth step also sends a stranger's 105, 100 a second, so streamSent grows by 2
    // on those steps and by 1 otherwise.
    std::thread stream([&] {
        const double start = Now();
        long sent = 0;
        while (!stop) {
            const long due = static_cast<long>((Now() - start) * 1000);
            for (; sent < due && !stop; ++sent) {
                if (sent % 10 == 0) stranger.Send(port, r105);
                const int kind = static_cast<int>(sent % 3);
                // kind cycles through 101, 103 and 105 as sent grows, and the sending socket is
                // sent modulo the crowd's size.
                crowd[static_cast<size_t>(sent) % crowd.size()]->Send(port, kind == 0 ? r101 : kind == 1 ? r103 : r105);
                streamSent += 1 + (sent % 10 == 0);
            }
            Sleep(1);
        }
    });
    // Every 100 ms a posted click and a peer's scan, the scan's answer timed
    // here.
    std::vector<double> scans;
    int unanswered = 0;
    // Sample k waits until k * 100 ms after start, posts a click, sends the peer's 101, then waits
    // up to 1 s for one answer on the blocking socket; a timeout counts as unanswered. After the
    // last sample it sets stop, which ends the stream and the pump below.
    std::thread measure([&] {
        const double start = Now();
        peer.Blocking(true);
        for (int k = 1; k <= samples; ++k) {
            while (Now() - start < k * 0.1) Sleep(1);
            probe.Post();
            peer.Send(port, r101);
            const double t0 = Now();
            if (peer.Receive(1000)) scans.push_back(Now() - t0);
            else ++unanswered;
        }
        stop = true;
    });
    // The window thread as the program runs it.
    MSG m;
    // The probe's window was made on this thread, so its WM_APP is dispatched only here.
    // MsgWaitForMultipleObjects sleeps at most 5 ms or until a message arrives, and all queued
    // messages are then dispatched.
    while (!stop) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    stream.join();
    measure.join();
    // Clicks still queued when the loop ended get their chance to be handled and recorded.
    rt::forms::DoEvents();
    std::vector<double> clicks;
    {
        std::lock_guard<std::mutex> g(probe.lock);
        clicks = probe.waits;
    }
    const double seconds = Now() - begun;
    std::printf("stranger's stream for %.1f s (%ld datagrams: 105s from one address at 100/s, 101/103/105 from %zu "
                "addresses), 100,000 entries, 10,000 folders:\n",
                seconds, streamSent.load(), crowd.size());
    std::printf("  peer's 101 answered: median %.1f ms, 90%% %.1f ms, max %.1f ms, the first %.1f ms (%zu answered, %d "
                "not within 1 s; goal 100 ms)\n",
                Percentile(scans, 0.5) * 1000, Percentile(scans, 0.9) * 1000, Percentile(scans, 1.0) * 1000,
                scans.empty() ? -1.0 : scans.front() * 1000, scans.size(), unanswered);
    std::printf("  posted click handled: median %.1f ms, 90%% %.1f ms, max %.1f ms, the first %.1f ms (%zu clicks; goal "
                "100 ms)\n",
                Percentile(clicks, 0.5) * 1000, Percentile(clicks, 0.9) * 1000, Percentile(clicks, 1.0) * 1000,
                clicks.empty() ? -1.0 : clicks.front() * 1000, clicks.size());
    std::printf("  folder list read %d times\n", copy.sync->FolderReads());
    // Every sample must be either answered or counted as unanswered, and every click recorded.
    Expect(scans.size() + static_cast<size_t>(unanswered) == samples && clicks.size() == samples,
           "fewer scans or clicks were measured than sent");
    // Missed when nothing was answered, any scan waited past 1 s, or the slowest scan or click
    // took over 100 ms; the maximum, Percentile at 1.0, is what is judged.
    if (scans.empty() || unanswered > 0 || Percentile(scans, 1.0) > 0.1 || Percentile(clicks, 1.0) > 0.1) {
        std::printf("  MISSED\n");
        ++worse;
    }
}

// ---------------------------------------------------------------- a run

void Run(const std::wstring& fileA, const std::wstring& fileB, int n) {
    // b is made first so a can be pointed at b's bound port; a's window drives the run against b.
    Copy b(fileB, 0);
    Copy a(fileA, b.sync->BoundPort());
    sorvane::sync::Form4& w = a.sync->Window();
    std::wstring top = bench::TopFolder(0);
    // pop_back drops TopFolder's trailing backslash before the folder goes into Text3 and Text4.
    top.pop_back();  // no closing "\"
    // asked is n / 100, 1,000 for 100,000 entries: the count the run must cover and answer.
    const int asked = n / 100;
    w.SyncPeer = L"127.0.0.1";
    w.SetControlText(L"Text3", top);
    w.SetControlText(L"Text4", top);
    const double t0 = Now();
    w.StartRun();
    // SyncTotal is read right after StartRun, before any message is pumped, as the number of paths
    // the run will ask.
    const int total = w.run.SyncTotal;
    MSG m;
    // The run advances on window messages, so they are pumped until Running reports its end.
    while (w.run.Running()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    const double took = Now() - t0;
    // One resend gate per request, plus one for the first path asked twice: with 1,000 entries and
    // the 20 ms gate, 1,001 * 20 ms = 20.02 s.
    const double floor = (total + 1) * sorvane::sync::kResendMs / 1000.0;
    std::printf("run over %d entries of one folder between two copies (%d asked):\n", total, asked);
    std::printf("  %8.1f ms (%.1f ms a path), %d answered, merged %d; floor %.1f ms (%u ms a request, %d requests)  "
                "ratio %.2f (goal 1.2)%s\n",
                took * 1000, took * 1000 / (total + 1), w.run.SyncIndex, w.run.merged, floor * 1000,
                sorvane::sync::kResendMs, total + 1, took / floor, took / floor <= 1.2 ? "" : "  MISSED");
    Expect(total == asked, "the run covered fewer entries than asked");
    Expect(w.run.SyncIndex == asked, "the run did not answer every entry");
    // A run that covered nothing is not judged on its ratio; the Expect above already counts it.
    if (total > 0 && took / floor > 1.2) ++worse;
}

}  // namespace

int main() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    // With this off, each Copy unloading its own form does not end the program between parts.
    rt::forms::SetQuitWhenNoFormLeft(false);
    const std::wstring folder = bench::WorkFolder(L"sync-bench");
    const std::wstring fileB = folder + L"\\peer.mdb", fileA = folder + L"\\mydata.mdb";
    const int n = 100000;
    // fileB is generated with n entries and fileA is copied from it, so both sides of the run
    // start from the same catalogue.
    if (!bench::GenerateCatalogue(fileB, n) || !CopyCatalogue(fileB, fileA)) {
        std::printf("FAILED: no catalogue\n");
        return 1;
    }
    // Responder, FolderList and Stranger use fileB; only Run uses both files.
    Responder(fileB, n);
    FolderList(fileB);
    Stranger(fileB);
    Run(fileA, fileB, n);
    std::error_code ec;
    // The error_code overload, so a failed removal neither throws nor changes the exit code.
    std::filesystem::remove_all(folder, ec);
    // A shortfall outranks a missed goal: 1 before 2, and 0 only when both counters are zero.
    if (empty) return 1;
    return worse ? 2 : 0;
}
