// The prize tune's open on the SDL backend (dummy video, SDL's disk audio to /dev/null),
// for every big premio.mp3 and a small real one: how long the open holds the thread that
// calls it (the game's main thread, at the prize), how far the peak memory rises, and
// the threads it leaves. Prints one line per tune.
//
//   palumek_tune_open_bench [ROUNDS]      default 20 opens of each
#include "backend/sdl/SdlBackend.h"
#include "support/desktop/ProcReadings.h"
#include "support/desktop/Process.h"
#include "support/headless/TempDir.h"
#include "support/headless/ToneAnalysis.h"
#include "support/tunes/BigTunes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Tune {
    std::string name;
    std::string folder;
};

// Starts the peak resident memory again from what is resident now.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

uint64_t kb(const char* field) {
    return harness::statusField(getpid(), field).value_or(0);
}

size_t threads() {
    return harness::threadNames(getpid()).size();
}

void measure(backend::SdlBackend& sdl, const Tune& tune, int rounds) {
    std::vector<double> ms;
    std::string answer;
    const size_t threadsBefore = threads();
    const uint64_t residentBefore = kb("VmRSS");
    resetPeak();
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        const backend::Result<int> opened = sdl.openMusic(tune.folder + "/premio.mp3");
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // The player measures the tune later; the open does not wait for it.
        answer = opened ? std::string("taken by the tune's player")
                        : "refused: " +
                              opened.failure().text.substr(opened.failure().text.rfind(": ") + 2);
        if (opened) sdl.closeMusic(opened.value());
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "%-34s open %7.3f ms median, %7.3f ms max; peak memory +%5llu KiB; threads %zu "
        "-> %zu; %s\n",
        tune.name.c_str(), ms[ms.size() / 2], ms.back(),
        static_cast<unsigned long long>(kb("VmHWM") - std::min(kb("VmHWM"), residentBefore)),
        threadsBefore, threads(), answer.c_str());
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    backend::SdlBackend sdl;
    if (const std::string error = sdl.init(backend::VideoDriverChoice::AsNamed); !error.empty()) {
        std::fprintf(stderr, "tune open bench: %s\n", error.c_str());
        return 1;
    }
    sdl.startAudio();
    harness::TempDir scratch("palumek-tune-open");
    std::vector<Tune> tunes;
    const std::string small = scratch.file("small");
    mkdir(small.c_str(), 0755);
    harness::writeFile(small + "/tone.wav", harness::makeWaveFile(22050, 440, 10));
    if (harness::runCommand({"lame", "--silent", small + "/tone.wav", small + "/premio.mp3"})
            .exitCode == 0)
        tunes.push_back({"TenSecondMp3", small});
    for (const harness::BigTune& big : harness::bigTunes()) {
        const std::string folder = scratch.file(big.name);
        mkdir(folder.c_str(), 0755);
        if (const std::string error = big.make(folder); !error.empty()) {
            std::fprintf(stderr, "tune open bench: %s: %s\n", big.name, error.c_str());
            return 1;
        }
        tunes.push_back({big.name, folder});
    }
    std::printf("%d opens of each premio.mp3, SDL backend, disk audio\n", rounds);
    for (const Tune& tune : tunes)
        measure(sdl, tune, rounds);
    return 0;
}
