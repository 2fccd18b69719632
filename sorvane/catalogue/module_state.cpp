/*
 * Holds the program's one ModuleState, made on the first call.
 */
#include "sorvane/catalogue/module_state.h"

namespace sorvane::catalogue {

ModuleState& State() {
    static ModuleState state;
    return state;
}

}  // namespace sorvane::catalogue
