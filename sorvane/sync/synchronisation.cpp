#include "sorvane/sync/synchronisation.h"

#include <windows.h>

#include <unordered_set>
#include <utility>

#include "runtime/forms/controls.h"
#include "runtime/forms/services.h"
#include "sorvane/catalogue/dialogs.h"
#include "sorvane/catalogue/paths.h"
#include "sorvane/catalogue/statements.h"
#include "sorvane/sync/form4.h"
#include "sorvane/sync/keywords.h"
#include "sorvane/sync/wire_text.h"

namespace sorvane::sync {
namespace {

namespace cat = sorvane::catalogue;
using rt::data::Value;
using rt::forms::EventArgs;

}  // namespace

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
      budget_(options_.answersPerSecond),
      handlers_(form1) {
    socket_.SetReceiver([this](const std::wstring& ip, std::uint16_t port, const std::wstring& text) {
        HandleSyncMessage(ip, port, text);
    });
    handlers_.On(L"Timer5", L"Timer", [this](EventArgs&) { Timer5_Timer(); });
    handlers_.On(L"Command11", L"Click", [this](EventArgs&) { ShowWindow(); });
}

Synchronisation::~Synchronisation() { UnloadWindow(); }

std::uint32_t Synchronisation::Now() const { return options_.clock ? options_.clock() : GetTickCount(); }

void Synchronisation::BindSyncPort() {
    if (socket_.Bind(options_.bindPort)) return;
    rt::forms::services().ShowMessage(form1_.hWnd(), kPortInUse, kAppTitle, rt::forms::MsgButtons::Ok,
                                      rt::forms::MsgIcon::None);
}

bool Synchronisation::SendDatagram(const std::wstring& host, std::uint16_t port, const std::wstring& text) {
    return socket_.Send(host, port, text);
}

Form4& Synchronisation::Window() {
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
    if (code == kNoCode || fields.size() < FieldsNeeded(code)) return;
    const bool request = code == kScan || code == kKeywordRequest || code == kFolderRequest;
    if (request) {
        const std::optional<std::uint32_t> source = ParseIPv4(remoteIp);
        if (!source || !budget_.Take(*source, Now())) return;
    }
    switch (code) {
    case kScan:
        if (auto reply = ComposeMessage(kScanReply, {cat::GetLocalComputerName()}))
            SendDatagram(remoteIp, remotePort, *reply);
        break;
    case kScanReply:
        if (form4_ && form4_->Scanning())
            form4_->Ctl<rt::forms::ListBox>(L"List1").AddItem(remoteIp + L" " + fields[1]);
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
        if (form4_ && form4_->ListsFoldersOf(remoteIp) && remotePort == options_.requestPort)
            form4_->Ctl<rt::forms::ListBox>(L"List3").AddItem(fields[1]);
        break;
    default:
        break;
    }
}

void Synchronisation::AnswerKeywords(const std::wstring& ip, std::uint16_t port,
                                     const std::vector<std::wstring>& fields) {
    const std::wstring& path = fields[1];
    const std::wstring wanted = TrimBlanks(fields[2]) + L"\\" + cat::TextAfterLast(path, L"\\");
    std::optional<std::wstring> reply;
    if (auto rs = Query(cat::SelectPictureEntry(wanted)); rs && !rs->Eof())
        reply = ComposeMessage(kKeywordReply, {path, FieldText(*rs, L"关键词")});
    // No entry, or keywords the message cannot carry faithfully: the
    // no-entry answer, so the requester moves on with its own keywords.
    if (!reply || !EncodeWire(*reply)) reply = ComposeMessage(kKeywordReply, {path, L"", L""});
    if (reply) SendDatagram(ip, port, *reply);
}

void Synchronisation::ApplyKeywords(const std::wstring& ip, std::uint16_t port,
                                    const std::vector<std::wstring>& fields) {
    // Only the peer of a run that waits, from the port its request went to.
    if (!form4_ || port != options_.requestPort || !form4_->RunWaitsFor(ip)) return;
    Form4& window = *form4_;
    if (fields[1] != window.run.dqlujing) return;
    window.run.shifouxiangying = true;
    auto rs = Query(cat::SelectPictureEntry(fields[1]));
    if (!rs || rs->Eof()) return;
    const std::wstring local = FieldText(*rs, L"关键词");
    const std::wstring remote = fields[2].empty() ? std::wstring() : fields[2] + L" ";
    if (TrimBlanks(local).empty() && TrimBlanks(remote).empty()) return;
    const std::wstring merged = MergeKeywords(TrimBlanks(local), TrimBlanks(remote));
    if (!rs->Edit() || !rs->Fields(L"关键词").SetValue(Value(merged))) return;
    window.Log(MergeLogLine(fields[2], local, merged));
    if (rs->Update()) ++window.run.merged;
}

// ---------------------------------------------------------------- folder list

void AppendPictureFolders(rt::data::Recordset& rs, std::vector<std::wstring>& folders) {
    if (folders.empty()) folders.emplace_back();
    // A set of the folders held keeps each look-up short on large catalogues.
    std::unordered_set<std::wstring> held(folders.begin() + 1, folders.end());
    for (; !rs.Eof(); rs.MoveNext()) {
        std::wstring folder = cat::TextBeforeLast(FieldText(rs, L"模型图片路径"), L"\\").value_or(L"");
        if (held.insert(folder).second) folders.push_back(std::move(folder));
    }
}

void Synchronisation::SendFolderList(const std::wstring& ip, std::uint16_t port) {
    // The queue only grows, for the life of the window.
    if (auto rs = Query(cat::SelectAll(L"mytable"))) AppendPictureFolders(*rs, state_.SendQueue);
    SendCount = static_cast<std::int32_t>(state_.SendQueue.size()) - 1;
    SendIndex = 1;
    SendHost = ip;
    SendPort = port;
    Timer5On(true);
}

bool Synchronisation::Timer5On(bool on) {
    auto* timer = dynamic_cast<rt::forms::Timer*>(form1_.Find(L"Timer5"));
    if (!timer) return false;
    if (on) timer->SetInterval(50);
    timer->SetEnabled(on);
    return true;
}

void Synchronisation::Timer5_Timer() {
    if (SendIndex > SendCount || SendIndex < 1 || static_cast<size_t>(SendIndex) >= state_.SendQueue.size()) {
        Timer5On(false);
        return;
    }
    const std::wstring& folder = state_.SendQueue[static_cast<size_t>(SendIndex)];
    // A folder the message cannot carry is left out of the list.
    if (auto text = ComposeMessage(kFolder, {folder})) SendDatagram(SendHost, SendPort, *text);
    ++SendIndex;
}

}  // namespace sorvane::sync
