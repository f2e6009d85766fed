#pragma once
// The back-buffer pixels a clear or draw may change.

#include <cstdint>

#include "platform/gl_damage.h"

namespace platform {

// A rectangle corner of a clear as a pixel coordinate (non-finite and huge values clamp).
int ToPixel(float v);

// The pixels a draw may change: the box around its vertices on screen (two pixels more each way
// for lines, points, the half-pixel shift and rounding), inside the viewport. Screen-space
// vertices are read as they are; others are transformed by world x viewProj into the viewport vp
// (view is its pixels), and count as the whole viewport when one lies at or behind the eye.
PixelRect DrawBounds(uint32_t fvf, const uint8_t* vertices, uint32_t stride, uint32_t vertexCount,
                     const uint16_t* indices, uint32_t indexCount, const PixelRect& view, const Matrix& world,
                     const Matrix& viewProj, const Viewport& vp);

}  // namespace platform
