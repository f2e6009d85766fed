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
        case kStateFadeIn:
        case kStateDeal: StepDeal(); break;
        case kStateTurnStart:
        case kStateCpuThink:
        case kStateClaims:
        case kStateCpuDiscard: StepTurn(); break;
        case kStateHumanDraw:
        case kStateHumanDiscard: StepHumanTurn(); break;
        case kStateRiichiDiscard:
        case kStateChiChoice:
        case kStateKanChoice: StepTileChoice(); break;
        case kStateActionBar:
        case kStateMirrorOffer: StepBarAnswer(); break;
        case kStateWinShown:
        case kStateWinCount:
        case kStateWinSettled:
        case kStateWinScores:
        case kStateWinFade:
        case kStateHandEnd:
        case kStateAbortiveShown:
        case kStateAbortiveCount:
        case kStateAbortiveFade:
        case kStateDrawShown:
        case kStateDrawCount:
        case kStateDrawScores:
        case kStateDrawFade: StepHandEnd(); break;
        case kStateStandings:
        case kStateStandingsOut:
        case kStateShowcase: return StepStandings();
        case kStateGuidance:
        case kStateMenu:
        case kStateQuitDialog:
        case kStateQuitFade: return StepOverlays();
        case kStateInfoIn:
        case kStateInfoRows:
        case kStateInfoOut:
        case kStateInfoCardIn:
        case kStateInfoCard:
        case kStateInfoCardOut: StepPlayerInfo(); break;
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
