// .pg8 files written byte by byte at the offsets of the file layout, current and old version.

#include <string>

#include "animation_fixture.h"
#include "graphics/pg8_animation.h"
#include "hand_bytes.h"

namespace {

class Pg8BytesTest : public AnimationTest {
protected:
    static constexpr size_t kTable = 808;
    static constexpr size_t kEntry = 284;
    static constexpr size_t kBlobs = 73512;

    // The header and table both versions share: the magic inside longer text, 32 unread bytes,
    // title, caption and kind; entry 0 an image with offset (10, -4), entry 1 of type 3 (no blob,
    // sizes that must not be skipped), entry 2 a 12-byte sound. Returns where the frames start.
    size_t Header(HandBytes& f, const char* magic, int32_t frameCount) {
        f.Text(0, std::string("header: ") + magic + " (hand)");
        f.I32(256, frameCount);
        f.Fill(260, 32, 0xEE);
        f.Text(292, "Hand title");
        f.Text(548, "Hand caption");
        f.I32(804, 7);
        const std::vector<uint8_t> png = Png(40, 20);
        const std::vector<uint8_t> image = LiteralLzss(png);
        const std::vector<uint8_t> sound = LiteralLzss(std::vector<uint8_t>(12, 0x42));
        f.I32(kTable + 0, 1).Text(kTable + 4, "hb_image.png");
        f.U32(kTable + 268, static_cast<uint32_t>(png.size())).U32(kTable + 272, static_cast<uint32_t>(image.size()));
        f.I32(kTable + 276, 10).I32(kTable + 280, -4);
        f.I32(kTable + kEntry + 0, 3).Text(kTable + kEntry + 4, "hb_other.bin");
        f.U32(kTable + kEntry + 268, 999).U32(kTable + kEntry + 272, 999);
        f.I32(kTable + 2 * kEntry + 0, 2).Text(kTable + 2 * kEntry + 4, "hb_sound.wav");
        f.U32(kTable + 2 * kEntry + 268, 12).U32(kTable + 2 * kEntry + 272, static_cast<uint32_t>(sound.size()));
        f.Raw(kBlobs, image);
        f.Raw(kBlobs + image.size(), sound);
        return kBlobs + image.size() + sound.size();
    }
    static void Layer(HandBytes& f, size_t at, int32_t index, float x, float y, int32_t sx, int32_t sy, int32_t angle,
                      uint32_t alpha) {
        f.I32(at, index).F32(at + 4, x).F32(at + 8, y).I32(at + 12, sx).I32(at + 16, sy);
        f.I32(at + 20, 0x5A5A5A5A).I32(at + 24, angle).U32(at + 28, alpha);
    }
    static void Command(HandBytes& f, size_t at, int32_t type, int32_t p1, int32_t p4, const char* text) {
        f.I32(at, type).I32(at + 4, p1).I32(at + 8, 77).I32(at + 12, 88).I32(at + 16, p4).Text(at + 20, text);
    }
    void CheckHeader(const Pg8Animation& a, int32_t frameCount) {
        EXPECT_EQ(a.frameCount, frameCount);
        EXPECT_EQ(a.header.frameCount, frameCount);
        for (uint8_t b : a.header.unread) EXPECT_EQ(b, 0xEE);
        EXPECT_STREQ(a.title, "Hand title");
        EXPECT_STREQ(a.caption, "Hand caption");
        EXPECT_EQ(a.kind, 7);
        const ResourceTableEntry& image = a.resources.Entry(0);
        EXPECT_EQ(image.type, 1);
        EXPECT_STREQ(image.name, "hb_image.png");
        EXPECT_EQ(image.unpackedSize, Png(40, 20).size());
        EXPECT_EQ(image.offsetX, 10);
        EXPECT_EQ(image.offsetY, -4);
        EXPECT_EQ(a.resources.Entry(1).type, 3);
        EXPECT_EQ(a.resources.Entry(2).type, 2);
        EXPECT_EQ(a.resources.RegisteredImages(), (std::vector<std::string>{"hb_image.png"}));
        EXPECT_EQ(a.resources.RegisteredSounds(), (std::vector<std::string>{"hb_sound.wav"}));
        EXPECT_EQ(SoundLog(), (std::vector<std::string>{"load hb_sound.wav 12"}));
        TextureEntry* e = TextureManager::GetInstance()->Get("hb_image.png");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->imageWidth, 40);
        EXPECT_EQ(e->imageHeight, 20);
    }
};

TEST_F(Pg8BytesTest, CurrentVersion) {
    HandBytes f;
    const size_t frames = Header(f, Pg8Animation::kMagic, 3);
    // Frame 0, a picture: layer 0 the image with scaled offsets at 80 percent, layer 1 the sound.
    f.I32(frames, 1);
    Layer(f, frames + 4, 0, 2.0f, -3.0f, 50, 200, 30, 0x40000050u);
    Layer(f, frames + 4 + 32, 2, 0, 0, 100, 100, 0, 100);
    for (int i = 2; i < 27; ++i) f.I32(frames + 4 + 32 * i, -1);
    f.Fill(frames + 868, 32, 0xEE);
    // Frame 1, a command frame.
    const size_t f1 = frames + 1176;
    f.I32(f1, 0);
    for (int i = 0; i < 27; ++i) f.I32(f1 + 4 + 32 * i, -1);
    Command(f, f1 + 900, 4, 5, 6, "hand message");
    // Frame 2, a picture of the image alone, the file's last bytes.
    const size_t f2 = frames + 2 * 1176;
    f.I32(f2, 1);
    Layer(f, f2 + 4, 0, 0, 0, 100, 100, 0, 100);
    for (int i = 1; i < 27; ++i) f.I32(f2 + 4 + 32 * i, -1);
    f.Grow(frames + 3 * 1176);

    Pg8Animation a;
    a.Parse(f.Data(), f.Size());
    CheckHeader(a, 3);
    ASSERT_EQ(a.frames.size(), 3u);
    const FrameLayer& l = a.frames[0].layers[0];
    EXPECT_EQ(a.frames[0].kind, 1);
    EXPECT_EQ(l.resourceIndex, 0);
    EXPECT_EQ(l.x, 2.0f);
    EXPECT_EQ(l.y, -3.0f);
    EXPECT_EQ(l.scaleX, 50);
    EXPECT_EQ(l.scaleY, 200);
    EXPECT_EQ(l.angle, 30);
    EXPECT_EQ(static_cast<uint32_t>(l.alphaWord), 0x40000050u);
    EXPECT_EQ(a.frames[0].layers[1].resourceIndex, 2);
    EXPECT_EQ(a.frames[0].layers[26].resourceIndex, -1);
    EXPECT_EQ(a.frames[1].kind, 0);
    EXPECT_EQ(a.frames[1].command.type, 4);
    EXPECT_EQ(a.frames[1].command.p1, 5);
    EXPECT_EQ(a.frames[1].command.p4, 6);
    EXPECT_STREQ(a.frames[1].command.text, "hand message");
    EXPECT_TRUE(a.frames[2].IsPicture());
    // Scaled offsets: (10 + 2) x 50% and (-4 - 3) x 200%, around the screen centre (the sprite
    // renderer's quads sit half a pixel down and right); the sound plays.
    Dev()->ClearCalls();
    a.DrawFrame(0, 1.0f);
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NEAR(drawn[0].centreX, 406.5f, 0.01f);
    EXPECT_NEAR(drawn[0].centreY, 286.5f, 0.01f);
    EXPECT_EQ(drawn[0].color >> 24, 204u);  // 80 percent
    EXPECT_EQ(Plays(), (std::vector<std::string>{"play hb_sound.wav"}));
    // The step passes the command frame.
    a.Step();
    EXPECT_EQ(a.current, 2);
}

TEST_F(Pg8BytesTest, OldVersionWithTwelveLayerFrames) {
    HandBytes f;
    const size_t frames = Header(f, Pg8Animation::kOldMagic, 2);
    // Frame 0, 696 bytes: twelve layers from byte 4, unread bytes 388-419, the command at 420.
    f.I32(frames, 1);
    Layer(f, frames + 4, 0, 0, 0, 100, 100, 0, 255);
    for (int i = 1; i < 11; ++i) f.I32(frames + 4 + 32 * i, -1);
    Layer(f, frames + 4 + 32 * 11, 0, 7.0f, 0, 100, 100, 0, 150);
    f.Fill(frames + 388, 32, 0x33);
    Command(f, frames + 420, 2, 9, 1, "old message");
    // Frame 1, a command frame.
    const size_t f1 = frames + 696;
    f.I32(f1, 0);
    for (int i = 0; i < 12; ++i) f.I32(f1 + 4 + 32 * i, -1);
    Command(f, f1 + 420, 3, 0, 0, "");
    f.Grow(frames + 2 * 696);

    Pg8Animation a;
    a.Parse(f.Data(), f.Size());
    CheckHeader(a, 2);
    ASSERT_EQ(a.frames.size(), 2u);
    // Alpha words above 100 are ANDed with 100: 255 gives 100, 150 gives 4.
    EXPECT_EQ(a.frames[0].layers[0].alphaWord, 100);
    EXPECT_EQ(a.frames[0].layers[11].resourceIndex, 0);
    EXPECT_EQ(a.frames[0].layers[11].x, 7.0f);
    EXPECT_EQ(a.frames[0].layers[11].alphaWord, 4);
    for (int i = 12; i < 27; ++i) EXPECT_LT(a.frames[0].layers[i].resourceIndex, 0) << i;
    EXPECT_EQ(a.frames[0].command.type, 2);
    EXPECT_EQ(a.frames[0].command.p1, 9);
    EXPECT_EQ(a.frames[0].command.p4, 1);
    EXPECT_STREQ(a.frames[0].command.text, "old message");
    EXPECT_EQ(a.frames[1].kind, 0);
    EXPECT_EQ(a.frames[1].command.type, 3);
    // The two image layers draw; the unread bytes and the missing layers draw nothing.
    Dev()->ClearCalls();
    a.DrawFrame(0, 1.0f);
    EXPECT_EQ(Drawn().size(), 2u);
}

}  // namespace
