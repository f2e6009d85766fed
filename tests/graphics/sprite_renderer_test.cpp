/*
 * Tests how sprites and filled rectangles become GPU draw calls. Each drawing test creates a
 * renderer on a null device, clears the device's call log, draws, then reads the recorded
 * primitives and their vertices back, so nothing is compared as pixels. Expected corners are
 * worked out in 800x600 logical coordinates, multiplied by the sprite scale and, for sprites but
 * not fills, shifted by half a pixel. The log must be cleared just before the draws under test,
 * because the checks count calls and index them in drawing order.
 */
#include "graphics/sprite_renderer.h"

#include <cmath>

#include "graphics_fixture.h"
#include "platform/image.h"

namespace {

using platform::GpuCallKind;

// Adds textures made in memory to the null-renderer fixture, so these tests need no asset files.
class SpriteTest : public NullRendererTest {
protected:
    // A one-piece 64x32 texture entry made in memory.
    TextureEntry* MakeTexture(const char* name, int w, int h) {
        platform::Image img;
        img.width = w;
        img.height = h;
        // The cast comes before the multiplication so that the pixel count is computed in size_t,
        // not int.
        img.pixels.assign(static_cast<size_t>(w) * h, 0xFF00FF00);
        auto png = platform::EncodePng(img);
        // The image goes in as encoded PNG bytes under the given name, and that name is the key
        // for the lookup that follows. The entry is the manager's, so callers don't free it.
        TextureManager::GetInstance()->LoadFromMemory(name, png.data(), png.size(), 2);
        return TextureManager::GetInstance()->Get(name);
    }
};

// The values fit f * 255 rounded to nearest and clamped: 0.5 gives 127.5 and so 128, 0.25 gives
// 63.75 and so 64, while 1.2 and -0.1 stop at 255 and 0.
TEST(AlphaByte, RoundsAndClamps) {
    const std::pair<float, int> cases[] = {{0.5f, 128}, {1.2f, 255}, {1.0f, 255}, {-0.1f, 0}, {0.0f, 0}, {0.25f, 64}, {0.999f, 255}};
    for (auto [f, want] : cases) EXPECT_EQ(AlphaByte(f), want) << f;
}


// Scaling and turning work about the middle of the destination, here (200,100), unless centre is
// 1, which takes (400,300). For 90 degrees the top left corner lies at offset (-100,-50), turns to
// (50,-100) and lands at (250,0), or (250.5,0.5) once shifted. The half pixel is added after the
// mode's scale: 100 * 0.8 + 0.5 = 80.5.
TEST_F(SpriteTest, QuadCornersForScaleAngleCentreAndMirror) {
    struct Case {
        const char* what;
        uint32_t modeWidth;  // 800, 640 or 512 (the sprite scale follows)
        int angle, scaleX, scaleY, centre;
        float corners[4][2];  // drawn TL, TR, BL, BR positions (before the strip reorder)
    } cases[] = {
        {"identity", 800, 0, 100, 100, 0, {{100.5f, 50.5f}, {300.5f, 50.5f}, {100.5f, 150.5f}, {300.5f, 150.5f}}},
        {"scale 0.8", 640, 0, 100, 100, 0, {{80.5f, 40.5f}, {240.5f, 40.5f}, {80.5f, 120.5f}, {240.5f, 120.5f}}},
        {"scale 0.64", 512, 0, 100, 100, 0, {{64.5f, 32.5f}, {192.5f, 32.5f}, {64.5f, 96.5f}, {192.5f, 96.5f}}},
        {"half size", 800, 0, 50, 50, 0, {{150.5f, 75.5f}, {250.5f, 75.5f}, {150.5f, 125.5f}, {250.5f, 125.5f}}},
        {"collapsed x", 800, 0, 0, 100, 0, {{200.5f, 50.5f}, {200.5f, 50.5f}, {200.5f, 150.5f}, {200.5f, 150.5f}}},
        {"rotated 90", 800, 90, 100, 100, 0, {{250.5f, 0.5f}, {250.5f, 200.5f}, {150.5f, 0.5f}, {150.5f, 200.5f}}},
        {"about the screen centre", 800, 180, 100, 100, 1, {{700.5f, 550.5f}, {500.5f, 550.5f}, {700.5f, 450.5f}, {500.5f, 450.5f}}},
        {"mirrored x", 800, 0, -100, 100, 0, {{300.5f, 50.5f}, {100.5f, 50.5f}, {300.5f, 150.5f}, {100.5f, 150.5f}}},
        {"mirrored both", 800, 0, -100, -100, 0, {{300.5f, 150.5f}, {100.5f, 150.5f}, {300.5f, 50.5f}, {100.5f, 50.5f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::NullDeviceConfig config;
        config.modes = {{c.modeWidth, c.modeWidth * 3 / 4, 60, platform::kFmtX8R8G8B8}};
        // The smaller modes are listed beside 800x600, so the scale check below also proves that
        // the smaller one was picked: 640 * 0.00125 = 0.8.
        if (c.modeWidth != 800) config.modes.push_back({800, 600, 60, platform::kFmtX8R8G8B8});
        ASSERT_TRUE(CreateRenderer(config, c.modeWidth != 800));
        EXPECT_FLOAT_EQ(renderer_->sprites.scale, c.modeWidth * 0.00125f);
        TextureEntry* e = MakeTexture("a.png", 64, 32);
        ASSERT_TRUE(e);
        Dev()->ClearCalls();
        const float src[4] = {0, 0, 32, 32}, dst[4] = {100, 50, 300, 150};
        ASSERT_EQ(renderer_->sprites.Draw(e, src, dst, 0x80FFFFFF, c.angle, c.scaleX, c.scaleY, c.centre), 1);
        auto draws = CallsOf(GpuCallKind::DrawPrimitive);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].primitive, platform::PrimitiveType::TriangleStrip);
        EXPECT_EQ(draws[0].primitiveCount, 2u);
        EXPECT_EQ(draws[0].fvf, kSpriteFvf);
        auto v = Vertices(draws[0]);
        ASSERT_EQ(v.size(), 4u);
        // A mirrored quad is sent with its columns swapped so that its winding stays clockwise.
        const bool mirrored = (c.scaleX < 0) != (c.scaleY < 0);
        // Positions and texture coordinates swap together. With x mirrored, vertex 0 is corner 1
        // at (100.5,50.5) and carries u 0.5, so the picture still appears flipped. Two negative
        // scales amount to a half turn, which keeps the winding and needs no swap.
        const int order[4] = {mirrored ? 1 : 0, mirrored ? 0 : 1, mirrored ? 3 : 2, mirrored ? 2 : 3};
        // The source covers 32 of 64 texels across and all 32 down, hence u up to 0.5 and v up to
        // 1.
        const float us[4] = {0, 0.5f, 0, 0.5f}, vs[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            const int k = order[i];
            EXPECT_NEAR(v[i].x, c.corners[k][0], 1e-3f) << "vertex " << i;
            EXPECT_NEAR(v[i].y, c.corners[k][1], 1e-3f) << "vertex " << i;
            EXPECT_FLOAT_EQ(v[i].u, us[k]);
            EXPECT_FLOAT_EQ(v[i].v, vs[k]);
            EXPECT_EQ(v[i].diffuse, 0x80FFFFFFu);
            EXPECT_EQ(v[i].specular, 0u);
            EXPECT_EQ(v[i].rhw, 1.0f);
        }
        // Winding in screen space (y down) is clockwise, which counter-clockwise culling keeps.
        const float cross = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[1].y - v[0].y) * (v[2].x - v[0].x);
        // A quad collapsed to zero width has no area, so its cross product is 0 and it has no
        // winding to check.
        if (c.scaleX != 0) {
            EXPECT_GT(cross, 0.0f);
        }
        // The next case needs a renderer for its own mode, so this one is shut down and the
        // pointer cleared.
        renderer_->Shutdown();
        renderer_ = nullptr;
    }
}

TEST_F(SpriteTest, WrappersAndFill) {
    ASSERT_TRUE(CreateRenderer());
    TextureEntry* e = MakeTexture("b.png", 32, 32);
    const float src[4] = {0, 0, 32, 32}, dst[4] = {0, 0, 32, 32};
    Dev()->ClearCalls();
    renderer_->sprites.DrawAlphaF(e, src, dst, 0.5f, 0, 100, 100);
    // The top bit of the percentage asks for turning about the screen centre; the rest is the
    // alpha, so 100 still gives 0xFF.
    renderer_->sprites.DrawAlphaPercent(e, src, dst, static_cast<int>(0x80000000u | 100), 180, 100, 100);
    renderer_->sprites.DrawRectInt({e, 0, 0, 32, 32, 0, 0, 32, 32, 50, 0, 100, 100});
    SpriteScaled s{};
    s.entry = e;
    s.src[2] = s.src[3] = 32;
    s.dst[2] = s.dst[3] = 32;
    s.alpha = 100;
    s.scale = 0.5f;
    renderer_->sprites.DrawScaled(s);
    auto draws = CallsOf(GpuCallKind::DrawPrimitive);
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(Vertices(draws[0])[0].diffuse, 0x80FFFFFFu);
    auto rotated = Vertices(draws[1]);  // about (400,300): the corner (0,0) lands at (800,600)
    EXPECT_EQ(rotated[0].diffuse, 0xFFFFFFFFu);
    EXPECT_NEAR(rotated[0].x, 800.5f, 1e-3f);
    EXPECT_NEAR(rotated[0].y, 600.5f, 1e-3f);
    EXPECT_EQ(Vertices(draws[2])[0].diffuse, 0x80FFFFFFu);
    EXPECT_NEAR(Vertices(draws[3])[0].x, 8.5f, 1e-3f);  // half size about (16,16)

    // Fill: the whole logical screen, alpha by integer percent, no texture, no half-pixel shift.
    Dev()->ClearCalls();
    // The percentage replaces the colour's own alpha, 0xAB. Integer arithmetic truncates 255 * 50
    // / 100 to 127, or 0x7F, where the sprite calls round to 0x80.
    renderer_->sprites.FillRect(nullptr, 50, 0xAB123456);
    auto sets = CallsOf(GpuCallKind::SetTexture);
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets.back().texture, nullptr);
    auto fill = Vertices(CallsOf(GpuCallKind::DrawPrimitive).at(0));
    EXPECT_EQ(fill[0].diffuse, 0x7F123456u);
    EXPECT_EQ(fill[3].x, 800.0f);
    EXPECT_EQ(fill[3].y, 600.0f);
}

TEST_F(SpriteTest, PercentWrappersTurnPercentsIntoExactFractions) {
    // p percent is the fraction p / 100: 10 and 30 percent land on 26 and 77 exactly, not one below.
    ASSERT_TRUE(CreateRenderer());
    TextureEntry* e = MakeTexture("p.png", 32, 32);
    const float src[4] = {0, 0, 32, 32}, dst[4] = {0, 0, 100, 100};
    const std::pair<int, uint32_t> cases[] = {{0, 0}, {10, 26}, {30, 77}, {50, 128}, {70, 179}, {90, 230}, {100, 255}};
    for (auto [percent, byte] : cases) {
        SCOPED_TRACE(percent);
        Dev()->ClearCalls();
        renderer_->sprites.DrawAlphaPercent(e, src, dst, percent, 0, 100, 100);
        renderer_->sprites.DrawRectInt({e, 0, 0, 32, 32, 0, 0, 100, 100, percent, 0, 100, 100});
        SpriteScaled s{};
        s.entry = e;
        s.src[2] = s.src[3] = 32;
        s.dst[2] = s.dst[3] = 100;
        s.alpha = static_cast<uint8_t>(percent);
        s.scale = 1.0f;
        renderer_->sprites.DrawScaled(s);
        auto draws = CallsOf(GpuCallKind::DrawPrimitive);
        ASSERT_EQ(draws.size(), 3u);
        // All three wrappers must agree on the alpha byte for one percentage, and the colour stays
        // white.
        for (const auto& d : draws) EXPECT_EQ(Vertices(d)[0].diffuse, (byte << 24) | 0xFFFFFFu);
    }
    // The scale percentage truncates the scale's own value: 0.57f lies just below 0.57, so 56.
    SpriteScaled s{};
    s.entry = e;
    s.src[2] = s.src[3] = 32;
    s.dst[2] = s.dst[3] = 100;
    s.alpha = 100;
    s.scale = 0.57f;
    Dev()->ClearCalls();
    renderer_->sprites.DrawScaled(s);
    // Half the width, 50, at 56 percent is 28, so the left edge is 22.5; rounding to 57 percent
    // would give 22.
    EXPECT_FLOAT_EQ(Vertices(CallsOf(GpuCallKind::DrawPrimitive).at(0))[0].x, 50.0f - 28.0f + 0.5f);
}

TEST_F(SpriteTest, FillScalesOnlyUnderLowResolution) {
    platform::NullDeviceConfig config;
    // With just this mode the sprite scale is 0.8 although low resolution is off, which separates
    // the two conditions. The fill keeps 800 until the option is set, then gives 800 * 0.8 = 640
    // on the same renderer, so the option is consulted after creation.
    config.modes = {{640, 480, 60, platform::kFmtX8R8G8B8}};  // no 800x600
    ASSERT_TRUE(CreateRenderer(config, false));
    EXPECT_FLOAT_EQ(renderer_->sprites.scale, 0.8f);
    const float r[4] = {0, 0, 800, 600};
    Dev()->ClearCalls();
    renderer_->sprites.FillRect(r, 100, 0);
    EXPECT_EQ(Vertices(CallsOf(GpuCallKind::DrawPrimitive).at(0))[3].x, 800.0f);
    Config::GetInstance()->SetOption(kOptionLowResolution, 1);
    Dev()->ClearCalls();
    renderer_->sprites.FillRect(r, 100, 0);
    EXPECT_FLOAT_EQ(Vertices(CallsOf(GpuCallKind::DrawPrimitive).at(0))[3].x, 640.0f);
}

TEST_F(SpriteTest, LockFailureAndMissingEntry) {
    platform::NullDeviceConfig config;
    // Creation still succeeds with vertex locks failing; the failure shows in the draw calls,
    // which return 0 where a drawn sprite returns 1.
    config.failVertexLock = true;
    ASSERT_TRUE(CreateRenderer(config));
    TextureEntry* e = MakeTexture("c.png", 8, 8);
    const float src[4] = {0, 0, 8, 8};
    EXPECT_EQ(renderer_->sprites.Draw(e, src, src, 0xFFFFFFFF, 0, 100, 100, 0), 0);
    EXPECT_EQ(renderer_->sprites.FillRect(nullptr, 100, 0), 0);
    EXPECT_EQ(renderer_->sprites.Draw(nullptr, src, src, 0xFFFFFFFF, 0, 100, 100, 0), 0);
}

}  // namespace
