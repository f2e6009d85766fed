#include "match/draw_panels.h"

#include "graphics/pg8_cache.h"
#include "match/action_bar.h"
#include "match/match_game.h"
#include "match/overlay_sprite.h"

const char* const DrawPanels::kMenuPanel = ActionBar::kPanelTexture;

namespace {

using S = OverlaySprite;

void DrawFrame(TextureEntry* t, int alpha) { S::Percent(t, 320, 120, 560, 240, 280, 160, 520, 280, alpha); }

void DrawOverlay(const char* animation, bool fadingIn, float left, float top) {
    Pg8Cache* cache = Pg8Cache::GetInstance();
    const float p = cache->GetProgress(animation);
    const float alpha = fadingIn ? p : 1.0f - p;
    if (TextureEntry* picture = S::Get("zrvres22.png"))
        S::Fraction(picture, 0, 0, static_cast<float>(picture->imageWidth), static_cast<float>(picture->imageHeight),
                    left, top, left + 800.0f, top + 600.0f, alpha);
    if (TextureEntry* tiled = S::Get("zrvres27.png")) {
        const MatchHooks& hooks = MatchGame::Hooks();
        if (hooks.drawScrollingBackground) hooks.drawScrollingBackground(tiled, alpha);
    }
    // The animation is stepped by the match's logic step; the frame only draws it.
    cache->Draw(animation, 1.0f);
}

}  // namespace

// The frame at three quarters of the overlay's alpha, and the abort kind's label with its top at
// `top`.
void DrawPanels::DrawLabelPanel(int abortKind, float top) {
    TextureEntry* t = S::Get(kMenuPanel);
    if (!t) return;
    const int alpha = Renderer::GetInstance()->overlayAlpha / 4 * 3;
    DrawFrame(t, alpha);
    float x, y;
    LabelCell(abortKind, &x, &y);
    S::Percent(t, x, y, x + 160, y + 40, 320, top, 480, top + 40, alpha);
}

void DrawPanels::LabelCell(int abortKind, float* x, float* y) {
    switch (abortKind) {
        case 1: *x = 0, *y = 120; break;
        case 2: *x = 0, *y = 160; break;
        case 3: *x = 0, *y = 200; break;
        case 4: *x = 160, *y = 120; break;
        case 5: *x = 160, *y = 160; break;
        default: *x = 160, *y = 200; break;
    }
}

void DrawPanels::DrawAbortiveDrawPanel(const MatchGame& match) {
    // The whole 160x40 label, at its own size, centred in (280,280)-(520,320).
    DrawLabelPanel(match.abortKind, 280);
}

void DrawPanels::DrawExhaustiveDrawPanel(const MatchGame& match) { DrawLabelPanel(match.abortKind, 240); }

void DrawPanels::DrawResultOverlayIn() { DrawOverlay("zrv_result01.pg8", true, -0.5f, -0.5f); }

void DrawPanels::DrawResultOverlayOut() { DrawOverlay("zrv_result01b.pg8", false, 0.0f, 0.0f); }
