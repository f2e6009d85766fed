// Presenting part of the back buffer: the window pixels a changed rectangle of texels can reach
// through the scaling filter are all shown, scaled as a whole present scales them, and few more;
// the pixels before texel 1's centre show texel 1.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>

#include "platform/gl_present_part.h"

namespace {

using platform::PixelRect;
using platform::PresentPart;
using platform::PresentRect;

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int CeilDiv(int a, int b) { return a >= 0 ? (a + b - 1) / b : -(-a / b); }

// How many pixels, along an axis of texels shown as pixels, lie before texel 1's centre, so show
// texel 1 alone (none when there is no texel 1).
int PixelsShowingTexelOne(int texels, int pixels) {
    // Pixel x's centre lies at texel (x + 1/2) texels / pixels; texel 1's centre at 3/2.
    return texels > 1 && pixels > 0 ? std::clamp(CeilDiv(3 * pixels - texels, 2 * texels), 0, pixels) : 0;
}

// The texels window pixel x reads when src texels are shown as dst pixels: the nearest one when
// the sizes are equal, else the two around x's centre, u = (x + 1/2) src / dst - 1/2; nothing
// before texel 1's centre is read, so a pixel there reads texel 1 alone.
void Footprint(int x, int src, int dst, int* first, int* last) {
    if (src == dst) {
        *first = *last = std::max(x, 1);
        return;
    }
    const int g = std::gcd(src, dst), p = src / g, q = dst / g;
    if ((2 * x + 1) * p - q <= 2 * q) {
        *first = *last = 1;
        return;
    }
    const int f = FloorDiv((2 * x + 1) * p - q, 2 * q);
    *first = f;
    *last = std::min(src - 1, f + 1);
}

// One axis of a part, checked against every pixel of the axis.
std::string CheckAxis(int src, int dst, int a1, int a2, int s1, int s2, int b1, int b2, int c1, int c2) {
    const int g = std::gcd(src, dst), p = src / g, q = dst / g;
    if (s1 % p || s2 % p || s1 / p != b1 / q || s2 / p != b2 / q || b1 % q || b2 % q)
        return "the copy does not run between whole blocks of the scaling";
    if (!(b1 <= c1 && c1 < c2 && c2 <= b2)) return "the shown pixels lie outside the copy";
    int reachedFirst = dst, reachedEnd = 0;
    for (int x = 0; x < dst; ++x) {
        int f = 0, l = 0;
        Footprint(x, src, dst, &f, &l);
        const bool reached = l >= a1 && f < a2;
        if (reached) {
            reachedFirst = std::min(reachedFirst, x);
            reachedEnd = x + 1;
            if (x < c1 || x >= c2) return "pixel " + std::to_string(x) + " reads a changed texel and is not shown";
        }
        // A shown pixel reads only texels inside the copy's source, unless the buffer ends there.
        if (x >= c1 && x < c2 && ((f < s1 && s1 > 0) || (l >= s2 && s2 < src)))
            return "shown pixel " + std::to_string(x) + " reads texels outside the copy";
    }
    // Texel 0 alone changed, which no pixel reads: a few pixels at most are shown.
    if (reachedEnd == 0) return c1 == 0 && c2 <= 3 ? "" : "shown " + std::to_string(c1) + ".." + std::to_string(c2);
    if (c1 < reachedFirst - 1 || c2 > reachedEnd + 1)
        return "shown " + std::to_string(c1) + ".." + std::to_string(c2) + " for pixels " +
               std::to_string(reachedFirst) + ".." + std::to_string(reachedEnd) + " reached";
    return "";
}

TEST(PresentPartTest, ShowsEveryPixelAChangeReachesScaledAsAWholePresent) {
    struct Scaling {
        int width, height;  // the back buffer
        PresentRect r;      // its letterbox rectangle
    } scalings[] = {
        {800, 600, {0, 0, 1024, 768}},   // 25 texels make 32 pixels
        {800, 600, {160, 0, 960, 720}},  // 5 make 6
        {800, 600, {0, 0, 800, 600}},    // one to one
        {800, 600, {0, 0, 600, 450}},    // made smaller, 4 make 3
        {640, 480, {0, 60, 800, 600}},   // 4 make 5
    };
    const PixelRect damages[] = {
        {330, 254, 366, 275}, {0, 0, 1, 1},     {799, 599, 800, 600}, {398, 298, 435, 335},
        {24, 17, 26, 19},     {25, 0, 50, 600}, {100, 100, 101, 300}, {0, 590, 800, 600},
        {1, 1, 2, 2},         {1, 40, 9, 60},   {300, 1, 360, 8},     {2, 2, 5, 5},
    };
    for (const Scaling& sc : scalings)
        for (const PixelRect& d0 : damages) {
            const PixelRect d = d0.Within({0, 0, sc.width, sc.height});
            if (d.Empty()) continue;
            SCOPED_TRACE(std::to_string(sc.width) + "x" + std::to_string(sc.height) + " in " +
                         std::to_string(sc.r.width) + "x" + std::to_string(sc.r.height) + ", texels " +
                         std::to_string(d.x1) + "," + std::to_string(d.y1) + "-" + std::to_string(d.x2) + "," +
                         std::to_string(d.y2));
            PresentPart part;
            ASSERT_TRUE(platform::PartOfPresent(d, sc.width, sc.height, sc.r, &part));
            EXPECT_EQ(CheckAxis(sc.width, sc.r.width, d.x1, d.x2, part.source.x1, part.source.x2, part.blit.x1,
                                part.blit.x2, part.shown.x1, part.shown.x2),
                      "")
                << "across";
            EXPECT_EQ(CheckAxis(sc.height, sc.r.height, d.y1, d.y2, part.source.y1, part.source.y2, part.blit.y1,
                                part.blit.y2, part.shown.y1, part.shown.y2),
                      "")
                << "down";
        }
}

// The window pixels before texel 1's centre, which show texel 1 alone.
TEST(PresentPartTest, PixelsBeforeTexelOnesCentre) {
    const struct {
        int texels, pixels, showingTexelOne;
    } cases[] = {{800, 800, 1}, {800, 1024, 2}, {640, 1024, 2}, {800, 640, 1}, {600, 450, 1},
                 {800, 2400, 4}, {800, 3200, 6}, {800, 200, 0}, {800, 0, 0}, {0, 600, 0}, {1, 600, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(PixelsShowingTexelOne(c.texels, c.pixels), c.showingTexelOne)
            << c.texels << " texels in " << c.pixels << " pixels";
        // Against the pixels' centres one by one.
        int before = 0;
        while (before < c.pixels && c.texels > 1 && (before + 0.5) * c.texels / c.pixels < 1.5) ++before;
        EXPECT_EQ(PixelsShowingTexelOne(c.texels, c.pixels), before) << c.texels << " in " << c.pixels;
    }
    // Every side of every back buffer, in every picture size up to a large screen's.
    for (const int texels : {800, 600, 640, 480, 512, 384})
        for (int pixels = 1; pixels <= 2200; ++pixels) {
            int before = 0;
            while (before < pixels && int64_t(2 * before + 1) * texels < int64_t(3) * pixels) ++before;
            ASSERT_EQ(PixelsShowingTexelOne(texels, pixels), before) << texels << " in " << pixels;
        }
}

// A change reaching texel 1 shows all the pixels before its centre (which show texel 1 alone); a
// change from texel 3 on shows none of them, so its present draws nothing again at the edges.
TEST(PresentPartTest, OnlyAChangeReachingTexelOneShowsThePixelsBeforeItsCentre) {
    const struct {
        int width, height;
        PresentRect r;
    } scalings[] = {
        {800, 600, {0, 0, 800, 600}},    {800, 600, {0, 0, 1024, 768}},  {800, 600, {0, 32, 1280, 960}},
        {800, 600, {240, 0, 1440, 1080}}, {800, 600, {0, 5, 1000, 750}}, {800, 600, {0, 0, 640, 480}},
        {640, 480, {0, 0, 1024, 768}},   {640, 480, {0, 32, 1280, 960}}, {512, 384, {0, 0, 1024, 768}},
        {512, 384, {0, 32, 1280, 960}},  {512, 384, {240, 0, 1440, 1080}},
    };
    for (const auto& sc : scalings) {
        const int columns = PixelsShowingTexelOne(sc.width, sc.r.width);
        const int rows = PixelsShowingTexelOne(sc.height, sc.r.height);
        const std::string what = std::to_string(sc.width) + " in " + std::to_string(sc.r.width);
        ASSERT_GT(columns, 0) << what;
        ASSERT_GT(rows, 0) << what;
        const struct {
            PixelRect damage;
            bool left, top;  // reaches texel column 1, row 1
        } changes[] = {{{1, 200, 6, 230}, true, false}, {{300, 1, 340, 4}, false, true}, {{1, 1, 2, 2}, true, true},
                       {{3, 200, 9, 230}, false, false}, {{300, 3, 340, 9}, false, false}, {{3, 3, 40, 40}, false, false}};
        for (const auto& c : changes) {
            PresentPart part;
            ASSERT_TRUE(platform::PartOfPresent(c.damage, sc.width, sc.height, sc.r, &part)) << what;
            const std::string at = what + ", change at " + std::to_string(c.damage.x1) + "," + std::to_string(c.damage.y1);
            if (c.left) {
                EXPECT_EQ(part.shown.x1, 0) << at;
                EXPECT_GE(part.shown.x2, columns) << at;
            } else {
                EXPECT_GE(part.shown.x1, columns) << at;
            }
            if (c.top) {
                EXPECT_EQ(part.shown.y1, 0) << at;
                EXPECT_GE(part.shown.y2, rows) << at;
            } else {
                EXPECT_GE(part.shown.y1, rows) << at;
            }
        }
    }
}

TEST(PresentPartTest, LargeBlocksOrNoChangeMakeNoPart) {
    PresentPart part;
    // 800 texels in 799 pixels: one block of the whole width.
    EXPECT_FALSE(platform::PartOfPresent({10, 10, 20, 20}, 800, 600, {0, 0, 799, 600}, &part));
    EXPECT_FALSE(platform::PartOfPresent({10, 10, 10, 20}, 800, 600, {0, 0, 1024, 768}, &part));
    EXPECT_FALSE(platform::PartOfPresent({10, 10, 20, 20}, 800, 600, {0, 0, 0, 0}, &part));
}

}  // namespace
