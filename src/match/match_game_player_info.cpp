// MatchGame: the player-info overlay: the list of the four players fading in and out, the row
// under the mouse, and the profile card of the clicked player sliding in and out.

#include "match/match_game.h"
#include "input/geometry.h"

namespace {

constexpr Rect kInfoRows[MatchGame::kSeats] = {
    {40, 88, 424, 184}, {40, 192, 424, 288}, {40, 296, 424, 392}, {40, 400, 424, 488}};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Player-info overlay

void MatchGame::StepPlayerInfo() {
    Mouse* mouse = Mouse::GetInstance();
    switch (state) {
        case kStateInfoIn:
            infoFade += 0.1f;
            if (infoFade >= 1.0f) {
                infoFade = 1.0f;
                infoCharacter = -1;
                state = kStateInfoRows;
            }
            break;
        case kStateInfoRows: {
            infoHoverRow = 0;
            const IntPoint at = MousePoint();
            for (int i = 0; i < kSeats; ++i) {
                if (PointInRect(at, kInfoRows[i])) infoHoverRow = i + 1;
            }
            if (infoHoverRow != 0 && LeftClick()) {
                infoCharacter = players[infoHoverRow - 1].characterId;
                if (Hooks().buildProfileCard) Hooks().buildProfileCard(infoCharacter);
                infoSlide = 0;
                state = kStateInfoCardIn;
            } else if (mouse->clickRight) {
                state = kStateInfoOut;
            }
            break;
        }
        case kStateInfoOut:
            infoFade -= 0.1f;
            if (infoFade <= 0.0f) {
                infoFade = 0.0f;
                // Opened from a claim offer, the overlay goes back to the bar, which keeps the
                // offer; turn start would give the discarder a second turn.
                if (returnState == kStateTurnStart) {
                    ReopenActionBar();
                } else {
                    // A tsumo the bar offered is offered again; in riichi with the automatic
                    // discard the discard state would otherwise throw the winning tile away.
                    if (returnState == kStateHumanDiscard && players[kHumanPlayer].tsumoFlag) humanTsumo = 1;
                    state = returnState;
                }
            }
            break;
        case kStateInfoCardIn:
            infoSlide += 8;
            if (infoSlide >= 100) {
                infoSlide = 100;
                state = kStateInfoCard;
            }
            break;
        case kStateInfoCard:
            if (mouse->clickLeft || mouse->clickRight) state = kStateInfoCardOut;
            break;
        case kStateInfoCardOut:
            infoSlide += 8;
            if (infoSlide >= 280) {
                infoSlide = 280;
                state = kStateInfoRows;
            }
            break;
        default: break;
    }
}
