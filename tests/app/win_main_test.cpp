#include "app/win_main.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/loading_screen_thread.h"
#include "app/main_window.h"
#include "characters/file_box_texts.h"
#include "characters/user_manager.h"
#include "resources/archive_writer.h"
#include "resources/lzss_packer.h"
#include "screens/login_screen.h"
#include "screens/system_menu.h"
#include "screens/title_menu.h"
#include "rules/player.h"
#include "input/mouse.h"
#include "graphics/graphics_fixture.h"
#include "graphics/pa8_cache.h"
#include "graphics/pg8_cache.h"
#include "match/match_game.h"
#include "graphics/pa8_writer.h"
#include "platform/image.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "message_box_recorder.h"
#include "platform/window.h"

namespace {

const bool g_headless = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return setenv("SDL_AUDIODRIVER", "dummy", 0) == 0;
}();

// A temporary folder that stands in for the executable's folder.
class ExecutableFolder {
public:
    ExecutableFolder() {
        char pattern[] = "/tmp/zorv-win-main-XXXXXX";
        dir_ = mkdtemp(pattern);
        platform::SetExecutableDir(dir_);
    }
    ~ExecutableFolder() {
        platform::SetExecutableDir("");
        std::filesystem::remove_all(dir_);
    }
    // A sparse file of the given size.
    void WriteFile(const std::string& name, off_t size) const {
        int fd = ::open(platform::JoinPath(dir_, name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    }
    const std::string& Path() const { return dir_; }

private:
    std::string dir_;
};

TEST(CheckDataFile, NeedsMoreThan300000000Bytes) {
    struct Case {
        const char* name;
        off_t size;
        int expected;
    };
    const Case cases[] = {
        {"zorvdat.pr6", 300000000, 0},
        {"zorvdat.pr6", 300000001, 1},
        {"zorvdat.pr6", 0, 0},
        {"ZORVDAT.PR6", 300000001, 1},  // names are matched without regard to case
        {"zorvdat.pr7", 300000001, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.size);
        ExecutableFolder folder;
        folder.WriteFile(c.name, c.size);
        EXPECT_EQ(CheckDataFile(), c.expected);
    }
    ExecutableFolder empty;
    EXPECT_EQ(CheckDataFile(), 0);
    std::filesystem::create_directory(empty.Path() + "/zorvdat.pr6");
    EXPECT_EQ(CheckDataFile(), 0);
}

TEST(WinMain, FailedDataFileCheckShowsTheMessageAndEndsWithZero) {
    ExecutableFolder folder;
    folder.WriteFile("zorvdat.pr6", 300000000);
    testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ZRV-ERROR"), std::string::npos);
    EXPECT_NE(err.find("ファイルチェックに失敗しました。"), std::string::npos);
    EXPECT_FALSE(platform::MainWindowExists());
}

// A screen's first picture is the first present whose own draw step sent draws; what another
// thread drew before the step began (a loading thread's frames) is not the screen's picture.
TEST(FirstPictures, CountOnlyTheDrawsOfTheStepThatPresents) {
    struct Step {
        uint64_t drawsAtStart, drawsAtPresent;
        int screen;
        bool picture;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"a step that draws", {{0, 3, 1, true}}},
        {"a step that only clears", {{0, 0, 1, false}, {0, 2, 1, true}}},
        {"a loading thread drew before the first step", {{5, 5, 1, false}, {5, 7, 1, true}}},
        {"a loading thread drew between steps", {{0, 0, 1, false}, {4, 4, 1, false}, {4, 6, 1, true}}},
        {"once per screen", {{0, 2, 1, true}, {2, 4, 1, false}, {4, 4, 2, false}, {9, 12, 2, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FirstPictures pictures;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            pictures.StepStarted(s.drawsAtStart);
            EXPECT_EQ(pictures.Presented(s.screen, s.drawsAtPresent), s.picture) << "step " << i;
        }
    }
}

TEST(LoadingThread, DrawsWhileTheWorkRunsAndEndsAfterIt) {
    std::atomic<int> passes{0};
    static std::atomic<int>* s_passes = &passes;
    auto counting = [](std::atomic<int>* flag) {
        int r = LoadingScreenThread(flag);
        s_passes->fetch_add(1);
        return r;
    };
    bool worked = false;
    RunWithLoadingThread(+counting, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        worked = true;
    });
    EXPECT_TRUE(worked);
    EXPECT_EQ(passes.load(), 1);  // the thread had returned before the starter went on
}

TEST(LoadingThread, TheStarterWaitsForTheThreadsEndWithoutSleeping) {
    // Every sleep is noted with the thread that asked for it, and still taken.
    std::mutex mutex;
    std::vector<std::pair<std::thread::id, uint32_t>> sleeps;
    platform::SetSleepFunction([&](uint32_t ms) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            sleeps.emplace_back(std::this_thread::get_id(), ms);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
    RunWithLoadingThread(LoadingScreenThread, [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    platform::SetSleepFunction({});
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_FALSE(sleeps.empty());  // the loading thread's passes
    for (const auto& [thread, ms] : sleeps) {
        EXPECT_NE(thread, std::this_thread::get_id()) << "the starter slept " << ms << " ms";
        EXPECT_EQ(ms, 33u);
    }
}

// The work's end wakes the loading thread from its wait between frames: with a wait of an hour,
// the starter still goes on as soon as the work is done.
TEST(LoadingThread, TheWorksEndWakesTheThreadFromItsWaitBetweenFrames) {
    SetLoadingFrameWaitForTesting(3600 * 1000);
    for (LoadingThreadProcedure procedure : {LoadingScreenThread, LoadingAnimationThread}) {
        bool worked = false;
        // Long enough for the thread to draw and start its wait (either way the flag ends it).
        RunWithLoadingThread(procedure, [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            worked = true;
        });
        EXPECT_TRUE(worked);
    }
    SetLoadingFrameWaitForTesting(0);
}

// The loading threads on the recording device: every pass is one whole frame without the cursor.
class LoadingThreadFrames : public NullRendererTest {};

TEST_F(LoadingThreadFrames, EachPassDrawsAndPresentsOneFrame) {
    using K = platform::GpuCallKind;
    ASSERT_TRUE(CreateRenderer());
    int cursorCalls = 0;
    Renderer::SetCursorDrawer([&] { ++cursorCalls; });
    struct Case {
        const char* what;
        LoadingThreadProcedure procedure;
        std::vector<K> pass;
    } cases[] = {
        {"start-up", LoadingScreenThread, {K::BeginScene, K::Clear, K::EndScene, K::Present}},
        // Picture loading clears the back buffer before each frame as well.
        {"picture", LoadingAnimationThread, {K::Clear, K::BeginScene, K::Clear, K::EndScene, K::Present}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dev()->ClearCalls();
        RunWithLoadingThread(c.procedure, [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
        std::vector<K> kinds;
        for (const auto& call : Dev()->Calls())
            if (call.kind == K::BeginScene || call.kind == K::EndScene || call.kind == K::Present ||
                call.kind == K::Clear)
                kinds.push_back(call.kind);
        ASSERT_FALSE(kinds.empty());
        ASSERT_EQ(kinds.size() % c.pass.size(), 0u);
        for (size_t i = 0; i < kinds.size(); i += c.pass.size())
            EXPECT_EQ(std::vector<K>(kinds.begin() + i, kinds.begin() + i + c.pass.size()), c.pass) << i;
    }
    EXPECT_EQ(cursorCalls, 0);
}

// Start-up creates the device for full screen and then follows the full-screen option once.
class StartupDisplayMode : public NullRendererTest {};

TEST_F(StartupDisplayMode, SwitchesOnceWhenTheOptionDisagrees) {
    struct Case {
        int option;
        int createdWindowed;
        int windowedAfter;
    } cases[] = {
        {1, 0, 0},  // the default: full screen stays
        {0, 0, 1},  // option off: a window
        {1, 1, 0},
        {0, 1, 1},
    };
    platform::SetDefaultGpuBackend(platform::GpuBackend::Null);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << " " << c.createdWindowed);
        Config::GetInstance()->LoadSystemOptions(nullptr);
        Config::GetInstance()->SetOption(kOptionFullScreen, c.option);
        renderer_ = Renderer::GetInstance();
        ASSERT_EQ(renderer_->Create(nullptr, c.createdWindowed), 0);
        Dev()->ClearCalls();
        ApplyFullscreenOption();
        ASSERT_NE(Dev(), nullptr);
        EXPECT_EQ(GetDeviceState().windowed, c.windowedAfter);
        EXPECT_EQ(Dev()->Params().windowed, c.windowedAfter != 0);
        // A switch makes a new device; no switch leaves the old one untouched.
        EXPECT_EQ(Dev()->Calls().empty(), c.windowedAfter == c.createdWindowed);
        renderer_->Shutdown();
        renderer_ = nullptr;
    }
}

// The device is never lost on its own: every display switch, resolution change and refresh
// runs the application's reset handling, as a recovered loss does (here: the showcase's).
TEST_F(StartupDisplayMode, EveryDisplaySwitchRunsTheApplicationsResetHandling) {
    ASSERT_TRUE(CreateRenderer());
    ConnectRenderer();
    Application* app = Application::GetInstance();
    app->state = kScreenMatch;
    MatchGame::GetInstance()->state = MatchGame::kStateShowcase;
    int resets = 0;
    MatchGame::Hooks().showcaseDeviceReset = [&resets] { ++resets; };
    renderer_->ToggleFullscreen();
    EXPECT_EQ(resets, 1);
    Config::GetInstance()->SetOption(kOptionLowResolution, 1);
    renderer_->ApplyResolution();
    EXPECT_EQ(resets, 2);
    renderer_->ResetDevice();
    EXPECT_EQ(resets, 3);
    Dev()->SimulateLoss(true);
    EXPECT_EQ(renderer_->CheckDevice(), 1);
    EXPECT_EQ(resets, 4);
    MatchGame::Hooks() = MatchHooks{};
    MatchGame::DestroyInstance();
    Application::DestroyInstance();
    Pg8Cache::DestroyInstance();
}

// Undoes what ConnectUserManager connects, with the services a test of it made.
void DisconnectUserManager() {
    UserManager::DiscardInstance();
    UserManager::SetAfterSaveHook(nullptr);
    SetCharacterInputHook(nullptr);
    Player::Hooks() = PlayerHooks{};
    Application::DestroyInstance();
    LzssPacker::DestroyInstance();
}

// The connected user manager saves the system file after every user operation, and both files
// before a display switch.
TEST_F(StartupDisplayMode, ConnectedUserManagerSavesAfterUserOperationsAndBeforeASwitch) {
    ExecutableFolder folder;
    ASSERT_TRUE(CreateRenderer());
    ConnectUserManager();
    UserManager::DiscardInstance();
    UserManager* users = UserManager::GetInstance();
    ASSERT_TRUE(users->CreateUser("dora"));
    users->SelectAt(0);
    auto system = LzssPacker::GetInstance()->LoadPackedFile(nullptr, "zorv000.dat", nullptr);
    ASSERT_TRUE(system.has_value());
    EXPECT_STREQ(reinterpret_cast<const char*>(system->data() + 20), "dora");

    users->CurrentUser()->handsPlayed = 7;  // counted since the last save
    renderer_->ToggleFullscreen();
    UserManager::DiscardInstance();
    UserManager::GetInstance()->LoadFile();
    ASSERT_EQ(UserManager::GetInstance()->UserCount(), 1);
    EXPECT_EQ(UserManager::GetInstance()->UserAt(0)->handsPlayed, 7);

    DisconnectUserManager();
}

// The texels of a fixed-name texture.
std::vector<uint32_t> Texels(const char* name) {
    std::vector<uint32_t> out;
    TextureEntry* e = TextureManager::GetInstance()->Get(name);
    if (!e) return out;
    for (const auto& piece : e->pieces)
        for (uint32_t y = 0; piece.texture && y < piece.texture->Height(); ++y)
            for (uint32_t x = 0; x < piece.texture->Width(); ++x) out.push_back(piece.texture->Texel(x, y));
    return out;
}

// Typed characters reach the login screen only while it is shown: a key typed on another screen
// (the camera keys in a match) leaves the textures the login screen shares with those screens.
TEST_F(StartupDisplayMode, TypedCharactersReachTheLoginScreenOnlyWhileItIsShown) {
    ExecutableFolder folder;
    ASSERT_TRUE(CreateRenderer());
    ConnectUserManager();
    UserManager::DiscardInstance();
    LoginScreen::DestroyInstance();
    UserManager* users = UserManager::GetInstance();
    ASSERT_TRUE(users->CreateUser("dora"));
    users->SelectAt(0);  // as at start-up, with the last user logged in again
    Application* app = Application::GetInstance();
    renderer_->BuildCaptionTexture("another screen's line");
    const std::vector<uint32_t> caption = Texels("TEXTURE512_256"), list = Texels("SCORETEXTURE01");
    ASSERT_FALSE(caption.empty());
    auto type = [](char c) { MainWndProc(platform::Message{platform::MessageKind::Char, static_cast<uint32_t>(c), 0}); };
    for (int state : {kScreenTitleMenu, kScreenMatch, kScreenGallery, kScreenRecords}) {
        SCOPED_TRACE(state);
        app->state = state;
        type('z');
        type('x');
        EXPECT_EQ(Texels("TEXTURE512_256"), caption);
        EXPECT_EQ(Texels("SCORETEXTURE01"), list);
    }

    // Shown and in name entry, the login screen takes the keys; once it is left, no longer.
    app->state = kScreenLogin;
    LoginScreen* login = LoginScreen::GetInstance();
    login->Enter();
    login->state = 3;
    type('a');
    EXPECT_EQ(login->TypedName(), "a");
    app->state = kScreenTitleMenu;
    type('b');
    EXPECT_EQ(login->TypedName(), "a");

    LoginScreen::DestroyInstance();
    DisconnectUserManager();
}

// The present step draws the cursor, which turns its position into logical units at the sprite
// scale of the display mode.
TEST_F(StartupDisplayMode, ConnectedCursorUsesTheSpriteScale) {
    platform::NullDeviceConfig config;
    config.modes = {{640, 480, 60, platform::kFmtX8R8G8B8}};
    ASSERT_TRUE(CreateRenderer(config));
    ConnectRenderer();
    Mouse* mouse = Mouse::GetInstance();
    mouse->OnMove(400, 240);
    EXPECT_EQ(renderer_->Present(), 1);
    EXPECT_EQ(mouse->logicalX, 500);
    EXPECT_EQ(mouse->logicalY, 300);
    Mouse::DestroyInstance();
    Mouse::CursorHooks() = MouseCursorHooks();
}

// The connected cursor plays its .pa8 animation at the mouse position, one frame per present.
TEST_F(StartupDisplayMode, ConnectedCursorPlaysItsAnimation) {
    char tmpl[] = "/tmp/zorv_cursor_XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl), old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    platform::Image img;
    img.width = 64;
    img.height = 32;
    img.pixels.assign(64 * 32, 0xFFFFFFFF);
    auto png = platform::EncodePng(img);
    Pa8Writer w;
    w.images = {"arrow.png"};
    for (int i = 0; i < 2; ++i) w.frames.push_back(MakePa8Frame({MakePa8Layer("arrow.png", {i * 32, 0, i * 32 + 32, 32}, {0, 0, 32, 32})}));
    auto pa8 = w.Build();
    std::ofstream("arrow.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    std::ofstream("zrv_cursor01.pa8", std::ios::binary).write(reinterpret_cast<const char*>(pa8.data()), pa8.size());

    ASSERT_TRUE(CreateRenderer());
    ConnectRenderer();
    Pa8Cache::GetInstance()->Load("zrv_cursor01.pa8");
    Mouse* mouse = Mouse::GetInstance();
    mouse->OnMove(100, 200);
    mouse->cursorKind = kCursorNormal;
    std::vector<float> lefts, us;
    for (int i = 0; i < 2; ++i) {
        Dev()->ClearCalls();
        EXPECT_EQ(renderer_->Present(), 1);
        auto draws = CallsOf(platform::GpuCallKind::DrawPrimitive);
        ASSERT_EQ(draws.size(), 1u);
        auto v = Vertices(draws[0]);
        lefts.push_back(v[0].x);
        us.push_back(v[0].u);
    }
    // The animation's origin is 13, 15 units up-left of the screen centre's offset.
    EXPECT_FLOAT_EQ(lefts[0], 100 - 387 + 400 + 0.5f);
    EXPECT_EQ(lefts[1], lefts[0]);
    EXPECT_NE(us[0], us[1]);  // the second frame cuts the next cell
    Pa8Cache::DestroyInstance();
    Mouse::DestroyInstance();
    Mouse::CursorHooks() = MouseCursorHooks();
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

// A cursor animation that cannot be read (missing, cut short, without frames) leaves the system's
// pointer in place of the game's cursor, which is then not drawn.
TEST_F(StartupDisplayMode, ACursorThatCannotBeReadFallsBackToTheSystemPointer) {
    Pa8Writer w;
    w.images = {"arrow.png"};
    w.frames.push_back(MakePa8Frame({MakePa8Layer("arrow.png", {0, 0, 32, 32}, {0, 0, 32, 32})}));
    const std::vector<uint8_t> good = w.Build();
    const std::vector<uint8_t> cut(good.begin(), good.end() - 100);
    const std::vector<uint8_t> noFrames = Pa8Writer{{"arrow.png"}, {}}.Build();
    struct Case {
        const char* what;
        const std::vector<uint8_t>* second;  // null: not in the archive
        bool systemPointer;
    };
    const Case cases[] = {
        {"both readable", &good, false},
        {"second missing", nullptr, true},
        {"second cut short", &cut, true},
        {"second without frames", &noFrames, true},
    };
    ASSERT_TRUE(CreateRenderer());
    ConnectRenderer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExecutableFolder folder;
        ArchiveWriter archive;
        ASSERT_TRUE(archive.Add("zrv_cursor01.pa8", good));
        if (c.second) { ASSERT_TRUE(archive.Add("zrv_cursor02.pa8", *c.second)); }
        ASSERT_TRUE(archive.Write(platform::JoinPath(folder.Path(), "zorv1000.pr6")));
        Pa8Cache::DestroyInstance();
        LoadCursors();
        EXPECT_EQ(SystemPointer(), c.systemPointer);
        Pa8Cache::GetInstance()->Find("zrv_cursor01.pa8")->active = 1;
        Mouse* mouse = Mouse::GetInstance();
        mouse->OnMove(100, 200);
        mouse->cursorKind = kCursorNormal;
        Dev()->ClearCalls();
        mouse->DrawCursor();
        // A one-frame animation that was played has reached its end.
        EXPECT_EQ(Pa8Cache::GetInstance()->Find("zrv_cursor01.pa8")->active, c.systemPointer ? 1 : 0);
        EXPECT_EQ(mouse->logicalX, 100);  // the position is still read for the screens
    }
    SetSystemPointer(false);
    Pa8Cache::DestroyInstance();
    Mouse::DestroyInstance();
    Mouse::CursorHooks() = MouseCursorHooks();
}

// The shutdown's saves are the run's last: each file they cannot write is told once, saying that
// what could not be written is lost (not that a later save will write it). The saves of a run
// after it say the content stays in the game again.
TEST(Shutdown, SavesThatCannotWriteSayWhatCouldNotBeWrittenIsLost) {
    ExecutableFolder folder;
    const std::string userPath = platform::JoinPath(folder.Path(), "UserData/zorv.usr");
    const std::string systemPath = platform::JoinPath(folder.Path(), "zorv000.dat");
    g_boxes.clear();
    struct Hooks {
        Hooks() {
            platform::SetMessageBoxHook(RecordBox);
            ConnectUserManager();
        }
        ~Hooks() {
            platform::SetMessageBoxHook(nullptr);
            ResetShutdownSequence();
            DisconnectUserManager();
        }
    } hooks;
    UserManager::DiscardInstance();
    UserManager* users = UserManager::GetInstance();
    ASSERT_TRUE(users->CreateUser("alice"));
    ASSERT_TRUE(g_boxes.empty());
    ASSERT_EQ(::chmod(userPath.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(systemPath.c_str(), 0444), 0);
    {
        UserManager::SaveHold oneAction;
        ASSERT_TRUE(users->CreateUser("bob"));  // made and logged in in this run, never written
        users->SelectAt(1);
    }
    ResetShutdownSequence();
    RunShutdownSequence();
    ResetShutdownSequence();
    users = UserManager::GetInstance();
    users->LoadFile();
    ASSERT_TRUE(users->CreateUser("carol"));
    ASSERT_EQ(g_boxes.size(), 6u);
    const std::string expected[] = {
        file_boxes::SaveFailed(userPath, EACCES),       file_boxes::SaveFailed(systemPath, EACCES),
        file_boxes::SaveFailedAtQuit(userPath, EACCES), file_boxes::SaveFailedAtQuit(systemPath, EACCES),
        file_boxes::SaveFailed(userPath, EACCES),       file_boxes::SaveFailed(systemPath, EACCES),
    };
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(g_boxes[i], expected[i]) << i;
}

// At quit a file that cannot be written is told only when the run holds something that file would
// have gained: a user, a result or a user's setting for the user file; a setting or the user
// logged in for the system file. Its content as read at start is not lost, so a run that changed
// nothing of it (or changed it back) gets no box for it; what a save of the run wrote, or what a
// file unreadable at start holds once it reads again, is not lost either. A system file that could
// not be read at start is never written by the run, which its box at start said.
int g_ownFilesReadFault = 0;
int FaultOnOwnFiles(const std::string& path) {
    const auto endsWith = [&path](std::string_view end) {
        return path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0;
    };
    return endsWith("zorv.usr") || endsWith("zorv000.dat") ? g_ownFilesReadFault : 0;
}
TEST(Shutdown, OnlyAFileTheRunWouldHaveAddedToIsToldItsContentIsLost) {
    struct Case {
        const char* what;
        bool unreadable;  // both files cannot be read (else they can, but cannot be written)
        void (*run)(UserManager* users);
        bool userFileBox;
        bool systemFileBox;
        // Done and saved first, while both files can still be written (they cannot from then on).
        void (*saved)(UserManager* users) = nullptr;
        bool readableAtQuit = false;  // unread at start, both read again at quit (and cannot be written)
    } cases[] = {
        {"nothing done", false, [](UserManager*) {}, false, false},
        // Its record takes the machine's display mode, which no login reads from a record.
        {"the same user chosen again", false, [](UserManager* u) { u->SelectAt(0); }, false, false},
        {"a user made and deleted again", false,
         [](UserManager* u) {
             UserManager::SaveHold oneAction;
             u->CreateUser("dave");
             u->DeleteAt(2);
         },
         false, false},
        {"a user made", false, [](UserManager* u) { u->CreateUser("dave"); }, true, false},
        {"a result", false, [](UserManager* u) { u->RecordGameEnd(1, 42000); }, true, false},
        {"a setting kept for the user", false,
         [](UserManager* u) {
             Config::GetInstance()->committedWords[1] ^= 0x2;
             u->StoreSettings();
         },
         true, true},
        {"a display mode chosen", false, [](UserManager*) { Config::GetInstance()->committedWords[0] ^= kOptionFullScreen; },
         false, true},
        {"another user chosen", false, [](UserManager* u) { u->SelectAt(1); }, false, true},
        {"logged out", false, [](UserManager* u) { u->Logout(); }, false, true},
        {"files unread, nothing done", true, [](UserManager*) {}, false, false},
        {"files unread, a user made", true, [](UserManager* u) { u->CreateUser("dave"); }, true, false},
        {"files unread, a display mode chosen", true,
         [](UserManager*) { Config::GetInstance()->committedWords[0] ^= kOptionFullScreen; }, false, false},
        {"a user made and saved", false, [](UserManager*) {}, false, false,
         [](UserManager* u) { u->CreateUser("dave"); }},
        {"a user made and saved, then a result", false, [](UserManager* u) { u->RecordGameEnd(1, 42000); }, true,
         false, [](UserManager* u) { u->CreateUser("dave"); }},
        {"a user deleted and saved", false, [](UserManager*) {}, false, false, [](UserManager* u) { u->DeleteAt(1); }},
        {"another user chosen and saved", false, [](UserManager*) {}, false, false,
         [](UserManager* u) { u->SelectAt(1); }},
        {"logged out and saved", false, [](UserManager*) {}, false, false, [](UserManager* u) { u->Logout(); }},
        {"files unread, read again at quit, nothing done", true, [](UserManager*) {}, false, false, nullptr, true},
        {"files unread, read again at quit, a user made", true, [](UserManager* u) { u->CreateUser("dave"); }, true,
         false, nullptr, true},
    };
    struct Hooks {
        Hooks() { platform::SetMessageBoxHook(RecordBox); }
        ~Hooks() {
            platform::SetReadFaultHook(nullptr);
            platform::SetMessageBoxHook(nullptr);
            ResetShutdownSequence();
            DisconnectUserManager();
        }
    } hooks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExecutableFolder folder;
        const std::string userPath = platform::JoinPath(folder.Path(), "UserData/zorv.usr");
        const std::string systemPath = platform::JoinPath(folder.Path(), "zorv000.dat");
        // An earlier run: alice and carol, alice logged in at its end.
        ConnectUserManager();
        UserManager::DiscardInstance();
        ASSERT_TRUE(UserManager::GetInstance()->CreateUser("alice"));
        ASSERT_TRUE(UserManager::GetInstance()->CreateUser("carol"));
        UserManager::GetInstance()->SelectAt(0);
        // Then a display mode chosen by Alt+Enter: the system file keeps it, alice's record not.
        Config::GetInstance()->committedWords[0] ^= kOptionFullScreen;
        Application::GetInstance()->SaveSystemFile();
        auto userBefore = platform::ReadWholeFile(userPath);
        auto systemBefore = platform::ReadWholeFile(systemPath);
        ASSERT_TRUE(userBefore && systemBefore);
        DisconnectUserManager();
        Config::DestroyInstance();

        // This run.
        const auto makeReadOnly = [&] {
            ASSERT_EQ(::chmod(userPath.c_str(), 0444), 0);
            ASSERT_EQ(::chmod(systemPath.c_str(), 0444), 0);
        };
        if (c.unreadable) {
            g_ownFilesReadFault = EACCES;
            platform::SetReadFaultHook(FaultOnOwnFiles);
        } else if (c.saved == nullptr) {
            makeReadOnly();
        }
        g_boxes.clear();
        ConnectUserManager();
        UserManager* users = UserManager::GetInstance();
        users->LoadFile();
        Application::GetInstance()->LoadSystemFile();
        EXPECT_EQ(g_boxes.size(), c.unreadable ? 2u : 0u);
        ASSERT_EQ(users->CurrentUser() != nullptr, !c.unreadable);
        if (c.saved != nullptr) {
            c.saved(users);
            ASSERT_TRUE(g_boxes.empty()) << g_boxes.front();
            ASSERT_FALSE(platform::ReadWholeFile(userPath) == userBefore && platform::ReadWholeFile(systemPath) == systemBefore);
            userBefore = platform::ReadWholeFile(userPath);
            systemBefore = platform::ReadWholeFile(systemPath);
            makeReadOnly();
        }
        c.run(users);
        if (c.readableAtQuit) {
            g_ownFilesReadFault = 0;
            makeReadOnly();
        }
        g_boxes.clear();
        ResetShutdownSequence();
        RunShutdownSequence();
        std::vector<std::string> expected;
        if (c.userFileBox) expected.push_back(file_boxes::SaveFailedAtQuit(userPath, EACCES));
        if (c.systemFileBox) expected.push_back(file_boxes::SaveFailedAtQuit(systemPath, EACCES));
        EXPECT_EQ(g_boxes, expected);
        platform::SetReadFaultHook(nullptr);
        EXPECT_EQ(platform::ReadWholeFile(userPath), userBefore);
        EXPECT_EQ(platform::ReadWholeFile(systemPath), systemBefore);
        ResetShutdownSequence();
        DisconnectUserManager();
    }
}

// One click on the system menu that changes the display (OK into another display mode, a cancel
// that undoes the low resolution) saves the files before the change; the menu's own save when it
// has closed saves nothing more for it, so each file that cannot be written is told once for the
// click. With files that can be written, what the click chose is on disk once the menu is closed.
TEST_F(StartupDisplayMode, AMenuClickThatChangesTheDisplayTellsEachFileThatCannotBeWrittenOnce) {
    struct Case {
        const char* what;
        bool inGame;
        bool cancel;  // else OK into full screen
    } cases[] = {
        {"title, OK into full screen", false, false},
        {"title, cancel out of the low resolution", false, true},
        {"in game, OK into full screen", true, false},
    };
    struct Hooks {
        Hooks() { platform::SetMessageBoxHook(RecordBox); }
        ~Hooks() {
            platform::SetMessageBoxHook(nullptr);
            SystemMenu::DestroyInstance();
            TitleMenu::DestroyInstance();
            DisconnectUserManager();
        }
    } hooks;
    const auto click = [](int x, int y) {
        Mouse* m = Mouse::GetInstance();
        m->logicalX = x;
        m->logicalY = y;
        m->clickLeft = 1;
    };
    for (const Case& c : cases) {
        for (const bool writable : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (writable ? ", files written" : ", files refused"));
            ExecutableFolder folder;
            const std::string userPath = platform::JoinPath(folder.Path(), "UserData/zorv.usr");
            const std::string systemPath = platform::JoinPath(folder.Path(), "zorv000.dat");
            if (renderer_) renderer_->Shutdown();
            Renderer::ClearHooks();
            ASSERT_TRUE(CreateRenderer());  // windowed
            ConnectUserManager();
            UserManager::DiscardInstance();
            UserManager* users = UserManager::GetInstance();
            ASSERT_TRUE(users->CreateUser("alice"));
            users->SelectAt(0);
            if (!writable) {
                ASSERT_EQ(::chmod(userPath.c_str(), 0444), 0);
                ASSERT_EQ(::chmod(systemPath.c_str(), 0444), 0);
            }
            Application* app = Application::GetInstance();
            SystemMenu* menu = SystemMenu::GetInstance();
            Config* config = Config::GetInstance();
            app->state = c.inGame ? kScreenMatch : kScreenSystemMenu;
            menu->OpenMenu();
            const auto step = [&] {
                const int r = c.inGame ? menu->UpdateMenuInGame() : app->Update();
                Mouse::GetInstance()->ConsumeEvents();
                return r;
            };
            for (int i = 0; i < 100 && config->menuState == 1; ++i) step();
            ASSERT_NE(config->menuState, 1);
            config->currentWords[1] ^= 0x2;  // a setting of the user's own
            if (c.cancel) {
                click(200, 396);  // low resolution ON, a save of its own before the change
                step();
                ASSERT_NE(config->GetOption(kOptionLowResolution), 0u);
            }
            g_boxes.clear();
            if (c.cancel) {
                click(700, 560);
            } else {
                click(560, 560);
            }
            bool closed = false;
            for (int i = 0; i < 200 && !closed; ++i) closed = c.inGame ? step() != 0 : (step(), app->state == kScreenTitleMenu);
            ASSERT_TRUE(closed);
            EXPECT_EQ(GetDeviceState().windowed, c.cancel ? 1 : 0);
            if (writable) {
                EXPECT_TRUE(g_boxes.empty());
                UserManager::DiscardInstance();
                users = UserManager::GetInstance();
                users->LoadFile();
                ASSERT_EQ(users->UserCount(), 1);
                EXPECT_EQ(users->UserAt(0)->optionWords[1], config->committedWords[1]);
                auto system = LzssPacker::GetInstance()->LoadPackedFile(nullptr, "zorv000.dat", nullptr);
                ASSERT_TRUE(system.has_value());
                EXPECT_EQ(std::memcmp(system->data(), config->committedWords, 20), 0);
            } else {
                EXPECT_EQ(g_boxes, (std::vector<std::string>{file_boxes::SaveFailed(userPath, EACCES),
                                                                     file_boxes::SaveFailed(systemPath, EACCES)}));
            }
            SystemMenu::DestroyInstance();
            DisconnectUserManager();
            Config::DestroyInstance();
        }
    }
}

// At start the switch into the display mode the system file names saves nothing: the files hold
// all the game has. A user file that cannot be read is told by its own box alone, and a damaged
// one stays where it is until the first save.
int RefuseUserFileAtStart(const std::string& path) {
    return path.size() >= 8 && path.compare(path.size() - 8, 8, "zorv.usr") == 0 ? EACCES : 0;
}
TEST_F(StartupDisplayMode, TheSwitchAtStartSavesNothingSoTheStartTellsEachFileOnce) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "a damaged user file" : "a user file that cannot be read");
        ExecutableFolder folder;
        const std::string userPath = platform::JoinPath(folder.Path(), "UserData/zorv.usr");
        struct Hooks {
            Hooks() { platform::SetMessageBoxHook(RecordBox); }
            ~Hooks() {
                platform::SetReadFaultHook(nullptr);
                platform::SetMessageBoxHook(nullptr);
                DisconnectUserManager();
            }
        } hooks;
        ASSERT_TRUE(CreateRenderer());
        ConnectUserManager();
        UserManager::DiscardInstance();
        ASSERT_TRUE(UserManager::GetInstance()->CreateUser("alice"));
        UserManager::GetInstance()->SelectAt(0);
        Config::GetInstance()->committedWords[0] &= ~kOptionFullScreen;  // the player chose a window
        SaveUserAndSystemFiles();
        if (damaged) {
            ASSERT_TRUE(platform::WriteFileAtomic(userPath, std::vector<uint8_t>(300, 0x5A)));
        }
        const auto before = platform::ReadWholeFile(userPath);
        if (!damaged) platform::SetReadFaultHook(RefuseUserFileAtStart);
        // The next start: full screen first, then the window the system file names.
        renderer_->Shutdown();
        Renderer::ClearHooks();
        ConnectUserManager();
        Config::DestroyInstance();
        renderer_ = Renderer::GetInstance();
        ASSERT_EQ(renderer_->Create(nullptr, 0), 0);
        g_boxes.clear();
        UserManager::DiscardInstance();
        UserManager::GetInstance()->LoadFile();
        Application::GetInstance()->LoadSystemFile();
        ApplyFullscreenOption();
        EXPECT_EQ(GetDeviceState().windowed, 1);
        EXPECT_EQ(g_boxes, std::vector<std::string>{damaged ? file_boxes::UserFileDamaged(userPath, "zorv.usr.bad")
                                                                    : file_boxes::UserFileUnreadable(userPath, EACCES)});
        platform::SetReadFaultHook(nullptr);
        EXPECT_EQ(platform::ReadWholeFile(userPath), before);
        EXPECT_FALSE(platform::FileExists(userPath + ".bad"));
    }
}

// The roads out of the message loop each run in a process of their own: the shutdown runs once
// per process.
class MessageLoopRoads : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Opens the window and makes the program active, as start-up leaves it, with a temporary folder
// standing in for the executable's.
std::string g_programDir;
void StartedProgram() {
    char pattern[] = "/tmp/zorv-roads-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::_Exit(4);
    g_programDir = pattern;
    platform::SetExecutableDir(g_programDir);
    if (CreateMainWindow() != 1) std::_Exit(3);
    Application::GetInstance()->Start();
    platform::ShowMainWindow(true);
}

// Ends the child process: 0 when ok and the shutdown wrote the system file.
[[noreturn]] void EndProgram(bool ok) {
    const bool saved = std::filesystem::exists(g_programDir + "/zorv000.dat");
    std::filesystem::remove_all(g_programDir);
    std::_Exit(ok && saved ? 0 : 1);
}

TEST_F(MessageLoopRoads, QuitFadeEndingShutsDownWithZero) {
    EXPECT_EXIT(
        {
            platform::FakeClock clock(5000);
            StartedProgram();
            Application::GetInstance()->state = kScreenQuitFade;
            Application::GetInstance()->quitFade = 1.0f;
            int code = RunMessageLoop();
            // 20 steps of 30 ms, and the shutdown destroyed the application object.
            bool ok = code == 0 && clock.Now() - 5000 >= 19 * 30 && Application::GetInstance()->state == 0;
            EndProgram(ok);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MessageLoopRoads, QuitFromADrawingThreadRunsTheShutdown) {
    EXPECT_EXIT(
        {
            StartedProgram();
            std::thread drawing([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                platform::PostQuitMessage(0);
            });
            int code = RunMessageLoop();
            drawing.join();
            bool shutDown = Application::GetInstance()->state == 0;  // destroyed and created anew
            EndProgram(code == 0 && shutDown);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MessageLoopRoads, ClosingTheInactiveWindowShutsDown) {
    EXPECT_EXIT(
        {
            StartedProgram();
            platform::PostMessage(platform::Message{platform::MessageKind::ActivateApp, 0, 0});
            std::thread closer([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                platform::PostMessage(platform::Message{platform::MessageKind::Close, 0, 0});
            });
            int code = RunMessageLoop();
            closer.join();
            bool ok = code == 0 && !platform::MainWindowExists() && Application::GetInstance()->state == 0;
            EndProgram(ok);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
