/*
 * Decides from an interface list whether a datagram source counts as local and which address this
 * machine displays as its own; both are pure functions of the list passed in.
 */
#include "sorvane/sync/local_network.h"

namespace sorvane::sync {

bool IsLocalSource(std::uint32_t source, const std::vector<InterfaceSubnet>& interfaces) {
    if (source == 0 || source == 0xFFFFFFFFu || (source >> 28) == 0xE) return false;
    if ((source >> 24) == 127) return true;
    for (const InterfaceSubnet& i : interfaces) {
        if (i.address == 0 || i.prefixLength < 1 || i.prefixLength > 32) continue;
        // Prefix 24 gives mask 0xFFFFFF00. The shift stays within 0..31 because the prefix was
        // checked to be 1..32.
        const std::uint32_t mask = 0xFFFFFFFFu << (32 - i.prefixLength);
        if ((source & mask) != (i.address & mask)) continue;
        // /31 and /32 have no network or broadcast address.
        const std::uint32_t host = source & ~mask;
        if (i.prefixLength <= 30 && (host == 0 || host == ~mask)) continue;
        return true;
    }
    return false;
}

std::uint32_t ShownLocalAddress(const std::vector<InterfaceSubnet>& interfaces) {
    constexpr std::uint32_t kLoopback = 0x7F000001u;
    // An interface counts as loopback by its flag or by a 127.x.x.x address. The first pass skips
    // both; the second takes any 127.x.x.x address, even from a down interface.
    auto isLoopback = [](const InterfaceSubnet& i) { return i.loopback || (i.address >> 24) == 127; };
    for (const InterfaceSubnet& i : interfaces)
        if (i.up && i.address != 0 && !isLoopback(i)) return i.address;
    for (const InterfaceSubnet& i : interfaces)
        if ((i.address >> 24) == 127) return i.address;
    // Reached only when neither pass found an address, e.g. for an empty list.
    return kLoopback;
}

}  // namespace sorvane::sync
