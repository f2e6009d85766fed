/*
 * Pins down the odds and the bookkeeping of CompletionEstimator against a small, fully known
 * table. The fixture sets the wall, hand size and visible tiles, then each call gets a hand
 * multiset and, where it reserves, a reserved multiset, and the tests check the returned odds
 * together with what moved between the two. Reserved tiles lower the unseen and draw counts of
 * later lookups, so the order of calls inside one hand matters. Later tests build up from single
 * tiles and blocks to decomposition into runs and partials, and finally to whole hands.
 */
#include "ai/completion_estimator.h"

#include <gtest/gtest.h>

#include <vector>

#include "ai/draw_probability_table.h"

namespace {

// An identity holds the kind in its high byte and a zero-based number in its low byte, so M(1) is
// 0x1000 and M(9) is 0x1008. Tie-breaks compare these integers, which puts man above pin, pin
// above sou, and sou above the honours.
constexpr int kMan = 0x1000;
constexpr int kPin = 0x0800;
constexpr int kSou = 0x0400;
// Winds and dragons have consecutive numbers too, and the block code treats them by number just as
// it treats suit tiles.
constexpr int kEast = 0x200, kSouth = 0x201, kWest = 0x202, kNorth = 0x203;
constexpr int kWhite = 0x100, kGreen = 0x101, kRed = 0x102;

// Suit tile by its face value 1-9.
int M(int v) { return kMan + v - 1; }
int P(int v) { return kPin + v - 1; }
int S(int v) { return kSou + v - 1; }

// Expected values go through DrawProbability itself, so the tests fix the arguments passed (unseen
// tiles, copies left, draws left) and not the numbers in the table.
double DP(int n, int d, int b) { return DrawProbability(n, d, b); }

}  // namespace

// These printers stay outside the unnamed namespace because gtest finds PrintTo by
// argument-dependent lookup in the namespace of the printed type.
void PrintTo(const TileMultiset& m, std::ostream* os) {
    *os << "{" << std::hex;
    for (int t : m) *os << " 0x" << t;
    *os << " }" << std::dec;
}
// The type is written before std::hex takes effect, so it prints in decimal and only the tiles in
// hex. The closing std::dec restores the stream, since the base setting is sticky.
void PrintTo(const HandBlock& b, std::ostream* os) {
    *os << "{" << b.type << std::hex << ", 0x" << b.t1 << ", 0x" << b.t2 << ", 0x" << b.t3 << "}" << std::dec;
}

namespace {

class EstimatorTest : public ::testing::Test {
protected:
    // The deal: 70 live tiles, a 13-tile hand, only the first indicator seen unless a test adds more.
    void SetUpTable(std::initializer_list<int> visible = {}, int wall = 70, int handCount = 13) {
        // With the defaults the unseen count is 136 - 13 - 0 = 123, and every visible tile lowers
        // it by one. This touches only est: a test that sets up a second table must clear reserved
        // itself if it needs an empty one.
        est.Setup(wall, handCount, TileMultiset(visible));
    }
    CompletionEstimator est;
    // gtest builds a new fixture for each test, so this starts empty every time.
    TileMultiset reserved;
};

TEST_F(EstimatorTest, ReservePairOfAnUnheldTile) {
    SetUpTable();
    TileMultiset h{M(1), M(2)};
    // Two draws are needed. The second has one unseen tile, one copy and one draw fewer than the
    // first: 123, 4, 17 becomes 122, 3, 16.
    EXPECT_EQ(est.ReservePair(h, P(5), reserved), DP(123, 4, 17) * DP(122, 3, 16));
    EXPECT_EQ(reserved, (TileMultiset{P(5), P(5)}));
    EXPECT_EQ(h, (TileMultiset{M(1), M(2)}));
}

TEST_F(EstimatorTest, ReservePairByHeldCopies) {
    SetUpTable();
    TileMultiset h{P(5), M(1)};
    // The copy count stays 4 although one P5 is in the hand: the reserving methods subtract
    // visible and reserved tiles but not the hand's own.
    EXPECT_EQ(est.ReservePair(h, P(5), reserved), DP(123, 4, 17));
    EXPECT_EQ(h, (TileMultiset{M(1)}));
    EXPECT_EQ(reserved.count(P(5)), 2);

    // A pair takes exactly two copies, so the third stays in the hand for other blocks.
    TileMultiset h3{P(7), P(7), P(7)};
    reserved.clear();
    EXPECT_EQ(est.ReservePair(h3, P(7), reserved), 1.0);
    EXPECT_EQ(h3, (TileMultiset{P(7)}));
    EXPECT_EQ(reserved.count(P(7)), 2);
}

TEST_F(EstimatorTest, ReserveTripletWithoutEnoughCopiesChangesNothing) {
    SetUpTable({S(3), S(3)});
    TileMultiset h{M(1), M(2)};
    // With two S3 visible and none held, only two copies can still come, one short of a triplet. A
    // result of 0 must leave both multisets as they were, so that a caller can go on to another
    // block.
    EXPECT_EQ(est.ReserveTriplet(h, S(3), reserved), 0.0);
    EXPECT_EQ(est.ReserveTripletWithPon(h, S(3), reserved), 0.0);
    EXPECT_EQ(h, (TileMultiset{M(1), M(2)}));
    EXPECT_TRUE(reserved.empty());
}

TEST_F(EstimatorTest, ReserveTripletOddsByHeldCopies) {
    SetUpTable();
    struct Case {
        int held;
        double closed, pon;
    };
    const int n = 123;
    // Only the last missing tile may come from a pon, so only that factor changes its draw count,
    // from the own draws to the whole wall less the draws already used: 70 - 2 = 68 with none
    // held, 69 with one, 70 with two.
    const Case cases[] = {
        {0, DP(n, 4, 17) * DP(n - 1, 3, 16) * DP(n - 2, 2, 15), DP(n, 4, 17) * DP(n - 1, 3, 16) * DP(n - 2, 2, 68)},
        {1, DP(n, 4, 17) * DP(n - 1, 3, 16), DP(n, 4, 17) * DP(n - 1, 3, 69)},
        {2, DP(n, 4, 17), DP(n, 4, 70)},
        {3, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        for (bool pon : {false, true}) {
            TileMultiset h{M(9)};
            h.insert(S(4), c.held);
            reserved.clear();
            const double odds = pon ? est.ReserveTripletWithPon(h, S(4), reserved) : est.ReserveTriplet(h, S(4), reserved);
            // EXPECT_EQ compares doubles exactly, so expected products must be multiplied in the
            // same order as in the estimator. Rounding can make another grouping differ in the
            // last bit.
            EXPECT_EQ(odds, pon ? c.pon : c.closed) << "held " << c.held << " pon " << pon;
            EXPECT_EQ(h, (TileMultiset{M(9)})) << "held " << c.held;
            // All three copies end up reserved whether they were held or drawn, so later lookups
            // see the same number of reserved tiles in each case.
            EXPECT_EQ(reserved, (TileMultiset{S(4), S(4), S(4)})) << "held " << c.held;
        }
    }
}

TEST_F(EstimatorTest, TripletOddsWithoutBookkeeping) {
    SetUpTable({M(5)});
    // unseen = 136 - 1 - 13, copies exclude the hand's and the visible ones.
    const int n = 122;
    TileMultiset h{M(5), M(5), P(1)};
    // Unlike the reserving methods, this one also subtracts the hand's copies: 4 - 1 visible - 2
    // held leaves 1.
    EXPECT_EQ(est.TripletOddsClosed(h, M(5)), DP(n, 1, 17));
    EXPECT_EQ(est.TripletOddsWithPon(h, M(5)), DP(n, 1, 70));
    EXPECT_EQ(est.TripletOddsClosed(h, P(1)), DP(n, 3, 17) * DP(n - 1, 2, 16));
    EXPECT_EQ(est.TripletOddsWithPon(h, P(1)), DP(n, 3, 17) * DP(n - 1, 2, 69));
    EXPECT_EQ(est.TripletOddsClosed(h, S(2)), DP(n, 4, 17) * DP(n - 1, 3, 16) * DP(n - 2, 2, 15));
    TileMultiset h2{M(5), M(5), M(5)};
    // A held triplet gives 1.0 before the copies left matter, here with the fourth M5 visible.
    EXPECT_EQ(est.TripletOddsClosed(h2, M(5)), 1.0);
    SetUpTable({M(5), M(5)});
    EXPECT_EQ(est.TripletOddsWithPon(h, M(5)), 0.0);  // both other copies are seen
}

TEST_F(EstimatorTest, SequenceOdds) {
    SetUpTable({P(4), P(4), P(4)});
    const int n = 120;
    TileMultiset h{P(3), P(5)};
    // The arguments fall by the tile's place in the run and not by the number of tiles missing. P4
    // is second, so all three are lowered by one even though P3 is held and needs no draw.
    EXPECT_EQ(est.SequenceOdds(h, P(3), P(4), P(5)), DP(n - 1, 1 - 1, 16));  // the one P4 left, j = 1
    TileMultiset held{P(4)};
    // The held middle tile has no copy left outside the hand and the visible tiles.
    EXPECT_EQ(est.SequenceOdds(held, P(3), P(4), P(5)), 0.0);
    TileMultiset none;
    // With nothing held, place and draw order agree: the places 0, 1 and 2 give 4, 3 and 2 copies.
    EXPECT_EQ(est.SequenceOdds(none, S(1), S(2), S(3)), DP(n, 4, 17) * DP(n - 1, 3, 16) * DP(n - 2, 2, 15));
}

TEST_F(EstimatorTest, SequenceOddsWithChiByHeldMask) {
    const int t1 = S(2), t2 = S(3), t3 = S(4);
    SetUpTable({t1, t2, t2});
    const int n = 120, own = 17, chi = 25;
    for (int mask = 0; mask < 8; ++mask) {
        TileMultiset h;
        if (mask & 1) h.insert(t1);
        if (mask & 2) h.insert(t2);
        if (mask & 4) h.insert(t3);
        // Copies left are 4 less the visible ones (one t1, two t2, no t3), less one more if this
        // mask puts the tile in the hand.
        const int c1 = 3 - (mask & 1), c2 = 2 - (mask >> 1 & 1), c3 = 4 - (mask >> 2 & 1);
        // Only expected[mask] is meaningful in a given pass, because c1 to c3 are already lowered
        // for that mask. Here the steps count missing tiles, not places, and the last missing tile
        // gets the chi count. Mask 0 gives DP(120, 3, 17) * DP(119, 1, 16) * DP(118, 2, 23), and
        // mask 5, with only t2 missing, gives DP(120, 2, 25).
        const double expected[8] = {
            DP(n, c1, own) * DP(n - 1, c2 - 1, own - 1) * DP(n - 2, c3 - 2, chi - 2),
            DP(n, c2, own) * DP(n - 1, c3 - 1, chi - 1),
            DP(n, c1, own) * DP(n - 1, c3 - 1, chi - 1),
            DP(n, c3, chi),
            DP(n, c1, own) * DP(n - 1, c2 - 1, chi - 1),
            DP(n, c2, chi),
            DP(n, c1, chi),
            1.0,
        };
        EXPECT_EQ(est.SequenceOddsWithChi(h, t1, t2, t3), expected[mask]) << "mask " << mask;
    }
    // A tile with no copy left outside the hand and the visible tiles gives 0.
    SetUpTable({t2, t2, t2});
    // The three visible copies and the held one use up all four, so the result is 0 even though t2
    // itself needs no draw.
    TileMultiset h{t2};
    EXPECT_EQ(est.SequenceOddsWithChi(h, t1, t2, t3), 0.0);
}

TEST_F(EstimatorTest, SingleTileAndProductOfOdds) {
    SetUpTable();
    TileMultiset h{M(3)};
    EXPECT_EQ(est.SingleTileOdds(h, M(3), reserved), 1.0);
    EXPECT_TRUE(h.empty());
    EXPECT_EQ(reserved, (TileMultiset{M(3)}));
    // A drawn tile is reserved twice.
    EXPECT_EQ(est.SingleTileOdds(h, M(4), reserved), DP(122, 4, 16));
    EXPECT_EQ(reserved, (TileMultiset{M(3), M(4), M(4)}));

    // The product stops at the first zero and leaves the remaining tiles alone.
    SetUpTable({P(9), P(9), P(9), P(9)});
    TileMultiset h2{P(1), S(9)};
    reserved.clear();
    const int tiles[] = {P(1), P(9), S(9)};
    // P1 is moved before P9 is found to be exhausted, and that move is not undone. A zero from the
    // product can therefore leave the hand changed, unlike a zero from a single reservation.
    EXPECT_EQ(est.ProductOfOdds(h2, tiles, reserved), 0.0);
    EXPECT_EQ(h2, (TileMultiset{S(9)}));
    EXPECT_EQ(reserved, (TileMultiset{P(1)}));
    // An empty list is the empty product, 1.0.
    EXPECT_EQ(est.ProductOfOdds(h2, {}, reserved), 1.0);
}

TEST_F(EstimatorTest, NeededTilesOddsMovesHeldTilesAndDrawsTheRest) {
    SetUpTable();
    TileMultiset h{M(2), M(4), M(4)};
    const RequiredBlock run{2, M(2), M(3), M(4)};
    // M2 is held and moves first, so one tile is reserved when M3 is looked up. M4 then moves from
    // the hand, and only one of its two copies goes.
    EXPECT_EQ(est.NeededTilesOdds(h, run, reserved), DP(123 - 1, 4, 17 - 1));
    EXPECT_EQ(h, (TileMultiset{M(4)}));
    EXPECT_EQ(reserved, (TileMultiset{M(2), M(3), M(3), M(4)}));
}

TEST_F(EstimatorTest, BlockOddsOfATwoSidedPartialSumsBothWaits) {
    SetUpTable();
    TileMultiset h{P(3), P(4), S(1)};
    const double below = DP(123, 4, 17);
    const double above = DP(121, 4, 15);  // after the 2 is reserved twice
    // The two waits are added, not multiplied, since either tile completes the run. The held P3
    // and P4 leave the hand without being reserved; only the waits are, twice each.
    EXPECT_EQ(est.BlockOdds(h, {2, P(3), P(4), 0}, reserved), below + above);
    EXPECT_EQ(h, (TileMultiset{S(1)}));
    EXPECT_EQ(reserved, (TileMultiset{P(2), P(2), P(5), P(5)}));
}

TEST_F(EstimatorTest, BlockOddsNeededTilesByType) {
    SetUpTable();
    struct Case {
        HandBlock block;
        std::vector<int> hand;
        std::vector<int> reservedAfter;
    };
    // For a single tile (type 6) the needed tiles depend on its number: number 0 looks two up,
    // number 8 two down, and the rest take one on each side. So S(9) needs 7 and 8, S(5) needs 4
    // and 6, and kRed, number 2, needs 0x101 and 0x103.
    const Case cases[] = {
        {{3, M(8), M(9), 0}, {M(8), M(9)}, {M(7), M(7), M(8), M(9)}},   // 8-9 waits on 7
        {{3, M(1), M(2), 0}, {M(1), M(2)}, {M(1), M(2), M(3), M(3)}},   // 1-2 waits on 3
        {{4, P(4), P(6), 0}, {P(4), P(6)}, {P(4), P(5), P(5), P(6)}},
        {{6, S(9), 0, 0}, {S(9)}, {S(7), S(7), S(8), S(8), S(9)}},
        {{6, S(1), 0, 0}, {S(1)}, {S(1), S(2), S(2), S(3), S(3)}},
        {{6, S(5), 0, 0}, {S(5)}, {S(4), S(4), S(5), S(6), S(6)}},
        // Honours run by number, also into identities that are no tile.
        {{6, kEast, 0, 0}, {kEast}, {kEast, kSouth, kSouth, kWest, kWest}},
        {{6, kRed, 0, 0}, {kRed}, {kGreen, kGreen, kRed, 0x103, 0x103}},
        {{6, kNorth, 0, 0}, {kNorth}, {kWest, kWest, kNorth, 0x204, 0x204}},
        {{1, S(4), S(5), S(6)}, {S(4), S(5), S(6)}, {S(4), S(5), S(6)}},
    };
    for (const Case& c : cases) {
        TileMultiset h(c.hand.begin(), c.hand.end());
        reserved.clear();
        const double odds = est.BlockOdds(h, c.block, reserved);
        // This holds for 0x103 and 0x204 as well: nothing marks them as absent, so they still rate
        // above zero.
        EXPECT_GT(odds, 0.0) << std::hex << c.block.t1;
        EXPECT_TRUE(h.empty()) << std::hex << c.block.t1;
        EXPECT_EQ(reserved, TileMultiset(c.reservedAfter.begin(), c.reservedAfter.end())) << std::hex << c.block.t1;
    }
}

TEST_F(EstimatorTest, BestPairOdds) {
    SetUpTable();
    // Two pairs: odds 1.0, the smaller identity goes (all its copies), nothing reserved.
    TileMultiset h{M(3), M(3), P(7), P(7), S(1)};
    EXPECT_EQ(est.BestPairOdds(h, reserved), 1.0);
    EXPECT_EQ(h, (TileMultiset{M(3), M(3), S(1)}));  // P7 = 0x806 is below M3 = 0x1002
    EXPECT_TRUE(reserved.empty());

    // Singles only: the best odds win; equal odds go to the smallest identity.
    SetUpTable({M(1)});
    TileMultiset singles{M(1), M(5), P(5)};
    // M1 has one copy visible and rates lower. M5 and P5 tie with four copies each, and P5 = 0x804
    // is below M5 = 0x1004.
    EXPECT_EQ(est.BestPairOdds(singles, reserved), DP(122, 4, 17));
    EXPECT_EQ(singles, (TileMultiset{M(1), M(5)}));
    // Only the held copy is reserved here, whereas ReservePair reserves both tiles of the pair.
    EXPECT_EQ(reserved, (TileMultiset{P(5)}));

    // No entry at all: 0 and nothing changes.
    SetUpTable({kRed, kRed, kRed, kRed});
    TileMultiset lone{kRed};
    reserved.clear();
    EXPECT_EQ(est.BestPairOdds(lone, reserved), 0.0);
    EXPECT_EQ(lone, (TileMultiset{kRed}));
    EXPECT_TRUE(reserved.empty());
}

TEST_F(EstimatorTest, PickBestCandidateAndKokushiTiesGoToTheLastListed) {
    SetUpTable();
    const RequiredBlock candidates[] = {{1, M(1), 0, 0}, {1, M(9), 0, 0}, {1, P(1), 0, 0}};
    TileMultiset h{M(1), M(9), S(5)};
    // M1 and M9 are both held once and rate the same, and the later entry replaces the earlier. P1
    // needs two draws and loses.
    EXPECT_EQ(est.PickBestCandidate(h, candidates, reserved), DP(123, 4, 17));
    EXPECT_EQ(h, (TileMultiset{M(1), S(5)}));
    EXPECT_EQ(reserved, (TileMultiset{M(9)}));

    TileMultiset none{S(5)};
    reserved.clear();
    // With no candidate held all three tie, so the last one is taken, and both of its drawn tiles
    // are reserved.
    EXPECT_EQ(est.PickBestCandidate(none, candidates, reserved), DP(123, 4, 17) * DP(122, 3, 16));
    EXPECT_EQ(reserved, (TileMultiset{P(1), P(1)}));

    const int orphans[] = {M(1), M(9), kEast};
    TileMultiset k{M(9), kEast};
    reserved.clear();
    // One call takes a single tile from the hand. M9 and East are both held and tie at 1.0, so
    // East, listed later, is removed.
    EXPECT_EQ(est.KokushiOdds(k, orphans, reserved), 1.0);
    EXPECT_EQ(k, (TileMultiset{M(9)}));
    EXPECT_TRUE(reserved.empty());
    // A listed tile with no copy left ends the search with 0.
    SetUpTable({kEast, kEast, kEast, kEast});
    TileMultiset k2{M(9)};
    // The exhausted East forces 0 even though the held M9 alone would have rated 1.0.
    EXPECT_EQ(est.KokushiOdds(k2, orphans, reserved), 0.0);
    EXPECT_EQ(k2, (TileMultiset{M(9)}));
}

TEST_F(EstimatorTest, NoUnseenTilesGivesZeroAndChangesNothing) {
    // A hand count of 136 makes the unseen count 136 - 136 = 0. Each method must then return 0,
    // even for tiles already held, such as the pair of M2.
    est.Setup(70, 136, TileMultiset{});
    const TileMultiset start{M(1), M(2), M(2), M(3), P(5), P(6)};
    const int tiles[] = {M(1), M(4)};
    const RequiredBlock blocks[] = {{1, M(2), 0, 0}, {3, M(1), M(2), M(3)}};
    // One hand serves all the calls below, so a change made by any of them shows up in the final
    // comparison with start.
    TileMultiset h = start;
    EXPECT_EQ(est.ReservePair(h, M(2), reserved), 0.0);
    EXPECT_EQ(est.ReserveTriplet(h, M(2), reserved), 0.0);
    EXPECT_EQ(est.ReserveTripletWithPon(h, M(2), reserved), 0.0);
    EXPECT_EQ(est.TripletOddsClosed(h, M(2)), 0.0);
    EXPECT_EQ(est.TripletOddsWithPon(h, M(2)), 0.0);
    EXPECT_EQ(est.SequenceOdds(h, M(1), M(2), M(3)), 0.0);
    EXPECT_EQ(est.SequenceOddsWithChi(h, M(1), M(2), M(3)), 0.0);
    EXPECT_EQ(est.SingleTileOdds(h, M(1), reserved), 0.0);
    EXPECT_EQ(est.ProductOfOdds(h, tiles, reserved), 0.0);
    EXPECT_EQ(est.NeededTilesOdds(h, blocks[1], reserved), 0.0);
    EXPECT_EQ(est.BlockOdds(h, {2, P(5), P(6), 0}, reserved), 0.0);
    EXPECT_EQ(est.BestPairOdds(h, reserved), 0.0);
    EXPECT_EQ(est.PickBestCandidate(h, blocks, reserved), 0.0);
    EXPECT_EQ(est.KokushiOdds(h, tiles, reserved), 0.0);
    EXPECT_EQ(h, start);
    EXPECT_TRUE(reserved.empty());
}

TEST(CountRequiredBlocksTest, ClassifiesByHeldTiles) {
    struct Case {
        RequiredBlock block;
        std::vector<int> hand;
        RequiredBlockCounts expected;
    };
    // The held tiles decide the class of a partial, not the block's type: M2-M3 of 1-2-3 counts as
    // two-sided because 4 would complete it as well, while M1-M2 waits on 3 alone and counts as an
    // edge. A single held tile counts toward a run but not toward a triplet.
    const Case cases[] = {
        {{3, M(1), M(2), M(3)}, {M(1), M(2)}, {0, 0, 0, 0, 1, 0, 0}},
        {{3, M(1), M(2), M(3)}, {M(2), M(3)}, {0, 0, 1, 0, 0, 0, 0}},
        {{3, M(7), M(8), M(9)}, {M(8), M(9)}, {0, 0, 0, 0, 1, 0, 0}},
        {{2, M(4), M(5), M(6)}, {M(4), M(5)}, {0, 0, 1, 0, 0, 0, 0}},
        {{2, M(4), M(5), M(6)}, {M(4), M(6)}, {0, 0, 0, 1, 0, 0, 0}},
        {{2, M(4), M(5), M(6)}, {M(4), M(5), M(6)}, {0, 1, 0, 0, 0, 0, 0}},
        {{3, M(4), M(5), M(6)}, {M(5)}, {0, 0, 0, 0, 0, 0, 1}},
        {{3, M(4), M(5), M(6)}, {}, {0, 0, 0, 0, 0, 0, 0}},
        {{1, kWhite, 0, 0}, {kWhite, kWhite, kWhite}, {1, 0, 0, 0, 0, 0, 0}},
        {{0, kWhite, 0, 0}, {kWhite, kWhite}, {0, 0, 0, 0, 0, 1, 0}},
        {{1, kWhite, 0, 0}, {kWhite}, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The counters start at 9 so that the test fails if the function adds to old values
        // instead of resetting them.
        RequiredBlockCounts counts{9, 9, 9, 9, 9, 9, 9};
        const RequiredBlock one[] = {c.block};
        CountRequiredBlocks(counts, TileMultiset(c.hand.begin(), c.hand.end()), one);
        EXPECT_EQ(counts.completeTriplets, c.expected.completeTriplets);
        EXPECT_EQ(counts.completeRuns, c.expected.completeRuns);
        EXPECT_EQ(counts.twoSidedPartials, c.expected.twoSidedPartials);
        EXPECT_EQ(counts.closedPartials, c.expected.closedPartials);
        EXPECT_EQ(counts.edgePartials, c.expected.edgePartials);
        EXPECT_EQ(counts.pairsTowardTriplet, c.expected.pairsTowardTriplet);
        EXPECT_EQ(counts.singleTileRuns, c.expected.singleTileRuns);
    }
}

// --- decomposition ---

std::vector<HandBlock> Blocks(const HandBlockList& l) { return {l.begin(), l.end()}; }

TEST(DecomposeTest, TiedCandidatesWinAndTheLastTieIsKept) {
    DecompositionScore score{};
    HandBlockList l;
    // Taking 2-3-4 and leaving 5-6 scores the same as taking 4-5-6 and leaving 2-3: one run and
    // one two-sided partial. The later of the two is kept.
    CompletionEstimator::Decompose(score, TileMultiset{P(2), P(3), P(4), P(5), P(6)}, l);
    EXPECT_EQ(score.runs, 1);
    EXPECT_EQ(score.twoSided, 1);
    EXPECT_EQ(score.closed, 0);
    EXPECT_EQ(score.edge, 0);
    EXPECT_EQ(Blocks(l), (std::vector<HandBlock>{{1, P(4), P(5), P(6)}, {2, P(2), P(3), 0}}));
}

TEST(DecomposeTest, PartialShapesAndOrder) {
    struct Case {
        std::vector<int> tiles;
        std::vector<HandBlock> blocks;
    };
    // Decomposition knows runs and partial runs only. A pair comes out as two single blocks, as
    // kRed does in the last case, so triplets and pairs have to be taken out beforehand.
    const Case cases[] = {
        {{M(1), M(3)}, {{6, M(1), 0, 0}, {6, M(3), 0, 0}}},  // 1-3 is never a closed partial
        {{M(2), M(4)}, {{4, M(2), M(4), 0}}},
        {{M(8), M(9), M(1), M(2)}, {{3, M(1), M(2), 0}, {3, M(8), M(9), 0}}},
        {{kEast, kSouth, kWest}, {{1, kEast, kSouth, kWest}}},
        {{kGreen, kRed}, {{2, kGreen, kRed, 0}}},
        // Runs, two-sided, closed, edge, then the singles smallest first.
        {{S(1), S(2), P(4), P(6), M(5), M(6), kRed, kRed, S(5), S(6), S(7)},
         {{1, S(5), S(6), S(7)}, {2, M(5), M(6), 0}, {4, P(4), P(6), 0}, {3, S(1), S(2), 0},
          {6, kRed, 0, 0}, {6, kRed, 0, 0}}},
    };
    for (const Case& c : cases) {
        DecompositionScore score{};
        HandBlockList l;
        const TileMultiset m(c.tiles.begin(), c.tiles.end());
        CompletionEstimator::Decompose(score, m, l);
        EXPECT_EQ(Blocks(l), c.blocks);
        EXPECT_EQ(m, TileMultiset(c.tiles.begin(), c.tiles.end()));
    }
}

TEST(DecomposeTest, TakeTriplets) {
    TileMultiset m{P(5), P(5), P(5), P(5), kWhite, kWhite, kWhite, M(1), M(1)};
    // Three copies are removed per triplet and a fourth stays behind, so P5 counts once and leaves
    // one tile.
    EXPECT_EQ(CompletionEstimator::TakeTriplets(m), 2);
    EXPECT_EQ(m, (TileMultiset{P(5), M(1), M(1)}));
}

// --- whole-hand odds ---

TEST_F(EstimatorTest, StandardHandOddsNeedsEnoughBlocks) {
    SetUpTable();
    TileMultiset h{M(1), M(2), M(3), M(4), M(5), M(6), M(7), M(8), M(9)};
    // The last two arguments are the blocks and pairs still needed. Nine tiles in three runs
    // cannot supply four blocks, so the result is 0 and not a partial product.
    EXPECT_EQ(est.StandardHandOdds(h, reserved, 4, 0), 0.0);

    TileMultiset h2{M(1), M(2), M(3), M(4), M(5), M(6), M(7), M(8), M(9)};
    reserved.clear();
    EXPECT_EQ(est.StandardHandOdds(h2, reserved, 3, 0), 1.0);
    EXPECT_TRUE(h2.empty());
    EXPECT_EQ(reserved.size(), 9);
}

TEST_F(EstimatorTest, StandardHandOddsTakesThePairFirst) {
    SetUpTable();
    TileMultiset h{P(2), P(2), S(4), S(5)};
    // The pair is held (1.0); the two-sided 4-5 of bamboo waits on 3 or 6.
    const double expected = DP(123, 4, 17) + DP(121, 4, 15);
    // The held pair reserves nothing, so the first wait is still looked up with 123 and 17. S3 is
    // then reserved twice, which gives 121 and 15 for S6.
    EXPECT_EQ(est.StandardHandOdds(h, reserved, 1, 1), expected);
    EXPECT_TRUE(h.empty());
}

TEST_F(EstimatorTest, HandOddsAfterTripletsCountsHeldTriplets) {
    SetUpTable();
    TileMultiset h{kRed, kRed, kRed, M(2), M(3), M(4), P(9), P(9)};
    // The red triplet counts as one of the two blocks, so only the run 2-3-4 is asked of the rest,
    // and the held P9 pair completes the hand.
    EXPECT_EQ(est.HandOddsAfterTriplets(h, reserved, 2, 1), 1.0);
    EXPECT_TRUE(h.empty());
}

TEST_F(EstimatorTest, TripletHandOddsUsesTheMostCopiesThenTheLargerIdentity) {
    SetUpTable();
    // Six identities: M1 x3, M2 x2, and singles P1, S1, kEast, kWhite.
    TileMultiset h{M(1), M(1), M(1), M(2), M(2), P(1), S(1), kEast, kWhite};
    const int n = 123;
    // Each finished triplet reserves three tiles, so the unseen and draw counts fall by three per
    // step while the copies start at 4 again. The East pair comes after four triplets: 123 - 12 =
    // 111 unseen and 17 - 12 = 5 draws.
    double expected = 1.0;
    expected *= 1.0;                                // M1 held three times
    expected *= DP(n - 3, 4, 17 - 3);               // M2: one more copy
    expected *= DP(n - 6, 4, 17 - 6) * DP(n - 7, 3, 16 - 6);  // P1 = 0x800
    expected *= DP(n - 9, 4, 17 - 9) * DP(n - 10, 3, 16 - 9);  // S1 = 0x400
    expected *= DP(n - 12, 4, 17 - 12);             // East = 0x200 as the pair
    EXPECT_EQ(est.TripletHandOddsClosed(h, reserved, 4, 1), expected);
    // Five identities are used, four triplets and one pair. White has the smallest identity among
    // the singles and is the one left over.
    EXPECT_EQ(h, (TileMultiset{kWhite}));
    EXPECT_EQ(reserved.count(kEast), 2);
    EXPECT_EQ(reserved.count(kWhite), 0);

    TileMultiset few{M(1), M(2)};
    reserved.clear();
    // Two triplets and a pair need three different identities, and this hand has two.
    EXPECT_EQ(est.TripletHandOdds(few, reserved, 2, 1), 0.0);
}

TEST_F(EstimatorTest, FixedTripletsOddsUsesOnlyTheListedTiles) {
    SetUpTable();
    const int dragons[] = {kWhite, kGreen, kRed};
    TileMultiset h{kGreen, kGreen, kGreen, kRed, kRed, M(5)};
    const int n = 123;
    // The order follows the copies held, not the list: green with three, red with two, then white,
    // although white is listed first.
    double expected = 1.0;                          // green held three times
    expected *= DP(n - 3, 4, 70 - 3);               // red: the last copy from any discard
    expected *= DP(n - 6, 4, 17 - 6) * DP(n - 7, 3, 16 - 6) * DP(n - 8, 2, 70 - 6 - 2);  // white
    // The last missing tile of each triplet may come from any discard. For white that is 70 less
    // the six reserved tiles and the two draws before it, 62.
    EXPECT_EQ(est.FixedTripletsOdds(h, dragons, reserved, 3, 0), expected);
    EXPECT_EQ(h, (TileMultiset{M(5)}));
    EXPECT_EQ(reserved.size(), 9);
}

TEST_F(EstimatorTest, RequiredBlocksOddsSkipsBlocksWhoseReservationFails) {
    SetUpTable({M(9)});
    // Two required triplets of the same tile rate alike and above the run; once the first
    // has reserved the tile the second has no copy left and is skipped, and the run is used.
    const RequiredBlock required[] = {{0, M(9), 0, 0}, {0, M(9), 0, 0}, {2, P(1), P(2), P(3)}};
    TileMultiset h{M(9), M(9), S(5)};
    const double triplet = DP(122, 3, 17);  // copies: 4 less the visible one; the hand's are not counted
    // The triplet has reserved three tiles, so the run starts at 122 - 3 = 119 unseen and 17 - 3 =
    // 14 draws. Each drawn tile is reserved twice, so both counts fall by two per tile.
    const double run = DP(119, 4, 14) * DP(117, 4, 12) * DP(115, 4, 10);
    EXPECT_EQ(est.RequiredBlocksOdds(h, required, {}, reserved, 2, 0), triplet * run);
    EXPECT_EQ(h, (TileMultiset{S(5)}));
    EXPECT_EQ(reserved.count(M(9)), 3);

    // With no block left to try, the result is 0.
    TileMultiset h2{M(9), M(9), S(5)};
    const RequiredBlock twoOnly[] = {{0, M(9), 0, 0}, {0, M(9), 0, 0}};
    EXPECT_EQ(est.RequiredBlocksOdds(h2, twoOnly, {}, reserved, 2, 0), 0.0);
}

TEST_F(EstimatorTest, RequiredBlocksOddsPairFromCandidatesOrFromTheRemainingEntries) {
    SetUpTable();
    // East is held three times and the run is complete, so both rate 1.0 and go ahead of South,
    // which lacks a tile as a triplet but is already a pair.
    const RequiredBlock required[] = {{1, kEast, 0, 0}, {1, kSouth, 0, 0}, {3, M(1), M(2), M(3)}};
    TileMultiset h{kEast, kEast, kEast, kSouth, kSouth, M(1), M(2), M(3)};
    // With candidates: two blocks made (East held, then the run), the pair from the candidates.
    EXPECT_EQ(est.RequiredBlocksOdds(h, required, required, reserved, 2, 1), 1.0 * 1.0 * 1.0);
    EXPECT_TRUE(h.empty());

    // Without candidates the walk goes on: the next entry gives the pair.
    TileMultiset h2{kEast, kEast, kEast, kSouth, kSouth, M(1), M(2), M(3)};
    EXPECT_EQ(est.RequiredBlocksOdds(h2, required, {}, reserved, 2, 1), 1.0);
    EXPECT_TRUE(h2.empty());
    // Asking for more than the list holds gives 0.
    TileMultiset h3{kEast, kEast, kEast, kSouth, kSouth, M(1), M(2), M(3)};
    // Three blocks and a pair need four entries, and the list has three.
    EXPECT_EQ(est.RequiredBlocksOdds(h3, required, {}, reserved, 3, 1), 0.0);
}

}  // namespace
