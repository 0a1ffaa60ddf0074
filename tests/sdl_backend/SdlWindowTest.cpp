// The window on a bare X server: covers the screen, shows what is presented and only that.
#include "support/desktop/XvfbFixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using harness::XvfbBackendTest;

// How long a presented picture may take to reach the X server: generous, for a busy
// machine; the wait ends as soon as it shows.
constexpr std::chrono::seconds kShowLimit{10};

struct ScreenSize {
    int width, height;
};

void PrintTo(const ScreenSize& row, std::ostream* out) {
    *out << row.width << "x" << row.height;
}

class WindowCoverTest : public XvfbBackendTest, public ::testing::WithParamInterface<ScreenSize> {};

// Without a window manager nobody enlarges the window: it must be made full size.
TEST_P(WindowCoverTest, CoversTheWholeScreenWithoutAWindowManager) {
    const ScreenSize size = GetParam();
    startServer(size.width, size.height);
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(startBackend());
    ASSERT_NO_FATAL_FAILURE(showWindow());

    auto area = probe_->area(window_);
    ASSERT_TRUE(area.has_value());
    EXPECT_TRUE(area->viewable);
    EXPECT_EQ(area->x, 0);
    EXPECT_EQ(area->y, 0);
    EXPECT_EQ(area->w, size.width);
    EXPECT_EQ(area->h, size.height);

    const backend::PixelBuffer frame = backend_->framebuffer();
    EXPECT_EQ(frame.width, size.width);
    EXPECT_EQ(frame.height, size.height);
    EXPECT_GE(frame.pitch, frame.width);
    EXPECT_EQ(probe_->windowTitle(window_), harness::kWindowTitle);
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, WindowCoverTest,
                         ::testing::Values(ScreenSize{1024, 768}, ScreenSize{640, 480},
                                           ScreenSize{1280, 1024}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

class WindowPropertiesTest : public XvfbBackendTest {};

TEST_F(WindowPropertiesTest, CarriesTheIconForTheDesktop) {
    startServer(640, 480);
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(startBackend());
    backend::IconImage icon{4, 3, {}};
    for (uint32_t i = 0; i < 12; ++i)
        icon.pixels.push_back(0xFF000000u | (i * 0x151515u));
    icon.pixels[5] = 0x00000000; // a transparent one
    ASSERT_NO_FATAL_FAILURE(showWindow(&icon));

    std::vector<uint32_t> expected = {4, 3};
    expected.insert(expected.end(), icon.pixels.begin(), icon.pixels.end());
    EXPECT_EQ(probe_->iconProperty(window_), expected);
}

class PresentTest : public XvfbBackendTest {
  protected:
    void SetUp() override {
        startServer(800, 600);
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(startBackend());
        ASSERT_NO_FATAL_FAILURE(showWindow());
    }

    struct Probe {
        int x, y;
        uint32_t colour;
    };

    // The backend sends what was presented, as it stands then, when the loop next
    // waits (the loop waits after each paint): so does the test.
    void waitAsTheLoopDoes() {
        backend::Event event;
        while (backend_->waitEvent(event, backend_->nowUs() + 1000)) {
        }
    }

    // The X server reads the game's picture connection and this test's in an order of
    // its own: once `mark` shows, all that was presented with it or before has landed.
    void expectShownAfter(const Probe& mark, std::span<const Probe> probes) {
        waitAsTheLoopDoes();
        probe_->waitUntil([&] { return probe_->pixel(window_, mark.x, mark.y) == mark.colour; },
                          kShowLimit);
        EXPECT_EQ(probe_->pixel(window_, mark.x, mark.y), mark.colour) << "the mark never showed";
        for (const Probe& p : probes)
            EXPECT_EQ(probe_->pixel(window_, p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
    }

    // The whole window filled with kBackground and presented; its framebuffer.
    backend::PixelBuffer presentBackground();

    static void fill(const backend::PixelBuffer& frame, const backend::Rect& rect,
                     uint32_t colour) {
        for (int y = rect.y; y < rect.bottom(); ++y) {
            for (int x = rect.x; x < rect.right(); ++x)
                frame.pixels[y * frame.pitch + x] = colour;
        }
    }
};

constexpr uint32_t kBackground = 0x102030;
constexpr uint32_t kPaddle = 0xE0C040;
constexpr uint32_t kUnpresented = 0xFF00FF;
constexpr uint32_t kCorner = 0x30A0F0;

backend::PixelBuffer PresentTest::presentBackground() {
    const backend::PixelBuffer frame = backend_->framebuffer();
    const backend::Rect whole{0, 0, frame.width, frame.height};
    fill(frame, whole, kBackground);
    backend_->present(std::span(&whole, 1));
    waitAsTheLoopDoes();
    return frame;
}

TEST_F(PresentTest, ShowsExactlyThePresentedRectangles) {
    const backend::PixelBuffer frame = presentBackground();
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);

    // A 24x20 rectangle is presented; a pixel drawn outside it is not.
    const backend::Rect paddle{100, 50, 24, 20};
    fill(frame, paddle, kPaddle);
    fill(frame, backend::Rect{300, 300, 1, 1}, kUnpresented);
    // A rectangle reaching past the screen's corner is cut to what lies on it.
    const backend::Rect corner{790, 590, 40, 40};
    fill(frame, backend::Rect{790, 590, 10, 10}, kCorner);
    const backend::Rect rects[] = {paddle, corner};
    backend_->present(rects);

    const Probe probes[] = {
        {0, 0, kBackground},    {799, 0, kBackground},  {0, 599, kBackground},
        {100, 50, kPaddle},     {123, 69, kPaddle},     {99, 50, kBackground},
        {124, 69, kBackground}, {123, 70, kBackground}, {300, 300, kBackground},
        {790, 590, kCorner},    {799, 599, kCorner},    {789, 599, kBackground},
    };
    expectShownAfter({100, 50, kPaddle}, probes);
}

TEST_F(PresentTest, EmptyAndOffScreenRectanglesAreIgnored) {
    const backend::PixelBuffer frame = presentBackground();
    fill(frame, {0, 0, frame.width, frame.height}, kUnpresented);
    const backend::Rect rects[] = {{-50, -50, 40, 40}, {800, 0, 10, 10}, {10, 10, 0, 5}};
    backend_->present(rects);
    backend_->present({});
    const backend::Rect mark{400, 300, 1, 1}; // presented last, to know the rest landed
    fill(frame, mark, kCorner);
    backend_->present(std::span(&mark, 1));
    const Probe probes[] = {{0, 0, kBackground}, {10, 10, kBackground}, {799, 5, kBackground}};
    expectShownAfter({400, 300, kCorner}, probes);
}

} // namespace
