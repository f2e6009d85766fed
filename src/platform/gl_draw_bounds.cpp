#include "platform/gl_draw_bounds.h"

#include <cmath>
#include <cstring>

namespace platform {

int ToPixel(float v) {
    if (!(v > -1e9f)) return v != v ? 0 : -1000000000;
    if (!(v < 1e9f)) return 1000000000;
    return static_cast<int>(v);
}

PixelRect DrawBounds(uint32_t fvf, const uint8_t* vertices, uint32_t stride, uint32_t vertexCount,
                     const uint16_t* indices, uint32_t indexCount, const PixelRect& view) {
    if (!(fvf & kFvfXyzRhw) || vertexCount == 0) return view;
    for (uint32_t i = 0; i < indexCount; ++i)
        if (indices[i] >= vertexCount) return view;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (uint32_t i = 0; i < vertexCount; ++i) {
        float p[2];
        std::memcpy(p, vertices + static_cast<size_t>(i) * stride, sizeof p);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return view;
        if (i == 0 || p[0] < x1) x1 = p[0];
        if (i == 0 || p[0] > x2) x2 = p[0];
        if (i == 0 || p[1] < y1) y1 = p[1];
        if (i == 0 || p[1] > y2) y2 = p[1];
    }
    const PixelRect box{ToPixel(std::floor(x1)) - 2, ToPixel(std::floor(y1)) - 2, ToPixel(std::ceil(x2)) + 2,
                        ToPixel(std::ceil(y2)) + 2};
    return box.Within(view);
}

}  // namespace platform
