// The synchronisation datagram: text fields joined by "#@#$#", the code
// first. Splitting, composing, reading the code, the request budget per
// source address and IPv4 address texts. No Windows headers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::sync {

inline constexpr std::uint16_t kSyncPort = 7520;
inline constexpr std::wstring_view kSeparator = L"#@#$#";
inline constexpr const wchar_t* kBroadcastAddress = L"255.255.255.255";
// Code page of the text on the wire.
inline constexpr unsigned kWireCodePage = 936;
// A datagram longer than this (bytes on the wire) is dropped, and a message
// longer is not sent: far above a full path and a keyword list.
inline constexpr std::size_t kMaxDatagramBytes = 16384;

enum Code : int {
    kNoCode = 0,      // a number other than the six codes: ignored
    kScan = 101,      // who is there: the sender's computer name
    kScanReply = 102, // the replier's computer name
    kKeywordRequest = 103,  // picture path, folder on the receiver's side
    kKeywordReply = 104,    // picture path, keywords (and an empty field when no entry)
    kFolderRequest = 105,   // one empty field
    kFolder = 106,          // one folder
};

// The text split at every separator; empty fields are kept ("" gives one
// empty field).
std::vector<std::wstring> SplitFields(std::wstring_view text);

// The code, then each field after a separator. Nothing when a field holds
// the separator: it could not be read back as sent.
std::optional<std::wstring> ComposeMessage(int code, std::initializer_list<std::wstring_view> fields);

// Field 0 read as a number: a field that is no number (the empty text
// included) counts as 101; a number equal to one of the six codes gives that
// code ("102.0" is 102); any other number gives kNoCode.
Code ReadCode(std::wstring_view field0);

// The fields a message of `code` must have (the code included) to be
// handled; fewer make it malformed.
std::size_t FieldsNeeded(Code code);

// A dotted IPv4 address ("192.168.1.5") as a number, first byte highest;
// nothing for any other text.
std::optional<std::uint32_t> ParseIPv4(std::wstring_view text);
// The dotted text of an IPv4 address, first byte highest.
std::wstring IPv4Text(std::uint32_t address);

// Answers to one source address: `count` per `periodMs`, refilled
// continuously, a whole period's worth at most in hand. Time is a
// millisecond tick count; differences are unsigned 32-bit.
class RequestBudget {
public:
    explicit RequestBudget(int perSecond = 100) : RequestBudget(perSecond, 1000) {}
    RequestBudget(int count, std::uint32_t periodMs) : count_(count), periodMs_(periodMs ? periodMs : 1) {}
    // True (and one answer spent) when `address` may be answered at `now`.
    bool Take(std::uint32_t address, std::uint32_t now);

private:
    struct Bucket {
        double tokens;
        std::uint32_t last;
    };
    double Refilled(const Bucket& b, std::uint32_t now) const;
    int count_;
    std::uint32_t periodMs_;
    std::map<std::uint32_t, Bucket> buckets_;
};

}  // namespace sorvane::sync
