// A broken invariant stops a debug build with where and what; a kept one costs nothing.
// This file is compiled as a debug build is, whatever the build type.
#undef NDEBUG
#include "base/Assert.h"
#include "support/headless/ProgramName.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(InvariantDeathTest, ABrokenOneNamesItsPlaceAndStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int ball = 3;
    EXPECT_DEATH(PALUMEK_ASSERT(ball > 4, "the ball is past the paddle"),
                 "^" + std::string(harness::kProgramName) +
                     ": .*AssertTest\\.cpp:[0-9]+: broken invariant: the ball is past the "
                     "paddle \\(ball > 4\\)\n");
}

TEST(Invariant, AKeptOneIsCheckedOnceAndTheCodeGoesOn) {
    int checks = 0;
    PALUMEK_ASSERT(++checks == 1, "checked once");
    EXPECT_EQ(checks, 1);
}

} // namespace
