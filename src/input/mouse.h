#pragma once
// The mouse state: written by the window procedure, polled by the screens during their logic step,
// its one-step events (clicks, double clicks, wheel) cleared by the fixed step afterwards. It also
// says which custom cursor animation the present step draws.
//
// Positions arrive in back-buffer pixels; the logical 800x600 position is the pixel position
// divided by the sprite renderer's resolution scale, so it holds in every display mode.

#include <cstdint>

enum CursorKind : int {
    kCursorNone = 0,
    kCursorNormal = 1,     // "zrv_cursor01.pa8"
    kCursorWaitClick = 2,  // "zrv_cursor02.pa8", while a screen waits for the player's click
};

enum MouseButton : int {
    kMouseLeft = 0,
    kMouseRight = 1,
    kMouseMiddle = 2,
};

// The live button and cursor state that initialises the mouse at start-up.
struct MouseLiveState {
    int clientX = 0;  // cursor position in client (back-buffer) pixels
    int clientY = 0;
    bool pressedSinceLastQuery[3] = {};  // by MouseButton
    bool down[3] = {};
};

// What drawing the cursor needs from the graphics layer, registered by it; unset hooks make the
// scale 1 and draw nothing.
struct MouseCursorHooks {
    float (*resolutionScale)() = nullptr;  // the sprite renderer's scale, display width x 0.00125
    // Plays one step of the named .pa8 animation at an offset from the screen centre.
    void (*playCursorAnimation)(const char* name, int offsetX, int offsetY) = nullptr;
};

class Mouse {
public:
    static Mouse* GetInstance();
    static void DestroyInstance();

    static MouseCursorHooks& CursorHooks();

    // Initialises from the live state: clicks and double clicks cleared, a button pressed since
    // the last query counts as a click, a button down now as held; the client position taken.
    void Poll(void* windowHandle, const MouseLiveState& live);
    // Clears the clicks, double clicks and wheel: the end of a logic step, or a click handled.
    void ConsumeEvents();
    // +1 for a positive delta, -1 for a negative one, 0 for none.
    void SetWheel(int16_t delta);
    // Computes the logical position and draws the cursor of the current kind; nothing while the
    // cursor is outside the client area.
    void DrawCursor();

    // Events from the window procedure.
    void OnButtonDown(MouseButton button);
    void OnButtonUp(MouseButton button);  // a click; the left button also shows the normal cursor
    void OnDoubleClick(MouseButton button);
    void OnMove(int clientX, int clientY);  // over the client area
    void OnNonClientMove();

    void* window = nullptr;
    int clickLeft = 0;  // 1 after a release, until the end of the logic step
    int clickRight = 0;
    int clickMiddle = 0;
    int doubleClickLeft = 0;  // 1 after a double click, until the end of the logic step
    int doubleClickRight = 0;
    int doubleClickMiddle = 0;
    int heldLeft = 0;  // 1 while the button is down
    int heldRight = 0;
    int heldMiddle = 0;
    int clientX = 0;  // last cursor position in client pixels
    int clientY = 0;
    int logicalX = 0;  // in logical 800x600 units, computed when the cursor is drawn
    int logicalY = 0;
    int cursorKind = kCursorNone;
    int outside = 1;  // 1 over the non-client area, or before the cursor entered the client area
    int wheel = 0;    // -1, 0 or +1: the last wheel step in this logic step

private:
    Mouse() = default;
    int* Click(MouseButton button);
    int* DoubleClick(MouseButton button);
    int* Held(MouseButton button);
};

// Waits until the player clicks or the time is up. The first call only starts it; it fires at the
// first later call after the duration has passed or with a left click pending, and is then ready
// to start again.
struct ClickTimer {
    int duration = 0;    // milliseconds
    uint32_t start = 0;  // when the timer started; 0: not started

    // 1 once the time is up or a left click is pending, else 0. Shows the normal cursor while it
    // runs.
    int Elapsed();
};
