// The table scene on the recording device: faces by tile code, the order and positions of the
// tile draws of hands, discards, melds and the dead wall.

#include <cmath>

#include "match_screen_fixture.h"
#include "options/config.h"
#include "rules/meld_record.h"

namespace {

using match_screen_test::MatchScreenTest;
using match_screen_test::Near;
using match_screen_test::TileDraw;

constexpr float kPi = 3.14159265f;

// The low digit counts from zero within a kind, so 0x1008 is the ninth tile and ends in 09.
// Dragons carry on the numbering of the winds: 0x0203 gives 0204 and 0x0100 gives 0205. A number
// past the end of its kind, such as 0x0204, or a word with two kind bits, such as 0x0300, has no
// face and gives null.
TEST(TileFaceNameTest, FacesByKindNumberAndFlags) {
    const struct {
        TileCode word;
        const char* face;
    } cases[] = {
        {0x1000, "mjtx0301.png"},
        {0x1008, "mjtx0309.png"},
        {0x1004 | kTileRedFive, "mjtx0305b.png"},
        {0x1003 | kTileRedFive, "mjtx0304.png"},  // only a five is red
        {0x0804 | kTileRedFive, "mjtx0405b.png"},
        {0x0404 | kTileRedFive | kTileSideways, "mjtx0505b.png"},
        {0x0406, "mjtx0507.png"},
        {0x0200, "mjtx0201.png"},
        {0x0203, "mjtx0204.png"},
        {0x0100, "mjtx0205.png"},
        {0x0100 | kTileJoker, "mjtx0205b.png"},
        {0x0101, "mjtx0206.png"},
        {0x0102, "mjtx0207.png"},
        {0, nullptr},
        {0x0300, nullptr},
        {0x1009, nullptr},
        {0x0204, nullptr},
        {0x0103, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const char* face = TableScene::TileFaceName(c.word);
        if (c.face == nullptr) {
            EXPECT_EQ(face, nullptr);
        } else {
            ASSERT_NE(face, nullptr);
            EXPECT_STREQ(face, c.face);
        }
    }
}

TEST(TableSceneRulesTest, MeldStartDealerAndMarkerFaces) {
    const float starts[5] = {0.0f, 1.0f, 2.0f, 6.0f, 10.0f};
    // The argument matches the number of open kans: three of them move the first meld by 6.0, as
    // the open kan test below sees in its X positions.
    for (int k = 0; k <= 4; ++k) EXPECT_EQ(TableScene::MeldStartX(k), starts[k]);
    // The wind runs backwards through the seats and wraps: seat 0 gives 1, seat 1 gives 4 and seat
    // 3 gives 2.
    EXPECT_EQ(TableScene::FirstDealerWind(0), 1);
    EXPECT_EQ(TableScene::FirstDealerWind(1), 4);
    EXPECT_EQ(TableScene::FirstDealerWind(3), 2);
    EXPECT_STREQ(TableScene::DealerMarkerFace(2, 2), "mjtx0006.png");
    EXPECT_STREQ(TableScene::DealerMarkerFace(3, 1), "mjtx0008.png");
    // A match of four rounds shows North in the second and fourth.
    EXPECT_STREQ(TableScene::DealerMarkerFace(2, 4), "mjtx0007.png");
    EXPECT_STREQ(TableScene::DealerMarkerFace(3, 4), "mjtx0005.png");
}

class TableSceneTest : public MatchScreenTest {
protected:
    // Clears the recorded calls first, so a test can change the match and draw again, and gets
    // just the tiles of the latest pass in drawing order.
    std::vector<TileDraw> DrawScene() {
        Dev()->ClearCalls();
        TableScene::DrawTable(*match, 0);
        return TileDraws();
    }
};

TEST_F(TableSceneTest, HandSlotsLieInOrderAndTheSlotUnderTheCursorIsRaised) {
    for (int i = 0; i < 9; ++i) match->players[0].hand[i] = 0x1000 + i;
    for (int i = 9; i < 13; ++i) match->players[0].hand[i] = 0x0800 + (i - 9);
    match->players[1].hand[0] = 0x0102;
    pick = 3;  // slot index 2
    const std::vector<TileDraw> d = DrawScene();
    // Thirteen tiles of the human and one of the next seat; slots whose word is 0 draw nothing.
    ASSERT_EQ(d.size(), 14u);
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d[i].face, TableScene::TileFaceName(match->players[0].hand[i]));
        // Slots are 2.6 apart whatever they hold, so the last of the thirteen lies at -24.4 + 31.2
        // = 6.8.
        EXPECT_TRUE(Near(d[i].X(), -24.4f + 2.6f * i, 0.001f));
        EXPECT_TRUE(Near(d[i].Y(), 1.75f + (i == 2 ? 1.0f : 0.0f), 0.001f));
        EXPECT_TRUE(Near(d[i].Z(), -30.0f));
        // The human's tiles lean back: pitch 290.
        EXPECT_TRUE(Near(d[i].world.m[1][1], std::cos(290.0f * kPi / 180.0f), 0.001f));
    }
    // The right-hand seat: its origin turned a quarter about Y, standing at pitch 270.
    EXPECT_EQ(d[13].face, "mjtx0207.png");
    // The quarter turn takes the human's first slot from x -24.4, z -30 to x 30, z -24.4.
    EXPECT_TRUE(Near(d[13].X(), 30.0f));
    EXPECT_TRUE(Near(d[13].Z(), -24.4f));
    // The cosine of 270 degrees is 0, so an upright tile has nothing in this matrix element; a
    // flat one has 1 or -1.
    EXPECT_TRUE(Near(std::fabs(d[13].world.m[1][1]), 0.0f, 0.001f));
}

TEST_F(TableSceneTest, WithEveryHandShownTheHandsLieFlat) {
    Config::GetInstance()->SetOption(kOptionShowAllHands, 1);
    match->players[0].hand[0] = 0x1000;
    match->players[2].hand[0] = 0x0200;
    const std::vector<TileDraw> d = DrawScene();
    ASSERT_EQ(d.size(), 2u);
    // The absolute value accepts a tile lying either way up, since only lying flat is tested here.
    for (const TileDraw& t : d) EXPECT_TRUE(Near(std::fabs(t.world.m[1][1]), 1.0f, 0.001f));
}

TEST_F(TableSceneTest, DiscardRowsAdvanceByWidthOrSidewaysAndClaimedTilesAreTinted) {
    Player& p = match->players[0];
    // Thirteen discards are one more than a row holds; the faces repeat after nine because a suit
    // has no tenth tile.
    for (int i = 0; i < 13; ++i) p.discards[i] = 0x0400 + (i % 9);
    p.discards[3] |= kTileSidewaysFaceUp;
    p.discards[5] |= kTileClaimed;
    const std::vector<TileDraw> d = DrawScene();
    ASSERT_EQ(d.size(), 13u);
    float x = -12.4f;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Near(d[i].X(), x, 0.001f));
        EXPECT_TRUE(Near(d[i].Y(), 1.0f));
        EXPECT_TRUE(Near(d[i].Z(), -17.0f));
        EXPECT_EQ(d[i].tinted, i == 5);
        // A sideways tile takes 3.8 instead of 2.6, which moves the rest of its row: tile 3 lies
        // at -4.6 and tile 4 at -0.8.
        x += i == 3 ? 3.8f : 2.6f;
    }
    // A riichi discard is turned by 270 degrees of yaw.
    EXPECT_TRUE(Near(d[3].world.m[0][0], 0.0f, 0.001f));
    // This element tells 270 degrees from 90, which would give -1 here while the element above is
    // 0 for both.
    EXPECT_TRUE(Near(d[3].world.m[0][2], 1.0f, 0.001f)) << "a quarter turn the other way";
    // The thirteenth discard starts the second row, one tile depth nearer.
    EXPECT_TRUE(Near(d[12].X(), -12.4f));
    // The row step is 3.5, from -17.0 to -20.5.
    EXPECT_TRUE(Near(d[12].Z(), -20.5f));
}

TEST_F(TableSceneTest, MeldsRunLeftwardsWithSidewaysTilesAndAddedKans) {
    Player& p = match->players[0];
    // The sideways tile comes first and takes 3.8, so the pon lies at -3.8, -6.4 and -9.0. The
    // next meld starts after a gap of 0.09, which puts its first tile at -9.0 - 0.09 - 2.6 =
    // -11.69.
    p.melds[0] = {kMeldPon, {0x0100 | kTileSidewaysFaceUp, 0x0100, 0x0100, 0}};
    // Added kans: the sideways word shows twice and the word after it is not drawn; with the
    // sideways word last, nothing past the fourth word is read.
    p.melds[1] = {kMeldAddedKan, {0x0800, 0x0800 | kTileSidewaysFaceUp, 0x0801, 0x0802}};
    // Here the repeated word is the fourth, so the meld draws five tiles, while the one before it
    // skips a word and draws four. With the pon that makes the twelve expected draws.
    p.melds[2] = {kMeldAddedKan, {0x0404, 0x0405, 0x0406, 0x0407 | kTileSidewaysFaceUp}};
    const std::vector<TileDraw> d = DrawScene();
    const struct {
        float x, z;
        const char* face;
    } expected[] = {
        {-3.8f, -0.45f, "mjtx0205.png"},  {-6.4f, 0, "mjtx0205.png"},    {-9.0f, 0, "mjtx0205.png"},
        {-11.69f, 0, "mjtx0401.png"},     {-15.49f, -0.45f, "mjtx0401.png"}, {-15.49f, 2.15f, "mjtx0401.png"},
        {-18.09f, 0, "mjtx0403.png"},     {-20.78f, 0, "mjtx0505.png"},   {-23.38f, 0, "mjtx0506.png"},
        {-25.98f, 0, "mjtx0507.png"},     {-29.78f, -0.45f, "mjtx0508.png"}, {-29.78f, 2.15f, "mjtx0508.png"},
    };
    ASSERT_EQ(d.size(), std::size(expected));
    for (size_t i = 0; i < d.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d[i].face, expected[i].face);
        EXPECT_TRUE(Near(d[i].X(), 30.0f + expected[i].x, 0.001f)) << d[i].X();
        EXPECT_TRUE(Near(d[i].Y(), 1.0f));
        // A sideways tile is set off by -0.45 in Z, and the added tile lies 2.6 beyond it at 2.15
        // with the same X.
        EXPECT_TRUE(Near(d[i].Z(), -32.0f + expected[i].z, 0.001f)) << d[i].Z();
    }
}

TEST_F(TableSceneTest, OpenKansMoveTheFirstMeldAndDrawFromTheLastWord) {
    Player& p = match->players[0];
    for (int m = 0; m < 3; ++m) p.melds[m] = {kMeldOpenKan, {0x1000, 0x1001, 0x1002, 0x1003}};
    const std::vector<TileDraw> d = DrawScene();
    ASSERT_EQ(d.size(), 12u);
    // The words run from last to first: 0x1003 is drawn first and 0x1000 fourth.
    EXPECT_EQ(d[0].face, "mjtx0304.png");
    EXPECT_EQ(d[3].face, "mjtx0301.png");
    EXPECT_TRUE(Near(d[0].X(), 30.0f + 6.0f - 2.6f, 0.001f));
    // The fifth tile opens the second meld, so it lies five widths and one gap of 0.09 from the
    // shifted start.
    EXPECT_TRUE(Near(d[4].X(), 30.0f + 6.0f - 5 * 2.6f - 0.09f, 0.001f));
}

TEST_F(TableSceneTest, DeadWallStacksCloseUpAfterReplacementDraws) {
    // These fourteen words form seven stacks of two, the even index above the odd one; the
    // remainder keeps the numbers within one suit.
    for (int w = 122; w <= 135; ++w) table->Wall[w] = 0x1000 + (w % 9);
    match->wallAnimation.value = 1.0f;
    std::vector<TileDraw> d = DrawScene();
    ASSERT_EQ(d.size(), 14u);
    // The row rises to 3 Hy; the first stack holds words 134 over 135.
    EXPECT_EQ(d[0].face, TableScene::TileFaceName(table->Wall[134]));
    EXPECT_TRUE(Near(d[0].X(), -7.8f));
    // The height of an upper tile is three times the animation value, so 1.0 gives 3.0 here and
    // -0.5 gives -1.5 at the end.
    EXPECT_TRUE(Near(d[0].Y(), 3.0f));
    EXPECT_TRUE(Near(d[1].Y(), 1.0f));
    EXPECT_TRUE(Near(d[2].X(), -7.8f + 2.6f));

    table->Wall[134] = 0;  // the first replacement draw: the upper tile is gone
    d = DrawScene();
    ASSERT_EQ(d.size(), 13u);
    // The lower tile keeps its stack's place, so the row does not close up until both words of the
    // stack are 0.
    EXPECT_EQ(d[0].face, TableScene::TileFaceName(table->Wall[135]));
    EXPECT_TRUE(Near(d[0].X(), -7.8f));
    EXPECT_TRUE(Near(d[1].X(), -7.8f + 2.6f));

    table->Wall[135] = 0;  // the second: the next stack moves into its place
    d = DrawScene();
    ASSERT_EQ(d.size(), 12u);
    // With words 134 and 135 both gone, the stack of 132 and 133 is drawn first and takes over the
    // X of -7.8.
    EXPECT_EQ(d[0].face, TableScene::TileFaceName(table->Wall[132]));
    EXPECT_TRUE(Near(d[0].X(), -7.8f));
    EXPECT_TRUE(Near(d[0].Y(), 3.0f));

    match->wallAnimation.value = -0.5f;  // the row starts 1.5 Hy below the table plane
    d = DrawScene();
    EXPECT_TRUE(Near(d[0].Y(), -1.5f));
}

TEST_F(TableSceneTest, FaceDownTilesUseThePlaceholderAndAMissingModelDrawsNothing) {
    match->players[0].melds[0] = {kMeldConcealedKan, {0x0102 | kTileLyingFaceDown, 0x0102, 0x0102, 0x0102 | kTileLyingFaceDown}};
    std::vector<TileDraw> d = DrawScene();
    ASSERT_EQ(d.size(), 4u);
    // All four words are the same dragon, yet the one flagged face down gets the placeholder, so
    // its real face never reaches the draw call.
    EXPECT_EQ(d[0].face, "mjtx0201.png");
    EXPECT_EQ(d[1].face, "mjtx0207.png");
    // Rolled over: the face points down.
    EXPECT_TRUE(Near(d[0].world.m[1][1], -1.0f, 0.001f));

    const float at[3] = {0, 0, 0};
    // The cache has to go before the draw, or a model it already holds would still be used after
    // the file is removed.
    ModelCache::DestroyInstance();
    std::filesystem::remove("雀牌.x");
    Dev()->ClearCalls();
    const ModelBox box = TableScene::DrawTile(0x1000, at, nullptr, 100);
    // With no model there is nothing to measure, so the box comes back as all zeros and no draw is
    // recorded.
    for (float v : box) EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(TileDraws().empty());
}

}  // namespace
