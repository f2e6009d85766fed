/*
 * Copies a player's pair, melds and hand groups into a plain value and answers questions about it.
 * Of has to run first: it reduces the tiles to identities and sets meldCount and groupCount so
 * that they add up to four, a sum the out[4] and out[14] arrays depend on. The query methods are
 * const and read only that copy, so a shape does not follow later changes to the player. The list
 * methods write melds before groups, with any pair in front, and CountTile and SortAscending work
 * on such arrays.
 */
#include "rules/hand_shape.h"

#include <utility>

#include "rules/player.h"

HandShape HandShape::Of(const Player& player) {
    HandShape s;
    s.pair[0] = TileIdentity(player.pairTiles[0]);
    s.pair[1] = TileIdentity(player.pairTiles[1]);
    s.meldCount = player.GetMeldCount();
    for (int i = 0; i < s.meldCount; ++i) {
        s.melds[i].type = player.meldsWork[i].type;
        for (int k = 0; k < 4; ++k) s.melds[i].tiles[k] = TileIdentity(player.meldsWork[i].tiles[k]);
        if (s.melds[i].type != kMeldConcealedKan) s.concealed = false;
    }
    // A hand has four sets, so what is not melded must be in the hand: with one concealed kan,
    // groups 0 to 2 are read.
    s.groupCount = 4 - s.meldCount;
    for (int i = 0; i < s.groupCount; ++i) {
        // The player's array is laid out by place, not by group: words 0-3 are first tiles, 4-7
        // middle, 8-11 third. Group 1 is therefore words 1, 5 and 9.
        s.groups[i].first = TileIdentity(player.groupTiles[i]);
        s.groups[i].middle = TileIdentity(player.groupTiles[i + 4]);
        s.groups[i].third = TileIdentity(player.groupTiles[i + 8]);
    }
    return s;
}

bool HandShape::HasChi() const {
    for (int i = 0; i < meldCount; ++i)
        if (melds[i].type == kMeldChi) return true;
    return false;
}

bool HandShape::HasSet(TileCode tile, SetPlace meldPlace, SetPlace groupPlace) const {
    return CountSets(meldPlace, groupPlace, [tile](TileCode t) { return t == tile; }) > 0;
}

bool HandShape::AllTriplets() const {
    for (int i = 0; i < meldCount; ++i)
        if (melds[i].tiles[0] != melds[i].tiles[2]) return false;
    for (int i = 0; i < groupCount; ++i)
        if (!groups[i].IsTriplet()) return false;
    return true;
}

int HandShape::Triplets(TileCode out[4]) const {
    int n = 0;
    for (int i = 0; i < meldCount; ++i)
        if (melds[i].type != kMeldChi) out[n++] = melds[i].tiles[0];
    for (int i = 0; i < groupCount; ++i)
        if (groups[i].IsTriplet()) out[n++] = groups[i].first;
    return n;
}

int HandShape::Sequences(TileCode out[4]) const {
    int n = 0;
    for (int i = 0; i < meldCount; ++i)
        if (melds[i].type == kMeldChi) out[n++] = melds[i].tiles[0];
    for (int i = 0; i < groupCount; ++i)
        if (groups[i].IsSequence()) out[n++] = groups[i].first;
    return n;
}

void HandShape::SequencePlaces(TileCode places[4]) const {
    for (int i = 0; i < 4; ++i) places[i] = 0;
    for (int i = 0; i < meldCount; ++i)
        if (melds[i].type == kMeldChi) places[i] = melds[i].tiles[0];
    for (int k = 0; k < groupCount; ++k)
        if (groups[k].IsSequence()) places[meldCount + k] = groups[k].first;
}

int HandShape::AllTiles(TileCode out[14]) const {
    int n = 0;
    // The pair must stay in front: CheckLocalYaku005 skips two words to leave it out.
    out[n++] = pair[0];
    out[n++] = pair[1];
    for (int i = 0; i < meldCount; ++i)
        for (int k = 0; k < 3; ++k) out[n++] = melds[i].tiles[k];
    for (int i = 0; i < groupCount; ++i) {
        out[n++] = groups[i].first;
        out[n++] = groups[i].middle;
        out[n++] = groups[i].third;
    }
    return n;
}

int HandShape::PairAndFirstTiles(TileCode out[14], bool allGroupTiles) const {
    int n = 0;
    out[n++] = pair[0];
    for (int i = 0; i < meldCount; ++i) out[n++] = melds[i].tiles[0];
    for (int i = 0; i < groupCount; ++i) {
        out[n++] = groups[i].first;
        if (allGroupTiles) {
            out[n++] = groups[i].middle;
            out[n++] = groups[i].third;
        }
    }
    return n;
}

int HandShape::Total() const {
    // Stored numbers start at 0, so the + 2 gives both pair words their + 1. A pair with number 4
    // adds 4 + 4 + 2 = 10.
    int total = static_cast<int>(TileNumber(pair[0]) + TileNumber(pair[1])) + 2;
    for (int i = 0; i < meldCount; ++i)
        for (int k = 0; k < 4; ++k) total += static_cast<int>(TileNumber(melds[i].tiles[k])) + 1;
    for (int i = 0; i < groupCount; ++i)
        for (int place = 0; place < 3; ++place)
            total += static_cast<int>(TileNumber(groups[i].At(place))) + 1;
    return total;
}

bool HandShape::IsSevenPairsLayout() const {
    if (meldCount != 0) return false;
    TileCode slots[14];
    // Pairs run across group borders here: slots 2 and 3 are group 0's third tile and group 1's
    // first.
    for (int s = 0; s < 12; ++s) slots[s] = groups[s / 3].At(s % 3);
    slots[12] = pair[0];
    slots[13] = pair[1];
    for (int i = 0; i < 7; ++i) {
        if (slots[2 * i] == 0 || slots[2 * i] != slots[2 * i + 1]) return false;
        if (i > 0 && slots[2 * i] == slots[2 * i - 2]) return false;
    }
    return true;
}

bool HandShape::HasTwoSidedWait(TileCode winning) const {
    for (int i = 0; i < groupCount; ++i) {
        const HandGroup& g = groups[i];
        // Winning on the low end counts unless the group ends in number 8, where the other two
        // tiles could wait on nothing higher. Numbers 2-3-4 won on 2 pass; 6-7-8 won on 6 does
        // not.
        if (winning == g.first && g.middle + 1 == g.third && TileNumber(g.third) != 8) return true;
        // The mirror case: numbers 0-1-2 won on 2 is an edge wait.
        if (winning == g.third && g.first + 1 == g.middle && TileNumber(g.third) != 2) return true;
    }
    return false;
}

int CountTile(const TileCode* tiles, int count, TileCode tile) {
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (tiles[i] == tile) ++n;
    return n;
}

void SortAscending(TileCode* tiles, int count) {
    for (int i = 0; i + 1 < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (tiles[j] < tiles[i]) std::swap(tiles[i], tiles[j]);
}
