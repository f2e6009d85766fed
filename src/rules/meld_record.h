#pragma once
// A call or kan laid out in front of a seat: its type and four tile words.

#include "rules/tile_code.h"

enum MeldType : int {
    kMeldNone = 0,
    kMeldPon = 1,
    kMeldChi = 2,
    kMeldOpenKan = 3,
    kMeldConcealedKan = 9,
    kMeldAddedKan = 10,
};

// A pon or chi uses three tile words and leaves the fourth 0; a kan uses all four.
struct MeldRecord {
    int type = kMeldNone;
    TileCode tiles[4] = {};
};

constexpr bool IsKanMeld(int type) {
    return type == kMeldOpenKan || type == kMeldConcealedKan || type == kMeldAddedKan;
}
