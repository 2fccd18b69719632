// The drop-down menu of Sorvane's buttons: its state across the pointer's
// messages and where it opens. No Windows headers.
#pragma once

#include <optional>

namespace sorvane::controls {

struct MenuState {
    bool attached = false;    // a menu is set
    bool showing = false;     // the menu is open
    bool justClosed = false;  // it closed over the button: the next press does not open it again

    // The pointer left the button. True when the open menu took it away
    // (that leave is no leave of the button's own).
    bool PointerLeft() {
        if (!attached) return false;
        if (showing) {
            showing = false;
            justClosed = true;
            return true;
        }
        justClosed = false;
        return false;
    }
};

struct MenuPlace {
    int x = 0, y = 0;
    int flags = 0;
};

// The point (client pixels of a w x h button) and the flags of the menu for
// an alignment 0..7, from the flags given (32: bottom-aligned, 8:
// right-aligned); nullopt for any other alignment.
inline std::optional<MenuPlace> PlaceMenu(int align, int w, int h, int flags) {
    switch (align) {
    case 0: return MenuPlace{0, h, flags};
    case 1: return MenuPlace{0, 0, 32};
    case 2: return MenuPlace{0, 0, flags | 8};
    case 3: return MenuPlace{w, 0, flags};
    case 4: return MenuPlace{0, 0, 32 | 8};
    case 5: return MenuPlace{0, h, flags | 8};
    case 6: return MenuPlace{w, 0, 32};
    case 7: return MenuPlace{w, h, flags};
    default: return std::nullopt;
    }
}

}  // namespace sorvane::controls
