// The test's hands on KDE's compositor natively: keys and the pointer through KWin's
// fake input, the way KDE Connect and remote desktops drive it.
// Reads one command a line on standard input and answers each with one line, "ok" once
// KWin has taken it in, or "error ...":
//   key CODE        an evdev key code pressed and released
//   move-to X Y     the pointer to that point of the desktop
// Its fake device lasts as long as the program: KWin drops what a fake device sent when
// the device goes before KWin has taken it in, so the device stays for the whole test.
#include "fake-input-client-protocol.h"

#include <wayland-client.h>

#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

struct Globals {
    org_kde_kwin_fake_input* fakeInput = nullptr;
};

void announced(void* data, wl_registry* registry, uint32_t name, const char* interface,
               uint32_t version) {
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) != 0) return;
    // Keys came with the fourth version.
    if (version < 4) return;
    static_cast<Globals*>(data)->fakeInput = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}

void removed(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {announced, removed};

// A round trip: KWin answers once it has handled every request sent before it.
std::string takenIn(wl_display* display) {
    return wl_display_roundtrip(display) >= 0 ? "ok" : "error the connection to KWin broke";
}

std::string handle(wl_display* display, org_kde_kwin_fake_input* fakeInput,
                   const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "key") {
        uint32_t code = 0;
        if (!(words >> code)) return "error key CODE";
        org_kde_kwin_fake_input_keyboard_key(fakeInput, code, WL_KEYBOARD_KEY_STATE_PRESSED);
        if (const std::string pressed = takenIn(display); pressed != "ok") return pressed;
        org_kde_kwin_fake_input_keyboard_key(fakeInput, code, WL_KEYBOARD_KEY_STATE_RELEASED);
        return takenIn(display);
    }
    if (command == "move-to") {
        int x = 0, y = 0;
        if (!(words >> x >> y)) return "error move-to X Y";
        org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput, wl_fixed_from_int(x),
                                                        wl_fixed_from_int(y));
        return takenIn(display);
    }
    return "error unknown command " + command;
}

} // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    Globals globals;
    wl_registry* registry = nullptr;
    std::string problem;
    if (display == nullptr) {
        problem = "error no Wayland display";
    } else {
        registry = wl_display_get_registry(display);
        wl_registry_add_listener(registry, &kRegistryListener, &globals);
        wl_display_roundtrip(display);
        if (globals.fakeInput == nullptr) {
            problem = "error the compositor offers no fake input";
        } else {
            org_kde_kwin_fake_input_authenticate(globals.fakeInput, "palumek tests",
                                                 "drive the game");
            if (wl_display_roundtrip(display) < 0) problem = "error KWin refused the fake input";
        }
    }
    for (std::string line; std::getline(std::cin, line);)
        std::cout << (problem.empty() ? handle(display, globals.fakeInput, line) : problem)
                  << std::endl;
    if (globals.fakeInput != nullptr) org_kde_kwin_fake_input_destroy(globals.fakeInput);
    if (registry != nullptr) wl_registry_destroy(registry);
    if (display != nullptr) wl_display_disconnect(display);
    return problem.empty() ? 0 : 1;
}
