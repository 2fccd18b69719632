/*
 * Converts message text to and from code page bytes, refusing anything over kMaxDatagramBytes in
 * either direction.
 */
#include "sorvane/sync/wire_text.h"

#include "runtime/control/codepage.h"
#include "sorvane/sync/protocol.h"

namespace sorvane::sync {

std::optional<std::string> EncodeWire(std::wstring_view text) {
    // Every character takes at least one byte, so text longer than the limit cannot fit, and it is
    // refused before any conversion.
    if (text.size() > kMaxDatagramBytes) return std::nullopt;
    std::optional<std::string> bytes = rt::control::EncodeExact(kWireCodePage, text);
    if (bytes && bytes->size() > kMaxDatagramBytes) return std::nullopt;
    return bytes;
}

std::optional<std::wstring> DecodeWire(std::string_view bytes) {
    if (bytes.size() > kMaxDatagramBytes) return std::nullopt;
    return rt::control::DecodeExact(kWireCodePage, bytes);
}

}  // namespace sorvane::sync
