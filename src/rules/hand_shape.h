#pragma once
// A read-only view of the decomposition a yaku check scores: the pair, the hand groups and the
// melds of the evaluation's work copy, with the small questions the yakuman and local-yaku checks
// share. Tiles here are identities (the work copies carry no flags).

#include <cstdint>

#include "rules/meld_record.h"
#include "rules/tile_code.h"

class Player;

struct HandGroup {
    TileCode first = 0;
    TileCode middle = 0;
    TileCode third = 0;

    bool IsEmpty() const { return first == 0 && middle == 0 && third == 0; }
    // First and third equal (a filled group only).
    bool IsTriplet() const { return first != 0 && first == third; }
    // First and third differ.
    bool IsSequence() const { return first != third; }
    TileCode At(int place) const { return place == 0 ? first : place == 1 ? middle : third; }
};

// Where a "set of tile X" shows X: a meld's or a hand group's first, middle or third tile.
enum SetPlace : int { kFirstTile = 0, kMiddleTile = 1, kThirdTile = 2 };

struct HandShape {
    TileCode pair[2] = {};
    int meldCount = 0;     // records in use, as `Player::GetMeldCount` counts them
    MeldRecord melds[4];   // the work copy of the melds: identities, each record sorted
    int groupCount = 0;    // hand groups 0 .. 3 - meldCount
    HandGroup groups[4];
    bool concealed = true;  // every meld is a concealed kan, or there is none

    static HandShape Of(const Player& player);

    bool HasChi() const;
    // A meld or hand group showing `tile` in the given places.
    bool HasSet(TileCode tile, SetPlace meldPlace, SetPlace groupPlace) const;
    // Number of melds and hand groups whose tile at the given places satisfies `test`.
    template <class Test>
    int CountSets(SetPlace meldPlace, SetPlace groupPlace, Test test) const {
        int n = 0;
        for (int i = 0; i < meldCount; ++i)
            if (test(melds[i].tiles[meldPlace])) ++n;
        for (int i = 0; i < groupCount; ++i)
            if (test(groups[i].At(groupPlace))) ++n;
        return n;
    }
    // Every meld and hand group is a triplet (a meld with first tile = third tile).
    bool AllTriplets() const;

    // The first tiles of the melds other than chi and of the triplet groups; returns the count.
    int Triplets(TileCode out[4]) const;
    // The first tiles of the chi melds and of the sequence groups; returns the count.
    int Sequences(TileCode out[4]) const;
    // The four group places: place i is meld i's first tile when it is a chi, place
    // meldCount + k hand group k's first tile when it is a sequence group, 0 otherwise.
    void SequencePlaces(TileCode places[4]) const;

    // The fourteen tiles: both pair words, the first three tiles of each meld, the hand groups'
    // tiles. Returns the count.
    int AllTiles(TileCode out[14]) const;
    // The pair (once), the melds' first tiles and the hand groups' first tiles, or with
    // allGroupTiles the hand groups' three tiles. Returns the count.
    int PairAndFirstTiles(TileCode out[14], bool allGroupTiles) const;

    // Sum of (number + 1) over both pair words, the four tile words of each meld (an empty word
    // adds 1) and the three tiles of each hand group.
    int Total() const;

    // The groups hold the seven-pairs layout: the twelve group tiles pair up, each pair differs
    // from the next, and the pair words hold the seventh pair.
    bool IsSevenPairsLayout() const;
    // Some hand group is an open-ended wait on `winning`, as pinfu asks.
    bool HasTwoSidedWait(TileCode winning) const;
};

// Number of words among `tiles` (count of them) equal to `tile`.
int CountTile(const TileCode* tiles, int count, TileCode tile);
// Sorts identities ascending by value (not the hand order).
void SortAscending(TileCode* tiles, int count);
