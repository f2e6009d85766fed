// Whole matches of four computer seats played through the rules and the computer opponents:
// the deal and the target plans, draws with the tsumo and riichi checks, the computer's discards,
// the claims on every discard (ron in turn order, then pon, then chi), exhaustive draws with
// nagashi and tenpai payments, the settlement with the score counts, the dealer rotation and the
// end of the match with its final ranking. After every step the harness checks that no tile is
// lost or made, that no point is lost or made, that hands keep their size, and that every win
// holds a yaku. A fixed seed repeats the same matches.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "ai/cpu_opponents.h"
#include "app/config.h"
#include "platform/clock.h"
#include "rules/payments.h"
#include "rules/player.h"
#include "rules/rules_fixture.h"
#include "rules/table_state.h"

namespace {

using rules_test::RulesTest;
using rules_test::SetOptionField;
using rules_test::SetOptionOn;

constexpr int kSeats = 4;
// A match that runs past this many hands is reported as stuck.
constexpr int kMaxHandsPerMatch = 200;
// Turns of one hand: 70 live draws, so far fewer unless the rules lose track of the wall.
constexpr int kMaxTurnsPerHand = 400;

struct SoakTotals {
    int matches = 0;
    int hands = 0;
    int tsumoWins = 0;
    int ronWins = 0;
    int exhaustiveDraws = 0;
    int abortiveDraws = 0;
    int riichiDeclared = 0;
    int pons = 0;
    int chis = 0;
    uint64_t pointsDigest = 0;  // every match's final points, folded in order
};

// The option sets the matches run under.
struct SoakSetting {
    const char* name;
    uint32_t seed;
    int matches;
    uint32_t matchLength;  // kOptionMatchLength field value
    bool redFives;
    bool bust;
};

enum class HandEnd { kNone, kTsumo, kRon, kExhaustiveDraw, kAbortiveDraw };

class RulesSoakTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        InstallCpuOpponents();
    }

    // The player sitting at seat s (0 East ... 3 North) this hand.
    Player& AtSeat(int s) {
        for (int i = 0; i < kSeats; ++i) {
            if (P(i).seatIndex == s) return P(i);
        }
        ADD_FAILURE() << "no player at seat " << s;
        return P(0);
    }

    int PointsOnTable() const {
        int sum = 0;
        for (int i = 0; i < kSeats; ++i) sum += seats[i]->points;
        return sum + 1000 * table->RiichiSticks;
    }

    // Every tile of the set is in exactly one place: the live or dead wall, a hand, a meld, or
    // a discard row (a claimed discard counts in its meld only).
    void ExpectTilesConserved(const std::string& where) {
        std::array<int, kTileKinds> counts{};
        int total = 0;
        auto add = [&](TileCode t) {
            const TileCode id = TileIdentity(t);
            if (id == 0) return;
            counts[TileCodeToIndex(id)] += 1;
            ++total;
        };
        for (int i = table->NextDrawIndex; i < kTileSetSize; ++i) add(table->Wall[i]);
        for (int s = 0; s < kSeats; ++s) {
            const Player& p = P(s);
            for (TileCode t : p.hand) add(t);
            for (const MeldRecord& m : p.melds) {
                if (m.type == 0) continue;
                for (TileCode t : m.tiles) add(t);
            }
            for (TileCode t : p.discards) {
                if ((t & kTileClaimed) == 0) add(t);
            }
        }
        ASSERT_EQ(total, kTileSetSize) << where;
        for (int k = 0; k < kTileKinds; ++k) ASSERT_EQ(counts[k], 4) << where << " kind " << k;
        ASSERT_LE(table->NextDrawIndex + table->LiveTilesLeft, kDeadWallFirst) << where;
        ASSERT_GE(table->LiveTilesLeft, 0) << where;
    }

    // Hand size after a draw or call (the seat about to discard) or between turns.
    void ExpectHandSizes(const Player* toDiscard, const std::string& where) {
        for (int s = 0; s < kSeats; ++s) {
            const Player& p = P(s);
            const int n = p.CountHandTiles();
            ASSERT_LE(n, Player::kHandSlots) << where;
            ASSERT_LE(p.GetMeldCount(), Player::kMelds) << where;
            const int expected = &p == toDiscard ? 14 : 13;
            ASSERT_EQ(n + 3 * p.GetMeldCount(), expected) << where << " seat " << s;
            ASSERT_LE(p.CountDiscards(), Player::kDiscardSlots) << where;
        }
    }

    void ExpectPoints(const std::string& where) {
        ASSERT_EQ(PointsOnTable(), startTotal_) << where;
    }

    void ExpectWinHasYaku(const Player& winner, const std::string& where) {
        const int han = winner.bestResult[kWordHan];
        EXPECT_GT(han, 0) << where;
        EXPECT_GT(winner.bestResult[kWordPoints], 0) << where;
        EXPECT_EQ(winner.bestResult[kWordFuritenMark], 0) << where;
    }

    // The first riichi declarations and the four discards of the first go-round end the hand
    // without payment: four riichi, or four equal wind discards.
    bool AbortiveDrawAtTurnStart() {
        bool allRiichi = true;
        for (int s = 0; s < kSeats; ++s) allRiichi = allRiichi && P(s).riichi != 0;
        if (allRiichi) return true;
        TileCode first = 0;
        for (int s = 0; s < kSeats; ++s) {
            if (P(s).CountDiscards() != 1) return false;
            const TileCode d = TileIdentity(P(s).discards[0]);
            if (s == 0) first = d;
            if (d != first) return false;
        }
        return first >= kTileEast && first <= kTileNorth;
    }

    // Plays one hand from the deal to its settlement.
    void PlayHand(platform::FakeClock& clock, SoakTotals& totals, const std::string& tag) {
        for (int s = 0; s < kSeats; ++s) P(s).ResetForHand();
        clock.Advance(7919);
        table->SetUpWall();
        for (int s = 0; s < kSeats; ++s) {
            P(s).TakeTilesFromWall(P(s).seatIndex, 13);
            P(s).SortHand();
        }
        for (int s = 0; s < kSeats; ++s) P(s).PlanTargetYaku();
        ExpectTilesConserved(tag + " deal");
        ExpectHandSizes(nullptr, tag + " deal");
        if (HasFatalFailure()) return;

        HandEnd end = HandEnd::kNone;
        Player* winner = nullptr;
        int turn = 0;
        bool mustDraw = true;
        for (int step = 0; step < kMaxTurnsPerHand && end == HandEnd::kNone; ++step) {
            const std::string where = tag + " step " + std::to_string(step);
            Player& p = AtSeat(turn);
            if (mustDraw) {
                if (AbortiveDrawAtTurnStart()) {
                    end = HandEnd::kAbortiveDraw;
                    break;
                }
                if (!p.DrawFromWall()) {
                    if (!SettleNagashiMangan()) SettleTenpaiPayments();
                    end = HandEnd::kExhaustiveDraw;
                    break;
                }
                ExpectHandSizes(&p, where + " draw");
            if (HasFatalFailure()) return;
                if (p.CanTsumo()) {
                    p.EvaluateWin();
                    winner = &p;
                    end = HandEnd::kTsumo;
                    break;
                }
            }
            // The computer's discard, a riichi discard when it declares.
            const int wasRiichi = p.riichi;
            const int sticks = table->RiichiSticks;
            int discarded;
            if (p.CheckRiichi()) {
                EXPECT_EQ(wasRiichi, 0) << where;
                EXPECT_EQ(p.riichi, 1) << where;
                EXPECT_EQ(table->RiichiSticks, sticks + 1) << where;
                ++totals.riichiDeclared;
                discarded = p.DiscardForRiichiCpu();
            } else {
                discarded = p.DiscardCpu();
            }
            ASSERT_EQ(discarded, 1) << where << " discard";
            ASSERT_EQ(table->LastDiscarder, &p) << where;
            ASSERT_NE(table->CurrentDiscard, 0u) << where;
            ExpectHandSizes(nullptr, where + " discard");
            ExpectTilesConserved(where + " discard");
            ExpectPoints(where + " discard");
            if (HasFatalFailure()) return;

            // Claims: ron from the seat after the discarder on, then pon, then chi.
            for (int o = 1; o < kSeats && !winner; ++o) {
                Player& q = AtSeat((turn + o) % kSeats);
                if (q.CanRon(0)) winner = &q;
            }
            if (winner) {
                winner->EvaluateWin();
                end = HandEnd::kRon;
                break;
            }
            Player* caller = nullptr;
            for (int s = 0; s < kSeats && !caller; ++s) {
                if (P(s).TryPon()) {
                    caller = &P(s);
                    ++totals.pons;
                }
            }
            for (int s = 0; s < kSeats && !caller; ++s) {
                if (P(s).TryChi()) {
                    caller = &P(s);
                    ++totals.chis;
                    EXPECT_EQ(caller->seatIndex, (turn + 1) % kSeats) << where << " chi";
                }
            }
            if (caller) {
                EXPECT_NE(caller, &p) << where;
                ExpectHandSizes(caller, where + " call");
                ExpectTilesConserved(where + " call");
            if (HasFatalFailure()) return;
                turn = caller->seatIndex;
                mustDraw = false;
            } else {
                turn = (turn + 1) % kSeats;
                mustDraw = true;
            }
        }
        EXPECT_NE(end, HandEnd::kNone) << tag << " did not end";
        if (winner) {
            ExpectWinHasYaku(*winner, tag + " win");
            winner->SettleWin();
        }
        for (int guard = 0; guard < 100000; ++guard) {
            bool settled = true;
            for (int s = 0; s < kSeats; ++s) settled = P(s).StepScoreAnimation() == 1 && settled;
            if (settled) break;
        }
        for (int s = 0; s < kSeats; ++s) EXPECT_EQ(P(s).pendingChange, 0) << tag;
        ExpectPoints(tag + " settled");
        switch (end) {
            case HandEnd::kTsumo: ++totals.tsumoWins; break;
            case HandEnd::kRon: ++totals.ronWins; break;
            case HandEnd::kExhaustiveDraw: ++totals.exhaustiveDraws; break;
            case HandEnd::kAbortiveDraw: ++totals.abortiveDraws; break;
            case HandEnd::kNone: break;
        }
    }

    SoakTotals PlayMatches(const SoakSetting& setting) {
        SoakTotals totals;
        SetOptionField(kOptionMatchLength, setting.matchLength);
        SetOptionField(0x20000007, setting.redFives ? 0x7 : 0);
        SetOptionOn(kOptionBust, setting.bust);
        platform::FakeClock clock(setting.seed);
        for (int m = 0; m < setting.matches; ++m) {
            for (int s = 0; s < kSeats; ++s) {
                P(s).isCpu = 1;
                P(s).ResetForNewGame();
            }
            for (int s = 0; s < kSeats; ++s) P(s).SetSeatWind(kTileEast + s);
            startTotal_ = PointsOnTable();
            ++totals.matches;
            bool over = false;
            int hands = 0;
            while (!over && hands < kMaxHandsPerMatch) {
                const std::string tag = std::string(setting.name) + " match " + std::to_string(m) +
                                        " hand " + std::to_string(hands);
                PlayHand(clock, totals, tag);
                if (HasFatalFailure()) return totals;
                ++hands;
                over = CheckMatchEnd() == 1;
                ExpectPoints(tag + " match end test");
                // The seat winds stay a permutation of the four winds.
                int winds = 0;
                for (int s = 0; s < kSeats; ++s) winds |= 1 << P(s).seatWind;
                EXPECT_EQ(winds, 0x1E) << tag;
                for (int s = 0; s < kSeats; ++s) P(s).ClearTiles();
            }
            EXPECT_TRUE(over) << setting.name << " match " << m << " ran past " << kMaxHandsPerMatch
                              << " hands";
            totals.hands += hands;
            // Final placings are a permutation of 1-4 ordered by points.
            int placings = 0;
            for (int s = 0; s < kSeats; ++s) {
                placings |= 1 << P(s).placing;
                for (int t = 0; t < kSeats; ++t) {
                    if (P(s).placing < P(t).placing) {
                        EXPECT_GE(P(s).points, P(t).points);
                    }
                }
                totals.pointsDigest = totals.pointsDigest * 1000003u + static_cast<uint32_t>(P(s).points);
            }
            EXPECT_EQ(placings, 0x1E) << setting.name << " match " << m;
        }
        return totals;
    }

    int startTotal_ = 0;
};

constexpr SoakSetting kSettings[] = {
    {"east-south", 1000, 24, 2, false, true},
    {"east-red-fives", 424242, 32, 1, true, false},
};

TEST_F(RulesSoakTest, ComputerMatchesKeepTilesAndPoints) {
    for (const SoakSetting& setting : kSettings) {
        const SoakTotals t = PlayMatches(setting);
        if (HasFatalFailure()) return;
        EXPECT_EQ(t.matches, setting.matches);
        EXPECT_GT(t.tsumoWins + t.ronWins, 0) << setting.name;
        RecordProperty(std::string(setting.name) + "_hands", t.hands);
        std::printf("%s: %d matches, %d hands: %d tsumo, %d ron, %d exhaustive, %d abortive; "
                    "%d riichi, %d pon, %d chi\n",
                    setting.name, t.matches, t.hands, t.tsumoWins, t.ronWins, t.exhaustiveDraws,
                    t.abortiveDraws, t.riichiDeclared, t.pons, t.chis);
    }
}

TEST_F(RulesSoakTest, TheSameSeedPlaysTheSameMatches) {
    const SoakSetting setting{"repeat", 777, 3, 2, true, true};
    const SoakTotals first = PlayMatches(setting);
    if (HasFatalFailure()) return;
    const SoakTotals second = PlayMatches(setting);
    EXPECT_EQ(first.hands, second.hands);
    EXPECT_EQ(first.pointsDigest, second.pointsDigest);
    EXPECT_EQ(first.riichiDeclared, second.riichiDeclared);
    EXPECT_EQ(first.pons + first.chis, second.pons + second.chis);
}

}  // namespace
