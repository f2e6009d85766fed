// The whole game in one process on the stand-in tree: the application's screens stepped and drawn
// on the null device with scripted mouse input, typed characters and the fake clock. Title, login
// (a user created by typed name), the character select and its seat draw, a short match with the human played by its own computer
// decisions, its result and showcase (one picture unlocked), records, the gallery (the picture
// viewed), the system menu (an option changed, OK) and quit. The screen states, the music
// requests and the user and system files read back afterwards are checked.
//

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "app/win_main.h"
#include "audio/sound_effect_player.h"
#include "characters/character_registry.h"
#include "characters/user_manager.h"
#include "graphics/pg8_cache.h"
#include "graphics/renderer.h"
#include "input/mouse.h"
#include "match/action_bar.h"
#include "match/hand_tile_picker.h"
#include "match/match_game.h"
#include "match/match_services.h"
#include "options/config.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gpu.h"
#include "platform/window.h"
#include "platform/random.h"
#include "platform/text_encoding.h"
#include "resources/lzss_packer.h"
#include "rules/tile_code.h"
#include "screens/character_select.h"
#include "screens/gallery_screen.h"
#include "screens/login_screen.h"
#include "screens/screen_music.h"
#include "screens/showcase_scene.h"
#include "screens/system_menu.h"
#include "screen_overlaps.h"
#include "standin_tool.h"


namespace {

std::vector<std::string>& MusicRequests() {
    static std::vector<std::string> requests;
    return requests;
}

class WholeGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zorv-whole-game-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_TRUE(standin_test::WriteStandinTree(dir_));
        platform::SetExecutableDir(dir_);
        clock_ = std::make_unique<platform::FakeClock>(1000);
        platform::Srand(7);
        MusicRequests().clear();
        ResetShutdownSequence();

        // Start-up as the program does it, on the null device and without a window.
        platform::SetDefaultGpuBackend(platform::GpuBackend::Null);
        UserManager::GetInstance()->LoadFile();
        ConnectUserManager();
        ConnectCharacters();
        ConnectRenderer();
        Config::GetInstance()->LoadSystemOptions(nullptr);
        ASSERT_EQ(Renderer::GetInstance()->Create(nullptr, 1), 0);
        // Thousands of frames: the device keeps no record of them.
        GetDevice()->SetRecording(false);
        ConnectAudio();
        InstallMatchServices();
        ConnectScreens();
        // Music goes to the recording; the pictures load on this thread.
        SetMusicRequestHook([](const char* name) { MusicRequests().push_back(name); });
        ScreenMusic().play = [](const char* name) { MusicRequests().push_back(name); };
        ScreenMusic().unload = nullptr;
        GalleryScreen::SetLoadingRunner(nullptr);
        ShowcaseScene::Hooks().runLoading = nullptr;
        HandTilePicker::SetProvider([this](const TileCode*) { return pick_; });
        app_ = Application::GetInstance();
        app_->Start();
        app_->LoadSystemFile();
        ASSERT_GE(CharacterRegistry::GetInstance()->ScanFolders(), 4);
        UserManager::GetInstance()->ImportCollection();
    }
    void TearDown() override {
        HandTilePicker::SetProvider({});
        RunShutdownSequence();
        ResetShutdownSequence();
        UserManager::DiscardInstance();  // the next test starts without this one's users
        Renderer::ClearHooks();
        MatchGame::Hooks() = MatchHooks{};
        ShowcaseScene::Hooks() = ShowcaseHooks{};
        ScreenMusic() = ScreenMusicHooks{};
        GalleryScreen::SetLoadingRunner(nullptr);
        SetMusicRequestHook(nullptr);
        UserManager::Unlocks() = UnlockHooks{};
        UserManager::SetAfterSaveHook(nullptr);
        ConfigApplyHooks& h = Config::ApplyHooks();
        h.enableMusic = nullptr;
        h.disableMusic = nullptr;
        h.setSoundEffectsEnabled = nullptr;
        platform::ResetMessageQueue();
        clock_.reset();
        platform::SetExecutableDir("");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // One logic step with this input, a drawn frame, and the state noted when it changed.
    int Step(int x, int y, bool left = false, bool right = false) {
        Mouse* m = Mouse::GetInstance();
        m->logicalX = x;
        m->logicalY = y;
        m->clickLeft = left;
        m->clickRight = right;
        const int go = app_->Update();
        app_->Draw();
        m->ConsumeEvents();
        clock_->Advance(30);
        if (states_.empty() || states_.back() != app_->state) states_.push_back(app_->state);
        return go;
    }
    // Steps with the same input until the state is reached; false when it is not within n steps.
    bool StepUntil(int state, int x, int y, bool left = false, bool right = false, int n = 400) {
        for (int i = 0; i < n && app_->state != state; ++i) Step(x, y, left, right);
        return app_->state == state;
    }
    void Idle(int n) {
        for (int i = 0; i < n; ++i) Step(0, 0);
    }
    // From the title: the options of a short match (one East round, the human's draw without a
    // click), then the character select until it takes picks.
    void EnterCharacterSelect() {
        Config::GetInstance()->SetOption(kOptionMatchLength, 0);
        Config::GetInstance()->SetOption(kOptionMatchLengthEast, 1);
        Config::GetInstance()->SetOption(kOptionAutoDraw, 1);
        ASSERT_TRUE(StepUntil(kScreenCharacterSelect, 400, 400, true, false, 10));
        CharacterSelect* select = CharacterSelect::GetInstance();
        for (int i = 0; i < 200 && select->state != CharacterSelect::kSelecting; ++i) Step(0, 0);
        ASSERT_EQ(select->state, CharacterSelect::kSelecting);
    }

    // --- the human's own computer decisions in the match ---
    int SlotOf(TileCode identity) {
        const Player& h = MatchGame::GetInstance()->Human();
        for (int i = 0; i < Player::kHandSlots; ++i) {
            if (h.hand[i] != 0 && TileIdentity(h.hand[i]) == TileIdentity(identity)) return i + 1;
        }
        return 0;
    }
    // The input of one match step.
    void MatchInput(int* x, int* y, bool* left, bool* right) {
        MatchGame* match = MatchGame::GetInstance();
        Player& h = match->Human();
        ActionBar* bar = ActionBar::GetInstance();
        *x = 400, *y = 300, *left = true, *right = false;
        pick_ = 0;
        if (match->state != MatchGame::kStateHumanDiscard) waited_ = 0;
        if (bar->open && bar->slidIn) {
            int code = 8;  // pass
            if (bar->mode == 1) code = 12;
            else if (bar->mode == 2) code = 14;
            else if (bar->enable[7]) code = 5;
            else if (bar->enable[8]) code = 6;
            for (int cell = 0; cell < ActionBar::kCells; ++cell) {
                if (ActionBar::CellCode(bar->mode, cell) == code) {
                    *x = 80 * cell + 40;
                    *y = 580;
                }
            }
            return;
        }
        switch (match->state) {
            case MatchGame::kStateHumanDiscard:
                // A tile the rules refuse (one just called for) gives way to the others in turn.
                if (!h.riichi && waited_ == 0) pick_ = SlotOf(h.ChooseDiscard() & kTileIdentityMask);
                if (pick_ == 0) pick_ = 1 + refused_++ % std::max(1, h.CountHandTiles());
                ++waited_;
                return;
            case MatchGame::kStateRiichiDiscard:
                for (TileCode t : h.riichiDiscards) {
                    if (TileIdentity(t) != 0 && (pick_ = SlotOf(t)) != 0) break;
                }
                break;
            case MatchGame::kStateChiChoice: pick_ = h.chiOptions[0].slotA + 1; break;
            case MatchGame::kStateKanChoice: pick_ = SlotOf(h.kanOptions[0].tile); break;
            case MatchGame::kStateGuidanceFirst:
            case MatchGame::kStateGuidance:
            case MatchGame::kStateInfoRows:
                *left = false;
                *right = true;
                break;
            default: break;
        }
    }

    std::string dir_;
    std::unique_ptr<platform::FakeClock> clock_;
    Application* app_ = nullptr;
    std::vector<int> states_;
    int pick_ = 0;
    int refused_ = 0;
    int waited_ = 0;
};

TEST_F(WholeGameTest, FromTheTitleThroughAMatchAndEveryScreenToQuit) {
    // Splash, then the title; a click skips its intro.
    ASSERT_TRUE(StepUntil(kScreenTitleMenu, 0, 0));
    Step(0, 0, true);
    Idle(3);

    // Login: a new user by typed name, then select.
    const std::string name = "Hanako";
    ASSERT_TRUE(StepUntil(kScreenLogin, 400, 336, true, false, 10));
    Idle(15);
    Step(466, 416, true);  // create
    Idle(2);
    for (char c : name + "\r") LoginScreen::GetInstance()->OnChar(static_cast<unsigned char>(c));
    Idle(2);
    ASSERT_EQ(UserManager::GetInstance()->UserCount(), 1);
    Step(334, 416, true);  // select
    ASSERT_TRUE(StepUntil(kScreenTitleMenu, 0, 0));
    ASSERT_NE(UserManager::GetInstance()->CurrentUser(), nullptr);
    Idle(3);

    // The character select: four characters, the seat draw, then a short match of one round with
    // the human's own decisions until the showcase.
    ASSERT_NO_FATAL_FAILURE(EnterCharacterSelect());
    for (int k = 0; k < 4; ++k) {
        Step(88, 88 + 104 * k);
        Step(88, 88 + 104 * k, true);
    }
    ASSERT_TRUE(StepUntil(kScreenMatch, 400, 300, true, false, 3000));
    MatchGame* match = MatchGame::GetInstance();
    int guard = 0;
    while (app_->state == kScreenMatch && match->state != MatchGame::kStateShowcase && guard++ < 100000) {
        int x, y;
        bool left, right;
        MatchInput(&x, &y, &left, &right);
        const int before = match->state;
        Step(x, y, left, right);
        // The human plans its hand as the computer seats do, so it plays to win.
        if (before == MatchGame::kStateDeal && match->state != before) match->Human().PlanTargetYaku();
    }
    ASSERT_EQ(match->state, MatchGame::kStateShowcase)
        << "no showcase: the human placed " << match->Human().placing << " (state " << app_->state << ", steps "
        << guard << ", points " << match->players[0].points << " " << match->players[1].points << " "
        << match->players[2].points << " " << match->players[3].points << ")";
    // Showcase: the first beaten character, its first picture, viewed, then back to the title.
    ShowcaseScene* showcase = ShowcaseScene::GetInstance();
    for (int i = 0; i < 200 && showcase->state != 2; ++i) Step(0, 0);
    ASSERT_EQ(showcase->state, 2);
    const int pictured = showcase->ids[0];
    Step(88, 88);
    Step(88, 88, true);
    for (int i = 0; i < 50 && showcase->state == 3; ++i) Step(600, 500, true);
    ASSERT_EQ(showcase->state, 4);
    Step(300, 140);
    Step(300, 140, true);
    ASSERT_EQ(showcase->state, 5);
    ASSERT_TRUE(StepUntil(kScreenTitleMenu, 600, 500, true, false, 2000));
    Idle(3);

    // Records, left with a right click.
    ASSERT_TRUE(StepUntil(kScreenRecords, 400, 464, true, false, 10));
    Idle(30);
    ASSERT_TRUE(StepUntil(kScreenTitleMenu, 400, 300, false, true, 100));
    Idle(3);

    // Gallery: the pictured character's list, its unlocked picture viewed, then out.
    ASSERT_TRUE(StepUntil(kScreenGallery, 400, 432, true, false, 10));
    GalleryScreen* gallery = GalleryScreen::GetInstance();
    for (int i = 0; i < 200 && gallery->state != 2; ++i) Step(0, 0);
    ASSERT_EQ(gallery->state, 2);
    const auto slot = std::find(gallery->carousel.begin(), gallery->carousel.end(), pictured);
    ASSERT_NE(slot, gallery->carousel.end());
    const int slotY = 88 + 104 * static_cast<int>(slot - gallery->carousel.begin());
    Step(88, slotY);
    EXPECT_EQ(gallery->unlockedFlags[0], 1);
    Step(88, slotY, true);
    ASSERT_EQ(gallery->state, 5);
    Step(300, 140);
    Step(300, 140, true);
    ASSERT_EQ(gallery->state, 6);
    for (int i = 0; i < 400 && gallery->state != 9; ++i) Step(0, 0);
    ASSERT_EQ(gallery->state, 9);
    for (int i = 0; i < 400 && gallery->state != 2; ++i) Step(0, 0, true);
    ASSERT_EQ(gallery->state, 2);
    ASSERT_TRUE(StepUntil(kScreenTitleMenu, 700, 500, false, true, 400));
    Idle(3);

    // System menu: the computer seats' wait off, then OK.
    ASSERT_TRUE(StepUntil(kScreenSystemMenu, 400, 496, true, false, 10));
    Idle(30);
    Step(260, 132, true);
    EXPECT_EQ(Config::GetInstance()->GetOption(kOptionComputerDiscardWait), 0u);
    Step(560, 560, true);
    ASSERT_TRUE(StepUntil(kScreenTitleMenu, 0, 0, false, false, 100));
    Idle(3);

    // Quit: the fade, then the end.
    ASSERT_TRUE(StepUntil(kScreenQuitFade, 400, 528, true, false, 10));
    int go = 1;
    for (int i = 0; i < 40 && go; ++i) go = Step(0, 0);
    EXPECT_EQ(go, 0);

    EXPECT_EQ(states_, (std::vector<int>{kScreenSplash, kScreenTitleMenu, kScreenLogin, kScreenTitleMenu,
                                         kScreenCharacterSelect, kScreenMatch,
                                         kScreenTitleMenu, kScreenRecords, kScreenTitleMenu, kScreenGallery,
                                         kScreenTitleMenu, kScreenSystemMenu, kScreenTitleMenu, kScreenQuitFade}));
    EXPECT_EQ(MusicRequests(),
              (std::vector<std::string>{"doublecircle.ogg", "select.ogg", "play.ogg", "singlecircle.ogg", "doublecircle.ogg", "doublecircle.ogg",
                                        "select.ogg", "singlecircle.ogg", "select.ogg", "doublecircle.ogg",
                                        "config.ogg", "doublecircle.ogg"}));

    // The program's shutdown writes both files; read them back as the next start would.
    RunShutdownSequence();
    UserManager::DiscardInstance();
    UserManager* users = UserManager::GetInstance();
    users->LoadFile();
    ASSERT_EQ(users->UserCount(), 1);
    const UserRecord* user = users->UserAt(0);
    EXPECT_EQ(user->Name(), name);
    EXPECT_EQ(user->matchesFinished, 1);
    EXPECT_EQ(user->optionWords[0] & kOptionComputerDiscardWait, 0u);
    EXPECT_GT(user->unlockBlob.size(), CharacterRegistry::kBlobHeaderSize);
    const auto system = LzssPacker::GetInstance()->LoadPackedFile(nullptr, "zorv000.dat", nullptr);
    ASSERT_TRUE(system.has_value());
    ASSERT_GE(system->size(), 20u + name.size());
    EXPECT_EQ((*system)[0] & kOptionComputerDiscardWait, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(system->data() + 20)), name);
    // The unlocked picture comes back with the user.
    CharacterRegistry::DestroyInstance();
    ASSERT_GE(CharacterRegistry::GetInstance()->ScanFolders(), 4);
    users->SelectAt(0);
    int flags[256] = {};
    CharacterRegistry::GetInstance()->GetUnlockedFlags(pictured, flags);
    EXPECT_EQ(flags[0], 1);
}


// Overlaps the screens' own layout places: on the screens named, a text may meet the other
// element named, inside one of the areas given. Names are prefixes, '|' between alternatives.
struct PlacedOverlap {
    const char* screens;  // of the checked screen's name
    const char* texts;    // of the text's texture name
    const char* others;   // of the other element's texture name
    screen_overlaps::Rect areas[4];
};
const PlacedOverlap kPlacedOverlaps[] = {
    // The result screen's speech windows slide in over the list of scored yaku (from y 88, two
    // columns from x 64 to the han glyphs' right end at 752), and the seat panels' names and
    // points are drawn over it.
    {"win result", "MESSAGE256_128_|NAMETEXTURE|キャラクター名用英文字フォント01.png", "zrvres24.png|zrvres25.png|zrvres26.png",
     {{64, 88, 752, 416}}},
    // A speaking seat's window slides in over its own score panel, (x, y)-(x + 224, y + 64) from
    // the panel origin of each table position: its name and points.
    {"match|draw panel|win result", "NAMETEXTURE|キャラクター名用英文字フォント01.png", "キャラクターメッセージウインドウ.png",
     {{304, 536, 528, 600}, {592, 276, 816, 340}, {304, 32, 528, 96}, {16, 276, 240, 340}}},
    // The profile card's name stands on its banner.
    {"character select card", "MESSAGETEXTURE", "zvqr0201.png", {{0, 300, 800, 332}}},
    // The human's score panel, its points in the letter font, lies over the action bar's top.
    {"match", "キャラクター名用英文字フォント01.png", "メニューパネル.png", {{304, 536, 528, 600}}},
    // The seat draw's wind markers are drawn after the greeting bubbles, over their lines' ends.
    {"seat draw", "MESSAGE256_128_", "zvqr0203.png", {{584, 120, 632, 480}}},
};

// Whether the name begins with one of the '|'-separated prefixes.
bool BeginsWithOneOf(std::string_view name, std::string_view prefixes) {
    while (true) {
        const size_t bar = prefixes.find('|');
        const std::string_view prefix = prefixes.substr(0, bar);
        if (name.substr(0, prefix.size()) == prefix) return true;
        if (bar == std::string_view::npos) return false;
        prefixes.remove_prefix(bar + 1);
    }
}

bool Placed(const std::string& screen, const screen_overlaps::Element& text, const screen_overlaps::Element& other,
            const screen_overlaps::Rect& where) {
    for (const PlacedOverlap& p : kPlacedOverlaps) {
        if (!BeginsWithOneOf(screen, p.screens) || !BeginsWithOneOf(text.texture, p.texts) ||
            !BeginsWithOneOf(other.texture, p.others))
            continue;
        for (const screen_overlaps::Rect& a : p.areas)
            if (!a.Empty() && where.left >= a.left && where.top >= a.top && where.right <= a.right && where.bottom <= a.bottom)
                return true;
    }
    return false;
}

// The list admits an overlap only on the screens, between the elements and in the places the
// layout puts them over each other.
TEST(PlacedOverlaps, AdmitOnlyWhatTheLayoutPlacesWhereItPlacesIt) {
    const char* const kFont = "キャラクター名用英文字フォント01.png";
    const char* const kWindow = "キャラクターメッセージウインドウ.png";
    const struct {
        const char* screen;
        const char* text;
        const char* other;
        screen_overlaps::Rect where;
        bool placed;
    } kCases[] = {
        // A speech window over the yaku list, its text and its name.
        {"win result", "MESSAGE256_128_1", "zrvres25.png", {130, 250, 200, 270}, true},
        {"win result", kFont, "zrvres26.png", {322, 334, 338, 350}, true},
        // A seat's window over its own score panel's name and points, wherever the table is drawn.
        {"match, a seat speaking", "NAMETEXTURE", kWindow, {369, 537, 457, 550}, true},
        {"match", kFont, kWindow, {101, 293, 107, 303}, true},
        {"win result", "NAMETEXTURE", kWindow, {369, 34, 397, 43}, true},
        {"draw panel", "NAMETEXTURE", kWindow, {657, 277, 730, 290}, true},
        {"draw panel", kFont, kWindow, {101, 293, 107, 303}, true},
        // The human's points over the top of the open action bar.
        {"match, the action bar open", kFont, "メニューパネル.png", {389, 560, 395, 563}, true},
        // The card's name on its banner; the wind markers over the greetings' line ends.
        {"character select card", "MESSAGETEXTURE", "zvqr0201.png", {484, 300, 638, 323}, true},
        {"seat draw", "MESSAGE256_128_2", "zvqr0203.png", {590, 300, 600, 310}, true},
        // Two speech windows never meet; the standings' picture is not the yaku list.
        {"win result", "MESSAGE256_128_1", "MESSAGE256_128_2", {300, 250, 340, 270}, false},
        {"win result", "MESSAGE256_128_1", "zrvres22.png", {130, 250, 200, 270}, false},
        // A window's text or name elsewhere than on a score panel, a letter over the draw panel.
        {"match", "NAMETEXTURE", kWindow, {300, 150, 340, 160}, false},
        {"match", kFont, kWindow, {256, 560, 272, 576}, false},
        {"match", kFont, "メニューパネル.png", {330, 250, 400, 270}, false},
        // Nothing of the match's list elsewhere.
        {"records", "TEXTURE512_512", "zrvres25.png", {130, 250, 200, 270}, false},
        {"seat draw", "MESSAGE256_128_2", "zvqr0203.png", {500, 300, 520, 310}, false},
    };
    for (const auto& c : kCases) {
        screen_overlaps::Element text, other;
        text.texture = c.text;
        text.text = true;
        other.texture = c.other;
        EXPECT_EQ(Placed(c.screen, text, other, c.where), c.placed)
            << c.screen << ": " << c.text << " and " << c.other << " in " << screen_overlaps::Describe(c.where);
    }
}

class ScreenOverlapsTest : public WholeGameTest {
protected:
    // One frame of the screen recorded; every overlap it draws that its layout does not place is
    // noted once per screen.
    void Check(const std::string& screen) {
        platform::Device* device = GetDevice();
        device->ClearCalls();
        device->SetRecording(true);
        app_->Draw();
        device->SetRecording(false);
        const std::vector<screen_overlaps::Element> drawn = screen_overlaps::Elements(device->Calls());
        device->ClearCalls();
        ++checked_[screen];
        for (const screen_overlaps::Element& e : drawn) (e.text ? texts_ : pictures_)[screen].insert(e.texture);
        for (const screen_overlaps::Element& e : drawn)
            if (e.cut) found_.insert(screen + ": the text of " + e.texture + " at " + screen_overlaps::Describe(e.ink) + " is cut at the screen's edge");
        for (const screen_overlaps::Overlap& o : screen_overlaps::Overlaps(drawn)) {
            if (Placed(screen, *o.text, *o.other, o.where)) continue;
            found_.insert(screen + ": the text of " + o.text->texture + " at " + screen_overlaps::Describe(o.text->ink) +
                          (o.other->text ? " meets the text of " : o.other->order < o.text->order ? " runs over " : " lies under ") +
                          o.other->texture + " at " + screen_overlaps::Describe(o.other->ink) + ", in " +
                          screen_overlaps::Describe(o.where));
        }
    }
    std::map<std::string, int> checked_;
    std::map<std::string, std::set<std::string>> texts_, pictures_;  // the textures each screen drew
    std::set<std::string> found_;
};

TEST_F(ScreenOverlapsTest, EveryScreenKeepsItsTextsClearOfWhatElseItDraws) {
    ASSERT_TRUE(StepUntil(kScreenTitleMenu, 0, 0));
    Step(0, 0, true);
    Idle(40);
    Check("title");

    // A user of the longest name the login takes: twelve full-width characters.
    ASSERT_TRUE(StepUntil(kScreenLogin, 400, 336, true, false, 10));
    Idle(15);
    Step(466, 416, true);
    Idle(2);
    const std::string wide = platform::Utf8ToCp932("漢字漢字漢字漢字漢字漢字漢字");
    for (char c : wide) LoginScreen::GetInstance()->OnChar(static_cast<unsigned char>(c));
    Idle(2);
    Check("login typing");
    LoginScreen::GetInstance()->OnChar('\r');
    Idle(2);
    ASSERT_EQ(UserManager::GetInstance()->UserCount(), 1);
    Idle(20);
    Check("login");
    Step(334, 416, true);
    ASSERT_TRUE(StepUntil(kScreenTitleMenu, 0, 0));
    Idle(3);
    Check("title with a user");

    ASSERT_TRUE(StepUntil(kScreenRecords, 400, 464, true, false, 10));
    Idle(40);
    Check("records");
    for (int i = 0; i < 20; ++i) Step(368, 36);
    Check("records yaku");
    ASSERT_TRUE(StepUntil(kScreenTitleMenu, 400, 300, false, true, 100));
    Idle(3);

    ASSERT_NO_FATAL_FAILURE(EnterCharacterSelect());
    CharacterSelect* select = CharacterSelect::GetInstance();
    for (int i = 0; i < 20; ++i) Step(88, 88);
    Check("character select card");
    for (int k = 0; k < 4; ++k) {
        Step(88, 88 + 104 * k);
        Step(88, 88 + 104 * k, true);
    }
    // Once the last profile card has gone: the seat draw with its greeting bubbles.
    for (int i = 0; i < 3000 && app_->state != kScreenMatch; ++i) {
        Step(400, 300, i % 40 == 0);
        bool resting = true;
        for (const SpeechBubble& b : select->bubbles.bubbles) resting = resting && b.state == 1;
        if (i >= 30 && i % 5 == 0 && resting) Check("seat draw");
    }
    ASSERT_EQ(app_->state, kScreenMatch);

    MatchGame* match = MatchGame::GetInstance();
    int guard = 0, speechSteps = 0;
    while (app_->state == kScreenMatch && match->state != MatchGame::kStateShowcase && guard++ < 100000) {
        int x, y;
        bool left, right;
        MatchInput(&x, &y, &left, &right);
        // A seat's speech waits for a click: its window is let slide all the way in first (for
        // 15 steps without a click), then checked once.
        bool speaking = false;
        for (const Player& p : match->players) speaking = speaking || (p.speechAnimation >= 0 && p.speechText[0] != '\0');
        speechSteps = speaking ? speechSteps + 1 : 0;
        const bool settled = speechSteps == 16;
        if (speaking && speechSteps <= 16) left = false;
        // Windows sliding in from the screen's edges are checked only once they are in.
        const bool sliding = speaking && speechSteps < 16;
        const int before = match->state;
        Step(x, y, left, right);
        if (before == MatchGame::kStateDeal && match->state != before) match->Human().PlanTargetYaku();
        if (match->state == MatchGame::kStateWinSettled || match->state == MatchGame::kStateWinScores) {
            if (guard % 4 == 0 && !sliding) Check("win result");
        } else if (match->state == MatchGame::kStateStandings) {
            // Once the closing lines have slid in from the right.
            if (guard % 4 == 0 && Pg8Cache::GetInstance()->GetProgress("zrv_result01.pg8") >= 1.0f) Check("standings");
        } else if (match->state >= MatchGame::kStateAbortiveShown && match->state <= MatchGame::kStateDrawFade) {
            if (guard % 4 == 0 && !sliding) Check("draw panel");
        } else if (ActionBar::GetInstance()->slidIn == 1) {
            if (guard % 4 == 0 && !sliding) Check("match, the action bar open");
        } else if (speaking && settled) {
            Check("match, a seat speaking");
        } else if (guard % 50 == 0 && !sliding) {
            Check("match");
        }
    }
    ASSERT_EQ(match->state, MatchGame::kStateShowcase);
    ShowcaseScene* showcase = ShowcaseScene::GetInstance();
    for (int i = 0; i < 200 && showcase->state != 2; ++i) Step(0, 0);
    ASSERT_EQ(showcase->state, 2);
    Idle(20);
    Check("showcase");
    Step(88, 88);
    Step(88, 88, true);
    for (int i = 0; i < 50 && showcase->state == 3; ++i) Step(600, 500, true);
    ASSERT_EQ(showcase->state, 4);
    for (int i = 0; i < 30; ++i) {
        Step(300, 140);
        if (i % 3 == 0) Check("showcase list");
    }
    Step(300, 140, true);
    ASSERT_TRUE(StepUntil(kScreenTitleMenu, 600, 500, true, false, 2000));
    Idle(3);

    ASSERT_TRUE(StepUntil(kScreenGallery, 400, 432, true, false, 10));
    GalleryScreen* gallery = GalleryScreen::GetInstance();
    for (int i = 0; i < 200 && gallery->state != 2; ++i) Step(0, 0);
    Idle(20);
    Check("gallery");
    Step(88, 88);
    Step(88, 88, true);
    Idle(20);
    Check("gallery list");
    ASSERT_TRUE(StepUntil(kScreenTitleMenu, 700, 500, false, true, 400));
    Idle(3);

    ASSERT_TRUE(StepUntil(kScreenSystemMenu, 400, 496, true, false, 10));
    Idle(30);
    for (int tab = 0; tab < 5; ++tab) {
        Step(88 + 144 * tab, 36, true);
        Idle(10);
        Check("system menu page " + std::to_string(tab + 1));
    }

    // Every screen was checked, and with what it shows: the texts a screen draws (a check of a
    // screen whose texts were never drawn, or drawn under names the check does not take for texts,
    // would find nothing), or, where all its words are in its pictures, what else it draws.
    const struct {
        const char* screen;
        const char* text;     // a text every check of it together drew, or none
        const char* picture;  // a picture they drew, or none
    } kScreens[] = {
        {"title", nullptr, "title_item_"},
        {"login typing", "TEXTURE512_256", "login_panel"},
        {"login", "SCORETEXTURE01", "login_panel"},
        {"title with a user", "TITLENAMETEXTURE", "title_item_"},
        {"records", "TEXTURE512_512", nullptr},
        {"records yaku", "TEXTURE512_512", nullptr},
        {"character select card", "MESSAGETEXTURE", "zvqr0202.png"},
        {"seat draw", "MESSAGE256_128_", "zvqr0203.png"},
        {"match", "NAMETEXTURE", "バックパネル.png"},
        {"match, a seat speaking", "MESSAGE256_128_", "キャラクターメッセージウインドウ.png"},
        {"match, the action bar open", "キャラクター名用英文字フォント01.png", "メニューパネル.png"},
        {"draw panel", "NAMETEXTURE", "メニューパネル.png"},
        {"win result", "NAMETEXTURE", "zrvres26.png"},
        {"standings", "SCORETEXTURE01", "zrvres22.png"},
        {"showcase", nullptr, "zrv_exit_button1.png"},
        {"showcase list", "MESSAGETEXTURE", nullptr},
        {"gallery", nullptr, "zrvres23.png"},
        {"gallery list", "TEXTURE512_256", nullptr},
        {"system menu page 1", nullptr, "zrvres34.png"},
        {"system menu page 2", nullptr, "zrvres35.png"},
        {"system menu page 3", nullptr, "zrvres36.png"},
        {"system menu page 4", nullptr, "zrvres37.png"},
        {"system menu page 5", nullptr, "zrvres38.png"},
    };
    const auto drew = [](const std::set<std::string>& names, const char* prefix) {
        return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return n.rfind(prefix, 0) == 0; });
    };
    for (const auto& s : kScreens) {
        EXPECT_GT(checked_[s.screen], 0) << s.screen << " was never checked";
        if (s.text) {
            EXPECT_TRUE(drew(texts_[s.screen], s.text)) << s.screen << " drew no text of " << s.text;
        }
        if (s.picture) {
            EXPECT_TRUE(drew(pictures_[s.screen], s.picture)) << s.screen << " drew no " << s.picture;
        }
    }
    for (const std::string& f : found_) ADD_FAILURE() << f;
}

}  // namespace
