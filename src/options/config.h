#pragma once
// The option store: every setting of the program lives in five 32-bit option words, held twice.
// The current set is what the program runs with; every reader asks `Config::GetOption` and the
// system menu edits it in place, so a change shows at once. The committed set is what the system
// file and the user records store.
//
// An option id is a 32-bit value: its top four bits select the word (0x0, 0x1, 0x2, 0x4, 0x8 for
// words 0..4; anything else selects no word, which reads as 0 and ignores writes), its low 28 bits
// are the mask. The top four bits of a stored word mean nothing and are never read.

#include <cstddef>
#include <cstdint>
#include <memory>

using OptionId = uint32_t;

constexpr int kOptionWordCount = 5;

// Default words.
constexpr uint32_t kDefaultOptionWords[kOptionWordCount] = {
    0x000B2052, 0x01844A02, 0x04000040, 0x40000DDD, 0x81FCF0EF,
};

// Word 0 bits that belong to the computer rather than to a user: lighting, low resolution and
// full screen. Logging a user in keeps them.
constexpr uint32_t kMachineWideOptionMask = 0xCF000;

// --- word 0: display, sound and play settings ---
constexpr OptionId kOptionTitleChoice = 0x0000000F;        // 0x1, 0x2 or 0x4; stored, never read
constexpr OptionId kOptionTitleChoice1 = 0x00000001;
constexpr OptionId kOptionTitleChoice2 = 0x00000002;
constexpr OptionId kOptionTitleChoice3 = 0x00000004;
constexpr OptionId kOptionComputerDiscardWait = 0x00000010;  // a computer seat waits before discarding
constexpr OptionId kOptionAutoDraw = 0x00000020;             // the human draws without a click
constexpr OptionId kOptionAutoRiichiDiscard = 0x00000040;    // in riichi the drawn tile goes at once
constexpr OptionId kOptionShowAllHands = 0x00000080;         // every hand drawn face up
constexpr OptionId kOptionShadows = 0x00000100;              // planar shadows under the models
constexpr OptionId kOptionLighting = 0x0000F000;             // field: number of directional lights
constexpr OptionId kOptionLightingThree = 0x00001000;
constexpr OptionId kOptionLightingTwo = 0x00002000;
constexpr OptionId kOptionLightingOne = 0x00004000;
constexpr OptionId kOptionMusic = 0x00010000;
constexpr OptionId kOptionSoundEffects = 0x00020000;
constexpr OptionId kOptionLowResolution = 0x00040000;
constexpr OptionId kOptionFullScreen = 0x00080000;

// --- word 1: match rules ---
constexpr OptionId kOptionMatchLength = 0x1000000F;          // field
constexpr OptionId kOptionMatchLengthEast = 0x10000001;      // one wind round
constexpr OptionId kOptionMatchLengthEastSouth = 0x10000002; // two rounds, East and South
constexpr OptionId kOptionMatchLengthEastNorth = 0x10000004; // two rounds, the second with North
constexpr OptionId kOptionMatchLengthFour = 0x10000008;      // four rounds
constexpr OptionId kOptionStartingPoints = 0x100000F0;       // field: 0, 0x10, 0x20, 0x40, 0x80
constexpr OptionId kOptionBust = 0x10000100;                 // the match ends below 0 points
constexpr OptionId kOptionFreeDiscardAfterCall = 0x10000200;
constexpr OptionId kOptionCallsWithEmptyWall = 0x10000400;
constexpr OptionId kOptionNotenPenalty = 0x10000800;
constexpr OptionId kOptionNineTerminals = 0x10007000;        // field
constexpr OptionId kOptionNineTerminalsAuto = 0x10001000;
constexpr OptionId kOptionNineTerminalsChoice = 0x10002000;
constexpr OptionId kOptionNineTerminalsOff = 0x10004000;
constexpr OptionId kOptionUnusedRule1_8000 = 0x10008000;         // stored, never read
constexpr OptionId kOptionNagashiMangan = 0x100F0000;        // field
constexpr OptionId kOptionNagashiManganOff = 0x10040000;
constexpr OptionId kOptionExtension = 0x10F00000;            // field: 0, 0x100000 .. 0x800000
constexpr OptionId kOptionFuritenRonPenalty = 0x17000000;    // field
constexpr OptionId kOptionFuritenRonPenaltyTable = 0x11000000;
constexpr OptionId kOptionFuritenRonPenaltyFixed = 0x12000000;
constexpr OptionId kOptionFuritenRonPenaltyNone = 0x14000000;
constexpr OptionId kOptionTwoHanAtFiveRepeats = 0x18000000;

// --- word 2: dora and local table rules ---
constexpr OptionId kOptionRedFiveCharacters = 0x20000001;
constexpr OptionId kOptionRedFiveCircles = 0x20000002;
constexpr OptionId kOptionRedFiveBamboo = 0x20000004;
constexpr OptionId kOptionPlacementBonus = 0x200000F0;       // field
constexpr OptionId kOptionPlacementBonusRank = 0x20000010;
constexpr OptionId kOptionPlacementBonusBelow30000 = 0x20000020;
constexpr OptionId kOptionPlacementBonusNone = 0x20000040;
constexpr OptionId kOptionDiceSeatDouble = 0x20000F00;       // all four bits together
constexpr OptionId kOptionEastRoundNoWinPayment = 0x20002000;
constexpr OptionId kOptionDoraSevenCirclesOneBamboo = 0x20004000;
constexpr OptionId kOptionDoraSevenCirclesNineCharacters = 0x20008000;
constexpr OptionId kOptionRevealOnFourVisible = 0x20010000;
constexpr OptionId kOptionFiveDealerDiscards = 0x20020000;
constexpr OptionId kOptionRiichiAfterOnePon = 0x20040000;
constexpr OptionId kOptionJokers = 0x20F00000;               // field: 0, 0x200000, 0x300000, 0x400000, 0x800000
constexpr OptionId kOptionNoWinSettlement = 0x2F000000;      // field
constexpr OptionId kOptionNoWinSettlementClearedAllWon = 0x21000000;
constexpr OptionId kOptionNoWinSettlementNeverCleared = 0x22000000;
constexpr OptionId kOptionNoWinSettlementOff = 0x24000000;

// --- word 3: scoring variants ---
constexpr OptionId kOptionYakuForEveryWaitWaived = 0x40000001;
constexpr OptionId kOptionNoTsumoPinfu = 0x40000002;
constexpr OptionId kOptionUraDora = 0x40000004;
constexpr OptionId kOptionEveryDoraIndicator = 0x40000008;
constexpr OptionId kOptionSingleUraIndicator = 0x40000010;
constexpr OptionId kOptionRyanpeikouSameSequence = 0x40000020;
constexpr OptionId kOptionThirteenWaitOwnDiscardsFuriten = 0x40000040;
constexpr OptionId kOptionAllGreenDragonSet = 0x40000080;
constexpr OptionId kOptionNineGatesAnySuit = 0x40000100;
constexpr OptionId kOptionUnusedScoring3_200 = 0x40000200;          // stored, never read
constexpr OptionId kOptionYakumanAddUp = 0x40000400;
constexpr OptionId kOptionLocalYakuGate = 0x40000800;

// --- word 4: yaku switches (for the "off" rows a set bit switches the yaku off or down) ---
constexpr OptionId kOptionOpenTanyao = 0x80000001;
constexpr OptionId kOptionIppatsu = 0x80000002;
constexpr OptionId kOptionRinshanKaihou = 0x80000004;
constexpr OptionId kOptionChankan = 0x80000008;
constexpr OptionId kOptionUnusedYaku4_10 = 0x80000010;           // stored, never read
constexpr OptionId kOptionHaitei = 0x80000020;
constexpr OptionId kOptionHoutei = 0x80000040;
constexpr OptionId kOptionDoubleRiichiTwoHan = 0x80000080;
constexpr OptionId kOptionSanrenkou = 0x80000100;
constexpr OptionId kOptionIsshokuSanjun = 0x80000200;
constexpr OptionId kOptionRenhouFourHan = 0x80000400;
constexpr OptionId kOptionRenhouYakumanOff = 0x80000800;
constexpr OptionId kOptionPaarenchan = 0x80001000;
constexpr OptionId kOptionShiisanpuutaaOff = 0x80002000;
constexpr OptionId kOptionDaisharinOff = 0x80004000;
constexpr OptionId kOptionShousharinOff = 0x80008000;
constexpr OptionId kOptionSuurenkouOff = 0x80010000;
constexpr OptionId kOptionFourIdenticalSequencesOff = 0x80020000;
constexpr OptionId kOptionKagaHyakumangokuOff = 0x80040000;
constexpr OptionId kOptionPureNineGatesNoDouble = 0x80080000;
constexpr OptionId kOptionThirteenWaitNoDouble = 0x80100000;
constexpr OptionId kOptionSuuankouTankiNoDouble = 0x80200000;
constexpr OptionId kOptionFourTripletRunNoDouble = 0x80400000;
constexpr OptionId kOptionDaisuushiiSingle = 0x80800000;
constexpr OptionId kOptionTenhouSingle = 0x81000000;

// The word an id selects (0..4), or -1 when its top four bits select none.
int OptionWordIndex(OptionId id);

// What applying the options does to the renderer, the music and the sound effects. Those
// subsystems register their entry points here; an unset hook does nothing.
struct ConfigApplyHooks {
    void (*setLightMode)(uint32_t lightingField) = nullptr;  // 0x1000, 0x2000 or 0x4000
    void (*enableMusic)() = nullptr;
    void (*disableMusic)() = nullptr;
    void (*setSoundEffectsEnabled)(int enabled) = nullptr;
};

class Config {
public:
    static Config* GetInstance();
    static void DestroyInstance();

    // The hooks apply calls; they outlive the store, so subsystems may register at any time.
    static ConfigApplyHooks& ApplyHooks();

    // id & the selected current word & 0x0FFFFFFF; 0 for an id that selects no word.
    uint32_t GetOption(OptionId id) const;
    // on != 0 ORs the whole id into the selected current word, else clears every bit of the id.
    void SetOption(OptionId id, int on);

    static void GetDefaults(uint32_t words[kOptionWordCount]);
    // A new heap copy of the five committed words; size receives its byte count, 20.
    std::unique_ptr<uint32_t[]> SaveBlock(size_t* size) const;
    // Both sets become the five words, or the defaults when words is null; then apply.
    void LoadSystemOptions(const uint32_t* words);
    // A user's words become the committed set, except that word 0 keeps the committed
    // machine-wide bits; then the current set follows and apply runs.
    void LoadUserOptions(const uint32_t words[kOptionWordCount]);
    // current = committed, then apply lighting, music and sound effects from current word 0.
    void RevertAndApply();
    // The system menu opens: state 1, first tab, fade 0, committed = current.
    void OpenMenu();
    // The confirmed flag takes the show-all-hands bit as it is when a match begins.
    void SyncConfirmedFlag();

    // System menu state.
    int menuState = 0;     // 1 fading in, 2 active, 3 waiting for the yes/no dialog, 4 fading out
    int menuFade = 0;      // 0..100
    int currentTab = 1;    // 1..5
    int hoveredButton = 0; // bottom button under the cursor, 0..4
    int pageFades[kOptionWordCount] = {};
    uint32_t currentWords[kOptionWordCount] = {};
    uint32_t committedWords[kOptionWordCount] = {};
    int cursorX = 0;  // the mouse's logical position, copied at the start of each menu step
    int cursorY = 0;
    int confirmedFlag = 0;  // show-all-hands as it was when the match began

private:
    Config();
    void Apply();
};
