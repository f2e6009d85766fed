// The computer seat's Player operations on a real table: plan, discard, calls, safe tiles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/cpu_opponents.h"
#include "options/config.h"
#include "rules/player.h"
#include "rules/rules_fixture.h"
#include "rules/table_state.h"
#include "rules/tile_code.h"

namespace {

using rules_test::Tile;
using rules_test::Tiles;

// The rules fixture's table and seats, with the computer opponents installed and a live wall.
class PlayerCpuTest : public rules_test::RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        InstallCpuOpponents();
        table->LiveTilesLeft = 70;
        table->NextDrawIndex = 52;
        table->VisibleTiles = {static_cast<uint16_t>(Tile("9s"))};
    }

    // Seat 1, a computer seat, with the given character parameters and hand.
    Player& Cpu(const std::string& hand, CharacterParams params = {}) {
        Player& p = *seats[1];
        p.params = params;
        p.ResetForHand();
        const std::vector<TileCode> tiles = Tiles(hand);
        for (size_t i = 0; i < tiles.size(); ++i) p.hand[i] = tiles[i];
        p.SortHand();
        return p;
    }

    static CharacterParams Params(int aimingScale, std::vector<std::pair<int, int>> pairs = {}, int grade = 2) {
        CharacterParams p;
        p[CharacterParams::kGrade] = grade;
        p[CharacterParams::kTanyaoChanta] = 2;
        p[CharacterParams::kAimingScale] = aimingScale;
        for (size_t i = 0; i < pairs.size() && i < 5; ++i) {
            p[7 + 2 * i] = pairs[i].first;
            p[8 + 2 * i] = pairs[i].second;
        }
        return p;
    }

    // Seat `from` discards `tile` as the match would: into its row, the visible tiles and
    // the current discard.
    void Discard(int from, const std::string& tile) {
        Player& p = *seats[from];
        const TileCode t = Tile(tile);
        p.discards[p.CountDiscards()] = t | kTileFaceUp;
        table->VisibleTiles.insert(static_cast<uint16_t>(t));
        table->CurrentDiscard = t & kTileCurrentDiscardMask;
        table->LastDiscarder = &p;
    }

};

constexpr const char* kSimpleHand = "234m345p678s2256m8p";  // tanyao and pinfu shapes, no honours

TEST_F(PlayerCpuTest, PinfuAndTanyaoShareOddsAndTheLowerIdWins) {
    Player& p = Cpu(kSimpleHand, Params(0));
    p.PlanTargetYaku();
    ASSERT_TRUE(p.targetEstimates.count(1));
    ASSERT_TRUE(p.targetEstimates.count(2));
    EXPECT_EQ(p.targetEstimates[1].probability, p.targetEstimates[2].probability);
    EXPECT_GT(p.targetEstimates[1].probability, 0.0);
    EXPECT_EQ(p.FollowedTarget(), 1);
    EXPECT_EQ(std::next(p.rankedTargets.begin())->second, 2);
}

TEST_F(PlayerCpuTest, AZeroWeightExcludesATarget) {
    Player& p = Cpu(kSimpleHand, Params(0, {{1, 0}}));
    p.PlanTargetYaku();
    EXPECT_FALSE(p.targetEstimates.count(1));
    EXPECT_EQ(p.FollowedTarget(), 2);
}

// The target a ranking should follow: the highest odds (times han when weighted by han),
// the lower id on a tie.
int BestTarget(const TargetEstimateMap& estimates, bool byHan) {
    double best = -1;
    int bestId = 0;
    for (const auto& [id, e] : estimates) {
        const double value = byHan ? e.probability * e.han : e.probability;
        if (value > best) best = value, bestId = id;
    }
    return bestId;
}

TEST_F(PlayerCpuTest, PreferenceAndAimingScaleSteerTheRanking) {
    // Toitoi has the best odds, four concealed triplets the best odds times han.
    const char* hand = "111m222p333s4567m9p";
    Player& low = Cpu(hand, Params(0));
    low.PlanTargetYaku();
    ASSERT_EQ(low.targetEstimates.size(), 2u);
    EXPECT_EQ(low.FollowedTarget(), BestTarget(low.targetEstimates, false));
    EXPECT_EQ(low.FollowedTarget(), 5);
    for (int scale = 1; scale <= 4; ++scale) {
        Player& high = Cpu(hand, Params(scale));
        high.PlanTargetYaku();
        EXPECT_EQ(high.FollowedTarget(), BestTarget(high.targetEstimates, true)) << scale;
        EXPECT_EQ(high.FollowedTarget(), 22) << scale;
    }
    // A strong preference lifts a target.
    Player& fan = Cpu(hand, Params(0, {{22, 10}}));
    fan.PlanTargetYaku();
    EXPECT_EQ(fan.FollowedTarget(), 22);
}

TEST_F(PlayerCpuTest, ATargetWithZeroOddsLeavesTheRanking) {
    const char* kokushi = "19m19p19s1234567z";
    Player& p = Cpu(kokushi, Params(0));
    p.PlanTargetYaku();
    ASSERT_TRUE(p.targetEstimates.count(21));
    EXPECT_EQ(p.FollowedTarget(), 21);
    // The same hand with every other red dragon seen: the pair can still come, so odds stay;
    // with the hand one orphan short and all copies of that orphan seen, the odds are 0.
    Player& q = Cpu("19m19p19s123456z5m", Params(0));
    for (int i = 0; i < 4; ++i) table->VisibleTiles.insert(static_cast<uint16_t>(kTileRed));
    q.PlanTargetYaku();
    EXPECT_FALSE(q.targetEstimates.count(21));
    for (const auto& [value, id] : q.rankedTargets) EXPECT_NE(id, 21);
}

TEST_F(PlayerCpuTest, NoPassingScoreLeavesTheRankingEmptyAndTheDefaultDiscards) {
    Player& p = Cpu("147m258p369s1357z", Params(0));
    p.rankedTargets.emplace(1.0, 21);  // left from an earlier hand
    p.PlanTargetYaku();
    EXPECT_TRUE(p.rankedTargets.empty());
    EXPECT_EQ(p.FollowedTarget(), 0);
    // No target, the neutral tendency and no two tiles that connect: every weight is 0, so the
    // last slot in tile order goes, the red dragon in slot 12.
    const unsigned choice = p.ChooseDiscard();
    EXPECT_EQ(choice & 0xFFFF, Tile("7z"));
    EXPECT_EQ(choice >> 16, 12u);
    EXPECT_EQ(p.DecidePon(), 0);
}

TEST_F(PlayerCpuTest, PlanIsTheSameForTheSameTable) {
    Player& p = Cpu(kSimpleHand, Params(3));
    p.PlanTargetYaku();
    const TargetEstimateMap first = p.targetEstimates;
    const RankedTargetMap ranked = p.rankedTargets;
    p.PlanTargetYaku();
    ASSERT_EQ(p.targetEstimates.size(), first.size());
    for (const auto& [id, e] : first) EXPECT_EQ(p.targetEstimates[id].probability, e.probability);
    EXPECT_EQ(p.rankedTargets, ranked);
}

// The plan reads the table and the whole hand, and every target stores what its own estimator
// finds on that table, with its own plan parameter and han.
TEST_F(PlayerCpuTest, EveryTargetStoresItsEstimatorsOdds) {
    table->LiveTilesLeft = 69;
    table->VisibleTiles.insert(static_cast<uint16_t>(Tile("5p")));
    table->VisibleTiles.insert(static_cast<uint16_t>(Tile("7z")));
    struct Case {
        const char* hand;
        int id;
    };
    const Case cases[] = {
        {"19m19p19s1234z5567z", 21}, {"111m222p333s44z567z", 22}, {"55566677z123m45p8s", 23},
        {"234m345p678s2256m8p", 1},  {"234m345p678s2256m8p", 2},  {"33445p123789m456s", 3},
        {"111m222p33s44z1235z", 5},  {"123m789p111z99s1s7z", 6},  {"445566m4455p4566s", 7},
        {"1234567m12p3s11z77z", 8},  {"1133m55p77s1122z7z", 14},  {"111222333p45p777z", 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hand << " target " << c.id);
        const std::vector<TileCode> tiles = Tiles(c.hand);
        ASSERT_LE(tiles.size(), 14u);
        Player& p = Cpu(c.hand, Params(0));
        p.PlanTargetYaku();
        EXPECT_EQ(p.estimator.wallRemaining, 69);
        EXPECT_EQ(p.estimator.handCount, static_cast<int>(tiles.size()));
        EXPECT_EQ(p.estimator.visibleCopy, TileMultiset(table->VisibleTiles.begin(), table->VisibleTiles.end()));

        ai::KindCounts counts{};
        TileMultiset hand;
        for (TileCode t : tiles) {
            ++counts[TileCodeToIndex(t)];
            hand.insert(static_cast<int>(TileIdentity(t)));
        }
        CompletionEstimator est;
        est.Setup(69, static_cast<int>(tiles.size()), table->VisibleTiles);
        double odds = -1;
        int param = -1;
        bool passed = false;
        switch (c.id) {
            case 21: passed = ai::EstimateKokushiOdds(est, counts, hand, odds); break;
            case 22: passed = ai::EstimateSuuankouOdds(est, counts, hand, odds); break;
            case 23: passed = ai::EstimateDaisangenOdds(est, counts, hand, odds); break;
            case 1:
            case 2: passed = ai::EstimatePinfuOdds(est, counts, hand, odds); break;
            case 3: passed = ai::EstimateIipeikouOdds(est, counts, hand, param, odds); break;
            case 5: passed = ai::EstimateToitoiOdds(est, counts, hand, odds); break;
            case 6: passed = ai::EstimateChantaOdds(est, counts, hand, odds); break;
            case 7: passed = ai::EstimateSanshokuOdds(est, counts, hand, param, odds); break;
            case 8: passed = ai::EstimateIttsuOdds(est, counts, hand, param, odds); break;
            case 14: passed = ai::EstimateChiitoitsuOdds(est, counts, hand, odds); break;
            default: passed = ai::EstimateHonitsuOdds(est, counts, hand, param, odds); break;
        }
        ASSERT_TRUE(passed);
        ASSERT_GT(odds, 0.0);
        ASSERT_EQ(p.targetEstimates.count(c.id), 1u);
        EXPECT_EQ(p.targetEstimates[c.id].probability, odds);
        EXPECT_EQ(p.targetEstimates[c.id].han, ai::TargetHan(c.id, 0.0));
        if (c.id == 3) {
            EXPECT_EQ(p.iipeikouStartTile, param);
        } else if (c.id == 7) {
            EXPECT_EQ(p.sanshokuStartTile, param);
        } else if (c.id == 8) {
            EXPECT_EQ(p.ittsuSuit, param);
        } else if (c.id == 18) {
            EXPECT_EQ(p.honitsuSuit, param);
        }
    }
}

TEST_F(PlayerCpuTest, DiscardFollowsTheTargetsChooser) {
    // Kokushi: a non-orphan goes first.
    Player& p = Cpu("19m19p19s1234z5m5p", Params(0));
    p.rankedTargets = {{1.0, 21}};
    EXPECT_EQ(p.ChooseDiscard() & 0xFFFF, Tile("5p"));
    // Iipeikou keeps the planned run; the lone honour goes.
    Player& q = Cpu("3344p5p1m9m1s9s2z", Params(0));
    q.rankedTargets = {{1.0, 3}};
    q.iipeikouStartTile = static_cast<int>(Tile("3p"));
    const unsigned c = q.ChooseDiscard();
    EXPECT_EQ(c & 0xFFFF, kTileSouth);
    EXPECT_EQ(c >> 16, 9u);  // its slot in the sorted hand
}

TEST_F(PlayerCpuTest, SafeTilesAgainstRiichi) {
    Player& p = Cpu("1m5p", Params(0, {}, 3));
    std::set<uint16_t> safe;
    p.CollectSafeTiles(safe);
    EXPECT_TRUE(safe.empty());
    EXPECT_EQ(p.ChooseDiscard() & 0xFFFF, Tile("5p"));  // equal weights: the last slot

    Discard(2, "1m");
    seats[2]->discards[1] = Tile("7s") | kTileFaceUp | kTileClaimed;
    Discard(3, "4p");
    seats[2]->riichi = 1;
    p.CollectSafeTiles(safe);
    EXPECT_EQ(safe, (std::set<uint16_t>{static_cast<uint16_t>(Tile("1m")), static_cast<uint16_t>(Tile("7s"))}));
    EXPECT_EQ(p.ChooseDiscard() & 0xFFFF, Tile("1m"));
    // The seat's own riichi does not count.
    seats[2]->riichi = 0;
    p.riichi = 1;
    p.CollectSafeTiles(safe);
    EXPECT_TRUE(safe.empty());
    // Below grade 2 safe tiles are not lowered.
    p.riichi = 0;
    seats[2]->riichi = 1;
    Player& weak = Cpu("1m5p", Params(0, {}, 1));
    EXPECT_EQ(weak.ChooseDiscard() & 0xFFFF, Tile("5p"));
}

TEST_F(PlayerCpuTest, PonAndChiThroughTheRules) {
    // Target 2 with open tanyao off: no pon, but chi option 1.
    Config::GetInstance()->SetOption(kOptionOpenTanyao, 0);
    Player& p = Cpu("55p34m789s2345s66m", Params(2));
    p.rankedTargets = {{1.0, 2}};
    Discard(0, "5p");
    EXPECT_EQ(p.TryPon(), 0);
    EXPECT_EQ(p.GetMeldCount(), 0);
    Discard(0, "2m");
    EXPECT_EQ(p.TryChi(), 1);
    ASSERT_EQ(p.GetMeldCount(), 1);
    EXPECT_EQ(p.melds[0].type, 2);

    // Open tanyao on: the pon is made.
    Config::GetInstance()->SetOption(kOptionOpenTanyao, 1);
    Player& q = Cpu("55p34m789s2345s66m", Params(2));
    q.rankedTargets = {{1.0, 2}};
    Discard(0, "5p");
    EXPECT_EQ(q.TryPon(), 1);
    EXPECT_EQ(q.melds[0].type, 1);
}

// Seats aiming high (scales 2-4) at toitoi, honitsu or chinitsu let a first copy pass while more
// than 40 live tiles are left: the discard itself is among the visible tiles by the time the
// claims are asked, and only an earlier copy counts as seen.
TEST_F(PlayerCpuTest, AimingHighWaitsForLateOrSeenTiles) {
    struct Case {
        int target;
        int scale;
        int liveTiles;
        bool seenBefore;  // a copy of the tile was discarded earlier
        int pon;
    };
    std::vector<Case> cases;
    for (int target : {5, 18, 20}) {
        for (int scale : {2, 3, 4}) {
            cases.push_back({target, scale, 60, false, 0});
            cases.push_back({target, scale, 41, false, 0});
            cases.push_back({target, scale, 40, false, 1});
            cases.push_back({target, scale, 60, true, 1});
        }
        for (int scale : {0, 1}) cases.push_back({target, scale, 60, false, 1});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target << " scale " << c.scale << " live "
                                        << c.liveTiles << (c.seenBefore ? " seen" : ""));
        SetUp();
        Player& p = Cpu("55p1234m789s2z3z44z", Params(c.scale));
        p.rankedTargets = {{1.0, c.target}};
        table->LiveTilesLeft = c.liveTiles;
        if (c.seenBefore) Discard(2, "5p");
        Discard(0, "5p");
        EXPECT_EQ(p.DecidePon(), c.pon);
        TearDown();
    }
}

TEST_F(PlayerCpuTest, ChiOptionsByPlanParameters) {
    // Discarded 5m with 3, 4, 6, 7 of characters in hand: 3-4-5, 4-5-6, 5-6-7.
    Player& p = Cpu("3467m19p19s1234z", Params(2));
    table->CurrentDiscard = Tile("5m");
    table->LastDiscarder = seats[0].get();
    ASSERT_EQ(p.ListChiOptions(), 1);
    ASSERT_EQ(p.chiOptionCount, 3);
    p.rankedTargets = {{1.0, 7}};
    p.sanshokuStartTile = static_cast<int>(Tile("4m"));
    EXPECT_EQ(p.ChooseChiOption(), 2);
    p.rankedTargets = {{1.0, 8}};
    p.ittsuSuit = kKindCharacters;
    EXPECT_EQ(p.ChooseChiOption(), 2);
    p.ittsuSuit = kKindCircles;
    EXPECT_EQ(p.ChooseChiOption(), 0);
    p.rankedTargets = {{1.0, 6}};
    EXPECT_EQ(p.ChooseChiOption(), 0);
    p.rankedTargets.clear();
    EXPECT_EQ(p.ChooseChiOption(), 0);
}

TEST_F(PlayerCpuTest, ResetForHandHandsTheParametersToTheSelector) {
    Player& p = Cpu("1m", Params(4, {}, 3));
    EXPECT_EQ(p.discardSelector.params, p.params);
}

}  // namespace
