#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/clock.h"
#include "platform/text_encoding.h"
#include "platform/x11_errors.h"

namespace platform {
namespace {

struct WindowState {
    SDL_Window* window = nullptr;
    WindowProcedure procedure = nullptr;
    int backBufferWidth = 0;
    int backBufferHeight = 0;
    int active = -1;             // last activation posted: -1 none yet
    bool lastKeyRepeat = false;  // the key press that produced the next text input repeated
    bool lastKeyAlt = false;     // ... and was made with Alt held
    int cursorCounter = 0;
    bool cursorImage = true;
    bool destroying = false;
};

// Main-thread state.
WindowState g_window;

// Shared with other threads.
std::mutex g_queueMutex;
std::deque<Message> g_queue;
std::atomic<bool> g_quit{false};
std::atomic<int> g_quitCode{0};
std::atomic<uint32_t> g_wakeEvent{0};
// Set when the window system lost or resized what the window shows; the next present redraws it.
std::atomic<bool> g_repaint{true};

bool VideoReady() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

void Wake() {
    uint32_t type = g_wakeEvent.load();
    if (type == 0 || !VideoReady()) return;
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    SDL_PushEvent(&event);
}

void Enqueue(MessageKind kind, uint32_t wParam = 0, int32_t lParam = 0) {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    g_queue.push_back(Message{kind, wParam, lParam});
}

void PostActivation(int active) {
    if (g_window.active == active) return;
    g_window.active = active;
    Enqueue(MessageKind::ActivateApp, static_cast<uint32_t>(active), 0);
}

// Window positions to back-buffer pixels.
int32_t PointParam(int x, int y) {
    if (g_window.window != nullptr && g_window.backBufferWidth > 0 && g_window.backBufferHeight > 0) {
        WindowGeometry g;
        SDL_GetWindowSize(g_window.window, &g.windowWidth, &g.windowHeight);
        SDL_GL_GetDrawableSize(g_window.window, &g.drawableWidth, &g.drawableHeight);
        g.bufferWidth = g_window.backBufferWidth;
        g.bufferHeight = g_window.backBufferHeight;
        WindowToBackBuffer(g, x, y, &x, &y);
    }
    return MakePointParam(x, y);
}

uint32_t VirtualKeyFromSdl(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return kVkF1 + static_cast<uint32_t>(key - SDLK_F1);
    switch (key) {
        case SDLK_BACKSPACE: return kVkBack;
        case SDLK_TAB: return kVkTab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return kVkReturn;
        case SDLK_ESCAPE: return kVkEscape;
        case SDLK_SPACE: return kVkSpace;
        case SDLK_LEFT: return kVkLeft;
        case SDLK_UP: return kVkUp;
        case SDLK_RIGHT: return kVkRight;
        case SDLK_DOWN: return kVkDown;
        default: return 0;
    }
}

SDL_Keycode SdlKeyFromVirtualKey(uint32_t vk) {
    if (vk >= 'A' && vk <= 'Z') return SDLK_a + static_cast<SDL_Keycode>(vk - 'A');
    if (vk >= '0' && vk <= '9') return SDLK_0 + static_cast<SDL_Keycode>(vk - '0');
    if (vk >= kVkF1 && vk < kVkF1 + 12) return SDLK_F1 + static_cast<SDL_Keycode>(vk - kVkF1);
    switch (vk) {
        case kVkBack: return SDLK_BACKSPACE;
        case kVkTab: return SDLK_TAB;
        case kVkReturn: return SDLK_RETURN;
        case kVkEscape: return SDLK_ESCAPE;
        case kVkSpace: return SDLK_SPACE;
        case kVkLeft: return SDLK_LEFT;
        case kVkUp: return SDLK_UP;
        case kVkRight: return SDLK_RIGHT;
        case kVkDown: return SDLK_DOWN;
        default: return SDLK_UNKNOWN;
    }
}

void TranslateButton(const SDL_MouseButtonEvent& b, bool down) {
    MessageKind press;
    MessageKind release;
    MessageKind dbl;
    switch (b.button) {
        case SDL_BUTTON_LEFT:
            press = MessageKind::LButtonDown, release = MessageKind::LButtonUp,
            dbl = MessageKind::LButtonDblClk;
            break;
        case SDL_BUTTON_RIGHT:
            press = MessageKind::RButtonDown, release = MessageKind::RButtonUp,
            dbl = MessageKind::RButtonDblClk;
            break;
        case SDL_BUTTON_MIDDLE:
            press = MessageKind::MButtonDown, release = MessageKind::MButtonUp,
            dbl = MessageKind::MButtonDblClk;
            break;
        default: return;
    }
    int32_t at = PointParam(b.x, b.y);
    if (!down) {
        Enqueue(release, 0, at);
    } else if (b.clicks >= 2 && b.clicks % 2 == 0) {
        // As with a window class that reports double clicks: the second press of a pair.
        Enqueue(dbl, 0, at);
    } else {
        Enqueue(press, 0, at);
    }
}

void TranslateKey(const SDL_KeyboardEvent& k) {
    bool repeat = k.repeat != 0;
    bool alt = (k.keysym.mod & KMOD_ALT) != 0;
    g_window.lastKeyRepeat = repeat;
    g_window.lastKeyAlt = alt;
    int32_t flags = repeat ? kRepeatBit : 0;
    uint32_t vk = VirtualKeyFromSdl(k.keysym.sym);
    if (alt) {
        if (vk != 0) Enqueue(MessageKind::SysKeyDown, vk, flags);
        return;
    }
    if (vk != 0) Enqueue(MessageKind::KeyDown, vk, flags);
    // Keys that produce control characters rather than text.
    if (vk == kVkBack || vk == kVkReturn) Enqueue(MessageKind::Char, vk, flags);
}

void TranslateText(const char* utf8) {
    // Text of a key pressed with Alt held is a system character, which the program ignores, as
    // the key itself is a system key. The Alt state is the key press's own: by the time the
    // queue is read Alt may have been released.
    if (g_window.lastKeyAlt) return;
    std::string cp932 = Utf8ToCp932(utf8);
    int32_t flags = g_window.lastKeyRepeat ? kRepeatBit : 0;
    for (unsigned char c : cp932) Enqueue(MessageKind::Char, c, flags);
}

void TranslateWindowEvent(const SDL_WindowEvent& w) {
    switch (w.event) {
        case SDL_WINDOWEVENT_SHOWN:
            g_repaint.store(true);
            PostActivation(1);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: PostActivation(1); break;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_FOCUS_LOST: PostActivation(0); break;
        case SDL_WINDOWEVENT_LEAVE: Enqueue(MessageKind::NcMouseMove); break;
        case SDL_WINDOWEVENT_EXPOSED:
            g_repaint.store(true);
            Enqueue(MessageKind::EraseBackground);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: g_repaint.store(true); break;
        case SDL_WINDOWEVENT_CLOSE: Enqueue(MessageKind::Close); break;
        default: break;
    }
}

void Translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:  // the last window closed, or SIGINT/SIGTERM
            Enqueue(MessageKind::Close);
            break;
        case SDL_WINDOWEVENT: TranslateWindowEvent(e.window); break;
        case SDL_MOUSEMOTION: {
            Enqueue(MessageKind::SetCursor);
            Enqueue(MessageKind::MouseMove, 0, PointParam(e.motion.x, e.motion.y));
            break;
        }
        case SDL_MOUSEBUTTONDOWN: TranslateButton(e.button, true); break;
        case SDL_MOUSEBUTTONUP: TranslateButton(e.button, false); break;
        case SDL_MOUSEWHEEL: {
            int steps = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            if (steps == 0) break;
            if (steps > 273) steps = 273;  // keeps the delta inside 16 bits
            if (steps < -273) steps = -273;
            uint32_t delta = static_cast<uint16_t>(static_cast<int16_t>(steps * 120));
            Enqueue(MessageKind::MouseWheel, delta << 16, 0);
            break;
        }
        case SDL_KEYDOWN: TranslateKey(e.key); break;
        case SDL_KEYUP:
            g_window.lastKeyRepeat = false;
            g_window.lastKeyAlt = false;
            break;
        case SDL_TEXTINPUT: TranslateText(e.text.text); break;
        default: break;
    }
}

// How the window system is asked for its events, and the clock that spaces the asks (tests set
// both). The window system's events come in real time, so the asks are spaced in real time,
// not by the game's clock, which a test may hold still.
void (*g_systemPump)() = SDL_PumpEvents;
uint32_t (*g_systemPumpClock)() = SDL_GetTicks;
bool g_systemPumped = false;
uint32_t g_systemPumpedAt = 0;

// Moves pending window-system events into the queue (main thread). The window system itself is
// asked at most once a millisecond: the main loop looks for messages just before and just after
// each wait, and asking again at once costs a round of calls on the display connection that
// finds nothing new. What it gave is taken every time.
void Pump() {
    if (!VideoReady()) return;
    const uint32_t now = g_systemPumpClock();
    if (!g_systemPumped || now != g_systemPumpedAt) {
        g_systemPump();
        g_systemPumped = true;
        g_systemPumpedAt = now;
    }
    SDL_Event event;
    uint32_t wake = g_wakeEvent.load();
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        if (wake != 0 && event.type == wake) continue;
        Translate(event);
    }
}

bool Front(Message* msg, bool remove) {
    if (g_quit.load()) {
        if (msg != nullptr) {
            *msg = Message{MessageKind::Quit, static_cast<uint32_t>(g_quitCode.load()), 0};
        }
        return true;
    }
    std::lock_guard<std::mutex> lock(g_queueMutex);
    if (g_queue.empty()) return false;
    if (msg != nullptr) *msg = g_queue.front();
    if (remove) g_queue.pop_front();
    return true;
}

void ApplyCursor() {
    if (!VideoReady()) return;
    SDL_ShowCursor(g_window.cursorImage && g_window.cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

std::string g_openError;

// True when the off-screen or dummy driver is the one running but was not asked for by name:
// the window would then exist nowhere a player could see it.
bool InvisibleDriverNotAskedFor() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return true;
    if (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0) return false;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked == nullptr) return true;
    // The hint may name several drivers, separated by commas.
    std::string list = asked;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (SDL_strcasecmp(list.substr(start, end - start).c_str(), driver) == 0) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

bool HeadlessDisplay() {
    const char* driver = nullptr;
    if (VideoReady()) driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0)) {
        return true;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0');
}

bool OpenMainWindow(WindowProcedure procedure, int clientWidth, int clientHeight) {
    if (g_window.window != nullptr) return false;
    g_openError.clear();
    if (!VideoReady()) {
        SurviveWindowSystemErrors();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            g_openError = SDL_GetError();
            return false;
        }
    }
    if (InvisibleDriverNotAskedFor()) {
        const char* driver = SDL_GetCurrentVideoDriver();
        g_openError = "only the invisible \"";
        g_openError += driver != nullptr ? driver : "";
        g_openError += "\" video driver started";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SurviveWindowSystemErrors();
    if (g_wakeEvent.load() == 0) {
        uint32_t type = SDL_RegisterEvents(1);
        if (type != static_cast<uint32_t>(-1)) g_wakeEvent.store(type);
    }
    SDL_Window* window = SDL_CreateWindow("", 0, 0, clientWidth, clientHeight,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (window == nullptr) {
        g_openError = SDL_GetError();
        return false;
    }
    g_window.window = window;
    g_window.procedure = procedure;
    g_window.backBufferWidth = clientWidth;
    g_window.backBufferHeight = clientHeight;
    g_window.active = -1;
    g_window.lastKeyRepeat = false;
    g_window.lastKeyAlt = false;
    g_window.destroying = false;
    SDL_StartTextInput();
    ApplyCursor();
    return true;
}

std::string MainWindowOpenError() { return g_openError; }

bool TakeWindowRepaint() { return g_repaint.exchange(false); }
bool PeekWindowRepaint() { return g_repaint.load(); }

bool MainWindowExists() { return g_window.window != nullptr; }

SDL_Window* MainSdlWindow() { return g_window.window; }

void ShowMainWindow(bool show) {
    if (g_window.window == nullptr) return;
    if (show) {
        g_repaint.store(true);
        SDL_ShowWindow(g_window.window);
        SDL_RaiseWindow(g_window.window);
    } else {
        SDL_HideWindow(g_window.window);
    }
    // Showing a window activates it; the window system's own events may follow and are merged.
    PostActivation(show ? 1 : 0);
}

void SetMainWindowText(std::string_view cp932) {
    if (g_window.window == nullptr) return;
    SDL_SetWindowTitle(g_window.window, Cp932ToUtf8(cp932).c_str());
}

std::string MainWindowTitle() {
    if (g_window.window == nullptr) return std::string();
    return SDL_GetWindowTitle(g_window.window);
}

bool SetWindowFullscreen(SDL_Window* window, bool fullscreen) {
    if (window == nullptr) return false;
    // The border can only change outside full screen: dropped before entering it, put back after
    // leaving it.
    if (fullscreen) {
        SDL_SetWindowBordered(window, SDL_FALSE);
        // A window manager gives a full-screen window the display's size; without one nothing
        // does, though SDL reports that size from then on. The window takes it here itself.
        SDL_Rect bounds;
        const int display = SDL_GetWindowDisplayIndex(window);
        if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0 && display >= 0 &&
            SDL_GetDisplayBounds(display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
            SDL_SetWindowPosition(window, bounds.x, bounds.y);
            SDL_SetWindowSize(window, bounds.w, bounds.h);
        }
    }
    bool ok = SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
    if (!fullscreen) SDL_SetWindowBordered(window, SDL_TRUE);
    return ok;
}

bool SetMainWindowFullscreen(bool fullscreen) { return SetWindowFullscreen(g_window.window, fullscreen); }

bool MainWindowFullscreen() {
    if (g_window.window == nullptr) return false;
    return (SDL_GetWindowFlags(g_window.window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void DestroyMainWindow() {
    if (g_window.window == nullptr || g_window.destroying) return;
    g_window.destroying = true;
    if (g_window.procedure != nullptr) g_window.procedure(Message{MessageKind::Destroy, 0, 0});
    SDL_StopTextInput();
    SDL_DestroyWindow(g_window.window);
    g_window.window = nullptr;
    g_window.procedure = nullptr;
    g_window.destroying = false;
}

void SetBackBufferSize(int width, int height) {
    g_window.backBufferWidth = width;
    g_window.backBufferHeight = height;
}

PresentRect LetterboxRect(int drawableWidth, int drawableHeight, int bufferWidth, int bufferHeight) {
    PresentRect r;
    if (drawableWidth <= 0 || drawableHeight <= 0 || bufferWidth <= 0 || bufferHeight <= 0) return r;
    const int64_t dw = drawableWidth, dh = drawableHeight, bw = bufferWidth, bh = bufferHeight;
    if (dw * bh > dh * bw) {
        // Wider than the back buffer: full height, bars left and right.
        r.height = drawableHeight;
        r.width = static_cast<int>(std::max<int64_t>(1, (dh * bw * 2 + bh) / (bh * 2)));
    } else {
        // Taller (or the same shape): full width, bars above and below.
        r.width = drawableWidth;
        r.height = static_cast<int>(std::max<int64_t>(1, (dw * bh * 2 + bw) / (bw * 2)));
    }
    r.x = (drawableWidth - r.width) / 2;
    r.y = (drawableHeight - r.height) / 2;
    return r;
}

void WindowToBackBuffer(const WindowGeometry& g, int x, int y, int* bufferX, int* bufferY) {
    *bufferX = x;
    *bufferY = y;
    if (g.bufferWidth <= 0 || g.bufferHeight <= 0) return;
    const int dw = g.drawableWidth > 0 ? g.drawableWidth : g.windowWidth;
    const int dh = g.drawableHeight > 0 ? g.drawableHeight : g.windowHeight;
    const int ww = g.windowWidth > 0 ? g.windowWidth : dw;
    const int wh = g.windowHeight > 0 ? g.windowHeight : dh;
    const PresentRect r = LetterboxRect(dw, dh, g.bufferWidth, g.bufferHeight);
    if (r.width <= 0 || r.height <= 0 || ww <= 0 || wh <= 0) return;
    // The centre of the window unit, in drawable pixels, then in back-buffer pixels.
    const double px = (x + 0.5) * dw / ww;
    const double py = (y + 0.5) * dh / wh;
    const double bx = std::floor((px - r.x) * g.bufferWidth / r.width);
    const double by = std::floor((py - r.y) * g.bufferHeight / r.height);
    *bufferX = static_cast<int>(std::clamp(bx, 0.0, static_cast<double>(g.bufferWidth - 1)));
    *bufferY = static_cast<int>(std::clamp(by, 0.0, static_cast<double>(g.bufferHeight - 1)));
}

bool PeekMessage(Message* msg) {
    Pump();
    return Front(msg, false);
}

bool GetMessage(Message* msg) {
    Message m;
    while (true) {
        Pump();
        if (Front(&m, true)) break;
        WaitMessage();
    }
    if (msg != nullptr) *msg = m;
    return m.kind != MessageKind::Quit;
}

void WaitMessage() {
    while (true) {
        Pump();
        if (Front(nullptr, false)) return;
        if (VideoReady()) {
            // Other threads wake this wait through a posted window-system event.
            SDL_WaitEventTimeout(nullptr, 100);
        } else {
            SDL_Delay(1);
        }
    }
}

void WaitMessageTimeout(uint32_t ms) {
    const uint32_t start = TimeGetTime();
    Pump();
    // Window-system events that make no message (replies to the frame just shown, say) wake the
    // wait too; it goes on until a message or the time has come.
    uint32_t passed = 0;
    while (passed < ms && !Front(nullptr, false)) {
        SleepOrWait(ms - passed, [](uint32_t wait) {
            if (VideoReady()) {
                // Blocks on the window system's connection; other threads wake it through a
                // posted window-system event.
                SDL_WaitEventTimeout(nullptr, static_cast<int>(wait));
            } else {
                SDL_Delay(wait);
            }
        });
        Pump();
        passed = TimeGetTime() - start;
    }
}

void PostMessage(const Message& msg) {
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        g_queue.push_back(msg);
    }
    Wake();
}

void PostQuitMessage(int exitCode) {
    if (!g_quit.load()) g_quitCode.store(exitCode);
    g_quit.store(true);
    Wake();
}

bool QuitRequested() { return g_quit.load(); }

intptr_t DispatchMessage(const Message& msg) {
    if (g_window.procedure == nullptr) return 0;
    return g_window.procedure(msg);
}

intptr_t DefWindowProc(const Message& msg) {
    switch (msg.kind) {
        case MessageKind::Close: DestroyMainWindow(); break;
        case MessageKind::SetCursor:
            // The class cursor (the arrow) over the client area.
            g_window.cursorImage = true;
            ApplyCursor();
            break;
        case MessageKind::SysKeyDown:
            if (msg.wParam == kVkF4) PostMessage(Message{MessageKind::Close, 0, 0});
            break;
        default: break;
    }
    return 0;
}

void SetWindowSystemPumpForTesting(void (*pump)(), uint32_t (*clock)()) {
    g_systemPump = pump ? pump : SDL_PumpEvents;
    g_systemPumpClock = clock ? clock : SDL_GetTicks;
    g_systemPumped = false;
}

void ResetMessageQueue() {
    Pump();
    std::lock_guard<std::mutex> lock(g_queueMutex);
    g_queue.clear();
    g_quit.store(false);
    g_quitCode.store(0);
}

int ShowCursor(bool show) {
    g_window.cursorCounter += show ? 1 : -1;
    ApplyCursor();
    return g_window.cursorCounter;
}

void SetNoCursor() {
    g_window.cursorImage = false;
    ApplyCursor();
}

bool SystemCursorVisible() { return g_window.cursorImage && g_window.cursorCounter >= 0; }

bool IsKeyDown(uint32_t virtualKey) {
    if (!VideoReady()) return false;
    SDL_Keycode key = SdlKeyFromVirtualKey(virtualKey);
    if (key == SDLK_UNKNOWN) return false;
    SDL_Scancode code = SDL_GetScancodeFromKey(key);
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    if (code == SDL_SCANCODE_UNKNOWN || keys == nullptr || static_cast<int>(code) >= count) return false;
    if (keys[code] != 0) return true;
    return virtualKey == kVkReturn && SDL_SCANCODE_KP_ENTER < count && keys[SDL_SCANCODE_KP_ENTER] != 0;
}

MouseState GetMouseState() {
    MouseState state;
    if (!VideoReady()) return state;
    int x = 0;
    int y = 0;
    uint32_t buttons = SDL_GetMouseState(&x, &y);
    int32_t at = PointParam(x, y);
    state.x = PointX(at);
    state.y = PointY(at);
    state.left = (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0;
    state.right = (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) != 0;
    state.middle = (buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) != 0;
    return state;
}

bool GetFileVersion(uint16_t parts[4]) {
#if defined(ZORV_FILE_VERSION_MAJOR)
    parts[0] = ZORV_FILE_VERSION_MAJOR;
    parts[1] = ZORV_FILE_VERSION_MINOR;
    parts[2] = ZORV_FILE_VERSION_PATCH;
    parts[3] = ZORV_FILE_VERSION_TWEAK;
    return true;
#else
    (void)parts;
    return false;
#endif
}

}  // namespace platform
