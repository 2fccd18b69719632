#include "sorvane/viewer/record_picture.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "runtime/control/properties.h"
#include "runtime/forms/services.h"

namespace sorvane::viewer {
namespace {

// A premultiplied 32-bit top-down DIB made opaque over white, in place.
void OverWhite(HBITMAP bitmap, SIZE size) {
    DIBSECTION dib{};
    if (GetObjectW(bitmap, sizeof(dib), &dib) != sizeof(dib) || !dib.dsBm.bmBits || dib.dsBm.bmBitsPixel != 32)
        return;
    auto* px = static_cast<std::uint8_t*>(dib.dsBm.bmBits);
    const size_t count = static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy);
    for (size_t i = 0; i < count; ++i, px += 4) {
        const int clear = 255 - px[3];
        for (int c = 0; c < 3; ++c) px[c] = static_cast<std::uint8_t>(px[c] + clear);
        px[3] = 255;
    }
}

// PNG's signature at the start of the file. Some platform loaders read a
// PNG but drop its transparency: PNG goes to the alpha loader.
bool IsPngFile(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    char head[8] = {};
    return in.read(head, sizeof(head)) && std::memcmp(head, "\x89PNG\r\n\x1a\n", sizeof(head)) == 0;
}

}  // namespace

rt::com::Ptr<IPicture> LoadRecordPicture(const std::wstring& path) {
    if (path.empty() || !rt::control::PictureFileSound(path)) return {};
    rt::forms::Services& s = rt::forms::services();
    if (!IsPngFile(path))
        if (auto picture = rt::com::Ptr<IPicture>::Adopt(s.LoadPicture(path))) return picture;
    SIZE size{};
    HBITMAP bitmap = s.LoadAlphaPicture(path, &size);
    if (!bitmap) return {};
    OverWhite(bitmap, size);
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof(desc);
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = bitmap;
    rt::com::Ptr<IPicture> picture;
    if (FAILED(OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, picture.PutVoid()))) {
        DeleteObject(bitmap);
        return {};
    }
    return picture;
}

}  // namespace sorvane::viewer
