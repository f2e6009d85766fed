#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "evaluation_fixture.h"
#include "rules/hand_decomposition.h"

namespace {

using rules_test::ExpectEvaluation;
using rules_test::LayOutWin;
using rules_test::RulesTest;
using rules_test::SetOptionField;
using rules_test::SetOptionOn;
using rules_test::Tile;
using rules_test::WinSetup;

class EvaluationTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        table->LiveTilesLeft = 40;
    }
    int Evaluate(const WinSetup& w) {
        Player& p = P(w.seat);
        LayOutWin(p, *table, w, P((w.seat + 3) % 4));
        return p.EvaluateWin();
    }
};

using Prepare = std::function<void(Player&, TableState&)>;

struct EvalCase {
    const char* name;
    WinSetup win;
    Prepare prepare;
    int han;
    int fu;
    int points;
    std::vector<std::pair<int, int>> words;  // further result words that must hold
};

void Riichi(Player& p, TableState&) { p.riichi = 1; }

TEST_F(EvaluationTest, HandsWithTheirHanFuAndPoints) {
    const std::vector<EvalCase> cases = {
        // Pinfu: 20 fu by tsumo, 30 by concealed ron, none on the no-tsumo-pinfu option.
        {"pinfu tsumo", {"234m567p99p345s67s", "8s"}, nullptr, 2, 20, 1300, {{6, 1}, {7, 1}}},
        {"pinfu ron", {"234m567p99p345s67s", "8s", true}, nullptr, 1, 30, 1000, {{7, 1}}},
        {"no pinfu on a tsumo by option", {"234m567p99p345s67s", "8s"},
         [](Player&, TableState&) { SetOptionOn(kOptionNoTsumoPinfu, true); }, 1, 30, 1000, {{7, 0}}},
        // Pinfu takes no wait fu even where another group reads as a closed wait.
        {"pinfu without wait fu", {"34556m234p678s99s", "4m", true}, nullptr, 1, 30, 1000, {{7, 1}}},
        {"edge wait is no pinfu", {"12m456p678s234s99p", "3m", true}, Riichi, 1, 40, 1300, {{7, 0}, {11, 1}}},
        {"closed wait is no pinfu", {"13m456p678s234s99p", "2m", true}, Riichi, 1, 40, 1300, {{7, 0}}},
        {"the 4 of 2-3-4 is two-sided", {"23m456p678s345s99p", "4m", true}, Riichi, 2, 30, 2000, {{7, 1}}},
        // Seven pairs, iipeikou and ryanpeikou.
        {"ryanpeikou beats seven pairs", {"112233m445566p7s", "7s", true}, nullptr, 3, 40, 5200,
         {{31, 3}, {9, 0}, {28, 0}}},
        {"iipeikou", {"11223m456p789s55s", "3m"}, nullptr, 2, 30, 2000, {{9, 1}, {6, 1}}},
        {"seven pairs alone", {"11m22m99m22p99p11s9s", "9s", true}, nullptr, 1, 50, 1600,
         {{28, 1}, {20, 0}, {33, 0}, {24, 0}, {9, 0}}},
        {"seven pairs with tanyao and riichi", {"22m33m44p55p66s77s8s", "8s", true}, Riichi, 3, 50, 6400,
         {{8, 1}, {11, 1}, {28, 1}}},
        {"seven pairs of terminals and honours", {"11m99m11p99p11s99s1z", "1z"}, nullptr, 4, 50, 8000,
         {{24, 2}, {20, 0}, {28, 1}, {10, 0}, {1, 1}}},
        // Hands the two greedy orders refuse.
        {"44555677788899m", {"4455567778889m", "9m", true}, nullptr, 7, -1, 12000, {{36, 6}, {9, 1}, {1, 2}}},
        {"666677788899m with an East pair", {"666677788899m1z", "1z"}, nullptr, 5, -1, 8000, {{32, 3}, {9, 1}}},
        // Winds and dragons.
        {"double East for the dealer", {"111z234m567p99p45s", "3s", false, "", 0}, nullptr, 3, 30, 5800, {{10, 2}}},
        {"double-wind pair is 4 fu", {"11z234m567p345s67s", "8s", true, "", 0}, Riichi, 1, 40, 2000, {{7, 0}}},
        // Dora: indicator 4m, ura 8p, a red five of characters.
        {"dora, red five and ura", {"340m567m34p678s99p", "2p", true},
         [](Player& p, TableState& t) {
             p.riichi = 1;
             SetOptionOn(kOptionRedFiveCharacters, true);
             t.Wall[130] = 0x1003;
             t.Wall[131] = 0x0807;
         },
         7, 30, 12000, {{18, 5}, {7, 1}, {11, 1}}},
        {"only dora is no win", {"567p345s78s99s", "6s", true, "c234m"},
         [](Player&, TableState& t) { t.Wall[130] = 0x0803; }, 0, 0, 0, {{18, 0}}},
        // Open hands.
        {"open tanyao, no fu parts", {"567p345s67s55p", "8s", true, "c234m"}, nullptr, 1, 20, 700, {{8, 1}}},
        {"open tanyao off", {"567p345s67s55p", "8s", true, "c234m"},
         [](Player&, TableState&) { SetOptionOn(kOptionOpenTanyao, false); }, 0, 0, 0, {}},
        // Three-colour triplets: 2 han open or concealed.
        {"sanshoku doukou concealed", {"222m222p222s56m99p", "7m"}, nullptr, 5, -1, 8000, {{23, 2}, {25, 2}, {6, 1}}},
        {"sanshoku doukou open", {"222m222p567m9p", "9p", true, "p222s"}, nullptr, 2, 40, 2600, {{23, 2}, {25, 0}}},
        // Counted limit: thirteen han.
        {"thirteen han", {"1122334455667m", "7m"},
         [](Player& p, TableState&) {
             p.riichi = 1;
             p.ippatsu = 1;
         },
         13, -1, 32000, {{1, 5}, {31, 3}, {36, 6}, {7, 1}}},
        {"sanbaiman", {"1122334455667m", "7m", true}, Riichi, 11, -1, 24000, {{1, 4}, {31, 3}, {7, 1}}},
        {"sanbaiman for the dealer", {"1122334455667m", "7m", true, "", 0}, Riichi, 11, -1, 36000, {{1, 4}}},
        {"baiman", {"223344567m78m99m", "6m", true}, Riichi, 9, -1, 16000, {{1, 3}, {9, 1}, {7, 1}}},
        // Situational yaku on the last tile.
        {"rinshan on the last tile, no haitei", {"234m567p99p345s67s", "8s"},
         [](Player& p, TableState& t) {
             p.replacementCount = 1;
             t.LiveTilesLeft = 0;
         },
         3, 20, 2600, {{13, 1}, {16, 0}}},
        {"houtei", {"234m567p99p345s67s", "8s", true}, [](Player&, TableState& t) { t.LiveTilesLeft = 0; }, 2, 30,
         2000, {{17, 1}}},
    };
    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Player& p = P(c.win.seat);
        LayOutWin(p, *table, c.win, P((c.win.seat + 3) % 4));
        if (c.prepare) c.prepare(p, *table);
        ExpectEvaluation(p, c.han, c.fu, c.points, c.words);
        TearDown();
    }
}

TEST_F(EvaluationTest, DecompositionsInOrderOfTheSearch) {
    // 111222333m: three triplets or three runs; the higher points win.
    Player& p = P(1);
    LayOutWin(p, *table, {"111222333m456p9s", "9s"}, P(0));
    ASSERT_GT(p.EvaluateWin(), 0);
    // Triplets: menzen tsumo + sanankou = 3 han; runs: menzen tsumo + iipeikou... the triplet
    // reading scores more.
    EXPECT_EQ(p.bestResult[25], 2);
    EXPECT_EQ(p.bestGroupTiles[0], p.bestGroupTiles[8]);  // the first group is a triplet

    // On a ron the triplets are not concealed (the ron tile completes one): runs win ties.
    LayOutWin(p, *table, {"11122233m456p99s", "3m", true}, P(0));
    p.riichi = 1;
    ASSERT_GT(p.EvaluateWin(), 0);
    EXPECT_EQ(p.bestResult[25], 0);
}

TEST_F(EvaluationTest, RonThatCompletesIrregularShapes) {
    Player& p = P(2);
    LayOutWin(p, *table, {"11m22m99m22p99p11s9s", "9s", true}, P(1));
    EXPECT_EQ(p.EvaluateWin(), 1);
    EXPECT_EQ(p.pairTiles[0], Tile("9s"));
    EXPECT_EQ(p.sevenPairsLayout, 1);
    // Thirteen orphans: no standard yakuman check yet, but the shape is admitted: its pass runs
    // with the groups cleared and finds no regular yaku.
    LayOutWin(p, *table, {"19m19p19s1234567z", "1m", true}, P(1));
    EXPECT_TRUE(p.IsCompleteHand(Tile("1m")));
    p.EvaluateWin();
    for (TileCode g : p.groupTiles) EXPECT_EQ(g, 0u);
}

TEST_F(EvaluationTest, FuritenRonIsAPenalty) {
    Player& p = P(1);
    LayOutWin(p, *table, {"234m567p99p345s67s", "8s", true}, P(0));
    p.discards[0] = Tile("5s") | kTileFaceUp;  // a wait of the hand
    EXPECT_EQ(p.EvaluateWin(), -1);
    EXPECT_EQ(p.furiten, 1);
    EXPECT_EQ(p.bestResult[3], 1);
    EXPECT_EQ(p.bestResult[5], -8000);
    EXPECT_EQ(p.bestResult[1], -2);
    EXPECT_EQ(p.result[0], -1);

    // A tsumo is never a penalty.
    LayOutWin(p, *table, {"234m567p99p345s67s", "8s"}, P(0));
    EXPECT_EQ(p.EvaluateWin(), 2);

    // Another seat's last discard is a wait: furiten for this discard.
    p.furiten = 0;
    p.discards[0] = 0;
    LayOutWin(p, *table, {"234m567p99p345s67s", "8s", true}, P(0));
    AddToRow(3, Tile("5s"));
    EXPECT_EQ(p.EvaluateWin(), -1);
    // ... but not in riichi.
    p.furiten = 0;
    p.riichi = 1;
    EXPECT_EQ(p.EvaluateWin(), 2);

    // The dealer's penalty and the fixed penalty option.
    Player& d = P(0);
    LayOutWin(d, *table, {"234m567p99p345s67s", "8s", true, "", 0}, P(3));
    d.furiten = 1;
    EXPECT_EQ(d.EvaluateWin(), -1);
    EXPECT_EQ(d.bestResult[5], -12000);
    SetOptionField(kOptionFuritenRonPenalty, 0x4000000);
    EXPECT_EQ(d.EvaluateWin(), -1);
    EXPECT_EQ(d.bestResult[5], 0);
    EXPECT_EQ(d.bestResult[1], 0);
}

TEST_F(EvaluationTest, TwoHanAfterFiveDealerRepeats) {
    SetOptionOn(kOptionTwoHanAtFiveRepeats, true);
    table->DealerRepeats = 5;
    Player& p = P(1);
    LayOutWin(p, *table, {"234m567p99p345s67s", "8s", true}, P(0));
    EXPECT_EQ(p.EvaluateWin(), 0);
    EXPECT_EQ(p.bestResult[0], 1);  // the result keeps what was found
    LayOutWin(p, *table, {"234m567p99p345s67s", "8s"}, P(0));
    EXPECT_EQ(p.EvaluateWin(), 2);
    table->DealerRepeats = 4;
    LayOutWin(p, *table, {"234m567p99p345s67s", "8s", true}, P(0));
    EXPECT_EQ(p.EvaluateWin(), 1);
}

TEST_F(EvaluationTest, HandThatIsNotCompleteScoresNothing) {
    Player& p = P(1);
    LayOutWin(p, *table, {"234m567p99p345s68s", "1s", true}, P(0));
    p.riichi = 1;
    EXPECT_EQ(p.EvaluateWin(), 0);
    EXPECT_EQ(p.bestResult[5], 0);
}

TEST_F(EvaluationTest, DoraIndicatorsAndUra) {
    Player& p = P(1);
    LayOutWin(p, *table, {"234m567p99p345s67s", "8s", true}, P(0));
    p.riichi = 1;
    table->Wall[130] = 0x0808;  // 9p: dora 1p (none)
    table->Wall[128] = 0x0807;  // 8p: dora 9p (two), revealed after one kan
    table->Wall[131] = 0x0402;  // ura 3s -> 4s (one)
    table->Wall[129] = 0x1001;  // second ura 2m -> 3m (one)
    p.PrepareMeldsWork();
    ASSERT_TRUE(p.DecomposeWith(6, Tile("8s")));  // pair 99p at slots 6-7 of the prepared work
    EXPECT_EQ(p.CountDora(), 1);         // one indicator, one ura
    table->ReplacementDraws = 1;
    EXPECT_EQ(p.CountDora(), 3);  // two indicators count whatever the first-only option says
    SetOptionOn(kOptionSingleUraIndicator, false);
    EXPECT_EQ(p.CountDora(), 4);  // one ura per replacement draw as well
    SetOptionOn(kOptionUraDora, false);
    EXPECT_EQ(p.CountDora(), 2);
    p.riichi = 0;
    SetOptionOn(kOptionUraDora, true);
    EXPECT_EQ(p.CountDora(), 2);  // no ura without riichi
}

TEST_F(EvaluationTest, FuParts) {
    struct FuCase {
        const char* name;
        WinSetup win;
        int fu;
    };
    const FuCase cases[] = {
        {"concealed kan of terminals", {"234m567p99p67s", "8s", true, "k1111s"}, 70},  // 30 + 32
        {"concealed kan of simples", {"234m567p99p67s", "8s", true, "k5555s"}, 50},
        {"open pon of honours", {"234m567p99p67s", "8s", true, "p777z"}, 30},
        {"tanki on a pair", {"234m567p345s678s9p", "9p", true}, 40},
    };
    for (const FuCase& c : cases) {
        SCOPED_TRACE(c.name);
        Player& p = P(1);
        LayOutWin(p, *table, c.win, P(0));
        p.riichi = 1;
        p.EvaluateWin();
        EXPECT_EQ(p.bestFu, c.fu);
        EXPECT_EQ(p.bestResult[7], 0);  // no pinfu with any meld, a concealed kan included
    }
}

// ---------------------------------------------------------------------------------------------
// Points and classes

int Formula(int han, int fu, bool dealer) {
    long long points = static_cast<long long>(fu) << (han + 2);
    points *= dealer ? 6 : 4;
    points = (points + 99) / 100 * 100;
    const long long cap = dealer ? 12000 : 8000;
    return static_cast<int>(points > cap ? cap : points);
}

TEST_F(EvaluationTest, PointsTablesMatchTheFormula) {
    for (int dealer = 0; dealer < 2; ++dealer) {
        Player& p = P(dealer ? 0 : 1);
        for (int han = 1; han <= 4; ++han) {
            for (int fu = 20; fu <= 150; fu += 10) {
                p.result[0] = han;
                EXPECT_EQ(p.PointsFor(fu), Formula(han, fu, dealer)) << han << " han " << fu << " fu dealer " << dealer;
            }
        }
    }
}

TEST_F(EvaluationTest, LimitsAndYakumanPoints) {
    const struct {
        int h;
        int dealer;
        int other;
    } cases[] = {
        {5, 12000, 8000},   {6, 18000, 12000},   {7, 18000, 12000},   {8, 24000, 16000},    {9, 24000, 16000},
        {10, 36000, 24000}, {12, 36000, 24000},  {13, 48000, 32000},  {20, 48000, 32000},   {257, 48000, 32000},
        {258, 96000, 64000}, {265, 432000, 288000}, {266, 48000, 32000}, {272, 480000, 320000},
    };
    for (const auto& c : cases) {
        P(0).result[0] = c.h;
        P(1).result[0] = c.h;
        EXPECT_EQ(P(0).PointsFor(30), c.dealer) << c.h;
        EXPECT_EQ(P(1).PointsFor(30), c.other) << c.h;
    }
    // Penalties by option.
    const struct {
        uint32_t option;
        int dealer;
        int other;
    } penalties[] = {{0x1000000, -12000, -8000}, {0x2000000, -12000, -12000}, {0x4000000, 0, 0}};
    for (const auto& c : penalties) {
        SetOptionField(kOptionFuritenRonPenalty, c.option);
        for (int h : {0, -1}) {
            P(0).result[0] = h;
            P(1).result[0] = h;
            EXPECT_EQ(P(0).PointsFor(30), c.dealer);
            EXPECT_EQ(P(1).PointsFor(30), c.other);
        }
    }
}

TEST_F(EvaluationTest, WinClassByPoints) {
    const struct {
        int points;
        int dealer;
        int other;
    } cases[] = {
        {8000, 0, 1},  {12000, 1, 2}, {16000, 0, 3},  {18000, 2, 0}, {24000, 3, 4},
        {32000, 0, 5}, {36000, 4, 0}, {48000, 5, 0},  {7700, 0, 0},  {96000, 0, 0},
    };
    for (const auto& c : cases) {
        P(0).bestResult[5] = c.points;
        P(1).bestResult[5] = c.points;
        P(0).ClassifyWin();
        P(1).ClassifyWin();
        EXPECT_EQ(P(0).bestResult[1], c.dealer) << c.points;
        EXPECT_EQ(P(1).bestResult[1], c.other) << c.points;
    }
    // Penalty classes: -1 on a tsumo or without furiten, else -2.
    Player& p = P(1);
    p.bestResult[5] = -8000;
    p.furiten = 1;
    p.ClassifyWin();
    EXPECT_EQ(p.bestResult[1], -2);
    p.furiten = 0;
    p.ClassifyWin();
    EXPECT_EQ(p.bestResult[1], -1);
    P(0).bestResult[5] = -8000;
    P(0).ClassifyWin();
    EXPECT_EQ(P(0).bestResult[1], 0);
}

// ---------------------------------------------------------------------------------------------
// Every complete one-suit hand

// A reference test written plainly: some pair, then any group removed in any order.
bool ReferenceGroups(int* c, int groups) {
    if (groups == 0) {
        for (int k = 0; k < 9; ++k) {
            if (c[k]) return false;
        }
        return true;
    }
    for (int k = 0; k < 9; ++k) {
        if (c[k] >= 3) {
            c[k] -= 3;
            const bool ok = ReferenceGroups(c, groups - 1);
            c[k] += 3;
            if (ok) return true;
        }
        if (k <= 6 && c[k] && c[k + 1] && c[k + 2]) {
            --c[k], --c[k + 1], --c[k + 2];
            const bool ok = ReferenceGroups(c, groups - 1);
            ++c[k], ++c[k + 1], ++c[k + 2];
            if (ok) return true;
        }
    }
    return false;
}

bool ReferenceComplete(int* c) {
    int pairs = 0;
    for (int k = 0; k < 9; ++k) pairs += c[k] == 2;
    bool sevenPairs = pairs == 7;
    for (int k = 0; k < 9; ++k) sevenPairs = sevenPairs && (c[k] == 0 || c[k] == 2);
    if (sevenPairs) return true;
    for (int k = 0; k < 9; ++k) {
        if (c[k] < 2) continue;
        c[k] -= 2;
        const bool ok = ReferenceGroups(c, 4);
        c[k] += 2;
        if (ok) return true;
    }
    return false;
}

TEST_F(EvaluationTest, EveryCompleteOneSuitHandIsRecognised) {
    Player& p = P(1);
    p.riichi = 1;  // every complete hand then has a yaku
    int c[9] = {};
    int complete = 0, checked = 0;
    // Walk every count vector with 0-4 copies of each number and 14 tiles.
    std::function<void(int, int)> walk = [&](int k, int left) {
        if (k == 9) {
            if (left != 0) return;
            ++checked;
            const bool expected = ReferenceComplete(c);
            for (TileCode& t : p.hand) t = 0;
            int n = 0;
            for (int x = 0; x < 9; ++x) {
                for (int i = 0; i < c[x]; ++i) p.hand[n++] = 0x0800 + x;
            }
            ASSERT_EQ(p.IsCompleteHand(0) != 0, expected) << checked;
            bool found = false;
            for (int pos = 0; pos < 14 && !found; ++pos) found = p.DecomposeWith(pos, 0) != 0;
            ASSERT_EQ(found, expected) << checked;
            if (expected) {
                ++complete;
                p.tsumoFlag = 1;
                p.ronFlag = 0;
                p.winningTile = p.hand[13];
                ASSERT_GT(p.EvaluateWin(), 0) << checked;
            }
            return;
        }
        for (int v = 0; v <= 4 && v <= left; ++v) {
            c[k] = v;
            walk(k + 1, left - v);
        }
        c[k] = 0;
    };
    walk(0, 14);
    EXPECT_GT(complete, 1000);
    EXPECT_GT(checked, complete);
}

}  // namespace

namespace {

TEST_F(EvaluationTest, JokerOnARiichiIppatsuTsumo) {
    Player& p = P(1);
    LayOutWin(p, *table, {"234m567p99p345s67s", "5z"}, P(0));
    const int last = p.CountHandTiles() - 1;
    p.hand[last] |= kTileJoker;
    p.winningTile = p.hand[last];
    p.riichi = 1;
    p.ippatsu = 1;
    // Riichi, ippatsu, menzen tsumo, pinfu: the joker stands for the 5s or the 8s.
    EXPECT_EQ(p.EvaluateWin(), 4);
    EXPECT_EQ(p.bestResult[5], 5200);
    EXPECT_EQ(p.bestResult[2], 0);
    EXPECT_EQ(p.hand[last], kTileJoker | kTileWhite);  // restored
    EXPECT_EQ(p.winningTile, kTileJoker | kTileWhite);

    // A joker that completes nothing.
    LayOutWin(p, *table, {"1234m567p99p135s", "5z"}, P(0));
    p.hand[p.CountHandTiles() - 1] |= kTileJoker;
    p.winningTile = kTileJoker | kTileWhite;
    p.riichi = p.ippatsu = 1;
    EXPECT_EQ(p.EvaluateWin(), 0);
    EXPECT_EQ(p.bestResult[2], 1);
    EXPECT_EQ(p.bestResult[5], -8000);  // the penalty value by option
}

TEST_F(EvaluationTest, MirrorDiscardWin) {
    SetOptionOn(kOptionFiveDealerDiscards, true);
    Player& p = P(2);
    LayOutWin(p, *table, {"234m567p99p345s68s", "1z", true}, P(1));
    const char* row[5] = {"1m", "9p", "1z", "2z", "5s"};
    for (int i = 0; i < 5; ++i) {
        P(0).discards[i] = Tile(row[i]) | kTileFaceUp;
        p.discards[i] = Tile(row[i]) | kTileFaceUp;
    }
    table->CurrentDiscard = Tile("5s");
    p.ronFlag = 0;
    EXPECT_EQ(p.EvaluateWin(), 1);
    EXPECT_EQ(p.bestResult[68], 1);
    EXPECT_EQ(p.bestResult[5], 8000);
    EXPECT_EQ(p.bestResult[1], 1);
    EXPECT_EQ(p.ronFlag, 1);
    EXPECT_EQ(TileIdentity(p.bestGroupTiles[4]), Tile("5s"));
    // A claimed discard breaks the mirror.
    p.discards[2] |= kTileClaimed;
    EXPECT_EQ(p.CheckMirrorDiscardWin(), 0);
}

TEST_F(EvaluationTest, SecondRoundAsNorthUnderMatchLengthFour) {
    SetOptionField(kOptionMatchLength, 4);
    Player& p = P(1);
    // A North triplet in the second wind round counts as the round wind.
    LayOutWin(p, *table, {"444z234m567p99p45s", "3s", true, "", 1, 2}, P(0));
    EXPECT_EQ(p.EvaluateWin(), 1);
    EXPECT_EQ(p.bestResult[10], 1);
    SetOptionField(kOptionMatchLength, 2);
    EXPECT_EQ(p.EvaluateWin(), 0);  // South round: North is no yakuhai
}

TEST_F(EvaluationTest, ThirteenSidedWaitFuriten) {
    Player& p = P(1);
    LayOutWin(p, *table, {"19m19p19s1234567z", "5z", true}, P(0));
    ASSERT_EQ(p.IsThirteenOrphansThirteenWait(), 1);
    p.discards[0] = Tile("9s") | kTileFaceUp;
    EXPECT_EQ(p.IsFuriten(), 0);  // only the current discard itself counts
    SetOptionOn(kOptionThirteenWaitOwnDiscardsFuriten, false);
    EXPECT_EQ(p.IsFuriten(), 1);  // any terminal or honour among the own discards
}

}  // namespace

namespace {

TEST_F(EvaluationTest, TheDecompositionWithTheMostYakumanIsKept) {
    Player& p = P(1);
    // As runs (234s three times, 666s) only all-green; as triplets also four concealed triplets.
    LayOutWin(p, *table, {"222333444666s8s", "8s"}, P(0));
    p.PrepareMeldsWork();
    ASSERT_TRUE(p.DecomposeWith(12, 0));
    ASSERT_EQ(p.CheckRyuuiisou(), 1) << "the all-green check on an all-green hand";
    EXPECT_EQ(p.EvaluateWin(), 258);
    EXPECT_EQ(p.bestResult[1], 258);
    EXPECT_EQ(p.bestResult[5], 64000);
    EXPECT_EQ(p.yakumanSlots[kSlotRyuuiisou], 1);
    EXPECT_EQ(p.yakumanSlots[kSlotSuuankou], 1);
    EXPECT_EQ(p.bestGroupTiles[0], p.bestGroupTiles[8]);  // the triplet reading
    // Without adding yakuman up the code is a single yakuman.
    SetOptionOn(kOptionYakumanAddUp, false);
    EXPECT_EQ(p.EvaluateWin(), 257);
    EXPECT_EQ(p.bestResult[5], 32000);

    // A yakuman ron while furiten is still a penalty.
    SetOptionOn(kOptionYakumanAddUp, true);
    LayOutWin(p, *table, {"222333444666s8s", "8s", true}, P(0));
    p.furiten = 1;
    EXPECT_EQ(p.EvaluateWin(), -1);
    EXPECT_EQ(p.bestResult[3], 1);
}

}  // namespace
