/*
 * Tests how target yaku are rated for a hand: the preference and han that weight a target, the
 * storing of estimates, and the estimators that turn a hand into odds. Deal builds the three
 * inputs an estimator takes from one list of tile codes, and RunEstimator picks the estimator by
 * name so that one table can drive them. An estimator first holds a score against its threshold
 * and refuses the hand by returning false; a hand that passes gets odds and, for some targets, a
 * plan parameter such as a suit or the first tile of a run.
 */
#include "ai/target_planning.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace ai;

// A tile code holds its group in the high byte and a number counted from 0 in the low byte, so
// M(1) is 0x1000 and S(9) is 0x408.
constexpr int kEast = 0x200, kSouth = 0x201, kWest = 0x202, kNorth = 0x203;
constexpr int kWhite = 0x100, kGreen = 0x101, kRed = 0x102;
int M(int v) { return 0x1000 + v - 1; }
int P(int v) { return 0x0800 + v - 1; }
int S(int v) { return 0x0400 + v - 1; }

// Maps a tile code to its slot in the counts: characters 0 to 8, circles 9 to 17, bamboo 18 to 26,
// winds 27 to 30, dragons 31 to 33. S(3) is 0x402 and gives 18 + 2 = 20; kRed gives 33. The
// default branch takes whatever is left as a dragon, so pass valid codes only.
int KindIndex(int t) {
    switch (t & 0xFF00) {
        case 0x1000: return t & 0xFF;
        case 0x0800: return 9 + (t & 0xFF);
        case 0x0400: return 18 + (t & 0xFF);
        case 0x0200: return 27 + (t & 0xFF);
        default: return 31 + (t & 0xFF);
    }
}

// A dealt hand with the table of the deal: 70 live tiles, one indicator seen.
struct Deal {
    explicit Deal(std::vector<int> tiles) : hand(tiles.begin(), tiles.end()) {
        counts.fill(0);
        for (int t : tiles) ++counts[KindIndex(t)];
        // The expected odds in the tests below belong to this table, so changing the 70 live tiles
        // or the visible north means working them out again.
        est.Setup(70, static_cast<int>(tiles.size()), TileMultiset{kNorth});
    }
    KindCounts counts;
    TileMultiset hand;
    CompletionEstimator est;
};

TEST(TargetPlanningTest, PreferenceIsTheFirstMatchingPair) {
    CharacterParams p;
    // Ids and weights alternate. Target 5 is listed twice and the first weight, 4, counts; target
    // 1 keeps its explicit 0; target 14 is not listed and falls back to 1.
    const int pairs[10] = {5, 4, 1, 0, 5, 2, 21, 3, 0, 0};
    for (int i = 0; i < 10; ++i) p[7 + i] = pairs[i];
    EXPECT_EQ(YakuPreference(p, 5), 4);
    EXPECT_EQ(YakuPreference(p, 1), 0);
    EXPECT_EQ(YakuPreference(p, 21), 3);
    EXPECT_EQ(YakuPreference(p, 14), 1);
}

TEST(TargetPlanningTest, HanAndWeighting) {
    // The ids sit at the edges where the han changes, for example 6 gives 1 and 7 gives 2. Id 44
    // returns the second argument, here 7.5.
    const std::pair<int, double> han[] = {{0, 0}, {1, 1}, {6, 1}, {7, 2}, {16, 2}, {17, 3}, {19, 3},
                                          {20, 6}, {21, 13}, {40, 13}, {41, 1}, {43, 1}, {44, 7.5}};
    for (const auto& [id, expected] : han) EXPECT_EQ(TargetHan(id, 7.5), expected) << id;

    CharacterParams p;
    p[7] = 14, p[8] = 3;
    const double factors[] = {1.0, 1.5, 2.0, 2.5, 3.0, 1.0};
    for (int scale = 0; scale <= 5; ++scale) {
        p[CharacterParams::kAimingScale] = scale;
        const double weighted = WeightedValue(p, 14, 0.25, 2.0);
        // Han counts only at scales 1 to 4. With preference 3, odds 0.25 and han 2, scale 2 gives
        // 3 * 0.25 * (2 * 2) = 3, while scales 0 and 5 give 0.75.
        const double expected = scale >= 1 && scale <= 4 ? 3 * 0.25 * (2.0 * factors[scale]) : 3 * 0.25;
        EXPECT_EQ(weighted, expected) << scale;
    }
}

TEST(TargetPlanningTest, StoreKeepsOnlyPositiveOdds) {
    TargetEstimateMap estimates;
    StoreTargetEstimate(estimates, 2, {0.5, 0});
    StoreTargetEstimate(estimates, 7, {0.3, 0});
    StoreTargetEstimate(estimates, 14, {0.0, 0});  // odds 0: not stored
    // The size is checked before the lookups, because operator[] would add a missing id. The
    // estimates go in with 0 as their second value, so the han read back is filled in by the store
    // from the target id.
    EXPECT_EQ(estimates.size(), 2u);
    EXPECT_EQ(estimates[2].han, 1.0);
    EXPECT_EQ(estimates[7].han, 2.0);
    StoreTargetEstimate(estimates, 7, {0.2, 0});   // replaces
    // The newest estimate wins even when its odds are lower, here 0.2 over 0.3.
    EXPECT_EQ(estimates[7].probability, 0.2);
}

// Each estimator on a hand just at its threshold and on one just below.
struct ThresholdCase {
    // Selects the estimator in RunEstimator and labels failures. An empty hand list skips that
    // half of the case.
    const char* name;
    std::vector<int> passing;
    std::vector<int> failing;
    // The estimator's odds on the passing hand. A score past the threshold need not leave the
    // odds model a chance (the first kokushi hand, the honitsu hand): those odds are 0.
    double odds = 0;
};

// Only the estimators that take param can write it; the others leave the caller's value. The name
// must match one of these strings, since an unknown one returns false just as a refused hand does.
bool RunEstimator(const char* name, const Deal& d, double& odds, int& param) {
    const std::string n = name;
    if (n == "kokushi") return EstimateKokushiOdds(d.est, d.counts, d.hand, odds);
    if (n == "suuankou") return EstimateSuuankouOdds(d.est, d.counts, d.hand, odds);
    if (n == "daisangen") return EstimateDaisangenOdds(d.est, d.counts, d.hand, odds);
    if (n == "pinfu") return EstimatePinfuOdds(d.est, d.counts, d.hand, odds);
    if (n == "iipeikou") return EstimateIipeikouOdds(d.est, d.counts, d.hand, param, odds);
    if (n == "toitoi") return EstimateToitoiOdds(d.est, d.counts, d.hand, odds);
    if (n == "chanta") return EstimateChantaOdds(d.est, d.counts, d.hand, odds);
    if (n == "sanshoku") return EstimateSanshokuOdds(d.est, d.counts, d.hand, param, odds);
    if (n == "ittsu") return EstimateIttsuOdds(d.est, d.counts, d.hand, param, odds);
    if (n == "chiitoitsu") return EstimateChiitoitsuOdds(d.est, d.counts, d.hand, odds);
    if (n == "honitsu") return EstimateHonitsuOdds(d.est, d.counts, d.hand, param, odds);
    if (n == "chinitsu") return EstimateChinitsuOdds(d.est, d.counts, d.hand, param, odds);
    return false;
}

TEST(TargetPlanningTest, EstimatorThresholds) {
    // Scores count tiles or kinds as each row notes. For iipeikou, circles 3-3-4-4-5 give 2 + 2 +
    // 1 = 5 and pass, while 3-3-4-5 gives 4 and is refused.
    const ThresholdCase cases[] = {
        // 9 orphan kinds; 8 kinds and no pair.
        {"kokushi", {M(1), M(9), P(1), P(9), S(1), S(9), kEast, kSouth, kWest, M(4), M(5), P(5), S(5)},
         {M(1), M(9), P(1), P(9), S(1), S(9), kEast, kSouth, M(4), M(5), P(5), S(5), S(6)}, 0},
        // 8 kinds and a pair also pass.
        {"kokushi", {M(1), M(1), M(9), P(1), P(9), S(1), S(9), kEast, kSouth, M(5), P(5), S(5), S(6)}, {},
         3.2497339208568526e-05},
        // 9 tiles in kinds held twice or more; 8.
        {"suuankou", {M(1), M(1), M(1), P(2), P(2), P(2), S(3), S(3), S(3), kEast, kWest, kRed, M(5)},
         {M(1), M(1), M(1), P(2), P(2), P(2), S(3), S(3), kEast, kWest, kRed, M(5), M(7)}, 0.0073298588079596513},
        // 6 dragons; 5.
        {"daisangen", {kWhite, kWhite, kGreen, kGreen, kRed, kRed, M(1), M(2), M(3), P(5), P(6), S(8), S(8)},
         {kWhite, kWhite, kGreen, kGreen, kRed, M(1), M(2), M(3), P(5), P(6), S(8), S(8), S(9)}, 0.72576928379215944},
        // 9 simples; 8.
        {"pinfu", {M(2), M(3), M(4), P(5), P(6), P(7), S(2), S(3), S(8), M(1), M(9), kEast, kRed},
         {M(2), M(3), M(4), P(5), P(6), P(7), S(2), S(3), M(1), M(9), P(9), kEast, kRed}, 0.0042954052107497748},
        // Run counts 2, 2, 1; 2, 1, 1.
        {"iipeikou", {P(3), P(3), P(4), P(4), P(5), M(1), M(9), S(1), S(9), kEast, kSouth, kWest, kNorth},
         {P(3), P(3), P(4), P(5), M(1), M(9), S(1), S(9), kEast, kSouth, kWest, kNorth, kRed}, 0.0014449951484951404},
        // 7 tiles in kinds held twice or more; 6.
        {"toitoi", {M(1), M(1), M(1), P(2), P(2), S(3), S(3), kEast, kWest, kRed, M(5), M(7), P(9)},
         {M(1), M(1), P(2), P(2), S(3), S(3), kEast, kWest, kRed, M(5), M(7), P(9), S(6)}, 0.027359651766899903},
        // 3 complete + 3 partial blocks = 9 + 6; 4 partials x 2 = 8.
        {"chanta", {M(1), M(2), M(3), P(7), P(8), P(9), kEast, kEast, kEast, S(1), S(2), kRed, M(5)},
         {M(1), M(2), P(8), P(9), S(1), S(3), kEast, kEast, M(5), P(5), S(5), M(6), P(4)}, 0.027454279234038211},
        // 6 of the nine 4-5-6 kinds held twice; 5.
        {"sanshoku", {M(4), M(4), M(5), M(5), P(4), P(4), P(5), P(5), S(4), S(4), S(5), S(5), kEast},
         {M(4), M(4), M(5), M(5), P(4), P(4), P(5), P(5), S(4), S(4), S(5), kEast, kWest}, 0.0010517111811214456},
        // 6 kinds of bamboo; 5.
        {"ittsu", {S(1), S(2), S(3), S(4), S(5), S(6), M(1), M(2), P(3), P(4), kEast, kRed, kRed},
         {S(1), S(2), S(3), S(4), S(5), M(1), M(2), P(3), P(4), kEast, kRed, kRed, kWhite}, 0.0054632787940028576},
        // 4 pairs (8); 3 pairs (6).
        {"chiitoitsu", {M(1), M(1), P(3), P(3), S(5), S(5), kEast, kEast, M(7), P(8), S(9), kRed, kWhite},
         {M(1), M(1), P(3), P(3), S(5), S(5), kEast, M(7), P(8), S(9), kRed, kWhite, kGreen}, 0.01044621608661425},
        // 6 kinds of circles + a pair of red = 8; 5 kinds + 2 = 7.
        {"honitsu", {P(1), P(2), P(4), P(6), P(7), P(9), kRed, kRed, M(1), M(5), S(3), S(7), kEast},
         {P(1), P(2), P(4), P(6), P(7), kRed, kRed, M(1), M(5), S(3), S(7), kEast, kWest}, 0},
        // A suit holds at most nine kinds: never more than nine.
        {"chinitsu", {}, {P(1), P(2), P(3), P(4), P(5), P(6), P(7), P(8), P(9), P(9), P(9), P(1), P(5)}},
    };
    for (const ThresholdCase& c : cases) {
        if (!c.passing.empty()) {
            Deal d(c.passing);
            double odds = -1;
            int param = 0;
            EXPECT_TRUE(RunEstimator(c.name, d, odds, param)) << c.name;
            // The tolerance scales with the expected odds, so small odds are held as tightly as
            // large ones, and an expected 0 must be met exactly.
            EXPECT_NEAR(odds, c.odds, 1e-12 * c.odds) << c.name;
        }
        if (!c.failing.empty()) {
            Deal d(c.failing);
            double odds = -1;
            // No odds can be -1, and -7 is neither a tile code nor a suit, so the checks below
            // show that a refused hand leaves both outputs untouched.
            int param = -7;
            EXPECT_FALSE(RunEstimator(c.name, d, odds, param)) << c.name;
            EXPECT_EQ(odds, -1) << c.name;
            EXPECT_EQ(param, -7) << c.name;
        }
    }
}

TEST(TargetPlanningTest, PlanParameters) {
    // Both outputs are shared by the blocks below, so each estimator call sits in ASSERT_TRUE:
    // after a refusal they would still hold the previous block's values.
    int param = 0;
    double odds = 0;
    // The later start wins a tie: 3-4-5 circles and 2-3-4 bamboo both score 5.
    Deal iipeikou({P(3), P(3), P(4), P(4), P(5), S(2), S(2), S(3), S(3), S(4), kEast, kSouth, kWest});
    ASSERT_TRUE(EstimateIipeikouOdds(iipeikou.est, iipeikou.counts, iipeikou.hand, param, odds));
    EXPECT_EQ(param, S(2));
    EXPECT_GT(odds, 0.0);

    // The lowest start number with the highest score.
    Deal sanshoku({M(4), M(4), M(5), M(5), P(4), P(4), P(5), P(5), S(4), S(4), S(5), S(5), kEast});
    ASSERT_TRUE(EstimateSanshokuOdds(sanshoku.est, sanshoku.counts, sanshoku.hand, param, odds));
    // The 4s and 5s held twice in all three suits fill six kinds in both 3-4-5 and 4-5-6, so the
    // scores tie and start 3 wins. The start is given as a characters tile.
    EXPECT_EQ(param, M(3));
    EXPECT_GT(odds, 0.0);

    // Suits: the most kinds, a later suit winning a tie.
    Deal ittsu({M(1), M(2), M(3), M(4), M(5), M(6), S(1), S(2), S(3), S(4), S(5), S(6), kEast});
    ASSERT_TRUE(EstimateIttsuOdds(ittsu.est, ittsu.counts, ittsu.hand, param, odds));
    EXPECT_EQ(param, kBamboo);
    Deal honitsu({M(1), M(2), M(3), M(4), M(5), M(6), M(7), P(2), P(3), kEast, kEast, kRed, kRed});
    ASSERT_TRUE(EstimateHonitsuOdds(honitsu.est, honitsu.counts, honitsu.hand, param, odds));
    // Seven kinds of characters beat two of circles; the honour pairs belong to no suit.
    EXPECT_EQ(param, kCharacters);
    EXPECT_GT(odds, 0.0);
}

TEST(TargetPlanningTest, ComparableOddsOnOneHand) {
    // Pinfu and tanyao share their odds, and a ready-made hand is certain.
    Deal ready({M(2), M(3), M(4), P(3), P(4), P(5), S(6), S(7), S(8), M(6), M(7), M(8), P(9), P(9)});
    double odds = 0;
    ASSERT_TRUE(EstimatePinfuOdds(ready.est, ready.counts, ready.hand, odds));
    EXPECT_EQ(odds, 1.0);
    // Holds twelve simples, as many as the ready hand, but no run and no pair. Both pass the
    // threshold, and only the odds tell them apart.
    Deal far({M(2), M(5), M(8), P(2), P(5), P(8), S(2), S(5), S(8), M(3), P(6), S(4), kEast});
    double farOdds = 0;
    ASSERT_TRUE(EstimatePinfuOdds(far.est, far.counts, far.hand, farOdds));
    EXPECT_LT(farOdds, 0.1);
    EXPECT_GT(farOdds, 0.0);
}

}  // namespace
