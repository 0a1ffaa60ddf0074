// The effect voice on a sound server that serves libpulse's clients (PulseAudio, or
// PipeWire's pipewire-pulse): one playback stream, kept connected and corked while
// nothing plays, so an effect is heard within a mixing pass of being asked for. A thread
// of the voice's own alone calls libpulse; the game's thread only hands it the effect
// and wakes it, and so never waits for the server.
#pragma once

#include "backend/Backend.h"
#include "backend/sdl/audio/EffectSamples.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

struct pa_context;
struct pa_mainloop;
struct pa_mainloop_api;
struct pa_operation;
struct pa_stream;
struct pa_time_event;

namespace backend {

class PulseVoice {
  public:
    // Starts the voice's thread, which connects to the server at once.
    PulseVoice();
    // Ends the thread; when it does not end within its bound (it never waits for the
    // server, so it should) it is left to the process's end.
    ~PulseVoice();
    PulseVoice(const PulseVoice&) = delete;
    PulseVoice& operator=(const PulseVoice&) = delete;

    // No server could be reached at the first try (or no thread made): the effects are
    // for another voice then. A server that goes away later is looked for again at the
    // next effect.
    bool unreachable() const { return unreachable_; }
    // Waits, bounded, for the first connection's end: true when the stream is ready.
    bool waitConnected(std::chrono::milliseconds limit);
    // Plays `pcm` in place of whatever plays; returns at once. An effect asked for while
    // the voice connects plays once it is connected, unless it is stale by then.
    void play(const Pcm& pcm);
    // Nothing will play for a while (a box waits): the stream goes once it is silent.
    void rest();
    // Play goes on after rest(): the stream comes back at once, ahead of the next effect
    // (opening a stream takes PipeWire's pulse service a graph's linking, 20 ms and more).
    // Nothing is done when no rest was asked for since the last effect.
    void resume();

    // Samples a second, format, channels of the stream.
    static const EffectFormat kFormat;
    // The stream's latency: one mixing pass, 256 frames (5.8 ms).
    static constexpr uint32_t kLatencyFrames = 256;
    // Corked this long, the stream and the connection go: a server's idle sink that has a
    // corked stream wakes hundreds of times a second until it suspends (after 5 s).
    static constexpr int64_t kDisconnectAfterUs = 3000000;
    // A connection not ready this long after it began is given up (a server that
    // accepts and never answers); the next effect tries again.
    static constexpr int64_t kGiveUpConnectUs = 2000000;
    // An effect that waited for the connection longer than this is not played.
    static constexpr int64_t kStaleAfterUs = 150000;

  private:
    enum class Link { None, Connecting, Ready };

    void run();
    void serve();
    void connect();
    void disconnect();
    void openStream();
    void start(const EffectSamples& samples);
    void cork();
    void arm(pa_time_event* timer, int64_t afterUs);
    static int64_t nowUs();
    static void onContextState(pa_context* context, void* voice);
    static void onStreamState(pa_stream* stream, void* voice);
    static void onDrained(pa_stream* stream, int success, void* voice);
    static void onRestTime(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* voice);
    static void onGiveUpTime(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* voice);
    void firstTryOver(bool ready);

    EffectCache cache_; // the game's thread's
    pa_mainloop* loop_ = nullptr;
    std::thread thread_;
    std::atomic<bool> unreachable_{false};
    std::atomic<bool> resting_{false}; // rest() told the thread, no effect since

    // Between the game's thread and the voice's.
    std::mutex lock_;
    std::condition_variable changed_;
    EffectSamples asked_;
    int64_t askedAtUs_ = 0;
    bool restAsked_ = false;
    bool resumeAsked_ = false;
    bool quit_ = false;
    bool done_ = false;       // the thread is over
    bool firstTried_ = false; // the first connection is ready or failed

    // The voice's thread's alone.
    pa_mainloop_api* api_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    Link link_ = Link::None;
    bool everReady_ = false;
    bool corked_ = true;
    size_t writtenBytes_ = 0; // of the effect that plays, with the silence after it
    bool rest_ = false;       // the stream goes as soon as it is silent
    EffectSamples waiting_;   // asked for while connecting
    int64_t waitingSinceUs_ = 0;
    pa_operation* draining_ = nullptr; // the effect's end, as the server will tell it
    pa_time_event* restTimer_ = nullptr;
    pa_time_event* giveUpTimer_ = nullptr;
};

} // namespace backend
