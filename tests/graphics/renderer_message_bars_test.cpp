/*
 * Draws message bars through the renderer and checks them from the calls the device recorded. Each
 * test calls one of the bar methods and turns the call log into rectangles, in which a bar shows
 * as a band followed by a textured text quad. Places are laid out for an 800 by 600 screen and
 * then scaled to the real mode. The text quad carries an extra half pixel that the band does not.
 */
#include "animation_fixture.h"
#include "graphics/renderer.h"

namespace {

class MessageBarTest : public AnimationTest {
protected:
    struct Quad {
        float x0, y0, x1, y1;
        uint32_t color;
        bool textured;
    };
    // Reduces each recorded draw to the bounding box of its vertices, in call order, so q[0] is
    // what was drawn first. The colour is taken from the first vertex alone, which is enough for
    // quads of one colour.
    std::vector<Quad> Quads() {
        std::vector<Quad> out;
        const platform::Texture* bound = nullptr;
        for (const auto& c : Dev()->Calls()) {
            if (c.kind == platform::GpuCallKind::SetTexture && c.a == 0) bound = c.texture;
            if (c.kind != platform::GpuCallKind::DrawPrimitiveUP && c.kind != platform::GpuCallKind::DrawPrimitive) continue;
            auto v = Vertices(c);
            Quad q{v[0].x, v[0].y, v[0].x, v[0].y, v[0].diffuse, c.texture != nullptr || bound != nullptr};
            for (const auto& p : v) {
                q.x0 = std::min(q.x0, p.x);
                q.y0 = std::min(q.y0, p.y);
                q.x1 = std::max(q.x1, p.x);
                q.y1 = std::max(q.y1, p.y);
            }
            q.textured = c.texture != nullptr;
            out.push_back(q);
        }
        return out;
    }
};

TEST_F(MessageBarTest, BandsAndTextPlaces) {
    // The bottom bands end at 584: 96 high they start at 488, and 64 high at 520. The text quad is
    // as tall as its band and sits 16 lower, so 488 to 584 goes with 504 to 600.
    struct Case {
        int top, oneLine;
        float y0, y1;        // band
        float textTop, textBottom;
    } cases[] = {
        {1, 0, 16, 112, 32, 128},
        {1, 1, 16, 80, 32, 96},
        {0, 0, 488, 584, 504, 600},
        {0, 1, 520, 584, 536, 600},
        {0, 2, 488, 584, 504, 600},  // any other value is the two-line band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << "," << c.oneLine);
        Dev()->ClearCalls();
        EXPECT_EQ(renderer_->DrawMessageBar(c.top, c.oneLine, 1.0f), 1);
        auto q = Quads();
        ASSERT_EQ(q.size(), 2u);
        EXPECT_FALSE(q[0].textured);
        EXPECT_EQ(q[0].x0, 0.0f);
        EXPECT_EQ(q[0].x1, 800.0f);
        EXPECT_EQ(q[0].y0, c.y0);
        EXPECT_EQ(q[0].y1, c.y1);
        EXPECT_EQ(q[0].color, 0x80000000u);  // black at half the message's alpha
        EXPECT_TRUE(q[1].textured);
        EXPECT_FLOAT_EQ(q[1].x0, 8.5f);
        EXPECT_FLOAT_EQ(q[1].y0, c.textTop + 0.5f);
        EXPECT_FLOAT_EQ(q[1].y1, c.textBottom + 0.5f);
        EXPECT_EQ(q[1].color, 0xFFFFFFFFu);
    }
}

TEST_F(MessageBarTest, TextTypesOneCharacterPerCall) {
    renderer_->ResetTextCanvases();
    std::vector<int> results;
    // Progress is kept between calls: with three characters the first two calls return 0, and the
    // third and later ones return 1.
    for (int i = 0; i < 4; ++i) results.push_back(renderer_->DrawMessageBarText("abc", 0, 0, 0, 1.0f));
    EXPECT_EQ(results, (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(renderer_->IsMessageComplete("abc"), 1);
    renderer_->ResetTextCanvases();
    EXPECT_EQ(renderer_->IsMessageComplete("abc"), 0);
    // With 1 as the fourth argument the text is complete at once, although the reset has just
    // cleared its progress.
    EXPECT_EQ(renderer_->DrawMessageBarText("abc", 0, 0, 1, 0.5f), 1);
    auto q = Quads();
    EXPECT_EQ(q.back().color >> 24, AlphaByte(0.5f));
}

TEST_F(MessageBarTest, CentreBarWidthIsClampedToTheScreen) {
    // The width is clamped to 0..800 and centred on 400: 300 gives 250 to 550, and -40 becomes 0,
    // an empty quad at 400.
    struct Case {
        int width;
        float x0, x1;
    } cases[] = {{300, 250, 550}, {2000, 0, 800}, {-40, 400, 400}, {801, 0, 800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Dev()->ClearCalls();
        renderer_->DrawCenterMessageBar("centre", 1.0f, &c.width);
        auto q = Quads();
        ASSERT_EQ(q.size(), 2u);
        EXPECT_EQ(q[0].y0, 262.0f);
        EXPECT_EQ(q[0].y1, 338.0f);
        EXPECT_FLOAT_EQ(q[1].x0, c.x0 + 0.5f);
        EXPECT_FLOAT_EQ(q[1].x1, c.x1 + 0.5f);
    }
    Dev()->ClearCalls();
    renderer_->DrawCenterMessageBar(nullptr, 1.0f);
    auto q = Quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_FLOAT_EQ(q[1].x0, 8.5f);
    EXPECT_FLOAT_EQ(q[1].x1, 808.5f);
}

TEST_F(MessageBarTest, LowResolutionKeepsBandAndTextAligned) {
    renderer_->Shutdown();
    platform::NullDeviceConfig config;
    config.modes = {{512, 384, 60, platform::kFmtX8R8G8B8}, {800, 600, 60, platform::kFmtX8R8G8B8}};
    ASSERT_TRUE(CreateRenderer(config, true));
    Dev()->ClearCalls();
    renderer_->DrawMessageBar(0, 1, 1.0f);
    auto q = Quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_FLOAT_EQ(q[0].y1, 584 * 0.64f);
    // The half pixel is added after scaling: 600 * 0.64 + 0.5 = 384.5.
    EXPECT_FLOAT_EQ(q[1].y1, 600 * 0.64f + 0.5f);
    EXPECT_FLOAT_EQ(q[0].x1, 800 * 0.64f);
}

}  // namespace
