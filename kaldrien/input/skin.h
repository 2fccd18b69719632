// The pictures of the Kaldrien input controls, drawn as pixel arrays. No
// Windows headers: skin_bitmap.h turns them into bitmaps.
#pragma once

#include <cstdint>
#include <vector>

namespace kaldrien::skin {

// Pixels are 0x00RRGGBB; kClear marks a transparent pixel.
inline constexpr std::uint32_t kClear = 0xFF000000u;

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // rows top down
    std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

constexpr std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
}

// VH_Scroll's eleven pictures of one orientation, by index: 0 first arrow,
// 1 second arrow, 2 track, 3/4/5 thumb start, middle, end, 6/7 arrows
// pressed, 8/9/10 thumb pressed. Arrows and middles are 16 x 16; caps 2 x 16
// (horizontal) or 16 x 2 (vertical).
inline constexpr int kScrollPictures = 11;
Picture ScrollPicture(int index, bool vertical);

// Qd_ComboBox_Text's drop button, 21 x 20: 0 normal, 1 hot, 2 pressed.
Picture DropButtonPicture(int index);

// Colours the controls' tests and drawing share.
inline constexpr std::uint32_t kArrowBorder = Rgb(134, 213, 253);
inline constexpr std::uint32_t kArrowBorderPressed = Rgb(85, 193, 247);
inline constexpr std::uint32_t kChevron = Rgb(53, 130, 198);
inline constexpr std::uint32_t kChevronPressed = Rgb(23, 89, 147);
inline constexpr std::uint32_t kTrackFrom = Rgb(246, 249, 250);
inline constexpr std::uint32_t kTrackTo = Rgb(226, 237, 239);

}  // namespace kaldrien::skin
