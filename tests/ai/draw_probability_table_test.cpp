/*
 * Checks DrawProbability against 1 - ((n - d) / n)^b: first worked values, then a sweep of the
 * accepted ranges, then arguments outside them, which give 0.
 */
#include "ai/draw_probability_table.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct DrawCase {
    int n, d, b;
    double expected;
};

TEST(DrawProbabilityTest, KnownValues) {
    const DrawCase cases[] = {
        {1, 1, 1, 1.0},
        {136, 1, 1, 1.0 / 136.0},
        {136, 4, 17, 0.398002},
        {3, 4, 2, 0.888889},    // negative base -1/3, squared
        {1, 2, 2, 0.0},         // base -1: alternates 0 and 2
        {1, 2, 3, 2.0},
        {4, 4, 70, 1.0},        // every unseen tile is wanted
        {136, 4, 70, 1.0 - std::pow(132.0 / 136.0, 70)},
    };
    for (const DrawCase& c : cases) {
        // The tolerance suits expected values written with six decimals, such as 0.888889 for 8/9.
        EXPECT_NEAR(DrawProbability(c.n, c.d, c.b), c.expected, 5e-7) << c.n << "," << c.d << "," << c.b;
    }
}

TEST(DrawProbabilityTest, EntriesFollowTheFormulaExactly) {
    // The reciprocal first, then the product, then the real power function.
    for (int n = 1; n <= 136; n += 5) {
        for (int d = 1; d <= 4; ++d) {
            for (int b = 1; b <= 70; b += 3) {
                // Dividing (n - d) by n directly can round differently in the last bit, and
                // EXPECT_EQ allows no difference.
                const double base = (n - d) * (1.0 / n);
                EXPECT_EQ(DrawProbability(n, d, b), 1.0 - std::pow(base, b));
            }
        }
    }
}

TEST(DrawProbabilityTest, OutOfRangeArgumentsGiveZero) {
    // Each row breaks one bound: n in 1 to 136, d in 1 to 4, b in 1 to 70.
    const int args[][3] = {{50, 3, 0}, {50, 0, 5}, {0, 2, 5}, {-1, 2, 5}, {50, -3, 5}, {50, 3, -1},
                           {137, 1, 1}, {136, 5, 1}, {136, 1, 71}, {1000000, 4, 17}};
    for (const auto& a : args) EXPECT_EQ(DrawProbability(a[0], a[1], a[2]), 0.0) << a[0] << "," << a[1] << "," << a[2];
}

}  // namespace
