#pragma once
// The main window, its message queue, cursor display, keyboard state and message boxes, in place
// of the Windows window services. Events of the window system are turned into messages of our own
// kinds when the queue is read (main thread); the window procedure receives them one at a time.
// Parameters follow the Windows packing so the window procedure reads them as it always did.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;

namespace platform {

enum class MessageKind : uint32_t {
    None = 0,
    Destroy,        // the window is being destroyed (sent by DestroyMainWindow; the loop also posts it)
    Close,          // the user or the system asks the window to close
    EraseBackground,
    ActivateApp,    // wParam: 1 the program became active, 0 inactive
    SetCursor,      // the cursor moves over the client area; precedes MouseMove
    NcMouseMove,    // the cursor left the client area
    MouseMove,      // lParam: client position
    LButtonDown,
    LButtonUp,
    LButtonDblClk,  // replaces the second press of a double click
    RButtonDown,
    RButtonUp,
    RButtonDblClk,
    MButtonDown,
    MButtonUp,
    MButtonDblClk,
    MouseWheel,     // high word of wParam: signed delta, 120 per notch, positive away from the user
    Char,           // wParam: one CP932 byte; lParam bit 30: auto-repeat
    KeyDown,        // wParam: virtual key; lParam bit 30: auto-repeat
    SysKeyDown,     // a key pressed with Alt held; wParam: virtual key; lParam bit 30: auto-repeat
    Quit,           // the message loop ends; wParam: exit code
};

struct Message {
    MessageKind kind = MessageKind::None;
    uint32_t wParam = 0;
    int32_t lParam = 0;
};

// Parameter packing.
constexpr int32_t kRepeatBit = 1 << 30;
constexpr int32_t MakePointParam(int x, int y) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                                static_cast<uint16_t>(x));
}
constexpr int PointX(int32_t lParam) { return static_cast<int16_t>(lParam & 0xFFFF); }
constexpr int PointY(int32_t lParam) {
    return static_cast<int16_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFFFF);
}
constexpr int16_t HighWord(uint32_t wParam) { return static_cast<int16_t>(wParam >> 16); }
constexpr bool IsRepeat(int32_t lParam) { return (lParam & kRepeatBit) != 0; }

// Virtual key codes (the Windows values); letters and digits are their upper-case ASCII codes.
constexpr uint32_t kVkBack = 0x08;
constexpr uint32_t kVkTab = 0x09;
constexpr uint32_t kVkReturn = 0x0D;
constexpr uint32_t kVkEscape = 0x1B;
constexpr uint32_t kVkSpace = 0x20;
constexpr uint32_t kVkLeft = 0x25;
constexpr uint32_t kVkUp = 0x26;
constexpr uint32_t kVkRight = 0x27;
constexpr uint32_t kVkDown = 0x28;
constexpr uint32_t kVkF1 = 0x70;  // F1..F12 follow in order
constexpr uint32_t kVkF4 = 0x73;

// The window procedure: called for every dispatched message and for Destroy.
using WindowProcedure = intptr_t (*)(const Message& msg);

// Creates the main window, hidden, with a client area of the given size and no caption, able to
// carry an OpenGL context. False when the window system or the window cannot be created, and when
// only SDL's off-screen or dummy driver could start without being asked for by name
// (SDL_VIDEODRIVER): a window there would be seen by no one. MainWindowOpenError tells why.
bool OpenMainWindow(WindowProcedure procedure, int clientWidth, int clientHeight);
std::string MainWindowOpenError();
bool MainWindowExists();
// True once after the window system exposed, showed or resized the window (its shown pixels may
// be gone): a present must then redraw it even when the frame has not changed. Any thread.
bool TakeWindowRepaint();
bool PeekWindowRepaint();  // the same without taking it
// The window system's handle of the main window (null when there is none), for the GPU device.
SDL_Window* MainSdlWindow();
// Shows or hides the window. Showing it activates the program (an ActivateApp message follows).
void ShowMainWindow(bool show);
// Sets the title from CP932 text; MainWindowTitle returns it as UTF-8.
void SetMainWindowText(std::string_view cp932);
std::string MainWindowTitle();
// Full screen (the window covers the display, borderless) or an ordinary window with its caption
// and system menu.
bool SetMainWindowFullscreen(bool fullscreen);
// The same for any window: the GPU device sets the style of the window it presents into.
bool SetWindowFullscreen(SDL_Window* window, bool fullscreen);
bool MainWindowFullscreen();
// Sends Destroy to the window procedure, then destroys the window. Does nothing when there is none.
void DestroyMainWindow();
// The back buffer's size in pixels: mouse positions are reported in these pixels, mapped from the
// window through the rectangle the back buffer is presented in. Defaults to the client size given
// at creation.
void SetBackBufferSize(int width, int height);

// Where a back buffer is shown in a drawable: scaled as large as fits while keeping its aspect,
// centred, with black bars on the two sides it does not reach. Drawable pixels, y from the top;
// empty when either size is.
struct PresentRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
PresentRect LetterboxRect(int drawableWidth, int drawableHeight, int bufferWidth, int bufferHeight);
// A position in window units (the mouse's) to back-buffer pixels, through the drawable (which may
// have more pixels than the window has units) and its letterbox rectangle. Positions over the bars
// or outside the window are clamped to the back buffer's edge, as a cursor on a display of the
// back buffer's size stops there.
struct WindowGeometry {
    int windowWidth = 0;
    int windowHeight = 0;
    int drawableWidth = 0;
    int drawableHeight = 0;
    int bufferWidth = 0;
    int bufferHeight = 0;
};
void WindowToBackBuffer(const WindowGeometry& geometry, int x, int y, int* bufferX, int* bufferY);

// The message queue. Peek, Get, Wait and Dispatch belong to the main thread; Post and
// PostQuitMessage may be called from any thread. A quit request is sticky: once raised, every
// read of the queue returns the Quit message first.
bool PeekMessage(Message* msg);  // true when a message waits; it stays in the queue
bool GetMessage(Message* msg);   // waits for a message and removes it; false for Quit
void WaitMessage();              // returns when a message waits
// Returns when a message waits or after ms milliseconds, whichever is first; a message posted by
// another thread ends the wait. A test sleeper (clock.h), when installed, takes the time instead.
void WaitMessageTimeout(uint32_t ms);
void PostMessage(const Message& msg);
void PostQuitMessage(int exitCode);
bool QuitRequested();
intptr_t DispatchMessage(const Message& msg);
// Default handling: Close destroys the window; Alt+F4 asks it to close; SetCursor shows the
// class cursor.
intptr_t DefWindowProc(const Message& msg);
// Forgets queued messages and a raised quit request (tests).
void ResetMessageQueue();
// Tests: the call that asks the window system for its events and the millisecond clock that
// spaces those asks (null: SDL's own).
void SetWindowSystemPumpForTesting(void (*pump)(), uint32_t (*clock)());

// The system cursor over the client area, with the Windows display counter: each call adds 1 to
// show or -1 to hide, and the cursor shows while the counter is 0 or more. Returns the counter.
int ShowCursor(bool show);
// Removes the cursor image over the client area; default handling of SetCursor puts the class
// cursor (an arrow) back.
void SetNoCursor();
bool SystemCursorVisible();

// Live input state.
bool IsKeyDown(uint32_t virtualKey);
struct MouseState {
    int x = 0;  // client position in back-buffer pixels
    int y = 0;
    bool left = false;
    bool right = false;
    bool middle = false;
};
MouseState GetMouseState();

// True when no display a player could see is there: no X11 or Wayland display named, or the
// off-screen or dummy video driver.
bool HeadlessDisplay();

// Message boxes. The texts are CP932. The box is a window of the program's own, its text drawn in
// the game's Gothic face, in front of the main window when that exists; it waits for OK (or
// Return, Space, Escape, its close button; its window destroyed by another client counts as the
// close button, which answers OK). Where no such window can be made the window system's simple
// box is shown. Without a display (or on the off-screen and dummy video drivers) the box
// is written to stderr instead and the call returns at once.
constexpr uint32_t kMbOk = 0x0;
constexpr uint32_t kMbIconError = 0x10;
constexpr int kIdOk = 1;
int MessageBox(std::string_view textCp932, std::string_view captionCp932, uint32_t flags);

// The face of a message box as the program draws it: opaque 0xAARRGGBB pixels, row 0 at the top,
// the number of text lines laid out and where the OK button lies. False when no Japanese face
// is found.
struct MessageBoxFace {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    int textLines = 0;
    int buttonLeft = 0, buttonTop = 0, buttonRight = 0, buttonBottom = 0;
};
bool DrawMessageBoxFace(std::string_view textUtf8, uint32_t flags, bool buttonPressed, MessageBoxFace* out);
// Where message boxes go instead, when set (tests see what the player would be told); null
// restores the window system's box.
using MessageBoxHook = int (*)(std::string_view textCp932, std::string_view captionCp932, uint32_t flags);
void SetMessageBoxHook(MessageBoxHook hook);

// The program's file version, as four 16-bit parts from most to least significant.
bool GetFileVersion(uint16_t parts[4]);

}  // namespace platform
