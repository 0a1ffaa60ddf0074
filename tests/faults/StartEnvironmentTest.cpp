// The real game started as a player would start it, on the displays a machine may hand
// it: none, one that is not there, a name that is no display, an X server that refuses
// the game's authorisation, no Wayland socket, and X screens of depth 8, 16, 24 and 30.
// Every start ends in a window that plays or in exit code 1 with a message naming the
// display and the cause, within a few seconds; none leaves a process behind.
#include "backend/sdl/SdlBuild.h"
#include "support/desktop/GameProcess.h"
#include "support/desktop/Process.h"
#include "support/desktop/ScreenWatch.h"
#include "support/desktop/XvfbServer.h"
#include "support/headless/CourtPlace.h"
#include "support/headless/ProgramName.h"
#include "support/headless/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using harness::GameExit;
using harness::GameProcess;

// A start that fails ends with its message, one that works shows its window: each is
// waited for this long at most, a bound that a game hanging unseen would reach.
constexpr auto kLimit = 20s;

struct StartCase {
    const char* name;
    bool server = false;                  // a private Xvfb is started
    int depth = 24;                       // of its screen
    bool authorisation = false;           // it asks for a cookie the game does not have
    GameProcess::Environment environment; // changes on top of a player's environment
    const char* cause = nullptr;          // the failure's cause; null: a window that plays
    // SDL 3 (under sdl2-compat) cannot start its video on this screen: there the start
    // fails with the message of a failed start instead.
    bool sdl3CannotStart = false;
};

std::string caseName(const testing::TestParamInfo<StartCase>& info) {
    return info.param.name;
}

void PrintTo(const StartCase& start, std::ostream* out) {
    *out << start.name;
}

// A player's environment: SDL chooses nothing by itself, no Wayland compositor.
GameProcess::Environment playersEnvironment() {
    return {{"SDL_VIDEODRIVER", std::nullopt},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"SDL_AUDIODRIVER", "dummy"}};
}

// The game loads this machine's libSDL2; loaded here as well, it tells whether it is
// sdl2-compat, which loads SDL 3 as it loads.
bool gameRunsOnSdl3() {
    static const bool sdl3 = [] {
        (void)dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        return backend::sdlIsSdl3Underneath();
    }();
    return sdl3;
}

// A colour as the screen shows it, near enough to the one the game drew: a screen of
// depth 8 or 16 keeps only the high bits of each channel.
bool near(uint32_t shown, uint32_t drawn) {
    for (const int shift : {16, 8, 0})
        if (std::abs(int((shown >> shift) & 0xFF) - int((drawn >> shift) & 0xFF)) > 48)
            return false;
    return true;
}

int backgroundPixels(const std::vector<uint32_t>& pixels) {
    const uint32_t colour = harness::courtLayout().pointsColour;
    return static_cast<int>(
        std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) { return near(p, colour); }));
}

// What a player reads in the points label's place: its text, a good few dark pixels, on
// the label's own colour, which fills most of the rest. A black picture has no such
// colour, a blank one no text.
bool labelShowsText(const std::vector<uint32_t>& pixels) {
    constexpr int kLeastText = 10;
    return harness::darkPixels(pixels) >= kLeastText &&
           backgroundPixels(pixels) * 2 >= static_cast<int>(pixels.size());
}

class StartEnvironment : public testing::TestWithParam<StartCase> {
  protected:
    void SetUp() override {
        ASSERT_EQ(access(harness::kGameBinary, X_OK), 0) << harness::kGameBinary << " is not built";
        ASSERT_FALSE(dir_.path().empty());
    }

    void startServer(const StartCase& c) {
        if (!harness::haveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        std::vector<std::string> extra;
        if (c.authorisation) {
            // The server takes the cookies of this file; the game is handed none.
            const std::string cookies = dir_.file("cookies");
            const auto added = harness::runCommand(
                {"xauth", "-f", cookies, "add", ":0", ".", "0123456789abcdef0123456789abcdef"});
            ASSERT_EQ(added.exitCode, 0) << added.err;
            extra = {"-auth", cookies};
        }
        server_ = std::make_unique<harness::XvfbServer>(1024, 768, c.depth, extra);
        ASSERT_TRUE(server_->running()) << server_->error();
    }

    harness::TempDir dir_;
    std::unique_ptr<harness::XvfbServer> server_;
};

TEST_P(StartEnvironment, ShowsAWindowOrEndsWithOneNamingTheCause) {
    const StartCase& c = GetParam();
    if (c.server) {
        ASSERT_NO_FATAL_FAILURE(startServer(c));
    }
    if (std::string(c.name) == "DeadDisplay") {
        struct stat info = {};
        if (stat("/tmp/.X11-unix/X987", &info) == 0) GTEST_SKIP() << "an X server runs on :987";
    }
    GameProcess::Environment environment = playersEnvironment();
    for (const auto& [name, value] : c.environment)
        environment[name] = value;
    // A Wayland socket would be looked for here, where there is none.
    environment["XDG_RUNTIME_DIR"] = dir_.path();
    if (c.authorisation) environment["XAUTHORITY"] = "/nonexistent";
    GameProcess game(environment, dir_.path());
    ASSERT_TRUE(game.started());

    const char* cause = c.cause;
    if (c.sdl3CannotStart && gameRunsOnSdl3()) cause = "x11 on display \"";
    if (cause != nullptr) {
        const std::optional<GameExit> end = game.waitForExit(kLimit);
        ASSERT_TRUE(end.has_value()) << "still running after 20 s (an invisible game?)\n"
                                     << game.output();
        EXPECT_TRUE(end->exited) << "ended by signal " << end->code;
        EXPECT_EQ(end->code, 1);
        const std::string output = game.output();
        EXPECT_NE(output.find(std::string(harness::kProgramName) + ": cannot start the video: "),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find(cause), std::string::npos) << "the cause is not named:\n" << output;
        EXPECT_EQ(output.find("()"), std::string::npos) << "an empty reason:\n" << output;
        std::printf("start: %s -> exit %d; %s", c.name, end->code, output.c_str());
        return;
    }

    harness::ScreenWatch watch;
    ASSERT_TRUE(watch.connected());
    const unsigned long window = watch.waitForWindow(harness::kProgramName, kLimit);
    ASSERT_NE(window, 0u) << "no window on a depth-" << c.depth << " screen\n" << game.output();
    watch.watchDrawing(window);
    // The picture is right in the screen's own pixel format: the banner is cyan, the
    // points label has its text, and the ball moves over the court.
    std::vector<uint32_t> label;
    ASSERT_TRUE(watch.waitUntil(
        [&] {
            label = watch.capture(window, harness::courtLayout().pointsLabel);
            return labelShowsText(label);
        },
        kLimit))
        << "the points label shows no text on its colour: " << harness::darkPixels(label)
        << " dark pixels of " << label.size() << ", " << backgroundPixels(label)
        << " in the label's colour\n"
        << game.output();
    auto cyan = [](uint32_t p) {
        return ((p >> 16) & 0xFF) < 64 && ((p >> 8) & 0xFF) > 192 && (p & 0xFF) > 192;
    };
    std::vector<uint32_t> banner;
    EXPECT_TRUE(watch.waitUntil(
        [&] {
            banner = watch.capture(window, harness::courtLayout().bannerCyan());
            return !banner.empty() && std::all_of(banner.begin(), banner.end(), cyan);
        },
        kLimit))
        << "the banner is not cyan: " << std::hex << (banner.empty() ? 0u : banner[0]);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(
            harness::waitForChange(watch, window, harness::courtLayout().openCourt(), kLimit))
            << "the ball does not move";
    game.signal(SIGTERM);
    const std::optional<GameExit> end = game.waitForExit(kLimit);
    ASSERT_TRUE(end.has_value()) << "the game did not end\n" << game.output();
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->code, 0) << game.output();
    EXPECT_EQ(game.output(), "");
    std::printf("start: %s -> a window that plays; exit %d\n", c.name, end->code);
}

INSTANTIATE_TEST_SUITE_P(
    Start, StartEnvironment,
    testing::Values(StartCase{"NoDisplay",
                              false,
                              24,
                              false,
                              {{"DISPLAY", std::nullopt}},
                              "neither DISPLAY nor WAYLAND_DISPLAY is set"},
                    StartCase{"DeadDisplay",
                              false,
                              24,
                              false,
                              {{"DISPLAY", ":987"}},
                              "display \":987\": no such display"},
                    StartCase{"GarbageDisplay",
                              false,
                              24,
                              false,
                              {{"DISPLAY", "garbage"}},
                              "display \"garbage\": not an X display name"},
                    StartCase{"RefusedAuthorisation", true, 24, true, {}, "authorisation refused"},
                    StartCase{
                        "NoWaylandSocket",
                        false,
                        24,
                        false,
                        {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", "wayland-palumek-none"}},
                        "no Wayland socket at "},
                    StartCase{"InvisibleDriverNamed",
                              true,
                              24,
                              false,
                              {{"SDL_VIDEODRIVER", "offscreen"}},
                              "shows no window"},
                    StartCase{"Depth8", true, 8, false, {}, nullptr, true},
                    StartCase{"Depth16", true, 16, false, {}, nullptr},
                    StartCase{"Depth24", true, 24, false, {}, nullptr},
                    StartCase{"Depth30", true, 30, false, {}, nullptr}),
    caseName);

} // namespace
