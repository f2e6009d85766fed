#pragma once
// The program's spine: start-up, the data-file check, the message loop and the shutdown.

#include <cstdint>
#include <set>

// Starts the program, runs it and shuts it down; returns the exit code.
int WinMain();

// 1 when the data file beside the executable is present and large enough, else 0.
int CheckDataFile();
// Loads the two cursor animations; when either cannot be read (missing, refused or without
// frames) the system's pointer stands in for the game's cursor.
void LoadCursors();
// 1 when every model the match table draws loads, else 0 (a damaged installation).
int CheckTableModels();

// Peeks and dispatches messages, runs the logic step while the program is active and waits for
// messages while it is not. Returns the quit message's exit code.
int RunMessageLoop();

// The shutdown sequence: writes the system and user files and destroys every manager, in order.
// It runs once, whichever road leads out of the program; later calls do nothing.
void RunShutdownSequence();
// Lets the shutdown sequence run again, for tests that start and end the program in one process.
void ResetShutdownSequence();

// Registers the application's parts of the renderer: the cursor drawer of the present step, the
// sprite scale the cursor position is converted with, and the device-reset hook.
void ConnectRenderer();
// Points the user manager's saves and the rules' statistics hooks at their servers.
void ConnectUserManager();

// The rules' character hooks, the seats' voice lines, the user manager's unlock hooks and the
// character data's place in the device-reset order, all from the character registry.
void ConnectCharacters();
// The match's in-game system menu and showcase, from the front-end screens.
void ConnectScreens();
// Registers the audio players' entry points with the option store's apply step.
void ConnectAudio();

// Switches the display mode once when the full-screen option disagrees with the renderer's mode
// (start-up, after the system file is read).
void ApplyFullscreenOption();

// Test builds note the first frame presented by the application's draw step and the number of
// such frames at shutdown in their trace, and the first frame of each screen whose draw step drew
// a picture (sent a draw of its own, not only a clear) as "first picture S" in
// "zorv-test-pictures.log"; other builds do nothing.
void NoteFramePresented(int screen);
// Test builds take the device's count of sent draws as the application's draw step begins, so
// that only the draws of that step count for the picture it presents.
void NoteDrawStepStarted();

// Which screens have presented their first picture. A present counts as its screen's picture when
// draws were sent between the start of the draw step and the present; draws sent before the step
// began (by a loading thread drawing its own frames, say) do not count.
class FirstPictures {
public:
    // The device's count of sent draws as a draw step begins.
    void StepStarted(uint64_t sentDraws);
    // The count after the step's present; true the first time a step of that screen drew.
    bool Presented(int screen, uint64_t sentDraws);

private:
    uint64_t atStepStart_ = 0;
    std::set<int> pictured_;
};
// Test builds note each change of the screen state and of that screen's own state (the title
// menu's, the login's, the character select's, the match's; 0 for the others), as "screen S O",
// in "zorv-test-screens.log", so that a script driving the program can tell where it is.
void NoteScreenState(int screen, int own);
