/*
 * Runs picture decodes on worker threads that share one Shared block guarded by a single mutex.
 * Submit fills the queue. Each worker takes a job, reserves the bytes DecodeBytes gives against
 * the limit, decodes with the lock released, and appends a DecodeResult for Take. The caller's
 * Release returns the bytes a result still holds. DropOlderThan and the destructor set the cancel
 * flags of running jobs. The condition variable wake rouses workers for new jobs, freed bytes,
 * cancels or stop, and done rouses WaitForResult.
 */
#include "sorvane/grid/decode_pool.h"

#include <objbase.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace sorvane::grid {

// Gives nothing for an empty path, a failed attribute query or a directory. Otherwise each 32-bit
// high and low pair becomes one 64-bit value, so two stamps are equal only when both write time
// and size match.
std::optional<FileStamp> StampOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return FileStamp{(std::uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime,
                     (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow};
}

// A missing header gives SIZE_MAX, above any limit, so Work ends the job as TooLarge. Example: a
// 4000 x 3000 picture for a 350 x 250 box adds 350*250*4 = 350000 result bytes, 4000*32*8 =
// 1024000 strip bytes and 4000*4 = 16000 table bytes to DecodedBytes.
std::size_t DecodeBytes(const std::optional<rt::d3dx::PictureHeader>& header, std::uint32_t maxWidth,
                        std::uint32_t maxHeight) {
    if (!header) return SIZE_MAX;
    const std::uint64_t w = header->width, h = header->height;
    const std::uint64_t out = std::min<std::uint64_t>(w, maxWidth) * std::min<std::uint64_t>(h, maxHeight) * 4;
    // The decoded picture, a strip of 32 rows in the decoder's and in our
    // format, the column table and the result.
    const std::uint64_t bytes = header->DecodedBytes() + w * 32 * 8 + w * 4 + out;
    return bytes > SIZE_MAX ? SIZE_MAX : std::size_t(bytes);
}

DecodePool::DecodePool(unsigned threads, std::size_t byteLimit, Decoder decoder)
    : shared_(std::make_shared<Shared>(byteLimit, decoder)) {
    // One processor is left to the window thread.
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency() - 1);
    // Each thread holds its own copy of the shared_ptr, so Shared stays alive for a worker that
    // gets detached.
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back(&DecodePool::Work, shared_);
}

DecodePool::~DecodePool() {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->stopping = true;
    shared_->queue.clear();
    for (Running& r : shared_->running) r.cancel->store(true);
    shared_->wake.notify_all();
    // A decode stops at its next strip; one inside the decoder's own reading
    // of the file is left to finish on its own.
    const bool ended = shared_->done.wait_for(lock, std::chrono::milliseconds(200),
                                              [this] { return shared_->running.empty(); });
    lock.unlock();
    // All threads are joined only when running emptied within 200 ms. Otherwise every one is
    // detached and ends on its own, still holding Shared.
    for (std::thread& t : threads_) ended ? t.join() : t.detach();
}

void DecodePool::Submit(std::vector<DecodeJob> jobs, bool urgent) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        auto& q = shared_->queue;
        // An urgent batch is inserted at the front in its own order, so its first job is the next
        // one taken.
        q.insert(urgent ? q.begin() : q.end(), std::make_move_iterator(jobs.begin()),
                 std::make_move_iterator(jobs.end()));
    }
    shared_->wake.notify_all();
}

void DecodePool::DropOlderThan(std::uint64_t generation) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->oldestWanted = std::max(shared_->oldestWanted, generation);
    std::erase_if(shared_->queue, [generation](const DecodeJob& j) { return j.generation < generation; });
    for (Running& r : shared_->running)
        if (r.generation < generation) r.cancel->store(true);
    // Notifying done makes a WaitForResult caller recheck once the queue empties. Notifying wake
    // lets a worker waiting for room see its cancel flag and end the job as Cancelled.
    shared_->done.notify_all();
    shared_->wake.notify_all();
}

std::vector<DecodeResult> DecodePool::Take() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return std::exchange(shared_->results, {});
}

void DecodePool::Release(std::size_t bytes) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->reserved -= std::min(bytes, shared_->reserved);
    }
    shared_->wake.notify_all();
}

bool DecodePool::WaitForResult() {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->done.wait(lock, [this] {
        return !shared_->results.empty() || (shared_->queue.empty() && shared_->running.empty());
    });
    // Returns false when the pool ran empty with nothing to take, for example when every job was
    // dropped or cancelled, since cancelled results are not kept.
    return !shared_->results.empty();
}

bool DecodePool::Busy() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return !shared_->queue.empty() || !shared_->running.empty();
}

std::size_t DecodePool::ReservedBytes() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->reserved;
}

void DecodePool::Work(std::shared_ptr<Shared> shared) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    Shared& s = *shared;
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&] { return s.stopping || !s.queue.empty(); });
        if (s.stopping) break;
        DecodeJob job = std::move(s.queue.front());
        s.queue.pop_front();
        auto cancel = std::make_shared<std::atomic<bool>>(false);
        // The job is listed as running before the lock drops, so a cancel can reach it while its
        // header is read. The list iterator stays valid while other entries come and go.
        auto self = s.running.insert(s.running.end(), Running{job.generation, cancel});
        lock.unlock();

        // Its memory, from the header, before the decoder reads the file.
        const auto header = rt::d3dx::ReadPictureFileHeader(job.path);
        const std::size_t need = DecodeBytes(header, job.maxWidth, job.maxHeight);
        DecodeResult result{std::move(job)};
        lock.lock();
        // A need above the whole limit could never fit, so waiting for room is skipped.
        if (need > s.limit) {
            result.end = DecodeEnd::TooLarge;
        } else {
            // Waits until the bytes fit beside the other reservations or the job is cancelled.
            // With a 100 MB limit and 80 MB reserved, a 30 MB need waits until reservations fall
            // to 70 MB.
            s.wake.wait(lock, [&] {
                return cancel->load() || s.reserved + need <= s.limit;
            });
            if (cancel->load()) {
                result.end = DecodeEnd::Cancelled;
            } else {
                s.reserved += need;
                lock.unlock();
                rt::d3dx::DecodeOutcome outcome =
                    s.decode(result.job.path, result.job.maxWidth, result.job.maxHeight, cancel.get());
                lock.lock();
                result.end = outcome.status == rt::d3dx::DecodeStatus::Decoded     ? DecodeEnd::Decoded
                             : outcome.status == rt::d3dx::DecodeStatus::Cancelled ? DecodeEnd::Cancelled
                                                                                   : DecodeEnd::NotAPicture;
                // What stays held is the result's pixels, until released.
                result.image = std::move(outcome.image);
                result.reserved = result.image ? std::min(need, result.image->Bytes()) : 0;
                // Only the image's bytes, at most need, stay reserved. A need of 2000000 leaving a
                // 350000-byte image gives 1650000 back at once, and waiting workers are woken.
                s.reserved -= need - result.reserved;
                s.wake.notify_all();
            }
        }
        s.running.erase(self);
        // Results that are cancelled, or that end while the pool stops, are not handed out, so the
        // bytes they hold are returned here.
        if (result.end == DecodeEnd::Cancelled || s.stopping) {
            s.reserved -= result.reserved;
        } else {
            s.results.push_back(std::move(result));
        }
        s.done.notify_all();
    }
    lock.unlock();
    CoUninitialize();
}

}  // namespace sorvane::grid
