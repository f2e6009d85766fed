// Hand-model and call behaviour not covered by the per-file tests: chi options at the suit edges
// and for a computer seat, the sorting helpers of the evaluation, the riichi discard on an
// unnamed slot, kan checks around the seat's own discard and the wall's end, and a replacement
// draw in riichi.

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "rules_fixture.h"

namespace {

using rules_test::RulesTest;
using rules_test::SetOptionOn;
using rules_test::Tile;
using rules_test::Tiles;

using RulesCoreReviewTest = RulesTest;

struct ChiRow {
    const char* name;
    const char* hand;
    const char* discard;
    bool cpu;
    // Listed options as kind, first tile, second tile.
    std::vector<std::vector<const char*>> options;
};

TEST_F(RulesCoreReviewTest, ChiOptionsAtTheSuitEdgesAndForAComputerSeat) {
    const ChiRow rows[] = {
        {"two on a 2", "134m5z", "2m", false, {{"2", "1m", "3m"}, {"3", "3m", "4m"}}},
        {"top only on a 9", "78p5z6z", "9p", false, {{"1", "7p", "8p"}}},
        {"bottom only on a 1", "23s5z6z", "1s", false, {{"3", "2s", "3s"}}},
        {"human may break a run", "3456s", "7s", false, {{"1", "5s", "6s"}}},
        {"computer keeps its run", "3456s", "7s", true, {}},
        {"computer uses a spare tile", "34556s12z", "7s", true, {{"1", "5s", "6s"}}},
    };
    Player& p = P(1);
    table->LiveTilesLeft = 30;
    for (const ChiRow& r : rows) {
        SCOPED_TRACE(r.name);
        SetHand(p, r.hand);
        p.isCpu = r.cpu ? 1 : 0;
        MakeDiscard(0, r.discard);
        EXPECT_EQ(p.ListChiOptions(), r.options.empty() ? 0 : 1);
        ASSERT_EQ(p.chiOptionCount, static_cast<int>(r.options.size()));
        EXPECT_EQ(p.chiOptionTotal, p.chiOptionCount);
        for (int o = 0; o < p.chiOptionCount; ++o) {
            const ChiOption& c = p.chiOptions[o];
            EXPECT_EQ(c.kind, r.options[o][0][0] - '0') << o;
            EXPECT_EQ(c.tileA, Tile(r.options[o][1])) << o;
            EXPECT_EQ(c.tileB, Tile(r.options[o][2])) << o;
            EXPECT_LT(c.slotA, c.slotB) << o;
            EXPECT_EQ(TileIdentity(p.hand[c.slotA]), c.tileA) << o;
            EXPECT_EQ(TileIdentity(p.hand[c.slotB]), c.tileB) << o;
        }
        P(0).discards[0] = 0;
    }
}

TEST_F(RulesCoreReviewTest, SortingHelpersOfTheEvaluation) {
    Player& p = P(0);
    // The fourteenth work slot moves to its place in an otherwise sorted copy.
    const std::vector<TileCode> sorted = Tiles("1124m5p789s11z");
    for (TileCode& t : p.work) t = 0;
    for (size_t i = 0; i < sorted.size(); ++i) p.work[i] = sorted[i];
    p.work[13] = Tile("3m");
    p.InsertSortLast();
    const std::vector<TileCode> expected = Tiles("11234m5p789s11z");
    EXPECT_EQ(std::vector<TileCode>(p.work, p.work + 11), expected);
    for (int i = 11; i < 14; ++i) EXPECT_EQ(p.work[i], 0u) << i;  // empty slots move behind the tiles

    // Meld words sort by their whole value; an empty word stays where it is.
    p.meldsWork[0] = MeldRecord{kMeldPon, {0x0806, 0x0804, 0, 0x0805}};
    p.meldsWork[1] = MeldRecord{kMeldChi, {0x10000804, 0x0804, 0x0803, 0}};
    p.SortMeldSlots();
    EXPECT_EQ(std::vector<TileCode>(p.meldsWork[0].tiles, p.meldsWork[0].tiles + 4),
              (std::vector<TileCode>{0x0804, 0x0805, 0, 0x0806}));
    EXPECT_EQ(std::vector<TileCode>(p.meldsWork[1].tiles, p.meldsWork[1].tiles + 4),
              (std::vector<TileCode>{0x0803, 0x0804, 0x10000804, 0}));

    // The whole hand: hand tiles, the first three words of each meld, the ron tile in slot 13.
    SetHand(p, "3m");
    p.hand[0] |= kTileFaceUp;
    for (int m = 0; m < 4; ++m) {
        p.melds[m].type = m == 3 ? kMeldOpenKan : kMeldPon;
        for (int k = 0; k < (m == 3 ? 4 : 3); ++k) p.melds[m].tiles[k] = (kTileEast + m) | kTileFaceUp;
    }
    p.melds[3].tiles[0] |= kTileRedFive;  // flags are cleared with the top 16 bits
    p.ronFlag = 1;
    table->CurrentDiscard = Tile("3m");
    p.CopyHandWithMelds();
    EXPECT_EQ(std::vector<TileCode>(p.work, p.work + 14), Tiles("33m111222333444z"));
}

TEST_F(RulesCoreReviewTest, RiichiDiscardWithNoSlotNamedTakesTheLastSlot) {
    Player& p = P(0);
    SetHand(p, "123m456p789s1122z");
    p.hand[13] = Tile("7z");
    p.riichiDiscards[0] = Tile("7z");
    p.riichiDiscards[1] = Tile("1z");
    EXPECT_EQ(p.DiscardForRiichiClicked(3), 0);  // 3m leaves no tenpai hand
    ASSERT_EQ(p.DiscardForRiichiClicked(0), 1);
    EXPECT_EQ(TileIdentity(p.discards[0]), kTileRed);
    EXPECT_EQ(p.discards[0] & kTileRiichiDiscardFlags, kTileRiichiDiscardFlags);
    EXPECT_EQ(table->CurrentDiscard, Tile("7z"));  // riichi and display bits are not kept there
    EXPECT_EQ(p.ippatsu, 1);
}

TEST_F(RulesCoreReviewTest, KanChecksAroundTheSeatsOwnDiscardAndTheWallsEnd) {
    Player& p = P(0);
    p.isCpu = 0;
    auto layOut = [&](const char* hand) {
        p.ResetForHand();
        SetHand(p, hand);
        p.melds[0].type = kMeldPon;
        for (int k = 0; k < 3; ++k) p.melds[0].tiles[k] = Tile("5z") | (k == 2 ? kTileSidewaysFaceUp : kTileFaceUp);
        table->CurrentDiscard = 0;
        table->LastDiscarder = &P(3);
    };
    layOut("5z1111m19p19s12z");  // an added kan and a concealed kan possible
    table->LiveTilesLeft = 5;
    EXPECT_EQ(p.CheckAddedKan(), 1);
    EXPECT_EQ(p.CheckClosedKan(), 1);
    EXPECT_EQ(p.kanOptionCount, 2);

    // The seat's own discard was the last: no added kan; the concealed kan stays.
    layOut("5z1111m19p19s12z");
    table->LastDiscarder = &p;
    EXPECT_EQ(p.CheckSelfCalls(), 1);
    EXPECT_EQ(p.addedKanOffer, 0);
    EXPECT_EQ(p.closedKanOffer, 1);

    // The live wall is empty: neither kan without the option, both with it.
    layOut("5z1111m19p19s12z");
    table->LiveTilesLeft = 0;
    SetOptionOn(kOptionCallsWithEmptyWall, false);
    EXPECT_EQ(p.CheckSelfCalls(), 0);
    SetOptionOn(kOptionCallsWithEmptyWall, true);
    EXPECT_EQ(p.CheckSelfCalls(), 1);
    EXPECT_EQ(p.addedKanOffer, 1);
    EXPECT_EQ(p.closedKanOffer, 1);
    EXPECT_EQ(p.kanOptionCount, 2);
    EXPECT_EQ(p.kanOptions[0].kind, kMeldAddedKan);
    EXPECT_EQ(p.kanOptions[1].kind, kMeldConcealedKan);
}

TEST_F(RulesCoreReviewTest, ConcealedKanInRiichiDrawsAReplacementThatGoesNext) {
    platform::FakeClock clock(77);
    table->SetUpWall();
    Player& p = P(2);
    SetHand(p, "7777m123p456s789s");
    ASSERT_EQ(p.CountHandTiles(), 13);
    p.hand[13] = Tile("5z");
    p.SortHand();
    p.riichi = 1;
    p.ippatsu = 1;
    ASSERT_EQ(p.CheckClosedKan(), 1);
    ASSERT_EQ(p.ConcealedKan(0), 1);
    EXPECT_EQ(p.CountHandTiles(), 10);
    const TileCode replacement = table->Wall[134] & kTileClearDisplayMask;
    ASSERT_EQ(p.DrawFromDeadWall(), 1);
    EXPECT_EQ(p.hand[10], replacement);
    EXPECT_EQ(p.replacementCount, 1);
    EXPECT_EQ(table->LiveTilesLeft, 69);
    EXPECT_EQ(table->Wall[128] & kTileFaceDown, 0u);
    // In riichi the computer discards the tile it drew last: the replacement.
    ASSERT_EQ(p.DiscardCpu(), 1);
    EXPECT_EQ(TileIdentity(p.discards[0]), TileIdentity(replacement));
    EXPECT_EQ(p.replacementCount, 0);
    EXPECT_EQ(p.ippatsu, 0);
}

TEST_F(RulesCoreReviewTest, ClaimedRiichiDiscardKeepsItsRiichiBitInTheMeld) {
    Player& p = P(0);
    SetHand(p, "55p19m19s123456z");
    table->LiveTilesLeft = 30;
    Player& d = P(2);
    d.discards[0] = Tile("5p") | kTileRiichiDiscardFlags;
    table->CurrentDiscard = Tile("5p");
    table->LastDiscarder = &d;
    ASSERT_EQ(p.CanPon(), 1);
    ASSERT_EQ(p.Pon(), 1);
    EXPECT_EQ(p.melds[0].tiles[1], Tile("5p") | kTileRiichiDiscard | kTileSidewaysFaceUp);
    EXPECT_EQ(d.discards[0], Tile("5p") | kTileRiichiDiscardFlags | kTileClaimed);
}

// A hand may end between a kan's replacement draw (or a call) and the seat's next discard: a win
// on the replacement tile, an abortive draw. Nothing of it may reach the next hand.
TEST_F(RulesCoreReviewTest, ANewHandForgetsTheLastHandsReplacementDrawAndCall) {
    SetOptionOn(kOptionRinshanKaihou, true);
    platform::FakeClock clock(5);
    table->SetUpWall();
    Player& p = P(0);
    SetHand(p, "7777m123p456s789s5z");
    ASSERT_EQ(p.CheckClosedKan(), 1);
    ASSERT_EQ(p.ConcealedKan(0), 1);
    ASSERT_EQ(p.DrawFromDeadWall(), 1);
    ASSERT_EQ(p.CheckRinshanKaihou(), 1);  // the hand ends on a win with the replacement tile
    p.justCalled = 1;                      // as after a call the hand ended on

    for (auto& s : seats) s->ResetForHand();
    table->SetUpWall();
    EXPECT_EQ(p.replacementCount, 0);
    EXPECT_EQ(p.justCalled, 0);
    // A win before the seat's first discard of the new hand is no rinshan kaihou.
    EXPECT_EQ(p.CheckRinshanKaihou(), 0);
    EXPECT_EQ(p.CheckMultiKanRinshan(), 0);
    // The dealer's first-turn concealed kan is not refused as if it had just called.
    SetHand(p, "1111m123p456s789s5z");
    EXPECT_EQ(p.CheckClosedKan(), 1);
}

// A hand may end while the human is barred from discarding the tiles of its last call (a ron on
// the discard after it) or holds a riichi offer it did not take (a tsumo taken instead). The
// dealer's first discard of the next hand comes before any draw, so neither may reach it.
TEST_F(RulesCoreReviewTest, ANewHandForgetsTheForbiddenDiscardsAndTheRiichiOffer) {
    SetOptionOn(kOptionFreeDiscardAfterCall, false);
    Player& p = P(0);
    table->LiveTilesLeft = 30;
    SetHand(p, "55p19m19s1234567z");
    MakeDiscard(2, "5p");
    ASSERT_EQ(p.CanPon(), 1);
    ASSERT_EQ(p.Pon(), 1);
    p.riichiOffer = 1;

    for (auto& s : seats) s->ResetForHand();
    int state[12] = {};
    p.GetActionState(state);
    EXPECT_EQ(p.riichiOffer, 0);
    EXPECT_EQ(state[6], 0) << "the action bar offers no riichi";
    for (int f : p.forbiddenDiscards) EXPECT_EQ(f, 0);
    SetHand(p, "5p19m19s1234567z19p");
    int slot = 0;
    while (slot < Player::kHandSlots && TileIdentity(p.hand[slot]) != Tile("5p")) ++slot;
    ASSERT_LT(slot, Player::kHandSlots);
    EXPECT_EQ(p.DiscardClicked(slot + 1), 1) << "the 5p is no longer barred";
    EXPECT_EQ(TileIdentity(p.discards[0]), Tile("5p"));
}

}  // namespace
