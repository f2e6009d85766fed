// MatchGame: the drawing by state through the frame hook, and the drawing thread that keeps the
// table drawn while the computer seats plan their hands.

#include <chrono>

#include "match/match_game.h"

// ---------------------------------------------------------------------------------------------
// Drawing

MatchFrame MatchGame::FrameForState(int s) {
    switch (s) {
        case kStateGuidanceFirst:
        case kStateGuidance: return MatchFrame::kGuidance;
        case kStateFadeIn: return MatchFrame::kHandFade;
        case kStateWinShown:
        case kStateWinCount:
        case kStateWinSettled:
        case kStateWinScores:
        case kStateHandEnd: return MatchFrame::kWinResult;
        case kStateWinFade: return MatchFrame::kWinFade;
        case kStateStandings: return MatchFrame::kResultIn;
        case kStateStandingsOut: return MatchFrame::kResultOut;
        case kStateShowcase: return MatchFrame::kShowcase;
        case kStateMenu: return MatchFrame::kMenu;
        case kStateQuitDialog: return MatchFrame::kTable;
        case kStateQuitFade: return MatchFrame::kQuitFade;
        default: break;
    }
    if (s >= kStateDeal && s <= kStateMirrorOffer) return MatchFrame::kTable;
    if (s >= kStateInfoIn && s <= kStateInfoCardOut) return MatchFrame::kPlayerList;
    if (s >= kStateAbortiveShown && s <= kStateAbortiveFade) return MatchFrame::kAbortiveDraw;
    if (s >= kStateDrawShown && s <= kStateDrawFade) return MatchFrame::kExhaustiveDraw;
    return MatchFrame::kNone;
}

float MatchGame::WinResultVeil(int s) {
    return s == kStateWinShown || s == kStateWinCount ? 0.0f : 0.75f;
}

void MatchGame::Render() {
    const MatchFrame frame = FrameForState(state);
    if (frame == MatchFrame::kNone || !Hooks().drawFrame) return;
    Hooks().drawFrame(*this, frame);
}

void MatchGame::OnDeviceReset() {
    if (state == kStateShowcase && Hooks().showcaseDeviceReset) Hooks().showcaseDeviceReset();
}

// ---------------------------------------------------------------------------------------------
// Drawing thread

void MatchGame::RenderThreadProc() {
    if (Hooks().acquireContext) Hooks().acquireContext();
    while (drawThreadRun.load() == 1) {
        wallAnimation.Step();
        Render();
        // A real sleep: the platform sleep would move a fake clock that seeds the next deal.
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    if (Hooks().releaseContext) Hooks().releaseContext();
}

void MatchGame::StartDrawingThread() {
    // Without a window nothing draws, and the planning runs on this thread alone.
    if (!Hooks().drawFrame || drawThread_.joinable()) return;
    if (Hooks().releaseContext) Hooks().releaseContext();
    drawThreadRun.store(1);
    drawThread_ = std::thread([this] { RenderThreadProc(); });
}

void MatchGame::StopDrawingThread() {
    drawThreadRun.store(0);
    if (!drawThread_.joinable()) return;
    drawThread_.join();
    if (Hooks().acquireContext) Hooks().acquireContext();
}
