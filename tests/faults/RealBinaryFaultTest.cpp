// The real game under Xvfb with a part of the machine taken away or broken: no audio
// device, no display, no fonts or a broken font file, a display that refuses the
// mode change, and the end by SIGTERM or by the desktop's close. Each is bounded; each
// says what the game did.
#include "support/desktop/GameProcess.h"
#include "support/desktop/ProcReadings.h"
#include "support/desktop/Process.h"
#include "support/desktop/ScreenWatch.h"
#include "support/desktop/XvfbServer.h"
#include "support/headless/CourtPlace.h"
#include "support/headless/ProgramName.h"
#include "support/headless/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using harness::GameExit;
using harness::GameProcess;

namespace fs = std::filesystem;

constexpr auto kLimit = 20s;
constexpr const char* kWindowClass = harness::kProgramName;
// On a 1024 x 768 screen, right of the court, where a notice in the middle shows.
constexpr base::Rect kNoticeArea{600, 370, 40, 30};

// What the sanitizers print when they find something in the game.
bool sanitizerReport(const std::string& output) {
    for (const char* sign : {"AddressSanitizer", "LeakSanitizer", "runtime error:"})
        if (output.find(sign) != std::string::npos) return true;
    return false;
}

class RealBinaryFault : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness::haveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_EQ(access(harness::kGameBinary, X_OK), 0) << harness::kGameBinary << " is not built";
        ASSERT_FALSE(dir_.path().empty());
    }

    void startServer(int width = 800, int height = 600) {
        server_ = std::make_unique<harness::XvfbServer>(width, height);
        ASSERT_TRUE(server_->running()) << server_->error();
        watch_ = std::make_unique<harness::ScreenWatch>();
        ASSERT_TRUE(watch_->connected());
        ASSERT_TRUE(watch_->hasDamage()) << "the X server has no DAMAGE extension";
    }

    // Starts the game with SDL's X11 video and its dummy sound, changed by `changes`,
    // with the standard streams `closedStreams` closed.
    void startGame(GameProcess::Environment changes = {}, std::vector<int> closedStreams = {}) {
        GameProcess::Environment environment = {{"SDL_VIDEODRIVER", "x11"},
                                                {"SDL_AUDIODRIVER", "dummy"}};
        for (const auto& [name, value] : changes)
            environment[name] = value;
        game_ = std::make_unique<GameProcess>(environment, dir_.path(), closedStreams);
        ASSERT_TRUE(game_->started());
    }

    void waitForWindow() {
        window_ = watch_->waitForWindow(kWindowClass, kLimit);
        ASSERT_NE(window_, 0u) << "the game's window never showed\n" << game_->output();
        watch_->watchDrawing(window_);
    }

    // The game plays: the court changes twice in a row, so it is the ball that moves
    // and not one repaint.
    void expectPlaying() {
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(harness::waitForChange(*watch_, window_, harness::courtLayout().openCourt(),
                                               kLimit))
                << "the ball does not move\n"
                << game_->output();
        EXPECT_TRUE(game_->running());
    }

    // Ends a run with SIGTERM, which the game takes as the desktop's close. The close
    // request itself is left to its own test below, run many at once under load by
    // scripts/fault-runs.sh.
    GameExit endGame() {
        game_->signal(SIGTERM);
        return waitForEnd();
    }

    GameExit waitForEnd() { return harness::waitForEnd(*game_, kLimit); }

    void expectCleanEnd(const GameExit& end) {
        harness::expectCleanExit(*game_, end);
        EXPECT_FALSE(sanitizerReport(game_->output())) << game_->output();
        // The server takes the window away once it has seen the game's connection close.
        EXPECT_TRUE(watch_->waitUntil([&] { return watch_->windowGone(kWindowClass); }, kLimit))
            << "the window is still there";
    }

    // One line for the fault runs' summary: the fault and what the game did.
    void report(const std::string& fault, const std::string& did, const GameExit& end) {
        std::string output = game_->output();
        if (output.empty()) output = "nothing";
        if (output.back() == '\n') output.pop_back();
        for (size_t at = 0; (at = output.find('\n', at)) != std::string::npos;)
            output.replace(at, 1, " | ");
        std::printf("fault: %s -> %s; %s %d; printed: %s\n", fault.c_str(), did.c_str(),
                    end.exited ? "exit" : "signal", end.code, output.c_str());
    }

    void TearDown() override {
        game_.reset();
        watch_.reset();
        server_.reset();
    }

    harness::TempDir dir_;
    std::unique_ptr<harness::XvfbServer> server_;
    std::unique_ptr<harness::ScreenWatch> watch_;
    std::unique_ptr<GameProcess> game_;
    unsigned long window_ = 0;
};

TEST_F(RealBinaryFault, NoDisplaySaysSoOnStderrAndEndsWithOne) {
    startGame({{"DISPLAY", std::nullopt}});
    const GameExit end = waitForEnd();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 1);
    const std::string output = game_->output();
    EXPECT_EQ(output.rfind(std::string(harness::kProgramName) + ": cannot start the video: ", 0),
              0u)
        << output;
    EXPECT_FALSE(sanitizerReport(output)) << output;
    report("no display", "no window", end);
}

TEST_F(RealBinaryFault, NoAudioDevicePlaysSilent) {
    startServer();
    startGame({{"SDL_AUDIODRIVER", "no-such-audio-driver"}});
    ASSERT_NO_FATAL_FAILURE(waitForWindow());
    ASSERT_NO_FATAL_FAILURE(expectPlaying());
    const GameExit end = endGame();
    expectCleanEnd(end);
    EXPECT_EQ(game_->output(), "");
    report("no audio device", "played silent, ended by SIGTERM", end);
}

// The sound library is loaded once the game runs: one that cannot be loaded, or that
// lacks a function the game calls, leaves the game silent, and says so once.
struct BrokenMixer {
    const char* name;
    bool writtenByTheTest; // a file of text under the library's name, else OLD_MIXER_DIR
    const char* reason;    // what the message says besides the library's name
};

void PrintTo(const BrokenMixer& row, std::ostream* out) {
    *out << row.name;
}

class RealBinaryBrokenMixer : public RealBinaryFault,
                              public ::testing::WithParamInterface<BrokenMixer> {};

TEST_P(RealBinaryBrokenMixer, PlaysSilentAndSaysWhyOnStderr) {
    const BrokenMixer& broken = GetParam();
    std::string folder = OLD_MIXER_DIR;
    if (broken.writtenByTheTest) {
        folder = dir_.file("lib");
        fs::create_directory(folder);
        harness::writeFile(folder + "/libSDL2_mixer-2.0.so.0", "not a library\n");
    }
    startServer();
    startGame({{"LD_LIBRARY_PATH", folder}});
    ASSERT_NO_FATAL_FAILURE(waitForWindow());
    ASSERT_NO_FATAL_FAILURE(expectPlaying());
    const GameExit end = endGame();
    expectCleanEnd(end);
    const std::string output = game_->output();
    EXPECT_EQ(output.rfind(std::string(harness::kProgramName) + ": no sound: ", 0), 0u) << output;
    EXPECT_NE(output.find(folder + "/libSDL2_mixer-2.0.so.0"), std::string::npos) << output;
    EXPECT_NE(output.find(broken.reason), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    report(std::string("sound library ") + broken.name, "played silent, said why", end);
}

INSTANTIATE_TEST_SUITE_P(
    Mixer, RealBinaryBrokenMixer,
    ::testing::Values(BrokenMixer{"NotALibrary", true, "cannot load SDL2_mixer: "},
                      BrokenMixer{"OlderThanTwoSix", false,
                                  "lacks Mix_MusicDuration, Mix_GetMusicPosition: version 2.6 "
                                  "or later is needed"}),
    [](const auto& info) { return std::string(info.param.name); });

// The signals that ask a program to end, from the desktop's session (SIGTERM, which the
// game takes as the desktop's close), Ctrl+C (SIGINT) and a terminal that closes
// (SIGHUP): each closes the window and ends the game with exit code 0, printing nothing.
// The signals the game does not use, from outside, have the default action that ends
// any program that does not use them: the game ends by the signal (the alarm's too: the
// game's own alarm is a timer of its own, armed only once it is ending).
struct EndSignal {
    const char* name;
    int number;
    bool closes = true; // else the game ends by the signal
};

void PrintTo(const EndSignal& row, std::ostream* out) {
    *out << row.name;
}

const EndSignal kEndSignals[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
const EndSignal kSignalsInPlay[] = {{"SIGTERM", SIGTERM},        {"SIGINT", SIGINT},
                                    {"SIGHUP", SIGHUP},          {"SIGALRM", SIGALRM, false},
                                    {"SIGUSR1", SIGUSR1, false}, {"SIGUSR2", SIGUSR2, false}};

class SignalEndRun : public RealBinaryFault, public ::testing::WithParamInterface<EndSignal> {};

TEST_P(SignalEndRun, EndsTheGameAsTheSignalAsks) {
    const EndSignal& row = GetParam();
    startServer();
    startGame();
    ASSERT_NO_FATAL_FAILURE(waitForWindow());
    ASSERT_NO_FATAL_FAILURE(expectPlaying());
    game_->signal(row.number);
    const GameExit end = waitForEnd();
    if (row.closes) {
        expectCleanEnd(end);
        EXPECT_EQ(game_->output(), "");
        report(std::string(row.name) + " in play", "closed its window and ended", end);
        return;
    }
    EXPECT_FALSE(end.exited) << "ended with exit code " << end.code << "\n" << game_->output();
    EXPECT_EQ(end.code, row.number) << game_->output();
    report(std::string(row.name) + " from outside", "ended by it", end);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEndRun, ::testing::ValuesIn(kSignalsInPlay),
                         [](const auto& info) { return std::string(info.param.name); });

// True once the game's main thread has slept through `quiet` without a wake-up: blocked
// on the connection a stopped X server no longer reads (in play it wakes 64 times a
// second for its ticks). Waits `limit` at most.
bool blocksWithin(pid_t pid, std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    uint64_t switches = harness::threadContextSwitches(pid, pid);
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(50ms);
        const uint64_t now = harness::threadContextSwitches(pid, pid);
        if (now != switches) {
            switches = now;
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since >= quiet) {
            return true;
        }
    }
    return false;
}

// A request to end is obeyed whatever the display server does: with the X server
// stopped (it reads nothing more, so the game's last requests cannot go out) SIGTERM
// still ends the game within a second, with exit code 0.
TEST_F(RealBinaryFault, SigtermWithTheXServerStoppedEndsWithinASecond) {
    startServer();
    startGame();
    ASSERT_NO_FATAL_FAILURE(waitForWindow());
    ASSERT_NO_FATAL_FAILURE(expectPlaying());
    ASSERT_EQ(kill(server_->pid(), SIGSTOP), 0);
    // Started again however the test ends, so that the server can be stopped.
    const std::shared_ptr<void> resume(nullptr, [&](void*) { kill(server_->pid(), SIGCONT); });
    // The game fills what the connection takes and blocks on the rest.
    ASSERT_TRUE(blocksWithin(game_->pid(), 1s, kLimit))
        << "the game never blocked on the stopped server\n"
        << game_->output();
    ASSERT_TRUE(game_->running()) << game_->output();
    const auto asked = std::chrono::steady_clock::now();
    game_->signal(SIGTERM);
    const std::optional<GameExit> end = game_->waitForExit(kLimit);
    const auto took = std::chrono::steady_clock::now() - asked;
    ASSERT_TRUE(end.has_value()) << "the game did not end\n" << game_->output();
    harness::expectCleanExit(*game_, *end);
    EXPECT_LE(took, 1s) << "it took "
                        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                        << " ms";
    report("SIGTERM with the X server stopped",
           "ended after " +
               std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) +
               " ms",
           *end);
}

// True once the process has a handler for the signal (its bit in SigCgt of
// /proc/PID/status).
bool catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// A request to end that comes as the program starts, before its window shows, ends it
// with exit code 0 as one in play does. The signal goes as soon as the program's own
// start has taken it: before that only the dynamic loader runs (the libraries coming
// in), and a signal then still ends it by its default action.
class StartSignalRun : public RealBinaryFault, public ::testing::WithParamInterface<EndSignal> {};

TEST_P(StartSignalRun, EndsWithCodeZero) {
    startServer();
    startGame();
    const auto started = std::chrono::steady_clock::now();
    while (!catches(game_->pid(), GetParam().number) && game_->running() &&
           std::chrono::steady_clock::now() - started < kLimit)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(catches(game_->pid(), GetParam().number)) << game_->output();
    const auto after = std::chrono::steady_clock::now() - started;
    game_->signal(GetParam().number);
    const GameExit end = waitForEnd();
    harness::expectCleanExit(*game_, end);
    report(
        std::string(GetParam().name) + " as soon as it is taken, " +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(after).count()) +
            " ms after the start",
        "ended", end);
}

INSTANTIATE_TEST_SUITE_P(Signals, StartSignalRun, ::testing::ValuesIn(kEndSignals),
                         [](const auto& info) { return std::string(info.param.name); });

// Started with its output on a pipe that nobody reads (a pipeline whose reader has
// gone), the game plays on when it writes there: the write fails, nothing more. SDL's
// disk audio writes its greeting on stderr each time the device opens.
TEST_F(RealBinaryFault, AClosedPipeOnItsOutputIsNoEnd) {
    startServer();
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    harness::ChildOptions options;
    options.environment = {{"SDL_VIDEODRIVER", "x11"},
                           {"SDL_AUDIODRIVER", "disk"},
                           {"SDL_DISKAUDIOFILE", "/dev/null"}};
    options.folder = dir_.path();
    options.descriptors = {{STDOUT_FILENO, ends[1]}, {STDERR_FILENO, ends[1]}};
    harness::ChildProcess game({harness::kGameBinary}, options);
    close(ends[0]);
    close(ends[1]);
    ASSERT_TRUE(game.started());
    window_ = watch_->waitForWindow(kWindowClass, kLimit);
    ASSERT_NE(window_, 0u) << "the game's window never showed";
    watch_->watchDrawing(window_);
    // The effects open the audio device; the ball keeps moving for two seconds after.
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < until)
        ASSERT_TRUE(
            harness::waitForChange(*watch_, window_, harness::courtLayout().openCourt(), kLimit))
            << "the ball does not move";
    ASSERT_EQ(kill(game.pid(), SIGTERM), 0);
    const std::optional<GameExit> end = game.waitForExit(kLimit);
    ASSERT_TRUE(end) << "the game did not end";
    EXPECT_TRUE(end->exited) << "ended by signal " << end->code;
    EXPECT_EQ(end->exited ? end->code : -1, 0);
    std::printf("fault: output on a pipe nobody reads -> played on, ended by SIGTERM; %s %d\n",
                end->exited ? "exit" : "signal", end->code);
}

// The desktop's close, right after input: SDL 2.26 wakes its own wait for events by
// sending itself a message through a second connection whenever it queues an event
// inside that wait. When the window is gone before the X server gets to that message
// (a busy server), the BadWindow error for X_SendEvent arrives as SDL closes that
// connection; Xlib's own handler would end the process with exit code 1 then. Run
// repeatedly by scripts/fault-runs.sh, beside a load on the machine.
TEST_F(RealBinaryFault, DISABLED_TheDesktopsCloseAfterInputEndsWithCodeZero) {
    startServer();
    startGame();
    ASSERT_NO_FATAL_FAILURE(waitForWindow());
    ASSERT_NO_FATAL_FAILURE(expectPlaying());
    for (int x = 100; x < 500; x += 50)
        watch_->movePointer(x, 300);
    watch_->requestClose(window_);
    const GameExit end = waitForEnd();
    expectCleanEnd(end);
    EXPECT_EQ(game_->output(), "");
    report("the desktop's close after input", "closed its window and ended", end);
}

TEST_F(RealBinaryFault, ARefusedDisplayChangeLeavesTheScreenAndTheGameGoesOn) {
    if (!harness::haveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    // Xvfb offers its start size only: 800 x 600 is refused.
    startServer(1024, 768);
    startGame();
    ASSERT_NO_FATAL_FAILURE(waitForWindow());
    ASSERT_NO_FATAL_FAILURE(expectPlaying());
    // R shows its first notice in the middle of the screen, over the score panel.
    const std::vector<uint32_t> before = watch_->capture(window_, kNoticeArea);
    const auto r = harness::runCommand({"xdotool", "key", "r"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(harness::waitForChange(*watch_, window_, kNoticeArea, before, kLimit))
        << "no notice";
    // Enter for each of its two notices.
    const auto enter = harness::runCommand({"xdotool", "key", "Return", "Return"});
    ASSERT_EQ(enter.exitCode, 0) << enter.err;
    ASSERT_NO_FATAL_FAILURE(expectPlaying());
    EXPECT_EQ(watch_->screenSize(), std::pair(1024, 768));
    const GameExit end = endGame();
    expectCleanEnd(end);
    EXPECT_EQ(game_->output(), "");
    report("display change to 800 x 600 refused",
           "answered its notices, kept the screen at 1024 x 768 and played on", end);
}

// Started with standard streams closed, the game still shows its window, plays and
// ends cleanly. A closed descriptor must not become the X connection: whatever a
// library then prints goes into the X protocol stream and the game freezes. SDL's disk
// audio prints a warning on stderr when it starts, which is such a print.
struct ClosedStreams {
    const char* name;
    std::vector<int> streams;
};

void PrintTo(const ClosedStreams& row, std::ostream* out) {
    *out << row.name;
}

class ClosedStreamRun : public RealBinaryFault,
                        public ::testing::WithParamInterface<ClosedStreams> {};

TEST_P(ClosedStreamRun, TheGameShowsPlaysAndEndsCleanly) {
    startServer();
    startGame({{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", dir_.file("audio.raw")}},
              GetParam().streams);
    ASSERT_NO_FATAL_FAILURE(waitForWindow());
    ASSERT_NO_FATAL_FAILURE(expectPlaying());
    const GameExit end = endGame();
    expectCleanEnd(end);
    report(std::string("started with ") + GetParam().name + " closed",
           "showed its window, played, ended by SIGTERM", end);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ClosedStreamRun,
    ::testing::Values(ClosedStreams{"Stdin", {STDIN_FILENO}},
                      ClosedStreams{"Stdout", {STDOUT_FILENO}},
                      ClosedStreams{"Stderr", {STDERR_FILENO}},
                      ClosedStreams{"AllThree", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}}),
    [](const auto& info) { return std::string(info.param.name); });

// Fonts: the game draws its labels with whatever face there is, and with a face of
// its own when fontconfig has none it can open.
struct FontFault {
    const char* name;
    // Writes a fontconfig configuration into the folder and returns its path.
    std::string (*prepare)(const fs::path& folder);
};

// Shown in the test's name.
void PrintTo(const FontFault& fault, std::ostream* out) {
    *out << fault.name;
}

std::string emptyConfig(const fs::path& folder) {
    const fs::path config = folder / "empty.conf";
    harness::writeFile(config, "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    return config;
}

// Overwrites a file's bytes with zeros in place: the folder looks unchanged, so
// fontconfig's cache still lists the face, but FreeType cannot read it any more.
void spoil(const fs::path& font) {
    const std::string zeros(static_cast<size_t>(fs::file_size(font)), '\0');
    std::fstream file(font, std::ios::in | std::ios::out | std::ios::binary);
    file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    ASSERT_TRUE(file.good()) << "could not overwrite " << font;
}

// A private font folder with DejaVu Sans and Serif, cached, then spoilt: every face
// fontconfig matches is an unreadable file.
std::string spoiltFonts(const fs::path& folder) {
    const fs::path fonts = folder / "fonts", cache = folder / "cache";
    fs::create_directories(fonts);
    for (const char* face : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif-Bold.ttf"})
        fs::copy_file(fs::path("/usr/share/fonts/truetype/dejavu") / face, fonts / face);
    const fs::path config = folder / "fonts.conf";
    harness::writeFile(config, "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fonts.string() +
                                   "</dir><cachedir>" + cache.string() +
                                   "</cachedir></fontconfig>\n");
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    const auto cached = harness::runCommand({"fc-cache", "-f"}, 30s);
    unsetenv("FONTCONFIG_FILE");
    if (cached.exitCode != 0) return {};
    for (const auto& entry : fs::directory_iterator(fonts))
        spoil(entry.path());
    return config;
}

class FontFaultRun : public RealBinaryFault, public ::testing::WithParamInterface<FontFault> {};

TEST_P(FontFaultRun, TheLabelsAreDrawnAndTheGamePlays) {
    if (!harness::haveProgram("fc-cache")) GTEST_SKIP() << "fc-cache is not installed";
    const std::string config = GetParam().prepare(dir_.path());
    ASSERT_FALSE(config.empty()) << "the font configuration could not be made";
    startServer();
    // No folder of compatibility faces either: the configuration's fonts are all there is.
    startGame({{"FONTCONFIG_FILE", config}, {"PALUMEK_FONT_DIRS", ""}});
    ASSERT_NO_FATAL_FAILURE(waitForWindow());
    ASSERT_NO_FATAL_FAILURE(expectPlaying());
    const int points =
        harness::darkPixels(watch_->capture(window_, harness::courtLayout().pointsLabel));
    const int power =
        harness::darkPixels(watch_->capture(window_, harness::courtLayout().powerLabel));
    EXPECT_GT(points, 10) << "no text in Puntos:";
    EXPECT_GT(power, 10) << "no text in Power";
    const GameExit end = endGame();
    expectCleanEnd(end);
    report(std::string("fonts: ") + GetParam().name,
           "drew its labels with its own face (" + std::to_string(points) + " and " +
               std::to_string(power) + " text pixels) and played",
           end);
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontFaultRun,
                         ::testing::Values(FontFault{"NoFontAtAll", emptyConfig},
                                           FontFault{"EveryMatchedFileUnreadable", spoiltFonts}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
