// The prize tune's file changed under the playing tune, and the game ended while the
// tune plays. The game is played from outside up to the prize at 20 points (half a
// minute or more), so these runs are left to scripts/fault-runs.sh.
#include "support/desktop/GameProcess.h"
#include "support/desktop/OutsidePlayer.h"
#include "support/desktop/Process.h"
#include "support/desktop/ScreenWatch.h"
#include "support/desktop/XvfbServer.h"
#include "support/headless/CourtPlace.h"
#include "support/headless/ProgramName.h"
#include "support/headless/TempDir.h"
#include "support/tunes/BigTunes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using harness::GameExit;
using harness::GameProcess;
namespace fs = std::filesystem;

constexpr auto kToThePrize = 150s;
constexpr auto kLimit = 20s;

// Ten seconds of a 660 Hz tone as 16-bit mono WAVE, for lame to make the tune of.
std::string toneWave() {
    constexpr int kRate = 22050, kSeconds = 10;
    const uint32_t dataBytes = kRate * kSeconds * 2;
    std::string wav;
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav += static_cast<char>(v >> (8 * i));
    };
    const auto u16 = [&](uint16_t v) {
        wav += static_cast<char>(v);
        wav += static_cast<char>(v >> 8);
    };
    wav += "RIFF";
    u32(36 + dataBytes);
    wav += "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(kRate), u32(kRate * 2), u16(2), u16(16);
    wav += "data";
    u32(dataBytes);
    for (int i = 0; i < kRate * kSeconds; ++i)
        u16(static_cast<uint16_t>(
            static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 660 / kRate))));
    return wav;
}

void overwriteWithNoise(const fs::path& tune) {
    std::string noise(static_cast<size_t>(fs::file_size(tune)), '\0');
    uint32_t state = 12345;
    for (char& c : noise)
        c = static_cast<char>((state = state * 1103515245 + 12345) >> 16);
    const int fd = open(tune.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, noise.data(), noise.size()), static_cast<ssize_t>(noise.size()));
    close(fd);
}

struct TuneFault {
    const char* name;
    // What happens to the tune's file, or to the game, while the tune plays.
    void (*act)(const fs::path& tune, GameProcess& game);
    bool endsTheGame;
};

// Shown in the test's name: the fault and how the game takes it.
void PrintTo(const TuneFault& fault, std::ostream* out) {
    *out << fault.name << (fault.endsTheGame ? ", the game ends" : ", the game goes on");
}

const TuneFault kTuneFaults[] = {
    {"OverwrittenWithNoise", [](const fs::path& tune, GameProcess&) { overwriteWithNoise(tune); },
     false},
    {"TruncatedToNothing", [](const fs::path& tune, GameProcess&) { fs::resize_file(tune, 0); },
     false},
    {"ReplacedByAnotherFile",
     [](const fs::path& tune, GameProcess&) {
         harness::writeFile(tune.string() + ".new", "not a tune at all");
         fs::rename(tune.string() + ".new", tune);
     },
     false},
    {"Deleted", [](const fs::path& tune, GameProcess&) { fs::remove(tune); }, false},
    {"SigtermWhileItPlays", [](const fs::path&, GameProcess& game) { game.signal(SIGTERM); }, true},
};

class TuneFaultRun : public ::testing::TestWithParam<TuneFault> {};

TEST_P(TuneFaultRun, TheGameGoesOnOrEndsCleanly) {
    for (const char* tool : {"Xvfb", "xdotool", "lame"})
        if (!harness::haveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    harness::TempDir dir;
    const fs::path tune = fs::path(dir.path()) / "premio.mp3";
    harness::writeFile(dir.file("tone.wav"), toneWave());
    ASSERT_EQ(harness::runCommand({"lame", "--quiet", dir.file("tone.wav"), tune}, 60s).exitCode,
              0);

    harness::XvfbServer server(800, 600);
    ASSERT_TRUE(server.running()) << server.error();
    harness::ScreenWatch watch;
    ASSERT_TRUE(watch.connected() && watch.hasDamage());
    GameProcess game({{"SDL_VIDEODRIVER", "x11"},
                      {"SDL_AUDIODRIVER", "disk"},
                      {"SDL_DISKAUDIOFILE", dir.file("audio.raw")}},
                     dir.path());
    const unsigned long window = watch.waitForWindow(harness::kProgramName, kLimit);
    ASSERT_NE(window, 0u) << game.output();
    watch.watchDrawing(window);
    // The fastest of the speed keys, so that 20 points come sooner.
    ASSERT_EQ(harness::runCommand({"xdotool", "key", "1"}).exitCode, 0);

    harness::OutsidePlayer player(watch, window);
    const bool prize = watch.waitUntil(
        [&] {
            player.follow();
            return harness::holdsFile(game.pid(), tune) || !game.running();
        },
        kToThePrize);
    ASSERT_TRUE(prize && game.running()) << "the prize tune never played\n" << game.output();

    GetParam().act(tune, game);
    if (!GetParam().endsTheGame) {
        // Play on for a while: the game keeps drawing and keeps running.
        for (int frame = 0; frame < 200; ++frame)
            ASSERT_TRUE(watch.waitUntil([&] { return player.follow(); }, kLimit))
                << "the game stopped drawing\n"
                << game.output();
        ASSERT_TRUE(game.running()) << game.output();
        // Ended with no input on its way (see the desktop's close in the other runs).
        const base::Rect court = harness::courtLayout().openCourt();
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(harness::waitForChange(watch, window, court, kLimit)) << game.output();
        game.signal(SIGTERM);
    }
    const std::optional<GameExit> end = game.waitForExit(kLimit);
    ASSERT_TRUE(end.has_value()) << "the game did not end\n" << game.output();
    EXPECT_TRUE(end->exited) << "ended by signal " << end->code << "\n" << game.output();
    EXPECT_EQ(end->code, 0) << game.output();
    const std::string output = game.output();
    for (const char* sign : {"AddressSanitizer", "LeakSanitizer", "runtime error:"})
        EXPECT_EQ(output.find(sign), std::string::npos) << output;
    // The disk audio driver announces itself; anything else the game printed is shown.
    std::string printed;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.rfind("CRITICAL: ", 0) != 0)
            printed += (printed.empty() ? "" : " | ") + line;
    if (printed.size() > 160) printed = printed.substr(0, 160) + " ...";
    std::printf("fault: premio.mp3 %s while the tune plays -> %s; exit %d; printed: %s\n",
                GetParam().name,
                GetParam().endsTheGame ? "ended" : "played on, then ended by SIGTERM", end->code,
                printed.empty() ? "nothing" : printed.c_str());
}

// Run by scripts/fault-runs.sh (with --gtest_also_run_disabled_tests): each run plays up
// to the prize first.
INSTANTIATE_TEST_SUITE_P(DISABLED_Tune, TuneFaultRun, ::testing::ValuesIn(kTuneFaults),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
