/*
 * Turns datagram text into fields and back, reads the message code, and parses and prints dotted
 * IPv4 addresses. It also keeps a token bucket per source address that limits how many requests
 * are answered. Only RequestBudget holds state: its map keeps each address's bucket across calls
 * to Take.
 */
#include "sorvane/sync/protocol.h"

#include <algorithm>
#include <iterator>

#include "runtime/data/data.h"

namespace sorvane::sync {

std::vector<std::wstring> SplitFields(std::wstring_view text) {
    std::vector<std::wstring> fields;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(kSeparator, start);
        if (at == std::wstring_view::npos) break;
        fields.emplace_back(text.substr(start, at - start));
        // "102#@#$#PC" splits at position 3 into "102" and "PC"; a trailing separator leaves a
        // final empty field.
        start = at + kSeparator.size();
    }
    fields.emplace_back(text.substr(start));
    return fields;
}

std::optional<std::wstring> ComposeMessage(int code, std::initializer_list<std::wstring_view> fields) {
    std::wstring text = std::to_wstring(code);
    for (std::wstring_view f : fields) {
        // A field holding the separator fails the whole message, since SplitFields would cut that
        // field in two.
        if (f.find(kSeparator) != std::wstring_view::npos) return std::nullopt;
        text += kSeparator;
        text += f;
    }
    return text;
}

Code ReadCode(std::wstring_view field0) {
    double n = 0;
    if (!rt::data::ParseNumberText(field0, n)) return kScan;
    for (Code c : {kScan, kScanReply, kKeywordRequest, kKeywordReply, kFolderRequest, kFolder})
        if (n == static_cast<double>(c)) return c;
    return kNoCode;
}

std::size_t FieldsNeeded(Code code) {
    switch (code) {
        case kScanReply: return 2;
        case kKeywordRequest: return 3;
        case kKeywordReply: return 3;
        case kFolder: return 2;
        default: return 1;
    }
}

std::optional<std::uint32_t> ParseIPv4(std::wstring_view text) {
    std::uint32_t address = 0;
    size_t i = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (i >= text.size() || text[i] != L'.') return std::nullopt;
            ++i;
        }
        size_t digits = 0;
        unsigned value = 0;
        // digits < 4 stops reading after four digits so value cannot overflow, and the fourth
        // digit then fails the next check, as in "1234.0.0.1".
        while (i < text.size() && text[i] >= L'0' && text[i] <= L'9' && digits < 4) {
            value = value * 10 + static_cast<unsigned>(text[i] - L'0');
            ++i;
            ++digits;
        }
        // Leading zeros pass: "010" reads as 10.
        if (digits == 0 || digits > 3 || value > 255) return std::nullopt;
        address = (address << 8) | value;
    }
    if (i != text.size()) return std::nullopt;
    return address;
}

std::wstring IPv4Text(std::uint32_t address) {
    std::wstring text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (shift < 24) text += L'.';
        text += std::to_wstring((address >> shift) & 0xFFu);
    }
    return text;
}

double RequestBudget::Refilled(const Bucket& b, std::uint32_t now) const {
    // Unsigned subtraction keeps elapsed right across a wrap of the tick count. With count 100,
    // period 1000 and 0.5 tokens left, 30 ms later gives 0.5 + 3 = 3.5, capped at 100.
    const std::uint32_t elapsed = now - b.last;
    return std::min<double>(count_, b.tokens + static_cast<double>(elapsed) * count_ / periodMs_);
}

bool RequestBudget::Take(std::uint32_t address, std::uint32_t now) {
    // Spoofed sources must not grow the table without end: forget the
    // addresses whose budget is whole again.
    if (buckets_.size() > 4096) {
        // Pruning runs only above 4096 addresses and drops the buckets that are full again, since
        // such a bucket would be recreated full anyway.
        for (auto it = buckets_.begin(); it != buckets_.end();)
            it = Refilled(it->second, now) >= count_ ? buckets_.erase(it) : std::next(it);
    }
    // Above 65536 addresses a new source is turned down outright, while known ones keep their
    // budget.
    if (buckets_.size() > 65536 && !buckets_.count(address)) return false;
    // A new address starts with a full bucket; try_emplace leaves an existing bucket untouched.
    auto [it, added] = buckets_.try_emplace(address, Bucket{static_cast<double>(count_), now});
    Bucket& b = it->second;
    b.tokens = Refilled(b, now);
    b.last = now;
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

}  // namespace sorvane::sync
