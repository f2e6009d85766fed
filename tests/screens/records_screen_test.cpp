/*
 * Checks the records screen: how counts and shares become text, how the pieces of text are laid
 * out on a canvas, and how the mouse turns pages and closes the screen. Enter takes a user record
 * and builds the pieces, and each Update after it plays one frame. State 0 is the fade-in, 1 the
 * open screen and 2 the fade-out, at the end of which Update returns 1.
 */
#include "screens/records_screen.h"

#include "screens/screen_fixture.h"

namespace {

// A total of zero or less gives dashes, and a negative part counts as zero. Further decimals are
// cut, not rounded: 4 of 100000 is 0.004 percent and shows as 00.00. The case 29 of 100 matters
// because 0.29 times 100 in doubles falls just short of 29 and would be cut to 28.99.
TEST(FormatShareTest, SharesAndDecimals) {
    struct Case {
        int64_t total, part;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "(--.--)"},       {200, 1, "(  0.50)"},   {3, 1, "(33.33)"},         {100, 29, "(29.00)"},
        {2, 3, "(150.00)"},      {100000, 4, "(00.00)"}, {1, 1, "(100.00)"},        {10000, 1, "(  0.01)"},
        {-5, 3, "(--.--)"},      {100, -3, "(00.00)"},   {INT64_MAX, INT64_MAX, "(100.00)"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatShare(c.total, c.part), c.text) << c.total << "/" << c.part;
    EXPECT_EQ(FormatFixedDecimal(12.345, 2), "12.34");
    EXPECT_EQ(FormatFixedDecimal(0.5, 2), "  0.50");
    EXPECT_EQ(FormatFixedDecimal(100.0, 2), "100.00");
}

class RecordsScreenTest : public ScreenTest {};

TEST_F(RecordsScreenTest, ANewUserShowsZerosNoSharesAndDashes) {
    AddUsers(1, true);
    RecordsScreen screen;
    screen.Enter(UserManager::GetInstance()->CurrentUser());
    const auto& t = screen.PieceTexts();
    ASSERT_EQ(t.size(), screen.pieces.size());
    // The two pages share one list of pieces, and together their places must account for all of
    // it.
    ASSERT_EQ(screen.places[0].size() + screen.places[1].size(), t.size());
    EXPECT_EQ(t[0], "user0");
    int dashes = 0, noShares = 0;
    for (const auto& s : t) {
        dashes += s == "----";
        noShares += s == "(--.--)";
    }
    EXPECT_EQ(dashes, 6);
    EXPECT_GT(noShares, 60);
    // Every piece lies on the canvas.
    for (const auto& p : screen.pieces) {
        EXPECT_GE(p.left, 0);
        EXPECT_LE(p.right, 512);
        EXPECT_LE(p.bottom, 512);
    }
}

TEST_F(RecordsScreenTest, DamagedCountsAreClampedBeforeTheyAreShown) {
    AddUsers(1, true);
    UserRecord* r = UserManager::GetInstance()->CurrentUser();
    r->matchesFinished = 4;
    r->placings[0] = INT64_MAX;
    r->placings[1] = -7;
    r->handsPlayed = -1;
    // Two counts at the 64-bit maximum would overflow if they were added before being clamped.
    r->tsumoWins = INT64_MAX;
    r->ronWins = INT64_MAX;
    RecordsScreen screen;
    screen.Enter(r);
    // A text may start with a minus sign only if it is the "----" placeholder. The empty share
    // starts with a bracket and so passes.
    for (const auto& s : screen.PieceTexts()) EXPECT_EQ(s.find('-') == 0 && s != "----", false) << s;
}

TEST_F(RecordsScreenTest, TabsSwitchOnHoverAndRightClickFadesOut) {
    AddUsers(1, true);
    RecordsScreen screen;
    screen.Enter(UserManager::GetInstance()->CurrentUser());
    int steps = 0;
    while (screen.state == 0 && steps < 30) {
        MouseAt(0, 0);
        screen.Update();
        EndStep();
        ++steps;
    }
    EXPECT_EQ(steps, 20);
    // Hovering is enough to turn the page, and the sound plays once for the turn.
    MouseAt(350, 30);
    screen.Update();
    EndStep();
    EXPECT_EQ(screen.page, 1);
    EXPECT_EQ(PlayedSounds(), (std::vector<std::string>{"zrv_wav30.wav"}));
    // The page number changes at once, but the two pages cross-fade over the following steps, so
    // the alphas are checked after ten more.
    for (int i = 0; i < 10; ++i) {
        MouseAt(350, 30);
        screen.Update();
        EndStep();
    }
    EXPECT_FLOAT_EQ(screen.pageAlpha[1], 1.0f);
    EXPECT_FLOAT_EQ(screen.pageAlpha[0], 0.0f);
    // The last argument is the right button, which starts the fade-out wherever the cursor is.
    MouseAt(0, 0, false, true);
    screen.Update();
    EndStep();
    EXPECT_EQ(screen.state, 2);
    int result = 0;
    for (int i = 0; i < 25 && !result; ++i) {
        MouseAt(0, 0);
        result = screen.Update();
        EndStep();
    }
    EXPECT_EQ(result, 1);
}

TEST_F(RecordsScreenTest, AResetWritesTheLayoutAndTheUserNameUnderTheTitleAgain) {
    AddUsers(1, true);
    RecordsScreen screen;
    screen.Enter(UserManager::GetInstance()->CurrentUser());
    screen.Draw();
    const uint64_t layout = TextureHash("TEXTURE512_512");
    const uint64_t name = TextureHash(Renderer::kTitleNameTexture);
    renderer_->ResetDevice();
    // Proves that the reset really wiped the name, so the match after the second Draw means it was
    // written again.
    ASSERT_NE(TextureHash(Renderer::kTitleNameTexture), name);
    screen.Draw();
    EXPECT_EQ(TextureHash("TEXTURE512_512"), layout);
    EXPECT_EQ(TextureHash(Renderer::kTitleNameTexture), name);
}

TEST_F(RecordsScreenTest, WidePiecesWrapBeforeTheCanvasEdge) {
    AddUsers(1, true);
    UserRecord* r = UserManager::GetInstance()->CurrentUser();
    // Counts of thirteen digits make pieces wide enough to reach the right edge of the canvas.
    r->handsPlayed = 1;
    r->matchesFinished = 1;
    for (int64_t& c : r->matchesByLength) c = INT64_MAX;
    for (int64_t& c : r->placings) c = INT64_MAX;
    r->tsumoWins = r->ronWins = r->otherWins = INT64_MAX;
    RecordsScreen screen;
    screen.Enter(r);
    // The limit is read from the canvas itself, so the check follows its real width.
    const int width = renderer_->recordsCanvas.Width();
    for (size_t i = 0; i < screen.pieces.size(); ++i) {
        EXPECT_GE(screen.pieces[i].left, 0) << i;
        EXPECT_LE(screen.pieces[i].right, width) << i << " " << screen.PieceTexts()[i];
    }
}

// (mouse, click) on the first page once it shows.
TEST_F(RecordsScreenTest, TabsAndCloseAtTheirEdges) {
    // The tab reacts from x 305 to 431 and y 25 to 47, the close button from x 649 to 775 and y
    // 553 to 575; the other points near them lie one unit outside. Hovering over close lights it
    // but leaves state 1 until a click. The point 161,25 keeps page 0 and must stay silent.
    struct Case {
        int x, y;
        bool click;
        int page, state, closeHovered;
        std::vector<std::string> sounds;
    };
    const std::vector<std::string> turn{"zrv_wav30.wav"}, none;
    const Case cases[] = {
        {305, 25, false, 1, 1, 0, turn},   {431, 47, false, 1, 1, 0, turn},  {304, 36, false, 0, 1, 0, none},
        {432, 36, false, 0, 1, 0, none},   {368, 24, false, 0, 1, 0, none},  {368, 48, false, 0, 1, 0, none},
        {161, 25, false, 0, 1, 0, none},   {649, 553, true, 0, 2, 1, none},  {775, 575, true, 0, 2, 1, none},
        {775, 575, false, 0, 1, 1, none},  {648, 560, true, 0, 1, 0, none},  {776, 560, true, 0, 1, 0, none},
        {700, 552, true, 0, 1, 0, none},   {700, 576, true, 0, 1, 0, none},
    };
    AddUsers(1, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        RecordsScreen screen;
        screen.Enter(UserManager::GetInstance()->CurrentUser());
        for (int i = 0; i < 20; ++i) {
            MouseAt(0, 0);
            screen.Update();
            EndStep();
        }
        ASSERT_EQ(screen.state, 1);
        // The screen is new for each case but the list of played sounds is shared, so earlier
        // sounds are removed before the step under test.
        PlayedSounds().clear();
        MouseAt(c.x, c.y, c.click);
        screen.Update();
        EndStep();
        EXPECT_EQ(screen.page, c.page);
        EXPECT_EQ(screen.state, c.state);
        EXPECT_EQ(screen.closeHovered, c.closeHovered);
        EXPECT_EQ(PlayedSounds(), c.sounds);
    }
}

}  // namespace
