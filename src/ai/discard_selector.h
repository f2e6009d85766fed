#pragma once
// A computer seat's discard choice: every hand tile gets a weight from passes that reward
// what the followed target needs and what forms runs, triplets, pairs and partial runs;
// tiles safe against a seat in riichi are lowered. The lowest weight is discarded.
//
// The choosers work on the caller's working array: the hand's identities sorted in tile
// order. Passes may set slots of it to 0 so that later passes skip them; an identity below
// 0x100 matches nothing. Every chooser returns identity | slot << 16.

#include <cstdint>
#include <set>

#include "characters/character_params.h"

class DiscardSelector {
public:
    static constexpr int kSlots = 14;

    int weights[kSlots] = {};
    int minimum = 0;
    uint16_t tiles[kSlots] = {};  // the hand as handed to the last choice, unchanged
    std::set<uint16_t> safeTiles;
    CharacterParams params;

    void SetSettings(const CharacterParams& settings) { params = settings; }
    void SetSafeTiles(const std::set<uint16_t>& safe) { safeTiles = safe; }

    // Choosers, one per followed target, and the default for a seat without one.
    unsigned ChooseDefault(uint16_t* work, int count, const CharacterParams& record);
    unsigned ChooseForPinfu(uint16_t* work, int count);
    unsigned ChooseForTanyao(uint16_t* work, int count);
    unsigned PickForIipeikou(uint16_t* work, int count, int startTile);
    unsigned ChooseForToitoi(uint16_t* work, int count);
    unsigned ChooseForChanta(uint16_t* work, int count);
    unsigned PickForSanshokuDoujun(uint16_t* work, int count, int startNumber);
    unsigned PickForIttsu(uint16_t* work, int count, int suit);
    unsigned ChooseForChiitoitsu(uint16_t* work, int count);
    unsigned ChooseForHonitsu(uint16_t* work, int count, int suit);
    unsigned ChooseForChinitsu(uint16_t* work, int count, int suit);
    unsigned PickForKokushi(uint16_t* work, int count);
    unsigned ChooseForSuuankou(uint16_t* work, int count);
    unsigned PickForDaisangen(uint16_t* work, int count);

    // Weight passes over slots 0 to count - 1, each adding a to the weights it names.
    void WeightRuns(const uint16_t* work, int count, int a);
    int WeightTriplets(uint16_t* work, int count, int a);
    void WeightPairsRemove(uint16_t* work, int count, int a);
    void WeightPairs(const uint16_t* work, int count, int a);
    void WeightAdjacent(const uint16_t* work, int count, int a);
    void WeightGapped(const uint16_t* work, int count, int a);
    void WeightEdges(const uint16_t* work, int count, int a);
    void WeightWantedTiles(const uint16_t* work, int count, const int* wanted, int wantedCount, int a);
    void WeightWantedSets(uint16_t* work, int count, const int* wanted, int wantedCount, int a);
    void WeightSafeTiles(int count);

private:
    int Begin(const uint16_t* work, int count);
    unsigned Choose(int count);
    void StandardPasses(uint16_t* work, int count);
    void WeightRunsFrom(const uint16_t* work, int count, int a, int lowestStart, int highestStart);
};
