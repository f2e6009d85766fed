#include "graphics/texture_manager.h"

#include <filesystem>
#include <fstream>

#include "graphics_fixture.h"
#include "platform/image.h"

namespace {

using platform::GpuCallKind;

std::vector<uint8_t> Png(int w, int h, uint32_t (*colour)(int x, int y)) { return PngOf(w, h, colour); }

uint32_t Gradient(int x, int y) { return 0xFF000000u | (static_cast<uint32_t>(x & 0xFF) << 16) | static_cast<uint32_t>(y & 0xFF); }

class TextureTest : public NullRendererTest {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zorv_textures_XXXXXX";
        dir_ = mkdtemp(tmpl);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        NullRendererTest::TearDown();
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories(std::filesystem::path(name).parent_path().empty()
                                                ? std::filesystem::path(".")
                                                : std::filesystem::path(name).parent_path());
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    TextureManager* Tm() { return TextureManager::GetInstance(); }
    std::string dir_;
    std::filesystem::path old_;
};

TEST_F(TextureTest, LargeImagesAreTiledBelowTheMaximumSize) {
    platform::NullDeviceConfig config;
    config.caps.maxTextureWidth = config.caps.maxTextureHeight = 256;
    ASSERT_TRUE(CreateRenderer(config));
    auto png = Png(1000, 300, Gradient);
    ASSERT_EQ(Tm()->LoadFromMemory("pics\\big.png", png.data(), png.size(), 2), 1);
    TextureEntry* e = Tm()->Get("big.png");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->tilesX, 4);
    EXPECT_EQ(e->tilesY, 2);
    ASSERT_EQ(e->pieces.size(), 8u);
    EXPECT_EQ(e->tileWidth, 256);
    EXPECT_EQ(e->tileHeight, 256);
    EXPECT_EQ(e->imageWidth, 1000);
    EXPECT_EQ(e->imageHeight, 300);
    // The last piece holds the image's corner (column 3 from x 768, row 1 from y 256).
    platform::Texture* last = e->pieces[7].texture.get();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Width(), 256u);
    EXPECT_EQ(last->Texel(231, 43), Gradient(999, 299));
    EXPECT_EQ(last->Texel(0, 0), Gradient(768, 256));
    EXPECT_EQ(last->Priority(), 15u);

    // Drawn whole at its own size: eight quads that meet edge to edge, none stretched.
    Dev()->ClearCalls();
    const float r[4] = {0, 0, 1000, 300};
    ASSERT_EQ(renderer_->sprites.Draw(e, r, r, 0xFFFFFFFF, 0, 100, 100, 0), 1);
    auto draws = CallsOf(GpuCallKind::DrawPrimitiveUP);
    ASSERT_EQ(draws.size(), 8u);
    for (size_t i = 0; i < draws.size(); ++i) {
        auto v = Vertices(draws[i]);
        const int c = static_cast<int>(i % 4), row = static_cast<int>(i / 4);
        EXPECT_EQ(draws[i].texture, e->pieces[i].texture.get());
        EXPECT_FLOAT_EQ(v[0].x, c * 256 + 0.5f);
        EXPECT_FLOAT_EQ(v[0].y, row * 256 + 0.5f);
        EXPECT_FLOAT_EQ(v[3].x, std::min(1000, (c + 1) * 256) + 0.5f);
        EXPECT_FLOAT_EQ(v[3].y, std::min(300, (row + 1) * 256) + 0.5f);
        EXPECT_FLOAT_EQ(v[0].u, 0.0f);
        EXPECT_FLOAT_EQ(v[3].u, c == 3 ? 232.0f / 256 : 1.0f);
        EXPECT_FLOAT_EQ(v[3].v, row == 1 ? 44.0f / 256 : 1.0f);
    }

    // 256x256 is not above the maximum: one piece.
    auto square = Png(256, 256, Gradient);
    ASSERT_EQ(Tm()->LoadFromMemory("sq.png", square.data(), square.size(), 2), 1);
    EXPECT_EQ(Tm()->Get("sq.png")->pieces.size(), 1u);
}

TEST_F(TextureTest, NamesReferencesAndLevels) {
    ASSERT_TRUE(CreateRenderer());
    WriteFile("zrvres47.png", Png(4, 4, Gradient));
    WriteFile("sub/zrvres48.png", Png(8, 2, Gradient));
    TextureEntry* a = Tm()->Get("zrvres47.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(Tm()->Get("zrvres47.png"), a);
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(a->level, 0);
    EXPECT_EQ(std::string(a->name), "zrvres47.png");
    EXPECT_EQ(Dev()->GetTexture(0), a->pieces[0].texture.get());  // Get binds the first piece
    // An image is filled once: the GL device may give its copy up after the upload (the recording
    // device keeps it). So may the blank textures that canvases are copied into, whose text is
    // written into their corner without the copy.
    EXPECT_TRUE(a->pieces[0].texture->DropsCopyAfterUpload());
    EXPECT_TRUE(a->pieces[0].texture->HasCpuCopy());
    EXPECT_TRUE(Tm()->Entries().at("MESSAGETEXTURE").pieces[0].texture->DropsCopyAfterUpload());

    // A folder path and the bare name give one entry keyed by the bare name.
    ASSERT_EQ(Tm()->Load("sub\\zrvres48.png", 0), 1);
    auto b = Png(8, 2, Gradient);
    ASSERT_EQ(Tm()->LoadFromMemory("zrvres48.png", b.data(), b.size(), 2), 1);
    ASSERT_EQ(Tm()->Entries().count("zrvres48.png"), 1u);
    EXPECT_EQ(Tm()->Entries().at("zrvres48.png").refCount, 2);
    EXPECT_EQ(Tm()->LoadFromMemory("zrvres48.png", nullptr, 0, 2), 1);  // a reference only
    EXPECT_EQ(Tm()->LoadFromMemory("absent.png", nullptr, 0, 2), 0);
    // Get and Release with the folder reach the same entry, so references balance.
    EXPECT_EQ(Tm()->Get("sub\\zrvres48.png"), &Tm()->Entries().at("zrvres48.png"));
    EXPECT_EQ(Tm()->Entries().at("zrvres48.png").refCount, 3);
    Tm()->Release("sub\\zrvres48.png");
    Tm()->Release("zrvres48.png");
    EXPECT_EQ(Tm()->Entries().count("zrvres48.png"), 1u);
    Tm()->Release("zrvres48.png");
    EXPECT_EQ(Tm()->Entries().count("zrvres48.png"), 0u);

    // A CP932 trail byte 0x5C is no folder separator: "表.png" keeps its whole name.
    EXPECT_EQ(TextureManager::KeyFromPath("a\\\x95\x5C.png"), "\x95\x5C.png");

    EXPECT_EQ(Tm()->Get("missing.png"), nullptr);
    EXPECT_EQ(Tm()->Entries().count("missing.png"), 0u);
    EXPECT_EQ(Tm()->Get(""), nullptr);
    // A damaged file keeps an entry without a texture; drawing it draws nothing.
    WriteFile("bad.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    TextureEntry* bad = Tm()->Get("bad.png");
    ASSERT_TRUE(bad);
    EXPECT_TRUE(bad->pieces.empty() || !bad->pieces[0].texture);

    // Level 0 releases file textures only; level 3 empties the cache, blank textures included.
    ASSERT_TRUE(Tm()->Entries().count("MESSAGETEXTURE"));
    Tm()->ReleaseLevel(0);
    EXPECT_EQ(Tm()->Entries().count("zrvres47.png"), 0u);
    EXPECT_EQ(Tm()->Entries().count("MESSAGETEXTURE"), 1u);
    Tm()->ReleaseLevel(3);
    EXPECT_TRUE(Tm()->Entries().empty());
}

TEST_F(TextureTest, LowResolutionStoresHalfSizeAddressedAtFullSize) {
    ASSERT_TRUE(CreateRenderer({}, true));
    auto png = Png(640, 480, [](int x, int) { return x < 320 ? 0xFFFF0000u : 0xFF0000FFu; });
    ASSERT_EQ(Tm()->LoadFromMemory("pic.png", png.data(), png.size(), 2), 1);
    TextureEntry* e = Tm()->Get("pic.png");
    ASSERT_EQ(e->pieces.size(), 1u);
    EXPECT_EQ(e->pieces[0].texture->Width(), 320u);
    EXPECT_EQ(e->pieces[0].texture->Height(), 240u);
    EXPECT_EQ(e->pieces[0].width, 640);
    EXPECT_EQ(e->pieces[0].height, 480);
    EXPECT_EQ(e->pieces[0].texture->Texel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(e->pieces[0].texture->Texel(300, 10), 0xFF0000FFu);
}

TEST_F(TextureTest, LowResolutionTilesAreHalfSizeAddressedAtFullSize) {
    platform::NullDeviceConfig config;
    config.caps.maxTextureWidth = config.caps.maxTextureHeight = 256;
    ASSERT_TRUE(CreateRenderer(config, true));
    auto png = Png(1000, 300, [](int, int) { return 0xFFFFFFFFu; });
    ASSERT_EQ(Tm()->LoadFromMemory("big.png", png.data(), png.size(), 2), 1);
    TextureEntry* e = Tm()->Get("big.png");
    ASSERT_EQ(e->pieces.size(), 8u);
    EXPECT_EQ(e->tileWidth, 256);
    for (const TexturePiece& p : e->pieces) {
        EXPECT_EQ(p.texture->Width(), 128u);
        EXPECT_EQ(p.width, 256);
        EXPECT_EQ(p.height, 256);
    }
    // The last tile holds 232x44 pixels: halved and rounded up, then one more while below 128.
    platform::Texture* last = e->pieces[7].texture.get();
    EXPECT_NE(last->Texel(116, 22), 0u);
    EXPECT_EQ(last->Texel(117, 0), 0u);
    EXPECT_EQ(last->Texel(0, 23), 0u);
    // A full tile fills its whole half-size texture.
    EXPECT_NE(e->pieces[0].texture->Texel(127, 127), 0u);
}

TEST_F(TextureTest, BlankTexturesRetryAtPowerOfTwoSizes) {
    platform::NullDeviceConfig config;
    config.powerOfTwoTexturesOnly = true;
    ASSERT_TRUE(CreateRenderer(config));
    ASSERT_EQ(Tm()->CreateBlank("CANVAS", 800, 96, 2, 0), 1);
    TextureEntry* e = Tm()->Get("CANVAS");
    EXPECT_EQ(e->imageWidth, 800);
    EXPECT_EQ(e->pieces[0].texture->Width(), 1024u);
    EXPECT_EQ(e->pieces[0].texture->Height(), 128u);
    EXPECT_EQ(e->pieces[0].width, 1024);
    EXPECT_EQ(e->tileHeight, 128);
    // An existing name only gains a reference and keeps its texture.
    platform::Texture* before = e->pieces[0].texture.get();
    ASSERT_EQ(Tm()->CreateBlank("CANVAS", 16, 16, 2, 0), 1);
    EXPECT_EQ(e->refCount, 2);
    EXPECT_EQ(e->pieces[0].texture.get(), before);
}

}  // namespace
