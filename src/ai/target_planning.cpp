/*
 * Judges how near a dealt hand is to each target and turns the near ones into odds and a
 * comparable value. Each estimator first scores the kind counts, or for chanta the blocks found in
 * the hand, and gives up below a threshold, which spares the costlier odds computation. Past it,
 * the estimator works on its own copy of the hand and passes that copy and one reserved set
 * through its odds calls, multiplying the partial results where there are several. TargetHan and
 * WeightedValue then put the odds of different targets on one scale for ranking.
 */
#include "ai/target_planning.h"

namespace ai {

namespace {

// The order must follow the tile index: 0-8 characters, 9-17 circles, 18-26 bamboo. Suit numbers
// 0-2 in this code index this array.
constexpr int kSuitBases[3] = {kCharacters, kCircles, kBamboo};

// Identity of a tile-index kind.
int KindIdentity(int index) {
    // Index 13 gives 13 / 9 = 1 and 13 % 9 = 4, so 0x0804, the fifth circle. Indices 27-30 map to
    // 0x0200-0x0203 and 31-33 to 0x0100-0x0102.
    if (index < 27) return kSuitBases[index / 9] + index % 9;
    if (index < 31) return 0x0200 + index - 27;
    return 0x0100 + index - 31;
}

// The same kinds in the same order as kOrphanTiles, given as tile indices for reading KindCounts.
constexpr int kOrphanIndices[13] = {0, 8, 9, 17, 18, 26, 27, 28, 29, 30, 31, 32, 33};

// Sum of the counts of the kinds held twice or more.
int PairedTileCount(const KindCounts& counts) {
    // Counts tiles, not kinds: holdings of 3, 2, 2 and 1 give 7, the single adding nothing.
    int sum = 0;
    for (int c : counts) {
        if (c >= 2) sum += c;
    }
    return sum;
}

// Kinds 1-9 of suit s (0 characters, 1 circles, 2 bamboo) held at least once.
int SuitKindsHeld(const KindCounts& counts, int s) {
    int kinds = 0;
    for (int i = 0; i < 9; ++i) {
        if (counts[s * 9 + i] > 0) ++kinds;
    }
    return kinds;
}

// The suit with the most kinds held; a later suit wins a tie.
int ChooseSuit(const KindCounts& counts) {
    int best = 0;
    int suit = 0;
    for (int s = 0; s < 3; ++s) {
        const int kinds = SuitKindsHeld(counts, s);
        // Because of >= and the start value 0, a hand without suited tiles yields suit 2, so
        // callers check the number of kinds themselves.
        if (kinds >= best) {
            best = kinds;
            suit = s;
        }
    }
    return suit;
}

}  // namespace

// The pairs lie flat in the parameters as id, weight, id, weight. The first match wins, so a later
// pair with the same id has no effect.
int YakuPreference(const CharacterParams& params, int id) {
    for (int i = 0; i < CharacterParams::kPreferencePairCount; ++i) {
        if (params[CharacterParams::kPreferencePairs + 2 * i] == id) {
            return params[CharacterParams::kPreferencePairs + 2 * i + 1];
        }
    }
    return 1;
}

double TargetHan(int id, double given) {
    if (id == 0) return 0.0;
    if (id >= 1 && id <= 6) return 1.0;
    if (id >= 7 && id <= 16) return 2.0;
    if (id >= 17 && id <= 19) return 3.0;
    if (id == 20) return 6.0;
    if (id >= 21 && id <= 40) return 13.0;
    if (id >= 41 && id <= 43) return 1.0;
    return given;
}

// With preference 2, odds 0.1, han 3 and scale 2 the value is 0.2 * 6 = 1.2. Outside scales 1-4
// the han plays no part and the value stays 0.2. The scale's factor is the same for all targets of
// a seat, so what changes their order is whether han counts at all.
double WeightedValue(const CharacterParams& params, int id, double probability, double han) {
    double value = YakuPreference(params, id) * probability;
    switch (params[CharacterParams::kAimingScale]) {
        case 1: value *= han * 1.5; break;
        case 2: value *= han * 2; break;
        case 3: value *= han * 2.5; break;
        case 4: value *= han * 3; break;
        default: break;
    }
    return value;
}

void StoreTargetEstimate(TargetEstimateMap& estimates, int id, TargetEstimate estimate) {
    estimate.han = TargetHan(id, estimate.han);
    // Odds of 0 leave the map as it was, including an entry already stored under id.
    if (estimate.probability > 0.0) estimates[id] = estimate;
}

bool EstimateKokushiOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                         double& odds) {
    int score = 0;
    bool doubled = false;
    for (int i : kOrphanIndices) {
        if (counts[i] > 0) ++score;
        if (counts[i] >= 2) doubled = true;
    }
    // The pair adds one point however many orphans are doubled, so the score runs from 0 to 14.
    // Nine different orphans pass, and so do eight with one of them doubled.
    if (doubled) ++score;
    if (score <= 8) return false;
    TileMultiset h = hand;
    TileMultiset reserved;
    const double orphans = est.ProductOfOdds(h, kOrphanTiles, reserved);
    const double pair = est.KokushiOdds(h, kOrphanTiles, reserved);
    odds = orphans * pair;
    return true;
}

bool EstimateSuuankouOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                          double& odds) {
    // Four pairs make 8 and fail; a triplet with three pairs makes 9 and passes.
    if (PairedTileCount(counts) < 9) return false;
    TileMultiset h = hand;
    TileMultiset reserved;
    odds = est.TripletHandOddsClosed(h, reserved, 4, 1);
    return true;
}

bool EstimateDaisangenOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                           double& odds) {
    // Copies of the three dragons are added up, so 2 + 2 + 2 passes and so does 3 + 3 + 0.
    if (counts[31] + counts[32] + counts[33] <= 5) return false;
    TileMultiset h = hand;
    TileMultiset reserved;
    const double dragons = est.FixedTripletsOdds(h, kDragonTiles, reserved, 3, 0);
    // The three dragon triplets come first without a pair; one more block and the pair are then
    // estimated with the same h and reserved set.
    const double rest = est.HandOddsAfterTriplets(h, reserved, 1, 1);
    odds = dragons * rest;
    return true;
}

bool EstimatePinfuOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                       double& odds) {
    int simples = 0;
    for (int i = 0; i < 27; ++i) {
        // i % 9 is the number less one, so 1-7 selects the tiles 2 to 8 of each suit. Copies count
        // here, and nine such tiles are needed.
        if (i % 9 >= 1 && i % 9 <= 7) simples += counts[i];
    }
    if (simples <= 8) return false;
    TileMultiset h = hand;
    TileMultiset reserved;
    odds = est.StandardHandOdds(h, reserved, 4, 1);
    return true;
}

bool EstimateIipeikouOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                          int& iipeikouStartTile, double& odds) {
    int best = 0;
    int bestStart = -1;
    for (int s = 0; s < 3; ++s) {
        for (int start = 0; start < 7; ++start) {
            const int i = s * 9 + start;
            const int a = counts[i], b = counts[i + 1], c = counts[i + 2];
            if (a == 0 || b == 0 || c == 0) continue;
            if (a < 2 && b < 2 && c < 2) continue;
            const int score = a + b + c;
            // With >= a later run wins a tie. bestStart can stay -1 only while best is 0, and the
            // threshold below returns before it is used.
            if (score >= best) {
                best = score;
                bestStart = i;
            }
        }
    }
    // Counts 2, 2, 1 reach 5 and pass; 2, 1, 1 reach 4 and fail.
    if (best <= 4) return false;
    iipeikouStartTile = KindIdentity(bestStart);
    const RequiredBlock run{2, iipeikouStartTile, iipeikouStartTile + 1, iipeikouStartTile + 2};
    TileMultiset h = hand;
    TileMultiset reserved;
    // The same run is asked for twice because the yaku needs two identical runs. The remaining two
    // blocks and the pair make up the standard hand.
    const double first = est.NeededTilesOdds(h, run, reserved);
    const double second = est.NeededTilesOdds(h, run, reserved);
    const double rest = est.StandardHandOdds(h, reserved, 2, 1);
    odds = first * second * rest;
    return true;
}

bool EstimateToitoiOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                        double& odds) {
    // Looser than suuankou's 9: one triplet and two pairs, 3 + 2 + 2 = 7, are enough.
    if (PairedTileCount(counts) < 7) return false;
    TileMultiset h = hand;
    TileMultiset reserved;
    odds = est.TripletHandOdds(h, reserved, 4, 1);
    return true;
}

bool EstimateChantaOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                        double& odds) {
    (void)counts;
    RequiredBlock required[19];
    int n = 0;
    // The 13 single-tile blocks must come first, since pairCandidates is the front part of this
    // array. The six runs 1-2-3 and 7-8-9 of the three suits bring it to 19.
    for (int t : kOrphanTiles) required[n++] = {1, t, 0, 0};
    for (int base : kSuitBases) {
        required[n++] = {3, base, base + 1, base + 2};
        required[n++] = {3, base + 6, base + 7, base + 8};
    }
    const std::span<const RequiredBlock> all(required, 19);
    const std::span<const RequiredBlock> pairCandidates(required, 13);
    RequiredBlockCounts blocks;
    CountRequiredBlocks(blocks, hand, all);
    // One complete block and three partial ones score 3 + 6 = 9 and pass; four partial ones score
    // 8 and fail.
    const int score = 3 * (blocks.completeTriplets + blocks.completeRuns) +
                      2 * (blocks.twoSidedPartials + blocks.closedPartials + blocks.edgePartials +
                           blocks.pairsTowardTriplet);
    if (score <= 8) return false;
    TileMultiset h = hand;
    TileMultiset reserved;
    odds = est.RequiredBlocksOdds(h, all, pairCandidates, reserved, 4, 1);
    return true;
}

namespace {

// Three runs completed together, then one more block and a pair.
double RunsThenRest(const CompletionEstimator& est, const TileMultiset& hand, const RequiredBlock (&runs)[3]) {
    TileMultiset h = hand;
    TileMultiset reserved;
    // The empty span and the 0 leave the pair out of this step; it is estimated with the fourth
    // block in the next one.
    const double three = est.RequiredBlocksOdds(h, runs, {}, reserved, 3, 0);
    const double rest = est.HandOddsAfterTriplets(h, reserved, 1, 1);
    return three * rest;
}

}  // namespace

bool EstimateSanshokuOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                          int& sanshokuStartTile, double& odds) {
    int best = -1;
    int bestStart = 0;
    for (int start = 0; start < 7; ++start) {
        int score = 0;
        for (int s = 0; s < 3; ++s) {
            for (int k = 0; k < 3; ++k) {
                if (counts[s * 9 + start + k] >= 2) ++score;
            }
        }
        // Starting at -1 makes the first start count even with score 0. The strict comparison
        // keeps the lowest start on a tie, unlike the iipeikou search.
        if (score > best) {
            best = score;
            bestStart = start;
        }
    }
    // The threshold asks for six of the nine tiles of the three runs held twice or more: nearly
    // both copies of every run in hand, so this target is practically never chosen. Kept as
    // the planning table gives it.
    if (best <= 5) return false;
    // Held as a characters tile, but it stands for the number: the runs in the other suits begin
    // at the same offset from their bases.
    sanshokuStartTile = kCharacters + bestStart;
    RequiredBlock runs[3];
    for (int s = 0; s < 3; ++s) {
        const int t = kSuitBases[s] + bestStart;
        runs[s] = {3, t, t + 1, t + 2};
    }
    odds = RunsThenRest(est, hand, runs);
    return true;
}

bool EstimateIttsuOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                       int& ittsuSuit, double& odds) {
    const int suit = ChooseSuit(counts);
    // At least six of the suit's nine kinds must be held; further copies of a kind do not help.
    if (SuitKindsHeld(counts, suit) <= 5) return false;
    ittsuSuit = kSuitBases[suit];
    RequiredBlock runs[3];
    for (int k = 0; k < 3; ++k) {
        // For circles the runs start at 0x0800, 0x0803 and 0x0806, covering 1 to 9 without
        // overlap.
        const int t = ittsuSuit + 3 * k;
        runs[k] = {3, t, t + 1, t + 2};
    }
    odds = RunsThenRest(est, hand, runs);
    return true;
}

bool EstimateChiitoitsuOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                            double& odds) {
    int score = 0;
    for (int c : counts) {
        // Three or four of a kind still count as one pair, so passing takes four different paired
        // kinds.
        if (c >= 2) score += 2;
    }
    if (score <= 7) return false;
    TileMultiset h = hand;
    TileMultiset reserved;
    odds = est.TripletHandOdds(h, reserved, 0, 7);
    return true;
}

bool EstimateHonitsuOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                         int& honitsuSuit, double& odds) {
    const int suit = ChooseSuit(counts);
    int score = SuitKindsHeld(counts, suit);
    for (int i = 27; i < 34; ++i) {
        // Suited tiles score by kind but honours by copy, and a lone honour adds nothing. Five
        // kinds of the suit and an honour triplet give 5 + 3 = 8, which passes.
        if (counts[i] >= 2) score += counts[i];
    }
    if (score <= 7) return false;
    honitsuSuit = kSuitBases[suit];
    RequiredBlock required[23];
    int n = 0;
    // The 9 suit tiles, 4 winds and 3 dragons fill the first 16 places, which the call below uses
    // as pair candidates; the 7 runs follow. Keep this order and the sizes 16 and 23 in step.
    for (int k = 0; k < 9; ++k) required[n++] = {1, honitsuSuit + k, 0, 0};
    for (int k = 0; k < 4; ++k) required[n++] = {1, 0x0200 + k, 0, 0};
    for (int k = 0; k < 3; ++k) required[n++] = {1, 0x0100 + k, 0, 0};
    for (int k = 0; k < 7; ++k) required[n++] = {3, honitsuSuit + k, honitsuSuit + k + 1, honitsuSuit + k + 2};
    // Only the suit's tiles and the honours take part.
    TileMultiset h;
    for (int t : hand) {
        // The mask 0x0300 catches winds (0x0200) and dragons (0x0100); the suit bases 0x0400,
        // 0x0800 and 0x1000 have neither bit.
        if ((t & 0xFF00) == honitsuSuit || (t & 0x0300) != 0) h.insert(t);
    }
    TileMultiset reserved;
    odds = est.RequiredBlocksOdds(h, std::span<const RequiredBlock>(required, 23),
                                  std::span<const RequiredBlock>(required, 16), reserved, 4, 1);
    return true;
}

bool EstimateChinitsuOdds(const CompletionEstimator& est, const KindCounts& counts, const TileMultiset& hand,
                          int& chinitsuSuit, double& odds) {
    const int suit = ChooseSuit(counts);
    // One suit holds at most nine kinds, so this threshold is never passed.
    if (SuitKindsHeld(counts, suit) <= 9) return false;
    chinitsuSuit = kSuitBases[suit];
    RequiredBlock required[16];
    int n = 0;
    // Same layout as for honitsu without the honours: 9 single-tile blocks as pair candidates,
    // then 7 runs, 16 in all.
    for (int k = 0; k < 9; ++k) required[n++] = {1, chinitsuSuit + k, 0, 0};
    for (int k = 0; k < 7; ++k) required[n++] = {3, chinitsuSuit + k, chinitsuSuit + k + 1, chinitsuSuit + k + 2};
    TileMultiset h;
    for (int t : hand) {
        if ((t & 0xFF00) == chinitsuSuit) h.insert(t);
    }
    TileMultiset reserved;
    odds = est.RequiredBlocksOdds(h, std::span<const RequiredBlock>(required, 16),
                                  std::span<const RequiredBlock>(required, 9), reserved, 4, 1);
    return true;
}

}  // namespace ai
