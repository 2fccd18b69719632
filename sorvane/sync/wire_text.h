// A message's text on the wire: code page 936, no terminator, at most
// kMaxDatagramBytes. Both directions are strict: text the code page cannot
// hold is not sent, and bytes that are not valid code page text are not
// read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorvane::sync {

std::optional<std::string> EncodeWire(std::wstring_view text);
std::optional<std::wstring> DecodeWire(std::string_view bytes);

}  // namespace sorvane::sync
