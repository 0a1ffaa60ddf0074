// The real backend: an SDL2 window with a software surface, SDL2_mixer voices, XRandR modes.
#pragma once

#include "backend/Backend.h"
#include "backend/sdl/ScaledPicture.h"
#include "backend/sdl/VideoDrivers.h"
#include "base/TimerPeriod.h"

#include <chrono>
#include <deque>
#include <memory>

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace backend {

class ConnectionWait;
class DisplayDriver;
class Presenter;
class SdlAudio;
class TuneVoice;

class SdlBackend final : public Backend {
  public:
    // Opens nothing; init() starts SDL. `appId` is the program's desktop entry name, the
    // Wayland app id (read by SDL only when its video starts).
    explicit SdlBackend(std::string appId = "palumek");
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Starts SDL's video and events; the audio device follows after the first frame
    // (a missing audio device only makes the game silent). Returns an empty text, or
    // why video cannot start: every driver tried, the display it tried, the cause and
    // SDL's error.
    std::string init(VideoDriverChoice choice = VideoDriverChoice::Windowed);
    // The video driver SDL runs on, and what the window is presented through.
    std::string videoDriver() const;
    // Starts the audio now and waits (bounded) until the effects can play: the effect
    // voice connected, or the audio device open (else the first sound or the first wait
    // with a window starts it, without waiting).
    void startAudio();

    Result<void> openWindow(const WindowLook& look) override;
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
    Result<int> openMusic(const std::string& path) override;
    Result<void> playMusic(int music) override;
    void closeMusic(int music) override;
    int64_t musicPositionMs(int music) override;
    int64_t musicLengthMs(int music) override;
    void rewindMusic(int music) override;

    std::vector<DisplayMode> displayModes() override;
    std::optional<DisplayMode> currentDisplayMode() override;
    bool changeDisplayMode(int width, int height) override;

  private:
    void shutdown();
    SdlAudio* audio(); // opens the audio device the first time
    void endAudio();
    static constexpr std::chrono::milliseconds kAudioEndLimit{800};
    bool waitEventSdl(Event& out, std::optional<int64_t> deadlineUs);
    std::optional<int64_t> waitUntil(std::optional<int64_t> deadlineUs, int64_t now);
    void pump();
    void pumpWhenIdleLong();
    void presentNow(std::span<const Rect> rects);
    void sendFrame(); // what was drawn since the last, in one write
    void readInput(ConnectionWait& connection);
    bool fastMotion(int64_t now) const;
    void queuePointerMove(int x, int y);
    void queueCloseRequest();
    bool takeTranslated(Event& out);
    bool translateQueued();
    void translate(const SDL_Event& event);
    void translateWindowEvent(const SDL_Event& event);
    bool startVideo(DisplayDriver& display, std::string& error);
    bool rightAltIsAltGr();
    std::string openWindowOrSayWhy(const WindowLook& look); // empty when it opened
    std::string restartVideo();
    std::string makeWindow(const WindowLook& look);
    bool drawable() const;
    void fetchSurface();
    PixelBuffer windowPixels();
    void convertShadow(const Rect& rect);
    // A point of the window as SDL gives it (in the desktop's points), in the game's
    // picture: at the window's pixels, then in the stretched mode's picture.
    int pictureX(int windowX) const;
    int pictureY(int windowY) const;

    std::string appId_;
    bool videoStarted_ = false;
    std::unique_ptr<DisplayDriver> display_; // what the display system SDL runs on needs
    // The mode asked for where the desktop keeps the monitor's own (Wayland, Xwayland).
    ScaledPicture scaled_;
    std::unique_ptr<ConnectionWait> wait_; // the window's, where SDL's own wait is not used
    std::unique_ptr<Presenter> presenter_; // when SDL's window surface is not used
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr; // the window surface handed out last
    std::vector<uint32_t> shadow_;   // used when the surface is not 32-bit XRGB, or by presenter_
    bool useShadow_ = false;
    int width_ = 0, height_ = 0;     // the window's pixels
    int points_ = 0, pointRows_ = 0; // and its size in the desktop's points
    std::deque<Event> pending_;      // translated, not yet returned
    uint32_t keyModifiers_ = 0;      // of the last key down, for the text it types
    bool rightAltKnown_ = false, rightAltIsAltGr_ = false;
    uint32_t wakeEventType_ = 0; // SDL user event posted by the audio thread and the tunes
    int wakeFd_ = -1;            // eventfd they write to wake the wait
    int64_t lastLookUs_ = 0;     // the X connection was last looked at
    int64_t lastPumpUs_ = 0;     // SDL's pump last ran
    // A wait whose deadline has passed looks at the connection only this long after
    // the last look; an idle wait pumps SDL's events at least this often.
    static constexpr int64_t kBusyLookUs = 4000;
    static constexpr int64_t kIdlePumpUs = 1000000;
    // After pointer motion less than two of these apart, the wait looks at the
    // connection again only this much later (unless its deadline comes first): at most
    // 125 looks a second while a fast mouse moves, whatever its rate; a key or click
    // then waits at most this long.
    static constexpr int64_t kMotionCalmUs = 8000;
    int64_t lastMotionUs_ = 0;                                   // the last pointer motion was read
    int64_t previousMotionUs_ = 0;                               // and the one before it
    static constexpr int64_t kTickUs = base::kTimerResolutionUs; // the game's timer
    // While the loop's next timer is due within a tick, the wait does not wake for
    // input: the connection is read when the timer is due, and what came is drawn with
    // the timer's frame, as it would be anyway.
    static constexpr int64_t kReadAtDeadlineUs = kTickUs;
    // What is presented waits for the loop's next wait, but never longer than a tick.
    static constexpr int64_t kLongestHoldUs = kTickUs;
    std::vector<Rect> held_; // presented, not yet sent
    int64_t heldSinceUs_ = 0;
    int timersReserved_ = 0;
    std::unique_ptr<SdlAudio> audio_;
    std::unique_ptr<TuneVoice> music_;
    bool audioPending_ = false;  // audio_ is made, its device not yet opened
    bool screenChanged_ = false; // since SDL's video started
    bool pointerVisible_ = true;
};

// Creates the backend and starts SDL on the video driver SDL_VIDEODRIVER names, of any
// kind (tests and tools run on SDL's dummy driver); null with the reason when video
// cannot start.
std::unique_ptr<Backend> createSdlBackend(std::string& error);

} // namespace backend
