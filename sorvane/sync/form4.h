// The synchronisation window: the peer list (table IP), the scan, the
// folder lists of both sides and the run, driven by Timer1, that asks the
// peer for the keywords of every local entry under the chosen folder. The
// main window's datagram handling fills its lists and sets the run's
// answered flag; the window works on the catalogue through the main
// window's Data1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "runtime/forms/form.h"
#include "sorvane/sync/run_state.h"

namespace sorvane::sync {

class Synchronisation;

inline constexpr const wchar_t* kRunTimedOut = L"由于远端长时间未响应 同步结束";
inline constexpr const wchar_t* kRunDone = L"同步完成";
// A run that took every answer but merged nothing.
inline constexpr const wchar_t* kRunNothingMerged = L"同步结束 未合并数据";

class Form4 : public rt::forms::Form {
public:
    Form4(Synchronisation& sync, rt::forms::Block definition);
    ~Form4() override;

    // The run: dqlujing, shifouxiangying, the paths and counters. Keeps its
    // values while the window is closed.
    RunState run;
    std::wstring SyncPeer;

    // What the main window's handler checks before it takes an answer.
    // The peer a folder-list request went to while the window is loaded.
    bool ListsFoldersOf(const std::wstring& address) const;
    // A scan's replies are taken for kScanReplyMs after its broadcast.
    bool Scanning() const;
    // A scan reply from `address`: one peer line per address and scan, at
    // most kMaxScanLines lines.
    void TakeScanReply(const std::wstring& address, const std::wstring& name);
    // The run waits for a 104 from this address.
    bool RunWaitsFor(const std::wstring& address) const;

    void upDATA();
    void AddPeer();                // 添加
    void DeleteSelectedPeer();     // double-click on the peer list
    void Scan();                   // 扫描
    void ListFolders();            // 获取路径
    void StartRun();               // 进行同步
    void Timer1_Timer();
    // Adds a line to the merge log and scrolls it into view.
    void Log(const std::wstring& line);

private:
    void Form_Load(rt::forms::EventArgs&);
    void Form_Unload(rt::forms::EventArgs&);
    bool RefuseWhenUnavailable();
    void ChoosePeer();
    void SendRequest();
    void EndRun();
    void RestartTicks();
    void ShowProgress();
    std::wstring TextOf(const wchar_t* box);
    void SetButtonsEnabled(bool on);

    Synchronisation& sync_;
    std::wstring folderPeer_;      // where the last 105 went, while loaded
    bool scanned_ = false;
    std::unordered_set<std::wstring> scanReplies_;  // addresses listed by this scan
    std::uint32_t scanTick_ = 0;
    std::wstring runLocalFolder_;  // Text3 when the run started
};

}  // namespace sorvane::sync
