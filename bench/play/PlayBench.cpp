// The run, step by step (PlayBench::run):
//   1. Xvfb, the pointer in the screen's corner, the probe recording on;
//   2. the game (cwd: an empty folder, SDL's dummy audio driver unless --audio/--sound-server);
//   3. the first frame seen on the screen (with the probes, looked for only once the
//      start is over, so that the looks do not slow it);
//   4. the play: the input chain, the CPU time of the game and of the X server at both
//      ends, the resident memory every 0.5 s, the kernel's counters;
//   5. input stops; once the question is up (waitForQuestion) the game's context
//      switches are counted over --box-seconds;
//   6. Esc answers the box with No, which ends the game; the probes' figures are read;
//   7. beside it, with the same input: the game without the probes, the floor, the
//      pointer stream; the ratios; the run's line.
#include "play/PlayBench.h"

#include "play/KernelCounters.h"
#include "play/Pause.h"
#include "play/PerfOutput.h"
#include "play/PlayInput.h"
#include "play/PlayScreen.h"
#include "play/Question.h"
#include "support/desktop/ChildProcess.h"
#include "support/desktop/ProcReadings.h"
#include "support/desktop/Process.h"
#include "support/headless/CourtPlace.h"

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

} // namespace

void PlayBench::say(const std::string& message) const {
    std::cerr << setup_.program << ": " << message << "\n";
}

void PlayBench::log(const std::string& message) const {
    if (setup_.options.verbose) say(message);
}

// What the steps of one run share.
struct PlayBench::Session {
    int number = 0;
    std::string name; // "run N"
    std::unique_ptr<PlayScreen> screen;
    std::unique_ptr<ProbeRecording> recording;
    std::unique_ptr<harness::ChildProcess> game;
    pid_t pid = 0;
    double spawnUs = 0, playStart = 0, playEnd = 0;
    RunFigures figures;
    std::string status = "ok";
};

std::optional<RunFigures> PlayBench::run(int number) {
    Session session;
    session.number = number;
    session.name = "run " + std::to_string(number);
    const std::string load = harness::loadAverage();
    if (!startScreen(session)) return std::nullopt;
    startGame(session);
    seeFirstFrame(session);
    if (session.status == "ok") play(session);
    if (session.status == "ok") countBoxWakeups(session);
    session.game.reset();
    if (session.recording) session.recording->stop();
    session.screen.reset();
    readProbes(session);
    keepOrRemoveFiles(session);
    playBeside(session.figures);
    addRatios(session.figures);
    printRun(session, load);
    return session.figures;
}

bool PlayBench::startScreen(Session& session) {
    const PlayOptions& options = setup_.options;
    session.screen = std::make_unique<PlayScreen>(options.width, options.height);
    if (!session.screen->ready()) {
        say("cannot start Xvfb");
        return false;
    }
    session.screen->watch().movePointer(options.width - 1, options.height - 1);
    if (setup_.probes) {
        session.recording = std::make_unique<ProbeRecording>(*setup_.probes, setup_.folder);
        if (!session.recording->started()) say("perf did not start recording; no tick figures");
    }
    return true;
}

harness::ChildOptions PlayBench::childOptions(const std::string& name) const {
    const PlayOptions& options = setup_.options;
    harness::ChildOptions child;
    child.folder = setup_.folder + "/cwd";
    child.log = setup_.folder + "/" + name + ".log";
    std::filesystem::create_directories(child.folder);
    if (options.audio == Audio::Dummy) child.environment["SDL_AUDIODRIVER"] = "dummy";
    if (options.audio == Audio::Server) child.environment["SDL_AUDIODRIVER"] = options.sdlDriver;
    return child;
}

void PlayBench::startGame(Session& session) {
    session.spawnUs = nowUs();
    session.game = std::make_unique<harness::ChildProcess>(
        std::vector<std::string>{setup_.options.binary}, childOptions("game"));
    session.pid = session.game->pid();
}

// A look at the screen keeps the X server busy for a while, which delays the game's own
// requests while it starts; with the probes timing the frame exactly, the screen is
// looked at only once the start is over, to see that the frame is there.
void PlayBench::seeFirstFrame(Session& session) {
    if (session.recording) nap(1.5);
    bool ended = false;
    const std::optional<long> seen =
        session.screen->firstFrameSeen(*session.game, session.spawnUs, ended);
    RunFigures& figures = session.figures;
    if (seen) figures["first_seen_ms"] = (session.recording ? "<" : "") + std::to_string(*seen);
    if (ended)
        session.status = "exited";
    else if (!seen)
        session.status = "no_frame";
    log(session.name + ": first frame seen after " + figures["first_seen_ms"] + " ms");
}

void PlayBench::play(Session& session) {
    const PlayOptions& options = setup_.options;
    RunFigures& figures = session.figures;
    const pid_t pid = session.pid;
    nap(1);
    harness::ChildProcess chain(playInputChain(options.seconds, harness::courtLayout().court), {});
    std::unique_ptr<KernelCounters> counters;
    // With the probes on the counters are read in the play without them (playBeside).
    if (setup_.counters && !session.recording)
        counters = std::make_unique<KernelCounters>(pid, setup_.folder + "/game");
    session.playStart = nowUs();
    const uint64_t cpuBefore = harness::cpuNanoseconds(pid);
    const uint64_t serverCpuBefore = harness::cpuNanoseconds(session.screen->serverPid());
    uint64_t playRss = 0;
    while (nowUs() - session.playStart < options.seconds * 1e6) {
        if (!session.game->running()) {
            session.status = "exited";
            break;
        }
        playRss = std::max(playRss, harness::statusField(pid, "VmRSS").value_or(0));
        nap(0.5);
    }
    const uint64_t cpuAfter = harness::cpuNanoseconds(pid);
    const uint64_t serverCpuAfter = harness::cpuNanoseconds(session.screen->serverPid());
    session.playEnd = nowUs();
    const double play = session.playEnd - session.playStart;
    CounterFigures counts;
    if (counters) counts = counters->stop();
    figures["peak_rss_mb"] = megabytes(harness::statusField(pid, "VmHWM"));
    chain.stop();
    releaseY();
    figures["cpu_pct"] = cpuPercent(static_cast<double>(cpuAfter - cpuBefore), play);
    figures["xserver_cpu_pct"] =
        cpuPercent(static_cast<double>(serverCpuAfter - serverCpuBefore), play);
    figures["play_rss_mb"] = megabytes(playRss);
    if (counters) {
        // The kernel's task clock counts the threads that ended during the play too.
        if (counts.taskClockMs) figures["cpu_pct"] = cpuPercent(*counts.taskClockMs * 1e6, play);
        figures["main_syscalls_per_tick"] = perSecond(counts.mainSyscalls, play, kTicksPerSecond);
        figures["all_syscalls_per_tick"] = perSecond(counts.allSyscalls, play, kTicksPerSecond);
        figures["main_wakeups_hz"] = perSecond(counts.mainSwitches, play, 1);
        figures["all_wakeups_hz"] = perSecond(counts.allSwitches, play, 1);
    }
    log(session.name + ": play over, cpu " + figures["cpu_pct"] + " %, X " +
        figures["xserver_cpu_pct"] + " %");
}

void PlayBench::countBoxWakeups(Session& session) {
    const PlayOptions& options = setup_.options;
    RunFigures& figures = session.figures;
    const pid_t pid = session.pid;
    if (waitForQuestion(pid, *session.screen)) {
        const uint64_t main0 = harness::threadContextSwitches(pid, pid);
        const auto all0 = harness::contextSwitchesByThread(pid);
        nap(options.boxSeconds);
        const uint64_t main1 = harness::threadContextSwitches(pid, pid);
        const uint64_t all = harness::contextSwitchesSince(pid, all0);
        figures["box_wakeups_hz"] =
            fixed(static_cast<double>(main1 - main0) / options.boxSeconds, 1);
        figures["box_all_wakeups_hz"] = fixed(static_cast<double>(all) / options.boxSeconds, 1);
        if (options.keep)
            session.screen->save(setup_.folder + "/box-run" + std::to_string(session.number) +
                                 ".ppm");
        xdotool({"key", "Escape"}); // "No": the game ends
        session.game->waitForExit(std::chrono::seconds(3));
    } else {
        session.status = "no_box";
        if (options.keep)
            session.screen->save(setup_.folder + "/nobox-run" + std::to_string(session.number) +
                                 ".ppm");
    }
    log(session.name + ": box wake-ups " + figures["box_wakeups_hz"] + " /s (all threads " +
        figures["box_all_wakeups_hz"] + " /s)");
}

void PlayBench::readProbes(Session& session) {
    RunFigures& figures = session.figures;
    if (session.recording && session.playEnd > 0) {
        const TickFigures ticks =
            tickFigures(session.recording->script(), session.pid, setup_.options.binary,
                        session.playStart, session.playEnd);
        for (const std::string& gap : ticks.oddGaps)
            log(session.name + ": " + gap);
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
}

void PlayBench::keepOrRemoveFiles(const Session& session) {
    const std::string& folder = setup_.folder;
    const std::string runFile = folder + "/run" + std::to_string(session.number) + "-";
    for (const char* file : {"game.log", "perf.data"}) {
        std::error_code error;
        if (setup_.options.keep)
            std::filesystem::rename(folder + "/" + file, runFile + file, error);
        else
            std::filesystem::remove(folder + "/" + file, error);
    }
}

// Right after, with the same input: the game once more without the probes, when they
// were on (they cost the game CPU of their own, and on a kernel that returns from a
// return probe through a system call of its own, Linux 6.11 and later, one system call
// a frame), for its CPU, system calls and wake-ups; then the floor and the pointer
// stream.
void PlayBench::playBeside(RunFigures& figures) {
    const PlayOptions& options = setup_.options;
    if (setup_.probes) {
        if (const auto again = measureProgram("play", 0, {options.binary})) {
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
        if (const auto floor = measureProgram("floor", 0, {setup_.floor, options.floorMode})) {
            figures["floor_cpu_pct"] = floor->cpu;
            figures["floor_xserver_cpu_pct"] = floor->xcpu;
            figures["floor_peak_rss_mb"] = floor->hwm;
        }
    }
    if (!setup_.stream.empty()) {
        if (const auto stream = measureProgram("stream", options.pointerRate, {options.binary})) {
            figures["stream_cpu_pct"] = stream->cpu;
            figures["stream_xserver_cpu_pct"] = stream->xcpu;
        }
    }
}

void PlayBench::addRatios(RunFigures& figures) {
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
}

void PlayBench::printRun(const Session& session, const std::string& load) {
    std::string line =
        "run=" + std::to_string(session.number) + " status=" + session.status + " load=" + load;
    for (size_t i = 0; i < kFigureNames.size(); ++i)
        line += std::string(" ") + kFigureNames[i] + "=" + session.figures.values()[i];
    std::cout << line << std::endl;
}

std::optional<PlayBench::ProgramFigures>
PlayBench::measureProgram(const std::string& name, int rate,
                          const std::vector<std::string>& command) {
    const PlayOptions& options = setup_.options;
    const std::string& folder = setup_.folder;
    auto screen = std::make_unique<PlayScreen>(options.width, options.height);
    if (!screen->ready()) {
        say("cannot start Xvfb");
        return std::nullopt;
    }
    screen->watch().movePointer(options.width - 1, options.height - 1);
    harness::ChildOptions childOptions = this->childOptions(name);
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
    const double playStart = nowUs();
    const uint64_t cpuBefore = harness::cpuNanoseconds(pid);
    const uint64_t serverCpuBefore = harness::cpuNanoseconds(screen->serverPid());
    nap(options.seconds);
    const uint64_t cpuAfter = harness::cpuNanoseconds(pid);
    const uint64_t serverCpuAfter = harness::cpuNanoseconds(screen->serverPid());
    const double play = nowUs() - playStart;
    const std::optional<uint64_t> hwm = harness::statusField(pid, "VmHWM");
    CounterFigures counts;
    if (counters) counts = counters->stop();
    stream.reset();
    chain.stop();
    releaseY();
    ProgramFigures figures;
    figures.cpu = cpuPercent(static_cast<double>(cpuAfter - cpuBefore), play);
    figures.xcpu = cpuPercent(static_cast<double>(serverCpuAfter - serverCpuBefore), play);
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
