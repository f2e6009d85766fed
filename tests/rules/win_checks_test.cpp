// Win offers (ron, tsumo, the every-wait rule), furiten, riichi, tenpai at an exhaustive draw,
// nine terminals, nagashi and the mirror-discard win; the exhaustive-draw payments.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "evaluation_fixture.h"
#include "platform/clock.h"
#include "riichi_reference.h"
#include "rules/payments.h"

namespace {

using rules_test::LayOutMelds;
using rules_test::RecordedRiichiTable;
using rules_test::ReferenceRiichiTable;
using rules_test::RulesTest;
using rules_test::SetOptionField;
using rules_test::SetOptionOn;
using rules_test::Tile;
using rules_test::Tiles;

class WinChecksTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        table->LiveTilesLeft = 40;
        // A call has been made in this hand, so no win is a first-turn yakuman.
        table->CallsThisHand = 1;
        for (int i = 0; i < 4; ++i) P(i).points = 25000;
        // The every-wait rule applies unless a case waives it.
        SetOptionOn(kOptionYakuForEveryWaitWaived, false);
    }
    // Adds tiles to a seat's discard row.
    void Discards(int seat, const std::string& tiles, TileCode extra = 0) {
        for (TileCode t : Tiles(tiles)) AddToRow(seat, t | extra);
    }
    // Seat `seat` holds `hand`; the seat before it discards `tile`.
    int Ron(int seat, const std::string& hand, const std::string& tile) {
        SetHand(P(seat), hand);
        MakeDiscard((seat + 3) % 4, tile);
        return P(seat).CanRon(0);
    }
    // Seat `seat` holds `hand` and draws `tile`.
    int Tsumo(int seat, const std::string& hand, TileCode tile) {
        SetHand(P(seat), hand);
        Player& p = P(seat);
        p.hand[p.CountHandTiles()] = tile;
        table->CurrentDiscard = 0;
        table->LastDiscarder = &P((seat + 3) % 4);
        return p.CanTsumo();
    }
};

// ---------------------------------------------------------------------------------------------
// Ron

struct RonCase {
    const char* name;
    int seat;
    const char* hand;
    const char* tile;
    std::function<void(Player&)> prepare;
    int expected;
    int han;  // bestResult word 0 after the check: 1 stands for any han above 0
};

TEST_F(WinChecksTest, RonTable) {
    auto cpuWithPlacing = [](Player& p) { p.placing = 2; };
    auto ownDiscard = [this](Player&) { Discards(2, "9m6s"); };
    const std::vector<RonCase> cases = {
        {"tanyao ron, computer", 2, "234m567p234s66p45s", "6s", nullptr, 1, 1},
        {"tanyao ron, human", 0, "234m567p234s66p45s", "3s", nullptr, 1, 1},
        {"no yaku", 2, "123m456p789s11z23s", "4s", nullptr, 0, 0},
        {"no yaku in riichi is a riichi", 2, "123m456p789s11z23s", "4s", [](Player& p) { p.riichi = 1; }, 1, 1},
        {"not a winning tile", 2, "234m567p234s66p45s", "7s", nullptr, 0, 0},
        {"own discard: computer refused", 2, "234m567p234s66p45s", "3s",
         [&](Player& p) { ownDiscard(p); }, 0, -1},
        {"own discard: computer with a placing refused", 2, "234m567p234s66p45s", "3s",
         [&](Player& p) { ownDiscard(p), cpuWithPlacing(p); }, 0, -1},
        {"own discard: human offered the penalty", 0, "234m567p234s66p45s", "3s",
         [this](Player&) { Discards(0, "6s"); }, 1, -1},
        {"already furiten", 2, "234m567p234s66p45s", "3s", [](Player& p) { p.furiten = 1; }, 0, -1},
        // The 7p completes the 5-6-7 run, so the 777p triplet stays concealed: sanankou.
        {"sanankou with the ron tile in a run", 2, "444m56p777p888p44z", "7p",
         [](Player&) { SetOptionOn(kOptionYakuForEveryWaitWaived, true); }, 1, 2},
        // The same hand also waits on 4z, which makes a ron triplet and leaves no yaku.
        {"sanankou, but not on every wait", 2, "444m56p777p888p44z", "7p", nullptr, 0, 2},
    };
    for (const RonCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SetHand(P(c.seat), c.hand);
        if (c.prepare) c.prepare(P(c.seat));
        MakeDiscard((c.seat + 3) % 4, c.tile);
        Player& p = P(c.seat);
        EXPECT_EQ(p.CanRon(0), c.expected);
        EXPECT_EQ(p.ronFlag, c.expected);
        if (c.han == 1) {
            EXPECT_GT(p.bestResult[kWordHan], 0);
        } else {
            EXPECT_EQ(p.bestResult[kWordHan], c.han);
        }
        // A computer seat keeps its winning tile; the human's is set when the win is taken.
        EXPECT_EQ(p.winningTile, c.expected && p.isCpu ? table->CurrentDiscard : 0u);
        TearDown();
    }
}

TEST_F(WinChecksTest, RonPreconditions) {
    SetHand(P(1), "234m567p234s66p45s");
    MakeDiscard(1, "3s");
    EXPECT_EQ(P(1).CanRon(0), 0) << "own discard";
    MakeDiscard(0, "3s");
    table->LastDiscarder = nullptr;
    EXPECT_EQ(P(1).CanRon(0), 0) << "no discarder";
    table->LastDiscarder = &P(0);
    table->CurrentDiscard = 0;
    EXPECT_EQ(P(1).CanRon(0), 0) << "no current discard";
    SetHand(P(1), "234m567p234s66p45s3s");
    MakeDiscard(0, "3s");
    EXPECT_EQ(P(1).CanRon(0), 0) << "fourteen tiles";
    EXPECT_EQ(P(1).ronFlag, 0);
}

// Seat 2 waits on 3s and 6s; seat 1 discards the 3s. Another seat's last discard that is a wait
// makes the seat furiten, also one of the current discard's own kind (a 3s that seat 2 let pass
// earlier in the go-around); the current discard itself and older discards do not count. In
// riichi only the seat's own discards count.
TEST_F(WinChecksTest, LastDiscardOfAnotherSeatMakesFuriten) {
    const struct {
        const char* name;
        int seat;
        const char* discards;
        bool riichi;
        int ron;
    } cases[] = {
        {"another seat's last discard is the other wait", 3, "1z6s", false, 0},
        {"another seat's last discard is a passed 3s", 3, "1z3s", false, 0},
        {"the seat opposite's passed 3s", 0, "3s", false, 0},
        {"only the current discard itself", 3, "", false, 1},
        {"an older discard of another seat", 3, "6s1z", false, 1},
        {"in riichi another seat's discard does not count", 3, "1z6s", true, 1},
        {"in riichi another seat's passed 3s does not count", 3, "1z3s", true, 1},
        {"in riichi the own discards count", 2, "1z6s", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Discards(c.seat, c.discards);
        P(2).riichi = c.riichi ? 1 : 0;
        EXPECT_EQ(Ron(2, "234m567p234s66p45s", "3s"), c.ron);
        EXPECT_EQ(P(2).furiten, 1 - c.ron);
        TearDown();
    }
}

// Seat 0, the human, holds pons of 777z and 888m and discards 3p, which leaves it waiting on 6m
// alone; then the others discard in turn and the last discard of each sequence is a 6m. Each step
// is "seat:tile", with "*" when a call takes the tile (the caller discards next, so calls skip
// seats). Another seat's last discard counts only when it was made after the seat's own last
// discard: those are the tiles the seat let pass while holding this hand. "|" deals the next
// hand, whose discards are numbered afresh.
TEST_F(WinChecksTest, LetPassDiscardsFollowTheDiscardOrder) {
    const struct {
        const char* name;
        const char* steps;
        bool riichi;
        bool furiten;
    } cases[] = {
        {"a 6m discarded before the own discard", "3:6m 0:3p 1:6m", false, false},
        {"a 6m let pass since the own discard", "0:3p 1:6m 2:9s 3:6m", false, true},
        {"a 6m let pass and taken by a call that skips a seat", "0:3p 1:6m* 3:6m", false, true},
        {"the own discard taken by a call that skips the seat of an older 6m", "1:6m 2:9s 3:1z 0:3p* 2:6m", false,
         false},
        {"a call skips the seat after it let a 6m pass", "0:3p 1:6m 2:9s 3:1z* 2:6m", false, true},
        {"no own discard yet: every last discard of the hand counts", "1:6m 2:9s 3:6m", false, true},
        {"no own discard yet: only the current discard", "3:6m", false, false},
        {"no own discard yet: a 6m before a call that skips the seat", "2:6m 3:1z* 1:6m", false, true},
        {"in riichi the tiles let pass do not count here", "0:3p 1:6m 2:9s 3:6m", true, false},
        {"a new hand numbers its discards afresh", "1:1z 2:2z 3:3z 0:3p 1:4z 2:5z 3:6z 0:2p | 1:6m 2:9s 3:6m",
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Player& p = P(0);
        const auto layOut = [&] {
            SetHand(p, "234s11p57m");
            LayOutMelds(p, "p777z p888m");
        };
        layOut();
        std::istringstream in(c.steps);
        for (std::string step; in >> step;) {
            if (step == "|") {  // the next hand is dealt
                for (int i = 0; i < 4; ++i) P(i).ResetForHand();
                table->SetUpWall();
                table->CallsThisHand = 1;
                layOut();
                continue;
            }
            Player& seat = P(step[0] - '0');
            const bool called = step.back() == '*';
            const int n = seat.CountHandTiles();
            seat.hand[n] = Tile(step.substr(2, called ? step.size() - 3 : std::string::npos));
            ASSERT_EQ(seat.DiscardClicked(n + 1), 1) << step;
            if (called) seat.discards[seat.CountDiscards() - 1] |= kTileClaimed;
        }
        ASSERT_EQ(TileIdentity(table->CurrentDiscard), Tile("6m"));
        p.riichi = c.riichi ? 1 : 0;
        EXPECT_EQ(p.CanRon(0), 1);
        EXPECT_EQ(p.furiten, c.furiten ? 1 : 0);
        if (c.furiten) {
            EXPECT_EQ(p.bestResult[kWordHan], -1);
        } else {
            EXPECT_GT(p.bestResult[kWordHan], 0);
        }
        TearDown();
    }
}

// A ron on offer that the seat lets pass makes it furiten: outside riichi until its own next draw
// or discard, in riichi for the rest of the hand, however the other seats call and discard in the
// meantime. The waiting seat holds a pon of red dragons and 234p678s5556m, waiting on 4m, 6m and
// 7m (concealed red dragons when it is or will be in riichi); its ron is checked on the last current discard. Steps:
// "s:T" seat s discards T, "*" when a call takes it (the caller discards next); "s+T" seat s draws
// T from the live wall and discards it, "s=T" as its riichi declaration; "!" the waiting seat is offered the ron on the current
// discard and passes it; "?" the waiting seat's ron check on it, refused (a computer seat's
// penalty); "sK" seat s makes an open kan of the current discard and "sR" its replacement draw;
// "sA" seat s turns its pon of 4m into an added kan, whose 4m is offered for robbing.
TEST_F(WinChecksTest, APassedRonLastsUntilTheSeatsOwnDrawOrDiscard) {
    const struct {
        const char* name;
        int seat;
        bool riichi;
        const char* steps;
        bool furiten;
    } cases[] = {
        {"a ron taken", 0, false, "0:3p 1:6m", false},
        {"passed, its discarder calls and discards another wait", 0, false, "0:3p 1:6m ! 2:9m* 1:4m", true},
        {"passed, its discarder calls, then a third seat discards a wait", 0, false, "0:3p 1:6m ! 2:9s* 1:2z 2:6m",
         true},
        // The discarder's call takes the passed 6m out of its last discard, where the tiles let
        // pass would find it, so only the passed ron itself keeps the seat furiten here.
        {"passed, its discarder calls and discards, then another seat calls and discards", 0, false,
         "0:3p 1:6m ! 2:9m* 1:1z* 3:4m", true},
        {"passed, its discarder's open kan, replacement draw and discard", 0, false, "0:3p 1:6m ! 2:9m 1K 1R 1:4m",
         true},
        {"passed, then an added kan offered for robbing", 0, false, "0:3p 1:6m ! 2:9m* 1:1z 3A", true},
        {"a robbing of an added kan passed, its replacement draw and discard", 0, false, "0:3p 1:1z 3A ! 3R 3:7m",
         true},
        {"passed, then the seat's own call and discard", 0, false, "0:3p 1:6m ! 2:9m* 0:3p 1:4m", false},
        {"passed, then the seat's own draw and discard", 0, false, "0:3p 1:6m ! 2:9m 3:1z 0+2p 1:4m", false},
        {"passed in riichi, the own draw and discard", 0, true, "0:3p 1:6m ! 2:9m 3:1z 0+2p 1:4m", true},
        {"passed in riichi, its discarder calls and discards", 0, true, "0:3p 1:6m ! 2:9m* 1:4m", true},
        {"passed before the riichi declaration", 0, false, "0:3p 1:6m ! 2:9m 3:1z 0=2p 1:4m", false},
        {"a computer seat offered a ron passes it", 2, false, "2:3p 3:6m ! 0:9m* 3:4m", true},
        {"a computer seat's refused ron, then the discarder's call and discard", 2, false, "2:3p 3:6m 0:4m* ? 3:7m",
         true},
        {"a computer seat's refused ron, then its own draw and discard", 2, false,
         "2:3p 3:6m 0:4m ? 1:1z 2+2p 3:4m", false},
        {"a computer seat in riichi passes a ron, then its own draw and discard", 2, true,
         "2:3p 3:6m ! 0:9m 1:1z 2+2p 3:4m", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Player& p = P(c.seat);
        const bool concealed = c.riichi || std::string(c.steps).find('=') != std::string::npos;
        SetHand(p, concealed ? "234p678s5556m777z" : "234p678s5556m");
        if (!concealed) LayOutMelds(p, "p777z");
        p.riichi = c.riichi ? 1 : 0;
        std::istringstream in(c.steps);
        for (std::string step; in >> step;) {
            SCOPED_TRACE(step);
            if (step == "!" || step == "?") {
                const int offered = p.CanRon(0);
                if (step == "?") {
                    ASSERT_EQ(offered, 0);
                    ASSERT_EQ(p.bestResult[kWordHan], -1);
                    continue;
                }
                ASSERT_EQ(offered, 1);
                p.SetPassedRonFuriten();
                p.ronFlag = 0;
                continue;
            }
            Player& seat = P(step[0] - '0');
            const TileCode current = table->CurrentDiscard;
            switch (step[1]) {
                case 'K':  // three of the current discard and a spare tile in hand
                    SetHand(seat, "1z");
                    for (int k = 0; k < 3; ++k) seat.hand[k + 1] = TileIdentity(current);
                    seat.SortHand();
                    ASSERT_EQ(seat.CheckOpenKanOffer(), 0);  // a computer seat is asked nothing
                    ASSERT_EQ(seat.openKanOffer, 1);
                    ASSERT_EQ(seat.OpenKan(), 1);
                    continue;
                case 'R':
                    table->Wall[kReplacementDrawIndex[table->ReplacementDraws]] = Tile("5z");
                    ASSERT_EQ(seat.DrawFromDeadWall(), 1);
                    table->CurrentDiscard = 0;
                    continue;
                case 'A': {
                    SetHand(seat, "4m1z");
                    LayOutMelds(seat, "p444m");
                    table->CurrentDiscard = 0;
                    ASSERT_EQ(seat.CheckAddedKan(), 1);
                    ASSERT_EQ(seat.AddedKan(0), 1);
                    // The robbing ron is on the added tile.
                    table->CurrentDiscard = Tile("4m");
                    table->LastDiscarder = &seat;
                    continue;
                }
                default: break;
            }
            const bool called = step.back() == '*';
            const TileCode tile = Tile(step.substr(2, called ? step.size() - 3 : std::string::npos));
            if (step[1] == '+' || step[1] == '=') {
                table->Wall[table->NextDrawIndex] = tile;
                ASSERT_EQ(seat.DrawFromWall(), 1);
                if (&seat == &p) {
                    EXPECT_EQ(p.furiten, c.riichi ? 1 : 0) << "the own draw";
                }
            } else {
                seat.hand[seat.CountHandTiles()] = tile;
            }
            if (step[1] == '=') {
                seat.riichi = 1;
                seat.riichiDiscards[0] = tile;
                ASSERT_EQ(seat.DiscardForRiichiCpu(), 1);
            } else {
                // In riichi the drawn tile, the last in hand, is discarded whatever the slot.
                ASSERT_EQ(seat.DiscardClicked(seat.CountHandTiles()), 1);
            }
            ASSERT_EQ(TileIdentity(table->CurrentDiscard), tile);
            if (called) seat.discards[seat.CountDiscards() - 1] |= kTileClaimed;
        }
        p.CanRon(0);
        EXPECT_EQ(p.furiten, c.furiten ? 1 : 0);
        if (c.furiten) {
            EXPECT_EQ(p.bestResult[kWordHan], -1);
        } else {
            EXPECT_GT(p.bestResult[kWordHan], 0);
        }
        TearDown();
    }
}

// Outside riichi a seat's furiten by the tiles it let pass ends with its own discard, also one
// made after a call without a draw; a riichi seat's stays, but for the declaration's discard.
TEST_F(WinChecksTest, OwnDiscardEndsFuritenOutsideRiichi) {
    const struct {
        int riichi;
        bool declaration;
        int furiten;
    } cases[] = {{0, false, 0}, {1, false, 1}, {1, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.riichi << " " << c.declaration);
        SetUp();
        Player& p = P(2);
        SetHand(p, "234m567p234s66p45s1z");
        p.riichi = c.riichi;
        p.furiten = 1;
        if (c.declaration) {
            p.riichiDiscards[0] = Tile("1z");
            ASSERT_EQ(p.DiscardForRiichiCpu(), 1);
        } else {
            ASSERT_EQ(p.DiscardClicked(p.CountHandTiles()), 1);
        }
        EXPECT_EQ(p.furiten, c.furiten);
        TearDown();
    }
}

TEST_F(WinChecksTest, ClaimedOwnDiscardStillMakesFuriten) {
    Discards(2, "6s", kTileClaimed);
    EXPECT_EQ(Ron(2, "234m567p234s66p45s", "3s"), 0);
    EXPECT_EQ(P(2).bestResult[kWordHan], -1);
}

TEST_F(WinChecksTest, ThirteenSidedWaitFuriten) {
    const char* hand = "19m19p19s1234567z";
    struct Case {
        bool option;
        const char* own;
        const char* tile;
        int furiten;
    };
    const std::vector<Case> cases = {
        {false, "9s", "1m", 1},  // any terminal or honour of the own row
        {false, "5m", "1m", 0},
        {true, "9s", "1m", 0},   // with the option only the tile itself
        {true, "1m", "1m", 1},
    };
    for (const Case& c : cases) {
        SetUp();
        SetOptionOn(kOptionThirteenWaitOwnDiscardsFuriten, c.option);
        Discards(0, c.own);
        SetHand(P(0), hand);
        MakeDiscard(3, c.tile);
        ASSERT_EQ(P(0).IsThirteenOrphansThirteenWait(), 1);
        EXPECT_EQ(P(0).IsFuriten(), c.furiten) << c.option << " " << c.own;
        TearDown();
    }
}

TEST_F(WinChecksTest, TakenFuritenRonIsSettledAsThePenalty) {
    // The human (not the dealer here) takes a ron on a wait it discarded itself.
    struct Case {
        uint32_t option;
        std::array<int, 4> expected;
    };
    const std::vector<Case> cases = {
        {0x1000000, {-8000, 4000, 2000, 2000}},
        {0x2000000, {-12000, 4000, 4000, 4000}},
        {0x4000000, {0, 0, 0, 0}},  // no penalty: nobody pays, and still no win
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        SetUp();
        for (int i = 0; i < 4; ++i) P(i).RotateSeatBack();  // seat 1 deals
        SetOptionField(kOptionFuritenRonPenalty, c.option);
        table->DealerRepeats = 2;
        table->RiichiSticks = 1;
        Discards(0, "6s");
        ASSERT_EQ(Ron(0, "234m567p234s66p45s", "3s"), 1);
        Player& p = P(0);
        EXPECT_EQ(p.bestResult[kWordHan], -1);
        p.SetWinningTile();
        p.SettleWin();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(P(i).pendingChange, c.expected[i]) << "seat " << i;
        EXPECT_EQ(p.wins, 0);
        EXPECT_EQ(table->RiichiSticks, 1);
        TearDown();
    }
}

// ---------------------------------------------------------------------------------------------
// Tsumo and the every-wait rule

TEST_F(WinChecksTest, TsumoTable) {
    struct Case {
        const char* name;
        const char* hand;
        const char* melds;
        const char* tile;
        std::function<void(Player&)> prepare;
        int expected;
    };
    const std::vector<Case> cases = {
        {"riichi tsumo", "123m456p789s11z23s", "", "4s", [](Player& p) { p.riichi = 1; }, 1},
        {"tanyao tsumo", "234m567p234s66p45s", "", "3s", nullptr, 1},
        // Menzen tsumo depends on how the hand is won, so it is no yaku for every wait.
        {"menzen tsumo alone", "123m456p789s11z23s", "", "4s", nullptr, 0},
        {"menzen tsumo alone, every-wait rule waived", "123m456p789s11z23s", "", "4s",
         [](Player&) { SetOptionOn(kOptionYakuForEveryWaitWaived, true); }, 1},
        {"not complete", "123m456p789s11z23s", "", "5s", nullptr, 0},
        {"yakuhai pon on either wait (the candidate takes the drawn tile's place)", "234m567p88s34s",
         "p555z", "5s", nullptr, 1},
        {"open hand without yaku", "123m567p88s34s", "c234p", "5s", nullptr, 0},
        {"yakuhai on one wait only", "22m55z", "c234p c678s c345m", "5z", nullptr, 0},
        {"yakuhai on one wait only, every-wait rule waived", "22m55z", "c234p c678s c345m", "5z",
         [](Player&) { SetOptionOn(kOptionYakuForEveryWaitWaived, true); }, 1},
        {"just called", "234m567p88s34s", "p555z", "5s", [](Player& p) { p.justCalled = 1; }, 0},
        {"after a kan's replacement draw", "234m567p88s34s", "o5555z", "5s",
         [](Player& p) { p.justCalled = 1, p.replacementCount = 1; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Player& p = P(1);
        LayOutMelds(p, c.melds);
        if (c.prepare) c.prepare(p);
        EXPECT_EQ(Tsumo(1, c.hand, Tile(c.tile)), c.expected);
        EXPECT_EQ(p.tsumoFlag, c.expected);
        if (c.expected) {
            EXPECT_EQ(p.winningTile, Tile(c.tile));
        }
        TearDown();
    }
}

TEST_F(WinChecksTest, EveryWaitRuleOnRon) {
    // Shanpon on the white dragon and 2m: the white completes with yakuhai, the 2m without.
    SetHand(P(1), "22m55z");
    LayOutMelds(P(1), "c234p c678s c345m");
    MakeDiscard(0, "5z");
    EXPECT_GT(P(1).EvaluateWin(), 0) << "the white alone is worth a han";
    EXPECT_EQ(P(1).HasYakuForEveryWait(), 0);
    EXPECT_EQ(P(1).CanRon(0), 0);
    // A completion whose only yaku is haitei fails it.
    SetUp();
    table->LiveTilesLeft = 0;
    LayOutMelds(P(1), "c123p c678s");
    EXPECT_EQ(Tsumo(1, "234m88s34s", Tile("5s")), 0);
}

TEST_F(WinChecksTest, EveryWaitRuleScoresEachCompletionAsTheWinOnItsTile) {
    // Pinfu alone, waiting on 1s and 4s: each completion is a two-sided wait of its own tile,
    // so the hand keeps pinfu whatever tile completes it, by ron and by tsumo.
    for (const char* tile : {"1s", "4s"}) {
        SetUp();
        EXPECT_EQ(Ron(1, "456m234p678s99p23s", tile), 1) << tile;
        EXPECT_EQ(P(1).bestResult[kWordPinfu], 1) << tile;
        SetUp();
        EXPECT_EQ(Tsumo(1, "456m234p678s99p23s", Tile(tile)), 1) << tile;
        EXPECT_EQ(P(1).bestResult[kWordPinfu], 1) << tile;
    }
    // The win's own tile and discard are what the check leaves behind.
    SetUp();
    ASSERT_EQ(Ron(2, "456m234p678s99p23s", "1s"), 1);
    EXPECT_EQ(P(2).winningTile, Tile("1s"));
    EXPECT_EQ(table->CurrentDiscard, Tile("1s"));
    SetUp();
    ASSERT_EQ(Tsumo(2, "456m234p678s99p23s", Tile("4s")), 1);
    EXPECT_EQ(P(2).hand[13], Tile("4s"));
}

TEST_F(WinChecksTest, EveryWaitRuleLeavesTheEvaluatedWin) {
    SetHand(P(2), "234m567p234s66p45s");
    MakeDiscard(1, "3s");
    P(2).ronFlag = 1;
    P(2).winningTile = table->CurrentDiscard;
    ASSERT_GT(P(2).EvaluateWin(), 0);
    // The slots, the result and the groups of the evaluated win are what the result screen
    // and the statistics read afterwards.
    P(2).yakumanSlots[kSlotDaisangen] = 1;
    int slots[kYakumanSlots];
    std::memcpy(slots, P(2).yakumanSlots, sizeof(slots));
    const YakuResult result = P(2).result;
    TileCode groups[12];
    std::memcpy(groups, P(2).groupTiles, sizeof(groups));
    ASSERT_EQ(P(2).HasYakuForEveryWait(), 1);
    EXPECT_EQ(std::memcmp(slots, P(2).yakumanSlots, sizeof(slots)), 0);
    EXPECT_EQ(std::memcmp(result.words, P(2).result.words, sizeof(result.words)), 0);
    EXPECT_EQ(std::memcmp(groups, P(2).groupTiles, sizeof(groups)), 0);
}

TEST_F(WinChecksTest, EveryWaitRuleWithYakuman) {
    // Every completion a yakuman.
    SetHand(P(2), "555z666z777z11m23p");
    MakeDiscard(1, "4p");
    EXPECT_EQ(P(2).CanRon(0), 1);
    EXPECT_EQ(P(2).bestResult[kWordHan], 257);
    EXPECT_EQ(P(2).yakumanSlots[kSlotDaisangen], 1) << "the evaluated win's slots stay";
    // Daisangen on the white, shousangen and two yakuhai on the 1m: either tile wins.
    for (const char* tile : {"5z", "1m"}) {
        SetUp();
        SetHand(P(2), "55z666z777z11m234p");
        MakeDiscard(1, tile);
        EXPECT_EQ(P(2).CanRon(0), 1) << tile;
    }
    // A furiten yakuman ron is the penalty: offered to the human, never taken by a computer.
    SetUp();
    Discards(0, "4p");
    SetHand(P(0), "555z666z777z11m23p");
    MakeDiscard(3, "1p");
    EXPECT_EQ(P(0).CanRon(0), 1);
    EXPECT_EQ(P(0).bestResult[kWordHan], -1);
    EXPECT_LT(P(0).bestResult[kWordPoints], 0);
    Discards(2, "4p");
    SetHand(P(2), "555z666z777z11m23p");
    MakeDiscard(1, "1p");
    EXPECT_EQ(P(2).CanRon(0), 0);
    EXPECT_EQ(P(2).ronFlag, 0);
}

TEST_F(WinChecksTest, IntersectYakuTables) {
    YakuResult t[3];
    t[0][kWordHan] = 2, t[0][kWordTanyao] = 1, t[0][kWordPinfu] = 1;
    t[1][kWordHan] = 1, t[1][kWordTanyao] = 1;
    t[2][kWordHan] = 1, t[2][kWordPinfu] = 1;
    EXPECT_EQ(IntersectYakuTables(t, 2), 1);
    EXPECT_EQ(IntersectYakuTables(t, 3), 0);
    YakuResult y[3];
    y[0][kWordHan] = y[1][kWordHan] = 257;
    EXPECT_EQ(IntersectYakuTables(y, 2), 1);
    // A yakuman completion beside regular ones: the regular ones decide.
    y[2] = t[1];
    EXPECT_EQ(IntersectYakuTables(y, 3), 1);
    y[1] = YakuResult{};
    y[1][kWordHan] = 1, y[1][kWordDora] = 1;
    EXPECT_EQ(IntersectYakuTables(y, 3), 0);
    YakuResult dora[2];
    dora[0][kWordHan] = dora[1][kWordHan] = 2, dora[0][kWordDora] = dora[1][kWordDora] = 2;
    EXPECT_EQ(IntersectYakuTables(dora, 2), 0) << "dora alone is no yaku";
}

TEST_F(WinChecksTest, JokerTsumoInRiichiWinsOnlyWhenItCompletes) {
    const TileCode joker = kTileJoker | kTileWhite;
    for (bool tenpai : {true, false}) {
        SetUp();
        Player& p = P(1);
        p.riichi = p.ippatsu = 1;
        const int r = Tsumo(1, tenpai ? "234m567p234s66p45s" : "134m567p234s66p45s", joker);
        EXPECT_EQ(r, tenpai ? 1 : 0);
        EXPECT_EQ(p.tsumoFlag, tenpai ? 1 : 0);
        if (tenpai) {
            EXPECT_GT(p.bestResult[kWordPoints], 0);
        }
        EXPECT_EQ(p.hand[13], joker) << "the joker stays in the hand";
        TearDown();
    }
}

// ---------------------------------------------------------------------------------------------
// Riichi

TEST_F(WinChecksTest, RiichiPreconditions) {
    struct Case {
        const char* name;
        const char* hand;
        const char* melds;
        std::function<void(Player&)> prepare;
        int expected;
    };
    const char* ready = "234m567p234s66p45s1z";
    const std::vector<Case> cases = {
        {"concealed and tenpai", ready, "", nullptr, 1},
        {"900 points", ready, "", [](Player& p) { p.points = 900; }, 0},
        {"1000 points", ready, "", [](Player& p) { p.points = 1000; }, 1},
        {"three live tiles", ready, "", [](Player&) { TableState::GetInstance()->LiveTilesLeft = 3; }, 0},
        {"four live tiles", ready, "", [](Player&) { TableState::GetInstance()->LiveTilesLeft = 4; }, 1},
        {"already in riichi", ready, "", [](Player& p) { p.riichi = 1; }, 0},
        {"thirteen tiles", "234m567p234s66p45s", "", nullptr, 0},
        {"not tenpai", "234m567p234s66p47s1z", "", nullptr, 0},
        {"concealed kan", "567p234s66p45s1z", "k2222m", nullptr, 1},
        {"open hand", "567p234s66p45s1z", "c234m", nullptr, 0},
        {"right after one pon, option on", "567p234s66p45s1z", "p222m",
         [](Player& p) { SetOptionOn(kOptionRiichiAfterOnePon, true), p.justCalled = 1; }, 1},
        {"right after one pon, option off", "567p234s66p45s1z", "p222m",
         [](Player& p) { p.justCalled = 1; }, 0},
        {"right after a chi, option on", "567p234s66p45s1z", "c234m",
         [](Player& p) { SetOptionOn(kOptionRiichiAfterOnePon, true), p.justCalled = 1; }, 0},
        {"a pon not just made, option on", "567p234s66p45s1z", "p222m",
         [](Player&) { SetOptionOn(kOptionRiichiAfterOnePon, true); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Player& p = P(0);
        SetHand(p, c.hand);
        LayOutMelds(p, c.melds);
        if (c.prepare) c.prepare(p);
        const int points = p.points;
        const int riichi = p.riichi;
        EXPECT_EQ(p.CheckRiichi(), c.expected);
        EXPECT_EQ(p.riichiOffer, c.expected);
        EXPECT_EQ(p.riichi, riichi) << "the human declares through the action bar";
        EXPECT_EQ(p.points, points);
        TearDown();
    }
}

TEST_F(WinChecksTest, ComputerDeclaresAtOnceAndDiscardsTheMostListedTile) {
    std::vector<int> said;
    static std::vector<int>* sink;
    sink = &said;
    Player::Hooks().sayLine = [](Player&, int e) { sink->push_back(e); };
    Player& p = P(2);
    SetHand(p, "234m567p234s66p45s1z");
    ASSERT_EQ(p.CheckRiichi(), 1);
    EXPECT_EQ(p.riichi, 1);
    EXPECT_EQ(p.points, 24000);
    EXPECT_EQ(table->RiichiSticks, 1);
    EXPECT_EQ(said, std::vector<int>{kSpeechRiichi});
    ASSERT_EQ(p.DiscardForRiichiCpu(), 1);
    EXPECT_EQ(TileIdentity(p.discards[0]), Tile("1z"));
    EXPECT_EQ(p.discards[0] & kTileRiichiDiscardFlags, kTileRiichiDiscardFlags);
}

TEST_F(WinChecksTest, RiichiTableOfANineGatesHand) {
    Player& p = P(0);
    SetHand(p, "11123455678999m");
    ASSERT_EQ(p.CheckRiichi(), 1);
    const std::vector<rules_test::RiichiEntry> recorded = RecordedRiichiTable(p);
    EXPECT_EQ(recorded, ReferenceRiichiTable(p));
    // Discarding a 5 leaves the pure nine-sided wait; every kind 1-9 of characters is a wait.
    std::map<TileCode, std::map<TileCode, int>> byDiscard;
    for (const auto& [discard, wait] : recorded) byDiscard[TileIdentity(discard)][wait] += 1;
    ASSERT_TRUE(byDiscard.count(Tile("5m")));
    EXPECT_EQ(byDiscard[Tile("5m")].size(), 9u);
    for (const auto& [wait, n] : byDiscard[Tile("5m")]) EXPECT_EQ(TileKind(wait), kKindCharacters);
    EXPECT_LE(recorded.size(), static_cast<size_t>(Player::kRiichiEntries));
}

TEST_F(WinChecksTest, RiichiTableMatchesThePlainSearch) {
    // Hands one tile from complete, seven pairs, thirteen orphans, red fives, five of a kind.
    const std::vector<const char*> hands = {
        "234m567p234s66p45s1z", "1122m3344p5566s7z7z", "19m19p19s1234567z5m", "19m19p19s123456z5m5m",
        "11112222333344m", "23406m067p22s345s9s", "1112223334445m5p", "111222333444m55p",
        "123456789999m11z", "22334455667788m", "1234567m1234567p", "22233334444555m",
    };
    for (const char* h : hands) {
        SetUp();
        Player& p = P(0);
        SetHand(p, h);
        p.CheckRiichi();
        EXPECT_EQ(RecordedRiichiTable(p), ReferenceRiichiTable(p)) << h;
        TearDown();
    }
}

TEST_F(WinChecksTest, RiichiTableMatchesThePlainSearchOnRandomHands) {
    int offered = 0;
    for (const std::vector<TileCode>& hand : rules_test::OneAwayHands(300, 7)) {
        Player& p = P(0);
        for (int i = 0; i < Player::kHandSlots; ++i) p.hand[i] = hand[i];
        const int r = p.CheckRiichi();
        const std::vector<rules_test::RiichiEntry> reference = ReferenceRiichiTable(p);
        ASSERT_EQ(RecordedRiichiTable(p), reference);
        EXPECT_EQ(r, reference.empty() ? 0 : 1);
        offered += r;
    }
    EXPECT_GT(offered, 30) << "the corpus holds tenpai hands";
}

// ---------------------------------------------------------------------------------------------
// Exhaustive draw: tenpai, nagashi and the payments

TEST_F(WinChecksTest, TenpaiAtDraw) {
    SetHand(P(0), "234m567p234s66p45s");
    EXPECT_EQ(P(0).CheckTenpaiAtDraw(), 1);
    EXPECT_EQ(P(0).tenpaiAtDraw, 1);
    for (int i = 0; i < 13; ++i) EXPECT_NE(P(0).hand[i] & kTileFaceUp, 0u);
    SetHand(P(1), "134m567p234s66p45s");
    P(1).tenpaiAtDraw = 1;
    EXPECT_EQ(P(1).CheckTenpaiAtDraw(), 0);
    EXPECT_EQ(P(1).tenpaiAtDraw, 0);
    EXPECT_EQ(P(1).hand[0] & kTileFaceUp, 0u);
    SetHand(P(2), "134m567p234s66p45s");
    P(2).riichi = 1;
    EXPECT_EQ(P(2).CheckTenpaiAtDraw(), 1) << "a riichi seat counts as tenpai";
    // Open hands, seven pairs and thirteen orphans waits.
    SetHand(P(3), "66p45s");
    LayOutMelds(P(3), "c234m c567p p222s");
    EXPECT_EQ(P(3).CheckTenpaiAtDraw(), 1);
    SetHand(P(3), "1122m3344p5566s7z");
    for (MeldRecord& m : P(3).melds) m = MeldRecord{};
    EXPECT_EQ(P(3).CheckTenpaiAtDraw(), 1);
    SetHand(P(3), "19m19p19s1234567z");
    EXPECT_EQ(P(3).CheckTenpaiAtDraw(), 1);
}

// A hand whose only wait is a fifth copy of a tile it holds four times is tenpai at the draw: the
// decomposition does not count copies. The complete-hand test reads it the same way, with and
// without jokers in the set.
TEST_F(WinChecksTest, AWaitOnAFifthCopyIsTenpaiForBothTests) {
    const struct {
        const char* hand;
        const char* wait;
    } cases[] = {{"5555z123m456m789m", "5z"}, {"1111m234p567p789s", "1m"}};
    for (uint32_t jokers : {0u, 0x200000u}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.hand << (jokers ? " with jokers" : ""));
            SetUp();
            SetOptionField(kOptionJokers, jokers);
            table->InitTileSet();
            Player& p = P(1);
            SetHand(p, c.hand);
            for (int k = 0; k < kTileKinds; ++k) {
                const TileCode q = TileIndexToCode(k);
                EXPECT_EQ(p.IsCompleteHand(q) != 0, q == Tile(c.wait)) << "kind " << k;
            }
            EXPECT_EQ(p.CheckTenpaiAtDraw(), 1);
            TearDown();
        }
    }
}

TEST_F(WinChecksTest, NineTerminals) {
    struct Case {
        const char* hand;
        uint32_t option;
        bool discarded;
        int expected;
    };
    const std::vector<Case> cases = {
        {"19m19p19s123z23456m", 0x2000, false, 0},  // nine kinds: refused (ten are needed)
        {"19m19p19s1234z2345m", 0x2000, false, 1},
        {"19m19p19s1234z2345m", 0x1000, false, 1},
        {"19m19p19s1234z2345m", 0x4000, false, 0},
        {"19m19p19s1234z2345m", 0x1000, true, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        SetOptionField(kOptionNineTerminals, c.option);
        SetHand(P(0), c.hand);
        if (c.discarded) Discards(0, "5p");
        EXPECT_EQ(P(0).IsNineTerminals(), c.expected) << c.hand << " option " << c.option;
        TearDown();
    }
    // A joker white dragon is a flagged word and no kind of its own.
    SetUp();
    SetOptionField(kOptionNineTerminals, 0x2000);
    SetHand(P(0), "19m19p19s123z2345m");
    P(0).hand[13] = kTileJoker | kTileWhite;
    EXPECT_EQ(P(0).IsNineTerminals(), 0);
    P(0).hand[13] = kTileWhite;
    EXPECT_EQ(P(0).IsNineTerminals(), 1);
}

TEST_F(WinChecksTest, NagashiDiscards) {
    EXPECT_EQ(P(0).CheckNagashiDiscards(), 1) << "no discards";
    Discards(0, "1m9p1z7z");
    EXPECT_EQ(P(0).CheckNagashiDiscards(), 1);
    Discards(1, "1m2p");
    EXPECT_EQ(P(1).CheckNagashiDiscards(), 0);
    Discards(2, "1m");
    Discards(2, "9s", kTileClaimed);
    EXPECT_EQ(P(2).CheckNagashiDiscards(), 0);
    Discards(3, "1m");
    Discards(3, "9s", kTileRiichiDiscardFlags);
    EXPECT_EQ(P(3).CheckNagashiDiscards(), 1) << "a riichi discard is no claim";
}

TEST_F(WinChecksTest, NagashiSettlement) {
    struct Case {
        const char* name;
        std::array<bool, 4> qualifies;
        bool optionOff;
        std::array<int, 4> expected;
        int paid;
    };
    const std::vector<Case> cases = {
        {"dealer", {true, false, false, false}, false, {12000, -4000, -4000, -4000}, 1},
        {"non-dealer", {false, false, true, false}, false, {-4000, -2000, 8000, -2000}, 1},
        {"two seats: the first by seat wind only", {false, true, false, true}, false,
         {-4000, 8000, -2000, -2000}, 1},
        {"option off", {true, false, false, false}, true, {0, 0, 0, 0}, 0},
        {"nobody", {false, false, false, false}, false, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SetOptionField(kOptionNagashiMangan, c.optionOff ? 0x40000 : 0);
        for (int i = 0; i < 4; ++i) {
            Discards(i, c.qualifies[i] ? "1m9s" : "1m5s");
            SetHand(P(i), i == 2 ? "234m567p234s66p45s" : "134m567p234s66p47s");
        }
        EXPECT_EQ(SettleNagashiMangan(), c.paid);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(P(i).pendingChange, c.expected[i]) << "seat " << i;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(P(i).tenpaiAtDraw, i == 2 ? 1 : 0) << "seat " << i;
        TearDown();
    }
}

TEST_F(WinChecksTest, NagashiAfterTheSeatsRotated) {
    // The dealer is the seat with wind 1, wherever it sits in object order.
    SetOptionField(kOptionNagashiMangan, 0);
    for (int i = 0; i < 4; ++i) P(i).RotateSeatBack();  // seat 1 deals
    Discards(0, "1m9s");
    Discards(1, "1m5s");
    Discards(2, "1m5s");
    Discards(3, "1m5s");
    EXPECT_EQ(SettleNagashiMangan(), 1);
    EXPECT_EQ(P(0).pendingChange, 8000);
    EXPECT_EQ(P(1).pendingChange, -4000);
}

TEST_F(WinChecksTest, TenpaiPayments) {
    struct Case {
        std::array<bool, 4> tenpai;
        bool option;
        std::array<int, 4> expected;
    };
    const std::vector<Case> cases = {
        {{true, false, false, false}, true, {3000, -1000, -1000, -1000}},
        {{true, false, true, false}, true, {1500, -1500, 1500, -1500}},
        {{true, true, true, false}, true, {1000, 1000, 1000, -3000}},
        {{true, true, true, true}, true, {0, 0, 0, 0}},
        {{false, false, false, false}, true, {0, 0, 0, 0}},
        {{true, false, false, false}, false, {0, 0, 0, 0}},
    };
    static std::vector<int>* sink;
    for (const Case& c : cases) {
        SetUp();
        std::vector<int> said;
        sink = &said;
        Player::Hooks().sayLine = [](Player&, int e) { sink->push_back(e); };
        SetOptionOn(kOptionNotenPenalty, c.option);
        std::vector<int> lines;
        for (int i = 0; i < 4; ++i) {
            SetHand(P(i), c.tenpai[i] ? "234m567p234s66p45s" : "134m567p234s66p47s");
            lines.push_back(c.tenpai[i] ? kSpeechTenpai : kSpeechNoten);
        }
        SettleTenpaiPayments();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(P(i).pendingChange, c.expected[i]) << "seat " << i;
            EXPECT_EQ(P(i).tenpaiAtDraw, c.tenpai[i] ? 1 : 0);
        }
        EXPECT_EQ(said, lines);
        TearDown();
    }
}

// ---------------------------------------------------------------------------------------------
// A ron passed for a call or a draw

// A seat offered a ron that calls or draws instead has passed it: every call and every draw,
// live or replacement, clears its ron flag.
TEST_F(WinChecksTest, EveryCallAndDrawClearsAPassedRon) {
    struct Case {
        const char* name;
        const char* hand;
        const char* melds;
        std::function<int(Player&)> act;
    };
    auto onDiscard = [this](const char* tile, std::function<int(Player&)> call) {
        return [this, tile, call](Player& p) {
            MakeDiscard(0, tile);
            return call(p);
        };
    };
    auto ownTurn = [this](std::function<int(Player&)> call) {
        return [this, call](Player& p) {
            table->CurrentDiscard = 0;
            table->LastDiscarder = &P(0);
            return call(p);
        };
    };
    const std::vector<Case> cases = {
        {"pon", "55p19m19s1234567z", "", onDiscard("5p", [](Player& p) { return p.CanPon() && p.Pon(); })},
        {"chi", "46p19m19s1234567z", "", onDiscard("5p", [](Player& p) { return p.ListChiOptions() && p.Chi(0); })},
        {"open kan", "555p19m19s123456z", "",
         onDiscard("5p", [](Player& p) { return p.CheckDiscardCall() && p.OpenKan(); })},
        {"added kan", "5p19m19s123467z", "p555p",
         ownTurn([](Player& p) { return p.CheckAddedKan() && p.AddedKan(0); })},
        {"concealed kan", "5555p19m19s123456z", "",
         ownTurn([](Player& p) { return p.CheckClosedKan() && p.ConcealedKan(0); })},
        {"live draw", "19m19p19s1234567z", "", ownTurn([](Player& p) { return p.DrawFromWall(); })},
        {"replacement draw", "19m19p19s1234567z", "", ownTurn([](Player& p) { return p.DrawFromDeadWall(); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        platform::FakeClock clock(91);
        table->SetUpWall();
        table->LiveTilesLeft = 40;
        Player& p = P(1);
        SetHand(p, c.hand);
        LayOutMelds(p, c.melds);
        p.ronFlag = 1;  // offered a ron on an earlier discard and passed it
        ASSERT_EQ(c.act(p), 1);
        EXPECT_EQ(p.ronFlag, 0);
        TearDown();
    }
}

// Offered both a ron and the open kan on a discarded 1m, the human takes the kan and wins on
// the replacement 4m: a tsumo on the 4m that all three seats pay, not a ron on the 1m.
TEST_F(WinChecksTest, AWinOnTheReplacementTileAfterAPassedRonIsATsumo) {
    platform::FakeClock clock(13);
    table->SetUpWall();
    table->Wall[kReplacementDrawIndex[0]] = Tile("4m") | kTileFaceDown;
    Player& p = P(0);
    SetHand(p, "111m23m456m789m11z");
    MakeDiscard(3, "1m");
    ASSERT_EQ(p.CanRon(0), 1);
    ASSERT_EQ(p.CheckOpenKanOffer(), 1);
    ASSERT_EQ(p.OpenKan(), 1);
    ASSERT_EQ(p.DrawFromDeadWall(), 1);
    ASSERT_EQ(p.CanTsumo(), 1);
    EXPECT_EQ(p.ronFlag, 0);
    EXPECT_EQ(p.tsumoFlag, 1);
    p.SetWinningTile();
    EXPECT_EQ(TileIdentity(p.winningTile), Tile("4m"));
    ASSERT_GT(p.EvaluateWin(), 0);
    p.SettleWin();
    EXPECT_LT(P(1).pendingChange, 0);
    EXPECT_EQ(P(2).pendingChange, P(1).pendingChange);
    EXPECT_EQ(P(3).pendingChange, P(1).pendingChange) << "the kan tile's discarder pays as the others";
    EXPECT_EQ(p.pendingChange, -3 * P(1).pendingChange);
}

// The human turns a pon of red dragons into an added kan and wins on the replacement 9p: the
// win scores rinshan, not chankan, which counts only for a ron on the added tile.
TEST_F(WinChecksTest, AWinOnTheReplacementTileAfterAnAddedKanIsNoChankan) {
    platform::FakeClock clock(17);
    table->SetUpWall();
    table->Wall[kReplacementDrawIndex[0]] = Tile("9p") | kTileFaceDown;
    table->CallsThisHand = 1;  // the pon
    Player& p = P(0);
    SetHand(p, "7z123m456m789s9p");
    LayOutMelds(p, "p777z");
    table->CurrentDiscard = 0;
    table->LastDiscarder = &P(3);
    ASSERT_EQ(p.CheckAddedKan(), 1);
    ASSERT_EQ(p.AddedKan(0), 1);
    ASSERT_EQ(table->ChankanInProgress, 1);
    ASSERT_EQ(p.DrawFromDeadWall(), 1);
    EXPECT_EQ(table->ChankanInProgress, 0);
    ASSERT_EQ(p.CanTsumo(), 1);
    p.SetWinningTile();
    ASSERT_EQ(p.EvaluateWin(), 2);
    EXPECT_EQ(p.bestResult[kWordRinshanKaihou], 1);
    EXPECT_EQ(p.bestResult[kWordChankan], 0);
    EXPECT_EQ(p.bestResult[kWordYakuhai], 1);
}

// ---------------------------------------------------------------------------------------------
// Mirror-discard win

TEST_F(WinChecksTest, MirrorDiscardWin) {
    SetOptionOn(kOptionFiveDealerDiscards, true);
    Discards(0, "1m5p7s2z9m");
    Discards(2, "1m5p7s2z");
    SetHand(P(2), "134m567p234s66p47s");
    MakeDiscard(2, "9m");
    EXPECT_EQ(P(2).CheckMirrorDiscardWin(), 1);
    EXPECT_EQ(P(2).EvaluateWin(), 1);
    EXPECT_EQ(P(2).bestResult[kWordMirrorDiscard], 1);
    EXPECT_EQ(P(2).bestResult[kWordPoints], 8000);
    EXPECT_EQ(P(2).ronFlag, 1);
    EXPECT_EQ(P(0).CheckMirrorDiscardWin(), 0) << "not for the dealer";
    SetOptionOn(kOptionFiveDealerDiscards, false);
    EXPECT_EQ(P(2).CheckMirrorDiscardWin(), 0);
}

}  // namespace
