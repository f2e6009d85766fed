// Local yakuman, entries 71-112 (not built yet: none is awarded).

#include "rules/player.h"

int Player::CheckLocalYaku071() { return 0; }
int Player::CheckLocalYaku072() { return 0; }
int Player::CheckLocalYaku073() { return 0; }
int Player::CheckLocalYaku074() { return 0; }
int Player::CheckLocalYaku075() { return 0; }
int Player::CheckLocalYaku076() { return 0; }
int Player::CheckLocalYaku077() { return 0; }
int Player::CheckLocalYaku078() { return 0; }
int Player::CheckLocalYaku079() { return 0; }
int Player::CheckLocalYaku080() { return 0; }
int Player::CheckLocalYaku081() { return 0; }
int Player::CheckLocalYaku082() { return 0; }
int Player::CheckLocalYaku083() { return 0; }
int Player::CheckLocalYaku084() { return 0; }
int Player::CheckLocalYaku085() { return 0; }
int Player::CheckLocalYaku086() { return 0; }
int Player::CheckLocalYaku087() { return 0; }
int Player::CheckLocalYaku088() { return 0; }
int Player::CheckLocalYaku089() { return 0; }
int Player::CheckLocalYaku090() { return 0; }
int Player::CheckLocalYaku091() { return 0; }
int Player::CheckLocalYaku092() { return 0; }
int Player::CheckLocalYaku093() { return 0; }
int Player::CheckLocalYaku094() { return 0; }
int Player::CheckLocalYaku095() { return 0; }
int Player::CheckLocalYaku096() { return 0; }
int Player::CheckLocalYaku097() { return 0; }
int Player::CheckLocalYaku098() { return 0; }
int Player::CheckLocalYaku099() { return 0; }
int Player::CheckLocalYaku100() { return 0; }
int Player::CheckLocalYaku101() { return 0; }
int Player::CheckLocalYaku102() { return 0; }
int Player::CheckLocalYaku103() { return 0; }
int Player::CheckLocalYaku104() { return 0; }
int Player::CheckLocalYaku105() { return 0; }
int Player::CheckLocalYaku106() { return 0; }
int Player::CheckLocalYaku107() { return 0; }
int Player::CheckLocalYaku108() { return 0; }
int Player::CheckLocalYaku109() { return 0; }
int Player::CheckLocalYaku110() { return 0; }
int Player::CheckLocalYaku111() { return 0; }
int Player::CheckLocalYaku112() { return 0; }
