// Whole hands played out at random: deals, draws, calls, kans and discards until the wall runs
// out, with every complete hand evaluated. Checks the hand-size invariants and that the
// evaluation agrees with the complete-hand test. ZORV_SOAK_DEALS sets the number of deals (the
// default keeps CI short), so that long soaks can run outside CI.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/clock.h"
#include "platform/random.h"
#include "rules_fixture.h"
#include "soak_settings.h"

namespace {

using rules_test::RulesTest;
using rules_test::SetOptionField;
using rules_test::SetOptionOn;

using DealSoakTest = RulesTest;

int MeldTiles(const Player& p) { return 3 * p.GetMeldCount(); }

// ZORV_SOAK_DEALS when it holds a positive count, else `fallback`.
int SoakDeals(int fallback) { return soak::CountFromEnv("ZORV_SOAK_DEALS", fallback); }

// The slot (1-based) of the least connected tile: fewest equal or neighbouring tiles.
int LeastUsefulSlot(const Player& p) {
    const int count = p.CountHandTiles();
    int best = count, bestScore = 1000;
    for (int i = 0; i < count; ++i) {
        const TileCode t = TileIdentity(p.hand[i]);
        int score = 0;
        for (int j = 0; j < count; ++j) {
            if (j == i) continue;
            const TileCode u = TileIdentity(p.hand[j]);
            if (u == t) score += 3;
            else if (IsSuited(t) && TileKind(u) == TileKind(t) && (u + 1 == t || t + 1 == u)) score += 2;
            else if (IsSuited(t) && TileKind(u) == TileKind(t) && (u + 2 == t || t + 2 == u)) score += 1;
        }
        score = score * 8 + static_cast<int>(platform::Rand() % 8);
        if (score < bestScore) {
            bestScore = score;
            best = i + 1;
        }
    }
    return best;
}

TEST_F(DealSoakTest, RandomHandsKeepTheirShape) {
    SetOptionField(0x20000007, 0x7);  // red fives in every suit
    SetOptionOn(kOptionRevealOnFourVisible, true);
    platform::FakeClock clock(1000);
    int evaluations = 0;
    const int deals = SoakDeals(150);
    for (int deal = 0; deal < deals; ++deal) {
        clock.Advance(37);
        table->SetUpWall();
        for (int s = 0; s < 4; ++s) {
            P(s).ResetForHand();
            P(s).SetSeatWind(kTileEast + s);
            P(s).TakeTilesFromWall(s, 13);
            P(s).SortHand();
        }
        int turn = 0;
        bool over = false;
        for (int step = 0; step < 200 && !over; ++step) {
            Player& p = P(turn);
            if (!p.DrawFromWall()) break;
            // Own-turn kans now and then.
            if (p.CheckSelfCalls() && platform::Rand() % 2 && p.kanOptionCount > 0) {
                const KanOption k = p.kanOptions[0];
                const int made = k.kind == kMeldAddedKan ? p.AddedKan(0) : p.ConcealedKan(0);
                if (made && !p.DrawFromDeadWall()) break;
            }
            ASSERT_EQ(p.CountHandTiles() + MeldTiles(p), 14) << deal << " " << step;
            if (p.IsCompleteHand(0)) {
                p.tsumoFlag = 1;
                p.SetWinningTile();
                const int r = p.EvaluateWin();
                ++evaluations;
                if (r > 0) {
                    EXPECT_GT(p.bestResult[5], 0);
                    over = true;
                    break;
                }
                p.tsumoFlag = 0;
            }
            // Discard the least connected tile.
            const int count = p.CountHandTiles();
            ASSERT_EQ(p.DiscardClicked(LeastUsefulSlot(p)) || p.DiscardClicked(count), 1);
            ASSERT_EQ(p.CountHandTiles() + MeldTiles(p), 13);
            // Rons and calls by the others.
            int next = (turn + 1) % 4;
            for (int o = 1; o < 4 && !over; ++o) {
                Player& q = P((turn + o) % 4);
                if (q.IsCompleteHand(table->CurrentDiscard)) {
                    q.ronFlag = 1;
                    q.winningTile = table->CurrentDiscard;
                    const int r = q.EvaluateWin();
                    ++evaluations;
                    EXPECT_GE(r, -1);
                    if (r > 0) {
                        EXPECT_GT(q.bestResult[5], 0);
                        over = true;
                    }
                    q.ronFlag = 0;
                }
            }
            if (over) break;
            for (int o = 1; o < 4; ++o) {
                Player& q = P((turn + o) % 4);
                if (q.CanPon() && platform::Rand() % 4 == 0) {
                    ASSERT_EQ(q.Pon(), 1);
                    next = -1;
                    turn = (turn + o) % 4;
                    break;
                }
                if (q.ListChiOptions() && platform::Rand() % 4 == 0) {
                    ASSERT_EQ(q.Chi(0), 1);
                    next = -1;
                    turn = (turn + o) % 4;
                    break;
                }
            }
            if (next >= 0) {
                turn = next;
                continue;
            }
            // The caller discards without drawing.
            Player& c = P(turn);
            ASSERT_EQ(c.CountHandTiles() + MeldTiles(c), 14);
            ASSERT_EQ(c.DiscardClicked(LeastUsefulSlot(c)) || c.DiscardClicked(c.CountHandTiles()), 1);
            turn = (turn + 1) % 4;
        }
        for (int s = 0; s < 4; ++s) {
            EXPECT_LE(P(s).CountDiscards(), Player::kDiscardSlots);
            EXPECT_LE(P(s).GetMeldCount(), 4);
        }
        EXPECT_GE(table->LiveTilesLeft, 0);
    }
    EXPECT_GT(evaluations, 10);
    RecordProperty("evaluations", evaluations);
}

}  // namespace
