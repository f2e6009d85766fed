/*
 * Drives the system menu with simulated mouse steps and checks the effect on option words, sounds,
 * audio and light hooks, display mode, the saved user file and drawn quads. Clicks change the
 * config's current words; OK copies them to the committed words, and cancel or a right click
 * copies the committed ones back. A test opens the menu, waits while menuState goes from 1 (fading
 * in) to 2 (reacting), clicks at fixed screen points and waits out state 4 (closing). State 3 is
 * the question asked in the game.
 */
#include "screens/system_menu.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/renderer.h"
#include "options/config.h"
#include "graphics/texture_manager.h"
#include "platform/image.h"
#include "platform/window.h"
#include "screens/screen_fixture.h"

namespace {

// A function-local static, so that the hooks, which capture nothing, can reach it. It outlives
// each test, which is why SetUp empties it.
std::vector<std::string>& AppliedEffects() {
    static std::vector<std::string> effects;
    return effects;
}

// Gives each test a new menu and records the calls of the audio hooks as words in AppliedEffects.
// `inGame` picks the update variant for Step, and through it for Open and StepsToClose; a test may
// flip it between two openings.
class SystemMenuTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        SystemMenu::DestroyInstance();
        menu = SystemMenu::GetInstance();
        config = Config::GetInstance();
        AppliedEffects().clear();
        // Copied before the lambdas go in, because ApplyHooks returns a reference to the live
        // hooks. TearDown puts the copy back, which also removes hooks that a test sets itself,
        // such as setLightMode.
        saved_ = Config::ApplyHooks();
        ConfigApplyHooks& h = Config::ApplyHooks();
        h.enableMusic = [] { AppliedEffects().push_back("music on"); };
        h.disableMusic = [] { AppliedEffects().push_back("music off"); };
        h.setSoundEffectsEnabled = [](int on) { AppliedEffects().push_back(on ? "effects on" : "effects off"); };
    }
    void TearDown() override {
        Config::ApplyHooks() = saved_;
        SystemMenu::DestroyInstance();
        ScreenTest::TearDown();
    }
    // Runs one step of the menu: places the mouse, calls the update variant and ends the step. The
    // result stays 0 until the menu has finished closing. Left and right click can both be set in
    // the same step.
    int Step(int x, int y, bool click = false, bool right = false) {
        MouseAt(x, y, click, right);
        const int r = inGame ? menu->UpdateMenuInGame() : menu->UpdateMenu();
        EndStep();
        return r;
    }
    // Opens the menu and waits until it reacts.
    void Open() {
        menu->OpenMenu();
        // The limit of 100 keeps a menu that stays in state 1 from hanging the test.
        int steps = 0;
        while (config->menuState == 1 && steps < 100) {
            Step(0, 0);
            ++steps;
        }
        // A failed ASSERT in a helper leaves just the helper, so the test body would still go on
        // after Open().
        ASSERT_EQ(steps, 26);
        // Drops the sounds of opening, so later checks see those of the test's own clicks.
        // AppliedEffects is not emptied here.
        PlayedSounds().clear();
    }
    // Steps until the menu has closed; the number of steps.
    int StepsToClose() {
        int steps = 0;
        while (steps < 100) {
            ++steps;
            // The step that reports the close is counted too. A menu that does not close gives
            // 100.
            if (Step(0, 0) != 0) break;
        }
        return steps;
    }
    SystemMenu* menu = nullptr;
    Config* config = nullptr;
    bool inGame = false;
    ConfigApplyHooks saved_;
};

TEST_F(SystemMenuTest, OkCommitsAfterTheFadeOutAndCancelRestores) {
    Open();
    EXPECT_EQ(config->menuFade, 100);
    EXPECT_EQ(config->pageFades[0], 100);
    // Computer wait off on page 1, then OK.
    ASSERT_NE(config->GetOption(kOptionComputerDiscardWait), 0u);
    Step(260, 132, true);
    EXPECT_EQ(config->GetOption(kOptionComputerDiscardWait), 0u);
    EXPECT_NE(config->committedWords[0] & kOptionComputerDiscardWait, 0u);
    Step(560, 560, true);
    EXPECT_EQ(config->menuState, 4);
    // OK commits in its own step, before the 26 steps of fading out have run.
    EXPECT_EQ(config->committedWords[0] & kOptionComputerDiscardWait, 0u);
    EXPECT_EQ(StepsToClose(), 26);
    EXPECT_EQ(PlayedSounds(), (std::vector<std::string>{"zrv_wav31.wav", "zrv_wav32.wav"}));

    // Cancel and right click bring the committed words back, from any page.
    struct Case {
        int x, y;
        bool right;
        const char* sound;
    };
    for (const Case c : {Case{700, 560, false, "zrv_wav32.wav"}, Case{10, 300, true, "ZORV_SE_CANSEL.WAV"}}) {
        Open();
        Step(200, 84, true);  // page 1 three-way row, value 0x1
        Step(500, 30);        // hover tab 4
        EXPECT_EQ(config->currentTab, 4);
        Step(200, 80, true);  // page 4 first row ON
        // Either a left click on the button or a right click alone, not both at once.
        Step(c.x, c.y, !c.right, c.right);
        EXPECT_EQ(config->menuState, 4);
        EXPECT_EQ(PlayedSounds().back(), c.sound);
        for (int w = 0; w < kOptionWordCount; ++w) EXPECT_EQ(config->currentWords[w], config->committedWords[w]) << w;
        // Still off: the OK above committed it, and cancelling goes back to that commit, not to
        // the defaults.
        EXPECT_EQ(config->GetOption(kOptionComputerDiscardWait), 0u);
        StepsToClose();
    }
}

TEST_F(SystemMenuTest, HoveringATabSwitchesPagesAndTheyCrossFade) {
    Open();
    // Tab n begins at x = 24 + 144 * (n - 1), so 24 + 144 + 50 = 218 lies in tab 2 (168 to 312).
    // The 500 in the test above lies in tab 4 (456 to 600).
    Step(24 + 144 + 50, 30);
    EXPECT_EQ(config->currentTab, 2);
    EXPECT_EQ(PlayedSounds(), (std::vector<std::string>{"zrv_wav30.wav"}));
    // Hovering the current tab again plays nothing.
    Step(24 + 144 + 60, 30);
    EXPECT_EQ(PlayedSounds().size(), 1u);
    // Two steps have run since the switch, at 4 a step: 100 - 8 = 92 and 0 + 8 = 8. The 23 steps
    // below bring the total to 25, and 25 * 4 = 100 completes the fade.
    EXPECT_EQ(config->pageFades[0], 92);
    EXPECT_EQ(config->pageFades[1], 8);
    for (int i = 0; i < 23; ++i) Step(0, 0);
    EXPECT_EQ(config->pageFades[0], 0);
    EXPECT_EQ(config->pageFades[1], 100);
}

// Page clicks: the option each click writes, and what it reads afterwards.
TEST_F(SystemMenuTest, PageControlsWriteTheirFields) {
    // `value` is what GetOption gives after the click, in the field's own bit positions, so 0
    // means the whole field is cleared.
    struct Case {
        int tab, x, y;
        OptionId option;
        uint32_t value;
    };
    const Case cases[] = {
        {1, 290, 84, kOptionTitleChoice, 0x2},
        {1, 330, 84, kOptionTitleChoice, 0x4},
        {1, 260, 276, kOptionLighting, 0x2000},
        {1, 320, 276, kOptionLighting, 0x4000},
        {1, 200, 204, kOptionShowAllHands, 0x80},  // no question in the title variant
        {1, 260, 324, kOptionMusic, 0},
        {1, 260, 348, kOptionSoundEffects, 0},
        {2, 300, 84, kOptionMatchLength, 0x2},
        {2, 540, 84, kOptionMatchLength, 0x8},
        {2, 200, 108, kOptionStartingPoints, 0},
        {2, 500, 108, kOptionStartingPoints, 0x80},
        {2, 620, 276, kOptionFuritenRonPenalty, 0x4000000},
        {2, 200, 324, kOptionTwoHanAtFiveRepeats, 0x8000000},
        {3, 200, 180, kOptionDiceSeatDouble, 0xF00},
        {3, 250, 324, kOptionJokers, 0x300000},
        {3, 180, 324, kOptionJokers, 0},
        {4, 280, 420, kOptionLocalYakuGate, 0},
        {4, 300, 228, kOptionRyanpeikouSameSequence, 0x20},
        {5, 700, 396, kOptionTenhouSingle, 0},
        {5, 200, 348, kOptionRenhouYakumanOff, 0x800},
    };
    for (const Case& c : cases) {
        Open();
        // Hovering is enough to change the page; for tab 3 x is 24 + 288 + 60 = 372.
        Step(24 + 144 * (c.tab - 1) + 60, 30);
        const int word = OptionWordIndex(c.option);
        uint32_t others[kOptionWordCount];
        // The words are kept from before the click. The fields lie in the low 28 bits; the top
        // four are masked off here and in `c.option` below, so they take no part in the
        // comparison.
        for (int w = 0; w < kOptionWordCount; ++w) others[w] = config->currentWords[w] & 0x0FFFFFFF;
        PlayedSounds().clear();
        Step(c.x, c.y, true);
        EXPECT_EQ(config->GetOption(c.option), c.value) << c.tab << " " << c.x << "," << c.y;
        // Nothing outside the field moves.
        const uint32_t field = c.option & 0x0FFFFFFF;
        EXPECT_EQ(config->currentWords[word] & 0x0FFFFFFF & ~field, others[word] & ~field);
        // A click on the value that is already set is silent. `others` still has the old field,
        // which tells whether one sound is due or none.
        const bool changed = (others[word] & field) != c.value;
        EXPECT_EQ(PlayedSounds().size(), changed ? 1u : 0u);
        // The same click again changes nothing and plays nothing.
        PlayedSounds().clear();
        Step(c.x, c.y, true);
        EXPECT_EQ(config->GetOption(c.option), c.value);
        EXPECT_TRUE(PlayedSounds().empty());
        // Cancel brings the committed words back, so one case's click does not carry over into the
        // next.
        Step(700, 560, true);
        StepsToClose();
    }
}

TEST_F(SystemMenuTest, PageOneClicksApplyMusicAndEffects) {
    Open();
    Step(260, 324, true);  // music off
    ASSERT_FALSE(AppliedEffects().empty());
    EXPECT_EQ(AppliedEffects()[0], "music off");
    AppliedEffects().clear();
    Step(200, 348, true);  // effects on (already): applied all the same
    // One click on page 1 applies both audio settings from the current word, so "music off" comes
    // again although only the effects were clicked.
    EXPECT_EQ(AppliedEffects(), (std::vector<std::string>{"music off", "effects on"}));
    AppliedEffects().clear();
    // Cancel restores music and applies it again.
    Step(700, 560, true);
    ASSERT_FALSE(AppliedEffects().empty());
    EXPECT_EQ(AppliedEffects().back(), "effects on");
    EXPECT_NE(std::find(AppliedEffects().begin(), AppliedEffects().end(), "music on"), AppliedEffects().end());
}

TEST_F(SystemMenuTest, LowResolutionSwitchesAtOnceAndEveryWayBackRestoresTheMode) {
    ASSERT_EQ(renderer_->displayMode.width, 800u);
    struct Case {
        const char* name;
        int x, y;
        bool right;
    };
    // Cancel, a right click, reset page and reset all all bring the normal mode back.
    for (const Case c : {Case{"cancel", 700, 560, false}, Case{"right click", 100, 100, true},
                         Case{"reset page", 250, 560, false}, Case{"reset all", 400, 560, false}}) {
        Open();
        Step(200, 396, true);
        EXPECT_EQ(config->GetOption(kOptionLowResolution), kOptionLowResolution);
        // The mode changes with the click, without an OK, so each way back has to switch the
        // display again and not just restore the word.
        EXPECT_LT(renderer_->displayMode.width, 800u) << c.name;
        Step(c.x, c.y, !c.right, c.right);
        EXPECT_EQ(config->GetOption(kOptionLowResolution), 0u) << c.name;
        EXPECT_EQ(renderer_->displayMode.width, 800u) << c.name;
        // Cancel and the right click are closing already (state 4). The two resets leave the menu
        // open in state 2, so it takes a cancel to close it.
        if (config->menuState == 2) Step(700, 560, true);
        StepsToClose();
    }
}

// Lights, music and effects follow the restored word 0 after every way of putting it back.
TEST_F(SystemMenuTest, CancelRightClickAndResetsApplyLightsAndAudioAgain) {
    // The hook gets the lighting field at its place in the word, so one light, 0x4000, is recorded
    // as 0x4000 >> 12 = "lights 4".
    Config::ApplyHooks().setLightMode = [](uint32_t mode) {
        AppliedEffects().push_back("lights " + std::to_string(mode >> 12));
    };
    for (const bool inGameCase : {false, true}) {
        inGame = inGameCase;
        struct Case {
            const char* name;
            int x, y;
            bool right;
        };
        for (const Case c : {Case{"cancel", 700, 560, false}, Case{"right click", 100, 100, true},
                             Case{"reset page", 250, 560, false}, Case{"reset all", 400, 560, false}}) {
            Open();
            Step(320, 276, true);  // one light
            Step(260, 324, true);  // music off
            Step(260, 348, true);  // effects off
            ASSERT_NE(AppliedEffects().end(), std::find(AppliedEffects().begin(), AppliedEffects().end(), "lights 4"));
            // Forgets the calls made by the three clicks, so whatever is found below comes from
            // the way back.
            AppliedEffects().clear();
            Step(c.x, c.y, !c.right, c.right);
            const std::vector<std::string>& a = AppliedEffects();
            const uint32_t lights = config->GetOption(kOptionLighting);
            // If the restored lighting were one light again, the search below could not tell a
            // restore from the click.
            ASSERT_NE(lights, kOptionLightingOne) << c.name;
            EXPECT_NE(a.end(), std::find(a.begin(), a.end(), "lights " + std::to_string(lights >> 12))) << c.name;
            EXPECT_NE(a.end(), std::find(a.begin(), a.end(), "music on")) << c.name;
            EXPECT_NE(a.end(), std::find(a.begin(), a.end(), "effects on")) << c.name;
            if (config->menuState == 2) Step(700, 560, true);
            StepsToClose();
        }
    }
}

TEST_F(SystemMenuTest, FullScreenIsSwitchedByOkOnly) {
    ASSERT_EQ(GetDeviceState().windowed, 1);
    config->SetOption(kOptionFullScreen, 0);
    Open();
    Step(200, 420, true);  // full screen ON
    // Unlike low resolution, full screen waits for OK: the click alone leaves the device windowed.
    EXPECT_EQ(GetDeviceState().windowed, 1);
    Step(700, 560, true);  // cancel
    StepsToClose();
    EXPECT_EQ(GetDeviceState().windowed, 1);
    EXPECT_EQ(config->GetOption(kOptionFullScreen), 0u);
    Open();
    Step(200, 420, true);
    Step(560, 560, true);  // OK
    // The switch happens in the OK step itself, before the fade-out is waited for.
    EXPECT_EQ(GetDeviceState().windowed, 0);
    StepsToClose();
    Open();
    Step(310, 420, true);  // full screen OFF
    Step(560, 560, true);
    EXPECT_EQ(GetDeviceState().windowed, 1);
    StepsToClose();
}

// OK with a display switch that cannot be made ends the program; the files saved before the
// switch already hold the player's new settings.
TEST_F(SystemMenuTest, AFailedDisplaySwitchAtOkKeepsTheUsersNewSettings) {
    for (const bool inGameCase : {false, true}) {
        inGame = inGameCase;
        if (inGame) {
            // A fresh device and a fresh user file for the second variant.
            renderer_->Shutdown();
            // The first pass ended with a quit request, so the message queue is reset along with
            // the renderer. The hooks are cleared here and the save hook is set again further
            // down, so that order has to stay.
            Renderer::ClearHooks();
            platform::ResetMessageQueue();
            ASSERT_TRUE(CreateRenderer());
        }
        UserManager::DiscardInstance();
        // Removes the files of the pass before, so the user read back at the end can only be the
        // one added here.
        std::system(("rm -f '" + dir_ + "'/*").c_str());
        AddUsers(1, true);
        // Saves right before the switch is tried. The check at the end passes only if OK has
        // handed the new words to the user by then.
        Renderer::SetBeforeDisplaySwitchHook([] { UserManager::GetInstance()->SaveFile(); });
        // Set once the renderer is up, since it is the later switch at OK that has to fail, not
        // the first creation.
        GetDeviceState().direct3d->Config().failHal = true;
        Open();
        Step(260, 132, true);  // computer wait off
        Step(200, 420, true);  // full screen ON
        Step(560, 560, true);  // OK: the switch fails
        ASSERT_TRUE(platform::QuitRequested());
        // The program ends here: the menu never finishes its fade-out.
        UserManager::DiscardInstance();
        // A new manager reads the file, so the words checked below come from disk and not from
        // memory.
        UserManager::GetInstance()->LoadFile();
        ASSERT_EQ(UserManager::GetInstance()->UserCount(), 1);
        EXPECT_EQ(UserManager::GetInstance()->UserAt(0)->optionWords[0] & kOptionComputerDiscardWait, 0u)
            << (inGame ? "in game" : "title");
    }
}

// A right click that cancels leaves nothing for the page to change in the same step, even with a
// left click on a control pending beside it.
TEST_F(SystemMenuTest, NoPageClickAfterACancelInTheSameStep) {
    for (const bool inGameCase : {false, true}) {
        inGame = inGameCase;
        Open();
        Step(320, 276, true, true);  // right click with a left click on "one light"
        EXPECT_EQ(config->menuState, 4);
        for (int w = 0; w < kOptionWordCount; ++w) EXPECT_EQ(config->currentWords[w], config->committedWords[w]) << w;
        StepsToClose();
        if (inGame) {
            config->SyncConfirmedFlag();
            Open();
            Step(200, 204, true, true);  // right click with a left click on the hands' ON
            EXPECT_EQ(config->menuState, 4);
            // A click let through here would change no option word, only start the question, so
            // the words alone would not show it.
            EXPECT_EQ(menu->dialog.state, 0);
            StepsToClose();
        }
    }
}

TEST_F(SystemMenuTest, ResetPageAndResetAll) {
    uint32_t defaults[kOptionWordCount];
    Config::GetDefaults(defaults);
    Open();
    Step(260, 132, true);  // page 1: computer wait off
    Step(24 + 144 + 60, 30);          // page 2
    Step(300, 84, true);              // length 2
    Step(250, 560, true);             // reset page 2 only
    // Page 2's options lie in word 1. That word is back at its defaults, while computer wait in
    // word 0 keeps the change made on page 1.
    EXPECT_EQ(config->currentWords[1], defaults[1]);
    EXPECT_EQ(config->GetOption(kOptionComputerDiscardWait), 0u);
    // Changed once more, so that reset all has something to undo on page 2 as well as on page 1.
    Step(300, 84, true);
    Step(400, 560, true);             // reset all
    for (int w = 0; w < kOptionWordCount; ++w) EXPECT_EQ(config->currentWords[w], defaults[w]);
    EXPECT_EQ(PlayedSounds().back(), "zrv_wav34.wav");
}

// Sends the same steps through the in-game update. The flag can be set after the base SetUp
// because only Step reads it, and no step has run by then.
class SystemMenuInGameTest : public SystemMenuTest {
protected:
    void SetUp() override {
        SystemMenuTest::SetUp();
        inGame = true;
    }
};

TEST_F(SystemMenuInGameTest, ShowingTheHandsAsksOnceAndARightClickWhileAskingIsIgnored) {
    config->SyncConfirmedFlag();
    ASSERT_EQ(config->confirmedFlag, 0);
    Open();
    Step(200, 204, true);
    EXPECT_EQ(config->menuState, 3);
    // The click only opens the question (state 3). The option is written when yes is clicked, and
    // no leaves it as it was.
    EXPECT_EQ(config->GetOption(kOptionShowAllHands), 0u);
    Step(100, 100, false, true);  // right click: still asking
    EXPECT_EQ(config->menuState, 3);
    Step(450, 300, true);  // no
    EXPECT_EQ(config->menuState, 2);
    EXPECT_EQ(config->GetOption(kOptionShowAllHands), 0u);
    Step(200, 204, true);
    Step(300, 300, true);  // yes
    EXPECT_EQ(config->menuState, 2);
    EXPECT_EQ(config->GetOption(kOptionShowAllHands), kOptionShowAllHands);
    EXPECT_EQ(config->confirmedFlag, 1);
    // Once confirmed, off and on again need no question.
    Step(260, 204, true);
    Step(200, 204, true);
    EXPECT_EQ(config->menuState, 2);
    EXPECT_EQ(config->GetOption(kOptionShowAllHands), kOptionShowAllHands);
}

TEST_F(SystemMenuInGameTest, TheTitleChoiceRowIsNotClickableAndResetAllKeepsTheRules) {
    Open();
    const uint32_t before = config->GetOption(kOptionTitleChoice);
    // In the title variant a click at this point writes 0x4 to the field.
    Step(330, 84, true);
    EXPECT_EQ(config->GetOption(kOptionTitleChoice), before);
    // No tabs in the game: hovering one changes nothing.
    Step(600, 30);
    // In the title variant x = 600 is where tab 5 begins: 24 + 144 * 4.
    EXPECT_EQ(config->currentTab, 1);
    // Flipping a bit moves word 1 away from the value it had, so a reset that put that value back
    // would be noticed.
    config->currentWords[1] ^= 0x100;
    const uint32_t word1 = config->currentWords[1];
    Step(260, 132, true);  // computer wait off
    Step(400, 560, true);  // reset all: word 0 only
    EXPECT_NE(config->GetOption(kOptionComputerDiscardWait), 0u);
    EXPECT_EQ(config->currentWords[1], word1);
}

TEST_F(SystemMenuInGameTest, OkStoresTheSettingsToTheUserAndSaves) {
    AddUsers(1, true);
    Open();
    Step(260, 132, true);  // computer wait off
    Step(560, 560, true);  // OK
    // The test calls no save itself: OK and the closing menu have to write the user file before it
    // is loaded again below.
    EXPECT_EQ(StepsToClose(), 26);
    // The saved user file holds the new words.
    UserManager::DiscardInstance();
    UserManager::GetInstance()->LoadFile();
    ASSERT_EQ(UserManager::GetInstance()->UserCount(), 1);
    UserManager::GetInstance()->SelectAt(0);
    EXPECT_EQ(UserManager::GetInstance()->CurrentUser()->optionWords[0] & kOptionComputerDiscardWait, 0u);
}

// The drawn quads of one picture: destination rectangles (with the device's half-pixel offset)
// and source rectangles, in pixels.
struct DrawnQuad {
    float l, t, r, b;
    float sl, st, sr, sb;
};

// Adds the tools for checking what is drawn: Load registers a one-colour picture under a texture
// name, and Quads lists the quads the test device recorded for that name. Only positions are
// compared, so the picture's size matters and its content does not.
class SystemMenuDrawTest : public SystemMenuTest {
protected:
    void Load(const char* name, int w, int h) {
        platform::Image img;
        img.width = w;
        img.height = h;
        img.pixels.assign(static_cast<size_t>(w) * h, 0xFF336699);
        const std::vector<uint8_t> png = platform::EncodePng(img);
        ASSERT_TRUE(TextureManager::GetInstance()->LoadFromMemory(name, png.data(), png.size(), 0));
    }
    std::vector<DrawnQuad> Quads(const char* name) {
        TextureEntry* e = TextureManager::GetInstance()->Get(name);
        std::vector<DrawnQuad> out;
        if (!e) return out;
        // Looks at the first piece of the texture alone; a quad drawn from another piece would not
        // be listed.
        const platform::Texture* tex = e->pieces[0].texture.get();
        const float tw = static_cast<float>(tex->Width()), th = static_cast<float>(tex->Height());
        for (const auto& c : Dev()->Calls()) {
            // Calls are matched by texture pointer. Those without vertices have to be skipped,
            // because v[0] is read right after.
            if (c.vertices.empty() || c.texture != tex) continue;
            const auto v = Vertices(c);
            // The box starts at the first corner and the loop widens it over the others, so the
            // order of the corners does not matter. Multiplying u and v by the texture size gives
            // pixels: u = 0.375 on a texture 512 wide is 192.
            DrawnQuad q{v[0].x, v[0].y, v[0].x, v[0].y, v[0].u * tw, v[0].v * th, v[0].u * tw, v[0].v * th};
            for (const auto& p : v) {
                q.l = std::min(q.l, p.x), q.t = std::min(q.t, p.y), q.r = std::max(q.r, p.x), q.b = std::max(q.b, p.y);
                q.sl = std::min(q.sl, p.u * tw), q.st = std::min(q.st, p.v * th);
                q.sr = std::max(q.sr, p.u * tw), q.sb = std::max(q.sb, p.v * th);
            }
            out.push_back(q);
        }
        return out;
    }
};

// Each row's mark strip lies over its buttons and shows the cell of the field's value.
TEST_F(SystemMenuDrawTest, MarksShowTheCellOfTheCurrentValue) {
    // Source rectangles begin at x = 0 and are 24 high, so only their right edge and top are
    // listed. The top is the row's first cell plus 24 for each cell: starting points 0x40 is cell
    // 3, 96 + 72 = 168, and 0x30, which no button writes, gets cell 4 at 192.
    struct Case {
        int page;
        OptionId field;
        uint32_t value;
        int y;
        float left, right, sourceRight, sourceTop;
    };
    const Case cases[] = {
        {1, kOptionTitleChoice, 0x2, 72, 192, 384, 192, 24},
        {1, kOptionLighting, 0x4000, 264, 192, 384, 192, 168 + 48},
        {1, kOptionLowResolution, 0, 384, 192, 384, 192, 240 + 24},
        {1, kOptionFullScreen, kOptionFullScreen, 408, 192, 432, 240, 288},
        {2, kOptionStartingPoints, 0x40, 96, 192, 672, 480, 96 + 72},
        {2, kOptionStartingPoints, 0x30, 96, 192, 672, 480, 96 + 96},
        {2, kOptionTwoHanAtFiveRepeats, kOptionTwoHanAtFiveRepeats & 0x0FFFFFFF, 312, 192, 672, 480, 216},
        {3, kOptionJokers, 0x300000, 312, 168, 552, 384, 192 + 48},
        {3, kOptionJokers, 0x100000, 312, 168, 552, 384, 192},
        {4, kOptionRyanpeikouSameSequence, 0, 216, 264, 360, 96, 24},
        {4, kOptionLocalYakuGate, kOptionLocalYakuGate & 0x0FFFFFFF, 408, 192, 288, 96, 0},
        {5, kOptionTenhouSingle, kOptionTenhouSingle & 0x0FFFFFFF, 384, 528, 744, 216, 48},
        {5, kOptionRenhouYakumanOff, 0, 336, 168, 384, 216, 24},
    };
    for (const Case& c : cases) {
        const SystemMenuPage& table = SystemMenuPageTable(c.page);
        if (!TextureManager::GetInstance()->Get(table.marks)) Load(table.marks, 512, 1024);
        // Empties the field first, since the OR below can only add bits: 0x30 on top of the
        // previous case's 0x40 would give 0x70.
        config->SetOption(c.field, 0);
        config->currentWords[OptionWordIndex(c.field)] |= c.value;
        Dev()->ClearCalls();
        menu->DrawPage(c.page, 100);
        const auto quads = Quads(table.marks);
        // Each row of the page draws exactly one strip, whatever its value.
        EXPECT_EQ(static_cast<int>(quads.size()), table.rowCount);
        // Finds the strip by its top and left together, so the order of drawing does not matter.
        // The floor takes away the half-pixel offset.
        const auto it = std::find_if(quads.begin(), quads.end(), [&](const DrawnQuad& q) {
            return std::floor(q.t) == c.y && std::floor(q.l) == c.left;
        });
        ASSERT_NE(it, quads.end()) << c.page << " row " << c.y;
        // The tolerance of 0.6 is there to let the half-pixel offset through.
        EXPECT_NEAR(it->r, c.right, 0.6) << c.page << " row " << c.y;
        EXPECT_NEAR(it->b, c.y + 24, 0.6);
        EXPECT_NEAR(it->sl, 0, 0.6);
        EXPECT_NEAR(it->sr, c.sourceRight, 0.6) << c.page << " row " << c.y;
        EXPECT_NEAR(it->st, c.sourceTop, 0.6) << c.page << " row " << c.y;
        EXPECT_NEAR(it->sb, c.sourceTop + 24, 0.6);
    }
}

TEST_F(SystemMenuDrawTest, TheHoveredBottomButtonShowsItsSecondRow) {
    Load(SystemMenu::kButtons, 568, 64);
    // Buttons count from 1 here, so 3 is the one with index k = 2 below. Its source starts at 32,
    // the second half of the 64-pixel-high picture.
    config->hoveredButton = 3;
    Dev()->ClearCalls();
    menu->DrawButtons(100);
    const auto quads = Quads(SystemMenu::kButtons);
    ASSERT_EQ(quads.size(), 4u);
    // Three buttons are 144 wide and the last is 136: 644 to 780 on screen, 432 to 568 in the
    // picture.
    const float kDest[4][2] = {{212, 356}, {356, 500}, {500, 644}, {644, 780}};
    const float kSource[4][2] = {{0, 144}, {144, 288}, {288, 432}, {432, 568}};
    for (int k = 0; k < 4; ++k) {
        // Comparing by index relies on the buttons being drawn from left to right.
        EXPECT_NEAR(quads[k].l, kDest[k][0], 0.6) << k;
        EXPECT_NEAR(quads[k].r, kDest[k][1], 0.6) << k;
        EXPECT_NEAR(quads[k].t, 548, 0.6);
        EXPECT_NEAR(quads[k].b, 580, 0.6);
        EXPECT_NEAR(quads[k].sl, kSource[k][0], 0.6) << k;
        EXPECT_NEAR(quads[k].sr, kSource[k][1], 0.6) << k;
        EXPECT_NEAR(quads[k].st, k == 2 ? 32 : 0, 0.6) << k;
    }
}

// Works on the page tables directly and needs neither a menu nor a renderer. Overlapping buttons
// would let one click hit two options, so each pair of buttons on a page is compared, across rows
// as well as within one.
TEST(SystemMenuPagesTest, NoTwoButtonsOfAPageOverlapAndMarksFollowTheirValues) {
    for (int page = 0; page <= 5; ++page) {
        const SystemMenuPage& table = SystemMenuPageTable(page);
        std::vector<Rect> rects;
        for (int r = 0; r < table.rowCount; ++r) {
            for (int b = 0; b < table.rows[r].buttonCount; ++b) rects.push_back(table.rows[r].buttons[b].rect);
        }
        for (size_t i = 0; i < rects.size(); ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const Rect& a = rects[i];
                const Rect& b = rects[j];
                // The strict comparisons let neighbours share an edge: 192 to 240 and 240 to 288
                // do not overlap.
                const bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
                EXPECT_FALSE(overlap) << "page " << page << " buttons " << i << " and " << j;
            }
        }
    }
    // Rows and cells count from 0. The cell for a value that no button writes depends on the row:
    // starting points 0x30 gives cell 4, jokers 0x100000 gives cell 0. Dice double 0x300 has only
    // two of the four bits in 0xF00, so it counts as off, cell 1.
    struct Case {
        int page, row;
        uint32_t value;
        int index;
    };
    const Case cases[] = {
        {1, 0, 0x1, 0},      {1, 0, 0x4, 2},      {1, 0, 0x0, 2},  // three-way: 1, 2, other
        {1, 1, 0x10, 0},     {1, 1, 0, 1},                         // a toggle
        {1, 6, 0x1000, 0},   {1, 6, 0x8000, 2},                    // lighting
        {3, 10, 0x300000, 2}, {3, 10, 0x100000, 0},                // jokers: others show the first cell
        {3, 4, 0x300, 1},                                          // dice double needs all four bits
        {2, 1, 0x80, 4},     {2, 1, 0x30, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SystemMenu::MarkIndex(SystemMenuPageTable(c.page).rows[c.row], c.value), c.index)
            << c.page << "/" << c.row << " " << c.value;
    }
}

}  // namespace
