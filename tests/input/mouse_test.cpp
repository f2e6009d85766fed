/*
 * Checks the mouse object's input state, its cursor drawing and the click timer without a window
 * or a renderer. The fixture puts fakes in the static cursor hooks and builds a new instance for
 * each test; the fakes take the scale from one global and record draws in another. Tests feed
 * input through event calls or one polled snapshot, then read the public fields. The click timer
 * is handed neither mouse nor clock: it works on the same shared instance and on the fake clock,
 * which has to exist before the timer's first call.
 */
#include "input/mouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"

namespace {

// One recorded draw call. The defaulted equality lets a test compare the whole list, so a missing,
// extra or reordered draw fails as well as a wrong argument.
struct CursorDraw {
    std::string name;
    int x, y;
    bool operator==(const CursorDraw&) const = default;
};
std::vector<CursorDraw> g_draws;
// The hooks are plain functions without a context argument, so their state lives at namespace
// scope and outlasts a test; SetUp resets it.
float g_scale = 1.0f;

float FakeScale() { return g_scale; }
void RecordCursor(const char* name, int x, int y) { g_draws.push_back({name, x, y}); }

class MouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops any instance left from before; otherwise GetInstance would hand back its old
        // fields and the start-state test would depend on test order.
        Mouse::DestroyInstance();
        g_draws.clear();
        g_scale = 1.0f;
        Mouse::CursorHooks().resolutionScale = FakeScale;
        Mouse::CursorHooks().playCursorAnimation = RecordCursor;
        mouse = Mouse::GetInstance();
    }
    void TearDown() override {
        // The hooks are static and survive the instance, so the fakes have to be taken out
        // separately.
        Mouse::CursorHooks() = MouseCursorHooks{};
        Mouse::DestroyInstance();
    }
    Mouse* mouse = nullptr;
};

TEST_F(MouseTest, StartsWithoutCursorAndOutside) {
    EXPECT_EQ(mouse->cursorKind, kCursorNone);
    EXPECT_EQ(mouse->outside, 1);
    EXPECT_EQ(Mouse::GetInstance(), mouse);
}

TEST_F(MouseTest, PollTakesTheLiveState) {
    int windowTag = 0;
    // Stale events set by hand: Poll must overwrite them with 0, not merge the new state into
    // them.
    mouse->doubleClickRight = 1;
    mouse->clickMiddle = 1;
    MouseLiveState live;
    live.clientX = 123;
    live.clientY = 456;
    // Left was pressed but is no longer down, right is down without a new press. This keeps the
    // two sources apart: the first gives only a click, the second only a hold.
    live.pressedSinceLastQuery[kMouseLeft] = true;
    live.down[kMouseRight] = true;
    mouse->Poll(&windowTag, live);
    EXPECT_EQ(mouse->window, &windowTag);
    EXPECT_EQ(mouse->clickLeft, 1);
    EXPECT_EQ(mouse->clickRight, 0);
    EXPECT_EQ(mouse->clickMiddle, 0);
    EXPECT_EQ(mouse->doubleClickRight, 0);
    EXPECT_EQ(mouse->heldLeft, 0);
    EXPECT_EQ(mouse->heldRight, 1);
    EXPECT_EQ(mouse->heldMiddle, 0);
    EXPECT_EQ(mouse->clientX, 123);
    EXPECT_EQ(mouse->clientY, 456);
    EXPECT_EQ(mouse->outside, 1);  // only a move over the client area clears it
}

TEST_F(MouseTest, PressAndReleaseGiveOneClickSeenForOneStep) {
    mouse->cursorKind = kCursorWaitClick;
    mouse->OnButtonDown(kMouseLeft);
    EXPECT_EQ(mouse->heldLeft, 1);
    EXPECT_EQ(mouse->clickLeft, 0);
    mouse->OnButtonUp(kMouseLeft);
    EXPECT_EQ(mouse->heldLeft, 0);
    EXPECT_EQ(mouse->clickLeft, 1);
    EXPECT_EQ(mouse->cursorKind, kCursorNormal);  // a left release shows the normal cursor
    mouse->ConsumeEvents();
    EXPECT_EQ(mouse->clickLeft, 0);

    // Right and middle buttons: their own fields; they leave the cursor kind alone.
    mouse->cursorKind = kCursorWaitClick;
    mouse->OnButtonDown(kMouseRight);
    mouse->OnButtonDown(kMouseMiddle);
    EXPECT_EQ(mouse->heldRight, 1);
    EXPECT_EQ(mouse->heldMiddle, 1);
    mouse->OnButtonUp(kMouseRight);
    EXPECT_EQ(mouse->clickRight, 1);
    EXPECT_EQ(mouse->clickLeft, 0);
    EXPECT_EQ(mouse->clickMiddle, 0);
    EXPECT_EQ(mouse->heldMiddle, 1);
    EXPECT_EQ(mouse->cursorKind, kCursorWaitClick);
}

TEST_F(MouseTest, ConsumeEventsClearsOnlyTheOneStepEvents) {
    mouse->OnButtonDown(kMouseLeft);
    mouse->OnButtonUp(kMouseRight);
    mouse->OnButtonUp(kMouseMiddle);
    mouse->OnDoubleClick(kMouseLeft);
    mouse->OnDoubleClick(kMouseRight);
    mouse->OnDoubleClick(kMouseMiddle);
    // Left is pressed and never released, so its hold must outlive the clearing, as must the
    // position.
    mouse->SetWheel(120);
    mouse->OnMove(50, 60);
    mouse->ConsumeEvents();
    EXPECT_EQ(mouse->clickLeft + mouse->clickRight + mouse->clickMiddle, 0);
    EXPECT_EQ(mouse->doubleClickLeft + mouse->doubleClickRight + mouse->doubleClickMiddle, 0);
    EXPECT_EQ(mouse->wheel, 0);
    EXPECT_EQ(mouse->heldLeft, 1);
    EXPECT_EQ(mouse->clientX, 50);
    EXPECT_EQ(mouse->clientY, 60);
    EXPECT_EQ(mouse->outside, 0);
}

TEST_F(MouseTest, WheelDirection) {
    const struct {
        int16_t delta;
        int wheel;
    } cases[] = {{120, 1}, {-240, -1}, {0, 0}, {1, 1}, {-32768, -1}, {32767, 1}};
    // Only the sign counts: -240 gives -1, not -2. The last two rows are the limits of int16_t.
    for (const auto& c : cases) {
        mouse->SetWheel(c.delta);
        EXPECT_EQ(mouse->wheel, c.wheel) << c.delta;
    }
}

TEST_F(MouseTest, NoCursorDrawnOutsideTheClientArea) {
    mouse->cursorKind = kCursorNormal;
    // Written directly instead of through OnMove, so the mouse still counts as outside. The
    // logical position staying 0 shows that DrawCursor stops before computing it.
    mouse->clientX = 100;
    mouse->DrawCursor();
    EXPECT_TRUE(g_draws.empty());
    EXPECT_EQ(mouse->logicalX, 0);

    mouse->OnMove(100, 200);
    mouse->DrawCursor();
    EXPECT_EQ(g_draws, (std::vector<CursorDraw>{{"zrv_cursor01.pa8", 100 - 387, 200 - 285}}));

    g_draws.clear();
    mouse->OnNonClientMove();
    mouse->DrawCursor();
    EXPECT_TRUE(g_draws.empty());
}

TEST_F(MouseTest, LogicalPositionFollowsTheResolutionScale) {
    // Logical position is client position divided by scale, cut to an integer. The 640 row depends
    // on single precision: 0.8f lies slightly above 0.8, yet the float quotient rounds to 800,
    // while a double division would stay just below and truncate to 799.
    const struct {
        float scale;
        int x, y;
        int logicalX, logicalY;
    } cases[] = {
        {1.0f, 799, 599, 799, 599},
        {0.0f, 321, 123, 321, 123},     // no scale yet: treated as 1
        {0.8f, 640, 480, 800, 600},     // 640x480
        {0.8f, 1, 3, 1, 3},             // 1.25 and 3.75, truncated
        {0.64f, 511, 383, 798, 598},    // 512x384: 798.4375 and 598.4375
        {0.64f, 256, 192, 400, 300},
    };
    mouse->cursorKind = kCursorNone;
    for (const auto& c : cases) {
        g_scale = c.scale;
        mouse->OnMove(c.x, c.y);
        mouse->DrawCursor();
        EXPECT_EQ(mouse->logicalX, c.logicalX) << c.scale << " " << c.x;
        EXPECT_EQ(mouse->logicalY, c.logicalY) << c.scale << " " << c.y;
    }
    EXPECT_TRUE(g_draws.empty());  // kind 0 draws nothing
}

TEST_F(MouseTest, CursorKindChoosesTheAnimation) {
    // At scale 1 the draw offset gives 400 - 387 = 13 and 300 - 285 = 15, expected for both known
    // kinds. A null name marks a kind that must draw nothing.
    mouse->OnMove(400, 300);
    const struct {
        int kind;
        const char* name;
    } cases[] = {{kCursorNormal, "zrv_cursor01.pa8"}, {kCursorWaitClick, "zrv_cursor02.pa8"}, {3, nullptr}, {-1, nullptr}};
    for (const auto& c : cases) {
        g_draws.clear();
        mouse->cursorKind = c.kind;
        mouse->DrawCursor();
        if (c.name)
            EXPECT_EQ(g_draws, (std::vector<CursorDraw>{{c.name, 13, 15}})) << c.kind;
        else
            EXPECT_TRUE(g_draws.empty()) << c.kind;
    }
}

TEST_F(MouseTest, DrawCursorWithoutHooksOnlyComputesThePosition) {
    Mouse::CursorHooks() = MouseCursorHooks{};
    mouse->cursorKind = kCursorNormal;
    mouse->OnMove(30, 40);
    mouse->DrawCursor();
    EXPECT_EQ(mouse->logicalX, 30);
    EXPECT_EQ(mouse->logicalY, 40);
}

TEST_F(MouseTest, ClickTimerRunsOutAfterItsDuration) {
    platform::FakeClock clock(5000);
    // A start of 0 means not running: the next call stores the current time and returns 0, and
    // firing sets it back to 0.
    ClickTimer timer{1000, 0};
    EXPECT_EQ(timer.Elapsed(), 0);  // starts it
    EXPECT_EQ(timer.start, 5000u);
    EXPECT_EQ(mouse->cursorKind, kCursorNone);  // the starting call leaves the cursor alone
    clock.Advance(500);
    EXPECT_EQ(timer.Elapsed(), 0);
    EXPECT_EQ(mouse->cursorKind, kCursorNormal);
    clock.Advance(500);  // exactly the duration: not yet
    EXPECT_EQ(timer.Elapsed(), 0);
    clock.Advance(1);
    EXPECT_EQ(timer.Elapsed(), 1);
    EXPECT_EQ(timer.start, 0u);
    // The next call starts a new period.
    EXPECT_EQ(timer.Elapsed(), 0);
    // The new period counts from the call that starts it, so it fires at 7002, when 1001 ms have
    // passed.
    EXPECT_EQ(timer.start, 6001u);
    clock.Advance(1000);
    EXPECT_EQ(timer.Elapsed(), 0);
    clock.Advance(1);
    EXPECT_EQ(timer.Elapsed(), 1);
}

TEST_F(MouseTest, ClickTimerFiresAtOnceOnAPendingClick) {
    platform::FakeClock clock(100);
    ClickTimer timer{1000, 0};
    mouse->OnButtonUp(kMouseLeft);
    EXPECT_EQ(timer.Elapsed(), 0);  // the first call only starts it, click or not
    // No time has passed, so only the pending click can fire it. Firing also stops the timer,
    // which makes the call after ConsumeEvents a starting call again.
    EXPECT_EQ(timer.Elapsed(), 1);
    mouse->ConsumeEvents();
    EXPECT_EQ(timer.Elapsed(), 0);
    clock.Advance(10);
    EXPECT_EQ(timer.Elapsed(), 0);
    mouse->OnButtonUp(kMouseRight);  // only a left click counts
    EXPECT_EQ(timer.Elapsed(), 0);
    mouse->OnButtonUp(kMouseLeft);
    EXPECT_EQ(timer.Elapsed(), 1);
}

TEST_F(MouseTest, ClickTimerCountsAcrossTheClockWrap) {
    platform::FakeClock clock(0xFFFFFF00u);
    ClickTimer timer{1000, 0};
    EXPECT_EQ(timer.Elapsed(), 0);
    // 256 ms reach zero, so the clock now reads 744; the unsigned 32-bit difference from the start
    // is still 1000.
    clock.Advance(1000);  // wraps past zero
    EXPECT_EQ(timer.Elapsed(), 0);
    clock.Advance(1);
    EXPECT_EQ(timer.Elapsed(), 1);
}

}  // namespace
