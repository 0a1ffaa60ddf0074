// SDL on an X server: our own wait on its connection, X images for the picture, XRandR
// for the display modes, and the window requests SDL has no call for.
#pragma once

#include "backend/sdl/DisplayDriver.h"

#include <memory>

namespace backend {

class XrandrModes;

class X11Driver final : public DisplayDriver {
  public:
    explicit X11Driver(std::string name);
    ~X11Driver() override;

    void beforeVideoStart() override;
    void setWindowClass(SDL_Window* window, const std::string& name) override;
    bool markFullscreen(SDL_Window* window) override;
    std::string displayShown() const override;
    std::string problem() const override;
    std::unique_ptr<Presenter> presenter(SDL_Window* window) override;
    std::unique_ptr<Presenter> presenterWithoutSurface(SDL_Window* window,
                                                       std::string& error) override;
    bool show(SDL_Window* window) override;
    void destroyWindow(SDL_Window* window) override;
    std::unique_ptr<ConnectionWait> waitFor(SDL_Window* window, int wakeFd) override;
    std::optional<bool> rightAltIsAltGr(SDL_Window* window) override;
    bool scalesModes() override;
    std::vector<DisplayMode> displayModes() override;
    std::optional<DisplayMode> currentDisplayMode(SDL_Window* window) override;
    bool changeDisplayMode(SDL_Window* window, int width, int height, bool& screenChanged) override;

  private:
    XrandrModes* modes();

    std::unique_ptr<XrandrModes> modes_;
    bool modesTried_ = false;
};

} // namespace backend
