// Waiting for SDL's events until a deadline; what comes is turned into backend events in
// SdlEventTranslation.cpp.
#include "backend/sdl/SdlBackend.h"

#include "backend/sdl/DisplayDriver.h"
#include "backend/sdl/TerminalSignals.h"
#include "backend/sdl/audio/SdlAudio.h"
#include "backend/sdl/tune/TuneVoice.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace backend {

namespace {

// Milliseconds to wait for the time left, rounded up so that the wait never ends
// before the deadline, and bounded to what SDL takes.
int waitMs(int64_t leftUs) {
    const int64_t ms = (leftUs + 999) / 1000;
    return static_cast<int>(std::min<int64_t>(ms, INT_MAX / 2));
}

constexpr int64_t kEndLookUs = 100000;

} // namespace

bool SdlBackend::waitEvent(Event& out, std::optional<int64_t> deadlineUs) {
    if (!videoStarted_) return false;
    if (audioPending_ && window_ != nullptr) audio(); // the first frame is out
    if (!wait_) return waitEventSdl(out, deadlineUs);
    ConnectionWait& connection = *wait_;
    // One look at the X connection per wake-up: ppoll() until the deadline or input,
    // then what came through SDL's pump, once, then what was queued, one event per call.
    for (;;) {
        if (takeEndRequest()) queueCloseRequest();
        if (takeTranslated(out)) return true;
        if (translateQueued()) continue;
        if (connection.hasQueuedEvents()) {
            pump();
            continue;
        }
        const int64_t now = nowUs();
        if (deadlineUs && now >= *deadlineUs) {
            // A deadline that has passed asks for what is there already. The connection
            // is looked at only when a busy loop has not waited for a while, so that
            // input is never starved; normally the last wake-up has just looked.
            if (now - lastLookUs_ < kBusyLookUs) return false;
            readInput(connection);
            continue;
        }
        std::optional<int64_t> until = waitUntil(deadlineUs, now);
        // In play (the loop's timer due within a tick) input does not wake the wait:
        // the connection is read once the wait is over, so the loop wakes once a tick.
        // Else, just after pointer motion that comes fast, the connection is left alone
        // for a moment: the moves of a fast mouse (up to 1,000 a second) then come as
        // one, at the latest place. An ordinary rate of moves is read as it comes.
        bool watch = !(deadlineUs && *deadlineUs - now <= kReadAtDeadlineUs);
        const int64_t calm = lastMotionUs_ + kMotionCalmUs;
        if (watch && now < calm && fastMotion(now)) {
            watch = false;
            if (!until || calm < *until) until = calm;
        }
        std::optional<int64_t> timeout;
        if (until) timeout = *until - now;
        sendFrame(); // what the loop drew since it last waited
        const ConnectionWait::Woke woke = connection.wait(timeout, watch);
        if (woke == ConnectionWait::Woke::Interrupted ||
            (watch && woke == ConnectionWait::Woke::Input)) {
            pump(); // input, or a signal, which SDL turns into a quit
            continue;
        }
        if (!watch) {
            readInput(connection);
            continue;
        }
        if (woke == ConnectionWait::Woke::Deadline) {
            lastLookUs_ = nowUs();
            pumpWhenIdleLong();
        }
    }
}

// SDL's pump also keeps the screen saver off while the game runs; with no input it is
// run once a second.
void SdlBackend::pumpWhenIdleLong() {
    if (lastLookUs_ - lastPumpUs_ >= kIdlePumpUs) pump();
}

// Reads what the X server sent through SDL's pump; when nothing came, the pump is left
// for later (one poll that does not wait).
void SdlBackend::readInput(ConnectionWait& connection) {
    if (connection.inputWaiting()) {
        pump();
        return;
    }
    lastLookUs_ = nowUs();
    pumpWhenIdleLong();
}

// The end of a wait: the caller's deadline, or sooner when the audio device is due to
// close after a while of silence (it closes here once it is due), or a tune's player
// has said nothing for too long (it is ended here).
std::optional<int64_t> SdlBackend::waitUntil(std::optional<int64_t> deadlineUs, int64_t now) {
    const auto sooner = [&deadlineUs](std::optional<int64_t> other) {
        if (other && (!deadlineUs || *other < *deadlineUs)) deadlineUs = other;
    };
    if (music_) {
        music_->endIfOverdue(now);
        sooner(music_->endDeadline());
    }
    if (!audio_) return deadlineUs;
    if (!deadlineUs)
        audio_->rest(); // no timer runs: a box waits
    else
        audio_->resume();
    audio_->closeIfSilent(now);
    sooner(audio_->closeDeadline(now));
    return deadlineUs;
}

void SdlBackend::pump() {
    SDL_PumpEvents();
    lastLookUs_ = lastPumpUs_ = nowUs();
}

// Pointer motion comes faster than one move every two calm periods, and lately.
bool SdlBackend::fastMotion(int64_t now) const {
    return now - lastMotionUs_ < 2 * kMotionCalmUs &&
           lastMotionUs_ - previousMotionUs_ < 2 * kMotionCalmUs;
}

bool SdlBackend::takeTranslated(Event& out) {
    if (pending_.empty()) return false;
    out = pending_.front();
    pending_.pop_front();
    return true;
}

// Translates the events SDL has queued, without pumping; false when there were none.
bool SdlBackend::translateQueued() {
    SDL_Event events[16];
    const int got = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int i = 0; i < got; ++i)
        translate(events[i]);
    return got > 0;
}

// SDL's own wait, where the driver has none of its own (Wayland).
bool SdlBackend::waitEventSdl(Event& out, std::optional<int64_t> deadlineUs) {
    for (;;) {
        if (takeEndRequest()) queueCloseRequest();
        if (takeTranslated(out)) return true;
        SDL_Event event;
        int got = 0;
        // SDL's wait goes on through a signal: it is cut into spells, so that a
        // request to end that came as one (TerminalSignals.h) is seen soon.
        const int64_t now = nowUs();
        const int64_t until =
            std::min(waitUntil(deadlineUs, now).value_or(INT64_MAX), now + kEndLookUs);
        // Events already queued are handed out even when the deadline has passed.
        got = SDL_WaitEventTimeout(&event, until > now ? waitMs(until - now) : 0);
        if (!got && deadlineUs && nowUs() >= *deadlineUs) return false;
        if (got) translate(event);
    }
}

} // namespace backend
