// Player: live draws and replacement draws after a kan.

#include "rules/player.h"
#include "rules/table_state.h"

int Player::DrawFromWall() {
    TableState* table = TableState::GetInstance();
    justCalled = 0;
    table->CurrentDiscard = 0;
    const int count = CountHandTiles();
    if (table->LiveTilesLeft <= 0 || count >= kHandSlots) return 0;
    if (table->NextDrawIndex < 0 || table->NextDrawIndex >= kDeadWallFirst) return 0;
    if (!riichi) furiten = 0;
    hand[count] = table->Wall[table->NextDrawIndex];
    table->NextDrawIndex += 1;
    table->LiveTilesLeft -= 1;
    ponOffer = chiOffer = openKanOffer = ronFlag = tsumoFlag = 0;
    table->ChankanInProgress = 0;
    for (ChiOption& c : chiOptions) c = ChiOption{};
    chiOptionCount = chiOptionTotal = 0;
    for (int& f : forbiddenDiscards) f = 0;
    return 1;
}

int Player::DrawFromDeadWall() {
    TableState* table = TableState::GetInstance();
    const int count = CountHandTiles();
    if (table->ReplacementDraws >= kMaxReplacementDraws || table->ReplacementDraws < 0 ||
        count >= kHandSlots) {
        return 0;
    }
    replacementCount += 1;
    // A passed ron never makes the win on the replacement tile a ron, and an added kan can no
    // longer be robbed once its replacement tile is taken.
    ronFlag = 0;
    table->ChankanInProgress = 0;
    table->LiveTilesLeft -= 1;
    const int index = kReplacementDrawIndex[table->ReplacementDraws];
    hand[count] = table->Wall[index];
    table->Wall[index] = 0;
    table->ReplacementDraws += 1;
    table->RevealNextDoraIndicator();
    hand[count] &= kTileClearDisplayMask;
    return 1;
}
