#pragma once
// The rules' statistics hooks, served by the user manager: the shell puts these into
// `PlayerHooks` at start-up.

class Player;

// A won hand, reported on the human's seat: its own win (counted from its best result, as a
// mirror-discard win clears the plain result) or another seat's.
void RecordWinToUser(Player& human, Player* winner, int humanWon, int dealtIn);
// The human's final placing and points.
void RecordMatchEndToUser(Player& human);
