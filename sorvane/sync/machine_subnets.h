// The machine's IPv4 interface addresses with their on-link prefixes and
// whether each interface is up and is loopback, as the system reports them
// (GetAdaptersAddresses).
#pragma once

#include <vector>

#include "sorvane/sync/local_network.h"

namespace sorvane::sync {

// Empty when the system cannot tell: then only loopback sources count as
// local.
std::vector<InterfaceSubnet> MachineSubnets();

}  // namespace sorvane::sync
