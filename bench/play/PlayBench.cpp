// The run, step by step:
//   1. Xvfb, the pointer in the screen's corner, the probe recording on;
//   2. the game (cwd: an empty folder, SDL's dummy audio driver unless --audio/--pulse);
//   3. the first frame seen on the screen (with the probes, looked for only once the
//      start is over, so that the looks do not slow it);
//   4. the play: the input chain, the CPU time of the game and of the X server at both
//      ends, the resident memory every 0.5 s, the kernel's counters;
//   5. input stops; once the game has made no write for a second (the question is up
//      with the timer off) its context switches are counted over --box-seconds;
//   6. Esc answers the box with No, which ends the game.
#include "play/PlayBench.h"

#include "play/KernelCounters.h"
#include "play/Pause.h"
#include "play/PerfOutput.h"
#include "play/PlayInput.h"
#include "play/PlayScreen.h"
#include "support/ChildProcess.h"
#include "support/CourtPlace.h"
#include "support/ProcReadings.h"
#include "support/Process.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

namespace play {

namespace {

std::string orNA(const std::optional<double>& value, int decimals) {
    return value ? fixed(*value, decimals) : "NA";
}

// A count over `microseconds`, per second and divided by `divisor`.
std::string perSecond(const std::optional<double>& count, double microseconds, double divisor) {
    if (!count) return "NA";
    return fixed(*count / (microseconds / 1e6) / divisor, 1);
}

// CPU nanoseconds over wall microseconds as % of one core.
std::string cpuPercent(double nanoseconds, double microseconds) {
    return fixed(nanoseconds / microseconds / 10, 2);
}

std::string megabytes(std::optional<uint64_t> kilobytes) {
    return fixed(static_cast<double>(kilobytes.value_or(0)) / 1024, 1);
}

// A ratio of two figures' numbers, or NA when one is missing or the divisor is 0.
std::string ratio(const std::optional<double>& over, const std::optional<double>& under) {
    if (!over || !under || *under == 0) return "NA";
    return fixed(*over / *under, 2);
}

void xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    harness::runCommand(command, std::chrono::seconds(5));
}

// Stopped between the press and the release of a "y", the key would stay down and
// repeat, answering every question at once.
void releaseY() {
    xdotool({"keyup", "y"});
}

} // namespace

void PlayBench::say(const std::string& message) const {
    std::cerr << setup_.program << ": " << message << "\n";
}

void PlayBench::log(const std::string& message) const {
    if (setup_.options.verbose) say(message);
}

std::optional<RunFigures> PlayBench::run(int number) {
    const PlayOptions& options = setup_.options;
    const std::string& folder = setup_.folder;
    const std::string runName = "run " + std::to_string(number);
    RunFigures figures;
    std::string status = "ok";
    const std::string load = harness::loadAverage();

    auto screen = std::make_unique<PlayScreen>(options.width, options.height);
    if (!screen->ready()) {
        say("cannot start Xvfb");
        return std::nullopt;
    }
    screen->watch().movePointer(options.width - 1, options.height - 1);
    std::unique_ptr<ProbeRecording> recording;
    if (setup_.probes) {
        recording = std::make_unique<ProbeRecording>(*setup_.probes, folder);
        if (!recording->started()) say("perf did not start recording; no tick figures");
    }

    harness::ChildOptions gameOptions;
    gameOptions.folder = folder + "/cwd";
    gameOptions.log = folder + "/game.log";
    std::filesystem::create_directories(gameOptions.folder);
    if (options.audio == Audio::Dummy) gameOptions.environment["SDL_AUDIODRIVER"] = "dummy";
    if (options.audio == Audio::Pulse) gameOptions.environment["SDL_AUDIODRIVER"] = "pulseaudio";
    const double spawn = nowUs();
    auto game = std::make_unique<harness::ChildProcess>(std::vector<std::string>{options.binary},
                                                        gameOptions);
    const pid_t pid = game->pid();

    // A look at the screen keeps the X server busy for a while, which delays the game's
    // own requests while it starts; with the probes timing the frame exactly, the screen
    // is looked at only once the start is over, to see that the frame is there.
    if (recording) nap(1.5);
    bool ended = false;
    const std::optional<long> seen = screen->firstFrameSeen(*game, spawn, ended);
    if (seen) figures["first_seen_ms"] = (recording ? "<" : "") + std::to_string(*seen);
    if (ended)
        status = "exited";
    else if (!seen)
        status = "no_frame";
    log(runName + ": first frame seen after " + figures["first_seen_ms"] + " ms");

    double playStart = 0, playEnd = 0;
    if (status == "ok") {
        nap(1);
        harness::ChildProcess chain(playInputChain(options.seconds, harness::courtLayout().court),
                                    {});
        std::unique_ptr<KernelCounters> counters;
        // With the probes on the counters are read in the play without them (below).
        if (setup_.counters && !recording)
            counters = std::make_unique<KernelCounters>(pid, folder + "/game");
        playStart = nowUs();
        const uint64_t c0 = harness::cpuNanoseconds(pid);
        const uint64_t x0 = harness::cpuNanoseconds(screen->serverPid());
        uint64_t playRss = 0;
        while (nowUs() - playStart < options.seconds * 1e6) {
            if (!game->running()) {
                status = "exited";
                break;
            }
            playRss = std::max(playRss, harness::statusField(pid, "VmRSS").value_or(0));
            nap(0.5);
        }
        const uint64_t c1 = harness::cpuNanoseconds(pid);
        const uint64_t x1 = harness::cpuNanoseconds(screen->serverPid());
        playEnd = nowUs();
        const double play = playEnd - playStart;
        CounterFigures counts;
        if (counters) counts = counters->stop();
        figures["peak_rss_mb"] = megabytes(harness::statusField(pid, "VmHWM"));
        chain.stop();
        releaseY();
        figures["cpu_pct"] = cpuPercent(static_cast<double>(c1 - c0), play);
        figures["xserver_cpu_pct"] = cpuPercent(static_cast<double>(x1 - x0), play);
        figures["play_rss_mb"] = megabytes(playRss);
        if (counters) {
            // The kernel's task clock counts the threads that ended during the play too.
            if (counts.taskClockMs)
                figures["cpu_pct"] = cpuPercent(*counts.taskClockMs * 1e6, play);
            figures["main_syscalls_per_tick"] =
                perSecond(counts.mainSyscalls, play, kTicksPerSecond);
            figures["all_syscalls_per_tick"] = perSecond(counts.allSyscalls, play, kTicksPerSecond);
            figures["main_wakeups_hz"] = perSecond(counts.mainSwitches, play, 1);
            figures["all_wakeups_hz"] = perSecond(counts.allSwitches, play, 1);
        }
        log(runName + ": play over, cpu " + figures["cpu_pct"] + " %, X " +
            figures["xserver_cpu_pct"] + " %");
    }

    if (status == "ok") {
        // Waits for the game-over question: a whole second in which the main thread
        // hardly wakes (no tick, no paint; in play it wakes more than 64 times a second).
        // The game's write calls would not tell: the picture goes to the X server with
        // send calls, which /proc does not count as writes. With no input the last lives
        // run out, unless the paddle stands where the ball keeps coming down: so every 2 s
        // it is put somewhere else along the court (and left there, so that the quiet can
        // be seen).
        const base::Rect court = harness::courtLayout().court;
        int quiet = 0;
        uint64_t before = harness::threadContextSwitches(pid, pid);
        for (int i = 1; i <= 240 && quiet < 4; ++i) {
            nap(0.25);
            const uint64_t now = harness::threadContextSwitches(pid, pid);
            quiet = now - before <= 1 ? quiet + 1 : 0;
            if (i % 8 == 0 && quiet == 0)
                screen->watch().movePointer(court.x + 10 + (i * 211) % (court.w - 20),
                                            sweepHeight(court));
            before = harness::threadContextSwitches(pid, pid);
        }
        if (quiet >= 4) {
            const uint64_t main0 = harness::threadContextSwitches(pid, pid);
            const auto all0 = harness::contextSwitchesByThread(pid);
            nap(options.boxSeconds);
            const uint64_t main1 = harness::threadContextSwitches(pid, pid);
            const uint64_t all = harness::contextSwitchesSince(pid, all0);
            figures["box_wakeups_hz"] =
                fixed(static_cast<double>(main1 - main0) / options.boxSeconds, 1);
            figures["box_all_wakeups_hz"] = fixed(static_cast<double>(all) / options.boxSeconds, 1);
            if (options.keep) screen->save(folder + "/box-run" + std::to_string(number) + ".ppm");
            xdotool({"key", "Escape"}); // "No": the game ends
            game->waitForExit(std::chrono::seconds(3));
        } else {
            status = "no_box";
            if (options.keep) screen->save(folder + "/nobox-run" + std::to_string(number) + ".ppm");
        }
        log(runName + ": box wake-ups " + figures["box_wakeups_hz"] + " /s (all threads " +
            figures["box_all_wakeups_hz"] + " /s)");
    }
    game.reset();
    if (recording) recording->stop();
    screen.reset();

    if (recording && playEnd > 0) {
        const TickFigures ticks =
            tickFigures(recording->script(), pid, options.binary, playStart, playEnd);
        for (const std::string& gap : ticks.oddGaps)
            log(runName + ": " + gap);
        figures["first_frame_ms"] = orNA(ticks.firstFrameMs, 1);
        figures["tick_hz"] = orNA(ticks.tickHz, 3);
        figures["tick_min_ms"] = orNA(ticks.tickMinMs, 2);
        figures["tick_max_ms"] = orNA(ticks.tickMaxMs, 2);
        if (ticks.bursts) figures["tick_bursts"] = std::to_string(*ticks.bursts);
        if (ticks.pauses) figures["pauses"] = std::to_string(*ticks.pauses);
        figures["tick_to_screen_us"] = orNA(ticks.tickToScreenUs, 0);
    }
    if (figures["first_frame_ms"] == "NA")
        figures["first_frame_ms"] = "~" + figures["first_seen_ms"];
    const std::string runFile = folder + "/run" + std::to_string(number) + "-";
    for (const char* file : {"game.log", "perf.data"}) {
        std::error_code error;
        if (options.keep)
            std::filesystem::rename(folder + "/" + file, runFile + file, error);
        else
            std::filesystem::remove(folder + "/" + file, error);
    }

    // Right after, with the same input: the game once more without the probes, when
    // they were on (they cost the game CPU of their own, and on a kernel that returns
    // from a return probe through a system call of its own, Linux 6.11 and later, one
    // system call a frame), for its CPU, system calls and wake-ups; then the floor and
    // the pointer stream.
    if (recording) {
        if (const auto again = side("play", 0, {options.binary})) {
            figures["cpu_pct"] = again->cpu;
            figures["xserver_cpu_pct"] = again->xcpu;
            if (setup_.counters) { // the probes' play counted nothing
                figures["main_syscalls_per_tick"] = again->mainSyscallsPerTick;
                figures["all_syscalls_per_tick"] = again->allSyscallsPerTick;
                figures["main_wakeups_hz"] = again->mainWakeupsHz;
                figures["all_wakeups_hz"] = again->allWakeupsHz;
            }
        }
    }
    if (!setup_.floor.empty()) {
        if (const auto floor = side("floor", 0, {setup_.floor, options.floorMode})) {
            figures["floor_cpu_pct"] = floor->cpu;
            figures["floor_xserver_cpu_pct"] = floor->xcpu;
            figures["floor_peak_rss_mb"] = floor->hwm;
        }
    }
    if (!setup_.stream.empty()) {
        if (const auto stream = side("stream", options.pointerRate, {options.binary})) {
            figures["stream_cpu_pct"] = stream->cpu;
            figures["stream_xserver_cpu_pct"] = stream->xcpu;
        }
    }
    const auto value = [&](const char* name) { return figureValue(figures[name]); };
    const std::optional<double> cpu = value("cpu_pct"), floorCpu = value("floor_cpu_pct");
    figures["cpu_ratio"] = ratio(cpu, floorCpu);
    if (cpu && floorCpu) {
        const double x = value("xserver_cpu_pct").value_or(0);
        const double floorX = value("floor_xserver_cpu_pct").value_or(0);
        figures["total_ratio"] = ratio(*cpu + x, *floorCpu + floorX);
    }
    if (const std::optional<double> stream = value("stream_cpu_pct"); cpu && stream)
        figures["stream_extra_ratio"] = ratio(*stream - *cpu, cpu);

    std::string line = "run=" + std::to_string(number) + " status=" + status + " load=" + load;
    for (size_t i = 0; i < kFigureNames.size(); ++i)
        line += std::string(" ") + kFigureNames[i] + "=" + figures.values()[i];
    std::cout << line << std::endl;
    return figures;
}

std::optional<PlayBench::SideFigures> PlayBench::side(const std::string& name, int rate,
                                                      const std::vector<std::string>& command) {
    const PlayOptions& options = setup_.options;
    const std::string& folder = setup_.folder;
    auto screen = std::make_unique<PlayScreen>(options.width, options.height);
    if (!screen->ready()) {
        say("cannot start Xvfb");
        return std::nullopt;
    }
    screen->watch().movePointer(options.width - 1, options.height - 1);
    harness::ChildOptions childOptions;
    childOptions.folder = folder + "/cwd";
    childOptions.log = folder + "/" + name + ".log";
    std::filesystem::create_directories(childOptions.folder);
    if (options.audio == Audio::Dummy) childOptions.environment["SDL_AUDIODRIVER"] = "dummy";
    if (options.audio == Audio::Pulse) childOptions.environment["SDL_AUDIODRIVER"] = "pulseaudio";
    childOptions.environment["SDL_FRAMEBUFFER_ACCELERATION"] = "0";
    const double spawn = nowUs();
    harness::ChildProcess program(command, childOptions);
    bool ended = false;
    if (!screen->firstFrameSeen(program, spawn, ended)) {
        say(name + " showed nothing (see --keep: " + name + ".log)");
        return std::nullopt;
    }
    nap(1);
    const pid_t pid = program.pid();
    harness::ChildProcess chain(playInputChain(options.seconds, harness::courtLayout().court), {});
    std::unique_ptr<harness::ChildProcess> stream;
    if (rate > 0)
        stream = std::make_unique<harness::ChildProcess>(
            std::vector<std::string>{setup_.stream, std::to_string(rate),
                                     std::to_string(options.seconds + 5)},
            harness::ChildOptions{});
    std::unique_ptr<KernelCounters> counters;
    if (setup_.counters) counters = std::make_unique<KernelCounters>(pid, folder + "/" + name);
    const double p0 = nowUs();
    const uint64_t c0 = harness::cpuNanoseconds(pid);
    const uint64_t x0 = harness::cpuNanoseconds(screen->serverPid());
    nap(options.seconds);
    const uint64_t c1 = harness::cpuNanoseconds(pid);
    const uint64_t x1 = harness::cpuNanoseconds(screen->serverPid());
    const double play = nowUs() - p0;
    const std::optional<uint64_t> hwm = harness::statusField(pid, "VmHWM");
    CounterFigures counts;
    if (counters) counts = counters->stop();
    stream.reset();
    chain.stop();
    releaseY();
    SideFigures figures;
    figures.cpu = cpuPercent(static_cast<double>(c1 - c0), play);
    figures.xcpu = cpuPercent(static_cast<double>(x1 - x0), play);
    figures.hwm = megabytes(hwm);
    if (counts.taskClockMs) figures.cpu = cpuPercent(*counts.taskClockMs * 1e6, play);
    if (counters) {
        figures.mainSyscallsPerTick = perSecond(counts.mainSyscalls, play, kTicksPerSecond);
        figures.allSyscallsPerTick = perSecond(counts.allSyscalls, play, kTicksPerSecond);
        figures.mainWakeupsHz = perSecond(counts.mainSwitches, play, 1);
        figures.allWakeupsHz = perSecond(counts.allSwitches, play, 1);
    }
    log(name + ": cpu " + figures.cpu + " %, X " + figures.xcpu + " %, rss " + figures.hwm + " MB");
    return figures;
}

} // namespace play
