// What a Wayland compositor offers its clients, asked before SDL's driver starts on it.
#pragma once

#include <string>

namespace backend {

// The interfaces SDL's wayland driver cannot start without that the compositor named
// by WAYLAND_DISPLAY does not offer, for the message of a failed start ("wl_seat (a
// keyboard and a pointer)"); empty when all are there or the compositor cannot be
// reached (SDL then says why itself).
std::string missingWaylandInterfaces();

} // namespace backend
