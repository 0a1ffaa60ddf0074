// Waiting for SDL's events until a deadline and turning them into backend events.
//
//   mouse motion, buttons (left, middle, right)  -> MouseMove / MouseDown / MouseUp
//   Escape, Return, keypad Enter, Tab, Space, arrows, F4 -> KeyDown with modifiers
//   typed text (UTF-8)                           -> one Text event per code point, with
//                                                   the modifiers held as its key went down
//                                                   (with Alt held: the key's own character)
//   quit, window close, an end signal            -> CloseRequest, and the end's
//                                                   deadline starts (TerminalSignals.h)
//   window size changed / exposed                -> Resized / Exposed
//   the audio thread's wake-up after a tune ends -> MusicFinished
//   anything else                                -> nothing (the wait goes on)
#include "backend/sdl/SdlBackend.h"

#include "backend/sdl/DisplayDriver.h"
#include "backend/sdl/TerminalSignals.h"
#include "backend/sdl/audio/SdlAudio.h"
#include "base/Utf8.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>

namespace backend {

namespace {

std::optional<Key> keyOf(SDL_Keycode code) {
    switch (code) {
    case SDLK_ESCAPE:
        return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Enter;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_F4:
        return Key::F4;
    default:
        return std::nullopt;
    }
}

// SDL calls the third-level key of a German or Spanish layout right Alt, as it calls the
// right Alt of a US layout; which of the two it is comes from the keyboard map.
uint32_t modifiersOf(Uint16 mod, bool rightAltIsAltGr) {
    uint32_t result = 0;
    if (mod & KMOD_SHIFT) result |= ModShift;
    if (mod & KMOD_CTRL) result |= ModCtrl;
    if (mod & KMOD_LALT) result |= ModAlt;
    if (mod & KMOD_RALT) result |= rightAltIsAltGr ? ModAltGr : ModAlt;
    if (mod & KMOD_MODE) result |= ModAltGr;
    if (mod & KMOD_CAPS) result |= ModCaps;
    return result;
}

// A key pressed with Alt held (not the layout's third level) types the key's own
// character, as SDL2 has it; SDL 3 (under sdl2-compat) types nothing then. The backend
// makes that text itself from the key, the same on both.
bool typedWithAlt(uint32_t modifiers) {
    return (modifiers & ModAlt) && !(modifiers & ModAltGr);
}

// The character a key's code types: SDL names such a key by the code point of its
// first level; a letter is a capital with Shift or Caps Lock (not both).
std::optional<uint32_t> characterOf(SDL_Keycode code, uint32_t modifiers) {
    if ((code & SDLK_SCANCODE_MASK) || code < 0x20 || code == 0x7F) return std::nullopt;
    const bool capital = ((modifiers & ModShift) != 0) != ((modifiers & ModCaps) != 0);
    if (capital && code >= 'a' && code <= 'z') return static_cast<uint32_t>(code - 'a' + 'A');
    return static_cast<uint32_t>(code);
}

std::optional<MouseButton> buttonOf(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return MouseButton::Left;
    case SDL_BUTTON_MIDDLE:
        return MouseButton::Middle;
    case SDL_BUTTON_RIGHT:
        return MouseButton::Right;
    default:
        return std::nullopt;
    }
}

// Milliseconds to wait for the time left, rounded up so that the wait never ends
// before the deadline, and bounded to what SDL takes.
int waitMs(int64_t leftUs) {
    const int64_t ms = (leftUs + 999) / 1000;
    return static_cast<int>(std::min<int64_t>(ms, INT_MAX / 2));
}

constexpr int64_t kEndLookUs = 100000;

// Every close request ends the program: from here on the end is bounded in time.
Event closeRequest() {
    startEndDeadline();
    Event out;
    out.kind = Event::Kind::CloseRequest;
    return out;
}

} // namespace

bool SdlBackend::waitEvent(Event& out, std::optional<int64_t> deadlineUs) {
    if (!videoStarted_) return false;
    if (audioPending_ && window_ != nullptr) audio(); // the first frame is out
    if (!wait_) return waitEventSdl(out, deadlineUs);
    ConnectionWait& connection = *wait_;
    // One look at the X connection per wake-up: ppoll() until the deadline or input,
    // then what came through SDL's pump, once, then what was queued, one event per call.
    for (;;) {
        if (takeEndRequest()) pending_.push_back(closeRequest());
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
// close after a while of silence (it closes here once it is due).
std::optional<int64_t> SdlBackend::waitUntil(std::optional<int64_t> deadlineUs, int64_t now) {
    if (!audio_) return deadlineUs;
    if (!deadlineUs) audio_->rest(); // no timer runs: a box waits
    audio_->closeIfSilent(now);
    const std::optional<int64_t> close = audio_->closeDeadline(now);
    if (close && (!deadlineUs || *close < *deadlineUs)) return close;
    return deadlineUs;
}

void SdlBackend::pump() {
    SDL_PumpEvents();
    lastLookUs_ = lastPumpUs_ = nowUs();
}

// Moves that follow each other with nothing between them come as one, at the latest
// place: a fast mouse sends many between two reads.
void SdlBackend::queuePointerMove(int x, int y) {
    previousMotionUs_ = lastMotionUs_;
    lastMotionUs_ = nowUs();
    if (!pending_.empty() && pending_.back().kind == Event::Kind::MouseMove) {
        pending_.back().x = x;
        pending_.back().y = y;
        return;
    }
    Event out;
    out.kind = Event::Kind::MouseMove;
    out.x = x;
    out.y = y;
    pending_.push_back(out);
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
        if (takeEndRequest()) pending_.push_back(closeRequest());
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

void SdlBackend::translate(const SDL_Event& e) {
    Event out;
    switch (e.type) {
    case SDL_MOUSEMOTION:
        queuePointerMove(scaled_.pictureX(e.motion.x), scaled_.pictureY(e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (auto button = buttonOf(e.button.button)) {
            out.kind =
                e.type == SDL_MOUSEBUTTONDOWN ? Event::Kind::MouseDown : Event::Kind::MouseUp;
            out.x = scaled_.pictureX(e.button.x);
            out.y = scaled_.pictureY(e.button.y);
            out.button = *button;
            pending_.push_back(out);
        }
        break;
    case SDL_KEYDOWN:
        // The text a key types follows its key-down: it takes these modifiers along.
        keyModifiers_ =
            modifiersOf(e.key.keysym.mod, (e.key.keysym.mod & KMOD_RALT) && rightAltIsAltGr());
        if (auto key = keyOf(e.key.keysym.sym)) {
            out.kind = Event::Kind::KeyDown;
            out.key = *key;
            out.modifiers = keyModifiers_;
            pending_.push_back(out);
        }
        if (typedWithAlt(keyModifiers_)) {
            if (const auto typed = characterOf(e.key.keysym.sym, keyModifiers_)) {
                out.kind = Event::Kind::Text;
                out.codepoint = *typed;
                out.modifiers = keyModifiers_;
                pending_.push_back(out);
            }
        }
        break;
    case SDL_TEXTINPUT: {
        if (typedWithAlt(keyModifiers_)) break; // its key-down gave it
        const std::string_view text = e.text.text;
        for (size_t pos = 0; pos < text.size();) {
            out.kind = Event::Kind::Text;
            out.codepoint = base::nextCodepoint(text, pos);
            out.modifiers = keyModifiers_;
            pending_.push_back(out);
        }
        break;
    }
    case SDL_KEYMAPCHANGED:
        rightAltKnown_ = false;
        break;
    case SDL_QUIT:
        pending_.push_back(closeRequest());
        break;
    case SDL_WINDOWEVENT:
        translateWindowEvent(e);
        break;
    default:
        if (e.type == wakeEventType_ && audio_) {
            if (const int finished = audio_->takeFinishedMusic()) {
                out.kind = Event::Kind::MusicFinished;
                out.music = finished;
                pending_.push_back(out);
            }
        }
        break;
    }
}

// Asked of the X server once per keyboard map. Where it cannot be asked, the right Alt
// counts as AltGr, so that no layout loses the characters of its third level.
bool SdlBackend::rightAltIsAltGr() {
    if (!rightAltKnown_ && window_ != nullptr) {
        rightAltKnown_ = true;
        rightAltIsAltGr_ = display_->rightAltIsAltGr(window_).value_or(true);
    }
    return rightAltKnown_ ? rightAltIsAltGr_ : true;
}

void SdlBackend::translateWindowEvent(const SDL_Event& e) {
    if (window_ == nullptr || e.window.windowID != SDL_GetWindowID(window_)) return;
    Event out;
    switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        pending_.push_back(closeRequest());
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        out.kind = Event::Kind::Resized;
        out.x = e.window.data1;
        out.y = e.window.data2;
        pending_.push_back(out);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        out.kind = Event::Kind::Exposed;
        pending_.push_back(out);
        break;
    default:
        break;
    }
}

} // namespace backend
