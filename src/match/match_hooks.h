#pragma once
// What the match reads from and tells the rest of the program, as functions that the program
// fills at start-up (InstallMatchServices) and tests replace. Every empty function has a
// headless meaning, given beside it, so a whole match runs with no window, sound, character
// registry or user manager. The table's widgets (action bar, dice, guidance, quit dialog,
// speech, picking) have seams of their own.

#include <functional>

class MatchGame;
struct TextureEntry;

// The frame builder a state draws with.
enum class MatchFrame : int {
    kNone = 0,
    kGuidance,       // states 0, 25
    kHandFade,       // 1
    kTable,          // 2-14, 40
    kWinResult,      // 16, 17 (veil 0.0); 18, 19, 21 (veil 0.75)
    kWinFade,        // 20
    kResultIn,       // 22
    kResultOut,      // 23
    kShowcase,       // 24
    kMenu,           // 26
    kPlayerList,     // 27-32
    kAbortiveDraw,   // 33-35
    kExhaustiveDraw, // 36-39
    kQuitFade,       // 41
};

struct MatchHooks {
    // Sound effect by name. Empty: silence.
    std::function<void(const char* name)> playSound;

    // The .pg8 result animations: start one from its first frame; step it once and tell
    // whether it has finished (no picture frame follows). Empty: finished.
    std::function<void(const char* name)> startAnimation;
    std::function<int(const char* name)> stepAnimation;

    // User manager. Empty: nobody is logged in, the guidance counts as seen, nothing is recorded.
    std::function<int()> guidanceSeen;
    std::function<void()> setGuidanceSeen;
    std::function<void()> clearHandRecord;           // the counters of the hand in progress
    std::function<void(int code)> countCall;         // 1 pon, 2 chi, 3 kan, 4 riichi
    std::function<void(int tenpai)> recordExhaustiveDraw;
    // Character registry: gallery items of a character. Empty: none.
    std::function<int(int characterId)> galleryItemCount;

    // Showcase: start with a list of characters; one step, non-zero when done. Empty: the
    // showcase is done at once.
    std::function<void(const int* characterIds, int count)> startShowcase;
    std::function<int()> updateShowcase;
    std::function<void()> showcaseDeviceReset;
    // In-game system menu: open; one step, non-zero when closed. Empty: closes at once.
    std::function<void()> openMenuInGame;
    std::function<int()> updateMenuInGame;

    // Text textures and scenery the frames read. Empty: nothing.
    std::function<void()> renderPlayerNames;
    std::function<void()> buildStandingsTextures;
    std::function<void()> rebuildMessageTextures;
    std::function<void(int characterId)> buildProfileCard;
    std::function<void()> stepBackground;

    // Drawing. Empty drawFrame: no window; the drawing thread is off and the planning runs on
    // the calling thread. The context functions hand the device's context to the drawing
    // thread and take it back.
    std::function<void(MatchGame& match, MatchFrame frame)> drawFrame;
    std::function<void()> releaseContext;
    std::function<void()> acquireContext;

    // Scenery of the front-end screens drawn inside the match's frames. Empty: nothing.
    std::function<void(TextureEntry* texture, float alpha)> drawScrollingBackground;
    std::function<void(int characterId, int slide)> drawCutIn;
    std::function<void(float alpha)> drawShowcase;
    std::function<void(int alpha)> drawMenuInGame;
};
