// Measures what the real game costs a player's machine: it runs the binary under its own
// Xvfb, plays it with the mouse for a while and prints CPU, memory, start and tick figures.
//
// One run (PlayBench.cpp):
//   1. start Xvfb (black root, so that the game's first frame is told apart from nothing);
//   2. start the game (cwd: an empty folder, SDL's dummy audio driver unless --audio);
//   3. look at the screen until it shows anything: the first frame seen (looked at on
//      the X server's damage reports; with the probes, only once the start is over);
//   4. play for --seconds: the mouse moves over the court every 50 ms, and every 0.5 s
//      a "y" is typed, which answers "Yes" when the game-over question is up (and means
//      nothing to the game otherwise); the game's and the X server's CPU time are read
//      from /proc at both ends, the resident memory every 0.5 s;
//   5. stop all input and wait until the game stops drawing (its main thread stops
//      waking: the game-over question is up with the timer off), then count the main
//      thread's context switches over --box-seconds: its wake-ups while the box waits
//      (and those of all threads, threads that ended meanwhile left out);
//   6. Esc answers the box with No, which ends the game.
// Then, in the same run and with the same input, the team's floor program (`floor
// tick64`, the cheapest honest 64 Hz game: a ball moved every 1/64 s, only the changed
// rectangles presented; or with --floor-mode idle, `floor idle`, which only waits for
// events), and with --pointer-rate also the game with a steady
// stream of pointer moves on top of the play's: their CPU beside the game's, as ratios.
// As root, with perf, the CPU of every thread (those that ended during the play too)
// and the system calls and context switches of the main thread and of all threads
// are counted by the kernel (perf stat); without perf the CPU is summed over the
// threads alive at both ends, and the system calls are not counted.
// As root, with perf, it also places uprobes on the game's tick handler, on its message
// box and on the backend's send of a frame (SdlBackend::sendFrame), and records them
// system-wide with the exec of the game: the exact time from exec to the first frame,
// and every tick's time during play (the rate, the shortest and longest gap). Each
// uprobe hit costs the game about 2 us (~0.03 % of a core at 64 ticks and 64 frames a
// second); --no-probes leaves them out.
//
// Output: one line of key=value per run, then with several runs the median of each.
//   cpu_pct          the game, all its threads, % of one core over the play (with the
//                    probes on, from a second play of the same input without them)
//   xserver_cpu_pct  Xvfb over the same time
//   peak_rss_mb      the game's VmHWM at the end of play (its peak since exec)
//   play_rss_mb      the highest VmRSS sampled during play
//   first_frame_ms   exec -> the first frame has been sent, the frame is with the X
//                    server (probes); else "~" and the screen's figure
//   first_seen_ms    spawn -> the first look at the screen that shows the frame (an
//                    upper bound; a look at the whole screen takes some milliseconds);
//                    with the probes the screen is looked at only after 1.5 s, so that
//                    the looks do not slow the start: "<1500" or so
//   tick_hz          ticks per second of play, counted while the timer runs (pauses of
//                    the game-over question left out)
//   tick_min_ms tick_max_ms  the shortest and the longest gap between two ticks of play
//   tick_bursts      gaps shorter than half a period (a catch-up would show here)
//   pauses           how often the question stopped the timer during play
//   tick_to_screen_us  the median time from a tick's start to the end of the send
//                    that shows it (handler, paint, the request written to the X server)
//   box_wakeups_hz   the main thread's context switches a second while the box waits
//   box_all_wakeups_hz  the same for all its threads (the audio thread included)
//   main_syscalls_per_tick  system calls of the main thread during the play, per timer
//                    period (1/64 s); all_syscalls_per_tick the same for all threads
//                    (with the probes on, from the play without them: on Linux 6.11
//                    and later a return probe returns through a system call)
//   main_wakeups_hz all_wakeups_hz  context switches a second during the play (the same);
//                    the budget line checks the main thread's per timer period
//   floor_cpu_pct floor_xserver_cpu_pct floor_peak_rss_mb  the floor program, same input
//   cpu_ratio        game CPU / floor CPU; total_ratio (game + X) / (floor + X)
//   stream_cpu_pct stream_xserver_cpu_pct  the game with --pointer-rate moves a second
//                    on top of the play's; stream_extra_ratio (stream - play) / play CPU
//   load             the machine's load average when the run began: other work on the
//                    machine changes what a wake-up costs, so compare runs made at a
//                    like load
//
// The last line checks the medians against the budget (see docs/performance.md).
//
// The floor and the pointer stream are the project's own measuring programs
// (bench/floors), built with this one; --floor / --pointer-stream run others instead.
//
// With --sound, the sound measurement instead (SoundBench.cpp; scripts/bench-sound.sh):
// the game plays through the private sound server (--sound-server, SDL's driver
// --sdl-driver) for --seconds with the same input; a uprobe on the backend's effect
// voice times each request, and OnsetRecorder, on the sink's monitor, each sound that
// begins after a silence. Each sound is matched with the last request before it (at most
// 0.2 s before): "warm" requests came less than 0.06 s after the one before (the device
// was open: the effect before still played), "cold" ones at least 0.25 s after (it had
// closed 30 ms after that effect's end); those in between are left out. Then, the question
// waiting, the wake-ups of the threads other than the main one over --box-seconds.
// Its line per run:
//   effects heard cold warm  requests timed, sounds matched, of them cold and warm
//   cold_ms_median cold_ms_max warm_ms_median warm_ms_max  request -> heard
//   silent_audio_wakeups_hz  context switches a second of the threads other than the
//                    main one while the question waits; silent_wakers: name:switches,...
// then the medians over the runs and the budget: each run's worst, cold and warm, at
// most 12 ms, and the silent wake-ups at most 0.5 a second (their medians over the runs).
//
// Needs: Xvfb (xvfb), xdotool; perf (linux-perf) and root for the probes and the
// counters; gcc, SDL2 and libXtst to build the floor and the stream; pulseaudio, or
// pipewire, wireplumber and pipewire-pulse, for --sound-server.
#include "play/Figures.h"
#include "play/MeasuringTools.h"
#include "play/Pause.h"
#include "play/PlayBench.h"
#include "play/PlayOptions.h"
#include "play/SoundBench.h"
#include "play/TickProbes.h"
#include "support/desktop/GameProcess.h"
#include "support/desktop/Process.h"
#include "support/desktop/SoundServer.h"
#include "support/headless/TempDir.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const char* audioName(play::Audio audio) {
    switch (audio) {
    case play::Audio::Native:
        return "native";
    case play::Audio::Server:
        return "sound server";
    case play::Audio::Dummy:
        break;
    }
    return "dummy";
}

// The sound measurement's runs, their medians and its budget.
int measureSound(const std::string& program, const play::PlayOptions& options,
                 const std::string& folder) {
    play::TickProbes probe(options.binary, play::effectProbeSpecs());
    if (!probe.ready()) {
        std::cerr << program << ": " << probe.error() << "\n";
        return 1;
    }
    play::SoundBench bench({options, program, folder, harness::SoundServer::kMonitor,
                            harness::SoundServer::kSink, &probe});
    std::vector<play::SoundRunFigures> runs;
    for (int number = 1; number <= options.runs; ++number)
        if (auto figures = bench.run(number)) runs.push_back(*figures);
    if (options.runs > 1) std::cout << play::soundMedianLine(runs) << "\n";
    std::cout << play::soundBudgetLine(runs) << std::endl;
    return 0;
}

int measure(const std::string& program, play::PlayOptions options) {
    const auto fail = [&](const std::string& message, int code) {
        std::cerr << program << ": " << message << "\n";
        return code;
    };
    if (access(options.binary.c_str(), X_OK) != 0)
        return fail("no game at " + options.binary + " (build it, or give --binary)", 2);
    options.binary = std::filesystem::absolute(options.binary).lexically_normal().string();
    for (const char* tool : {"Xvfb", "xdotool"})
        if (!harness::haveProgram(tool)) return fail(std::string("missing tool: ") + tool, 2);
    const bool kernel = getuid() == 0 && harness::haveProgram("perf");
    if (!kernel)
        fail("not root or no perf: CPU of the live threads only, no system call counts", 0);
    if (options.probes && !kernel) {
        fail("not root or no perf: no probes (no exact first frame, no tick figures)", 0);
        options.probes = false;
    }

    harness::TempDir scratch("bench-play");
    if (scratch.path().empty()) return fail("cannot make a scratch folder", 1);
    if (options.keep) scratch.keep();
    play::BenchSetup setup{options, program, scratch.path(), {}, {}, kernel, nullptr};
    if (!options.noFloor) {
        setup.floor = options.floor.empty() ? play::builtFloor() : options.floor;
        if (setup.floor.empty())
            fail("no floor program (in " + play::measuringToolsFolder() +
                     ", or --floor): no ratios",
                 0);
        else if (access(setup.floor.c_str(), X_OK) != 0)
            return fail("the floor " + setup.floor + " is no program", 2);
    }
    if (options.pointerRate > 0) {
        setup.stream =
            options.pointerStream.empty() ? play::builtPointerStream() : options.pointerStream;
        if (setup.stream.empty())
            return fail("no pointer stream (in " + play::measuringToolsFolder() +
                            ", or --pointer-stream)",
                        2);
    }
    // Every program started afterwards plays through it.
    std::unique_ptr<harness::SoundServer> server;
    if (options.audio == play::Audio::Server) {
        server =
            std::make_unique<harness::SoundServer>(*harness::soundServerNamed(options.soundServer));
        if (!server->running()) return fail("--sound-server: " + server->error(), 1);
        for (const auto& [name, value] : server->clientEnvironment())
            setenv(name.c_str(), value.c_str(), 1);
    }
    if (options.sound) {
        if (!kernel) return fail("--sound needs root and perf (the probe on the effect voice)", 2);
        const int code = measureSound(program, options, scratch.path());
        if (options.keep) fail("logs in " + scratch.path(), 0);
        return code;
    }
    std::unique_ptr<play::TickProbes> probes;
    if (options.probes) {
        probes = std::make_unique<play::TickProbes>(options.binary);
        if (probes->ready())
            setup.probes = probes.get();
        else
            fail(probes->error(), 0);
    }

    play::PlayBench bench(setup);
    bench.log("game " + options.binary + ", " + std::to_string(options.runs) + " runs of " +
              std::to_string(options.seconds) + " s at " + std::to_string(options.width) + "x" +
              std::to_string(options.height) + ", audio " + audioName(options.audio) + ", probes " +
              (setup.probes ? "1" : "0"));
    std::vector<play::RunFigures> runs;
    for (int number = 1; number <= options.runs; ++number)
        if (auto figures = bench.run(number)) runs.push_back(*figures);
    if (options.runs > 1) std::cout << play::medianLine(runs) << "\n";
    std::cout << play::budgetLine(runs) << std::endl;
    if (options.keep) fail("logs in " + scratch.path(), 0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string program = std::filesystem::path(argv[0]).filename().string();
    const play::ParsedOptions parsed = play::parsePlayOptions(
        std::vector<std::string>(argv + 1, argv + argc), harness::kGameBinary);
    if (!parsed.options) {
        std::cerr << program << ": " << parsed.error << "\n";
        return 2;
    }
    if (parsed.options->help) {
        std::cout << play::usageText(program, harness::kGameBinary);
        return 0;
    }
    play::catchInterrupts();
    std::signal(SIGPIPE, SIG_IGN);
    try {
        return measure(program, *parsed.options);
    } catch (const play::Interrupted&) {
        return 130;
    }
}
