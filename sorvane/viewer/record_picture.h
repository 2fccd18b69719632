// The picture of a record for the info panel and the viewer, decoded as the
// grid decodes its pictures: off the window thread, at the size of the box it
// is shown in (the decoder's own reduction, else a box filter over strips of
// rows), and only when its decode fits the decode share of the grid's
// budget. The finished picture reaches the window thread through a timer of
// a message-only window; a newer request drops the one before.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/com/ptr.h"
#include "sorvane/grid/decode_pool.h"

namespace sorvane::viewer {

// The bytes a record picture's decode may hold: the grid's share for decodes
// of its default budget.
std::size_t RecordPictureByteLimit();

// The decoder record pictures are decoded with from now on (null: the
// grid's); loaders made before keep theirs. For tests.
void UseRecordPictureDecoder(grid::DecodePool::Decoder decoder);

struct RecordPicture {
    // Empty when the file is missing, no picture, or too large to decode
    // within the byte limit. Drawn over white.
    rt::com::Ptr<IPicture> picture;
    std::uint32_t pictureWidth = 0, pictureHeight = 0;  // the file's own size, when decoded
};

// The picture of a string of requests for one box; one at a time.
class RecordPictureLoader {
public:
    using Done = std::function<void(RecordPicture&)>;

    RecordPictureLoader() = default;
    ~RecordPictureLoader();
    RecordPictureLoader(const RecordPictureLoader&) = delete;
    RecordPictureLoader& operator=(const RecordPictureLoader&) = delete;

    // Decodes `path` at most maxWidth x maxHeight pixels (each side on its
    // own); `done` runs on this thread once it is decoded or refused, unless
    // another Request or Cancel came first. Never calls `done` before it
    // returns.
    void Request(const std::wstring& path, std::uint32_t maxWidth, std::uint32_t maxHeight, Done done);
    void Cancel();
    // A request waits for its picture.
    bool Busy() const { return static_cast<bool>(done_); }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void TakeResults();

    std::unique_ptr<grid::DecodePool> pool_;  // made at the first request
    HWND window_ = nullptr;
    std::uint64_t generation_ = 0;
    Done done_;
};

}  // namespace sorvane::viewer
