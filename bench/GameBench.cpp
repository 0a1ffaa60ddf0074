// The game's costs on the headless backend: a tick without and with its paint, a mouse
// move with its paint, a full repaint at two screen sizes and the start. Each one prints
// its time per iteration (the mean), and as counters the median, the 99th percentile,
// the worst, the allocations and the presented pixels per iteration.
#include "Allocations.h"
#include "RunningGame.h"

#include "Palumek.h"
#include "vcl/Forms.h"
#include "vcl/Screen.h"
#include "window/break2.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// What the iterations of one run cost, one by one: the mean hides the median and the tail.
class Samples {
  public:
    explicit Samples(benchmark::State& state) : state_(state) {
        times_.reserve(static_cast<size_t>(state.max_iterations));
    }

    // Measures one iteration: its time (the benchmark's manual time), its allocations
    // and the pixels it presented.
    template <class F> void measure(BenchBackend& backend, F&& body) {
        const long allocationsBefore = bench::allocationCount();
        const int64_t areaBefore = backend.presentedPixels();
        const Clock::time_point start = Clock::now();
        body();
        const Clock::duration took = Clock::now() - start;
        allocations_ += bench::allocationCount() - allocationsBefore;
        area_ += backend.presentedPixels() - areaBefore;
        state_.SetIterationTime(seconds(took));
        times_.push_back(seconds(took) * 1e6);
    }

    ~Samples() {
        if (times_.empty()) return;
        std::sort(times_.begin(), times_.end());
        const auto at = [&](double q) {
            return times_[std::min(times_.size() - 1, static_cast<size_t>(q * times_.size()))];
        };
        const double n = static_cast<double>(times_.size());
        state_.counters["median_us"] = at(0.5);
        state_.counters["p99_us"] = at(0.99);
        state_.counters["max_us"] = times_.back();
        state_.counters["allocs"] = static_cast<double>(allocations_) / n;
        state_.counters["presented_px"] = static_cast<double>(area_) / n;
    }

  private:
    benchmark::State& state_;
    std::vector<double> times_;
    long allocations_ = 0;
    int64_t area_ = 0;
};

// Runs a benchmark body against a game started at this screen size; a game that would
// wait for an answer ends the benchmark with an error.
template <class F>
void withGame(benchmark::State& state, int width, int height, bool copyOnPresent, F&& body) {
    try {
        RunningGame game(width, height, copyOnPresent);
        body(game);
    } catch (const ProgramStuck&) {
        state.SkipWithError("the game waits for input the benchmark does not give");
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// One tick: the loop's wait for the timer, its delivery and the game's handler, with
// what it invalidates; painted outside the measurement.
void BM_TickWithoutPaint(benchmark::State& state) {
    withGame(state, 1024, 768, false, [&](RunningGame& game) {
        Samples samples(state);
        for (auto _ : state) {
            game.keepBallInPlay();
            samples.measure(game.backend(), [&] { game.tickOnly(); });
            game.paintPending();
        }
    });
}
BENCHMARK(BM_TickWithoutPaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One tick as the player gets it: delivered, handled, the dirty region painted and
// presented.
void BM_TickWithPaint(benchmark::State& state) {
    withGame(state, 1024, 768, false, [&](RunningGame& game) {
        Samples samples(state);
        for (auto _ : state) {
            game.keepBallInPlay();
            samples.measure(game.backend(), [&] { game.tick(); });
        }
    });
}
BENCHMARK(BM_TickWithPaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A mouse move over the court: routed to the court's handler, the paddle moved, the old
// and the new place painted and presented. The pointer sweeps the court in steps of
// 24 pixels, as a hand moving the mouse steadily gives them 20 times a second.
void BM_MouseMoveWithPaint(benchmark::State& state) {
    withGame(state, 1024, 768, false, [&](RunningGame& game) {
        Samples samples(state);
        int x = 40, step = 24;
        const int y = form1->forma->ScreenTop() + 300; // within the court, above the paddle
        for (auto _ : state) {
            if (x + step < 30 || x + step > 560) step = -step;
            x += step;
            samples.measure(game.backend(), [&] { game.moveMouse(x, y); });
        }
    });
}
BENCHMARK(BM_MouseMoveWithPaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The whole window repainted and presented, as after the window was uncovered; with
// copy:1 the present also copies the window to the backend's screen, as the X server
// copies it out of the shared memory.
void BM_FullRepaint(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    withGame(state, width, height, state.range(2) != 0, [&](RunningGame& game) {
        Samples samples(state);
        for (auto _ : state) {
            samples.measure(game.backend(), [&] {
                Application->Screen().InvalidateAll();
                game.paintPending();
            });
        }
    });
}
BENCHMARK(BM_FullRepaint)
    ->Args({800, 600, 0})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->ArgNames({"w", "h", "copy"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The program's start as Palumek() runs it: the application, the layout with its
// pictures and fonts, the window, the first paint and present. The time ends when the
// loop first waits; the program's end that follows is not counted.
double startOnce() {
    backend::HeadlessBackend backend(1024, 768);
    backend.setTimeLimit(0);
    Clock::time_point firstIdle{};
    backend.setIdleHook([&](std::optional<int64_t>) {
        firstIdle = Clock::now();
        throw ProgramHalt{0};
    });
    const Clock::time_point start = Clock::now();
    const int exitCode = Palumek(backend);
    if (exitCode != 0 || backend.presentCount() == 0 || firstIdle == Clock::time_point{}) return -1;
    return seconds(firstIdle - start);
}

// Starts after the first: fonts, fontconfig's configuration and the glyphs drawn are
// kept by the process, so these show what every start does apart from that.
void BM_Start(benchmark::State& state) {
    for (auto _ : state) {
        const double took = startOnce();
        if (took < 0) {
            state.SkipWithError("the program did not start");
            break;
        }
        state.SetIterationTime(took);
    }
}
BENCHMARK(BM_Start)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The first start of the process, before anything else has loaded fonts: the start
    // a player's program makes (apart from loading the program itself and SDL's start).
    const double first = startOnce();
    benchmark::RegisterBenchmark("BM_Start/first_in_process",
                                 [first](benchmark::State& state) {
                                     for (auto _ : state)
                                         state.SetIterationTime(first);
                                     if (first < 0)
                                         state.SkipWithError("the program did not start");
                                 })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
