#include "sorvane/catalogue/picture_files.h"

#include <array>

#include "sorvane/catalogue/paths.h"

namespace sorvane::catalogue {

bool IsPictureFile(std::wstring_view name) {
    // JPEG, PNG, BMP, GIF, TIFF and icons under their usual names: the
    // system's decoders read each of them by content, in the grid and in the
    // viewer.
    static constexpr std::array<std::wstring_view, 12> kExtensions = {
        L"jpg", L"jpeg", L"jpe", L"jfif", L"jif", L"png", L"bmp", L"dib", L"gif", L"tif", L"tiff", L"ico",
    };
    return HasExtensionIn(name, kExtensions);
}

}  // namespace sorvane::catalogue
