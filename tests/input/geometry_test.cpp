#include "input/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(PointInRect, EdgesAreOutside) {
    const Rect rect{10, 20, 30, 40};
    struct Case {
        IntPoint p;
        int expected;
    };
    const Case cases[] = {
        {{10, 25}, 0}, {{11, 25}, 1}, {{30, 25}, 0}, {{29, 25}, 1}, {{15, 20}, 0},
        {{15, 21}, 1}, {{15, 40}, 0}, {{15, 39}, 1}, {{29, 39}, 1}, {{5, 5}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PointInRect(c.p, rect), c.expected) << c.p.x << "," << c.p.y;
}

TEST(PointInTriangle, InsideEdgesAndVerticesBothWindings) {
    const IntPoint ccw[3] = {{0, 0}, {10, 0}, {0, 10}};
    const IntPoint cw[3] = {{0, 0}, {0, 10}, {10, 0}};
    struct Case {
        IntPoint p;
        int expected;
    };
    const Case cases[] = {
        {{2, 2}, 1},  {{0, 0}, 1},  {{10, 0}, 1}, {{0, 10}, 1}, {{5, 5}, 1},  // vertices, hypotenuse
        {{5, 0}, 1},  {{0, 7}, 1},  {{6, 6}, 0},  {{-1, 0}, 0}, {{11, 0}, 0}, {{3, -1}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointInTriangle(c.p, ccw), c.expected) << c.p.x << "," << c.p.y;
        EXPECT_EQ(PointInTriangle(c.p, cw), c.expected) << c.p.x << "," << c.p.y;
    }
}

TEST(PointInTriangle, DegenerateTriangleHoldsItsWholeLine) {
    const IntPoint line[3] = {{0, 0}, {5, 5}, {10, 10}};
    EXPECT_EQ(PointInTriangle({3, 3}, line), 1);
    EXPECT_EQ(PointInTriangle({20, 20}, line), 1);
    EXPECT_EQ(PointInTriangle({-7, -7}, line), 1);
    EXPECT_EQ(PointInTriangle({3, 4}, line), 0);
    EXPECT_EQ(PointInTriangle({10, 9}, line), 0);
}

TEST(PointInTriangleF, FractionalPoints) {
    const FloatPoint tri[3] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    EXPECT_EQ(PointInTriangleF({0.25f, 0.25f}, tri), 1);
    EXPECT_EQ(PointInTriangleF({0.5f, 0.5f}, tri), 1);
    EXPECT_EQ(PointInTriangleF({0.6f, 0.6f}, tri), 0);
    EXPECT_EQ(PointInTriangleF({-0.01f, 0.5f}, tri), 0);
}

TEST(DistancePointToSegment, LineDistanceInsideAndEndDistancesOutside) {
    struct Case {
        FloatPoint p, a, b;
        float expected;
    };
    const Case cases[] = {
        {{5, 3}, {0, 0}, {10, 0}, 3.0f},      // projects inside: distance to the line
        {{0, 2}, {0, 0}, {10, 0}, 2.0f},      // t = 0
        {{10, -2}, {0, 0}, {10, 0}, 2.0f},    // t = 1
        {{-3, 4}, {0, 0}, {10, 0}, 5.0f},     // beyond the first end: its exact distance
        {{13, 4}, {0, 0}, {10, 0}, 6.0f},     // beyond the second end: its distance plus 1
        {{4, -3}, {0, 0}, {3, 4}, 5.0f},      // diagonal, t = 0
        {{6, 8}, {0, 0}, {3, 4}, 6.0f},       // diagonal, beyond the second end
        {{1, 0}, {0, 0}, {0.5f, 0}, 1.0f},    // short segment: the first end wins over 0.5 + 1
        {{10, 5}, {10, 10}, {10, 0}, 0.0f},   // on the segment
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(DistancePointToSegment(c.p, c.a, c.b), c.expected) << c.p.x << "," << c.p.y;
}

TEST(DistancePointToQuad, InsideBorderAndOutside) {
    const FloatPoint quad[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        FloatPoint p;
        float expected;
    };
    const Case cases[] = {
        {{5, 5}, 0.0f},
        {{0, 5}, 0.0f},      // on the border: the edge distance
        {{5, 10}, 0.0f},
        {{12, 5}, 2.0f},     // beside the right edge
        {{5, -1}, 1.0f},     // above the top edge
        {{-3, -4}, 5.0f},    // off the first corner: distance to Q0 along the top edge
        {{13, 14}, 5.0f},    // off the bottom-right corner: Q2 as the first end of Q2->Q3
        {{100000, 0}, 65535.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(DistancePointToQuad(c.p, quad), c.expected) << c.p.x << "," << c.p.y;

    // Just inside the border is strictly inside.
    EXPECT_EQ(DistancePointToQuad({0.5f, 0.5f}, quad), 0.0f);
    // Just outside a border the distance is small but not zero.
    const float nearBorder = DistancePointToQuad({-0.25f, 5}, quad);
    EXPECT_FLOAT_EQ(nearBorder, 0.25f);
}

TEST(AdjustScreenPoints, RoundsToCentreOffsetPrecision) {
    // Between 256 and 512 a float has steps of 2^-15.
    FloatPoint points[] = {{0.1f, 0.3f}, {123.0f, -300.0f}, {-400.0f, 1e-9f}, {1000.5f, 250.25f}};
    AdjustScreenPoints(points, 4);
    EXPECT_EQ(points[0].x, 0.100006103515625f);  // 3277 steps
    EXPECT_EQ(points[0].y, 0.29998779296875f);   // 9830 steps
    EXPECT_EQ(points[1].x, 123.0f);
    EXPECT_EQ(points[1].y, -300.0f);
    EXPECT_EQ(points[2].x, -400.0f);
    EXPECT_EQ(points[2].y, 0.0f);
    EXPECT_EQ(points[3].x, 1000.5f);
    EXPECT_EQ(points[3].y, 250.25f);

    FloatPoint untouched{0.1f, 0.1f};
    AdjustScreenPoints(&untouched, 0);
    EXPECT_EQ(untouched.x, 0.1f);
}

}  // namespace
