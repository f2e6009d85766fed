#include "app/win_main.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "app/application.h"
#include "audio/bgm_manager.h"
#include "audio/sound_effect_player.h"
#include "options/config.h"
#include "app/loading_screen_thread.h"
#include "resources/lzss_packer.h"
#include "app/main_window.h"
#include "input/mouse.h"
#include "resources/resource_archive.h"
#include "graphics/model_cache.h"
#include "graphics/pa8_cache.h"
#include "graphics/pg8_cache.h"
#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "characters/character_registry.h"
#include "characters/user_manager.h"
#include "characters/user_statistics_hooks.h"
#include "match/seat_speech.h"
#include "rules/player.h"
#include "match/dice_pair.h"
#include "match/match_game.h"
#include "match/table_scene.h"
#include "match/match_services.h"
#include "screens/gallery_screen.h"
#include "screens/character_select.h"
#include "screens/login_screen.h"
#include "screens/screen_music.h"
#include "screens/scrolling_background.h"
#include "screens/showcase_scene.h"
#include "screens/speech_bubble_queue.h"
#include "screens/system_menu.h"
#include "screens/title_menu.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/text_encoding.h"
#include "platform/window.h"

namespace {

constexpr int64_t kDataFileMinimum = 300000000;

bool g_shutdownDone = false;
int g_framesPresented = 0;
bool g_switchingAtStart = false;  // the start-up's switch into the system file's display mode

#if defined(ZORV_TEST_HOOKS)
// Test builds note the main moments of a run beside the executable, for the integration tests
// (and where the program is, in a file of its own, for scripts that drive it).
void TestTrace(const char* event, const char* file = "zorv-test-trace.log") {
    std::string path = platform::JoinPath(platform::ExecutableDir(), file);
    if (FILE* f = std::fopen(path.c_str(), "a")) {
        std::fprintf(f, "%s\n", event);
        std::fclose(f);
    }
}
#else
void TestTrace(const char*, const char* = nullptr) {}
#endif

// The data-file message box; start-up then ends with 0.
int ShowDataFileError() {
    platform::MessageBox(
        platform::Utf8ToCp932("ファイルチェックに失敗しました。\nファイルが不足・ファイルが破損している可能性があります。\n"
                              "再インストールを行ってください。"),
        "ZRV-ERROR", platform::kMbOk);
    return 0;
}

// A start-up step failed: the quit message is posted and start-up ends with 0.
int QuitAtStart() {
    platform::PostQuitMessage(0);
    return 0;
}

// No display could be opened: the player is told on stderr (there is no window to show a box
// in) and the program ends with 1.
int NoDisplayAtStart() {
    std::fprintf(stderr, "ZORV: no display could be opened (%s).\n"
                         "The game needs a graphical display (X11 or Wayland); run it from a desktop session.\n",
                 platform::MainWindowOpenError().c_str());
    platform::PostQuitMessage(1);
    return 1;
}

// The buttons held now and the cursor's client position. The window system keeps no record of
// presses between queries, so none counts as a click.
MouseLiveState LiveMouseState() {
    platform::MouseState now = platform::GetMouseState();
    MouseLiveState live;
    live.clientX = now.x;
    live.clientY = now.y;
    live.down[kMouseLeft] = now.left;
    live.down[kMouseRight] = now.right;
    live.down[kMouseMiddle] = now.middle;
    return live;
}

}  // namespace

int CheckDataFile() {
    std::string path = platform::ResolvePath(platform::JoinPath(platform::ExecutableDir(), "zorvdat.pr6"));
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<int64_t>(st.st_size) > kDataFileMinimum;
    ::close(fd);
    return ok ? 1 : 0;
}

int WinMain() {
    platform::Srand(platform::TimeGetTime());
    // The data file, and an archive whose directory can be read.
    if (!CheckDataFile() || !ResourceArchive::GetInstance()->CheckArchives()) return ShowDataFileError();
    UserManager::GetInstance()->LoadFile();
    ConnectUserManager();
    ConnectCharacters();
    // (No COM on this platform.)
    if (!CreateMainWindow()) return NoDisplayAtStart();
    LoadCursors();
    Mouse::GetInstance()->Poll(platform::MainSdlWindow(), LiveMouseState());
    ConnectRenderer();
    // The device is always created for full screen first.
    if (Renderer::GetInstance()->Create(platform::MainSdlWindow(), 0) != 0) return QuitAtStart();
    ConnectAudio();
    SoundEffectPlayer::GetInstance()->Init(platform::MainSdlWindow());
    // The match's sounds, user records and voice lines.
    InstallMatchServices();
    ConnectScreens();
    Application::GetInstance()->Start();
    Application::GetInstance()->LoadSystemFile();
    ApplyFullscreenOption();
    // A model of the table that cannot be read is a damaged installation, told before the title.
    if (!CheckTableModels()) return ShowDataFileError();
    TestTrace(GetDeviceState().windowed != 0 ? "device windowed" : "device full screen");
    // The character folders are read on a thread of their own from before the window is shown:
    // showing a full-screen window waits for the window system (up to a tenth of a second), and
    // the loading animation runs until the reading is done.
    CharacterRegistry* registry = CharacterRegistry::GetInstance();
    std::thread scan([registry] { registry->ScanFolders(); });
    platform::ShowMainWindow(true);
    RunWithLoadingThread(LoadingScreenThread, [&scan] { scan.join(); });
    UserManager::GetInstance()->ImportCollection();
    CharacterSelect::GetInstance()->LoadFanText();
    return RunMessageLoop();
}

void LoadCursors() {
    bool usable = true;
    for (const char* name : {"zrv_cursor01.pa8", "zrv_cursor02.pa8"}) {
        Pa8Cache* cache = Pa8Cache::GetInstance();
        const Pa8Animation* a = cache->Load(name) != 0 ? cache->Find(name) : nullptr;
        if (a == nullptr || a->refused || a->frameCount <= 0) usable = false;
    }
    SetSystemPointer(!usable);
    if (!usable) TestTrace("system pointer");
}

int CheckTableModels() {
    const char* const models[] = {TableScene::kTableModel, TableScene::kTileModel, TableScene::kStickModel,
                                  TableScene::kMarkerModel, DicePair::kModelName};
    for (const char* name : models) {
        const ModelEntry* entry = ModelCache::GetInstance()->GetModel(name);
        if (entry == nullptr || entry->loadResult != 1) return 0;
    }
    return 1;
}

void ConnectRenderer() {
    // Drawing the cursor also turns its position into logical units at the sprite scale.
    Mouse::CursorHooks().resolutionScale = [] { return Renderer::GetInstance()->sprites.scale; };
    Renderer::SetCursorDrawer([] { Mouse::GetInstance()->DrawCursor(); });
    Mouse::CursorHooks().playCursorAnimation = [](const char* name, int x, int y) {
        if (!SystemPointer()) Pa8Cache::GetInstance()->PlayAt(name, x, y, 0);
    };
    // The .pg8 players go and come back at their place in the device reset.
    Renderer::SetDeviceResourceHooks(
        DeviceResourceHolder::Pg8Animations, [] { Pg8Cache::GetInstance()->ReleaseAll(); },
        [] { Pg8Cache::GetInstance()->ReloadAll(); });
    // A recovered device loss lets the current screen redraw its text textures.
    Renderer::SetDeviceResetHook([] { Application::GetInstance()->OnDeviceReset(); });
}

void ConnectUserManager() {
    // Every user operation saves the user file, then the system file with the options and the
    // current user's name.
    UserManager::SetAfterSaveHook([] { Application::GetInstance()->SaveSystemFile(); });
    Renderer::SetBeforeDisplaySwitchHook([] {
        if (!g_switchingAtStart) SaveUserAndSystemFiles();
    });
    Player::Hooks().recordWin = RecordWinToUser;
    Player::Hooks().recordMatchEnd = RecordMatchEndToUser;
    // Typed characters go to the login screen while it is shown; it takes them during name entry.
    SetCharacterInputHook([](uint32_t code, int32_t) {
        if (Application::GetInstance()->state == kScreenLogin) LoginScreen::GetInstance()->OnChar(code);
    });
}

void ConnectCharacters() {
    // The seats take their names, parameters and voice lines from the registry.
    Player::Hooks().lookupCharacter = [](int id, char* name, CharacterParams* params) {
        const CharacterRegistry* registry = CharacterRegistry::GetInstance();
        const CharacterParams* found = registry->GetParams(id);
        if (!found) return 0;
        registry->CopyName(id, name);
        *params = *found;
        return 1;
    };
    SeatSpeech::Install();
    SeatSpeech::SetVoiceLineSource([](int id, int speechEvent, int* animation, char* text) {
        CharacterRegistry::GetInstance()->GetVoiceLine(id, speechEvent, animation, text);
    });
    // Name macros in voice lines name the match's players relative to the speaker.
    CharacterRegistry::Hooks().characterForMacro = [](int speaker, int n) {
        const MatchGame* match = MatchGame::GetInstance();
        switch (n) {
            case 0: return match->CharacterRandomOther(speaker);
            case 2: return match->CharacterPrevSeat(speaker);
            case 3: return match->CharacterOpposite(speaker);
            case 4: return match->CharacterNextSeat(speaker);
            case 6:
            case 7: return match->CharacterAtRank(1);
            case 8: return match->CharacterAtRank(2);
            case 9: return match->CharacterAtRank(3);
            case 10: return match->CharacterAtRank(4);
            case 5: return ShowcaseScene::GetInstance()->GetSelectedCharacter();
            default: return -1;
        }
    };
    // The player information's cut-in is the character select's profile card.
    MatchGame::Hooks().buildProfileCard = [](int id) { CharacterSelect::GetInstance()->BuildProfileCard(id); };
    MatchGame::Hooks().drawCutIn = [](int id, int slide) { CharacterSelect::GetInstance()->DrawCutIn(id, slide); };
    MatchGame::Hooks().galleryItemCount = [](int id) { return CharacterRegistry::GetInstance()->GetGalleryCount(id); };
    // The final standings' overlays tile the screens' drifting backdrop.
    MatchGame::Hooks().stepBackground = [] { ScrollingBackground::GetInstance()->Step(); };
    MatchGame::Hooks().drawScrollingBackground = [](TextureEntry* texture, float alpha) {
        ScrollingBackground::GetInstance()->Draw(texture, alpha);
    };
    // The user manager moves the current user's unlocked pictures in and out of the characters.
    UnlockHooks& unlocks = UserManager::Unlocks();
    unlocks.clearUnlocks = [] { CharacterRegistry::GetInstance()->ClearUnlocks(); };
    unlocks.loadUnlocks = [](const uint8_t* blob, size_t size) {
        CharacterRegistry::GetInstance()->LoadUnlocks(blob, size);
    };
    unlocks.saveUnlocks = [] { return CharacterRegistry::GetInstance()->SaveUnlocks(); };
    // Character data goes first around every device reset and comes back first after it.
    Renderer::SetDeviceResourceHooks(
        DeviceResourceHolder::CharacterData, [] { CharacterRegistry::GetInstance()->UnloadAllData(); },
        [] { CharacterRegistry::GetInstance()->LoadAllData(); });
}

void ConnectScreens() {
    MatchHooks& h = MatchGame::Hooks();
    h.openMenuInGame = [] { SystemMenu::GetInstance()->OpenMenu(); };
    h.updateMenuInGame = [] { return SystemMenu::GetInstance()->UpdateMenuInGame(); };
    h.drawMenuInGame = [](int alpha) { SystemMenu::GetInstance()->DrawMenuInGame(alpha); };
    h.startShowcase = [](const int* ids, int count) { ShowcaseScene::GetInstance()->Start(ids, count); };
    h.updateShowcase = [] { return ShowcaseScene::GetInstance()->Update(); };
    h.showcaseDeviceReset = [] { ShowcaseScene::GetInstance()->RenderBubbleTexts(); };
    h.drawShowcase = [](float alpha) { ShowcaseScene::GetInstance()->Render(alpha); };
    ShowcaseHooks& showcase = ShowcaseScene::Hooks();
    showcase.topPlayerCharacter = [] { return MatchGame::GetInstance()->GetTopPlayer()->characterId; };
    // The showcase's own speech bubbles.
    static SpeechBubbleQueue bubbles;
    showcase.addLine = [](int character, int event, int slot, int keep) { bubbles.AddLine(slot, character, event, keep); };
    showcase.updateBubbles = [] { bubbles.Update(); };
    showcase.closeAllBubbles = [] { bubbles.CloseAll(); };
    showcase.bubbleCount = [] { return static_cast<int>(bubbles.Size()); };
    showcase.drawBubbles = [](float alpha) { bubbles.Draw(alpha); };
    showcase.renderBubbleTexts = [] { bubbles.RenderTexts(); };
    showcase.clearBubbles = [] { bubbles.Clear(); };
    // The pictures load while the loading animation is drawn on its own thread.
    const auto runLoading = [](const std::function<void()>& load) { RunWithLoadingThread(LoadingAnimationThread, load); };
    GalleryScreen::SetLoadingRunner(runLoading);
    ShowcaseScene::Hooks().runLoading = runLoading;
}

void ConnectAudio() {
    Config::ApplyHooks().setSoundEffectsEnabled = &SoundEffectPlayer::SetEffectsEnabled;
    Config::ApplyHooks().enableMusic = [] { BgmManager::GetInstance()->EnableMusic(); };
    Config::ApplyHooks().disableMusic = [] { BgmManager::GetInstance()->DisableMusic(); };
    SetMusicRequestHook([](const char* name) { BgmManager::GetInstance()->PlayMusic(name); });
    ScreenMusic().play = [](const char* name) { BgmManager::GetInstance()->PlayMusic(name); };
    ScreenMusic().unload = [](const char* name) { BgmManager::GetInstance()->UnloadTrack(name); };
}

void ApplyFullscreenOption() {
    const bool wantFullscreen = Config::GetInstance()->GetOption(kOptionFullScreen) != 0;
    const bool fullscreen = GetDeviceState().windowed == 0;
    if (wantFullscreen == fullscreen) return;
    // Nothing is saved before this switch: the files hold all the game has read from them, and
    // a save would only tell again about a file the start has told about.
    g_switchingAtStart = true;
    Renderer::GetInstance()->ToggleFullscreen();
    g_switchingAtStart = false;
}

void FirstPictures::StepStarted(uint64_t sentDraws) { atStepStart_ = sentDraws; }

bool FirstPictures::Presented(int screen, uint64_t sentDraws) {
    return sentDraws > atStepStart_ && pictured_.insert(screen).second;
}

#if defined(ZORV_TEST_HOOKS)
namespace {
FirstPictures g_firstPictures;
uint64_t SentDrawsNow() {
    const platform::Device* dev = GetDevice();
    return dev ? dev->SentDraws() : 0;
}
}  // namespace
#endif

void NoteDrawStepStarted() {
#if defined(ZORV_TEST_HOOKS)
    g_firstPictures.StepStarted(SentDrawsNow());
#endif
}

void NoteFramePresented(int screen) {
    if (++g_framesPresented == 1) TestTrace("first frame presented");
#if defined(ZORV_TEST_HOOKS)
    if (g_firstPictures.Presented(screen, SentDrawsNow()))
        TestTrace(("first picture " + std::to_string(screen)).c_str(), "zorv-test-pictures.log");
#else
    (void)screen;
#endif
}

void NoteScreenState(int screen, int own) {
#if defined(ZORV_TEST_HOOKS)
    static int noted[2] = {-1, -1};
    if (noted[0] == screen && noted[1] == own) return;
    noted[0] = screen;
    noted[1] = own;
    TestTrace(("screen " + std::to_string(screen) + " " + std::to_string(own)).c_str(), "zorv-test-screens.log");
#else
    (void)screen;
    (void)own;
#endif
}

int RunMessageLoop() {
    TestTrace("message loop");
    platform::Message msg;
    while (true) {
        if (platform::PeekMessage(&msg)) {
            if (!platform::GetMessage(&msg)) break;
            platform::DispatchMessage(msg);
        } else if (ApplicationActive() != 0) {
            if (Application::GetInstance()->Tick() == 0) {
                platform::PostMessage(platform::Message{platform::MessageKind::Destroy, 0, 0});
            }
        } else {
            platform::WaitMessage();
        }
    }
    // A quit raised without the window's destruction (a fatal device error, or a quit from a
    // drawing thread) still saves the files.
    RunShutdownSequence();
    return static_cast<int>(msg.wParam);
}

void ResetShutdownSequence() {
    g_shutdownDone = false;
    g_framesPresented = 0;
    SetSavesAtQuit(false);
}

void RunShutdownSequence() {
    if (g_shutdownDone) return;
    g_shutdownDone = true;
    TestTrace("shutdown");
#if defined(ZORV_TEST_HOOKS)
    TestTrace(("frames presented " + std::to_string(g_framesPresented)).c_str());
#endif
    // The user file first: the system file names one of its users. These saves are the run's
    // last: what they cannot write is lost.
    SetSavesAtQuit(true);
    SaveUserAndSystemFiles();
    // Later steps that write files make the packer again.
    LzssPacker::DestroyInstance();
    BgmManager::GetInstance()->ReleaseAll();
    BgmManager::DestroyInstance();
    MatchGame::DestroyInstance();
    CharacterRegistry::DestroyInstance();
    Mouse::DestroyInstance();
    Config::DestroyInstance();
    Pg8Cache::DestroyInstance();
    Pa8Cache::DestroyInstance();
    ScrollingBackground::DestroyInstance();
    GalleryScreen::DestroyInstance();
    ShowcaseScene::ForgetInstance();
    CharacterSelect::DestroyInstance();
    Application::DestroyInstance();
    TitleMenu::DestroyInstance();
    TextureManager::DeleteInstance();
    Renderer::GetInstance()->Shutdown();
    SoundEffectPlayer::Shutdown();
    ModelCache::DestroyInstance();
    LoginScreen::DestroyInstance();
    UserManager::DestroyInstance();
    ResourceArchive::DestroyInstance();
}
