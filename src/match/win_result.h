#pragma once
// The result of a won hand over the darkened table: han and fu, limit class, points, the list of
// scored yaku (or yakuman) with their han, and a top view of the winner's hand, melds, dora and
// ura dora.

#include "rules/tile_code.h"

class MatchGame;

class WinResult {
public:
    static const char* const kDigits;     // zrvres26.png
    static const char* const kNames;      // zrvres25.png
    static const char* const kMoreNames;  // zrvres24.png

    // The tile after an indicator in the dora order, with the indicator's flags.
    static TileCode DoraOf(TileCode indicator);
    // The source row of the limit-class label, -1 for a class that has none.
    static int LimitClassRow(int limitClass);
    // The line cell of line n: its name rectangle's left and top.
    static void LineCell(int n, float* x, float* y);

    static void DrawWinResult(const MatchGame& match, int alpha);
    static void DrawYakuLine(int code, int value, int* counter);
    static void DrawHandView(const MatchGame& match, int alpha);
};
