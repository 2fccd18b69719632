#include "sorvane/sync/wire_text.h"

#include <windows.h>

#include "sorvane/sync/protocol.h"

namespace sorvane::sync {

std::optional<std::string> EncodeWire(std::wstring_view text) {
    if (text.empty()) return std::string();
    if (text.size() > kMaxDatagramBytes) return std::nullopt;
    const int n = static_cast<int>(text.size());
    BOOL lossy = FALSE;
    const int size = WideCharToMultiByte(kWireCodePage, WC_NO_BEST_FIT_CHARS, text.data(), n, nullptr, 0,
                                         nullptr, &lossy);
    if (size <= 0 || lossy || static_cast<size_t>(size) > kMaxDatagramBytes) return std::nullopt;
    std::string bytes(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(kWireCodePage, WC_NO_BEST_FIT_CHARS, text.data(), n, bytes.data(), size, nullptr,
                            &lossy) != size || lossy)
        return std::nullopt;
    return bytes;
}

std::optional<std::wstring> DecodeWire(std::string_view bytes) {
    if (bytes.empty()) return std::wstring();
    if (bytes.size() > kMaxDatagramBytes) return std::nullopt;
    const int n = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(kWireCodePage, MB_ERR_INVALID_CHARS, bytes.data(), n, nullptr, 0);
    if (size <= 0) return std::nullopt;
    std::wstring text(static_cast<size_t>(size), L'\0');
    if (MultiByteToWideChar(kWireCodePage, MB_ERR_INVALID_CHARS, bytes.data(), n, text.data(), size) != size)
        return std::nullopt;
    return text;
}

}  // namespace sorvane::sync
