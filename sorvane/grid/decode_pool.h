// Picture decoding off the window thread: worker threads decode picture
// files (clamped to the device's texture limits) and queue the results for
// the window thread, which makes the textures. Jobs of an older generation
// than the newest request are dropped before they start.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/d3dx/image.h"

namespace sorvane::grid {

// When a file was last written and how large it is: a cached picture is
// used only while its file keeps the same stamp.
struct FileStamp {
    std::uint64_t writeTime = 0, size = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> StampOf(const std::wstring& path);

struct DecodeJob {
    std::uint64_t generation = 0;
    std::int32_t cell = 0;  // 0: preparing a page ahead
    std::wstring path;
    FileStamp stamp;
};

struct DecodeResult {
    DecodeJob job;
    std::optional<rt::d3dx::DecodedImage> image;  // nothing: not a readable picture
};

class DecodePool {
public:
    // `threads` 0: one per processor but one.
    explicit DecodePool(unsigned threads = 0);
    ~DecodePool();
    DecodePool(const DecodePool&) = delete;
    DecodePool& operator=(const DecodePool&) = delete;

    void SetLimits(const rt::d3dx::TextureLimits& limits);
    // Queues jobs; `urgent` ones go before everything queued.
    void Submit(std::vector<DecodeJob> jobs, bool urgent);
    // Drops queued jobs of generations below `generation`.
    void DropOlderThan(std::uint64_t generation);
    // The results so far.
    std::vector<DecodeResult> Take();
    // Waits until a result is ready or nothing is queued or running; true
    // when a result is ready.
    bool WaitForResult();
    bool Busy() const;

private:
    void Work();

    mutable std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<DecodeJob> queue_;
    std::vector<DecodeResult> results_;
    rt::d3dx::TextureLimits limits_;
    unsigned running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace sorvane::grid
