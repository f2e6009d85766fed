#pragma once
// The panels of a hand that ends without a winner (abortive and exhaustive draw), and the two
// full-screen overlays that frame the final standings.

class MatchGame;

class DrawPanels {
public:
    static const char* const kMenuPanel;  // メニューパネル.png

    // The label cell of the sheet for an abort kind (0 or any other kind: (160,200)).
    static void LabelCell(int abortKind, float* x, float* y);
    static void DrawAbortiveDrawPanel(const MatchGame& match);
    static void DrawExhaustiveDrawPanel(const MatchGame& match);
    static void DrawResultOverlayIn();
    static void DrawResultOverlayOut();

private:
    static void DrawLabelPanel(int abortKind, float top);
};
