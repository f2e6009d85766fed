/*
 * Exercises a single seat by calling Player methods directly and reading the fields they leave:
 * yaku masks, points, winds, hand, discard row, draw flags and speech queue. Character data, the
 * computer's choice of discard and spoken lines come in through the shared Player hooks, which a
 * test fills before the call that needs them. Later checks in a test often build on state left by
 * earlier calls, so the order of steps matters. Click and mouse positions count from 1, while hand
 * slots count from 0.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "rules_fixture.h"

namespace {

using rules_test::RulesTest;
using rules_test::SetOptionField;
using rules_test::SetOptionOn;
using rules_test::Tile;

using PlayerHandTest = RulesTest;

// Stands in for the character data: only id 7 is known, and for other ids it returns 0 and leaves
// both outputs untouched.
int LookupCharacter(int id, char* name, CharacterParams* params) {
    if (id != 7) return 0;
    std::strcpy(name, "tester");
    params->values[0] = 3;
    params->values[1] = 5;
    params->values[2] = 30;
    return 1;
}

TEST_F(PlayerHandTest, SetCharacterEnablesItsLocalYaku) {
    Player::Hooks().lookupCharacter = LookupCharacter;
    Player& p = P(1);
    p.SetCharacter(7);
    EXPECT_STREQ(p.characterName, "tester");
    // Each mask word holds 28 yaku numbers: 3 and 5 are bits 3 and 5 of word 0, and 30 becomes bit
    // 30 - 28 = 2 of word 1.
    EXPECT_EQ(p.localYakuMasks[0], (1 << 3) | (1 << 5));
    EXPECT_EQ(p.localYakuMasks[1], 1 << 2);
    p.SetCharacter(8);  // unknown: no name, nothing enabled
    EXPECT_EQ(p.localYakuMasks[0] | p.localYakuMasks[1], 0);

    // Multiples of 28 land on bit 0 of a word: 84 / 28 is word 3 and 112 / 28 is word 4. 140 would
    // need word 5, so it must be dropped rather than written past the array.
    p.params.values[0] = 84;
    p.params.values[1] = 112;
    p.params.values[2] = 140;  // beyond the five mask words
    p.EnableLocalYaku();
    EXPECT_EQ(p.localYakuMasks[3], 1);
    EXPECT_EQ(p.localYakuMasks[4], 1);
}

TEST_F(PlayerHandTest, StartingPointsByOption) {
    const std::pair<uint32_t, int> cases[] = {{0, 25000}, {0x10, 26000}, {0x20, 28000}, {0x40, 29000}, {0x80, 30000}};
    for (auto [value, expected] : cases) {
        SetOptionField(kOptionStartingPoints, value);
        P(2).ResetForNewGame();
        EXPECT_EQ(P(2).points, expected);
    }
    P(2).points = 1234;
    // 0x30 is none of the listed settings, so the reset keeps the points the seat already has.
    SetOptionField(kOptionStartingPoints, 0x30);
    P(2).ResetForNewGame();
    EXPECT_EQ(P(2).points, 1234);
}

TEST_F(PlayerHandTest, ScoreCountSteps) {
    Player& p = P(0);
    p.points = 0;
    p.pendingChange = 12000;
    std::vector<int> steps;
    int before = p.points;
    // A return of 0 means the count is still running, so each pass records the change made by one
    // call.
    while (p.StepScoreAnimation() == 0) {
        steps.push_back(p.points - before);
        before = p.points;
    }
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(steps[0], 1300);
    EXPECT_EQ(steps[1], 1300);
    EXPECT_EQ(steps[2], 700);  // 9400 left: below 10001
    EXPECT_EQ(steps.back(), 100);
    EXPECT_EQ(p.points, 12000);
    EXPECT_EQ(p.pendingChange, 0);

    // A loss counts down with the same step sizes: 5100 is below 10001, so the first step is 700
    // and 12000 becomes 11300.
    p.pendingChange = -5100;
    p.StepScoreAnimation();
    EXPECT_EQ(p.points, 11300);
    while (p.StepScoreAnimation() == 0) {}
    EXPECT_EQ(p.points, 6900);
}

TEST_F(PlayerHandTest, WindsAndPositions) {
    Player& p = P(0);
    p.SetSeatWind(kTileWest);
    EXPECT_EQ(p.seatWind, 3);
    // seatIndex is seatWind less one, and both must change together.
    EXPECT_EQ(p.seatIndex, 2);
    p.SetSeatWind(0x0204);  // not a wind
    EXPECT_EQ(p.seatWind, 3);
    p.RotateSeatBack();
    EXPECT_EQ(p.GetSeatWindTile(), kTileSouth);
    // From South (2) these two steps go to East (1) and then wrap round to North (4).
    p.RotateSeatBack();
    p.RotateSeatBack();
    EXPECT_EQ(p.seatWind, 4);
    EXPECT_EQ(p.seatIndex, 3);
    // The position is the second argument minus the first, modulo 4: 2 - 3 gives 3, and 3 - 2
    // below gives 1.
    p.SetRelativeSeat(3, 2);
    EXPECT_EQ(p.tablePosition, 3);
    p.SetRelativeSeat(2, 3);
    EXPECT_EQ(p.tablePosition, 1);
}

TEST_F(PlayerHandTest, DiscardTail) {
    Player& p = P(1);
    SetHand(p, "123m456p789s1122z");
    p.ippatsu = 1;
    p.replacementCount = 1;
    p.hand[3] |= kTileRedFive;  // 4p marked red, to see it travel
    ASSERT_EQ(p.DiscardForRiichiClicked(4), 0);  // not a recorded riichi discard
    // The recorded entry has no red flag, yet it matches the red 4p in slot 3, because the
    // comparison is by tile identity. The red bit still reaches CurrentDiscard and the discard
    // row, while VisibleTiles counts the plain code.
    p.riichiDiscards[0] = 0x0803;
    ASSERT_EQ(p.DiscardForRiichiClicked(4), 1);
    EXPECT_EQ(table->CurrentDiscard, 0x10000803u);
    EXPECT_EQ(p.discards[0], 0x10000803u | kTileRiichiDiscardFlags);
    EXPECT_EQ(p.ippatsu, 1);  // set by the riichi declaration discard
    EXPECT_EQ(table->LastDiscarder, &p);
    EXPECT_EQ(p.replacementCount, 0);
    EXPECT_EQ(p.CountHandTiles(), 12);
    EXPECT_EQ(table->VisibleTiles.count(0x0803), 1u);

    p.DrawFromWall();  // empty wall: nothing drawn
    p.ippatsu = 1;
    // An ordinary discard ends ippatsu, unlike the riichi declaration above.
    ASSERT_EQ(p.DiscardClicked(1), 1);
    EXPECT_EQ(p.discards[1], 0x1000u | kTileFaceUp);
    EXPECT_EQ(p.ippatsu, 0);
    EXPECT_EQ(p.CountDiscards(), 2);
    EXPECT_EQ(p.DiscardClicked(13), 0);  // beyond the hand
}

TEST_F(PlayerHandTest, RiichiSeatDiscardsTheDrawnTileWhateverIsClicked) {
    Player& p = P(0);
    SetHand(p, "123m456p789s1122z");
    p.hand[13] = Tile("5z");  // drawn last
    p.riichi = 1;
    p.tsumoFlag = 1;  // a tsumo passed up
    // The click names the 2m in slot 1, but the tile in slot 13 goes. Discarding with the tsumo
    // still on offer also makes the riichi seat furiten.
    ASSERT_EQ(p.DiscardClicked(2), 1);
    EXPECT_EQ(TileIdentity(p.discards[0]), kTileWhite);
    EXPECT_EQ(p.furiten, 1);
    EXPECT_EQ(p.hand[1], Tile("2m"));
}

TEST_F(PlayerHandTest, ComputerDiscardByChoice) {
    Player& p = P(2);
    SetHand(p, "123m456p789s11222z");
    EXPECT_EQ(p.DiscardCpu(), 0);  // no selector: nothing
    // The choice packs a slot in the upper 16 bits and a tile code in the lower 16. Slot 5 holds
    // 6p here, so the code decides.
    Player::Hooks().chooseDiscard = [](Player&) -> unsigned { return (5u << 16) | 0x0200; };
    ASSERT_EQ(p.DiscardCpu(), 1);  // slot 5 is no East: the first East goes
    EXPECT_EQ(TileIdentity(p.discards[0]), kTileEast);
    EXPECT_EQ(p.CountHandTiles(), 13);

    // Riichi discard: the kind with the most entries.
    SetHand(p, "123m456p789s11222z");
    // 1m has one entry and 2z has two, so 2z is discarded.
    p.riichiDiscards[0] = 0x1000;
    p.riichiDiscards[1] = 0x0201;
    p.riichiDiscards[2] = 0x0201;
    ASSERT_EQ(p.DiscardForRiichiCpu(), 1);
    EXPECT_EQ(p.discards[1], 0x0201u | kTileRiichiDiscardFlags);
}

TEST_F(PlayerHandTest, FullDiscardRowIsAProgramError) {
    Player& p = P(3);
    for (TileCode& t : p.discards) t = Tile("9s") | kTileFaceUp;
    SetHand(p, "1m");
#ifdef NDEBUG
    // Without asserts the discard is refused before the hand is touched, so no tile is lost.
    EXPECT_EQ(p.DiscardClicked(1), 0);
    EXPECT_EQ(p.hand[0], Tile("1m"));
#else
    // The death test runs the call in a child process, so the abort does not end the test run.
    EXPECT_DEATH(p.DiscardClicked(1), "discard row overflow");
#endif
}

TEST_F(PlayerHandTest, CountsAndCopies) {
    Player& p = P(0);
    EXPECT_EQ(p.GetMeldCount(), 0);
    p.melds[0].type = kMeldPon;
    p.melds[1].type = kMeldChi;
    EXPECT_EQ(p.GetMeldCount(), 2);
    SetHand(p, "234m55p");
    p.hand[5] = Tile("0p") | kTileFaceUp;  // a red five with display bits
    p.ronFlag = 1;
    table->CurrentDiscard = Tile("1m");
    p.CopyHandForEval();
    // The ron tile joins the copy and sorts to the front: 1m, then 234m in 1 to 3 and three 5p in
    // 4 to 6, seven tiles in all.
    EXPECT_EQ(p.work[0], 0x1000u);
    EXPECT_EQ(p.work[4], 0x0804u);
    EXPECT_EQ(p.work[6], 0x0804u);  // flags cleared
    EXPECT_EQ(p.work[7], 0u);
    p.SetWinningTile();
    EXPECT_EQ(p.winningTile, Tile("1m"));
    p.ronFlag = 0;
    p.SetWinningTile();
    // Without ron the winning tile is the last one in the hand, taken with its flags.
    EXPECT_EQ(p.winningTile, Tile("0p") | kTileFaceUp);
    p.RevealHand();
    EXPECT_TRUE(p.hand[0] & kTileFaceUp);
    // Empty slots must stay 0, since a face-up bit alone would make them look occupied.
    EXPECT_EQ(p.hand[13], 0u);
}

TEST_F(PlayerHandTest, NineTerminals) {
    Player& p = P(0);
    SetOptionField(kOptionNineTerminals, 0x1000);
    SetHand(p, "19m19p1s1234z23456m");  // nine kinds: refused
    EXPECT_EQ(p.IsNineTerminals(), 0);
    SetHand(p, "19m19p1s12345z2345m");  // ten kinds
    EXPECT_EQ(p.IsNineTerminals(), 1);
    // The same ten kinds no longer count once the seat has discarded.
    p.discards[0] = Tile("5m");
    EXPECT_EQ(p.IsNineTerminals(), 0);
    p.discards[0] = 0;
    SetOptionField(kOptionNineTerminals, 0x4000);
    EXPECT_EQ(p.IsNineTerminals(), 0);
}

TEST_F(PlayerHandTest, DrawFlagsOfTheHumansHand) {
    Player& p = P(0);
    SetHand(p, "3467s19m19p12345z");
    p.ponTile = 0x0100;  // white dragon
    p.ClearDrawFlags();
    EXPECT_EQ(p.GetTileDrawFlags(0, 1), static_cast<int>(kTileHover));  // under the mouse, no chi option
    // White sorts last, into slot 12, and is marked because it matches ponTile; mouse position 0
    // points at no tile.
    EXPECT_EQ(p.GetTileDrawFlags(12, 0), static_cast<int>(kTileCandidate));
    // A chi option: its first tile under the mouse raises it and the first later second tile.
    p.ClearDrawFlags();
    p.chiOptionCount = 1;
    p.chiOptions[0] = ChiOption{1, 4, 5, Tile("3s"), Tile("4s")};
    p.ponTile = 0;
    // Mouse position 5 is slot 4, the option's 3s. Slots are visited in ascending order, so the 4s
    // in slot 5 is raised after it, and the 6s in slot 6 stays down.
    for (int slot = 0; slot < 14; ++slot) p.GetTileDrawFlags(slot, 5);
    EXPECT_EQ(p.drawFlags[4], static_cast<int>(kTileHover | kTileCandidate));
    EXPECT_EQ(p.drawFlags[5], static_cast<int>(kTileHover | kTileCandidate));
    EXPECT_EQ(p.drawFlags[6], 0);
    // Another seat's hand shows face up only with the show-all option.
    Player& q = P(2);
    SetHand(q, "123m");
    q.ClearDrawFlags();
    EXPECT_EQ(q.GetTileDrawFlags(0, 1), 0);
    SetOptionOn(kOptionShowAllHands, true);
    EXPECT_EQ(q.GetTileDrawFlags(0, 1), static_cast<int>(kTileFaceUp));
}

TEST_F(PlayerHandTest, SpeechQueuesWhileTalking) {
    // Static, so the lambda can use it without a capture; it is cleared first because it outlives
    // a single run of the test.
    static std::vector<int> said;
    said.clear();
    Player::Hooks().sayLine = [](Player& seat, int event) {
        said.push_back(event);
        std::strcpy(seat.speechText, "line");
    };
    P(1).Say(2);
    P(1).Say(4);
    // Only the first event reaches the hook; the second waits in the queue.
    EXPECT_EQ(said, std::vector<int>{2});
    ASSERT_EQ(P(1).speechQueue.size(), 1u);
    EXPECT_EQ(P(1).speechQueue.front(), 4);
}

}  // namespace
