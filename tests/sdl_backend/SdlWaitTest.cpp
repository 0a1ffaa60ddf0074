// waitEvent under SDL's dummy video: it ends at the deadline, never before it.
#include "backend/sdl/SdlBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

TEST_F(WaitTest, ReturnsFalseOnlyOnceTheDeadlineHasPassed) {
    // Deadlines that fall between SDL's milliseconds must not end the wait early.
    for (int64_t aheadUs : {-5000, 0, 1, 999, 1001, 2500, 20000}) {
        const int64_t deadline = backend_->nowUs() + aheadUs;
        backend::Event event;
        EXPECT_FALSE(backend_->waitEvent(event, deadline)) << aheadUs;
        EXPECT_GE(backend_->nowUs(), deadline) << aheadUs;
    }
}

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
