#pragma once
// The 2D overlays drawn over the table in almost every match frame: the round panel in the middle
// of the table, each seat's score panel (fading as the cursor comes near), and during the win
// result the seat panels with the pending score change.

class MatchGame;
class Player;

class ScorePanels {
public:
    static const char* const kRoundPanel;  // バックパネル.png
    static const char* const kScorePanel;  // キャラクター点数パネル.png
    static const char* const kLetterFont;  // キャラクター名用英文字フォント01.png
    static const char* const kRuleMarkers; // zrvres53.png
    static const char* const kGuideButton; // zvqr0406.png

    // Panel origin and portrait point by table position.
    static void PanelOrigin(int tablePosition, float* x, float* y);
    static void PortraitPoint(int tablePosition, float* x, float* y);
    // The alpha of a seat's panel for the cursor at (cx, cy) and the opacity setting.
    static int PanelAlpha(int alpha, int tablePosition, float cx, float cy, int opacitySetting);

    static void BuildPlayerNameTexture(const MatchGame& match);
    static void DrawRoundPanel(const MatchGame& match, int alpha);
    static void DrawScorePanelsFaded(const MatchGame& match, int alpha);
    static void DrawSeatScorePanels(const MatchGame& match, int alpha);
    static void DrawSeatPortraits(const MatchGame& match, const int alphas[4]);
    // A number in the letter font, right-aligned with its units cell at (x, y)-(x + 16, y + 16).
    static void DrawLetterFontNumber(int value, bool tensAlways, float x, float y, int alpha);
};
