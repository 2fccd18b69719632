// A test server for the private scroll bars: the same classes as in the
// library, but with a factory here, so that tests can make them on their own.
#include "runtime/com/exports.h"
#include "runtime/control/control.h"
#include "tessavo/scroll/private_bars.h"

namespace {

const rt::com::ClassEntry kClasses[] = {
    rt::control::ClassRow<tessavo::scroll::NxVScrollPrivate>(rt::com::kCreatable),
    rt::control::ClassRow<tessavo::scroll::NxHScrollPrivate>(rt::com::kCreatable),
};
const rt::com::ServerInfo kServer{&LIBID_TessavoScrollPrivate, 1, 0, L"TessavoScrollHost", L"TessavoScrollHost",
                                  kClasses};

}  // namespace

RT_COM_SERVER_EXPORTS(kServer)
