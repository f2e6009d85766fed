#pragma once
// Rectangles of back-buffer pixels, and the few that cover what changed in a frame.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gpu.h"

namespace platform {

// A rectangle of back-buffer pixels, [x1, x2) x [y1, y2), rows from the top.
struct PixelRect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool Empty() const { return x2 <= x1 || y2 <= y1; }
    void Add(const PixelRect& r) {
        if (r.Empty()) return;
        if (Empty()) {
            *this = r;
            return;
        }
        x1 = std::min(x1, r.x1);
        y1 = std::min(y1, r.y1);
        x2 = std::max(x2, r.x2);
        y2 = std::max(y2, r.y2);
    }
    PixelRect Within(const PixelRect& r) const {
        return {std::max(x1, r.x1), std::max(y1, r.y1), std::min(x2, r.x2), std::min(y2, r.y2)};
    }
};

// A few rectangles covering the changed pixels: rectangles that overlap or nearly touch are
// merged, and past four the two whose union grows least.
struct DamageList {
    static constexpr size_t kMax = 4;
    static constexpr int kNear = 8;
    std::vector<PixelRect> rects;

    static int64_t Area(const PixelRect& r) { return r.Empty() ? 0 : int64_t(r.x2 - r.x1) * (r.y2 - r.y1); }
    static bool Near(const PixelRect& a, const PixelRect& b) {
        return a.x1 <= b.x2 + kNear && b.x1 <= a.x2 + kNear && a.y1 <= b.y2 + kNear && b.y1 <= a.y2 + kNear;
    }
    bool Empty() const { return rects.empty(); }
    void Clear() { rects.clear(); }
    int64_t TotalArea() const {
        int64_t a = 0;
        for (const PixelRect& r : rects) a += Area(r);
        return a;
    }
    void Add(PixelRect r) {
        if (r.Empty()) return;
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < rects.size(); ++i) {
                if (!Near(rects[i], r)) continue;
                r.Add(rects[i]);
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
        rects.push_back(r);
        while (rects.size() > kMax) {
            size_t bi = 0, bj = 1;
            int64_t best = -1;
            for (size_t i = 0; i < rects.size(); ++i)
                for (size_t j = i + 1; j < rects.size(); ++j) {
                    PixelRect u = rects[i];
                    u.Add(rects[j]);
                    const int64_t growth = Area(u) - Area(rects[i]) - Area(rects[j]);
                    if (best < 0 || growth < best) {
                        best = growth;
                        bi = i;
                        bj = j;
                    }
                }
            PixelRect u = rects[bi];
            u.Add(rects[bj]);
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bi));
            Add(u);
        }
    }
};

// The viewport's pixels inside a buffer of the given size.
inline PixelRect ViewportRect(const Viewport& vp, uint32_t width, uint32_t height) {
    const int64_t x2 = int64_t(vp.x) + vp.width, y2 = int64_t(vp.y) + vp.height;
    return PixelRect{static_cast<int>(std::min<int64_t>(vp.x, width)), static_cast<int>(std::min<int64_t>(vp.y, height)),
                     static_cast<int>(std::min<int64_t>(x2, width)), static_cast<int>(std::min<int64_t>(y2, height))};
}

}  // namespace platform
