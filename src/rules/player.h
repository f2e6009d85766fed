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
    // A ron on offer that the seat lets pass makes it furiten: outside riichi until its own next
    // live draw or discard (both clear the flag there), in riichi for the rest of the hand.
    void SetPassedRonFuriten();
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

    // --- win offers, riichi, exhaustive draw (player_win_conditions.cpp) ---
    // 1 when the seat may win on the current discard; sets ronFlag (and, for a computer
    // seat, winningTile). The argument is not read.
    int CanRon(int ignored);
    // 1 when the seat may win on its drawn tile; sets tsumoFlag and winningTile.
    int CanTsumo();
    // Outside riichi a win stands only when a yaku holds whatever tile completes the hand.
    int HasYakuForEveryWait();
    // 1 when riichi may be declared; fills riichiDiscards/riichiWaits and sets riichiOffer.
    // A computer seat declares at once.
    int CheckRiichi();
    void DeclareRiichi();
    // The tenpai test of an exhaustive draw; sets tenpaiAtDraw and reveals a tenpai hand.
    int CheckTenpaiAtDraw();
    // 1 when every discard is a terminal or honour and none was claimed.
    int CheckNagashiDiscards() const;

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
    // 1 when a ron on the current discard is forbidden.
    int IsFuriten();
    int IsThirteenOrphansThirteenWait() const;
    int CheckMirrorDiscardWin();

    // --- decomposition (hand_decomposition.cpp) ---
    // The hand plus `tile` (0 for none) with the pair at work position `position`: 1 when the
    // rest forms groups (the two greedy orders first, then every other arrangement), or when it
    // is seven pairs or thirteen orphans. The groups found are left in groupTiles.
    int DecomposeWith(int position, TileCode tile);
    int DecomposeTripletsFirst(int position, TileCode tile);
    int DecomposeWithTileLast(int position, TileCode tile);
    int DecomposeTripletsFirstTileLast(int position, TileCode tile);
    // Decomposes a copy of savedWork, which the caller has prepared.
    int DecomposeWithPair(int position, int tripletsOnly);
    int ExtractSequences(int firstGroup);
    int ExtractTriplets(int firstGroup);
    int IsSevenPairs(TileCode tile);
    int IsSevenPairsWithSwap(int position, TileCode tile);
    int IsThirteenOrphans(int position, TileCode tile);
    // The complete-hand test: the hand plus `tile` (0 for none) is four groups and a pair in
    // some arrangement (melds counting as groups), seven pairs or thirteen orphans.
    int IsCompleteHand(TileCode tile) const;
    // meldsWork = melds with the top 16 bits cleared and each record sorted.
    void PrepareMeldsWork();

    // --- evaluation (hand_evaluation.cpp) ---
    int EvaluateWin();
    int EvaluateWinJoker();
    void FillYakuTable(YakuResult& block);
    int FillYakumanTable();
    void SumResultHan();
    void SumYakuTable(YakuResult& block);
    // A shiisanpuutaa or local-yaku shape admits the hand to the yaku pass without groups.
    int HasShapeTrigger();

    // --- fu, points and win class (fu_and_points.cpp) ---
    int CountFu();
    int PointsFor(int fu);
    void ClassifyWin();

    // --- local-yaku gate (yaku_tables.cpp) ---
    // 0 when the local yaku of the gate code may count for the seat, 1 when it may not.
    int LocalYakuGate(uint32_t code) const {
        // A yaku the seat does not enable never counts, whatever the options say.
        const uint32_t word = code >> 28;
        if (word >= static_cast<uint32_t>(kLocalYakuMaskWords)) return 1;
        if ((code & 0x0FFFFFFFu & static_cast<uint32_t>(localYakuMasks[word])) == 0) return 1;
        return LocalYakuOptionOff();
    }
    // 1 when the local-yaku option is off for every seat.
    static int LocalYakuOptionOff();

    // --- standard and situational yaku and dora (standard_yaku.cpp) ---
    int CheckMenzenTsumo();
    int CheckPinfu();
    int CheckTanyao();
    int CheckIipeikou();
    int CountYakuhai();
    int CheckRiichiYaku();
    int CheckIppatsu();
    int CheckRinshanKaihou();
    int CheckChankan();
    int CheckHaitei();
    int CheckHoutei();
    int CountDora();
    int CheckToitoi();
    int CheckChanta();
    int CheckSanshokuDoujun();
    int CheckIttsu();
    int CheckSanshokuDoukou();
    int CheckHonroutou();
    int CheckSanankou();
    int CheckSankantsu();
    int CheckShousangen();
    int CheckChiitoitsu();
    int CheckSanrenkou();
    int CheckIsshokuSanjun();
    int CheckRyanpeikou();
    int CheckHonitsu();
    int CheckJunchan();
    int CheckRenhouAsHan();
    int CheckChinitsu();
    int CountLocalDoraPinMan();
    int CountLocalDoraPinSou();
    int CheckMultiKanRinshan();

    // --- standard yakuman (yakuman_checks.cpp): 0, or 1, 2, 3 for a single, double, triple ---
    int CheckKokushi();
    int CheckSuuankou();
    int CheckDaisangen();
    int CheckShousuushii();
    int CheckTsuuiisou();
    int CheckChinroutou();
    int CheckRyuuiisou();
    int CheckSuukantsu();
    int CheckChuuren();
    int CheckChiihou();
    int CheckRenhou();
    int CheckPaarenchan();
    int CheckShiisanpuutaa();
    int CheckDaisharin();
    int CheckShousharin();
    int CheckSuurenkou();
    int CheckFourIdenticalSequences();
    int CheckKagaHyakumangoku();
    int CheckDaisuushii();
    int CheckTenhou();
    int CheckPureChuuren();
    int CheckKokushiThirteenWait();
    int CheckSuuankouTanki();
    int CheckFourTripletRunWithPair();

    // --- local yaku, one check per entry of the local-yaku table (local_yaku_*.cpp): entries
    // 0-48 one and two han, 49-70 three to six han, 71-112 yakuman ---
    // Tiles of an identity seen on the table: every seat's unclaimed discards and meld tiles, and
    // the revealed dora indicators.
    int CountVisibleTiles(TileCode identity) const;
    int CheckLocalYaku000(); int CheckLocalYaku001(); int CheckLocalYaku002(); int CheckLocalYaku003();
    int CheckLocalYaku004(); int CheckLocalYaku005(); int CheckLocalYaku006(); int CheckLocalYaku007();
    int CheckLocalYaku008(); int CheckLocalYaku009(); int CheckLocalYaku010(); int CheckLocalYaku011();
    int CheckLocalYaku012(); int CheckLocalYaku013(); int CheckLocalYaku014(); int CheckLocalYaku015();
    int CheckLocalYaku016(); int CheckLocalYaku017(); int CheckLocalYaku018(); int CheckLocalYaku019();
    int CheckLocalYaku020(); int CheckLocalYaku021(); int CheckLocalYaku022(); int CheckLocalYaku023();
    int CheckLocalYaku024(); int CheckLocalYaku025(); int CheckLocalYaku026(); int CheckLocalYaku027();
    int CheckLocalYaku028(); int CheckLocalYaku029(); int CheckLocalYaku030(); int CheckLocalYaku031();
    int CheckLocalYaku032(); int CheckLocalYaku033(); int CheckLocalYaku034(); int CheckLocalYaku035();
    int CheckLocalYaku036(); int CheckLocalYaku037(); int CheckLocalYaku038(); int CheckLocalYaku039();
    int CheckLocalYaku040(); int CheckLocalYaku041(); int CheckLocalYaku042(); int CheckLocalYaku043();
    int CheckLocalYaku044(); int CheckLocalYaku045(); int CheckLocalYaku046(); int CheckLocalYaku047();
    int CheckLocalYaku048(); int CheckLocalYaku049(); int CheckLocalYaku050(); int CheckLocalYaku051();
    int CheckLocalYaku052(); int CheckLocalYaku053(); int CheckLocalYaku054(); int CheckLocalYaku055();
    int CheckLocalYaku056(); int CheckLocalYaku057(); int CheckLocalYaku058(); int CheckLocalYaku059();
    int CheckLocalYaku060(); int CheckLocalYaku061(); int CheckLocalYaku062(); int CheckLocalYaku063();
    int CheckLocalYaku064(); int CheckLocalYaku065(); int CheckLocalYaku066(); int CheckLocalYaku067();
    int CheckLocalYaku068(); int CheckLocalYaku069(); int CheckLocalYaku070(); int CheckLocalYaku071();
    int CheckLocalYaku072(); int CheckLocalYaku073(); int CheckLocalYaku074(); int CheckLocalYaku075();
    int CheckLocalYaku076(); int CheckLocalYaku077(); int CheckLocalYaku078(); int CheckLocalYaku079();
    int CheckLocalYaku080(); int CheckLocalYaku081(); int CheckLocalYaku082(); int CheckLocalYaku083();
    int CheckLocalYaku084(); int CheckLocalYaku085(); int CheckLocalYaku086(); int CheckLocalYaku087();
    int CheckLocalYaku088(); int CheckLocalYaku089(); int CheckLocalYaku090(); int CheckLocalYaku091();
    int CheckLocalYaku092(); int CheckLocalYaku093(); int CheckLocalYaku094(); int CheckLocalYaku095();
    int CheckLocalYaku096(); int CheckLocalYaku097(); int CheckLocalYaku098(); int CheckLocalYaku099();
    int CheckLocalYaku100(); int CheckLocalYaku101(); int CheckLocalYaku102(); int CheckLocalYaku103();
    int CheckLocalYaku104(); int CheckLocalYaku105(); int CheckLocalYaku106(); int CheckLocalYaku107();
    int CheckLocalYaku108(); int CheckLocalYaku109(); int CheckLocalYaku110(); int CheckLocalYaku111();
    int CheckLocalYaku112();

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
    // The number the seat's last discard took in the hand's discard order; 0 before its first.
    int lastDiscardOrder = 0;
    int tenpaiAtDraw = 0;
    int riichi = 0;
    int ippatsu = 0;
    int replacementCount = 0;
    int justCalled = 0;
    // Decomposition work of the evaluation.
    int sevenPairsLayout = 0;  // the current decomposition is the seven-pairs layout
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
    // Scores the current decomposition (pairTiles, groupTiles) into result and keeps the
    // best; a yakuman decomposition is kept when it holds more yakuman than any before.
    void ScoreDecomposition();
    // Runs the regular yaku checks in their fill order into a block.
    void RunYakuPass(YakuResult& block, bool writeMirrorWord);
    // Both searches and every other arrangement of the hand plus `tile`, each scored.
    void SearchDecompositions(TileCode tile);
    // work = hand plus `tile` (after the last hand tile, or in slot 13), identities only, sorted.
    void PrepareWork(TileCode tile, bool tileLast);
    // Steps of one decomposition attempt on the prepared work (kept in `base`).
    int DecomposePrepared(int position, bool sequencesFirst, bool tripletsFirst);
    // The yakuman result of step 8 from the best yakuman decomposition.
    int FinishYakumanResult();
    int MakeChi(const ChiOption& c, bool picked);
    // Group g as the run or triplet starting at tile kind `kind`.
    void SetGroup(int g, int kind, bool triplet);
    // The seven-pairs layout of 14 sorted identities: slots 0-11 as four "groups", 12-13 the pair.
    void LayOutSevenPairs(const TileCode* sorted);

    // Slots 0 to decompositionSlots_ - 1 of work take part in the extraction.
    int decompositionSlots_ = kHandSlots;
    int bestYakumanCount_ = 0;
    // The block the yaku pass is filling; the checks that read or clear another yaku's word
    // use it (through YakuBlock), so that FillYakuTable's own block is the one they see.
    YakuResult* yakuBlock_ = nullptr;
    YakuResult& YakuBlock() { return yakuBlock_ != nullptr ? *yakuBlock_ : result; }
    int bestYakumanSlots_[kYakumanSlots] = {};
    TileCode bestYakumanGroups_[12] = {};
    TileCode bestYakumanPair_[2] = {};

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

// The common yaku of several completion tables: 1 when every table is a yakuman or the words
// they all hold still make a yaku.
int IntersectYakuTables(const YakuResult* tables, int count);
