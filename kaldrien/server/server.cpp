// Kaldrien control server: its class table and the four server entry points.
#include "kaldrien/server/server.h"

#include "runtime/com/exports.h"

#include "Kaldrien_h.h"

namespace kaldrien {
namespace {

// Rows are added with the controls.
const std::span<const rt::com::ClassEntry> kClasses{};

}  // namespace

const rt::com::ServerInfo kServer{&LIBID_Kaldrien, 1, 0, L"Kaldrien", L"Kaldrien", kClasses};

}  // namespace kaldrien

RT_COM_SERVER_EXPORTS(kaldrien::kServer)
