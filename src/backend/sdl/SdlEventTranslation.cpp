// Turning SDL's events into backend events, queued for the wait to hand out.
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
#include "backend/sdl/tune/TuneVoice.h"
#include "base/Utf8.h"

#include <SDL.h>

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

} // namespace

// Every close request ends the program: from here on the end is bounded in time.
void SdlBackend::queueCloseRequest() {
    startEndDeadline();
    Event out;
    out.kind = Event::Kind::CloseRequest;
    pending_.push_back(out);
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

void SdlBackend::translate(const SDL_Event& e) {
    Event out;
    switch (e.type) {
    case SDL_MOUSEMOTION:
        queuePointerMove(pictureX(e.motion.x), pictureY(e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (auto button = buttonOf(e.button.button)) {
            out.kind =
                e.type == SDL_MOUSEBUTTONDOWN ? Event::Kind::MouseDown : Event::Kind::MouseUp;
            out.x = pictureX(e.button.x);
            out.y = pictureY(e.button.y);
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
        queueCloseRequest();
        break;
    case SDL_WINDOWEVENT:
        translateWindowEvent(e);
        break;
    default:
        if (e.type == wakeEventType_ && music_) {
            if (const int finished = music_->takeFinishedMusic()) {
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
        queueCloseRequest();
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
