#include "ai/discard_selector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kEast = 0x200, kSouth = 0x201, kWest = 0x202, kNorth = 0x203;
constexpr int kWhite = 0x100, kGreen = 0x101, kRed = 0x102;
int M(int v) { return 0x1000 + v - 1; }
int P(int v) { return 0x0800 + v - 1; }
int S(int v) { return 0x0400 + v - 1; }

// A working array as the seat builds it: identities in tile order (larger kind byte first,
// then smaller number), empty slots last.
struct Hand {
    uint16_t work[14] = {};
    int count = 0;
    explicit Hand(std::vector<int> tiles) {
        std::stable_sort(tiles.begin(), tiles.end(), [](int a, int b) {
            return (a >> 8) != (b >> 8) ? (a >> 8) > (b >> 8) : (a & 0xFF) < (b & 0xFF);
        });
        count = static_cast<int>(tiles.size());
        for (int i = 0; i < count; ++i) work[i] = static_cast<uint16_t>(tiles[i]);
    }
};

int Tile(unsigned choice) { return static_cast<int>(choice & 0xFFFF); }
int Slot(unsigned choice) { return static_cast<int>(choice >> 16); }

std::vector<int> Weights(const DiscardSelector& s, int count) { return {s.weights, s.weights + count}; }

CharacterParams Params(int grade, int tendency = 2) {
    CharacterParams p;
    p[CharacterParams::kGrade] = grade;
    p[CharacterParams::kTanyaoChanta] = tendency;
    return p;
}

class DiscardSelectorTest : public ::testing::Test {
protected:
    void SetUp() override { selector.SetSettings(Params(2)); }
    DiscardSelector selector;
};

TEST_F(DiscardSelectorTest, EqualWeightsDiscardTheLastSlot) {
    Hand hand({M(1), M(4), M(7), P(1), P(4), P(7), S(1), S(4), S(7), kEast, kSouth, kWest, kNorth, kWhite});
    const unsigned choice = selector.ChooseDefault(hand.work, hand.count, Params(2));
    EXPECT_EQ(Slot(choice), 13);
    EXPECT_EQ(Tile(choice), kWhite);
    EXPECT_EQ(selector.minimum, 0);
    // Fewer tiles: the last filled slot, never an empty one.
    Hand short_hand({M(1), M(4), M(7), kEast, kWhite});
    const unsigned c2 = selector.ChooseForToitoi(short_hand.work, short_hand.count);
    EXPECT_EQ(Slot(c2), 4);
    EXPECT_EQ(Tile(c2), kWhite);
}

TEST_F(DiscardSelectorTest, DefaultTendencyBiases) {
    struct Case {
        int tendency;
        std::vector<int> tiles;
        int discarded;
    };
    const Case cases[] = {
        {0, {M(5), kEast}, kEast},   // leaning to tanyao: honours and terminals go first
        {0, {M(1), P(5)}, M(1)},
        {0, {M(3), P(5)}, M(3)},
        {1, {M(9), P(6)}, M(9)},
        {2, {M(1), P(5)}, P(5)},     // neutral: the last slot
        {3, {M(5), P(9)}, M(5)},
        {4, {M(5), kRed}, M(5)},     // leaning to chanta: middle tiles go first
    };
    for (const Case& c : cases) {
        Hand hand(c.tiles);
        EXPECT_EQ(Tile(selector.ChooseDefault(hand.work, hand.count, Params(2, c.tendency))), c.discarded)
            << "tendency " << c.tendency;
    }
}

TEST_F(DiscardSelectorTest, StandardPassWeights) {
    // Runs count every combination: 2-3-3-4 holds two runs.
    Hand runs({M(2), M(3), M(3), M(4)});
    selector.ChooseForToitoi(runs.work, 0);  // resets the weights
    selector.WeightRuns(runs.work, runs.count, 75);
    EXPECT_EQ(Weights(selector, 4), (std::vector<int>{150, 75, 75, 150}));

    // Default on 1-2 of bamboo, a pair of 5 circles and a triplet of East.
    Hand hand({S(1), S(2), P(5), P(5), kEast, kEast, kEast, P(7)});
    selector.ChooseDefault(hand.work, hand.count, Params(2));
    // Slots: P5 P5 P7 S1 S2 E E E.
    EXPECT_EQ(Weights(selector, 8), (std::vector<int>{8 + 4, 8 + 4, 4 + 4, 5 + 4, 5 + 4, 100, 100, 100}));
    EXPECT_EQ(hand.work[5], 0);  // the triplet was taken out of the working array
    EXPECT_EQ(selector.tiles[5], kEast);
}

TEST_F(DiscardSelectorTest, PinfuAndTanyaoWeights) {
    Hand pinfu({M(1), M(2), M(3), M(4), M(4), kEast});
    const unsigned c = selector.ChooseForPinfu(pinfu.work, pinfu.count);
    EXPECT_EQ(Weights(selector, 6), (std::vector<int>{-100, 156, 166, 86, 86, -100}));
    EXPECT_EQ(Slot(c), 5);

    Hand tanyao({P(3), P(3), P(5)});
    selector.ChooseForTanyao(tanyao.work, tanyao.count);
    EXPECT_EQ(Weights(selector, 3), (std::vector<int>{13, 13, 9}));

    Hand triplet({M(2), M(2), M(2), M(9), kEast});
    EXPECT_EQ(Tile(selector.ChooseForTanyao(triplet.work, triplet.count)), kEast);
    EXPECT_EQ(Weights(selector, 5), (std::vector<int>{101, 101, 101, -100, -200}));
}

TEST_F(DiscardSelectorTest, KokushiDropsNonOrphansThenSecondCopies) {
    Hand hand({M(1), M(1), M(9), P(5), kEast});
    EXPECT_EQ(Tile(selector.PickForKokushi(hand.work, hand.count)), P(5));
    Hand orphans({M(1), M(1), M(9), kEast});
    const unsigned c = selector.PickForKokushi(orphans.work, orphans.count);
    EXPECT_EQ(Slot(c), 1);
    EXPECT_EQ(Weights(selector, 4), (std::vector<int>{100, 50, 100, 100}));
}

TEST_F(DiscardSelectorTest, ChiitoitsuKeepsOneCopyOfATripletUnpaired) {
    Hand hand({M(3), M(3), M(3), P(7), P(7)});
    const unsigned c = selector.ChooseForChiitoitsu(hand.work, hand.count);
    EXPECT_EQ(Weights(selector, 5), (std::vector<int>{300, 300, 25, 300, 300}));
    EXPECT_EQ(Slot(c), 2);
}

TEST_F(DiscardSelectorTest, IipeikouProtectsTheDoubledRun) {
    Hand hand({P(3), P(3), P(4), P(5), P(5)});
    selector.PickForIipeikou(hand.work, hand.count, P(3));
    for (int s = 0; s < 5; ++s) EXPECT_EQ(selector.weights[s], 256) << s;
    // A third copy is not wanted: it gets only the standard passes.
    Hand extra({P(3), P(3), P(3), P(4), P(5)});
    selector.PickForIipeikou(extra.work, extra.count, P(3));
    EXPECT_EQ(Weights(selector, 5), (std::vector<int>{256, 256, 0, 256, 256}));
}

TEST_F(DiscardSelectorTest, DaisangenWantedSets) {
    Hand hand({M(1), kWhite, kWhite, kWhite, kGreen, kGreen, kRed});
    selector.SetSafeTiles({static_cast<uint16_t>(M(1))});
    selector.SetSettings(Params(4));
    const unsigned c = selector.PickForDaisangen(hand.work, hand.count);
    EXPECT_EQ(Weights(selector, 7), (std::vector<int>{0, 200, 200, 200, 105 + 8, 100 + 8, 5}));
    EXPECT_EQ(Slot(c), 0);  // the safe tile is not lowered for this target
    // A lone dragon in slot 0 gets nothing.
    Hand lone({kRed, kRed});
    selector.PickForDaisangen(lone.work, 1);
    EXPECT_EQ(selector.weights[0], 0);
}

TEST_F(DiscardSelectorTest, SuitTargets) {
    // Honitsu in circles: other suits go first, honours are kept like the suit.
    Hand honitsu({P(1), P(9), S(5), kNorth});
    EXPECT_EQ(Tile(selector.ChooseForHonitsu(honitsu.work, honitsu.count, 0x0800)), S(5));
    EXPECT_EQ(Weights(selector, 4), (std::vector<int>{15, 15, -25, 15}));
    Hand chinitsu({P(1), P(9), S(5), kNorth});
    selector.ChooseForChinitsu(chinitsu.work, chinitsu.count, 0x0800);
    EXPECT_EQ(Weights(selector, 4), (std::vector<int>{15, 15, -25, -25}));
    // Ittsu and sanshoku reward the first copy of each wanted tile.
    Hand ittsu({S(2), S(2), M(5)});
    selector.PickForIttsu(ittsu.work, ittsu.count, 0x0400);
    EXPECT_EQ(Weights(selector, 3), (std::vector<int>{0, 58, 8}));
    Hand sanshoku({M(3), P(4), S(5), S(6)});
    selector.PickForSanshokuDoujun(sanshoku.work, sanshoku.count, 3);
    EXPECT_EQ(Weights(selector, 4), (std::vector<int>{0, 50, 55, 55}));
}

TEST_F(DiscardSelectorTest, ChantaWeights) {
    Hand hand({M(1), M(2), M(5), kWest});
    EXPECT_EQ(Tile(selector.ChooseForChanta(hand.work, hand.count)), M(5));
    EXPECT_EQ(Weights(selector, 4), (std::vector<int>{5, 5, -50, 1}));
}

TEST_F(DiscardSelectorTest, SafeTilesInRiichi) {
    const std::vector<int> tiles = {M(5), kEast};
    struct Case {
        int grade;
        std::set<uint16_t> safe;
        int discarded;
    };
    const Case cases[] = {
        {2, {}, kEast},                      // nothing safe: the last slot
        {2, {static_cast<uint16_t>(M(5))}, M(5)},
        {4, {static_cast<uint16_t>(M(5)), static_cast<uint16_t>(P(1))}, M(5)},
        {1, {static_cast<uint16_t>(M(5))}, kEast},  // grade below 2: no weighting
        {0, {static_cast<uint16_t>(M(5))}, kEast},
    };
    for (const Case& c : cases) {
        selector.SetSettings(Params(c.grade));
        selector.SetSafeTiles(c.safe);
        Hand hand(tiles);
        EXPECT_EQ(Tile(selector.ChooseDefault(hand.work, hand.count, Params(c.grade))), c.discarded) << c.grade;
        Hand again(tiles);
        EXPECT_EQ(Tile(selector.ChooseForToitoi(again.work, again.count)), c.discarded) << c.grade;
    }
    // Targets 21, 22 and 23 never lower safe tiles.
    selector.SetSettings(Params(4));
    selector.SetSafeTiles({static_cast<uint16_t>(M(5))});
    Hand suuankou(tiles);
    EXPECT_EQ(Tile(selector.ChooseForSuuankou(suuankou.work, suuankou.count)), kEast);
    Hand daisangen(tiles);
    EXPECT_EQ(Tile(selector.PickForDaisangen(daisangen.work, daisangen.count)), kEast);
    Hand kokushi({M(5), P(5)});
    EXPECT_EQ(Tile(selector.PickForKokushi(kokushi.work, kokushi.count)), P(5));
}

}  // namespace
