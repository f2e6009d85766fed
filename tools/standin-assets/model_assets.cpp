// Stand-in models of the table scene, as text .x files of our own, and the textures they name:
// the tile (its bounding box gives the tile metrics: 2.25 wide, 1.6 thick, 3.0 deep, centred on the
// origin, lying face up), the riichi stick, the die, the table (its top at y = 0) and the
// first-dealer marker.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_encoding.h"
#include "platform/xfile_writer.h"
#include "resources/archive_writer.h"
#include "standin_picture.h"

namespace {

using platform::Vec3;
using platform::Vec4;
using platform::XMaterialDesc;
using platform::XMeshDesc;
using standin::Bytes;

// A stand-in picture that also draws round pips.
struct Texture : standin::Picture {
    using Picture::Picture;
    void Disc(float cx, float cy, float r, uint32_t colour) {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                if (dx * dx + dy * dy <= r * r) image.pixels[static_cast<size_t>(y) * image.width + x] = colour;
            }
    }
    // One character centred in the whole picture.
    void Glyph(const char* utf8, int height, uint32_t colour) { Label(0, 0, image.width, image.height, utf8, height, colour); }
};

XMaterialDesc Colour(float r, float g, float b, const char* texture = "", float power = 0) {
    XMaterialDesc m;
    m.diffuse[0] = r, m.diffuse[1] = g, m.diffuse[2] = b, m.diffuse[3] = 1;
    m.power = power;
    m.texture = texture;
    return m;
}

Bytes ModelFile(XMeshDesc mesh) {
    const auto text = platform::WriteXText({platform::XHeaderObject(), platform::XMeshObject(mesh)});
    return Bytes(text.begin(), text.end());
}

// Faces in XBoxMesh order: +y, -y, +x, -x, +z, -z.

// The tile's size follows the table layout: twelve discards a row from x -12.4 end as far right
// of the seat's centre line as they start left of it (11 W = 24.8), so the rows of neighbouring
// seats keep apart, and a called meld ending at x 30, z -32 stays on the table in sight. Faces:
// the face texture on top; the back amber and the sides ivory, each with a darker rim, so that
// tiles side by side (the dead wall, a face-down dora or ura row) show their edges and never
// melt into the green cloth.
Bytes TileModel() {
    const uint32_t faces[6] = {0, 2, 1, 1, 1, 1};
    XMeshDesc m = platform::XBoxMesh("tile", {-1.125f, -0.8f, -1.5f}, {1.125f, 0.8f, 1.5f}, faces, nullptr);
    m.materials = {Colour(1, 1, 1, "mjtx0201.png", 10), Colour(1, 1, 1, "tile_side.png"), Colour(1, 1, 1, "tile_back.png")};
    // The faces glow a little of their own, so that a hand standing upright under the lights from
    // above still shows light faces with clear glyphs.
    const float glow[3] = {0.6f, 0.45f, 0.35f};
    for (int i = 0; i < 3; ++i) m.materials[i].emissive[0] = m.materials[i].emissive[1] = m.materials[i].emissive[2] = glow[i];
    return ModelFile(m);
}

Bytes StickModel() {
    // Long along y and thin along z in its own space: the scene turns it by (90, 90, 0) so that it
    // lies along x on the table, its -z face up.
    const uint32_t faces[6] = {1, 1, 1, 1, 1, 0};
    XMeshDesc m = platform::XBoxMesh("stick", {-0.4f, -5.0f, -0.3f}, {0.4f, 5.0f, 0.0f}, faces, nullptr);
    m.materials = {Colour(1, 1, 1, "mjtx0108.png"), Colour(0.95f, 0.95f, 0.95f)};
    return ModelFile(m);
}

// The die's faces from its atlas of 3 x 2 cells: 1 2 3 on the top row, 4 5 6 below. Up (+y) shows
// 1, -y 6, +x 4, -x 3, +z 2, -z 5, so opposite faces add up to 7.
Bytes DieModel() {
    auto cell = [](int n) {
        const float u = static_cast<float>((n - 1) % 3) / 3.0f, v = static_cast<float>((n - 1) / 3) / 2.0f;
        return Vec4{u, v, u + 1.0f / 3.0f, v + 0.5f};
    };
    const uint32_t faces[6] = {0, 0, 0, 0, 0, 0};
    const Vec4 uv[6] = {cell(1), cell(6), cell(4), cell(3), cell(2), cell(5)};
    XMeshDesc m = platform::XBoxMesh("die", {-0.6f, -0.6f, -0.6f}, {0.6f, 0.6f, 0.6f}, faces, uv);
    m.materials = {Colour(1, 1, 1, "dice.png", 20)};
    return ModelFile(m);
}

Bytes TableModel() {
    const uint32_t faces[6] = {0, 1, 1, 1, 1, 1};
    XMeshDesc m = platform::XBoxMesh("table", {-55, -3, -55}, {55, 0, 55}, faces, nullptr);
    m.uvs.clear();
    m.materials = {Colour(0.15f, 0.5f, 0.25f), Colour(0.35f, 0.2f, 0.1f)};
    return ModelFile(m);
}

Bytes DealerMarkerModel() {
    const uint32_t faces[6] = {0, 1, 1, 1, 1, 1};
    XMeshDesc m = platform::XBoxMesh("marker", {-2.5f, -0.25f, -2.5f}, {2.5f, 0.25f, 2.5f}, faces, nullptr);
    m.materials = {Colour(1, 1, 1, "mjtx0005.png"), Colour(0.6f, 0.1f, 0.1f)};
    return ModelFile(m);
}

Bytes DiceTexture() {
    constexpr int kCell = 64;
    Texture t(kCell * 3, kCell * 2, 0xFFF8F8F8u);
    // Pip positions on a 3 x 3 grid (column, row) for each number.
    static const int kPips[6][6][2] = {
        {{1, 1}},
        {{0, 0}, {2, 2}},
        {{0, 0}, {1, 1}, {2, 2}},
        {{0, 0}, {2, 0}, {0, 2}, {2, 2}},
        {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}},
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}},
    };
    for (int n = 1; n <= 6; ++n) {
        const int cx = ((n - 1) % 3) * kCell, cy = ((n - 1) / 3) * kCell;
        t.Fill(cx, cy, cx + kCell, cy + 1, 0xFFB0B0B0u);
        t.Fill(cx, cy, cx + 1, cy + kCell, 0xFFB0B0B0u);
        for (int p = 0; p < n; ++p) {
            const float x = cx + 14.0f + kPips[n - 1][p][0] * 18.0f, y = cy + 14.0f + kPips[n - 1][p][1] * 18.0f;
            t.Disc(x, y, n == 1 ? 10.0f : 6.0f, n == 1 ? 0xFFD01010u : 0xFF202020u);
        }
    }
    return t.Png();
}

Bytes TileFaceTexture() {
    Texture t(64, 86, 0xFFF4F0E0u);
    t.Box(0, 0, 64, 86, 0xFFF4F0E0u, 0xFF8C8470u);
    t.Box(1, 1, 63, 85, 0xFFF4F0E0u, 0xFFB8B0A0u);
    // As the other honours' faces (match_screen_assets.cpp): one thickened glyph filling the face.
    t.BoldLabel(0, 0, 64, 86, "東", 54, 0xFF101010u, 2.0f);
    return t.Png();
}

// A side or the back of a tile: a fill inside a two-texel rim.
Bytes TileRimTexture(uint32_t fill, uint32_t rim) {
    Texture t(32, 32, fill);
    t.Box(0, 0, 32, 32, fill, rim);
    t.Box(1, 1, 31, 31, fill, rim);
    return t.Png();
}

Bytes StickTexture() {
    Texture t(16, 128, 0xFFFFFFFFu);
    t.Disc(8, 64, 5, 0xFFD01010u);
    return t.Png();
}

Bytes MarkerTexture(const char* wind) {
    Texture t(64, 64, 0xFFF0D060u);
    t.Fill(0, 0, 64, 3, 0xFF802020u);
    t.Fill(0, 61, 64, 64, 0xFF802020u);
    t.Glyph(wind, 40, 0xFF802020u);
    return t.Png();
}

}  // namespace

bool AddModelAssets(ArchiveWriter& archive) {
    const struct {
        const char* utf8Name;
        Bytes bytes;
    } files[] = {
        {"雀牌.x", TileModel()},
        {"点棒.x", StickModel()},
        {"サイコロ.x", DieModel()},
        {"table.x", TableModel()},
        {"起家マーク.x", DealerMarkerModel()},
        {"mjtx0201.png", TileFaceTexture()},
        {"tile_side.png", TileRimTexture(0xFFF0EAD8u, 0xFF8C8470u)},
        {"tile_back.png", TileRimTexture(0xFFD89028u, 0xFF6A3C08u)},
        {"mjtx0108.png", StickTexture()},
        {"mjtx0005.png", MarkerTexture("東")},
        {"mjtx0006.png", MarkerTexture("南")},
        {"mjtx0008.png", MarkerTexture("西")},
        {"mjtx0007.png", MarkerTexture("北")},
        {"dice.png", DiceTexture()},
    };
    for (const auto& f : files)
        if (f.bytes.empty() || !archive.Add(platform::Utf8ToCp932(f.utf8Name), f.bytes)) return false;
    return true;
}
