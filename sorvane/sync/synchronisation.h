// The LAN keyword synchronisation of the main window: the socket bound at
// start-up, the handling of every datagram that arrives, the folder-list
// answer paced by Timer5, and the synchronisation window Form4 opened by
// Command11. Binds its handlers on the main window it is given.
//
// Requests (101, 103, 105) are answered only to this machine and to the
// subnets of its own interfaces, within a budget per source address; 105s
// have a budget of their own, and one from the address whose folder list is
// being sent is ignored. The folder list is kept and read anew only when the
// catalogue changed. Answers are taken only when asked for: a 102 during a
// scan (one line per address), a 106 from the peer whose folders the window
// lists, a 104 from the peer of the run that waits for it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/data/data.h"
#include "runtime/forms/form.h"
#include "sorvane/catalogue/module_state.h"
#include "sorvane/sync/folder_list.h"
#include "sorvane/sync/local_network.h"
#include "sorvane/sync/protocol.h"
#include "sorvane/sync/sync_socket.h"

namespace sorvane::sync {

class Form4;

inline constexpr const wchar_t* kAppTitle = L"Sorvane";
inline constexpr const wchar_t* kPortInUse = L"7520端口被占用！无法开启相关服务";
// A scan takes the replies that arrive this long after its broadcast.
inline constexpr std::uint32_t kScanReplyMs = 5000;
// The most lines a scan adds to the peer list.
inline constexpr int kMaxScanLines = 256;
// How long the list of the machine's interfaces is kept before it is asked
// for again.
inline constexpr std::uint32_t kSubnetsKeptMs = 5000;

struct SyncOptions {
    // The port the socket binds and the port requests go to: both the
    // protocol's port, other values only for tests on one machine.
    std::uint16_t bindPort = kSyncPort;
    std::uint16_t requestPort = kSyncPort;
    // Millisecond tick count; GetTickCount when empty.
    std::function<std::uint32_t()> clock;
    // Answers a second per source address.
    int answersPerSecond = 100;
    // Folder-list requests answered per source address and period (a
    // listing needs one).
    int folderRequests = 2;
    std::uint32_t folderRequestPeriodMs = 10000;
    // The machine's interface addresses and prefixes; MachineSubnets when
    // empty.
    std::function<std::vector<InterfaceSubnet>()> interfaces;
    // How long one batch of arriving datagrams may hold the window thread.
    double batchMs = 4;
    // The definition of Form4; the program's resource FORM4 when empty.
    std::function<rt::forms::Block()> form4Definition;
};

// A field of the current row as text; "" for Null or an unreadable field.
std::wstring FieldText(rt::data::Recordset& rs, const wchar_t* name);

class Synchronisation {
public:
    Synchronisation(rt::forms::Form& form1, rt::data::Data& data1,
                    catalogue::ModuleState& state = catalogue::State(), SyncOptions options = {});
    ~Synchronisation();
    Synchronisation(const Synchronisation&) = delete;
    Synchronisation& operator=(const Synchronisation&) = delete;

    // Binds the socket; on failure shows the port-in-use message and goes on.
    void BindSyncPort();
    bool Available() const { return socket_.Bound(); }
    std::uint16_t BoundPort() const { return socket_.LocalPort(); }

    // One datagram from remoteIp:remotePort.
    void HandleSyncMessage(const std::wstring& remoteIp, std::uint16_t remotePort, const std::wstring& text);
    // Sends; a failure is dropped (the result tells tests and the run).
    bool SendDatagram(const std::wstring& host, std::uint16_t port, const std::wstring& text);

    // The synchronisation window, loaded hidden when it is not loaded.
    Form4& Window();
    // Shows the window, not modal (Command11).
    void ShowWindow();
    // Unloads the window when it is loaded (the main window's shutdown).
    void UnloadWindow();

    std::uint32_t Now() const;
    std::uint16_t RequestPort() const { return options_.requestPort; }
    // This machine's address as Form4 shows it: an up interface that is not
    // loopback when there is one.
    std::wstring LocalIP() const;
    rt::data::Data& Data1() { return data1_; }
    catalogue::ModuleState& State() { return state_; }
    rt::forms::Form& MainWindow() { return form1_; }
    // Runs `statement` on Data1 (stored as CurrentSql first); null when it
    // cannot be run.
    std::shared_ptr<rt::data::Recordset> Query(const rt::data::Statement& statement);

    // The catalogue's picture folders (kept; read anew after a change).
    // Null when the catalogue cannot be read.
    std::shared_ptr<const FolderList::Folders> PictureFolders();
    int FolderReads() const { return folders_.Reads(); }

    // The answer to a keyword request for `path` in `folder` (the 104 of
    // the entry or the no-entry 104); nothing when it cannot be composed.
    std::optional<std::wstring> KeywordAnswer(const std::wstring& path, const std::wstring& folder);

    // The folder-list answer (105) and its queue.
    void SendFolderList(const std::wstring& ip, std::uint16_t port);
    void Timer5_Timer();
    std::int32_t SendCount = 0;
    std::int32_t SendIndex = 0;
    std::wstring SendHost;
    std::uint16_t SendPort = 0;

private:
    void AnswerKeywords(const std::wstring& ip, std::uint16_t port, const std::vector<std::wstring>& fields);
    void ApplyKeywords(const std::wstring& ip, std::uint16_t port, const std::vector<std::wstring>& fields);
    bool Timer5On(bool on);
    bool SendingFolders() const;
    // A request from `source` may be answered: this machine or one of the
    // subnets of its interfaces (the list asked for again after a while).
    bool IsLocalAt(std::uint32_t source, std::uint32_t now);

    rt::forms::Form& form1_;
    rt::data::Data& data1_;
    catalogue::ModuleState& state_;
    SyncOptions options_;
    SyncSocket socket_;
    RequestBudget budget_;
    RequestBudget folderBudget_;
    FolderList folders_;
    std::shared_ptr<const FolderList::Folders> queued_;  // what SendQueue holds
    std::vector<InterfaceSubnet> subnets_;
    std::uint32_t subnetsTick_ = 0;
    bool subnetsRead_ = false;
    std::optional<std::wstring> computerName_;
    std::unique_ptr<Form4> form4_;
    rt::forms::HandlerGroup handlers_;  // last: unbinds first
};

}  // namespace sorvane::sync
