/*
 * Feeds hand-made SDL events and posted messages into the platform window layer and checks the
 * messages that come out, along with waiting, closing, the cursor, the title, the message box and
 * the file version. The fixture opens a window with a recording procedure and resets the queue
 * before a case, then puts back the pump, clock and sleeper after it. Event cases push zero-filled
 * SDL events and drain the queue into a list to compare. Draining takes messages without
 * dispatching them, so a case that needs the procedure dispatches by itself. Timing cases use
 * either a fake clock and sleeper or a second thread in real time.
 */
#include "platform/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/font.h"
#include "platform/text_encoding.h"

namespace {

using platform::Message;
using platform::MessageKind;

// The tests always run on the off-screen driver.
const bool g_headless = [] { return setenv("SDL_VIDEODRIVER", "offscreen", 0) == 0; }();

// Filled by RecordingProcedure. SetUp clears it before the window opens, so it may also hold
// messages the procedure was handed during opening; look for a given kind in it rather than
// trusting its size.
std::vector<Message> g_dispatched;

// Records and does nothing else: it does not pass the message on to DefWindowProc, so a case that
// wants default handling has to call that itself.
intptr_t RecordingProcedure(const Message& msg) {
    g_dispatched.push_back(msg);
    return 0;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_dispatched.clear();
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so the
        // cleanup there has to cope with a window that never opened.
        ASSERT_TRUE(platform::OpenMainWindow(RecordingProcedure, 800, 600)) << SDL_GetError();
        // Comes after opening, so that messages left over from creating the window do not show up
        // in the first Drain of a case.
        platform::ResetMessageQueue();
    }
    void TearDown() override {
        // Whatever a case set, even one that ended early.
        platform::SetWindowSystemPumpForTesting(nullptr, nullptr);
        // The timed wait case installs lambdas that capture its locals by reference. Left in place
        // they would refer to dead variables once the case returns.
        platform::SetClockSource({});
        platform::SetSleepFunction({});
        platform::DestroyMainWindow();
        platform::ResetMessageQueue();
    }

    // Every message the queue holds now, in order.
    static std::vector<Message> Drain() {
        std::vector<Message> out;
        Message msg;
        // GetMessage waits when the queue is empty, so the peek has to come first. A peek leaves
        // the message queued and GetMessage then removes it. GetMessage returns false for a quit,
        // so draining with a quit raised fails the expectation.
        while (platform::PeekMessage(&msg)) {
            EXPECT_TRUE(platform::GetMessage(&msg));
            out.push_back(msg);
        }
        return out;
    }
};

SDL_Event Motion(int x, int y) {
    SDL_Event e;
    // SDL_Event is a union, so the whole of it is cleared. Fields the builders leave out, such as
    // the window ID, are then zero instead of stack garbage.
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// The click count is the running number SDL gives for presses in quick succession. The state field
// stays zero even for a press, so the event type alone tells down from up.
SDL_Event Button(bool down, uint8_t button, uint8_t clicks, int x, int y) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// With the flipped direction the sign of y is reversed: Wheel(1, true) must come out as one notch
// the other way, -120.
SDL_Event Wheel(int y, bool flipped = false) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// The modifier mask decides between a plain and a system key message. The scancode stays zero, so
// the translation has to work from the key symbol.
SDL_Event Key(SDL_Keycode key, bool repeat, uint16_t mod = KMOD_NONE) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event KeyUp(SDL_Keycode key) {
    // Starts from a press and overwrites type and state. The modifiers are none, so even the
    // release after an Alt press arrives without Alt.
    SDL_Event e = Key(key, false);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    return e;
}

SDL_Event Text(const char* utf8) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    // Copies one byte less than the buffer holds; the zero fill above supplies the terminator when
    // the text is cut.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

SDL_Event WindowEvent(uint8_t which) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    return e;
}

SDL_Event QuitEvent() {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    return e;
}

// Expected in lParam of a key message made by auto-repeat, and of the character that follows it; a
// first press has zero there.
constexpr int32_t R = platform::kRepeatBit;

// Parameters left out are zero, and they are compared too, so a message with an unexpected extra
// value fails.
Message M(MessageKind kind, uint32_t w = 0, int32_t l = 0) { return Message{kind, w, l}; }

// The events are pushed as one batch, and the expected list must match everything that batch
// yields, in order. An event that should be ignored simply has no entry.
struct TranslationCase {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<Message> expected;
};

// The rows share one window and run in order, so state such as focus carries over from one row to
// the next. In the focus row the second gain yields nothing because the first has already
// activated the application.
TEST_F(WindowTest, TranslatesWindowSystemEvents) {
    using K = MessageKind;
    const int32_t at = platform::MakePointParam(120, 45);
    // Wheel steps are 120 units in the high word: -2 gives -240, which is 0xFF10, flipped 1 gives
    // -120, which is 0xFF88, and 0 gives no message. Click counts 1, 2, 3 give down, double click,
    // down. The text after a key release has no repeat bit, although the key had been repeating.
    // Text is dropped while a key pressed with Alt is down, but KMOD_MODE does not count as Alt.
    const std::vector<TranslationCase> cases = {
        {"motion", {Motion(120, 45)}, {M(K::SetCursor), M(K::MouseMove, 0, at)}},
        {"left click and double click",
         {Button(true, SDL_BUTTON_LEFT, 1, 120, 45), Button(false, SDL_BUTTON_LEFT, 1, 120, 45),
          Button(true, SDL_BUTTON_LEFT, 2, 120, 45), Button(false, SDL_BUTTON_LEFT, 2, 120, 45),
          Button(true, SDL_BUTTON_LEFT, 3, 120, 45)},
         {M(K::LButtonDown, 0, at), M(K::LButtonUp, 0, at), M(K::LButtonDblClk, 0, at),
          M(K::LButtonUp, 0, at), M(K::LButtonDown, 0, at)}},
        {"right and middle",
         {Button(true, SDL_BUTTON_RIGHT, 1, 120, 45), Button(false, SDL_BUTTON_RIGHT, 1, 120, 45),
          Button(true, SDL_BUTTON_RIGHT, 2, 120, 45), Button(true, SDL_BUTTON_MIDDLE, 1, 120, 45),
          Button(false, SDL_BUTTON_MIDDLE, 1, 120, 45), Button(true, SDL_BUTTON_MIDDLE, 2, 120, 45),
          Button(true, SDL_BUTTON_X1, 1, 120, 45)},
         {M(K::RButtonDown, 0, at), M(K::RButtonUp, 0, at), M(K::RButtonDblClk, 0, at),
          M(K::MButtonDown, 0, at), M(K::MButtonUp, 0, at), M(K::MButtonDblClk, 0, at)}},
        {"wheel",
         {Wheel(1), Wheel(-2), Wheel(1, true), Wheel(0)},
         {M(K::MouseWheel, 120u << 16), M(K::MouseWheel, 0xFF10u << 16),
          M(K::MouseWheel, 0xFF88u << 16)}},
        {"typed text, first press and auto-repeat",
         {Key(SDLK_a, false), Text("a"), Key(SDLK_a, true), Text("a"), KeyUp(SDLK_a), Text("b")},
         {M(K::KeyDown, 'A'), M(K::Char, 'a'), M(K::KeyDown, 'A', R), M(K::Char, 'a', R),
          M(K::Char, 'b')}},
        {"double-byte text arrives one byte per message", {Text("あ")}, {M(K::Char, 0x82), M(K::Char, 0xA0)}},
        {"backspace and enter are characters",
         {Key(SDLK_BACKSPACE, false), Key(SDLK_RETURN, true)},
         {M(K::KeyDown, platform::kVkBack), M(K::Char, 8), M(K::KeyDown, platform::kVkReturn, R),
          M(K::Char, 13, R)}},
        {"alt+enter is a system key without a character",
         {Key(SDLK_RETURN, false, KMOD_LALT), Key(SDLK_F4, false, KMOD_RALT)},
         {M(K::SysKeyDown, platform::kVkReturn), M(K::SysKeyDown, platform::kVkF4)}},
        {"text typed with Alt held is a system character, not a typed one",
         {Key(SDLK_a, false, KMOD_LALT), Text("a"), KeyUp(SDLK_a), Key(SDLK_b, true, KMOD_RALT), Text("b"),
          KeyUp(SDLK_b), Key(SDLK_c, false, KMOD_MODE), Text("c")},
         {M(K::SysKeyDown, 'A'), M(K::SysKeyDown, 'B', R), M(K::KeyDown, 'C'), M(K::Char, 'c')}},
        {"leaving the client area", {WindowEvent(SDL_WINDOWEVENT_LEAVE)}, {M(K::NcMouseMove)}},
        {"focus",
         {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
          WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)},
         {M(K::ActivateApp, 1), M(K::ActivateApp, 0)}},
        {"close and quit", {WindowEvent(SDL_WINDOWEVENT_CLOSE), QuitEvent()}, {M(K::Close), M(K::Close)}},
    };
    for (const TranslationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Loops over copies because SDL_PushEvent takes a non-const pointer. It returns 1 when the
        // event is queued, 0 when a filter drops it and a negative value on error.
        for (SDL_Event e : c.events) ASSERT_EQ(SDL_PushEvent(&e), 1);
        std::vector<Message> got = Drain();
        // Fatal, since the loop below indexes both lists by the same counter.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].kind, c.expected[i].kind);
            EXPECT_EQ(got[i].wParam, c.expected[i].wParam);
            EXPECT_EQ(got[i].lParam, c.expected[i].lParam);
        }
    }
}

TEST_F(WindowTest, MousePositionsAreInBackBufferPixels) {
    // The window stays 800 by 600, so positions scale by 640/800 and 480/600: 400 becomes 320 and
    // 300 becomes 240. The move is at index 1 because a SetCursor message comes before it.
    platform::SetBackBufferSize(640, 480);
    SDL_Event e = Motion(400, 300);
    SDL_PushEvent(&e);
    std::vector<Message> got = Drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(platform::PointX(got[1].lParam), 320);
    EXPECT_EQ(platform::PointY(got[1].lParam), 240);
}

TEST(WindowParams, PointPackingKeepsSignedCoordinates) {
    // The halves must be sign-extended when read back. Taken as unsigned 16-bit values, -5 would
    // return as 65531 and the wheel value 0xFF10 as 65296 instead of -240.
    int32_t p = platform::MakePointParam(-5, 700);
    EXPECT_EQ(platform::PointX(p), -5);
    EXPECT_EQ(platform::PointY(p), 700);
    EXPECT_EQ(platform::HighWord(0xFF10u << 16), -240);
}

TEST_F(WindowTest, ShowingActivatesOnce) {
    // Showing must lead to a single activation, however many focus events the window system adds
    // while the queue is drained.
    platform::ShowMainWindow(true);
    std::vector<Message> got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, MessageKind::ActivateApp);
    EXPECT_EQ(got[0].wParam, 1u);
}

TEST_F(WindowTest, TitleIsConvertedFromCp932) {
    // The literal is split before the 0 because a hex escape takes in as many hex digits as
    // follow; joined, it would read as \x690.
    platform::SetMainWindowText("ZORV\x81\x69" "0\x81\x6A");  // full-width parentheses
    EXPECT_EQ(platform::MainWindowTitle(), "ZORV（0）");
    EXPECT_NE(platform::MainSdlWindow(), nullptr);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(platform::MainSdlWindow(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_NE(SDL_GetWindowFlags(platform::MainSdlWindow()) & SDL_WINDOW_OPENGL, 0u);
    // The window starts hidden, and this case never calls ShowMainWindow.
    EXPECT_NE(SDL_GetWindowFlags(platform::MainSdlWindow()) & SDL_WINDOW_HIDDEN, 0u);
}

TEST_F(WindowTest, CloseDestroysOnceThroughTheProcedure) {
    platform::PostMessage(M(MessageKind::Close));
    platform::PostMessage(M(MessageKind::Close));
    // The list is complete before the loop starts, so the second Close is still handled after the
    // first has destroyed the window. It must not send another Destroy.
    for (const Message& m : Drain()) {
        platform::DispatchMessage(m);
        platform::DefWindowProc(m);
    }
    int destroys = 0;
    // Nothing is drained or dispatched after the loop, so a Destroy found here reached the
    // procedure while the closes were being handled, not through the queue.
    for (const Message& m : g_dispatched) destroys += m.kind == MessageKind::Destroy ? 1 : 0;
    EXPECT_EQ(destroys, 1);
    EXPECT_FALSE(platform::MainWindowExists());
}

TEST_F(WindowTest, AltF4AsksTheWindowToClose) {
    // The default handling posts a Close instead of destroying the window at once, which leaves
    // the procedure a chance to see it first.
    platform::DefWindowProc(M(MessageKind::SysKeyDown, platform::kVkF4));
    std::vector<Message> got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, MessageKind::Close);
}

TEST_F(WindowTest, QuitFromAnotherThreadWakesTheWaitAndIsSeenFirst) {
    platform::PostMessage(M(MessageKind::LButtonDown));
    // Empties the queue, so that the wait below is not ended by the button message.
    Drain();
    std::thread raiser([] {
        // Gives the main thread time to enter the wait. If it is late, the messages already posted
        // end the wait anyway.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        platform::PostMessage(M(MessageKind::MouseMove));
        platform::PostQuitMessage(7);
        platform::PostQuitMessage(9);  // the first code stands
    });
    auto start = std::chrono::steady_clock::now();
    platform::WaitMessage();
    // The mouse move alone may end the wait, so the join makes sure the quit is posted too before
    // the queue is read. It also has to precede any ASSERT, because returning with a joinable
    // thread terminates the program.
    raiser.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    Message msg;
    // The quit overtakes the mouse move that was posted before it.
    ASSERT_TRUE(platform::PeekMessage(&msg));
    EXPECT_EQ(msg.kind, MessageKind::Quit);
    // False means quit, yet the message is still filled in, with the exit code in wParam.
    EXPECT_FALSE(platform::GetMessage(&msg));
    EXPECT_EQ(msg.wParam, 7u);
    // It stays raised for every later read.
    EXPECT_FALSE(platform::GetMessage(&msg));
    EXPECT_TRUE(platform::QuitRequested());
}

TEST_F(WindowTest, PostedMessageWakesTheWait) {
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        platform::PostMessage(M(MessageKind::Close));
    });
    Message msg;
    // Called on an empty queue, so it has to block until the other thread posts.
    EXPECT_TRUE(platform::GetMessage(&msg));
    poster.join();
    EXPECT_EQ(msg.kind, MessageKind::Close);
}

TEST_F(WindowTest, TheTimedWaitEndsOnAMessageOrItsTime) {
    std::vector<uint32_t> slept;
    // The fake time in milliseconds; it moves only when a sleeper below adds to it.
    uint32_t now = 1000;
    platform::SetClockSource([&] { return now; });
    platform::SetSleepFunction([&](uint32_t ms) {
        slept.push_back(ms);
        now += ms;
    });
    // Through a test sleeper the whole time passes at once.
    platform::WaitMessageTimeout(25);
    EXPECT_EQ(slept, std::vector<uint32_t>{25});
    // A wait that ends early on something that makes no message goes on for the rest.
    slept.clear();
    // Each sleep passes 10 ms at most, so the wait asks again for what is left: 25, then 15, then
    // 5, which is slept in full.
    platform::SetSleepFunction([&](uint32_t ms) {
        slept.push_back(ms);
        now += std::min(ms, 10u);
    });
    platform::WaitMessageTimeout(25);
    EXPECT_EQ(slept, (std::vector<uint32_t>{25, 15, 5}));
    // This sleeper records without moving the clock; the two waits that follow are expected not to
    // call it.
    platform::SetSleepFunction([&](uint32_t ms) { slept.push_back(ms); });
    // A waiting message ends it before any sleep; so does a wait of nothing.
    slept.clear();
    platform::WaitMessageTimeout(0);
    platform::PostMessage(M(MessageKind::MouseMove));
    platform::WaitMessageTimeout(25);
    EXPECT_TRUE(slept.empty());
    Drain();
    // Back to real time, as the last part depends on a thread that really sleeps.
    platform::SetSleepFunction({});
    platform::SetClockSource({});
    // A real wait: a message posted by another thread ends it long before its time.
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        platform::PostMessage(M(MessageKind::Close));
    });
    auto start = std::chrono::steady_clock::now();
    // The limit is twice the 30 seconds allowed below, so the check passes only if the message
    // ended the wait.
    platform::WaitMessageTimeout(60000);
    poster.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    Message msg;
    ASSERT_TRUE(platform::PeekMessage(&msg));
    EXPECT_EQ(msg.kind, MessageKind::Close);
}

// The main loop looks for messages just before and just after every wait: the window system is
// asked once a millisecond at most, and what it gave is taken by every look all the same.
int g_systemPumps = 0;
// Milliseconds as the pump sees them, apart from the game clock. It stands still until the case
// moves it.
uint32_t g_systemPumpNow = 5000;
TEST_F(WindowTest, TheWindowSystemIsAskedOnceAMillisecondAndWhatItGaveIsTakenEveryTime) {
    // The first function replaces the pumping and counts it but still calls SDL, so events keep
    // flowing. The second supplies the time that limits how often it runs.
    platform::SetWindowSystemPumpForTesting(
        [] {
            ++g_systemPumps;
            SDL_PumpEvents();
        },
        [] { return g_systemPumpNow; });
    // Uses up the one pump allowed for millisecond 5000, so that the counter, set back to zero
    // next, must stay there until the time moves.
    Drain();
    g_systemPumps = 0;
    Message msg;
    EXPECT_FALSE(platform::PeekMessage(&msg));
    EXPECT_FALSE(platform::PeekMessage(&msg));
    EXPECT_EQ(g_systemPumps, 0) << "asked again in the millisecond it was asked in";
    // An event already in SDL's queue is taken without asking the window system again.
    SDL_Event e = WindowEvent(SDL_WINDOWEVENT_CLOSE);
    // SDL_PushEvent puts the event straight into SDL's queue, with no pump involved.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    ASSERT_TRUE(platform::PeekMessage(&msg));
    EXPECT_EQ(msg.kind, MessageKind::Close);
    EXPECT_EQ(g_systemPumps, 0);
    Drain();
    // A millisecond later it is asked again, once.
    ++g_systemPumpNow;
    EXPECT_FALSE(platform::PeekMessage(&msg));
    EXPECT_FALSE(platform::PeekMessage(&msg));
    EXPECT_EQ(g_systemPumps, 1);
}

// The window system's events come in real time: a look finds them even while the game's clock
// stands still (a test's clock, say). A termination signal becomes a close when SDL is next asked.
TEST_F(WindowTest, TheWindowSystemIsAskedWhileTheGameClockStandsStill) {
    struct sigaction handler;
    // With a null new action this only reads the current handler. Under the default one, the raise
    // below would kill the test process.
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &handler), 0);
    ASSERT_NE(handler.sa_handler, SIG_DFL) << "SDL catches the signal";
    platform::SetClockSource([] { return 5000u; });
    Drain();
    ASSERT_EQ(raise(SIGTERM), 0);
    bool closed = false;
    // The deadline uses the steady clock because the game clock is frozen at 5000 and would never
    // reach it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Message msg;
    while (!closed && std::chrono::steady_clock::now() < until) {
        // Messages of other kinds are taken and dropped, and the loop goes on until a Close comes.
        if (platform::PeekMessage(&msg)) closed = platform::GetMessage(&msg) && msg.kind == MessageKind::Close;
    }
    EXPECT_TRUE(closed);
}

TEST_F(WindowTest, CursorCounterAndImage) {
    EXPECT_TRUE(platform::SystemCursorVisible());
    // The counter starts at 0 and the cursor shows while it is not negative: hiding gives -1,
    // showing again gives 0.
    EXPECT_EQ(platform::ShowCursor(false), -1);
    EXPECT_FALSE(platform::SystemCursorVisible());
    EXPECT_EQ(platform::ShowCursor(true), 0);
    EXPECT_TRUE(platform::SystemCursorVisible());
    // Hides the cursor without touching the counter, which is still 0 here; the default handling
    // of SetCursor brings the image back.
    platform::SetNoCursor();
    EXPECT_FALSE(platform::SystemCursorVisible());
    platform::DefWindowProc(M(MessageKind::SetCursor));
    EXPECT_TRUE(platform::SystemCursorVisible());
}

TEST(MessageBox, DoesNotBlockWithoutADisplay) {
    // The tests run on the off-screen driver: the box goes to stderr.
    testing::internal::CaptureStderr();
    // The text goes in as CP932 bytes and is looked for as UTF-8 below, so the conversion is
    // checked too. With nobody to press a button, the call answers OK itself.
    EXPECT_EQ(platform::MessageBox("\x83\x65\x83\x58\x83\x67", "ZRV-ERROR", platform::kMbOk),
              platform::kIdOk);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ZRV-ERROR"), std::string::npos);
    EXPECT_NE(err.find("テスト"), std::string::npos);
}

TEST(FileVersion, ComesFromTheBuild) {
    // Filled with nines so that a part left unwritten cannot pass for a zero.
    uint16_t parts[4] = {9, 9, 9, 9};
    ASSERT_TRUE(platform::GetFileVersion(parts));
    EXPECT_EQ(parts[0], 1);
    EXPECT_EQ(parts[1], 0);
    EXPECT_EQ(parts[2], 0);
    EXPECT_EQ(parts[3], 0);
}

// The message box's face: every character of its Japanese lines has a glyph in the Gothic face
// it draws with, long lines wrap inside the box, and the OK button sits centred in its band.
TEST(MessageBoxFaceTest, JapaneseLinesHaveTheirGlyphsAndLongLinesWrap) {
    using namespace platform;
    // The path has no spaces, so the box must be able to break a line in the middle of a word.
    const std::string longPath = "/home/player/" + std::string(240, 'p') + "/UserData/zorv.usr";
    // The save failure text has five lines by its newlines, counting the empty one; a minimum of 7
    // therefore demands at least two more from wrapping.
    const struct {
        const char* what;
        std::string text;
        uint32_t flags;
        int lines;  // at least
    } cases[] = {
        {"data file", "ファイルチェックに失敗しました。\nファイルが不足・ファイルが破損している可能性があります。\n"
                      "再インストールを行ってください。", kMbOk, 3},
        {"save failure", "ファイルを保存できませんでした。\n" + longPath + "\n許可がありません\n\n"
                         "内容はゲームの中に残っています。次の保存のときにもう一度書き込みます。",
         kMbOk | kMbIconError, 7},
    };
    auto font = Font::Create("ＭＳ ゴシック", 16);
    ASSERT_NE(font, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (char32_t ch : Utf8ToUtf32(c.text)) {
            // A newline only separates lines and is not drawn, so it needs no glyph.
            if (ch != U'\n') {
                EXPECT_TRUE(font->HasGlyph(ch)) << static_cast<uint32_t>(ch);
            }
        }
        MessageBoxFace face;
        ASSERT_TRUE(DrawMessageBoxFace(c.text, c.flags, false, &face));
        EXPECT_GE(face.textLines, c.lines);
        EXPECT_LE(face.width, 700);
        // Fatal because the ink count below indexes the pixels as y * width + x.
        ASSERT_EQ(face.pixels.size(), static_cast<size_t>(face.width) * face.height);
        // Equal margins on both sides: in a box 400 wide, a button from 160 to 240 adds up to 400.
        EXPECT_EQ(face.buttonLeft + face.buttonRight, face.width);
        EXPECT_LE(face.buttonBottom, face.height);
        // Ink above the button band: the lines are drawn.
        size_t ink = 0;
        for (int y = 0; y < face.buttonTop; ++y)
            for (int x = 0; x < face.width; ++x) ink += (face.pixels[static_cast<size_t>(y) * face.width + x] & 0xFF) < 0x80;
        EXPECT_GT(ink, 1000u);
        MessageBoxFace pressed;
        // Only the pressed flag differs from the first drawing, so any change in the pixels comes
        // from it.
        ASSERT_TRUE(DrawMessageBoxFace(c.text, c.flags, true, &pressed));
        EXPECT_NE(pressed.pixels, face.pixels);
    }
}

}  // namespace
