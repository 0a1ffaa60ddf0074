// Lists the compositor's globals on a connection of our own, closed again at once.
#include "backend/sdl/wayland/WaylandGlobals.h"

#include <wayland-client.h>

#include <array>
#include <cstring>

namespace backend {

namespace {

struct Needed {
    const char* interface;
    const char* what;
    bool offered = false;
};

// SDL 2's driver ends the program with a crash, not an error, where the seat is
// missing (weston's headless output has none).
using NeededList = std::array<Needed, 4>;

void onGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    for (Needed& needed : *static_cast<NeededList*>(data))
        if (std::strcmp(interface, needed.interface) == 0) needed.offered = true;
}
void onGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kListener = {onGlobal, onGlobalRemove};

} // namespace

std::string missingWaylandInterfaces() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return {};
    NeededList needed{{{"wl_compositor", "surfaces"},
                       {"wl_shm", "shared-memory buffers"},
                       {"xdg_wm_base", "desktop windows"},
                       {"wl_seat", "a keyboard and a pointer"}}};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kListener, &needed);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered) return {};
    std::string missing;
    for (const Needed& n : needed) {
        if (n.offered) continue;
        missing += (missing.empty() ? "" : ", ") + std::string(n.interface) + " (" + n.what + ")";
    }
    return missing;
}

} // namespace backend
