#include "app/application.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "options/config.h"
#include "resources/lzss_packer.h"
#include "input/mouse.h"
#include "app/frame_time_log.h"
#include "app/win_main.h"
#include "graphics/pg8_cache.h"
#include "graphics/renderer.h"
#include "characters/user_manager.h"
#include "match/match_game.h"
#include "screens/gallery_screen.h"
#include "screens/character_select.h"
#include "screens/login_screen.h"
#include "screens/records_screen.h"
#include "screens/system_menu.h"
#include "screens/title_menu.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/window.h"

namespace {

constexpr const char* kTitleMusic = "doublecircle.ogg";
constexpr const char* kSelectMusic = "select.ogg";
constexpr const char* kConfigMusic = "config.ogg";
constexpr const char* kMatchMusic = "play.ogg";

constexpr const char* kSystemFileName = "zorv000.dat";
constexpr size_t kSystemFileWordBytes = 4 * kOptionWordCount;
constexpr size_t kSystemFileNameBytes = 256;
constexpr size_t kSystemFileSize = kSystemFileWordBytes + kSystemFileNameBytes;

constexpr uint32_t kStepMs = 30;
constexpr uint32_t kMaxBacklogMs = 900;

constexpr ScreenTransition kTransitions[] = {
    {kScreenSplash, 1, kScreenTitleMenu, kTitleMusic, ScreenEntry::None},
    {kScreenTitleMenu, 1, kScreenLogin, nullptr, ScreenEntry::Login},
    {kScreenTitleMenu, 2, kScreenCharacterSelect, kSelectMusic, ScreenEntry::CharacterSelect},
    {kScreenTitleMenu, 3, kScreenGallery, kSelectMusic, ScreenEntry::Gallery},
    {kScreenTitleMenu, 4, kScreenRecords, nullptr, ScreenEntry::Records},
    {kScreenTitleMenu, 5, kScreenSystemMenu, kConfigMusic, ScreenEntry::SystemMenu},
    {kScreenTitleMenu, 6, kScreenQuitFade, nullptr, ScreenEntry::QuitFade},
    {kScreenLogin, kAnyResult, kScreenTitleMenu, nullptr, ScreenEntry::TitleBack},
    {kScreenCharacterSelect, 4, kScreenMatch, kMatchMusic, ScreenEntry::Match},
    {kScreenCharacterSelect, 5, kScreenTitleMenu, kTitleMusic, ScreenEntry::TitleBack},
    {kScreenMatch, kAnyResult, kScreenTitleMenu, kTitleMusic, ScreenEntry::TitleAfterMatch},
    {kScreenGallery, 13, kScreenTitleMenu, kTitleMusic, ScreenEntry::TitleBack},
    {kScreenRecords, kAnyResult, kScreenTitleMenu, kTitleMusic, ScreenEntry::TitleBack},
    {kScreenSystemMenu, kAnyResult, kScreenTitleMenu, kTitleMusic, ScreenEntry::TitleAfterMenu},
};

MusicRequestHook g_musicRequest = nullptr;

void PlayMusic(const char* name) {
    if (g_musicRequest != nullptr) g_musicRequest(name);
}

}  // namespace

Application* Application::instance_ = nullptr;

const ScreenTransition* FindScreenTransition(int from, int result) {
    if (result == 0) return nullptr;
    for (const ScreenTransition& t : kTransitions) {
        if (t.from == from && (t.result == result || t.result == kAnyResult)) return &t;
    }
    return nullptr;
}

bool IsScreenAvailable(int state) {
    switch (state) {
        case kScreenSplash:
        case kScreenMatch:
        case kScreenQuitFade: return true;
        // Each of these joins when its screen is part of the program.
        case kScreenTitleMenu:
        case kScreenLogin:
        case kScreenRecords:
        case kScreenSystemMenu:
        case kScreenGallery:
        case kScreenCharacterSelect: return true;
        default: return false;
    }
}

void SetMusicRequestHook(MusicRequestHook hook) { g_musicRequest = hook; }

FrameComposition ComposeFrame(int state, const FrameInputs& in) {
    FrameComposition c;
    switch (state) {
        case kScreenTitleMenu:
            c.ownScene = true, c.clear = true, c.titleAlpha = 1.0f;
            break;
        case kScreenLogin:
            c.ownScene = true, c.clear = true, c.screenAlpha = 1.0f;
            break;
        case kScreenCharacterSelect:
            c.ownScene = true;
            c.clear = in.fade <= 0.75f;
            // In its own states 4 and 9 the character select covers the whole screen.
            if (in.screenState != 4 && in.screenState != 9) c.titleAlpha = 1.0f - in.fade;
            c.screenAlpha = in.fade;
            break;
        case kScreenGallery:
            c.ownScene = true, c.clear = true;
            if (in.fade < 0.75f) c.titleAlpha = 1.0f - in.fade;
            c.screenAlpha = in.fade;
            break;
        case kScreenSystemMenu:
            c.ownScene = true, c.clear = true;
            c.titleAlpha = 1.0f - 0.01f * static_cast<float>(in.menuFade);
            c.screenAlpha = 1.0f;
            break;
        case kScreenQuitFade:
            c.ownScene = true, c.clear = true, c.titleAlpha = in.quitFade;
            break;
        default:  // splash, match and records build their whole frame themselves
            break;
    }
    return c;
}

int AdvanceLogicStep(LogicStepClock& clock, const std::function<int()>& update,
                     const std::function<void()>& draw, const std::function<void()>& endStep,
                     const std::function<void(uint32_t)>& waitForStep) {
    uint32_t now = platform::TimeGetTime();
    if (!clock.started) {
        clock.started = true;
        clock.nextStepTime = now;
    }
    // Unsigned times wrap: "later than" is a positive signed difference.
    const int32_t early = static_cast<int32_t>(clock.nextStepTime - now);
    if (early > 0) {
        if (waitForStep) {
            waitForStep(static_cast<uint32_t>(early));
        } else {
            platform::Sleep(static_cast<uint32_t>(early));
        }
        return 1;
    }
    int result = update();
    now = platform::TimeGetTime();
    clock.nextStepTime += kStepMs;
    if (static_cast<int32_t>(clock.nextStepTime - now) > 0) {
        draw();
    } else if (now - clock.nextStepTime > kMaxBacklogMs) {
        clock.nextStepTime = now;
    }
    endStep();
    return result;
}

Application* Application::GetInstance() {
    if (instance_ == nullptr) instance_ = new Application();
    return instance_;
}

void Application::DestroyInstance() {
    delete instance_;
    instance_ = nullptr;
}

void Application::Start() {
    state = kScreenSplash;
    Pg8Cache::GetInstance()->Play("credit.pg8");
    TitleMenu::GetInstance()->Reset();
}

void Application::ReleaseUnseenPictures(uint64_t since) {
    platform::Device* dev = GetDevice();
    if (!dev) return;
    dev->ReleaseFilledNotDrawnSince(since);
    // The driver frees what it held for them, and the match what it loaded, over the frames that
    // follow; the heap is trimmed once they are drawn.
    trimHeapAtPresent_ = dev->Presents() + kFramesBeforeTrim;
}

void Application::ReleaseWhenDue() {
    const platform::Device* dev = GetDevice();
    if (!dev) return;
    const uint64_t presents = dev->Presents();
    if (releaseAtPresent_ != 0 && presents >= releaseAtPresent_) {
        releaseAtPresent_ = 0;
        ReleaseUnseenPictures(guidanceClosedAt_);  // drawn in a frame since it closed, or released
    }
    if (trimHeapAtPresent_ != 0 && presents >= trimHeapAtPresent_) {
        trimHeapAtPresent_ = 0;
        platform::ReleaseFreeHeap();
    }
}

int Application::Update() {
    ReleaseWhenDue();
    int result = 0;
    switch (state) {
        case kScreenSplash:
            // 1 once "credit.pg8" has reached its last picture frame.
            result = Pg8Cache::GetInstance()->IsFinished("credit.pg8") ? 1 : 0;
            break;
        case kScreenTitleMenu: result = TitleMenu::GetInstance()->Update(); break;
        case kScreenLogin: result = LoginScreen::GetInstance()->Update(); break;
        case kScreenRecords: result = records.Update(); break;
        case kScreenMatch: {
            MatchGame* match = MatchGame::GetInstance();
            const int before = match->state;
            result = match->Update();
            // The deal has loaded and drawn the whole table: the pictures only other screens drew
            // and the heap that loading freed go back.
            if (before == MatchGame::kStateDeal && match->state != before) {
                ReleaseUnseenPictures(picturesDrawnSince_);
                if (const platform::Device* dev = GetDevice()) picturesDrawnSince_ = dev->Presents();
            }
            // The first match's guidance has closed: what no frame has drawn over the second that
            // follows goes, so that the table's animations and blinking marks keep theirs.
            if (before == MatchGame::kStateGuidanceFirst && match->state != before)
                if (const platform::Device* dev = GetDevice()) {
                    guidanceClosedAt_ = dev->Presents();
                    releaseAtPresent_ = guidanceClosedAt_ + kFramesAfterGuidance;
                }
            break;
        }
        case kScreenGallery: result = GalleryScreen::GetInstance()->Update(); break;
        case kScreenCharacterSelect: result = CharacterSelect::GetInstance()->Update(); break;
        case kScreenSystemMenu:
            // The title menu keeps animating behind the menu; its result is ignored.
            TitleMenu::GetInstance()->Update();
            result = SystemMenu::GetInstance()->UpdateMenu();
            break;
        case kScreenQuitFade:
            quitFade -= 0.05f;
            if (quitFade < 0.0f) {
                quitFade = 0.0f;
                return 0;
            }
            return 1;
        default: break;
    }
    if (result != 0) ChangeScreen(result);
    int own = 0;
    switch (state) {
        case kScreenTitleMenu: own = TitleMenu::GetInstance()->state; break;
        case kScreenLogin: own = LoginScreen::GetInstance()->state; break;
        case kScreenCharacterSelect: own = CharacterSelect::GetInstance()->state; break;
        case kScreenMatch: own = MatchGame::GetInstance()->state; break;
        default: break;
    }
    NoteScreenState(state, own);
    return 1;
}

void Application::ChangeScreen(int result) {
    const ScreenTransition* t = FindScreenTransition(state, result);
    if (t == nullptr || !IsScreenAvailable(t->to)) return;
    EnterScreen(*t);
}

void Application::EnterScreen(const ScreenTransition& t) {
    if (t.music != nullptr) PlayMusic(t.music);
    state = t.to;
    switch (t.entry) {
        case ScreenEntry::None: break;
        case ScreenEntry::TitleBack: TitleMenu::GetInstance()->ReturnToMenu(); break;
        case ScreenEntry::TitleAfterMatch:
            TitleMenu::GetInstance()->Reset();
            UserManager::GetInstance()->ExportCollection();
            SaveUserAndSystemFiles();
            break;
        case ScreenEntry::TitleAfterMenu:
            TitleMenu::GetInstance()->ReturnToMenu();
            UserManager::GetInstance()->StoreSettings();
            // A display change at the click that closed the menu saved the files just before it:
            // they are saved again only if something changed since, so one click tells a file
            // that cannot be written once.
            if (!SystemMenu::GetInstance()->closingClickChangedDisplay || !FilesUnchangedSinceLastSave())
                SaveUserAndSystemFiles();
            break;
        case ScreenEntry::Login:
            TitleMenu::GetInstance()->Reset();
            LoginScreen::GetInstance()->Enter();
            break;
        case ScreenEntry::CharacterSelect:
            SetAmbientLight(0xAAAAAA);
            CharacterSelect::GetInstance()->Enter();
            break;
        case ScreenEntry::Match:
            // The character select has begun the match.
            if (platform::Device* dev = GetDevice()) picturesDrawnSince_ = dev->Presents();
            Renderer::GetInstance()->SetLightMode(Config::GetInstance()->GetOption(kOptionLighting));
            break;
        case ScreenEntry::Gallery: GalleryScreen::GetInstance()->Enter(); break;
        case ScreenEntry::Records: records.Enter(UserManager::GetInstance()->CurrentUser()); break;
        case ScreenEntry::SystemMenu: SystemMenu::GetInstance()->OpenMenu(); break;
        case ScreenEntry::QuitFade: quitFade = 1.0f; break;
    }
}

void Application::Draw() {
    Renderer* renderer = Renderer::GetInstance();
    if (renderer->CheckDevice() == 0) return;
    NoteDrawStepStarted();
    if (state == kScreenMatch) {
        // The match builds and presents its whole frame.
        TimeMatchFrame([] { MatchGame::GetInstance()->Render(); });
        return;
    }
    FrameInputs inputs;
    inputs.quitFade = quitFade;
    inputs.menuFade = Config::GetInstance()->menuFade;
    // The gallery's fade advances once per drawn frame.
    if (state == kScreenGallery) inputs.fade = GalleryScreen::GetInstance()->GetFade();
    if (state == kScreenCharacterSelect) {
        CharacterSelect* select = CharacterSelect::GetInstance();
        inputs.fade = select->GetFade();
        inputs.screenState = select->state;
    }
    FrameComposition frame = ComposeFrame(state, inputs);
    if (!frame.ownScene) {
        // The splash is one frame of "credit.pg8" through the renderer, without the cursor; the
        // match and the records screen build and present their whole frame.
        if (state == kScreenSplash && renderer->RenderAnimationFrame("credit.pg8") != 0) NoteFramePresented(state);
        if (state == kScreenRecords) records.Draw();
        return;
    }
    platform::Device* dev = GetDevice();
    dev->BeginScene();
    if (frame.clear) renderer->Clear(1);
    if (frame.titleAlpha >= 0.0f) TitleMenu::GetInstance()->Draw(frame.titleAlpha);
    if (frame.screenAlpha >= 0.0f) {
        switch (state) {
            case kScreenLogin: LoginScreen::GetInstance()->Draw(); break;
            case kScreenSystemMenu: SystemMenu::GetInstance()->DrawMenu(100); break;
            case kScreenGallery: GalleryScreen::GetInstance()->Draw(frame.screenAlpha); break;
            case kScreenCharacterSelect: CharacterSelect::GetInstance()->Draw(frame.screenAlpha); break;
            default: break;
        }
    }
    dev->EndScene();
    if (renderer->Present() != 0) NoteFramePresented(state);
}

int Application::Tick() {
    // An early tick waits for the step's time or the next message, whichever comes first.
    return AdvanceLogicStep(
        stepClock, [this] { return Update(); }, [this] { Draw(); },
        [] { Mouse::GetInstance()->ConsumeEvents(); }, [](uint32_t ms) { platform::WaitMessageTimeout(ms); });
}

void Application::OnDeviceReset() {
    switch (state) {
        case kScreenCharacterSelect:
            CharacterSelect::GetInstance()->bubbles.RenderTexts();
            break;
        case kScreenMatch: MatchGame::GetInstance()->OnDeviceReset(); break;
        default: break;
    }
}

void SaveUserAndSystemFiles() {
    // The user file first, then the system file whatever became of it: the options and the display
    // mode are kept either way, and a name the user file does not hold logs nobody in.
    UserManager::GetInstance()->SaveFile();
    Application::GetInstance()->SaveSystemFile();
}

std::vector<uint8_t> Application::SystemFilePayload() const {
    size_t size = 0;
    std::unique_ptr<uint32_t[]> words = Config::GetInstance()->SaveBlock(&size);
    std::vector<uint8_t> payload(kSystemFileSize, 0);
    for (int i = 0; i < kOptionWordCount; ++i) {
        for (int b = 0; b < 4; ++b) payload[4 * i + b] = static_cast<uint8_t>(words[i] >> (8 * b));
    }
    // The current user's name, at most 255 bytes and its NUL; nobody logged in leaves it zero
    // (unless the user file could not be read to log the last user in).
    char name[kSystemFileNameBytes] = {};
    UserManager::GetInstance()->GetLastUserName(name, sizeof(name));
    std::memcpy(payload.data() + kSystemFileWordBytes, name, sizeof(name));
    return payload;
}

bool Application::FilesUnchangedSinceLastSave() const {
    return UserManager::GetInstance()->UnchangedSinceLastSave() && SystemFilePayload() == systemLastTried_;
}

bool Application::SaveSystemFile() {
    const std::vector<uint8_t> payload = SystemFilePayload();
    systemLastTried_ = payload;
    // A file that could not be read at start holds settings and a user this run never saw: it is
    // left as it is for the whole run, as the box at start said, even once it reads again.
    if (systemKeptAsIs_) return false;
    if (LzssPacker::GetInstance()->SavePackedFile(nullptr, kSystemFileName, payload.data(), payload.size())) {
        systemHeld_ = payload;
        return true;
    }
    const int error = errno;
    // The last save of the run that would add nothing to what the file gives loses nothing.
    if (!SavesAtQuit() || payload != systemHeld_) {
        ReportSaveFailure(platform::JoinPath(platform::ExecutableDir(), kSystemFileName), error);
    }
    return false;
}

void Application::LoadSystemFile() {
    const std::string path = platform::JoinPath(platform::ExecutableDir(), kSystemFileName);
    std::vector<uint8_t> read;
    int error = 0;
    systemKeptAsIs_ = false;
    const PackedFileRead outcome = LzssPacker::GetInstance()->ReadPackedFileAt(path, &read, &error);
    if (outcome == PackedFileRead::Unreadable) {
        // There but unreadable: the defaults, nobody logged in, and the file stays as it is.
        systemKeptAsIs_ = true;
        systemHeld_.clear();
        Config::GetInstance()->LoadSystemOptions(nullptr);
        ReportReadFailure(path, error,
                          "このファイルの設定と前回のユーザーは今回は使われず、初期設定で始めます。\n"
                          "今回の設定とユーザーはこのファイルに保存せず、ファイルはそのまま残しておきます。");
        return;
    }
    // A payload too short for its record is a damaged or foreign file: as if there were none.
    if (outcome != PackedFileRead::Read || read.size() < kSystemFileSize) {
        Config::GetInstance()->LoadSystemOptions(nullptr);
        systemHeld_ = SystemFilePayload();
        return;
    }
    uint32_t words[kOptionWordCount];
    for (int i = 0; i < kOptionWordCount; ++i) {
        const uint8_t* b = read.data() + 4 * i;
        words[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    Config::GetInstance()->LoadSystemOptions(words);
    // The user named here logs in again (an empty or unknown name leaves nobody logged in).
    char name[kSystemFileNameBytes] = {};
    std::memcpy(name, read.data() + kSystemFileWordBytes, kSystemFileNameBytes - 1);
    UserManager::GetInstance()->RestoreLastUser(name);
    systemHeld_ = SystemFilePayload();
}
