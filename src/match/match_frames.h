#pragma once
// The frame builders of the match: each checks the device, clears, draws the layers of its match
// state in a fixed order and presents. Drawing only: the match state is read, never changed.

#include "match/match_hooks.h"

class MatchGame;

class MatchFrames {
public:
    // overlayAlpha from the fade counter: counter x 100 / 45, at most 100.
    static int OverlayAlphaFromCounter(int counter);

    // The whole frame of the given builder (MatchGame::Render's drawing hook).
    static void Draw(MatchGame& match, MatchFrame frame);

    static void RenderGuidanceFrame(MatchGame& match);
    static void RenderHandFadeFrame(MatchGame& match);
    static void RenderTableFrame(MatchGame& match);
    static void RenderWinResultFrame(MatchGame& match, float v);
    static void RenderWinFadeFrame(MatchGame& match);
    static void RenderResultInFrame(MatchGame& match);
    static void RenderResultOutFrame(MatchGame& match);
    static void RenderShowcaseFrame(MatchGame& match);
    static void RenderMenuFrame(MatchGame& match);
    static void RenderPlayerListFrame(MatchGame& match, int characterId, int slide, float fade);
    static void RenderAbortiveDrawFrame(MatchGame& match);
    static void RenderExhaustiveDrawFrame(MatchGame& match);
    static void RenderQuitFadeFrame(MatchGame& match);

    // After any release of the device resources the textures the match filled come back blank:
    // the seat names, the seats' speech, the standings and the player list are filled again.
    static void RebuildAfterReset(MatchGame& match);
    // Forgets which release was last seen (a new renderer, tests).
    static void ForgetResets();
};
