// Which of SDL's video drivers the game tries, and why one of them could not start.
#pragma once

#include <string>
#include <vector>

namespace backend {

// Which drivers a start may use.
enum class VideoDriverChoice {
    // A player's start: only drivers that show a window on a desktop (the table's).
    // SDL_VIDEODRIVER may pick one of them; SDL's offscreen and dummy drivers, which it
    // falls back to on its own, are never used.
    Windowed,
    // Tests and tools: SDL_VIDEODRIVER names the driver, whatever it is; without it the
    // same drivers as for a player.
    AsNamed,
};

struct VideoDriverPlan {
    std::vector<std::string> drivers; // to try in this order
    std::string refusal;              // set when none may be tried, and why
};

// The drivers to try. Without SDL_VIDEODRIVER: each driver of the table whose display
// variable is set, in the table's order (x11 when DISPLAY is set, then wayland when
// WAYLAND_DISPLAY is set, so that where both are there the game runs through Xwayland
// as on any X desktop).
VideoDriverPlan planVideoDrivers(VideoDriverChoice choice);

// The message for a start where no driver worked: every driver tried, the display it
// tried, the cause and SDL's own error.
struct VideoDriverFailure {
    std::string driver;
    std::string problem;  // from the display driver: DisplayDriver::problem
    std::string sdlError; // SDL_GetError after the driver failed
};
std::string describeVideoFailure(const std::vector<VideoDriverFailure>& failures);

} // namespace backend
