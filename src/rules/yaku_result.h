#pragma once
// One evaluation's result: 112 signed 32-bit words. Word 0 is the han total (0 no yaku, -1 a
// ron while furiten) or a yakuman code, word 1 the win class, word 4 the fu, word 5 the points;
// the rest hold one word per yaku, local yaku and dora count.

#include <cstdint>
#include <cstring>

struct YakuResult {
    static constexpr int kWords = 112;
    int32_t words[kWords] = {};

    int32_t& operator[](int i) { return words[i]; }
    const int32_t& operator[](int i) const { return words[i]; }
    void Clear() { std::memset(words, 0, sizeof(words)); }
};

// Word numbers.
enum YakuWord : int {
    kWordHan = 0,
    kWordWinClass = 1,
    kWordJokerNoWin = 2,
    kWordFuritenMark = 3,
    kWordFu = 4,
    kWordPoints = 5,
    kWordMenzenTsumo = 6,
    kWordPinfu = 7,
    kWordTanyao = 8,
    kWordIipeikou = 9,
    kWordYakuhai = 10,
    kWordRiichi = 11,
    kWordIppatsu = 12,
    kWordRinshanKaihou = 13,
    kWordChankan = 14,
    kWordUnused15 = 15,
    kWordHaitei = 16,
    kWordHoutei = 17,
    kWordDora = 18,
    kWordToitoi = 19,
    kWordChanta = 20,
    kWordSanshokuDoujun = 21,
    kWordIttsu = 22,
    kWordSanshokuDoukou = 23,
    kWordHonroutou = 24,
    kWordSanankou = 25,
    kWordSankantsu = 26,
    kWordShousangen = 27,
    kWordChiitoitsu = 28,
    kWordSanrenkou = 29,
    kWordIsshokuSanjun = 30,
    kWordRyanpeikou = 31,
    kWordHonitsu = 32,
    kWordJunchan = 33,
    kWordRenhouHan = 34,
    kWordUnused35 = 35,
    kWordChinitsu = 36,
    kWordLocalDoraPinMan = 66,
    kWordLocalDoraPinSou = 67,
    kWordMirrorDiscard = 68,
    kWordMultiKanRinshan = 103,
};

// Result word of a regular local-yaku entry (0-70), -1 for a yakuman entry.
constexpr int LocalYakuWord(int entry) {
    if (entry >= 0 && entry <= 28) return entry + 37;
    if (entry >= 29 && entry <= 62) return entry + 40;
    if (entry >= 63 && entry <= 70) return entry + 41;
    return -1;
}

// Yakuman slots.
constexpr int kYakumanSlots = 66;
constexpr int kStandardYakumanSlots = 24;
enum YakumanSlot : int {
    kSlotKokushi = 0,
    kSlotSuuankou = 1,
    kSlotDaisangen = 2,
    kSlotShousuushii = 3,
    kSlotTsuuiisou = 4,
    kSlotChinroutou = 5,
    kSlotRyuuiisou = 6,
    kSlotSuukantsu = 7,
    kSlotChuuren = 8,
    kSlotChiihou = 9,
    kSlotRenhou = 10,
    kSlotPaarenchan = 11,
    kSlotShiisanpuutaa = 12,
    kSlotDaisharin = 13,
    kSlotShousharin = 14,
    kSlotSuurenkou = 15,
    kSlotFourIdenticalSequences = 16,
    kSlotKagaHyakumangoku = 17,
    kSlotDaisuushii = 18,
    kSlotTenhou = 19,
    kSlotPureChuuren = 20,
    kSlotKokushiThirteenWait = 21,
    kSlotSuuankouTanki = 22,
    kSlotFourTripletRunWithPair = 23,
};

// Yakuman slot of a local yakuman entry (71-112), -1 otherwise.
constexpr int LocalYakumanSlot(int entry) { return entry >= 71 && entry <= 112 ? entry - 47 : -1; }
