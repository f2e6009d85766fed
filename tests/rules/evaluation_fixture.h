#pragma once
// A seat laid out for a win: its concealed tiles, melds, winning tile and how it won.
//
// Melds: "p555z" pon, "c234s" chi, "o5555m" open kan, "a2222p" added kan, "k1111z" concealed
// kan, separated by spaces. On a tsumo the winning tile goes into the hand last; on a ron it is
// the current discard of the seat before.

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "rules_fixture.h"

namespace rules_test {

struct WinSetup {
    const char* hand;   // concealed tiles without the winning tile
    const char* win;    // winning tile
    bool ron = false;
    const char* melds = "";
    int seat = 1;       // 0 is East, the dealer
    int roundWind = 1;
    bool firstTurn = false;  // no call yet in the hand (heavenly and earthly wins possible)
};

inline void LayOutMelds(Player& p, const char* text) {
    std::istringstream in(text ? text : "");
    int m = 0;
    for (std::string w; in >> w && m < Player::kMelds;) {
        int type = kMeldNone;
        switch (w[0]) {
            case 'p': type = kMeldPon; break;
            case 'c': type = kMeldChi; break;
            case 'o': type = kMeldOpenKan; break;
            case 'a': type = kMeldAddedKan; break;
            case 'k': type = kMeldConcealedKan; break;
            default: continue;
        }
        const std::vector<TileCode> tiles = Tiles(w.substr(1));
        p.melds[m].type = type;
        for (size_t k = 0; k < tiles.size() && k < 4; ++k) p.melds[m].tiles[k] = tiles[k] | kTileFaceUp;
        ++m;
    }
}

// Lays the win out on the seat: hand, melds, flags, winning tile, current discard.
inline void LayOutWin(Player& p, TableState& table, const WinSetup& w, Player& discarder) {
    for (TileCode& t : p.hand) t = 0;
    for (MeldRecord& m : p.melds) m = MeldRecord{};
    const std::vector<TileCode> tiles = Tiles(w.hand);
    for (size_t i = 0; i < tiles.size() && i < Player::kHandSlots; ++i) p.hand[i] = tiles[i];
    p.SortHand();
    LayOutMelds(p, w.melds);
    const TileCode win = Tile(w.win);
    p.ronFlag = w.ron ? 1 : 0;
    p.tsumoFlag = w.ron ? 0 : 1;
    p.winningTile = win;
    table.RoundWind = w.roundWind;
    table.CallsThisHand = w.firstTurn ? 0 : 1;
    if (w.ron) {
        table.CurrentDiscard = win & kTileCurrentDiscardMask;
        table.LastDiscarder = &discarder;
    } else {
        p.hand[p.CountHandTiles()] = win;
        table.CurrentDiscard = 0;
        table.LastDiscarder = &discarder;
    }
}

// Evaluates the seat's laid-out win and checks the han (the return and word 0), the fu unless
// it is -1, the points and any further result words.
inline void ExpectEvaluation(Player& p, int han, int fu, int points,
                             const std::vector<std::pair<int, int>>& words) {
    const int r = p.EvaluateWin();
    EXPECT_EQ(r, han);
    EXPECT_EQ(p.bestResult[0], han);
    if (fu >= 0) {
        EXPECT_EQ(p.bestResult[4], fu);
    }
    EXPECT_EQ(p.bestResult[5], points);
    for (auto [word, value] : words) EXPECT_EQ(p.bestResult[word], value) << "word " << word;
}

}  // namespace rules_test
