// MatchGame: the thin calls onto the table's widgets: the action bar, the dice, the guidance
// overlay, the quit dialog and the seats' speech pause.

#include "match/match_game.h"
#include "match/action_bar.h"
#include "match/dice_pair.h"
#include "match/guidance_overlay.h"
#include "match/seat_speech.h"

// ---------------------------------------------------------------------------------------------
// Widgets

int MatchGame::BarUpdate() { return ActionBar::GetInstance()->Update(); }
// The flag has two writers here, BarMarkOpen with 1 and BarClose with 0; both set it directly and
// call no method of the bar.
int MatchGame::BarIsOpen() { return ActionBar::GetInstance()->open; }
int MatchGame::BarIsSliding() { return ActionBar::GetInstance()->IsSliding(); }
void MatchGame::BarSetMode(int mode) { ActionBar::GetInstance()->SetMode(mode); }
int MatchGame::BarMode() { return ActionBar::GetInstance()->mode; }
void MatchGame::BarMarkOpen() { ActionBar::GetInstance()->open = 1; }
void MatchGame::BarClose() { ActionBar::GetInstance()->open = 0; }
int MatchGame::BarPressedCode() { return ActionBar::GetInstance()->pressedCode; }
// An array parameter is only a pointer in C++, so the length is not checked: the caller must pass
// ten words.
void MatchGame::BarSetEnable(const int enable[10]) { ActionBar::GetInstance()->SetEnableWords(enable); }
void MatchGame::BarReset() { ActionBar::GetInstance()->Reset(); }
void MatchGame::DiceThrow() { DicePair::GetInstance()->Throw(); }
int MatchGame::DiceUpdate() { return DicePair::GetInstance()->Update(); }
int MatchGame::DiceSum() { return DicePair::GetInstance()->sum; }
void MatchGame::DiceHide() { DicePair::GetInstance()->Hide(); }
void MatchGame::GuidanceOpen() { GuidanceOverlay::GetInstance()->Open(); }
int MatchGame::GuidanceUpdate() { return GuidanceOverlay::GetInstance()->Update(); }
// Showing the dialog only sets its state to 1; the stepping is left to DialogUpdate.
void MatchGame::DialogShow() { quitDialog.state = 1; }
int MatchGame::DialogUpdate() { return quitDialog.Update(); }
// A static call: there is no instance to fetch, so the match hands over its own seat table and
// state.
int MatchGame::WaitSpeech() { return SeatSpeech::WaitSpeech(seatTable, state); }
