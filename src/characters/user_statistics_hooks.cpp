/*
 * Passes the rules' win and match-end reports to the user manager, which counts them for the
 * logged-in user.
 */
#include "characters/user_statistics_hooks.h"

#include "characters/user_manager.h"
#include "rules/player.h"

void RecordWinToUser(Player& human, Player* winner, int humanWon, int dealtIn) {
    UserManager* users = UserManager::GetInstance();
    if (humanWon) {
        users->RecordOwnWin(human.tsumoFlag, human.bestResult.words, human.yakumanSlots);
    } else {
        // Without a winner the hand still counts as another's win, but not as dealt in.
        users->RecordOtherWin(winner ? dealtIn : 0);
    }
}

void RecordMatchEndToUser(Player& human) {
    UserManager::GetInstance()->RecordGameEnd(human.placing, human.points);
}
