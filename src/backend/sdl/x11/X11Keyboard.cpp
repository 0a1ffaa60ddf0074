// The right Alt key's part in the X server's keyboard map, read through XKB.
#include "backend/sdl/x11/X11Keyboard.h"
#include "backend/sdl/x11/X11Window.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <cstring>

namespace backend {

std::optional<bool> x11RightAltIsAltGr(SDL_Window* window) {
    Display* display = nullptr;
    unsigned long xwindow = 0;
    if (!x11WindowOf(window, display, xwindow)) return std::nullopt;
    // The key is found by its XKB name, which names the same physical key whatever the
    // keycodes of the server.
    XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (keyboard == nullptr) return false;
    bool altGr = false;
    if (XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success && keyboard->names &&
        keyboard->names->keys) {
        for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code) {
            if (std::strncmp(keyboard->names->keys[code].name, "RALT", XkbKeyNameLength) != 0)
                continue;
            const KeySym first = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0);
            altGr = first == XK_ISO_Level3_Shift || first == XK_Mode_switch;
            break;
        }
    }
    XkbFreeNames(keyboard, XkbKeyNamesMask, True);
    XkbFreeKeyboard(keyboard, 0, True);
    return altGr;
}

} // namespace backend
