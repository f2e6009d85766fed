// The pixels a GL draw may change, as the held frame compares and redraws them: the screen box of
// its vertices, transformed as the vertex shader transforms them.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/d3dx.h"
#include "platform/gl_draw_bounds.h"

namespace {

using platform::Matrix;
using platform::PixelRect;

struct Position {
    float x, y, z;
};

// w = z: a point at depth z is seen at (x/z, y/z); depth 0 is the eye.
Matrix Perspective() {
    Matrix m;
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[2][3] = 1.0f;
    return m;
}

struct Case {
    const char* name;
    std::vector<Position> vertices;
    std::vector<uint16_t> indices;
    Matrix world, viewProj;
    platform::Viewport viewport;
    PixelRect expected;
};

TEST(GlDrawBoundsTest, AModelDrawIsBoundedByItsVerticesOnScreen) {
    const Matrix id = platform::MatrixIdentity();
    const platform::Viewport screen{0, 0, 800, 600, 0, 1};
    const platform::Viewport right{400, 100, 400, 300, 0, 1};
    const std::vector<Position> square = {{-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}};
    const Case cases[] = {
        // x -0.5..0.5 is pixels 200..600, y 0.5..-0.5 rows 150..450 (rows run top-down); 2 px more.
        {"flat square", square, {}, id, id, screen, {198, 148, 602, 452}},
        {"moved by its world", square, {}, platform::MatrixTranslation(0.5f, 0.5f, 0), id, screen, {398, -2, 800, 302}},
        {"in a viewport off the corner", square, {}, id, id, right, {498, 173, 702, 327}},
        {"seen in perspective", {{-1, -1, 2}, {1, -1, 2}, {1, 1, 4}}, {}, id, Perspective(), screen, {198, 223, 602, 452}},
        {"only the vertices its indices name", {{-1, -1, 1}, {0, 0, 1}, {0.5f, 0, 1}, {0, 0.5f, 1}, {1, 1, 1}}, {1, 2, 3},
         id, id, screen, {398, 148, 602, 302}},
        // Past the eye the projection turns the draw inside out: all of the viewport.
        {"a vertex behind the eye", {{-0.1f, 0, 1}, {0.1f, 0, 1}, {0, 0.1f, -1}}, {}, id, Perspective(), right,
         {400, 100, 800, 400}},
        {"a vertex at the eye", {{-0.1f, 0, 1}, {0.1f, 0, 1}, {0, 0.1f, 0}}, {}, id, Perspective(), screen, {0, 0, 800, 600}},
        {"an index past the vertices", square, {0, 1, 4}, id, id, screen, {0, 0, 800, 600}},
        {"a vertex not a number", {{-0.1f, 0, 1}, {NAN, 0, 1}, {0, 0.1f, 1}}, {}, id, id, screen, {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        const PixelRect view = platform::ViewportRect(c.viewport, 800, 600);
        const PixelRect r = platform::DrawBounds(
            platform::kFvfXyz, reinterpret_cast<const uint8_t*>(c.vertices.data()), sizeof(Position),
            static_cast<uint32_t>(c.vertices.size()), c.indices.empty() ? nullptr : c.indices.data(),
            static_cast<uint32_t>(c.indices.size()), view, c.world, c.viewProj, c.viewport);
        const PixelRect want = c.expected.Within(view);
        EXPECT_EQ(r.x1, want.x1) << c.name;
        EXPECT_EQ(r.y1, want.y1) << c.name;
        EXPECT_EQ(r.x2, want.x2) << c.name;
        EXPECT_EQ(r.y2, want.y2) << c.name;
    }
}

}  // namespace
