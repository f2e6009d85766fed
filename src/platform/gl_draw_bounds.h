#pragma once
// The back-buffer pixels a clear or draw may change.

#include <cstdint>

#include "platform/gl_damage.h"

namespace platform {

// A rectangle corner of a clear as a pixel coordinate (non-finite and huge values clamp).
int ToPixel(float v);

// The pixels a draw may change: for screen-space vertices the box around them (a pixel more each
// way for lines, points and the half-pixel shift), else the whole viewport.
PixelRect DrawBounds(uint32_t fvf, const uint8_t* vertices, uint32_t stride, uint32_t vertexCount,
                     const uint16_t* indices, uint32_t indexCount, const PixelRect& view);

}  // namespace platform
