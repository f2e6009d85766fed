/*
 * Points the hook table from Player::Hooks() at functions that forward each call to the seat
 * passed in, holding no state themselves.
 */
#include "ai/cpu_opponents.h"

#include "rules/player.h"

void InstallCpuOpponents() {
    PlayerHooks& hooks = Player::Hooks();
    hooks.chooseDiscard = [](Player& seat) { return seat.ChooseDiscard(); };
    hooks.decidePon = [](Player& seat) { return seat.DecidePon(); };
    hooks.chooseChiOption = [](Player& seat) { return seat.ChooseChiOption(); };
    hooks.prepareHand = [](Player& seat) { seat.discardSelector.SetSettings(seat.params); };
}
