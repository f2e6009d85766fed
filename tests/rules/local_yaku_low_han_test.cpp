/*
 * Checks the han awarded by local yaku entries 0 to 48, with paying hands set against hands that
 * differ in one condition. The small functions at the top are row setups: they change the seat,
 * the table or an option where the tiles alone cannot express the condition, such as an empty
 * wall, tiles already seen, dora indicators or winds. The table rows name these setups, and gtest
 * runs the rows through RunRow. A last test checks CountVisibleTiles directly, covering the same
 * sources of seen tiles that the setups for entry 23 fill.
 */
#include <gtest/gtest.h>

#include "yaku_check_fixture.h"

namespace {

using rules_test::SetOptionOn;
using rules_test::Tile;
using yaku_test::LocalCase;
using yaku_test::LocalYakuTableTest;

// Entry 7 depends on this flag and not on the kan alone: the same hand with k2222p expects 1 with
// it and 0 without it.
void FirstKan(Player& p, TableState&) { p.firstKanFlag = 1; }
// Separates the two entry 10 rows, which share their tiles and winning tile and differ only in
// whether the wall has run out.
void EmptyWall(Player&, TableState& t) { t.LiveTilesLeft = 0; }
// Two 9-circles in other seats' discards, a claimed one that does not count.
void TwoNineCirclesSeen(Player&, TableState& t) {
    // The hand's pair holds two 9-circles, so these two discards account for all four copies. With
    // OneNineCirclesSeen one copy is still unseen and the row expects 0.
    t.Seats[2]->discards[0] = Tile("9p") | kTileFaceUp;
    t.Seats[3]->discards[0] = Tile("9p") | kTileFaceUp;
    // A claimed discard also lies in the caller's meld, so counting it here as well would count
    // one tile twice.
    t.Seats[3]->discards[1] = Tile("9p") | kTileFaceUp | kTileClaimed;
}
void OneNineCirclesSeen(Player&, TableState& t) { t.Seats[2]->discards[0] = Tile("9p") | kTileFaceUp; }
// Three of the winning tile seen: a discard, one in a meld and a dora indicator.
void ThreeSeen(const char* tile, TableState& t) {
    // The winning hand holds one copy of the tile in a sequence, so three seen elsewhere make four
    // and none is left to draw. The rows then differ by wait: the 5 of 456m and the 7 of 789m
    // expect 1, the 9 of 789m expects 0.
    t.Seats[2]->discards[0] = Tile(tile) | kTileFaceUp;
    t.Seats[3]->melds[0].type = kMeldChi;
    // One tile of the chi is enough, because the count concerns a single kind of tile. The other
    // places of the meld are left as they were.
    t.Seats[3]->melds[0].tiles[0] = Tile(tile) | kTileFaceUp;
    // Wall place 130 holds the first dora indicator, which is visible without any kan.
    t.Wall[130] = Tile(tile) | kTileFaceUp;
}
// A row's setup receives just the seat and the table, so each tile needs a small wrapper of its
// own around ThreeSeen.
void ThreeFiveCharacters(Player&, TableState& t) { ThreeSeen("5m", t); }
void ThreeSevenCharacters(Player&, TableState& t) { ThreeSeen("7m", t); }
void ThreeNineCharacters(Player&, TableState& t) { ThreeSeen("9m", t); }
// Makes East both seat and round wind, so the single 111z set is enough for entry 25. Without this
// setup the rows need both 111z and 222z.
void EastSeatEastRound(Player& p, TableState&) { p.seatWind = 1; }
// The option is not part of the seat or the table, so both parameters stay unused. Without it,
// winning on 0m, the red five, expects 0 for entry 26.
void RedFivesOn(Player&, TableState&) { SetOptionOn(kOptionRedFiveCharacters, true); }
// An indicator points to the next tile, so 4m makes 5m the dora, and 5m is the tile these rows win
// on.
void DoraFourCharacters(Player&, TableState& t) { t.Wall[130] = Tile("4m"); }
void KanDoraFourCharacters(Player&, TableState& t) {
    // East as first indicator points to South, which is not the winning tile. The award can then
    // come only from the kan indicator at place 128.
    t.Wall[130] = Tile("1z");
    t.Wall[128] = Tile("4m");
    // One replacement draw stands for one kan and reveals the indicator at place 128. At 0 that
    // place is not read, as the visible-tiles test below shows.
    t.ReplacementDraws = 1;
}
void KanDoraNotCounted(Player& p, TableState& t) {
    KanDoraFourCharacters(p, t);
    // The layout is that of the paying row; just the option changes. With it off the kan indicator
    // no longer makes 5m a dora, and the row expects 0.
    SetOptionOn(kOptionEveryDoraIndicator, false);
}
void UraFourCharacters(Player& p, TableState& t) {
    // The open indicator is again made harmless, so that the ura indicator at place 131, right
    // after it, decides the row alone.
    t.Wall[130] = Tile("1z");
    t.Wall[131] = Tile("4m");
    // Ura dora count for a riichi hand only, so the indicator needs this flag to have an effect.
    p.riichi = 1;
}
void UraWithoutRiichi(Player& p, TableState& t) {
    UraFourCharacters(p, t);
    // Must come after the call above, which sets riichi to 1. The 4m stays at place 131, so the
    // two ura rows differ in riichi alone.
    p.riichi = 0;
}
// Sets the round only, because the seat is already South without a setup, as the entry 25 row
// "East round, South seat" relies on. Seat and round wind then agree, which entry 31 needs: it
// excludes 222z and pays 3 for the other three winds, or 2 when open.
void SouthSeatSouthRound(Player&, TableState& t) { t.RoundWind = 2; }

// Melds are written with a leading letter: p pon, c chi, k concealed kan, o open kan, a added kan.
// Honours 1z to 4z are East, South, West, North; 5z, 6z, 7z are white, green, red. Groups and
// melds together fill four places. Order can matter: entry 9 pays for "p111m c234p o5555s" on a
// ron but not with the chi first. So can suit: entry 35 takes 111s 555p 999m but not 999s 555p
// 111m. In entry 20 a ron on 2p completes 222p, which then no longer counts as concealed.
const LocalCase kCases[] = {
    {0, {"four melds, tsumo on the pair", "", "55z", "p111m p222p c345s p777z", "5z", false, 1}},
    {0, {"three melds", "789m", "55z", "p111m p222p c345s", "5z", false, 0}},
    {1, {"four melds on a tsumo", "", "55z", "p111m p222p c345s p777z", "5z", false, 1}},
    {1, {"four melds on a ron", "", "55z", "p111m p222p c345s p777z", "5z", true, 0}},
    {2, {"four melds on a ron", "", "55z", "p111m p222p c345s p777z", "5z", true, 1}},
    {2, {"four melds on a tsumo", "", "55z", "p111m p222p c345s p777z", "5z", false, 0}},
    {3, {"won on the 8 of characters", "678m 123p 456p 789s", "11z", "", "8m", false, 1}},
    {3, {"won on the 7 of characters", "678m 123p 456p 789s", "11z", "", "7m", false, 0}},
    {4, {"a 5 in the middle", "456m 123p 456p 789s", "11z", "", "5m", false, 1}},
    {4, {"a 5 at the edge", "567m 123p 456p 789s", "11z", "", "5m", false, 0}},
    {5, {"white pon and a 3-bamboo triplet", "333s 123m 456m", "99p", "p555z", "9p", false, 3}},
    {5, {"3-bamboo pair does not count", "234s 123m 456m", "33s", "p555z", "3s", false, 1}},
    {5, {"3-bamboo without a white dragon", "333s 123m 456m 111z", "99p", "", "9p", false, 0}},
    {6, {"two dragon sets and a dragon pair", "555z 666z 123m 456m", "77z", "", "7z", false, 1}},
    {6, {"one dragon set", "555z 111z 123m 456m", "77z", "", "7z", false, 0}},
    {7, {"first concealed kan", "123m 456m 789m", "11z", "k2222p", "1z", false, 1, FirstKan}},
    {7, {"no first kan", "123m 456m 789m", "11z", "k2222p", "1z", false, 0}},
    {8, {"8 won, 8 pair, 9 triplet", "888m 999m 123p 456p", "88p", "", "8m", false, 1}},
    {8, {"with an open 9 triplet", "888m 123p 456p", "88p", "p999m", "8m", false, 0}},
    {9, {"pon, chi, kan and ron", "789m", "11z", "p111m c234p o5555s", "9m", true, 1}},
    {9, {"on a tsumo", "789m", "11z", "p111m c234p o5555s", "9m", false, 0}},
    {9, {"chi first", "789m", "11z", "c234p p111m o5555s", "9m", true, 0}},
    {9, {"an added kan", "789m", "11z", "p111m c234p a5555s", "9m", true, 0}},
    {10, {"white on the last tile", "555z 123m 456m 789m", "11p", "", "5z", false, 1, EmptyWall}},
    {10, {"white with tiles left", "555z 123m 456m 789m", "11p", "", "5z", false, 0}},
    {11, {"white and red, characters only", "555z 777z 123m 456m", "11z", "", "1z", false, 1}},
    {11, {"with a circles group", "555z 777z 123m 456p", "11z", "", "1z", false, 0}},
    {12, {"East and green", "111z 666z 123m 456m", "99m", "", "9m", false, 1}},
    {12, {"East without green", "111z 555z 123m 456m", "99m", "", "9m", false, 0}},
    {13, {"South and white", "222z 555z 123m 456m", "99m", "", "9m", false, 1}},
    {14, {"red pon and West", "333z 123m 456m", "99m", "p777z", "9m", false, 1}},
    {14, {"West without red", "333z 123m 456m 789m", "99m", "", "9m", false, 0}},
    {15, {"1-circles chi and white", "555z 456m 789m", "99m", "c123p", "9m", false, 1}},
    {15, {"a 1-circles sequence shows its 2", "123p 555z 456m 789m", "99m", "", "9m", false, 0}},
    {16, {"green concealed kan and red", "777z 123m 456m", "99m", "k6666z", "9m", false, 1}},
    {16, {"green pon does not count", "777z 123m 456m", "99m", "p666z", "9m", false, 0}},
    {17, {"2s of three suits and red", "222m 123p 123s 777z", "99m", "", "9m", false, 1}},
    {17, {"without red", "222m 123p 123s 111z", "99m", "", "9m", false, 0}},
    {18, {"bamboo tsumo with a red triplet", "777z 123s 456m 789m", "99p", "", "3s", false, 1}},
    {18, {"on a ron", "777z 123s 456m 789m", "99p", "", "3s", true, 0}},
    {18, {"won on characters", "777z 123s 456m 789m", "99p", "", "9m", false, 0}},
    {19, {"honitsu ittsu on a 5", "123m 456m 789m 111z", "22z", "", "5m", false, 1}},
    {19, {"honitsu ittsu on a 1", "123m 456m 789m 111z", "22z", "", "1m", false, 0}},
    {20, {"two concealed triplets", "111m 222p 345s 678s", "99s", "", "9s", false, 1}},
    {20, {"one triplet made by the ron", "111m 222p 345s 678s", "99s", "", "2p", true, 0}},
    {20, {"seven pairs on a tsumo", "113m 3m55p 77p2s 2s44s", "66z", "", "6z", false, 1}},
    {21, {"all honours, no shape", "", "", "", "7z", false, 1, nullptr, "11122233345677z"}},
    {21, {"all honours on a ron", "", "", "", "7z", true, 1, nullptr, "11122233345677z"}},
    {21, {"one suited tile", "", "", "", "7z", false, 0, nullptr, "1m1112223334567z"}},
    {22, {"never awarded", "", "", "", "7z", false, 0, nullptr, "11122233345677z"}},
    {23, {"two seen, won on the pair", "123m 456m 789m 111z", "99p", "", "9p", true, 1, TwoNineCirclesSeen}},
    {23, {"one seen, won on the pair", "123m 456m 789m 111z", "99p", "", "9p", true, 0, OneNineCirclesSeen}},
    {23, {"three seen, middle wait", "456m 123p 789p 111z", "99s", "", "5m", true, 1, ThreeFiveCharacters}},
    {23, {"three seen, 7 of a 7-8-9", "789m 123p 789p 111z", "99s", "", "7m", true, 1, ThreeSevenCharacters}},
    {23, {"three seen, 9 of a 7-8-9", "789m 123p 789p 111z", "99s", "", "9m", true, 0, ThreeNineCharacters}},
    {24, {"single wait on the pair", "123m 456m 789m 111z", "99p", "", "9p", false, 1}},
    {24, {"won on a group", "123m 456m 789m 111z", "99p", "", "3m", false, 0}},
    {25, {"East round, South seat", "111z 222z 123m 456m", "99p", "", "9p", false, 1}},
    {25, {"South alone", "222z 333z 123m 456m", "99p", "", "9p", false, 0}},
    {25, {"double East for the East seat", "111z 333z 123m 456m", "99p", "", "9p", false, 1, EastSeatEastRound}},
    {26, {"red five won", "456m 123p 456p 789s", "11z", "", "0m", false, 1, RedFivesOn}},
    {26, {"red five with the option off", "456m 123p 456p 789s", "11z", "", "0m", false, 0}},
    {26, {"won on the dora", "456m 123p 456p 789s", "11z", "", "5m", false, 1, DoraFourCharacters}},
    {26, {"won on a kan dora", "456m 123p 456p 789s", "11z", "", "5m", false, 1, KanDoraFourCharacters}},
    {26, {"kan dora not counted", "456m 123p 456p 789s", "11z", "", "5m", false, 0, KanDoraNotCounted}},
    {26, {"won on the ura dora in riichi", "456m 123p 456p 789s", "11z", "", "5m", false, 1, UraFourCharacters}},
    {26, {"ura dora without riichi", "456m 123p 456p 789s", "11z", "", "5m", false, 0, UraWithoutRiichi}},
    {27, {"two suits", "123m 456m 123p 456p", "99m", "", "9m", false, 1}},
    {27, {"two suits and honours", "123m 456m 123p 456p", "11z", "", "1z", false, 0}},
    {27, {"three suits", "123m 456m 123p 456s", "99m", "", "9m", false, 0}},
    {28, {"ittsu won on a 6", "123m 456m 789m 123p", "99p", "", "6m", false, 1}},
    {28, {"ittsu won on a 3", "123m 456m 789m 123p", "99p", "", "3m", false, 0}},
    {28, {"ittsu in chinitsu", "123m 456m 789m 111m", "99m", "", "6m", false, 0}},
    {29, {"five families", "123m 456p 789s 111z", "55z", "", "5z", false, 2}},
    {29, {"no dragons", "123m 456p 789s 111z", "22z", "", "2z", false, 0}},
    {30, {"three-suit straight, concealed", "123m 456p 789s 111z", "55z", "", "5z", false, 2}},
    {30, {"three-suit straight, open", "123m 456p 111z", "55z", "c789s", "5z", false, 1}},
    {30, {"two suits", "123m 456m 789s 111z", "55z", "", "5z", false, 0}},
    {31, {"seat and round wind, the other three", "111z 333z 444z 123m", "99p", "", "9p", false, 3, SouthSeatSouthRound}},
    {31, {"open", "111z 333z 123m", "99p", "p444z", "9p", false, 2, SouthSeatSouthRound}},
    {31, {"seat wind is not the round", "111z 333z 444z 123m", "99p", "", "9p", false, 0}},
    {32, {"three wind sets", "111z 222z 333z 123m", "99p", "", "9p", false, 2}},
    {32, {"four wind sets", "111z 222z 333z 444z", "99p", "", "9p", false, 0}},
    {33, {"triplets 1, 3, 5", "111m 333m 555m 123p", "99p", "", "9p", false, 2}},
    {33, {"across suits", "111m 333p 555m 123p", "99p", "", "9p", false, 0}},
    {34, {"triplets 1, 4, 7", "111m 444m 777m 123p", "99p", "", "9p", false, 2}},
    {34, {"triplets 1, 4, 8", "111m 444m 888m 123p", "99p", "", "9p", false, 0}},
    {35, {"1, 5, 9 of characters", "111m 555m 999m 123p", "99p", "", "9p", false, 2}},
    {35, {"1-bamboo, 5-circles, 9-characters", "111s 555p 999m 123p", "99p", "", "9p", false, 2}},
    {35, {"9-bamboo, 5-circles, 1-characters", "999s 555p 111m 123p", "99p", "", "9p", false, 0}},
    {36, {"even triplets", "222m 444p 666s 888m", "11z", "", "1z", false, 2}},
    {36, {"an odd triplet", "222m 444p 666s 333m", "11z", "", "1z", false, 0}},
    {36, {"with a chi", "222m 444p 666s", "11z", "c234m", "1z", false, 0}},
    {37, {"odd triplets of one suit", "111m 333m 555m 777m", "99m", "", "9m", false, 2}},
    {37, {"an even triplet", "111m 222m 555m 777m", "99m", "", "9m", false, 0}},
    {37, {"two suits", "111m 333m 555m 777p", "99m", "", "9m", false, 0}},
    {38, {"3-bamboo, 4-circles, 5-characters", "333s 444p 555m 123m", "99p", "", "9p", false, 2}},
    {38, {"one suit", "333m 444m 555m 123p", "99p", "", "9p", false, 0}},
    {39, {"two twin sequences", "123m 123m 456p 456p", "99s", "", "9s", false, 2}},
    {39, {"a chi and a twin", "123m 456p 456p", "99s", "c123m", "9s", false, 2}},
    {39, {"a triplet place matches nothing", "123m 123m 456p 111z", "99s", "", "9s", false, 0}},
    {40, {"1-bamboo, 2-circles, 3-characters", "123s 234p 345m 999m", "11z", "", "1z", false, 2}},
    {40, {"one suit", "123m 234m 345m 999p", "11z", "", "1z", false, 0}},
    {41, {"one suit, stepping by one", "123m 234m 345m 999p", "11z", "", "1z", false, 2}},
    {41, {"three suits", "123s 234p 345m 999m", "11z", "", "1z", false, 0}},
    {42, {"white and odd circles", "111p 333p 567p 999p", "55z", "", "5z", false, 2}},
    {42, {"with a 2 of circles", "123p 333p 567p 999p", "55z", "", "5z", false, 0}},
    {43, {"South, West, white, 1 with a 7 pair", "222z 333z 555z 111m", "77p", "", "7p", false, 2}},
    {43, {"red pair", "222z 333z 555z 111m", "77z", "", "7z", false, 0}},
    {43, {"East pair", "222z 333z 555z 111m", "11z", "", "1z", false, 0}},
    {44, {"green, winds and 2-4-8 circles", "222p 444p 888p 111z", "66z", "", "6z", false, 2}},
    {44, {"with a 3 of circles", "222p 333p 888p 111z", "66z", "", "6z", false, 0}},
    {45, {"ittsu honitsu with a North set", "123p 456p 789p 444z", "11z", "", "1z", false, 2}},
    {45, {"ittsu honitsu with a North pair", "123p 456p 789p 111z", "44z", "", "4z", false, 2}},
    {45, {"ittsu honitsu without North", "123p 456p 789p 111z", "22z", "", "2z", false, 0}},
    {46, {"2 and 5 of bamboo and circles", "222s 555s 222p 555p", "11z", "", "1z", false, 2}},
    {46, {"white, green, East, South", "555z 666z 111z 222z", "99m", "", "9m", false, 2}},
    {46, {"numbers apart", "222s 555s 222p 666p", "11z", "", "1z", false, 0}},
    {47, {"circles ittsu with green", "123p 456p 789p 666z", "11z", "", "1z", false, 2}},
    {47, {"a characters pair", "123p 456p 789p 666z", "11m", "", "1m", false, 0}},
    {48, {"mirrored groups", "123m 456m 123p 456p", "99s", "", "9s", false, 2}},
    {48, {"mirrored groups and kans", "234s 234m", "99p", "k1111m k1111p", "9p", false, 2}},
    {48, {"with a pon", "234s 234m", "99p", "p111m k1111p", "9p", false, 0}},
};

// Gives this table a suite of its own, so that its rows are not run against tests written for
// another table.
class LocalYakuOneAndTwoHanTest : public LocalYakuTableTest {};

// The body stays this short because a new case needs just a new row: what differs between cases is
// data, including the setup function.
TEST_P(LocalYakuOneAndTwoHanTest, AwardsItsValueBehindTheGate) { RunRow(); }

// The rows are taken from the array itself, so an added row becomes a test without a count to keep
// up to date.
INSTANTIATE_TEST_SUITE_P(Entries, LocalYakuOneAndTwoHanTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LocalCase>& info) {
                             // Names such as "two suits" and "four melds on a ron" stand on
                             // several rows, while gtest refuses duplicate test names. The index
                             // tells such rows apart.
                             return yaku_test::CaseName(info.param.c.name, info.index);
                         });

using VisibleTilesTest = yaku_test::YakuCheckTest;

TEST_F(VisibleTilesTest, VisibleTilesCountDiscardsMeldsAndIndicators) {
    Player& p = Winner();
    table->Seats[0]->discards[0] = Tile("3s") | kTileFaceUp;
    // Must not add to the count: its copy is among the three tiles of the pon set up below.
    table->Seats[0]->discards[1] = Tile("3s") | kTileFaceUp | kTileClaimed;  // taken by a call
    table->Seats[2]->melds[0].type = kMeldPon;
    for (int k = 0; k < 3; ++k) table->Seats[2]->melds[0].tiles[k] = Tile("3s") | kTileFaceUp;
    // Fills the first indicator place with another kind of tile, so that it adds nothing to the
    // count of 3-bamboo.
    table->Wall[130] = Tile("1z");
    // In place from the start but still hidden, since no replacement draw has been made yet. Once
    // revealed it counts even though it carries no kTileFaceUp bit.
    table->Wall[128] = Tile("3s");
    // One unclaimed discard and three pon tiles make 4. A result of 5 here would mean that the
    // claimed discard or the hidden indicator was counted.
    EXPECT_EQ(p.CountVisibleTiles(Tile("3s")), 4);
    table->ReplacementDraws = 1;  // the kan indicator is revealed now
    // The same table with the kan indicator added: 4 + 1 = 5.
    EXPECT_EQ(p.CountVisibleTiles(Tile("3s")), 5);
}

}  // namespace
