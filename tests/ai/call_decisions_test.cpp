#include "ai/call_decisions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace ai;

constexpr int kEast = 0x200, kNorth = 0x203, kWhite = 0x100, kRed = 0x102;
int M(int v) { return 0x1000 + v - 1; }
int P(int v) { return 0x0800 + v - 1; }

TEST(CallDecisionsTest, PonByTarget) {
    struct Case {
        int target, discard, scale;
        bool openTanyao;
        int live, seen;
        int pon;
    };
    const Case cases[] = {
        {2, P(5), 2, true, 60, 1, 1},      // tanyao: a 2-8 with open tanyao
        {2, P(5), 2, false, 60, 1, 0},     // open tanyao off
        {2, P(9), 2, true, 60, 1, 0},
        {2, M(2), 2, true, 60, 1, 1},
        {2, kEast, 2, true, 60, 1, 0},
        {18, P(5), 3, true, 60, 0, 0},     // aiming high: early and unseen, let pass
        {18, P(5), 3, true, 40, 0, 1},     // 40 live tiles: pon
        {18, P(5), 3, true, 60, 1, 1},     // already seen: pon
        {5, P(5), 4, true, 41, 0, 0},
        {20, P(5), 2, true, 70, 0, 0},
        {5, P(5), 1, true, 70, 0, 1},      // other scales always
        {18, P(5), 0, true, 70, 0, 1},
        {6, kEast, 2, true, 60, 1, 1},     // chanta: East and white only
        {6, kWhite, 2, true, 60, 1, 1},
        {6, kNorth, 2, true, 60, 1, 0},
        {6, kRed, 2, true, 60, 1, 0},
        {6, M(9), 2, true, 60, 1, 0},
        {6, M(1), 2, true, 60, 1, 0},
        {23, M(4), 2, true, 60, 1, 1},
        {1, kRed, 2, true, 10, 3, 0},
        {3, kRed, 2, true, 10, 3, 0},
        {7, kRed, 2, true, 10, 3, 0},
        {8, kRed, 2, true, 10, 3, 0},
        {14, kRed, 2, true, 10, 3, 0},
        {21, kRed, 2, true, 10, 3, 0},
        {22, kRed, 2, true, 10, 3, 0},
        {0, kRed, 2, true, 10, 3, 0},
    };
    for (const Case& c : cases) {
        const PonContext context{c.target, c.discard, c.scale, c.openTanyao, c.live, c.seen};
        EXPECT_EQ(DecidePonForTarget(context), c.pon) << "target " << c.target << " discard " << std::hex << c.discard;
    }
}

TEST(CallDecisionsTest, ChiOptionByTarget) {
    // A discarded 5 of characters with 3, 4, 6, 7 in hand: runs 3-4-5, 4-5-6, 5-6-7.
    const std::vector<ChiOptionTiles> fives = {{M(3), M(4)}, {M(4), M(6)}, {M(6), M(7)}};
    // A discarded 3 of characters with 1, 2, 4, 5: runs 1-2-3, 2-3-4, 3-4-5.
    const std::vector<ChiOptionTiles> threes = {{M(1), M(2)}, {M(2), M(4)}, {M(4), M(5)}};
    // A discarded 7 with 8, 9 in hand: run 7-8-9.
    const std::vector<ChiOptionTiles> sevens = {{M(5), M(6)}, {M(8), M(9)}};
    struct Case {
        int target, discard;
        const std::vector<ChiOptionTiles>* options;
        int sanshokuStart, ittsuSuit;
        int chosen;
    };
    const Case cases[] = {
        {2, M(5), &fives, 0, 0, 1},
        {18, M(5), &fives, 0, 0, 1},
        {20, M(5), &fives, 0, 0, 1},
        {6, M(5), &fives, 0, 0, 0},        // no run starting with a 1 or a 7
        {6, M(3), &threes, 0, 0, 1},
        {6, M(7), &sevens, 0, 0, 2},
        {7, M(5), &fives, 0x1003, 0, 2},   // start number 3: 4-5-6
        {7, M(5), &fives, 0x1005, 0, 0},
        {8, M(5), &fives, 0, 0x1000, 2},   // runs starting at 1, 4 or 7
        {8, M(3), &threes, 0, 0x1000, 1},
        {8, M(5), &fives, 0, 0x0800, 0},   // the discard is not of the ittsu suit
        {1, M(5), &fives, 0, 0, 0},
        {3, M(5), &fives, 0, 0, 0},
        {5, M(5), &fives, 0, 0, 0},
        {14, M(5), &fives, 0, 0, 0},
        {21, M(5), &fives, 0, 0, 0},
        {22, M(5), &fives, 0, 0, 0},
        {23, M(5), &fives, 0, 0, 0},
        {0, M(5), &fives, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseChiOptionForTarget(c.target, c.discard, *c.options, c.sanshokuStart, c.ittsuSuit), c.chosen)
            << "target " << c.target << " discard " << std::hex << c.discard;
    }
    EXPECT_EQ(ChooseChiOptionForTarget(2, M(5), {}, 0, 0), 0);
}

}  // namespace
