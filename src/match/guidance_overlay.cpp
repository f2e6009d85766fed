/*
 * Fades a help picture in and out and lets the mouse close it. Open arms the fade; Update is then
 * meant to run once per step while open is set, since it does not test open itself and would start
 * raising alpha again after the close. It moves phase and alpha and picks the button animation,
 * and Draw shows picture and button with that one alpha.
 */
#include "match/guidance_overlay.h"

#include "graphics/pg8_cache.h"
#include "input/geometry.h"
#include "input/mouse.h"

namespace {

GuidanceOverlay* g_instance = nullptr;

constexpr Rect kCloseButton{673, 33, 711, 71};
constexpr float kFadeStep = 0.1f;
// Ten steps of 0.1 do not sum to exactly 1 in single precision; within this of the end the fade
// counts as finished.
constexpr float kFadeTolerance = 1e-4f;

}  // namespace

// ZORVガイダンス終了ボタン通常.pg8, ...ポイント.pg8, ...クリック.pg8 and ZORV操作ガイダンス.pg8
const char* const GuidanceOverlay::kButtonNormal =
    "ZORV\x83\x4b\x83\x43\x83\x5f\x83\x93\x83\x58\x8f\x49\x97\xb9\x83\x7b\x83\x5e\x83\x93\x92\xca\x8f\xed.pg8";
const char* const GuidanceOverlay::kButtonPoint =
    "ZORV\x83\x4b\x83\x43\x83\x5f\x83\x93\x83\x58\x8f\x49\x97\xb9\x83\x7b\x83\x5e\x83\x93\x83\x7c\x83\x43\x83\x93"
    "\x83\x67.pg8";
const char* const GuidanceOverlay::kButtonClick =
    "ZORV\x83\x4b\x83\x43\x83\x5f\x83\x93\x83\x58\x8f\x49\x97\xb9\x83\x7b\x83\x5e\x83\x93\x83\x4e\x83\x8a\x83\x62"
    "\x83\x4e.pg8";
const char* const GuidanceOverlay::kPicture = "ZORV\x91\x80\x8d\xec\x83\x4b\x83\x43\x83\x5f\x83\x93\x83\x58.pg8";

GuidanceAnimationHooks& GuidanceOverlay::Hooks() {
    static GuidanceAnimationHooks hooks;
    return hooks;
}

GuidanceOverlay* GuidanceOverlay::GetInstance() {
    if (!g_instance) g_instance = new GuidanceOverlay();
    return g_instance;
}

void GuidanceOverlay::DestroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

void GuidanceOverlay::Open() {
    // Keeps a second call from throwing a fade under way back to alpha 0.
    if (open) return;
    phase = kFadingIn;
    open = 1;
    alpha = 0.0f;
    buttonAnimation = kButtonNormal;
}

int GuidanceOverlay::Update() {
    Mouse* mouse = Mouse::GetInstance();
    if (PointInRect({mouse->logicalX, mouse->logicalY}, kCloseButton)) {
        // Chosen before the click below changes phase, so the click animation starts on the step
        // after the click, and only while the cursor stays on the button.
        buttonAnimation = phase == kFadingOut ? kButtonClick : kButtonPoint;
        mouse->cursorKind = kCursorNormal;
        if (mouse->clickLeft) phase = kFadingOut;
    } else {
        buttonAnimation = kButtonNormal;
    }
    // A close during the fade-in turns around at the current alpha without passing kShown: at 0.3
    // it drops to 0.2 in this same step and finishes on the third.
    if (mouse->clickRight) phase = kFadingOut;

    if (Hooks().advanceWrap) {
        Hooks().advanceWrap(buttonAnimation);
    } else {
        Pg8Cache::GetInstance()->AdvanceWrap(buttonAnimation, 1);
    }

    if (phase == kFadingIn) {
        alpha += kFadeStep;
        if (alpha >= 1.0f - kFadeTolerance) {
            alpha = 1.0f;
            phase = kShown;
        }
    } else if (phase == kFadingOut) {
        alpha -= kFadeStep;
        if (alpha <= kFadeTolerance) {
            alpha = 0.0f;
            phase = kFadingIn;
            open = 0;
            return 1;
        }
    }
    return 0;
}

void GuidanceOverlay::Draw() const {
    const GuidanceAnimationHooks& hooks = Hooks();
    if (hooks.draw) {
        hooks.draw(kPicture, alpha);
        hooks.draw(buttonAnimation, alpha);
        return;
    }
    Pg8Cache* cache = Pg8Cache::GetInstance();
    // The picture goes first so that the button lies on top of it.
    cache->Draw(kPicture, alpha);
    cache->Draw(buttonAnimation, alpha);
}
