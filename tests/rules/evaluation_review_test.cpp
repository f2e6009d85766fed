/*
 * Feeds laid-out winning hands to EvaluateWin and compares the result words with expected values.
 * Five tests are tables of cases for one shared runner, which lays out the seat, applies the
 * case's own preparation and then evaluates, in that order. The two joker tests take the same
 * steps themselves, because they swap the drawn tile after the layout. Several cases repeat a hand
 * with one option or wind changed, so that the difference in han can be put down to that change.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "evaluation_fixture.h"

// Real winning hands through the whole evaluation: han, fu, points and win class, with the
// situational yaku, the option switches and the dora counts that a player sees on the result.

namespace {

using rules_test::ExpectEvaluation;
using rules_test::LayOutWin;
using rules_test::RulesTest;
using rules_test::SetOptionOn;
using rules_test::Tile;
using rules_test::WinSetup;

using Prepare = std::function<void(Player&, TableState&)>;

// The tables fill this by position, so a new field belongs at the end, or all rows must change.
// The win class is 0 below the limit, 1 at 8000 points (12000 for the dealer) and 2 at 12000 for
// another seat. A yakuman has the same code as han and as class: 256 plus the number of yakuman,
// so 258 is two of them.
struct HandCase {
    const char* name;
    WinSetup win;
    Prepare prepare;
    int han;     // bestResult word 0 (and the evaluation's return)
    int fu;      // -1: not checked
    int points;
    int winClass;
    std::vector<std::pair<int, int>> words;  // further result words that must hold
};

// Gives a concealed hand a yaku where it may have no other: the concealed-kan ron in the fu table
// is worth exactly this one han.
void Riichi(Player& p, TableState&) { p.riichi = 1; }
void OptionOn(OptionId id, bool on) { SetOptionOn(id, on); }
// Entries are packed 28 to a mask word. Entry 51 is bit 23 of word 1 (51 / 28 = 1, remainder 23),
// and entry 49 is bit 21 of the same word.
void EnableLocalYaku(Player& p, int entry) { p.localYakuMasks[entry / 28] |= 1 << (entry % 28); }

class EvaluationReviewTest : public RulesTest {
protected:
    void Run(const std::vector<HandCase>& cases) {
        for (const HandCase& c : cases) {
            SCOPED_TRACE(c.name);
            // The cases need a fresh fixture, because LayOutWin leaves riichi, the options and the
            // wall as they are: the row with sanrenkou off directly follows the one that turns it
            // on. GoogleTest also calls SetUp before the test body and TearDown after it, so both
            // must bear being run twice in a row.
            SetUp();
            // LayOutWin does not set the wall count. Forty tiles keep the last-tile yaku out of
            // the ordinary cases, and a case that wants them sets 0 in its preparation, which runs
            // later.
            table->LiveTilesLeft = 40;
            Player& p = P(c.win.seat);
            // The discarder is the seat before the winner: seat 0 for seat 1, and seat 3 for the
            // dealer.
            LayOutWin(p, *table, c.win, P((c.win.seat + 3) % 4));
            // Preparation has to follow the layout, which rewrites the hand, the melds, the win
            // flags and the call count.
            if (c.prepare) c.prepare(p, *table);
            ExpectEvaluation(p, c.han, c.fu, c.points, c.words);
            // Read after ExpectEvaluation, since the evaluation made there is what fills
            // bestResult.
            EXPECT_EQ(p.bestResult[1], c.winClass);
            TearDown();
        }
    }
};

// The fu of the groups, the wait and the kind of win are added to 20 and rounded up to the next
// ten. The concealed kan of terminals gives 20 + 10 for a concealed ron + 32 for the kan + 2 for
// the single wait = 64, so 70. In the toitoi hand the triplet finished by ron counts as open,
// which gives 20 + 8 + 8 + 4 + 2 = 42, so 50, and leaves two concealed triplets, too few for word
// 25.
TEST_F(EvaluationReviewTest, FuOfRealHands) {
    // Points for a seat other than the dealer are fu * 2^(han + 2) * 4, rounded up to a hundred
    // and capped at 8000 up to four han. One han and 70 fu make 70 * 8 * 4 = 2240, so 2300. Three
    // han and 60 fu make 60 * 32 * 4 = 7680, so 7700, which stays just under the limit and keeps
    // class 0.
    Run({
        {"seven pairs with tanyao by tsumo", {"22m33m44p55p66s77s8s", "8s"}, nullptr, 3, 50, 6400, 0,
         {{6, 1}, {8, 1}, {28, 1}}},
        {"concealed kan of terminals, single wait", {"234p567p789s5s", "5s", true, "k1111m"}, Riichi, 1, 70, 2300, 0,
         {{11, 1}, {7, 0}}},
        {"open kan of simples", {"234p567p345m5s", "5s", true, "o6666s"}, nullptr, 1, 30, 1000, 0, {{8, 1}}},
        {"dragon pon, open", {"234m567p99p45s", "3s", true, "p777z"}, nullptr, 1, 30, 1000, 0, {{10, 1}}},
        {"toitoi with a ron-completed triplet", {"111m999p55s33z", "3z", true, "p222s"}, nullptr, 2, 50, 3200, 0,
         {{19, 2}, {25, 0}}},
        {"honitsu open with a white triplet", {"234m678m9m555z", "9m", true, "p777m"}, nullptr, 3, 40, 5200, 0,
         {{32, 2}, {10, 1}}},
        {"sankantsu", {"567p8s", "8s", true, "o2222m o3333p o4444s"}, nullptr, 3, 50, 6400, 0, {{26, 2}, {8, 1}}},
        // A local seven-pairs yaku takes chiitoitsu's place; the hand keeps its 50 fu.
        {"even seven pairs by ron", {"2m44m6688p224466s", "2m", true},
         [](Player& p, TableState&) { EnableLocalYaku(p, 51); }, 4, 50, 8000, 1, {{91, 3}, {28, 0}}},
        {"four-wind seven pairs by ron", {"1122z3344z55m66p7z", "7z", true},
         [](Player& p, TableState&) { EnableLocalYaku(p, 49); }, 3, 50, 6400, 0, {{89, 3}, {28, 0}}},
        {"four melds, single wait", {"5m", "5m", true, "p222m p333p c456s p777s"}, nullptr, 1, 30, 1000, 0,
         {{8, 1}, {19, 0}}},
        {"four pons, single wait", {"5m", "5m", true, "p222m p333p p444s p777s"}, nullptr, 3, 30, 3900, 0,
         {{8, 1}, {19, 2}}},
        {"three concealed kans", {"45m99p", "6m", false, "k1111m k2222p k3333s"}, nullptr, 5, 90, 8000, 1,
         {{6, 1}, {25, 2}, {26, 2}}},
        {"three-kan rinshan by tsumo", {"567p99p345s67s", "8s", false, "k1111m"},
         [](Player& p, TableState&) { p.replacementCount = 2; }, 3, 60, 7700, 0, {{103, 2}, {13, 0}, {6, 1}}},
    });
}

// The hand 222m333m444m can be read as triplets or as three equal runs, and the better reading
// wins. With both options off the triplets give sanankou 2, tanyao 1 and menzen tsumo 1, so 4 han.
// Sanrenkou adds 2 to that reading. With isshoku sanjun on, the runs reach 6 han instead, which
// the pinfu in word 7 and the 20 fu show. The South pon earns one han from the seat wind and a
// second one when the round is South too.
TEST_F(EvaluationReviewTest, StandardYakuOpenAndConcealed) {
    Run({
        {"shousangen with two dragon sets", {"23m678p666z77z", "4m", true, "p555z"}, nullptr, 4, 40, 8000, 1,
         {{27, 2}, {10, 2}}},
        {"shousangen for the dealer", {"23m678p666z77z", "4m", true, "p555z", 0}, nullptr, 4, 40, 12000, 1, {{27, 2}}},
        {"chinitsu open", {"234m678m9m345m", "9m", true, "p111m"}, nullptr, 5, -1, 8000, 1, {{36, 5}}},
        {"junchan concealed with pinfu", {"123m789m123p99s78s", "9s", true}, nullptr, 4, 30, 7700, 0,
         {{33, 3}, {20, 0}, {7, 1}}},
        {"chanta open with East", {"123m789p111z9s", "9s", true, "c789s"}, nullptr, 2, 30, 2000, 0,
         {{20, 1}, {10, 1}}},
        {"ittsu open", {"123m456m99p55s", "5s", true, "c789m"}, nullptr, 1, 30, 1000, 0, {{22, 1}}},
        {"sanshoku doujun open", {"123p123s456m9m", "9m", true, "c123m"}, nullptr, 1, 30, 1000, 0, {{21, 1}}},
        {"South pon for the South seat", {"234m567p99p45s", "3s", true, "p222z"}, nullptr, 1, 30, 1000, 0, {{10, 1}}},
        {"South pon in the South round", {"234m567p99p45s", "3s", true, "p222z", 1, 2}, nullptr, 2, 30, 2000, 0,
         {{10, 2}}},
        {"three triplets in a run, sanrenkou on", {"222m333m444m56p88s", "7p"},
         [](Player&, TableState&) { OptionOn(kOptionSanrenkou, true); }, 6, -1, 12000, 2, {{29, 2}, {25, 2}}},
        {"three triplets in a run, sanrenkou off", {"222m333m444m56p88s", "7p"}, nullptr, 4, 40, 8000, 1,
         {{29, 0}, {25, 2}}},
        {"three identical runs, isshoku sanjun on", {"222m333m444m56p88s", "7p"},
         [](Player&, TableState&) { OptionOn(kOptionIsshokuSanjun, true); }, 6, 20, 12000, 2, {{30, 2}, {7, 1}}},
        {"honroutou and toitoi clear chanta", {"111m999p111s9s", "9s", true, "p111z"}, nullptr, 7, -1, 12000, 2,
         {{19, 2}, {24, 2}, {20, 0}, {25, 2}, {10, 1}}},
        {"open tanyao by tsumo", {"234m567p88p45s", "3s", false, "c678s"}, nullptr, 1, 30, 1000, 0, {{8, 1}, {6, 0}}},
        // On a ron the triplet of the winning tile stays concealed when the reading puts the tile
        // in a run (here 5-6-7).
        {"sanankou on a ron that completes a run", {"444m56p777p888p44z", "7p", true}, nullptr, 2, 50, 3200, 0,
         {{25, 2}}},
        {"no sanankou when the ron tile makes the triplet", {"444m77p888p567s44z", "7p", true}, Riichi, 1, 50,
         1600, 0, {{25, 0}, {11, 1}}},
    });
}

TEST_F(EvaluationReviewTest, SituationalYakuAndTheirOptions) {
    // Waits on 5s and 8s. By itself it is worth 1 han on a ron (pinfu) and 2 on a tsumo (menzen
    // tsumo as well), so anything above that comes from the yaku under test.
    const char* pinfuHand = "234m567p99p345s67s";
    auto doubleRiichi = [](Player& p, TableState&) {
        p.riichi = 1;
        // Riichi flags on the very first discard are what raise word 11 from 1 to 2. The tile must
        // not be a wait of the hand: a 5s or 8s here would make the ron furiten and turn it into a
        // penalty.
        p.discards[0] = Tile("1z") | kTileRiichiDiscardFlags;
    };
    Run({
        {"double riichi", {pinfuHand, "8s", true}, doubleRiichi, 3, 30, 3900, 0, {{11, 2}}},
        {"double riichi as one han", {pinfuHand, "8s", true},
         [&](Player& p, TableState& t) {
             doubleRiichi(p, t);
             // Word 11 falls back to 1, so the total drops from 3 han to 2.
             OptionOn(kOptionDoubleRiichiTwoHan, false);
         },
         2, 30, 2000, 0, {{11, 1}}},
        {"ippatsu", {pinfuHand, "8s", true},
         [](Player& p, TableState&) { p.riichi = p.ippatsu = 1; }, 3, 30, 3900, 0, {{12, 1}}},
        {"ippatsu off", {pinfuHand, "8s", true},
         [](Player& p, TableState&) {
             p.riichi = p.ippatsu = 1;
             OptionOn(kOptionIppatsu, false);
         },
         2, 30, 2000, 0, {{12, 0}}},
        {"haitei", {pinfuHand, "8s"}, [](Player&, TableState& t) { t.LiveTilesLeft = 0; }, 3, 20, 2600, 0,
         {{16, 1}}},
        {"haitei off", {pinfuHand, "8s"},
         [](Player&, TableState& t) {
             // Replaces the 40 set by the runner, so that the option is the one thing that keeps
             // haitei out. Menzen tsumo and pinfu remain: 2 han at 20 fu, 1300 points.
             t.LiveTilesLeft = 0;
             OptionOn(kOptionHaitei, false);
         },
         2, 20, 1300, 0, {{16, 0}}},
        {"chankan", {pinfuHand, "8s", true}, [](Player&, TableState& t) { t.ChankanInProgress = 1; }, 2, 30, 2000, 0,
         {{14, 1}}},
        {"renhou as four han", {pinfuHand, "8s", true, "", 1, 1, true},
         [](Player&, TableState&) {
             // With neither option changed the same ron is a yakuman, as the next case shows. With
             // both set it is four han plus pinfu, 5 han in all.
             OptionOn(kOptionRenhouFourHan, true);
             OptionOn(kOptionRenhouYakumanOff, true);
         },
         5, 30, 8000, 1, {{34, 4}}},
        {"renhou as yakuman", {pinfuHand, "8s", true, "", 1, 1, true}, nullptr, 257, -1, 32000, 257, {}},
        {"tenhou", {pinfuHand, "8s", false, "", 0, 1, true}, nullptr, 257, -1, 48000, 257, {}},
        {"chiihou", {pinfuHand, "8s", false, "", 1, 1, true}, nullptr, 257, -1, 32000, 257, {}},
        {"three yakuman add up", {"555z666z777z111z2z", "2z"}, nullptr, 259, -1, 96000, 259, {}},
    });
}

// In the hand notation 0 is a red five, which counts in word 18 when the option for its suit is
// on. Dora indicators lie at Wall[130] and then Wall[128], and the ura at 131 and 129.
TEST_F(EvaluationReviewTest, DoraRedFivesAndUra) {
    Run({
        {"red five in a pon", {"234m678s44s67p", "8p", true, "p055p"},
         [](Player&, TableState&) { OptionOn(kOptionRedFiveCircles, true); }, 2, 30, 2000, 0, {{18, 1}, {8, 1}}},
        {"red five as the ron tile", {"234m678p345p44s67s", "0s", true},
         [](Player&, TableState&) { OptionOn(kOptionRedFiveBamboo, true); }, 3, 30, 3900, 0, {{18, 1}, {7, 1}}},
        {"red five without its option", {"234m678p345p44s67s", "0s", true}, nullptr, 2, 30, 2000, 0, {{18, 0}}},
        {"both indicators after a kan", {"234p567p345m5s", "5s", true, "o6666s"},
         [](Player&, TableState& t) {
             // One replacement draw brings the second indicator into play. The 5s pair gives two
             // dora and the 2p one, and tanyao makes it 4 han.
             t.ReplacementDraws = 1;
             t.Wall[130] = 0x0403;  // 4s: dora 5s
             t.Wall[128] = 0x0800;  // 1p: dora 2p
         },
         4, 30, 7700, 0, {{18, 3}}},
        {"one ura indicator by default", {"234p567p345m5s", "5s", true, "k6666s"},
         [](Player& p, TableState& t) {
             p.riichi = 1;
             // The second ura is in place but does not count by default: riichi, tanyao and the 2p
             // make 3 han. The next case lays out the same wall and turns the option off, so the
             // two 5s raise it to 5.
             t.ReplacementDraws = 1;
             t.Wall[131] = 0x0800;  // 1p: ura 2p
             t.Wall[129] = 0x0403;  // 4s: ura 5s
         },
         3, 50, 6400, 0, {{18, 1}}},
        {"an ura indicator per kan", {"234p567p345m5s", "5s", true, "k6666s"},
         [](Player& p, TableState& t) {
             p.riichi = 1;
             t.ReplacementDraws = 1;
             t.Wall[131] = 0x0800;
             t.Wall[129] = 0x0403;
             OptionOn(kOptionSingleUraIndicator, false);
         },
         5, 50, 8000, 1, {{18, 3}}},
        {"9m indicator makes 1m dora", {"123m567p99p345s67s", "8s", true},
         [](Player&, TableState& t) { t.Wall[130] = 0x1008; }, 2, 30, 2000, 0, {{18, 1}}},
        {"local dora of 7p and 9m", {"789m789p55p345s67s", "8s", true},
         [](Player&, TableState&) { OptionOn(kOptionDoraSevenCirclesNineCharacters, true); }, 2, 30, 2000, 0,
         {{66, 1}, {18, 0}}},
    });
}

}  // namespace

namespace {

// Run has no hook between finding the drawn tile and evaluating, so this test does the layout
// itself. The 1z passed as the winning tile merely fills the slot that the joker takes over.
TEST_F(EvaluationReviewTest, JokerDrawnOnARiichiIppatsuTsumo) {
    Player& p = P(1);
    table->LiveTilesLeft = 40;
    LayOutWin(p, *table, {"234m567p99p345s67s", "1z"}, P(0));
    // LayOutWin sorts the hand first and appends the winning tile afterwards, so the drawn tile
    // sits in the last occupied slot.
    const int last = p.CountHandTiles() - 1;
    p.hand[last] = kTileJoker | kTileWhite;
    p.riichi = p.ippatsu = 1;
    // The winning tile has to match the hand slot, or the evaluation would still be told that 1z
    // was drawn.
    p.winningTile = p.hand[last];
    // The joker stands for 5s or 8s: riichi, ippatsu, menzen tsumo and pinfu, 20 fu.
    EXPECT_EQ(p.EvaluateWin(), 4);
    EXPECT_EQ(p.bestResult[4], 20);
    // Four han at 20 fu: 20 * 64 * 4 = 5120, rounded up to 5200.
    EXPECT_EQ(p.bestResult[5], 5200);
    EXPECT_EQ(p.bestResult[7], 1);
    // Whatever tile the joker stood for, the hand and the winning tile must hold the joker again
    // after the evaluation.
    EXPECT_EQ(p.hand[last], kTileJoker | kTileWhite);
    EXPECT_EQ(p.winningTile, kTileJoker | kTileWhite);
}

}  // namespace

namespace {

// Where an option refuses a yakuman, the hand is scored by its ordinary yaku. All green without
// the dragon set becomes honitsu 3, iipeikou 1, the green dragon 1 and menzen tsumo 1, so 6 han.
// Nine gates limited to characters becomes concealed chinitsu 6 and menzen tsumo 1, so 7. The
// dealer's single yakuman pays 48000 instead of 32000.
TEST_F(EvaluationReviewTest, StandardYakumanOfRealHands) {
    Run({
        {"daisangen open", {"666z777z234m9m", "9m", true, "p555z"}, nullptr, 257, -1, 32000, 257, {}},
        {"shousuushii", {"111z222z333z4z567m", "4z"}, nullptr, 257, -1, 32000, 257, {}},
        {"daisuushii with suuankou", {"111z222z333z444z5m", "5m"}, nullptr, 258, -1, 64000, 258, {}},
        {"daisuushii as double", {"111z222z333z5m", "5m", true, "p444z"},
         [](Player&, TableState&) { OptionOn(kOptionDaisuushiiSingle, false); }, 258, -1, 64000, 258, {}},
        {"all green with a green-dragon triplet", {"223344s66688s66z", "6z"}, nullptr, 257, -1, 32000, 257, {}},
        {"all green refused without the dragon option", {"223344s66688s66z", "6z"},
         [](Player&, TableState&) { OptionOn(kOptionAllGreenDragonSet, false); }, 6, -1, 12000, 2, {{32, 3}}},
        {"chinroutou with suuankou", {"111m999m111p999s9p", "9p"}, nullptr, 258, -1, 64000, 258, {}},
        {"suukantsu", {"5m", "5m", true, "o2222m k3333p a4444s o7777z"}, nullptr, 257, -1, 32000, 257, {}},
        {"nine gates in circles", {"1112345678999p", "5p"}, nullptr, 257, -1, 32000, 257, {}},
        {"nine gates in circles, characters only", {"1112345678999p", "5p"},
         [](Player&, TableState&) { OptionOn(kOptionNineGatesAnySuit, false); }, 7, -1, 12000, 2, {{36, 6}}},
        {"dealer yakuman", {"666z777z234m9m", "9m", true, "p555z", 0}, nullptr, 257, -1, 48000, 257, {}},
    });
}

}  // namespace

namespace {

TEST_F(EvaluationReviewTest, JokerTakesTheIdentityWithTheMostYakuman) {
    // Waiting on South or red: as South all honours and four concealed triplets (two yakuman);
    // as red daisangen as well (three).
    Player& p = P(1);
    table->LiveTilesLeft = 40;
    LayOutWin(p, *table, {"555z666z77z111z22z", "1z"}, P(0));
    const int last = p.CountHandTiles() - 1;
    p.hand[last] = kTileJoker | kTileWhite;
    // Riichi and ippatsu are set but must not show in the result, as the yakuman code counts
    // yakuman alone.
    p.riichi = p.ippatsu = 1;
    p.winningTile = p.hand[last];
    // 259 is 256 + 3, and a result of 258 would mean that the South reading was kept.
    EXPECT_EQ(p.EvaluateWin(), 259);
    EXPECT_EQ(p.bestResult[5], 96000);
    // Tells the two readings apart, since daisangen needs the joker as the third red dragon.
    EXPECT_EQ(p.yakumanSlots[kSlotDaisangen], 1);
    EXPECT_EQ(p.hand[last], kTileJoker | kTileWhite);
}

}  // namespace
