#include "screens/showcase_scene.h"

#include <unistd.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "audio/sound_effect_player.h"
#include "characters/characters_fixture.h"
#include "characters/user_manager.h"
#include "graphics/script_endings.h"
#include "graphics/texture_manager.h"
#include "graphics/pa8_cache.h"
#include "graphics/pg8_cache.h"
#include "input/mouse.h"
#include "match/match_frames.h"
#include "match/match_game.h"
#include "platform/clock.h"
#include "screens/character_select.h"
#include "screens/screen_music.h"
#include "screens/speech_bubble_queue.h"

namespace {

struct Line {
    int character, event, slot;
    bool operator==(const Line&) const = default;
};

class ShowcaseSceneTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        Mouse::DestroyInstance();
        UserManager::DiscardInstance();
        ShowcaseScene::ForgetInstance();
        scene = ShowcaseScene::GetInstance();
        ShowcaseHooks& h = ShowcaseScene::Hooks();
        h = ShowcaseHooks{};
        h.topPlayerCharacter = [] { return 7; };
        h.addLine = [this](int c, int e, int slot, int keep) {
            EXPECT_EQ(keep, 1);
            lines.push_back({c, e, slot});
        };
        h.bubbleCount = [this] { return bubbles; };
        ScreenMusic().play = [this](const char* name) { music.push_back(std::string("play ") + name); };
        ScreenMusic().unload = [this](const char* name) { music.push_back(std::string("unload ") + name); };
        UnlockHooks& u = UserManager::Unlocks();
        u.clearUnlocks = [] { CharacterRegistry::GetInstance()->ClearUnlocks(); };
        u.loadUnlocks = [](const uint8_t* b, size_t n) { CharacterRegistry::GetInstance()->LoadUnlocks(b, n); };
        u.saveUnlocks = [] { return CharacterRegistry::GetInstance()->SaveUnlocks(); };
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
        UserManager::Unlocks() = UnlockHooks{};
        ScreenMusic() = ScreenMusicHooks{};
        ShowcaseScene::Hooks() = ShowcaseHooks{};
        ShowcaseScene::ForgetInstance();
        UserManager::DiscardInstance();
        Pg8Cache::DestroyInstance();
        Mouse::DestroyInstance();
        ScratchFolderTest::TearDown();
    }
    int Step(int x, int y, bool click = false, bool right = false) {
        now_ += 30;
        Mouse* m = Mouse::GetInstance();
        m->logicalX = x;
        m->logicalY = y;
        m->clickLeft = click;
        m->clickRight = right;
        const int r = scene->Update();
        m->ConsumeEvents();
        scene->Render(1.0f);
        return r;
    }
    void Start(std::vector<int> ids) {
        scene->Start(ids.data(), static_cast<int>(ids.size()));
        Step(0, 0);
        ASSERT_EQ(scene->state, 2);
    }
    // From the character row: picks the first character, closes its bubbles, picks the first
    // picture of the list and steps until it is shown. Its player, or null (and a failure) when
    // it is not reached.
    Pg8Animation* OpenFirstPicture() {
        Step(88, 88, true);
        const int picked = scene->state;
        Step(0, 0, true);
        const int listed = scene->state;
        Step(300, 140, true);
        const int chosen = scene->state;
        for (int i = 0; i < 50 && scene->state != 7; ++i) Step(0, 0);
        Character* c = CharacterRegistry::GetInstance()->Find(0);
        if (picked != 3 || listed != 4 || chosen != 5 || scene->state != 7 || !c) {
            ADD_FAILURE() << "pick " << picked << ", list " << listed << ", choice " << chosen << ", view "
                          << scene->state;
            return nullptr;
        }
        return c->Gallery().at(c->GetGalleryKey(scene->hoveredItem)).player.get();
    }
    ShowcaseScene* scene = nullptr;
    std::vector<Line> lines;
    std::vector<std::string> music;
    int bubbles = 0;
    uint32_t now_ = 1000;
    std::string cwd_;
};

TEST_F(ShowcaseSceneTest, StartForgetsTheEarlierPickAndLookupsStayInRange) {
    CharactersWithPictures({1, 1, 1});
    Start({0, 1, 2});
    Step(88, 88 + 208);
    EXPECT_EQ(scene->GetSelectedCharacter(), 2);
    Start({1});
    EXPECT_EQ(scene->chosenIndex, -1);
    EXPECT_EQ(scene->GetSelectedCharacter(), -1);
    // A slot beyond the list is no slot.
    Step(88, 88 + 208, true);
    EXPECT_EQ(scene->state, 2);
    EXPECT_EQ(scene->GetSelectedCharacter(), -1);
    // More ids than seats are cut to the list's size.
    const int many[6] = {0, 1, 2, 0, 1, 2};
    scene->Start(many, 6);
    EXPECT_EQ(scene->count, ShowcaseScene::kMaxCharacters);
}

TEST_F(ShowcaseSceneTest, AnotherCharactersStatusLeavesNoStaleSelectableRow) {
    CharactersWithPictures({3, 3});
    CharacterRegistry::GetInstance()->UnlockGalleryItem(0, 1);
    Start({0, 1});
    Step(88, 88);
    EXPECT_EQ(scene->status[0], 2);
    EXPECT_EQ(scene->status[2], 1);
    // Character 1 has nothing unlocked: only its first picture can be picked.
    Step(88, 192);
    EXPECT_EQ(scene->status[0], 1);
    EXPECT_EQ(scene->status[1], 0);
    EXPECT_EQ(scene->status[2], 0);
    // Moving from one thumbnail to the other fades the old portrait out.
    ASSERT_EQ(scene->fadingPortraits.size(), 1u);
    Step(88, 192);
    EXPECT_FLOAT_EQ(scene->fadingPortraits.front().first, 0.9f);
    Step(88, 192, true);
    ASSERT_EQ(scene->state, 3);
    Step(0, 0, true);
    ASSERT_EQ(scene->state, 4);
    Step(300, 172, true);  // row 2: status 0
    EXPECT_EQ(scene->state, 4);
}

// The list's arrows are drawn from the character select's atlas, 36x20 from row 128, over the
// triangles they are hit-tested with: up from x 0, down from x 36, each 72 further on when the
// cursor is on it and it can scroll.
TEST_F(ShowcaseSceneTest, TheListsArrowsAreDrawnOverTheirHitAreasHoveredUnderTheCursor) {
    const std::vector<uint8_t> png = SolidPng(256, 256);
    TextureManager* textures = TextureManager::GetInstance();
    ASSERT_TRUE(textures->LoadFromMemory(CharacterSelect::ResourceAtlas(), png.data(), png.size(), 0));
    const platform::Texture* atlas = textures->Get(CharacterSelect::ResourceAtlas())->pieces[0].texture.get();
    CharactersWithPictures({10});
    Start({0});
    Step(88, 88, true);
    Step(0, 0, true);
    ASSERT_EQ(scene->state, 4);
    // Each arrow drawn: its place on the screen and its source in the atlas, left, top, right, bottom.
    using Arrows = std::set<std::array<int, 8>>;
    const auto drawn = [&](int x, int y, bool click = false) {
        Dev()->ClearCalls();
        Step(x, y, click);
        Arrows out;
        for (const platform::GpuCall& c : Dev()->Calls()) {
            if (c.texture != atlas || c.vertices.empty()) continue;
            const std::vector<SpriteVertex> v = Vertices(c);
            SpriteVertex low = v[0], high = v[0];
            for (const SpriteVertex& p : v) {
                if (p.x + p.y < low.x + low.y) low = p;
                if (p.x + p.y > high.x + high.y) high = p;
            }
            // Sprites are drawn from half-unit corners.
            const auto unit = [](float f) { return static_cast<int>(std::floor(f)); };
            const auto texel = [](float f) { return static_cast<int>(std::lround(f * 256)); };
            out.insert({unit(low.x), unit(low.y), unit(high.x), unit(high.y), texel(low.u), texel(low.v), texel(high.u),
                        texel(high.v)});
        }
        return out;
    };
    const std::array<int, 8> up = {350, 100, 386, 120, 0, 128, 36, 148}, upHovered = {350, 100, 386, 120, 72, 128, 108, 148};
    const std::array<int, 8> down = {350, 388, 386, 408, 36, 128, 72, 148},
                             downHovered = {350, 388, 386, 408, 108, 128, 144, 148};
    EXPECT_EQ(drawn(600, 500), (Arrows{up, down})) << "away from the arrows";
    EXPECT_EQ(drawn(368, 110), (Arrows{up, down})) << "on the up arrow at the top";
    EXPECT_EQ(drawn(368, 400), (Arrows{up, downHovered})) << "on the down arrow";
    drawn(368, 400, true);
    ASSERT_EQ(scene->scroll, 1);
    EXPECT_EQ(drawn(368, 110), (Arrows{upHovered, down})) << "on the up arrow, scrolled down";
}

TEST_F(ShowcaseSceneTest, APickedPictureIsUnlockedSavedAndShown) {
    CharactersWithPictures({2, 0});
    ASSERT_TRUE(UserManager::GetInstance()->CreateUser("player"));
    UserManager::GetInstance()->SelectAt(0);
    Start({1, 0});
    // A character without pictures can be hovered but not picked.
    Step(88, 88, true);
    EXPECT_EQ(scene->state, 2);
    Step(88, 192, true);
    ASSERT_EQ(scene->state, 3);
    EXPECT_EQ(lines, (std::vector<Line>{{7, 28, 0}, {0, 29, 2}}));
    Step(0, 0, true);
    ASSERT_EQ(scene->state, 4);
    Step(300, 140, true);
    ASSERT_EQ(scene->state, 5);
    // Already in the user file, before the picture is even shown.
    UserManager::DiscardInstance();
    CharacterRegistry::GetInstance()->ClearUnlocks();
    UserManager::GetInstance()->LoadFile();
    UserManager::GetInstance()->SelectAt(0);
    int flags[256] = {};
    CharacterRegistry::GetInstance()->GetUnlockedFlags(0, flags);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 0);
    int steps = 0;
    while (scene->state != 7 && steps++ < 50) Step(0, 0);
    ASSERT_EQ(scene->state, 7);
    EXPECT_EQ(music, (std::vector<std::string>{"play singlecircle.ogg"}));
    steps = 0;
    while (scene->state == 7 && steps++ < 50) Step(0, 0, true);
    EXPECT_EQ(scene->state, 8);
    steps = 0;
    int result = 0;
    while (result == 0 && steps++ < 100) result = Step(0, 0);
    EXPECT_EQ(result, ShowcaseScene::kDone);
    EXPECT_EQ(scene->GetSelectedCharacter(), 0);
}

TEST_F(ShowcaseSceneTest, TheExitGoesThroughTheTopPlayersLineOnlyWhenOneIsQueued) {
    CharactersWithPictures({1});
    for (const int queued : {0, 1}) {
        bubbles = queued;
        lines.clear();
        music.clear();
        Start({0});
        Step(88, 500, true);
        EXPECT_EQ(lines, (std::vector<Line>{{7, 36, 0}}));
        EXPECT_EQ(scene->state, queued ? 9 : 10);
        if (queued) Step(0, 0, true);
        EXPECT_EQ(scene->state, 10);
        int steps = 0, result = 0;
        while (result == 0 && steps++ < 100) result = Step(0, 0);
        EXPECT_EQ(result, ShowcaseScene::kDone);
        // The track was never started; unloading it is harmless.
        EXPECT_EQ(music, (std::vector<std::string>{"unload singlecircle.ogg"}));
    }
}

// Once every picture is unlocked each stays pickable, and picking one again adds a second,
// equal record to the user's unlocks.
TEST_F(ShowcaseSceneTest, WithEverythingUnlockedAPickAddsADuplicateRecord) {
    CharactersWithPictures({2});
    CharacterRegistry* registry = CharacterRegistry::GetInstance();
    registry->UnlockGalleryItem(0, 1);
    registry->UnlockGalleryItem(0, 2);
    const size_t before = registry->SaveUnlocks().size();
    Start({0});
    Step(88, 88);
    EXPECT_NE(scene->status[0], 0);
    EXPECT_NE(scene->status[1], 0);
    Step(88, 88, true);
    ASSERT_EQ(scene->state, 3);
    Step(0, 0, true);
    ASSERT_EQ(scene->state, 4);
    Step(300, 140, true);
    ASSERT_EQ(scene->state, 5);
    const std::vector<uint8_t> after = registry->SaveUnlocks();
    EXPECT_EQ(after.size(), before + 4 + sizeof("p10.pg8") + 4);  // one more record: kind, name, size
}

// The picked picture's script runs past its last picture (its caption and messages) before
// a click ends the view; a right click leaves it at any time; and the scene fade that follows
// an intro ending on command frames completes.
TEST_F(ShowcaseSceneTest, APictureIsViewedToTheEndOfItsScriptOrLeftWithARightClick) {
    Pg8Writer intro;
    intro.resources.AddImage("intro.png", SolidPng(4, 4));
    intro.frames = {MakePictureFrame({MakeLayer(0)}), MakePictureFrame({MakeLayer(0)}),
                    MakeCommandFrame(2, 0, 40, "intro"), MakeCommandFrame(1, 0, 0, "intro message")};
    ASSERT_TRUE(platform::WriteFileAtomic(platform::JoinPath(dir_, ShowcaseScene::kIntro), intro.Build()));
    CharactersWithPictures({2});
    ASSERT_TRUE(UserManager::GetInstance()->CreateUser("player"));
    UserManager::GetInstance()->SelectAt(0);
    for (const bool leaveEarly : {false, true}) {
        SCOPED_TRACE(leaveEarly ? "right click" : "to the end");
        const int ids[] = {0};
        scene->Start(ids, 1);
        for (int i = 0; i < 20 && scene->state == 1; ++i) Step(0, 0);
        ASSERT_EQ(scene->state, 2);
        EXPECT_FLOAT_EQ(scene->sceneFade, 1.0f);
        const Pg8Animation* picture = OpenFirstPicture();
        ASSERT_NE(picture, nullptr);
        if (leaveEarly) {
            for (int i = 0; i < 20; ++i) Step(0, 0);
            EXPECT_EQ(scene->state, 7);
            EXPECT_FALSE(picture->IsScriptEnded());
            Step(0, 0, false, true);
            EXPECT_EQ(scene->state, 8);
        } else {
            std::vector<std::string> messages;
            bool endedInView = false;
            for (int i = 0; i < 200 && scene->state == 7; ++i) {
                endedInView = picture->IsScriptEnded();
                Step(0, 0, true);
                if (scene->state != 7) break;
                for (int k : {2, 1}) {
                    const std::string text = picture->channels[k].type ? picture->channels[k].text : "";
                    if (!text.empty() && (messages.empty() || messages.back() != text)) messages.push_back(text);
                }
            }
            EXPECT_EQ(messages, (std::vector<std::string>{"the caption", "first", "second"}));
            EXPECT_TRUE(endedInView);
            EXPECT_EQ(scene->state, 8);
        }
        int result = 0;
        for (int i = 0; i < 100 && result == 0; ++i) result = Step(0, 0);
        EXPECT_EQ(result, ShowcaseScene::kDone);
    }
}

// However its script ends after the last picture, the picked picture comes to the wait-click
// cursor while clicks go to its script, holds there (a loop plays on), and a left click leaves;
// so does one whose time limit has no countdown to play.
TEST_F(ShowcaseSceneTest, EveryPictureEndsWithTheWaitClickCursorAndALeftClickLeavesIt) {
    ASSERT_TRUE(platform::WriteFileAtomic(platform::JoinPath(dir_, "zrv_countdown.pa8"), CountdownAnimation("cd.png")));
    CharactersWithPictures({2});
    ASSERT_TRUE(UserManager::GetInstance()->CreateUser("player"));
    UserManager::GetInstance()->SelectAt(0);
    ForEachEnding(platform::JoinPath(dir_, "zrv_countdown.pa8"), [this](const ScriptEnding& ending) {
        for (const char* name : {"p10", "p11"}) {
            const std::string file = std::string(name) + ".pg8";
            WriteFile("c0", file, PictureEndingThus(ending, name, "c0" + file + ".png", SolidPng(4, 4)));
        }
        // Clicked one step apart, and in runs of two as a player in a hurry does.
        for (const int run : {1, 2}) {
            SCOPED_TRACE(run);
            Start({0});
            const Pg8Animation* picture = OpenFirstPicture();
            ASSERT_NE(picture, nullptr);
            const ViewedPicture viewed = ViewPicture(
                *picture, [this](bool click) { Step(0, 0, click); }, [this] { return scene->state == 7; }, run);
            ExpectViewedThus(viewed, ending);
            int result = 0;
            for (int i = 0; i < 100 && result == 0; ++i) result = Step(0, 0);
            ASSERT_EQ(result, ShowcaseScene::kDone);
        }
    });
    Pa8Cache::DestroyInstance();
}

// Random scripts viewed as a player does: each comes to the wait-click cursor only on the
// picture its script goes on showing, and a left click leaves it.
TEST_F(ShowcaseSceneTest, EveryRandomPictureWaitsForTheClickOnTheLastPictureItsScriptShows) {
    ASSERT_TRUE(platform::WriteFileAtomic(platform::JoinPath(dir_, "zrv_countdown.pa8"), CountdownAnimation("cd.png")));
    CharactersWithPictures({2});
    ASSERT_TRUE(UserManager::GetInstance()->CreateUser("player"));
    UserManager::GetInstance()->SelectAt(0);
    ViewRandomPictures(
        60, 20261219,
        [this](const ScriptEnding& script) -> Pg8Animation* {
            for (int i = 0; i < 100 && scene->state != ShowcaseScene::kDone; ++i) Step(0, 0);
            for (const char* name : {"p10", "p11"}) {
                const std::string file = std::string(name) + ".pg8";
                WriteFile("c0", file, PictureEndingThus(script, name, "c0" + file + ".png", SolidPng(4, 4)));
            }
            Start({0});
            return OpenFirstPicture();
        },
        [this](bool click) { Step(0, 0, click); }, [this] { return scene->state == 7; }, [this] { now_ += 30; });
    Pa8Cache::DestroyInstance();
}

// The bubbles share their textures with the seats' lines, and the list with the pictures'
// messages. After a display switch, with the cursor held still, each comes back with its own
// text in the match's next frame, written after the match's own rebuild.
TEST_F(ShowcaseSceneTest, BubblesAndTheListComeBackAfterADisplaySwitch) {
    CharactersWithPictures({3});
    SpeechBubbleQueue queue;
    ShowcaseHooks& h = ShowcaseScene::Hooks();
    h.addLine = [&queue](int c, int e, int slot, int keep) { queue.AddLine(slot, c, e, keep); };
    h.renderBubbleTexts = [&queue] { queue.RenderTexts(); };
    h.updateBubbles = [&queue] { queue.Update(); };
    h.closeAllBubbles = [&queue] { queue.CloseAll(); };
    h.clearBubbles = [&queue] { queue.Clear(); };
    // The match around the showcase, connected as the game connects it; a seat's line was
    // written into the texture of the chosen character's bubble.
    MatchGame* match = MatchGame::GetInstance();
    MatchHooks& m = MatchGame::Hooks();
    m.drawFrame = [](MatchGame& g, MatchFrame f) { MatchFrames::Draw(g, f); };
    m.drawShowcase = [](float a) { ShowcaseScene::GetInstance()->Render(a); };
    m.showcaseDeviceReset = [] { ShowcaseScene::GetInstance()->RenderBubbleTexts(); };
    Renderer::SetDeviceResetHook([] { MatchGame::GetInstance()->OnDeviceReset(); });
    match->state = MatchGame::kStateShowcase;
    Player& seat = match->players[0];
    seat.tablePosition = 2;
    std::strcpy(seat.speechText, "A much longer line than the bubble's, said at the table before");
    MatchFrames::ForgetResets();
    Start({0});
    const auto frame = [&](int x, int y, bool click = false) {
        now_ += 30;
        Mouse* mouse = Mouse::GetInstance();
        mouse->logicalX = x;
        mouse->logicalY = y;
        mouse->clickLeft = click;
        scene->Update();
        mouse->ConsumeEvents();
        match->Render();
    };
    frame(88, 88);
    frame(88, 88, true);
    ASSERT_EQ(scene->state, 3);
    const char* bubble = SpeechBubbleQueue::TextureName(2);
    const int bubbleInk = TextureInk(bubble);
    ASSERT_GT(bubbleInk, 0);
    renderer_->ToggleFullscreen();
    frame(88, 88);
    EXPECT_EQ(TextureInk(bubble), bubbleInk);

    frame(0, 0, true);
    ASSERT_EQ(scene->state, 4);
    frame(300, 140);
    const int listInk = TextureInk(ShowcaseScene::kListTexture);
    ASSERT_GT(listInk, 0);
    renderer_->ToggleFullscreen();
    ASSERT_EQ(TextureInk(ShowcaseScene::kListTexture), 0);
    frame(300, 140);
    EXPECT_EQ(TextureInk(ShowcaseScene::kListTexture), listInk);
    EXPECT_EQ(scene->state, 4);

    h = ShowcaseHooks{};
    MatchGame::Hooks() = MatchHooks{};
    MatchGame::DestroyInstance();
}

}  // namespace
