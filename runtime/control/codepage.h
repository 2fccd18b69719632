// Text in a Windows code page (936, the system's ANSI code page ...) and
// back, for formats that fix their encoding: text files in the ANSI code
// page, captions counted in ANSI bytes, datagrams in code page 936.
//
// Two forms:
// - exact: nothing is lost either way. Text the code page cannot hold (no
//   best-fit look-alikes, no '?') and bytes that are not valid text of the
//   code page (a lead byte without its trail byte) give nothing;
// - as the system's ANSI calls convert: a character the code page lacks
//   becomes the code page's default character ('?'), invalid bytes become
//   U+FFFD or their code page's nearest reading.
// Empty text is empty bytes and back. No Windows headers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rt::control {

inline constexpr unsigned kAnsiCodePage = 0;   // CP_ACP: the system's ANSI code page

std::optional<std::string> EncodeExact(unsigned codePage, std::wstring_view text);
std::optional<std::wstring> DecodeExact(unsigned codePage, std::string_view bytes);

std::string Encode(unsigned codePage, std::wstring_view text);
std::wstring Decode(unsigned codePage, std::string_view bytes);

// The length in bytes of `text` in the code page (the second form).
std::size_t EncodedLength(unsigned codePage, std::wstring_view text);

}  // namespace rt::control
