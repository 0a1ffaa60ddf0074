// SDL on a Wayland compositor: buffers of our own in shared memory for the picture, and
// SDL's scaled full-screen modes for the display modes.
#pragma once

#include "backend/sdl/DisplayDriver.h"

namespace backend {

class WaylandDriver final : public DisplayDriver {
  public:
    WaylandDriver() : DisplayDriver("wayland") {}

    std::string displayShown() const override;
    std::string problem() const override;
    std::unique_ptr<Presenter> presenter(SDL_Window* window) override;
    std::vector<DisplayMode> displayModes() override;
    std::optional<DisplayMode> currentDisplayMode(SDL_Window* window) override;
    bool changeDisplayMode(SDL_Window* window, int width, int height, bool& screenChanged) override;
};

} // namespace backend
