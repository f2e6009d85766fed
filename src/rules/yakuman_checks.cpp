// The standard yakuman checks (not built yet: none is awarded).

#include "rules/player.h"

int Player::CheckKokushi() { return 0; }
int Player::CheckSuuankou() { return 0; }
int Player::CheckDaisangen() { return 0; }
int Player::CheckShousuushii() { return 0; }
int Player::CheckTsuuiisou() { return 0; }
int Player::CheckChinroutou() { return 0; }
int Player::CheckRyuuiisou() { return 0; }
int Player::CheckSuukantsu() { return 0; }
int Player::CheckChuuren() { return 0; }
int Player::CheckChiihou() { return 0; }
int Player::CheckRenhou() { return 0; }
int Player::CheckPaarenchan() { return 0; }
int Player::CheckShiisanpuutaa() { return 0; }
int Player::CheckDaisharin() { return 0; }
int Player::CheckShousharin() { return 0; }
int Player::CheckSuurenkou() { return 0; }
int Player::CheckFourIdenticalSequences() { return 0; }
int Player::CheckKagaHyakumangoku() { return 0; }
int Player::CheckDaisuushii() { return 0; }
int Player::CheckTenhou() { return 0; }
int Player::CheckPureChuuren() { return 0; }
int Player::CheckKokushiThirteenWait() { return 0; }
int Player::CheckSuuankouTanki() { return 0; }
int Player::CheckFourTripletRunWithPair() { return 0; }
