// The test's hands on KDE's compositor natively: keys and the pointer through KWin's
// fake input, the way KDE Connect and remote desktops drive it. One action a run:
//   kwin_fake_input key CODE        an evdev key code pressed and released
//   kwin_fake_input move-to X Y     the pointer to that point of the desktop
// Ends with 0 once KWin has taken it, 2 when KWin offers this program no fake input (the
// test's KWin runs without its permission checks), 1 on other failures.
#include "fake-input-client-protocol.h"

#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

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

int usage() {
    std::fprintf(stderr, "usage: kwin_fake_input key CODE | move-to X Y\n");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string action = argc > 1 ? argv[1] : "";
    if (!((action == "key" && argc == 3) || (action == "move-to" && argc == 4))) return usage();
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "kwin_fake_input: no Wayland display\n");
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip(display);
    if (globals.fakeInput == nullptr) {
        std::fprintf(stderr, "kwin_fake_input: the compositor offers no fake input\n");
        wl_display_disconnect(display);
        return 2;
    }
    org_kde_kwin_fake_input_authenticate(globals.fakeInput, "palumek tests", "drive the game");
    wl_display_roundtrip(display);
    if (action == "key") {
        const auto code = static_cast<uint32_t>(std::atoi(argv[2]));
        org_kde_kwin_fake_input_keyboard_key(globals.fakeInput, code,
                                             WL_KEYBOARD_KEY_STATE_PRESSED);
        wl_display_roundtrip(display);
        org_kde_kwin_fake_input_keyboard_key(globals.fakeInput, code,
                                             WL_KEYBOARD_KEY_STATE_RELEASED);
    } else {
        org_kde_kwin_fake_input_pointer_motion_absolute(globals.fakeInput,
                                                        wl_fixed_from_int(std::atoi(argv[2])),
                                                        wl_fixed_from_int(std::atoi(argv[3])));
    }
    // KWin drops what a fake device sent when the device goes before KWin has taken
    // it in: the connection stays a moment.
    wl_display_roundtrip(display);
    usleep(100000);
    const int done = wl_display_roundtrip(display);
    org_kde_kwin_fake_input_destroy(globals.fakeInput);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return done >= 0 ? 0 : 1;
}
