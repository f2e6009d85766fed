#pragma once
// The match screen: one object that owns the four seats and runs a whole match as a state
// machine stepped once per 30 ms logic tick, from the fade-in through every hand (dice, deal,
// turns, claims, wins and draws, settlement) to the final standings and the showcase.
//
// Update never draws; Render draws the frame of the current state. Everything the match reads
// from outside (sound, animations, the user manager, the showcase, drawing) goes through
// MatchHooks, whose empty functions let a whole match run headless.

#include <atomic>
#include <cstdint>
#include <thread>

#include "graphics/confirm_dialog.h"
#include "input/geometry.h"
#include "input/mouse.h"
#include "match/match_hooks.h"
#include "rules/player.h"

// The wall-build animation: mode 0 idle, 1 building (value up to 1), 2 clearing (down to -0.5).
struct WallBuildAnimation {
    int mode = 0;
    float value = -0.5f;
    void Step();
};

class MatchGame {
public:
    static constexpr int kSeats = 4;
    static constexpr int kHumanPlayer = 0;
    // Ticks the final standings wait at most for a result animation to finish.
    static constexpr int kResultAnimationTickCap = 600;

    enum State : int {
        kStateGuidanceFirst = 0,
        kStateFadeIn = 1,
        kStateDeal = 2,
        kStateTurnStart = 3,
        kStateCpuThink = 4,
        kStateClaims = 5,
        kStateCpuDiscard = 6,
        kStateHumanDraw = 8,
        kStateActionBar = 9,
        kStateHumanDiscard = 10,
        kStateRiichiDiscard = 11,
        kStateChiChoice = 12,
        kStateKanChoice = 13,
        kStateMirrorOffer = 14,
        kStateWinShown = 16,
        kStateWinCount = 17,
        kStateWinSettled = 18,
        kStateWinScores = 19,
        kStateWinFade = 20,
        kStateHandEnd = 21,
        kStateStandings = 22,
        kStateStandingsOut = 23,
        kStateShowcase = 24,
        kStateGuidance = 25,
        kStateMenu = 26,
        kStateInfoIn = 27,
        kStateInfoRows = 28,
        kStateInfoOut = 29,
        kStateInfoCardIn = 30,
        kStateInfoCard = 31,
        kStateInfoCardOut = 32,
        kStateAbortiveShown = 33,
        kStateAbortiveCount = 34,
        kStateAbortiveFade = 35,
        kStateDrawShown = 36,
        kStateDrawCount = 37,
        kStateDrawScores = 38,
        kStateDrawFade = 39,
        kStateQuitDialog = 40,
        kStateQuitFade = 41,
    };

    static MatchGame* GetInstance();
    static void DestroyInstance();
    // The hooks outlive the match object; fill them before the first use.
    static MatchHooks& Hooks();

    MatchGame();
    ~MatchGame();
    MatchGame(const MatchGame&) = delete;
    MatchGame& operator=(const MatchGame&) = delete;

    // --- set-up by the character select ---
    void Begin();
    void SetCharacters(const int ids[kSeats]);
    void RotateSeats(int n);
    void SetSeatWind(int seat);
    int GetSeatWind(int seat) const;
    void UpdateSeatPositions();

    // --- lookups for the voice lines; -1 when there is none ---
    int CharacterAtRank(int rank) const;
    int CharacterOpposite(int id) const;
    int CharacterPrevSeat(int id) const;
    int CharacterNextSeat(int id) const;
    int CharacterRandomOther(int id) const;
    Player* GetTopPlayer();
    void GetViewToggles(uint16_t* a, uint16_t* b) const;

    // --- screen ---
    // One logic tick; 1 when the match screen is finished.
    int Update();
    void Render();
    void OnDeviceReset();
    // The frame builder of a state.
    static MatchFrame FrameForState(int state);
    // The veil of the win result frames: 0.0 in states 16 and 17, 0.75 in 18, 19 and 21.
    static float WinResultVeil(int state);

    // --- deal ---
    int RollDice();
    void SetDiceSeatFlags();
    void SayHandStart();
    void RenderThreadProc();

    // --- turns and claims ---
    int CheckAbortiveDraw();
    int CheckTsumoCpu();
    int CheckRiichiCpu();
    int CheckRon();
    int CheckKan();
    int CheckPon();
    int CheckChi();
    int CheckMirrorDiscardWin();
    void OfferHumanCalls();
    int HandleActionBar(int code);
    void SayWinCall(int tsumo);

    // --- end of hand and match ---
    void SayWinReactions();
    int ScoresSettled();
    void ClearTables();
    void RankPlayers();

    // --- speech pause and buttons ---
    int WaitSpeech();
    // The table buttons and the guidance button under a click; their hover marks are set each
    // tick by RefreshButtonHover.
    int UpdateTableButtons();
    int UpdateGuideButton();
    // The buttons on the human's turn in turnState: true when they took the click (the guidance or
    // the action bar opened, or a table button was pressed) and the turn waits.
    bool HumanTurnButtons(int turnState);
    // Sets the hover marks of table buttons A and B and of the guidance button from the mouse.
    void RefreshButtonHover();
    // Table button B under a left click; the score panels' setting 1 is left as it is pressed.
    bool ClickedTableButtonB();

    Player& Human() { return players[kHumanPlayer]; }
    Player* Winner() const { return seatTable[4]; }
    int ViewSetting() const { return viewWord & 0xFF; }
    // The player whose seat has the turn.
    Player& AtTurn() { return PlayerAtSeat(turn % kSeats); }
    Player& PlayerAtSeat(int seat);

    // Members, in the match's layout order.
    int state = kStateFadeIn;
    int turn = 0;
    int returnState = 0;
    int counter = 100;
    int ronChecked = 0;
    int humanTsumo = 0;
    Player players[kSeats];
    int abortKind = 0;
    ClickTimer thinkTimer{1000, 0};
    int infoSlide = 0;
    int infoCharacter = -1;
    float infoFade = 0.0f;
    int infoHoverRow = 0;
    std::atomic<int> drawThreadRun{0};
    Player* seatTable[5] = {};
    WallBuildAnimation wallAnimation;
    ConfirmDialog quitDialog;
    uint16_t viewWord = 0;
    uint16_t viewWordB = 0;

    // The claims on the current discard are open: set when a discard is made, cleared when its
    // claims end. Only then does the action bar offer pon, chi, open kan and ron.
    int claimsOpen = 0;
    // Phase of the dice roll across calls: 0 throw, 1 rolling, 2 waiting for the click.
    int dicePhase = 0;
    // Ticks the current final-standings animation has been waited for.
    int resultTicks = 0;

private:
    void LinkSeats();
    void Sound(const char* name);
    int Picked();
    int LeftClick();
    int RightClick();
    void ShowWaitCursor();
    // The mouse's logical position, read by the table buttons and the player-info overlay.
    static IntPoint MousePoint();
    // Opening the action bar: mode, sound when it was closed, open, fresh offers; returnState
    // and state 9 follow.
    void OpenActionBar(int mode, int newReturnState);
    void ReopenActionBar();
    // Pass: furiten by a passed ron, the ron offer dropped, the call options cleared.
    void PassOffer();
    void ClearDiscardOffers(Player& p);
    void MakeWinner(Player& p);
    // A pon or chi on the discard: the first seat the claim succeeds for takes it; a computer seat
    // then discards at once, the human is offered the action bar.
    int ClaimDiscard(int (Player::*tryClaim)(), const char* cpuSound);
    void SettleEmptyWall();
    void ReplacementDrawHuman();
    int DrawOrAssert(Player& p);
    void HumanDiscarded();
    void CpuDiscard();
    void EndHand();
    void ChooseShowcase();
    void StartDrawingThread();
    void StopDrawingThread();
    // One tick of each group of states, run by Update for the state the match is in; those that
    // can finish the match screen return 1 then, else 0.
    void StepDeal();
    void StepTurn();
    void StepHumanTurn();
    void StepTileChoice();
    void StepBarAnswer();
    void StepHandEnd();
    int StepStandings();
    int StepOverlays();
    void StepPlayerInfo();
    void CountUp();
    int FinishedResultAnimation(const char* name);

    // The table's widgets.
    int BarUpdate();
    int BarIsOpen();
    int BarIsSliding();
    void BarSetMode(int mode);
    int BarMode();
    void BarMarkOpen();
    void BarClose();
    int BarPressedCode();
    void BarSetEnable(const int enable[10]);
    void BarReset();
    void DiceThrow();
    int DiceUpdate();
    int DiceSum();
    void DiceHide();
    void GuidanceOpen();
    int GuidanceUpdate();
    void DialogShow();
    int DialogUpdate();

    std::thread drawThread_;

    static MatchGame* instance_;
};
