/*
 * Checks that a 32-bit OLE colour uses one of the top-byte layouts colour.h accepts and turns an
 * accepted value into 0x00BBGGRR, asking the caller's function for system colours.
 */
#include "runtime/control/colour.h"

namespace rt::control {

bool IsValidOleColour(OleColour c) {
    switch (c >> 24) {
    case 0x00:
    case 0x02:
        return true;
    case 0x80:
        return (c & 0x00FFFF00u) == 0 && SystemColourIndex(c) <= kMaxSystemColour;
    default:
        return false;
    }
}

std::optional<Rgb> TranslateOleColour(OleColour c, SystemColourFn systemColour) {
    if (!IsValidOleColour(c)) return std::nullopt;
    if (IsSystemColour(c)) {
        if (!systemColour) return std::nullopt;
        return systemColour(SystemColourIndex(c)) & 0x00FFFFFFu;
    }
    return c & 0x00FFFFFFu;
}

}  // namespace rt::control
