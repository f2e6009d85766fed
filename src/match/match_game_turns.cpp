// MatchGame: the play of a hand between the deal and its end: the abortive-draw test, the
// computer's draws and discards, the claims on every discard and the mirror-discard win; with
// the ticks of the turn states.

#include <cassert>

#include "match/match_game.h"
#include "options/config.h"
#include "rules/payments.h"
#include "rules/table_state.h"

namespace {

constexpr int kSpeechTsumoWin = 6;
constexpr int kSpeechRonWin = 7;
constexpr int kSpeechMirrorWin = 11;
constexpr int kSpeechDealtIn = 12;

TableState* Table() { return TableState::GetInstance(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Turn start and the computer's turn

int MatchGame::CheckAbortiveDraw() {
    // Cleared on each check, so a kind left from an earlier hand does not survive. The tests run
    // in a fixed order, and the first that holds sets the kind.
    abortKind = 0;
    TableState* table = Table();
    bool fourWinds = true;
    TileCode first = 0;
    for (int i = 0; i < kSeats && fourWinds; ++i) {
        // Four winds needs exactly one discard from every player, so one missing or second discard
        // rules it out.
        if (players[i].CountDiscards() != 1) {
            fourWinds = false;
            break;
        }
        const TileCode d = TileIdentity(players[i].discards[0]);
        if (i == 0) first = d;
        if (d != first) fourWinds = false;
    }
    // Four equal discards are not enough; the shared tile must lie between East and North.
    if (fourWinds && first >= kTileEast && first <= kTileNorth) {
        abortKind = 4;
        return 1;
    }
    if (table->ReplacementDraws == 4) {
        bool oneSeatAll = false;
        // Four kans end the hand only when spread over several seats: 2, 1, 1, 0 aborts, while 4,
        // 0, 0, 0 plays on.
        for (const Player& p : players) oneSeatAll = oneSeatAll || p.kansMade == 4;
        if (!oneSeatAll) {
            abortKind = 2;
            return 1;
        }
    }
    bool allRiichi = true;
    for (const Player& p : players) allRiichi = allRiichi && p.riichi != 0;
    if (allRiichi) {
        abortKind = 3;
        return 1;
    }
    return 0;
}

int MatchGame::DrawOrAssert(Player& p) {
    // The caller has checked the live wall; a refusal now means the hand was already full.
    const int drawn = p.DrawFromWall();
    assert(drawn && "draw refused: the hand is full");
    return drawn;
}

// Tenpai payments are made only if nagashi mangan settled nothing, so the two are not both paid
// for one hand.
void MatchGame::SettleEmptyWall() {
    if (!SettleNagashiMangan()) SettleTenpaiPayments();
}

// Answers 0 when the seat at turn is the human's, whose win is offered through the action bar
// instead. On 1 the winner is evaluated and stored, and the caller does the call, the reveal and
// the state change.
int MatchGame::CheckTsumoCpu() {
    const int seat = turn % kSeats;
    for (Player& p : players) {
        if (p.seatIndex != seat || !p.isCpu) continue;
        if (!p.CanTsumo()) return 0;
        p.EvaluateWin();
        MakeWinner(p);
        return 1;
    }
    return 0;
}

int MatchGame::CheckRiichiCpu() {
    Player& p = AtTurn();
    if (!p.isCpu || !p.CheckRiichi()) return 0;
    Sound("zrv_wav03.wav");
    return 1;
}

void MatchGame::CpuDiscard() {
    Player& p = AtTurn();
    // After a draw, StepTurn has already tested the tsumo, so a winning hand does not get as far
    // as this draw by nine kinds.
    if (p.IsNineTerminals() && Config::GetInstance()->GetOption(kOptionNineTerminals) == 0x1000) {
        abortKind = 1;
        state = kStateDrawShown;
        return;
    }
    int done = CheckRiichiCpu() ? p.DiscardForRiichiCpu() : 0;
    // Covers both a turn without riichi and a riichi discard that returned 0; the seat must
    // discard something before claims can open.
    if (!done) done = p.DiscardCpu();
    assert(done && "the computer seat made no discard");
    Sound("zrv_wav09.wav");
    claimsOpen = 1;
    ronChecked = 0;
    // CheckMirrorDiscardWin may switch to the shown win or to the human's offer. Only if it left
    // the state alone do the ordinary claims follow.
    const int before = state;
    CheckMirrorDiscardWin();
    if (state == before) state = kStateClaims;
}

void MatchGame::HumanDiscarded() {
    claimsOpen = 1;
    ronChecked = 0;
    // Set before the mirror check so that a win or an offer found there overrides it; in the other
    // order the claims state would wipe it out.
    state = kStateClaims;
    CheckMirrorDiscardWin();
}

// This slot is read by the win calls, the reactions and the settlement, so it has to be filled
// before any of them runs.
void MatchGame::MakeWinner(Player& p) { seatTable[4] = &p; }

void MatchGame::SayWinCall(int tsumo) {
    Player* winner = seatTable[4];
    if (winner == nullptr) return;
    if (tsumo) {
        winner->Say(kSpeechTsumoWin);
        return;
    }
    winner->Say(kSpeechRonWin);
    if (Table()->LastDiscarder != nullptr) Table()->LastDiscarder->Say(kSpeechDealtIn);
}

// ---------------------------------------------------------------------------------------------
// Claims on the current discard

int MatchGame::CheckRon() {
    const Player* discarder = Table()->LastDiscarder;
    if (discarder == nullptr) return 0;
    // Asks the seats in turn order after the discarder and stops at the first that can win: a
    // discard from seat 2 is offered to 3, 0, then 1. The discarder is never asked.
    for (int o = 1; o < kSeats; ++o) {
        Player& p = PlayerAtSeat((discarder->seatIndex + o) % kSeats);
        if (!p.CanRon(0)) continue;
        if (p.isCpu) {
            p.RevealHand();
            turn = p.seatIndex;
            MakeWinner(p);
            claimsOpen = 0;
            SayWinCall(0);
            Sound("zrv_wav02.wav");
            state = kStateWinShown;
        } else {
            // For the human this is only an offer. A pass on the bar closes the claims and returns
            // to the turn start, with the turn moved on if it is not already the human's.
            OpenActionBar(0, kStateTurnStart);
        }
        return 1;
    }
    return 0;
}

int MatchGame::CheckKan() {
    for (Player& p : players) {
        if (p.CheckOpenKanOffer()) {
            OpenActionBar(0, kStateTurnStart);
            return 1;
        }
    }
    return 0;
}

// Shared by pon and chi, which differ in the Player method tried and the sound. The first player
// whose attempt succeeds ends the search.
int MatchGame::ClaimDiscard(int (Player::*tryClaim)(), const char* cpuSound) {
    for (Player& p : players) {
        if (!(p.*tryClaim)()) continue;
        if (p.isCpu) {
            Sound(cpuSound);
            turn = p.seatIndex;
            claimsOpen = 0;
            // The claimed tile stands in for a draw, so the computer seat goes straight to its
            // discard, past the turn start that would draw.
            state = kStateCpuDiscard;
        } else {
            OpenActionBar(0, kStateTurnStart);
        }
        return 1;
    }
    return 0;
}

int MatchGame::CheckPon() { return ClaimDiscard(&Player::TryPon, "zrv_wav04.wav"); }

int MatchGame::CheckChi() { return ClaimDiscard(&Player::TryChi, "zrv_wav05.wav"); }

int MatchGame::CheckMirrorDiscardWin() {
    for (int o = 0; o < kSeats; ++o) {
        // Begins with the seat at turn itself, unlike CheckRon, and goes round all four.
        Player& p = PlayerAtSeat((turn + o) % kSeats);
        if (!p.CheckMirrorDiscardWin()) continue;
        if (p.isCpu) {
            // Evaluated first, so the result screen shows its points and hand.
            p.EvaluateWin();
            p.RevealHand();
            p.Say(kSpeechMirrorWin);
            turn = p.seatIndex;
            MakeWinner(p);
            Sound("zrv_wav02.wav");
            Table()->LastDiscarder = &PlayerAtSeat(0);
            claimsOpen = 0;
            state = kStateWinShown;
        } else {
            // A declined offer goes back to the claims, so the same discard can still be taken by
            // ron, kan, pon or chi.
            returnState = kStateClaims;
            state = kStateMirrorOffer;
            BarSetMode(2);
            if (!BarIsOpen()) Sound("zrv_wav10.wav");
            BarMarkOpen();
        }
        return 1;
    }
    return 0;
}

// The turn start, the computer seat's pause and discard, and the claims on every discard.
void MatchGame::StepTurn() {
    switch (state) {
        case kStateTurnStart: {
            ronChecked = 0;
            if (CheckAbortiveDraw()) {
                state = kStateAbortiveShown;
                break;
            }
            Player& p = AtTurn();
            if (&p == &players[kHumanPlayer]) {
                state = kStateHumanDraw;
                break;
            }
            // Tested before drawing, because DrawOrAssert treats a refused draw as an error. The
            // human's branch above leaves first and makes its own wall test in StepHumanTurn.
            if (TableState::GetInstance()->LiveTilesLeft <= 0) {
                SettleEmptyWall();
                state = kStateDrawShown;
                break;
            }
            DrawOrAssert(p);
            if (CheckTsumoCpu()) {
                Sound("zrv_wav02.wav");
                SayWinCall(1);
                // Not null here: CheckTsumoCpu returns 1 only after MakeWinner has filled the
                // slot.
                seatTable[4]->RevealHand();
                state = kStateWinShown;
                break;
            }
            state = kStateCpuThink;
            break;
        }
        case kStateCpuThink:
            // With the wait option at 0 the timer is not consulted and the discard follows on the
            // next step.
            if (Config::GetInstance()->GetOption(kOptionComputerDiscardWait) == 0 || thinkTimer.Elapsed()) {
                state = kStateCpuDiscard;
            }
            break;
        case kStateClaims:
            // Ron is asked once per discard and ahead of the other claims; each new discard sets
            // ronChecked back to 0.
            if (!ronChecked) {
                ronChecked = 1;
                if (CheckRon()) break;
            }
            // The order is the priority: kan, then pon, then chi. A successful claim has already
            // set the next state, so the turn must not advance below.
            if (CheckKan() || CheckPon() || CheckChi()) break;
            claimsOpen = 0;
            // Nobody claimed, so play passes on. The count may run past 3 and is reduced modulo
            // kSeats where a seat is needed: after seat 3, turn 4 means seat 0.
            turn += 1;
            ronChecked = 0;
            state = kStateTurnStart;
            break;
        case kStateCpuDiscard: CpuDiscard(); break;
        default: break;
    }
}
