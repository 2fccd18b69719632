// The synchronisation run as a state machine over a millisecond tick count:
// one request outstanding, a resend every 20 ms, the next path once the
// answer came, 20000 ms without an answer end it. The window's timer drives
// it; the main window's datagram handler sets the answered flag. No Windows
// headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::sync {

inline constexpr std::uint32_t kResendMs = 20;
inline constexpr std::uint32_t kRunTimeoutMs = 20000;
inline constexpr int kRunTimerMs = 10;

class RunState {
public:
    enum class Step {
        Nothing,   // waiting, nothing due
        Send,      // send the request for dqlujing (the first send or a resend)
        Next,      // moved on to SyncIndex: send its request, show the progress
        Finished,  // every path answered: the run ends
        TimedOut,  // no answer for kRunTimeoutMs: the run ends
    };

    // Starts a run over `paths` (at least one): the first path is asked first.
    void Start(std::vector<std::wstring> paths, std::uint32_t now);
    // One timer tick at `now`. Finished and TimedOut end the run.
    Step Tick(std::uint32_t now);
    // The window closed: the run ends, the members keep their values.
    void Stop() { running_ = false; }
    bool Running() const { return running_; }

    std::wstring dqlujing;         // the path whose answer the run waits for
    bool shifouxiangying = false;  // that answer arrived
    std::vector<std::wstring> SyncPaths{std::wstring()};  // from 1 on
    std::int32_t SyncTotal = 0;
    std::int32_t SyncIndex = 0;
    std::uint32_t SyncStartTick = 0;
    std::uint32_t LastSendTick = 0;

    // What the run did, for its report.
    int merged = 0;     // entries whose keywords were rewritten
    int answered = 0;   // answers taken for the current path

private:
    bool running_ = false;
};

// The peer's folder for a local picture path of a run over `localFolder`
// and `peerFolder`: the peer folder joined with the path's sub-folders below
// the local folder, so that the peer looks up the same relative path. The
// peer folder itself for a picture directly in the local folder (or one the
// local folder does not hold).
std::wstring PeerFolderFor(std::wstring_view path, std::wstring_view localFolder, std::wstring_view peerFolder);

// Progress: "total/index", and the fill's width in twips for an outline of
// `outlineWidth` twips (the fill starts and ends inside it).
std::wstring ProgressText(std::int32_t total, std::int32_t index);
double ProgressWidth(std::int32_t total, std::int32_t index, double outlineWidth);

}  // namespace sorvane::sync
