// Player: win checks that need no evaluation.

#include "app/config.h"
#include "rules/player.h"

int Player::IsNineTerminals() const {
    if (Config::GetInstance()->GetOption(kOptionNineTerminals) == 0x4000) return 0;
    if (CountDiscards() != 0 || CountHandTiles() != kHandSlots) return 0;
    // Whole words: a flagged tile is not counted.
    bool seen[kTileKinds] = {};
    int kinds = 0;
    for (TileCode t : hand) {
        if (t == 0 || (t & ~kTileIdentityMask) != 0 || !IsTile(t) || !IsTerminalOrHonour(t)) continue;
        const int k = TileCodeToIndex(t);
        if (!seen[k]) {
            seen[k] = true;
            ++kinds;
        }
    }
    return kinds >= 10 ? 1 : 0;
}
