/*
 * Checks how the table builds its wall, deals, draws, turns dora indicators and picks winds,
 * mostly by exact wall index and exact generator state. Each test begins with the fixture's
 * unfilled wall and four empty hands. Where tiles are needed, a fake clock is created and options
 * are written before SetUpWall, because that call seeds the shuffle from the clock and marks red
 * fives and jokers. Seats then draw through the table's shared wall, next-draw index and live
 * count, so the tests compare hands with wall slots and check that those counters move together.
 */
#include "rules/table_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/clock.h"
#include "platform/random.h"
#include "rules_fixture.h"

namespace {

using rules_test::RulesTest;
using rules_test::SetOptionField;
using rules_test::SetOptionOn;

using TableStateTest = RulesTest;

TEST_F(TableStateTest, TileSetIsSortedWithoutFlags) {
    // Four copies of a kind lie side by side, so kind k fills indices 4k to 4k+3. The option cases
    // in the next test rely on this layout.
    for (int i = 0; i < kTileSetSize; ++i) EXPECT_EQ(table->TileSet[i], TileIndexToCode(i / 4)) << i;
    for (int k = 0; k < kTileKinds; ++k) EXPECT_EQ(table->KindTable[k], TileIndexToCode(k));
    for (TileCode w : table->Wall) EXPECT_EQ(w, 0u);
}

struct MarkCase {
    uint32_t redOptions;  // any of 0x1, 0x2, 0x4 (word 2)
    uint32_t jokers;      // option 0x20F00000 value
    std::vector<int> redIndices;
    std::vector<int> jokerIndices;
};

TEST_F(TableStateTest, RedFivesAndJokersByOption) {
    // Red fives are the first two copies of a five: kinds 4, 13 and 22 start at 4*4 = 16, 13*4 =
    // 52 and 22*4 = 88. Jokers take white dragons, kind 31 at 124 to 127, from the end backwards,
    // so a single joker is 127.
    const std::vector<MarkCase> cases = {
        {0, 0, {}, {}},
        {0x1, 0, {16, 17}, {}},
        {0x2, 0, {52, 53}, {}},
        {0x4, 0, {88, 89}, {}},
        {0x7, 0x800000, {16, 17, 52, 53, 88, 89}, {124, 125, 126, 127}},
        {0, 0x200000, {}, {127}},
        {0, 0x300000, {}, {126, 127}},
        {0, 0x400000, {}, {125, 126, 127}},
        {0, 0x100000, {}, {}},  // not a joker value
        {0, 0x600000, {}, {}},
    };
    for (const MarkCase& c : cases) {
        // Both fields are written in each round, which clears the previous case's bits. The refill
        // must also drop old marks: after the case with six reds and four jokers, the next expects
        // one joker at 127 and no red.
        SetOptionField(0x20000007, c.redOptions);
        SetOptionField(kOptionJokers, c.jokers);
        table->FillWallFromTileSet();
        for (int i = 0; i < kTileSetSize; ++i) {
            const bool red = std::count(c.redIndices.begin(), c.redIndices.end(), i) > 0;
            const bool joker = std::count(c.jokerIndices.begin(), c.jokerIndices.end(), i) > 0;
            const TileCode expected = table->TileSet[i] | (red ? kTileRedFive : 0) | (joker ? kTileJoker : 0);
            ASSERT_EQ(table->Wall[i], expected) << "red " << c.redOptions << " jokers " << c.jokers << " index " << i;
        }
    }
}

TEST_F(TableStateTest, SetUpWallLayout) {
    platform::FakeClock clock(123456);
    SetOptionField(0x20000007, 0x7);
    SetOptionField(kOptionJokers, 0x800000);
    // Leftovers of an earlier hand, set so that the checks below show SetUpWall resetting them.
    table->LastDiscarder = &P(2);
    table->CallsThisHand = 3;
    table->SetUpWall();
    // The first 52 tiles are the four hands of 13. With 14 tiles in the dead wall, 136 - 52 - 14 =
    // 70 remain to draw.
    EXPECT_EQ(table->NextDrawIndex, 52);
    EXPECT_EQ(table->LiveTilesLeft, 70);
    EXPECT_EQ(table->ReplacementDraws, 0);
    EXPECT_EQ(table->ExtraIndicators, 0);
    EXPECT_EQ(table->LastDiscarder, nullptr);
    EXPECT_EQ(table->CallsThisHand, 0);

    // The wall is a permutation of the marked set: six red fives and four jokers.
    std::vector<TileCode> ids;
    int red = 0, jokers = 0;
    for (int i = 0; i < kTileSetSize; ++i) {
        const TileCode w = table->Wall[i];
        // Flags are stripped here so that the sorted list can be compared with the unmarked tile
        // set.
        ids.push_back(TileIdentity(w));
        if (w & kTileRedFive) {
            ++red;
            // Tile numbers count from 0, so a five has number 4.
            EXPECT_EQ(TileNumber(w), 4u);
        }
        if (w & kTileJoker) {
            ++jokers;
            EXPECT_EQ(TileIdentity(w), kTileWhite);
        }
        // Live tiles must carry no display bits; only the dead wall is given face-up and face-down
        // marks.
        if (i < kDeadWallFirst) {
            EXPECT_EQ(w & 0x00FF0000u, 0u) << i;
        }
    }
    EXPECT_EQ(red, 6);
    EXPECT_EQ(jokers, 4);
    std::vector<TileCode> set(table->TileSet, table->TileSet + kTileSetSize);
    std::sort(ids.begin(), ids.end());
    std::sort(set.begin(), set.end());
    EXPECT_EQ(ids, set);

    // Dead wall: all face up, all but the first indicator face down.
    for (int i = kDeadWallFirst; i < kTileSetSize; ++i) {
        EXPECT_TRUE(table->Wall[i] & kTileFaceUp) << i;
        EXPECT_EQ((table->Wall[i] & kTileFaceDown) != 0, i != 130) << i;
    }
    ASSERT_EQ(table->VisibleTiles.size(), 1u);
    EXPECT_EQ(*table->VisibleTiles.begin(), TileIdentity(table->Wall[130]));
}

TEST_F(TableStateTest, DealRepeatsExactlyForTheSameClock) {
    std::vector<TileCode> first;
    {
        platform::FakeClock clock(987654);
        table->SetUpWall();
        first.assign(table->Wall, table->Wall + kTileSetSize);
        // The generator was seeded from the clock and then used by the shuffle.
        platform::Random expected(987654);
        // Comparing states pins both the seed and the number of calls: one generator call more or
        // less than 40000 during the set-up makes this fail, even if the wall still looks
        // shuffled.
        for (int i = 0; i < 40000; ++i) expected.Next();
        EXPECT_EQ(platform::GlobalRandom().State(), expected.State());
    }
    {
        platform::FakeClock clock(987654);
        table->SetUpWall();
        EXPECT_EQ(std::vector<TileCode>(table->Wall, table->Wall + kTileSetSize), first);
    }
    {
        platform::FakeClock clock(987655);
        table->SetUpWall();
        EXPECT_NE(std::vector<TileCode>(table->Wall, table->Wall + kTileSetSize), first);
    }
}

TEST_F(TableStateTest, DealOfFourHands) {
    platform::FakeClock clock(42);
    SetOptionField(0x20000007, 0x7);
    table->SetUpWall();
    // Mark a word with display bits to see that the pick-up clears them.
    table->Wall[5] |= kTileSidewaysFaceUp;
    // The seats take every fourth tile: slot i of seat s comes from index s + 4i. Seat 3 ends at 3
    // + 48 = 51, just before the first live draw at 52. The wall words stay in place, so they can
    // be compared afterwards.
    for (int s = 0; s < 4; ++s) P(s).TakeTilesFromWall(s, 13);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(P(s).CountHandTiles(), 13);
        for (int i = 0; i < 13; ++i) EXPECT_EQ(P(s).hand[i], table->Wall[s + 4 * i] & kTileClearDisplayMask);
        EXPECT_EQ(P(s).hand[13], 0u);
    }
    // This is the word marked above, since seat 1's slot 1 comes from 1 + 4*1 = 5.
    EXPECT_EQ(P(1).hand[1] & 0x00FF0000u, 0u);
    // Red fives travel into the hands.
    for (int s = 0; s < 4; ++s) {
        for (int i = 0; i < 13; ++i) {
            if (table->Wall[s + 4 * i] & kTileRedFive) {
                EXPECT_TRUE(P(s).hand[i] & kTileRedFive);
            }
        }
    }
}

TEST_F(TableStateTest, LiveWallRunsOutAfterSeventyDraws) {
    platform::FakeClock clock(7);
    table->SetUpWall();
    Player& p = P(0);
    for (int n = 0; n < 70; ++n) {
        // Emptying the hand keeps it from filling up, which would refuse the draw, and puts each
        // drawn tile in slot 0.
        for (TileCode& t : p.hand) t = 0;
        const int index = table->NextDrawIndex;
        ASSERT_EQ(p.DrawFromWall(), 1) << n;
        EXPECT_EQ(p.hand[0], table->Wall[index]);
    }
    EXPECT_EQ(table->LiveTilesLeft, 0);
    // 52 + 70 = 122 is the first index of the dead wall. The refused draw below must not move past
    // it.
    EXPECT_EQ(table->NextDrawIndex, 122);
    for (TileCode& t : p.hand) t = 0;
    EXPECT_EQ(p.DrawFromWall(), 0);
    EXPECT_EQ(table->NextDrawIndex, 122);
}

TEST_F(TableStateTest, DrawFromWallClearsOffersAndFuriten) {
    platform::FakeClock clock(7);
    table->SetUpWall();
    Player& p = P(1);
    p.TakeTilesFromWall(1, 13);
    p.furiten = p.ponOffer = p.chiOffer = p.openKanOffer = p.ronFlag = p.tsumoFlag = p.justCalled = 1;
    p.forbiddenDiscards[0] = 0x1000;
    p.chiOptionCount = 2;
    table->ChankanInProgress = 1;
    table->CurrentDiscard = 0x1003;
    ASSERT_EQ(p.DrawFromWall(), 1);
    EXPECT_EQ(p.CountHandTiles(), 14);
    EXPECT_EQ(p.furiten + p.ponOffer + p.chiOffer + p.openKanOffer + p.ronFlag + p.tsumoFlag + p.justCalled, 0);
    EXPECT_EQ(p.forbiddenDiscards[0], 0);
    EXPECT_EQ(table->ChankanInProgress, 0);
    EXPECT_EQ(table->CurrentDiscard, 0u);
    // A full hand draws nothing; riichi keeps furiten.
    EXPECT_EQ(p.DrawFromWall(), 0);
    // Frees the fourteenth slot so that the next draw is possible again.
    p.hand[13] = 0;
    p.riichi = p.furiten = 1;
    ASSERT_EQ(p.DrawFromWall(), 1);
    EXPECT_EQ(p.furiten, 1);
}

TEST_F(TableStateTest, ReplacementDrawsAndIndicators) {
    platform::FakeClock clock(99);
    SetOptionField(0x20000007, 0x7);
    table->SetUpWall();
    table->Wall[134] = 0x10000404 | kTileLyingFaceDown;  // a red five lies at the first replacement
    Player& p = P(0);
    // Replacement tiles come from the last pair first, lower index first within a pair. Indicators
    // step down by two from the first one at 130.
    const int order[4] = {134, 135, 132, 133};
    const int indicators[4] = {128, 126, 124, 122};
    for (int k = 0; k < 4; ++k) {
        for (TileCode& t : p.hand) t = 0;
        // Read before the draw, because drawing a replacement tile zeroes its wall slot.
        const TileCode expected = table->Wall[order[k]] & kTileClearDisplayMask;
        ASSERT_EQ(p.DrawFromDeadWall(), 1) << k;
        EXPECT_EQ(p.hand[0], expected);
        EXPECT_EQ(table->Wall[order[k]], 0u);
        // Each replacement draw costs one live tile although the next-draw index stays at 52, so
        // the live wall gets shorter at its far end.
        EXPECT_EQ(table->LiveTilesLeft, 69 - k);
        EXPECT_EQ(table->NextDrawIndex, 52);
        EXPECT_EQ(p.replacementCount, k + 1);
        EXPECT_EQ(table->Wall[indicators[k]] & kTileFaceDown, 0u) << k;
        // The following indicator must still be hidden, so one draw turns exactly one.
        if (k + 1 < 4) {
            EXPECT_NE(table->Wall[indicators[k + 1]] & kTileFaceDown, 0u);
        }
        if (k == 0) {
            // The pick-up removes the lying-face-down bits but keeps the red flag.
            EXPECT_EQ(expected, 0x10000404u);
        }
    }
    for (TileCode& t : p.hand) t = 0;
    EXPECT_EQ(p.DrawFromDeadWall(), 0);  // a fifth replacement draw is refused
    EXPECT_EQ(table->ReplacementDraws, 4);
}

TEST_F(TableStateTest, RoundWindTile) {
    struct Case {
        uint32_t length;
        int round;
        TileCode wind;
    };
    // With length 4 the wind alternates, East in odd rounds and North in even ones. The other
    // lengths here follow the round number from East, and round 0 gives no tile.
    const Case cases[] = {
        {2, 1, kTileEast}, {2, 2, kTileSouth}, {8, 3, kTileWest}, {8, 4, kTileNorth},
        {4, 1, kTileEast}, {4, 2, kTileNorth}, {4, 3, kTileEast}, {4, 4, kTileNorth},
        {2, 0, 0},
    };
    for (const Case& c : cases) {
        SetOptionField(kOptionMatchLength, c.length);
        table->RoundWind = c.round;
        EXPECT_EQ(table->GetRoundWindTile(), c.wind) << c.length << " " << c.round;
    }
}

TEST_F(TableStateTest, ShuffleSeatWindsGivesAPermutation) {
    platform::Srand(5);
    table->ShuffleSeatWinds();
    std::vector<TileCode> winds(table->SeatWindTiles, table->SeatWindTiles + 4);
    std::sort(winds.begin(), winds.end());
    EXPECT_EQ(winds, (std::vector<TileCode>{0x200, 0x201, 0x202, 0x203}));
    platform::Random expected(5);
    // The shuffle must use exactly 2048 generator calls, whatever permutation results.
    for (int i = 0; i < 2048; ++i) expected.Next();
    EXPECT_EQ(platform::GlobalRandom().State(), expected.State());
}

TEST_F(TableStateTest, ExtraIndicatorWhenAllFourCopiesAreVisible) {
    platform::FakeClock clock(3);
    table->SetUpWall();
    const uint16_t id = static_cast<uint16_t>(TileIdentity(table->Wall[130]));
    // The container has to keep duplicates, since the rule counts copies of one identity: 1 + 3 =
    // 4.
    for (int i = 0; i < 3; ++i) table->VisibleTiles.insert(id);  // four with the indicator itself
    table->RevealExtraDora();
    EXPECT_EQ(table->ExtraIndicators, 0);  // option off
    SetOptionOn(kOptionRevealOnFourVisible, true);
    table->RevealExtraDora();
    EXPECT_EQ(table->ExtraIndicators, 1);
    // An extra indicator costs two live tiles, 70 to 68, where a replacement draw costs one.
    EXPECT_EQ(table->LiveTilesLeft, 68);
    EXPECT_EQ(table->Wall[128] & kTileFaceDown, 0u);
    table->RevealExtraDora();  // the count is not above the extra indicators any more
    EXPECT_EQ(table->ExtraIndicators, 1);
}

}  // namespace
