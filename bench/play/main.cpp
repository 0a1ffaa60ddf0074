// The play measurement: runs the real game under its own Xvfb, plays it with the mouse
// for a while beside the floor program (bench/floors) and prints CPU, memory, start,
// tick and wake-up figures, a line per run, their medians and the budget line; with
// --sound, the sound measurement instead (SoundBench.cpp). One run is PlayBench.cpp.
//
//   palumek_play_bench [-b GAME] [-r RUNS] [-t SECONDS] [--pulse | --sound-server S]
//                      [--pointer-rate N] [--floor-mode tick64|idle] [--sound] ...
//
// --help tells every option, Figures.h and SoundFigures.h what each printed figure is,
// and docs/performance.md what is measured, the budget and how to reproduce the
// figures. As root, with perf, it counts system calls and context switches and places
// uprobes on the game; without, it measures CPU and memory. Needs Xvfb and xdotool; perf
// (linux-perf); SDL2 and libXtst for the floor and the pointer stream, built with it;
// pulseaudio, or pipewire, wireplumber and pipewire-pulse, for --sound-server
// (scripts/install-deps.sh --bench installs them).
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
    play::TickProbes probe(options.binary, play::soundProbes());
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
