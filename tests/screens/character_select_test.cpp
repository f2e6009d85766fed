#include "screens/character_select.h"

#include <cmath>

#include "screens/character_screen_fixture.h"

namespace {

using CharacterSelectTest = CharacterScreenTest;
using Sounds = std::vector<std::string>;

// Runs a whole scroll: 9 steps of 13 units, the last one shifting the carousel.
void FinishScroll(CharacterSelect* s) {
    for (int i = 0; i < 8; ++i) {
        CharacterScreenTest::Step(400, 300);
        ASSERT_NE(s->state, CharacterSelect::kSelecting) << "step " << i + 1;
    }
    CharacterScreenTest::Step(400, 300);
    ASSERT_EQ(s->state, CharacterSelect::kSelecting);
    EXPECT_EQ(s->scrollOffset, 0.0f);
}

TEST_F(CharacterSelectTest, CarouselRotatesOverTheInstalledCharacters) {
    struct Case {
        int characters;
        std::vector<int> entered, towardsUser, awayFromUser;
    };
    const Case cases[] = {
        {1, {0}, {0}, {0}},
        {3, {0, 1, 2}, {1, 2, 0}, {2, 0, 1}},
        {5, {0, 1, 2, 3, 4}, {1, 2, 3, 4, 0}, {4, 0, 1, 2, 3}},
        {7, {0, 1, 2, 3, 4}, {1, 2, 3, 4, 5}, {6, 0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.characters);
        CharacterRegistry::DestroyInstance();
        std::system(("rm -rf '" + dir_ + "'/c*").c_str());
        AddCharacters(c.characters);
        CharacterSelect* s = EnterSelecting();
        EXPECT_EQ(Carousel(), c.entered);
        Step(400, 300, false, false, -1);  // wheel towards the user
        EXPECT_EQ(s->state, CharacterSelect::kScrollUp);
        FinishScroll(s);
        EXPECT_EQ(Carousel(), c.towardsUser);
        s->Enter();
        Step(0, 0);
        Step(400, 300, false, false, +1);
        EXPECT_EQ(s->state, CharacterSelect::kScrollDown);
        EXPECT_EQ(s->scrollOffset, -104.0f);
        FinishScroll(s);
        EXPECT_EQ(Carousel(), c.awayFromUser);
        // The arrows scroll the same way: the down arrow as the wheel towards the user.
        s->Enter();
        Step(0, 0);
        Step(92, 585, true);
        FinishScroll(s);
        EXPECT_EQ(Carousel(), c.towardsUser);
        Step(92, 20, true);
        FinishScroll(s);
        EXPECT_EQ(Carousel(), c.entered);
    }
}

TEST_F(CharacterSelectTest, WithoutCharactersWheelAndArrowsDoNothingAndRightClickLeaves) {
    AddCharacters(0);
    CharacterSelect* s = EnterSelecting();
    EXPECT_TRUE(Carousel().empty());
    for (int wheel : {-1, 1}) {
        Step(400, 300, false, false, wheel);
        EXPECT_EQ(s->state, CharacterSelect::kSelecting);
    }
    Step(92, 585, true);
    Step(92, 20, true);
    EXPECT_EQ(s->state, CharacterSelect::kSelecting);
    EXPECT_TRUE(Carousel().empty());
    PlayedSounds().clear();
    Step(400, 300, false, true);
    EXPECT_EQ(s->state, CharacterSelect::kOutroToTitle);
    EXPECT_EQ(s->result, CharacterSelect::kResultBack);
    EXPECT_EQ(PlayedSounds(), Sounds{"zrv_wav42.wav"});
    // No outro animation in the test tree: finished at once, then the result in every step.
    EXPECT_EQ(Step(0, 0), 0);
    EXPECT_EQ(s->state, CharacterSelect::kDoneBack);
    EXPECT_EQ(Step(0, 0), CharacterSelect::kResultBack);
    EXPECT_EQ(Step(0, 0), CharacterSelect::kResultBack);
}

TEST_F(CharacterSelectTest, AWheelStepDuringAScrollIsIgnored) {
    AddCharacters(7);
    CharacterSelect* s = EnterSelecting();
    Step(400, 300, false, false, -1);
    for (int i = 0; i < 9; ++i) Step(400, 300, false, false, -1);
    EXPECT_EQ(s->state, CharacterSelect::kSelecting);
    EXPECT_EQ(Carousel(), (std::vector<int>{1, 2, 3, 4, 5}));
}

// (mouse, click) from the select state with character 3 already picked.
TEST_F(CharacterSelectTest, SlotsArrowsAndChosenCharactersAtTheirEdges) {
    AddCharacters(5);
    struct Case {
        int x, y;
        bool click;
        int hovered;              // hovered slot + 1 after the step
        std::vector<int> chosen;  // after the step
        Sounds sounds;
        int cursorKind;
    };
    const Sounds hover{"zrv_wav21.wav"}, pick{"zrv_wav21.wav", "zrv_wav41.wav"};
    const Case cases[] = {
        {88, 88, false, 1, {3}, hover, kCursorNormal},
        {41, 41, true, 1, {3, 0}, pick, kCursorNormal},
        {135, 135, true, 1, {3, 0}, pick, kCursorNormal},
        {40, 88, true, 0, {3}, {}, kCursorNone},   // the left edge is outside
        {136, 88, true, 0, {3}, {}, kCursorNone},  // the right edge
        {88, 136, true, 0, {3}, {}, kCursorNone},  // the bottom edge; slot 1 starts below 144
        {88, 145, true, 2, {3, 1}, pick, kCursorNormal},
        {88, 455, true, 0, {3}, {}, kCursorNone},
        {88, 457, true, 5, {3, 4}, pick, kCursorNormal},
        {88, 353, true, 4, {3}, hover, kCursorNormal},  // already chosen: nothing more
        {88, 352, true, 0, {3}, {}, kCursorNone},
        {92, 20, false, 0, {3}, hover, kCursorNormal},   // up arrow
        {92, 585, false, 0, {3}, hover, kCursorNormal},  // down arrow
        {80, 12, false, 0, {3}, {}, kCursorNone},        // beside the up arrow's tip
        {704, 144, false, 0, {3}, {}, kCursorNormal},    // the chosen character
        {704, 144, true, 0, {}, {"zrv_wav42.wav"}, kCursorNormal},
        {656, 144, true, 0, {3}, {}, kCursorNone},
        {704, 192, true, 0, {3}, {}, kCursorNone},
        {704, 248, true, 0, {3}, {}, kCursorNone},  // the second chosen place is empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (c.click ? " click" : ""));
        CharacterSelect* s = EnterSelecting();
        Step(88, 400, true);  // pick id 3
        Step(400, 590);        // away from everything: the hover ends
        ASSERT_EQ(s->chosen, std::vector<int>{3});
        PlayedSounds().clear();
        MouseAt(c.x, c.y, c.click);
        Mouse::GetInstance()->cursorKind = kCursorNone;
        s->Update();
        EXPECT_EQ(Mouse::GetInstance()->cursorKind, c.cursorKind);
        EndStep();
        EXPECT_EQ(s->hoveredSlot, c.hovered);
        EXPECT_EQ(s->chosen, c.chosen);
        EXPECT_EQ(PlayedSounds(), c.sounds);
    }
}

TEST_F(CharacterSelectTest, UnpicksTakeOneCharacterPerClick) {
    AddCharacters(5);
    CharacterSelect* s = EnterSelecting();
    Step(88, 88, true);
    Step(88, 192, true);
    Step(88, 296, true);
    ASSERT_EQ(s->chosen, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(s->bubbles.Size(), 3u);
    // A click on the first chosen place removes that pick only; the others move up a place.
    Step(704, 144, true);
    EXPECT_EQ(s->chosen, (std::vector<int>{1, 2}));
    EXPECT_EQ(s->bubbles.bubbles[0].state, 2);
    EXPECT_EQ(s->bubbles.bubbles[1].slot, 1);  // the bubbles keep their slots
    PlayedSounds().clear();
    Step(400, 590, false, true);
    EXPECT_EQ(s->chosen, std::vector<int>{1});
    Step(400, 590, false, true);
    EXPECT_TRUE(s->chosen.empty());
    EXPECT_EQ(s->state, CharacterSelect::kSelecting);
    Step(400, 590, false, true);
    EXPECT_EQ(s->state, CharacterSelect::kOutroToTitle);
    EXPECT_EQ(PlayedSounds(), (Sounds{"zrv_wav42.wav", "zrv_wav42.wav", "zrv_wav42.wav"}));
}

TEST_F(CharacterSelectTest, TheFourthPickHandsTheCharactersToTheMatchAndStartsTheSeatDraw) {
    AddCharacters(5);
    CharacterSelect* s = EnterSelecting();
    for (int y : {400, 88, 296, 192}) Step(88, y, true);
    EXPECT_EQ(s->state, CharacterSelect::kSeatDraw);
    EXPECT_EQ(s->result, CharacterSelect::kResultSeatDraw);
    EXPECT_EQ(s->chosen, (std::vector<int>{3, 0, 2, 1}));
    EXPECT_EQ(s->currentCard.character, 0);
    EXPECT_EQ(s->currentCard.alpha, 0.0f);
    EXPECT_EQ(s->hoveredSlot, 0);
    MatchGame* match = MatchGame::GetInstance();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(match->players[i].characterId, s->chosen[static_cast<size_t>(i)]);
}

TEST_F(CharacterSelectTest, TheCardSlidesInFadesOutAndHandsOverBetweenSlots) {
    AddCharacters(5);
    CharacterSelect* s = EnterSelecting();
    Step(88, 88);
    EXPECT_EQ(s->currentCard.character, 1);
    // Built this step; it moves from the next step on and is in place after 13.
    for (int i = 0; i < 12; ++i) Step(88, 88);
    EXPECT_LT(s->currentCard.slide, 100.0f);
    Step(88, 88);
    EXPECT_EQ(s->currentCard.slide, 100.0f);
    EXPECT_EQ(s->currentCard.alpha, 1.0f);
    // Straight to the next slot: the old card fades, the new one slides in at the same alpha.
    Step(88, 192);
    EXPECT_EQ(s->currentCard.character, 2);
    EXPECT_EQ(s->currentCard.slide, 0.0f);
    EXPECT_EQ(s->currentCard.alpha, 1.0f);
    ASSERT_EQ(s->fadingCards.size(), 1u);
    EXPECT_EQ(s->fadingCards[0].character, 1);
    // Leaving the carousel: first only the hover ends, the card goes one step later.
    Step(400, 590);
    EXPECT_EQ(s->currentCard.character, 2);
    Step(400, 590);
    EXPECT_EQ(s->currentCard.character, 0);
    EXPECT_EQ(s->fadingCards.back().character, 2);
    for (int i = 0; i < 20; ++i) Step(400, 590);
    EXPECT_TRUE(s->fadingCards.empty());
}

TEST_F(CharacterSelectTest, FadeByState) {
    CharacterSelect* s = CharacterSelect::GetInstance();
    // The test tree has no animations: their progress reads as complete.
    const std::pair<int, float> cases[] = {{1, 1.0f}, {2, 1.0f}, {3, 1.0f}, {4, 0.0f}, {5, 0.0f},
                                           {6, 1.0f}, {7, 1.0f}, {8, 0.0f}, {9, 0.0f}};
    for (const auto& [state, fade] : cases) {
        s->state = state;
        EXPECT_EQ(s->GetFade(), fade) << state;
    }
}

// ---- seat draw ----

TEST_F(CharacterSelectTest, SeatDrawIsPacedByTheClockAndByClicks) {
    AddCharacters(5);
    CharacterSelect* s = EnterSelecting();
    for (int y : {88, 192, 296, 400}) Step(88, y, true);
    ASSERT_EQ(s->state, CharacterSelect::kSeatDraw);
    MatchGame* match = MatchGame::GetInstance();
    auto winds = [&] {
        int n = 0;
        for (int seat = 1; seat <= 4; ++seat) n += match->GetSeatWind(seat) != 0;
        return n;
    };
    EXPECT_EQ(s->dice[0], 1);
    EXPECT_EQ(s->dice[1], 1);
    Step(0, 0);  // step 1: begin, 500 ms timer
    EXPECT_EQ(winds(), 0);
    Step(0, 0);  // step 2: the draw, seat 1
    EXPECT_EQ(winds(), 1);
    Step(0, 0);  // step 3 starts the timer
    now_ += 500;
    Step(0, 0);
    EXPECT_EQ(winds(), 1);  // not more than 500 ms yet
    now_ += 1;
    Step(0, 0);
    EXPECT_EQ(winds(), 2);
    // Clicks give the remaining winds one per click after each wait has started.
    Step(0, 0);
    Step(0, 0, true);
    EXPECT_EQ(winds(), 3);
    Step(0, 0);
    Step(0, 0, true);
    EXPECT_EQ(winds(), 4);
    std::vector<int> seen;
    for (int seat = 1; seat <= 4; ++seat) seen.push_back(match->GetSeatWind(seat));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{0x200, 0x201, 0x202, 0x203}));
    Step(0, 0);           // step 6 starts the timer
    Step(0, 0, true);     // and a click ends it: the roll begins
    ASSERT_EQ(s->seatDrawStep, 7);
    // A click in the step in which the roll's wait begins does not end it; each step rolls and
    // rattles.
    PlayedSounds().clear();
    Step(0, 0, true);
    Step(0, 0);
    now_ += 2000;
    Step(0, 0);
    EXPECT_EQ(PlayedSounds(), (Sounds{"dice_e2.wav", "dice_e2.wav", "dice_e2.wav"}));
    EXPECT_EQ(s->seatDrawStep, 7);
    now_ += 1;
    Step(0, 0);
    EXPECT_EQ(s->seatDrawStep, 8);
    const int d0 = s->dice[0], d1 = s->dice[1];
    EXPECT_GE(d0, 1);
    EXPECT_LE(d0, 6);
    MouseAt(0, 0);
    s->Update();
    EXPECT_EQ(Mouse::GetInstance()->cursorKind, kCursorWaitClick);
    EndStep();
    EXPECT_EQ(s->dice[0], d0);  // the stopped dice stay shown
    EXPECT_EQ(s->dice[1], d1);
    Step(0, 0, true);  // on to the second roll
    EXPECT_EQ(s->seatDrawStep, 9);
    Step(0, 0);
    Step(0, 0, true);  // stopped by a click
    EXPECT_EQ(s->seatDrawStep, 10);
    Step(0, 0);
    Step(0, 0, true);
    EXPECT_EQ(s->seatDrawStep, 11);
    EXPECT_EQ(s->state, CharacterSelect::kSeatDraw);
    Step(0, 0);
    EXPECT_EQ(s->seatDrawStep, 1);
    EXPECT_EQ(s->state, CharacterSelect::kOutroToMatch);
    EXPECT_EQ(s->result, CharacterSelect::kResultStart);
    Step(0, 0);
    EXPECT_EQ(Step(0, 0), CharacterSelect::kResultStart);
}

class CharacterSelectDrawTest : public CharacterScreenTest {
protected:
    void SetUp() override {
        CharacterScreenTest::SetUp();
        const std::vector<uint8_t> png = SolidPng(256, 256);
        for (const char* name : {CharacterSelect::ResourceAtlas(), CharacterSelect::kWindMarkers,
                                 CharacterSelect::kPanel, CharacterSelect::kBanner})
            ASSERT_TRUE(TextureManager::GetInstance()->LoadFromMemory(name, png.data(), png.size(), 0));
    }
    // The first vertex's texture coordinates and colour of each quad drawn with a texture.
    std::vector<SpriteVertex> TopLefts(const char* texture) {
        TextureEntry* e = TextureManager::GetInstance()->Get(texture);
        std::vector<SpriteVertex> out;
        for (const auto& c : Dev()->Calls()) {
            if (c.vertices.empty() || c.texture != e->pieces[0].texture.get()) continue;
            const auto v = Vertices(c);
            SpriteVertex best = v[0];
            for (const auto& p : v)
                if (p.x + p.y < best.x + best.y) best = p;
            out.push_back(best);
        }
        return out;
    }
    // The top-left corner of each quad drawn with a texture.
    std::vector<std::pair<float, float>> Corners(const char* texture) {
        TextureEntry* e = TextureManager::GetInstance()->Get(texture);
        std::vector<std::pair<float, float>> out;
        for (const auto& c : Dev()->Calls()) {
            if (c.vertices.empty() || c.texture != e->pieces[0].texture.get()) continue;
            const auto v = Vertices(c);
            float x = v[0].x, y = v[0].y;
            for (const auto& p : v) x = std::min(x, p.x), y = std::min(y, p.y);
            out.push_back({std::round(x), std::round(y)});
        }
        return out;
    }
};

TEST_F(CharacterSelectDrawTest, WindsBesideTheChosenAndDiceAtTheTop) {
    AddCharacters(5);
    CharacterSelect* s = EnterSelecting();
    for (int y : {88, 192, 296, 400}) Step(88, y, true);
    Step(0, 0);
    Step(0, 0);  // seat 1 has its wind
    MatchGame* match = MatchGame::GetInstance();
    Dev()->ClearCalls();
    s->DrawSeatWinds(0.0f);
    const auto winds = Corners(CharacterSelect::kWindMarkers);
    ASSERT_EQ(winds.size(), 1u);
    EXPECT_NEAR(winds[0].first, 584, 1);
    EXPECT_NEAR(winds[0].second, 120, 1);
    EXPECT_EQ(CallsOf(platform::GpuCallKind::Clear).size(), 1u);  // the depth buffer first
    // A wind value outside the four wind tiles draws nothing.
    match->players[1].SetSeatWind(0x204);
    Dev()->ClearCalls();
    s->DrawSeatWinds(1.0f);
    EXPECT_EQ(Corners(CharacterSelect::kWindMarkers).size(), 1u);
    Dev()->ClearCalls();
    s->DrawDice(1.0f);
    const auto dice = Corners(CharacterSelect::ResourceAtlas());
    ASSERT_EQ(dice.size(), 2u);
    EXPECT_NEAR(dice[0].first, 672, 1);
    EXPECT_NEAR(dice[0].second, 32, 1);
    EXPECT_NEAR(dice[1].first, 712, 1);
}

TEST_F(CharacterSelectDrawTest, ArrowsShowTheirHoveredPictureWhileTheCursorIsOnThem) {
    AddCharacters(5);
    CharacterSelect* s = EnterSelecting();
    struct Case {
        int x, y;
        float upU, downU;  // source left edges in the 256-wide atlas
    };
    const Case cases[] = {{400, 300, 0, 36}, {92, 20, 72, 36}, {92, 585, 0, 108}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Step(c.x, c.y);
        Dev()->ClearCalls();
        s->DrawCarousel(1.0f);
        const auto quads = TopLefts(CharacterSelect::ResourceAtlas());
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_NEAR(quads[0].u * 256, c.upU, 0.6);
        EXPECT_NEAR(quads[0].y, 8, 1);
        EXPECT_NEAR(quads[1].u * 256, c.downU, 0.6);
        EXPECT_NEAR(quads[1].y, 572, 1);
    }
}

TEST_F(CharacterSelectDrawTest, TheCardAndTheCutInSlideTheirPanel) {
    AddCharacters(1);
    CharacterSelect* s = CharacterSelect::GetInstance();
    struct Case {
        bool cutIn;
        float slide;
        float panelLeft;
        uint32_t alphaByte;
    };
    const Case cases[] = {
        {false, 100, 160, 255}, {false, 50, 460, 255}, {true, 0, 760, 0},
        {true, 100, 160, 255},  {true, 150, -140, 128}, {true, 200, -440, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cutIn) + " " + std::to_string(c.slide));
        Dev()->ClearCalls();
        if (c.cutIn) s->DrawCutIn(0, static_cast<int>(c.slide));
        else s->DrawProfileCard(ProfileCard{1.0f, 1, c.slide});
        const auto panel = TopLefts(CharacterSelect::kPanel);
        ASSERT_EQ(panel.size(), 1u);
        EXPECT_NEAR(panel[0].x, c.panelLeft, 1);
        EXPECT_NEAR(panel[0].y, 344, 1);
        EXPECT_EQ(panel[0].diffuse >> 24, c.alphaByte);
        ASSERT_EQ(TopLefts(CharacterSelect::kBanner).size(), 1u);
    }
    Dev()->ClearCalls();
    s->DrawProfileCard(ProfileCard{1.0f, 0, 100});  // no character: nothing
    EXPECT_TRUE(TopLefts(CharacterSelect::kPanel).empty());
}

}  // namespace
