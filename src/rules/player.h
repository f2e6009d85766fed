#pragma once
// The per-seat object: the seat's hand model (hand, discards, melds, rule flags), its points
// and winds, its character's parameters, its speech state, and the results of its win
// evaluation. The operations are grouped by theme in player_*.cpp files.
//
// Work that belongs to other subsystems (the computer's decisions, the character registry,
// voice lines, statistics) is reached through PlayerHooks, so the rules build and run alone.

#include <cstdint>
#include <deque>
#include <set>

#include "ai/completion_estimator.h"
#include "ai/discard_selector.h"
#include "ai/target_planning.h"
#include "characters/character_params.h"
#include "rules/meld_record.h"
#include "rules/tile_code.h"
#include "rules/yaku_result.h"

class Player;

// Entry points of the subsystems around the rules. An unset hook does nothing (or declines).
struct PlayerHooks {
    // Copies a character's name (at most 511 bytes and a terminator) and parameter record;
    // returns 1 when the character exists.
    int (*lookupCharacter)(int characterId, char* name, CharacterParams* params) = nullptr;
    // Fetches and renders the seat's voice line for a speech event (the seat is silent).
    void (*sayLine)(Player& seat, int speechEvent) = nullptr;
    // The computer's discard choice: slot << 16 | identity.
    unsigned (*chooseDiscard)(Player& seat) = nullptr;
    // The computer's pon decision: 1 to pon the current discard.
    int (*decidePon)(Player& seat) = nullptr;
    // The computer's chi choice: option number + 1, or 0 for none.
    int (*chooseChiOption)(Player& seat) = nullptr;
    // Hands the character parameters to the discard selector before a deal.
    void (*prepareHand)(Player& seat) = nullptr;
    // Records a won hand in the user's statistics (called on the human's seat).
    void (*recordWin)(Player& human, Player* winner, int humanWon, int dealtIn) = nullptr;
    // Records the human's final placing and points at the end of a match.
    void (*recordMatchEnd)(Player& human) = nullptr;
};

// Speech events the rules raise.
enum SpeechEventId : int {
    kSpeechTenpai = 0,
    kSpeechNoten = 1,
    kSpeechPon = 2,
    kSpeechChi = 3,
    kSpeechKan = 4,
    kSpeechRiichi = 5,
    kSpeechMatchFirst = 8,
    kSpeechMatchFourth = 9,
    kSpeechNagashi = 10,
};

struct KanOption {
    int kind = 0;       // 3 open kan, 9 concealed kan, 10 added kan
    TileCode tile = 0;  // the whole hand word
};

struct ChiOption {
    int kind = 0;  // 1 the discard tops the run, 2 it sits in the middle, 3 it is the bottom
    int slotA = 0;
    int slotB = 0;
    TileCode tileA = 0;
    TileCode tileB = 0;
};

class Player {
public:
    static constexpr int kHandSlots = 14;
    static constexpr int kDiscardSlots = 36;
    static constexpr int kMelds = 4;
    static constexpr int kRiichiEntries = 1024;
    static constexpr int kKanOptions = 4;
    static constexpr int kChiOptions = 15;
    static constexpr int kLocalYakuMaskWords = 5;
    static constexpr int kTextBytes = 512;

    Player();
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    static PlayerHooks& Hooks();

    // --- life cycle (player_hand_model.cpp) ---
    void SetCharacter(int id);
    // Enables the three local yaku named by integers 0-2 of params in the enable masks.
    void EnableLocalYaku();
    void ResetForNewGame();
    void ResetForHand();
    void ClearTiles();

    // --- hand ---
    void TakeTilesFromWall(int seat, int count);
    int CountHandTiles() const;
    int CountDiscards() const;
    int GetMeldCount() const;
    void SetWinningTile();
    void RevealHand();
    void CopyHandForEval();
    void CopyHandWithMelds();
    void SortHand();
    void SortWorkHand();
    void InsertSortLast();
    void SortMeldSlots();
    // Identity of the last discard in the row, 0 when there is none.
    TileCode LastDiscardWord() const;
    // Every meld is a concealed kan (or there is no meld).
    bool AllMeldsConcealedKans() const;

    // --- draws (player_draws.cpp) ---
    int DrawFromWall();
    int DrawFromDeadWall();

    // --- winds and positions ---
    void SetSeatWind(TileCode windTile);
    int GetSeatWind() const { return seatWind; }
    TileCode GetSeatWindTile() const;
    void RotateSeatBack();
    void SetRelativeSeat(int humanWind, int ownWind);

    // --- flags and state ---
    int IsRiichi() const { return riichi; }
    int GetScore() const { return points; }
    void SetRiichiFuriten();
    void ClearFuriten() { furiten = 0; }
    void ResetCallOptions();
    void ClearCallOptions() { ResetCallOptions(); }
    void GetActionState(int record[12]);
    int StepScoreAnimation();
    void ClearDrawFlags();
    // Display word for hand slot (0-13); pickedSlot is the slot under the mouse, 1-14, 0 none.
    int GetTileDrawFlags(int slot, int pickedSlot);
    void Say(int speechEvent);

    // --- discards (player_discards.cpp); pickedSlot is the slot under the mouse, 1-14 ---
    int DiscardCpu();
    int DiscardForRiichiCpu();
    int DiscardForRiichiClicked(int pickedSlot);
    int DiscardClicked(int pickedSlot);

    // --- statistics ---
    void RecordStatsToUser(Player* winner);

    // --- payments and dealer rotation (player_payments.cpp) ---
    // This paying seat's share of a self-drawn win worth p by the seat with wind winnerWind:
    // negative when it pays, positive when a penalised winner pays it.
    int GetTsumoPayment(int winnerWind, int p) const;
    // Settles this seat's win (or penalty) with the repeats and riichi sticks.
    void SettleWin();
    // Only the dealer acts: the deal stays (0) or passes (1), with the counters.
    int AdvanceDealer();

    // --- call checks and melds (player_calls.cpp) ---
    int CanPon();
    int ListChiOptions();
    int CheckDiscardCall();
    int CheckAddedKan();
    int CheckClosedKan();
    int CheckOpenKanOffer();
    int CheckSelfCalls();
    int TryPon();
    int TryChi();
    int Pon();
    int Chi(int option);
    int ChiChosen(int pickedSlot);
    int OpenKan();
    int AddedKan(int option);
    int ConcealedKan(int option);
    int KanChosen(int pickedSlot);

    // --- win checks (player_win_checks.cpp) ---
    int IsNineTerminals() const;

    // --- computer opponent (defined in src/ai/, target zorv_ai; the rules reach them
    //     through the hooks that InstallCpuOpponents sets) ---
    void PlanTargetYaku();
    int GetYakuPreference(int id) const;
    void WeightEstimate(int id, TargetEstimate& estimate) const;
    void StoreEstimate(int id, TargetEstimate& estimate);
    void RankTargets();
    // The followed target: the first ranked target, 0 when the ranking is empty.
    int FollowedTarget() const;
    void EstimateKokushi(const ai::KindCounts& kindCounts);
    void EstimateSuuankou(const ai::KindCounts& kindCounts);
    void EstimateDaisangen(const ai::KindCounts& kindCounts);
    void EstimatePinfu(const ai::KindCounts& kindCounts);
    void EstimateTanyao(const ai::KindCounts& kindCounts);
    void EstimateIipeikou(const ai::KindCounts& kindCounts);
    void EstimateToitoi(const ai::KindCounts& kindCounts);
    void EstimateChanta(const ai::KindCounts& kindCounts);
    void EstimateSanshoku(const ai::KindCounts& kindCounts);
    void EstimateIttsu(const ai::KindCounts& kindCounts);
    void EstimateChiitoitsu(const ai::KindCounts& kindCounts);
    void EstimateHonitsu(const ai::KindCounts& kindCounts);
    void EstimateChinitsu(const ai::KindCounts& kindCounts);
    // identity | slot << 16 of the tile to discard.
    unsigned ChooseDiscard();
    int DecidePon();
    int ChooseChiOption();
    void CollectSafeTiles(std::set<uint16_t>& safe) const;

    // ---------------------------------------------------------------------------------------
    // Members, in the seat's layout order.
    int characterId = -1;
    int speechAnimation = -1;
    char speechText[kTextBytes] = {};
    std::deque<int> speechQueue;
    char characterName[kTextBytes] = {};
    int seatIndex = 0;
    int isCpu = 1;
    int chiOptionCount = 0;
    int kanOptionCount = 0;
    int placing = 0;
    int wins = 0;
    int eastRoundWins = 0;
    int localYakuMasks[kLocalYakuMaskWords] = {};
    CharacterParams params;
    // The computer opponent's completion model and ranked targets (first entry: the followed target).
    CompletionEstimator estimator;
    RankedTargetMap rankedTargets;
    int tablePosition = 0;
    int points = 0;
    int pendingChange = 0;
    int lastChange = 0;
    int seatWind = 0;
    int kansMade = 0;
    int yakumanSlots[kYakumanSlots] = {};
    YakuResult result;
    YakuResult bestResult;
    int bestFu = 0;
    int furiten = 0;
    int tenpaiAtDraw = 0;
    int riichi = 0;
    int ippatsu = 0;
    int replacementCount = 0;
    int justCalled = 0;
    // Decomposition work of the evaluation.
    TileCode pairTiles[2] = {};
    TileCode groupTiles[12] = {};
    TileCode bestGroupTiles[12] = {};
    TileCode hand[kHandSlots] = {};
    int drawFlags[kHandSlots] = {};
    TileCode work[kHandSlots] = {};
    TileCode savedWork[kHandSlots] = {};
    TileCode discards[kDiscardSlots] = {};
    TileCode riichiWaits[kRiichiEntries] = {};
    TileCode riichiDiscards[kRiichiEntries] = {};
    TileCode winningTile = 0;
    MeldRecord melds[kMelds];
    MeldRecord meldsWork[kMelds];
    // The computer opponent's per-target estimates of the last plan.
    TargetEstimateMap targetEstimates;
    int forbiddenDiscards[4] = {};
    int ponOffer = 0;
    int chiOffer = 0;
    int openKanOffer = 0;
    int closedKanOffer = 0;
    int addedKanOffer = 0;
    int ronFlag = 0;
    int tsumoFlag = 0;
    int riichiOffer = 0;
    int firstKanFlag = 0;
    int diceSeat = 0;
    KanOption kanOptions[kKanOptions];
    ChiOption chiOptions[kChiOptions];
    int chiOptionTotal = 0;
    int ponTile = 0;
    // The computer opponent's discard selector and the parameters of its plan.
    DiscardSelector discardSelector;
    int iipeikouStartTile = 0;  // identity of the first tile of the run to be doubled
    int sanshokuStartTile = 0;  // characters tile starting the run played in all three suits
    int ittsuSuit = 0;          // suit base codes: 0x1000, 0x800, 0x400
    int honitsuSuit = 0;
    int chinitsuSuit = 0;
    float speechTimer = 0.0f;

private:
    // The discard tail shared by every discard: hand slot `slot` leaves the hand with the
    // given extra display flags. Returns 0 (and discards nothing) when the row is full.
    int DiscardSlot(int slot, TileCode extraFlags, bool riichiDeclaration);
    // Appends a meld record; 0 when all four are in use.
    MeldRecord* NextMeldRecord();
    // The claimed tile for a call: the discarder's last discard with its display byte cleared;
    // marks that discard as claimed.
    TileCode TakeClaimedTile();
    void FinishCall(int speechEvent);
    // Seat difference to the discarder as 1 (next seat), 2 (opposite) or 3 (seat before).
    int DiscarderDistance() const;
    // Removes from `work` the complete sets a computer seat keeps out of its call checks.
    void RemoveCompleteSetsFromWork();
};
