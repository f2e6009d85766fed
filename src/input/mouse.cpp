/*
 * Keeps one shared Mouse that window events write and screens read. Button events go through three
 * selectors that map a button to its field, and DrawCursor turns the client position into logical
 * units before playing the cursor animation through registered hooks. ClickTimer reads the same
 * shared state.
 */
#include "input/mouse.h"

#include "platform/clock.h"

namespace {

Mouse* g_mouse = nullptr;

// A static inside the function exists from the first call on, so hooks can be registered before a
// Mouse is created.
MouseCursorHooks& Hooks() {
    static MouseCursorHooks hooks;
    return hooks;
}

// Indexed by cursorKind; DrawCursor returns before the null entry could be played.
constexpr const char* kCursorAnimations[] = {nullptr, "zrv_cursor01.pa8", "zrv_cursor02.pa8"};

// The cursor animations are placed so that their hot spot is at the cursor position.
constexpr int kCursorOffsetX = 387;
constexpr int kCursorOffsetY = 285;

}  // namespace

// Created on first use, and again after DestroyInstance, which makes earlier pointers invalid.
Mouse* Mouse::GetInstance() {
    if (!g_mouse) g_mouse = new Mouse();
    return g_mouse;
}

void Mouse::DestroyInstance() {
    delete g_mouse;
    g_mouse = nullptr;
}

MouseCursorHooks& Mouse::CursorHooks() { return Hooks(); }

// Returns the field's address so callers can write it; an unknown button counts as left.
int* Mouse::Click(MouseButton button) {
    switch (button) {
        case kMouseRight: return &clickRight;
        case kMouseMiddle: return &clickMiddle;
        default: return &clickLeft;
    }
}

int* Mouse::DoubleClick(MouseButton button) {
    switch (button) {
        case kMouseRight: return &doubleClickRight;
        case kMouseMiddle: return &doubleClickMiddle;
        default: return &doubleClickLeft;
    }
}

int* Mouse::Held(MouseButton button) {
    switch (button) {
        case kMouseRight: return &heldRight;
        case kMouseMiddle: return &heldMiddle;
        default: return &heldLeft;
    }
}

void Mouse::Poll(void* windowHandle, const MouseLiveState& live) {
    window = windowHandle;
    for (MouseButton b : {kMouseLeft, kMouseRight, kMouseMiddle}) {
        *Click(b) = live.pressedSinceLastQuery[b] ? 1 : 0;
        *DoubleClick(b) = 0;
        *Held(b) = live.down[b] ? 1 : 0;
    }
    clientX = live.clientX;
    clientY = live.clientY;
}

void Mouse::ConsumeEvents() {
    clickLeft = clickRight = clickMiddle = 0;
    doubleClickLeft = doubleClickRight = doubleClickMiddle = 0;
    wheel = 0;
}

void Mouse::SetWheel(int16_t delta) { wheel = delta > 0 ? 1 : (delta < 0 ? -1 : 0); }

void Mouse::DrawCursor() {
    if (outside) return;
    const MouseCursorHooks& hooks = Hooks();
    float scale = hooks.resolutionScale ? hooks.resolutionScale() : 1.0f;
    // Avoids a division by zero. With scale 2, client x 500 becomes logical 250.
    if (scale == 0.0f) scale = 1.0f;
    const float inverse = 1.0f / scale;
    logicalX = static_cast<int>(static_cast<float>(clientX) * inverse);
    logicalY = static_cast<int>(static_cast<float>(clientY) * inverse);
    // Tested only after the logical position is updated, so that stays current even with no cursor
    // shown.
    if (cursorKind != kCursorNormal && cursorKind != kCursorWaitClick) return;
    // The animation takes an offset, so logical (400, 300) is passed as (13, 15).
    if (hooks.playCursorAnimation)
        hooks.playCursorAnimation(kCursorAnimations[cursorKind], logicalX - kCursorOffsetX, logicalY - kCursorOffsetY);
}

void Mouse::OnButtonDown(MouseButton button) { *Held(button) = 1; }

// A click counts on release, not on press.
void Mouse::OnButtonUp(MouseButton button) {
    *Click(button) = 1;
    *Held(button) = 0;
    if (button == kMouseLeft) cursorKind = kCursorNormal;
}

void Mouse::OnDoubleClick(MouseButton button) { *DoubleClick(button) = 1; }

void Mouse::OnMove(int x, int y) {
    clientX = x;
    clientY = y;
    outside = 0;
}

void Mouse::OnNonClientMove() { outside = 1; }

int ClickTimer::Elapsed() {
    const uint32_t now = platform::TimeGetTime();
    if (start == 0) {
        start = now;
        return 0;
    }
    Mouse* mouse = Mouse::GetInstance();
    mouse->cursorKind = kCursorNormal;
    // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFF00 to 0x100
    // is 512. The click is only read here; ConsumeEvents clears it.
    if (mouse->clickLeft || now - start > static_cast<uint32_t>(duration)) {
        start = 0;
        return 1;
    }
    return 0;
}
