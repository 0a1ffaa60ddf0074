// Plays the effects through the sound server's stream, or else opens the mixer and plays
// them on its one channel.
#include "backend/sdl/audio/SdlAudio.h"
#include "backend/sdl/audio/MixerLibrary.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

namespace backend {

namespace {

constexpr int kRate = 44100;
// One mixing pass, 5.8 ms: an effect asked for waits at most this long for the next pass,
// and SDL asks the sound server for a stream latency of one pass (PulseAudio's target
// length; PipeWire's node latency). The audio thread wakes once a pass, but only while
// a device is open: around sounds.
constexpr int kChunkFrames = 256;
constexpr int kEffectChannel = 0;

std::atomic<uint32_t> wakeEventTypeForHooks{0};
std::atomic<int> wakeFdForHooks{-1};

// Runs on the audio thread when the effect ends: the main thread's wait learns that
// the device has fallen silent (and may close it). Only post an event and wake the main
// thread's wait (which does not see SDL's queue while it waits), touch nothing of the
// mixer.
void SDLCALL onChannelFinished(int) {
    SDL_Event event{};
    event.type = wakeEventTypeForHooks.load();
    if (event.type == 0) return;
    SDL_PushEvent(&event);
    const int fd = wakeFdForHooks.load();
    const uint64_t one = 1;
    if (fd >= 0) (void)!write(fd, &one, sizeof one);
}

} // namespace

SdlAudio::SdlAudio(uint32_t wakeEventType, int wakeFd)
    : wakeEventType_(wakeEventType), wakeFd_(wakeFd) {}

// Runs `job` on the worker thread. SDL keeps state of its own for every thread that calls
// it (its error text), and frees it by itself only in threads it made: the worker frees
// it before it ends.
// False when no thread could be made (the process is at its limit of threads or of
// address space); the job has not run then, and what it holds is the caller's again.
template <typename Job> bool SdlAudio::startWorker(std::shared_ptr<Job> job) {
    workerDone_ = false;
    try {
        worker_ = std::thread([this, job] {
            (*job)();
            SDL_TLSCleanup();
            workerDone_ = true;
        });
        return true;
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "%s: no thread for the audio: %s\n", program_invocation_short_name,
                     error.what());
        workerDone_ = true;
        return false;
    }
}

// The first open runs on the worker, as later ones do: loading the mixer and its
// decoders takes milliseconds (tens from a cold disk), and the tick after the first
// frame does not wait for it. What needs its outcome waits for it (waitOpen).
//
// Where a server serves libpulse's clients the effects play on a stream of their own
// (PulseVoice), which needs nothing of SDL's audio: the mixer is then started only for a
// tune, or when no server is found.
void SdlAudio::open() {
    if (asked_) return;
    asked_ = true;
    if (wantVoice()) {
        voice_ = std::make_unique<PulseVoice>();
        if (!voice_->unreachable()) return;
    }
    startMixer();
}

// SDL's own audio plays the effects when its driver is chosen by name (a driver other
// than PulseAudio's: ALSA, PipeWire's own, the disk writer of the tests).
bool SdlAudio::wantVoice() {
    const char* driver = SDL_getenv("SDL_AUDIODRIVER");
    return driver == nullptr || *driver == '\0' || std::strcmp(driver, "pulseaudio") == 0 ||
           std::strcmp(driver, "pulse") == 0;
}

bool SdlAudio::voicePlays() const {
    return voice_ != nullptr && !voice_->unreachable();
}

// A server that answers nothing keeps the voice connecting: the mixer is not started
// then, as SDL's own driver would wait for that server for ever.
bool SdlAudio::waitStarted() {
    if (voice_ != nullptr) {
        const bool connected = voice_->waitConnected(kConnectLimit);
        if (connected || !voice_->unreachable()) return connected;
    }
    return waitOpen();
}

void SdlAudio::rest() {
    if (voice_ != nullptr) voice_->rest();
}

void SdlAudio::resume() {
    if (voice_ != nullptr) voice_->resume();
}

void SdlAudio::startMixer() {
    if (state() != DeviceState::Unstarted) return;
    advance(DeviceStep::Start);
    auto job = std::make_shared<std::function<void()>>(
        [this] { advance(openFirst() ? DeviceStep::Opened : DeviceStep::Failed); });
    if (!startWorker(job)) {
        openError_ = "no audio device: no thread could be started for it";
        advance(DeviceStep::Failed);
    }
}

bool SdlAudio::waitOpen() {
    if (asked_) startMixer();
    return mixerStarted();
}

bool SdlAudio::mixerStarted() {
    if (state() == DeviceState::Loading) settle();
    const DeviceState now = state();
    return now != DeviceState::Unstarted && now != DeviceState::Broken;
}

void SdlAudio::advance(DeviceStep step) {
    std::lock_guard<std::mutex> lock(stateLock_);
    advanceLocked(step);
}

DeviceState SdlAudio::state() const {
    std::lock_guard<std::mutex> lock(stateLock_);
    return state_;
}

bool SdlAudio::openFirst() {
    std::string error;
    mix_ = loadMixerLibrary(error);
    if (mix_ == nullptr) {
        // A broken installation, not a machine without sound: it is said, once.
        openError_ = "no sound: " + error;
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, openError_.c_str());
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        openError_ = std::string("no audio device: ") + SDL_GetError();
        return false;
    }
    if (mix_->OpenAudio(kRate, AUDIO_S16SYS, 2, kChunkFrames) != 0) {
        openError_ = std::string("no audio device: ") + Mix_GetError();
        mix_->Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int channels = 0;
    mix_->QuerySpec(&rate_, &format_, &channels);
    channels_ = channels;
    cache_.setFormat({rate_, format_, channels_});
    wakeEventTypeForHooks = wakeEventType_;
    wakeFdForHooks = wakeFd_;
    setUpDevice();
    openError_.clear();
    return true;
}

void SdlAudio::setUpDevice() {
    mix_->AllocateChannels(1);
    mix_->ChannelFinished(onChannelFinished);
}

// Opened again with exactly the format of the first open (SDL converts if the device
// wants another), so that the converted effects stay valid; done on the worker.
// SDL's audio runs only while the device is open (see closeDevice): it starts again
// here, which on PulseAudio is a connection to the server and a look at its devices, a
// few milliseconds.
bool SdlAudio::openAsFirst() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (mix_->OpenAudioDevice(rate_, format_, channels_, kChunkFrames, nullptr, 0) != 0) {
        const std::string why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetError("%s", why.c_str());
        return false;
    }
    setUpDevice();
    return true;
}

// Opening the device takes a sound server a few milliseconds, tens on a busy machine,
// and closing it waits for SDL's audio thread, which sleeps two mixing passes
// before it ends: both are done on a worker thread, so that no tick waits for them.
// The worker of a close is waited for by the next one; the main thread touches the
// mixer again only once the worker is over (settle), except for an effect, which the
// worker of an open starts itself as soon as the device is open.
//
// SDL's audio stops with the device: its device detection keeps a thread of its own
// while it runs, device or not, which wakes for every event of a PulseAudio server
// (a sink suspended after a silence, another program's sound) and ten times a second
// on ALSA. Stopped, nothing of the audio is left to wake while the game is silent.
void SdlAudio::closeDevice() {
    if (!deviceOpen()) return;
    settle();
    mix_->ChannelFinished(nullptr);
    advance(DeviceStep::Silent);
    silentSinceUs_ = -1;
    auto job = std::make_shared<std::function<void()>>([this] {
        mix_->CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        advance(DeviceStep::Shut);
    });
    // Without a worker the close is made here: the tick waits for it once.
    if (!startWorker(job)) (*job)();
}

// Called with stateLock_ held, the device closed or closing: a close still at work is
// waited for by the new worker, not by the tick.
void SdlAudio::openDeviceFor(Mix_Chunk* effect) {
    pendingEffect_ = effect;
    advanceLocked(DeviceStep::OpenAsked);
    auto previous = std::make_shared<std::thread>(std::move(worker_));
    auto job = std::make_shared<std::function<void()>>([this, previous] {
        if (previous->joinable()) previous->join();
        const bool opened = openAsFirst();
        std::lock_guard<std::mutex> lock(stateLock_);
        if (opened && pendingEffect_ != nullptr)
            mix_->PlayChannel(kEffectChannel, pendingEffect_, 0);
        advanceLocked(opened ? DeviceStep::Opened : DeviceStep::Failed);
        pendingEffect_ = nullptr;
    });
    if (!startWorker(job)) {
        // This effect goes unheard; the next sound tries again, after the close still
        // at work (kept as the worker to wait for).
        worker_ = std::move(*previous);
        pendingEffect_ = nullptr;
        advanceLocked(DeviceStep::Failed);
    }
}

void SdlAudio::settle() {
    if (worker_.joinable()) worker_.join();
}

void SdlAudio::settleIfDone() {
    if (worker_.joinable() && workerDone_) settle();
}

// A device may close when no effect plays.
bool SdlAudio::mayClose() const {
    return mix_->Playing(-1) == 0;
}

std::optional<int64_t> SdlAudio::closeDeadline(int64_t nowUs) {
    // No server answered the voice: SDL's audio plays the effects.
    if (voice_ != nullptr && voice_->unreachable()) startMixer();
    settleIfDone();
    if (worker_.joinable() || !deviceOpen()) return std::nullopt; // the worker is busy
    if (!mayClose()) {
        silentSinceUs_ = -1;
        return std::nullopt;
    }
    if (silentSinceUs_ < 0) silentSinceUs_ = nowUs;
    return silentSinceUs_ + kCloseAfterSilenceUs;
}

void SdlAudio::closeIfSilent(int64_t nowUs) {
    const std::optional<int64_t> deadline = closeDeadline(nowUs);
    if (deadline && nowUs >= *deadline) closeDevice();
}

SdlAudio::~SdlAudio() {
    voice_.reset();
    settle();
    const bool deviceWasOpen = deviceOpen();
    if (!mixerStarted()) return;
    wakeEventTypeForHooks = 0;
    wakeFdForHooks = -1;
    if (deviceWasOpen) {
        mix_->ChannelFinished(nullptr);
        mix_->HaltChannel(-1);
    }
    freeEffects();
    if (deviceWasOpen) {
        mix_->CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    mix_->Quit();
}

void SdlAudio::playEffect(const Pcm& pcm) {
    if (voicePlays()) {
        voice_->play(pcm);
        return;
    }
    if (!waitOpen()) return;
    settleIfDone();
    Effect* effect = effectFor(pcm);
    if (effect == nullptr) return;
    std::lock_guard<std::mutex> lock(stateLock_);
    switch (state_) {
    case DeviceState::Open:
        // A busy channel is restarted with the new sound: the last one is cut off.
        mix_->PlayChannel(kEffectChannel, effect->chunk, 0);
        return;
    case DeviceState::Opening:
        pendingEffect_ = effect->chunk; // the latest asked for starts
        return;
    case DeviceState::Closed:
    case DeviceState::Closing:
        openDeviceFor(effect->chunk);
        return;
    default:
        return;
    }
}

SdlAudio::Effect* SdlAudio::effectFor(const Pcm& pcm) {
    EffectSamples samples = cache_.find(pcm);
    if (samples == nullptr) {
        if (cache_.full()) {
            settle();
            freeEffects();
        }
        samples = cache_.add(pcm);
        if (samples == nullptr) return nullptr;
    }
    auto found = effects_.find(samples.get());
    if (found != effects_.end()) return &found->second;

    // The chunk the mixer's quick load makes, made here: that call wants an open device.
    auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    if (chunk == nullptr) return nullptr;
    chunk->allocated = 0; // the samples are the cache's
    chunk->abuf = const_cast<Uint8*>(samples->data());
    chunk->alen = static_cast<Uint32>(samples->size());
    chunk->volume = MIX_MAX_VOLUME;
    return &effects_.emplace(samples.get(), Effect{samples, chunk}).first->second;
}

void SdlAudio::freeEffects() {
    // Freeing a chunk first stops the channel that plays it.
    for (auto& [key, effect] : effects_)
        mix_->FreeChunk(effect.chunk);
    effects_.clear();
    cache_.clear();
}

} // namespace backend
