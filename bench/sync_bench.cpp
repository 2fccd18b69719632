// The LAN synchronisation's figures on loopback:
// - the responder's rate for keyword requests (103) on a 100,000-entry
//   catalogue, against a bare SQLite lookup loop in the same run (goal:
//   within 1.5 times), and the same requests over the wire;
// - a run over the 1,000 entries of one folder between two copies, against
//   the protocol's own floor: one answered request per 20 ms resend gate,
//   the first path asked twice.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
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

class BenchForm : public rt::forms::Form {
public:
    BenchForm() : Form(rt::forms::ParseDefinition(kMain, L"main.frm")) {}
};

// A copy of the program's synchronisation on a catalogue file.
struct Copy {
    Copy(const std::wstring& file, std::uint16_t requestPort) {
        data1.SetDatabaseName(file);
        sorvane::sync::SyncOptions options;
        options.bindPort = 0;
        options.requestPort = requestPort;
        options.answersPerSecond = INT_MAX / 2;  // the bench measures the work, not the budget
        options.form4Definition = [] { return rt::forms::ParseDefinition(kForm4, L"form4.frm"); };
        main.Load();
        sync = std::make_unique<sorvane::sync::Synchronisation>(main, data1, state, options);
        sync->BindSyncPort();
    }
    ~Copy() {
        sync.reset();
        main.Unload();
    }
    rt::data::Data data1;
    sorvane::catalogue::ModuleState state;
    BenchForm main;
    std::unique_ptr<sorvane::sync::Synchronisation> sync;
};

// A peer's socket that takes the answers.
class Sink {
public:
    Sink() {
        s_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        u_long on = 1;
        ioctlsocket(s_, FIONBIO, &on);
        int size = sizeof a;
        getsockname(s_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
        int buffer = 4 << 20;
        setsockopt(s_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&buffer), sizeof buffer);
    }
    ~Sink() { closesocket(s_); }
    std::uint16_t Port() const { return port_; }
    int Drain() {
        char buf[20000];
        int n = 0;
        while (recv(s_, buf, sizeof buf, 0) >= 0) ++n;
        return n;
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
    std::uint16_t port_ = 0;
};

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }
std::wstring NameOf(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

// Looks up each path's keywords with one prepared statement.
size_t BareLookups(sqlite3* db, const std::vector<std::wstring>& paths) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid, * FROM mytable WHERE 模型图片路径 = ?1", -1, &st, nullptr);
    const int keywords = [&] {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            if (std::string(sqlite3_column_name(st, c)) == "关键词") return c;
        return -1;
    }();
    size_t found = 0;
    std::wstring k;
    for (const std::wstring& p : paths) {
        sqlite3_bind_text16(st, 1, p.data(), static_cast<int>(p.size() * 2), SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW) {
            const auto* t = static_cast<const wchar_t*>(sqlite3_column_text16(st, keywords));
            k.assign(t ? t : L"", t ? static_cast<size_t>(sqlite3_column_bytes16(st, keywords)) / 2 : 0);
            ++found;
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return found;
}

}  // namespace

int main() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    rt::forms::SetQuitWhenNoFormLeft(false);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"sorvane-sync-bench-" + std::to_wstring(GetCurrentProcessId());
    std::filesystem::create_directories(folder);
    const std::wstring fileB = folder + L"\\peer.mdb", fileA = folder + L"\\mydata.mdb";
    const int n = 100000;
    if (!bench::GenerateCatalogue(fileB, n)) return 1;
    std::filesystem::copy_file(fileB, fileA);
    int worse = 0;

    // ---- the responder
    {
        Sink sink;
        Copy responder(fileB, sink.Port());
        const int requests = 2000;
        std::vector<std::wstring> texts, paths;
        for (int k = 0; k < requests; ++k) {
            const std::wstring path = bench::PicturePath((k * 7919) % n);
            paths.push_back(path);
            texts.push_back(L"103#@#$#X:\\asked\\" + NameOf(path) + L"#@#$#" + FolderOf(path));
        }
        int answers = 0;
        const double handled = Median(5, [&] {
            for (int k = 0; k < requests; ++k) {
                responder.sync->HandleSyncMessage(L"127.0.0.1", sink.Port(), texts[k]);
                if (k % 64 == 63) answers += sink.Drain();
            }
            answers += sink.Drain();
        });
        // The catalogue's share: the same look-ups through Data1 alone.
        const double queried = Median(5, [&] {
            for (int k = 0; k < requests; ++k)
                if (auto rs = responder.sync->Query(sorvane::catalogue::SelectPictureEntry(paths[k])))
                    sorvane::sync::FieldText(*rs, L"关键词");
        });
        sqlite3* db = nullptr;
        sqlite3_open_v2(rt::data::Utf8(fileB).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        size_t found = 0;
        const double bare = Median(5, [&] { found = BareLookups(db, paths); });
        sqlite3_close(db);
        const double ratio = handled / bare;
        std::printf("responder, %d keyword requests on %d entries (median of 5):\n", requests, n);
        std::printf("  handled %8.1f ms (%6.0f requests/s)  bare lookups %7.1f ms (%zu found)  ratio %.2f%s\n",
                    handled * 1000, requests / handled, bare * 1000, found, ratio, ratio <= 1.5 ? "" : "  (above 1.5)");
        // The socket's share: the answers' sends alone.
        const std::wstring answer = L"104#@#$#X:\\asked\\a.jpg#@#$#沙发 布艺 现代";
        const double sent = Median(5, [&] {
            for (int k = 0; k < requests; ++k) {
                responder.sync->SendDatagram(L"127.0.0.1", sink.Port(), answer);
                if (k % 64 == 63) sink.Drain();
            }
            sink.Drain();
        });
        std::printf("  of which the look-ups through the data control %7.1f ms, the sends alone %7.1f ms\n",
                    queried * 1000, sent * 1000);
        if (ratio > 1.5) ++worse;
        if (found != static_cast<size_t>(requests)) ++worse;

        // The same requests over the wire, one at a time.
        const std::uint16_t port = responder.sync->BoundPort();
        const double t0 = Now();
        int got = 0;
        for (int k = 0; k < requests; ++k) {
            sink.Send(port, *sorvane::sync::EncodeWire(texts[k]));
            while (got <= k) {
                rt::forms::DoEvents();
                got += sink.Drain();
            }
        }
        const double wire = Now() - t0;
        std::printf("  over loopback, one request at a time: %8.1f ms (%6.0f round trips/s)\n", wire * 1000,
                    requests / wire);
    }

    // ---- a run over one folder's 1,000 entries
    {
        Copy b(fileB, 0);
        Copy a(fileA, b.sync->BoundPort());
        sorvane::sync::Form4& w = a.sync->Window();
        std::wstring top = bench::TopFolder(0);
        top.pop_back();  // no closing "\"
        w.SyncPeer = L"127.0.0.1";
        w(L"Text3").SetProperty(L"Text", rt::forms::Variant(top));
        w(L"Text4").SetProperty(L"Text", rt::forms::Variant(top));
        const double t0 = Now();
        w.StartRun();
        const int total = w.run.SyncTotal;
        while (w.run.Running()) {
            rt::forms::DoEvents();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        }
        const double took = Now() - t0;
        const double floor = (total + 1) * sorvane::sync::kResendMs / 1000.0;
        std::printf("run over %d entries of one folder between two copies:\n", total);
        std::printf("  %8.1f ms (%.1f ms a path), merged %d; floor %.1f ms (%u ms a request, %d requests)  ratio %.2f\n",
                    took * 1000, took * 1000 / (total + 1), w.run.merged, floor * 1000, sorvane::sync::kResendMs,
                    total + 1, took / floor);
        if (w.run.SyncIndex != total) ++worse;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return worse ? 2 : 0;
}
