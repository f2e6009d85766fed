// Player: the four discards and the tail they share.

#include <cassert>

#include "options/config.h"
#include "rules/player.h"
#include "rules/table_state.h"

// Moves one tile from the hand to the seat's discard row and updates the table for it. The four
// public discards differ in how they pick the slot (chosen by a hook, tallied, clicked, or the
// last tile in riichi) and then all hand it to DiscardSlot, which returns 0 before changing
// anything if the slot is empty or the row is full. DiscardSlot leaves a hole at the slot, so each
// caller runs SortHand afterwards. Flags such as tsumoFlag are cleared on the way, so a caller
// that needs them must read them first.
int Player::DiscardSlot(int slot, TileCode extraFlags, bool riichiDeclaration) {
    TableState* table = TableState::GetInstance();
    if (slot < 0 || slot >= kHandSlots || hand[slot] == 0) return 0;
    const int row = CountDiscards();
    assert(row < kDiscardSlots && "discard row overflow");
    if (row >= kDiscardSlots) return 0;
    const TileCode tile = hand[slot] | extraFlags;
    hand[slot] = 0;
    table->CurrentDiscard = tile & kTileCurrentDiscardMask;
    discards[row] = tile | kTileFaceUp;
    table->VisibleTiles.insert(static_cast<uint16_t>(TileIdentity(tile)));
    table->RevealExtraDora();
    table->LastDiscarder = this;
    // Pre-increment gives the first discard of a hand the order 1, which keeps 0 for a seat that
    // has not discarded yet.
    lastDiscardOrder = ++table->DiscardsThisHand;
    // Outside riichi the seat's furiten by the tiles it let pass ends with its own discard (a
    // call's discard included): it holds another hand now. A riichi seat's furiten stays.
    if (!riichi || riichiDeclaration) furiten = 0;
    replacementCount = 0;
    justCalled = 0;
    ronFlag = 0;
    tsumoFlag = 0;
    table->ChankanInProgress = 0;
    // Only the declaring discard sets this; the seat's next ordinary discard takes it away again.
    ippatsu = riichiDeclaration ? 1 : 0;
    return 1;
}

int Player::DiscardCpu() {
    const int count = CountHandTiles();
    if (count == 0) return 0;
    if (riichi) {
        const int done = DiscardSlot(count - 1, 0, false);
        SortHand();
        return done;
    }
    if (!Hooks().chooseDiscard) return 0;
    const unsigned choice = Hooks().chooseDiscard(*this);
    // The hook packs the slot into the upper 16 bits and the tile into the lower ones. The hand is
    // sorted before the slot is used, so the slot counts only if it still holds that tile;
    // otherwise the first equal tile is taken.
    const int slot = static_cast<int>(choice >> 16);
    const TileCode id = choice & kTileIdentityMask;
    SortHand();
    int pick = -1;
    if (slot >= 0 && slot < kHandSlots && hand[slot] != 0 && TileIdentity(hand[slot]) == id) {
        pick = slot;
    } else {
        for (int i = 0; i < kHandSlots; ++i) {
            if (hand[i] != 0 && TileIdentity(hand[i]) == id) {
                pick = i;
                break;
            }
        }
    }
    if (pick < 0) return 0;
    const int done = DiscardSlot(pick, 0, false);
    SortHand();
    return done;
}

int Player::DiscardForRiichiCpu() {
    int counts[kTileKinds] = {};
    bool any = false;
    for (TileCode t : riichiDiscards) {
        if (TileIdentity(t) == 0) continue;
        counts[TileCodeToIndex(t)] += 1;
        any = true;
    }
    if (!any) return 0;
    int bestKind = 0;
    for (int k = 1; k < kTileKinds; ++k) {
        // The strict comparison lets the lowest tile index win a tie: with counts 2 at index 5 and
        // 2 at index 9, index 5 stays.
        if (counts[k] > counts[bestKind]) bestKind = k;
    }
    const TileCode id = TileIndexToCode(bestKind);
    for (int i = 0; i < kHandSlots; ++i) {
        if (hand[i] != 0 && TileIdentity(hand[i]) == id) {
            const int done = DiscardSlot(i, kTileRiichiDiscardFlags, true);
            SortHand();
            return done;
        }
    }
    return 0;
}

int Player::DiscardForRiichiClicked(int pickedSlot) {
    int slot = pickedSlot - 1;
    // Clicks count from 1, so 0 means no tile; that and an empty slot fall back to the last hand
    // slot.
    if (slot < 0 || slot >= kHandSlots || hand[slot] == 0) slot = kHandSlots - 1;
    if (hand[slot] == 0) return 0;
    const TileCode id = TileIdentity(hand[slot]);
    bool allowed = false;
    for (TileCode t : riichiDiscards) {
        if (TileIdentity(t) == id) {
            allowed = true;
            break;
        }
    }
    if (!allowed) return 0;
    const int done = DiscardSlot(slot, kTileRiichiDiscardFlags, true);
    SortHand();
    return done;
}

int Player::DiscardClicked(int pickedSlot) {
    const int count = CountHandTiles();
    if (count == 0) return 0;
    if (riichi) {
        // Read before DiscardSlot clears tsumoFlag. Furiten is set only after a successful
        // discard, and in riichi no later discard or draw lifts it.
        const bool passedTsumo = tsumoFlag != 0;
        const int done = DiscardSlot(count - 1, 0, false);
        if (done && passedTsumo) furiten = 1;
        SortHand();
        return done;
    }
    const int slot = pickedSlot - 1;
    if (slot < 0 || slot >= count || hand[slot] == 0) return 0;
    if (!Config::GetInstance()->GetOption(kOptionFreeDiscardAfterCall)) {
        const auto forbidden = [this](TileCode t) {
            const int id = static_cast<int>(TileIdentity(t));
            for (int f : forbiddenDiscards) {
                if (f != 0 && f == id) return true;
            }
            return false;
        };
        // When the list covers every tile in hand, any tile may go.
        bool anyAllowed = false;
        for (int i = 0; i < count; ++i) anyAllowed = anyAllowed || (hand[i] != 0 && !forbidden(hand[i]));
        if (anyAllowed && forbidden(hand[slot])) return 0;
    }
    const int done = DiscardSlot(slot, 0, false);
    SortHand();
    return done;
}
