/*
 * Checks local yaku one table row at a time: a row describes a winning hand, a setup function may
 * adjust the winner and the table, and RunRow from the shared fixture processes it. Setups all
 * take the Player and the TableState, so a row can name one by pointer or leave it out. Many rows
 * come in pairs, an awarded hand beside a near miss, which pins down the deciding condition. An
 * expected value of 0 means no award.
 */
#include <gtest/gtest.h>

#include "yaku_check_fixture.h"

namespace {

using rules_test::Tile;
using yaku_test::LocalCase;
using yaku_test::LocalYakuTableTest;

// Empties the winner's first discard slot and the call count, the state of a first turn that no
// call has interrupted. The row "after a discard" has the same tiles as the first row for 76 but
// skips this setup, and expects 0.
void FirstTurn(Player& p, TableState& t) {
    p.discards[0] = 0;
    t.CallsThisHand = 0;
}
// The kan draw is expressed by replacementCount, not by a kan in the hand: the rows using this
// setup have no melds.
void RiichiAfterKan(Player& p, TableState&) {
    p.riichi = 1;
    p.replacementCount = 1;
}
void RiichiWithoutKan(Player& p, TableState&) { p.riichi = 1; }
// Winds count from 1 for East, so 3 is West. The seat wind stays as the fixture gives it.
void SouthSeatWestRound(Player&, TableState& t) { t.RoundWind = 3; }
void DoubleRiichiLastTile(Player& p, TableState& t) {
    p.riichi = 1;
    // ORs the riichi mark onto the tile already in the first slot, so the discard keeps its
    // identity. A mark on the very first discard is what makes the riichi a double one.
    p.discards[0] |= kTileRiichiDiscard;
    t.LiveTilesLeft = 0;
}
void PlainRiichiLastTile(Player& p, TableState& t) {
    p.riichi = 1;
    // The mark sits on the second discard, so the riichi is a plain one, although the riichi flag
    // and the empty wall match DoubleRiichiLastTile.
    p.discards[1] = Tile("1s") | kTileRiichiDiscard;
    t.LiveTilesLeft = 0;
}
void DealerAfterKanFirstTurn(Player& p, TableState& t) {
    FirstTurn(p, t);
    // Seat wind 1 is East, the dealer. NonDealerAfterKanFirstTurn differs by this line alone, and
    // its row for 105 expects 0.
    p.seatWind = 1;
    p.replacementCount = 1;
}
void NonDealerAfterKanFirstTurn(Player& p, TableState& t) {
    FirstTurn(p, t);
    p.replacementCount = 1;
}
// Separates the two rows for 107: the same four concealed kans count with no live tile left and
// give 0 otherwise.
void EmptyWall(Player&, TableState& t) { t.LiveTilesLeft = 0; }
// Writes the yakuman results straight into their slots. The rows for 112 list no hand tiles, so
// what they expect rests on these slots.
void KokushiAndChiihou(Player& p, TableState&) {
    p.yakumanSlots[kSlotKokushi] = 1;
    p.yakumanSlots[kSlotChiihou] = 1;
}
void KokushiAndTenhou(Player& p, TableState&) {
    p.yakumanSlots[kSlotKokushi] = 1;
    // Tenhou is entered as 2 and chiihou as 1, yet both rows expect 3, so the award is not the sum
    // of the slots, which would be 2 with chiihou.
    p.yakumanSlots[kSlotTenhou] = 2;
}
void KokushiAlone(Player& p, TableState&) { p.yakumanSlots[kSlotKokushi] = 1; }

// A row gives the entry number, then text, concealed groups, pair, melds, winning tile, ron flag,
// expected value, setup and an ungrouped hand. Meld prefixes are c chi, p pon, o open kan, a added
// kan, k concealed kan. The winning tile is already among the listed tiles, except for 112, which
// lists none. For 100, 456m 678m 789m 999m 66m adds up to 15+21+24+27+12 = 99. For 109, 112z 233z
// 445z 566z 77z regroups into seven pairs.
const LocalCase kCases[] = {
    {71, {"dragons, East, South, 1-5-9 bamboo", "555z 666z 111z 555s", "99s", "", "9s", false, 1}},
    {71, {"with a 2 of bamboo", "555z 666z 111z 222s", "99s", "", "9s", false, 0}},
    {72, {"green, winds, 2-4-8 circles", "222p 444p 111z 222z", "66z", "", "6z", false, 1}},
    {72, {"with white", "222p 444p 111z 555z", "66z", "", "6z", false, 0}},
    {73, {"5s and 9s of all suits", "999m 999p 999s 555m", "55p", "", "5p", false, 1}},
    {73, {"pair of 8s", "999m 999p 999s 555m", "88p", "", "8p", false, 0}},
    {74, {"8s and 9s of all suits", "999m 999p 999s 888m", "88p", "", "8p", false, 1}},
    {74, {"9s of two suits", "999m 999p 888s 888m", "88p", "", "8p", false, 0}},
    {75, {"East and 9s with a red pair", "111z 999m 999p 999s", "77z", "", "7z", false, 1}},
    {75, {"white pair", "111z 999m 999p 999s", "55z", "", "5z", false, 0}},
    {76, {"fourteen unconnected tiles", "", "", "", "5z", false, 1, FirstTurn, "147m147p147s12345z"}},
    {76, {"a pair", "", "", "", "4z", false, 0, FirstTurn, "147m147p147s11234z"}},
    {76, {"after a discard", "", "", "", "5z", false, 0, nullptr, "147m147p147s12345z"}},
    {77, {"steps of two", "", "", "", "9s", false, 1, FirstTurn, "13579m2468p13579s"}},
    {77, {"a step of one", "", "", "", "9s", false, 0, FirstTurn, "12579m2468p13579s"}},
    {78, {"riichi kan draw on 7-bamboo", "567s 123m 456m 789m", "11z", "", "7s", false, 1, RiichiAfterKan}},
    {78, {"riichi, no kan draw", "567s 123m 456m 789m", "11z", "", "7s", false, 0, RiichiWithoutKan}},
    {79, {"riichi kan draw on 1-circles", "123p 123m 456m 789m", "11z", "", "1p", false, 1, RiichiAfterKan}},
    {80, {"South, West and red in the West round", "222z 333z 777z 123m", "99p", "", "9p", false, 1, SouthSeatWestRound}},
    {80, {"in the East round", "222z 333z 777z 123m", "99p", "", "9p", false, 0}},
    {81, {"double riichi and houtei", "123m 456m 789m 123p", "99p", "", "9p", true, 1, DoubleRiichiLastTile}},
    {81, {"plain riichi and houtei", "123m 456m 789m 123p", "99p", "", "9p", true, 0, PlainRiichiLastTile}},
    {82, {"East concealed kan and an open wait", "234m 567p 345s", "99s", "k1111z", "2m", false, 1}},
    {82, {"an edge wait", "123m 567p 345s", "99s", "k1111z", "3m", false, 0}},
    {82, {"a South concealed kan", "234m 567p 345s", "99s", "k2222z", "2m", false, 0}},
    {83, {"four melds and white", "", "55z", "p111m p222p p333s p444z", "5z", false, 1}},
    {83, {"four melds and red", "", "77z", "p111m p222p p333s p444z", "7z", false, 0}},
    {84, {"the whole shape with a pon", "", "", "p222z", "8m", false, 1, nullptr, "11156688m444z"}},
    {84, {"the whole shape on a ron", "", "", "p222z", "6m", true, 1, nullptr, "11156688m444z"}},
    {84, {"concealed", "", "", "k2222z", "8m", false, 0, nullptr, "11156688m444z"}},
    {85, {"never awarded", "123m", "55z", "o4444z k9999m o1111p", "5z", false, 0}},
    {86, {"two each of bamboo 2-8", "", "", "", "8s", false, 1, nullptr, "22334455667788s"}},
    {86, {"circles", "", "", "", "8p", false, 0, nullptr, "22334455667788p"}},
    {87, {"1-5-9 bamboo, red and a 7-bamboo pair", "111s 555s 999s 777z", "77s", "", "7s", false, 1}},
    {87, {"red pair", "111s 555s 999s 777s", "77z", "", "7z", false, 0}},
    {88, {"green bamboo and red", "234s 666s 888s 777z", "22s", "", "2s", false, 1}},
    {88, {"green bamboo without red", "234s 666s 888s 222s", "33s", "", "3s", false, 0}},
    {89, {"bamboo 2-7 and 9", "234s 567s 999s 666s", "22s", "", "2s", false, 1}},
    {89, {"with an 8", "234s 678s 999s 666s", "22s", "", "2s", false, 0}},
    {90, {"1-bamboo, 1-5 circles, seat wind", "111s 111p 555p 222z", "99m", "", "9m", false, 1}},
    {90, {"a West triplet", "111s 111p 555p 333z", "99m", "", "9m", false, 0}},
    {91, {"white, 1-5 circles, seat wind", "555z 111p 555p 222z", "99m", "", "9m", false, 1}},
    {91, {"1-bamboo", "111s 111p 555p 222z", "99m", "", "9m", false, 0}},
    {92, {"never awarded", "555z 777z 111s 111p", "11m", "", "1m", false, 0}},
    {93, {"pairs of 1s and winds", "", "", "", "4z", false, 1, nullptr, "11m11p11s11223344z"}},
    {93, {"a dragon pair", "", "", "", "5z", false, 0, nullptr, "11m11p11s11223355z"}},
    {94, {"four stepping sequences", "123m 234m 345m 456m", "99p", "", "9p", false, 1}},
    {94, {"out of order", "234m 123m 345m 456m", "99p", "", "9p", false, 0}},
    {95, {"ittsu with East and North", "123p 456p 789p 111z", "44z", "", "4z", false, 1}},
    {95, {"without North", "123p 456p 789p 111z", "22z", "", "2z", false, 0}},
    {96, {"North pair, ittsu, green kan", "123s 456s 789s", "44z", "o6666z", "4z", false, 1}},
    {96, {"green pon", "123s 456s 789s", "44z", "p666z", "4z", false, 0}},
    {97, {"North pair, ittsu, green kan", "123s 456s 789s", "44z", "k6666z", "4z", false, 1}},
    {98, {"cannot be completed", "123p 456p 789p", "44z", "k6666z", "4z", false, 0}},
    {99, {"characters only", "123m 456m 789m 111m", "99m", "", "9m", false, 1}},
    {99, {"an honour pair", "123m 456m 789m 111m", "11z", "", "1z", false, 0}},
    {100, {"one suit totalling 99", "456m 678m 789m 999m", "66m", "", "6m", false, 1}},
    {100, {"open", "678m 789m 999m", "66m", "c456m", "6m", false, 0}},
    {101, {"characters only", "123m 456m 789m 111m", "99m", "", "9m", false, 1}},
    {102, {"never awarded", "123s 456s 789s 555s", "11s", "", "5s", false, 0}},
    {103, {"triplets stepping by two", "111p 333p 555p 777p", "99p", "", "9p", false, 1}},
    {103, {"a step of three", "111p 333p 555p 888p", "99p", "", "9p", false, 0}},
    {104, {"sequences from 1, 3, 5, 7", "123s 345s 567s 789s", "99s", "", "9s", false, 1}},
    {104, {"sequences from 1, 3, 5, 6", "123s 345s 567s 678s", "99s", "", "9s", false, 0}},
    {105, {"dealer's first kan draw", "123s 345s 567s 789s", "99s", "", "9s", false, 1, DealerAfterKanFirstTurn}},
    {105, {"non-dealer's", "123s 345s 567s 789s", "99s", "", "9s", false, 0, NonDealerAfterKanFirstTurn}},
    {106, {"fours and sixes", "234m 444m 666m 678m", "55m", "", "5m", false, 1}},
    {106, {"the ron tile is not counted", "234m 444m 666m 678m", "55m", "", "8m", true, 0}},
    {107, {"four concealed kans on the last tile", "", "55z", "k1111m k2222p k3333s k4444z", "5z", false, 1, EmptyWall}},
    {107, {"with tiles left", "", "55z", "k1111m k2222p k3333s k4444z", "5z", false, 0}},
    {108, {"double riichi and haitei", "123m 456m 789m 123p", "99p", "", "9p", false, 2, DoubleRiichiLastTile}},
    {108, {"double riichi on a ron", "123m 456m 789m 123p", "99p", "", "9p", true, 0, DoubleRiichiLastTile}},
    {109, {"seven honour pairs", "112z 233z 445z 566z", "77z", "", "7z", false, 2}},
    {109, {"six honour pairs", "112z 233z 445z 566z", "11m", "", "1m", false, 0}},
    {110, {"three dragon kans", "123m", "99p", "o5555z k6666z a7777z", "9p", false, 2}},
    {110, {"two kans and a pon", "123m", "99p", "o5555z k6666z p777z", "9p", false, 0}},
    {111, {"four wind kans", "", "55z", "o1111z k2222z a3333z o4444z", "5z", false, 2}},
    {112, {"kokushi and chiihou", "", "", "", "1m", false, 3, KokushiAndChiihou}},
    {112, {"kokushi and tenhou", "", "", "", "1m", false, 3, KokushiAndTenhou}},
    {112, {"kokushi alone", "", "", "", "1m", false, 0, KokushiAlone}},
};

// Adds nothing to the fixture; a type of its own gives these rows a separate suite name and
// parameter list.
class LocalYakuYakumanTest : public LocalYakuTableTest {};

TEST_P(LocalYakuYakumanTest, AwardsItsValueBehindTheGate) { RunRow(); }

// Makes one test per row, so a failure names its row and the other rows still run.
INSTANTIATE_TEST_SUITE_P(Entries, LocalYakuYakumanTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LocalCase>& info) {
                             // GoogleTest needs unique test names, and row texts repeat: "never
                             // awarded" stands for 85, 92 and 102. Passing the index as well lets
                             // such rows be told apart.
                             return yaku_test::CaseName(info.param.c.name, info.index);
                         });

}  // namespace
