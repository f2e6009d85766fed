/*
 * Checks how far the background moves, how Draw wraps its offset and which tiles reach the device.
 * Two tests step the shared instance, clear the recorded calls, draw a 256x256 blank texture and
 * read the tile corners back; the third draws with no image. SetUp destroys any earlier instance
 * first, since the expected offsets count from a new one.
 */
#include "screens/scrolling_background.h"

#include <gtest/gtest.h>

#include "graphics/graphics_fixture.h"

namespace {

class ScrollingBackgroundTest : public NullRendererTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateRenderer());
        ScrollingBackground::DestroyInstance();
        ASSERT_EQ(TextureManager::GetInstance()->CreateBlank("BACKDROP", 256, 256, 2, 0), 1);
        texture = TextureManager::GetInstance()->Get("BACKDROP");
        ASSERT_NE(texture, nullptr);
    }
    void TearDown() override {
        ScrollingBackground::DestroyInstance();
        TextureManager::DeleteInstance();
        NullRendererTest::TearDown();
    }
    // The top-left corner of every tile drawn, in draw order.
    std::vector<std::pair<float, float>> DrawnTiles() {
        std::vector<std::pair<float, float>> out;
        for (const auto& c : Dev()->Calls()) {
            if (c.kind != platform::GpuCallKind::DrawPrimitive && c.kind != platform::GpuCallKind::DrawPrimitiveUP) continue;
            const auto v = Vertices(c);
            if (!v.empty()) out.emplace_back(v[0].x, v[0].y);
        }
        return out;
    }
    TextureEntry* texture = nullptr;
};

TEST_F(ScrollingBackgroundTest, SixtyStepsWrapToTheImageAndDrawOnlyTilesOnScreen) {
    ScrollingBackground* bg = ScrollingBackground::GetInstance();
    for (int i = 0; i < 60; ++i) bg->Step();
    // That is 5 units a step, left and down, counted from zero.
    EXPECT_EQ(bg->x, -300);
    EXPECT_EQ(bg->y, 300);
    Dev()->ClearCalls();
    bg->Draw(texture, 1.0f);
    // Draw itself writes the wrapped offset back, one image size nearer zero: -300 + 256 = -44 and
    // 300 - 256 = 44.
    EXPECT_EQ(bg->x, -44);
    EXPECT_EQ(bg->y, 44);
    // Columns start at -44 + 256j for j = 0..3 (j = -1 and j = 4 miss the screen); rows at
    // 44 - 256 = -212, 44, 300 and 556.
    const auto tiles = DrawnTiles();
    // Four columns by four rows; the last column starts at -44 + 768 = 724, still inside 800.
    ASSERT_EQ(tiles.size(), 16u);
    EXPECT_NEAR(tiles.front().first, -44.0f, 0.5f);
    EXPECT_NEAR(tiles.front().second, -212.0f, 0.5f);
    EXPECT_NEAR(tiles.back().first, -44.0f + 3 * 256, 0.5f);
    EXPECT_NEAR(tiles.back().second, 556.0f, 0.5f);
}

TEST_F(ScrollingBackgroundTest, ZeroAlphaDrawsNothingAndLeavesTheOffsetUnwrapped) {
    ScrollingBackground* bg = ScrollingBackground::GetInstance();
    for (int i = 0; i < 60; ++i) bg->Step();
    Dev()->ClearCalls();
    bg->Draw(texture, 0.0f);
    EXPECT_TRUE(DrawnTiles().empty());
    // The wrap is part of drawing, so a skipped draw leaves -300 instead of -44.
    EXPECT_EQ(bg->x, -300);
}

TEST_F(ScrollingBackgroundTest, AMissingImageDrawsNothing) {
    // An entry without an image and a null pointer are two separate cases.
    TextureEntry empty;
    Dev()->ClearCalls();
    ScrollingBackground::GetInstance()->Draw(&empty, 1.0f);
    ScrollingBackground::GetInstance()->Draw(nullptr, 1.0f);
    EXPECT_TRUE(DrawnTiles().empty());
}

}  // namespace
