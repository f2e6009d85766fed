#pragma once
// Which of the human's hand tiles lies under the mouse cursor: a ray from the camera through the
// cursor is tested against one box per hand slot, the boxes of tiles lying flat at the human's
// hand origin. The discard by click and the raised tile under the cursor rely on it.

#include <functional>

#include "platform/d3dx.h"
#include "rules/tile_code.h"

class HandTilePicker {
public:
    static constexpr int kSlots = 14;

    // The tile model's file name.
    static const char* const kTileModelName;

    // The slot 1-14 of the nearest hand tile under the cursor, 0 for none: the installed provider's
    // answer when there is one, else the ray cast with the renderer's view, the device's
    // projection, the mouse's logical position and the tile model's box.
    static int PickHandTile(const TileCode hand[kSlots]);

    // The ray cast itself, for a cursor in logical 800x600 units. boxMin and boxMax are the tile
    // model's box in its own space.
    static int PickHandTileWith(const TileCode hand[kSlots], const platform::Vec3& boxMin, const platform::Vec3& boxMax,
                                const platform::Matrix& projection, const platform::Matrix& view, int cursorX,
                                int cursorY);

    // Replaces the whole pick (tests, computer play of the human seat); empty restores the ray cast.
    static void SetProvider(std::function<int(const TileCode* hand)> provider);
    // The tile model's bounding box; false when the model is missing. Unset, the model cache's box
    // of the tile model. When it fails or gives an empty box (a model that did not load), the
    // fixed tile metrics below are used, so the human can still discard.
    static void SetTileBoxSource(std::function<bool(platform::Vec3* boxMin, platform::Vec3* boxMax)> source);
    // The box of a tile of the fixed metrics: 2.6 wide, 2.0 thick and 3.5 deep, centred.
    static void FallbackTileBox(platform::Vec3* boxMin, platform::Vec3* boxMax);
    // The box the ray cast uses now: the model's, or the fallback.
    static void TileBox(platform::Vec3* boxMin, platform::Vec3* boxMax);
};
