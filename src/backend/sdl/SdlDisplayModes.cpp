// Display modes: the driver's own (XRandR on X11, SDL's scaled modes on Wayland).
#include "backend/sdl/SdlBackend.h"

#include "backend/sdl/DisplayDriver.h"

namespace backend {

std::vector<DisplayMode> SdlBackend::displayModes() {
    return display_ ? display_->displayModes() : std::vector<DisplayMode>{};
}

std::optional<DisplayMode> SdlBackend::currentDisplayMode() {
    return display_ ? display_->currentDisplayMode(window_) : std::nullopt;
}

bool SdlBackend::changeDisplayMode(int width, int height) {
    return display_ && display_->changeDisplayMode(window_, width, height, screenChanged_);
}

} // namespace backend
