// The real game on a private X server, bare and under a window manager (openbox): the
// R command's notices stand in the middle of the screen as it is, switched or refused;
// a close from the desktop, in play or while a notice is open, ends the game at the
// screen the player had; and Alt+R types nothing.
#include "support/desktop/DesktopSession.h"
#include "support/desktop/GameProcess.h"
#include "support/desktop/Process.h"
#include "support/headless/CourtPlace.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using harness::BoxOnScreen;
using harness::Desktop;
using harness::DesktopSession;
using harness::GameExit;
using harness::GameProcess;
using harness::Manager;

constexpr auto kLimit = 20s;

const Desktop kBare{"Bare", Manager::Bare};
const Desktop kOpenbox{"Openbox", Manager::Openbox};
const Desktop kOpenboxStarting{"OpenboxStarting", Manager::OpenboxStarting};

// Starts the desktop and the game on it, and waits until the game's first box could
// be answered: its window is shown and drawn.
class RealDesktop {
  protected:
    void startDesktop(const Desktop& desktop, bool offer800x600 = true) {
        for (const char* tool : {"Xvfb", "xrandr", "xdotool"})
            if (!harness::haveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
        ASSERT_EQ(access(harness::kGameBinary, X_OK), 0) << harness::kGameBinary << " is not built";
        session_ = std::make_unique<DesktopSession>(desktop.manager, offer800x600);
        ASSERT_TRUE(session_->ready()) << session_->error();
        ASSERT_EQ(session_->watch().screenSize(), std::pair(1024, 768));
        game_ = std::make_unique<GameProcess>(
            GameProcess::Environment{{"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}},
            session_->folder());
        ASSERT_TRUE(game_->started());
        // Drawing on the screen, wherever the manager put the window, wakes the watch.
        session_->watch().watchDrawing(session_->root());
        window_ = session_->waitForGameWindow(kLimit);
        ASSERT_NE(window_, 0u) << "the game's window never showed\n" << game_->output();
        const bool drawn = session_->watch().waitUntil(
            [&] { return session_->screen().at(1000, 700) == ColorToRGB(clSkyBlue); }, kLimit);
        ASSERT_TRUE(drawn) << "the game never drew its window\n" << game_->output();
    }

    // Waits until a notice stands in the middle of a screen of this size.
    BoxOnScreen waitForBoxInTheMiddle(int width, int height) {
        BoxOnScreen box;
        session_->watch().waitUntil(
            [&] {
                if (session_->watch().screenSize() != std::pair(width, height)) return false;
                box = session_->findBox(ColorToRGB(clActiveCaption), ColorToRGB(clBtnFace));
                return box.found && box.x == (width - box.w) / 2 && box.y == (height - box.h) / 2;
            },
            kLimit);
        return box;
    }

    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> args = {"key"};
        args.insert(args.end(), names.begin(), names.end());
        ASSERT_TRUE(session_->xdotool(args)) << "xdotool failed";
    }

    GameExit waitForEnd() { return harness::waitForEnd(*game_, kLimit); }

    void expectCleanEnd(const GameExit& end) { harness::expectCleanExit(*game_, end); }

    std::unique_ptr<DesktopSession> session_;
    std::unique_ptr<GameProcess> game_;
    unsigned long window_ = 0;
};

class RealDesktopBoxes : public RealDesktop, public testing::TestWithParam<Desktop> {
  protected:
    void TearDown() override {
        game_.reset();
        session_.reset();
    }
};

TEST_P(RealDesktopBoxes, TheRCommandsNoticesStandInTheMiddleOfTheScreenAsItIs) {
    ASSERT_NO_FATAL_FAILURE(startDesktop(GetParam()));
    ASSERT_NO_FATAL_FAILURE(keys({"r"}));
    const BoxOnScreen first = waitForBoxInTheMiddle(1024, 768);
    ASSERT_TRUE(first.found && first.x == (1024 - first.w) / 2)
        << "the first notice is not in the middle of 1024 x 768 (found at " << first.x << ","
        << first.y << " " << first.w << "x" << first.h << ")\n"
        << game_->output();

    ASSERT_NO_FATAL_FAILURE(keys({"Return"}));
    const BoxOnScreen second = waitForBoxInTheMiddle(800, 600);
    EXPECT_TRUE(second.found && second.x == (800 - second.w) / 2 &&
                second.y == (600 - second.h) / 2)
        << "the second notice is not in the middle of 800 x 600 (found at " << second.x << ","
        << second.y << " " << second.w << "x" << second.h << ", screen "
        << session_->watch().screenSize().first << " wide)\n"
        << harness::runCommand({"xrandr", "--current"}).out << game_->output();

    ASSERT_NO_FATAL_FAILURE(keys({"Return", "Escape"}));
    expectCleanEnd(waitForEnd());
    EXPECT_EQ(session_->watch().screenSize(), std::pair(800, 600));
}

// A screen that cannot take 800 x 600 keeps its size; both notices stand in its middle
// and play goes on after them.
TEST_P(RealDesktopBoxes, ARefusedSwitchShowsBothNoticesInTheMiddleAndPlayGoesOn) {
    ASSERT_NO_FATAL_FAILURE(startDesktop(GetParam(), false));
    ASSERT_NO_FATAL_FAILURE(keys({"r"}));
    const BoxOnScreen first = waitForBoxInTheMiddle(1024, 768);
    ASSERT_TRUE(first.found) << "no first notice in the middle\n" << game_->output();
    const base::Rect inside{first.x, first.y, first.w, first.h};
    const std::vector<uint32_t> firstLook = session_->watch().capture(session_->root(), inside);

    // The second notice has a text of its own in the same middle.
    ASSERT_NO_FATAL_FAILURE(keys({"Return"}));
    BoxOnScreen second;
    const bool shown = session_->watch().waitUntil(
        [&] {
            second = session_->findBox(ColorToRGB(clActiveCaption), ColorToRGB(clBtnFace));
            return second.found && second.x == (1024 - second.w) / 2 &&
                   second.y == (768 - second.h) / 2 &&
                   session_->watch().capture(session_->root(), inside) != firstLook;
        },
        kLimit);
    EXPECT_TRUE(shown) << "no second notice in the middle of 1024 x 768 (a box "
                       << (second.found ? "at " : "not found, last at ") << second.x << ","
                       << second.y << " " << second.w << "x" << second.h << "; focus "
                       << session_->focusedWindow() << ", game " << window_ << ")\n"
                       << game_->output();

    // After it the ball moves again on the court.
    ASSERT_NO_FATAL_FAILURE(keys({"Return"}));
    const base::Rect court = harness::courtLayout().openCourt();
    ASSERT_TRUE(session_->watch().waitUntil(
        [&] {
            return !session_->findBox(ColorToRGB(clActiveCaption), ColorToRGB(clBtnFace)).found;
        },
        kLimit))
        << "the notice stayed";
    for (int change = 0; change < 2; ++change)
        EXPECT_TRUE(harness::waitForChange(session_->watch(), session_->root(), court, kLimit))
            << "the ball does not move";
    EXPECT_EQ(session_->watch().screenSize(), std::pair(1024, 768));
    ASSERT_NO_FATAL_FAILURE(keys({"Escape"}));
    expectCleanEnd(waitForEnd());
}

// Alt+R is the desktop's: the Esc after it reaches the game, which ends at once with
// the screen as it was.
TEST_P(RealDesktopBoxes, AltRTypesNothing) {
    ASSERT_NO_FATAL_FAILURE(startDesktop(GetParam()));
    ASSERT_NO_FATAL_FAILURE(keys({"alt+r", "Escape"}));
    expectCleanEnd(waitForEnd());
    EXPECT_EQ(session_->watch().screenSize(), std::pair(1024, 768)) << "R ran";
}

INSTANTIATE_TEST_SUITE_P(Desktops, RealDesktopBoxes, testing::Values(kBare, kOpenbox),
                         [](const testing::TestParamInfo<Desktop>& info) {
                             return info.param.name;
                         });

// Started in the same moment as its window manager, as a session's autostart does, the
// game still shows its window and plays: a manager that is still starting can lose the
// request to map it, which once left the game waiting for ever, unseen.
class RealDesktopStart : public RealDesktop, public testing::Test {
  protected:
    void TearDown() override {
        game_.reset();
        session_.reset();
    }
};

TEST_F(RealDesktopStart, TheWindowShowsWhenTheWindowManagerIsStillStarting) {
    ASSERT_NO_FATAL_FAILURE(startDesktop(kOpenboxStarting));
    // Which window has the keyboard is the manager's choice as it takes over the
    // windows that were there before it, so the game is ended from outside.
    session_->watch().requestClose(window_);
    expectCleanEnd(waitForEnd());
}

// The ways a desktop asks the game to close, and when.
enum class Close { DeleteWindow, Sigterm, TaskBar };
enum class During { FirstNotice, Play };

struct CloseCase {
    const char* name;
    Desktop desktop;
    Close close;
    During during = During::FirstNotice;
};

void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.name;
}

class RealDesktopClose : public RealDesktop, public testing::TestWithParam<CloseCase> {
  protected:
    void TearDown() override {
        game_.reset();
        session_.reset();
    }
};

TEST_P(RealDesktopClose, EndsWithCodeZeroAndNoDisplayChange) {
    const CloseCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startDesktop(c.desktop));
    if (c.during == During::FirstNotice) {
        ASSERT_NO_FATAL_FAILURE(keys({"r"}));
        ASSERT_TRUE(waitForBoxInTheMiddle(1024, 768).found) << "no notice\n" << game_->output();
    }
    switch (c.close) {
    case Close::DeleteWindow:
        session_->watch().requestClose(window_);
        break;
    case Close::Sigterm:
        game_->signal(SIGTERM);
        break;
    case Close::TaskBar:
        session_->askManagerToClose(window_);
        break;
    }
    expectCleanEnd(waitForEnd());
    EXPECT_EQ(session_->watch().screenSize(), std::pair(1024, 768)) << "the display was switched";
    // The server takes the window away once it has seen the game's connection close,
    // which may come a moment after the game's end.
    EXPECT_TRUE(
        session_->watch().waitUntil([&] { return session_->waitForGameWindow(0ms) == 0; }, kLimit))
        << "the window is still there";
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, RealDesktopClose,
    testing::Values(CloseCase{"BareDeleteWindow", kBare, Close::DeleteWindow},
                    CloseCase{"BareSigterm", kBare, Close::Sigterm},
                    CloseCase{"OpenboxDeleteWindow", kOpenbox, Close::DeleteWindow},
                    CloseCase{"OpenboxSigterm", kOpenbox, Close::Sigterm},
                    CloseCase{"OpenboxTaskBarClose", kOpenbox, Close::TaskBar},
                    CloseCase{"OpenboxDeleteWindowInPlay", kOpenbox, Close::DeleteWindow,
                              During::Play},
                    CloseCase{"OpenboxTaskBarCloseInPlay", kOpenbox, Close::TaskBar, During::Play}),
    [](const testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

} // namespace
