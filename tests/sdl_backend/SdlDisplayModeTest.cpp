// Display modes through XRandR on Xvfb: listing, changing (it stays), refusing, no X11.
#include "support/desktop/Process.h"
#include "support/desktop/XvfbFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace {

using backend::Event;
using harness::haveProgram;
using harness::kEventLimit;
using harness::runCommand;
using harness::waitForEvent;

// What the xrandr tool says the screen's current size is.
std::pair<int, int> xrandrCurrentSize() {
    const auto result = runCommand({"xrandr", "--current"});
    std::smatch match;
    static const std::regex current(R"(current (\d+) x (\d+))");
    // A failed run or text that does not match gives 0 x 0, a size no test here expects, so a
    // broken tool shows up as a failed comparison.
    if (result.exitCode != 0 || !std::regex_search(result.out, match, current)) return {0, 0};
    return {std::stoi(match[1]), std::stoi(match[2])};
}

// The server is ready before each test body, but the backend is not: a test starts it itself, so
// it can set its own SDL drivers first.
class DisplayModeTest : public harness::XvfbBackendTest {
  protected:
    // Xvfb offers only its start size as a mode; 800x600 is added as a second one.
    void SetUp() override {
        startServer(1024, 768);
        // A skip inside startServer() leaves only that function, so it has to be asked for here;
        // otherwise xrandr would run without a server.
        if (IsSkipped()) return;
        if (!haveProgram("xrandr")) GTEST_SKIP() << "xrandr is not installed";
        const std::string added = harness::addMode800x600();
        // The helper returns its error text, so an empty string means the mode was added.
        ASSERT_TRUE(added.empty()) << added;
    }

    // Compares two separate views of the size, the window's area as the probe reports it and the
    // framebuffer the backend hands out. The ASSERT guards the reads through the optional below
    // it.
    void expectWindowFills(int width, int height) {
        auto area = probe_->area(window_);
        ASSERT_TRUE(area.has_value());
        EXPECT_EQ(area->x, 0);
        EXPECT_EQ(area->y, 0);
        EXPECT_EQ(area->w, width);
        EXPECT_EQ(area->h, height);
        const backend::PixelBuffer frame = backend_->framebuffer();
        EXPECT_EQ(frame.width, width);
        EXPECT_EQ(frame.height, height);
    }
};

TEST_F(DisplayModeTest, ListsTheModesInTheServersOrder) {
    ASSERT_NO_FATAL_FAILURE(startBackend());
    const auto modes = backend_->displayModes();
    // Fatal on purpose: the lines below index both entries.
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].width, 1024);
    EXPECT_EQ(modes[0].height, 768);
    EXPECT_EQ(modes[1].width, 800);
    EXPECT_EQ(modes[1].height, 600);
    // 38.25 MHz over 1024 x 624 dots is 59.86 Hz.
    EXPECT_EQ(modes[1].refreshHz, 60);
    EXPECT_EQ(modes[1].bitsPerPixel, 32);
    const auto current = backend_->currentDisplayMode();
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(current->width, 1024);
    EXPECT_EQ(current->height, 768);
}

TEST_F(DisplayModeTest, ChangesTheScreenRefusesUnknownSizesAndTheWindowFollows) {
    ASSERT_NO_FATAL_FAILURE(startBackend());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    struct Step {
        int width, height;
        bool accepted;
        int screenWidth, screenHeight; // afterwards
    };
    // The steps build on each other. A refused size must leave the screen as the step before left
    // it: 123x45 after 800x600 still gives 800x600, and 1280x1024 after 1024x768 still gives
    // 1024x768. The last step must end at 800x600, since the checks after the loop count on that
    // size.
    const Step steps[] = {
        {800, 600, true, 800, 600},     {123, 45, false, 800, 600}, {1024, 768, true, 1024, 768},
        {1280, 1024, false, 1024, 768}, {800, 600, true, 800, 600},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.width) + "x" + std::to_string(step.height));
        const bool accepted = backend_->changeDisplayMode(step.width, step.height);
        EXPECT_EQ(accepted, step.accepted);
        // The xrandr tool is asked as well, so the backend's own answer is not the only proof that
        // the screen changed.
        EXPECT_EQ(xrandrCurrentSize(), std::pair(step.screenWidth, step.screenHeight));
        const auto current = backend_->currentDisplayMode();
        ASSERT_TRUE(current.has_value());
        EXPECT_EQ(current->width, step.screenWidth);
        EXPECT_EQ(current->height, step.screenHeight);
        // A refused step leaves the size alone, so there is no Resized event to wait for.
        if (!accepted) continue;
        auto resized = waitForEvent(
            *backend_,
            [&](const Event& e) {
                // The size is matched along with the kind, so a Resized event that carries some
                // other size does not count.
                return e.kind == Event::Kind::Resized && e.x == step.screenWidth &&
                       e.y == step.screenHeight;
            },
            kEventLimit);
        ASSERT_TRUE(resized) << "no Resized event for the new screen size";
        expectWindowFills(step.screenWidth, step.screenHeight);
    }

    // A window opened after the change covers the new screen as well.
    backend_->closeWindow();
    ASSERT_NO_FATAL_FAILURE(showWindow());
    expectWindowFills(800, 600);

    // The change outlasts the program.
    backend_.reset();
    // Read once the backend is gone. The server started at 1024x768, so a backend that put the old
    // mode back on its way out would fail here.
    EXPECT_EQ(xrandrCurrentSize(), std::pair(800, 600));
}

TEST_F(DisplayModeTest, WithoutSdlOnX11NothingIsChanged) {
    // SDL's dummy video with DISPLAY still naming the server: it is not ours to change.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    // Created directly after the drivers are set, because SDL picks them from the environment when
    // it starts up.
    backend_ = backend::createSdlBackend(error);
    ASSERT_NE(backend_, nullptr) << error;
    EXPECT_TRUE(backend_->displayModes().empty());
    EXPECT_FALSE(backend_->currentDisplayMode().has_value());
    // SetUp() made 800x600 a real mode of this server, so the refusal cannot come from an unknown
    // size.
    EXPECT_FALSE(backend_->changeDisplayMode(800, 600));
    EXPECT_EQ(xrandrCurrentSize(), std::pair(1024, 768));
}

} // namespace
