// Whole matches of four computer seats played through the rules and the computer opponents:
// the deal and the target plans, draws with the tsumo and riichi checks, the computer's discards,
// the claims on every discard (ron in turn order, then pon, then chi), exhaustive draws with
// nagashi and tenpai payments, the settlement with the score counts, the dealer rotation and the
// end of the match with its final ranking. After every step the harness checks that no tile is
// lost or made, that no point is lost or made, that hands keep their size, and that every win
// holds a yaku. A fixed seed repeats the same matches.
//
// ZORV_SOAK_MATCHES sets the number of matches of every option set (the default keeps CI short),
// so that long soaks can run outside CI; a failure names the seed that replays its match alone.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ai/cpu_opponents.h"
#include "options/config.h"
#include "platform/clock.h"
#include "rules/payments.h"
#include "rules/player.h"
#include "rules/rules_fixture.h"
#include "rules/soak_settings.h"
#include "rules/table_state.h"

namespace {

using soak::OptionValue;
using soak::SoakSetting;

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
    int mirrorWins = 0;
    int chis = 0;
    uint64_t pointsDigest = 0;  // every match's final points, folded in order
};

enum class HandEnd { kNone, kTsumo, kRon, kExhaustiveDraw, kAbortiveDraw };

// Matches of each option set: ZORV_SOAK_MATCHES when it holds a positive count, else `fallback`.
int SoakMatches(int fallback) { return soak::CountFromEnv("ZORV_SOAK_MATCHES", fallback); }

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
        if (winner.bestResult[kWordMirrorDiscard] != 0) {
            // A mirror-discard win scores its fixed points and no han.
            EXPECT_EQ(winner.bestResult[kWordPoints], 8000) << where;
            return;
        }
        EXPECT_GT(han, 0) << where;
        if (han < 257) {
            // Dora alone make no win.
            int yaku = 0;
            for (int w = kWordMenzenTsumo; w < YakuResult::kWords; ++w) {
                if (w == kWordDora || w == kWordLocalDoraPinMan || w == kWordLocalDoraPinSou) continue;
                yaku += winner.bestResult[w];
            }
            EXPECT_GT(yaku, 0) << where << HandText(winner);
        }
        EXPECT_GT(winner.bestResult[kWordPoints], 0) << where;
        EXPECT_EQ(winner.bestResult[kWordFuritenMark], 0) << where;
    }

    static std::string HandText(const Player& p) {
        char buf[64];
        std::string out = " hand";
        for (TileCode t : p.hand) {
            std::snprintf(buf, sizeof(buf), " %08x", t);
            out += buf;
        }
        for (const MeldRecord& m : p.melds) {
            if (m.type == 0) continue;
            std::snprintf(buf, sizeof(buf), " meld%d %08x %08x %08x %08x", m.type, m.tiles[0], m.tiles[1],
                          m.tiles[2], m.tiles[3]);
            out += buf;
        }
        std::snprintf(buf, sizeof(buf), " win %08x han %d pts %d", p.winningTile, p.bestResult[kWordHan],
                      p.bestResult[kWordPoints]);
        return out + buf;
    }

    // Kinds that complete a 13-tile hand (with its melds).
    static std::array<bool, kTileKinds> Waits(const Player& p) {
        std::array<bool, kTileKinds> waits{};
        for (int k = 0; k < kTileKinds; ++k) waits[k] = p.IsCompleteHand(TileIndexToCode(k)) != 0;
        return waits;
    }
    static bool IsTenpai(const Player& p) {
        for (bool w : Waits(p)) {
            if (w) return true;
        }
        return false;
    }

    // A ron winner may not wait on a tile of its own discard row.
    static void ExpectNotOwnDiscardFuriten(const Player& winner, const std::string& where) {
        const std::array<bool, kTileKinds> waits = Waits(winner);
        for (TileCode d : winner.discards) {
            const TileCode id = TileIdentity(d);
            if (id == 0) continue;
            EXPECT_FALSE(waits[TileCodeToIndex(id)]) << where << " waits on its own discard " << id;
        }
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
                // A seat in riichi wins on every tile that completes its hand.
                const bool riichiComplete = p.riichi && p.IsCompleteHand(0);
                const int tsumo = p.CanTsumo();
                if (riichiComplete) {
                    EXPECT_EQ(tsumo, 1) << where << " riichi tsumo refused" << HandText(p);
                }
                if (tsumo) {
                    // A joker drawn in riichi with ippatsu stands for any tile.
                    if ((p.winningTile & kTileJoker) == 0) {
                        EXPECT_TRUE(p.IsCompleteHand(0)) << where << " tsumo" << HandText(p);
                    }
                    const YakuResult offered = p.bestResult;
                    p.EvaluateWin();
                    for (int w = 0; w < YakuResult::kWords; ++w) {
                        EXPECT_EQ(p.bestResult[w], offered[w]) << where << " word " << w;
                    }
                    winner = &p;
                    end = HandEnd::kTsumo;
                    break;
                }
            }
            if (Config::GetInstance()->GetOption(kOptionNineTerminals) == 0x1000 && p.IsNineTerminals()) {
                end = HandEnd::kAbortiveDraw;
                break;
            }
            // The computer's discard, a riichi discard when it declares.
            const int wasRiichi = p.riichi;
            const int pointsBefore = p.points;
            std::array<TileCode, Player::kHandSlots> before{};
            for (int i = 0; i < Player::kHandSlots; ++i) before[i] = TileIdentity(p.hand[i]);
            const int sticks = table->RiichiSticks;
            int discarded;
            if (p.CheckRiichi()) {
                EXPECT_EQ(wasRiichi, 0) << where;
                EXPECT_EQ(p.riichi, 1) << where;
                EXPECT_EQ(table->RiichiSticks, sticks + 1) << where;
                EXPECT_GE(pointsBefore, 1000) << where;
                const bool onePon = Config::GetInstance()->GetOption(kOptionRiichiAfterOnePon) &&
                                    p.GetMeldCount() == 1 && p.melds[0].type == kMeldPon;
                EXPECT_TRUE(p.AllMeldsConcealedKans() || onePon) << where << HandText(p);
                ++totals.riichiDeclared;
                discarded = p.DiscardForRiichiCpu();
                EXPECT_TRUE(IsTenpai(p)) << where << " riichi discard leaves no wait";
            } else {
                discarded = p.DiscardCpu();
            }
            ASSERT_EQ(discarded, 1) << where << " discard";
            if (wasRiichi) {
                // In riichi the drawn tile goes; the rest of the hand stays as it was.
                std::array<TileCode, Player::kHandSlots> after{};
                for (int i = 0; i < Player::kHandSlots; ++i) after[i] = TileIdentity(p.hand[i]);
                std::array<TileCode, Player::kHandSlots> kept = before;
                kept[p.CountHandTiles()] = 0;
                EXPECT_EQ(after, kept) << where << " riichi hand changed";
                EXPECT_EQ(TileIdentity(table->CurrentDiscard), before[p.CountHandTiles()]) << where;
            }
            ASSERT_EQ(table->LastDiscarder, &p) << where;
            ASSERT_NE(table->CurrentDiscard, 0u) << where;
            ExpectHandSizes(nullptr, where + " discard");
            ExpectTilesConserved(where + " discard");
            ExpectPoints(where + " discard");
            if (HasFatalFailure()) return;

            // The five-discard mirror win, then the claims: ron from the seat after the
            // discarder on, then pon, then chi.
            for (int o = 0; o < kSeats && !winner; ++o) {
                Player& q = AtSeat((turn + o) % kSeats);
                if (q.CheckMirrorDiscardWin()) {
                    winner = &q;
                    table->LastDiscarder = &AtSeat(0);
                }
            }
            if (winner) {
                EXPECT_NE(winner->seatWind, 1) << where << " mirror win by the dealer";
                // The match evaluates the win before it settles it.
                EXPECT_EQ(winner->EvaluateWin(), 1) << where << " mirror win";
                EXPECT_EQ(winner->bestResult[kWordMirrorDiscard], 1) << where;
                EXPECT_EQ(winner->ronFlag, 1) << where << " the dealer pays a mirror win";
                ++totals.mirrorWins;
                end = HandEnd::kRon;
                break;
            }
            for (int o = 1; o < kSeats && !winner; ++o) {
                Player& q = AtSeat((turn + o) % kSeats);
                bool riichiWins = false;
                if (q.riichi && q.IsCompleteHand(table->CurrentDiscard)) {
                    riichiWins = true;
                    const std::array<bool, kTileKinds> waits = Waits(q);
                    for (TileCode d : q.discards) {
                        if (TileIdentity(d) != 0 && waits[TileCodeToIndex(TileIdentity(d))]) riichiWins = false;
                    }
                }
                const int ron = q.CanRon(0);
                if (riichiWins) {
                    EXPECT_EQ(ron, 1) << where << " riichi ron refused" << HandText(q);
                }
                if (ron) winner = &q;
            }
            if (winner) {
                EXPECT_TRUE(winner->IsCompleteHand(table->CurrentDiscard)) << where << " ron";
                ExpectNotOwnDiscardFuriten(*winner, where + " ron");
                // The win scores the same when the match evaluates it again.
                const YakuResult offered = winner->bestResult;
                winner->EvaluateWin();
                for (int w = 0; w < YakuResult::kWords; ++w) {
                    EXPECT_EQ(winner->bestResult[w], offered[w]) << where << " word " << w;
                }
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
                EXPECT_EQ(caller->riichi, 0) << where << " a seat in riichi called";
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
        const int repeats = table->DealerRepeats;
        const int sticks = table->RiichiSticks;
        Player* discarder = table->LastDiscarder;
        if (winner) {
            ExpectWinHasYaku(*winner, tag + " win");
            const int value = winner->bestResult[kWordPoints];
            EXPECT_EQ(value % 100, 0) << tag;
            winner->SettleWin();
            EXPECT_EQ(table->RiichiSticks, 0) << tag << " the winner takes the sticks";
            if (end == HandEnd::kRon) {
                EXPECT_EQ(winner->pendingChange, value + 300 * repeats + 1000 * sticks) << tag;
                EXPECT_EQ(discarder->pendingChange, -(value + 300 * repeats)) << tag;
                for (int s = 0; s < kSeats; ++s) {
                    if (&P(s) != winner && &P(s) != discarder) {
                        EXPECT_EQ(P(s).pendingChange, 0) << tag;
                    }
                }
            } else {
                int paid = 0;
                for (int s = 0; s < kSeats; ++s) {
                    if (&P(s) == winner) continue;
                    EXPECT_LT(P(s).pendingChange, 0) << tag;
                    paid -= P(s).pendingChange;
                }
                EXPECT_EQ(winner->pendingChange, paid + 1000 * sticks) << tag;
                // What the payers give is the win's value, rounded up per payer, plus the repeats.
                EXPECT_GE(paid, value + 300 * repeats) << tag;
                EXPECT_LT(paid, value + 300 * repeats + 300) << tag;
            }
        } else if (end == HandEnd::kExhaustiveDraw) {
            for (int s = 0; s < kSeats; ++s) {
                EXPECT_EQ(P(s).tenpaiAtDraw != 0, P(s).riichi != 0 || IsTenpai(P(s))) << tag << " seat " << s;
            }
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
        soak::ApplyOptions(setting);
        platform::FakeClock clock(setting.seed);
        for (int m = 0; m < setting.matches; ++m) {
            // A match depends on the clock at its start only: this seed replays it alone.
            const uint32_t matchSeed = clock.Now();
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
                                        " (seed " + std::to_string(matchSeed) + ") hand " +
                                        std::to_string(hands);
                const int winsBefore = TotalWins();
                PlayHand(clock, totals, tag);
                if (HasFatalFailure()) return totals;
                ++hands;
                Player& dealer = AtSeat(0);
                const int dealerWon = dealer.lastChange > 0 && TotalWins() > winsBefore;
                const int otherWon = !dealerWon && TotalWins() > winsBefore;
                over = CheckMatchEnd() == 1;
                if (dealerWon) {
                    EXPECT_EQ(dealer.seatWind, 1) << tag << " the winning dealer keeps the deal";
                }
                if (otherWon) {
                    EXPECT_NE(dealer.seatWind, 1) << tag << " the deal passes after a win";
                }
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

    int TotalWins() const {
        int n = 0;
        for (int s = 0; s < kSeats; ++s) n += seats[s]->wins;
        return n;
    }

    int startTotal_ = 0;
};

std::vector<OptionValue> FourRoundsOptions() {
    return {{kOptionMatchLength, 0x8},
            {kOptionStartingPoints, 0x80},
            {kOptionPlacementBonus, 0x10},
            {kOptionNoWinSettlement, 0},
            {kOptionNineTerminals, 0x1000},
            {kOptionRevealOnFourVisible, kOptionRevealOnFourVisible},
            {kOptionRiichiAfterOnePon, kOptionRiichiAfterOnePon},
            {kOptionFiveDealerDiscards, kOptionFiveDealerDiscards}};
}

const std::vector<SoakSetting>& Settings() {
    static const std::vector<SoakSetting> settings = {
        {"east-south", 1000, SoakMatches(24), {{kOptionMatchLength, 0x2}, {kOptionBust, kOptionBust}}},
        {"east-red-fives", 424242, SoakMatches(32),
         {{kOptionMatchLength, 0x1}, {0x20000007, 0x7}, {kOptionUraDora, kOptionUraDora}}},
        {"four-rounds", 31337, SoakMatches(8), FourRoundsOptions()},
        {"jokers", 2718, SoakMatches(20),
         {{kOptionMatchLength, 0x2},
          {kOptionJokers, 0x200000},
          {kOptionExtension, 0x100000},
          {kOptionPlacementBonus, 0x20},
          {kOptionEastRoundNoWinPayment, kOptionEastRoundNoWinPayment},
          {kOptionYakuForEveryWaitWaived, kOptionYakuForEveryWaitWaived},
          {kOptionNotenPenalty, 0}}},
    };
    return settings;
}

TEST_F(RulesSoakTest, ComputerMatchesKeepTilesAndPoints) {
    for (const SoakSetting& setting : Settings()) {
        const SoakTotals t = PlayMatches(setting);
        if (HasFatalFailure()) return;
        EXPECT_EQ(t.matches, setting.matches);
        EXPECT_GT(t.tsumoWins + t.ronWins, 0) << setting.name;
        RecordProperty(std::string(setting.name) + "_hands", t.hands);
        std::printf("%s: %d matches, %d hands: %d tsumo, %d ron, %d exhaustive, %d abortive; "
                    "%d riichi, %d pon, %d chi, %d mirror wins\n",
                    setting.name, t.matches, t.hands, t.tsumoWins, t.ronWins, t.exhaustiveDraws,
                    t.abortiveDraws, t.riichiDeclared, t.pons, t.chis, t.mirrorWins);
    }
}

// Matches of long soaks that end in a mirror-discard win, replayed alone by their seeds: the
// win is evaluated before it is checked and settled, and the dealer pays it.
TEST_F(RulesSoakTest, MirrorDiscardWinsOfLongSoaks) {
    for (uint32_t seed : {191694894u, 450804574u, 512802425u}) {
        const SoakSetting setting{"mirror", seed, 1, FourRoundsOptions()};
        const SoakTotals t = PlayMatches(setting);
        if (HasFatalFailure()) return;
        EXPECT_GT(t.mirrorWins, 0) << "seed " << seed;
    }
}

TEST_F(RulesSoakTest, TheSameSeedPlaysTheSameMatches) {
    const SoakSetting setting{"repeat", 777, 3, {{kOptionMatchLength, 0x2}, {0x20000007, 0x7}}};
    const SoakTotals first = PlayMatches(setting);
    if (HasFatalFailure()) return;
    const SoakTotals second = PlayMatches(setting);
    EXPECT_EQ(first.hands, second.hands);
    EXPECT_EQ(first.pointsDigest, second.pointsDigest);
    EXPECT_EQ(first.riichiDeclared, second.riichiDeclared);
    EXPECT_EQ(first.pons + first.chis, second.pons + second.chis);
}

}  // namespace
