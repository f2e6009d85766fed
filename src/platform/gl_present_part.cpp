#include "platform/gl_present_part.h"

#include <algorithm>
#include <numeric>

namespace platform {

namespace {

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int CeilDiv(int a, int b) { return a >= 0 ? (a + b - 1) / b : -(-a / b); }

// One axis: src texels shown as dst pixels, texels [a1, a2) damaged. Writes the source texels
// [s1, s2), the pixels they are copied to [b1, b2) and the pixels shown [c1, c2).
bool Axis(int src, int dst, int a1, int a2, int* s1, int* s2, int* b1, int* b2, int* c1, int* c2) {
    const int g = std::gcd(src, dst), p = src / g, q = dst / g;
    if (p > 64 || q > 64) return false;
    // The pixels before texel 1's centre show texel 1, where texel 0's would be.
    if (a1 == 1) a1 = 0;
    const bool scaled = p != q;
    // A scaled pixel reads the texels around its own.
    const int k1 = std::max(0, FloorDiv(scaled ? a1 - 1 : a1, p));
    const int k2 = std::min(g, CeilDiv(scaled ? a2 + 1 : a2, p));
    if (k2 <= k1) return false;
    const int m1 = std::max(0, k1 - 1), m2 = std::min(g, k2 + 1);
    *s1 = m1 * p;
    *s2 = m2 * p;
    *b1 = m1 * q;
    *b2 = m2 * q;
    *c1 = k1 * q;
    *c2 = k2 * q;
    if (scaled) {
        // Pixel x filters the texels floor(u) and floor(u) + 1, u = (x + 1/2) p / q - 1/2: it
        // reads a damaged one when a1 - 1 <= u < a2.
        const int first = CeilDiv((2 * a1 - 1) * q - p, 2 * p), end = CeilDiv((2 * a2 + 1) * q - p, 2 * p);
        *c1 = std::max(*c1, first - 1);
        *c2 = std::min(*c2, end + 1);
        if (*c2 <= *c1) return false;
    }
    return true;
}

}  // namespace

bool PartOfPresent(const PixelRect& damage, int width, int height, const PresentRect& r, PresentPart* out) {
    if (damage.Empty() || r.width <= 0 || r.height <= 0) return false;
    PresentPart& o = *out;
    return Axis(width, r.width, damage.x1, damage.x2, &o.source.x1, &o.source.x2, &o.blit.x1, &o.blit.x2,
                &o.shown.x1, &o.shown.x2) &&
           Axis(height, r.height, damage.y1, damage.y2, &o.source.y1, &o.source.y2, &o.blit.y1, &o.blit.y2,
                &o.shown.y1, &o.shown.y2);
}

}  // namespace platform
