#pragma once
// The riichi table by the plain search: every wait kind p and hand slot q, the hand with slot q
// replaced by p decomposed at every pair position both ways, then the seven-pairs and
// thirteen-orphans swaps. Tests and benchmarks compare Player::CheckRiichi with it.

#include <random>
#include <utility>
#include <vector>

#include "rules/player.h"
#include "rules/table_state.h"

namespace rules_test {

using RiichiEntry = std::pair<TileCode, TileCode>;  // (discard, wait)

inline std::vector<RiichiEntry> ReferenceRiichiTable(Player& p) {
    const TableState* table = TableState::GetInstance();
    std::vector<RiichiEntry> out;
    auto add = [&](TileCode discard, TileCode wait) {
        if (out.size() < static_cast<size_t>(Player::kRiichiEntries)) out.emplace_back(discard, wait);
    };
    for (int k = 0; k < kTileKinds; ++k) {
        const TileCode wait = table->KindTable[k];
        for (int q = 0; q < Player::kHandSlots; ++q) {
            const TileCode a = p.hand[q];
            for (int i = 0; i < Player::kHandSlots; ++i) p.work[i] = p.hand[i];
            p.work[q] = wait;
            for (TileCode& t : p.work) t &= kTileIdentityMask;
            p.SortWorkHand();
            for (int i = 0; i < Player::kHandSlots; ++i) p.savedWork[i] = p.work[i];
            for (int j = 0; j < Player::kHandSlots; ++j) {
                if (p.DecomposeWithPair(j, 1)) add(a, wait);
                if (p.DecomposeWithPair(j, 0)) add(a, wait);
            }
        }
        for (int n = 0; n < Player::kHandSlots; ++n) {
            const int swapped = p.IsSevenPairsWithSwap(n, wait);
            if (swapped != 0) add(static_cast<TileCode>(swapped), wait);
            const int orphans = p.IsThirteenOrphans(n, wait);
            if (orphans != 0) add(static_cast<TileCode>(orphans), wait);
        }
    }
    return out;
}

// The table CheckRiichi left in the seat: the entries before the first empty one.
inline std::vector<RiichiEntry> RecordedRiichiTable(const Player& p) {
    std::vector<RiichiEntry> out;
    for (int i = 0; i < Player::kRiichiEntries; ++i) {
        if (p.riichiWaits[i] == 0) break;
        out.emplace_back(p.riichiDiscards[i], p.riichiWaits[i]);
    }
    return out;
}

// Concealed 14-tile hands one tile from complete: four groups and a pair drawn at random
// (no kind more than four times), then one tile swapped for another kind. Sorted, no flags.
inline std::vector<std::vector<TileCode>> OneAwayHands(int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::vector<TileCode>> out;
    while (static_cast<int>(out.size()) < count) {
        int c[kTileKinds] = {};
        std::vector<int> kinds;
        auto take = [&](int k, int n) {
            for (int i = 0; i < n; ++i) kinds.push_back(k), ++c[k];
        };
        bool ok = true;
        for (int g = 0; g < 4 && ok; ++g) {
            if (rng() % 3 == 0) {
                const int k = static_cast<int>(rng() % kTileKinds);
                if (c[k] + 3 > 4) ok = false;
                else take(k, 3);
            } else {
                const int suit = static_cast<int>(rng() % 3), start = static_cast<int>(rng() % 7);
                const int k = suit * 9 + start;
                if (c[k] >= 4 || c[k + 1] >= 4 || c[k + 2] >= 4) ok = false;
                else take(k, 1), take(k + 1, 1), take(k + 2, 1);
            }
        }
        const int pair = static_cast<int>(rng() % kTileKinds);
        if (!ok || c[pair] + 2 > 4) continue;
        take(pair, 2);
        const int slot = static_cast<int>(rng() % kinds.size());
        const int other = static_cast<int>(rng() % kTileKinds);
        if (other == kinds[slot] || c[other] >= 4) continue;
        kinds[slot] = other;
        std::vector<TileCode> hand;
        for (int k : kinds) hand.push_back(TileIndexToCode(k));
        SortTileWords(hand.data(), static_cast<int>(hand.size()));
        out.push_back(hand);
    }
    return out;
}

}  // namespace rules_test
