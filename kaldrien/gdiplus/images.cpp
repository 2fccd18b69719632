/*
 * Keeps loaded GDI+ pictures in a mutex-guarded table keyed by positive 32-bit handles, so hosts
 * pass numbers rather than pointers. The first picture added creates a Hold that keeps GDI+
 * running. Removing the last picture releases that Hold, but only after the picture itself has
 * been deleted. LoadPicture loads a file, reads its size and enters the picture through AddImage.
 */
#include "kaldrien/gdiplus/images.h"

#include <map>
#include <memory>
#include <mutex>

namespace kaldrien::gdip {
namespace {

struct Table {
    std::mutex lock;
    std::map<std::int32_t, Image> images;
    std::unique_ptr<Hold> hold;   // while images is not empty
    // Last handle issued.
    std::int32_t next = 0;
};

Table& Images() {
    static Table* t = new Table;   // never destroyed: pictures may outlive static destruction
    return *t;
}

}  // namespace

std::int32_t AddImage(Image image) {
    if (!image) return 0;
    Table& t = Images();
    std::lock_guard<std::mutex> g(t.lock);
    do {
        // Skips non-positive values and handles still in use, so 0 stays free to mean "no
        // picture".
        if (++t.next <= 0) t.next = 1;
    } while (t.images.count(t.next));
    // The hold is taken before the first entry goes in; if GDI+ is not running at that moment, it
    // holds nothing.
    if (t.images.empty()) t.hold = std::make_unique<Hold>();
    t.images.emplace(t.next, std::move(image));
    return t.next;
}

Gdiplus::GpImage* ImageOf(std::int32_t handle) {
    Table& t = Images();
    std::lock_guard<std::mutex> g(t.lock);
    const auto it = t.images.find(handle);
    // Any unknown handle, 0 included, gives null.
    return it == t.images.end() ? nullptr : it->second.get();
}

bool DisposeImage(std::int32_t handle) {
    Table& t = Images();
    // Both outlive the lock, so the GDI+ object is deleted, and a possible shutdown runs, without
    // the table's mutex held.
    Image gone;
    std::unique_ptr<Hold> hold;
    {
        std::lock_guard<std::mutex> g(t.lock);
        const auto it = t.images.find(handle);
        if (it == t.images.end()) return false;
        gone = std::move(it->second);
        t.images.erase(it);
        if (t.images.empty()) hold = std::move(t.hold);
    }
    gone.reset();   // before the hold goes, which may shut GDI+ down
    return true;
}

int LiveImages() {
    Table& t = Images();
    std::lock_guard<std::mutex> g(t.lock);
    return static_cast<int>(t.images.size());
}

bool LoadPicture(const std::wstring& file, std::int32_t& handle, std::uint32_t& width, std::uint32_t& height) {
    Image image;
    // An empty name is refused before GDI+ is called.
    if (file.empty() || flat::GdipLoadImageFromFile(file.c_str(), image.put()) != Gdiplus::Ok || !image)
        return false;
    UINT w = 0, h = 0;
    // If reading the size fails, the dimension stays 0.
    flat::GdipGetImageWidth(image.get(), &w);
    flat::GdipGetImageHeight(image.get(), &h);
    handle = AddImage(std::move(image));
    if (!handle) return false;
    width = w;
    height = h;
    return true;
}

}  // namespace kaldrien::gdip
