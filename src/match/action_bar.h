#pragma once
// The in-game strip of ten buttons along the bottom of the screen through which the human
// declares calls, riichi and wins, passes, opens the system menu or the player-info overlay, or
// quits. It slides in when the match opens it, reports the pressed button as a code, and slides
// out. Mode 0 is the full bar; modes 1 (nine kinds) and 2 (mirror-discard win) use two buttons.

// Codes the bar reports.
enum ActionBarCode : int {
    kBarNone = 0,
    kBarPon = 1,
    kBarChi = 2,
    kBarKan = 3,
    kBarRiichi = 4,
    kBarTsumo = 5,
    kBarRon = 6,
    kBarMenu = 7,
    kBarPass = 8,
    kBarQuit = 11,
    kBarNineKindsDraw = 12,
    kBarNineKindsPlayOn = 13,
    kBarMirrorAccept = 14,
    kBarMirrorDecline = 15,
    kBarPlayerInfo = 16,
};

class ActionBar {
public:
    static constexpr int kCells = 10;
    static constexpr float kSlideIn = 20.5f;
    static constexpr float kScrollMin = -57.5f;
    // The panel of modes 0 and 1, and that of mode 2.
    static const char* const kPanelTexture;
    static const char* const kMirrorTexture;

    static ActionBar* GetInstance();
    static void DestroyInstance();

    // The code of cell `cell` (0-9) in `mode`, 0 for a cell that does nothing.
    static int CellCode(int mode, int cell);
    // The enable word that cell `cell` reads in `mode`.
    static int CellEnableWord(int mode, int cell);
    // The cell (0-9) whose area holds the logical point strictly inside, or -1.
    static int CellAt(int x, int y);

    void Reset();
    void SetMode(int newMode) { mode = newMode; }
    // The first ten words of the human's action state (quit, menu, info, pon, chi, kan, riichi,
    // tsumo, ron, pass); the match copies them every tick while the bar is open.
    void SetEnableWords(const int words[kCells]);
    // One logic step: a code when a button closed the bar (kept while it slides out), else 0.
    int Update();
    int IsSliding() const;
    float GetSlideRatio() const;
    // The camera tilt that follows the bar.
    float GetOffset() const;
    void HandleWheel(int wheelStep);
    // Draws the strip and its cells; changes nothing.
    void Draw() const;

    int open = 0;
    int enable[kCells] = {1, 1, 1, 0, 0, 0, 0, 0, 0, 1};
    int pressedCode = 0;
    float slide = 0.0f;  // 0 (out) to 20.5 (in)
    float scroll = 0.0f;  // 0 to -57.5
    int mode = 0;
    int slidIn = 0;

private:
    ActionBar() = default;
};
