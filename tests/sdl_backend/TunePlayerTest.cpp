// The tune's player, the process that decodes and plays premio.mp3 for the game: its
// limits, its end with the tune or the game, its crash as the tune's end, and files made
// to break its decoders, none of which reaches the game.
#include "backend/sdl/tune/PlayerLimits.h"
#include "support/desktop/BackendEvents.h"
#include "support/desktop/DiskAudioFixture.h"
#include "support/desktop/ProcReadings.h"
#include "support/desktop/Process.h"
#include "support/desktop/TuneFormats.h"
#include "support/tunes/BigTunes.h"
#include "support/tunes/HostileTunes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using backend::Event;
using Clock = std::chrono::steady_clock;

// The player, once it has started: the one process the test has started.
pid_t startedPlayer() {
    const auto limit = Clock::now() + 10s;
    std::vector<pid_t> children;
    while ((children = harness::childProcesses(getpid())).empty() && Clock::now() < limit)
        std::this_thread::sleep_for(1ms);
    return children.size() == 1 ? children[0] : 0;
}

// The player, once it has opened the tune.
pid_t playerOf(backend::Backend& backend, int music) {
    const auto limit = Clock::now() + 10s;
    while (backend.musicLengthMs(music) == 0 && Clock::now() < limit)
        std::this_thread::sleep_for(1ms);
    const std::vector<pid_t> children = harness::childProcesses(getpid());
    return children.size() == 1 ? children[0] : 0;
}

// A limit as /proc/PID/limits lists it: "Max file size  0  0  bytes".
std::string limitLine(pid_t pid, const std::string& name) {
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);)
        if (line.rfind(name, 0) == 0) return line;
    return {};
}

std::string softLimit(pid_t pid, const std::string& name) {
    std::istringstream words(limitLine(pid, name).substr(name.size()));
    std::string soft;
    words >> soft;
    return soft;
}

bool gone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// The player of a closed tune is killed at once and reaped at a later wait of the game,
// once the system has taken it down.
bool reapedSoon(backend::Backend& backend, pid_t pid) {
    const auto limit = Clock::now() + 5s;
    backend::Event event;
    while (!gone(pid) && Clock::now() < limit)
        backend.waitEvent(event, backend.nowUs() + 10000);
    return gone(pid);
}

class TunePlayerTest : public harness::DiskAudioTest {
  protected:
    void SetUp() override {
        if (!harness::haveProgram("lame")) GTEST_SKIP() << "lame is not installed";
        DiskAudioTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(harness::makeToneMp3(dir_.file("premio.mp3"), 44100, 440, 1.0), "");
    }

    int open() {
        const backend::Result<int> music = backend_->openMusic(dir_.file("premio.mp3"));
        EXPECT_TRUE(music) << music.failure().text;
        return music ? music.value() : 0;
    }

    bool endsWithin(int music, std::chrono::milliseconds limit) {
        const auto finished = harness::waitForEvent(
            *backend_,
            [music](const Event& e) {
                return e.kind == Event::Kind::MusicFinished && e.music == music;
            },
            limit);
        return finished.has_value();
    }
};

TEST_F(TunePlayerTest, RunsUnderLimitsItCannotLift) {
    const auto openedAt = Clock::now();
    const int music = open();
    ASSERT_GT(music, 0);
    const pid_t player = playerOf(*backend_, music);
    std::printf("the player's first answer came %lld ms after the open\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - openedAt)
                        .count()));
    ASSERT_GT(player, 0) << "no player, or more than one";
    const std::string pid = std::to_string(player);
    EXPECT_EQ(harness::statusField(player, "Seccomp"), 2u) << "no seccomp filter";
    EXPECT_EQ(harness::statusField(player, "NoNewPrivs"), 1u);
    EXPECT_EQ(softLimit(player, "Max file size"), std::to_string(backend::tune::kFileSizeBytes));
    EXPECT_EQ(softLimit(player, "Max core file size"), "0");
    EXPECT_EQ(softLimit(player, "Max cpu time"), std::to_string(backend::tune::kCpuSeconds));
    if (!backend::tune::builtWithAddressSanitizer()) {
        EXPECT_EQ(softLimit(player, "Max address space"),
                  std::to_string(backend::tune::kAddressSpaceBytes));
    }
    // The limits are the hard ones too: nothing lifts them again.
    EXPECT_EQ(limitLine(player, "Max file size").find("unlimited"), std::string::npos);
    backend_->closeMusic(music);
    EXPECT_TRUE(reapedSoon(*backend_, player)) << "the player outlived the tune's close";
}

// A player that ends unasked: killed by anyone, or crashed in its decoder.
struct PlayerEnd {
    const char* name;
    int signal;
    bool playing; // else before its first word
};

void PrintTo(const PlayerEnd& row, std::ostream* out) {
    *out << row.name;
}

const PlayerEnd kPlayerEnds[] = {
    {"KilledWhilePlaying", SIGKILL, true},
    {"CrashedWhilePlaying", SIGSEGV, true},
    {"StoppedForGoodWhilePlaying", SIGSTOP, true},
    {"KilledBeforeItsAnswer", SIGKILL, false},
};

class TunePlayerEnd : public TunePlayerTest, public ::testing::WithParamInterface<PlayerEnd> {};

TEST_P(TunePlayerEnd, IsTheTunesEnd) {
    const PlayerEnd& row = GetParam();
    const int music = open();
    ASSERT_GT(music, 0);
    pid_t player = 0;
    if (row.playing) {
        player = playerOf(*backend_, music);
        ASSERT_TRUE(backend_->playMusic(music));
    } else {
        player = startedPlayer();
    }
    ASSERT_GT(player, 0);
    ASSERT_EQ(kill(player, row.signal), 0);
    if (!row.playing) {
        ASSERT_TRUE(backend_->playMusic(music));
    }
    // A stopped player says nothing more: the tune's end comes when its length has
    // passed and the game stops waiting for a word (1 s and a margin here); the others
    // are heard at once.
    EXPECT_TRUE(endsWithin(music, 15s)) << "the tune never ended";
    EXPECT_EQ(backend_->musicPositionMs(music), backend_->musicLengthMs(music));
    backend_->closeMusic(music);
    EXPECT_TRUE(reapedSoon(*backend_, player)) << "the player outlived the tune's close";
}

INSTANTIATE_TEST_SUITE_P(Ends, TunePlayerEnd, ::testing::ValuesIn(kPlayerEnds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TunePlayerTest, EndsWithTheGame) {
    const int music = open();
    ASSERT_GT(music, 0);
    const pid_t player = playerOf(*backend_, music);
    ASSERT_GT(player, 0);
    ASSERT_TRUE(backend_->playMusic(music));
    backend_.reset();
    EXPECT_TRUE(gone(player)) << "the player outlived the game's backend";
}

// Half a second of tone that would play for ever: a loop that the file asks to play
// for ever is played once, and a length beyond a day (a data chunk that claims 27 hours)
// is measured as a day: either way the tune ends at the end of its data.
struct EndlessTune {
    const char* name;
    int64_t lengthMs; // as the player measures it
};

void PrintTo(const EndlessTune& row, std::ostream* out) {
    *out << row.name;
}

const EndlessTune kEndlessTunes[] = {{"WaveLoopingForEver", 500},
                                     {"WaveClaimingADayAndMore", 24 * 3600 * 1000}};

class EndlessTuneEnd : public TunePlayerTest, public ::testing::WithParamInterface<EndlessTune> {};

TEST_P(EndlessTuneEnd, ComesAtTheEndOfTheData) {
    const harness::HostileTune* endless = harness::hostileTune(GetParam().name);
    ASSERT_NE(endless, nullptr);
    ASSERT_EQ(endless->make(dir_.path()), "");
    const int music = open();
    ASSERT_GT(music, 0);
    ASSERT_GT(playerOf(*backend_, music), 0);
    EXPECT_EQ(backend_->musicLengthMs(music), GetParam().lengthMs);
    ASSERT_TRUE(backend_->playMusic(music));
    // The end comes at the end of the data; a tune that loops for ever never ends.
    EXPECT_TRUE(endsWithin(music, 15s)) << "the tune played on";
    const auto bursts = harness::findBursts(finishTuneCapture().left, harness::Capture::kRate);
    ASSERT_FALSE(bursts.empty());
    EXPECT_LT(bursts.back().end - bursts.front().begin, harness::Capture::kRate * 4 / 5)
        << "heard for longer than the tune and the end's margin";
}

INSTANTIATE_TEST_SUITE_P(Tunes, EndlessTuneEnd, ::testing::ValuesIn(kEndlessTunes),
                         [](const auto& info) { return std::string(info.param.name); });

// Every hostile file: the open is refused with a text, or the tune opens and its player
// plays it, ends it or fails; the game's own process holds no more memory for it, and no
// player is left after the close. The open's and the close's times are printed (the
// fault table of tests/faults measures what they do to the game's frames).
class HostileTuneOpen : public harness::DiskAudioTest,
                        public ::testing::WithParamInterface<harness::HostileTune> {};

TEST_P(HostileTuneOpen, NeverReachesTheGame) {
    const harness::HostileTune& tune = GetParam();
    if (tune.tool && !harness::haveProgram(tune.tool)) GTEST_SKIP() << tune.tool << " is missing";
    ASSERT_EQ(tune.make(dir_.path()), "");
    const uint64_t residentBefore = harness::statusField(getpid(), "VmRSS").value_or(0);
    const auto openedAt = Clock::now();
    const backend::Result<int> music = backend_->openMusic(dir_.file("premio.mp3"));
    const auto openTook = Clock::now() - openedAt;
    if (!music) {
        EXPECT_FALSE(music.failure().text.empty());
        EXPECT_EQ(music.failure().kind, backend::Failure::Kind::BadFile) << music.failure().text;
        return;
    }
    ASSERT_TRUE(backend_->playMusic(music.value()));
    harness::waitForEvent(*backend_, harness::isKind(Event::Kind::MusicFinished), 3s);
    const uint64_t residentAfter = harness::statusField(getpid(), "VmRSS").value_or(0);
    EXPECT_LT(residentAfter, residentBefore + 8 * 1024) << "KiB: the game's memory grew";
    const std::vector<pid_t> players = harness::childProcesses(getpid());
    const auto closedAt = Clock::now();
    backend_->closeMusic(music.value());
    const auto closeTook = Clock::now() - closedAt;
    using std::chrono::microseconds;
    std::printf("%s: open %lld us, close %lld us, the game's memory %llu -> %llu KiB\n", tune.name,
                static_cast<long long>(std::chrono::duration_cast<microseconds>(openTook).count()),
                static_cast<long long>(std::chrono::duration_cast<microseconds>(closeTook).count()),
                static_cast<unsigned long long>(residentBefore),
                static_cast<unsigned long long>(residentAfter));
    for (pid_t player : players)
        EXPECT_TRUE(reapedSoon(*backend_, player)) << "the player outlived the tune's close";
}

INSTANTIATE_TEST_SUITE_P(Files, HostileTuneOpen, ::testing::ValuesIn(harness::hostileTunes()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
