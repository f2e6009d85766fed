#pragma once
// The one record of the hand and match in progress: the wall with its dead wall and dora
// indicators, the draw position, the match counters, the current discard and the four seats.

#include <cstdint>
#include <set>

#include "rules/tile_code.h"

class Player;

// Wall layout.
constexpr int kWallDealtTiles = 52;       // words 0-51 are dealt
constexpr int kWallLiveDraws = 70;        // live draws after the deal
constexpr int kDeadWallFirst = 122;       // words 122-135 are the dead wall
constexpr int kFirstDoraIndicator = 130;  // turned face up at the deal; 131 lies under it
constexpr int kDoraIndicatorCount = 9;    // 130, 128, ... 114
constexpr int kMaxReplacementDraws = 4;
// Dead-wall words of the first to fourth replacement draw.
constexpr int kReplacementDrawIndex[kMaxReplacementDraws] = {134, 135, 132, 133};

class TableState {
public:
    static TableState* GetInstance();
    static void DestroyInstance();

    TileCode Wall[kTileSetSize] = {};
    TileCode TileSet[kTileSetSize] = {};
    TileCode KindTable[kTileKinds] = {};
    int NextDrawIndex = 0;
    int LiveTilesLeft = 0;
    int ReplacementDraws = 0;
    int ExtraIndicators = 0;
    int DealerRepeats = 0;
    int HandNumber = 0;
    int WindRoundCounter = 0;
    int RoundWind = 1;
    int RiichiSticks = 0;
    TileCode CurrentDiscard = 0;
    Player* LastDiscarder = nullptr;
    int CallsThisHand = 0;
    // Discards made this hand; each discard takes the next number (see Player::lastDiscardOrder).
    int DiscardsThisHand = 0;
    int ChankanInProgress = 0;
    TileCode SeatWindTiles[4] = {};
    Player* Seats[4] = {};
    std::multiset<uint16_t> VisibleTiles;

    // Zeroes the wall and fills TileSet (sorted, no flags) and KindTable.
    void InitTileSet();
    void SetSeatPlayers(Player* p0, Player* p1, Player* p2, Player* p3);
    // Builds and shuffles the wall of a new deal (reseeds the generator from the clock).
    void SetUpWall();
    // Copies TileSet into Wall and marks red fives and jokers by option.
    void FillWallFromTileSet();
    // Turns the indicator of the latest kan or extra-indicator face up.
    void RevealNextDoraIndicator();
    // Reveals a further indicator when all four copies of a revealed indicator's kind are
    // visible (option), paying for it with two live draws.
    void RevealExtraDora();
    // The wind identity that counts as the round wind.
    TileCode GetRoundWindTile() const;
    // Fills SeatWindTiles with the four winds in random order.
    void ShuffleSeatWinds();

    // Number of revealed dora indicators (wall words 130, 128, ...), at most nine.
    int RevealedIndicatorCount() const;
    // Wall index of the i-th dora indicator (0 = word 130); the ura indicator lies one above.
    static constexpr int DoraIndicatorIndex(int i) { return kFirstDoraIndicator - 2 * i; }

private:
    TableState() = default;
};

// The dora a tile points at: the next tile within its suit (9 wraps to 1), the next wind
// (North wraps to East), the next dragon (red wraps to white).
TileCode DoraFromIndicator(TileCode indicator);
