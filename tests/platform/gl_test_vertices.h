#pragma once
// Vertex layouts the GL device tests draw with.

#include <cstdint>

#include "platform/gpu.h"

namespace gl_test {

// A screen-space vertex with colours and one texture coordinate.
struct SpriteV {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};
constexpr uint32_t kSpriteFvf = platform::kFvfXyzRhw | platform::kFvfDiffuse | platform::kFvfSpecular | platform::kFvfTex1;

// A model-space vertex with a normal, for lit draws.
struct LitV {
    float x, y, z;
    float nx, ny, nz;
};

}  // namespace gl_test
