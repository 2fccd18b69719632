// A large valid PNG that is small on disk, written without an encoder.
#pragma once

#include <cstdint>
#include <string>

namespace svtest {

// A PNG of width x height grey pixels of value 0 whose image data, one run
// of zero bytes, is coded as deflate matches of 258 bytes (13 bits each): a
// 20000 x 20000 picture takes 2.5 MB and writes at once.
inline std::string BlackPng(std::uint32_t width, std::uint32_t height) {
    std::string deflate;
    std::uint32_t acc = 0;
    int bits = 0;
    const auto put = [&](std::uint32_t value, int count) {  // least significant bit first
        acc |= value << bits;
        for (bits += count; bits >= 8; bits -= 8, acc >>= 8) deflate.push_back(char(acc & 0xFF));
    };
    const auto code = [&](std::uint32_t c, int length) {  // Huffman codes go most significant bit first
        std::uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) reversed |= ((c >> i) & 1) << (length - 1 - i);
        put(reversed, length);
    };
    const std::uint64_t total = std::uint64_t(width + 1) * height;  // a filter byte before each row
    put(1, 1);          // the last block,
    put(1, 2);          // fixed codes
    code(0x30, 8);      // literal 0
    std::uint64_t left = total - 1;
    for (; left >= 258; left -= 258) {
        code(0xC5, 8);  // length 258
        code(0, 5);     // distance 1
    }
    for (; left > 0; --left) code(0x30, 8);
    code(0, 7);  // end of block
    if (bits) put(0, 8 - bits);
    const std::uint32_t adler = std::uint32_t(total % 65521) << 16 | 1;

    const auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    const auto chunk = [&](const char* type, const std::string& data) {
        const std::string body = type + data;
        std::uint32_t crc = 0xFFFFFFFF;
        for (unsigned char c : body) {
            crc ^= c;
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
        }
        return be32(std::uint32_t(data.size())) + body + be32(~crc);
    };
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR", be32(width) + be32(height) + std::string("\x08\x00\x00\x00\x00", 5)) +
           chunk("IDAT", "\x78\x01" + deflate + be32(adler)) + chunk("IEND", "");
}

}  // namespace svtest
