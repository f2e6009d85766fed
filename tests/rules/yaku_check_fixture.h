#pragma once
// Test helpers for the yakuman and local-yaku checks: a winning seat laid out as a given
// decomposition, and a table of check cases run against it.
//
// A case names its decomposition directly: the hand groups ("123m 555z ..."), the pair ("99p")
// and the melds ("p777p c234s k1111z o5555m a2222p": pon, chi, concealed kan, open kan, added
// kan). The concealed hand is the groups and the pair unless the case gives it. The winning tile
// is the last hand tile on a tsumo; on a ron one copy leaves the hand and becomes the current
// discard.

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "rules_fixture.h"

namespace yaku_test {

using rules_test::Tile;
using rules_test::Tiles;

using Check = int (Player::*)();
using Prepare = void (*)(Player& seat, TableState& table);

struct CheckCase {
    const char* name;
    const char* groups;
    const char* pair;
    const char* melds;
    const char* win;  // winning tile
    bool ron;
    int expected;
    Prepare prepare = nullptr;  // options and table state, after the layout
    const char* hand = nullptr; // the concealed hand when it is not the groups and the pair
};

inline std::vector<std::string> Words(const char* text) {
    std::vector<std::string> out;
    std::istringstream in(text ? text : "");
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Lays the case out on `p`, which must have seat wind and table set already.
inline void LayOut(Player& p, TableState& table, const CheckCase& c) {
    for (TileCode& t : p.hand) t = 0;
    for (TileCode& t : p.groupTiles) t = 0;
    for (TileCode& t : p.pairTiles) t = 0;
    for (MeldRecord& m : p.melds) m = MeldRecord{};
    for (MeldRecord& m : p.meldsWork) m = MeldRecord{};

    int m = 0;
    for (const std::string& w : Words(c.melds)) {
        int type = kMeldNone;
        switch (w[0]) {
            case 'p': type = kMeldPon; break;
            case 'c': type = kMeldChi; break;
            case 'k': type = kMeldConcealedKan; break;
            case 'o': type = kMeldOpenKan; break;
            case 'a': type = kMeldAddedKan; break;
        }
        const std::vector<TileCode> tiles = Tiles(w.substr(1));
        p.melds[m].type = p.meldsWork[m].type = type;
        for (size_t k = 0; k < tiles.size() && k < 4; ++k) {
            p.melds[m].tiles[k] = tiles[k] | kTileFaceUp;
            p.meldsWork[m].tiles[k] = TileIdentity(tiles[k]);
        }
        ++m;
    }
    p.SortMeldSlots();

    std::vector<TileCode> handTiles;
    int g = 0;
    for (const std::string& w : Words(c.groups)) {
        const std::vector<TileCode> tiles = Tiles(w);
        for (size_t k = 0; k < 3 && k < tiles.size(); ++k) p.groupTiles[g + 4 * k] = TileIdentity(tiles[k]);
        handTiles.insert(handTiles.end(), tiles.begin(), tiles.end());
        ++g;
    }
    const std::vector<TileCode> pair = Tiles(c.pair ? c.pair : "");
    for (size_t k = 0; k < 2 && k < pair.size(); ++k) p.pairTiles[k] = TileIdentity(pair[k]);
    handTiles.insert(handTiles.end(), pair.begin(), pair.end());
    if (c.hand) handTiles = Tiles(c.hand);

    const TileCode win = Tile(c.win ? c.win : "");
    if (c.ron) {
        for (size_t i = 0; i < handTiles.size(); ++i)
            if (TileIdentity(handTiles[i]) == TileIdentity(win)) {
                handTiles.erase(handTiles.begin() + static_cast<long>(i));
                break;
            }
    }
    for (size_t i = 0; i < handTiles.size() && i < Player::kHandSlots; ++i) p.hand[i] = handTiles[i];
    p.SortHand();
    p.ronFlag = c.ron ? 1 : 0;
    p.tsumoFlag = c.ron ? 0 : 1;
    p.winningTile = win;
    table.CurrentDiscard = c.ron ? (win & kTileCurrentDiscardMask) : 0;
    p.result.Clear();
    for (int& s : p.yakumanSlots) s = 0;
}

// A winning seat: seat 1 (South, not the dealer) with one discard already made, so that the
// first-turn yakuman stay out of the way unless a case asks for them.
class YakuCheckTest : public rules_test::RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        table->LiveTilesLeft = 30;
        P(1).discards[0] = Tile("9s") | kTileFaceUp;
        table->CallsThisHand = 1;
    }

    Player& Winner() { return P(1); }

    void EnableLocalYaku(Player& p, int entry) { p.localYakuMasks[entry / 28] |= 1 << (entry % 28); }

    int Run(const CheckCase& c, Check check) {
        LayOut(Winner(), *table, c);
        if (c.prepare) c.prepare(Winner(), *table);
        return (Winner().*check)();
    }
};

// The local-yaku checks by entry number.
inline const Check kLocalYakuChecks[113] = {
    &Player::CheckLocalYaku000,
    &Player::CheckLocalYaku001,
    &Player::CheckLocalYaku002,
    &Player::CheckLocalYaku003,
    &Player::CheckLocalYaku004,
    &Player::CheckLocalYaku005,
    &Player::CheckLocalYaku006,
    &Player::CheckLocalYaku007,
    &Player::CheckLocalYaku008,
    &Player::CheckLocalYaku009,
    &Player::CheckLocalYaku010,
    &Player::CheckLocalYaku011,
    &Player::CheckLocalYaku012,
    &Player::CheckLocalYaku013,
    &Player::CheckLocalYaku014,
    &Player::CheckLocalYaku015,
    &Player::CheckLocalYaku016,
    &Player::CheckLocalYaku017,
    &Player::CheckLocalYaku018,
    &Player::CheckLocalYaku019,
    &Player::CheckLocalYaku020,
    &Player::CheckLocalYaku021,
    &Player::CheckLocalYaku022,
    &Player::CheckLocalYaku023,
    &Player::CheckLocalYaku024,
    &Player::CheckLocalYaku025,
    &Player::CheckLocalYaku026,
    &Player::CheckLocalYaku027,
    &Player::CheckLocalYaku028,
    &Player::CheckLocalYaku029,
    &Player::CheckLocalYaku030,
    &Player::CheckLocalYaku031,
    &Player::CheckLocalYaku032,
    &Player::CheckLocalYaku033,
    &Player::CheckLocalYaku034,
    &Player::CheckLocalYaku035,
    &Player::CheckLocalYaku036,
    &Player::CheckLocalYaku037,
    &Player::CheckLocalYaku038,
    &Player::CheckLocalYaku039,
    &Player::CheckLocalYaku040,
    &Player::CheckLocalYaku041,
    &Player::CheckLocalYaku042,
    &Player::CheckLocalYaku043,
    &Player::CheckLocalYaku044,
    &Player::CheckLocalYaku045,
    &Player::CheckLocalYaku046,
    &Player::CheckLocalYaku047,
    &Player::CheckLocalYaku048,
    &Player::CheckLocalYaku049,
    &Player::CheckLocalYaku050,
    &Player::CheckLocalYaku051,
    &Player::CheckLocalYaku052,
    &Player::CheckLocalYaku053,
    &Player::CheckLocalYaku054,
    &Player::CheckLocalYaku055,
    &Player::CheckLocalYaku056,
    &Player::CheckLocalYaku057,
    &Player::CheckLocalYaku058,
    &Player::CheckLocalYaku059,
    &Player::CheckLocalYaku060,
    &Player::CheckLocalYaku061,
    &Player::CheckLocalYaku062,
    &Player::CheckLocalYaku063,
    &Player::CheckLocalYaku064,
    &Player::CheckLocalYaku065,
    &Player::CheckLocalYaku066,
    &Player::CheckLocalYaku067,
    &Player::CheckLocalYaku068,
    &Player::CheckLocalYaku069,
    &Player::CheckLocalYaku070,
    &Player::CheckLocalYaku071,
    &Player::CheckLocalYaku072,
    &Player::CheckLocalYaku073,
    &Player::CheckLocalYaku074,
    &Player::CheckLocalYaku075,
    &Player::CheckLocalYaku076,
    &Player::CheckLocalYaku077,
    &Player::CheckLocalYaku078,
    &Player::CheckLocalYaku079,
    &Player::CheckLocalYaku080,
    &Player::CheckLocalYaku081,
    &Player::CheckLocalYaku082,
    &Player::CheckLocalYaku083,
    &Player::CheckLocalYaku084,
    &Player::CheckLocalYaku085,
    &Player::CheckLocalYaku086,
    &Player::CheckLocalYaku087,
    &Player::CheckLocalYaku088,
    &Player::CheckLocalYaku089,
    &Player::CheckLocalYaku090,
    &Player::CheckLocalYaku091,
    &Player::CheckLocalYaku092,
    &Player::CheckLocalYaku093,
    &Player::CheckLocalYaku094,
    &Player::CheckLocalYaku095,
    &Player::CheckLocalYaku096,
    &Player::CheckLocalYaku097,
    &Player::CheckLocalYaku098,
    &Player::CheckLocalYaku099,
    &Player::CheckLocalYaku100,
    &Player::CheckLocalYaku101,
    &Player::CheckLocalYaku102,
    &Player::CheckLocalYaku103,
    &Player::CheckLocalYaku104,
    &Player::CheckLocalYaku105,
    &Player::CheckLocalYaku106,
    &Player::CheckLocalYaku107,
    &Player::CheckLocalYaku108,
    &Player::CheckLocalYaku109,
    &Player::CheckLocalYaku110,
    &Player::CheckLocalYaku111,
    &Player::CheckLocalYaku112,
};

// One row of a local-yaku table: the entry and its case.
struct LocalCase {
    int entry;
    CheckCase c;
};

inline void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
inline void PrintTo(const LocalCase& c, std::ostream* os) { *os << "entry " << c.entry << ": " << c.c.name; }

inline std::string CaseName(const char* text, size_t index) {
    std::string name = std::to_string(index) + "_";
    for (const char* p = text; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// Runs every row three ways: with the entry enabled at the seat (the row's value), with the
// entry not enabled (nothing), and with the local-yaku option off (nothing).
class LocalYakuTableTest : public YakuCheckTest, public ::testing::WithParamInterface<LocalCase> {
protected:
    void RunRow() {
        const LocalCase& row = GetParam();
        const Check check = kLocalYakuChecks[row.entry];
        Player& p = Winner();
        for (int& m : p.localYakuMasks) m = 0;
        // Every other entry enabled: the row must not depend on its own bit being the only one.
        for (int e = 0; e < 113; ++e)
            if (e != row.entry) EnableLocalYaku(p, e);
        EXPECT_EQ(Run(row.c, check), 0) << "counted without the seat's gate";
        for (int& m : p.localYakuMasks) m = 0;
        EnableLocalYaku(p, row.entry);
        EXPECT_EQ(Run(row.c, check), row.c.expected);
        rules_test::SetOptionOn(kOptionLocalYakuGate, false);
        EXPECT_EQ(Run(row.c, check), 0) << "counted with local yaku off";
        rules_test::SetOptionOn(kOptionLocalYakuGate, true);
    }
};


}  // namespace yaku_test
