#pragma once
// The computer seat's probability model: how likely a seat is to complete pairs, triplets,
// runs and whole hand shapes from its dealt tiles before the wall runs out. Every wanted
// tile is an independent draw from the tiles not yet accounted for.
//
// Two caller-owned multisets travel through the operations: H, the hand tiles not yet
// claimed by a block of the plan (operations remove tiles as blocks claim them), and
// `reserved`, the tiles the plan already counts on (operations add to it). Odds that touch
// these multisets must be evaluated one call at a time, in the order they are written.

#include <iterator>
#include <optional>
#include <span>

#include "ai/tile_multiset.h"

// A block a target yaku needs. kind 0 closed triplet of t1, 1 triplet that may be completed
// by pon, 2 closed run t1 t2 t3, 3 run that may be completed by chi.
struct RequiredBlock {
    int kind;
    int t1;
    int t2;
    int t3;
};

// A block of a decomposition. type 1 complete run (t1, t2, t3), 2 two-sided partial (t1, t1+1),
// 3 edge partial (1-2 or 8-9), 4 closed partial (t1, t1+2), 6 single tile t1. Unused tiles are 0.
struct HandBlock {
    int type;
    int t1;
    int t2;
    int t3;
    friend bool operator==(const HandBlock&, const HandBlock&) = default;
};

struct RequiredBlockCounts {
    int completeTriplets;
    int completeRuns;
    int twoSidedPartials;
    int closedPartials;
    int edgePartials;
    int pairsTowardTriplet;
    int singleTileRuns;  // runs of which one tile is held
};

// Numbers of complete runs, two-sided, closed and edge partials of a decomposition.
struct DecompositionScore {
    int runs;
    int twoSided;
    int closed;
    int edge;
};

// A decomposition's block list; a hand of 14 tiles never gives more than 14 blocks.
class HandBlockList {
public:
    static constexpr int kCapacity = 14;
    int size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }
    void push_back(const HandBlock& b) {
        if (size_ < kCapacity) blocks_[size_++] = b;
    }
    const HandBlock& operator[](int i) const { return blocks_[i]; }
    const HandBlock* begin() const { return blocks_; }
    const HandBlock* end() const { return blocks_ + size_; }

private:
    int size_ = 0;
    HandBlock blocks_[kCapacity];
};

void ClassifyRequiredBlock(RequiredBlockCounts& counts, const TileMultiset& hand, const RequiredBlock& block);
void CountRequiredBlocks(RequiredBlockCounts& counts, const TileMultiset& hand,
                         std::span<const RequiredBlock> blocks);

class CompletionEstimator {
public:
    int wallRemaining = 0;  // live tiles left when the plan was made
    int handCount = 0;      // tiles in the seat's hand
    TileMultiset visibleCopy;

    void Setup(int wall, int tilesInHand, const TileMultiset& visible);
    template <class Range>
    void Setup(int wall, int tilesInHand, const Range& visible) {
        Setup(wall, tilesInHand, TileMultiset(std::begin(visible), std::end(visible)));
    }

    // Pair and triplet odds with bookkeeping.
    double ReservePair(TileMultiset& h, int t, TileMultiset& reserved) const;
    double ReserveTriplet(TileMultiset& h, int t, TileMultiset& reserved) const;
    double ReserveTripletWithPon(TileMultiset& h, int t, TileMultiset& reserved) const;

    // Odds without bookkeeping, used to rank required blocks.
    double TripletOddsClosed(const TileMultiset& h, int t) const;
    double TripletOddsWithPon(const TileMultiset& h, int t) const;
    double SequenceOdds(const TileMultiset& h, int t1, int t2, int t3) const;
    double SequenceOddsWithChi(const TileMultiset& h, int t1, int t2, int t3) const;

    double SingleTileOdds(TileMultiset& h, int t, TileMultiset& reserved) const;
    double ProductOfOdds(TileMultiset& h, std::span<const int> tiles, TileMultiset& reserved) const;
    double NeededTilesOdds(TileMultiset& h, const RequiredBlock& block, TileMultiset& reserved) const;
    double BlockOdds(TileMultiset& h, const HandBlock& block, TileMultiset& reserved) const;

    // Each chooses one tile among its entries and returns its odds; no entry gives 0.0.
    double BestPairOdds(TileMultiset& h, TileMultiset& reserved) const;
    double PickBestCandidate(TileMultiset& h, std::span<const RequiredBlock> candidates,
                             TileMultiset& reserved) const;
    double KokushiOdds(TileMultiset& h, std::span<const int> tiles, TileMultiset& reserved) const;

    // Block extraction: each takes at most one block from m into l; 1 if it took one.
    static int TakeCompleteRun(TileMultiset& m, HandBlockList& l);
    static int TakeRyanmen(TileMultiset& m, HandBlockList& l);
    static int TakeKanchan(TileMultiset& m, HandBlockList& l);
    static int TakePenchan(TileMultiset& m, HandBlockList& l);
    // Appends every complete run that the set of distinct identities allows.
    static void ListCompleteRuns(const TileMultiset& distinct, HandBlockList& l);
    static void BestDecomposition(DecompositionScore& score, const TileMultiset& m,
                                  const HandBlockList& candidates, HandBlockList& l);
    static void Decompose(DecompositionScore& score, const TileMultiset& m, HandBlockList& l);
    // Removes complete triplets (three copies of each identity held three times or more).
    static int TakeTriplets(TileMultiset& m);

    // Whole-hand odds.
    double StandardHandOdds(TileMultiset& h, TileMultiset& reserved, int blocks, int pairs) const;
    double HandOddsAfterTriplets(TileMultiset& h, TileMultiset& reserved, int blocks, int pairs) const;
    double TripletHandOddsClosed(TileMultiset& h, TileMultiset& reserved, int triplets, int pairs) const;
    double TripletHandOdds(TileMultiset& h, TileMultiset& reserved, int triplets, int pairs) const;
    double FixedTripletsOdds(TileMultiset& h, std::span<const int> tiles, TileMultiset& reserved, int triplets,
                             int pairs) const;
    double RequiredBlocksOdds(TileMultiset& h, std::span<const RequiredBlock> required,
                              std::span<const RequiredBlock> pairCandidates, TileMultiset& reserved, int blocks,
                              int pairs) const;

private:
    int UnseenCount(const TileMultiset& reserved) const {
        return 136 - visibleCopy.size() - handCount - reserved.size();
    }
    int OwnDraws(const TileMultiset& reserved) const { return wallRemaining / 4 - reserved.size(); }
    int AllDraws(const TileMultiset& reserved) const { return wallRemaining - reserved.size(); }
    int Copies(int t, const TileMultiset& reserved) const {
        return 4 - visibleCopy.count(t) - reserved.count(t);
    }
    // Counts of the ranking operations, which see no reservations.
    int UnseenWithoutReserved() const { return 136 - visibleCopy.size() - handCount; }
    int CopiesOutsideHand(const TileMultiset& h, int t) const { return 4 - h.count(t) - visibleCopy.count(t); }

    // Odds of drawing what a triplet still needs with `held` copies in hand: the last tile comes
    // from `last` draws (the seat's own draws, or every draw when it may be ponned). Nothing when
    // fewer copies remain than are missing.
    static std::optional<double> TripletDrawOdds(int held, int n, int d, int own, int last);
    double ReserveTripletOf(TileMultiset& h, int t, TileMultiset& reserved, bool withPon) const;
    double TripletHandOddsImpl(TileMultiset& h, TileMultiset& reserved, int triplets, int pairs,
                               bool withPon) const;
    double OddsOfPairsAndBlocks(TileMultiset& h, TileMultiset& reserved, int blocks, int pairs,
                                bool triplesFirst) const;
};
