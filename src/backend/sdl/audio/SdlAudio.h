// The game's effects on one voice: the sound server's stream (PulseVoice.h) or, where no
// server serves it, one channel of SDL2_mixer. Tunes are played apart, by a process of
// their own (backend/sdl/tune/TuneVoice.h).
#pragma once

#include "backend/Backend.h"
#include "backend/sdl/audio/DeviceState.h"
#include "backend/sdl/audio/EffectSamples.h"
#include "backend/sdl/audio/PulseVoice.h"

#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace backend {

struct MixerLibrary;

class SdlAudio {
  public:
    // wakeEventType: the SDL event the audio thread posts when the effect falls silent;
    // wakeFd: an eventfd it then writes to, to wake the main thread's wait (or -1).
    SdlAudio(uint32_t wakeEventType, int wakeFd);
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Starts the audio: the effect voice connects to the sound server on a thread of its
    // own; where none serves libpulse's clients (or SDL_AUDIODRIVER names another of
    // SDL's drivers) the audio device is opened on a worker thread instead, SDL2_mixer
    // loaded first; when that fails every voice stays silent (a missing or broken mixer
    // is said on stderr).
    void open();
    // Waits for the mixer's open (started now if the effect voice plays), if it still
    // runs; true when the mixer works.
    bool waitOpen();
    // Waits, bounded, for the effects' voice to be ready; true when it is.
    bool waitStarted();
    static constexpr std::chrono::milliseconds kConnectLimit{2000};
    // Nothing will play for a while (a box waits): the effect voice lets the server go
    // once it is silent.
    void rest();
    // Play goes on after a rest (the box is answered): the effect voice takes the server
    // again now, so that the next effect does not wait for the connection.
    void resume();
    // Waits for the worker's open or close, if one runs: it starts or stops SDL's audio,
    // and SDL must not start or stop another of its parts meanwhile.
    void waitForWorker() { settle(); }

    void playEffect(const Pcm& pcm);

    // The device is closed after this much silence, and SDL's audio stopped with it,
    // and opened again for the next sound: SDL's audio thread wakes every pass (5.8 ms)
    // while a device is open, paused or not, and its device detection while its audio
    // runs. The effects are short (38 to 143 ms) and an open is heard as soon as a pass
    // is, so the device is open little more than while an effect plays.
    static constexpr int64_t kCloseAfterSilenceUs = 30000;
    // When the device will close if nothing plays until then (none: it is closed, or
    // something plays); the main thread's wait wakes for it.
    std::optional<int64_t> closeDeadline(int64_t nowUs);
    void closeIfSilent(int64_t nowUs);

  private:
    struct Effect {
        EffectSamples samples; // in the device's format
        Mix_Chunk* chunk = nullptr;
    };

    static bool wantVoice();
    bool voicePlays() const;
    void startMixer();
    bool mixerStarted(); // waits for the mixer's first open, if it runs
    template <typename Job> bool startWorker(std::shared_ptr<Job> job);
    bool openFirst(); // loads the mixer and opens the device; false: no audio
    void setUpDevice();
    bool openAsFirst(); // the device again, in the format of the first open, set up
    void closeDevice();
    void openDeviceFor(Mix_Chunk* effect);
    void settle();
    void settleIfDone();
    bool mayClose() const;
    // Moves the device's state on by `step` (stateLock_ held, or taken).
    void advanceLocked(DeviceStep step) { state_ = nextDeviceState(state_, step); }
    void advance(DeviceStep step);
    DeviceState state() const;
    bool deviceOpen() const { return state() == DeviceState::Open; }
    Effect* effectFor(const Pcm& pcm);
    void freeEffects();

    uint32_t wakeEventType_;
    int wakeFd_;
    bool asked_ = false;                  // open() was called
    std::unique_ptr<PulseVoice> voice_;   // the effects' own, where a server serves it
    const MixerLibrary* mix_ = nullptr;   // loaded by the first open
    std::thread worker_;                  // opens or closes the device
    std::atomic<bool> workerDone_{false}; // its work is over: joining it does not wait
    // The worker changes the state too: both hold stateLock_ for every look and change,
    // and for what must see the device as it is (an effect started on it).
    mutable std::mutex stateLock_;
    DeviceState state_ = DeviceState::Unstarted;
    Mix_Chunk* pendingEffect_ = nullptr; // the effect started once the device is open
    int64_t silentSinceUs_ = -1;
    std::string openError_ = "no audio device: audio was not started";
    int rate_ = 0;
    uint16_t format_ = 0;
    int channels_ = 0;
    EffectCache cache_;
    std::map<const void*, Effect> effects_; // by the cache's samples
};

} // namespace backend
