/*
 * Drives the keyword run one timer tick at a time and derives the folder and progress the window
 * shows. Start stores the paths after an empty slot 0 and makes the first one current. Each Tick
 * then checks the timeout, the resend interval and the answered flag. It tells the window to do
 * nothing, send the current path again, step on, or end. PeerFolderFor maps a local path to the
 * folder on the peer's side.
 */
#include "sorvane/sync/run_state.h"

#include <utility>

#include "sorvane/sync/keywords.h"

namespace sorvane::sync {

void RunState::Start(std::vector<std::wstring> paths, std::uint32_t now) {
    SyncIndex = 0;
    SyncTotal = static_cast<std::int32_t>(paths.size());
    SyncStartTick = now;
    shifouxiangying = false;
    // With LastSendTick at 0, the first tick sends at once unless now lies within kResendMs of 0.
    LastSendTick = 0;
    SyncPaths.assign(1, std::wstring());
    for (std::wstring& p : paths) SyncPaths.push_back(std::move(p));
    dqlujing = SyncTotal > 0 ? SyncPaths[1] : std::wstring();
    merged = answered = 0;
    running_ = SyncTotal > 0;
}

RunState::Step RunState::Tick(std::uint32_t now) {
    if (!running_) return Step::Nothing;
    // Tick differences are unsigned 32-bit and hold across a wrap. SyncStartTick is renewed at
    // each step, so the timeout counts from the last step, not from the start.
    if (now - SyncStartTick >= kRunTimeoutMs) {
        running_ = false;
        return Step::TimedOut;
    }
    if (now - LastSendTick < kResendMs) return Step::Nothing;
    LastSendTick = now;
    if (!shifouxiangying) return Step::Send;
    // Only an answered path moves on: SyncIndex rises by one, the flag clears and the timeout
    // restarts.
    if (SyncIndex < SyncTotal) {
        ++SyncIndex;
        shifouxiangying = false;
        SyncStartTick = now;
        dqlujing = SyncPaths[static_cast<size_t>(SyncIndex)];
        return Step::Next;
    }
    running_ = false;
    return Step::Finished;
}

namespace {

bool SameAsciiCaseless(wchar_t a, wchar_t b) {
    // Only A to Z fold; every other character compares exactly.
    auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    return fold(a) == fold(b);
}

}  // namespace

std::wstring PeerFolderFor(std::wstring_view path, std::wstring_view localFolder, std::wstring_view peerFolder) {
    // A trailing "\" on the folder is dropped, so "D:\pics\" and "D:\pics" map alike.
    if (!localFolder.empty() && localFolder.back() == L'\\') localFolder.remove_suffix(1);
    // The run takes the entries whose path begins with the folder and "\",
    // letter case of A-Z ignored as the catalogue compares.
    if (path.size() <= localFolder.size() + 1 || path[localFolder.size()] != L'\\')
        return std::wstring(peerFolder);
    // Reached only when the path has at least one character past the folder and "\"; "D:\pics\"
    // under "D:\pics" gets the peer folder unchanged.
    for (size_t i = 0; i < localFolder.size(); ++i)
        if (!SameAsciiCaseless(path[i], localFolder[i])) return std::wstring(peerFolder);
    const std::wstring_view below = path.substr(localFolder.size() + 1);
    const size_t last = below.rfind(L'\\');
    if (last == std::wstring_view::npos) return std::wstring(peerFolder);
    // Only the built folder has the peer folder trimmed of blanks; the unchanged returns keep it
    // as typed.
    std::wstring folder = TrimBlanks(peerFolder);
    folder += L'\\';
    folder += below.substr(0, last);
    return folder;
}

std::wstring ProgressText(std::int32_t total, std::int32_t index) {
    return std::to_wstring(total) + L"/" + std::to_wstring(index);
}

double ProgressWidth(std::int32_t total, std::int32_t index, double outlineWidth) {
    if (total <= 0) return 0;
    // Total 40, index 10 and outline 230 give 10 / 40 × (230 − 30) = 50; a total of 0 or less
    // gives 0.
    return static_cast<double>(index) / total * (outlineWidth - 30);
}

}  // namespace sorvane::sync
