// The real backend: an SDL2 window with a software surface, SDL2_mixer voices, XRandR modes.
#pragma once

#include "backend/Backend.h"
#include "backend/sdl/VideoDrivers.h"

#include <deque>
#include <memory>

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace backend {

class Presenter;
class SdlAudio;
class XrandrModes;

class SdlBackend final : public Backend {
  public:
    // Opens nothing; init() starts SDL. `appId` is the program's desktop entry name, the
    // Wayland app id (read by SDL only when its video starts).
    explicit SdlBackend(std::string appId = "palumek");
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Starts SDL's video and events, then the audio device (a missing audio device
    // only makes the game silent). Returns an empty text, or why video cannot start:
    // every driver tried, the display it tried, the cause and SDL's error.
    std::string init(VideoDriverChoice choice = VideoDriverChoice::Windowed);
    // The video driver SDL runs on, and what the window is presented through.
    std::string videoDriver() const { return driver_; }
    std::string presentPath() const;

    std::string openWindow(const WindowSpec& spec) override;
    void showWindow() override;
    void closeWindow() override;
    void setTitle(const std::string& title) override;
    PixelBuffer framebuffer() override;
    void present(std::span<const Rect> rects) override;
    void setPointerVisible(bool visible) override;

    bool waitEvent(Event& out, std::optional<int64_t> deadlineUs) override;
    int64_t nowUs() override;

    bool reserveTimer() override;
    void releaseTimer() override;

    void playEffect(const Pcm& pcm) override;
    int openMusic(const std::string& path, std::string& error) override;
    bool playMusic(int music, std::string& error) override;
    void closeMusic(int music) override;
    int64_t musicPositionMs(int music) override;
    int64_t musicLengthMs(int music) override;
    void rewindMusic(int music) override;

    std::vector<DisplayMode> displayModes() override;
    std::optional<DisplayMode> currentDisplayMode() override;
    bool changeDisplayMode(int width, int height) override;

  private:
    void shutdown();
    void translate(const SDL_Event& event);
    void translateWindowEvent(const SDL_Event& event);
    bool startVideo(const std::string& driver, std::string& error);
    std::string restartVideo();
    std::string makeWindow(const WindowSpec& spec);
    bool drawable() const;
    void fetchSurface();
    void convertShadow(const Rect& rect);
    void fitWindowToScreen(const Rect& monitor);
    bool changeWaylandMode(int width, int height);
    XrandrModes* modes();

    std::string appId_;
    bool videoStarted_ = false;
    std::string driver_;
    std::unique_ptr<Presenter> presenter_; // when SDL's window surface cannot be used
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr; // the window surface handed out last
    std::vector<uint32_t> shadow_;   // used when the surface is not 32-bit XRGB, or by presenter_
    bool useShadow_ = false;
    int width_ = 0, height_ = 0;
    std::deque<Event> pending_;  // translated, not yet returned
    uint32_t wakeEventType_ = 0; // SDL user event posted by the audio thread
    int timersReserved_ = 0;
    std::unique_ptr<SdlAudio> audio_;
    std::unique_ptr<XrandrModes> modes_;
    bool modesTried_ = false;
    bool screenChanged_ = false; // since SDL's video started
    bool pointerVisible_ = true;
};

// Creates the backend and starts SDL on the video driver SDL_VIDEODRIVER names, of any
// kind (tests and tools run on SDL's dummy driver); null with the reason when video
// cannot start.
std::unique_ptr<Backend> createSdlBackend(std::string& error);

} // namespace backend
