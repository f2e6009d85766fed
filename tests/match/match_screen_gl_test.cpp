// One whole table frame on the OpenGL backend of an off-screen window, read back and checked
// against the colours of the stand-in pictures.

#include <cstdlib>
#include <vector>

#include "graphics/pg8_cache.h"
#include "match/match_frames.h"
#include "match_screen_gl_fixture.h"
#include "match_screen_scene.h"

namespace {

class MatchScreenGlTest : public match_screen_gl::MatchScreenGlFixture {
protected:
    MatchScreenGlTest() : MatchScreenGlFixture("match test") {}
};

using match_screen_gl::DumpIfAsked;

struct Rgb {
    int r, g, b;
};
Rgb At(const std::vector<uint32_t>& px, uint32_t w, int x, int y) {
    const uint32_t c = px[static_cast<size_t>(y) * w + x];
    return {static_cast<int>(c >> 16 & 0xFF), static_cast<int>(c >> 8 & 0xFF), static_cast<int>(c & 0xFF)};
}
bool Close(Rgb a, uint32_t rgb, int tolerance) {
    return std::abs(a.r - static_cast<int>(rgb >> 16 & 0xFF)) <= tolerance &&
           std::abs(a.g - static_cast<int>(rgb >> 8 & 0xFF)) <= tolerance &&
           std::abs(a.b - static_cast<int>(rgb & 0xFF)) <= tolerance;
}

TEST_F(MatchScreenGlTest, AWholeTableFrameShowsTheTableTilesAndPanels) {
    MatchGame* match = MatchGame::GetInstance();
    match_screen_scene::LayOutTable(*match);
    Mouse::GetInstance()->logicalX = -1000;
    Mouse::GetInstance()->logicalY = -1000;
    MatchFrames::RenderTableFrame(*match);
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(Dev()->ReadBackBuffer(&px, &w, &h));
    ASSERT_EQ(w, 800u);
    ASSERT_EQ(h, 600u);
    DumpIfAsked("ZORV_MATCH_FRAME_PNG", px, w, h);
    // The guidance button's flat fill, drawn unlit over everything.
    EXPECT_TRUE(Close(At(px, w, 737, 33), 0x304070, 6));
    // The round panel's strip over the table: dark blue-grey blended over the felt.
    const Rgb strip = At(px, w, 320, 348);
    EXPECT_LT(strip.r, 90);
    // Around the table centre, away from the panels, the felt is green.
    int green = 0, light = 0;
    for (int y = 150; y < 300; y += 4)
        for (int x = 200; x < 600; x += 4) {
            const Rgb c = At(px, w, x, y);
            green += c.g > c.r + 20 && c.g > c.b ? 1 : 0;
        }
    // The human's hand at the bottom: light tile faces and bodies.
    for (int y = 430; y < 530; y += 2)
        for (int x = 100; x < 700; x += 2) {
            const Rgb c = At(px, w, x, y);
            light += c.r > 170 && c.g > 160 && c.b > 140 ? 1 : 0;
        }
    EXPECT_GT(green, 500);
    EXPECT_GT(light, 400);
}

// A discard and a changed hand tile redraw a small part of the frame, and the frame drawn so is
// the same, pixel for pixel, as the frame drawn whole.
TEST_F(MatchScreenGlTest, ATypicalFrameDrawnInPartEqualsTheWholeFrame) {
    MatchGame* match = MatchGame::GetInstance();
    match_screen_scene::LayOutTable(*match);
    Mouse::GetInstance()->logicalX = -1000;
    Mouse::GetInstance()->logicalY = -1000;
    platform::Device* dev = Dev();
    std::vector<uint32_t> part, whole;
    uint32_t w = 0, h = 0;
    for (const bool after : {true, false}) {
        match_screen_scene::DiscardAndChangeHandTile(*match, !after);
        MatchFrames::RenderTableFrame(*match);
        match_screen_scene::DiscardAndChangeHandTile(*match, after);
        const uint64_t before = dev->RedrawnPixels();
        MatchFrames::RenderTableFrame(*match);
        const uint64_t redrawn = dev->RedrawnPixels() - before;
        ASSERT_TRUE(dev->ReadBackBuffer(&part, &w, &h));
        // A frame of another colour all over: the next one is drawn whole.
        dev->BeginScene();
        dev->Clear(0, nullptr, platform::kClearTarget | platform::kClearZBuffer, 0xFF102030u, 1.0f, 0);
        dev->EndScene();
        dev->Present();
        MatchFrames::RenderTableFrame(*match);
        ASSERT_TRUE(dev->ReadBackBuffer(&whole, &w, &h));
        ASSERT_EQ(part.size(), whole.size());
        size_t differing = 0, first = 0;
        for (size_t p = 0; p < part.size(); ++p)
            if (part[p] != whole[p] && differing++ == 0) first = p;
        EXPECT_EQ(differing, 0u) << "after " << after << ": first at (" << first % w << ", " << first / w << ")";
        EXPECT_GT(redrawn, 0u);
        EXPECT_LT(redrawn, uint64_t(w) * h / 10) << "after " << after;
    }
}

TEST_F(MatchScreenGlTest, TheStandingsBackgroundFadesInWithItsAnimation) {
    MatchGame* match = MatchGame::GetInstance();
    match_screen_scene::LayOutTable(*match);
    for (int i = 0; i < 4; ++i) match->players[i].placing = 4 - i;
    Pg8Cache* cache = Pg8Cache::GetInstance();
    cache->Play("zrv_result01.pg8");
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    // At progress 0 the background is invisible over the cleared screen.
    MatchFrames::RenderResultInFrame(*match);
    ASSERT_TRUE(Dev()->ReadBackBuffer(&px, &w, &h));
    EXPECT_TRUE(Close(At(px, w, 20, 20), 0x000000, 2));
    cache->Advance("zrv_result01.pg8", 100);
    MatchFrames::RenderResultInFrame(*match);
    ASSERT_TRUE(Dev()->ReadBackBuffer(&px, &w, &h));
    DumpIfAsked("ZORV_STANDINGS_FRAME_PNG", px, w, h);
    EXPECT_TRUE(Close(At(px, w, 20, 20), 0x141C30, 6));
}

TEST_F(MatchScreenGlTest, TheWinResultShowsItsDigitsOverTheVeil) {
    MatchGame* match = MatchGame::GetInstance();
    match_screen_scene::LayOutTable(*match);
    Player& winner = match->players[2];
    winner.bestResult[0] = 3;
    winner.bestResult[4] = 40;
    winner.bestResult[5] = 7700;
    winner.bestResult[6] = 1;
    winner.bestResult[8] = 2;
    match->seatTable[4] = &winner;
    match->state = MatchGame::kStateWinSettled;
    match->counter = 45;
    MatchFrames::RenderWinResultFrame(*match, 0.75f);
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(Dev()->ReadBackBuffer(&px, &w, &h));
    DumpIfAsked("ZORV_WIN_FRAME_PNG", px, w, h);
    // The han digit "3" is white ink in the cell (88,416)-(112,448); the veil darkens the rest.
    int ink = 0;
    for (int y = 416; y < 448; ++y)
        for (int x = 88; x < 112; ++x) {
            const Rgb c = At(px, w, x, y);
            ink += c.r > 200 && c.g > 200 && c.b > 200 ? 1 : 0;
        }
    EXPECT_GT(ink, 10);
}

// The quit dialog over a table frame shows its stand-in picture: the question strip, the buttons,
// and the one under the mouse lit (the picture is opaque, so its colours come through as they are).
TEST_F(MatchScreenGlTest, TheQuitDialogShowsItsQuestionAndButtons) {
    MatchGame* match = MatchGame::GetInstance();
    match_screen_scene::LayOutTable(*match);
    match->quitDialog.state = 1;
    const struct {
        const char* what;
        int mouseX;
        uint32_t yes, no;  // the buttons' fill beside their labels
    } cases[] = {
        {"mouse away", -1000, 0x304070, 0x304070},
        {"mouse on yes", 300, 0x6080D0, 0x304070},
        {"mouse on no", 450, 0x304070, 0x6080D0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mouse::GetInstance()->logicalX = c.mouseX;
        Mouse::GetInstance()->logicalY = c.mouseX < 0 ? -1000 : 300;
        MatchFrames::RenderTableFrame(*match);
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(Dev()->ReadBackBuffer(&px, &w, &h));
        if (c.mouseX < 0) DumpIfAsked("ZORV_QUIT_DIALOG_PNG", px, w, h);
        EXPECT_TRUE(Close(At(px, w, 256, 258), 0x202840, 6));  // the question strip's ground
        EXPECT_TRUE(Close(At(px, w, 268, 292), c.yes, 6));
        EXPECT_TRUE(Close(At(px, w, 412, 292), c.no, 6));
        int ink = 0;  // the question's white letters
        for (int y = 256; y < 282; ++y)
            for (int x = 300; x < 500; ++x) {
                const Rgb p = At(px, w, x, y);
                ink += p.r > 200 && p.g > 200 && p.b > 200 ? 1 : 0;
            }
        EXPECT_GT(ink, 50);
        EXPECT_LT(ink, 26 * 200 / 2);
    }
}

}  // namespace
