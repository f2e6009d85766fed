// Player: the computer seat's discard choice and the tiles safe against riichi.

#include "ai/target_planning.h"
#include "rules/player.h"
#include "rules/table_state.h"
#include "rules/tile_code.h"

unsigned Player::ChooseDiscard() {
    uint16_t tiles[kHandSlots] = {};
    int count = 0;
    const int held = CountHandTiles();
    for (int i = 0; i < held; ++i) {
        if (TileIdentity(hand[i]) != 0) tiles[count++] = static_cast<uint16_t>(TileIdentity(hand[i]));
    }
    // Tile order: the choosers discard the last slot among equal weights, which this order makes
    // the honours before the suited tiles.
    SortTiles(tiles, count);
    std::set<uint16_t> safe;
    CollectSafeTiles(safe);
    discardSelector.SetSafeTiles(safe);
    DiscardSelector& s = discardSelector;
    switch (FollowedTarget()) {
        case ai::kTargetPinfu: return s.ChooseForPinfu(tiles, count);
        case ai::kTargetTanyao: return s.ChooseForTanyao(tiles, count);
        case ai::kTargetIipeikou: return s.PickForIipeikou(tiles, count, iipeikouStartTile);
        case ai::kTargetToitoi: return s.ChooseForToitoi(tiles, count);
        case ai::kTargetChanta: return s.ChooseForChanta(tiles, count);
        case ai::kTargetSanshoku: return s.PickForSanshokuDoujun(tiles, count, TileNumber(sanshokuStartTile));
        case ai::kTargetIttsu: return s.PickForIttsu(tiles, count, ittsuSuit);
        case ai::kTargetChiitoitsu: return s.ChooseForChiitoitsu(tiles, count);
        case ai::kTargetHonitsu: return s.ChooseForHonitsu(tiles, count, honitsuSuit);
        case ai::kTargetChinitsu: return s.ChooseForChinitsu(tiles, count, chinitsuSuit);
        case ai::kTargetKokushi: return s.PickForKokushi(tiles, count);
        case ai::kTargetSuuankou: return s.ChooseForSuuankou(tiles, count);
        case ai::kTargetDaisangen: return s.PickForDaisangen(tiles, count);
        default: return s.ChooseDefault(tiles, count, params);
    }
}

void Player::CollectSafeTiles(std::set<uint16_t>& safe) const {
    safe.clear();
    const TableState* table = TableState::GetInstance();
    for (const Player* seat : table->Seats) {
        if (seat == nullptr || seat == this || !seat->riichi) continue;
        // Claimed discards count too: the riichi seat let them pass.
        for (TileCode t : seat->discards) {
            if (TileIdentity(t) != 0) safe.insert(static_cast<uint16_t>(TileIdentity(t)));
        }
    }
}
