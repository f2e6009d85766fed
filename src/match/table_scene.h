#pragma once
// The 3D part of every match frame: the table, each player's hand, melds, discards and riichi
// stick, the dead wall with its build animation and the first-dealer marker, every tile one draw
// of the tile model with the face of its tile code; then the table-side overlays.

#include <array>

#include "rules/tile_code.h"

class MatchGame;
class Player;

// A model's bounding box as the tile draw returns it: max x, y, z, then min x, y, z.
using ModelBox = std::array<float, 6>;

// Tile metrics from the tile model's box.
struct TileMetrics {
    float W = 0;   // width |max.x - min.x|
    float D = 0;   // depth |max.z - min.z|
    float Hy = 0;  // |max.y|
    float Hz = 0;  // |max.z|
    float maxX = 0;
};

class TableScene {
public:
    static const char* const kTileModel;     // 雀牌.x
    static const char* const kStickModel;    // 点棒.x
    static const char* const kMarkerModel;   // 起家マーク.x
    static const char* const kTableModel;    // table.x
    static const char* const kPlaceholder;   // mjtx0201.png

    // The face texture of a tile word; null for a word of none of the five kinds.
    static const char* TileFaceName(TileCode word);
    // The face of the first-dealer marker for a round wind and match length.
    static const char* DealerMarkerFace(int roundWind, int matchLength);
    // The first dealer's seat wind for a hand number (0 when there is none).
    static int FirstDealerWind(int handNumber);
    // The start x of the melds for the number of open kans among the four records.
    static float MeldStartX(int openKans);

    static TileMetrics GetTileMetrics();
    // The seat placement: translation(origin) x rotation of the table position.
    static void SetPlacement(int tablePosition, float x, float y, float z);

    static void DrawTable(MatchGame& match, int withMessageWindows);
    static void DrawTableMesh();
    // Draws one tile; euler may be null (no rotation). Returns the tile model's box, untransformed;
    // an empty box when the model is missing or the word has no kind.
    static ModelBox DrawTile(TileCode word, const float position[3], const float* euler, int alpha);
    static void DrawWall(const MatchGame& match);
    static void DrawDealerMarker(const Player& player);

    // The pieces of DrawTable, one player at a time (the win result draws melds its own way).
    static void DrawHand(MatchGame& match, Player& player, const TileMetrics& m);
    static void DrawMelds(const Player& player, const TileMetrics& m);
    static void DrawDiscards(const Player& player, const TileMetrics& m);
    static void DrawRiichiStick(const Player& player);
};
