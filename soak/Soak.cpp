// The soak: runs the real game on the headless backend for millions of ticks, played by
// a bot, and checks after every tick that the game's variables stay within its rules.
// Prints the ticks per second and the resident memory at the start and at the end;
// ends with 1 when a rule broke or the memory grew.
//
//   palumek_soak [TICKS] [SEED]      default: 10000000 ticks, seed 1
#include "SoakBackend.h"
#include "SoakBot.h"
#include "support/headless/GameRules.h"

#include "Palumek.h"
#include "vcl/MessageForm.h"
#include "vcl/MessageLoop.h"
#include "vcl/Screen.h"
#include "window/break2.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// Memory is compared from the end of this many ticks on, once every cache is warm.
constexpr int64_t kWarmUpTicks = 200000;
// The most the resident memory may grow from then to the end and still count as flat.
constexpr long kFlatKiB = 1024;

// Thrown out of the program's loop when a rule is broken; no handler of the program
// catches it, so the run stops where it broke.
struct RuleBroken {
    std::string what;
};

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A tune file that the headless backend takes for an MP3: one whole MPEG audio frame
// (layer III, 128 kbit/s, 44.1 kHz: 417 bytes).
void writeTune(const fs::path& path) {
    std::string frame(417, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x90';
    std::ofstream(path, std::ios::binary) << frame;
}

struct Figures {
    int64_t ticks = 0;
    int64_t runs = 0;
    int64_t returns = 0;
    int64_t tunesOpened = 0;
    int64_t effects = 0;
    int highestBuenas = 0;
    int highestVelocidad = 0;
    int mostVidas = 0;
    // Resident memory while the game plays: at its first tick, once warm, at its last.
    long startKiB = 0;
    long warmKiB = 0;
    long endKiB = 0;
    long peakKiB = 0;
};

class Soak {
  public:
    Soak(int64_t ticks, uint32_t seed) : target_(ticks), bot_(seed) {}

    int run();

  private:
    void runProgram(const fs::path& folder);
    void idle(SoakBackend& machine);
    void checkRules();
    void sampleMemory();

    int64_t target_;
    SoakBot bot_;
    Figures figures_;
    harness::RuleWatch rules_;
    bool closing_ = false;
};

void Soak::checkRules() {
    const harness::GameState now = harness::currentState();
    const int before = rules_.lastBuenas();
    if (const std::string broken = rules_.check(now); !broken.empty())
        throw RuleBroken{broken + " after tick " + std::to_string(figures_.ticks) + " (" +
                         harness::describe(now) + ")"};
    figures_.returns += now.buenas - before;
    figures_.highestBuenas = std::max(figures_.highestBuenas, buenas);
    figures_.highestVelocidad = std::max(figures_.highestVelocidad, velocidad);
    figures_.mostVidas = std::max(figures_.mostVidas, vidas);
}

void Soak::sampleMemory() {
    const long now = residentKiB();
    figures_.peakKiB = std::max(figures_.peakKiB, now);
    if (figures_.ticks == 1) figures_.startKiB = now;
    if (figures_.ticks == kWarmUpTicks) figures_.warmKiB = now;
    if (figures_.ticks == target_) figures_.endKiB = now;
    if (figures_.ticks % 1000000 == 0)
        std::printf("  %9lld ticks  %7ld KiB resident\n", static_cast<long long>(figures_.ticks),
                    now);
}

// The program waits for the next tick (or, with a box open, for an answer): between
// ticks the rules are checked, then the bot plays and one more tick is allowed.
void Soak::idle(SoakBackend& machine) {
    auto* box = dynamic_cast<TMessageForm*>(Application->Screen().TopBox());
    // The game-over question opens inside the tick that lost the last life.
    const bool question = box && box->Text().find("Otro Juego") != std::string::npos;
    if (!question) checkRules();
    if (box) return machine.push(bot_.answer(box->Text()));
    if (closing_) throw RuleBroken{"the program did not end when asked to close"};
    if (figures_.ticks >= target_) {
        closing_ = true;
        backend::Event close;
        close.kind = backend::Event::Kind::CloseRequest;
        return machine.push(close);
    }
    backend::Event input;
    if (bot_.input(input, kScreenWidth, kScreenHeight)) machine.push(input);
    machine.setTimeLimit(machine.timeLimit() + vcl::kTimerResolutionUs);
    ++figures_.ticks;
    if (figures_.ticks % 10000 == 0 || figures_.ticks == 1 || figures_.ticks == target_)
        sampleMemory();
}

// One run of the program, from its start to its end: a "no" to the question, or the
// close once all ticks are played.
void Soak::runProgram(const fs::path& folder) {
    fs::current_path(folder);
    SoakBackend machine(kScreenWidth, kScreenHeight);
    machine.setTimeLimit(0);
    machine.setIdleHook([&](std::optional<int64_t>) { idle(machine); });
    rules_ = {};
    const int exitCode = Palumek(machine);
    if (exitCode != 0) throw RuleBroken{"the program ended with code " + std::to_string(exitCode)};
    ++figures_.runs;
    figures_.effects += machine.effectsPlayed();
    for (const std::string& call : machine.musicLog())
        if (call.rfind("open ", 0) == 0) ++figures_.tunesOpened;
}

int Soak::run() {
    // Every other run finds premio.mp3 beside it; the others show the tune's error box.
    const fs::path base = fs::temp_directory_path() / ("palumek-soak-" + std::to_string(getpid()));
    const fs::path withTune = base / "with-tune", withoutTune = base / "without-tune";
    fs::create_directories(withTune);
    fs::create_directories(withoutTune);
    writeTune(withTune / "premio.mp3");
    const fs::path started = fs::current_path();

    const auto begin = std::chrono::steady_clock::now();
    std::string failure;
    try {
        while (figures_.ticks < target_ || !closing_)
            runProgram(figures_.runs % 2 == 0 ? withTune : withoutTune);
    } catch (const RuleBroken& broken) {
        failure = broken.what;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const long afterKiB = residentKiB();
    fs::current_path(started);
    fs::remove_all(base);

    const Figures& f = figures_;
    std::printf("ticks            %lld in %.1f s: %.0f ticks per second\n",
                static_cast<long long>(f.ticks), seconds, f.ticks / seconds);
    std::printf("program runs     %lld (game over: %lld yes, %lld no)\n",
                static_cast<long long>(f.runs), static_cast<long long>(bot_.yesAnswers()),
                static_cast<long long>(bot_.noAnswers()));
    std::printf("returns          %lld, effects %lld, prize tunes opened %lld\n",
                static_cast<long long>(f.returns), static_cast<long long>(f.effects),
                static_cast<long long>(f.tunesOpened));
    std::printf("reached          buenas %d, velocidad %d, vidas %d\n", f.highestBuenas,
                f.highestVelocidad, f.mostVidas);
    std::printf("resident memory  %ld KiB at the first tick, %ld KiB at tick %lld, %ld KiB at "
                "the last (peak %ld KiB; %ld KiB after the program ended)\n",
                f.startKiB, f.warmKiB, static_cast<long long>(kWarmUpTicks), f.endKiB, f.peakKiB,
                afterKiB);
    if (!failure.empty()) {
        std::printf("RULE BROKEN: %s\n", failure.c_str());
        return 1;
    }
    if (f.warmKiB > 0 && f.endKiB - f.warmKiB > kFlatKiB) {
        std::printf("MEMORY GREW by %ld KiB\n", f.endKiB - f.warmKiB);
        return 1;
    }
    std::printf("rules held after every tick; memory flat\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const int64_t ticks = argc > 1 ? std::atoll(argv[1]) : 10000000;
    const auto seed = static_cast<uint32_t>(argc > 2 ? std::atol(argv[2]) : 1);
    if (ticks <= 0) {
        std::fprintf(stderr, "usage: palumek_soak [TICKS] [SEED]\n");
        return 2;
    }
    return Soak(ticks, seed).run();
}
