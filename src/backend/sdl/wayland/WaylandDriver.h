// SDL on a Wayland compositor: buffers of our own in shared memory for the picture; the
// compositor owns the monitor's mode, so display modes are the game's stretched picture.
#pragma once

#include "backend/sdl/DisplayDriver.h"

namespace backend {

class WaylandDriver final : public DisplayDriver {
  public:
    explicit WaylandDriver(std::string name) : DisplayDriver(std::move(name)) {}

    std::string displayShown() const override;
    std::string problem() const override;
    std::unique_ptr<Presenter> presenter(SDL_Window* window) override;
    std::string cannotStart() override;
    bool scalesModes() override { return true; }
    std::optional<DisplayMode> currentDisplayMode(SDL_Window* window) override;
};

} // namespace backend
