// The run, step by step:
//   1. Xvfb, the pointer in the screen's corner, the probe recording and the recorder on;
//   2. the game, SDL's audio driver --sdl-driver;
//   3. the play: the input chain for --seconds;
//   4. input stops; once the game-over question waits the recorder stops (a source
//      output on the sink's monitor would keep the sink from ever idling), and from
//      1.5 s later (the last sound has ended and the device has closed) the wake-ups
//      of the threads other than the main one are counted over --box-seconds;
//   5. Esc answers the box with No, which ends the game; the requests are read from
//      the probe recording and matched with the sounds.
// The server suspends its sink after 5 s of silence, as a desktop's does: a program
// still listening to the server hears of it within the count.
#include "play/SoundBench.h"

#include "play/OnsetRecorder.h"
#include "play/Pause.h"
#include "play/PerfOutput.h"
#include "play/PlayInput.h"
#include "play/PlayScreen.h"
#include "play/Question.h"
#include "support/desktop/ChildProcess.h"
#include "support/desktop/ProcReadings.h"
#include "support/desktop/Process.h"
#include "support/headless/CourtPlace.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

namespace play {

void SoundBench::say(const std::string& message) const {
    std::cerr << setup_.program << ": " << message << "\n";
}

std::optional<SoundRunFigures> SoundBench::run(int number) {
    const PlayOptions& options = setup_.options;
    const std::string load = harness::loadAverage();
    auto screen = std::make_unique<PlayScreen>(options.width, options.height);
    if (!screen->ready()) {
        say("cannot start Xvfb");
        return std::nullopt;
    }
    screen->watch().movePointer(options.width - 1, options.height - 1);
    ProbeRecording recording(*setup_.probes, setup_.folder);
    if (!recording.started()) {
        say("perf did not start recording: no requests");
        return std::nullopt;
    }
    OnsetRecorder recorder(options.soundServer == "pipewire" ? OnsetRecorder::Ear::PipeWire
                                                             : OnsetRecorder::Ear::Pulse,
                           setup_.monitor, setup_.sink);
    if (!recorder.started()) {
        say(recorder.error());
        return std::nullopt;
    }
    nap(1);

    harness::ChildOptions gameOptions;
    gameOptions.folder = setup_.folder + "/cwd";
    gameOptions.log = setup_.folder + "/game.log";
    gameOptions.environment["SDL_AUDIODRIVER"] = options.sdlDriver;
    std::filesystem::create_directories(gameOptions.folder);
    harness::ChildProcess game({options.binary}, gameOptions);
    const pid_t pid = game.pid();
    nap(1.5);

    harness::ChildProcess chain(playInputChain(options.seconds, harness::courtLayout().court), {});
    nap(options.seconds);
    chain.stop();
    releaseY();

    SoundRunFigures figures;
    std::string status = game.running() ? "ok" : "exited";
    const bool question = status == "ok" && waitForQuestion(pid, *screen);
    recorder.stop();
    if (question) {
        nap(1.5);
        countSilence(pid, figures);
        xdotool({"key", "Escape"}); // "No": the game ends
        game.waitForExit(std::chrono::seconds(3));
    } else if (status == "ok") {
        status = "no_box"; // the count would not be of a silence
        say("the game-over question never came: the silence is unmeasured");
    }
    recording.stop();
    const std::vector<double> requests = eventTimes(recording.script(), pid, "effect");
    const SoundRunFigures matched = matchSounds(requests, recorder.onsets());
    figures.requests = matched.requests;
    figures.heard = matched.heard;
    figures.alone = matched.alone;
    figures.aloneHeard = matched.aloneHeard;
    figures.coldMs = matched.coldMs;
    figures.warmMs = matched.warmMs;
    std::cout << "run=" << number << " status=" << status << " load=" << load << " "
              << soundLine(figures) << std::endl;
    return figures;
}

SoundBench::Threads SoundBench::otherThreads(pid_t game) const {
    Threads threads;
    for (const auto& [tid, switches] : harness::contextSwitchesByThread(game)) {
        if (tid == game) continue;
        std::ifstream comm("/proc/" + std::to_string(game) + "/task/" + std::to_string(tid) +
                           "/comm");
        std::string name;
        std::getline(comm, name);
        threads[tid] = {name, switches};
    }
    return threads;
}

void SoundBench::countSilence(pid_t game, SoundRunFigures& figures) const {
    const Threads before = otherThreads(game);
    nap(setup_.options.boxSeconds);
    std::map<std::string, uint64_t> byName;
    uint64_t total = 0;
    // Threads that began in between count from zero.
    for (const auto& [tid, thread] : otherThreads(game)) {
        const auto was = before.find(tid);
        const uint64_t since = thread.second - (was == before.end() ? 0 : was->second.second);
        total += since;
        if (since > 0) byName[thread.first] += since;
    }
    figures.silentWakeupsHz = static_cast<double>(total) / setup_.options.boxSeconds;
    figures.silentWakers.clear();
    for (const auto& [name, switches] : byName)
        figures.silentWakers +=
            (figures.silentWakers.empty() ? "" : ",") + name + ":" + std::to_string(switches);
    if (figures.silentWakers.empty()) figures.silentWakers = "-";
}

} // namespace play
