// The real game on a Wayland desktop (sway, headless): where Xwayland is there too it
// runs through it, as on any X desktop; where there is no X server it runs natively.
// Either way it opens under the desktop entry's name, covers the output, plays, and
// ends with exit code 0 when the desktop closes its window.
#include "support/desktop/CompositorSession.h"
#include "support/desktop/ProcReadings.h"
#include "support/headless/CourtPlace.h"
#include "support/headless/ProgramName.h"

#include "support/desktop/Process.h"
#include "support/headless/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using harness::CompositorSession;
using harness::Picture;

using harness::kGameBinary;
constexpr auto kLimit = 20s;

// Where the layout draws on any screen: the banner's cyan right of its text.
base::Rect bannerCyan() {
    return harness::courtLayout().bannerCyan();
}
// And the open court.
base::Rect openCourt() {
    return harness::courtLayout().openCourt();
}

struct Route {
    const char* name;
    bool xwayland;         // DISPLAY names the desktop's Xwayland as well
    const char* shell;     // how sway lists the window
    const char* idField;   // where it lists the desktop entry's name
    const char* criterion; // swaymsg's criterion for the window
};

std::string routeName(const testing::TestParamInfo<Route>& info) {
    return info.param.name;
}

void PrintTo(const Route& route, std::ostream* out) {
    *out << route.name;
}

std::vector<uint32_t> part(const Picture& shot, const base::Rect& area) {
    std::vector<uint32_t> pixels;
    if (shot.width < area.right() || shot.height < area.bottom()) return pixels;
    for (int y = area.y; y < area.bottom(); ++y)
        for (int x = area.x; x < area.right(); ++x)
            pixels.push_back(shot.at(x, y));
    return pixels;
}

bool cyan(uint32_t p) {
    return ((p >> 16) & 0xFF) < 64 && ((p >> 8) & 0xFF) > 192 && (p & 0xFF) > 192;
}

// The desktop these tests run on: sway, headless, with Xwayland, one output of
// 1024 x 768 or two side by side.
harness::DesktopOptions sway(int outputs = 1) {
    harness::DesktopOptions options;
    options.outputs = outputs;
    return options;
}

class WaylandDesktop : public testing::TestWithParam<Route> {
  protected:
    void SetUp() override {
        const std::string missing = harness::missingPrograms(harness::Compositor::Sway);
        if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
        ASSERT_EQ(access(kGameBinary, X_OK), 0) << kGameBinary << " is not built";
        desktop_ = std::make_unique<CompositorSession>(sway());
        ASSERT_TRUE(desktop_->running()) << desktop_->error();
    }

    void TearDown() override {
        game_.reset();
        desktop_.reset();
    }

    // Waits until the picture satisfies `done`; the last one taken.
    Picture waitForPicture(const std::function<bool(const Picture&)>& done) {
        return desktop_->waitForPicture(done, kLimit);
    }

    std::unique_ptr<CompositorSession> desktop_;
    std::unique_ptr<harness::ChildProcess> game_;
};

TEST_P(WaylandDesktop, TheGameCoversTheOutputPlaysAndEndsWithZeroOnTheDesktopsClose) {
    const Route& route = GetParam();
    const Picture empty = desktop_->picture();
    ASSERT_FALSE(empty.empty()) << "sway gave no picture: " << desktop_->pictureProblem();

    harness::Environment environment = {{"SDL_AUDIODRIVER", "dummy"}};
    if (!route.xwayland) {
        environment["DISPLAY"] = std::nullopt;
        environment["ASAN_OPTIONS"] = harness::withoutLeakChecks();
    }
    const std::string log = desktop_->folder() + "/game.log";
    game_ = desktop_->start({kGameBinary}, environment, log);
    ASSERT_TRUE(game_->started());

    // The window, listed under the desktop entry's name, shown full screen.
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    std::string tree;
    const std::string id =
        std::string("\"") + route.idField + "\": \"" + harness::kProgramName + "\"";
    while (tree.find(id) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        if (game_->waitForExit(50ms)) {
            FAIL() << "the game ended without a window\n" << harness::readFile(log);
        }
        tree = desktop_->tree();
    }
    ASSERT_NE(tree.find(id), std::string::npos) << "no window " << id << "\n"
                                                << harness::readFile(log);
    EXPECT_NE(tree.find(std::string("\"shell\": \"") + route.shell + "\""), std::string::npos)
        << tree;

    // The game's picture: the cyan banner at its place, and the corner of the output
    // showing the window's background instead of the empty desktop. The compositor may
    // show the window before it has made it full screen, so the wait is for both.
    const Picture shown = waitForPicture([&empty](const Picture& shot) {
        const auto banner = part(shot, bannerCyan());
        if (banner.empty() || !std::all_of(banner.begin(), banner.end(), cyan)) return false;
        const int right = shot.width - 2, bottom = shot.height - 2;
        return shot.at(right, bottom) != empty.at(right, bottom) &&
               shot.at(right, bottom) == shot.at(right, 2);
    });
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(cyan(shown.at(bannerCyan().x, bannerCyan().y)))
        << "the banner is not drawn: " << std::hex << shown.at(bannerCyan().x, bannerCyan().y)
        << "\n"
        << harness::readFile(log);
    const int right = shown.width - 2, bottom = shown.height - 2;
    EXPECT_NE(shown.at(right, bottom), empty.at(right, bottom))
        << "the window does not reach the corner";
    EXPECT_EQ(shown.at(right, bottom), shown.at(right, 2))
        << "the corner is not the window's background";

    // It plays: the court changes twice (the ball moves), at a cost printed below.
    const base::Rect open = openCourt();
    const uint64_t spentBefore = harness::cpuNanoseconds(game_->pid());
    const auto playStart = std::chrono::steady_clock::now();
    std::vector<uint32_t> court = part(shown, open);
    for (int i = 0; i < 2; ++i) {
        const Picture moved =
            waitForPicture([&](const Picture& shot) { return part(shot, open) != court; });
        ASSERT_NE(part(moved, open), court) << "the ball does not move\n" << harness::readFile(log);
        court = part(moved, open);
    }
    std::this_thread::sleep_for(1s);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - playStart).count();
    const double share =
        100.0 * double(harness::cpuNanoseconds(game_->pid()) - spentBefore) / 1e9 / seconds;

    // The desktop's close.
    const auto closed = desktop_->run({"swaymsg", std::string(route.criterion) + " kill"});
    ASSERT_EQ(closed.exitCode, 0) << closed.out;
    const std::optional<harness::ProcessExit> end = game_->waitForExit(kLimit);
    ASSERT_TRUE(end) << "the game did not end";
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->code, 0) << harness::readFile(log);
    EXPECT_EQ(harness::readFile(log), "");
    std::printf("wayland: %s -> window %s, covers the output, plays at %.0f %% of a core, exit 0 "
                "on the desktop's close\n",
                route.name, route.shell, share);
}

// Through Xwayland the output keeps its mode: the R command makes the game draw its
// 800 x 600 picture stretched over its full-screen 1024 x 768 window, so the banner,
// 592 pixels wide, then reaches past x = 700; and the keys still reach it.
TEST(WaylandDesktopSwitch, TheRCommandThroughXwaylandScalesTheGameToTheOutput) {
    const std::string missing = harness::missingPrograms(harness::Compositor::Sway);
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
    if (!harness::haveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    CompositorSession desktop(sway());
    ASSERT_TRUE(desktop.running()) << desktop.error();
    const std::string log = desktop.folder() + "/game.log";
    const std::unique_ptr<harness::ChildProcess> game =
        desktop.start({kGameBinary}, {{"SDL_AUDIODRIVER", "dummy"}}, log);
    ASSERT_TRUE(game->started());

    auto waitFor = [&](const std::function<bool(const Picture&)>& done) {
        const Picture shot = desktop.waitForPicture(done, kLimit);
        return !shot.empty() && done(shot);
    };
    auto key = [&](const char* name) {
        const auto typed = desktop.run({"xdotool", "key", name});
        ASSERT_EQ(typed.exitCode, 0) << typed.out;
    };
    const int beyondBanner = 700, bannerRow = 50;
    ASSERT_TRUE(waitFor([](const Picture& shot) {
        return cyan(shot.at(bannerCyan().x, bannerCyan().y));
    })) << "the game is not shown\n"
        << harness::readFile(log);
    ASSERT_FALSE(cyan(desktop.picture().at(beyondBanner, bannerRow)))
        << "the banner is already scaled";

    key("r");      // the first notice, then the switch
    key("Return"); // closes it; the second notice follows the switch
    ASSERT_TRUE(waitFor([&](const Picture& shot) {
        return cyan(shot.at(beyondBanner, bannerRow));
    })) << "the game is not scaled to the output after the switch\n"
        << harness::readFile(log);
    key("Return"); // closes the second notice: play goes on, at 800 x 600
    key("Escape");
    const std::optional<harness::ProcessExit> end = game->waitForExit(kLimit);
    ASSERT_TRUE(end) << "Esc did not end the game";
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->code, 0) << harness::readFile(log);
    std::printf("wayland: the R command through Xwayland -> the game's 800 x 600 picture stretched "
                "over its 1024 x 768 window; Esc ended it with 0\n");
}

// Two outputs side by side: the game covers the one it opens on and leaves the other
// to the desktop; through Xwayland the R command stretches the game over that output
// alone.
class WaylandTwoOutputs : public testing::TestWithParam<Route> {};

TEST_P(WaylandTwoOutputs, TheGameCoversTheOutputItOpensOnAndTheSwitchStaysThere) {
    const Route& route = GetParam();
    const std::string missing = harness::missingPrograms(harness::Compositor::Sway);
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
    if (route.xwayland && !harness::haveProgram("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";
    CompositorSession desktop(sway(2));
    ASSERT_TRUE(desktop.running()) << desktop.error();
    const Picture empty = desktop.picture();
    ASSERT_EQ(empty.width, 2048) << "not two outputs side by side";

    harness::Environment environment = {{"SDL_AUDIODRIVER", "dummy"}};
    if (!route.xwayland) {
        environment["DISPLAY"] = std::nullopt;
        environment["ASAN_OPTIONS"] = harness::withoutLeakChecks();
    }
    const std::string log = desktop.folder() + "/game.log";
    const std::unique_ptr<harness::ChildProcess> game =
        desktop.start({kGameBinary}, environment, log);
    ASSERT_TRUE(game->started());
    // Both outputs in the picture, and `done` holding for it; the picture in `last`.
    auto waitFor = [&](const std::function<bool(const Picture&)>& done, Picture* last = nullptr) {
        auto both = [&](const Picture& shot) { return shot.width == 2048 && done(shot); };
        const Picture shot = desktop.waitForPicture(both, kLimit);
        if (!both(shot)) return false;
        if (last != nullptr) *last = shot;
        return true;
    };

    int offset = -1; // where the output the game opened on begins
    Picture shown;
    ASSERT_TRUE(waitFor(
        [&](const Picture& shot) {
            // The banner drawn, and the window at its full size on that output.
            for (int start : {0, 1024})
                if (cyan(shot.at(start + bannerCyan().x, bannerCyan().y)) &&
                    shot.at(start + 1022, 766) == shot.at(start + 1022, 2))
                    offset = start;
            return offset >= 0;
        },
        &shown))
        << "the game is shown on neither output\n"
        << harness::readFile(log);
    const int other = offset == 0 ? 1024 : 0;
    EXPECT_NE(shown.at(offset + 1022, 766), empty.at(offset + 1022, 766))
        << "the window misses its output's corner";
    EXPECT_EQ(shown.at(offset + 1022, 766), shown.at(offset + 1022, 2));
    EXPECT_EQ(shown.at(other + 512, 384), empty.at(other + 512, 384))
        << "the window reaches the other output";
    EXPECT_EQ(shown.at(other + 2, 766), empty.at(other + 2, 766))
        << "the window reaches the other output";

    if (route.xwayland) {
        for (const char* name : {"r", "Return"}) {
            const auto typed = desktop.run({"xdotool", "key", name});
            ASSERT_EQ(typed.exitCode, 0) << typed.out;
        }
        // The game paints its window anew after the switch, top down: a picture taken
        // meanwhile shows the banner scaled over a window still black below it. Done is
        // the scaled banner with the window painted down to its output's corner.
        bool switched = false;
        Picture scaled;
        EXPECT_TRUE(waitFor(
            [&](const Picture& shot) {
                switched = switched || cyan(shot.at(offset + 700, 50));
                return cyan(shot.at(offset + 700, 50)) &&
                       shot.at(offset + 1022, 766) != empty.at(offset + 1022, 766);
            },
            &scaled))
            << (switched ? "the stretched game does not cover its output\n"
                         : "the game is not stretched over its output\n")
            << harness::readFile(log);
        if (!scaled.empty()) {
            EXPECT_EQ(scaled.at(other + 512, 384), empty.at(other + 512, 384))
                << "the other output changed";
        }
    }
    // After R the window is still the desktop's: the second notice closed, the
    // desktop's close ends the game.
    if (route.xwayland) {
        const auto typed = desktop.run({"xdotool", "key", "Return"});
        ASSERT_EQ(typed.exitCode, 0) << typed.out;
    }
    const auto closed = desktop.run({"swaymsg", std::string(route.criterion) + " kill"});
    ASSERT_EQ(closed.exitCode, 0) << closed.out;
    const std::optional<harness::ProcessExit> end = game->waitForExit(kLimit);
    ASSERT_TRUE(end) << "the game did not end";
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->code, 0) << harness::readFile(log);
    std::printf("wayland: two outputs, %s -> covered output %d only%s; exit 0\n", route.name,
                offset / 1024 + 1,
                route.xwayland ? ", R stretched the game over that output alone" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Sway, WaylandTwoOutputs,
    testing::Values(Route{"ThroughXwayland", true, "xwayland", "class", "[class=palumek]"},
                    Route{"Natively", false, "xdg_shell", "app_id", "[app_id=palumek]"}),
    routeName);

INSTANTIATE_TEST_SUITE_P(
    Sway, WaylandDesktop,
    testing::Values(Route{"ThroughXwayland", true, "xwayland", "class", "[class=palumek]"},
                    Route{"Natively", false, "xdg_shell", "app_id", "[app_id=palumek]"}),
    routeName);

} // namespace
