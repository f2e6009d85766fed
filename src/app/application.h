#pragma once
// The application object: the state machine over the screens, the fixed 30 ms logic step that
// drives it, and the composition of each frame from the screens drawn over the title menu.

#include <cstdint>
#include <functional>
#include <vector>

#include "screens/records_screen.h"

// The screen the application runs.
enum ScreenState : int {
    kScreenSplash = 1,
    kScreenTitleMenu = 2,
    kScreenLogin = 3,
    kScreenCharacterSelect = 4,
    kScreenMatch = 5,
    kScreenGallery = 6,
    kScreenRecords = 7,
    kScreenSystemMenu = 8,
    kScreenQuitFade = 9,
};

// What entering a screen does besides setting the state.
enum class ScreenEntry {
    None,
    TitleBack,           // the title menu returns to its menu
    TitleAfterMatch,     // starts over, and the user's unlocked pictures are written back
    TitleAfterMenu,      // returns to its menu, and the committed options go to the user's record
    Login,
    CharacterSelect,
    Match,
    Gallery,
    Records,
    SystemMenu,
    QuitFade,
};

// One row of the transition table: a screen's update result and where it leads.
constexpr int kAnyResult = INT32_MIN;  // any non-zero result
struct ScreenTransition {
    int from;
    int result;  // the screen's update result (the splash gives 1 on its last frame), or kAnyResult
    int to;
    const char* music;  // the track to cross-fade to, or null to keep the current one
    ScreenEntry entry;
};

// The row for a state and an update result, or null when the result changes nothing.
const ScreenTransition* FindScreenTransition(int from, int result);

// Whether a screen can be entered in this build: a screen whose own code is not part of the
// program yet is never entered.
bool IsScreenAvailable(int state);

// Where music requests go; the music manager's PlayMusic, which cross-fades from the current
// track and ignores a request for the track already playing. Null drops the requests.
using MusicRequestHook = void (*)(const char* name);
void SetMusicRequestHook(MusicRequestHook hook);

// The layers of one frame drawn in a scene of the application's own.
struct FrameComposition {
    bool ownScene = false;     // false: the frame is built elsewhere (splash, match, records)
    bool clear = false;        // the back buffer and depth buffer are cleared first
    float titleAlpha = -1.0f;  // the title menu's alpha; negative: not drawn
    float screenAlpha = -1.0f; // the screen over it; negative: not drawn
};

// The inputs the composition reads from the screens.
struct FrameInputs {
    float fade = 0.0f;      // the character select's or the gallery's cross-fade value
    int screenState = 0;    // the character select's own state
    int menuFade = 0;       // the system menu's fade, 0..100
    float quitFade = 0.0f;
};

FrameComposition ComposeFrame(int state, const FrameInputs& inputs);

// The clock of the fixed logic step: the time of the next step.
struct LogicStepClock {
    uint32_t nextStepTime = 0;
    bool started = false;
};

// One pass of the fixed 30 ms logic step against the platform clock: when early, waits at most
// until the step's time (through waitForStep, which may return sooner, or the platform sleep);
// otherwise runs update once, advances the step time by 30 ms, draws when the step finished in
// time (a backlog of more than 900 ms is dropped), and ends the step. Returns update's result,
// or 1 when it was early.
int AdvanceLogicStep(LogicStepClock& clock, const std::function<int()>& update,
                     const std::function<void()>& draw, const std::function<void()>& endStep,
                     const std::function<void(uint32_t)>& waitForStep = {});

// Writes the user file and then the system file, whatever became of the user file (after user
// operations, matches, the system menu, before display switches and at shutdown, so a crash or a
// failed switch loses nothing of the run). A file that cannot be written is told to the player.
void SaveUserAndSystemFiles();

class Application {
public:
    static Application* GetInstance();
    static void DestroyInstance();

    // The splash state: the credit animation plays and the title menu is reset.
    void Start();
    // One logic step; 1 to go on, 0 to end the program.
    int Update();
    // One frame of the current state.
    void Draw();
    // The fixed logic step; non-zero to go on, 0 to end the program.
    int Tick();
    // Rebuilds text textures only the current screen can draw, after a device reset.
    void OnDeviceReset();
    // The system file "zorv000.dat" beside the executable: the committed option words and the name
    // of the user logged in. Saving writes them (false, with the player told, when the file
    // cannot be written); loading sets both option sets from the file (the defaults without one)
    // and logs the named user in again. A file that is there but cannot be read gives the
    // defaults, is told once, and is not written by this run at all, even once it reads again:
    // it keeps the settings and the user this run never saw. At quit, a save that fails without
    // adding anything to what the file gave the run (nothing changed since) is not told.
    bool SaveSystemFile();
    void LoadSystemFile();
    // Whether the user file and the system file hold, in memory, what their last saves tried to
    // write (written or not).
    bool FilesUnchangedSinceLastSave() const;

    int state = 0;  // a ScreenState, set by Start
    float quitFade = 0.0f;  // the title menu's alpha while the program fades out
    RecordsScreen records;
    LogicStepClock stepClock;

private:
    Application() = default;
    void ChangeScreen(int result);
    void EnterScreen(const ScreenTransition& t);
    // The system file's payload from the current state.
    std::vector<uint8_t> SystemFilePayload() const;
    // Gives up the GPU copies of the pictures no frame has drawn since the present count given
    // (Device::ReleaseFilledNotDrawnSince) and trims the heap kFramesBeforeTrim frames later.
    // At each deal's end: those not drawn since the match began or the last deal ended. When the
    // first match's guidance has closed: those no frame drew in the kFramesAfterGuidance frames
    // that followed.
    void ReleaseUnseenPictures(uint64_t since);
    // Runs the release and the trim that are due, by the device's present count.
    void ReleaseWhenDue();

    static constexpr uint64_t kFramesBeforeTrim = 30;
    uint64_t picturesDrawnSince_ = 0;  // the present count at the match's start or the last deal's end
    static constexpr uint64_t kFramesAfterGuidance = 30;  // a second of frames
    uint64_t guidanceClosedAt_ = 0;    // the present count when the first match's guidance closed
    uint64_t releaseAtPresent_ = 0;    // 0: none due
    uint64_t trimHeapAtPresent_ = 0;   // 0: none due
    bool systemKeptAsIs_ = false;  // the system file could not be read at start: this run never writes it
    // What the system file gives the game as far as this run knows: the payload of the state it
    // set at start, then each payload written; empty when unknown.
    std::vector<uint8_t> systemHeld_;
    std::vector<uint8_t> systemLastTried_;  // the payload of the system file's last save tried

    static Application* instance_;
};
