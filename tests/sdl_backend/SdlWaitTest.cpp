// waitEvent under SDL's dummy video: it ends at the deadline, never before it.
#include "backend/sdl/SdlBackend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>

namespace {

class WaitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        backend_ = backend::createSdlBackend(error);
        ASSERT_NE(backend_, nullptr) << error;
    }
    std::unique_ptr<backend::Backend> backend_;
};

// A deadline, in microseconds from now.
struct Deadline {
    const char* name;
    int64_t aheadUs;
    friend void PrintTo(const Deadline& d, std::ostream* os) { *os << d.name; }
};

// Deadlines that fall between SDL's milliseconds must not end the wait early.
const Deadline kDeadlines[] = {
    {"Passed5msAgo", -5000}, {"Now", 0},         {"In1us", 1},      {"In999us", 999},
    {"In1001us", 1001},      {"In2500us", 2500}, {"In20ms", 20000},
};

class WaitUntil : public WaitTest, public testing::WithParamInterface<Deadline> {};

TEST_P(WaitUntil, ReturnsFalseOnlyOnceTheDeadlineHasPassed) {
    const int64_t deadline = backend_->nowUs() + GetParam().aheadUs;
    backend::Event event;
    EXPECT_FALSE(backend_->waitEvent(event, deadline));
    EXPECT_GE(backend_->nowUs(), deadline);
}

INSTANTIATE_TEST_SUITE_P(WaitTest, WaitUntil, testing::ValuesIn(kDeadlines),
                         testing::PrintToStringParamName());

TEST_F(WaitTest, ClockIsMonotonicAndInMicroseconds) {
    const int64_t first = backend_->nowUs();
    backend::Event event;
    backend_->waitEvent(event, first + 3000);
    const int64_t second = backend_->nowUs();
    EXPECT_GE(second - first, 3000);
    EXPECT_LT(second - first, 10'000'000); // a second unit would be millions of times off
}

TEST_F(WaitTest, TimersAreNeverRefused) {
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(backend_->reserveTimer()) << i;
    for (int i = 0; i < 1000; ++i)
        backend_->releaseTimer();
    EXPECT_TRUE(backend_->reserveTimer());
}

TEST(SdlBackendStart, ReportsWhyVideoCannotStart) {
    setenv("SDL_VIDEODRIVER", "no-such-video-driver", 1);
    std::string error;
    auto backend = backend::createSdlBackend(error);
    EXPECT_EQ(backend, nullptr);
    EXPECT_NE(error.find("video"), std::string::npos) << error;
    // The constructor alone opens nothing and can be destroyed safely.
    backend::SdlBackend idle;
}

} // namespace
