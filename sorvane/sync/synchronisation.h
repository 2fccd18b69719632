// The LAN keyword synchronisation of the main window: the socket bound at
// start-up, the handling of every datagram that arrives, the folder-list
// answer paced by Timer5, and the synchronisation window Form4 opened by
// Command11. Binds its handlers on the main window it is given.
//
// Requests (101, 103, 105) are answered to any sender within a budget per
// source address; answers are taken only when asked for: a 102 during a
// scan, a 106 from the peer whose folders the window lists, a 104 from the
// peer of the run that waits for it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/data.h"
#include "runtime/forms/form.h"
#include "sorvane/catalogue/module_state.h"
#include "sorvane/sync/protocol.h"
#include "sorvane/sync/sync_socket.h"

namespace sorvane::sync {

class Form4;

inline constexpr const wchar_t* kAppTitle = L"Sorvane";
inline constexpr const wchar_t* kPortInUse = L"7520端口被占用！无法开启相关服务";
// A scan takes the replies that arrive this long after its broadcast.
inline constexpr std::uint32_t kScanReplyMs = 5000;

struct SyncOptions {
    // The port the socket binds and the port requests go to: both the
    // protocol's port, other values only for tests on one machine.
    std::uint16_t bindPort = kSyncPort;
    std::uint16_t requestPort = kSyncPort;
    // Millisecond tick count; GetTickCount when empty.
    std::function<std::uint32_t()> clock;
    // Answers a second per source address.
    int answersPerSecond = 100;
    // The definition of Form4; the program's resource FORM4 when empty.
    std::function<rt::forms::Block()> form4Definition;
};

// A field of the current row as text; "" for Null or an unreadable field.
std::wstring FieldText(rt::data::Recordset& rs, const wchar_t* name);

// Appends to `folders` (element 0 kept empty, folders from 1 on) the folder
// of each row's picture path that it does not hold yet, in row order: the
// text before the last "\", "" for a path without one.
void AppendPictureFolders(rt::data::Recordset& rs, std::vector<std::wstring>& folders);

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
    std::wstring LocalIP() const { return socket_.LocalIP(); }
    rt::data::Data& Data1() { return data1_; }
    catalogue::ModuleState& State() { return state_; }
    rt::forms::Form& MainWindow() { return form1_; }
    // Runs `statement` on Data1 (stored as CurrentSql first); null when it
    // cannot be run.
    std::shared_ptr<rt::data::Recordset> Query(const rt::data::Statement& statement);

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

    rt::forms::Form& form1_;
    rt::data::Data& data1_;
    catalogue::ModuleState& state_;
    SyncOptions options_;
    SyncSocket socket_;
    RequestBudget budget_;
    std::unique_ptr<Form4> form4_;
    rt::forms::HandlerGroup handlers_;  // last: unbinds first
};

}  // namespace sorvane::sync
