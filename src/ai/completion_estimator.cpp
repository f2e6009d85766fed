/*
 * Estimates how likely a hand is to reach a given shape with the draws that are left. Setup stores
 * the wall, the hand size and the visible tiles, and the rating functions work from these.
 * Functions that take a non-const hand h use it up: they remove the tiles a block takes and note
 * tiles in reserved, so the next block is priced on what remains. The whole-hand functions
 * multiply such block odds together, which makes the order of the calls part of the result.
 * Decompose supplies the blocks when the shape isn't prescribed.
 */
#include "ai/completion_estimator.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "ai/draw_probability_table.h"

namespace {

// Numbers are zero-based: 0 is the 1 of a suit and 8 is the 9.
int NumberOf(int t) { return t & 0xFF; }

// One tile's reservation state, chosen among the entries of a "best" search.
struct Choice {
    bool found = false;
    double odds = 0.0;
    int tile = 0;
    int held = 0;
    // The entries form an ascending multimap and the choice is its last entry: the highest
    // odds, and among equal odds the one offered last.
    void Offer(double o, int t, int h) {
        // The first offer is taken whatever its odds, even 0.0, so found stays false only when
        // nothing was offered at all.
        if (!found || o >= odds) {
            found = true;
            odds = o;
            tile = t;
            held = h;
        }
    }
};

}  // namespace

// Adds one block to the tally by how much of it the hand holds. Kinds 0 and 1 are triplets of t1,
// kinds 2 and 3 are runs of t1, t2 and t3. Tiles aren't used up, so one tile can count towards
// several blocks. A triplet with fewer than two copies held, or a run with no tile held, adds
// nothing.
void ClassifyRequiredBlock(RequiredBlockCounts& counts, const TileMultiset& hand, const RequiredBlock& block) {
    switch (block.kind) {
        case 0:
        case 1: {
            const int h = hand.count(block.t1);
            if (h >= 3) {
                ++counts.completeTriplets;
            } else if (h == 2) {
                ++counts.pairsTowardTriplet;
            }
            break;
        }
        case 2:
        case 3: {
            // Bit 0 stands for t1, bit 1 for t2 and bit 2 for t3. Holding only the first and last
            // tile gives 1 + 4 = 5, a run with a gap in the middle.
            const int mask = (hand.contains(block.t1) ? 1 : 0) | (hand.contains(block.t2) ? 2 : 0) |
                             (hand.contains(block.t3) ? 4 : 0);
            switch (mask) {
                case 7: ++counts.completeRuns; break;
                case 3:
                    // With t1 and t2 held, a run starting at number 0 is 1-2, which nothing below
                    // can extend, so only the 3 completes it.
                    if (NumberOf(block.t1) == 0) {
                        ++counts.edgePartials;
                    } else {
                        ++counts.twoSidedPartials;
                    }
                    break;
                case 5: ++counts.closedPartials; break;
                case 6:
                    // The mirror case: 8-9 at the top of a suit can only be completed by the 7.
                    if (NumberOf(block.t3) == 8) {
                        ++counts.edgePartials;
                    } else {
                        ++counts.twoSidedPartials;
                    }
                    break;
                case 1:
                case 2:
                case 4: ++counts.singleTileRuns; break;
                default: break;
            }
            break;
        }
        default: break;
    }
}

void CountRequiredBlocks(RequiredBlockCounts& counts, const TileMultiset& hand,
                         std::span<const RequiredBlock> blocks) {
    // The counts start from zero on each call, so results from an earlier list never add up with
    // this one.
    counts = RequiredBlockCounts{};
    for (const RequiredBlock& b : blocks) ClassifyRequiredBlock(counts, hand, b);
}

// Must run before the odds functions, which read these figures. The turn order isn't tracked: the
// closed ratings simply use a quarter of the wall as the seat's own draws.
void CompletionEstimator::Setup(int wall, int tilesInHand, const TileMultiset& visible) {
    wallRemaining = wall;
    handCount = tilesInHand;
    visibleCopy = visible;
}

// Returns the odds of holding two copies of t, and on success takes the held ones out of h and
// reserves two. When it returns early with 0.0, both h and reserved are unchanged. The counts are
// read before anything is erased, because they must describe the state the odds are for.
double CompletionEstimator::ReservePair(TileMultiset& h, int t, TileMultiset& reserved) const {
    const int n = UnseenCount(reserved);
    const int d = Copies(t, reserved);
    const int own = OwnDraws(reserved);
    const int held = h.count(t);
    if (n < 1) return 0.0;
    double odds;
    if (held == 0) {
        if (d < 2) return 0.0;
        // Two draws are needed, so the second factor has one unseen tile, one copy and one draw
        // fewer: with n 60, d 3 and own 10 it is DrawProbability(59, 2, 9).
        odds = DrawProbability(n, d, own) * DrawProbability(n - 1, d - 1, own - 1);
    } else if (held == 1) {
        if (d < 1) return 0.0;
        odds = DrawProbability(n, d, own);
        h.erase(t);
    } else {
        h.erase(t, 2);
        odds = 1.0;
    }
    reserved.insert(t, 2);
    return odds;
}

// Multiplies one factor for each missing copy of a triplet. The last copy uses its own number of
// draws, last, because a pon can supply it, less the draws already spent on the copies before it.
// An empty result means too few copies are left. Callers deal with three or more held copies
// first, so the final branch is for exactly two.
std::optional<double> CompletionEstimator::TripletDrawOdds(int held, int n, int d, int own, int last) {
    if (held == 0) {
        if (d < 3) return std::nullopt;
        return DrawProbability(n, d, own) * DrawProbability(n - 1, d - 1, own - 1) *
               DrawProbability(n - 2, d - 2, last - 2);
    }
    if (held == 1) {
        if (d < 2) return std::nullopt;
        return DrawProbability(n, d, own) * DrawProbability(n - 1, d - 1, last - 1);
    }
    if (d < 1) return std::nullopt;
    return DrawProbability(n, d, last);
}

// Shared body of the closed and pon variants. It reserves three copies in all, whether they are
// held or still to be drawn, so a later block can't count on them again.
double CompletionEstimator::ReserveTripletOf(TileMultiset& h, int t, TileMultiset& reserved, bool withPon) const {
    const int n = UnseenCount(reserved);
    const int d = Copies(t, reserved);
    const int own = OwnDraws(reserved);
    // Only the copy that finishes the triplet can come from a pon; the copies before it must still
    // be drawn by the seat itself.
    const int last = withPon ? AllDraws(reserved) : own;
    const int held = h.count(t);
    if (n < 1) return 0.0;
    if (held >= 3) {
        h.erase(t, 3);
        reserved.insert(t, 3);
        return 1.0;
    }
    const std::optional<double> odds = TripletDrawOdds(held, n, d, own, last);
    // Too few copies left returns before h or reserved is touched, so the caller can go on to
    // another block.
    if (!odds) return 0.0;
    h.erase(t);
    reserved.insert(t, 3);
    return *odds;
}

double CompletionEstimator::ReserveTriplet(TileMultiset& h, int t, TileMultiset& reserved) const {
    return ReserveTripletOf(h, t, reserved, false);
}

double CompletionEstimator::ReserveTripletWithPon(TileMultiset& h, int t, TileMultiset& reserved) const {
    return ReserveTripletOf(h, t, reserved, true);
}

// Rates a triplet on its own, without regard to reserved and without changing the hand.
// RequiredBlocksOdds uses it to order its blocks before it commits tiles to any of them.
double CompletionEstimator::TripletOddsClosed(const TileMultiset& h, int t) const {
    const int n = UnseenWithoutReserved();
    if (n < 1) return 0.0;
    const int held = h.count(t);
    if (held >= 3) return 1.0;
    // Integer division: 42 wall tiles give the seat 10 draws.
    const int b = wallRemaining / 4;
    // There are four copies of a tile; with one held and one visible, 4 - 1 - 1 = 2 can still
    // come.
    return TripletDrawOdds(held, n, 4 - held - visibleCopy.count(t), b, b).value_or(0.0);
}

double CompletionEstimator::TripletOddsWithPon(const TileMultiset& h, int t) const {
    const int n = UnseenWithoutReserved();
    if (n < 1) return 0.0;
    const int held = h.count(t);
    if (held >= 3) return 1.0;
    // The final copy may come from any draw in the wall. With 40 tiles left, a held pair is rated
    // on 40 draws where TripletOddsClosed would use 10.
    return TripletDrawOdds(held, n, 4 - held - visibleCopy.count(t), wallRemaining / 4, wallRemaining)
        .value_or(0.0);
}

// Rates a run by multiplying one factor for each tile, where a held tile counts as 1.0. Like the
// triplet ratings it leaves the hand as it is.
double CompletionEstimator::SequenceOdds(const TileMultiset& h, int t1, int t2, int t3) const {
    const int n = UnseenWithoutReserved();
    if (n < 1) return 0.0;
    const int b = wallRemaining / 4;
    const int tiles[3] = {t1, t2, t3};
    double factors[3];
    for (int j = 0; j < 3; ++j) {
        const int c = CopiesOutsideHand(h, tiles[j]);
        if (c < 1) return 0.0;
        factors[j] = h.contains(tiles[j]) ? 1.0 : DrawProbability(n - j, c - j, b - j);
    }
    return factors[0] * factors[1] * factors[2];
}

double CompletionEstimator::SequenceOddsWithChi(const TileMultiset& h, int t1, int t2, int t3) const {
    const int n = UnseenWithoutReserved();
    if (n < 1) return 0.0;
    const int own = wallRemaining / 4;
    // A chi raises the chance for the finishing tile by half of the seat's own draws: 40 wall
    // tiles give own 10 and chi 15.
    const int chi = own + own / 2;
    const int c1 = CopiesOutsideHand(h, t1);
    if (c1 < 1) return 0.0;
    const int c2 = CopiesOutsideHand(h, t2);
    if (c2 < 1) return 0.0;
    const int c3 = CopiesOutsideHand(h, t3);
    if (c3 < 1) return 0.0;
    const int mask = (h.contains(t1) ? 1 : 0) | (h.contains(t2) ? 2 : 0) | (h.contains(t3) ? 4 : 0);
    // The mask tells which tiles are held, with bit 0 for t1. Each case multiplies only the
    // missing tiles, and the last missing one uses the larger chi figure. For mask 1, t2 is rated
    // on own draws and t3 on chi - 1, since one draw is already spent on t2.
    switch (mask) {
        case 0:
            return DrawProbability(n, c1, own) * DrawProbability(n - 1, c2 - 1, own - 1) *
                   DrawProbability(n - 2, c3 - 2, chi - 2);
        case 1: return DrawProbability(n, c2, own) * DrawProbability(n - 1, c3 - 1, chi - 1);
        case 2: return DrawProbability(n, c1, own) * DrawProbability(n - 1, c3 - 1, chi - 1);
        case 3: return DrawProbability(n, c3, chi);
        case 4: return DrawProbability(n, c1, own) * DrawProbability(n - 1, c2 - 1, chi - 1);
        case 5: return DrawProbability(n, c2, chi);
        case 6: return DrawProbability(n, c1, chi);
        default: return 1.0;
    }
}

// Settles one tile: a held copy moves from h to reserved at odds 1.0, otherwise the odds of
// drawing it are returned. With no unseen tiles or no copies left it returns 0.0 and changes
// nothing.
double CompletionEstimator::SingleTileOdds(TileMultiset& h, int t, TileMultiset& reserved) const {
    const int n = UnseenCount(reserved);
    const int d = Copies(t, reserved);
    const int own = OwnDraws(reserved);
    if (n < 1 || d < 1) return 0.0;
    if (h.contains(t)) {
        h.erase(t, 1);
        reserved.insert(t);
        return 1.0;
    }
    const double odds = DrawProbability(n, d, own);
    reserved.insert(t, 2);
    return odds;
}

double CompletionEstimator::ProductOfOdds(TileMultiset& h, std::span<const int> tiles,
                                          TileMultiset& reserved) const {
    double product = 1.0;
    for (int t : tiles) {
        const double odds = SingleTileOdds(h, t, reserved);
        product *= odds;
        // A zero factor can't be recovered, so the rest is skipped. The tiles settled before it
        // stay removed from h and stay in reserved.
        if (product <= 0.0) return product;
    }
    return product;
}

double CompletionEstimator::NeededTilesOdds(TileMultiset& h, const RequiredBlock& block,
                                            TileMultiset& reserved) const {
    if (UnseenCount(reserved) < 1) return 0.0;
    double product = 1.0;
    for (int t : {block.t1, block.t2, block.t3}) {
        // An identity of 0 marks an unused slot in the block.
        if (t == 0) continue;
        // Held tiles are taken here and not through SingleTileOdds, which tests the copies left
        // before it looks at the hand and would give 0.0 when none remain.
        if (h.contains(t)) {
            h.erase(t, 1);
            reserved.insert(t);
            continue;
        }
        const double odds = SingleTileOdds(h, t, reserved);
        product *= odds;
    }
    return product;
}

// Prices the completion of one block from a decomposition. The types are those pushed by the Take
// functions and GreedyPass: 1 a complete run, 2 two-sided, 3 edge, 4 closed and 6 a lone tile.
double CompletionEstimator::BlockOdds(TileMultiset& h, const HandBlock& block, TileMultiset& reserved) const {
    if (UnseenCount(reserved) < 1) return 0.0;
    const int t1 = block.t1;
    const int t2 = block.t2;
    if (block.type == 2) {
        h.erase(t1, 1);
        h.erase(t2, 1);
        const double below = SingleTileOdds(h, t1 - 1, reserved);
        const double above = SingleTileOdds(h, t2 + 1, reserved);
        // Either neighbour completes the run, so the two odds are added, not multiplied: numbers 3
        // and 4 wait on 2 or 5. The upper tile is priced after the lower one has been entered in
        // reserved.
        return below + above;
    }
    int list[3];
    switch (block.type) {
        case 3:
            if (NumberOf(t1) != 0) {
                list[0] = t1 - 1, list[1] = t1, list[2] = t2;  // 8-9 waits on the 7
            } else {
                list[0] = t1, list[1] = t2, list[2] = t2 + 1;  // 1-2 waits on the 3
            }
            break;
        // The gap tile is t1 + 1: numbers 3 and 5 need the 4.
        case 4: list[0] = t1, list[1] = t1 + 1, list[2] = t2; break;
        case 6:
            // A lone honour is treated like a number: a single East needs East, South, West.
            if (NumberOf(t1) == 8) {
                list[0] = t1 - 2, list[1] = t1 - 1, list[2] = t1;
            } else if (NumberOf(t1) == 0) {
                list[0] = t1, list[1] = t1 + 1, list[2] = t1 + 2;
            } else {
                list[0] = t1 - 1, list[1] = t1, list[2] = t1 + 1;
            }
            break;
        // A complete run lists its own three tiles, all of them taken from the hand.
        default: list[0] = t1, list[1] = t2, list[2] = block.t3; break;
    }
    // The list names the whole run, not just what is missing, so the held tiles leave h along with
    // it and can't serve a later block.
    return ProductOfOdds(h, list, reserved);
}

// Finds the pair that is easiest to make from tiles already held and removes it from h. A held
// pair rates 1.0 and a single tile needs one more copy. It never plans a pair from a tile that
// isn't held, so an empty hand gives 0.0.
double CompletionEstimator::BestPairOdds(TileMultiset& h, TileMultiset& reserved) const {
    const int n = UnseenCount(reserved);
    if (n < 1) return 0.0;
    const int own = OwnDraws(reserved);
    Choice best;
    // Every copy is visited, from the largest identity down, so among equal odds the
    // smallest identity is offered last and wins.
    for (const int* it = h.end(); it != h.begin();) {
        const int t = *--it;
        const int held = h.count(t);
        if (held >= 2) {
            best.Offer(1.0, t, held);
        } else {
            const int c = Copies(t, reserved);
            if (c >= 1) best.Offer(DrawProbability(n, c, own), t, held);
        }
    }
    if (!best.found) return 0.0;
    h.erase(best.tile);
    // Only the copy still to be drawn is reserved here; a pair that was already held reserves
    // nothing.
    if (best.held == 1) reserved.insert(best.tile);
    return best.odds;
}

// Like BestPairOdds, but the choice is limited to the t1 of the given blocks, and a tile not held
// at all is allowed at the price of two draws. Among equal odds the later candidate wins.
double CompletionEstimator::PickBestCandidate(TileMultiset& h, std::span<const RequiredBlock> candidates,
                                              TileMultiset& reserved) const {
    const int n = UnseenCount(reserved);
    if (n < 1) return 0.0;
    const int own = OwnDraws(reserved);
    Choice best;
    for (const RequiredBlock& candidate : candidates) {
        const int t = candidate.t1;
        const int c = Copies(t, reserved);
        const int held = h.count(t);
        double odds;
        if (held == 0) {
            odds = c >= 2 ? DrawProbability(n, c, own) * DrawProbability(n - 1, c - 1, own - 1) : 0.0;
        } else if (held == 1) {
            odds = c >= 1 ? DrawProbability(n, c, own) : 0.0;
        } else {
            odds = 1.0;
        }
        best.Offer(odds, t, held);
    }
    if (!best.found) return 0.0;
    // What is reserved matches what must still be drawn: two copies when none is held, one for a
    // single, none for a pair.
    if (best.held == 0) {
        reserved.insert(best.tile, 2);
    } else if (best.held == 1) {
        h.erase(best.tile);
        reserved.insert(best.tile);
    } else {
        h.erase(best.tile);
    }
    return best.odds;
}

// Settles a single tile for each call, the one with the best odds. Held tiles rate 1.0, and among
// equals the last in the list is chosen. A held tile leaves h, a missing one is added to reserved.
double CompletionEstimator::KokushiOdds(TileMultiset& h, std::span<const int> tiles, TileMultiset& reserved) const {
    const int n = UnseenCount(reserved);
    if (n < 1) return 0.0;
    const int own = OwnDraws(reserved);
    Choice best;
    for (int t : tiles) {
        const int c = Copies(t, reserved);
        if (c < 1) return 0.0;
        const bool held = h.contains(t);
        best.Offer(held ? 1.0 : DrawProbability(n, c, own), t, held ? 1 : 0);
    }
    if (!best.found) return 0.0;
    if (best.held) {
        h.erase(best.tile);
    } else {
        reserved.insert(best.tile);
    }
    return best.odds;
}

// --- decomposition ---

int CompletionEstimator::TakeCompleteRun(TileMultiset& m, HandBlockList& l) {
    // The function returns right after erasing, so the loop never goes on over a changed set.
    // Callers repeat the call until it returns 0. The walk is ascending, so the lowest run goes
    // first: 0, 1, 2, 3 gives 0-1-2 and leaves 3.
    for (int t : m) {
        if (m.contains(t + 1) && m.contains(t + 2)) {
            m.erase(t, 1);
            m.erase(t + 1, 1);
            m.erase(t + 2, 1);
            l.push_back({1, t, t + 1, t + 2});
            return 1;
        }
    }
    return 0;
}

int CompletionEstimator::TakeRyanmen(TileMultiset& m, HandBlockList& l) {
    for (int t : m) {
        const int number = NumberOf(t);
        // Starts from 1 to 6 leave room on both sides: 1-2 can take 0 or 3, and 6-7 can take 5 or
        // 8. BlockOdds relies on this when it asks for t1 - 1 and t2 + 1.
        if (number >= 1 && number <= 6 && m.contains(t + 1)) {
            m.erase(t, 1);
            m.erase(t + 1, 1);
            l.push_back({2, t, t + 1, 0});
            return 1;
        }
    }
    return 0;
}

int CompletionEstimator::TakeKanchan(TileMultiset& m, HandBlockList& l) {
    for (int t : m) {
        const int number = NumberOf(t);
        if (number >= 1 && number <= 6 && m.contains(t + 2)) {
            m.erase(t, 1);
            m.erase(t + 2, 1);
            l.push_back({4, t, t + 2, 0});
            return 1;
        }
    }
    return 0;
}

int CompletionEstimator::TakePenchan(TileMultiset& m, HandBlockList& l) {
    for (int t : m) {
        const int number = NumberOf(t);
        // The two edge shapes are 0-1, which waits on 2, and 7-8, which waits on 6.
        if ((number == 0 || number == 7) && m.contains(t + 1)) {
            m.erase(t, 1);
            m.erase(t + 1, 1);
            l.push_back({3, t, t + 1, 0});
            return 1;
        }
    }
    return 0;
}

// Lists overlapping runs too, since they are alternatives and not a split: 0, 1, 2, 3 gives both
// 0-1-2 and 1-2-3. Passing distinct tiles keeps a repeated tile from listing the same run twice.
void CompletionEstimator::ListCompleteRuns(const TileMultiset& distinct, HandBlockList& l) {
    for (int t : distinct) {
        if (distinct.contains(t + 1) && distinct.contains(t + 2)) l.push_back({1, t, t + 1, t + 2});
    }
}

namespace {

// Splits w completely, taking the strongest shapes first and repeating each step until it finds no
// more. The list is therefore ordered from complete runs down to lone tiles, an order
// OddsOfPairsAndBlocks depends on when it uses only the first blocks.
void GreedyPass(TileMultiset& w, HandBlockList& l, DecompositionScore& score) {
    while (CompletionEstimator::TakeCompleteRun(w, l)) ++score.runs;
    while (CompletionEstimator::TakeRyanmen(w, l)) ++score.twoSided;
    while (CompletionEstimator::TakeKanchan(w, l)) ++score.closed;
    while (CompletionEstimator::TakePenchan(w, l)) ++score.edge;
    // Every tile left over becomes a block of its own, so no tile of the hand is lost from the
    // list.
    for (int t : w) l.push_back({6, t, 0, 0});
    w.clear();
}

// True when a candidate's score replaces the best: the first differing count decides,
// and a full tie goes to the candidate.
bool CandidateWins(const DecompositionScore& candidate, const DecompositionScore& best) {
    // A stronger shape outweighs any number of weaker ones: with equal runs, one two-sided block
    // beats three closed ones.
    if (candidate.runs != best.runs) return candidate.runs > best.runs;
    if (candidate.twoSided != best.twoSided) return candidate.twoSided > best.twoSided;
    if (candidate.closed != best.closed) return candidate.closed > best.closed;
    if (candidate.edge != best.edge) return candidate.edge > best.edge;
    return true;
}

}  // namespace

// Runs the greedy split once as it is, then once for each candidate run taken out beforehand, and
// keeps the best. Taking the lowest run first isn't always best: from 1, 2, 2, 3, 4 it takes 1-2-3
// and leaves the closed 2-4, while forcing 2-3-4 leaves the two-sided 1-2, which wins.
void CompletionEstimator::BestDecomposition(DecompositionScore& score, const TileMultiset& m,
                                            const HandBlockList& candidates, HandBlockList& l) {
    TileMultiset w = m;
    score = DecompositionScore{};
    l.clear();
    GreedyPass(w, l, score);
    for (const HandBlock& run : candidates) {
        // GreedyPass empties w, so each candidate has to start from a fresh copy of the hand.
        w = m;
        w.erase(run.t1, 1);
        w.erase(run.t2, 1);
        w.erase(run.t3, 1);
        HandBlockList list;
        list.push_back(run);
        // The score starts at one run because the forced run is already in the list.
        DecompositionScore candidateScore{1, 0, 0, 0};
        GreedyPass(w, list, candidateScore);
        if (CandidateWins(candidateScore, score)) {
            score = candidateScore;
            l = list;
        }
    }
}

void CompletionEstimator::Decompose(DecompositionScore& score, const TileMultiset& m, HandBlockList& l) {
    TileMultiset distinct;
    for (int t : m) {
        // Equal tiles stand next to each other, so comparing with the last one inserted drops the
        // repeats: 3, 3, 4 becomes 3, 4.
        if (distinct.empty() || *(distinct.end() - 1) != t) distinct.insert(t);
    }
    HandBlockList candidates;
    ListCompleteRuns(distinct, candidates);
    const TileMultiset copy = m;
    BestDecomposition(score, copy, candidates, l);
}

int CompletionEstimator::TakeTriplets(TileMultiset& m) {
    int taken = 0;
    TileMultiset distinct;
    for (int t : m) {
        if (distinct.empty() || *(distinct.end() - 1) != t) distinct.insert(t);
    }
    // Walking the separate distinct set lets m be erased from during the loop. Four copies count
    // as one triplet and leave a single tile.
    for (int t : distinct) {
        if (m.count(t) >= 3) {
            m.erase(t, 3);
            ++taken;
        }
    }
    return taken;
}

// --- whole-hand odds ---

double CompletionEstimator::OddsOfPairsAndBlocks(TileMultiset& h, TileMultiset& reserved, int blocks, int pairs,
                                                 bool triplesFirst) const {
    int made = 0;
    // Triplets already held count as finished blocks at no cost, and must leave the hand before
    // the pairs are chosen or a pair could break one up.
    if (triplesFirst) made = TakeTriplets(h);
    double odds = 1.0;
    // Pairs come out before the hand is split, so the decomposition only sees tiles that are free
    // for blocks.
    for (int i = 0; i < pairs; ++i) {
        const double pair = BestPairOdds(h, reserved);
        odds *= pair;
    }
    DecompositionScore score;
    HandBlockList l;
    Decompose(score, h, l);
    // With four blocks wanted and one triplet taken, three are needed. If made exceeds blocks the
    // number is negative, both tests below pass over it, and the result is the pair odds alone.
    const int needed = blocks - made;
    if (l.size() < needed) return 0.0;
    for (int i = 0; i < needed; ++i) {
        // The list is strongest first, so these are the blocks nearest to completion; each one
        // priced reduces the copies available to the next.
        const double block = BlockOdds(h, l[i], reserved);
        odds *= block;
    }
    return odds;
}

double CompletionEstimator::StandardHandOdds(TileMultiset& h, TileMultiset& reserved, int blocks, int pairs) const {
    return OddsOfPairsAndBlocks(h, reserved, blocks, pairs, false);
}

double CompletionEstimator::HandOddsAfterTriplets(TileMultiset& h, TileMultiset& reserved, int blocks,
                                                  int pairs) const {
    return OddsOfPairsAndBlocks(h, reserved, blocks, pairs, true);
}

namespace {

struct CountedTile {
    int count;
    int tile;
};

// (count, identity) entries from the largest down: most copies first, then the larger identity.
void SortCountedTiles(CountedTile* entries, int size) {
    std::sort(entries, entries + size, [](const CountedTile& a, const CountedTile& b) {
        return a.count != b.count ? a.count > b.count : a.tile > b.tile;
    });
}

}  // namespace

double CompletionEstimator::TripletHandOddsImpl(TileMultiset& h, TileMultiset& reserved, int triplets, int pairs,
                                                bool withPon) const {
    CountedTile entries[TileMultiset::kCapacity];
    int size = 0;
    for (int t : h) {
        // Equal tiles are adjacent in h, so comparing with the last entry is enough to count the
        // copies of each.
        if (size > 0 && entries[size - 1].tile == t) {
            ++entries[size - 1].count;
        } else {
            entries[size++] = {1, t};
        }
    }
    // Only kinds already in the hand are considered. Four triplets and a pair need five different
    // kinds, and fewer than that gives 0.0.
    if (size < triplets + pairs) return 0.0;
    SortCountedTiles(entries, size);
    double odds = 1.0;
    int next = 0;
    // The kinds with most copies become triplets, and next runs on into the pair loop so that no
    // kind is used twice. With counts 3, 2, 2, 1, 1, four triplets and one pair, the last single
    // has to become the pair.
    for (int i = 0; i < triplets; ++i, ++next) {
        const double triplet = withPon ? ReserveTripletWithPon(h, entries[next].tile, reserved)
                                       : ReserveTriplet(h, entries[next].tile, reserved);
        odds *= triplet;
    }
    for (int i = 0; i < pairs; ++i, ++next) {
        const double pair = ReservePair(h, entries[next].tile, reserved);
        odds *= pair;
    }
    return odds;
}

double CompletionEstimator::TripletHandOddsClosed(TileMultiset& h, TileMultiset& reserved, int triplets,
                                                  int pairs) const {
    return TripletHandOddsImpl(h, reserved, triplets, pairs, false);
}

double CompletionEstimator::TripletHandOdds(TileMultiset& h, TileMultiset& reserved, int triplets, int pairs) const {
    return TripletHandOddsImpl(h, reserved, triplets, pairs, true);
}

// Works like TripletHandOdds, except that the kinds come from the given list and may be missing
// from the hand, with a count of 0. All of its triplets are priced with a pon for the last copy.
double CompletionEstimator::FixedTripletsOdds(TileMultiset& h, std::span<const int> tiles, TileMultiset& reserved,
                                              int triplets, int pairs) const {
    // An ordered set of (count, identity): a tile listed twice gives one entry.
    std::vector<CountedTile> entries;
    entries.reserve(tiles.size());
    for (int t : tiles) {
        const bool listed = std::any_of(entries.begin(), entries.end(), [t](const CountedTile& e) { return e.tile == t; });
        if (!listed) entries.push_back({h.count(t), t});
    }
    if (static_cast<int>(entries.size()) < triplets + pairs) return 0.0;
    SortCountedTiles(entries.data(), static_cast<int>(entries.size()));
    double odds = 1.0;
    int next = 0;
    for (int i = 0; i < triplets; ++i, ++next) {
        const double triplet = ReserveTripletWithPon(h, entries[next].tile, reserved);
        odds *= triplet;
    }
    for (int i = 0; i < pairs; ++i, ++next) {
        const double pair = ReservePair(h, entries[next].tile, reserved);
        odds *= pair;
    }
    return odds;
}

double CompletionEstimator::RequiredBlocksOdds(TileMultiset& h, std::span<const RequiredBlock> required,
                                               std::span<const RequiredBlock> pairCandidates,
                                               TileMultiset& reserved, int blocks, int pairs) const {
    // This function starts with nothing reserved, whatever the caller passed in; the set it leaves
    // behind describes this shape alone.
    reserved.clear();
    struct Rated {
        double rating;
        int index;
    };
    std::vector<Rated> rated;
    rated.reserve(required.size());
    for (size_t i = 0; i < required.size(); ++i) {
        const RequiredBlock& b = required[i];
        double rating = 0.0;
        // This first pass only ranks the blocks, each as if it were the only one wanted. The odds
        // returned come from the second pass, where earlier blocks have already taken their tiles.
        switch (b.kind) {
            case 0: rating = TripletOddsClosed(h, b.t1); break;
            case 1: rating = TripletOddsWithPon(h, b.t1); break;
            case 2: rating = SequenceOdds(h, b.t1, b.t2, b.t3); break;
            case 3: rating = SequenceOddsWithChi(h, b.t1, b.t2, b.t3); break;
            default: break;
        }
        rated.push_back({rating, static_cast<int>(i)});
    }
    // An ascending multimap walked from its end: the highest rating first, and among equal
    // ratings the block inserted last first.
    std::sort(rated.begin(), rated.end(), [](const Rated& a, const Rated& b) {
        // Ratings 0.4, 1.0, 0.4 give the order 1, 2, 0: the best first, then the later of the two
        // equals.
        return a.rating != b.rating ? a.rating > b.rating : a.index > b.index;
    });

    double odds = 1.0;
    size_t next = 0;
    int made = 0;
    while (made < blocks) {
        // Running out of blocks before enough are made means the shape can't be reached.
        if (next == rated.size()) return 0.0;
        const RequiredBlock& b = required[rated[next++].index];
        double result = 0.0;
        switch (b.kind) {
            case 0: result = ReserveTriplet(h, b.t1, reserved); break;
            case 1: result = ReserveTripletWithPon(h, b.t1, reserved); break;
            case 2:
            // Both kinds of run are priced by the same function here, so the chi bonus affects
            // only their place in the order.
            case 3: result = NeededTilesOdds(h, b, reserved); break;
            default: break;
        }
        // A block that comes out at 0.0 is passed over and the next in the order is tried, so one
        // impossible block doesn't spoil the result while spare blocks remain.
        if (result > 0.0) {
            odds *= result;
            ++made;
        }
    }

    // Given candidates replace the pair search below: exactly one pair is picked from them and the
    // pairs argument isn't read.
    if (!pairCandidates.empty()) {
        const double pair = PickBestCandidate(h, pairCandidates, reserved);
        return odds * pair;
    }
    for (int i = 0; i < pairs; ++i) {
        // Goes on from where the block loop stopped, so a pair never comes from a block already
        // used. The first tile of each remaining block is tried until one can form a pair.
        for (;;) {
            if (next == rated.size()) return 0.0;
            const RequiredBlock& b = required[rated[next++].index];
            const double pair = ReservePair(h, b.t1, reserved);
            if (pair > 0.0) {
                odds *= pair;
                break;
            }
        }
    }
    return odds;
}
