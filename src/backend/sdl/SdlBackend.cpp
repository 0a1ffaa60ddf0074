// Starting and stopping SDL, the clock, the timer count and the hand-off to the voices.
#include "backend/sdl/SdlBackend.h"
#include "backend/sdl/X11Window.h"

#include "backend/sdl/SdlAudio.h"
#include "backend/sdl/TerminalSignals.h"
#include "backend/sdl/XrandrModes.h"

#include <SDL.h>

#include <chrono>

namespace backend {

SdlBackend::SdlBackend() = default;

SdlBackend::~SdlBackend() {
    shutdown();
}

std::string SdlBackend::init() {
    if (videoStarted_) return {};
    // Without this SDL draws the window surface through software OpenGL, which costs
    // milliseconds per present instead of microseconds.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A full-screen window must stay up when another window takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Closing the window is one close request, not also a quit event.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::string error = std::string("cannot start the video: ") + SDL_GetError();
        SDL_Quit();
        return error;
    }
    videoStarted_ = true;
    endOnHangup();
    if (std::string(SDL_GetCurrentVideoDriver()) == "x11") tolerateGoneWindows();
    wakeEventType_ = SDL_RegisterEvents(1);
    audio_ = std::make_unique<SdlAudio>(wakeEventType_);
    audio_->open();
    return {};
}

void SdlBackend::shutdown() {
    if (!videoStarted_) return;
    audio_.reset();
    modes_.reset();
    closeWindow();
    restoreHangup();
    SDL_Quit();
    videoStarted_ = false;
    pending_.clear();
}

int64_t SdlBackend::nowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// SDL has no limit of its own on timers: the layer's timers are counted, never refused.
bool SdlBackend::reserveTimer() {
    ++timersReserved_;
    return true;
}

void SdlBackend::releaseTimer() {
    if (timersReserved_ > 0) --timersReserved_;
}

void SdlBackend::playEffect(const Pcm& pcm) {
    if (audio_) audio_->playEffect(pcm);
}

int SdlBackend::openMusic(const std::string& path, std::string& error) {
    if (!audio_) {
        error = "no audio device: the backend was not started";
        return 0;
    }
    return audio_->openMusic(path, error);
}

bool SdlBackend::playMusic(int music, std::string& error) {
    if (!audio_) {
        error = "no audio device: the backend was not started";
        return false;
    }
    return audio_->playMusic(music, error);
}

void SdlBackend::closeMusic(int music) {
    if (audio_) audio_->closeMusic(music);
}

int64_t SdlBackend::musicPositionMs(int music) {
    return audio_ ? audio_->positionMs(music) : 0;
}

int64_t SdlBackend::musicLengthMs(int music) {
    return audio_ ? audio_->lengthMs(music) : 0;
}

void SdlBackend::rewindMusic(int music) {
    if (audio_) audio_->rewind(music);
}

std::unique_ptr<Backend> createSdlBackend(std::string& error) {
    auto backend = std::make_unique<SdlBackend>();
    error = backend->init();
    if (!error.empty()) return nullptr;
    return backend;
}

} // namespace backend
