// MatchGame: the overlays over the table that hold the match: the guidance opened by its button,
// the in-game system menu and the quit dialog, with the fade-out after the dialog's yes.

#include "match/match_game.h"

// The guidance, the system menu and the quit dialog over the table, and the fade-out after
// the dialog's yes; 1 when the match screen is finished.
int MatchGame::StepOverlays() {
    switch (state) {
        case kStateGuidance:
            if (GuidanceUpdate()) state = returnState;
            break;
        case kStateMenu:
            if (!Hooks().updateMenuInGame || Hooks().updateMenuInGame() != 0) ReopenActionBar();
            break;
        case kStateQuitDialog: {
            const int answer = DialogUpdate();
            if (answer == 1) {
                counter = 50;
                state = kStateQuitFade;
            } else if (answer == 2) {
                ReopenActionBar();
            }
            break;
        }
        case kStateQuitFade:
            counter += 2;
            if (counter > 100) {
                counter = 100;
                return 1;
            }
            break;
        default: break;
    }
    return 0;
}
