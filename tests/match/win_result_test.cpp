// The win result on the recording device: header digits, the yaku lines, points with their sign,
// and the dora and ura rows of the hand view.

#include "match_screen_fixture.h"
#include "rules/meld_record.h"

namespace {

using match_screen_test::MatchScreenTest;
using match_screen_test::Near;
using match_screen_test::Sprite;
using match_screen_test::TileDraw;

// A test writes result words through R(), draws once, then looks sprites up by screen position and
// checks which cell of the sheet they were cut from.
class WinResultTest : public MatchScreenTest {
protected:
    void SetUp() override {
        MatchScreenTest::SetUp();
        // Seat 4 must point at players[1], because R() writes that player's result and the draw
        // has to read the same one.
        match->seatTable[4] = &match->players[1];
        renderer_->overlayAlpha = 100;
    }
    // Returned by reference so a test can fill single words in place: word 0 is the han count,
    // word 1 the limit class, word 4 the fu and word 5 the signed points.
    YakuResult& R() { return match->players[1].bestResult; }
    std::vector<Sprite> Draw() {
        Dev()->ClearCalls();
        WinResult::DrawWinResult(*match, 100);
        return SpritesOf(WinResult::kDigits);
    }
    // Returns the first sprite at that corner, or null when nothing was drawn there. The pointer
    // goes into the vector passed in, so that vector must outlive it.
    static const Sprite* At(const std::vector<Sprite>& s, float left, float top) {
        for (const Sprite& x : s)
            if (Near(x.left, left) && Near(x.top, top)) return &x;
        return nullptr;
    }
};

TEST_F(WinResultTest, ThreeHanFortyFuHeader) {
    R()[0] = 3;
    R()[4] = 40;
    R()[5] = 5200;
    const std::vector<Sprite> s = Draw();
    ASSERT_NE(At(s, 88, 416), nullptr);
    // Digit cells are 24 wide, so the 3 is cut at 3 * 24 = 72.
    EXPECT_TRUE(Near(At(s, 88, 416)->srcLeft, 72) && Near(At(s, 88, 416)->srcTop, 512));
    EXPECT_EQ(At(s, 64, 416), nullptr);  // no tens digit
    ASSERT_NE(At(s, 112, 416), nullptr);
    EXPECT_TRUE(Near(At(s, 112, 416)->srcLeft, 0) && Near(At(s, 112, 416)->srcTop, 0));
    EXPECT_EQ(At(s, 160, 416), nullptr);  // the hundreds position is skipped
    ASSERT_NE(At(s, 184, 416), nullptr);
    EXPECT_TRUE(Near(At(s, 184, 416)->srcLeft, 96));
    ASSERT_NE(At(s, 208, 416), nullptr);
    EXPECT_TRUE(Near(At(s, 208, 416)->srcLeft, 0));
    EXPECT_TRUE(Near(At(s, 232, 416)->srcLeft, 32));
    EXPECT_EQ(At(s, 64, 448), nullptr);  // class 0: no label
    // 5200: four digits and the plus sign left of them.
    ASSERT_NE(At(s, 640, 416), nullptr);
    EXPECT_TRUE(Near(At(s, 640, 416)->srcLeft, 120) && Near(At(s, 640, 416)->srcTop, 544));
    ASSERT_NE(At(s, 608, 416), nullptr);
    EXPECT_TRUE(Near(At(s, 608, 416)->srcLeft, 96));
}

TEST_F(WinResultTest, NegativePointsAndTheLimitClass) {
    R()[0] = 5;
    R()[1] = 1;
    R()[5] = -8000;
    const std::vector<Sprite> s = Draw();
    // The four digits of 8000, from right to left and 24 apart. Negative points take their digits
    // from row 576 instead of 544, and their sign from 128 instead of 96.
    for (float left : {712.0f, 688.0f, 664.0f, 640.0f}) {
        ASSERT_NE(At(s, left, 416), nullptr) << left;
        EXPECT_TRUE(Near(At(s, left, 416)->srcTop, 576));
    }
    EXPECT_TRUE(Near(At(s, 640, 416)->srcLeft, 192));  // the 8
    ASSERT_NE(At(s, 608, 416), nullptr);
    EXPECT_TRUE(Near(At(s, 608, 416)->srcLeft, 128));
    ASSERT_NE(At(s, 64, 448), nullptr);
    EXPECT_TRUE(Near(At(s, 64, 448)->srcTop, 32));
}

TEST_F(WinResultTest, LinesFillTwoColumnsAndDoubleRiichiHasItsOwnCell) {
    for (int w = 6; w <= 16; ++w) R()[w] = 1;
    R()[0] = 11;
    // Overwrites the 1 from the loop: a 2 in this word picks another name cell but adds no extra
    // line.
    R()[11] = 2;  // double riichi
    Draw();
    const std::vector<Sprite> names = SpritesOf(WinResult::kNames);
    ASSERT_EQ(names.size(), 11u);
    // The first line is riichi (word 11), in its double-riichi cell.
    EXPECT_TRUE(Near(names[0].left, 64) && Near(names[0].top, 88));
    EXPECT_TRUE(Near(names[0].srcLeft, 0) && Near(names[0].srcTop, 736));
    // Lines run left to right, then down: line n, from 0, has top 88 + 32 * (n / 2), so n = 10
    // gives 88 + 160 = 248.
    EXPECT_TRUE(Near(names[1].left, 416) && Near(names[1].top, 88));
    // The eleventh line (code 11) at x 64, y 248.
    EXPECT_TRUE(Near(names[10].left, 64) && Near(names[10].top, 248));
    EXPECT_TRUE(Near(names[10].srcTop, 320));
}

TEST_F(WinResultTest, YakumanListsOnlyNamesWithoutNumbers) {
    R()[0] = 257;
    R()[1] = 257;
    match->players[1].yakumanSlots[0] = 1;
    match->players[1].yakumanSlots[30] = 1;  // local yakuman, code 775
    const std::vector<Sprite> digits = Draw();
    for (const Sprite& s : digits) EXPECT_FALSE(Near(s.srcTop, 512)) << s.left << "," << s.top;
    const std::vector<Sprite> names = SpritesOf(WinResult::kNames);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(Near(names[0].srcLeft, 224) && Near(names[0].srcTop, 128));
    const std::vector<Sprite> more = SpritesOf(WinResult::kMoreNames);
    ASSERT_EQ(more.size(), 1u);
    EXPECT_TRUE(Near(more[0].srcLeft, 448) && Near(more[0].srcTop, 448));
    // The second name comes from another sheet yet takes the right column, so both sheets share
    // one line count.
    EXPECT_TRUE(Near(more[0].left, 416));
}

TEST_F(WinResultTest, DoraFollowTheirIndicatorsAndTheUraRowOpensOnlyForRiichi) {
    // The low byte counts from 0 and wraps at the end of its group: after 8 for 0x10xx, after 3
    // for 0x02xx, after 2 for 0x01xx. The face-down flag is carried over.
    EXPECT_EQ(WinResult::DoraOf(0x1008), 0x1000u);
    EXPECT_EQ(WinResult::DoraOf(0x0203 | kTileFaceDown), 0x0200u | kTileFaceDown);
    EXPECT_EQ(WinResult::DoraOf(0x0102), 0x0100u);
    EXPECT_EQ(WinResult::DoraOf(0x0803), 0x0804u);

    for (int w = 122; w < 136; ++w) table->Wall[w] = 0x0400 | kTileLyingFaceDown;
    table->Wall[130] = 0x1000 | kTileFaceUp;  // the first indicator, revealed
    table->Wall[131] = 0x1004;
    R()[0] = 1;
    Dev()->ClearCalls();
    WinResult::DrawHandView(*match, 100);
    std::vector<TileDraw> d = TileDraws();
    ASSERT_EQ(d.size(), 10u);  // five dora, five ura
    EXPECT_EQ(d[0].face, "mjtx0302.png");
    EXPECT_TRUE(Near(d[0].X(), 15.0f) && Near(d[0].Z(), -3.0f));
    EXPECT_EQ(d[1].face, "mjtx0201.png");  // not yet revealed: face down
    // Without riichi the ura tile stays face down.
    EXPECT_EQ(d[5].face, "mjtx0201.png");
    // A hidden tile has the same picture name as tile 0x0200, so the negative vertical axis is
    // checked as well: the tile is turned over.
    EXPECT_TRUE(Near(d[5].world.m[1][1], -0.75f, 0.001f));

    R()[11] = 1;
    Dev()->ClearCalls();
    WinResult::DrawHandView(*match, 100);
    d = TileDraws();
    ASSERT_EQ(d.size(), 10u);
    // The ura indicator 0x1004 gives 0x1005, picture 0306.
    EXPECT_EQ(d[5].face, "mjtx0306.png");
    EXPECT_EQ(d[6].face, "mjtx0201.png");
    // The view is put back.
    EXPECT_EQ(Dev()->GetTransform(platform::TransformType::View).m[3][1], renderer_->viewMatrix.m[3][1]);
}

TEST_F(WinResultTest, TheHandViewLaysOutTheHandTheRonTileAndTheMelds) {
    Player& w = match->players[1];
    for (int i = 0; i < 3; ++i) w.hand[i] = 0x1000 + i;
    w.ronFlag = 1;
    w.winningTile = 0x1003;
    w.melds[0] = {kMeldPon, {0x0200 | kTileSidewaysFaceUp, 0x0201, 0x0202, 0}};
    // The expected list has 0401, 0402 twice and 0404 for this meld: the sideways tile is drawn a
    // second time and 0x0802 is not drawn.
    w.melds[1] = {kMeldAddedKan, {0x0800, 0x0801 | kTileSidewaysFaceUp, 0x0802, 0x0803}};
    Dev()->ClearCalls();
    WinResult::DrawHandView(*match, 100);
    const std::vector<TileDraw> d = TileDraws();
    // Seen from above at (-25, 0, -18): the hand, the ron tile a quarter apart, then the melds
    // rightwards, a pon from its third word, the added kan's sideways tile twice.
    const struct {
        float x, z;
        const char* face;
    } expected[] = {
        {0, 0, "mjtx0301.png"},      {2.6f, 0, "mjtx0302.png"},    {5.2f, 0, "mjtx0303.png"},
        {8.05f, 0, "mjtx0304.png"},  {10.9f, 0, "mjtx0203.png"},   {13.5f, 0, "mjtx0202.png"},
        {17.3f, -0.45f, "mjtx0201.png"}, {19.99f, 0, "mjtx0401.png"}, {23.79f, -0.45f, "mjtx0402.png"},
        {23.79f, 2.15f, "mjtx0402.png"}, {26.39f, 0, "mjtx0404.png"},
    };
    ASSERT_EQ(d.size(), std::size(expected));
    for (size_t i = 0; i < d.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d[i].face, expected[i].face);
        // Upright neighbours are 2.6 apart and a new group adds 0.25, so the ron tile is at 5.2 +
        // 2.85 = 8.05 and the first meld at 10.9.
        EXPECT_TRUE(Near(d[i].X(), -25.0f + expected[i].x, 0.001f)) << d[i].X();
        EXPECT_TRUE(Near(d[i].Z(), -18.0f + expected[i].z, 0.001f)) << d[i].Z();
    }
}

}  // namespace
