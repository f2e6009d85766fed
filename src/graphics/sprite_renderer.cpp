/*
 * Turns sprite requests into pretransformed quads and hands them to the device as two-triangle
 * strips. The convenience calls convert their alpha, angle and scale forms and all end in Draw,
 * which scales the destination to the back buffer, then transforms the corners and works out
 * texture coordinates. Images of one piece go through the shared four-vertex buffer, while tiled
 * images send one quad per tile from the stack. CreateVertexBuffer has to succeed before
 * single-piece sprites or filled rectangles can be drawn, and again after each
 * ReleaseVertexBuffer.
 */
#include "graphics/sprite_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "options/config.h"
#include "graphics/renderer.h"
#include "graphics/texture_manager.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A percentage as an alpha fraction. Worked in double so that 10 % is 0.1, not a hair below
// (which would give alpha 25 instead of 26).
float PercentFraction(int percent) { return static_cast<float>(percent * 0.01); }

struct Corner {
    float x, y;
};

// Scales and rotates a corner about the centre, then adds the half-pixel shift.
Corner Transform(float x, float y, float cx, float cy, int scaleX, int scaleY, int angle) {
    // Scales are percentages, so 100 keeps the size and a negative value flips the axis about the
    // centre.
    float dx = (x - cx) * scaleX * 0.01f;
    float dy = (y - cy) * scaleY * 0.01f;
    // The angle is in degrees. Because y grows downwards, a positive angle turns clockwise on
    // screen: at 90 a point to the right of the centre moves below it.
    if (angle != 0) {
        const double rad = angle * kPi / 180.0;
        const float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
        const float rx = c * dx - s * dy, ry = s * dx + c * dy;
        dx = rx;
        dy = ry;
    }
    return {cx + dx + 0.5f, cy + dy + 0.5f};
}

// Fills the strip top-left, top-right, bottom-left, bottom-right. A mirrored quad (one negative
// scale) would turn its winding round and be culled; its columns are swapped so it stays facing.
void FillQuad(SpriteVertex* v, const Corner c[4], const float uv[4], uint32_t color, bool mirrored) {
    // The second row swaps left and right within each pair. Position and texture coordinate are
    // picked with the same index, so the picture stays the same and only the winding changes.
    static const int kOrder[2][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}};
    const float us[4] = {uv[0], uv[2], uv[0], uv[2]};
    const float vs[4] = {uv[1], uv[1], uv[3], uv[3]};
    for (int i = 0; i < 4; ++i) {
        int k = kOrder[mirrored ? 1 : 0][i];
        v[i] = {c[k].x, c[k].y, 0.0f, 1.0f, color, 0u, us[k], vs[k]};
    }
}

}  // namespace

// Rounds to nearest, so 0.5 gives 128 and 0.1 gives 26. The early returns keep the float in the
// range a byte can hold.
uint8_t AlphaByte(float fraction) {
    if (fraction >= 1.0f) return 255;
    if (fraction <= 0.0f) return 0;
    return static_cast<uint8_t>(fraction * 255.0f + 0.5f);
}

SpriteRenderer::~SpriteRenderer() { ReleaseVertexBuffer(); }

// The buffer holds a single quad and is refilled by each draw that uses it. Returns 1 on success,
// and 0 without a device or when the buffer cannot be made.
int SpriteRenderer::CreateVertexBuffer() {
    device_ = GetDevice();
    if (!device_) return 0;
    vertexBuffer_ = device_->CreateVertexBuffer(4 * sizeof(SpriteVertex), kSpriteFvf);
    return vertexBuffer_ ? 1 : 0;
}

// The device goes with the buffer: a mode switch destroys it, and drawing must not reach it
// before the next CreateVertexBuffer.
void SpriteRenderer::ReleaseVertexBuffer() {
    vertexBuffer_.reset();
    device_ = nullptr;
}

// The source is in image pixels and the destination in logical units as left, top, right, bottom.
// Returns 0 when there is no entry, no device or, for a one-piece image, no usable vertex buffer.
int SpriteRenderer::Draw(TextureEntry* entry, const float source[4], const float destination[4], uint32_t color,
                         int angle, int scaleX, int scaleY, int centreFlag) {
    if (!entry || !device_) return 0;
    const float left = destination[0] * scale, top = destination[1] * scale;
    const float right = destination[2] * scale, bottom = destination[3] * scale;
    const float cx = centreFlag ? 400.0f : (left + right) * 0.5f;
    const float cy = centreFlag ? 300.0f : (top + bottom) * 0.5f;
    // Two negative scales amount to a half turn, which keeps the winding, so only exactly one
    // negative scale counts as mirrored.
    const bool mirrored = (scaleX < 0) != (scaleY < 0);

    if (entry->pieces.size() == 1) {
        if (!vertexBuffer_) return 0;
        void* mem = nullptr;
        if (!vertexBuffer_->Lock(&mem)) return 0;
        const TexturePiece& p = entry->pieces[0];
        // A zero size is replaced by 1 so that the divisions below stay defined.
        const float pw = p.width ? static_cast<float>(p.width) : 1.0f, ph = p.height ? static_cast<float>(p.height) : 1.0f;
        Corner c[4] = {Transform(left, top, cx, cy, scaleX, scaleY, angle),
                       Transform(right, top, cx, cy, scaleX, scaleY, angle),
                       Transform(left, bottom, cx, cy, scaleX, scaleY, angle),
                       Transform(right, bottom, cx, cy, scaleX, scaleY, angle)};
        // Pixels become fractions of the piece: a source of 0 to 224 in a piece 256 wide gives u
        // from 0 to 0.875.
        const float uv[4] = {source[0] / pw, source[1] / ph, source[2] / pw, source[3] / ph};
        FillQuad(static_cast<SpriteVertex*>(mem), c, uv, color, mirrored);
        vertexBuffer_->Unlock();
        device_->SetVertexShader(kSpriteFvf);
        device_->SetStreamSource(0, vertexBuffer_.get(), sizeof(SpriteVertex));
        device_->DrawPrimitive(platform::PrimitiveType::TriangleStrip, 0, 2);
        return 1;
    }

    // Tiled image: one quad per tile. Tiles step by their size in back-buffer pixels.
    const float stepX = entry->tileWidth * scale, stepY = entry->tileHeight * scale;
    // These whole-number edges serve only the overlap test below; the texture coordinates use the
    // exact float source.
    const int sl = static_cast<int>(source[0]), st = static_cast<int>(source[1]);
    const int sr = static_cast<int>(source[2]), sb = static_cast<int>(source[3]);
    for (int r = 0; r < entry->tilesY; ++r) {
        for (int col = 0; col < entry->tilesX; ++col) {
            // Pieces are stored row by row, so with three columns the tile at row 1, column 2 is
            // piece 5. Tiles without a piece are skipped.
            const size_t index = static_cast<size_t>(r) * entry->tilesX + col;
            if (index >= entry->pieces.size()) continue;
            float x0 = left, x1 = right, y0 = top, y1 = bottom;
            // With several columns the tiles keep their own size instead of stretching to the
            // destination, and the last is cut at its right edge. For tiles 256 wide at scale 1
            // and a destination from 0 to 600, the columns cover 0 to 256, 256 to 512 and 512 to
            // 600. A single column takes the full destination width.
            if (entry->tilesX != 1) {
                x0 = left + col * stepX;
                x1 = std::min(left + (col + 1) * stepX, right);
            }
            if (entry->tilesY != 1) {
                y0 = top + r * stepY;
                y1 = std::min(top + (r + 1) * stepY, bottom);
            }
            const int tl = col * entry->tileWidth, tt = r * entry->tileHeight;
            const int tr = (col + 1) * entry->tileWidth, tb = (r + 1) * entry->tileHeight;
            // Skips a tile that shares no pixel with the source: the later of the two starts is
            // then at or past the earlier of the two ends.
            if (std::max(tl, sl) >= std::min(tr, sr) || std::max(tt, st) >= std::min(tb, sb)) continue;
            const TexturePiece& p = entry->pieces[index];
            const float pw = p.width ? static_cast<float>(p.width) : 1.0f, ph = p.height ? static_cast<float>(p.height) : 1.0f;
            float uv[4];
            if (entry->tilesX == 1) {
                uv[0] = source[0] / pw;
                uv[2] = source[2] / pw;
            } else {
                // The source edge is made relative to the tile and applies only in the tile it
                // falls in. With a source from 0 to 600 and pieces 256 wide, the third column
                // starts at 512 and ends at u 88/256, while the first two run from 0 to 1.
                uv[0] = tl <= source[0] ? (source[0] - tl) / pw : 0.0f;
                uv[2] = tr > source[2] ? (source[2] - tl) / pw : 1.0f;
            }
            if (entry->tilesY == 1) {
                const float fh = entry->pieces[0].height ? static_cast<float>(entry->pieces[0].height) : 1.0f;
                uv[1] = source[1] / fh;
                uv[3] = source[3] / fh;
            } else {
                uv[1] = tt <= source[1] ? (source[1] - tt) / ph : 0.0f;
                uv[3] = tb > source[3] ? (source[3] - tt) / ph : 1.0f;
            }
            // All tiles turn and scale about the same centre, so the image moves as one piece
            // rather than each tile spinning on its own.
            Corner c[4] = {Transform(x0, y0, cx, cy, scaleX, scaleY, angle), Transform(x1, y0, cx, cy, scaleX, scaleY, angle),
                           Transform(x0, y1, cx, cy, scaleX, scaleY, angle), Transform(x1, y1, cx, cy, scaleX, scaleY, angle)};
            SpriteVertex v[4];
            FillQuad(v, c, uv, color, mirrored);
            device_->SetTexture(0, p.texture.get());
            device_->SetVertexShader(kSpriteFvf);
            device_->DrawPrimitiveUP(platform::PrimitiveType::TriangleStrip, 2, v, sizeof(SpriteVertex));
        }
    }
    return 1;
}

// Fills left, top, right, bottom, or the whole 800x600 area when rect is null. Coordinates are
// multiplied by scale only under the low-resolution option.
int SpriteRenderer::FillRect(const float* rect, int alphaPercent, uint32_t color) {
    if (!device_ || !vertexBuffer_) return 0;
    void* mem = nullptr;
    if (!vertexBuffer_->Lock(&mem)) return 0;
    float l = 0, t = 0, r = 800, b = 600;
    if (rect) {
        l = rect[0];
        t = rect[1];
        r = rect[2];
        b = rect[3];
    }
    if (Config::GetInstance()->GetOption(kOptionLowResolution)) {
        l *= scale;
        t *= scale;
        r *= scale;
        b *= scale;
    }
    // The percentage is not clamped, so callers must keep it in 0..100. The division truncates: 50
    // gives 127.
    const uint32_t diffuse = (static_cast<uint32_t>((alphaPercent * 255) / 100) << 24) | (color & 0xFFFFFF);
    SpriteVertex* v = static_cast<SpriteVertex*>(mem);
    v[0] = {l, t, 0.0f, 1.0f, diffuse, 0u, 0.0f, 0.0f};
    v[1] = {r, t, 0.0f, 1.0f, diffuse, 0u, 0.0f, 0.0f};
    v[2] = {l, b, 0.0f, 1.0f, diffuse, 0u, 0.0f, 0.0f};
    v[3] = {r, b, 0.0f, 1.0f, diffuse, 0u, 0.0f, 0.0f};
    vertexBuffer_->Unlock();
    // Unbinds the texture so that a sprite drawn earlier does not show through the plain colour.
    device_->SetTexture(0, nullptr);
    device_->SetVertexShader(kSpriteFvf);
    device_->SetStreamSource(0, vertexBuffer_.get(), sizeof(SpriteVertex));
    device_->DrawPrimitive(platform::PrimitiveType::TriangleStrip, 0, 2);
    return 1;
}

int SpriteRenderer::DrawAlphaF(TextureEntry* entry, const float source[4], const float destination[4], float alpha,
                               int angle, int scaleX, int scaleY) {
    return Draw(entry, source, destination, (static_cast<uint32_t>(AlphaByte(alpha)) << 24) | 0xFFFFFF, angle, scaleX,
                scaleY, 0);
}

// The alpha word packs two things: the low byte is the percentage and the top bit becomes Draw's
// centre flag. 0x80000064 therefore means 100 percent with the flag set. A low byte above 100 ends
// up as full alpha.
int SpriteRenderer::DrawAlphaPercent(TextureEntry* entry, const float source[4], const float destination[4],
                                     int alphaWord, int angle, int scaleX, int scaleY) {
    const float alpha = PercentFraction(alphaWord & 0xFF);
    return Draw(entry, source, destination, (static_cast<uint32_t>(AlphaByte(alpha)) << 24) | 0xFFFFFF, angle, scaleX,
                scaleY, (static_cast<uint32_t>(alphaWord) & 0x80000000u) ? 1 : 0);
}

int SpriteRenderer::DrawRectInt(SpriteRectInt r) {
    const float src[4] = {float(r.srcLeft), float(r.srcTop), float(r.srcRight), float(r.srcBottom)};
    const float dst[4] = {float(r.dstLeft), float(r.dstTop), float(r.dstRight), float(r.dstBottom)};
    return Draw(r.entry, src, dst, (static_cast<uint32_t>(AlphaByte(PercentFraction(r.alpha))) << 24) | 0xFFFFFF, r.angle,
                r.scaleX, r.scaleY, 0);
}

// One factor serves both axes, so a negative scale gives a half turn and never a mirrored quad.
int SpriteRenderer::DrawScaled(SpriteScaled r) {
    const float src[4] = {float(r.src[0]), float(r.src[1]), float(r.src[2]), float(r.src[3])};
    const float dst[4] = {float(r.dst[0]), float(r.dst[1]), float(r.dst[2]), float(r.dst[3])};
    // Truncates the scale's exact value (0.57f, just below 0.57, is 56 percent).
    const int pct = static_cast<int>(static_cast<double>(r.scale) * 100.0);
    return Draw(r.entry, src, dst, (static_cast<uint32_t>(AlphaByte(PercentFraction(r.alpha))) << 24) | 0xFFFFFF, r.angle, pct,
                pct, 0);
}
