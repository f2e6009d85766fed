#pragma once
// The match overlays that show the players as characters: the speech window that slides in at a
// seat, the final standings with their closing lines, and the player list of four panels.

#include <cstdint>

class MatchGame;
struct TextureEntry;

class MessageWindows {
public:
    static const char* const kWindow;  // キャラクターメッセージウインドウ.png
    // How long a text rebuilder waits before it builds again, in milliseconds.
    static constexpr uint32_t kRebuildInterval = 3000;

    static void DrawOutlined(TextureEntry* texture, const float source[4], const float destination[4], uint32_t argb);
    static void DrawLetterFontName(int characterId, int rightAligned, const float rect[4], float alpha);
    static void DrawMessageWindow(int index, int characterId, int animation, float ax, float ay, int mirrored,
                                  float alpha);
    // The anchor of a seat's window for its table position and speech timer.
    static void SeatAnchor(int tablePosition, float speechTimer, float* ax, float* ay, int* mirrored);
    static void DrawSeatMessageWindows(const MatchGame& match);
    // The rebuilders run at most once every 3000 ms unless forced.
    static void BuildSpeechTextures(const MatchGame& match, bool force = false);
    static void BuildStandingsTextures(const MatchGame& match, bool force = false);
    static void DrawStandings(const MatchGame& match, float t);
    static void BuildPlayerMessageTextures(const MatchGame& match);
    static void DrawPlayerListPanels(const MatchGame& match, int slide);
    // Both rebuilders back to "never built" (a new match, tests).
    static void ResetRebuildTimes();
};
