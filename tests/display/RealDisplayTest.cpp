// The real program on a private X server: R switches the screen to 800 x 600 through
// XRandR, and the screen stays so after the program has ended.
#include "support/desktop/ChildProcess.h"
#include "support/desktop/Process.h"
#include "support/desktop/ScreenWatch.h"
#include "support/desktop/XvfbServer.h"
#include "support/headless/ProgramName.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using harness::runCommand;

constexpr const char* kProgram = harness::kGameBinary;
constexpr auto kLimit = 15s;

// What the xrandr tool shows: the screen's current size and the mode marked in use.
struct XrandrView {
    std::string current, inUse;
};

XrandrView xrandrView() {
    const auto result = runCommand({"xrandr", "--current"});
    XrandrView view;
    std::smatch match;
    if (std::regex_search(result.out, match, std::regex(R"(current (\d+) x (\d+))")))
        view.current = match[1].str() + "x" + match[2].str();
    if (std::regex_search(result.out, match, std::regex(R"(\n\s+(\d+x\d+)\s+[0-9.]+\*)")))
        view.inUse = match[1];
    return view;
}

class RealDisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xrandr", "xdotool"})
            if (!harness::haveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
        ASSERT_EQ(access(kProgram, X_OK), 0) << kProgram << " has not been built";
        server_ = std::make_unique<harness::XvfbServer>(1024, 768);
        ASSERT_TRUE(server_->running()) << server_->error();
        // Xvfb lists only its start size; the game's size is added as a second mode.
        const std::string added = harness::addMode800x600();
        ASSERT_TRUE(added.empty()) << added;
        watch_ = std::make_unique<harness::ScreenWatch>();
        ASSERT_TRUE(watch_->connected());
        log_ = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
               "/palumek-display-" + std::to_string(getpid()) + ".log";
    }

    void TearDown() override {
        game_.reset();
        if (!log_.empty()) unlink(log_.c_str());
        watch_.reset();
        server_.reset();
    }

    // Starts the real program with SDL's X11 video and no sound device.
    void startGame() {
        harness::ChildOptions options;
        options.environment = {{"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}};
        options.log = log_;
        game_ =
            std::make_unique<harness::ChildProcess>(std::vector<std::string>{kProgram}, options);
        ASSERT_TRUE(game_->started());
    }

    std::string gameOutput() const { return game_ ? game_->output() : ""; }

    bool gameRunning() { return game_->running(); }

    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> command = {"xdotool", "key"};
        command.insert(command.end(), names.begin(), names.end());
        const auto result = runCommand(command);
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }

    std::unique_ptr<harness::XvfbServer> server_;
    std::unique_ptr<harness::ScreenWatch> watch_;
    std::string log_;
    std::unique_ptr<harness::ChildProcess> game_;
};

TEST_F(RealDisplayTest, RSwitchesTheScreenTo800x600AndItStaysSoAfterTheEnd) {
    ASSERT_EQ(xrandrView().current, "1024x768");
    ASSERT_NO_FATAL_FAILURE(startGame());
    unsigned long window = 0;
    const bool shown = watch_->waitUntil(
        [&] {
            window = watch_->findWindowByClass(harness::kProgramName);
            auto area = window ? watch_->area(window) : std::nullopt;
            return area && area->viewable && area->w == 1024;
        },
        kLimit);
    ASSERT_TRUE(shown) << "the game's window never showed\n" << gameOutput();

    // The first notice, closed with Enter; the switch follows it.
    ASSERT_NO_FATAL_FAILURE(keys({"r", "Return"}));
    const bool switched =
        watch_->waitUntil([&] { return watch_->screenSize() == std::pair(800, 600); }, kLimit);
    ASSERT_TRUE(switched) << "the screen was not switched\n" << gameOutput();
    EXPECT_EQ(xrandrView().current, "800x600");
    EXPECT_EQ(xrandrView().inUse, "800x600");
    EXPECT_TRUE(gameRunning());
    const bool fitted = watch_->waitUntil(
        [&] {
            auto area = watch_->area(window);
            return area && area->x == 0 && area->y == 0 && area->w == 800 && area->h == 600;
        },
        kLimit);
    EXPECT_TRUE(fitted) << "the window did not follow the screen";

    // The second notice goes with Enter; Esc in play then ends the program.
    ASSERT_NO_FATAL_FAILURE(keys({"Return", "Escape"}));
    const std::optional<harness::ProcessExit> ended = game_->waitForExit(kLimit);
    ASSERT_TRUE(ended) << "the program did not end\n" << gameOutput();
    ASSERT_TRUE(ended->exited) << gameOutput();
    EXPECT_EQ(ended->code, 0) << gameOutput();

    const XrandrView after = xrandrView();
    EXPECT_EQ(after.current, "800x600");
    EXPECT_EQ(after.inUse, "800x600");
    EXPECT_EQ(watch_->screenSize(), std::pair(800, 600));
}

} // namespace
