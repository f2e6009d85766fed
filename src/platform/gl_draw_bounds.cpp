#include "platform/gl_draw_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

int ToPixel(float v) {
    if (!(v > -1e9f)) return v != v ? 0 : -1000000000;
    if (!(v < 1e9f)) return 1000000000;
    return static_cast<int>(v);
}

namespace {

// The pixels around the box [x1, x2] x [y1, y2], two more each way, inside view.
PixelRect PaddedBox(double x1, double y1, double x2, double y2, const PixelRect& view) {
    auto pixel = [](double v) { return ToPixel(static_cast<float>(std::clamp(v, -1e9, 1e9))); };
    const PixelRect box{pixel(std::floor(x1)) - 2, pixel(std::floor(y1)) - 2, pixel(std::ceil(x2)) + 2,
                        pixel(std::ceil(y2)) + 2};
    return box.Within(view);
}

// The box of a model draw's vertices on screen, transformed as the vertex shader does (the
// row-vector product vertex x world x view x projection, rows from the top); the whole viewport
// when a vertex lies at or behind the eye, where the projection does not keep the draw inside
// its vertices' box. The vertices the indices name, or all when there are no indices.
PixelRect ModelBounds(const Matrix& world, const Matrix& viewProj, const Viewport& vp, const uint8_t* vertices,
                      uint32_t stride, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                      const PixelRect& view) {
    double m[4][4];  // world x viewProj, in double so that the box does not depend on rounding
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double v = 0;
            for (int k = 0; k < 4; ++k) v += double(world.m[r][k]) * viewProj.m[k][c];
            m[r][c] = v;
        }
    const bool indexed = indexCount > 0 && indexCount < vertexCount;
    const uint32_t n = indexed ? indexCount : vertexCount;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (uint32_t i = 0; i < n; ++i) {
        float p[3];
        std::memcpy(p, vertices + static_cast<size_t>(indexed ? indices[i] : i) * stride, sizeof p);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return view;
        double clip[4];
        for (int c = 0; c < 4; ++c) clip[c] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + m[3][c];
        if (!(clip[3] > 1e-6)) return view;
        const double x = vp.x + (clip[0] / clip[3] + 1.0) * 0.5 * vp.width;
        const double y = vp.y + (1.0 - clip[1] / clip[3]) * 0.5 * vp.height;
        if (i == 0 || x < x1) x1 = x;
        if (i == 0 || x > x2) x2 = x;
        if (i == 0 || y < y1) y1 = y;
        if (i == 0 || y > y2) y2 = y;
    }
    return PaddedBox(x1, y1, x2, y2, view);
}

}  // namespace

PixelRect DrawBounds(uint32_t fvf, const uint8_t* vertices, uint32_t stride, uint32_t vertexCount,
                     const uint16_t* indices, uint32_t indexCount, const PixelRect& view, const Matrix& world,
                     const Matrix& viewProj, const Viewport& vp) {
    if (vertexCount == 0) return view;
    for (uint32_t i = 0; i < indexCount; ++i)
        if (indices[i] >= vertexCount) return view;
    if (!(fvf & kFvfXyzRhw))
        return ModelBounds(world, viewProj, vp, vertices, stride, vertexCount, indices, indexCount, view);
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
    return PaddedBox(x1, y1, x2, y2, view);
}

}  // namespace platform
