// Player: the computer seat's pon and chi decisions.

#include "ai/call_decisions.h"
#include "options/config.h"
#include "rules/player.h"
#include "rules/table_state.h"
#include "rules/tile_code.h"

int Player::DecidePon() {
    const TableState* table = TableState::GetInstance();
    const int discard = static_cast<int>(TileIdentity(table->CurrentDiscard));
    ai::PonContext context;
    context.target = FollowedTarget();
    context.discard = discard;
    context.aimingScale = params[CharacterParams::kAimingScale];
    context.openTanyao = Config::GetInstance()->GetOption(kOptionOpenTanyao) != 0;
    context.liveTilesLeft = table->LiveTilesLeft;
    // The discard itself went into the visible tiles when it was made; "already visible" means
    // an earlier copy, so the discard is not counted.
    int copies = static_cast<int>(table->VisibleTiles.count(static_cast<uint16_t>(discard)));
    if (copies > 0) copies -= 1;
    context.visibleDiscardCopies = copies;
    return ai::DecidePonForTarget(context);
}

int Player::ChooseChiOption() {
    ai::ChiOptionTiles options[kChiOptions];
    const int count = chiOptionCount < 0 ? 0 : (chiOptionCount > kChiOptions ? kChiOptions : chiOptionCount);
    for (int i = 0; i < count; ++i) {
        options[i] = {static_cast<int>(TileIdentity(chiOptions[i].tileA)),
                      static_cast<int>(TileIdentity(chiOptions[i].tileB))};
    }
    const int discard = static_cast<int>(TileIdentity(TableState::GetInstance()->CurrentDiscard));
    return ai::ChooseChiOptionForTarget(FollowedTarget(), discard, std::span<const ai::ChiOptionTiles>(options, count),
                                        sanshokuStartTile, ittsuSuit);
}
