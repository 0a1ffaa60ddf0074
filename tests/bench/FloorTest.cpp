// The floor programs the play measurement sets the game beside, on a private Xvfb: the
// 64 Hz floor moves its ball and keeps its paddle under the pointer, the waiting floor
// shows its window and sleeps while nothing comes, and the pointer stream moves the
// pointer, which the 64 Hz floor's paddle shows.
#include "floors/FloorLook.h"
#include "support/desktop/ChildProcess.h"
#include "support/desktop/ProcReadings.h"
#include "support/desktop/ScreenWatch.h"
#include "support/desktop/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto kLimit = 10s;
constexpr int kWidth = 640, kHeight = 480;
constexpr int kPaddleTop = kHeight - floors::kPaddleFromBottom;

class Floor : public ::testing::Test {
  protected:
    void SetUp() override {
        server_ = std::make_unique<harness::XvfbServer>(kWidth, kHeight);
        ASSERT_TRUE(server_->running()) << server_->error();
        watch_ = std::make_unique<harness::ScreenWatch>();
        ASSERT_TRUE(watch_->connected());
    }

    // Starts the floor in `mode` and waits until its window shows `colour` at x, y.
    void start(const char* mode, int x, int y, uint32_t colour) {
        harness::ChildOptions options;
        options.environment["SDL_AUDIODRIVER"] = "dummy";
        floor_ = std::make_unique<harness::ChildProcess>(
            std::vector<std::string>{PALUMEK_FLOOR, mode}, options);
        ASSERT_TRUE(floor_->started());
        ASSERT_TRUE(watch_->waitUntil([&] { return pixel(x, y) == colour; }, kLimit))
            << mode << " shows nothing: " << floor_->output();
    }

    uint32_t pixel(int x, int y) { return watch_->pixel(watch_->root(), x, y).value_or(0); }

    // True once the paddle's row shows the paddle from `left` on, and the court around.
    bool paddleAt(int left) {
        const int row = kPaddleTop + floors::kPaddleHeight / 2;
        const int right = left + floors::kPaddleWidth - 1;
        return pixel(left, row) == floors::kPaddleColour &&
               pixel(right, row) == floors::kPaddleColour &&
               (left == 0 || pixel(left - 1, row) == floors::kCourtColour) &&
               pixel(right + 1, row) == floors::kCourtColour;
    }

    // The paddle's row, whole.
    static base::Rect paddleRow() { return {0, kPaddleTop + floors::kPaddleHeight / 2, kWidth, 1}; }

    // Counts the floor's context switches second by second until one second's count
    // satisfies `wanted`, for kLimit at most: a busy machine may hold the floor back
    // for a while (its start's own events, a late wake-up), but a floor that does
    // what is checked shows it in any quiet second. Returns the last second's count.
    uint64_t aSecondWith(const std::function<bool(uint64_t)>& wanted) {
        const auto end = std::chrono::steady_clock::now() + kLimit;
        uint64_t count = 0;
        do {
            const auto before = harness::contextSwitchesByThread(floor_->pid());
            std::this_thread::sleep_for(1s);
            count = harness::contextSwitchesSince(floor_->pid(), before);
        } while (!wanted(count) && std::chrono::steady_clock::now() < end);
        return count;
    }

    std::unique_ptr<harness::XvfbServer> server_;
    std::unique_ptr<harness::ScreenWatch> watch_;
    std::unique_ptr<harness::ChildProcess> floor_;
};

TEST_F(Floor, Tick64MovesItsBallAboveThePaddleAndThePaddleFollowsThePointer) {
    ASSERT_NO_FATAL_FAILURE(start("tick64", 1, 1, floors::kCourtColour));
    const base::Rect court{0, 0, kWidth, kPaddleTop};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(harness::waitForChange(*watch_, watch_->root(), court, kLimit))
            << "the ball does not move";
    for (const int x : {400, 100, 300}) {
        watch_->movePointer(x, 200);
        EXPECT_TRUE(
            watch_->waitUntil([&] { return paddleAt(x - floors::kPaddleWidth / 2); }, kLimit))
            << "the paddle is not under the pointer at " << x;
    }
}

TEST_F(Floor, Tick64WakesForItsTicks) {
    ASSERT_NO_FATAL_FAILURE(start("tick64", 1, 1, floors::kCourtColour));
    // 64 ticks in a second: half of them, a generous floor for a busy machine.
    EXPECT_GE(aSecondWith([](uint64_t count) { return count >= 32; }), 32u);
}

TEST_F(Floor, IdleShowsItsWindowAndSleepsWhileNothingComes) {
    ASSERT_NO_FATAL_FAILURE(start("idle", kWidth / 2, kHeight / 2, floors::kIdleColour));
    // Once the start's own events are handled, a second with next to no wake-ups; a
    // program that polled, or ticked, would wake tens of times in every second.
    EXPECT_LE(aSecondWith([](uint64_t count) { return count <= 10; }), 10u);
    EXPECT_TRUE(floor_->running()) << floor_->output();
}

TEST_F(Floor, ThePointerStreamMovesThePointerForItsSecondsThenEnds) {
    ASSERT_NO_FATAL_FAILURE(start("tick64", 1, 1, floors::kCourtColour));
    watch_->movePointer(300, 200);
    ASSERT_TRUE(
        watch_->waitUntil([&] { return paddleAt(300 - floors::kPaddleWidth / 2); }, kLimit));
    const std::vector<uint32_t> still = watch_->capture(watch_->root(), paddleRow());
    harness::ChildProcess stream({PALUMEK_POINTER_STREAM, "200", "2"}, {});
    EXPECT_TRUE(harness::waitForChange(*watch_, watch_->root(), paddleRow(), still, kLimit))
        << "the paddle never moved: " << stream.output();
    const std::optional<harness::ProcessExit> end = stream.waitForExit(kLimit);
    ASSERT_TRUE(end.has_value()) << "the stream did not end";
    EXPECT_TRUE(end->exited && end->code == 0) << stream.output();
    // Each move there has its move back: the pointer is where it was.
    EXPECT_TRUE(
        watch_->waitUntil([&] { return paddleAt(300 - floors::kPaddleWidth / 2); }, kLimit));
}

TEST(PointerStream, TakesOnlyWholeNumbers) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"200"}, {"fast", "2"}, {"200", "0"}, {"-5", "2"}}) {
        std::vector<std::string> command{PALUMEK_POINTER_STREAM};
        command.insert(command.end(), args.begin(), args.end());
        harness::ChildProcess stream(command, {});
        const std::optional<harness::ProcessExit> end = stream.waitForExit(kLimit);
        ASSERT_TRUE(end.has_value());
        EXPECT_TRUE(end->exited && end->code == 2) << stream.output();
    }
}

} // namespace
