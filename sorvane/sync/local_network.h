// Which sources a request is answered to: this machine (loopback) and the
// subnets of its own interfaces; and which address the machine shows as its
// own. Pure logic over the interface list; the
// list itself comes from the system (machine_subnets.cpp). No Windows
// headers.
#pragma once

#include <cstdint>
#include <vector>

namespace sorvane::sync {

// One IPv4 address of an interface (first byte highest) and the length of
// its on-link prefix.
struct InterfaceSubnet {
    std::uint32_t address = 0;
    int prefixLength = 0;
    bool up = true;         // the interface passes packets
    bool loopback = false;  // the interface is the machine's loopback
};

// True for a loopback source (127.0.0.0/8) and for a source inside the
// subnet of one of `interfaces`, other than that subnet's network and
// broadcast addresses (which no sender has). Never for 0.0.0.0,
// 255.255.255.255 or a multicast address. An interface without an address
// or with a prefix outside 1..32 adds no subnet.
bool IsLocalSource(std::uint32_t source, const std::vector<InterfaceSubnet>& interfaces);

// The address this machine shows as its own: the first address of an up
// interface that is not loopback; else the first loopback address; else
// 127.0.0.1.
std::uint32_t ShownLocalAddress(const std::vector<InterfaceSubnet>& interfaces);

}  // namespace sorvane::sync
