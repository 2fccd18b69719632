/*
 * Connects the UDP socket to the main window's catalogue. Each decoded datagram reaches
 * HandleSyncMessage, which splits it into fields, filters requests by source subnet and budget,
 * and then answers or applies them. Keyword requests are looked up through Query, which runs a
 * statement on Data1 after storing it as CurrentSql. Keyword replies are merged into the entry for
 * the path that Form4's run waits for. Folder-list requests fill SendQueue from the kept folder
 * list, and Timer5 sends one folder per tick.
 */
#include "sorvane/sync/synchronisation.h"

#include <windows.h>

#include <utility>

#include "runtime/forms/controls.h"
#include "runtime/forms/services.h"
#include "sorvane/catalogue/dialogs.h"
#include "sorvane/catalogue/paths.h"
#include "sorvane/catalogue/statements.h"
#include "sorvane/sync/form4.h"
#include "sorvane/sync/keywords.h"
#include "sorvane/sync/machine_subnets.h"
#include "sorvane/sync/wire_text.h"

namespace sorvane::sync {
namespace {

namespace cat = sorvane::catalogue;
using rt::data::Value;
using rt::forms::EventArgs;

}  // namespace

// If Text fails, its partial result is discarded, so callers see an empty string.
std::wstring FieldText(rt::data::Recordset& rs, const wchar_t* name) {
    std::wstring text;
    if (!rs.Fields(name).Text(text)) text.clear();
    return text;
}

Synchronisation::Synchronisation(rt::forms::Form& form1, rt::data::Data& data1, catalogue::ModuleState& state,
                                 SyncOptions options)
    : form1_(form1),
      data1_(data1),
      state_(state),
      options_(std::move(options)),
      socket_(options_.batchMs),
      budget_(options_.answersPerSecond),
      folderBudget_(options_.folderRequests, options_.folderRequestPeriodMs),
      handlers_(form1) {
    // Every arrival goes through this receiver into HandleSyncMessage.
    socket_.SetReceiver([this](const std::wstring& ip, std::uint16_t port, const std::wstring& text) {
        HandleSyncMessage(ip, port, text);
    });
    handlers_.On(L"Timer5", L"Timer", [this](EventArgs&) { Timer5_Timer(); });
    handlers_.On(L"Command11", L"Click", [this](EventArgs&) { ShowWindow(); });
}

// Form4 was built with a reference to this object, so it is unloaded before any member is
// destroyed.
Synchronisation::~Synchronisation() { UnloadWindow(); }

// When the injected clock is set it replaces GetTickCount, so tests can drive the budgets and the
// subnet refresh.
std::uint32_t Synchronisation::Now() const { return options_.clock ? options_.clock() : GetTickCount(); }

void Synchronisation::BindSyncPort() {
    // A failed bind leaves the socket unbound, and Available then reports false.
    if (socket_.Bind(options_.bindPort)) return;
    rt::forms::services().ShowMessage(form1_.hWnd(), kPortInUse, kAppTitle, rt::forms::MsgButtons::Ok,
                                      rt::forms::MsgIcon::None);
}

bool Synchronisation::SendDatagram(const std::wstring& host, std::uint16_t port, const std::wstring& text) {
    return socket_.Send(host, port, text);
}

Form4& Synchronisation::Window() {
    // Created once and kept. A window that was unloaded is loaded again on the next call, and it
    // is still the same Form4 object.
    if (!form4_) {
        rt::forms::Block definition = options_.form4Definition ? options_.form4Definition()
                                                               : rt::forms::DefinitionFromResource(L"FORM4");
        form4_ = std::make_unique<Form4>(*this, std::move(definition));
    }
    if (!form4_->IsLoaded()) form4_->Load();
    return *form4_;
}

void Synchronisation::ShowWindow() { Window().Show(false); }

void Synchronisation::UnloadWindow() {
    if (form4_ && form4_->IsLoaded()) form4_->Unload();
}

std::shared_ptr<rt::data::Recordset> Synchronisation::Query(const rt::data::Statement& statement) {
    // CurrentSql is set before the refresh, so it holds the statement even when the refresh fails
    // and null is returned.
    state_.CurrentSql = statement;
    data1_.SetRecordSource(statement);
    if (!data1_.Refresh()) return nullptr;
    return data1_.Recordset();
}

// ---------------------------------------------------------------- arrival

void Synchronisation::HandleSyncMessage(const std::wstring& remoteIp, std::uint16_t remotePort,
                                        const std::wstring& text) {
    const std::vector<std::wstring> fields = SplitFields(text);
    const Code code = ReadCode(fields[0]);
    // FieldsNeeded for each code guards every later fields[n] read, such as fields[2] in a keyword
    // request or reply.
    if (code == kNoCode || fields.size() < FieldsNeeded(code)) return;
    // Only the three request codes are filtered by source and budget. Replies are filtered further
    // down by what the window waits for.
    const bool request = code == kScan || code == kKeywordRequest || code == kFolderRequest;
    if (request) {
        const std::optional<std::uint32_t> source = ParseIPv4(remoteIp);
        if (!source) return;
        const std::uint32_t now = Now();
        // The subnet check comes first so that a foreign source spends no budget. The general
        // budget is taken before the folder budget.
        if (!IsLocalAt(*source, now) || !budget_.Take(*source, now)) return;
        // The list is still going out to this source: nothing to restart.
        if (code == kFolderRequest && SendingFolders() && SendHost == remoteIp) return;
        // A folder request refused here has still spent one unit of the general budget.
        if (code == kFolderRequest && !folderBudget_.Take(*source, now)) return;
    }
    switch (code) {
    case kScan:
        // The name changes only with a restart of the system: asked once.
        if (!computerName_) computerName_ = cat::GetLocalComputerName();
        // When the name cannot be composed into a message, no reply goes out.
        if (auto reply = ComposeMessage(kScanReply, {*computerName_}))
            SendDatagram(remoteIp, remotePort, *reply);
        break;
    case kScanReply:
        // Scan replies are ignored while no window exists.
        if (form4_) form4_->TakeScanReply(remoteIp, fields[1]);
        break;
    case kKeywordRequest:
        AnswerKeywords(remoteIp, remotePort, fields);
        break;
    case kKeywordReply:
        ApplyKeywords(remoteIp, remotePort, fields);
        break;
    case kFolderRequest:
        SendFolderList(remoteIp, remotePort);
        break;
    case kFolder:
        // A folder line is kept only from the peer being listed, and only from the request port.
        if (form4_ && form4_->ListsFoldersOf(remoteIp) && remotePort == options_.requestPort)
            form4_->Ctl<rt::forms::ListBox>(L"List3").AddItem(fields[1]);
        break;
    default:
        break;
    }
}

std::optional<std::wstring> Synchronisation::KeywordAnswer(const std::wstring& path, const std::wstring& folder) {
    // Only the file name of the requester's path is kept, joined to the trimmed folder. For
    // example, path E:\x\a.jpg with folder " D:\Pics " gives D:\Pics\a.jpg.
    const std::wstring wanted = TrimBlanks(folder) + L"\\" + cat::TextAfterLast(path, L"\\");
    std::optional<std::wstring> reply;
    if (auto rs = Query(cat::SelectPictureEntry(wanted)); rs && !rs->Eof())
        reply = ComposeMessage(kKeywordReply, {path, FieldText(*rs, L"关键词")});
    // No entry, or keywords the message cannot carry faithfully: the
    // no-entry answer, so the requester moves on with its own keywords.
    if (!reply || !EncodeWire(*reply)) reply = ComposeMessage(kKeywordReply, {path, L"", L""});
    // This can still be empty when even the no-entry answer cannot be composed, and then
    // AnswerKeywords sends nothing.
    return reply;
}

void Synchronisation::AnswerKeywords(const std::wstring& ip, std::uint16_t port,
                                     const std::vector<std::wstring>& fields) {
    if (auto reply = KeywordAnswer(fields[1], fields[2])) SendDatagram(ip, port, *reply);
}

void Synchronisation::ApplyKeywords(const std::wstring& ip, std::uint16_t port,
                                    const std::vector<std::wstring>& fields) {
    // Only the peer of a run that waits, from the port its request went to.
    if (!form4_ || port != options_.requestPort || !form4_->RunWaitsFor(ip)) return;
    Form4& window = *form4_;
    // An answer for another path, such as a late reply to an earlier request, is dropped before it
    // counts as answered.
    if (fields[1] != window.run.dqlujing) return;
    // The flag is set before the lookup, so the run moves on even when the local entry is missing
    // or the merge fails.
    window.run.shifouxiangying = true;
    auto rs = Query(cat::SelectPictureEntry(fields[1]));
    if (!rs || rs->Eof()) return;
    const std::wstring local = FieldText(*rs, L"关键词");
    const std::wstring remote = fields[2].empty() ? std::wstring() : fields[2] + L" ";
    // When both sides are blank there is nothing to merge: the entry is left untouched and merged
    // does not count.
    if (TrimBlanks(local).empty() && TrimBlanks(remote).empty()) return;
    const std::wstring merged = MergeKeywords(TrimBlanks(local), TrimBlanks(remote));
    // If Edit or SetValue fails, the record keeps its old keywords and nothing is logged.
    if (!rs->Edit() || !rs->Fields(L"关键词").SetValue(Value(merged))) return;
    window.Log(MergeLogLine(fields[2], local, merged));
    // The log line is written before Update, so a failed update is still logged but is not counted
    // in merged.
    if (rs->Update()) ++window.run.merged;
}

// ---------------------------------------------------------------- folder list

std::shared_ptr<const FolderList::Folders> Synchronisation::PictureFolders() {
    try {
        // FolderList keeps the list for the database name and reads it anew only after a change.
        // The catch covers a failed allocation.
        return folders_.Current(data1_.DatabaseName());
    } catch (...) {  // out of memory
        return nullptr;
    }
}

std::wstring Synchronisation::LocalIP() const {
    std::vector<InterfaceSubnet> interfaces;
    try {
        interfaces = options_.interfaces ? options_.interfaces() : MachineSubnets();
    } catch (...) {  // out of memory: loopback
    }
    return IPv4Text(ShownLocalAddress(interfaces));
}

bool Synchronisation::IsLocalAt(std::uint32_t source, std::uint32_t now) {
    // Unsigned subtraction keeps the age right across the tick count's wrap. For example,
    // subnetsTick_ 4294967000 and now 4704 give 5000, so the list is read again.
    if (!subnetsRead_ || now - subnetsTick_ >= kSubnetsKeptMs) {
        try {
            subnets_ = options_.interfaces ? options_.interfaces() : MachineSubnets();
        } catch (...) {  // out of memory: loopback only
            subnets_.clear();
        }
        // The tick is stamped even after a failed read, so a failure is retried only after
        // kSubnetsKeptMs.
        subnetsTick_ = now;
        subnetsRead_ = true;
    }
    return IsLocalSource(source, subnets_);
}

void Synchronisation::SendFolderList(const std::wstring& ip, std::uint16_t port) {
    // The kept list, copied into the queue only when it changed. When the
    // catalogue cannot be read, the queue keeps what it held.
    if (auto current = PictureFolders(); current && current != queued_) {
        std::vector<std::wstring> queue;
        queue.reserve(current->size() + 1);
        // Slot 0 stays empty, so folders run from index 1 to SendCount, which matches SendIndex
        // starting at 1.
        queue.emplace_back();
        queue.insert(queue.end(), current->begin(), current->end());
        state_.SendQueue = std::move(queue);
        queued_ = std::move(current);
    }
    // For example, three folders give a queue of 4 and SendCount 3. A request from another address
    // during a send takes the queue over from the first folder.
    SendCount = static_cast<std::int32_t>(state_.SendQueue.size()) - 1;
    SendIndex = 1;
    SendHost = ip;
    SendPort = port;
    Timer5On(true);
}

bool Synchronisation::SendingFolders() const {
    // Sending means Timer5 is running and folders remain. A missing Timer5 counts as not sending.
    auto* timer = dynamic_cast<rt::forms::Timer*>(form1_.Find(L"Timer5"));
    return timer && timer->Enabled() && SendIndex <= SendCount;
}

bool Synchronisation::Timer5On(bool on) {
    auto* timer = dynamic_cast<rt::forms::Timer*>(form1_.Find(L"Timer5"));
    if (!timer) return false;
    // One folder per 50 ms tick, so 100 folders take about five seconds.
    if (on) timer->SetInterval(50);
    timer->SetEnabled(on);
    return true;
}

void Synchronisation::Timer5_Timer() {
    // Stops the timer once the list is through, and also when the queue is shorter than SendCount.
    if (SendIndex > SendCount || SendIndex < 1 || static_cast<size_t>(SendIndex) >= state_.SendQueue.size()) {
        Timer5On(false);
        return;
    }
    const std::wstring& folder = state_.SendQueue[static_cast<size_t>(SendIndex)];
    // A folder the message cannot carry is left out of the list.
    if (auto text = ComposeMessage(kFolder, {folder})) SendDatagram(SendHost, SendPort, *text);
    // Advances even when a folder was skipped, so one folder that cannot be sent does not stall
    // the list.
    ++SendIndex;
}

}  // namespace sorvane::sync
