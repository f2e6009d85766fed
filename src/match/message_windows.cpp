/*
 * Draws the players' speech windows, the final standings and the player list, and builds the text
 * textures they show. Text is first written on a canvas of the renderer and uploaded to a named
 * texture; the draw methods then cut their lines out of that texture, so a build has to come
 * before the draw that reads it. Speech and standings builds are throttled by two file-level
 * clocks, while the player list is rebuilt on request and also leaves its text rectangles in the
 * renderer. DrawStandings refreshes the closing lines itself but relies on others to call
 * BuildStandingsTextures.
 */
#include "match/message_windows.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "characters/character_registry.h"
#include "match/match_game.h"
#include "match/overlay_sprite.h"
#include "match/score_panels.h"
#include "match/seat_speech.h"
#include "platform/clock.h"

const char* const MessageWindows::kWindow =
    "\x83\x4c\x83\x83\x83\x89\x83\x4e\x83\x5e\x81\x5b\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x83\x45\x83\x43\x83\x93"
    "\x83\x68\x83\x45.png";  // キャラクターメッセージウインドウ.png

namespace {

using S = OverlaySprite;

// A time stamp per rebuilder; unset means never built.
struct RebuildClock {
    bool built = false;
    uint32_t at = 0;
    // Answering true also stamps the clock, so the caller must build right after asking. A forced
    // build restarts the wait too: built at 10000, an unforced call at 12999 is refused and one at
    // 13000 goes through.
    bool Due(bool force) {
        const uint32_t now = platform::TimeGetTime();
        // Unsigned difference: the millisecond clock wraps.
        if (!force && built && now - at < MessageWindows::kRebuildInterval) return false;
        built = true;
        at = now;
        return true;
    }
};
// Separate clocks, so that building the closing lines does not hold back the standings lines, or
// the reverse.
RebuildClock g_speechClock;
RebuildClock g_standingsClock;

// The letter font has glyphs for the bytes 32 to 127 (six rows of sixteen).
bool HasLetterGlyph(unsigned char c) { return c >= 32 && c < 32 + 16 * 6; }

// The length stops at the field's size, so a text that fills its array with no terminator is not
// read past its end.
std::string Bounded(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

uint32_t WhiteWithAlpha(float alpha) { return static_cast<uint32_t>(AlphaByte(alpha)) << 24 | 0xFFFFFFu; }

// Names 0 to 3 hold the standings lines by player index, 4 the closing line of first place and 5
// that of fourth. The index is not checked.
const char* ScoreTextureName(int i) {
    static const char* const kNames[6] = {"SCORETEXTURE01", "SCORETEXTURE02", "SCORETEXTURE03",
                                          "SCORETEXTURE04", "SCORETEXTURE05", "SCORETEXTURE06"};
    return kNames[i];
}

// First place speaks whether human or computer, fourth place only when it is a computer seat.
// Builder and drawer both ask here, so they agree on which closing lines exist.
bool HasClosingLine(const Player& p) {
    if (p.speechText[0] == '\0') return false;
    return p.placing == 1 || (p.placing == 4 && p.isCpu);
}

}  // namespace

void MessageWindows::ResetRebuildTimes() {
    g_speechClock = {};
    g_standingsClock = {};
}

// Draws the text eight times, shifted by one pixel in each direction, in the given colour, then
// once unshifted in black with the same alpha. The result is black lettering with a coloured rim.
void MessageWindows::DrawOutlined(TextureEntry* texture, const float source[4], const float destination[4],
                                  uint32_t argb) {
    if (!texture) return;
    static const int kOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    SpriteRenderer& sprites = Renderer::GetInstance()->sprites;
    S::Bind(texture);
    for (const auto& o : kOffsets) {
        const float d[4] = {destination[0] + o[0], destination[1] + o[1], destination[2] + o[0], destination[3] + o[1]};
        sprites.Draw(texture, source, d, argb, 0, 100, 100, 0);
    }
    // The mask keeps the alpha byte and clears the colour: 0x80FFFFFF becomes 0x80000000. This
    // copy must come last, or the shifted ones would cover it.
    sprites.Draw(texture, source, destination, argb & 0xFF000000u, 0, 100, 100, 0);
}

// Writes the character's idName in 16-pixel letters, 94 below the top of the rectangle. Just the
// left and top of rect are used; the name is neither wrapped nor cut at the right edge.
void MessageWindows::DrawLetterFontName(int characterId, int rightAligned, const float rect[4], float alpha) {
    const CharacterProfile* profile = CharacterRegistry::GetInstance()->GetName(characterId);
    if (!profile) return;
    const std::string name = Bounded(profile->idName, sizeof(profile->idName));
    TextureEntry* font = S::Get(ScorePanels::kLetterFont);
    const float top = rect[1] + 94.0f;
    auto glyph = [&](unsigned char c, float x) {
        // The font sheet starts at byte 32 with sixteen glyphs to a row: 'A' is 65, so 33 cells
        // in, which is column 1, row 2, at (16, 32).
        const float sx = 16.0f * ((c - 32) % 16), sy = 16.0f * ((c - 32) / 16);
        S::Fraction(font, sx, sy, sx + 16, sy + 16, x, top, x + 16, top + 16, alpha);
    };
    if (rightAligned) {
        float x = rect[0] + 200.0f;
        // Right alignment places the last letter first and walks left. The index is unsigned, so
        // it is tested before it is decremented; an empty name ends the loop at once. Bytes
        // without a glyph take up no cell.
        for (size_t i = name.size(); i-- > 0;) {
            const unsigned char c = static_cast<unsigned char>(name[i]);
            if (!HasLetterGlyph(c)) continue;
            glyph(c, x);
            x -= 16.0f;
        }
    } else {
        float x = rect[0];
        for (unsigned char c : name) {
            if (!HasLetterGlyph(c)) continue;
            glyph(c, x);
            x += 16.0f;
        }
    }
}

// The anchor (ax, ay) belongs to the character, who stands 48 pixels in from one side of the
// 320-wide window: the right side normally, the left when mirrored. With ax 512 and no mirroring
// the window spans 240 to 560.
void MessageWindows::DrawMessageWindow(int index, int characterId, int animation, float ax, float ay, int mirrored,
                                       float alpha) {
    const float left = mirrored ? ax - 48.0f : ax - 272.0f;
    S::Fraction(S::Get(kWindow), 0, 0, 320, 120, left, ay - 64, left + 320, ay + 56, alpha);
    const platform::Vec2 at{ax, ay + 56.0f};
    CharacterRegistry::GetInstance()->PlayAnimation(characterId, animation, &at, alpha, nullptr);
    const float t = mirrored ? ax + 48.0f : ax - 272.0f;
    const float source[4] = {0, 0, 256, 120};
    const float text[4] = {t + 8, ay - 56, t + 264, ay + 64};
    DrawOutlined(S::Get(SeatSpeech::MessageTextureName(index & 3)), source, text, WhiteWithAlpha(alpha));
    DrawLetterFontName(characterId, mirrored, text, alpha);
}

// The timer is squared, so the window speeds up as it slides in, and fmin stops it at its resting
// place. At timer 5 the square is 25: position 0 has risen from 642 to 617, and position 1, which
// moves four times as fast, has gone from 1056 to 956.
void MessageWindows::SeatAnchor(int tablePosition, float speechTimer, float* ax, float* ay, int* mirrored) {
    const float s = speechTimer * speechTimer;
    switch (tablePosition & 3) {
        case 0: *ax = 512; *ay = 522 + 120 - std::fmin(s, 120.0f); *mirrored = 0; break;
        case 1: *ax = 736 + 320 - std::fmin(4 * s, 320.0f); *ay = 296; *mirrored = 0; break;
        case 2: *ax = 288; *ay = 92 - 120 + std::fmin(s, 120.0f); *mirrored = 1; break;
        default: *ax = 66 - 320 + std::fmin(4 * s, 320.0f); *ay = 296; *mirrored = 1; break;
    }
}

void MessageWindows::DrawSeatMessageWindows(const MatchGame& match) {
    for (const Player& p : match.players) {
        // A negative animation number means the seat has no speech window.
        if (p.speechAnimation < 0) continue;
        float ax, ay;
        int mirrored;
        SeatAnchor(p.tablePosition, p.speechTimer, &ax, &ay, &mirrored);
        DrawMessageWindow(p.tablePosition, p.characterId, p.speechAnimation, ax, ay, mirrored, 1.0f);
    }
}

void MessageWindows::BuildSpeechTextures(const MatchGame& match, bool force) {
    // The clock is stamped even when no player has a closing line, so the next unforced attempt
    // still waits the full interval.
    if (!g_speechClock.Due(force)) return;
    TextSurface& canvas = Renderer::GetInstance()->messageCanvas;
    for (const Player& p : match.players) {
        if (!HasClosingLine(p)) continue;
        const std::string text = Bounded(p.speechText, sizeof(p.speechText));
        canvas.Clear();
        canvas.DrawTextBoxAdvance(1, text.c_str(), 208, 128, 16);
        // The slot follows the placing, not the player index, and DrawStandings picks it by the
        // same test.
        if (TextureEntry* t = S::Get(ScoreTextureName(p.placing == 1 ? 4 : 5))) canvas.UploadTo(t);
    }
}

void MessageWindows::BuildStandingsTextures(const MatchGame& match, bool force) {
    if (!g_standingsClock.Due(force)) return;
    TextSurface& canvas = Renderer::GetInstance()->standingsCanvas;
    for (int i = 0; i < MatchGame::kSeats; ++i) {
        const Player& p = match.players[i];
        // An int prints in at most 11 characters; with two double-byte marks and the terminator
        // that is 16 bytes, well inside the buffers.
        char points[32], difference[32];
        std::snprintf(points, sizeof(points), "\x81\x40%8d\x81\x40", p.points);       // "　%8d　"
        std::snprintf(difference, sizeof(difference), "\x81\x69%8d\x81\x6a", p.points - 30000);  // "（%8d）"
        std::string text = Bounded(p.characterName, sizeof(p.characterName));
        // Two backslashes are the text surface's line-break mark. They put name, points and
        // difference on rows of 24 pixels, which DrawStandings cuts at 0, 24 and 48.
        text += "\\\\";
        text += points;
        text += "\\\\";
        text += difference;
        text += "\\\\";
        canvas.Clear();
        canvas.DrawTextWrapped(text.c_str(), 24);
        if (TextureEntry* t = S::Get(ScoreTextureName(i))) canvas.UploadTo(t);
    }
}

// t runs from 0 to 1 and drives both the fade and the slide of the closing-line windows.
void MessageWindows::DrawStandings(const MatchGame& match, float t) {
    BuildSpeechTextures(match);
    CharacterRegistry* registry = CharacterRegistry::GetInstance();
    TextureEntry* panel = S::Get(ScorePanels::kScorePanel);
    for (int i = 0; i < MatchGame::kSeats; ++i) {
        const Player& p = match.players[i];
        // Clamped so that an unset or odd placing still lands on one of the four rows and on a
        // valid place glyph.
        const int place = p.placing < 1 ? 1 : (p.placing > 4 ? 4 : p.placing);
        const float y = 92.0f + 104.0f * (place - 1), Y = 47.0f + 104.0f * (place - 1);
        const platform::Vec2 portrait{92.0f, y};
        registry->PlayAnimation(p.characterId, -1, &portrait, t, nullptr);
        S::Fraction(panel, 0, 0, 288, 96, 140, y - 48, 428, y + 48, t * 0.5f);
        S::Fraction(panel, 64.0f * (place - 1), 160, 64.0f * place, 224, 364, y - 16, 428, y + 48, t * 0.75f);
        TextureEntry* lines = S::Get(ScoreTextureName(i));
        S::Fraction(lines, 0, 0, 256, 24, 144, Y, 400, Y + 24, t);
        S::Fraction(lines, 0, 24, 256, 48, 144, Y + 34, 400, Y + 58, t);
        // Exactly 30000 points counts as not having lost, so the difference is white; below that
        // it is red.
        const uint32_t colour = static_cast<uint32_t>(AlphaByte(t)) << 24 | (p.points >= 30000 ? 0xFFFFFFu : 0xFF0000u);
        S::Coloured(lines, 0, 48, 256, 72, 144, Y + 60, 400, Y + 84, colour);
        if (!HasClosingLine(p)) continue;
        // The closing windows come in from the right: the left edge is at 784 for t = 0, 624 for t
        // = 0.5 and 464 for t = 1.
        const float u = 320.0f * (1.0f - t);
        const float W = p.placing == 1 ? 44.0f : 356.0f;
        S::Fraction(S::Get(kWindow), 0, 0, 320, 120, 464 + u, W, 784 + u, W + 120, t * 0.75f);
        const platform::Vec2 at{736.0f + u, W + 121.0f};
        registry->PlayAnimation(p.characterId, p.speechAnimation, &at, t, nullptr);
        const float source[4] = {0, 0, 256, 120};
        const float text[4] = {472 + u, W + 8, 728 + u, W + 128};
        DrawOutlined(S::Get(ScoreTextureName(p.placing == 1 ? 4 : 5)), source, text, WhiteWithAlpha(t));
        DrawLetterFontName(p.characterId, 0, text, t);
    }
}

void MessageWindows::BuildPlayerMessageTextures(const MatchGame& match) {
    Renderer* renderer = Renderer::GetInstance();
    // Emptied first because DrawPlayerListPanels finds its rectangles by position: entries left
    // from an earlier build would shift the new ones.
    renderer->panelTextRects.clear();
    TextSurface& canvas = renderer->speechCanvas;
    for (int i = 0; i < MatchGame::kSeats; ++i) {
        const Player& p = match.players[i];
        char difference[16];
        std::snprintf(difference, sizeof(difference), "(%d)", p.points - 30000);
        const std::string lines[3] = {Bounded(p.characterName, sizeof(p.characterName)), std::to_string(p.points),
                                      difference};
        canvas.Clear();
        for (int k = 0; k < 3; ++k) {
            const int height = k == 0 ? 20 : 30;
            // The rectangle is stored in the order name, points, difference, which gives index 3i
            // + k. It is stored even when the texture below is not found, so the count stays at
            // twelve.
            renderer->panelTextRects.push_back(canvas.TextOut(height, lines[k].c_str()));
            canvas.NewLine(height);
        }
        // These are the textures DrawMessageWindow reads for speech, addressed here by player
        // index and there by table position.
        if (TextureEntry* t = S::Get(SeatSpeech::MessageTextureName(i))) canvas.UploadTo(t);
    }
}

void MessageWindows::DrawPlayerListPanels(const MatchGame& match, int slide) {
    const std::deque<TextRect>& rects = Renderer::GetInstance()->panelTextRects;
    // Three rectangles per player, indexed 3i..3i+2; an unbuilt list draws nothing.
    if (rects.size() < 12) return;
    const float f = match.infoFade;
    const int hovered = match.infoHoverRow;
    TextureEntry* panel = S::Get(ScorePanels::kScorePanel);
    CharacterRegistry* registry = CharacterRegistry::GetInstance();
    const platform::Vec2 scale{1.0f, 1.0f};
    for (int i = 0; i < MatchGame::kSeats; ++i) {
        const Player& p = match.players[i];
        const float y = 136.0f + 104.0f * i;
        float a;
        if (slide < 1 || slide > 199) {
            a = f;
        } else {
            // During the slide the panels dim towards the middle and recover: with f = 1, slide 1
            // gives 0.9925, slide 100 gives 0.25 and slide 199 gives 0.9925 again. The 0.25 is
            // added after the fade, so it remains even when f is 0.
            a = f * std::fabs((slide - 100) * 0.01f) * 0.75f + 0.25f;
        }
        // Hover rows count from 1, so a value of 0 matches no panel and all four are dimmed.
        if (hovered != i + 1) a *= 0.75f;
        const platform::Vec2 portrait{88.0f, y};
        registry->PlayAnimation(p.characterId, -1, &portrait, a, &scale);
        S::Fraction(panel, 0, 0, 288, 96, 136, y - 48, 424, y + 48, a);
        const int wind = p.GetSeatWind();
        const float s = wind >= 1 && wind <= 4 ? 64.0f * (wind - 1) : 0.0f;
        S::Fraction(panel, s, 96, s + 64, 160, 360, y - 16, 424, y + 48, a);

        TextureEntry* text = S::Get(SeatSpeech::MessageTextureName(i));
        const uint8_t alphaByte = AlphaByte(a);
        auto line = [&](const TextRect& r, float left, float top, uint32_t rgb) {
            const float w = static_cast<float>(r.right - r.left), h = static_cast<float>(r.bottom - r.top);
            const float src[4] = {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                                  static_cast<float>(r.bottom)};
            const uint32_t argb = static_cast<uint32_t>(alphaByte) << 24 | rgb;
            // Drawn twice, the second time one pixel to the right, to thicken the strokes.
            for (int bold = 0; bold < 2; ++bold) {
                const float dst[4] = {left + bold, top, left + bold + w, top + h};
                S::Bind(text);
                if (text) Renderer::GetInstance()->sprites.Draw(text, src, dst, argb, 0, 100, 100, 0);
            }
        };
        const TextRect& name = rects[3 * i];
        const TextRect& points = rects[3 * i + 1];
        const TextRect& difference = rects[3 * i + 2];
        line(name, 144, y - 40, 0xFFFFFF);
        // Subtracting the measured width fixes the right edge, at 338 here and 352 for the
        // difference: a number 70 wide starts at 268.
        line(points, 338.0f - (points.right - points.left), y - 12, p.points < 1 ? 0xFF0000 : 0x000000);
        line(difference, 352.0f - (difference.right - difference.left), y + 18,
             p.points <= 30000 ? 0xFF0000 : 0x000000);
    }
}
