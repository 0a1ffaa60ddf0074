// The SDL backend itself on a headless sway with no X server: it starts on SDL's
// Wayland driver, shows its picture full screen, and switches to 800 x 600 as SDL does on
// Wayland, its window then drawn at 800 x 600 and scaled by the compositor to the output.
#include "support/desktop/BackendEvents.h"
#include "support/desktop/CompositorSession.h"
#include "support/headless/ProgramName.h"

#include "backend/sdl/SdlBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using harness::CompositorSession;
using harness::Picture;

constexpr auto kLimit = 20s;
constexpr uint32_t kCyan = 0x00FFFF;
constexpr uint32_t kRed = 0xFF0000;

void fill(backend::PixelBuffer& buffer, int fromX, int toX, uint32_t colour) {
    for (int y = 0; y < buffer.height; ++y)
        for (int x = fromX; x < toX; ++x)
            buffer.pixels[static_cast<size_t>(y) * buffer.pitch + x] = colour;
}

class WaylandBackend : public testing::Test {
  protected:
    void SetUp() override {
        const std::string missing = harness::missingPrograms(harness::Compositor::Sway);
        if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
        desktop_ = std::make_unique<CompositorSession>(harness::DesktopOptions{});
        ASSERT_TRUE(desktop_->running()) << desktop_->error();
        // A player's environment on a desktop without X.
        setenv("XDG_RUNTIME_DIR", desktop_->folder().c_str(), 1);
        setenv("WAYLAND_DISPLAY", desktop_->variable("WAYLAND_DISPLAY").c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
#if defined(__SANITIZE_ADDRESS__)
        // SDL 2.26's Wayland driver leaks a few allocations of its own (see
        // withoutLeakChecks); what is allocated from here to the end goes unchecked.
        __lsan_disable();
        leakChecksOff_ = true;
#endif
        machine_ = std::make_unique<backend::SdlBackend>();
        const std::string error = machine_->init();
        ASSERT_EQ(error, "");
        ASSERT_EQ(machine_->videoDriver(), "wayland");
        const backend::Result<void> opened =
            machine_->openWindow({"Palu-Mek", harness::kProgramName, nullptr});
        ASSERT_TRUE(opened) << opened.failure().text;
        machine_->showWindow();
    }

    void TearDown() override {
        machine_.reset();
        desktop_.reset();
#if defined(__SANITIZE_ADDRESS__)
        if (leakChecksOff_) __lsan_enable();
#endif
    }

    bool fillsTheOutput() {
        const backend::PixelBuffer buffer = machine_->framebuffer();
        return buffer.width == 1024 && buffer.height == 768;
    }

    // The output's picture once `done` holds for it (bounded); the last one taken.
    Picture waitForPicture(const std::function<bool(const Picture&)>& done) {
        // The game's events handed out between two pictures, as its loop would.
        return desktop_->waitForPicture(done, kLimit, [this] {
            backend::Event event;
            machine_->waitEvent(event, machine_->nowUs() + 50'000);
        });
    }

    void paint(int splitX) {
        backend::PixelBuffer buffer = machine_->framebuffer();
        ASSERT_NE(buffer.pixels, nullptr);
        fill(buffer, 0, splitX, kRed);
        fill(buffer, splitX, buffer.width, kCyan);
        const backend::Rect all{0, 0, buffer.width, buffer.height};
        machine_->present({&all, 1});
    }

    std::unique_ptr<CompositorSession> desktop_;
    std::unique_ptr<backend::SdlBackend> machine_;
    bool leakChecksOff_ = false;
};

TEST_F(WaylandBackend, ShowsItsPictureFullScreenAndSwitchesTo800x600ScaledToTheOutput) {
    // The window takes the output's size from sway's configure: at once as it is shown,
    // or with the events handed out after it.
    if (!fillsTheOutput())
        harness::waitForEvent(
            *machine_, [this](const backend::Event&) { return fillsTheOutput(); }, kLimit);
    backend::PixelBuffer first = machine_->framebuffer();
    ASSERT_EQ(first.width, 1024);
    ASSERT_EQ(first.height, 768);
    ASSERT_NO_FATAL_FAILURE(paint(400));
    const Picture shown = waitForPicture([](const Picture& s) { return s.at(600, 300) == kCyan; });
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.at(390, 300), kRed);
    EXPECT_EQ(shown.at(600, 300), kCyan);
    EXPECT_EQ(shown.at(1020, 764), kCyan) << "the window does not cover the output";

    // 800 x 600 is one of SDL's modes on Wayland.
    bool listed = false;
    for (const backend::DisplayMode& mode : machine_->displayModes())
        listed = listed || (mode.width == 800 && mode.height == 600);
    EXPECT_TRUE(listed);
    ASSERT_TRUE(machine_->changeDisplayMode(800, 600));
    const auto switchedSize = [](const backend::Event& event) {
        return event.kind == backend::Event::Kind::Resized && event.x == 800 && event.y == 600;
    };
    EXPECT_TRUE(harness::waitForEvent(*machine_, switchedSize, kLimit))
        << "no Resized event to 800 x 600 after the switch";
    backend::PixelBuffer switched = machine_->framebuffer();
    EXPECT_EQ(switched.width, 800);
    EXPECT_EQ(switched.height, 600);
    const std::optional<backend::DisplayMode> now = machine_->currentDisplayMode();
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(now->width, 800);
    // The red half of 800 pixels reaches x = 512 on the 1024-pixel output.
    ASSERT_NO_FATAL_FAILURE(paint(400));
    const Picture scaled = waitForPicture([](const Picture& s) { return s.at(480, 300) == kRed; });
    ASSERT_FALSE(scaled.empty());
    EXPECT_EQ(scaled.at(480, 300), kRed) << "the 800 x 600 picture is not scaled to the output";
    EXPECT_EQ(scaled.at(560, 300), kCyan);
    EXPECT_EQ(scaled.at(1020, 764), kCyan);
}

} // namespace
