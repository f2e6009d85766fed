// Message windows, standings, the player list and the draw panels on the recording device.

#include <cstring>

#include "characters/character_file_writer.h"
#include "characters/character_registry.h"
#include "graphics/resource_table_writer.h"
#include "match_screen_fixture.h"
#include "platform/files.h"
#include "resources/resource_archive.h"

namespace {

using match_screen_test::MatchScreenTest;
using match_screen_test::Near;
using match_screen_test::Sprite;

// The drawing tests set the players' fields, empty the device's call log, draw, and compare the
// sprites recorded for one texture in the order they were drawn. The log has to be emptied first
// because the counts are exact, and sprites of an earlier draw would be counted too. The rebuild
// test counts texels instead, as it is about what the textures hold.
class MessageWindowsTest : public MatchScreenTest {
protected:
    // The registry and the executable's folder outlive a test, so both are reset before the base
    // class undoes its own part.
    void TearDown() override {
        CharacterRegistry::DestroyInstance();
        platform::SetExecutableDir("");
        MatchScreenTest::TearDown();
    }
    // Registers one character whose id name is `idName`; returns its id.
    int AddCharacter(const std::string& idName) {
        CharacterFileWriter w;
        std::strncpy(w.profile.displayName, "Shown", 255);
        // Copied as raw bytes, at most 255 of them, so that a name may hold bytes that are no
        // letters, such as 0x01 and 0xFF.
        std::memcpy(w.profile.idName, idName.data(), std::min<size_t>(idName.size(), 255));
        std::strncpy(w.profile.nickname, "Nick", 255);
        const std::string folder = platform::JoinPath(dir_, "c");
        platform::CreateDirectory(folder);
        const std::vector<uint8_t> bytes = w.Build();
        EXPECT_TRUE(platform::WriteFileAtomic(platform::JoinPath(folder, "c.ce8"), bytes));
        platform::SetExecutableDir(dir_);
        // Exactly one character must be found, which makes the 0 returned below its id. The folder
        // and file names are fixed, so a second call in the same test would not add a second
        // character.
        EXPECT_EQ(CharacterRegistry::GetInstance()->ScanFolders(), 1);
        return 0;
    }
};

// Positions 0 to 3 enter from the bottom, right, top and left of the 800 by 600 screen, and only 2
// and 3 are mirrored.
TEST_F(MessageWindowsTest, WindowsSlideInFromTheNearestEdge) {
    const struct {
        int position;
        float timer, ax, ay;
        int mirrored;
    } cases[] = {
        {0, 0.0f, 512, 642, 0},      {0, 11.0f, 512, 522, 0}, {0, 5.0f, 512, 617, 0}, {1, 0.0f, 1056, 296, 0},
        {1, 10.0f, 736, 296, 0},     {2, 0.0f, 288, -28, 1},  {2, 20.0f, 288, 92, 1}, {3, 0.0f, -254, 296, 1},
        {3, 9.0f, 66, 296, 1},
    };
    // The travel is not even: at timer 5 the bottom window has risen 642 - 617 = 25 of its 120
    // units, yet at 11 it has covered them all. Timer 20 at the top gives -28 + 120 = 92, so an
    // anchor rests once its slide is over.
    for (const auto& c : cases) {
        float ax, ay;
        int mirrored;
        MessageWindows::SeatAnchor(c.position, c.timer, &ax, &ay, &mirrored);
        EXPECT_TRUE(Near(ax, c.ax) && Near(ay, c.ay)) << c.position << " " << c.timer << ": " << ax << "," << ay;
        EXPECT_EQ(mirrored, c.mirrored);
    }

    // Seat 0 is caught at the start of its slide, still below the screen, and seat 2 after the end
    // of it, so one draw covers both the plain and the mirrored layout.
    match->players[0].speechAnimation = 0;
    match->players[0].speechTimer = 0.0f;
    match->players[2].speechAnimation = 0;
    match->players[2].speechTimer = 20.0f;
    Dev()->ClearCalls();
    MessageWindows::DrawSeatMessageWindows(*match);
    const std::vector<Sprite> frames = SpritesOf(MessageWindows::kWindow);
    ASSERT_EQ(frames.size(), 2u);  // seats 1 and 3 are silent
    // The frame starts 64 units above its anchor, 642 - 64 = 578, and is 120 high.
    EXPECT_TRUE(Near(frames[0].left, 240) && Near(frames[0].top, 578) && Near(frames[0].bottom, 698));
    EXPECT_TRUE(Near(frames[1].left, 240) && Near(frames[1].top, 28));  // mirrored: L = ax - 48
    // The text: eight outline copies in white, then black with the colour's alpha.
    const std::vector<Sprite> text = SpritesOf("MESSAGE256_128_1");
    ASSERT_EQ(text.size(), 9u);
    EXPECT_EQ(text[0].colour, 0xFFFFFFFFu);
    // This outline copy lies one unit up and left of the black text, which sits 8 units in from
    // the frame's corner at (240,578).
    EXPECT_TRUE(Near(text[0].left, 247) && Near(text[0].top, 585));
    EXPECT_EQ(text[8].colour, 0xFF000000u);
    EXPECT_TRUE(Near(text[8].left, 248) && Near(text[8].top, 586) && Near(text[8].right, 504));
    const std::vector<Sprite> top = SpritesOf("MESSAGE256_128_3");
    ASSERT_EQ(top.size(), 9u);
    // Mirrored text starts at 344, which is 104 units into its frame instead of 8.
    EXPECT_TRUE(Near(top[8].left, 288 + 48 + 8));
}

TEST_F(MessageWindowsTest, LetterFontNamesSkipBytesWithoutAGlyph) {
    // The literal is split before the c because a hex escape takes in every hex digit that
    // follows, and c is one. The length 5 counts A, b, 0x01, 0xFF and c.
    const int id = AddCharacter(std::string("Ab\x01\xff" "c", 5));
    const float rect[4] = {100, 0, 356, 120};
    Dev()->ClearCalls();
    MessageWindows::DrawLetterFontName(id, 0, rect, 1.0f);
    std::vector<Sprite> s = SpritesOf(ScorePanels::kLetterFont);
    // The two skipped bytes take no room: at 16 units a glyph, c stands at 100 + 2 * 16 = 132.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_TRUE(Near(s[0].left, 100) && Near(s[0].top, 94));
    EXPECT_TRUE(Near(s[0].srcLeft, 16) && Near(s[0].srcTop, 32));  // 'A': column 1, row 2
    EXPECT_TRUE(Near(s[2].left, 132));
    // The font is a grid of 16 columns that begins with the space: c is 99 - 32 = 67, so column 3
    // of row 4, at (48,64).
    EXPECT_TRUE(Near(s[2].srcLeft, 16.0f * (('c' - 32) % 16)) && Near(s[2].srcTop, 16.0f * (('c' - 32) / 16)));
    Dev()->ClearCalls();
    MessageWindows::DrawLetterFontName(id, 1, rect, 1.0f);
    s = SpritesOf(ScorePanels::kLetterFont);
    ASSERT_EQ(s.size(), 3u);
    // Right-aligned: the last glyph at left + 200, the earlier ones to its left.
    EXPECT_TRUE(Near(s[0].left, 300));
    EXPECT_TRUE(Near(s[2].left, 268));
    // Right-aligned names are drawn from their end backwards, so the third sprite is the A.
    EXPECT_TRUE(Near(s[2].srcLeft, 16.0f * (('A' - 32) % 16)));
}

TEST_F(MessageWindowsTest, StandingsColourTheDifferenceLineAndShowTwoClosingLines) {
    const int points[4] = {30000, 29900, 45000, 15100};
    const int placing[4] = {2, 3, 1, 4};
    for (int i = 0; i < 4; ++i) {
        match->players[i].points = points[i];
        match->players[i].placing = placing[i];
        std::strcpy(match->players[i].speechText, "a closing line");
    }
    // Forced, so that the textures hold these points and lines whatever was built before.
    MessageWindows::BuildStandingsTextures(*match, true);
    Dev()->ClearCalls();
    MessageWindows::DrawStandings(*match, 1.0f);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const std::vector<Sprite> lines = SpritesOf("SCORETEXTURE0" + std::to_string(i + 1));
        ASSERT_EQ(lines.size(), 3u);
        // Rows go by placing, not by seat: seat 0 in second place gets 47 + 104 = 151, and its
        // third line lies at 211.
        const float Y = 47.0f + 104.0f * (placing[i] - 1);
        EXPECT_TRUE(Near(lines[2].top, Y + 60));
        // The bound belongs to white: 30000 is white, 29900 red.
        EXPECT_EQ(lines[2].colour, points[i] >= 30000 ? 0xFFFFFFFFu : 0xFFFF0000u);
    }
    // The winner's and the last-placed computer's closing lines.
    EXPECT_EQ(SpritesOf(MessageWindows::kWindow).size(), 2u);
    EXPECT_EQ(SpritesOf("SCORETEXTURE05").size(), 9u);
    EXPECT_EQ(SpritesOf("SCORETEXTURE06").size(), 9u);

    // A human in fourth place has none.
    match->players[0].placing = 4;
    // The textures are not rebuilt after this swap, so it is the drawing that must leave out the
    // last place's line when player 0 holds it.
    match->players[3].placing = 2;
    Dev()->ClearCalls();
    MessageWindows::DrawStandings(*match, 1.0f);
    EXPECT_EQ(SpritesOf(MessageWindows::kWindow).size(), 1u);
    EXPECT_TRUE(SpritesOf("SCORETEXTURE06").empty());
}

TEST_F(MessageWindowsTest, RebuildsWaitThreeSecondsUnlessForced) {
    match->players[0].points = 12345;
    MessageWindows::BuildStandingsTextures(*match);  // never built: builds
    // Counts the texels with any alpha in seat 0's score texture. A rebuild shows only when the
    // new text inks a different number of texels, as 12345 and 1 must.
    const auto inked = [] {
        TextureEntry* e = TextureManager::GetInstance()->Get("SCORETEXTURE01");
        int n = 0;
        for (uint32_t y = 0; y < 80; ++y)
            for (uint32_t x = 0; x < 256; ++x) n += (e->pieces[0].texture->Texel(x, y) >> 24) != 0;
        return n;
    };
    const int first = inked();
    EXPECT_GT(first, 0);
    match->players[0].points = 1;
    clock_->Set(clock_->Now() + 2999);
    MessageWindows::BuildStandingsTextures(*match);
    EXPECT_EQ(inked(), first);
    // Now 3000 ms after the first build. The refused call at 2999 must not have restarted the
    // wait, or this one would be refused too.
    clock_->Set(clock_->Now() + 1);
    MessageWindows::BuildStandingsTextures(*match);
    EXPECT_NE(inked(), first);
    // Across the clock's wrap the difference is still 3000 ms.
    MessageWindows::ResetRebuildTimes();
    clock_->Set(0xFFFFFF00u);
    MessageWindows::BuildStandingsTextures(*match);
    const int wrapped = inked();
    match->players[0].points = 12345;
    // In 32-bit unsigned arithmetic 0x100 - 0xFFFFFF00 is 0x200, or 512 ms. That is below 3000, so
    // the next call must keep the old texture.
    clock_->Set(0x00000100u);
    MessageWindows::BuildStandingsTextures(*match);
    EXPECT_EQ(inked(), wrapped);
    // No time has passed since the refused call, so only the force flag can bring in the new
    // points.
    MessageWindows::BuildStandingsTextures(*match, true);
    EXPECT_NE(inked(), wrapped);
}

TEST_F(MessageWindowsTest, PlayerListColoursAndItsRectangleQueue) {
    match->infoFade = 1.0f;
    // Hover rows count from 1, so row 2 is player 1.
    match->infoHoverRow = 2;
    // Nothing until the twelve rectangles exist.
    renderer_->panelTextRects.assign(11, TextRect{0, 0, 10, 10});
    Dev()->ClearCalls();
    MessageWindows::DrawPlayerListPanels(*match, 0);
    EXPECT_TRUE(Sprites().empty());

    match->players[0].points = 30000;
    match->players[1].points = 30100;
    match->players[2].points = 0;
    match->players[3].points = -500;
    MessageWindows::BuildPlayerMessageTextures(*match);
    ASSERT_EQ(renderer_->panelTextRects.size(), 12u);
    for (int pass = 0; pass < 2; ++pass) {  // drawing reads the queue and leaves it whole
        Dev()->ClearCalls();
        MessageWindows::DrawPlayerListPanels(*match, 0);
        EXPECT_EQ(renderer_->panelTextRects.size(), 12u);
        // Zero counts as red in both tables: 30000 points make a red difference and 30100 a black
        // one, while points of 0 are as red as -500.
        const uint32_t expectedDifference[4] = {0xFF0000, 0x000000, 0xFF0000, 0xFF0000};
        const uint32_t expectedPoints[4] = {0x000000, 0x000000, 0xFF0000, 0xFF0000};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const std::vector<Sprite> s = SpritesOf("MESSAGE256_128_" + std::to_string(i + 1));
            // Three lines, each drawn twice: sprites 0 and 1 are the first line, 2 and 3 the
            // points, 4 and 5 the difference.
            ASSERT_EQ(s.size(), 6u);
            EXPECT_EQ(s[0].colour & 0xFFFFFF, 0xFFFFFFu);
            EXPECT_EQ(s[2].colour & 0xFFFFFF, expectedPoints[i]);
            EXPECT_EQ(s[4].colour & 0xFFFFFF, expectedDifference[i]);
            // Bold: each line twice, one unit apart; the difference right-aligned to x 352.
            EXPECT_TRUE(Near(s[5].left, s[4].left + 1));
            EXPECT_TRUE(Near(s[4].right, 352));
            EXPECT_TRUE(Near(s[2].right, 338));
            // The hovered row at the full fade, the others at three quarters.
            EXPECT_EQ(s[0].Alpha(), i == 1 ? 255 : AlphaByte(0.75f));
        }
    }
}

TEST_F(MessageWindowsTest, DrawPanelsPickTheirLabelAtThreeQuarters) {
    renderer_->overlayAlpha = 100;
    match->abortKind = 2;
    Dev()->ClearCalls();
    DrawPanels::DrawAbortiveDrawPanel(*match);
    std::vector<Sprite> s = SpritesOf(DrawPanels::kMenuPanel);
    // The panel's ground comes first and the label second, both cut from the same texture.
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(Near(s[0].left, 280) && Near(s[0].top, 160) && Near(s[0].srcLeft, 320) && Near(s[0].srcTop, 120));
    EXPECT_TRUE(Near(s[1].srcLeft, 0) && Near(s[1].srcTop, 160));
    // The whole label, at its own size, centred in (280,280)-(520,320).
    EXPECT_TRUE(Near(s[1].left, 320) && Near(s[1].top, 280) && Near(s[1].right, 480));
    EXPECT_EQ(s[1].Alpha(), AlphaByte(0.75f));

    match->abortKind = 0;
    Dev()->ClearCalls();
    DrawPanels::DrawExhaustiveDrawPanel(*match);
    s = SpritesOf(DrawPanels::kMenuPanel);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(Near(s[1].srcLeft, 160) && Near(s[1].srcTop, 200));
    // The label is centred across the same way as above, 280 + (240 - 160) / 2 = 320, but stands
    // 40 units higher than the abortive draw's.
    EXPECT_TRUE(Near(s[1].left, 320) && Near(s[1].top, 240));
}

}  // namespace
