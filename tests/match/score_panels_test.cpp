// The round panel and the score panels on the recording device: digit layouts, the two-digit
// counters, and the panels' alpha by the cursor's distance and the opacity setting.

#include <algorithm>
#include <cstring>
#include <string>

#include "characters/character_file_writer.h"
#include "characters/character_registry.h"
#include "match/overlay_sprite.h"
#include "match_screen_fixture.h"
#include "options/config.h"
#include "platform/files.h"

namespace {

using match_screen_test::MatchScreenTest;
using match_screen_test::Near;
using match_screen_test::Sprite;

// Cells are listed from the right, so position 0 holds the units and 25000 reads 0, 0, 0, 5, 2.
// The sign is kept apart and the digits are those of the magnitude. At most six cells are filled:
// 1234567 loses its leading 1.
TEST(DigitCellsTest, RightAlignedLayouts) {
    const struct {
        int64_t value;
        // Decides whether 0 gets one cell or two. A value such as 5 has its tens cell, with a 0 in
        // it, even without this flag.
        bool tensAlways;
        std::vector<int> positions, digits;
        bool negative;
    } cases[] = {
        {25000, false, {0, 1, 2, 3, 4}, {0, 0, 0, 5, 2}, false},
        {0, false, {0}, {0}, false},
        {0, true, {0, 1}, {0, 0}, false},
        {-1200, false, {0, 1, 2, 3}, {0, 0, 2, 1}, true},
        {5, false, {0, 1}, {5, 0}, false},
        // Past six cells every digit is still one of 0-9.
        {1234567, false, {0, 1, 2, 3, 4, 5}, {7, 6, 5, 4, 3, 2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const DigitCells d = DigitCells::Of(c.value, c.tensAlways);
        // Must hold before the loop below, which uses the count to index the expected lists.
        ASSERT_EQ(d.count, static_cast<int>(c.positions.size()));
        for (int i = 0; i < d.count; ++i) {
            EXPECT_EQ(d.position[i], c.positions[i]);
            EXPECT_EQ(d.digit[i], c.digits[i]);
        }
        EXPECT_EQ(d.negative, c.negative);
    }
}

TEST(TwoDigitsTest, CountersStopAtNinetyNine) {
    // The columns are the value, its tens, its units and whether the tens are shown. Values above
    // 99 read 99, so 150 gives 9 and 9, and values below zero read 0, so -3 gives a lone 0.
    const int cases[][4] = {{5, 0, 5, 0}, {12, 1, 2, 1}, {99, 9, 9, 1}, {150, 9, 9, 1}, {-3, 0, 0, 0}};
    for (const auto& c : cases) {
        const TwoDigits t = TwoDigits::Of(c[0]);
        EXPECT_EQ(t.tens, c[1]) << c[0];
        EXPECT_EQ(t.units, c[2]) << c[0];
        EXPECT_EQ(t.showTens, c[3] != 0) << c[0];
    }
}

class ScorePanelsTest : public MatchScreenTest {};

// The number is given the place of its units digit, 448, and grows leftwards by 16 units a digit,
// so 25000 ends with its 2 at 448 - 4 * 16 = 384.
TEST_F(ScorePanelsTest, PointsInTheLetterFont) {
    const struct {
        int points;
        std::vector<std::pair<float, int>> cells;  // destination left, digit
        float minusLeft;                           // 0: none
    } cases[] = {
        {25000, {{448, 0}, {432, 0}, {416, 0}, {400, 5}, {384, 2}}, 0},
        {0, {{448, 0}}, 0},
        {-1200, {{448, 0}, {432, 0}, {416, 2}, {400, 1}}, 384},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        Dev()->ClearCalls();
        ScorePanels::DrawLetterFontNumber(c.points, false, 448, 552, 100);
        const std::vector<Sprite> s = SpritesOf(ScorePanels::kLetterFont);
        // The minus is one sprite more and comes last, after the leading digit, which is why it is
        // looked up with back() below.
        ASSERT_EQ(s.size(), c.cells.size() + (c.minusLeft != 0 ? 1 : 0));
        for (size_t i = 0; i < c.cells.size(); ++i) {
            EXPECT_TRUE(Near(s[i].left, c.cells[i].first, 0.01f)) << s[i].left;
            EXPECT_TRUE(Near(s[i].srcLeft, 16.0f * c.cells[i].second, 0.01f));
            // Digits lie in row 1 of the font, since '0' is 48 - 32 = 16, the first cell of the
            // second row.
            EXPECT_TRUE(Near(s[i].srcTop, 16.0f, 0.01f));
        }
        if (c.minusLeft != 0) {
            EXPECT_TRUE(Near(s.back().left, c.minusLeft, 0.01f));
            // The minus comes from column 14 of row 5, not from the cell at column 13 of row 0
            // where the font's character order would put '-'.
            EXPECT_TRUE(Near(s.back().srcLeft, 224.0f, 0.01f));
            EXPECT_TRUE(Near(s.back().srcTop, 80.0f, 0.01f));
        }
    }
}

// Each seat's nickname stays in its own 16-unit row of "NAMETEXTURE", cut at whole characters to
// the 144 units a panel shows (full-width glyphs 16 wide, half-width 8, in the test font).
TEST_F(ScorePanelsTest, EachNicknameStaysInItsOwnRowCutToFit) {
    // Builds long names from one character. At 16 units each, nine double-byte characters fill the
    // 144 units exactly, as do eighteen single-byte ones. The longest name has 127 * 2 + 1 = 255
    // bytes, all that the copy into the profile takes.
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // One double-byte character. Bytes must be read in such pairs, because the second may itself
    // be 0x5C, the backslash: two backslashes in a row end a name, but a pair ending in 0x5C
    // followed by one backslash does not.
    const std::string kanji = "\x88\x9f";
    const struct {
        const char* what;
        std::string names[4];
        int widths[4];  // the inked width of each row
    } cases[] = {
        {"short names", {"A", "BB", kanji, "D"}, {8, 16, 16, 8}},
        {"50 double-byte characters wrap at 41", {repeat(kanji, 50), "B", "C", "D"}, {144, 8, 8, 8}},
        {"the longest nickname", {"A", repeat(kanji, 127) + "x", "C", "D"}, {8, 144, 8, 8}},
        {"nine double-byte characters fit, a tenth does not", {repeat(kanji, 9), repeat(kanji, 10), "C", "D"},
         {144, 144, 8, 8}},
        {"40 single-byte characters", {std::string(40, 'W'), "B", "C", "D"}, {144, 8, 8, 8}},
        {"a line-break mark ends the name", {"ab\\\\cd", "B", "C", "D"}, {16, 8, 8, 8}},
        {"half a double-byte character at the end", {"ab\x88", "B", "C", "D"}, {16, 8, 8, 8}},
        {"a backslash as the last character that fits", {std::string(17, 'W') + "\\WW", "B", "C", "D"},
         {136, 8, 8, 8}},
        {"a byte drawn as nothing between two backslashes", {"a\\\x01\\b", "B", "C", "D"}, {8, 8, 8, 8}},
        {"double-byte characters whose second byte is a backslash",
         {repeat("\x83\x5C", 10), "\x83\x5C\\", "\x83\x5C\\x", "D"}, {144, 16, 32, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes its names into the same four folders, so the registry has to go first
        // for the scan below to read the new files.
        CharacterRegistry::DestroyInstance();
        for (int i = 0; i < 4; ++i) {
            CharacterFileWriter w;
            const std::string id = "c" + std::to_string(i);
            std::strncpy(w.profile.displayName, id.c_str(), 255);
            std::strncpy(w.profile.idName, id.c_str(), 255);
            std::strncpy(w.profile.nickname, c.names[i].c_str(), 255);
            const std::string folder = platform::JoinPath(dir_, id);
            platform::CreateDirectory(folder);
            ASSERT_TRUE(platform::WriteFileAtomic(platform::JoinPath(folder, id + ".ce8"), w.Build()));
        }
        platform::SetExecutableDir(dir_);
        ASSERT_EQ(CharacterRegistry::GetInstance()->ScanFolders(), 4);
        // Relies on the scan numbering the characters in the order c0 to c3, so that seat i shows
        // the i-th name of the case.
        for (int i = 0; i < 4; ++i) match->players[i].characterId = i;
        ScorePanels::BuildPlayerNameTexture(*match);

        const platform::Texture* t = TextureManager::GetInstance()->Get("NAMETEXTURE")->pieces[0].texture.get();
        // Goes through every row of the texture, not just the four in use: a name that wrapped or
        // ran on would leave ink in a neighbour's row or in one that must stay empty.
        for (uint32_t row = 0; row < t->Height() / 16; ++row) {
            // One past the rightmost inked column, so a row without ink gives 0 and nine
            // full-width glyphs give 144.
            uint32_t width = 0;
            for (uint32_t y = 16 * row; y < 16 * row + 16; ++y)
                for (uint32_t x = 0; x < t->Width(); ++x)
                    if ((t->Texel(x, y) >> 24) != 0) width = std::max(width, x + 1);
            EXPECT_EQ(width, row < 4 ? static_cast<uint32_t>(c.widths[row]) : 0u) << "row " << row;
        }
    }
    // This fixture has no TearDown of its own, so the test itself drops its characters and the
    // folder setting.
    CharacterRegistry::DestroyInstance();
    platform::SetExecutableDir("");
}

// The units keep their cell at 368 whether or not the tens are drawn at 352, so 5 does not move to
// the left, and 250 sticks show as 99.
TEST_F(ScorePanelsTest, RoundPanelCounters) {
    const struct {
        int sticks;
        std::vector<std::pair<float, int>> cells;
    } cases[] = {
        {5, {{368, 5}}},
        {12, {{352, 1}, {368, 2}}},
        {250, {{352, 9}, {368, 9}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sticks);
        table->RiichiSticks = c.sticks;
        table->DealerRepeats = 0;
        table->LiveTilesLeft = 70;
        Dev()->ClearCalls();
        ScorePanels::DrawRoundPanel(*match, 100);
        std::vector<Sprite> sticks;
        // The panel's other pieces come from the same texture, so the two cells of this counter
        // are picked out by where they are drawn.
        for (const Sprite& s : SpritesOf(ScorePanels::kRoundPanel))
            if (Near(s.top, 328) && s.left >= 352 && s.left < 400) sticks.push_back(s);
        ASSERT_EQ(sticks.size(), c.cells.size());
        for (size_t i = 0; i < sticks.size(); ++i) {
            EXPECT_TRUE(Near(sticks[i].left, c.cells[i].first));
            // The counter's digits lie side by side in the panel texture at height 96, 16 units
            // each, so 9 is cut from x 144.
            EXPECT_TRUE(Near(sticks[i].srcLeft, 16.0f * c.cells[i].second));
            EXPECT_TRUE(Near(sticks[i].srcTop, 96.0f));
        }
    }
}

// The arguments are the alpha, the seat, the cursor's x and y, and the opacity setting. Far from
// the cursor a panel reaches 80 of 100; setting 1 halves that and setting 2 hides it.
TEST_F(ScorePanelsTest, PanelAlphaByCursorDistanceAndSetting) {
    // The human's panel spans (304,536)-(528,600).
    EXPECT_EQ(ScorePanels::PanelAlpha(100, 0, 400, 560, 0), 0);    // inside
    // The cursor is above the panel's top edge, 536 - 486 = 50, and gets half of the far value of
    // 80.
    EXPECT_EQ(ScorePanels::PanelAlpha(100, 0, 400, 486, 0), 40);   // 50 away: half
    EXPECT_EQ(ScorePanels::PanelAlpha(100, 0, 400, 100, 0), 80);   // far
    EXPECT_EQ(ScorePanels::PanelAlpha(100, 0, 400, 100, 1), 40);
    EXPECT_EQ(ScorePanels::PanelAlpha(100, 0, 400, 100, 2), 0);

    // On screen: the panel under the cursor is invisible; with every panel hidden the guidance
    // button stays.
    Mouse::GetInstance()->logicalX = 400;
    Mouse::GetInstance()->logicalY = 560;
    Dev()->ClearCalls();
    ScorePanels::DrawScorePanelsFaded(*match, 100);
    const std::vector<Sprite> panels = SpritesOf(ScorePanels::kScorePanel);
    // Two sprites for each of the four seats, so index 0 belongs to the human's panel and index 2
    // to the next seat's. Hidden panels are still drawn, with alpha 0, so the count does not
    // depend on the cursor.
    ASSERT_EQ(panels.size(), 8u);
    EXPECT_EQ(panels[0].Alpha(), 0);
    EXPECT_EQ(panels[2].Alpha(), AlphaByte(0.8f));
    // The same setting as the last argument of PanelAlpha above, now read from the match.
    match->viewWord = 2;
    Dev()->ClearCalls();
    ScorePanels::DrawScorePanelsFaded(*match, 100);
    for (const Sprite& s : SpritesOf(ScorePanels::kScorePanel)) EXPECT_EQ(s.Alpha(), 0);
    const std::vector<Sprite> button = SpritesOf(ScorePanels::kGuideButton);
    ASSERT_EQ(button.size(), 1u);
    EXPECT_EQ(button[0].Alpha(), 255);
    EXPECT_TRUE(Near(button[0].left, 733));
}

// Both numbers are in the letter font, the points at height 552 and the change 16 units below,
// which is how the two rows are told apart.
TEST_F(ScorePanelsTest, SeatPanelsShowThePendingChangeBelowThePoints) {
    match->players[0].points = 0;
    match->players[0].pendingChange = -8000;
    Dev()->ClearCalls();
    ScorePanels::DrawSeatScorePanels(*match, 75);
    std::vector<Sprite> row1, row2;
    for (const Sprite& s : SpritesOf(ScorePanels::kLetterFont)) {
        if (Near(s.top, 552)) row1.push_back(s);
        if (Near(s.top, 568)) row2.push_back(s);
    }
    // Points of 0 with the tens always shown; the change with its minus cell.
    ASSERT_EQ(row1.size(), 2u);
    // Four digits of 8000 and the minus, which lands at 448 - 4 * 16 = 384.
    ASSERT_EQ(row2.size(), 5u);
    EXPECT_TRUE(Near(row2.back().srcLeft, 224));
    EXPECT_TRUE(Near(row2.back().left, 384));
    // Panels at half the alpha.
    EXPECT_EQ(SpritesOf(ScorePanels::kScorePanel)[0].Alpha(), AlphaByte(0.37f));
    Dev()->ClearCalls();
    // At alpha 0 nothing at all is drawn, unlike the faded panels, which still record their
    // sprites.
    ScorePanels::DrawSeatScorePanels(*match, 0);
    EXPECT_TRUE(Sprites().empty());
}

}  // namespace
