// Display modes: the driver's own (XRandR on X11), or, where the desktop keeps the
// monitor's mode for itself (Wayland, Xwayland), the game's picture stretched over its
// full-screen window.
#include "backend/sdl/SdlBackend.h"

#include "backend/sdl/DisplayDriver.h"

#include <algorithm>
#include <array>
#include <utility>

namespace backend {

namespace {

// The sizes a monitor commonly offers, largest first, as a stretched picture offers
// them: any of them fills the whole output.
constexpr std::array<std::pair<int, int>, 14> kScaledSizes{{{2560, 1440},
                                                            {1920, 1200},
                                                            {1920, 1080},
                                                            {1680, 1050},
                                                            {1600, 1200},
                                                            {1600, 900},
                                                            {1440, 900},
                                                            {1366, 768},
                                                            {1280, 1024},
                                                            {1280, 800},
                                                            {1280, 720},
                                                            {1024, 768},
                                                            {800, 600},
                                                            {640, 480}}};

} // namespace

std::vector<DisplayMode> SdlBackend::displayModes() {
    if (!display_) return {};
    if (!display_->scalesModes()) return display_->displayModes();
    // The monitor's own mode first, then the others at its depth and rate.
    const DisplayMode monitor = display_->currentDisplayMode(window_).value_or(DisplayMode{});
    std::vector<DisplayMode> list;
    if (monitor.width > 0) list.push_back(monitor);
    for (const auto& [width, height] : kScaledSizes) {
        if (width == monitor.width && height == monitor.height) continue;
        list.push_back(DisplayMode{width, height, monitor.bitsPerPixel, monitor.refreshHz, 0});
    }
    return list;
}

std::optional<DisplayMode> SdlBackend::currentDisplayMode() {
    if (!display_) return std::nullopt;
    std::optional<DisplayMode> monitor = display_->currentDisplayMode(window_);
    if (monitor && scaled_.on()) {
        monitor->width = scaled_.width();
        monitor->height = scaled_.height();
    }
    return monitor;
}

// A stretched mode lasts while the window does; the monitor's own mode ends it. The
// window keeps its size, so the game hears of the new one as a size change, as it does
// when a window manager fits a window to a new mode.
bool SdlBackend::changeDisplayMode(int width, int height) {
    if (!display_) return false;
    if (!display_->scalesModes())
        return display_->changeDisplayMode(window_, width, height, screenChanged_);
    if (window_ == nullptr) return false;
    const std::vector<DisplayMode> offered = displayModes();
    if (std::none_of(offered.begin(), offered.end(), [&](const DisplayMode& mode) {
            return mode.width == width && mode.height == height;
        })) {
        return false;
    }
    const std::optional<DisplayMode> monitor = display_->currentDisplayMode(window_);
    if (monitor && monitor->width == width && monitor->height == height) {
        scaled_.stop();
    } else {
        scaled_.start(width, height);
    }
    Event resized;
    resized.kind = Event::Kind::Resized;
    resized.x = width;
    resized.y = height;
    pending_.push_back(resized);
    return true;
}

} // namespace backend
