/*
 * Draws one whole frame of the match screen for a given MatchFrame. Draw picks a builder, and the
 * builder hands its layers as a lambda to Frame, which checks the device, refills textures after a
 * reset, opens the scene, clears, runs the layers and presents. The call order inside a lambda is
 * the draw order. Two values outlive a frame: g_seenResets, the reset count last handled, and the
 * renderer's overlayAlpha, which fading builders set before they draw their panel.
 */
#include "match/match_frames.h"

#include <atomic>

#include "graphics/pg8_cache.h"
#include "graphics/renderer.h"
#include "match/dice_pair.h"
#include "match/draw_panels.h"
#include "match/guidance_overlay.h"
#include "match/match_game.h"
#include "match/message_windows.h"
#include "match/overlay_sprite.h"
#include "match/score_panels.h"
#include "match/seat_speech.h"
#include "match/table_camera.h"
#include "match/table_scene.h"
#include "match/win_result.h"

namespace {

// The reset count last seen; UINT32_MAX: none yet, so the first frame fills nothing it need not.
std::atomic<uint32_t> g_seenResets{UINT32_MAX};

// The steps around every builder's layers: 0 when the device cannot be used (nothing happens).
template <typename Layers>
void Frame(MatchGame& match, Layers layers) {
    Renderer* renderer = Renderer::GetInstance();
    // Leaving here also skips the rebuild, so g_seenResets keeps its old value and the refill
    // happens on the next frame that gets through.
    if (renderer->CheckDevice() == 0) return;
    // Runs before the scene opens, so the textures are filled by the time the layers use them.
    MatchFrames::RebuildAfterReset(match);
    platform::Device* dev = GetDevice();
    dev->BeginScene();
    renderer->Clear(1);
    layers();
    dev->EndScene();
    renderer->Present();
}

// Shared by the hand fade and the win fade. It opens no scene of its own and must run inside
// Frame.
void HandFadeLayers(MatchGame& match) {
    TableCamera::GetInstance()->UpdateCamera();
    TableScene::DrawTableMesh();
    ScorePanels::DrawRoundPanel(match, 100);
    ScorePanels::DrawScorePanelsFaded(match, 100);
    MessageWindows::DrawSeatMessageWindows(match);
    const platform::Vec4 screen{0, 0, 800, 600};
    // Resets only the depth, to the far value 1.0 over the 800x600 screen. The colours stay, and
    // what is drawn next is not tested against the table's depth.
    GetDevice()->Clear(1, &screen, platform::kClearZBuffer, 0, 1.0f, 0);
    OverlaySprite::Veil(match.counter);
}

void DrawOverDrawnTable(MatchGame& match) { TableScene::DrawTable(match, 1); }

}  // namespace

// Integer division rounds down: counter 20 gives 2000 / 45 = 44, and 45 gives exactly 100. The cap
// matters for the fade-in's starting counter of 100, which would give 222.
int MatchFrames::OverlayAlphaFromCounter(int counter) {
    const int a = counter * 100 / 45;
    return a > 100 ? 100 : a;
}

// Puts the "none yet" mark back, so the next rebuild call only records the current count and fills
// nothing.
void MatchFrames::ForgetResets() { g_seenResets.store(UINT32_MAX); }

void MatchFrames::RebuildAfterReset(MatchGame& match) {
    const uint32_t now = Renderer::GetInstance()->resetCount;
    // Reads the old count and stores the new one in one atomic step, so a given change is acted on
    // once even if two threads draw. Several resets between frames cost one refill: seen 3, now 5
    // rebuilds once and leaves 5.
    const uint32_t seen = g_seenResets.exchange(now);
    if (seen == now || seen == UINT32_MAX) return;
    ScorePanels::BuildPlayerNameTexture(match);
    const int s = match.state;
    // The range test relies on the player-info states being numbered consecutively, 27 to 32. A
    // new state placed between them would be treated as part of the list.
    if (s >= MatchGame::kStateInfoIn && s <= MatchGame::kStateInfoCardOut) {
        MessageWindows::BuildPlayerMessageTextures(match);
        // The cut-in's profile card, while one is shown.
        if (s >= MatchGame::kStateInfoCardIn && match.infoCharacter >= 0 && MatchGame::Hooks().buildProfileCard)
            MatchGame::Hooks().buildProfileCard(match.infoCharacter);
    } else {
        // Outside the player list the speech is refilled instead; a seat with empty text is
        // skipped.
        for (const Player& p : match.players)
            if (p.speechText[0] != '\0') SeatSpeech::RenderSpeech(p);
    }
    // States 22 and 23 lie outside the list's range, so the speech loop above has already run for
    // them too.
    if (s == MatchGame::kStateStandings || s == MatchGame::kStateStandingsOut) {
        MessageWindows::BuildStandingsTextures(match, true);
        MessageWindows::BuildSpeechTextures(match, true);
    }
}

void MatchFrames::RenderGuidanceFrame(MatchGame& match) {
    Frame(match, [&] {
        DrawOverDrawnTable(match);
        DicePair::GetInstance()->Draw();
        // The veil goes over the table and dice only; the dialog and the guidance are drawn after
        // it.
        OverlaySprite::Veil(25);
        match.quitDialog.DrawInMatch();
        GuidanceOverlay::GetInstance()->Draw();
    });
}

void MatchFrames::RenderHandFadeFrame(MatchGame& match) {
    Frame(match, [&] { HandFadeLayers(match); });
}

void MatchFrames::RenderTableFrame(MatchGame& match) {
    Frame(match, [&] {
        DrawOverDrawnTable(match);
        DicePair::GetInstance()->Draw();
        match.quitDialog.DrawInMatch();
    });
}

// v is a fraction that becomes a whole percentage for the score panels: 0.75 gives 75. Unlike the
// other table frames, this one passes 0 to DrawTable.
void MatchFrames::RenderWinResultFrame(MatchGame& match, float v) {
    Frame(match, [&] {
        TableScene::DrawTable(match, 0);
        OverlaySprite::Veil(match.counter);
        Renderer* renderer = Renderer::GetInstance();
        // The veil takes the raw counter, while the result takes the scaled alpha. At counter 45
        // the veil gets 45 and the result 100.
        renderer->overlayAlpha = OverlayAlphaFromCounter(match.counter);
        WinResult::DrawWinResult(match, renderer->overlayAlpha);
        ScorePanels::DrawSeatScorePanels(match, static_cast<int>(v * 100.0f));
        MessageWindows::DrawSeatMessageWindows(match);
    });
}

void MatchFrames::RenderWinFadeFrame(MatchGame& match) {
    Frame(match, [&] {
        HandFadeLayers(match);
        Renderer* renderer = Renderer::GetInstance();
        renderer->overlayAlpha = OverlayAlphaFromCounter(match.counter);
        WinResult::DrawWinResult(match, renderer->overlayAlpha);
    });
}

void MatchFrames::RenderResultInFrame(MatchGame& match) {
    Frame(match, [&] {
        // Set outright because an earlier fade frame may have left a lower alpha in the renderer.
        Renderer::GetInstance()->overlayAlpha = 100;
        DrawPanels::DrawResultOverlayIn();
        MessageWindows::DrawStandings(match, Pg8Cache::GetInstance()->GetProgress("zrv_result01.pg8"));
    });
}

void MatchFrames::RenderResultOutFrame(MatchGame& match) {
    Frame(match, [&] {
        DrawPanels::DrawResultOverlayOut();
        // Runs the standings backwards against the animation: progress 0.25 draws them at 0.75.
        MessageWindows::DrawStandings(match, 1.0f - Pg8Cache::GetInstance()->GetProgress("zrv_result01b.pg8"));
    });
}

void MatchFrames::RenderShowcaseFrame(MatchGame& match) {
    Frame(match, [&] {
        // With no hook installed the frame is still cleared and presented, just without layers.
        if (MatchGame::Hooks().drawShowcase) MatchGame::Hooks().drawShowcase(1.0f);
    });
}

void MatchFrames::RenderMenuFrame(MatchGame& match) {
    Frame(match, [&] {
        DrawOverDrawnTable(match);
        if (MatchGame::Hooks().drawMenuInGame) MatchGame::Hooks().drawMenuInGame(100);
    });
}

void MatchFrames::RenderPlayerListFrame(MatchGame& match, int characterId, int slide, float fade) {
    Frame(match, [&] {
        DrawOverDrawnTable(match);
        // Scales the fade to a veil of at most 50 for a fade of 1.0; 0.5 gives 25.
        OverlaySprite::Veil(static_cast<int>(fade * 50.0f));
        MessageWindows::DrawPlayerListPanels(match, slide);
        if (MatchGame::Hooks().drawCutIn) MatchGame::Hooks().drawCutIn(characterId, slide);
    });
}

void MatchFrames::RenderAbortiveDrawFrame(MatchGame& match) {
    Frame(match, [&] {
        DrawOverDrawnTable(match);
        OverlaySprite::Veil(match.counter);
        // Must come before the panel call, which is not passed the alpha as DrawWinResult is.
        Renderer::GetInstance()->overlayAlpha = OverlayAlphaFromCounter(match.counter);
        DrawPanels::DrawAbortiveDrawPanel(match);
    });
}

void MatchFrames::RenderExhaustiveDrawFrame(MatchGame& match) {
    Frame(match, [&] {
        DrawOverDrawnTable(match);
        OverlaySprite::Veil(match.counter);
        Renderer::GetInstance()->overlayAlpha = OverlayAlphaFromCounter(match.counter);
        DrawPanels::DrawExhaustiveDrawPanel(match);
    });
}

void MatchFrames::RenderQuitFadeFrame(MatchGame& match) {
    Frame(match, [&] {
        DrawOverDrawnTable(match);
        OverlaySprite::Veil(match.counter);
    });
}

// kNone never reaches Frame, so nothing is presented and a device reset stays unrecorded until the
// next frame that draws.
void MatchFrames::Draw(MatchGame& match, MatchFrame frame) {
    switch (frame) {
        case MatchFrame::kGuidance: RenderGuidanceFrame(match); break;
        case MatchFrame::kHandFade: RenderHandFadeFrame(match); break;
        case MatchFrame::kTable: RenderTableFrame(match); break;
        // The veil fraction comes from the match state, so the same builder serves the win states
        // before and after the score panels are veiled.
        case MatchFrame::kWinResult: RenderWinResultFrame(match, MatchGame::WinResultVeil(match.state)); break;
        case MatchFrame::kWinFade: RenderWinFadeFrame(match); break;
        case MatchFrame::kResultIn: RenderResultInFrame(match); break;
        case MatchFrame::kResultOut: RenderResultOutFrame(match); break;
        case MatchFrame::kShowcase: RenderShowcaseFrame(match); break;
        case MatchFrame::kMenu: RenderMenuFrame(match); break;
        case MatchFrame::kPlayerList:
            RenderPlayerListFrame(match, match.infoCharacter, match.infoSlide, match.infoFade);
            break;
        case MatchFrame::kAbortiveDraw: RenderAbortiveDrawFrame(match); break;
        case MatchFrame::kExhaustiveDraw: RenderExhaustiveDrawFrame(match); break;
        case MatchFrame::kQuitFade: RenderQuitFadeFrame(match); break;
        case MatchFrame::kNone: break;
    }
}
