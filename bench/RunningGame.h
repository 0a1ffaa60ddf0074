// The real program on the headless backend, in the benchmark's own thread: started the
// way the program starts, stopped once its loop first waits, then driven turn by turn
// through its own message loop.
#pragma once

#include "backend/headless/HeadlessBackend.h"
#include "vcl/Runtime.h"

#include <cstdint>
#include <memory>

// The headless backend as the benchmarks use it: a present is counted, and copied to
// the backend's screen only when asked, since on the machine that copy is the X
// server's work (it shows in the server's CPU, not the game's).
class BenchBackend : public backend::HeadlessBackend {
  public:
    BenchBackend(int width, int height, bool copyOnPresent)
        : HeadlessBackend(width, height), copyOnPresent_(copyOnPresent) {}

    void present(std::span<const backend::Rect> rects) override;
    int presents() const { return presents_; }
    int64_t presentedPixels() const { return pixels_; }

  private:
    bool copyOnPresent_;
    int presents_ = 0;
    int64_t pixels_ = 0;
};

// Thrown when the program would wait for something the benchmark does not give it (a
// box waiting for an answer): the benchmark stops with an error instead of hanging.
struct ProgramStuck {};

class RunningGame {
  public:
    RunningGame(int screenWidth, int screenHeight, bool copyOnPresent = false);
    ~RunningGame();
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;

    BenchBackend& backend() { return backend_; }

    // One timer period passes: the loop delivers the tick, then paints and presents it.
    void tick();
    // One timer period passes and the loop delivers the tick; what it invalidated stays
    // unpainted until paintPending().
    void tickOnly();
    // A mouse move reaches the loop, which dispatches it, then paints and presents.
    void moveMouse(int x, int y);
    // The loop paints and presents what is dirty, with no time passing.
    void paintPending();

    // Played like a player who returns every ball, outside any measurement: the paddle
    // goes under a ball about to come down, and the score is taken back before the
    // prize, whose tune needs a file and a box to report its absence.
    void keepBallInPlay();

  private:
    void runUntilPresented();

    BenchBackend backend_;
    std::unique_ptr<vcl::Runtime> runtime_;
};
