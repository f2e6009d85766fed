// MatchGame: the human's turn: the offers through the action bar and the bar's decisions, the
// human's draw and discard, the tiles picked by click for riichi, chi and kan, and the answer to
// the mirror-discard win.

#include "match/action_bar.h"
#include "match/match_game.h"
#include "options/config.h"
#include "rules/table_state.h"

namespace {

constexpr int kCallChi = 2;  // the call code counted for the user's statistics

}  // namespace

// ---------------------------------------------------------------------------------------------
// The human's offers and the action bar

void MatchGame::ClearDiscardOffers(Player& p) {
    p.ponOffer = p.chiOffer = p.openKanOffer = p.ronFlag = 0;
    p.ponTile = 0;
    p.chiOptionCount = p.chiOptionTotal = 0;
    for (ChiOption& c : p.chiOptions) c = ChiOption{};
}

void MatchGame::OfferHumanCalls() {
    Player& h = players[kHumanPlayer];
    h.CheckRiichi();
    if (claimsOpen) {
        h.TryChi();
        h.TryPon();
    } else {
        // A discard whose claims have ended is offered nothing.
        ClearDiscardOffers(h);
    }
    if (h.CheckSelfCalls() != 1) {
        if (claimsOpen) {
            h.CheckOpenKanOffer();
        } else {
            h.openKanOffer = 0;
        }
    }
    int win = h.CanTsumo();
    if (!win && claimsOpen) win = h.CanRon(0);
    if (win) h.EvaluateWin();
}

void MatchGame::OpenActionBar(int mode, int newReturnState) {
    BarSetMode(mode);
    if (!BarIsOpen()) Sound("zrv_wav10.wav");
    BarMarkOpen();
    OfferHumanCalls();
    returnState = newReturnState;
    state = kStateActionBar;
}

void MatchGame::ReopenActionBar() { OpenActionBar(0, returnState); }

void MatchGame::PassOffer() {
    Player& h = players[kHumanPlayer];
    h.SetPassedRonFuriten();
    // A passed ron is neither scored later nor counted as the human's win.
    h.ronFlag = 0;
    h.ResetCallOptions();
    h.chiOptionCount = 0;
    h.kanOptionCount = 0;
}

void MatchGame::ReplacementDrawHuman() {
    Player& h = players[kHumanPlayer];
    h.DrawFromDeadWall();
    // Every replacement draw offers the win on it.
    humanTsumo = h.CanTsumo();
}

int MatchGame::HandleActionBar(int code) {
    if (BarIsOpen()) return kStateActionBar;
    Player& h = players[kHumanPlayer];
    const auto count = [](int c) {
        if (Hooks().countCall) Hooks().countCall(c);
    };
    // With the automatic nine-kinds draw a hand holding nine kinds goes on only as a win: a human
    // who lets the tsumo on the draw pass, or declares riichi or a kan instead, has it drawn.
    if ((code == kBarPass || code == kBarRiichi || code == kBarKan) && h.IsNineTerminals() &&
        Config::GetInstance()->GetOption(kOptionNineTerminals) == 0x1000) {
        BarSetMode(0);
        abortKind = 1;
        return kStateDrawShown;
    }
    switch (code) {
        case kBarPon:
            if (!h.Pon()) return HandleActionBar(kBarPass);
            h.ronFlag = 0;
            claimsOpen = 0;
            Sound("zrv_wav04.wav");
            turn = h.seatIndex;
            count(kBarPon);
            return kStateHumanDiscard;
        case kBarChi:
            // Counted once made: a choice between options counts when an option is picked.
            h.ronFlag = 0;
            if (h.chiOptionCount > 1) return kStateChiChoice;
            if (!h.Chi(0)) return HandleActionBar(kBarPass);
            count(kBarChi);
            claimsOpen = 0;
            Sound("zrv_wav05.wav");
            turn = h.seatIndex;
            return kStateHumanDiscard;
        case kBarKan: {
            count(kBarKan);
            h.ronFlag = 0;
            if (h.kanOptionCount > 1) return kStateKanChoice;
            int made;
            if (h.kanOptions[0].kind == kMeldConcealedKan) {
                made = h.ConcealedKan(0);
            } else if (h.kanOptions[0].kind == kMeldAddedKan) {
                made = h.AddedKan(0);
            } else {
                made = h.OpenKan();
            }
            if (!made) return HandleActionBar(kBarPass);
            claimsOpen = 0;
            Sound("zrv_wav06.wav");
            turn = h.seatIndex;
            ReplacementDrawHuman();
            return kStateHumanDiscard;
        }
        case kBarRiichi:
            count(kBarRiichi);
            h.DeclareRiichi();
            turn = h.seatIndex;
            Sound("zrv_wav03.wav");
            return kStateRiichiDiscard;
        case kBarTsumo:
            h.SetWinningTile();
            h.EvaluateWin();
            MakeWinner(h);
            h.ClearFuriten();
            h.RevealHand();
            SayWinCall(1);
            Sound("zrv_wav01.wav");
            claimsOpen = 0;
            return kStateWinShown;
        case kBarRon:
            h.SetWinningTile();
            h.EvaluateWin();
            MakeWinner(h);
            SayWinCall(0);
            h.RevealHand();
            Sound("zrv_wav02.wav");
            claimsOpen = 0;
            return kStateWinShown;
        case kBarMenu:
            if (Hooks().openMenuInGame) Hooks().openMenuInGame();
            return kStateMenu;
        case kBarPass:
            PassOffer();
            BarSetMode(0);
            if (turn % kSeats != h.seatIndex) turn += 1;
            if (returnState == kStateTurnStart) claimsOpen = 0;
            return returnState;
        case kBarQuit: DialogShow(); return kStateQuitDialog;
        case kBarNineKindsDraw:
            BarSetMode(0);
            abortKind = 1;
            return kStateDrawShown;
        case kBarNineKindsPlayOn: BarSetMode(0); return kStateHumanDiscard;
        case kBarPlayerInfo:
            infoFade = 0.0f;
            if (Hooks().rebuildMessageTextures) Hooks().rebuildMessageTextures();
            return kStateInfoIn;
        default: return kStateActionBar;
    }
}

// The guidance button opens the guidance, table button B or a right click the action bar, both
// coming back to the turn's state; a click on table button A is that button's alone.
bool MatchGame::HumanTurnButtons(int turnState) {
    const int button = UpdateTableButtons();
    const int guide = UpdateGuideButton();
    if (guide == 3) {
        GuidanceOpen();
        returnState = turnState;
        state = kStateGuidance;
        return true;
    }
    if (button == 2 || RightClick()) {
        OpenActionBar(0, turnState);
        return true;
    }
    return button == 1;
}

// The human's draw and discard, with the table buttons and the guidance button beside them.
void MatchGame::StepHumanTurn() {
    switch (state) {
        case kStateHumanDraw: {
            Player& h = players[kHumanPlayer];
            h.chiOptionCount = 0;
            for (ChiOption& c : h.chiOptions) c = ChiOption{};
            h.ponTile = 0;
            if (HumanTurnButtons(kStateHumanDraw)) break;
            if (Config::GetInstance()->GetOption(kOptionAutoDraw) == 0) {
                ShowWaitCursor();
                if (!Mouse::GetInstance()->clickLeft) break;
            }
            if (TableState::GetInstance()->LiveTilesLeft <= 0) {
                SettleEmptyWall();
                state = kStateDrawShown;
                break;
            }
            DrawOrAssert(h);
            Sound("zrv_wav09.wav");
            humanTsumo = h.CanTsumo();
            state = kStateHumanDiscard;
            if (h.IsNineTerminals()) {
                if (Config::GetInstance()->GetOption(kOptionNineTerminals) == 0x1000) {
                    // A win on the draw comes first, as on a computer seat's turn: the hand is
                    // drawn by nine kinds only when it cannot win.
                    if (!humanTsumo) {
                        abortKind = 1;
                        state = kStateDrawShown;
                    }
                } else {
                    OpenActionBar(1, kStateHumanDiscard);
                }
            }
            break;
        }
        case kStateHumanDiscard: {
            Player& h = players[kHumanPlayer];
            if (humanTsumo) {
                h.EvaluateWin();
                humanTsumo = 0;
                OpenActionBar(0, kStateHumanDiscard);
                break;
            }
            if (HumanTurnButtons(kStateHumanDiscard)) break;
            if (h.riichi) {
                const int automatic = Config::GetInstance()->GetOption(kOptionAutoRiichiDiscard) != 0;
                if (!automatic && !LeftClick()) break;
                if (h.DiscardClicked(0)) {
                    Sound("zrv_wav09.wav");
                    HumanDiscarded();
                }
                break;
            }
            if (!LeftClick()) break;
            const int slot = Picked();
            if (slot != 0 && h.DiscardClicked(slot)) {
                Sound("zrv_wav09.wav");
                HumanDiscarded();
            }
            break;
        }
        default: break;
    }
}

// A hand tile picked by click: the discard after riichi, and the chi or kan among several.
void MatchGame::StepTileChoice() {
    switch (state) {
        case kStateRiichiDiscard: {
            if (!LeftClick()) break;
            const int slot = Picked();
            if (slot == 0) break;
            if (players[kHumanPlayer].DiscardForRiichiClicked(slot)) {
                Sound("zrv_wav09.wav");
                claimsOpen = 1;
                ronChecked = 0;
                state = kStateClaims;
            }
            break;
        }
        case kStateChiChoice: {
            Player& h = players[kHumanPlayer];
            if (RightClick()) {
                h.ResetCallOptions();
                h.chiOptionCount = 0;
                state = kStateTurnStart;
                claimsOpen = 0;
                if (turn % kSeats != h.seatIndex) turn += 1;
                break;
            }
            if (!LeftClick()) break;
            const int slot = Picked();
            if (slot != 0 && h.ChiChosen(slot)) {
                if (Hooks().countCall) Hooks().countCall(kCallChi);
                h.ronFlag = 0;
                claimsOpen = 0;
                turn = h.seatIndex;
                Sound("zrv_wav05.wav");
                state = kStateHumanDiscard;
            }
            break;
        }
        case kStateKanChoice: {
            if (!LeftClick()) break;
            const int slot = Picked();
            Player& h = players[kHumanPlayer];
            if (slot != 0 && h.KanChosen(slot)) {
                h.ronFlag = 0;
                Sound("zrv_wav06.wav");
                turn = h.seatIndex;
                ReplacementDrawHuman();
                state = kStateHumanDiscard;
            }
            break;
        }
        default: break;
    }
}

// The action bar's answer: its decision, or the answer to the mirror-discard win offered on it.
void MatchGame::StepBarAnswer() {
    switch (state) {
        case kStateActionBar: state = HandleActionBar(BarPressedCode()); break;
        case kStateMirrorOffer: {
            const int code = BarPressedCode();
            Player& h = players[kHumanPlayer];
            BarSetMode(0);
            if (code == 14) {
                h.EvaluateWin();
                MakeWinner(h);
                h.Say(11);
                Sound("zrv_wav01.wav");
                TableState::GetInstance()->LastDiscarder = &PlayerAtSeat(0);
                h.RevealHand();
                claimsOpen = 0;
                state = kStateWinShown;
            } else {
                state = returnState;
            }
            break;
        }
        default: break;
    }
}
