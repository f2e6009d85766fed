// MatchGame: the deal of every hand: the dice, the seats the dice name, the hand-start lines,
// and the ticks of the first guidance, the fade-in and the deal's states.

#include "match/match_game.h"
#include "options/config.h"
#include "rules/table_state.h"

namespace {

constexpr int kSpeechHandStartBase = 23;
constexpr int kSpeechDiceSeat = 39;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Deal

int MatchGame::RollDice() {
    // Called once per tick and never blocks: dicePhase carries the progress between calls. Only
    // the click after the dice have settled returns 1, and the phase is then back at 0 for the
    // next hand. Clicks during the roll are ignored.
    switch (dicePhase) {
        case 0:
            DiceThrow();
            dicePhase = 1;
            return 0;
        case 1:
            if (DiceUpdate()) dicePhase = 2;
            return 0;
        default:
            DiceUpdate();
            ShowWaitCursor();
            // Reads the mouse directly because LeftClick() would set the cursor back to normal and
            // undo the wait cursor.
            if (!Mouse::GetInstance()->clickLeft) return 0;
            DiceHide();
            dicePhase = 0;
            return 1;
    }
}

void MatchGame::SetDiceSeatFlags() {
    const bool on = Config::GetInstance()->GetOption(kOptionDiceSeatDouble) != 0;
    const int sum = DiceSum();
    // Compares remainders by 4, so a wind of 4 matches a sum of 4, 8 or 12. A sum of 9 leaves 1
    // and marks the seat with wind 1. With the option off every flag is cleared.
    for (Player& p : players) p.diceSeat = on && (sum % 4 == p.seatWind % 4) ? 1 : 0;
}

void MatchGame::SayHandStart() {
    const TableState* table = TableState::GetInstance();
    const uint32_t length = Config::GetInstance()->GetOption(kOptionMatchLength);
    const int round = table->RoundWind;
    const int hand = table->HandNumber;
    const bool lastHand = hand == 3;
    int n = 0;
    switch (length) {
        case 1: n = hand + 1; break;
        case 2:
            if (round == 1) n = hand == 0 ? 1 : 2;
            else if (round == 2) n = lastHand ? 4 : 3;
            break;
        case 4:
            // The second round of this length counts as North whichever wind it shows.
            if (round == 1) n = hand == 0 ? 1 : 2;
            else if (round == 2 || round == 4) n = lastHand ? 4 : 3;
            break;
        case 8:
            if (round == 1) n = hand == 0 ? 1 : 2;
            else if (round == 2) n = 2;
            else if (round == 3) n = 3;
            else if (round == 4) n = lastHand ? 4 : 3;
            break;
        default: break;
    }
    // n stays 0 for a length or round not listed above, and then no hand-start line is said.
    if (n >= 1 && n <= 4) {
        for (Player& p : players) p.Say(kSpeechHandStartBase + n);
    }
    for (Player& p : players) {
        if (p.diceSeat) p.Say(kSpeechDiceSeat);
    }
}

// The first guidance, the fade-in and the dice and deal of every hand.
void MatchGame::StepDeal() {
    switch (state) {
        case kStateGuidanceFirst:
            // Does what the deal left out when it opened the guidance: the hand-start lines and
            // the move to the first turn.
            if (GuidanceUpdate()) {
                if (Hooks().setGuidanceSeen) Hooks().setGuidanceSeen();
                SayHandStart();
                state = kStateTurnStart;
            }
            break;
        case kStateFadeIn:
            // From 100 the fade takes 50 ticks.
            counter -= 2;
            if (counter <= 0) {
                counter = 0;
                state = kStateDeal;
            }
            break;
        case kStateDeal:
            if (RollDice()) {
                if (Hooks().clearHandRecord) Hooks().clearHandRecord();
                SetDiceSeatFlags();
                for (Player& p : players) p.ResetForHand();
                TableState* table = TableState::GetInstance();
                // The wall must be set up before the seats take their 13 tiles each from it.
                table->SetUpWall();
                for (Player& p : players) {
                    p.TakeTilesFromWall(p.seatIndex, 13);
                    p.SortHand();
                }
                seatTable[4] = nullptr;
                abortKind = 0;
                claimsOpen = 0;
                humanTsumo = 0;
                ronChecked = 0;
                // The wall starts building before the drawing thread steps it.
                wallAnimation.mode = 1;
                StartDrawingThread();
                // The computer seats plan within this one tick. The drawing thread runs only for
                // that stretch and is stopped before the turn and state change.
                for (int i = 1; i < kSeats; ++i) players[i].PlanTargetYaku();
                StopDrawingThread();
                turn = 0;
                // Without the hook the guidance counts as seen, so a headless match goes straight
                // to the first turn.
                const int seen = Hooks().guidanceSeen ? Hooks().guidanceSeen() : 1;
                if (seen) {
                    SayHandStart();
                    state = kStateTurnStart;
                } else {
                    GuidanceOpen();
                    state = kStateGuidanceFirst;
                }
            }
            break;
        default: break;
    }
}
