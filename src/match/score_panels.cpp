/*
 * Draws the seats' score panels and the round panel in the middle of the table, and prepares the
 * texture with the four nicknames. Panels are placed by a seat's table position, while names and
 * alphas go by the player's index, so the two must not be mixed. BuildPlayerNameTexture has to run
 * before names can appear, since drawing only cuts rows from its texture. DrawScorePanelsFaded
 * dims a panel as the mouse comes near; DrawSeatScorePanels ignores the mouse and adds the pending
 * change.
 */
#include "match/score_panels.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "characters/character_registry.h"
#include "graphics/text_surface.h"
#include "input/geometry.h"
#include "input/mouse.h"
#include "match/action_bar.h"
#include "match/match_game.h"
#include "match/overlay_sprite.h"
#include "match/table_scene.h"
#include "options/config.h"
#include "platform/text_encoding.h"
#include "rules/table_state.h"

const char* const ScorePanels::kRoundPanel = "\x83\x6f\x83\x62\x83\x4e\x83\x70\x83\x6c\x83\x8b.png";  // バックパネル.png
const char* const ScorePanels::kScorePanel =
    "\x83\x4c\x83\x83\x83\x89\x83\x4e\x83\x5e\x81\x5b\x93\x5f\x90\x94\x83\x70\x83\x6c\x83\x8b.png";  // キャラクター点数パネル.png
const char* const ScorePanels::kLetterFont =
    "\x83\x4c\x83\x83\x83\x89\x83\x4e\x83\x5e\x81\x5b\x96\xbc\x97\x70\x89\x70\x95\xb6\x8e\x9a\x83\x74\x83\x48\x83\x93\x83\x67"
    "01.png";  // キャラクター名用英文字フォント01.png
const char* const ScorePanels::kRuleMarkers = "zrvres53.png";
const char* const ScorePanels::kGuideButton = "zvqr0406.png";

namespace {

using S = OverlaySprite;

// Indexed by table position. A portrait point is its panel's origin plus (24, 25), so the two
// tables must be changed together.
constexpr float kOrigins[4][2] = {{304, 536}, {592, 276}, {304, 32}, {16, 276}};
constexpr float kPortraits[4][2] = {{328, 561}, {616, 301}, {328, 57}, {40, 301}};

// Winds 1 to 4 give 0, 64, 128 and 192; any other value falls back to the first glyph rather than
// reading outside the strip.
float WindGlyphX(int seatWind) { return seatWind >= 1 && seatWind <= 4 ? 64.0f * (seatWind - 1) : 0.0f; }

void DrawPanelBackground(TextureEntry* panel, const Player& p, float x, float y, int alpha) {
    // The 288x96 panel is drawn at half size, and so is the 64-pixel wind glyph in its lower right
    // corner.
    S::Percent(panel, 0, 0, 288, 96, x + 48, y, x + 192, y + 48, alpha);
    const float s = WindGlyphX(p.GetSeatWind());
    S::Percent(panel, s, 96, s + 64, 160, x + 160, y + 16, x + 192, y + 48, alpha);
}

constexpr int kNameFontHeight = 16;
constexpr int kNameRowWidth = 144;  // the part of a "NAMETEXTURE" row a panel shows

// A nickname as it goes into its row of "NAMETEXTURE": its whole characters, on one line, up to the
// width a panel shows. A name that wrapped, held a line-break mark, or ended on a byte that would
// take the mark after it as its partner would move the later seats' names into other rows.
std::string NameForRow(TextSurface& canvas, const char* name, size_t length) {
    std::string row;
    bool endsOnBackslash = false;  // the row's last character is a single-byte backslash
    for (size_t i = 0; i < length;) {
        const uint8_t b = static_cast<uint8_t>(name[i]);
        const bool lead = platform::IsCp932LeadByte(b);
        if (lead && i + 1 >= length) break;  // half a character
        if (!lead && !IsTextPrintable(b)) {  // drawn as nothing
            ++i;
            continue;
        }
        if (b == '\\' && endsOnBackslash) break;  // a line-break mark in the row ends the name
        const size_t n = lead ? 2 : 1;
        // The next character is tried on a copy, so when it makes the line too wide the row still
        // holds what fitted.
        std::string longer = row;
        longer.append(name + i, n);
        canvas.column = 0;  // measured as a line of its own
        if (canvas.MeasureTextWrapped(longer.c_str(), kNameFontHeight).x > kNameRowWidth) break;
        row.swap(longer);
        // Only the first byte is compared. The second byte of a double-byte character can also be
        // 0x5C in code page 932, and that one is no line-break mark.
        endsOnBackslash = b == '\\';
        i += n;
    }
    // A backslash left at the end would pair with the line-break mark that follows the row.
    if (endsOnBackslash) row.pop_back();
    return row;
}

// Rows are 16 high and follow the order of match.players, the order in which
// BuildPlayerNameTexture wrote them.
void DrawName(int index, float x, float y, int alpha) {
    S::Percent(S::Get("NAMETEXTURE"), 0, 16.0f * index, 144, 16.0f * index + 16, x + 64, y, x + 208, y + 16, alpha);
}

}  // namespace

void ScorePanels::PanelOrigin(int tablePosition, float* x, float* y) {
    *x = kOrigins[tablePosition & 3][0];
    *y = kOrigins[tablePosition & 3][1];
}

void ScorePanels::PortraitPoint(int tablePosition, float* x, float* y) {
    *x = kPortraits[tablePosition & 3][0];
    *y = kPortraits[tablePosition & 3][1];
}

// Within 100 pixels of the panel the alpha shrinks in proportion to the cursor's distance, then
// the opacity setting scales it. With alpha 100 and distance 50 the first step gives 50; setting 0
// makes that 40, setting 1 makes it 20, and any other setting hides the panel.
int ScorePanels::PanelAlpha(int alpha, int tablePosition, float cx, float cy, int opacitySetting) {
    float x, y;
    PanelOrigin(tablePosition, &x, &y);
    const FloatPoint quad[4] = {{x, y}, {x + 224, y}, {x + 224, y + 64}, {x, y + 64}};
    const float d = DistancePointToQuad(FloatPoint{cx, cy}, quad);
    int a = d <= 100.0f ? static_cast<int>(static_cast<float>(alpha) * d / 100.0f) : alpha;
    switch (opacitySetting) {
        case 0: a = a * 80 / 100; break;
        case 1: a = a * 40 / 100; break;
        default: a = 0; break;
    }
    return a;
}

void ScorePanels::BuildPlayerNameTexture(const MatchGame& match) {
    // Four nicknames of at most 255 bytes each and their line-break marks.
    TextSurface& canvas = Renderer::GetInstance()->nameCanvas;
    std::string text;
    text.reserve(4 * (CharacterProfile::kTextSize + 2));
    for (const Player& p : match.players) {
        // Zeroed for each player and one byte longer than the text, so the length scan below stays
        // inside the buffer.
        char nickname[CharacterProfile::kTextSize + 1] = {};
        CharacterRegistry::GetInstance()->CopyNickname(p.characterId, nickname);
        text += NameForRow(canvas, nickname, strnlen(nickname, CharacterProfile::kTextSize));
        // Added even after an empty name, so that the following seats keep their rows.
        text += "\\\\";
    }
    // NameForRow measures on this same canvas, so the clearing waits until all four names are
    // ready.
    canvas.Clear();
    canvas.DrawTextWrapped(text.c_str(), kNameFontHeight);
    if (TextureEntry* t = S::Get("NAMETEXTURE")) canvas.UploadTo(t);
}

// x is the left edge of the units cell, and higher digits go 16 pixels further left each. A value
// of 5 shows as "05", and 0 shows as "0", or as "00" with tensAlways.
void ScorePanels::DrawLetterFontNumber(int value, bool tensAlways, float x, float y, int alpha) {
    TextureEntry* font = S::Get(kLetterFont);
    const DigitCells cells = DigitCells::Of(value, tensAlways);
    for (int i = 0; i < cells.count; ++i) {
        const float left = x - 16.0f * cells.position[i];
        const float sx = 16.0f * cells.digit[i];
        S::Percent(font, sx, 16, sx + 16, 32, left, y, left + 16, y + 16, alpha);
    }
    if (cells.negative) {
        // The sign takes the cell left of the last digit drawn: for -1500 the leftmost digit is at
        // position 3, so the sign is at x - 64.
        const float left = x - 16.0f * (cells.leftmost + 1);
        S::Percent(font, 224, 80, 240, 96, left, y, left + 16, y + 16, alpha);
    }
}

void ScorePanels::DrawRoundPanel(const MatchGame& match, int alpha) {
    TextureEntry* t = S::Get(kRoundPanel);
    if (!t) return;
    const TableState* table = TableState::GetInstance();
    S::Percent(t, 0, 0, 336, 32, 232, 320, 568, 352, alpha);
    float w = 0;
    const int round = table->RoundWind;
    // With this option value only two glyphs are used: round winds 2 and 4 share the one at 96,
    // and the rest show the one at 0.
    if (Config::GetInstance()->GetOption(kOptionMatchLength) == 4) {
        w = (round == 2 || round == 4) ? 96.0f : 0.0f;
    } else if (round >= 1 && round <= 4) {
        w = 32.0f * (round - 1);
    }
    S::Percent(t, w, 32, w + 32, 64, 240, 320, 272, 352, alpha);
    // The hand glyphs follow the four wind glyphs, hence the base of 128; the mask keeps the
    // number within four cells, so hand 2 reads at 192.
    const float h = 128.0f + 32.0f * (table->HandNumber & 3);
    S::Percent(t, h, 32, h + 32, 64, 272, 320, 304, 352, alpha);
    // The units cell is fixed at left + 16, so a counter does not shift when its tens digit is
    // absent: 7 riichi sticks draw a single digit at 368. Values are held to 0 to 99.
    auto counter = [&](int value, float left) {
        const TwoDigits d = TwoDigits::Of(value);
        if (d.showTens) S::Percent(t, 16.0f * d.tens, 96, 16.0f * d.tens + 16, 120, left, 328, left + 16, 352, alpha);
        S::Percent(t, 16.0f * d.units, 96, 16.0f * d.units + 16, 120, left + 16, 328, left + 32, 352, alpha);
    };
    counter(table->RiichiSticks, 352);
    counter(table->DealerRepeats, 400);
    counter(table->LiveTilesLeft, 464);
    uint16_t a = 0, b = 0;
    match.GetViewToggles(&a, &b);
    const int setting = a & 0xFF;
    // The low byte picks one of three icons, with larger values using the third. Bit 15 switches
    // to the second icon set, 160 pixels to the right: setting 1 reads at 32, or at 192 with the
    // bit.
    float bx = 32.0f * (setting > 2 ? 2 : setting);
    if (a & 0x8000) bx += 160.0f;
    S::Percent(t, bx, 64, bx + 32, 96, 496, 320, 528, 352, alpha);
    const bool open = ActionBar::GetInstance()->open != 0;
    float ax = open ? 96.0f : 128.0f;
    if (b & 0x8000) ax += 160.0f;
    S::Percent(t, ax, 64, ax + 32, 96, 528, 320, 560, 352, alpha);
}

void ScorePanels::DrawSeatPortraits(const MatchGame& match, const int alphas[4]) {
    const platform::Vec2 scale{0.5f, 0.5f};
    for (int i = 0; i < MatchGame::kSeats; ++i) {
        const Player& p = match.players[i];
        platform::Vec2 at;
        PortraitPoint(p.tablePosition, &at.x, &at.y);
        // The alphas are percentages indexed by player, while PlayAnimation is given a fraction.
        CharacterRegistry::GetInstance()->PlayAnimation(p.characterId, -1, &at, static_cast<float>(alphas[i]) * 0.01f,
                                                        &scale);
    }
}

void ScorePanels::DrawScorePanelsFaded(const MatchGame& match, int alpha) {
    for (const Player& p : match.players) TableScene::DrawDealerMarker(p);
    // Set back to identity after the dealer markers and before the flat panels are drawn.
    Renderer::GetInstance()->worldMatrix = platform::Matrix::Identity();
    if (alpha != 0) {
        const Mouse* mouse = Mouse::GetInstance();
        const TableState* table = TableState::GetInstance();
        const Config* config = Config::GetInstance();
        TextureEntry* panel = S::Get(kScorePanel);
        TextureEntry* markers = S::Get(kRuleMarkers);
        int alphas[4] = {};
        for (int i = 0; i < MatchGame::kSeats; ++i) {
            const Player& p = match.players[i];
            float x, y;
            PanelOrigin(p.tablePosition, &x, &y);
            // Each seat's own distance to the mouse counts, so one panel can fade while the others
            // stay. The result is kept for the portraits, which are drawn after all panels.
            const int a = PanelAlpha(alpha, p.tablePosition, static_cast<float>(mouse->logicalX),
                                     static_cast<float>(mouse->logicalY), match.ViewSetting());
            alphas[i] = a;
            DrawPanelBackground(panel, p, x, y, a);
            DrawLetterFontNumber(p.points, false, x + 144, y + 16, a);
            const uint32_t markerAlpha = static_cast<uint32_t>(AlphaByte(static_cast<float>(a) / 100.0f)) << 24;
            // A green marker for a seat without a win; the next test adds a second marker beside
            // it, only while the round wind is 1.
            if (config->GetOption(kOptionNoWinSettlement) != 0x4000000u && p.wins == 0)
                S::Coloured(markers, 0, 0, 16, 16, x + 64, y + 16, x + 80, y + 32, markerAlpha | 0x00FF00u);
            if (table->RoundWind == 1 && config->GetOption(kOptionEastRoundNoWinPayment) != 0 && p.eastRoundWins == 0)
                S::Coloured(markers, 16, 0, 32, 16, x + 80, y + 16, x + 96, y + 32, markerAlpha | 0x00FFFFu);
            DrawName(i, x, y, a);
        }
        DrawSeatPortraits(match, alphas);
    }
    // Outside the test above and given the plain alpha, so the button does not react to the mouse
    // distance.
    S::Percent(S::Get(kGuideButton), 0, 0, 38, 38, 733, 29, 771, 67, alpha);
}

void ScorePanels::DrawSeatScorePanels(const MatchGame& match, int alpha) {
    if (alpha == 0) return;
    TextureEntry* panel = S::Get(kScorePanel);
    for (int i = 0; i < MatchGame::kSeats; ++i) {
        const Player& p = match.players[i];
        float x, y;
        PanelOrigin(p.tablePosition, &x, &y);
        // The background gets half the alpha, which leaves the numbers and the name stronger than
        // the panel behind them.
        DrawPanelBackground(panel, p, x, y, alpha / 2);
        TableScene::DrawDealerMarker(p);
        // Repeated for each seat because a dealer marker is drawn inside the loop, just before
        // this seat's numbers.
        Renderer::GetInstance()->worldMatrix = platform::Matrix::Identity();
        DrawLetterFontNumber(p.points, true, x + 144, y + 16, alpha);
        DrawLetterFontNumber(p.pendingChange, false, x + 144, y + 32, alpha);
        DrawName(i, x, y, alpha);
    }
}
