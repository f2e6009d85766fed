/*
 * Checks the han awarded by local yaku entries 49 to 70. A table pairs hands that should pay with
 * near misses that should not, and gtest turns its rows into tests that go through RunRow. Two
 * further tests cover what a returned han value cannot show: that a paying seven-pairs entry
 * clears the chiitoitsu slot, and whether the rules read and write the seat's own result or a
 * separate block handed to FillYakuTable. Both enable their entries first, then lay out the hand,
 * and only then set the chiitoitsu slot by hand.
 */
#include <gtest/gtest.h>

#include "yaku_check_fixture.h"

namespace {

using yaku_test::LocalCase;
using yaku_test::LocalYakuTableTest;

void EmptyWall(Player&, TableState& t) { t.LiveTilesLeft = 0; }
// Makes the entry 68 row expect 0 for a concealed hand that pays 6 without this setup.
void ChiitoitsuScored(Player& p, TableState&) { p.result[kWordChiitoitsu] = 1; }

// Columns: entry, row name, concealed groups, pair, melds, winning tile, ron flag, expected han,
// then an optional setup and a whole hand in one string. The winning tile is already among the
// fourteen. Seven pairs are spread over the group places, so "11m3p 3p55s" splits the 3p pair.
// Totals add the tile numbers: 111m 111p 111s 123m 22p is 3+3+3+6+4 = 19 and pays entry 54, while
// 20 pays entry 59 instead. For entry 56, 234m 567m 789m 999m 55m is 9+18+24+27+10 = 88.
const LocalCase kCases[] = {
    {49, {"seven pairs with four winds", "11m3p 3p55s 112z 233z", "44z", "", "4z", false, 3}},
    {49, {"seven pairs with three winds", "11m3p 3p55s 112z 233z", "55z", "", "5z", false, 0}},
    {50, {"seven pairs with three dragons", "11m3p 3p55s 77s5z 5z66z", "77z", "", "7z", false, 3}},
    {51, {"even seven pairs", "22m4m 4m66p 88p2s 2s44s", "66s", "", "6s", false, 3}},
    {51, {"even seven pairs with a 1", "11m4m 4m66p 88p2s 2s44s", "66s", "", "6s", false, 0}},
    {52, {"odd seven pairs", "113m 3m55p 779p 9p11s", "33s", "", "3s", false, 3}},
    {52, {"odd groups are no seven pairs", "111m 333m 555p 777p", "99p", "", "9p", false, 0}},
    {53, {"four identical sequences, concealed", "123p 123p 123p 123p", "99s", "", "9s", false, 3}},
    {53, {"four identical sequences, open", "123p 123p 123p", "99s", "c123p", "9s", false, 2}},
    {53, {"three identical sequences", "123p 123p 123p 234p", "99s", "", "9s", false, 0}},
    {54, {"total 19", "111m 111p 111s 123m", "22p", "", "2p", false, 3}},
    {54, {"total 20", "111m 111p 123s 123p", "11s", "", "1s", false, 0}},
    {54, {"low with an honour", "111m 111p 111z 123m", "22p", "", "2p", false, 0}},
    {54, {"admitted without groups", "", "", "", "7z", false, 0, nullptr, "11122233345677z"}},
    {55, {"open nine gates", "456m 789m", "11m", "c123m p999m", "1m", false, 3}},
    {55, {"with a concealed kan", "456m 789m", "11m", "c123m k9999m", "1m", false, 0}},
    {55, {"two suits", "456m 789m", "11p", "c123m p999m", "1p", false, 0}},
    {56, {"chinitsu totalling 88", "234m 567m 789m 999m", "55m", "", "5m", false, 3}},
    {56, {"chinitsu totalling 89", "345m 567m 789m 999m", "44m", "", "4m", false, 0}},
    {57, {"odd chinitsu", "111m 333m 555m 777m", "99m", "", "9m", false, 3}},
    {57, {"chinitsu with an even tile", "123m 333m 555m 777m", "99m", "", "9m", false, 0}},
    {58, {"twin triplets", "222s 555s 222p 555p", "11z", "", "1z", false, 2}},
    {58, {"three triplets and a chi", "222s 555s 222p", "11z", "c456p", "1z", false, 0}},
    {59, {"total 20", "111m 111p 123s 123p", "11s", "", "1s", false, 4}},
    {59, {"an open pon adds 4 plus its numbers", "111m 123s 123p", "11s", "p111p", "1s", false, 0}},
    {60, {"3, 5 and 7 triplets", "333m 555p 777s 333p", "55s", "", "5s", false, 4}},
    {60, {"a 3-4-5 sequence", "345m 555p 777s 333p", "55s", "", "5s", false, 0}},
    {61, {"seven honours and 1-7", "", "", "", "7z", false, 4, nullptr, "1234567m1234567z"}},
    {61, {"seven honours and 3-9 on a ron", "", "", "", "9m", true, 4, nullptr, "3456789m1234567z"}},
    {61, {"a gap in the run", "", "", "", "7z", false, 0, nullptr, "1234568m1234567z"}},
    {62, {"1-circles on the last tile", "123p 456m 789m 111z", "99s", "", "1p", false, 4, EmptyWall}},
    {62, {"1-circles with tiles left", "123p 456m 789m 111z", "99s", "", "1p", false, 0}},
    {63, {"never awarded", "123s 111z 456m 789m", "55z", "", "5z", false, 0}},
    {64, {"won on North", "123m 456m 789m 444z", "11p", "", "4z", false, 4}},
    {64, {"won on West", "123m 456m 789m 333z", "11p", "", "3z", false, 0}},
    {65, {"never awarded", "123m 123s 456m 456s", "11z", "", "1z", false, 0}},
    {66, {"ryanpeikou", "123m 123m 456p 456p", "99s", "", "9s", false, 2}},
    {66, {"one twin", "123m 123m 456p 789p", "99s", "", "9s", false, 0}},
    {67, {"never awarded", "111m 234m 567m 999m", "88m", "", "8m", true, 0}},
    {68, {"every set holds a 1, East or white", "111z 555z 123m 111p", "11s", "", "1s", false, 6}},
    {68, {"open", "111z 555z 123m", "11s", "p111p", "1s", false, 5}},
    {68, {"chiitoitsu scored", "111z 555z 123m 111p", "11s", "", "1s", false, 0, ChiitoitsuScored}},
    {68, {"a set without one", "111z 555z 234m 111p", "11s", "", "1s", false, 0}},
    {69, {"every set holds a 9", "999m 789p 999s 789m", "99p", "", "9p", false, 6}},
    {69, {"a pair of 1s", "999m 789p 999s 789m", "11m", "", "1m", false, 0}},
    {70, {"one suit totalling 88", "234m 567m 789m 999m", "55m", "", "5m", false, 1}},
    {70, {"two suits totalling 88", "234m 567m 789m 999m", "55p", "", "5p", false, 0}},
};

// An own, empty fixture class gives this table its own suite. gtest runs an instantiation against
// every TEST_P of its suite, so sharing one suite name with another table would mix their rows.
class LocalYakuThreeToSixHanTest : public LocalYakuTableTest {};

TEST_P(LocalYakuThreeToSixHanTest, AwardsItsValueBehindTheGate) { RunRow(); }

INSTANTIATE_TEST_SUITE_P(Entries, LocalYakuThreeToSixHanTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LocalCase>& info) {
                             // Row names repeat ("never awarded" stands on three rows) but gtest
                             // needs unique test names, so the row index is passed along. That
                             // index shifts for later rows when one is inserted above them.
                             return yaku_test::CaseName(info.param.c.name, info.index);
                         });

using SevenPairsLocalYakuTest = yaku_test::YakuCheckTest;

// The seven-pairs local yaku take the place of chiitoitsu in the result.
TEST_F(SevenPairsLocalYakuTest, ReplaceChiitoitsu) {
    // Seven even pairs: 2m, 4m, 6p, 8p, 2s, 4s and 6s. Entry 51 accepts them, and entry 52, which
    // wants odd tiles, must refuse them.
    const yaku_test::CheckCase even{"even", "22m4m 4m66p 88p2s 2s44s", "66s", "", "6s", false, 3};
    Player& p = Winner();
    EnableLocalYaku(p, 51);
    EnableLocalYaku(p, 52);
    yaku_test::LayOut(p, *table, even);
    p.result[kWordChiitoitsu] = 1;
    // The miss has to be checked before the hit: once entry 51 has paid, the slot is 0 and could
    // no longer show that a refused entry leaves it alone.
    EXPECT_EQ(p.CheckLocalYaku052(), 0);
    EXPECT_EQ(p.result[kWordChiitoitsu], 1);
    EXPECT_EQ(p.CheckLocalYaku051(), 3);
    EXPECT_EQ(p.result[kWordChiitoitsu], 0);
}

}  // namespace

namespace {

// The completion tables of the every-wait rule are filled into a block of their own: the
// seven-pairs entries clear chiitoitsu there, and entries 68 and 69 read it there, whatever the
// seat's result holds.
TEST_F(SevenPairsLocalYakuTest, WorkOnTheBlockBeingFilled) {
    Player& p = Winner();
    EnableLocalYaku(p, 51);
    // Entry 51 serves the first hand below and entry 68 the second.
    EnableLocalYaku(p, 68);
    const yaku_test::CheckCase even{"even", "22m4m 4m66p 88p2s 2s44s", "66s", "", "6s", false, 3};
    yaku_test::LayOut(p, *table, even);
    p.sevenPairsLayout = 1;
    p.result[kWordChiitoitsu] = 1;  // the seat's evaluated win
    YakuResult block;
    p.FillYakuTable(block);
    EXPECT_EQ(block[LocalYakuWord(51)], 3);
    EXPECT_EQ(block[kWordChiitoitsu], 0);
    // The seat's 1 must survive, which proves that the clearing went to the block and not to the
    // seat's result.
    EXPECT_EQ(p.result[kWordChiitoitsu], 1);

    const yaku_test::CheckCase ones{"ones", "111z 555z 123m 111p", "11s", "", "1s", false, 6};
    yaku_test::LayOut(p, *table, ones);
    // Undoes the first half's setting, since this hand is four groups and a pair.
    p.sevenPairsLayout = 0;
    // With this slot set, the table row for the same hand expects 0. Getting 6 below therefore
    // shows that entry 68 looked at the block being filled and not at the seat's result.
    p.result[kWordChiitoitsu] = 1;
    p.FillYakuTable(block);
    EXPECT_EQ(block[LocalYakuWord(68)], 6);
}

}  // namespace
