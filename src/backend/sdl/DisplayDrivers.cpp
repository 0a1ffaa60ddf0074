// The table of display drivers, and the driver made by its row.
#include "backend/sdl/DisplayDrivers.h"

#include "backend/sdl/DisplayDriver.h"
#include "backend/sdl/wayland/WaylandDriver.h"
#include "backend/sdl/x11/X11Driver.h"

#include <array>

namespace backend {

namespace {

template <class Driver> std::unique_ptr<DisplayDriver> make(std::string name) {
    return std::make_unique<Driver>(std::move(name));
}

constexpr std::array kDrivers = {
    DisplayDriverRow{"x11", "DISPLAY", make<X11Driver>},
    DisplayDriverRow{"wayland", "WAYLAND_DISPLAY", make<WaylandDriver>},
};

} // namespace

std::span<const DisplayDriverRow> displayDrivers() {
    return kDrivers;
}

// Any other of SDL's drivers (dummy, offscreen, in tests and tools) is driven SDL's way.
std::unique_ptr<DisplayDriver> makeDisplayDriver(const std::string& name) {
    for (const DisplayDriverRow& row : kDrivers)
        if (name == row.name) return row.make(name);
    return std::make_unique<DisplayDriver>(name);
}

} // namespace backend
