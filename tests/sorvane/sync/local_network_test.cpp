// Which sources a request is answered to: loopback and the subnets of the
// machine's interfaces, never a network or broadcast address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sorvane/sync/local_network.h"
#include "sorvane/sync/protocol.h"

using namespace sorvane::sync;

namespace {

std::uint32_t A(const wchar_t* text) { return *ParseIPv4(text); }

TEST(LocalNetwork, AnswersLoopbackAndTheInterfacesSubnetsOnly) {
    const std::vector<InterfaceSubnet> lan = {
        {A(L"192.168.1.20"), 24},
        {A(L"10.20.30.40"), 20},   // 10.20.16.0 - 10.20.31.255
        {A(L"172.16.5.1"), 31},    // a point-to-point pair: both addresses hosts
        {A(L"100.64.0.9"), 32},    // only itself
        {A(L"203.0.113.7"), 0},    // no prefix: no subnet
        {0, 24},                   // no address
    };
    const struct {
        const wchar_t* source;
        bool local;
    } cases[] = {
        {L"127.0.0.1", true},         // loopback
        {L"127.45.6.7", true},
        {L"192.168.1.20", true},      // the machine itself
        {L"192.168.1.1", true},       // on-link
        {L"192.168.1.254", true},
        {L"192.168.1.255", false},    // the subnet's broadcast address
        {L"192.168.1.0", false},      // its network address
        {L"192.168.2.1", false},      // off-link, one bit beyond the prefix
        {L"192.168.0.255", false},
        {L"10.20.16.1", true},        // a /20: the prefix is not a whole byte
        {L"10.20.31.254", true},
        {L"10.20.31.255", false},
        {L"10.20.32.1", false},
        {L"10.20.15.255", false},
        {L"172.16.5.0", true},        // /31
        {L"172.16.5.1", true},
        {L"172.16.5.2", false},
        {L"100.64.0.9", true},        // /32
        {L"100.64.0.8", false},
        {L"203.0.113.8", false},      // an interface without a prefix adds nothing
        {L"0.0.0.1", false},          // the empty interface adds nothing
        {L"8.8.8.8", false},          // the internet
        {L"255.255.255.255", false},  // the broadcast address
        {L"0.0.0.0", false},
        {L"224.0.0.1", false},        // multicast
        {L"239.255.255.250", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsLocalSource(A(c.source), lan), c.local) << c.source;
}

TEST(LocalNetwork, WithoutInterfacesOnlyLoopbackIsLocal) {
    EXPECT_TRUE(IsLocalSource(A(L"127.0.0.1"), {}));
    EXPECT_FALSE(IsLocalSource(A(L"192.168.1.1"), {}));
}

}  // namespace
