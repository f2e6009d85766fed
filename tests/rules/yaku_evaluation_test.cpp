/*
 * Feeds complete winning hands to EvaluateWin and compares the han word, chosen result words and
 * chosen yakuman slots with the table. Unlike the check tables, it lays out only the hand, the
 * melds and the winning tile and leaves groupTiles, pairTiles and meldsWork to the evaluation.
 * Order matters in the test body: tiles and win flags come first, then SetWinningTile, then the
 * local-yaku entries and options, then EvaluateWin.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "yaku_check_fixture.h"

// Whole evaluations of winning hands: the yakuman and local-yaku checks reach their result words
// and yakuman slots through the evaluation, the double forms replace their single forms, and a
// seat without a local yaku gets none of it.

namespace {

using rules_test::SetOptionOn;
using rules_test::Tile;
using rules_test::Tiles;

struct EvalCase {
    const char* name;
    const char* hand;   // the concealed tiles, the winning tile among them
    const char* melds;  // as for the check tables
    const char* win;
    bool ron;
    std::vector<int> localYaku;  // entries enabled at the seat
    // Runs last before the evaluation, so it can override the discards, seat wind, call count and
    // options set up until then.
    yaku_test::Prepare prepare;
    // A yakuman hand reads 256 plus the total value of its yakuman, so 258 is one double or two
    // singles. A value of -1 leaves the word unchecked.
    int code;  // bestResult word 0
    std::vector<std::pair<int, int>> words;
    // Pairs of slot and value; slots not listed are not compared. A listed 0 shows that a single
    // form was cleared when its double counted.
    std::vector<std::pair<int, int>> slots;
};

void PrintTo(const EvalCase& c, std::ostream* os) { *os << c.name; }

// The option forbids the double, so false allows it: the thirteen-sided kokushi then reads 258
// instead of 257.
void ThirteenWaitDouble(Player&, TableState&) { SetOptionOn(kOptionThirteenWaitNoDouble, false); }
void TankiDouble(Player&, TableState&) { SetOptionOn(kOptionSuuankouTankiNoDouble, false); }
void NineGatesDouble(Player&, TableState&) { SetOptionOn(kOptionPureNineGatesNoDouble, false); }
// The run 222m to 555m with 66m is worth 2 and suuankou stays beside it with 1, hence 259. Only
// suurenkou is replaced.
void TripletRunDouble(Player&, TableState&) { SetOptionOn(kOptionFourTripletRunNoDouble, false); }
// Undoes the fixture's discard and call and makes the seat the dealer, so a tsumo also counts as
// tenhou. With kokushi that is 1 + 1, or 258; enabling entry 112 clears both slots and puts 3 in
// slot 65, or 259.
void DealerFirstDraw(Player& p, TableState& t) {
    p.discards[0] = 0;
    p.seatWind = 1;
    t.CallsThisHand = 0;
}
void LocalYakuOff(Player&, TableState&) { SetOptionOn(kOptionLocalYakuGate, false); }
// Both slots keep their 1; only the han word drops, from 258 to 257.
void YakumanDoNotAddUp(Player&, TableState&) { SetOptionOn(kOptionYakumanAddUp, false); }

const EvalCase kCases[] = {
    {"kokushi", "19m19p19s12345677z", "", "7z", false, {}, nullptr, 257, {}, {{kSlotKokushi, 1}}},
    {"kokushi on a ron", "19m19p19s12345677z", "", "1m", true, {}, nullptr, 257, {}, {{kSlotKokushi, 1}}},
    {"kokushi thirteen-sided", "19m19p19s12345677z", "", "7z", false, {}, ThirteenWaitDouble, 258, {},
     {{kSlotKokushiThirteenWait, 2}, {kSlotKokushi, 0}}},
    {"suuankou", "111m222p333s444z55z", "", "4z", false, {}, nullptr, 257, {}, {{kSlotSuuankou, 1}}},
    {"suuankou single wait", "111m222p333s444z55z", "", "5z", false, {}, TankiDouble, 258, {},
     {{kSlotSuuankouTanki, 2}, {kSlotSuuankou, 0}}},
    {"nine gates", "11123455678999m", "", "5m", false, {}, nullptr, 257, {}, {{kSlotChuuren, 1}}},
    {"pure nine gates", "11123455678999m", "", "5m", false, {}, NineGatesDouble, 258, {},
     {{kSlotPureChuuren, 2}, {kSlotChuuren, 0}}},
    {"four triplets in a run with the pair beside", "22233344455566m", "", "6m", false, {}, TripletRunDouble, 259, {},
     {{kSlotFourTripletRunWithPair, 2}, {kSlotSuurenkou, 0}, {kSlotSuuankou, 1}}},
    {"dealer's first-draw kokushi with entry 112", "19m19p19s12345677z", "", "7z", false, {112}, DealerFirstDraw,
     259, {}, {{65, 3}, {kSlotKokushi, 0}, {kSlotTenhou, 0}}},
    {"dealer's first-draw kokushi without entry 112", "19m19p19s12345677z", "", "7z", false, {}, DealerFirstDraw,
     258, {}, {{65, 0}, {kSlotKokushi, 1}, {kSlotTenhou, 1}}},
    {"two yakuman counted as one", "19m19p19s12345677z", "", "7z", false, {},
     [](Player& p, TableState& t) {
         DealerFirstDraw(p, t);
         YakumanDoNotAddUp(p, t);
     },
     257, {}, {{kSlotKokushi, 1}, {kSlotTenhou, 1}}},
    {"entry 8 in word 45", "888999m123456p88p", "", "8m", false, {8}, nullptr, -1, {{45, 1}}, {}},
    {"entry 8 not enabled", "888999m123456p88p", "", "8m", false, {}, nullptr, -1, {{45, 0}}, {}},
    {"entry 8 with local yaku off", "888999m123456p88p", "", "8m", false, {8}, LocalYakuOff, -1, {{45, 0}}, {}},
    {"entries 56 and 70 together", "23456778999955m", "", "5m", false, {56, 70}, nullptr, -1, {{96, 3}, {111, 1}}, {}},
    {"entry 51 replaces chiitoitsu", "2244m6688p224466s", "", "6s", false, {51}, nullptr, -1,
     {{91, 3}, {kWordChiitoitsu, 0}}, {}},
    {"chiitoitsu without entry 51", "2244m6688p224466s", "", "6s", false, {}, nullptr, -1,
     {{91, 0}, {kWordChiitoitsu, 1}}, {}},
    {"entry 20 on a seven-pairs tsumo", "1133m5577p2244s66z", "", "6z", false, {20}, nullptr, -1, {{57, 1}}, {}},
    {"entry 21 admits all honours", "11122233345677z", "", "7z", false, {21}, nullptr, -1, {{58, 1}}, {}},
    {"entry 71 in slot 24", "555666111z55599s", "", "9s", false, {71}, nullptr, -1, {}, {{24, 1}}},
    {"entry 84 admits an open hand", "11156688m444z", "p222z", "8m", false, {84}, nullptr, 257, {}, {{37, 1}}},
    {"entry 84 not enabled", "11156688m444z", "p222z", "8m", false, {}, nullptr, 0, {}, {{37, 0}}},
    {"entries 99 and 101 two yakuman", "12345678922299m", "", "9m", false, {99, 101}, nullptr, 258, {},
     {{52, 1}, {54, 1}}},
};

class YakuEvaluationTest : public yaku_test::YakuCheckTest, public ::testing::WithParamInterface<EvalCase> {};

TEST_P(YakuEvaluationTest, WritesWordsAndSlots) {
    const EvalCase& c = GetParam();
    Player& p = Winner();
    for (const std::string& w : yaku_test::Words(c.melds)) {
        // The number of melds already laid is the next free slot, which is why each pass sets the
        // type.
        const int m = p.GetMeldCount();
        p.melds[m].type = w[0] == 'p' ? kMeldPon : w[0] == 'c' ? kMeldChi : w[0] == 'k' ? kMeldConcealedKan
                                                                              : w[0] == 'o' ? kMeldOpenKan
                                                                                            : kMeldAddedKan;
        const std::vector<TileCode> tiles = Tiles(w.substr(1));
        for (size_t k = 0; k < tiles.size() && k < 4; ++k) p.melds[m].tiles[k] = tiles[k] | kTileFaceUp;
    }
    std::vector<TileCode> hand = Tiles(c.hand);
    const TileCode win = Tile(c.win);
    // Takes out a single copy of the winning tile. It comes back below as the current discard on a
    // ron or as the last hand tile on a tsumo.
    for (size_t i = 0; i < hand.size(); ++i)
        if (TileIdentity(hand[i]) == TileIdentity(win)) {
            hand.erase(hand.begin() + static_cast<long>(i));
            break;
        }
    for (size_t i = 0; i < hand.size(); ++i) p.hand[i] = hand[i];
    p.SortHand();
    if (c.ron) {
        table->CurrentDiscard = win & kTileCurrentDiscardMask;
        table->LastDiscarder = &P(2);
        p.ronFlag = 1;
    } else {
        // Added after SortHand so that it stays last: index 13 with no melds, index 10 with one
        // pon.
        p.hand[hand.size()] = win;
        p.tsumoFlag = 1;
    }
    p.SetWinningTile();
    for (int e : c.localYaku) EnableLocalYaku(p, e);
    if (c.prepare) c.prepare(p, *table);

    p.EvaluateWin();
    if (c.code >= 0) {
        EXPECT_EQ(p.bestResult[kWordHan], c.code);
    }
    for (auto [word, value] : c.words) {
        EXPECT_EQ(p.bestResult[word], value) << "word " << word;
    }
    for (auto [slot, value] : c.slots) {
        EXPECT_EQ(p.yakumanSlots[slot], value) << "slot " << slot;
    }
}

INSTANTIATE_TEST_SUITE_P(Hands, YakuEvaluationTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EvalCase>& info) {
                             return yaku_test::CaseName(info.param.name, info.index);
                         });

}  // namespace
