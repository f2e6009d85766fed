#include "screens/gallery_screen.h"

#include <unistd.h>

#include <array>
#include <climits>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "audio/sound_effect_player.h"
#include "characters/characters_fixture.h"
#include "graphics/script_endings.h"
#include "graphics/pa8_cache.h"
#include "graphics/pg8_cache.h"
#include "input/mouse.h"
#include "options/config.h"
#include "platform/clock.h"
#include "screens/character_select.h"
#include "screens/screen_music.h"

namespace {

std::vector<std::string>& Sounds() {
    static std::vector<std::string> sounds;
    return sounds;
}

class GalleryScreenTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        Mouse::DestroyInstance();
        GalleryScreen::DestroyInstance();
        Sounds().clear();
        music.clear();
        SoundEffectPlayer::SetPlayObserver([](const char* name) { Sounds().push_back(name); });
        ScreenMusic().play = [this](const char* name) { music.push_back(name); };
        // Each step is 30 ms of a clock of the test's own, so the pictures' texts type out.
        platform::SetClockSource([this] { return now_; });
        // Loose animation files are looked up in the current folder.
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        cwd_ = cwd;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(cwd_.c_str()), 0);
        platform::SetClockSource(nullptr);
        Config::GetInstance()->SetOption(kOptionLowResolution, 0);
        ScreenMusic() = ScreenMusicHooks{};
        SoundEffectPlayer::SetPlayObserver(nullptr);
        GalleryScreen::DestroyInstance();
        Pg8Cache::DestroyInstance();
        Mouse::DestroyInstance();
        ScratchFolderTest::TearDown();
    }
    // One logic step with the mouse there, then a drawn frame.
    int Step(int x, int y, bool click = false, bool right = false, int wheel = 0) {
        now_ += 30;
        Mouse* m = Mouse::GetInstance();
        m->logicalX = x;
        m->logicalY = y;
        m->clickLeft = click;
        m->clickRight = right;
        m->wheel = wheel;
        const int r = gallery->Update();
        m->ConsumeEvents();
        gallery->Draw(gallery->GetFade());
        return r;
    }
    void Enter() {
        gallery = GalleryScreen::GetInstance();
        gallery->Enter();
        Step(0, 0);
        ASSERT_EQ(gallery->state, 2);
        Sounds().clear();
    }
    // From browsing: hovers the first character, opens its list, picks the first row and steps
    // until the picture is shown. Its player, or null (and a failure) when it is not reached.
    Pg8Animation* OpenFirstPicture() {
        Step(88, 88);
        Step(88, 88, true);
        const int opened = gallery->state;
        Step(300, 140, true);
        const int picked = gallery->state;
        for (int i = 0; i < 50 && gallery->state != 9; ++i) Step(0, 0);
        Character* c = CharacterRegistry::GetInstance()->Find(0);
        if (opened != 5 || picked != 6 || gallery->state != 9 || !c) {
            ADD_FAILURE() << "list " << opened << ", pick " << picked << ", view " << gallery->state;
            return nullptr;
        }
        return c->Gallery().at(c->GetGalleryKey(gallery->chosenItem)).player.get();
    }
    GalleryScreen* gallery = nullptr;
    std::vector<std::string> music;
    uint32_t now_ = 1000;
    std::string cwd_;
};

// Three pictures, then a caption and a message after the last one, as the screens' intro and
// outro animations may end.
std::vector<uint8_t> BannerEndingOnCommands() {
    Pg8Writer w;
    w.resources.AddImage("banner.png", SolidPng(4, 4));
    w.frames = {MakePictureFrame({MakeLayer(0)}), MakePictureFrame({MakeLayer(0)}), MakePictureFrame({MakeLayer(0)}),
                MakeCommandFrame(2, 0, 40, "banner"), MakeCommandFrame(1, 0, 0, "banner message")};
    return w.Build();
}

TEST_F(GalleryScreenTest, WithNoCharactersTheScreenCanOnlyBeLeft) {
    Enter();
    EXPECT_TRUE(gallery->carousel.empty());
    Step(0, 0, false, false, -1);
    EXPECT_EQ(gallery->state, 2);
    Step(92, 585, true);  // down arrow
    Step(92, 15, true);   // up arrow
    EXPECT_EQ(gallery->state, 2);
    EXPECT_TRUE(gallery->carousel.empty());
    Step(300, 300, false, true);
    EXPECT_EQ(gallery->state, 12);
    EXPECT_EQ(Step(0, 0), 0);
    EXPECT_EQ(Step(0, 0), GalleryScreen::kFinished);
    EXPECT_EQ(Step(0, 0), GalleryScreen::kFinished);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"zrv_wav42.wav"}));
}

TEST_F(GalleryScreenTest, TheCarouselRotatesThroughTheCharacters) {
    CharactersWithPictures({1, 1, 1});
    Enter();
    EXPECT_EQ(gallery->carousel, (std::deque<int>{0, 1, 2}));
    Step(0, 0, false, false, -1);
    for (int i = 0; i < 9; ++i) Step(0, 0);
    EXPECT_EQ(gallery->state, 2);
    EXPECT_EQ(gallery->carousel, (std::deque<int>{1, 2, 0}));
    Step(0, 0, false, false, 1);
    for (int i = 0; i < 9; ++i) Step(0, 0);
    EXPECT_EQ(gallery->carousel, (std::deque<int>{0, 1, 2}));
}

// The carousel's arrows, and the list's beside its rows, are drawn from the character select's
// atlas over the triangles they are hit-tested with, in their hovered form under the cursor.
TEST_F(GalleryScreenTest, EveryArrowIsDrawnOverItsHitAreaHoveredUnderTheCursor) {
    const std::vector<uint8_t> png = SolidPng(256, 256);
    TextureManager* textures = TextureManager::GetInstance();
    ASSERT_TRUE(textures->LoadFromMemory(CharacterSelect::ResourceAtlas(), png.data(), png.size(), 0));
    const platform::Texture* atlas = textures->Get(CharacterSelect::ResourceAtlas())->pieces[0].texture.get();
    CharactersWithPictures({10, 1});
    Enter();
    // Left, top and the source's left edge of each arrow drawn.
    using Arrows = std::set<std::array<int, 3>>;
    const auto drawn = [&](int x, int y) {
        Dev()->ClearCalls();
        Step(x, y);
        Arrows out;
        for (const platform::GpuCall& c : Dev()->Calls()) {
            if (c.texture != atlas || c.vertices.empty()) continue;
            const std::vector<SpriteVertex> v = Vertices(c);
            SpriteVertex corner = v[0];
            for (const SpriteVertex& p : v)
                if (p.x + p.y < corner.x + corner.y) corner = p;
            // Sprites are drawn from half-unit corners.
            out.insert({static_cast<int>(std::floor(corner.x)), static_cast<int>(std::floor(corner.y)),
                        static_cast<int>(std::lround(corner.u * 256))});
        }
        return out;
    };
    const struct {
        const char* what;
        int x, y;
        Arrows arrows;
    } cases[] = {
        {"browsing", 400, 300, {{74, 8, 0}, {74, 572, 36}, {350, 100, 0}, {350, 388, 36}}},
        {"on the carousel's down arrow", 92, 585, {{74, 8, 0}, {74, 572, 108}, {350, 100, 0}, {350, 388, 36}}},
        {"on the carousel's up arrow", 92, 20, {{74, 8, 72}, {74, 572, 36}, {350, 100, 0}, {350, 388, 36}}},
    };
    for (const auto& c : cases) EXPECT_EQ(drawn(c.x, c.y), c.arrows) << c.what;
    // The first character's ten pictures: its list scrolls down.
    Step(88, 88);
    Step(88, 88, true);
    ASSERT_EQ(gallery->state, 5);
    EXPECT_EQ(drawn(368, 400), (Arrows{{74, 8, 0}, {74, 572, 36}, {350, 100, 0}, {350, 388, 108}}));
    // Scrolled down by one: its list scrolls up again.
    Step(368, 400, true);
    ASSERT_EQ(gallery->firstRow, 1);
    EXPECT_EQ(drawn(368, 110), (Arrows{{74, 8, 0}, {74, 572, 36}, {350, 100, 72}, {350, 388, 36}}));
}

TEST_F(GalleryScreenTest, TheListScrollsWithinItsItemsAndReadsOnlyThoseThatExist) {
    CharactersWithPictures({10, 3, 0});
    Enter();
    // A character without pictures opens nothing.
    Step(88, 88 + 208);
    EXPECT_EQ(gallery->itemCount, 0);
    Step(88, 88 + 208, true);
    EXPECT_EQ(gallery->state, 2);
    // Three pictures: three titles measured, the other rows empty.
    Step(88, 88 + 104);
    EXPECT_EQ(gallery->itemCount, 3);
    for (int i = 0; i < 3; ++i) EXPECT_GT(gallery->titleExtents[i].x, 0) << i;
    for (int i = 3; i < GalleryScreen::kRows; ++i) EXPECT_EQ(gallery->titleExtents[i].x, 0) << i;
    // Ten pictures: the down arrow moves the list two rows at most, the up arrow nothing at the top.
    Step(88, 88);
    Step(88, 88, true);
    ASSERT_EQ(gallery->state, 5);
    Step(368, 115, true);
    EXPECT_EQ(gallery->firstRow, 0);
    for (int i = 0; i < 4; ++i) Step(368, 395, true);
    EXPECT_EQ(gallery->firstRow, 2);
    for (int i = 0; i < GalleryScreen::kRows; ++i) EXPECT_GT(gallery->titleExtents[i].x, 0) << i;
    Step(368, 115, true);
    EXPECT_EQ(gallery->firstRow, 1);
    // A right click off the rows closes the list at the top rows.
    Step(700, 500, false, true);
    EXPECT_EQ(gallery->state, 2);
    EXPECT_EQ(gallery->firstRow, 0);
}

TEST_F(GalleryScreenTest, ALockedTitlePlaysARefusalAndAnUnlockedOneIsShownAndLeftWithARightClick) {
    CharactersWithPictures({2});
    CharacterRegistry::GetInstance()->UnlockGalleryItem(0, 2);
    Enter();
    Step(88, 88);
    Step(88, 88, true);
    ASSERT_EQ(gallery->state, 5);
    Sounds().clear();
    Step(300, 140, true);  // row 1: locked
    EXPECT_EQ(gallery->state, 5);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"zrv_wav21.wav", "zrv_wav20.wav"}));
    Step(300, 172, true);  // row 2: unlocked
    EXPECT_EQ(gallery->state, 6);
    EXPECT_EQ(gallery->chosenItem, 2);
    int steps = 0;
    while (gallery->state != 9 && steps++ < 50) Step(0, 0);
    ASSERT_EQ(gallery->state, 9);
    EXPECT_EQ(music, (std::vector<std::string>{"singlecircle.ogg"}));
    Step(0, 0, false, true);
    EXPECT_EQ(gallery->state, 10);
    steps = 0;
    while (gallery->state != 2 && steps++ < 100) Step(0, 0);
    EXPECT_EQ(gallery->state, 2);
    EXPECT_EQ(music, (std::vector<std::string>{"singlecircle.ogg", "select.ogg"}));
}

TEST_F(GalleryScreenTest, TitlesAreRenderedOncePerCharacterUntilTheScreenIsEnteredAgainOrReset) {
    CharactersWithPictures({2, 2});
    Enter();
    Step(88, 88);
    EXPECT_EQ(gallery->unlockedFlags[0], 0);
    CharacterRegistry::GetInstance()->UnlockGalleryItem(0, 1);
    // Hovering away and back to the same character keeps what was rendered.
    Step(500, 500);
    Step(88, 88);
    EXPECT_EQ(gallery->unlockedFlags[0], 0);
    Step(88, 88 + 104);
    // Once the other character was rendered, the first is rendered afresh.
    Step(88, 88);
    EXPECT_EQ(gallery->unlockedFlags[0], 1);
    // Entering again forgets the last-rendered character.
    CharacterRegistry::GetInstance()->UnlockGalleryItem(0, 2);
    Enter();
    Step(88, 88);
    EXPECT_EQ(gallery->unlockedFlags[1], 1);
    // So does a reset, which blanks the texture.
    const uint32_t reset = renderer_->resetCount;
    renderer_->ResetDevice();
    ASSERT_NE(renderer_->resetCount, reset);
    Step(500, 500);
    Step(88, 88);
    EXPECT_EQ(gallery->renderedAtReset, renderer_->resetCount);
}

TEST_F(GalleryScreenTest, WithTheLowResolutionOptionTheTitlesComeBackAfterThePicture) {
    CharactersWithPictures({3});
    CharacterRegistry::GetInstance()->UnlockGalleryItem(0, 1);
    Config::GetInstance()->SetOption(kOptionLowResolution, 1);
    Enter();
    Step(88, 88);
    Step(88, 88, true);
    ASSERT_EQ(gallery->state, 5);
    const uint32_t before = renderer_->resetCount;
    Step(300, 140, true);
    int steps = 0;
    while (gallery->state != 9 && steps++ < 50) Step(0, 0);
    ASSERT_EQ(gallery->state, 9);
    EXPECT_NE(renderer_->resetCount, before);
    const uint32_t during = renderer_->resetCount;
    Step(0, 0, false, true);
    steps = 0;
    while (gallery->state != 2 && steps++ < 100) Step(0, 0);
    ASSERT_EQ(gallery->state, 2);
    // The reset on the way back blanked the texture; the titles were rendered after it.
    EXPECT_NE(renderer_->resetCount, during);
    EXPECT_EQ(gallery->renderedCharacter, 0);
    EXPECT_EQ(gallery->renderedAtReset, renderer_->resetCount);
    for (int i = 0; i < 3; ++i) EXPECT_GT(gallery->titleExtents[i].x, 0) << i;
    EXPECT_EQ(gallery->unlockedFlags[0], 1);
}

// The carousel comes back undimmed after a picture, whether frames were drawn or not.
TEST_F(GalleryScreenTest, TheFadeInOfAPictureLiftsTheCarouselDimWithoutDrawing) {
    CharactersWithPictures({1});
    CharacterRegistry::GetInstance()->UnlockGalleryItem(0, 1);
    Enter();
    Step(88, 88);
    Step(88, 88, true);
    ASSERT_EQ(gallery->state, 5);
    for (int i = 0; i < 6; ++i) Step(700, 500);
    EXPECT_FLOAT_EQ(gallery->carouselDim, 0.5f);
    Step(300, 140, true);
    ASSERT_EQ(gallery->state, 6);
    for (int i = 0; i < 60 && gallery->state != 9; ++i) {
        gallery->Update();
        gallery->GetFade();
    }
    ASSERT_EQ(gallery->state, 9);
    EXPECT_FLOAT_EQ(gallery->carouselDim, 1.0f);
}

// The picture's script runs past its last picture (its caption and messages), the view ends
// only after that, and the fades that follow intro and outro animations ending on command frames
// complete.
TEST_F(GalleryScreenTest, APictureIsViewedToTheEndOfItsScriptAndTheViewCompletes) {
    for (const char* name : {GalleryScreen::kIntro, GalleryScreen::kOutro})
        ASSERT_TRUE(platform::WriteFileAtomic(platform::JoinPath(dir_, name), BannerEndingOnCommands()));
    CharactersWithPictures({1});
    CharacterRegistry::GetInstance()->UnlockGalleryItem(0, 1);
    gallery = GalleryScreen::GetInstance();
    gallery->Enter();
    for (int i = 0; i < 20 && gallery->state == 1; ++i) Step(0, 0);
    ASSERT_EQ(gallery->state, 2);
    const Pg8Animation* picture = OpenFirstPicture();
    ASSERT_NE(picture, nullptr);
    // Without clicks the caption of the title phase holds the view.
    for (int i = 0; i < 20; ++i) Step(0, 0);
    EXPECT_EQ(gallery->state, 9);
    EXPECT_EQ(picture->titlePhase, 1);
    std::vector<std::string> messages;
    bool endedInView = false;
    for (int i = 0; i < 200 && gallery->state == 9; ++i) {
        endedInView = picture->IsScriptEnded();
        Step(0, 0, true);
        if (gallery->state != 9) break;
        for (int k : {2, 1}) {
            const std::string text = picture->channels[k].type ? picture->channels[k].text : "";
            if (!text.empty() && (messages.empty() || messages.back() != text)) messages.push_back(text);
        }
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"the caption", "first", "second"}));
    EXPECT_TRUE(endedInView);
    ASSERT_EQ(gallery->state, 10);
    for (int i = 0; i < 200 && gallery->state != 2; ++i) Step(0, 0);
    EXPECT_EQ(gallery->state, 2);
    EXPECT_FLOAT_EQ(gallery->viewFade, 1.0f);
}

// However its script ends after the last picture, a viewed picture comes to the wait-click
// cursor while clicks go to its script, holds there (a loop plays on), and a left click leaves;
// so does one whose time limit has no countdown to play.
TEST_F(GalleryScreenTest, EveryPictureEndsWithTheWaitClickCursorAndALeftClickLeavesIt) {
    ASSERT_TRUE(platform::WriteFileAtomic(platform::JoinPath(dir_, "zrv_countdown.pa8"), CountdownAnimation("cd.png")));
    CharactersWithPictures({1});
    CharacterRegistry::GetInstance()->UnlockGalleryItem(0, 1);
    Enter();
    ForEachEnding(platform::JoinPath(dir_, "zrv_countdown.pa8"), [this](const ScriptEnding& ending) {
        WriteFile("c0", "p10.pg8", PictureEndingThus(ending, "T0", "c0p10.pg8.png", SolidPng(4, 4)));
        // Clicked one step apart, and in runs of two as a player in a hurry does.
        for (const int run : {1, 2}) {
            SCOPED_TRACE(run);
            Step(0, 0);
            const Pg8Animation* picture = OpenFirstPicture();
            ASSERT_NE(picture, nullptr);
            const ViewedPicture viewed = ViewPicture(
                *picture, [this](bool click) { Step(0, 0, click); }, [this] { return gallery->state == 9; }, run);
            ExpectViewedThus(viewed, ending);
            for (int i = 0; i < 200 && gallery->state != 2; ++i) Step(0, 0);
            ASSERT_EQ(gallery->state, 2);
        }
    });
    Pa8Cache::DestroyInstance();
}

// Random scripts viewed as a player does: each comes to the wait-click cursor only on the
// picture its script goes on showing, and a left click leaves it.
TEST_F(GalleryScreenTest, EveryRandomPictureWaitsForTheClickOnTheLastPictureItsScriptShows) {
    ASSERT_TRUE(platform::WriteFileAtomic(platform::JoinPath(dir_, "zrv_countdown.pa8"), CountdownAnimation("cd.png")));
    CharactersWithPictures({1});
    CharacterRegistry::GetInstance()->UnlockGalleryItem(0, 1);
    Enter();
    ViewRandomPictures(
        60, 20261219,
        [this](const ScriptEnding& script) -> Pg8Animation* {
            for (int i = 0; i < 200 && gallery->state != 2; ++i) Step(0, 0);
            WriteFile("c0", "p10.pg8", PictureEndingThus(script, "T0", "c0p10.pg8.png", SolidPng(4, 4)));
            Step(0, 0);
            return OpenFirstPicture();
        },
        [this](bool click) { Step(0, 0, click); }, [this] { return gallery->state == 9; }, [this] { now_ += 30; });
    Pa8Cache::DestroyInstance();
}

// A display switch blanks the titles' texture; with the cursor held still on the character
// (and on a row of its open list) the titles come back in the next frame.
TEST_F(GalleryScreenTest, TitlesComeBackAfterADisplaySwitchWithTheCursorHeldStill) {
    CharactersWithPictures({3});
    CharacterRegistry::GetInstance()->UnlockGalleryItem(0, 2);
    Enter();
    struct Case {
        const char* what;
        int x, y;
        int state;
    } cases[] = {{"hovered", 88, 88, 2}, {"list open", 300, 172, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Step(88, 88);
        if (c.state == 5) Step(88, 88, true);
        Step(c.x, c.y);
        ASSERT_EQ(gallery->state, c.state);
        const int before = TextureInk(GalleryScreen::kTitleTexture);
        ASSERT_GT(before, 0);
        renderer_->ToggleFullscreen();
        ASSERT_EQ(TextureInk(GalleryScreen::kTitleTexture), 0);
        Step(c.x, c.y);
        EXPECT_EQ(TextureInk(GalleryScreen::kTitleTexture), before);
        EXPECT_EQ(gallery->state, c.state);
    }
}

}  // namespace
