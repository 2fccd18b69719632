// Tessavo control server: its class table and the four server entry points.
#include "tessavo/server/server.h"

#include "runtime/com/exports.h"

#include "Tessavo_h.h"

namespace tessavo {
namespace {

// Rows are added with the controls.
constexpr rt::com::ClassEntry kClasses[] = {
    {&CLSID_cEnums, L"cEnums", nullptr, 0},
};

}  // namespace

const rt::com::ServerInfo kServer{&LIBID_Tessavo, 1, 0, L"Tessavo", L"Tessavo", kClasses};

}  // namespace tessavo

RT_COM_SERVER_EXPORTS(tessavo::kServer)
