// The window layout: the program starts on these bytes as its layout, runs a few ticks,
// is asked to close, and must end: with exit code 0, or with 1 and the start's error
// report on stderr. Any box it shows on the way is answered with Esc.
#include "Check.h"

#include "Palumek.h"
#include "backend/headless/HeadlessBackend.h"
#include "vcl/MessageLoop.h"
#include "win/Resources.h"
#include "window/break2.h"

#include <string>

namespace fuzzing {

namespace {

constexpr int64_t kTickUs = vcl::kTimerResolutionUs;
constexpr int kTicksBeforeClose = 20;
// Idle turns after the close request; a program still running then does not end.
constexpr int kMaxAnswers = 20;

struct NotEnding {};

// Each run starts from the state a new process has.
void resetGameState() {
    form1 = nullptr;
    velocidad = movx = movy = vidas = buenas = seguidas = 0;
    efecto.clear();
}

} // namespace

void layout(Bytes bytes) {
    // Empty bytes would take the override back and start on the real layout.
    if (bytes.empty()) return;
    resetGameState();
    win::overrideResource("LAYOUT", "TFORM1", bytes);
    backend::HeadlessBackend machine(400, 300);
    machine.setTimeLimit(kTicksBeforeClose * kTickUs);
    int answers = 0;
    machine.setIdleHook([&](std::optional<int64_t>) {
        backend::Event event;
        if (answers == 0) {
            event.kind = backend::Event::Kind::CloseRequest;
        } else {
            event.kind = backend::Event::Kind::KeyDown;
            event.key = backend::Key::Escape;
        }
        if (++answers > kMaxAnswers) throw NotEnding{};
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
    win::overrideResource("LAYOUT", "TFORM1", {});
    require(ended, "the program did not end when asked to close");
    require(exitCode == 0 || exitCode == 1, "exit code " + std::to_string(exitCode));
    if (exitCode == 1)
        require(printed.rfind("Application Error: ", 0) == 0 && printed.size() > 40,
                "a failed start without its report: '" + printed + "'");
}

} // namespace fuzzing
