// The display drivers the game knows, one row each, in the shape of SDL's own list of
// video drivers: the one place that names them.
#pragma once

#include <memory>
#include <span>
#include <string>

namespace backend {

class DisplayDriver;

struct DisplayDriverRow {
    // SDL's name of the video driver, as SDL_VIDEODRIVER asks for it.
    const char* name;
    // The variable that names a display of its kind: where it is set, a start without
    // SDL_VIDEODRIVER asks for this driver.
    const char* displayVariable;
    // Makes the driver, given its name.
    std::unique_ptr<DisplayDriver> (*make)(std::string name);
};

// In the order a start tries them where several displays are named: x11 first, so that
// where Xwayland runs too the game runs through it, as on any X desktop.
std::span<const DisplayDriverRow> displayDrivers();

} // namespace backend
