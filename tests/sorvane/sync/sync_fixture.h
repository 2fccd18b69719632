// The synchronisation on a test main window with a fixture catalogue, fake
// services and an injected tick count, and test peers: plain UDP sockets on
// loopback with ports of their own that speak to the instance.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/data/data.h"
#include "runtime/forms/controls.h"
#include "runtime/forms/services.h"
#include "sorvane/app/servers.h"
#include "sorvane/catalogue/module_state.h"
#include "sorvane/catalogue/statements.h"
#include "sorvane/controls/classes.h"
#include "sorvane/sync/form4.h"
#include "sorvane/sync/synchronisation.h"
#include "sorvane/sync/wire_text.h"
#include "tests/runtime/data/temp_folder.h"
#include "tests/sorvane/sync/pump.h"
#include "tests/support/test_paths.h"
#include "tests/support/fake_services.h"

namespace synctest {

namespace forms = rt::forms;
namespace sync = sorvane::sync;

struct Datagram {
    std::wstring address;
    std::uint16_t port = 0;
    std::wstring text;
};

// A peer's socket on a loopback address and a port of its own.
class TestPeer {
public:
    explicit TestPeer(const char* address = "127.0.0.1", std::uint16_t port = 0) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        socket_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, address, &local.sin_addr);
        local.sin_port = htons(port);
        bound_ = bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
        u_long nonBlocking = 1;
        ioctlsocket(socket_, FIONBIO, &nonBlocking);
        int size = sizeof local;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &size);
        port_ = ntohs(local.sin_port);
    }
    ~TestPeer() {
        closesocket(socket_);
        WSACleanup();
    }
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    bool Bound() const { return bound_; }
    std::uint16_t Port() const { return port_; }

    void SendBytes(std::uint16_t toPort, const std::string& bytes) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        to.sin_port = htons(toPort);
        sendto(socket_, bytes.data(), static_cast<int>(bytes.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    void Send(std::uint16_t toPort, const std::wstring& text) { SendBytes(toPort, *sync::EncodeWire(text)); }

    // Every datagram waiting now.
    std::vector<Datagram> Drain() {
        std::vector<Datagram> got = std::move(pending_);
        pending_.clear();
        for (;;) {
            char buf[70000];
            sockaddr_in from{};
            int size = sizeof from;
            const int n = recvfrom(socket_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (n < 0) break;
            wchar_t address[INET_ADDRSTRLEN] = {};
            InetNtopW(AF_INET, &from.sin_addr, address, INET_ADDRSTRLEN);
            got.push_back({address, ntohs(from.sin_port), sync::DecodeWire(std::string_view(buf, n)).value_or(L"?")});
        }
        return got;
    }
    // Pumps the window thread until a datagram whose text satisfies `match`
    // arrives; the datagrams before it are kept in `before`.
    std::optional<Datagram> Await(const std::function<bool(const std::wstring&)>& match,
                                  std::vector<Datagram>* before = nullptr) {
        std::optional<Datagram> found;
        PumpUntil([&] {
            for (Datagram& d : Drain()) {
                if (!found && match(d.text)) found = d;
                else if (!found && before) before->push_back(d);
                else if (found) pending_.push_back(d);
            }
            return found.has_value();
        });
        return found;
    }

private:
    SOCKET socket_ = INVALID_SOCKET;
    bool bound_ = false;
    std::uint16_t port_ = 0;
    std::vector<Datagram> pending_;
};

// Messages kept as "title: text"; the shell refuses.
class FakeServices : public testsupport::FakeServices {
public:
    FakeServices() { accept = false; }
    forms::MsgResult ShowMessage(HWND, const std::wstring& text, const std::wstring& title, forms::MsgButtons,
                                 forms::MsgIcon) override {
        messages.push_back(title + L": " + text);
        return forms::MsgResult::Ok;
    }
    std::vector<std::wstring> messages;
};

class MainWindow : public forms::Form {
public:
    MainWindow() : Form(forms::DefinitionFromResource(L"SYNCMAIN")) {}
};

struct Row {
    std::wstring path;
    rt::data::Value keywords;
};

// A catalogue file with `rows` in mytable.
inline void FillCatalogue(rt::data::Data& data, const std::vector<Row>& rows) {
    static int id = 1;
    for (const Row& r : rows) {
        data.SetRecordSource(sorvane::catalogue::SelectAll(L"mytable"));
        ASSERT_TRUE(data.Refresh());
        auto rs = data.Recordset();
        ASSERT_TRUE(rs->AddNew());
        ASSERT_TRUE(rs->Fields(L"ID").SetValue(rt::data::Value(std::to_wstring(id++))));
        ASSERT_TRUE(rs->Fields(L"模型图片路径").SetValue(rt::data::Value(r.path)));
        ASSERT_TRUE(rs->Fields(L"关键词").SetValue(r.keywords));
        ASSERT_TRUE(rs->Update());
        rs->Close();
    }
}

inline std::wstring KeywordsOf(const std::wstring& file, const std::wstring& path) {
    rt::data::Data probe;
    probe.SetDatabaseName(file);
    probe.SetRecordSource(sorvane::catalogue::SelectPictureEntry(path));
    if (!probe.Refresh() || probe.Recordset()->Eof()) return L"<no entry>";
    std::wstring k;
    if (!probe.Recordset()->Fields(L"关键词").Text(k)) return L"<null>";
    return k;
}

// One copy of the program's synchronisation: its main window, catalogue,
// module state and clock.
struct Instance {
    // `tune` changes the options before the synchronisation is made.
    explicit Instance(std::uint16_t requestPort, std::uint16_t bindPort = 0,
                      const std::function<void(sync::SyncOptions&)>& tune = {}) {
        data1.SetDatabaseName(folder / L"mydata.mdb");
        sync::SyncOptions options;
        options.bindPort = bindPort;
        options.requestPort = requestPort;
        options.clock = [this] {
            ++clockReads;
            return now;
        };
        if (tune) tune(options);
        main.Load();
        sync = std::make_unique<sync::Synchronisation>(main, data1, state, options);
    }
    ~Instance() {
        sync.reset();
        main.Unload();
    }
    std::wstring File() const { return folder / L"mydata.mdb"; }

    svtest::TempFolder folder;
    rt::data::Data data1;
    sorvane::catalogue::ModuleState state;
    std::uint32_t now = 100000;
    int clockReads = 0;  // each request taken reads the clock once
    MainWindow main;
    std::unique_ptr<sync::Synchronisation> sync;
};

// An instance bound to a port of its own and a peer whose port it sends
// its requests to, with fake services.
class SyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer_.Bound());
        inst_.sync->BindSyncPort();
        ASSERT_TRUE(inst_.sync->Available());
        port_ = inst_.sync->BoundPort();
        ASSERT_NE(port_, 0);
    }

    FakeServices services_;
    forms::ScopedServices scoped_{services_};
    TestPeer peer_;
    Instance inst_{peer_.Port()};
    std::uint16_t port_ = 0;
};

// COM classes of the window definitions, for the whole test program.
class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        forms::SetQuitWhenNoFormLeft(false);
        own_ = std::make_unique<sorvane::ControlRegistration>();
        servers_ = std::make_unique<sorvane::app::ControlServers>(svtest::ExeDir());
    }
    void TearDown() override {
        servers_.reset();
        own_.reset();
    }

private:
    std::unique_ptr<sorvane::ControlRegistration> own_;
    std::unique_ptr<sorvane::app::ControlServers> servers_;
};

}  // namespace synctest
