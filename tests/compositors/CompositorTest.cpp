// The real game on the desktops most players use, each compositor private to its test:
// GNOME (mutter) and KDE (kwin_wayland) through Xwayland and natively, sway with its
// output at scale 2. On each, R makes the whole game fill the output, the notices take
// the keys, Esc ends the game with 0 after it; the compositor's own picture of its output
// (mutter's screen cast, KWin's window on an X server of the test's own, grim on sway)
// is checked before and after.
// weston's headless output has no seat: the game ends with a message, not a signal.
#include "support/desktop/CompositorSession.h"
#include "support/desktop/ProcReadings.h"
#include "support/desktop/Process.h"
#include "support/headless/CourtPlace.h"
#include "support/headless/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using harness::Compositor;
using harness::CompositorSession;
using harness::Picture;

constexpr const char* kGameBinary = PALUMEK_BINARY_DIR "/palumek";
constexpr auto kLimit = 20s;
// A key taken by the game ends it within milliseconds; this long without an end shows
// the key went to a notice.
constexpr auto kStillRunning = 1500ms;
// How long the cost of play is measured.
constexpr auto kCostPeriod = 2s;

const char* compositorName(Compositor compositor) {
    switch (compositor) {
    case Compositor::Mutter:
        return "mutter";
    case Compositor::Kwin:
        return "kwin_wayland";
    case Compositor::Sway:
        return "sway";
    case Compositor::Weston:
        return "weston";
    }
    return "";
}

// How the test types on the route: mutter's remote desktop or KWin's fake input (evdev
// codes), xdotool on Xwayland or wtype through the compositor's virtual keyboard (key
// names).
enum class Keys { RemoteDesktop, FakeInput, Xdotool, Wtype };

// How the test moves the pointer there: mutter's remote desktop, KWin's fake input, or
// not at all.
enum class Pointer { None, RemoteDesktop, FakeInput };

struct Route {
    const char* name;
    harness::DesktopOptions options;
    Keys keys;
    Pointer pointer = Pointer::None;
};

void PrintTo(const Route& route, std::ostream* out) {
    *out << route.name;
}

bool cyan(uint32_t p) {
    return ((p >> 16) & 0xFF) < 64 && ((p >> 8) & 0xFF) > 192 && (p & 0xFF) > 192;
}

// A point of the 800 x 600 layout on an output that shows it stretched over the whole.
struct Stretched {
    int width, height;
    int x(int layoutX) const { return layoutX * width / 800; }
    int y(int layoutY) const { return layoutY * height / 600; }
};

// The banner's cyan right of its text, at its layout place.
constexpr int kBannerX = 572, kBannerY = 78;
// The "Power" caption's box and a row through the streak bar beside it, at their layout
// places, and a row of the window's background under them.
constexpr int kPowerX = 2, kPowerY = 526, kPowerWidth = 89, kPowerHeight = 23;
constexpr int kStreakBarY = 540, kBackgroundY = 585;

bool navy(uint32_t p) {
    return ((p >> 16) & 0xFF) < 64 && ((p >> 8) & 0xFF) < 64 && (p & 0xFF) > 96;
}

// The bottom of the layout in view: the caption's navy letters in its box, and the streak
// bar unlike the background under it.
bool powerShown(const Picture& shot) {
    const Stretched at{shot.width, shot.height};
    if (at.y(kBackgroundY) >= shot.height) return false;
    int letters = 0;
    for (int y = at.y(kPowerY); y < at.y(kPowerY + kPowerHeight); ++y)
        for (int x = at.x(kPowerX); x < at.x(kPowerX + kPowerWidth); ++x)
            letters += navy(shot.at(x, y)) ? 1 : 0;
    const int x = at.x(400);
    return letters >= 20 && shot.at(x, at.y(kStreakBarY)) != shot.at(x, at.y(kBackgroundY));
}

// Where the paddle begins on the output, or -1: the first run of its row, at its layout
// place, that differs from the open court above it along at least half the paddle's
// stretched width.
int paddleLeft(const Picture& shot, const Stretched& at) {
    const harness::CourtLayout& layout = harness::courtLayout();
    const int row = at.y(layout.court.y + layout.paddleTop + 6);
    const int above = at.y(layout.court.y + layout.paddleTop - 8);
    if (row >= shot.height) return -1;
    const int enough = at.x(layout.paddleWidth) / 2;
    int runStart = -1;
    for (int x = at.x(layout.court.x + 4); x < at.x(layout.court.x + layout.court.w - 4); ++x) {
        if (shot.at(x, row) == shot.at(x, above)) {
            runStart = -1;
            continue;
        }
        if (runStart < 0) runStart = x;
        if (x - runStart + 1 >= enough) return runStart;
    }
    return -1;
}

int paddleLeft(const Picture& shot) {
    return paddleLeft(shot, Stretched{shot.width, shot.height});
}

bool paddleShown(const Picture& shot) {
    return paddleLeft(shot) >= 0;
}

// A notice in the middle of the output: its frame and caption cross the output's centre
// column above the middle, where the open court shows otherwise.
bool noticeInTheMiddle(const Picture& shot) {
    const Stretched at{shot.width, shot.height};
    const uint32_t court = shot.at(at.x(100), at.y(300));
    for (int y = at.y(220); y < at.y(300); ++y)
        if (shot.at(shot.width / 2, y) != court) return true;
    return false;
}

// The layout drawn at the output's own pixels from its top left corner: the banner's
// cyan from its layout's corner (the window's colour left of it) and not past its right
// edge, the paddle in view at its layout place. A picture of the output's points doubled
// by the compositor (at scale 2) has the banner reaching past the side panel and the
// court's middle where the paddle is; a window not yet full screen stands off the corner.
bool atItsOwnSize(const Picture& shot) {
    const harness::CourtLayout& layout = harness::courtLayout();
    const Stretched own{800, 600};
    const base::Rect& banner = layout.banner;
    const base::Rect bannerCyan = layout.bannerCyan();
    return banner.x > 0 && shot.width > banner.right() + 8 && cyan(shot.at(banner.x, banner.y)) &&
           !cyan(shot.at(banner.x - 1, banner.y)) && cyan(shot.at(bannerCyan.x, bannerCyan.y)) &&
           !cyan(shot.at(banner.right() + 8, bannerCyan.y)) && paddleLeft(shot, own) >= 0;
}

// How much of a part of the layout looks alike in the picture drawn at the layout's own
// size and in the one stretched over the output after R, each output pixel showing the
// layout pixel under its centre: the share of the part's pixels that match. Where the
// game draws at the output's pixels the stretched picture keeps every pixel of the
// layout; where it drew at the output's points (half of them at scale 2), it dropped
// some of them first.
double sharedWithStretched(const Picture& own, const Picture& stretched, const base::Rect& part) {
    int same = 0;
    for (int y = part.y; y < part.bottom(); ++y)
        for (int x = part.x; x < part.right(); ++x) {
            const int sx = (2 * x + 1) * stretched.width / 1600;
            const int sy = (2 * y + 1) * stretched.height / 1200;
            same += own.at(x, y) == stretched.at(sx, sy) ? 1 : 0;
        }
    return part.empty() ? 0.0 : double(same) / (double(part.w) * part.h);
}

// Whether two pictures show a part of the layout alike, pixel for pixel.
bool alikeIn(const Picture& one, const Picture& other, const base::Rect& part) {
    if (one.width != other.width || one.height != other.height) return false;
    for (int y = part.y; y < part.bottom(); ++y)
        for (int x = part.x; x < part.right(); ++x)
            if (one.at(x, y) != other.at(x, y)) return false;
    return true;
}

// Where the banner's cyan ends along a row near its bottom on a stretched picture, and where it
// would end stretched over the whole output: two apart when the picture was stretched
// over another size or placed off the corner.
std::string stretchedBanner(const Picture& shot, const base::Rect& banner) {
    const Stretched at{shot.width, shot.height};
    const int y = at.y(banner.bottom() - 4);
    int right = -1;
    for (int x = 0; x < shot.width; ++x)
        if (cyan(shot.at(x, y))) right = x;
    return "its cyan ends at x " + std::to_string(right) + " of the " + std::to_string(shot.width) +
           " x " + std::to_string(shot.height) +
           " picture, stretched over the output it would end at x " +
           std::to_string(at.x(banner.right()) - 1);
}

// Sway's Xwayland has the output's points, not its pixels: at scale 2 every X client is
// drawn at half the output's size and doubled by sway. Everywhere else the game draws at
// the output's pixels.
bool drawnAtOutputPixels(const harness::DesktopOptions& options) {
    return !(options.compositor == Compositor::Sway && options.xwayland && options.scale > 1);
}

// The game's window over the output: most of a grid of points no longer shows the empty
// desktop.
bool covers(const Picture& shot, const Picture& empty) {
    if (shot.empty() || shot.width != empty.width || shot.height != empty.height) return false;
    int changed = 0, points = 0;
    for (int y = shot.height / 16; y < shot.height; y += shot.height / 8)
        for (int x = shot.width / 16; x < shot.width; x += shot.width / 8, ++points)
            changed += shot.at(x, y) != empty.at(x, y) ? 1 : 0;
    return changed * 4 >= points * 3;
}

class OnTheDesktop : public testing::TestWithParam<Route> {
  protected:
    void SetUp() override {
        const Route& route = GetParam();
        const std::string missing = harness::missingPrograms(route.options.compositor);
        if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
        if (route.keys == Keys::Xdotool && !harness::haveProgram("xdotool"))
            GTEST_SKIP() << "xdotool is not installed";
        if (route.keys == Keys::Wtype && !harness::haveProgram("wtype"))
            GTEST_SKIP() << "wtype is not installed";
        const bool fakeInput = route.keys == Keys::FakeInput || route.pointer == Pointer::FakeInput;
        if (fakeInput && harness::fakeInputTool() == nullptr)
            GTEST_SKIP() << "kwin_fake_input is not built (no plasma-wayland-protocols)";
        ASSERT_EQ(access(kGameBinary, X_OK), 0) << kGameBinary << " is not built";
        desktop_ = std::make_unique<CompositorSession>(route.options);
        ASSERT_TRUE(desktop_->running()) << desktop_->error();
    }
    void TearDown() override {
        game_.reset();
        desktop_.reset();
    }

    void key(const char* name, int code) {
        harness::DesktopCommandResult typed;
        switch (GetParam().keys) {
        case Keys::RemoteDesktop:
            ASSERT_TRUE(desktop_->tapKey(code)) << "mutter took no key\n" << desktop_->log();
            return;
        case Keys::FakeInput:
            ASSERT_EQ(desktop_->ask("key " + std::to_string(code)), "ok") << desktop_->log();
            return;
        case Keys::Xdotool:
            typed = desktop_->run({"xdotool", "key", name});
            break;
        case Keys::Wtype:
            // wtype makes a new keyboard with a keymap of its own at each run, and sway
            // passes on no key typed at once on it: a moment first.
            typed = desktop_->run({"wtype", "-s", "300", "-k", name});
        }
        ASSERT_EQ(typed.exitCode, 0) << typed.out;
    }
    // What the compositor, its Xwayland and the game spend while the game plays, with
    // no picture taken meanwhile.
    void printCosts() {
        const char* names[] = {compositorName(GetParam().options.compositor), "Xwayland"};
        auto spent = [&](const char* name) {
            uint64_t sum = 0;
            for (const pid_t pid : desktop_->processes(name))
                sum += harness::cpuNanoseconds(pid);
            return sum;
        };
        const uint64_t before[] = {spent(names[0]), spent(names[1]),
                                   harness::cpuNanoseconds(game_->pid())};
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kCostPeriod);
        const double ns =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                .count();
        const uint64_t after[] = {spent(names[0]), spent(names[1]),
                                  harness::cpuNanoseconds(game_->pid())};
        auto share = [&](int i) { return 100.0 * double(after[i] - before[i]) / ns; };
        std::printf(
            "compositors: %s, playing after R -> %s %.0f %%, Xwayland %.1f %%, game %.1f %% "
            "of a core (load %s)\n",
            GetParam().name, names[0], share(0), share(1), share(2),
            harness::loadAverage().c_str());
    }

    // The pointer to a point of the output.
    void pointTo(int x, int y) {
        if (GetParam().pointer == Pointer::RemoteDesktop) {
            // Moves by so much first that the pointer stops in the output's top left corner.
            ASSERT_TRUE(desktop_->movePointer(-4 * x - 4000, -4 * y - 4000));
            // mutter takes a move in the monitor's points, its pixels over its scale.
            const double scale = GetParam().options.scale;
            ASSERT_TRUE(desktop_->movePointer(x / scale, y / scale))
                << "mutter took no pointer move";
            return;
        }
        ASSERT_EQ(desktop_->ask("move-to " + std::to_string(x) + " " + std::to_string(y)), "ok")
            << desktop_->log();
    }
    // The pointer to (x, y), then pictures until the paddle's left edge is at `expected`
    // or the limit; the last one in `last`. No one returns the balls meanwhile, so within
    // seconds of play the game is over and its question "Juego Finalizado, Otro Juego?"
    // takes the window's input: seen in the middle of the output, it is answered yes
    // (Return) and the pointer moved again in the new game.
    void pointAndWatchThePaddle(int x, int y, int expected, Picture& last) {
        ASSERT_NO_FATAL_FAILURE(pointTo(x, y));
        const auto deadline = std::chrono::steady_clock::now() + kLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            last = desktop_->picture();
            if (!last.empty() && std::abs(paddleLeft(last) - expected) <= 4) return;
            if (!last.empty() && noticeInTheMiddle(last)) {
                ASSERT_NO_FATAL_FAILURE(key("Return", 28));
                ASSERT_NO_FATAL_FAILURE(pointTo(x, y));
            }
            std::this_thread::sleep_for(50ms);
        }
    }
    bool gameRunsAfterAWhile() { return !game_->waitForExit(kStillRunning); }

    // The last picture taken, once `done` holds for it or at the limit.
    Picture waitForPicture(const std::function<bool(const Picture&)>& done) {
        return desktop_->waitForPicture(done, kLimit);
    }

    std::unique_ptr<CompositorSession> desktop_;
    std::unique_ptr<harness::ChildProcess> game_;
};

TEST_P(OnTheDesktop, RFillsTheOutputWithTheGameAndTheKeysThenStillReachIt) {
    const Route& route = GetParam();
    const bool xwayland = route.options.xwayland;
    harness::Environment environment = {{"SDL_AUDIODRIVER", "dummy"}};
    if (!xwayland) {
        environment["DISPLAY"] = std::nullopt;
        environment["ASAN_OPTIONS"] = harness::withoutLeakChecks();
    }
    const Picture empty = desktop_->picture();
    ASSERT_FALSE(empty.empty()) << "the compositor gave no picture: " << desktop_->pictureProblem()
                                << "\n"
                                << desktop_->log();
    // mutter's remote desktop keyboard joins the seat before the game starts, as a
    // player's keyboard is there before: the game and Xwayland have it when the keys come.
    if (route.keys == Keys::RemoteDesktop) {
        ASSERT_TRUE(desktop_->openRemoteDesktop()) << "no remote desktop\n" << desktop_->log();
    }
    const std::string log = desktop_->folder() + "/game.log";
    game_ = desktop_->start({kGameBinary}, environment, log);
    ASSERT_TRUE(game_->started());

    // R as soon as the window shows, before the first ball is lost (the paddle may be
    // out of view) and long before the game-over question, which would take the keys.
    // Xwayland lists the window once visible; the picture shows it covering the output.
    if (xwayland) {
        const auto shown = desktop_->run(
            {"xdotool", "search", "--sync", "--onlyvisible", "--class", "palumek"}, {}, kLimit);
        ASSERT_EQ(shown.exitCode, 0) << "no window\n" << harness::readFile(log);
    }
    // Before R the layout is drawn at its own size, from the top left corner, at the
    // output's pixels: the whole game is in view, the paddle included. Mutter shows a new
    // window growing and fading in, and on a busy machine its last frames are at the
    // layout's size but a shade darker and blended at the edges: taken for the game's
    // own pixels, they would fail the comparison after R. The picture kept is one whose
    // banner and points label are as in the picture before it: the window stands still.
    const bool ownPixels = drawnAtOutputPixels(route.options);
    const harness::CourtLayout& layout = harness::courtLayout();
    Picture previous;
    const Picture before = waitForPicture([&](const Picture& shot) {
        if (!covers(shot, empty)) return false;
        if (!ownPixels) return true;
        const bool still = atItsOwnSize(shot) && alikeIn(shot, previous, layout.banner) &&
                           alikeIn(shot, previous, layout.pointsLabel);
        previous = shot;
        return still;
    });
    ASSERT_TRUE(covers(before, empty)) << "the game is not shown\n" << harness::readFile(log);
    EXPECT_FALSE(powerShown(before)) << "the game is stretched before R";
    if (ownPixels) {
        ASSERT_TRUE(atItsOwnSize(before)) << "the game is not drawn at the output's pixels\n"
                                          << harness::readFile(log);
    }

    ASSERT_NO_FATAL_FAILURE(key("r", 19));
    ASSERT_TRUE(gameRunsAfterAWhile()) << harness::readFile(log);
    ASSERT_NO_FATAL_FAILURE(key("Escape", 1)); // taken by the first notice: the switch follows
    ASSERT_TRUE(gameRunsAfterAWhile()) << "Esc reached the game: R was lost\n"
                                       << harness::readFile(log);
    // The whole game stretched over the output, the second notice in its middle.
    const Picture after = waitForPicture([](const Picture& shot) {
        const Stretched at{shot.width, shot.height};
        return cyan(shot.at(at.x(kBannerX), at.y(kBannerY))) && paddleShown(shot) &&
               powerShown(shot) && noticeInTheMiddle(shot);
    });
    const Stretched at{after.width, after.height};
    ASSERT_TRUE(cyan(after.at(at.x(kBannerX), at.y(kBannerY))))
        << "the banner is not stretched over the output\n"
        << harness::readFile(log);
    EXPECT_TRUE(paddleShown(after)) << "the paddle is not in view";
    EXPECT_TRUE(powerShown(after)) << "the \"Power\" caption and the streak bar are not in view";
    EXPECT_TRUE(noticeInTheMiddle(after)) << "no notice in the middle of the output";
    // Stretched at the output's pixels, the banner and the points label keep every pixel
    // they had at the layout's size: their letters stay sharp.
    if (ownPixels) {
        EXPECT_GE(sharedWithStretched(before, after, layout.banner), 0.99)
            << "the banner is not drawn at the output's pixels after R; "
            << stretchedBanner(after, layout.banner);
        EXPECT_GE(sharedWithStretched(before, after, layout.pointsLabel), 0.99)
            << "the points label is not drawn at the output's pixels after R";
    }

    ASSERT_NO_FATAL_FAILURE(key("Return", 28)); // closes the second notice: play goes on
    const Picture playing =
        waitForPicture([](const Picture& shot) { return !noticeInTheMiddle(shot); });
    EXPECT_FALSE(noticeInTheMiddle(playing)) << "the notice is still shown";
    ASSERT_FALSE(game_->waitForExit(0ms)) << harness::readFile(log);

    // The paddle follows the pointer over the window's background below the court: its
    // left edge comes under the pointer, two layout pixels on (the court's own left).
    if (route.pointer != Pointer::None) {
        const Stretched at{playing.width, playing.height};
        const int y = at.y(590);
        for (const int x : {at.x(150), at.x(350)}) {
            const int expected = x + at.x(2);
            Picture moved;
            ASSERT_NO_FATAL_FAILURE(pointAndWatchThePaddle(x, y, expected, moved));
            EXPECT_NEAR(paddleLeft(moved), expected, 4) << "the paddle did not follow the pointer";
        }
    }
    printCosts();
    ASSERT_NO_FATAL_FAILURE(key("Escape", 1));
    const std::optional<harness::ProcessExit> end = game_->waitForExit(kLimit);
    ASSERT_TRUE(end) << "Esc did not end the game";
    ASSERT_TRUE(end->exited);
    EXPECT_EQ(end->code, 0) << harness::readFile(log);
}

harness::DesktopOptions mutter(bool xwayland, int scale = 1) {
    return {Compositor::Mutter, xwayland, scale};
}
harness::DesktopOptions kwin(bool xwayland) {
    return {Compositor::Kwin, xwayland, 1};
}
harness::DesktopOptions swayAtScale2(bool xwayland, int width = 1024, int height = 768) {
    return {Compositor::Sway, xwayland, 2, width, height};
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, OnTheDesktop,
    testing::Values(
        Route{"GnomeThroughXwayland", mutter(true), Keys::RemoteDesktop, Pointer::RemoteDesktop},
        Route{"GnomeNatively", mutter(false), Keys::RemoteDesktop, Pointer::RemoteDesktop},
        Route{"GnomeAtScale2ThroughXwayland", mutter(true, 2), Keys::RemoteDesktop,
              Pointer::RemoteDesktop},
        Route{"GnomeAtScale2Natively", mutter(false, 2), Keys::RemoteDesktop,
              Pointer::RemoteDesktop},
        Route{"KdeThroughXwayland", kwin(true), Keys::Xdotool, Pointer::FakeInput},
        Route{"KdeNatively", kwin(false), Keys::FakeInput, Pointer::FakeInput},
        Route{"SwayAtScale2ThroughXwayland", swayAtScale2(true), Keys::Xdotool},
        Route{"SwayAtScale2Natively", swayAtScale2(false), Keys::Wtype},
        Route{"Sway1920x1080AtScale2ThroughXwayland", swayAtScale2(true, 1920, 1080),
              Keys::Xdotool}),
    [](const testing::TestParamInfo<Route>& info) { return info.param.name; });

// weston's headless output offers no seat (no keyboard, no pointer), without which
// SDL's Wayland driver would crash: the game says so and ends with 1.
TEST(OnWestonHeadless, TheGameEndsWithAMessageNamingTheMissingSeat) {
    const std::string missing = harness::missingPrograms(Compositor::Weston);
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
    CompositorSession weston({Compositor::Weston, false, 1});
    ASSERT_TRUE(weston.running()) << weston.error();
    const auto ran = weston.run({kGameBinary}, {{"SDL_AUDIODRIVER", "dummy"}}, kLimit);
    ASSERT_TRUE(ran.finished) << "the game did not end\n" << ran.out;
    EXPECT_EQ(ran.exitCode, 1) << ran.out;
    EXPECT_NE(ran.out.find("cannot start the video"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("wl_seat"), std::string::npos) << ran.out;
}

} // namespace
