// premio.mp3 of every size and kind, on the real game under Xvfb with a limit on its
// address space well under the file's size: at the prize the tune plays or the error box
// shows within a second, the ball moves on every tick meanwhile, the memory stays small
// and no thread is left behind; SIGTERM then ends the game within a second, and no
// process of the tune is left. The game is played up to the prize at 20 points from
// outside, by a player that sends the paddle where the ball comes down (some 27 seconds
// a run at the fastest speed, a tenth of a core for the player). These runs are left to
// scripts/fault-runs.sh: on two cores kept busy beside the suite the game's main thread
// waits for a processor 45-160 ms in every second, some twelve times what it runs, and
// the ball then stands still longer than 50 ms now and then, in the play before the
// prize as much as after it. The files made to break the decoders go through the tune's
// player on the SDL backend too (tests/sdl_backend, HostileTuneOpen).
#include "support/desktop/FrameTimes.h"
#include "support/desktop/GameProcess.h"
#include "support/desktop/OutsidePlayer.h"
#include "support/desktop/ProcReadings.h"
#include "support/desktop/Process.h"
#include "support/desktop/ScreenWatch.h"
#include "support/desktop/XvfbServer.h"
#include "support/headless/TempDir.h"
#include "support/tunes/BigTunes.h"
#include "support/tunes/HostileTunes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr auto kToThePrize = 150s;
constexpr auto kLimit = 20s;
constexpr auto kAnswer = 1s;       // from the prize to the tune or the box
constexpr auto kEnd = 1s;          // from SIGTERM to the game's end
constexpr auto kLongestGap = 50ms; // between two frames of the moving ball
constexpr uint64_t kPeakKb = 64 * 1024;
// The game's address space may grow this much past what it held before the prize.
constexpr rlim_t kGrowth = 64u << 20;
// More address space than any machine has memory: AddressSanitizer's shadow.
constexpr uint64_t kSanitizedKb = uint64_t{1} << 32;
// On a 1024 x 768 screen, right of the court, where a box in the middle shows.
constexpr base::Rect kBoxArea{600, 370, 40, 30};

// Tells when the game first opens premio.mp3: the prize.
class OpenWatch {
  public:
    explicit OpenWatch(const fs::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
    }
    ~OpenWatch() {
        if (fd_ >= 0) close(fd_);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    bool ready() const { return fd_ >= 0; }
    // True once premio.mp3 has been opened since the watch began.
    bool opened() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && std::string(event->name) == "premio.mp3") opened_ = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        return opened_;
    }

  private:
    int fd_;
    bool opened_ = false;
};

size_t threadsOf(pid_t pid) {
    return harness::threadNames(pid).size();
}

// A premio.mp3 for the prize and what the player sees of it.
struct PrizeTune {
    const char* name;
    std::string (*make)(const std::string& folder);
    const char* tool; // a program the file is made with, or null
    int64_t size;     // bytes; 0 for a small file
    bool plays;       // the tune's player takes it (it may then fail); else the box
};

void PrintTo(const PrizeTune& tune, std::ostream* out) {
    *out << tune.name;
}

std::vector<PrizeTune> bigPrizeTunes() {
    std::vector<PrizeTune> rows;
    for (const harness::BigTune& tune : harness::bigTunes())
        rows.push_back({tune.name, tune.make, "lame", tune.size, tune.plays});
    return rows;
}

// Every one passes the game's look at the file: its player takes it, and the decoder's
// fault is the player's.
std::vector<PrizeTune> hostilePrizeTunes() {
    std::vector<PrizeTune> rows;
    for (const harness::HostileTune& tune : harness::hostileTunes())
        rows.push_back({tune.name, tune.make, tune.tool, 0, true});
    return rows;
}

// The tune's player has the file, or has said on the game's stderr why it plays no more.
bool playerAnswered(const harness::GameProcess& game, const fs::path& tune) {
    if (harness::holdsFile(game.pid(), tune)) return true;
    const std::string output = game.output();
    return output.find("the tune is not played") != std::string::npos ||
           output.find("the tune's player ended") != std::string::npos;
}

class PrizeTuneKind : public ::testing::TestWithParam<PrizeTune> {};

TEST_P(PrizeTuneKind, TheTuneOrTheBoxWithinASecondAndTheTickHeld) {
    const PrizeTune& kind = GetParam();
    for (const char* tool : {"Xvfb", "xdotool", kind.tool})
        if (tool && !harness::haveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    harness::TempDir dir;
    const fs::path tune = fs::path(dir.path()) / "premio.mp3";
    ASSERT_EQ(kind.make(dir.path()), "");
    OpenWatch opens(dir.path());
    ASSERT_TRUE(opens.ready());

    harness::XvfbServer server(1024, 768);
    ASSERT_TRUE(server.running()) << server.error();
    harness::ScreenWatch watch;
    ASSERT_TRUE(watch.connected() && watch.hasDamage());
    // One malloc arena: the address space then grows by what is allocated, not by the
    // 64 MiB each new thread's arena reserves (the audio device's threads come and go).
    harness::GameProcess game({{"SDL_VIDEODRIVER", "x11"},
                               {"SDL_AUDIODRIVER", "disk"},
                               {"SDL_DISKAUDIOFILE", "/dev/null"},
                               {"MALLOC_ARENA_MAX", "1"}},
                              dir.path());
    const unsigned long window = watch.waitForWindow("palumek", kLimit);
    ASSERT_NE(window, 0u) << game.output();
    watch.watchDrawing(window);
    harness::FrameTimes frames(window);
    ASSERT_TRUE(frames.watching());
    ASSERT_EQ(harness::runCommand({"xdotool", "key", "1"}).exitCode, 0);

    // The limit on the game's address space: what it holds now and some room to grow.
    // A game built with AddressSanitizer holds terabytes for its shadow memory: it runs
    // with no limit, and its memory, which the sanitizer doubles, is not judged.
    const uint64_t heldKb = harness::statusField(game.pid(), "VmSize").value_or(0);
    const bool sanitized = heldKb > kSanitizedKb;
    const rlimit limit{heldKb * 1024 + kGrowth, heldKb * 1024 + kGrowth};
    if (!sanitized) {
        ASSERT_EQ(prlimit(game.pid(), RLIMIT_AS, &limit, nullptr), 0);
        if (kind.size > 0) {
            ASSERT_LT(limit.rlim_cur, static_cast<rlim_t>(kind.size)) << "the file would fit";
        }
    }

    harness::OutsidePlayer player(watch, window);
    size_t threadsBefore = 0;
    std::vector<pid_t> players;
    std::vector<uint32_t> boxAreaBefore;
    // The play before the prize, whose longest gap between frames is printed for
    // comparison: on a loaded machine the ball stands still now and then with no tune.
    const auto playFrom = Clock::now();
    const bool prize = watch.waitUntil(
        [&] {
            if (opens.opened() || !game.running()) return true;
            player.follow();
            // The most the game held in play: the effects' device opens and closes
            // its threads as the effects come and go.
            threadsBefore = std::max(threadsBefore, threadsOf(game.pid()));
            boxAreaBefore = watch.capture(window, kBoxArea);
            return false;
        },
        kToThePrize);
    const auto prizeAt = Clock::now();
    ASSERT_TRUE(game.running()) << "the game ended before the prize\n" << game.output();
    ASSERT_TRUE(prize) << "no prize came\n" << game.output();

    // A second of play from the prize on: the frames of the moving ball, and the answer.
    std::optional<Clock::duration> answeredAfter;
    bool boxShown = false;
    watch.waitUntil(
        [&] {
            const auto now = Clock::now();
            boxShown = boxShown || watch.capture(window, kBoxArea) != boxAreaBefore;
            for (pid_t child : harness::childProcesses(game.pid()))
                if (std::find(players.begin(), players.end(), child) == players.end())
                    players.push_back(child);
            const bool answered = kind.plays ? playerAnswered(game, tune) : boxShown;
            if (answered && !answeredAfter) answeredAfter = now - prizeAt;
            return now - prizeAt >= kAnswer || !game.running();
        },
        kAnswer + 1s);
    const auto longestGap = frames.longestGap(prizeAt, Clock::now());
    const auto longestGapBefore = frames.longestGap(playFrom, prizeAt);
    ASSERT_TRUE(game.running()) << game.output();
    const size_t threadsAfter = threadsOf(game.pid());
    const uint64_t peakKb = harness::statusField(game.pid(), "VmHWM").value_or(0);

    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const auto ms = [](auto d) { return duration_cast<milliseconds>(d).count(); };
    const std::string limited =
        sanitized ? "no limit: sanitized"
                  : "address space limited to " + std::to_string(limit.rlim_cur >> 20) + " MiB";
    std::printf(
        "prize tune: %s -> %s after %lld ms; longest gap between frames %lld ms (%lld "
        "ms before the prize); peak memory %llu KiB (%s); threads %zu at most in play, %zu "
        "after\n",
        kind.name, kind.plays ? "the tune" : "the box",
        static_cast<long long>(answeredAfter ? ms(*answeredAfter) : -1),
        static_cast<long long>(ms(longestGap)), static_cast<long long>(ms(longestGapBefore)),
        static_cast<unsigned long long>(peakKb), limited.c_str(), threadsBefore, threadsAfter);
    EXPECT_TRUE(answeredAfter.has_value())
        << (kind.plays ? "the tune did not play" : "no box showed") << " within a second\n"
        << game.output();
    EXPECT_EQ(boxShown, !kind.plays) << "the box showed for a tune that plays";
    EXPECT_LE(longestGap, kLongestGap) << "the ball stood still";
    if (!sanitized) {
        EXPECT_LT(peakKb, kPeakKb);
    }
    // A tune that plays has a thread that reads its player's answers.
    EXPECT_LE(threadsAfter, threadsBefore + (kind.plays ? 1 : 0));

    const auto endAsked = Clock::now();
    game.signal(SIGTERM);
    const harness::GameExit end = harness::waitForEnd(game, kLimit);
    harness::expectCleanExit(game, end);
    EXPECT_LE(Clock::now() - endAsked, kEnd) << "SIGTERM took too long to end the game";
    for (pid_t player : players)
        EXPECT_TRUE(kill(player, 0) != 0 && errno == ESRCH)
            << "the tune's player " << player << " outlived the game";
}

// Run by scripts/fault-runs.sh (with --gtest_also_run_disabled_tests).
INSTANTIATE_TEST_SUITE_P(DISABLED_Kinds, PrizeTuneKind, ::testing::ValuesIn(bigPrizeTunes()),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(DISABLED_Hostile, PrizeTuneKind, ::testing::ValuesIn(hostilePrizeTunes()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
