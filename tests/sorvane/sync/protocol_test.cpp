// The datagram codec: fields, codes, composing, the wire text in code page
// 936, IPv4 texts and the answer budget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sorvane/sync/protocol.h"
#include "sorvane/sync/wire_text.h"

using namespace sorvane::sync;
using Fields = std::vector<std::wstring>;

// Every exact "#@#$#" ends a field and empty fields are kept: n separators give n + 1 fields. So
// "" is one empty field, and "105#@#$#" is "105" and "". A shorter run such as "#@#$" stays field
// text.
TEST(SyncCodec, SplitsAtEverySeparatorAndKeepsEmptyFields) {
    const struct {
        const wchar_t* text;
        Fields fields;
    } cases[] = {
        {L"", {L""}},
        {L"101", {L"101"}},
        {L"105", {L"105"}},
        {L"105#@#$#", {L"105", L""}},
        {L"101#@#$#PC1", {L"101", L"PC1"}},
        {L"104#@#$#D:\\a\\x.jpg#@#$##@#$#", {L"104", L"D:\\a\\x.jpg", L"", L""}},
        {L"104#@#$#D:\\模型\\椅子.jpg#@#$#木 桌", {L"104", L"D:\\模型\\椅子.jpg", L"木 桌"}},
        {L"#@#$##@#$#", {L"", L"", L""}},
        // Case heeded; a partial separator is text.
        {L"106#@#$#a#@#$b#@#$#c", {L"106", L"a#@#$b", L"c"}},
        {L"106#@#$#a#@#$##@#$", {L"106", L"a", L"#@#$"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitFields(c.text), c.fields) << c.text;
}

// The code's number comes first, then each field after a separator. A field holding the whole
// separator would split into two on the other side, so composing fails instead.
TEST(SyncCodec, ComposesWhatSplitsBackAndRefusesAFieldHoldingTheSeparator) {
    EXPECT_EQ(ComposeMessage(101, {L"PC1"}), L"101#@#$#PC1");
    EXPECT_EQ(ComposeMessage(105, {L""}), L"105#@#$#");
    EXPECT_EQ(ComposeMessage(104, {L"D:\\a\\x.jpg", L"", L""}), L"104#@#$#D:\\a\\x.jpg#@#$##@#$#");
    const Fields round = {L"103", L"D:\\图库\\木 椅.jpg", L" E:\\远端 "};
    // Splitting the composed text gives back the code text and both fields, blanks and all.
    EXPECT_EQ(SplitFields(*ComposeMessage(103, {round[1], round[2]})), round);

    EXPECT_FALSE(ComposeMessage(104, {L"D:\\a#@#$#b.jpg", L"k"}));
    EXPECT_FALSE(ComposeMessage(104, {L"D:\\a.jpg", L"x#@#$#y"}));
    EXPECT_TRUE(ComposeMessage(104, {L"D:\\a.jpg", L"x#@#$y"})) << "not the whole separator";
}

// Field 0 is read as a number, so "102.0", " 103 " and "1.04e2" pass. Text that is no number at
// all maps to kScan. A number that is fractional, negative or outside 101 to 106 maps to kNoCode.
TEST(SyncCodec, ReadsFieldZeroAsANumber) {
    const struct {
        const wchar_t* field;
        Code code;
    } cases[] = {
        {L"101", kScan}, {L"102", kScanReply}, {L"103", kKeywordRequest}, {L"104", kKeywordReply},
        {L"105", kFolderRequest}, {L"106", kFolder},
        {L"102.0", kScanReply}, {L" 103 ", kKeywordRequest}, {L"1.04e2", kKeywordReply},
        // Not a number: answered as a scan.
        {L"", kScan}, {L"abc", kScan}, {L"10x", kScan}, {L"一〇一", kScan},
        // Other numbers: ignored.
        {L"100", kNoCode}, {L"107", kNoCode}, {L"102.5", kNoCode}, {L"-101", kNoCode}, {L"0", kNoCode},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadCode(c.field), c.code) << c.field;
}

// 101 and 105 need only field 0, while 102 and 106 need two fields. 103 and 104 need three, and an
// empty third field still counts. "" reads as a scan and so needs one.
TEST(SyncCodec, KnowsTheFieldsEachCodeNeeds) {
    const struct {
        const wchar_t* text;
        bool enough;
    } cases[] = {
        {L"101", true}, {L"", true}, {L"105", true},
        {L"102", false}, {L"102#@#$#PC2", true},
        {L"103#@#$#D:\\a.jpg", false}, {L"103#@#$#D:\\a.jpg#@#$#E:\\b", true},
        {L"104#@#$#D:\\a.jpg", false}, {L"104#@#$#D:\\a.jpg#@#$#", true},
        {L"106", false}, {L"106#@#$#", true},
    };
    for (const auto& c : cases) {
        const Fields f = SplitFields(c.text);
        // f[0] always exists: splitting "" still yields one field.
        EXPECT_EQ(f.size() >= FieldsNeeded(ReadCode(f[0])), c.enough) << c.text;
    }
}

TEST(SyncCodec, WireTextIsCodePage936BothWays) {
    // "椅" is D2 CE in code page 936.
    EXPECT_EQ(EncodeWire(L"104#@#$#D:\\椅.jpg"), std::string("104#@#$#D:\\\xD2\xCE.jpg"));
    EXPECT_EQ(DecodeWire("106#@#$#E:\\\xC4\xA3\xD0\xCD"), std::wstring(L"106#@#$#E:\\模型"));
    // Empty text is valid both ways, not a failure.
    EXPECT_EQ(EncodeWire(L""), std::string());
    EXPECT_EQ(DecodeWire(""), std::wstring());
    const std::wstring chinese = L"103#@#$#D:\\三维模型\\家具 椅子.jpg#@#$#E:\\图库";
    EXPECT_EQ(DecodeWire(*EncodeWire(chinese)), chinese);

    // Text the code page cannot hold is not sent (no '?' in its place).
    EXPECT_FALSE(EncodeWire(L"104#@#$#a.jpg#@#$#\U0001F600"));
    EXPECT_FALSE(EncodeWire(L"104#@#$#a.jpg#@#$#\u0e01"));  // Thai
    // Bytes that are no code page text are not read: a lead byte without
    // its trail byte, an invalid trail byte.
    EXPECT_FALSE(DecodeWire("101#@#$#\xD2"));
    EXPECT_FALSE(DecodeWire("101#@#$#\xD2\x7F"));
}

// The limit counts encoded bytes: exactly kMaxDatagramBytes passes and one byte more fails, on
// both the encoding and the decoding side.
TEST(SyncCodec, RefusesOversizedTextOnTheWire) {
    const std::string atLimit(kMaxDatagramBytes, 'a');
    EXPECT_TRUE(DecodeWire(atLimit));
    EXPECT_FALSE(DecodeWire(atLimit + "a"));
    EXPECT_TRUE(EncodeWire(std::wstring(kMaxDatagramBytes, L'a')));
    EXPECT_FALSE(EncodeWire(std::wstring(kMaxDatagramBytes + 1, L'a')));
    // Two bytes a character: half as many fit.
    EXPECT_TRUE(EncodeWire(std::wstring(kMaxDatagramBytes / 2, L'椅')));
    EXPECT_FALSE(EncodeWire(std::wstring(kMaxDatagramBytes / 2 + 1, L'椅')));
}

TEST(SyncCodec, ReadsDottedIPv4Addresses) {
    const struct {
        const wchar_t* text;
        std::optional<std::uint32_t> address;
    } cases[] = {
        {L"127.0.0.1", 0x7F000001u}, {L"255.255.255.255", 0xFFFFFFFFu}, {L"192.168.1.5", 0xC0A80105u},
        {L"0.0.0.0", 0u}, {L"192.168.001.005", 0xC0A80105u},
        {L"", std::nullopt}, {L"256.1.1.1", std::nullopt}, {L"1.2.3", std::nullopt}, {L"1.2.3.4.5", std::nullopt},
        {L"1.2.3.4 ", std::nullopt}, {L" 1.2.3.4", std::nullopt}, {L"1..2.3", std::nullopt},
        {L"1.2.3.0004", std::nullopt}, {L"host", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseIPv4(c.text), c.address) << c.text;
}

// Each address holds up to 100 answers, refilled at one per 10 ms. Traced: 100 of 150 pass at t0.
// At 9 ms only 0.9 of an answer has refilled, so it is refused; at 10 ms one passes. After 5000 ms
// the refill stops at 100, not 500. t0 + 5010 wraps past zero.
TEST(SyncCodec, BudgetsAnswersPerSourceAddress) {
    RequestBudget budget(100);
    const std::uint32_t a = 0x0A000001, b = 0x0A000002;
    const std::uint32_t t0 = 0xFFFFFF00u;  // the tick count wraps during the test
    int taken = 0;
    for (int i = 0; i < 150; ++i) taken += budget.Take(a, t0);
    EXPECT_EQ(taken, 100) << "a second's worth in hand";
    EXPECT_TRUE(budget.Take(b, t0)) << "another address has its own budget";
    EXPECT_FALSE(budget.Take(a, t0 + 9)) << "less than one answer refilled";
    EXPECT_TRUE(budget.Take(a, t0 + 10));
    EXPECT_FALSE(budget.Take(a, t0 + 10));
    taken = 0;
    for (int i = 0; i < 150; ++i) taken += budget.Take(a, t0 + 10 + 5000);
    EXPECT_EQ(taken, 100) << "never more than a second's worth after a pause";
}

// Two requests per 10000 ms period, so one comes back every 5000 ms: none at 4999, one at 5000,
// and it is spent by 5001.
TEST(SyncCodec, BudgetsFolderRequestsOverALongerPeriod) {
    RequestBudget budget(2, 10000);
    const std::uint32_t a = 0x0A000001;
    EXPECT_TRUE(budget.Take(a, 0));
    EXPECT_TRUE(budget.Take(a, 0));
    EXPECT_FALSE(budget.Take(a, 0)) << "a period's worth in hand";
    EXPECT_FALSE(budget.Take(a, 4999)) << "one request refills in half the period";
    EXPECT_TRUE(budget.Take(a, 5000));
    EXPECT_FALSE(budget.Take(a, 5001));
}
