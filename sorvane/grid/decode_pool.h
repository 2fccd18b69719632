// Picture decoding off the window thread: worker threads decode picture
// files at the size they are shown and queue the results for the window
// thread, which puts them into textures. Jobs of an older generation than
// the newest request are dropped before they start and cancelled while they
// run. Decodes run in parallel only as far as their memory fits a byte
// limit: a job reserves what its decoder will hold (read from the file's
// header) before it starts, and keeps its result's bytes reserved until the
// window thread releases them; a picture that alone needs more than the
// limit, or whose header tells no size, is not decoded.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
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
    std::uint32_t maxWidth = 0, maxHeight = 0;  // the box it is shown in
};

enum class DecodeEnd { Decoded, NotAPicture, TooLarge, Cancelled };

struct DecodeResult {
    DecodeJob job;
    DecodeEnd end = DecodeEnd::NotAPicture;
    std::optional<rt::d3dx::DecodedImage> image;  // when Decoded
    std::size_t reserved = 0;                     // bytes to Release once done with it
};

// The memory a decode of a picture with `header` at most maxWidth x
// maxHeight holds at its peak (the whole picture in the decoder, a strip of
// rows and the result); a file whose header tells no size needs more than
// any limit: the decoder is never handed it.
std::size_t DecodeBytes(const std::optional<rt::d3dx::PictureHeader>& header, std::uint32_t maxWidth,
                        std::uint32_t maxHeight);

class DecodePool {
public:
    // What decodes a job's file (tests put a gated one in its place).
    using Decoder = rt::d3dx::DecodeOutcome (*)(const std::wstring& path, std::uint32_t maxWidth,
                                                std::uint32_t maxHeight, const std::atomic<bool>* cancel);
    // `threads` 0: one per processor but one.
    DecodePool(unsigned threads, std::size_t byteLimit, Decoder decoder = &rt::d3dx::DecodePictureAtSize);
    // Cancels what runs and returns without waiting for a decode to end
    // (a worker still inside one finishes it on its own).
    ~DecodePool();
    DecodePool(const DecodePool&) = delete;
    DecodePool& operator=(const DecodePool&) = delete;

    // Queues jobs; `urgent` ones go before everything queued.
    void Submit(std::vector<DecodeJob> jobs, bool urgent);
    // Drops queued jobs of generations below `generation` and cancels the
    // running ones.
    void DropOlderThan(std::uint64_t generation);
    // The results so far.
    std::vector<DecodeResult> Take();
    // Gives back the bytes of a taken result.
    void Release(std::size_t bytes);
    // Waits until a result is ready or nothing is queued or running; true
    // when a result is ready.
    bool WaitForResult();
    bool Busy() const;
    std::size_t ReservedBytes() const;
    std::size_t ByteLimit() const { return shared_->limit; }

private:
    struct Running {
        std::uint64_t generation;
        std::shared_ptr<std::atomic<bool>> cancel;
    };
    // Lives as long as the last worker, which may outlive the pool.
    struct Shared {
        Shared(std::size_t byteLimit, Decoder decoder) : limit(byteLimit), decode(decoder) {}
        std::mutex mutex;
        std::condition_variable wake, done;
        std::deque<DecodeJob> queue;
        std::vector<DecodeResult> results;
        std::list<Running> running;
        std::uint64_t oldestWanted = 0;
        std::size_t limit, reserved = 0;
        Decoder decode;
        bool stopping = false;
    };
    static void Work(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
    std::vector<std::thread> threads_;
};

}  // namespace sorvane::grid
