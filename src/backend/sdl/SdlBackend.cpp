// Starting and stopping SDL, the clock, the timer count and the hand-off to the voices.
#include "backend/sdl/SdlBackend.h"

#include "backend/sdl/DisplayDriver.h"
#include "backend/sdl/Presenter.h"
#include "backend/sdl/SdlBuild.h"
#include "backend/sdl/VideoStartGuard.h"
#include "backend/sdl/audio/SdlAudio.h"
#include "backend/sdl/tune/TuneVoice.h"

#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <sys/eventfd.h>
#include <unistd.h>

namespace backend {

SdlBackend::SdlBackend(std::string appId) : appId_(std::move(appId)) {}

SdlBackend::~SdlBackend() {
    shutdown();
}

std::string SdlBackend::init(VideoDriverChoice choice) {
    if (videoStarted_) return {};
    // A full-screen window must stay up when another window takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Closing the window is one close request, not also a quit event.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The compositor finds the desktop entry (and its icon) by the app id. SDL reads
    // it from the environment when its video starts; no other thread runs yet.
    if (!appId_.empty()) setenv("SDL_VIDEO_WAYLAND_WMCLASS", appId_.c_str(), 1);

    const VideoDriverPlan plan = planVideoDrivers(choice);
    if (!plan.refusal.empty()) return "cannot start the video: " + plan.refusal;
    std::vector<VideoDriverFailure> failures;
    for (const std::string& driver : plan.drivers) {
        std::unique_ptr<DisplayDriver> display = makeDisplayDriver(driver);
        std::string error;
        if (startVideo(*display, error)) {
            display_ = std::move(display);
            break;
        }
        failures.push_back({driver, display->problem(), error});
    }
    if (!videoStarted_) {
        SDL_Quit();
        return describeVideoFailure(failures);
    }
    // SDL's audio starts again for every sound after a silence and announces each
    // device it finds: nothing here asks for those events.
    SDL_EventState(SDL_AUDIODEVICEADDED, SDL_IGNORE);
    SDL_EventState(SDL_AUDIODEVICEREMOVED, SDL_IGNORE);
    wakeEventType_ = SDL_RegisterEvents(1);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    audio_ = std::make_unique<SdlAudio>(wakeEventType_, wakeFd_);
    music_ = std::make_unique<TuneVoice>(wakeEventType_, wakeFd_);
    // The audio device is opened after the first frame (at the first wait) or for the
    // first sound, whichever comes first: the first frame does not wait for it.
    audioPending_ = true;
    return {};
}

// Starts SDL's video on this driver alone; false with SDL's error when it does not start.
bool SdlBackend::startVideo(DisplayDriver& display, std::string& error) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, display.name().c_str(), SDL_HINT_OVERRIDE);
    error = display.cannotStart();
    if (!error.empty()) return false;
    display.beforeVideoStart();
    SDL_ClearError();
    const std::string sdl = sdlIsSdl3Underneath() ? "SDL 3 (under sdl2-compat)" : "SDL";
    bool started = false;
    {
        const VideoStartGuard guard(std::string(program_invocation_short_name) +
                                    ": cannot start the video: " + display.name() + " on " +
                                    display.displayShown() + ": " + sdl +
                                    " crashed as its video started\n");
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!started) {
        error = SDL_GetError();
        return false;
    }
    videoStarted_ = true;
    return true;
}

std::string SdlBackend::videoDriver() const {
    return display_ ? display_->name() : std::string();
}

SdlAudio* SdlBackend::audio() {
    if (audioPending_) {
        audioPending_ = false;
        audio_->open();
    }
    return audio_.get();
}

void SdlBackend::startAudio() {
    if (audio_) audio()->waitStarted();
}

namespace {

// What the thread that ends the audio takes along.
struct AudioEnd {
    std::unique_ptr<SdlAudio> audio;
    std::promise<void> ended;
};

int endAudioOnItsThread(void* data) {
    const std::unique_ptr<AudioEnd> end(static_cast<AudioEnd*>(data));
    end->audio.reset();
    end->ended.set_value();
    return 0;
}

} // namespace

// The audio ends after the window, within a bound: SDL's device may wait for a thread
// that waits for a sound server that no longer answers. Past the bound the process ends
// without it, its window already gone. The thread is SDL's own: SDL frees what it keeps
// for a thread (the text of its last error) only for the threads it started.
void SdlBackend::endAudio() {
    if (!audio_) return;
    auto end = std::make_unique<AudioEnd>();
    end->audio = std::move(audio_);
    std::future<void> done = end->ended.get_future();
    SDL_Thread* thread = SDL_CreateThread(endAudioOnItsThread, "audio-end", end.get());
    if (thread == nullptr) {
        (void)end.release(); // no thread: the audio is left to the process's end
        return;
    }
    (void)end.release(); // the thread's now
    SDL_DetachThread(thread);
    if (done.wait_for(kAudioEndLimit) == std::future_status::ready) return;
    std::fprintf(stderr, "%s: the audio did not close; the game ends without it\n",
                 program_invocation_short_name);
    std::fflush(nullptr);
    _exit(0);
}

void SdlBackend::shutdown() {
    if (!videoStarted_) return;
    music_.reset(); // the tune's player ends with it
    closeWindow();
    endAudio();
    audioPending_ = false;
    display_.reset();
    SDL_Quit();
    if (wakeFd_ >= 0) close(wakeFd_);
    wakeFd_ = -1;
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
    if (audio_) audio()->playEffect(pcm);
}

Result<void> SdlBackend::openWindow(const WindowLook& look) {
    // After a change of mode SDL's video starts again here (restartVideo).
    if (audio_ && screenChanged_) audio_->waitForWorker();
    std::string error = openWindowOrSayWhy(look);
    if (error.empty()) return {};
    return Failure{Failure::Kind::Failed, std::move(error)};
}

Result<int> SdlBackend::openMusic(const std::string& path) {
    if (!music_)
        return Failure{Failure::Kind::NoDevice, "no audio device: the backend was not started"};
    return music_->openMusic(path);
}

Result<void> SdlBackend::playMusic(int music) {
    if (!music_)
        return Failure{Failure::Kind::NoDevice, "no audio device: the backend was not started"};
    return music_->playMusic(music);
}

void SdlBackend::closeMusic(int music) {
    if (music_) music_->closeMusic(music);
}

int64_t SdlBackend::musicPositionMs(int music) {
    return music_ ? music_->positionMs(music) : 0;
}

int64_t SdlBackend::musicLengthMs(int music) {
    return music_ ? music_->lengthMs(music) : 0;
}

void SdlBackend::rewindMusic(int music) {
    if (music_) music_->rewind(music);
}

std::unique_ptr<Backend> createSdlBackend(std::string& error) {
    auto backend = std::make_unique<SdlBackend>();
    error = backend->init(VideoDriverChoice::AsNamed);
    if (!error.empty()) return nullptr;
    return backend;
}

} // namespace backend
