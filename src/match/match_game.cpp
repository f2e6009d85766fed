// MatchGame: life cycle, the wall-build animation's step, the small helpers over the sound hook,
// the mouse, the hand-tile picker and the count-up, each tick's prologue and dispatch by state, and
// the wait on a final-standings animation.

#include "match/match_game.h"

#include "ai/cpu_opponents.h"
#include "match/action_bar.h"
#include "match/dice_pair.h"
#include "match/guidance_overlay.h"
#include "match/hand_tile_picker.h"
#include "options/config.h"
#include "rules/table_state.h"

MatchGame* MatchGame::instance_ = nullptr;

namespace {

constexpr float kWallStep = 0.075f;
constexpr int kCallChi = 2;  // the call code counted for the user's statistics

}  // namespace

void WallBuildAnimation::Step() {
    if (mode == 1) {
        value += kWallStep;
        if (value >= 1.0f) {
            value = 1.0f;
            mode = 0;
        }
    } else if (mode == 2) {
        value -= kWallStep;
        if (value <= -0.5f) {
            value = -0.5f;
            mode = 0;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Life cycle

MatchHooks& MatchGame::Hooks() {
    static MatchHooks hooks;
    return hooks;
}

MatchGame* MatchGame::GetInstance() {
    if (instance_ == nullptr) instance_ = new MatchGame();
    return instance_;
}

void MatchGame::DestroyInstance() {
    delete instance_;
    instance_ = nullptr;
}

MatchGame::MatchGame() {
    InstallCpuOpponents();
    LinkSeats();
    TableState* table = TableState::GetInstance();
    table->InitTileSet();
    table->SetUpWall();
    for (int i = 0; i < kSeats; ++i) {
        players[i].TakeTilesFromWall(i, 13);
        players[i].SortHand();
    }
    players[kHumanPlayer].isCpu = 0;
    DiceThrow();
    BarReset();
}

MatchGame::~MatchGame() {
    StopDrawingThread();
    ActionBar::DestroyInstance();
    GuidanceOverlay::DestroyInstance();
    DicePair::DestroyInstance();
    TableState* table = TableState::GetInstance();
    // The table must not keep pointers to the seats that go with this object.
    for (Player*& p : table->Seats) {
        for (const Player& own : players) {
            if (p == &own) p = nullptr;
        }
    }
    if (table->LastDiscarder != nullptr) {
        for (const Player& own : players) {
            if (table->LastDiscarder == &own) table->LastDiscarder = nullptr;
        }
    }
}

void MatchGame::LinkSeats() {
    for (int i = 0; i < kSeats; ++i) seatTable[i] = &players[i];
    seatTable[4] = nullptr;
    TableState::GetInstance()->SetSeatPlayers(&players[0], &players[1], &players[2], &players[3]);
    viewWord = 0;
    viewWordB = 0;
    counter = 100;
    if (Hooks().clearHandRecord) Hooks().clearHandRecord();
    state = kStateFadeIn;
}

void MatchGame::Begin() {
    TableState::GetInstance()->SetSeatPlayers(&players[0], &players[1], &players[2], &players[3]);
    for (Player& p : players) p.ResetForNewGame();
    players[kHumanPlayer].isCpu = 0;
    for (int i = 1; i < kSeats; ++i) players[i].isCpu = 1;
    counter = 100;
    state = kStateFadeIn;
    turn = 0;
    seatTable[4] = nullptr;
    dicePhase = 0;
    resultTicks = 0;
    claimsOpen = 0;
    humanTsumo = 0;
    abortKind = 0;
    if (Hooks().startAnimation) Hooks().startAnimation("zrv_result01.pg8");
    if (Hooks().renderPlayerNames) Hooks().renderPlayerNames();
    wallAnimation = WallBuildAnimation{};
    Config::GetInstance()->SyncConfirmedFlag();
}

// ---------------------------------------------------------------------------------------------
// Small helpers

void MatchGame::Sound(const char* name) {
    if (Hooks().playSound) Hooks().playSound(name);
}

int MatchGame::Picked() { return HandTilePicker::PickHandTile(players[kHumanPlayer].hand); }

int MatchGame::LeftClick() {
    Mouse* m = Mouse::GetInstance();
    m->cursorKind = kCursorNormal;
    return m->clickLeft;
}

int MatchGame::RightClick() { return Mouse::GetInstance()->clickRight; }

void MatchGame::ShowWaitCursor() { Mouse::GetInstance()->cursorKind = kCursorWaitClick; }

void MatchGame::CountUp() {
    counter += 2;
    if (counter > 45) counter = 45;
}

// ---------------------------------------------------------------------------------------------
// Update

int MatchGame::Update() {
    // The bar's code stays in the bar; the states that need it read it there.
    BarUpdate();
    wallAnimation.Step();
    // The buttons' hover marks follow the mouse in every state, and a middle click cycles the
    // score-panel setting whatever holds the match (the bar, a voice line).
    RefreshButtonHover();
    Mouse* mouse = Mouse::GetInstance();
    if (mouse->clickMiddle) viewWord = static_cast<uint16_t>((viewWord & 0xFF00) | ((ViewSetting() + 1) % 3));

    if (BarIsOpen()) {
        int record[12];
        players[kHumanPlayer].GetActionState(record);
        BarSetEnable(record);
        // The table buttons work beside the open bar; button B closes it as a pass does. The
        // bar's cells lie below the buttons, so a click is the bar's or the buttons', never both.
        if (state == kStateActionBar && UpdateTableButtons() == 2) {
            BarClose();
            state = HandleActionBar(kBarPass);
        }
        // On the mirror-discard offer button B declines, as the bar's decline does.
        if (state == kStateMirrorOffer && ClickedTableButtonB()) {
            BarClose();
            BarSetMode(0);
            state = returnState;
        }
        return 0;
    }
    if (BarIsSliding() && !(state >= kStateInfoIn && state <= kStateInfoCardOut)) return 0;
    if (WaitSpeech()) return 0;

    switch (state) {
        case kStateGuidanceFirst:
            if (GuidanceUpdate()) {
                if (Hooks().setGuidanceSeen) Hooks().setGuidanceSeen();
                SayHandStart();
                state = kStateTurnStart;
            }
            break;
        case kStateFadeIn:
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
                for (int i = 1; i < kSeats; ++i) players[i].PlanTargetYaku();
                StopDrawingThread();
                turn = 0;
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
            if (TableState::GetInstance()->LiveTilesLeft <= 0) {
                SettleEmptyWall();
                state = kStateDrawShown;
                break;
            }
            DrawOrAssert(p);
            if (CheckTsumoCpu()) {
                Sound("zrv_wav02.wav");
                SayWinCall(1);
                seatTable[4]->RevealHand();
                state = kStateWinShown;
                break;
            }
            state = kStateCpuThink;
            break;
        }
        case kStateCpuThink:
            if (Config::GetInstance()->GetOption(kOptionComputerDiscardWait) == 0 || thinkTimer.Elapsed()) {
                state = kStateCpuDiscard;
            }
            break;
        case kStateClaims:
            if (!ronChecked) {
                ronChecked = 1;
                if (CheckRon()) break;
            }
            if (CheckKan() || CheckPon() || CheckChi()) break;
            claimsOpen = 0;
            turn += 1;
            ronChecked = 0;
            state = kStateTurnStart;
            break;
        case kStateCpuDiscard: CpuDiscard(); break;
        case kStateHumanDraw: {
            Player& h = players[kHumanPlayer];
            h.chiOptionCount = 0;
            for (ChiOption& c : h.chiOptions) c = ChiOption{};
            h.ponTile = 0;
            const int button = UpdateTableButtons();
            const int guide = UpdateGuideButton();
            if (guide == 3) {
                GuidanceOpen();
                returnState = kStateHumanDraw;
                state = kStateGuidance;
                break;
            }
            if (button == 2 || RightClick()) {
                OpenActionBar(0, kStateHumanDraw);
                break;
            }
            if (button == 1) break;  // the click was the table button's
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
        case kStateActionBar: state = HandleActionBar(BarPressedCode()); break;
        case kStateHumanDiscard: {
            Player& h = players[kHumanPlayer];
            if (humanTsumo) {
                h.EvaluateWin();
                humanTsumo = 0;
                OpenActionBar(0, kStateHumanDiscard);
                break;
            }
            const int button = UpdateTableButtons();
            const int guide = UpdateGuideButton();
            if (guide == 3) {
                GuidanceOpen();
                returnState = kStateHumanDiscard;
                state = kStateGuidance;
                break;
            }
            if (button == 2 || RightClick()) {
                OpenActionBar(0, kStateHumanDiscard);
                break;
            }
            if (button == 1) break;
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
        case kStateWinShown:
            counter = 0;
            if (LeftClick()) {
                players[kHumanPlayer].RecordStatsToUser(seatTable[4]);
                state = kStateWinCount;
            }
            break;
        case kStateWinCount:
            if (counter < 45) {
                CountUp();
            } else if (LeftClick()) {
                if (seatTable[4] != nullptr) seatTable[4]->SettleWin();
                SayWinReactions();
                state = kStateWinSettled;
            }
            break;
        case kStateWinSettled:
            if (LeftClick()) state = kStateWinScores;
            break;
        case kStateWinScores:
        case kStateDrawScores:
            if (ScoresSettled() && LeftClick()) {
                counter = 45;
                wallAnimation.mode = 2;
                state = state == kStateWinScores ? kStateWinFade : kStateDrawFade;
            }
            break;
        case kStateWinFade:
        case kStateAbortiveFade:
        case kStateDrawFade:
            counter -= 2;
            if (counter < 0) {
                counter = 0;
                ClearTables();
                EndHand();
            }
            break;
        case kStateHandEnd: EndHand(); break;
        case kStateStandings:
            if (Hooks().buildStandingsTextures) Hooks().buildStandingsTextures();
            if (Hooks().stepBackground) Hooks().stepBackground();
            if (FinishedResultAnimation("zrv_result01.pg8") && LeftClick()) {
                resultTicks = 0;
                if (Hooks().startAnimation) Hooks().startAnimation("zrv_result01b.pg8");
                state = kStateStandingsOut;
            }
            break;
        case kStateStandingsOut:
            if (Hooks().stepBackground) Hooks().stepBackground();
            if (FinishedResultAnimation("zrv_result01b.pg8")) {
                ChooseShowcase();
                if (state != kStateShowcase) return 1;
            }
            break;
        case kStateShowcase:
            if (!Hooks().updateShowcase || Hooks().updateShowcase() != 0) return 1;
            break;
        case kStateGuidance:
            if (GuidanceUpdate()) state = returnState;
            break;
        case kStateMenu:
            if (!Hooks().updateMenuInGame || Hooks().updateMenuInGame() != 0) ReopenActionBar();
            break;
        case kStateInfoIn:
        case kStateInfoRows:
        case kStateInfoOut:
        case kStateInfoCardIn:
        case kStateInfoCard:
        case kStateInfoCardOut: StepPlayerInfo(); break;
        case kStateAbortiveShown:
            counter = 0;
            if (LeftClick()) state = kStateAbortiveCount;
            break;
        case kStateAbortiveCount:
            if (counter < 45) {
                CountUp();
            } else if (LeftClick()) {
                wallAnimation.mode = 2;
                state = kStateAbortiveFade;
            }
            break;
        case kStateDrawShown:
            counter = 0;
            if (LeftClick()) {
                if (Hooks().recordExhaustiveDraw) Hooks().recordExhaustiveDraw(players[kHumanPlayer].tenpaiAtDraw);
                state = kStateDrawCount;
            }
            break;
        case kStateDrawCount:
            if (counter < 45) {
                CountUp();
            } else if (LeftClick()) {
                state = kStateDrawScores;
            }
            break;
        case kStateQuitDialog: {
            const int answer = DialogUpdate();
            if (answer == 1) {
                counter = 50;
                state = kStateQuitFade;
            } else if (answer == 2) {
                ReopenActionBar();
            }
            break;
        }
        case kStateQuitFade:
            counter += 2;
            if (counter > 100) {
                counter = 100;
                return 1;
            }
            break;
        default: break;
    }
    return 0;
}

int MatchGame::FinishedResultAnimation(const char* name) {
    // The animation steps here, not in the frame, so the standings go on without drawing; a
    // tick cap ends a wait on an animation that never finishes.
    int finished = Hooks().stepAnimation ? Hooks().stepAnimation(name) : 1;
    if (resultTicks < kResultAnimationTickCap) ++resultTicks;
    if (resultTicks >= kResultAnimationTickCap) finished = 1;
    return finished;
}
