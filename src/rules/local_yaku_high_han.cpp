// Local yaku of three to six han, entries 49-70 (not built yet: none is awarded).

#include "rules/player.h"

int Player::CheckLocalYaku049() { return 0; }
int Player::CheckLocalYaku050() { return 0; }
int Player::CheckLocalYaku051() { return 0; }
int Player::CheckLocalYaku052() { return 0; }
int Player::CheckLocalYaku053() { return 0; }
int Player::CheckLocalYaku054() { return 0; }
int Player::CheckLocalYaku055() { return 0; }
int Player::CheckLocalYaku056() { return 0; }
int Player::CheckLocalYaku057() { return 0; }
int Player::CheckLocalYaku058() { return 0; }
int Player::CheckLocalYaku059() { return 0; }
int Player::CheckLocalYaku060() { return 0; }
int Player::CheckLocalYaku061() { return 0; }
int Player::CheckLocalYaku062() { return 0; }
int Player::CheckLocalYaku063() { return 0; }
int Player::CheckLocalYaku064() { return 0; }
int Player::CheckLocalYaku065() { return 0; }
int Player::CheckLocalYaku066() { return 0; }
int Player::CheckLocalYaku067() { return 0; }
int Player::CheckLocalYaku068() { return 0; }
int Player::CheckLocalYaku069() { return 0; }
int Player::CheckLocalYaku070() { return 0; }
