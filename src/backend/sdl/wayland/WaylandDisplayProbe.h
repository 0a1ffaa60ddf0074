// Why SDL's wayland driver could not start, for the message of a failed start: the
// compositor's socket named by WAYLAND_DISPLAY, found and tried.
#pragma once

#include <string>

namespace backend {

// The display and what stands in the way there ("no Wayland socket at ...", "connection
// refused"); never empty.
std::string waylandDisplayProblem();
// The display the driver is to start on, for a message: Wayland display "wayland-0".
std::string waylandDisplayShown();

} // namespace backend
