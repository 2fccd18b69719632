/*
 * Converts between UTF-16 text and a code page's bytes with WideCharToMultiByte and
 * MultiByteToWideChar, calling each twice: once to measure the result, then once to fill it.
 * ToBytes and ToText serve both public forms. The exact functions return nullopt on any loss or
 * invalid input, and the lenient functions turn failure into an empty result.
 */
#include "runtime/control/codepage.h"

#include <windows.h>

#include <climits>

namespace rt::control {
namespace {

// Windows counts in int: longer text is refused rather than cut.
bool Fits(std::size_t n) { return n <= static_cast<std::size_t>(INT_MAX); }

// flags 0 with no lossy check is the ANSI calls' conversion.
std::optional<std::string> ToBytes(unsigned codePage, std::wstring_view text, bool exact) {
    // Empty input returns here because the API calls treat a zero length as an error.
    if (text.empty()) return std::string();
    if (!Fits(text.size())) return std::nullopt;
    const int n = static_cast<int>(text.size());
    BOOL lossy = FALSE;
    // UTF-8 and UTF-7 take neither these flags nor a lossy report.
    BOOL* lost = exact && codePage != CP_UTF8 && codePage != CP_UTF7 ? &lossy : nullptr;
    const DWORD flags = lost ? WC_NO_BEST_FIT_CHARS : 0;
    const int size = WideCharToMultiByte(codePage, flags, text.data(), n, nullptr, 0, nullptr, lost);
    // A size of 0 is failure; lossy set means some character had no exact mapping.
    if (size <= 0 || lossy) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // The fill must produce exactly the measured size; any other count is failure.
    if (WideCharToMultiByte(codePage, flags, text.data(), n, bytes.data(), size, nullptr, lost) != size || lossy)
        return std::nullopt;
    if (exact && !lost) {
        // No lossy report for this code page: a round trip tells.
        const std::optional<std::wstring> back = DecodeExact(codePage, bytes);
        if (!back || *back != text) return std::nullopt;
    }
    return bytes;
}

std::optional<std::wstring> ToText(unsigned codePage, std::string_view bytes, bool exact) {
    if (bytes.empty()) return std::wstring();
    if (!Fits(bytes.size())) return std::nullopt;
    const int n = static_cast<int>(bytes.size());
    // MB_ERR_INVALID_CHARS makes invalid sequences fail the whole call instead of being replaced.
    const DWORD flags = exact ? MB_ERR_INVALID_CHARS : 0;
    const int size = MultiByteToWideChar(codePage, flags, bytes.data(), n, nullptr, 0);
    if (size <= 0) return std::nullopt;
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    if (MultiByteToWideChar(codePage, flags, bytes.data(), n, text.data(), size) != size) return std::nullopt;
    return text;
}

}  // namespace

std::optional<std::string> EncodeExact(unsigned codePage, std::wstring_view text) {
    return ToBytes(codePage, text, true);
}

std::optional<std::wstring> DecodeExact(unsigned codePage, std::string_view bytes) {
    return ToText(codePage, bytes, true);
}

std::string Encode(unsigned codePage, std::wstring_view text) {
    // A lenient failure, such as input longer than INT_MAX, gives empty bytes, the same as empty
    // text.
    return ToBytes(codePage, text, false).value_or(std::string());
}

std::wstring Decode(unsigned codePage, std::string_view bytes) {
    return ToText(codePage, bytes, false).value_or(std::wstring());
}

std::size_t EncodedLength(unsigned codePage, std::wstring_view text) {
    // This uses the same flags as Encode, so it gives Encode's length. It returns 0 for empty
    // text, text that is too long, or a failed call.
    if (text.empty() || !Fits(text.size())) return 0;
    const int size =
        WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    return size > 0 ? static_cast<std::size_t>(size) : 0;
}

}  // namespace rt::control
