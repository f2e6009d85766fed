// MatchGame: life cycle, the per-tick prologue and the state dispatch, drawing by state, the
// lookups for voice lines, the table buttons, the speech pause and the player-info overlay.

#include "match/match_game.h"

#include <algorithm>
#include <cassert>
#include <chrono>

#include "ai/cpu_opponents.h"
#include "match/action_bar.h"
#include "match/dice_pair.h"
#include "match/guidance_overlay.h"
#include "match/hand_tile_picker.h"
#include "match/seat_speech.h"
#include "input/geometry.h"
#include "options/config.h"
#include "platform/random.h"
#include "rules/table_state.h"

MatchGame* MatchGame::instance_ = nullptr;

namespace {

constexpr float kWallStep = 0.075f;
constexpr int kCallChi = 2;  // the call code counted for the user's statistics
constexpr Rect kTableButtonA{496, 320, 528, 352};
constexpr Rect kTableButtonB{528, 320, 560, 352};
constexpr Rect kGuideButton{733, 29, 771, 67};
constexpr Rect kInfoRows[MatchGame::kSeats] = {
    {40, 88, 424, 184}, {40, 192, 424, 288}, {40, 296, 424, 392}, {40, 400, 424, 488}};
constexpr uint16_t kHoverButtonA = 0x8000;
constexpr uint16_t kHoverGuide = 0x0800;
constexpr uint16_t kHoverButtonB = 0x8000;

IntPoint MousePoint() {
    const Mouse* m = Mouse::GetInstance();
    return IntPoint{m->logicalX, m->logicalY};
}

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

void MatchGame::SetCharacters(const int ids[kSeats]) {
    for (int i = 0; i < kSeats; ++i) players[i].SetCharacter(ids[i]);
}

void MatchGame::RotateSeats(int n) {
    for (int k = 0; k < n; ++k) {
        for (Player& p : players) p.RotateSeatBack();
    }
}

void MatchGame::SetSeatWind(int seat) {
    if (seat >= 1 && seat <= kSeats) {
        players[seat - 1].SetSeatWind(TableState::GetInstance()->SeatWindTiles[seat - 1]);
    }
    Sound("zrv_wav09.wav");
}

int MatchGame::GetSeatWind(int seat) const {
    if (seat < 1 || seat > kSeats) return 0;
    return static_cast<int>(players[seat - 1].GetSeatWindTile());
}

void MatchGame::UpdateSeatPositions() {
    const int humanWind = players[kHumanPlayer].seatWind;
    for (Player& p : players) p.SetRelativeSeat(humanWind, p.seatWind);
}

Player& MatchGame::PlayerAtSeat(int seat) {
    for (Player& p : players) {
        if (p.seatIndex == seat) return p;
    }
    assert(false && "no player at the seat");
    return players[kHumanPlayer];
}

// ---------------------------------------------------------------------------------------------
// Lookups

int MatchGame::CharacterAtRank(int rank) const {
    for (const Player& p : players) {
        if (p.placing == rank) return p.characterId;
    }
    return -1;
}

namespace {

// The character at table position (p + delta) mod 4 from the player with character id, -1 when
// no player has that character.
int CharacterAtOffset(const Player* players, int id, int delta) {
    const Player* from = nullptr;
    for (int i = 0; i < MatchGame::kSeats; ++i) {
        if (players[i].characterId == id) {
            from = &players[i];
            break;
        }
    }
    if (from == nullptr) return -1;
    const int position = ((from->tablePosition + delta) % 4 + 4) % 4;
    for (int i = 0; i < MatchGame::kSeats; ++i) {
        if (players[i].tablePosition == position) return players[i].characterId;
    }
    return -1;
}

}  // namespace

int MatchGame::CharacterOpposite(int id) const { return CharacterAtOffset(players, id, 2); }
int MatchGame::CharacterPrevSeat(int id) const { return CharacterAtOffset(players, id, -1); }
int MatchGame::CharacterNextSeat(int id) const { return CharacterAtOffset(players, id, 1); }

int MatchGame::CharacterRandomOther(int id) const {
    int from = -1;
    for (int i = 0; i < kSeats; ++i) {
        if (players[i].characterId == id) {
            from = i;
            break;
        }
    }
    if (from < 0) return -1;
    int others[3];
    int n = 0;
    for (int i = 0; i < kSeats; ++i) {
        if (i != from) others[n++] = players[i].characterId;
    }
    return others[platform::Rand() % 3];
}

Player* MatchGame::GetTopPlayer() {
    for (int i = 1; i < kSeats; ++i) {
        if (players[i].placing == 1) return &players[i];
    }
    return &players[kHumanPlayer];
}

void MatchGame::GetViewToggles(uint16_t* a, uint16_t* b) const {
    if (a != nullptr) *a = viewWord;
    if (b != nullptr) *b = viewWordB;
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
// Widgets

int MatchGame::BarUpdate() { return ActionBar::GetInstance()->Update(); }
int MatchGame::BarIsOpen() { return ActionBar::GetInstance()->open; }
int MatchGame::BarIsSliding() { return ActionBar::GetInstance()->IsSliding(); }
void MatchGame::BarSetMode(int mode) { ActionBar::GetInstance()->SetMode(mode); }
int MatchGame::BarMode() { return ActionBar::GetInstance()->mode; }
void MatchGame::BarMarkOpen() { ActionBar::GetInstance()->open = 1; }
void MatchGame::BarClose() { ActionBar::GetInstance()->open = 0; }
int MatchGame::BarPressedCode() { return ActionBar::GetInstance()->pressedCode; }
void MatchGame::BarSetEnable(const int enable[10]) { ActionBar::GetInstance()->SetEnableWords(enable); }
void MatchGame::BarReset() { ActionBar::GetInstance()->Reset(); }
void MatchGame::DiceThrow() { DicePair::GetInstance()->Throw(); }
int MatchGame::DiceUpdate() { return DicePair::GetInstance()->Update(); }
int MatchGame::DiceSum() { return DicePair::GetInstance()->sum; }
void MatchGame::DiceHide() { DicePair::GetInstance()->Hide(); }
void MatchGame::GuidanceOpen() { GuidanceOverlay::GetInstance()->Open(); }
int MatchGame::GuidanceUpdate() { return GuidanceOverlay::GetInstance()->Update(); }
void MatchGame::DialogShow() { quitDialog.state = 1; }
int MatchGame::DialogUpdate() { return quitDialog.Update(); }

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

// ---------------------------------------------------------------------------------------------
// Speech pause, table buttons

int MatchGame::WaitSpeech() { return SeatSpeech::WaitSpeech(seatTable, state); }

void MatchGame::RefreshButtonHover() {
    const IntPoint at = MousePoint();
    viewWord &= static_cast<uint16_t>(~(kHoverButtonA | kHoverGuide));
    viewWordB &= static_cast<uint16_t>(~kHoverButtonB);
    if (PointInRect(at, kTableButtonA)) viewWord |= kHoverButtonA;
    if (PointInRect(at, kTableButtonB)) viewWordB |= kHoverButtonB;
    if (PointInRect(at, kGuideButton)) viewWord |= kHoverGuide;
}

bool MatchGame::ClickedTableButtonB() {
    if (!PointInRect(MousePoint(), kTableButtonB) || !LeftClick()) return false;
    if (ViewSetting() == 1) viewWord = static_cast<uint16_t>(viewWord & 0xFF00);
    return true;
}

int MatchGame::UpdateTableButtons() {
    Mouse* mouse = Mouse::GetInstance();
    const IntPoint at = MousePoint();
    const int setting = ViewSetting();
    if (mouse->wheel > 0) viewWord = static_cast<uint16_t>((viewWord & 0xFF00) | ((setting + 1) % 3));
    if (mouse->wheel < 0) viewWord = static_cast<uint16_t>((viewWord & 0xFF00) | ((setting + 2) % 3));
    if (PointInRect(at, kTableButtonA) && LeftClick()) {
        viewWord = static_cast<uint16_t>((viewWord & 0xFF00) | ((ViewSetting() + 1) % 3));
        return 1;
    }
    if (ClickedTableButtonB()) return 2;
    return 0;
}

int MatchGame::UpdateGuideButton() {
    if (!PointInRect(MousePoint(), kGuideButton)) return 0;
    return LeftClick() ? 3 : 0;
}

// ---------------------------------------------------------------------------------------------
// Player-info overlay

void MatchGame::StepPlayerInfo() {
    Mouse* mouse = Mouse::GetInstance();
    switch (state) {
        case kStateInfoIn:
            infoFade += 0.1f;
            if (infoFade >= 1.0f) {
                infoFade = 1.0f;
                infoCharacter = -1;
                state = kStateInfoRows;
            }
            break;
        case kStateInfoRows: {
            infoHoverRow = 0;
            const IntPoint at = MousePoint();
            for (int i = 0; i < kSeats; ++i) {
                if (PointInRect(at, kInfoRows[i])) infoHoverRow = i + 1;
            }
            if (infoHoverRow != 0 && LeftClick()) {
                infoCharacter = players[infoHoverRow - 1].characterId;
                if (Hooks().buildProfileCard) Hooks().buildProfileCard(infoCharacter);
                infoSlide = 0;
                state = kStateInfoCardIn;
            } else if (mouse->clickRight) {
                state = kStateInfoOut;
            }
            break;
        }
        case kStateInfoOut:
            infoFade -= 0.1f;
            if (infoFade <= 0.0f) {
                infoFade = 0.0f;
                // Opened from a claim offer, the overlay goes back to the bar, which keeps the
                // offer; turn start would give the discarder a second turn.
                if (returnState == kStateTurnStart) {
                    ReopenActionBar();
                } else {
                    // A tsumo the bar offered is offered again; in riichi with the automatic
                    // discard the discard state would otherwise throw the winning tile away.
                    if (returnState == kStateHumanDiscard && players[kHumanPlayer].tsumoFlag) humanTsumo = 1;
                    state = returnState;
                }
            }
            break;
        case kStateInfoCardIn:
            infoSlide += 8;
            if (infoSlide >= 100) {
                infoSlide = 100;
                state = kStateInfoCard;
            }
            break;
        case kStateInfoCard:
            if (mouse->clickLeft || mouse->clickRight) state = kStateInfoCardOut;
            break;
        case kStateInfoCardOut:
            infoSlide += 8;
            if (infoSlide >= 280) {
                infoSlide = 280;
                state = kStateInfoRows;
            }
            break;
        default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

MatchFrame MatchGame::FrameForState(int s) {
    switch (s) {
        case kStateGuidanceFirst:
        case kStateGuidance: return MatchFrame::kGuidance;
        case kStateFadeIn: return MatchFrame::kHandFade;
        case kStateWinShown:
        case kStateWinCount:
        case kStateWinSettled:
        case kStateWinScores:
        case kStateHandEnd: return MatchFrame::kWinResult;
        case kStateWinFade: return MatchFrame::kWinFade;
        case kStateStandings: return MatchFrame::kResultIn;
        case kStateStandingsOut: return MatchFrame::kResultOut;
        case kStateShowcase: return MatchFrame::kShowcase;
        case kStateMenu: return MatchFrame::kMenu;
        case kStateQuitDialog: return MatchFrame::kTable;
        case kStateQuitFade: return MatchFrame::kQuitFade;
        default: break;
    }
    if (s >= kStateDeal && s <= kStateMirrorOffer) return MatchFrame::kTable;
    if (s >= kStateInfoIn && s <= kStateInfoCardOut) return MatchFrame::kPlayerList;
    if (s >= kStateAbortiveShown && s <= kStateAbortiveFade) return MatchFrame::kAbortiveDraw;
    if (s >= kStateDrawShown && s <= kStateDrawFade) return MatchFrame::kExhaustiveDraw;
    return MatchFrame::kNone;
}

float MatchGame::WinResultVeil(int s) {
    return s == kStateWinShown || s == kStateWinCount ? 0.0f : 0.75f;
}

void MatchGame::Render() {
    const MatchFrame frame = FrameForState(state);
    if (frame == MatchFrame::kNone || !Hooks().drawFrame) return;
    Hooks().drawFrame(*this, frame);
}

void MatchGame::OnDeviceReset() {
    if (state == kStateShowcase && Hooks().showcaseDeviceReset) Hooks().showcaseDeviceReset();
}

// ---------------------------------------------------------------------------------------------
// Drawing thread

void MatchGame::RenderThreadProc() {
    if (Hooks().acquireContext) Hooks().acquireContext();
    while (drawThreadRun.load() == 1) {
        wallAnimation.Step();
        Render();
        // A real sleep: the platform sleep would move a fake clock that seeds the next deal.
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    if (Hooks().releaseContext) Hooks().releaseContext();
}

void MatchGame::StartDrawingThread() {
    // Without a window nothing draws, and the planning runs on this thread alone.
    if (!Hooks().drawFrame || drawThread_.joinable()) return;
    if (Hooks().releaseContext) Hooks().releaseContext();
    drawThreadRun.store(1);
    drawThread_ = std::thread([this] { RenderThreadProc(); });
}

void MatchGame::StopDrawingThread() {
    drawThreadRun.store(0);
    if (!drawThread_.joinable()) return;
    drawThread_.join();
    if (Hooks().acquireContext) Hooks().acquireContext();
}
