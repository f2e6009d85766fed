// A .pa8 file written byte by byte at the offsets of the file layout.

#include <unistd.h>

#include <array>

#include <filesystem>
#include <fstream>

#include "animation_fixture.h"
#include "graphics/pa8_cache.h"
#include "hand_bytes.h"

namespace {

class Pa8BytesTest : public AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        char tmpl[] = "/tmp/zorv_pa8_bytes_XXXXXX";
        dir_ = mkdtemp(tmpl);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        Pa8Cache::DestroyInstance();
        AnimationTest::TearDown();
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    static void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // Layer j of frame k: name, source and destination rectangles, alpha, angle, scale; the unread
    // bytes hold noise.
    static void Layer(HandBytes& f, int k, int j, const char* name, std::array<int32_t, 4> src,
                      std::array<int32_t, 4> dst, uint8_t alpha, uint16_t angle, float scale) {
        const size_t at = 134216 + 3388 * static_cast<size_t>(k) + 308 * static_cast<size_t>(j);
        f.Text(at, name);
        for (int i = 0; i < 4; ++i) f.I32(at + 260 + 4 * i, src[i]).I32(at + 276 + 4 * i, dst[i]);
        f.I32(at + 292, 0x7A7A7A7A).U8(at + 296, alpha).Fill(at + 297, 3, 0x77).U16(at + 300, angle);
        f.Fill(at + 302, 2, 0x77).F32(at + 304, scale);
    }
    std::filesystem::path dir_, old_;
};

TEST_F(Pa8BytesTest, HeaderImageTableAndFrames) {
    HandBytes f;
    f.Fill(0, 64, 0xAB);
    f.I32(64, 2);  // images
    f.I32(68, 2);  // frames
    for (int i = 0; i < 2; ++i) {
        const size_t entry = 72 + 524 * static_cast<size_t>(i);
        f.Fill(entry, 264, 0xCD);
        f.Text(entry + 264, i == 0 ? "pa_image.png" : "pa_other.png");
    }
    Layer(f, 0, 0, "pa_image.png", {1, 2, 11, 12}, {10, 20, 30, 40}, 50, 90, 2.0f);
    // An empty name marks an unused layer, whatever else it holds.
    Layer(f, 0, 1, "", {0, 0, 16, 16}, {-100, -100, 100, 100}, 100, 0, 1.0f);
    Layer(f, 1, 10, "pa_image.png", {0, 0, 8, 8}, {-4, -4, 4, 4}, 100, 0, 1.0f);
    f.Grow(134216 + 2 * 3388);

    Pa8Animation a;
    ASSERT_TRUE(a.Parse(f.Data(), f.Size()));
    EXPECT_EQ(a.imageCount, 2);
    EXPECT_EQ(a.frameCount, 2);
    ASSERT_GE(a.images.size(), 2u);
    EXPECT_EQ(a.images[0], "pa_image.png");
    EXPECT_EQ(a.images[1], "pa_other.png");
    ASSERT_EQ(a.frames.size(), 22u);
    const Pa8Layer& l = a.frames[0];
    EXPECT_STREQ(l.textureName, "pa_image.png");
    EXPECT_EQ((std::array<int32_t, 4>{l.src[0], l.src[1], l.src[2], l.src[3]}), (std::array<int32_t, 4>{1, 2, 11, 12}));
    EXPECT_EQ((std::array<int32_t, 4>{l.dst[0], l.dst[1], l.dst[2], l.dst[3]}), (std::array<int32_t, 4>{10, 20, 30, 40}));
    EXPECT_EQ(l.alpha, 50);
    EXPECT_EQ(l.angle, 90);
    EXPECT_EQ(l.scale, 2.0f);
    EXPECT_STREQ(a.frames[1].textureName, "");
    EXPECT_STREQ(a.frames[11 + 10].textureName, "pa_image.png");
    EXPECT_EQ(a.frames[11 + 10].dst[0], -4);

    // Played from a loose file: the first call loads, the next draws frame 0's one layer around
    // (400 + 20, 300 + 30) at half alpha, the one after that frame 1's last layer at the centre
    // (the sprite renderer's quads sit half a pixel down and right).
    Write("pa_image.png", Png(16, 16));
    Write("hand.pa8", f.Bytes());
    Pa8Cache* cache = Pa8Cache::GetInstance();
    EXPECT_EQ(cache->Play("hand.pa8", 0), 0);
    Dev()->ClearCalls();
    EXPECT_EQ(cache->Play("hand.pa8", 0), 0);
    auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NEAR(drawn[0].centreX, 420.5f, 0.01f);
    EXPECT_NEAR(drawn[0].centreY, 330.5f, 0.01f);
    EXPECT_EQ(drawn[0].color >> 24, 128u);
    Dev()->ClearCalls();
    EXPECT_EQ(cache->Play("hand.pa8", 0), 1);
    drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NEAR(drawn[0].centreX, 400.5f, 0.01f);
    EXPECT_NEAR(drawn[0].centreY, 300.5f, 0.01f);
    EXPECT_NEAR(drawn[0].width, 8.0f, 0.01f);
}

}  // namespace
