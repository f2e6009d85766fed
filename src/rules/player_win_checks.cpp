// Player: win checks (nine terminals, furiten, the mirror-discard win).

#include "options/config.h"
#include "rules/hand_decomposition.h"
#include "rules/player.h"
#include "rules/table_state.h"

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


namespace {
constexpr TileCode kThirteenOrphanTiles[13] = {0x1000, 0x1008, 0x0800, 0x0808, 0x0400, 0x0408, 0x0200,
                                               0x0201, 0x0202, 0x0203, 0x0100, 0x0101, 0x0102};
}

int Player::IsThirteenOrphansThirteenWait() const {
    for (int i = 0; i < 13; ++i) {
        if (hand[i] != kThirteenOrphanTiles[i]) return 0;
    }
    return 1;
}

int Player::IsFuriten() {
    const TableState* table = TableState::GetInstance();
    if (tsumoFlag) return 0;
    const TileCode current = TileIdentity(table->CurrentDiscard);
    TileCode lastDiscards[4] = {};
    if (!riichi) {
        // The tiles this seat let pass: another seat's last discard made after the seat's own
        // last discard (before it the seat held another hand). The discarder's last discard is
        // the current discard itself, which never counts; the own discards are checked below.
        for (int s = 0; s < 4; ++s) {
            const Player* seat = table->Seats[s];
            if (!seat || seat == this || seat == table->LastDiscarder) continue;
            if (seat->lastDiscardOrder > lastDiscardOrder) lastDiscards[s] = TileIdentity(seat->LastDiscardWord());
        }
    }
    auto inOwnDiscards = [&](TileCode id) {
        for (TileCode d : discards) {
            if (d != 0 && TileIdentity(d) == id) return true;
        }
        return false;
    };
    if (IsThirteenOrphansThirteenWait()) {
        if (Config::GetInstance()->GetOption(kOptionThirteenWaitOwnDiscardsFuriten)) return inOwnDiscards(current) ? 1 : 0;
        for (TileCode t : kThirteenOrphanTiles) {
            if (inOwnDiscards(t)) return 1;
        }
        return 0;
    }
    // Both tables are filled from entry 0 on and are 0 after the filled entries.
    for (int i = 0; i < kRiichiEntries && riichiWaits[i] != 0; ++i) riichiWaits[i] = 0;
    for (int i = 0; i < kRiichiEntries && riichiDiscards[i] != 0; ++i) riichiDiscards[i] = 0;
    // The waits: every kind that completes the hand. Only a kind that is held, lies within two
    // of a held tile of its suit, or (for a hand of terminals and honours) is a terminal or
    // honour can complete it; the others are not tried.
    uint8_t counts[kTileKinds] = {};
    int tiles = 0;
    bool allTerminalsAndHonours = true;
    for (TileCode t : hand) {
        if (t == 0) continue;
        counts[TileCodeToIndex(t)] += 1;
        ++tiles;
        if (!IsTerminalOrHonour(t)) allTerminalsAndHonours = false;
    }
    const int groups = 4 - GetMeldCount();
    const bool concealedShape = AllMeldsConcealedKans() && tiles == 13;
    int recorded = 0;
    for (int k = 0; k < kTileKinds; ++k) {
        bool near = counts[k] > 0;
        if (!near && k < 27) {
            const int lo = k - k % 9, hi = lo + 8;
            for (int d = k - 2; d <= k + 2 && !near; ++d) near = d >= lo && d <= hi && counts[d] > 0;
        }
        if (!near && !(allTerminalsAndHonours && IsTerminalOrHonour(TileIndexToCode(k)))) continue;
        if (groups < 0 || tiles + 1 != 3 * groups + 2) break;
        counts[k] += 1;
        bool complete = IsStandardComplete(counts);
        if (!complete && concealedShape) complete = IsSevenPairsCounts(counts) || IsThirteenOrphansCounts(counts);
        counts[k] -= 1;
        if (complete && recorded < kRiichiEntries) riichiWaits[recorded++] = TileIndexToCode(k);
    }
    for (int i = 0; i < recorded; ++i) {
        const TileCode w = riichiWaits[i];
        if (inOwnDiscards(w)) return 1;
        if (!riichi) {
            for (TileCode last : lastDiscards) {
                if (last != 0 && last == w) return 1;
            }
        }
    }
    return 0;
}

int Player::CheckMirrorDiscardWin() {
    const TableState* table = TableState::GetInstance();
    if (!Config::GetInstance()->GetOption(kOptionFiveDealerDiscards)) return 0;
    const Player* dealer = nullptr;
    for (const Player* seat : table->Seats) {
        if (seat && seat->seatWind == 1) {
            dealer = seat;
            break;
        }
    }
    if (!dealer || dealer == this) return 0;
    if (CountDiscards() != 5 || dealer->CountDiscards() != 5) return 0;
    for (int i = 0; i < 5; ++i) {
        if (discards[i] & kTileClaimed) return 0;
        if (TileIdentity(discards[i]) != TileIdentity(dealer->discards[i])) return 0;
    }
    return TileIdentity(discards[4]) == TileIdentity(table->CurrentDiscard) ? 1 : 0;
}
