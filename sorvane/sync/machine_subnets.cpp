/*
 * Asks Windows for the IPv4 unicast addresses of all adapters and turns each into an
 * InterfaceSubnet with its on-link prefix, up state and loopback flag, the input of IsLocalSource
 * and ShownLocalAddress. On any failure the list comes back empty.
 */
#include "sorvane/sync/machine_subnets.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>

#include <memory>

namespace sorvane::sync {

std::vector<InterfaceSubnet> MachineSubnets() {
    std::vector<InterfaceSubnet> subnets;
    const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    // On a short buffer, GetAdaptersAddresses writes the size it needs into size, so each retry
    // allocates that size.
    ULONG size = 16384;
    std::unique_ptr<char[]> buffer;
    ULONG rc = ERROR_BUFFER_OVERFLOW;
    // The list may grow between the calls: a few tries.
    for (int attempt = 0; attempt < 3 && rc == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.reset(new (std::nothrow) char[size]);
        // A failed allocation returns the empty list rather than throwing.
        if (!buffer) return subnets;
        rc = GetAdaptersAddresses(AF_INET, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get()),
                                  &size);
    }
    // Three overflows in a row also end here with an empty list.
    if (rc != NO_ERROR) return subnets;
    for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get()); a; a = a->Next) {
        for (IP_ADAPTER_UNICAST_ADDRESS* u = a->FirstUnicastAddress; u; u = u->Next) {
            const SOCKADDR* sa = u->Address.lpSockaddr;
            if (!sa || sa->sa_family != AF_INET) continue;
            // The family was checked before this cast. The address is turned into host byte order,
            // first byte highest, and every address of an adapter takes that adapter's up and
            // loopback flags.
            const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
            subnets.push_back({ntohl(in->sin_addr.s_addr), static_cast<int>(u->OnLinkPrefixLength),
                               a->OperStatus == IfOperStatusUp, a->IfType == IF_TYPE_SOFTWARE_LOOPBACK});
        }
    }
    return subnets;
}

}  // namespace sorvane::sync
