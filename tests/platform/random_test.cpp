/*
 * Checks a seeded generator against a known sequence, and the shared one behind Srand and Rand for
 * repeatability and range.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

namespace {

TEST(Random, MatchesTheRuntimeSequence) {
    // Known values of the 15-bit runtime generator: seed 1 gives 41, 18467, 6334, 26500, 19169.
    platform::Random r(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int v : expected) EXPECT_EQ(r.Next(), v);
}

TEST(Random, GlobalInstanceRepeatsAfterReseed) {
    platform::Srand(12345);
    int first[8];
    for (int& v : first) v = platform::Rand();
    platform::Srand(12345);
    for (int v : first) EXPECT_EQ(platform::Rand(), v);
    // These draws continue from the ninth value after the reseed; both bounds, 0 and kRandMax, are
    // allowed.
    for (int i = 0; i < 1000; ++i) {
        int v = platform::Rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, platform::kRandMax);
    }
}

}  // namespace
