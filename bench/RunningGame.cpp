// Starting the program in this thread and driving its message loop for the benchmarks.
#include "RunningGame.h"

#include "Palumek.h"
#include "vcl/Forms.h"
#include "vcl/MessageLoop.h"
#include "vcl/Screen.h"
#include "window/break2.h"

#include <stdexcept>

namespace {
// Leaves the application's run once the loop has nothing left to do but wait.
struct FirstIdle {};
} // namespace

void BenchBackend::present(std::span<const backend::Rect> rects) {
    ++presents_;
    for (const backend::Rect& r : rects)
        pixels_ += r.clippedTo(screenWidth(), screenHeight()).area();
    if (copyOnPresent_) HeadlessBackend::present(rects);
}

RunningGame::RunningGame(int screenWidth, int screenHeight, bool copyOnPresent)
    : backend_(screenWidth, screenHeight, copyOnPresent) {
    // The clock may not move: the first wait for the timer ends the start.
    backend_.setTimeLimit(0);
    backend_.setIdleHook([](std::optional<int64_t>) { throw FirstIdle{}; });
    runtime_ = std::make_unique<vcl::Runtime>(backend_);
    // The program's start, as Palumek() runs it, up to the loop's first wait.
    try {
        runtime_->run(PalumekProgram);
    } catch (const FirstIdle&) {
    }
    backend_.setIdleHook([](std::optional<int64_t>) { throw ProgramStuck{}; });
    if (backend_.presents() == 0) throw std::runtime_error("the game did not paint its window");
}

RunningGame::~RunningGame() {
    // The final clean-up of the program's end.
    runtime_.reset();
    form1 = nullptr;
}

void RunningGame::runUntilPresented() {
    const int before = backend_.presents();
    Application->Loop().Run(
        [&] { return backend_.presents() != before && !Application->Screen().HasDirty(); });
}

void RunningGame::tick() {
    backend_.setTimeLimit(backend_.nowUs() + vcl::kTimerResolutionUs);
    runUntilPresented();
}

void RunningGame::tickOnly() {
    backend_.setTimeLimit(backend_.nowUs() + vcl::kTimerResolutionUs);
    const int left = form1->balon->Left, top = form1->balon->Top;
    Application->Loop().Run([&] { return form1->balon->Left != left || form1->balon->Top != top; });
}

void RunningGame::moveMouse(int x, int y) {
    backend::Event move;
    move.kind = backend::Event::Kind::MouseMove;
    move.x = x;
    move.y = y;
    backend_.push(move);
    backend_.setTimeLimit(backend_.nowUs());
    runUntilPresented();
}

void RunningGame::paintPending() {
    backend_.setTimeLimit(backend_.nowUs());
    Application->Loop().Run([] { return !Application->Screen().HasDirty(); });
}

void RunningGame::keepBallInPlay() {
    Tform1& f = *form1;
    const bool comingDown = movy > 0 && f.balon->Top + f.balon->Height + 2 * movy >= f.raqueta->Top;
    if (comingDown) {
        const int under = f.balon->Left + f.balon->Width / 2 - f.raqueta->Width / 2;
        f.raqueta->Left = std::clamp(under, 1, f.forma->Width - f.raqueta->Width);
    }
    if (buenas >= 15) {
        buenas = 0;
        seguidas = 0;
        velocidad = 3;
    }
    if (vidas < 2) vidas = 3; // a ball lost all the same must not end the game
    paintPending();
}
