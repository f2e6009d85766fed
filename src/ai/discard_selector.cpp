/*
 * Chooses a discard by adding up a weight for each hand slot and giving up the slot with the
 * lowest. Each strategy method calls Begin, runs its passes and ends with Choose. The passes share
 * the caller's work array: one that claims a tile sets its slot to 0 and later passes skip it, so
 * their order shapes the result. Passes that compare neighbouring slots rely on equal tiles lying
 * together and numbers rising along the array.
 */
#include "ai/discard_selector.h"

#include <algorithm>

namespace {

bool IsTile(int t) { return t >= 0x100; }
bool IsNumbered(int t) { return (t & 0x1C00) != 0; }
bool IsHonour(int t) { return IsTile(t) && !IsNumbered(t); }
// Suited numbers count from zero: 0x1000 is a one and 0x1008 a nine, so 3 to 5 below means fours
// to sixes.
int NumberOf(int t) { return t & 0xFF; }
int KindOf(int t) { return t & 0xFF00; }

// The thirteen orphans: ones and nines of the three suits, the winds, the dragons.
constexpr int kOrphans[13] = {0x1000, 0x1008, 0x0800, 0x0808, 0x0400, 0x0408, 0x0200,
                              0x0201, 0x0202, 0x0203, 0x0100, 0x0101, 0x0102};
constexpr int kDragons[3] = {0x0100, 0x0101, 0x0102};

// The IsTile test keeps two cleared slots, both 0, from counting as a pair.
bool Same(int a, int b) { return IsTile(a) && a == b; }

}  // namespace

// Must run before the passes, which only add to the weights. The copy in tiles keeps identities
// that passes erase from work. It takes kSlots entries whatever count says, so work must be that
// long.
int DiscardSelector::Begin(const uint16_t* work, int count) {
    std::fill(std::begin(weights), std::end(weights), 0);
    minimum = 0;
    std::copy(work, work + kSlots, tiles);
    return std::clamp(count, 0, kSlots);
}

// Packs the tile into the low 16 bits and its slot above them: 0x0102 from slot 13 gives
// 0x000D0102.
unsigned DiscardSelector::Choose(int count) {
    if (count <= 0) return 0;
    // From the last slot down; only a strictly lower weight replaces the choice, so among
    // equal weights the last slot is discarded. The working array comes sorted in tile order
    // (characters, circles, bamboo, winds, dragons), so on a tie an honour goes before a suited
    // tile. "The largest identity" of a tie is read as this last slot, not as the numerically
    // largest identity.
    int slot = count - 1;
    minimum = weights[slot];
    for (int s = count - 2; s >= 0; --s) {
        if (weights[s] < minimum) {
            minimum = weights[s];
            slot = s;
        }
    }
    return static_cast<unsigned>(tiles[slot]) | static_cast<unsigned>(slot) << 16;
}

// Adds a for each combination of slots that forms a run and clears nothing, so shared tiles
// collect more. For 2-3-3-4 with a at 75, the 2 and the 4 get 150 and each 3 gets 75.
void DiscardSelector::WeightRunsFrom(const uint16_t* work, int count, int a, int lowestStart, int highestStart) {
    for (int i = 0; i < count; ++i) {
        const int t = work[i];
        if (!IsNumbered(t) || NumberOf(t) < lowestStart || NumberOf(t) > highestStart) continue;
        for (int j = i + 1; j < count; ++j) {
            if (work[j] != t + 1) continue;
            for (int k = j + 1; k < count; ++k) {
                if (work[k] != t + 2) continue;
                weights[i] += a;
                weights[j] += a;
                weights[k] += a;
            }
        }
    }
}

void DiscardSelector::WeightRuns(const uint16_t* work, int count, int a) { WeightRunsFrom(work, count, a, 0, 6); }

// Clears the slots of each triplet, so passes that need those tiles for runs must come first. Of
// four equal tiles, the fourth stays in work as a single.
int DiscardSelector::WeightTriplets(uint16_t* work, int count, int a) {
    int triplets = 0;
    for (int k = 2; k < count; ++k) {
        if (IsTile(work[k]) && work[k - 2] == work[k] && work[k - 1] == work[k]) {
            for (int s = k - 2; s <= k; ++s) {
                weights[s] += a;
                work[s] = 0;
            }
            ++triplets;
        }
    }
    return triplets;
}

void DiscardSelector::WeightPairsRemove(uint16_t* work, int count, int a) {
    for (int k = 1; k < count; ++k) {
        if (Same(work[k], work[k - 1])) {
            weights[k - 1] += a;
            weights[k] += a;
            work[k - 1] = 0;
            work[k] = 0;
        }
    }
}

void DiscardSelector::WeightPairs(const uint16_t* work, int count, int a) {
    for (int k = 1; k < count; ++k) {
        if (Same(work[k], work[k - 1])) {
            weights[k - 1] += a;
            weights[k] += a;
        }
    }
}

namespace {

// For every numbered slot i and every later slot j of its suit `gap` numbers higher.
template <class F>
void ForLaterOfSuit(const uint16_t* work, int count, int gap, F&& f) {
    // Adding the gap cannot reach another suit: 0x1008 + 1 is 0x1009, which is no tile.
    for (int i = 0; i < count; ++i) {
        if (!IsNumbered(work[i])) continue;
        for (int j = i + 1; j < count; ++j) {
            if (work[j] == work[i] + gap) f(i, j);
        }
    }
}

}  // namespace

void DiscardSelector::WeightAdjacent(const uint16_t* work, int count, int a) {
    ForLaterOfSuit(work, count, 1, [&](int i, int j) {
        weights[i] += a;
        weights[j] += a;
    });
}

void DiscardSelector::WeightGapped(const uint16_t* work, int count, int a) {
    ForLaterOfSuit(work, count, 2, [&](int i, int j) {
        weights[i] += a;
        weights[j] += a;
    });
}

// Only 1-2 and 8-9 qualify. In StandardPasses this adds to WeightAdjacent, so a lone 1-2 gets 5 +
// 4 = 9 per tile.
void DiscardSelector::WeightEdges(const uint16_t* work, int count, int a) {
    ForLaterOfSuit(work, count, 1, [&](int i, int j) {
        const int number = NumberOf(work[i]);
        if (number == 0 || number == 7) {
            weights[i] += a;
            weights[j] += a;
        }
    });
}

void DiscardSelector::WeightWantedTiles(const uint16_t* work, int count, const int* wanted, int wantedCount, int a) {
    for (int w = 0; w < wantedCount; ++w) {
        if (!IsTile(wanted[w])) continue;
        for (int s = 0; s < count; ++s) {
            if (work[s] == wanted[w]) {
                weights[s] += a;
                break;
            }
        }
    }
}

void DiscardSelector::WeightWantedSets(uint16_t* work, int count, const int* wanted, int wantedCount, int a) {
    for (int w = 0; w < wantedCount; ++w) {
        const int t = wanted[w];
        if (!IsTile(t)) continue;
        for (int k = 0; k + 2 < count; ++k) {
            if (work[k] == t && work[k + 1] == t && work[k + 2] == t) {
                for (int s = k; s <= k + 2; ++s) {
                    weights[s] += a;
                    work[s] = 0;
                }
            }
        }
        // Triplets are cleared by now, so this sees only what remains. With a at 200, a pair past
        // slot 0 ends at 105 and 100, because its first tile also takes the 5 of the lone-tile
        // branch.
        for (int k = 1; k < count; ++k) {
            if (work[k] != t) continue;
            if (work[k - 1] == t) {
                weights[k] += a / 2;
                weights[k - 1] += a / 2;
            } else {
                weights[k] += 5;
            }
        }
    }
}

// Lowering a weight makes a discard more likely, so this draws the choice towards safeTiles. It
// reads tiles rather than work, so claimed tiles are lowered too: a triplet tile at 100 drops to
// 50.
void DiscardSelector::WeightSafeTiles(int count) {
    if (params[CharacterParams::kGrade] < 2 || safeTiles.empty()) return;
    for (int s = 0; s < count; ++s) {
        if (safeTiles.count(tiles[s])) weights[s] += -50;
    }
}

// Runs are weighed while triplet tiles are still in work, so a tile can earn both 75 and 100. The
// later passes see only what WeightTriplets left, so a triplet is not paid again as pairs.
void DiscardSelector::StandardPasses(uint16_t* work, int count) {
    WeightRuns(work, count, 75);
    WeightTriplets(work, count, 100);
    WeightPairs(work, count, 8);
    WeightAdjacent(work, count, 5);
    WeightGapped(work, count, 4);
    WeightEdges(work, count, 4);
}

// The setting tilts the balance between fours to sixes and everything else: at 0 a five starts at
// 10 and a nine or a wind at -10, while 2 leaves both at 0.
unsigned DiscardSelector::ChooseDefault(uint16_t* work, int count, const CharacterParams& record) {
    const int n = Begin(work, count);
    int middle = 0;
    int other = 0;
    switch (record[CharacterParams::kTanyaoChanta]) {
        case 0: middle = 10, other = -10; break;
        case 1: middle = 5, other = -5; break;
        case 3: middle = -5, other = 5; break;
        case 4: middle = -10, other = 10; break;
        default: break;
    }
    for (int s = 0; s < n; ++s) {
        const int t = work[s];
        if (IsNumbered(t)) {
            const int number = NumberOf(t);
            weights[s] += (number >= 3 && number <= 5) ? middle : other;
        } else if (IsHonour(t)) {
            weights[s] += other;
        }
    }
    StandardPasses(work, n);
    WeightSafeTiles(n);
    return Choose(n);
}

unsigned DiscardSelector::ChooseForPinfu(uint16_t* work, int count) {
    const int n = Begin(work, count);
    for (int s = 0; s < n; ++s) {
        const int t = work[s];
        if (IsHonour(t)) {
            weights[s] += -100;
        } else if (IsNumbered(t)) {
            const int number = NumberOf(t);
            weights[s] += (number == 0 || number == 8) ? -100 : 1;
        }
    }
    // Adjacent tiles of one suit, both a 2 to an 8.
    ForLaterOfSuit(work, n, 1, [&](int i, int j) {
        const int number = NumberOf(work[i]);
        if (number >= 1 && number <= 6) {
            weights[i] += 5;
            weights[j] += 5;
        }
    });
    WeightRunsFrom(work, n, 75, 1, 6);
    // Nothing clears work in this method, so three equal tiles count as two overlapping pairs and
    // gain 5, 10 and 5.
    for (int k = 0; k + 1 < n; ++k) {
        if (Same(work[k], work[k + 1])) {
            weights[k] += 5;
            weights[k + 1] += 5;
        }
    }
    WeightSafeTiles(n);
    return Choose(n);
}

unsigned DiscardSelector::ChooseForTanyao(uint16_t* work, int count) {
    const int n = Begin(work, count);
    for (int s = 0; s < n; ++s) {
        const int t = work[s];
        if (IsHonour(t)) {
            weights[s] += -200;
        } else if (IsNumbered(t)) {
            const int number = NumberOf(t);
            weights[s] += (number == 0 || number == 8) ? -100 : 1;
        }
    }
    // This loop and the run pass must precede the one that clears triplets, or those tiles would
    // lend nothing to runs.
    for (int i = 0; i < n; ++i) {
        const int t = work[i];
        if (!IsNumbered(t) || NumberOf(t) < 1 || NumberOf(t) > 6) continue;
        for (int j = i + 1; j < n; ++j) {
            if (work[j] == t + 1) {
                weights[i] += 5;
                weights[j] += 5;
            } else if (work[j] == t + 2) {
                weights[i] += 4;
                weights[j] += 4;
            }
        }
    }
    WeightRunsFrom(work, n, 75, 1, 5);
    for (int k = 0; k + 2 < n; ++k) {
        if (!IsNumbered(work[k + 2])) continue;
        if (work[k] == work[k + 2] && work[k + 1] == work[k + 2]) {
            for (int s = k; s <= k + 2; ++s) {
                weights[s] += 100;
                work[s] = 0;
            }
            continue;
        }
        if (Same(work[k + 1], work[k + 2])) {
            weights[k + 1] += 8;
            weights[k + 2] += 8;
        }
        if (Same(work[k], work[k + 1])) {
            weights[k] += 8;
            weights[k + 1] += 8;
        }
    }
    WeightSafeTiles(n);
    return Choose(n);
}

// The wanted list holds two copies of each run tile. A third copy finds no free entry and goes on
// to the standard passes, while matched tiles leave work with their 256.
unsigned DiscardSelector::PickForIipeikou(uint16_t* work, int count, int startTile) {
    const int n = Begin(work, count);
    int wanted[6] = {startTile, startTile, startTile + 1, startTile + 1, startTile + 2, startTile + 2};
    for (int s = 0; s < n; ++s) {
        // Used entries in wanted are 0 too, so without this test an empty slot would match one and
        // gain 256.
        if (!IsTile(work[s])) continue;
        for (int& w : wanted) {
            if (w == work[s]) {
                w = 0;  // this copy is used up
                weights[s] += 256;
                work[s] = 0;
                break;
            }
        }
    }
    StandardPasses(work, n);
    WeightSafeTiles(n);
    return Choose(n);
}

unsigned DiscardSelector::ChooseForToitoi(uint16_t* work, int count) {
    const int n = Begin(work, count);
    WeightTriplets(work, n, 100);
    WeightPairs(work, n, 8);
    WeightSafeTiles(n);
    return Choose(n);
}

// The run pass is not limited to outer runs: it lifts each tile of a lone 4-5-6 from -50 to 25,
// still well below the 76 of a seven in 7-8-9.
unsigned DiscardSelector::ChooseForChanta(uint16_t* work, int count) {
    const int n = Begin(work, count);
    for (int s = 0; s < n; ++s) {
        const int t = work[s];
        if (IsHonour(t)) {
            weights[s] += 1;
        } else if (IsNumbered(t)) {
            const int number = NumberOf(t);
            weights[s] += (number >= 3 && number <= 5) ? -50 : 1;
        }
    }
    WeightRuns(work, n, 75);
    WeightTriplets(work, n, 100);
    WeightPairs(work, n, 8);
    WeightEdges(work, n, 4);
    WeightSafeTiles(n);
    return Choose(n);
}

// startNumber is zero-based and must be 0 to 6 to keep the run within its suit; 2 asks for 3-4-5
// in each suit.
unsigned DiscardSelector::PickForSanshokuDoujun(uint16_t* work, int count, int startNumber) {
    const int n = Begin(work, count);
    int wanted[9];
    int w = 0;
    for (int suit : {0x1000, 0x0800, 0x0400}) {
        for (int i = 0; i < 3; ++i) wanted[w++] = suit + startNumber + i;
    }
    WeightWantedTiles(work, n, wanted, 9, 50);
    StandardPasses(work, n);
    WeightSafeTiles(n);
    return Choose(n);
}

unsigned DiscardSelector::PickForIttsu(uint16_t* work, int count, int suit) {
    const int n = Begin(work, count);
    int wanted[9];
    for (int i = 0; i < 9; ++i) wanted[i] = suit + i;
    WeightWantedTiles(work, n, wanted, 9, 50);
    StandardPasses(work, n);
    WeightSafeTiles(n);
    return Choose(n);
}

// Pair tiles get 300 and leave work. What remains, including the third copy of a triplet, gets 25
// and so goes first.
unsigned DiscardSelector::ChooseForChiitoitsu(uint16_t* work, int count) {
    const int n = Begin(work, count);
    WeightPairsRemove(work, n, 300);
    for (int s = 0; s < n; ++s) {
        if (IsTile(work[s])) weights[s] += 25;
    }
    WeightSafeTiles(n);
    return Choose(n);
}

unsigned DiscardSelector::ChooseForHonitsu(uint16_t* work, int count, int suit) {
    const int n = Begin(work, count);
    for (int s = 0; s < n; ++s) {
        const int t = work[s];
        if (IsHonour(t)) {
            weights[s] += 15;
        } else if (IsNumbered(t)) {
            // KindOf keeps the whole high byte, so suit must be passed as 0x1000, 0x0800 or
            // 0x0400.
            weights[s] += KindOf(t) == suit ? 15 : -25;
        }
    }
    StandardPasses(work, n);
    WeightSafeTiles(n);
    return Choose(n);
}

unsigned DiscardSelector::ChooseForChinitsu(uint16_t* work, int count, int suit) {
    const int n = Begin(work, count);
    for (int s = 0; s < n; ++s) {
        const int t = work[s];
        if (!IsTile(t)) continue;
        weights[s] += (IsNumbered(t) && KindOf(t) == suit) ? 15 : -25;
    }
    StandardPasses(work, n);
    WeightSafeTiles(n);
    return Choose(n);
}

unsigned DiscardSelector::PickForKokushi(uint16_t* work, int count) {
    const int n = Begin(work, count);
    for (int s = 0; s < n; ++s) {
        const int t = work[s];
        if (!IsTile(t)) continue;
        weights[s] += std::find(std::begin(kOrphans), std::end(kOrphans), t) != std::end(kOrphans) ? 50 : -50;
    }
    // With the loop above, the first copy of an orphan reaches 100 and a duplicate stays at 50.
    // Other tiles sit at -50 and go first.
    WeightWantedTiles(work, n, kOrphans, 13, 50);
    return Choose(n);
}

// Weighs tiles as ChooseForToitoi does but without the safe-tile pass, so safeTiles has no
// influence here.
unsigned DiscardSelector::ChooseForSuuankou(uint16_t* work, int count) {
    const int n = Begin(work, count);
    WeightTriplets(work, n, 100);
    WeightPairs(work, n, 8);
    return Choose(n);
}

// The wanted sets come first because they clear complete dragon triplets, which then earn nothing
// more; a dragon pair stays in work and gains another 8 per tile.
unsigned DiscardSelector::PickForDaisangen(uint16_t* work, int count) {
    const int n = Begin(work, count);
    WeightWantedSets(work, n, kDragons, 3, 200);
    StandardPasses(work, n);
    return Choose(n);
}
