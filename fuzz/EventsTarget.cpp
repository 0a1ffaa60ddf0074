// The player's input: the bytes are read as a stream of window events (pointer moves
// and buttons anywhere, keys, typed characters of any code point, close requests,
// size changes, exposures, tune ends, time passing) handed to the running game. After
// every step the game's variables must keep to its rules, and once the stream is over
// the program must end when asked to close.
#include "Check.h"
#include "support/headless/GameRules.h"

#include "Palumek.h"
#include "backend/headless/HeadlessBackend.h"
#include "vcl/Forms.h"
#include "vcl/MessageForm.h"
#include "vcl/MessageLoop.h"
#include "vcl/Screen.h"
#include "window/break2.h"

#include <string>

namespace fuzzing {

namespace {

constexpr int64_t kTickUs = vcl::kTimerResolutionUs;
constexpr size_t kEventBytes = 6;
constexpr int kMaxAnswers = 20;

struct NotEnding {};

struct Stream {
    Bytes bytes;
    size_t at = 0;
    bool next(backend::Event& event, int& ticks);
};

// One event from six bytes: the kind, then its values.
bool Stream::next(backend::Event& event, int& ticks) {
    if (at + kEventBytes > bytes.size()) return false;
    const uint8_t* b = bytes.data() + at;
    at += kEventBytes;
    using Kind = backend::Event::Kind;
    const auto coordinate = [](uint8_t high, uint8_t low) {
        return static_cast<int>(static_cast<int16_t>(high << 8 | low));
    };
    event = backend::Event{};
    ticks = 0;
    switch (b[0] % 12) {
    case 0:
    case 1:
    case 2:
        event.kind = Kind::MouseMove;
        event.x = coordinate(b[1], b[2]) % 1200;
        event.y = coordinate(b[3], b[4]) % 900;
        break;
    case 3:
    case 4:
        event.kind = b[0] & 0x80 ? Kind::MouseUp : Kind::MouseDown;
        event.x = coordinate(b[1], b[2]) % 1200;
        event.y = coordinate(b[3], b[4]) % 900;
        event.button = static_cast<backend::MouseButton>(b[5] % 3);
        break;
    case 5:
        event.kind = Kind::KeyDown;
        event.key = static_cast<backend::Key>(b[1] % 10);
        event.modifiers = b[2] & 0xF;
        break;
    case 6:
    case 7:
        event.kind = Kind::Text;
        event.codepoint = b[0] & 0x80 ? static_cast<uint32_t>(b[1] << 16 | b[2] << 8 | b[3]) : b[1];
        break;
    case 8:
        // Rare, or every stream would end at once.
        if (b[1] != 0xC1) return next(event, ticks);
        event.kind = Kind::CloseRequest;
        break;
    case 9:
        event.kind = b[1] & 1 ? Kind::Resized : Kind::Exposed;
        event.x = coordinate(b[2], b[3]);
        event.y = coordinate(b[4], b[5]);
        break;
    case 10:
        event.kind = b[1] & 1 ? Kind::MusicFinished : Kind::Wake;
        event.music = static_cast<int8_t>(b[2]);
        break;
    default:
        ticks = 1 + b[1] % 32;
        break;
    }
    return true;
}

void resetGameState() {
    form1 = nullptr;
    velocidad = movx = movy = vidas = buenas = seguidas = 0;
    efecto.clear();
}

} // namespace

void events(Bytes bytes) {
    resetGameState();
    Stream stream{bytes};
    // A small screen: the game plays the same, and each paint costs a quarter.
    backend::HeadlessBackend machine(400, 300);
    machine.setTimeLimit(0);
    int answers = 0;
    harness::RuleWatch rules;
    bool closing = false;
    std::string broken;
    machine.setIdleHook([&](std::optional<int64_t>) {
        const auto* box = dynamic_cast<TMessageForm*>(Application->Screen().TopBox());
        const bool question = box && box->Text().find("Otro Juego") != std::string::npos;
        if (form1 && form1->Timer1 && broken.empty())
            broken = rules.check(harness::currentState(), question);
        backend::Event event;
        int ticks = 0;
        if (!closing && stream.next(event, ticks)) {
            if (ticks > 0)
                machine.setTimeLimit(machine.timeLimit() + ticks * kTickUs);
            else
                machine.push(event);
            return;
        }
        // The stream is over: close, then answer whatever box is up with Esc.
        if (++answers > kMaxAnswers) throw NotEnding{};
        event = backend::Event{};
        event.kind = closing ? backend::Event::Kind::KeyDown : backend::Event::Kind::CloseRequest;
        event.key = backend::Key::Escape;
        closing = true;
        machine.push(event);
    });

    StderrCapture capture;
    int exitCode = -1;
    bool ended = true;
    try {
        exitCode = Palumek(machine);
    } catch (const NotEnding&) {
        ended = false;
    }
    const std::string printed = capture.finish();
    require(ended, "the program did not end when asked to close");
    require(broken.empty(), "a rule of the game broke: " + broken);
    require(exitCode == 0, "exit code " + std::to_string(exitCode) + ": " + printed);
}

} // namespace fuzzing
