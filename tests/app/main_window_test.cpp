/*
 * Drives the main window's message handler with made-up messages and checks what reaches the mouse
 * state, the character hook, the renderer, the music volume, the option store and the shutdown.
 * Messages mostly go straight to the handler through Send, while the close test uses the
 * platform's queue because the order of close and quit matters there. The managers are shared by
 * the whole process, so the fixtures and some tests reset or destroy what they used before the
 * next test runs.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "audio/bgm_manager.h"
#include "audio/sound_effect_player.h"
#include "options/config.h"
#include "input/mouse.h"
#include "app/win_main.h"
#include "graphics/renderer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gpu.h"
#include "platform/window.h"

namespace {

using platform::Message;
using platform::MessageKind;

// Runs during static initialisation, before a test can create a window. The final 0 keeps a driver
// that is already set in the environment, so the tests can still be run on another one.
const bool g_headless = [] { return setenv("SDL_VIDEODRIVER", "offscreen", 0) == 0; }();

// The hook is a plain function with no access to the fixture, so it records here; SetUp empties
// the list for each test.
std::vector<Message> g_typed;

void RecordCharacter(uint32_t wParam, int32_t lParam) { g_typed.push_back(Message{MessageKind::Char, wParam, lParam}); }

// The main window of a program run, in a temporary folder standing in for the executable's.
// Tear-down closes the program as the window system would: the window is destroyed, which runs
// the shutdown and so destroys every manager the test touched, and the quit it posts is dropped.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zorv-main-window-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Set before the window is created, so that the whole program run sees the temporary
        // folder.
        platform::SetExecutableDir(dir_);
        ResetShutdownSequence();
        platform::ResetMessageQueue();
        ASSERT_EQ(CreateMainWindow(), 1);
        // Drops whatever creating the window queued, so a test starts with an empty queue.
        platform::ResetMessageQueue();
        g_typed.clear();
        SetCharacterInputHook(RecordCharacter);
    }
    void TearDown() override {
        SetCharacterInputHook(nullptr);
        // The close test has already destroyed its window and skips this part.
        if (platform::MainWindowExists()) {
            platform::SetMainWindowFullscreen(false);
            Send(MessageKind::NcMouseMove);  // gives the system cursor back if a move hid it
            // Leaves the program inactive, so activation does not carry over into the next test.
            Send(MessageKind::ActivateApp, 0);
            platform::DestroyMainWindow();
        }
        ResetShutdownSequence();
        platform::ResetMessageQueue();
        platform::SetExecutableDir("");
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    // Calls the window procedure directly: the effects are there on return and the queue is not
    // involved.
    static void Send(MessageKind kind, uint32_t w = 0, int32_t l = 0) { MainWndProc(Message{kind, w, l}); }
    std::string dir_;
};

TEST_F(MainWindowTest, TitleCarriesTheVersion) {
    EXPECT_EQ(platform::MainWindowTitle(), "ZORV(1.0.0.0)");
}

// Alt+Enter through the renderer on the recording device, which starts in full screen as at
// start-up.
class AltEnterTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Must be chosen before Create makes the device; TearDown puts OpenGL back for later
        // tests.
        platform::SetDefaultGpuBackend(platform::GpuBackend::Null);
        config_ = Config::GetInstance();
        config_->LoadSystemOptions(nullptr);
        ASSERT_EQ(Renderer::GetInstance()->Create(platform::MainSdlWindow(), 0), 0);
    }
    void TearDown() override {
        // The renderer goes first, while the window it was created on still exists; the base
        // tear-down destroys that window last.
        Renderer::GetInstance()->Shutdown();
        platform::SetDefaultGpuBackend(platform::GpuBackend::OpenGL);
        Config::DestroyInstance();
        MainWindowTest::TearDown();
    }
    // The full-screen bit of the current and of the committed word 0.
    std::pair<bool, bool> FullscreenBits() const {
        return {(config_->currentWords[0] & kOptionFullScreen) != 0,
                (config_->committedWords[0] & kOptionFullScreen) != 0};
    }
    static bool RendererFullscreen() { return GetDeviceState().windowed == 0; }
    Config* config_ = nullptr;
};

TEST_F(AltEnterTest, TwiceReturnsToTheFirstModeWithTheOptionMatching) {
    // With the bit cleared while the mode is full screen, a handler that just flipped the bit
    // would set it on the first switch. The test expects it clear then, so the bit has to follow
    // the new mode.
    config_->currentWords[0] &= ~kOptionFullScreen;  // the option disagrees with the mode
    config_->committedWords[0] &= ~kOptionFullScreen;
    const uint32_t otherBits = config_->currentWords[0] & ~kOptionFullScreen;
    ASSERT_TRUE(RendererFullscreen());
    Send(MessageKind::SysKeyDown, platform::kVkReturn);
    ASSERT_NE(GetDevice(), nullptr);
    EXPECT_FALSE(RendererFullscreen());
    EXPECT_TRUE(GetDevice()->Params().windowed);  // the device was made again for a window
    EXPECT_EQ(FullscreenBits(), std::make_pair(false, false));
    Send(MessageKind::SysKeyDown, platform::kVkReturn);
    ASSERT_NE(GetDevice(), nullptr);
    EXPECT_TRUE(RendererFullscreen());
    EXPECT_FALSE(GetDevice()->Params().windowed);
    EXPECT_EQ(FullscreenBits(), std::make_pair(true, true));
    EXPECT_EQ(config_->currentWords[0] & ~kOptionFullScreen, otherBits);
    EXPECT_FALSE(platform::QuitRequested());
    // Other keys with Alt do not switch, and neither does a plain Enter.
    GetDevice()->ClearCalls();
    Send(MessageKind::SysKeyDown, 'A');
    // Enter with Alt arrives as SysKeyDown and plain Enter as KeyDown, so the kind of message
    // alone tells them apart.
    Send(MessageKind::KeyDown, platform::kVkReturn);
    EXPECT_TRUE(RendererFullscreen());
    EXPECT_TRUE(GetDevice()->Calls().empty());
}

TEST_F(AltEnterTest, FailedRebuildEndsTheProgramAndTheOptionKeepsTheOldMode) {
    // Makes the device creation during the switch fail. The device is then gone, yet the
    // renderer's state and both option words must still say full screen.
    GetDeviceState().direct3d->Config().failHal = true;
    Send(MessageKind::SysKeyDown, platform::kVkReturn);
    EXPECT_EQ(GetDevice(), nullptr);
    EXPECT_TRUE(platform::QuitRequested());
    EXPECT_TRUE(RendererFullscreen());
    EXPECT_EQ(FullscreenBits(), std::make_pair(true, true));
}

TEST_F(MainWindowTest, AutoRepeatedCharactersAreIgnored) {
    Send(MessageKind::Char, 'a');
    // The two messages with the repeat bit are dropped, so six sends leave four records. Codes
    // above 0x7F and the control code 8 must arrive unchanged.
    Send(MessageKind::Char, 'a', platform::kRepeatBit);
    Send(MessageKind::Char, 'a', platform::kRepeatBit);
    Send(MessageKind::Char, 0x82);
    Send(MessageKind::Char, 0xA0);
    Send(MessageKind::Char, 8);
    ASSERT_EQ(g_typed.size(), 4u);
    EXPECT_EQ(g_typed[0].wParam, static_cast<uint32_t>('a'));
    EXPECT_EQ(g_typed[1].wParam, 0x82u);
    EXPECT_EQ(g_typed[2].wParam, 0xA0u);
    EXPECT_EQ(g_typed[3].wParam, 8u);
}

TEST_F(MainWindowTest, MouseMessagesFillTheMouseState) {
    using K = MessageKind;
    Mouse* m = Mouse::GetInstance();
    EXPECT_EQ(m->outside, 1);
    // One message and the single Mouse field to check after it, named by a pointer to member.
    struct Step {
        MessageKind kind;
        uint32_t wParam;
        int32_t lParam;
        int Mouse::*field;
        int expected;
    };
    // The rows run in order on one Mouse, so held buttons and the outside flag carry over from row
    // to row. The wheel delta sits in the high 16 bits and just its direction counts: 120 gives 1,
    // and 0xFF10, which is -240 when signed, gives -1 and not -2.
    const Step steps[] = {
        {K::MouseMove, 0, platform::MakePointParam(120, 45), &Mouse::outside, 0},
        {K::MouseMove, 0, platform::MakePointParam(121, 46), &Mouse::clientX, 121},
        {K::MouseMove, 0, platform::MakePointParam(121, 47), &Mouse::clientY, 47},
        {K::LButtonDown, 0, 0, &Mouse::heldLeft, 1},
        {K::LButtonDown, 0, 0, &Mouse::clickLeft, 0},
        {K::LButtonUp, 0, 0, &Mouse::heldLeft, 0},
        {K::LButtonUp, 0, 0, &Mouse::clickLeft, 1},
        {K::LButtonUp, 0, 0, &Mouse::cursorKind, kCursorNormal},
        {K::LButtonDblClk, 0, 0, &Mouse::doubleClickLeft, 1},
        {K::RButtonDown, 0, 0, &Mouse::heldRight, 1},
        {K::RButtonUp, 0, 0, &Mouse::clickRight, 1},
        {K::RButtonUp, 0, 0, &Mouse::heldRight, 0},
        {K::RButtonDblClk, 0, 0, &Mouse::doubleClickRight, 1},
        {K::MButtonDown, 0, 0, &Mouse::heldMiddle, 1},
        {K::MButtonUp, 0, 0, &Mouse::clickMiddle, 1},
        {K::MButtonUp, 0, 0, &Mouse::heldMiddle, 0},
        {K::MButtonDblClk, 0, 0, &Mouse::doubleClickMiddle, 1},
        {K::MouseWheel, 120u << 16, 0, &Mouse::wheel, 1},
        {K::MouseWheel, 0xFF10u << 16, 0, &Mouse::wheel, -1},
        {K::NcMouseMove, 0, 0, &Mouse::outside, 1},
    };
    for (const Step& s : steps) {
        // Clears one-step events left by the row before, so an expected 1 must come from this
        // row's message.
        Mouse::GetInstance()->ConsumeEvents();
        // Starts from the waiting cursor, so the row expecting kCursorNormal proves that the
        // release changed it.
        if (s.kind == K::LButtonDown || s.kind == K::LButtonUp) m->cursorKind = kCursorWaitClick;
        Send(s.kind, s.wParam, s.lParam);
        EXPECT_EQ(m->*(s.field), s.expected) << static_cast<int>(s.kind);
    }
    Mouse::DestroyInstance();
}

TEST_F(MainWindowTest, TheLogicStepClearsTheOneStepEvents) {
    platform::FakeClock clock(100);
    Mouse* m = Mouse::GetInstance();
    Send(MessageKind::LButtonDown);
    Send(MessageKind::LButtonUp);
    Send(MessageKind::RButtonDblClk);
    Send(MessageKind::MouseWheel, 120u << 16);
    // Pressed and never released, to show that the logic step leaves held buttons alone.
    Send(MessageKind::MButtonDown);
    Application::GetInstance()->Start();
    EXPECT_EQ(Application::GetInstance()->Tick(), 1);
    EXPECT_EQ(m->clickLeft, 0);
    EXPECT_EQ(m->doubleClickRight, 0);
    EXPECT_EQ(m->wheel, 0);
    EXPECT_EQ(m->heldMiddle, 1);  // held buttons stay held
    Application::DestroyInstance();
    Mouse::DestroyInstance();
}

TEST_F(MainWindowTest, ActivationGatesTheLoopAndMutesTheMusic) {
    Send(MessageKind::ActivateApp, 1);
    EXPECT_EQ(ApplicationActive(), 1);
    EXPECT_FLOAT_EQ(BgmManager::GetInstance()->volume(), 0.4f);
    Send(MessageKind::ActivateApp, 0);
    EXPECT_EQ(ApplicationActive(), 0);
    EXPECT_EQ(BgmManager::GetInstance()->volume(), 0.0f);
    Send(MessageKind::ActivateApp, 1);
    // The earlier level must come back, so muting may not lose it.
    EXPECT_FLOAT_EQ(BgmManager::GetInstance()->volume(), 0.4f);
}

TEST_F(MainWindowTest, TheOptionStoreReachesTheAudioPlayers) {
    ConnectAudio();
    uint32_t words[kOptionWordCount];
    Config::GetDefaults(words);
    // Both bits are cleared first and set later, so whichever way the defaults stand, one of the
    // two loads has to change the players.
    words[0] &= ~(kOptionMusic | kOptionSoundEffects);
    Config::GetInstance()->LoadSystemOptions(words);
    EXPECT_EQ(BgmManager::GetInstance()->enableFactor(), 0.0f);
    EXPECT_EQ(SoundEffectPlayer::EffectsEnabled(), 0);
    words[0] |= kOptionMusic | kOptionSoundEffects;
    Config::GetInstance()->LoadSystemOptions(words);
    EXPECT_EQ(BgmManager::GetInstance()->enableFactor(), 1.0f);
    EXPECT_EQ(SoundEffectPlayer::EffectsEnabled(), 1);
}

TEST_F(MainWindowTest, SystemCursorIsHiddenOnceAndShownOnce) {
    Send(MessageKind::SetCursor);
    Send(MessageKind::MouseMove, 0, platform::MakePointParam(10, 10));
    Send(MessageKind::SetCursor);
    Send(MessageKind::MouseMove, 0, platform::MakePointParam(11, 10));
    EXPECT_FALSE(platform::SystemCursorVisible());
    // ShowCursor returns a counter after changing it. Hidden once it stands at -1, so showing
    // gives 0; a second hide would have left -2 and given -1. The next line undoes this probe.
    EXPECT_EQ(platform::ShowCursor(true), 0);  // hidden exactly once
    platform::ShowCursor(false);
    Send(MessageKind::NcMouseMove);
    Send(MessageKind::NcMouseMove);
    EXPECT_TRUE(platform::SystemCursorVisible());
    // The same probe the other way: shown once the counter is 0 and hiding gives -1, while a
    // second show would give 0.
    EXPECT_EQ(platform::ShowCursor(false), -1);  // shown exactly once
    platform::ShowCursor(true);
}

// With the system's pointer standing in for the game's cursor, the window never hides it.
TEST_F(MainWindowTest, SystemPointerIsNeverHidden) {
    SetSystemPointer(true);
    Send(MessageKind::SetCursor);
    Send(MessageKind::MouseMove, 0, platform::MakePointParam(10, 10));
    Send(MessageKind::SetCursor);
    Send(MessageKind::MouseMove, 0, platform::MakePointParam(11, 10));
    EXPECT_TRUE(platform::SystemCursorVisible());
    SetSystemPointer(false);
    // The next move alone must hide the cursor again, without the mouse leaving the window first.
    Send(MessageKind::MouseMove, 0, platform::MakePointParam(12, 10));
    EXPECT_FALSE(platform::SystemCursorVisible());
}

TEST_F(MainWindowTest, CloseRunsTheShutdownOnceAndPostsQuit) {
    Config::GetInstance()->LoadSystemOptions(nullptr);
    Config::GetInstance()->committedWords[1] = 0x10000008;  // four rounds, committed
    Application::GetInstance()->state = kScreenQuitFade;
    platform::PostMessage(Message{MessageKind::Close, 0, 0});
    platform::PostMessage(Message{MessageKind::Close, 0, 0});
    Message msg;
    int dispatched = 0;
    // GetMessage returns false on the quit message, which ends the loop without being counted. It
    // still fills msg, so the wParam checked below is the exit code.
    while (platform::GetMessage(&msg)) {
        platform::DispatchMessage(msg);
        ++dispatched;
    }
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_EQ(dispatched, 1);  // the quit is seen before the second close
    EXPECT_FALSE(platform::MainWindowExists());
    // The application object was destroyed by the shutdown: a new one starts blank.
    EXPECT_EQ(Application::GetInstance()->state, 0);
    // The system file holds the committed words; the option store was destroyed after it.
    Config::GetInstance()->committedWords[1] = 0;
    // The committed word was zeroed just before, so the 8 read back can come just from the file
    // that the shutdown wrote from 0x10000008.
    Application::GetInstance()->LoadSystemFile();
    EXPECT_EQ(Config::GetInstance()->GetOption(kOptionMatchLength), 8u);
    Application::DestroyInstance();
    Config::DestroyInstance();
}

}  // namespace
