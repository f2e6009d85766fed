#pragma once
// Decomposition of tile counts into groups: the complete-hand test and the enumeration of every
// arrangement, shared by the evaluation and the win checks.

#include <cstdint>

#include "rules/tile_code.h"

// One group of an arrangement: a run starting at kind `kind` or a triplet of it.
struct GroupPick {
    uint8_t kind = 0;     // TileIndex
    uint8_t triplet = 0;  // 1 triplet, 0 sequence
};

// True when the 34 per-kind counts form exactly `groups` runs and triplets. counts is
// restored before returning.
bool CanFormGroups(uint8_t counts[kTileKinds], int groups);

// True when the counts (3n + 2 tiles) are one pair and runs and triplets in some arrangement.
bool IsStandardComplete(const uint8_t counts[kTileKinds]);

// Every arrangement of the counts into `groups` groups, each listed lowest kind first, at most
// maxArrangements of them. Returns the number written.
int ListArrangements(uint8_t counts[kTileKinds], int groups, GroupPick (*out)[4], int maxArrangements);

// Seven different pairs in 14 tiles.
bool IsSevenPairsCounts(const uint8_t counts[kTileKinds]);
// All thirteen terminal and honour kinds, one of them twice, and nothing else.
bool IsThirteenOrphansCounts(const uint8_t counts[kTileKinds]);
