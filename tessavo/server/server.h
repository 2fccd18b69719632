#pragma once

#include "runtime/com/server.h"

namespace tessavo {
// The library's identity and class table.
extern const rt::com::ServerInfo kServer;
}
