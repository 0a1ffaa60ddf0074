// A backend with no devices: a virtual clock, a queue of scripted events, an in-memory
// screen, voices that record what was asked of them and a list of fake display modes.
// Tests and benchmarks run the real program on it.
//
// Time only moves when waitEvent has nothing to hand out: it then jumps the clock to
// the deadline, as long as the deadline is within the limit the driver allows
// (unlimited by default). Past that limit, or when waiting with no deadline, it calls
// the idle hook, which must queue events or raise the limit; with no hook it fails.
#pragma once

#include "backend/Backend.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace backend {

class HeadlessBackend : public Backend {
  public:
    static constexpr int64_t kNoLimit = INT64_MAX;

    explicit HeadlessBackend(int screenWidth = 800, int screenHeight = 600);

    // Backend
    Result<void> openWindow(const WindowLook& look) override;
    void showWindow() override { windowShown_ = true; }
    void closeWindow() override;
    void setTitle(const std::string& title) override { title_ = title; }
    PixelBuffer framebuffer() override;
    void present(std::span<const Rect> rects) override;
    void setPointerVisible(bool visible) override { pointerVisible_ = visible; }
    bool waitEvent(Event& out, std::optional<int64_t> deadlineUs) override;
    int64_t nowUs() override { return now_; }
    bool reserveTimer() override;
    void releaseTimer() override;
    void playEffect(const Pcm& pcm) override;
    Result<int> openMusic(const std::string& path) override;
    Result<void> playMusic(int music) override;
    void closeMusic(int music) override;
    int64_t musicPositionMs(int music) override;
    int64_t musicLengthMs(int music) override;
    void rewindMusic(int music) override;
    std::vector<DisplayMode> displayModes() override { return modes_; }
    std::optional<DisplayMode> currentDisplayMode() override;
    bool changeDisplayMode(int width, int height) override;

    // The driver's side.
    void push(const Event& event) { queue_.push_back(event); }
    bool hasQueuedEvents() const { return !queue_.empty(); }
    void setTimeLimit(int64_t limitUs) { limit_ = limitUs; }
    int64_t timeLimit() const { return limit_; }
    // Called when waitEvent would have to wait past the limit; receives the deadline
    // (or nullopt for "no deadline").
    void setIdleHook(std::function<void(std::optional<int64_t>)> hook) { idle_ = std::move(hook); }
    // Time spent inside a handler: the clock moves on without any waiting.
    void spend(int64_t us) { now_ += us; }

    // What a player would see: the pixels presented so far.
    uint32_t screenPixel(int x, int y) const;
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }
    const std::vector<uint32_t>& screen() const { return screen_; }
    bool writePpm(const std::string& path) const;
    bool windowOpen() const { return windowOpen_; }
    bool windowShown() const { return windowShown_; }
    bool pointerVisible() const { return pointerVisible_; }
    const std::string& title() const { return title_; }
    const WindowLook& windowLook() const { return look_; }
    IconImage icon() const { return icon_; }
    int presentCount() const { return presents_; }
    int waitCount() const { return waits_; }

    // The effect voice's log: every request, with its time.
    struct EffectPlay {
        int64_t atUs;
        Pcm pcm;
    };
    const std::vector<EffectPlay>& effects() const { return effects_; }
    // The effect that is audible now (its samples not yet run out), or null.
    const EffectPlay* effectPlaying() const;

    // The music voice: every call in order ("open premio.mp3", "play 1", "close 1",
    // "rewind 1") and the tune that plays now.
    const std::vector<std::string>& musicLog() const { return musicLog_; }
    int musicPlaying() const; // the handle, or 0
    void setMusicLengthMs(int64_t ms) { musicLengthMs_ = ms; }
    void setAudioAvailable(bool available) { audio_ = available; }
    // What the decoders make of a tune whose file passes the file check: with false,
    // such a tune is refused as bytes with no sound in them are.
    void setTunesDecode(bool decode) { tunesDecode_ = decode; }

    void setDisplayModes(std::vector<DisplayMode> modes) { modes_ = std::move(modes); }
    // Under a window manager the window follows a new mode only when the manager
    // resizes it, some time later: with false, a mode change leaves the window's size
    // and resizeWindow plays the manager's part.
    void setWindowFollowsMode(bool follows) { windowFollowsMode_ = follows; }
    void resizeWindow(int width, int height) { resize(width, height); }
    int modeWidth() const { return modeWidth_; }
    const std::vector<std::pair<int, int>>& modeRequests() const { return modeRequests_; }
    void setTimersAvailable(int count) { timersFree_ = count; }

  private:
    struct Music {
        std::string path;
        bool playing = false;
        int64_t startedUs = 0; // clock at position 0 of the current playback
        int64_t stoppedAtMs = 0;
        bool finishPosted = false;
    };
    Music* music(int handle);
    void postMusicEnds();
    void resize(int width, int height);

    int width_; // the window's size, which is its framebuffer's
    int height_;
    int modeWidth_; // the display mode's size
    int modeHeight_;
    bool windowFollowsMode_ = true;
    std::vector<uint32_t> framebuffer_;
    std::vector<uint32_t> screen_;
    WindowLook look_;
    IconImage icon_;
    std::string title_;
    bool windowOpen_ = false;
    bool windowShown_ = false;
    bool pointerVisible_ = true;
    int presents_ = 0;
    int waits_ = 0;

    int64_t now_ = 0;
    int64_t limit_ = kNoLimit;
    std::deque<Event> queue_;
    std::function<void(std::optional<int64_t>)> idle_;
    int timersFree_ = 1000;

    bool audio_ = true;
    bool tunesDecode_ = true;
    std::vector<EffectPlay> effects_;
    std::vector<std::string> musicLog_;
    std::vector<std::pair<int, Music>> musics_;
    int nextMusic_ = 1;
    int64_t musicLengthMs_ = 3000;

    std::vector<DisplayMode> modes_;
    std::vector<std::pair<int, int>> modeRequests_;
};

} // namespace backend
