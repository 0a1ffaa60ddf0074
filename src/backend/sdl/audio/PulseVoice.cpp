// The voice's thread runs libpulse's own main loop: it sleeps in poll() on the server's
// socket and the loop's wake-up pipe, and its timers, and nothing else. While nothing is
// connected nothing wakes it but the game's thread.
#include "backend/sdl/audio/PulseVoice.h"

#include <SDL.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <pthread.h>
#include <system_error>
#include <vector>

namespace backend {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr uint32_t kFrameBytes = kChannels * 2;
// How long the game's end waits for the thread.
constexpr auto kEndLimit = std::chrono::milliseconds(500);

void unrefDone(pa_operation* operation) {
    if (operation != nullptr) pa_operation_unref(operation);
}

} // namespace

const EffectFormat PulseVoice::kFormat = {kRate, AUDIO_S16LSB, kChannels};

PulseVoice::PulseVoice() {
    cache_.setFormat(kFormat);
    loop_ = pa_mainloop_new();
    if (loop_ == nullptr) {
        unreachable_ = true;
        return;
    }
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "%s: no thread for the sound: %s\n", program_invocation_short_name,
                     error.what());
        unreachable_ = true;
        pa_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

PulseVoice::~PulseVoice() {
    if (!thread_.joinable()) return;
    std::unique_lock<std::mutex> hold(lock_);
    quit_ = true;
    pa_mainloop_wakeup(loop_);
    if (changed_.wait_for(hold, kEndLimit, [&] { return done_; })) {
        hold.unlock();
        thread_.join();
        pa_mainloop_free(loop_);
    } else {
        thread_.detach(); // it still uses the loop: both are left to the process's end
    }
}

bool PulseVoice::waitConnected(std::chrono::milliseconds limit) {
    if (!thread_.joinable()) return false;
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait_for(hold, limit, [&] { return firstTried_; });
    return firstTried_ && !unreachable_;
}

void PulseVoice::play(const Pcm& pcm) {
    if (!thread_.joinable()) return;
    EffectSamples samples = cache_.find(pcm);
    if (samples == nullptr) samples = cache_.add(pcm);
    if (samples == nullptr || samples->empty()) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        asked_ = std::move(samples);
        askedAtUs_ = nowUs();
        restAsked_ = false;
        resumeAsked_ = false;
    }
    resting_ = false;
    pa_mainloop_wakeup(loop_);
}

void PulseVoice::rest() {
    if (!thread_.joinable() || resting_.exchange(true)) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        restAsked_ = true;
        resumeAsked_ = false;
    }
    pa_mainloop_wakeup(loop_);
}

void PulseVoice::resume() {
    if (!thread_.joinable() || !resting_.exchange(false)) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        restAsked_ = false;
        resumeAsked_ = true;
    }
    pa_mainloop_wakeup(loop_);
}

int64_t PulseVoice::nowUs() {
    return static_cast<int64_t>(pa_rtclock_now());
}

void PulseVoice::run() {
    pthread_setname_np(pthread_self(), "sound-voice");
    api_ = pa_mainloop_get_api(loop_);
    restTimer_ = api_->time_new(api_, nullptr, onRestTime, this);
    giveUpTimer_ = api_->time_new(api_, nullptr, onGiveUpTime, this);
    connect();
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (quit_) break;
        }
        serve();
        if (pa_mainloop_iterate(loop_, 1, nullptr) < 0) break;
    }
    disconnect();
    api_->time_free(restTimer_);
    api_->time_free(giveUpTimer_);
    std::lock_guard<std::mutex> hold(lock_);
    done_ = true;
    changed_.notify_all();
}

// What the game's thread asked for since the last look.
void PulseVoice::serve() {
    EffectSamples asked;
    int64_t askedAt = 0;
    bool restAsked = false;
    bool resumeAsked = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        asked = std::move(asked_);
        asked_ = nullptr;
        askedAt = askedAtUs_;
        restAsked = restAsked_;
        restAsked_ = false;
        resumeAsked = resumeAsked_;
        resumeAsked_ = false;
    }
    if (asked != nullptr) {
        rest_ = false;
        if (link_ == Link::Ready) {
            start(asked);
        } else {
            waiting_ = std::move(asked); // the latest asked for
            waitingSinceUs_ = askedAt;
            if (link_ == Link::None) connect();
        }
    }
    if (restAsked) {
        rest_ = true;
        if (corked_ && waiting_ == nullptr) disconnect();
    }
    // Connected again as after the game's start: corked, let go after a silence.
    if (resumeAsked) {
        rest_ = false;
        if (link_ == Link::None) connect();
    }
}

// The connection is made on this thread and never waited for: the loop goes on while it
// is made, and the server's answers come to onContextState.
void PulseVoice::connect() {
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Palu-Mek");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "palumek");
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
    context_ = pa_context_new_with_proplist(api_, "Palu-Mek", properties);
    pa_proplist_free(properties);
    if (context_ == nullptr) {
        firstTryOver(false);
        return;
    }
    pa_context_set_state_callback(context_, onContextState, this);
    // No server of our own is started when none runs.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        disconnect();
        firstTryOver(false);
        return;
    }
    link_ = Link::Connecting;
    arm(giveUpTimer_, kGiveUpConnectUs);
}

void PulseVoice::disconnect() {
    if (draining_ != nullptr) {
        pa_operation_cancel(draining_);
        pa_operation_unref(draining_);
        draining_ = nullptr;
    }
    api_->time_restart(restTimer_, nullptr);
    api_->time_restart(giveUpTimer_, nullptr);
    if (stream_ != nullptr) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_ != nullptr) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    link_ = Link::None;
    corked_ = true;
    waiting_ = nullptr;
}

void PulseVoice::firstTryOver(bool ready) {
    std::lock_guard<std::mutex> hold(lock_);
    if (firstTried_) return;
    firstTried_ = true;
    if (!ready) unreachable_ = true;
    changed_.notify_all();
}

void PulseVoice::onContextState(pa_context* context, void* voice) {
    auto& self = *static_cast<PulseVoice*>(voice);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        self.openStream();
        return;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // No server at the first try: another voice plays. Later (a server restarted or
        // gone) the next effect connects again.
        if (!self.everReady_) self.firstTryOver(false);
        self.disconnect();
        return;
    default:
        return;
    }
}

// One stream, corked from the start: one mixing pass of latency, the server's own
// settings for the rest.
void PulseVoice::openStream() {
    const pa_sample_spec spec = {PA_SAMPLE_S16LE, kRate, kChannels};
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "palumek");
    stream_ = pa_stream_new_with_proplist(context_, "Efectos", &spec, nullptr, properties);
    pa_proplist_free(properties);
    if (stream_ == nullptr) {
        disconnect();
        return;
    }
    pa_stream_set_state_callback(stream_, onStreamState, this);
    const uint32_t any = static_cast<uint32_t>(-1);
    const pa_buffer_attr attr = {any, kLatencyFrames * kFrameBytes, any, any, any};
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0)
        disconnect();
}

void PulseVoice::onStreamState(pa_stream* stream, void* voice) {
    auto& self = *static_cast<PulseVoice*>(voice);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY: {
        self.link_ = Link::Ready;
        self.everReady_ = true;
        self.corked_ = false;
        self.cork();
        self.api_->time_restart(self.giveUpTimer_, nullptr);
        self.firstTryOver(true);
        EffectSamples waiting = std::move(self.waiting_);
        self.waiting_ = nullptr;
        if (waiting != nullptr && nowUs() - self.waitingSinceUs_ <= kStaleAfterUs)
            self.start(waiting);
        else if (self.rest_)
            self.disconnect();
        else
            self.arm(self.restTimer_, kDisconnectAfterUs);
        return;
    }
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        self.disconnect();
        return;
    default:
        return;
    }
}

// The effect replaces what plays: the stream plays at once, and the effect is written
// where playing goes on, followed by silence over what is left of the effect before. A
// corked stream is emptied first; one that plays is not (pipewire-pulse drops what is
// written after a flush while a drain waits).
void PulseVoice::start(const EffectSamples& samples) {
    const size_t over = corked_ ? 0 : writtenBytes_;
    writtenBytes_ = std::max(samples->size(), over);
    std::vector<uint8_t> padded;
    const void* data = samples->data();
    if (over > samples->size()) {
        padded.assign(over, 0);
        std::copy(samples->begin(), samples->end(), padded.begin());
        data = padded.data();
    }
    if (corked_) {
        unrefDone(pa_stream_cork(stream_, 0, nullptr, nullptr));
        unrefDone(pa_stream_flush(stream_, nullptr, nullptr));
    }
    corked_ = false;
    if (pa_stream_write(stream_, data, writtenBytes_, nullptr, 0, PA_SEEK_RELATIVE_ON_READ) < 0) {
        disconnect();
        return;
    }
    // Corked once the server has played it all: a server's sink may hold much more than
    // the stream's own latency ahead of what is heard.
    if (draining_ != nullptr) {
        pa_operation_cancel(draining_);
        pa_operation_unref(draining_);
    }
    draining_ = pa_stream_drain(stream_, onDrained, this);
    api_->time_restart(restTimer_, nullptr);
}

void PulseVoice::onDrained(pa_stream*, int success, void* voice) {
    auto& self = *static_cast<PulseVoice*>(voice);
    if (self.draining_ != nullptr) pa_operation_unref(self.draining_);
    self.draining_ = nullptr;
    if (success == 0) return;
    self.cork();
    if (self.rest_)
        self.disconnect();
    else
        self.arm(self.restTimer_, kDisconnectAfterUs);
}

void PulseVoice::cork() {
    if (stream_ == nullptr || corked_) return;
    unrefDone(pa_stream_cork(stream_, 1, nullptr, nullptr));
    unrefDone(pa_stream_flush(stream_, nullptr, nullptr));
    corked_ = true;
}

void PulseVoice::arm(pa_time_event* timer, int64_t afterUs) {
    timeval when = {};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, static_cast<pa_usec_t>(afterUs));
    api_->time_restart(timer, &when);
}

void PulseVoice::onRestTime(pa_mainloop_api*, pa_time_event* timer, const struct timeval*,
                            void* voice) {
    auto& self = *static_cast<PulseVoice*>(voice);
    self.api_->time_restart(timer, nullptr);
    if (self.corked_) self.disconnect();
}

void PulseVoice::onGiveUpTime(pa_mainloop_api*, pa_time_event* timer, const struct timeval*,
                              void* voice) {
    auto& self = *static_cast<PulseVoice*>(voice);
    self.api_->time_restart(timer, nullptr);
    if (self.link_ != Link::Ready) self.disconnect();
}

} // namespace backend
