/*
 * Converts UTF-16 text to UTF-8 by hand, pairing surrogates itself, and wraps UTF-16 buffers
 * handed over by SQLite as views without copying them.
 */
#include "runtime/data/sqlite_text.h"

#include <cstdint>

namespace rt::data {

std::string Utf8(std::wstring_view w) {
    std::string out;
    out.reserve(w.size() * 3);
    for (size_t i = 0; i < w.size(); ++i) {
        std::uint32_t c = static_cast<std::uint16_t>(w[i]);
        // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x1F600,
        // written as F0 9F 98 80. An unpaired surrogate is written as its own three-byte sequence.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < w.size()) {
            const std::uint32_t lo = static_cast<std::uint16_t>(w[i + 1]);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring_view View16(const void* p, int bytes) {
    // The byte count is halved to count wchar_t units; a null pointer gives an empty view.
    return p ? std::wstring_view(static_cast<const wchar_t*>(p), static_cast<size_t>(bytes) / 2)
             : std::wstring_view();
}

}  // namespace rt::data
