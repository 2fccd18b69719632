// Stored picture bytes for control tests: a small BMP file of one colour,
// the same file with a header field that lies about its data, and a byte
// array value of a property bag holding either.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/com/ptr.h"

namespace svtest {

// A w x h 24-bit bottom-up BMP file in one colour.
inline std::vector<std::uint8_t> SolidBmp(int w, int h, COLORREF colour) {
    const std::uint32_t stride = (std::uint32_t(w) * 3 + 3) & ~3u;
    std::vector<std::uint8_t> b(54 + std::size_t(stride) * h, 0);
    const auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); };
    b[0] = 'B', b[1] = 'M';
    put32(2, std::uint32_t(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(w));
    put32(22, std::uint32_t(h));
    b[26] = 1, b[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &b[54 + std::size_t(y) * stride + std::size_t(x) * 3];
            p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour);
        }
    return b;
}

// Header fields of a BMP file set to values that send a loader past the bytes.
struct BmpLie {
    const char* field;
    std::size_t at;
    std::uint32_t value;
};
inline constexpr BmpLie kBmpLies[] = {
    {"pixel-data offset", 10, 0xFFFFFF00},
    {"header size", 14, 0x7FFFFFF0},
    {"width", 18, 0x00100000},
};

inline std::vector<std::uint8_t> Lying(std::vector<std::uint8_t> bmp, const BmpLie& lie) {
    std::memcpy(&bmp[lie.at], &lie.value, 4);
    return bmp;
}

// A property bag's byte array value.
inline rt::com::Variant ByteArray(const std::vector<std::uint8_t>& bytes) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = SafeArrayCreateVector(VT_UI1, 0, ULONG(bytes.size()));
    void* data = nullptr;
    if (v.parray && SUCCEEDED(SafeArrayAccessData(v.parray, &data))) {
        if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
        SafeArrayUnaccessData(v.parray);
    }
    rt::com::Variant out(v);
    VariantClear(&v);
    return out;
}

}  // namespace svtest
