#pragma once
// Draws every 2D element: textured quads cut from named textures with a colour, an angle and
// scale percentages, and plain coloured rectangles. Positions are logical 800x600 units with the
// centre at (400,300); `scale` maps them onto the back buffer. Vertices are pretransformed, so the
// 3D transforms, lights and depth of the table scene do not affect sprites.

#include <cstdint>
#include <memory>

#include "platform/gpu.h"

struct TextureEntry;

struct SpriteVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    uint32_t specular;
    float u, v;
};
static_assert(sizeof(SpriteVertex) == 32);

constexpr uint32_t kSpriteFvf = platform::kFvfXyzRhw | platform::kFvfDiffuse | platform::kFvfSpecular | platform::kFvfTex1;

// An alpha fraction as a colour's alpha byte.
uint8_t AlphaByte(float fraction);

struct SpriteRectInt {
    TextureEntry* entry;
    int srcLeft, srcTop, srcRight, srcBottom;
    int dstLeft, dstTop, dstRight, dstBottom;
    int alpha;  // percent
    int angle;
    int scaleX, scaleY;
};

struct SpriteScaled {
    TextureEntry* entry;
    int src[4];
    int dst[4];
    int unused0;
    uint8_t alpha;  // percent; the rest of its word is not used
    uint8_t unusedAlpha[3];
    int unused1, unused2;
    uint16_t angle;
    float scale;
};

class SpriteRenderer {
public:
    SpriteRenderer() = default;
    ~SpriteRenderer();
    SpriteRenderer(const SpriteRenderer&) = delete;
    SpriteRenderer& operator=(const SpriteRenderer&) = delete;

    int CreateVertexBuffer();
    void ReleaseVertexBuffer();
    bool HasVertexBuffer() const { return vertexBuffer_ != nullptr; }

    int Draw(TextureEntry* entry, const float source[4], const float destination[4], uint32_t color, int angle,
             int scaleX, int scaleY, int centreFlag);
    int FillRect(const float* rectangle, int alphaPercent, uint32_t color);
    int DrawAlphaF(TextureEntry* entry, const float source[4], const float destination[4], float alpha, int angle,
                   int scaleX, int scaleY);
    int DrawAlphaPercent(TextureEntry* entry, const float source[4], const float destination[4], int alphaWord,
                         int angle, int scaleX, int scaleY);
    int DrawRectInt(SpriteRectInt record);
    int DrawScaled(SpriteScaled record);

    float scale = 1.0f;

private:
    std::unique_ptr<platform::VertexBuffer> vertexBuffer_;
    platform::Device* device_ = nullptr;
};
