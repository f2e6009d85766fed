// Player: decomposition of the hand into a pair and groups, the irregular shapes, and the
// complete-hand test.

#include "rules/hand_decomposition.h"

#include "rules/player.h"
#include "rules/table_state.h"

namespace {

// Breaks a hand into a pair plus runs and triplets, or recognises seven pairs and thirteen
// orphans. It works on two forms: counts per kind, for yes/no tests and for listing arrangements,
// and the sorted work slots, which are zeroed as groups are taken. PrepareWork fills work and
// decompositionSlots_; DecomposePrepared then tries greedy extraction and falls back on the count
// listing. A success leaves its groups in groupTiles and pairTiles, with sevenPairsLayout marking
// the seven-pairs filling. DecomposePrepared needs work filled and sorted beforehand, while the
// irregular-shape tests refill it from hand themselves.
constexpr int kSuitedKinds = 27;

// A run must stay in one suit, so k % 9 stops at 6: kind 6 can start 6-7-8, but 7 would reach 9 in
// the next suit. Honours, from 27 up, start no run. Testing this first also keeps c[k + 2] inside
// the array.
bool CanRunFrom(int k) { return k < kSuitedKinds && (k % 9) <= 6; }

// Backtracking search. The lowest kind still held can only go into a triplet of itself or a run
// starting at it, as no lower tile is left to run through it, so two branches cover every case.
// Each subtraction is added back before returning.
bool FormGroups(uint8_t* c, int from, int groups) {
    int k = from;
    while (k < kTileKinds && c[k] == 0) ++k;
    if (k == kTileKinds) return groups == 0;
    if (groups == 0) return false;
    if (c[k] >= 3) {
        c[k] -= 3;
        // The search resumes at k, not k + 1, because a fourth copy may remain to open a run.
        const bool ok = FormGroups(c, k, groups - 1);
        c[k] += 3;
        if (ok) return true;
    }
    if (CanRunFrom(k) && c[k + 1] > 0 && c[k + 2] > 0) {
        --c[k], --c[k + 1], --c[k + 2];
        const bool ok = FormGroups(c, k, groups - 1);
        ++c[k], ++c[k + 1], ++c[k + 2];
        if (ok) return true;
    }
    return false;
}

// Search state for ListFrom. The caller owns out and must give it max rows; current holds the
// groups chosen so far, overwritten on backtracking. Its four slots mean groups must not exceed 4.
struct ArrangementList {
    GroupPick (*out)[4];
    int max;
    int count;
    GroupPick current[4];
};

// Counts 3,3,3 on kinds 0 to 2 give two rows: three runs, then three triplets. One set can also
// appear twice in different order: counts 4,1,1 give run-triplet and triplet-run, so a caller
// wanting distinct sets must compare them regardless of order.
void ListFrom(uint8_t* c, int from, int depth, int groups, ArrangementList& list) {
    if (list.count >= list.max) return;
    int k = from;
    while (k < kTileKinds && c[k] == 0) ++k;
    if (k == kTileKinds) {
        if (depth == groups) {
            // Padding slots hold the default pick, which reads as a run from kind 0, so readers
            // must go by the group count.
            for (int i = 0; i < 4; ++i) list.out[list.count][i] = i < depth ? list.current[i] : GroupPick{};
            ++list.count;
        }
        return;
    }
    if (depth == groups) return;
    // Runs before triplets, so that a kind's runs are listed first as the greedy order does.
    if (CanRunFrom(k) && c[k + 1] > 0 && c[k + 2] > 0) {
        --c[k], --c[k + 1], --c[k + 2];
        list.current[depth] = GroupPick{static_cast<uint8_t>(k), 0};
        ListFrom(c, k, depth + 1, groups, list);
        ++c[k], ++c[k + 1], ++c[k + 2];
    }
    if (c[k] >= 3) {
        c[k] -= 3;
        list.current[depth] = GroupPick{static_cast<uint8_t>(k), 1};
        ListFrom(c, k, depth + 1, groups, list);
        c[k] += 3;
    }
}

// The nine counts of one suit form runs and triplets only.
bool SuitGroups(uint8_t* c) {
    // Same lowest-tile argument as FormGroups, but the number of groups is left unchecked.
    int k = 0;
    while (k < 9 && c[k] == 0) ++k;
    if (k == 9) return true;
    if (c[k] >= 3) {
        c[k] -= 3;
        const bool ok = SuitGroups(c);
        c[k] += 3;
        if (ok) return true;
    }
    if (k <= 6 && c[k + 1] > 0 && c[k + 2] > 0) {
        --c[k], --c[k + 1], --c[k + 2];
        const bool ok = SuitGroups(c);
        ++c[k], ++c[k + 1], ++c[k + 2];
        if (ok) return true;
    }
    return false;
}

constexpr int kTerminalHonourKinds[13] = {0, 8, 9, 17, 18, 26, 27, 28, 29, 30, 31, 32, 33};

}  // namespace

bool CanFormGroups(uint8_t counts[kTileKinds], int groups) { return FormGroups(counts, 0, groups); }

int ListArrangements(uint8_t counts[kTileKinds], int groups, GroupPick (*out)[4], int maxArrangements) {
    ArrangementList list{out, maxArrangements, 0, {}};
    ListFrom(counts, 0, 0, groups, list);
    return list.count;
}

// The tile total is not tested here: a lone pair passes, so the caller has to compare the total
// with the melds.
bool IsStandardComplete(const uint8_t counts[kTileKinds]) {
    // Each honour kind is a triplet, the pair, or (a fifth copy counted with four held, as the
    // decomposition reads it) both; each suit's tile count is 0 mod 3, except the one suit
    // holding the pair, at 2 mod 3.
    int pairSuit = -1;
    bool pairFound = false;
    for (int k = 27; k < kTileKinds; ++k) {
        // One or four copies leave a single honour over, and honours cannot run.
        if (counts[k] % 3 == 1) return false;
        if (counts[k] % 3 == 2) {
            if (pairFound) return false;
            pairFound = true;
        }
    }
    for (int suit = 0; suit < 3; ++suit) {
        int sum = 0;
        for (int k = 9 * suit; k < 9 * suit + 9; ++k) sum += counts[k];
        if (sum % 3 == 1) return false;
        if (sum % 3 == 2) {
            if (pairFound) return false;
            pairFound = true;
            pairSuit = suit;
        }
    }
    if (!pairFound) return false;
    for (int suit = 0; suit < 3; ++suit) {
        uint8_t c[9];
        // SuitGroups changes the counts while it searches, so it gets a copy of the const input.
        for (int i = 0; i < 9; ++i) c[i] = counts[9 * suit + i];
        if (suit != pairSuit) {
            if (!SuitGroups(c)) return false;
            continue;
        }
        bool ok = false;
        // The sum tells which suit has the pair but not which kind. Counts 3,2 fail with the first
        // kind as pair (1,2 left) and succeed with the second (3 left).
        for (int i = 0; i < 9 && !ok; ++i) {
            if (c[i] < 2) continue;
            c[i] -= 2;
            ok = SuitGroups(c);
            c[i] += 2;
        }
        if (!ok) return false;
    }
    return true;
}

bool IsSevenPairsCounts(const uint8_t counts[kTileKinds]) {
    int pairs = 0;
    for (int k = 0; k < kTileKinds; ++k) {
        // Four of a kind is rejected, not read as two pairs.
        if (counts[k] == 2) ++pairs;
        else if (counts[k] != 0) return false;
    }
    return pairs == 7;
}

// Kinds outside the thirteen are not looked at, so callers must rule them out, by a total of 14
// tiles or by filtering first.
bool IsThirteenOrphansCounts(const uint8_t counts[kTileKinds]) {
    int total = 0, pairs = 0;
    for (int k : kTerminalHonourKinds) {
        if (counts[k] == 0 || counts[k] > 2) return false;
        if (counts[k] == 2) ++pairs;
        total += counts[k];
    }
    return pairs == 1 && total == 14;
}

// ---------------------------------------------------------------------------------------------

void Player::PrepareMeldsWork() {
    for (int m = 0; m < kMelds; ++m) {
        meldsWork[m].type = melds[m].type;
        for (int k = 0; k < 4; ++k) meldsWork[m].tiles[k] = melds[m].tiles[k] & kTileIdentityMask;
    }
    SortMeldSlots();
}

// A tile of 0 means that the hand already holds everything. Otherwise the tile goes into the slot
// after the counted tiles, or into the last slot when tileLast is set or the hand is full.
void Player::PrepareWork(TileCode tile, bool tileLast) {
    for (int i = 0; i < kHandSlots; ++i) work[i] = hand[i];
    const int count = CountHandTiles();
    if (tile != 0) {
        const int slot = tileLast ? kHandSlots - 1 : (count < kHandSlots ? count : kHandSlots - 1);
        work[slot] = tile;
    }
    for (TileCode& t : work) t &= kTileIdentityMask;
    InsertSortLast();
    // The scan limit leaves room for the added tile: 10 tiles in hand give 11 slots, and 14 stay
    // at 14.
    decompositionSlots_ = count + 1 < kHandSlots ? count + 1 : kHandSlots;
}

// Takes runs greedily from the lowest tile and returns the next free group index, so that it can
// be chained with ExtractTriplets in either order.
int Player::ExtractSequences(int g) {
    const int n = decompositionSlots_;
    for (int i = 0; i < n - 2 && g < 4; ++i) {
        const TileCode a = work[i];
        // Relies on work being sorted with the honours after the suits.
        if (IsHonour(a)) break;
        if (a == 0) continue;
        for (int j = i + 1; j < n - 1; ++j) {
            if (work[j] != a + 1) continue;
            int k = j + 1;
            while (k < n && work[k] != a + 2) ++k;
            if (k >= n) continue;
            // A group occupies a column: its tiles sit at g, g + 4 and g + 8.
            groupTiles[g] = a;
            groupTiles[g + 4] = work[j];
            groupTiles[g + 8] = work[k];
            work[i] = work[j] = work[k] = 0;
            ++g;
            break;
        }
    }
    return g;
}

int Player::ExtractTriplets(int g) {
    const int n = decompositionSlots_;
    for (int i = 0; i < n - 2 && g < 4; ++i) {
        const TileCode a = work[i];
        if (a == 0) continue;
        for (int j = i + 1; j < n - 1; ++j) {
            if (work[j] != a) continue;
            int k = j + 1;
            while (k < n && work[k] != a) ++k;
            if (k >= n) continue;
            groupTiles[g] = groupTiles[g + 4] = groupTiles[g + 8] = a;
            work[i] = work[j] = work[k] = 0;
            ++g;
            break;
        }
    }
    return g;
}

namespace {
bool AllZero(const TileCode* w) {
    for (int i = 0; i < Player::kHandSlots; ++i) {
        if (w[i] != 0) return false;
    }
    return true;
}
}  // namespace

// Returns 1 with the groups written and work zeroed. On 0 the groups are cleared, but pairTiles
// may still hold the pair from a failed attempt.
int Player::DecomposePrepared(int p, bool sequencesFirst, bool tripletsFirst) {
    TileCode base[kHandSlots];
    for (int i = 0; i < kHandSlots; ++i) base[i] = work[i];
    for (TileCode& t : groupTiles) t = 0;
    sevenPairsLayout = 0;
    if (p < 0 || p >= kHandSlots - 1 || base[p] == 0 || base[p] != base[p + 1]) return 0;
    const TileCode pair = base[p];
    if (sequencesFirst) {
        pairTiles[0] = pairTiles[1] = pair;
        work[p] = work[p + 1] = 0;
        ExtractTriplets(ExtractSequences(0));
        if (AllZero(work)) return 1;
        // The failed attempt has zeroed slots, so the next one must start from the saved copy.
        for (int i = 0; i < kHandSlots; ++i) work[i] = base[i];
        for (TileCode& t : groupTiles) t = 0;
    }
    if (tripletsFirst) {
        pairTiles[0] = pairTiles[1] = pair;
        work[p] = work[p + 1] = 0;
        ExtractSequences(ExtractTriplets(0));
        if (AllZero(work)) return 1;
        for (int i = 0; i < kHandSlots; ++i) work[i] = base[i];
        for (TileCode& t : groupTiles) t = 0;
    }
    // Neither greedy order took every tile: any other arrangement of the rest still counts.
    uint8_t counts[kTileKinds] = {};
    // With 111233344455, runs first strands two 1s and triplets first strands 2, 5, 5, yet 111 234
    // 345 345 works. Slots p and p + 1 are left out as the pair.
    for (int i = 0; i < decompositionSlots_; ++i) {
        if (i == p || i == p + 1 || base[i] == 0) continue;
        counts[TileCodeToIndex(base[i])] += 1;
    }
    int tiles = 0;
    for (uint8_t c : counts) tiles += c;
    if (tiles % 3 != 0) return 0;
    GroupPick found[1][4];
    if (ListArrangements(counts, tiles / 3, found, 1) == 0) return 0;
    pairTiles[0] = pairTiles[1] = pair;
    for (int g = 0; g < tiles / 3 && g < 4; ++g) SetGroup(g, found[0][g].kind, found[0][g].triplet != 0);
    for (TileCode& t : work) t = 0;
    return 1;
}

// The irregular tests return a tile code or -1 as well as 1, hence the reduction to 1 or 0. They
// read hand, so the work slots used up above do not matter.
int Player::DecomposeWith(int p, TileCode t) {
    PrepareWork(t, false);
    if (DecomposePrepared(p, true, true)) return 1;
    return IsSevenPairs(t) || IsSevenPairsWithSwap(p, t) || IsThirteenOrphans(p, t) ? 1 : 0;
}

int Player::DecomposeTripletsFirst(int p, TileCode t) {
    PrepareWork(t, false);
    return DecomposePrepared(p, false, true);
}

int Player::DecomposeWithTileLast(int p, TileCode t) {
    PrepareWork(t, true);
    if (DecomposePrepared(p, true, true)) return 1;
    return IsSevenPairs(t) || IsSevenPairsWithSwap(p, t) || IsThirteenOrphans(p, t) ? 1 : 0;
}

int Player::DecomposeTripletsFirstTileLast(int p, TileCode t) {
    PrepareWork(t, true);
    return DecomposePrepared(p, false, true);
}

// Expects savedWork to be sorted and masked already. A nonzero tripletsOnly skips the runs-first
// attempt, but the fallback may still return runs.
int Player::DecomposeWithPair(int p, int tripletsOnly) {
    for (int i = 0; i < kHandSlots; ++i) work[i] = savedWork[i];
    decompositionSlots_ = kHandSlots;
    return DecomposePrepared(p, tripletsOnly == 0, true);
}

namespace {

// Needs sorted tiles: four equal ones then sit in neighbouring pairs and are refused.
bool SevenPairsSlots(const TileCode* w) {
    for (int i = 0; i < Player::kHandSlots; i += 2) {
        if (w[i] == 0 || w[i] != w[i + 1]) return false;
        if (i + 2 < Player::kHandSlots && w[i] == w[i + 2]) return false;
    }
    return true;
}

}  // namespace

void Player::SetGroup(int g, int kind, bool triplet) {
    const TileCode first = TileIndexToCode(kind);
    groupTiles[g] = first;
    groupTiles[g + 4] = triplet ? first : first + 1;
    groupTiles[g + 8] = triplet ? first : first + 2;
}

// The columns are just storage for twelve of the tiles, not real groups; readers must check
// sevenPairsLayout.
void Player::LayOutSevenPairs(const TileCode* sorted) {
    for (int g = 0; g < 4; ++g) {
        groupTiles[g] = sorted[3 * g];
        groupTiles[g + 4] = sorted[3 * g + 1];
        groupTiles[g + 8] = sorted[3 * g + 2];
    }
    pairTiles[0] = sorted[12];
    pairTiles[1] = sorted[13];
    sevenPairsLayout = 1;
}

int Player::IsSevenPairs(TileCode t) {
    if (!AllMeldsConcealedKans()) return 0;
    for (int i = 0; i < kHandSlots; ++i) work[i] = hand[i];
    if (t != 0) work[kHandSlots - 1] = t;
    InsertSortLast();
    for (TileCode& w : work) w &= kTileIdentityMask;
    if (!SevenPairsSlots(work)) return 0;
    LayOutSevenPairs(work);
    return 1;
}

// Tests the hand with t in place of the tile at p, and returns the code of the tile given up
// instead of 1.
int Player::IsSevenPairsWithSwap(int p, TileCode t) {
    if (t == 0 || p < 0 || p >= kHandSlots || !AllMeldsConcealedKans()) return 0;
    const TileCode replaced = hand[p];
    for (int i = 0; i < kHandSlots; ++i) work[i] = hand[i];
    work[p] = t;
    for (TileCode& w : work) w &= kTileIdentityMask;
    SortWorkHand();
    if (!SevenPairsSlots(work)) return 0;
    LayOutSevenPairs(work);
    return static_cast<int>(replaced);
}

// Returns the code of the tile replaced by t, or -1 when the shape matches without giving one up.
int Player::IsThirteenOrphans(int p, TileCode t) {
    if (!AllMeldsConcealedKans() || p < 0 || p >= kHandSlots) return 0;
    const TileCode replaced = hand[p];
    for (int i = 0; i < kHandSlots; ++i) work[i] = hand[i];
    if (t != 0) work[p] = t;
    for (TileCode& w : work) w &= kTileIdentityMask;
    for (TileCode w : work) {
        // This filter is needed because the count test ignores other kinds.
        if (w != 0 && !IsTerminalOrHonour(w)) return 0;
    }
    SortWorkHand();
    uint8_t counts[kTileKinds] = {};
    for (TileCode w : work) {
        if (w != 0) counts[TileCodeToIndex(w)] += 1;
    }
    if (!IsThirteenOrphansCounts(counts)) return 0;
    pairTiles[0] = pairTiles[1] = 0;
    for (TileCode& g : groupTiles) g = 0;
    sevenPairsLayout = 0;
    if (t == 0 || replaced == 0) return -1;
    return static_cast<int>(replaced);
}

int Player::IsCompleteHand(TileCode tile) const {
    uint8_t counts[kTileKinds] = {};
    int tiles = 0;
    for (TileCode t : hand) {
        if (t == 0) continue;
        counts[TileCodeToIndex(t)] += 1;
        ++tiles;
    }
    if (tile != 0) {
        counts[TileCodeToIndex(tile)] += 1;
        ++tiles;
    }
    const int groups = 4 - GetMeldCount();
    // Each meld stands for one group: with one meld, three groups remain and 11 tiles are
    // required.
    if (groups < 0 || tiles != 3 * groups + 2) return 0;
    if (IsStandardComplete(counts)) return 1;
    if (tiles == 14 && AllMeldsConcealedKans()) {
        if (IsSevenPairsCounts(counts) || IsThirteenOrphansCounts(counts)) return 1;
    }
    return 0;
}
