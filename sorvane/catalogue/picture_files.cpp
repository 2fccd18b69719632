#include "sorvane/catalogue/picture_files.h"

#include <algorithm>
#include <array>

#include "runtime/data/text_compare.h"

namespace sorvane::catalogue {
namespace {

// JPEG, PNG, BMP, GIF, TIFF and icons under their usual names: the system's
// decoders read each of them by content, in the grid and in the viewer.
constexpr std::array<std::wstring_view, 12> kExtensions = {
    L"jpg", L"jpeg", L"jpe", L"jfif", L"jif", L"png", L"bmp", L"dib", L"gif", L"tif", L"tiff", L"ico",
};

}  // namespace

std::span<const std::wstring_view> PictureExtensions() { return kExtensions; }

bool IsPictureFile(std::wstring_view name) {
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring_view::npos) name.remove_prefix(slash + 1);
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring_view::npos) return false;
    const std::wstring_view ext = name.substr(dot + 1);
    return std::any_of(kExtensions.begin(), kExtensions.end(),
                       [ext](std::wstring_view known) { return rt::data::EqualNoCase(ext, known); });
}

}  // namespace sorvane::catalogue
