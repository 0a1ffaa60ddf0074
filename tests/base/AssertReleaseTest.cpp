// In a release build an invariant is not even evaluated: the code after it goes on.
// This file is compiled as a release build is, whatever the build type.
#ifndef NDEBUG
#define NDEBUG
#endif
#include "base/Assert.h"

#include <gtest/gtest.h>

namespace {

TEST(InvariantInARelease, IsLeftOutAndCostsNothing) {
    int checks = 0;
    PALUMEK_ASSERT(++checks == 0, "never checked");
    EXPECT_EQ(checks, 0);
}

} // namespace
