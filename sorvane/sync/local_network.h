// Which sources a request is answered to: this machine (loopback) and the
// subnets of its own interfaces. Pure logic over the interface list; the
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
};

// True for a loopback source (127.0.0.0/8) and for a source inside the
// subnet of one of `interfaces`, other than that subnet's network and
// broadcast addresses (which no sender has). Never for 0.0.0.0,
// 255.255.255.255 or a multicast address. An interface without an address
// or with a prefix outside 1..32 adds no subnet.
bool IsLocalSource(std::uint32_t source, const std::vector<InterfaceSubnet>& interfaces);

}  // namespace sorvane::sync
