/*
 * Turns the cursor into a ray in world space and finds the nearest hand tile it hits. PickHandTile
 * gathers the inputs, unless an installed provider answers instead: TileBox gives the tile size,
 * the device the projection, the renderer the view and the mouse the cursor. PickHandTileWith then
 * does the geometry from its arguments alone. The provider and the box source are shared by all
 * callers and stay until replaced.
 */
#include "match/hand_tile_picker.h"

#include <cmath>

#include "graphics/model_cache.h"
#include "graphics/renderer.h"
#include "input/mouse.h"

using platform::Matrix;
using platform::Vec3;

namespace {

std::function<int(const TileCode*)> g_provider;
std::function<bool(Vec3*, Vec3*)> g_tileBoxSource;

bool HasValidKind(TileCode tile) {
    switch (TileKind(tile)) {
        case kKindCharacters:
        case kKindCircles:
        case kKindBamboo:
        case kKindWinds:
        case kKindDragons: return true;
        default: return false;
    }
}

bool ModelBoundingBox(Vec3* boxMin, Vec3* boxMax) {
    ModelEntry* entry = ModelCache::GetInstance()->GetModel(HandTilePicker::kTileModelName);
    if (!entry || !entry->model) return false;
    float box[6];
    entry->model->GetBoundingBox(box);  // max x, y, z, then min x, y, z
    *boxMax = {box[0], box[1], box[2]};
    *boxMin = {box[3], box[4], box[5]};
    return true;
}

Vec3 Row(const Matrix& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

}  // namespace

const char* const HandTilePicker::kTileModelName = "\x90\x9d\x94\x76.x";  // 雀牌.x

void HandTilePicker::SetProvider(std::function<int(const TileCode* hand)> provider) { g_provider = std::move(provider); }

void HandTilePicker::SetTileBoxSource(std::function<bool(Vec3* boxMin, Vec3* boxMax)> source) {
    g_tileBoxSource = std::move(source);
}

void HandTilePicker::FallbackTileBox(Vec3* boxMin, Vec3* boxMax) {
    *boxMin = {-1.3f, -1.0f, -1.75f};
    *boxMax = {1.3f, 1.0f, 1.75f};
}

void HandTilePicker::TileBox(Vec3* boxMin, Vec3* boxMax) {
    Vec3 lo, hi;
    const bool found = g_tileBoxSource ? g_tileBoxSource(&lo, &hi) : ModelBoundingBox(&lo, &hi);
    // One flat side is enough to reject the box: with no extent in x, the slot boxes would all lie
    // on one spot.
    if (found && lo.x != hi.x && lo.y != hi.y && lo.z != hi.z) {
        *boxMin = lo;
        *boxMax = hi;
        return;
    }
    FallbackTileBox(boxMin, boxMax);
}

int HandTilePicker::PickHandTile(const TileCode hand[kSlots]) {
    if (g_provider) return g_provider(hand);
    Vec3 boxMin, boxMax;
    TileBox(&boxMin, &boxMax);
    platform::Device* device = GetDevice();
    // Without a device, a 45-degree field of view at 4:3 stands in.
    const Matrix projection = device ? device->GetTransform(platform::TransformType::Projection)
                                     : platform::MatrixPerspectiveFovLH(0.7853982f, 4.0f / 3.0f, 1.0f, 400.0f);
    const Mouse* mouse = Mouse::GetInstance();
    return PickHandTileWith(hand, boxMin, boxMax, projection, Renderer::GetInstance()->viewMatrix, mouse->logicalX,
                            mouse->logicalY);
}

int HandTilePicker::PickHandTileWith(const TileCode hand[kSlots], const Vec3& boxMin, const Vec3& boxMax,
                                     const Matrix& projection, const Matrix& view, int cursorX, int cursorY) {
    // The box of the first slot: at the hand origin, raised by one tile thickness.
    const Matrix origin = platform::MatrixTranslation(-24.4f, std::fabs(boxMin.y - boxMax.y), -30.0f);
    Vec3 cornerMax = platform::Vec3TransformCoord(boxMax, origin);
    Vec3 cornerMin = platform::Vec3TransformCoord(boxMin, origin);
    const float width = std::fabs(boxMax.x - boxMin.x);

    Matrix inverse;
    if (!platform::MatrixInverse(view, &inverse)) return 0;
    if (projection.m[0][0] == 0.0f || projection.m[1][1] == 0.0f) return 0;
    // Maps x from 0-800 onto -1 to 1 and y from 0-600 onto 1 to -1, then divides out the
    // projection scale, hence the zero test above. Cursor (400, 300) gives about (0, 0), a ray
    // straight ahead.
    const float vx = (2.0f * static_cast<float>(cursorX) * 0.00125f - 1.0f) / projection.m[0][0];
    const float vy = -(2.0f * static_cast<float>(cursorY) * 0.0016666667f - 1.0f) / projection.m[1][1];
    // The first three rows of the inverse view are the camera's right, up and forward axes in
    // world space; row 3 is its position.
    const Vec3 direction = Row(inverse, 0) * vx + Row(inverse, 1) * vy + Row(inverse, 2);
    const Vec3 rayOrigin = Row(inverse, 3);

    float best = 10000000.0f;
    int result = 0;
    for (int i = 0; i < kSlots; ++i) {
        // Skipping also leaves out the shift by one width at the end of the loop, so the next tile
        // closes the gap while the result still counts slots: with only slots 1 and 3 filled, the
        // second box reports 3.
        if (!HasValidKind(hand[i])) continue;
        const Vec3 lo{std::fmin(cornerMin.x, cornerMax.x), std::fmin(cornerMin.y, cornerMax.y),
                      std::fmin(cornerMin.z, cornerMax.z)};
        const Vec3 hi{std::fmax(cornerMin.x, cornerMax.x), std::fmax(cornerMin.y, cornerMax.y),
                      std::fmax(cornerMin.z, cornerMax.z)};
        if (platform::BoxBoundProbe(lo, hi, rayOrigin, direction)) {
            const Vec3 centre = (cornerMin + cornerMax) * 0.5f;
            const float distance = platform::Vec3Length(centre - rayOrigin);
            // Measured to the box centre, not to the point hit; on a tie the lower slot stays.
            if (distance < best) {
                best = distance;
                result = i + 1;
            }
        }
        cornerMax.x += width;
        cornerMin.x += width;
    }
    return result;
}
