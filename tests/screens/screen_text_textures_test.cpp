/*
 * Checks where and in which colours the renderer draws the login list and the caption. Each test
 * clears the recorded calls, draws, and turns the draw calls into vertex lists with Quads, in draw
 * order, so a quad's index tells which thing it is.
 */
#include <gtest/gtest.h>

#include "graphics/graphics_fixture.h"

namespace {

class ScreenTextTexturesTest : public NullRendererTest {
protected:
    void SetUp() override { ASSERT_TRUE(CreateRenderer()); }
    void TearDown() override {
        TextureManager::DeleteInstance();
        NullRendererTest::TearDown();
    }
    std::vector<std::vector<SpriteVertex>> Quads() {
        std::vector<std::vector<SpriteVertex>> out;
        for (const auto& c : Dev()->Calls()) {
            if (c.kind == platform::GpuCallKind::DrawPrimitive || c.kind == platform::GpuCallKind::DrawPrimitiveUP)
                out.push_back(Vertices(c));
        }
        return out;
    }
};

TEST_F(ScreenTextTexturesTest, LoginListDrawsTenRowsTheChosenOneYellowThenTheCaption) {
    char names[10][256] = {"one", "two", "three"};
    renderer_->BuildLoginListTextures(names, "two");
    Dev()->ClearCalls();
    renderer_->DrawLoginList(1.0f, 8);
    const auto quads = Quads();
    ASSERT_EQ(quads.size(), 11u);
    // The colour follows the index 8 passed to the draw, not the name "two" given to the build;
    // that row is expected at 80 + 16 x 8 = 208.
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(quads[row][0].diffuse, row == 8 ? 0xFFFFFF00u : 0xFFFFFFFFu);
        EXPECT_NEAR(quads[row][0].y, 80.0f + 16 * row, 0.5f);
        EXPECT_NEAR(quads[row][0].x, 304.0f, 0.5f);
    }
    // The list caption, green, under the list.
    EXPECT_EQ(quads[10][0].diffuse, 0xFF00D300u);
    EXPECT_NEAR(quads[10][0].y, 356.0f, 0.5f);
}

TEST_F(ScreenTextTexturesTest, CaptionIsCentredOnX400AtTheCallersAlpha) {
    for (int width : {0, 37, 300}) {
        Dev()->ClearCalls();
        renderer_->DrawCaption(width, 16, 0.5f);
        const auto quads = Quads();
        ASSERT_EQ(quads.size(), 1u);
        const float left = quads[0][0].x, right = quads[0][1].x;
        // An odd width may sit half a unit off: 382 to 419 for 37 has its middle at 400.5, within
        // 0.51.
        EXPECT_NEAR((left + right) / 2.0f, 400.0f, 0.51f) << width;
        EXPECT_NEAR(right - left, static_cast<float>(width), 0.01f);
        EXPECT_EQ(quads[0][0].diffuse, 0x7F00D300u);  // 0.5 x 255 truncated
    }
}

}  // namespace
