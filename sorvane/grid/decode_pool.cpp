#include "sorvane/grid/decode_pool.h"

#include <objbase.h>

#include <algorithm>
#include <utility>

namespace sorvane::grid {

std::optional<FileStamp> StampOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return FileStamp{(std::uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime,
                     (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow};
}

DecodePool::DecodePool(unsigned threads) {
    // One processor is left to the window thread, which makes the textures.
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency() - 1);
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

DecodePool::~DecodePool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void DecodePool::SetLimits(const rt::d3dx::TextureLimits& limits) {
    std::lock_guard<std::mutex> lock(mutex_);
    limits_ = limits;
}

void DecodePool::Submit(std::vector<DecodeJob> jobs, bool urgent) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (urgent)
            queue_.insert(queue_.begin(), std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
        else
            queue_.insert(queue_.end(), std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
    }
    wake_.notify_all();
}

void DecodePool::DropOlderThan(std::uint64_t generation) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(queue_, [generation](const DecodeJob& j) { return j.generation < generation; });
    done_.notify_all();
}

std::vector<DecodeResult> DecodePool::Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(results_, {});
}

bool DecodePool::WaitForResult() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return !results_.empty() || (queue_.empty() && running_ == 0); });
    return !results_.empty();
}

bool DecodePool::Busy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !queue_.empty() || running_ != 0;
}

void DecodePool::Work() {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) break;
        DecodeJob job = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        const rt::d3dx::TextureLimits limits = limits_;
        lock.unlock();
        auto image = rt::d3dx::DecodePictureFile(job.path, limits);
        DecodeResult result{std::move(job), std::move(image)};
        lock.lock();
        --running_;
        results_.push_back(std::move(result));
        done_.notify_all();
    }
    lock.unlock();
    CoUninitialize();
}

}  // namespace sorvane::grid
