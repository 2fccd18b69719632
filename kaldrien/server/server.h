#pragma once

#include "runtime/com/server.h"

namespace kaldrien {
// The library's identity and class table.
extern const rt::com::ServerInfo kServer;
}
