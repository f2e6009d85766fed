#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3dx.h"
#include "platform/gl_context_check.h"
#include "platform/gl_test_vertices.h"
#include "platform/gpu.h"
#include "platform/gpu_gl.h"
#include "platform/window.h"

namespace {

using namespace platform;

using gl_test::kSpriteFvf;
using gl_test::LitV;
using gl_test::SpriteV;

// A device on an off-screen SDL window; tests skip when no OpenGL 3.3 context can be had.
class GlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) ZORV_GL_UNAVAILABLE("no video driver: " << SDL_GetError());
        window_ = SDL_CreateWindow("gpu test", 0, 0, 800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) ZORV_GL_UNAVAILABLE("no OpenGL window: " << SDL_GetError());
        adapter_ = Adapter::Create(GpuBackend::OpenGL);
        PresentParams pp;
        pp.backBufferWidth = 800;
        pp.backBufferHeight = 600;
        pp.windowed = true;
        pp.enableAutoDepthStencil = true;
        device_ = adapter_->CreateDevice(DeviceType::Hal, window_, pp);
        if (!device_) ZORV_GL_UNAVAILABLE("no OpenGL 3.3 core context on this system: " << SDL_GetError());
    }
    void TearDown() override {
        device_.reset();
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    std::vector<uint32_t> Read() {
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(device_->ReadBackBuffer(&px, &w, &h));
        EXPECT_EQ(w, 800u);
        EXPECT_EQ(h, 600u);
        return px;
    }
    // Draws the bound texture as an 8x8 sprite, texel for pixel, from the pixel (left, top).
    void DrawEightByEight(float left, float top) {
        const SpriteV quad[4] = {{left - 0.5f, top - 0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                 {left + 7.5f, top - 0.5f, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                                 {left - 0.5f, top + 7.5f, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                                 {left + 7.5f, top + 7.5f, 0, 1, 0xFFFFFFFF, 0, 1, 1}};
        ASSERT_EQ(device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(SpriteV)), kGpuOk);
    }
    // Locks an 8x8 texture and writes each texel as colour(x, y).
    template <class Colour>
    static void WriteEightByEight(Texture& tex, Colour colour) {
        LockedRect lr;
        EXPECT_TRUE(tex.LockRect(0, &lr));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch)[x] = colour(x, y);
        tex.UnlockRect(0);
    }
    // A frame of draws over a many-coloured ground, blended by source alpha and alpha tested
    // unless the draws set otherwise; unblended false draws every draw as set, proven opaque or not.
    std::vector<uint32_t> DrawOverGround(bool unblended, const std::function<void()>& draws) {
        GlBackend::SetOpaqueDrawsUnblendedForTesting(unblended);
        // A frame of another colour first, so that the device draws the next one whole.
        device_->BeginScene();
        device_->Clear(0, nullptr, kClearTarget | kClearZBuffer, unblended ? 0xFF000001 : 0xFF000002, 1.0f, 0);
        device_->EndScene();
        device_->Present();
        device_->SetVertexShader(kSpriteFvf);
        EXPECT_EQ(device_->BeginScene(), kGpuOk);
        device_->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF102030, 1.0f, 0);
        device_->SetRenderState(kRsAlphaBlendEnable, 0);
        device_->SetRenderState(kRsAlphaTestEnable, 0);
        device_->SetTexture(0, nullptr);
        const SpriteV ground[4] = {{0, 0, 0, 1, 0xFFFF0000, 0, 0, 0},
                                   {800, 0, 0, 1, 0xFF00FF00, 0, 0, 0},
                                   {0, 600, 0, 1, 0xFF0000FF, 0, 0, 0},
                                   {800, 600, 0, 1, 0xFFFFFFFF, 0, 0, 0}};
        device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, ground, sizeof(SpriteV));
        device_->SetRenderState(kRsAlphaBlendEnable, 1);
        device_->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
        device_->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
        device_->SetRenderState(kRsAlphaTestEnable, 1);
        device_->SetRenderState(kRsAlphaFunc, kCmpGreaterEqual);
        device_->SetRenderState(kRsAlphaRef, 1);
        device_->SetRenderState(kRsSpecularEnable, 1);
        device_->SetTextureStageState(0, kTssColorOp, kTopModulate);
        device_->SetTextureStageState(0, kTssColorArg1, kTaTexture);
        device_->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
        device_->SetTextureStageState(0, kTssAlphaOp, kTopModulate);
        device_->SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
        device_->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
        device_->SetTextureStageState(0, kTssMinFilter, kTexfLinear);
        device_->SetTextureStageState(0, kTssMagFilter, kTexfLinear);
        draws();
        device_->EndScene();
        device_->Present();
        return Read();
    }
    // The frame of draws over the ground drawn as set and then unblended where proven opaque: every
    // pixel must come out the same. Returns the frame as set.
    std::vector<uint32_t> DrawnAlikeUnblended(const std::function<void()>& draws) {
        const std::vector<uint32_t> asSet = DrawOverGround(false, draws), unblended = DrawOverGround(true, draws);
        EXPECT_EQ(asSet.size(), unblended.size());
        for (size_t i = 0; i < asSet.size() && i < unblended.size(); ++i)
            if (asSet[i] != unblended[i]) {
                ADD_FAILURE() << "pixel " << i % 800 << "," << i / 800;
                break;
            }
        return asSet;
    }
    // A square of pretransformed sprite vertices, corners' diffuse colours from the top left
    // row by row, texture coordinates 0-1.
    void DrawSquare(float x, float y, float size, const uint32_t (&diffuse)[4], uint32_t specular = 0) {
        const SpriteV quad[4] = {{x, y, 0, 1, diffuse[0], specular, 0, 0},
                                 {x + size, y, 0, 1, diffuse[1], specular, 1, 0},
                                 {x, y + size, 0, 1, diffuse[2], specular, 0, 1},
                                 {x + size, y + size, 0, 1, diffuse[3], specular, 1, 1}};
        EXPECT_EQ(device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(SpriteV)), kGpuOk);
    }
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Adapter> adapter_;
    std::unique_ptr<Device> device_;
};

int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

TEST_F(GlDeviceTest, SpriteReadBackPixelByPixel) {
    // A 16x8 texture of distinct opaque colours, drawn at its size; with the sprite's half-pixel
    // shift texel (x, y) lands on pixel (101 + x, 51 + y), exactly.
    auto tex = device_->CreateTexture(16, 8, 1, kFmtA8R8G8B8);
    ASSERT_TRUE(tex);
    LockedRect lr;
    ASSERT_TRUE(tex->LockRect(0, &lr));
    auto colour = [](int x, int y) { return 0xFF000000u | (uint32_t(x * 16) << 16) | (uint32_t(y * 32) << 8) | 0x40u; };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch)[x] = colour(x, y);
    tex->UnlockRect(0);

    device_->SetRenderState(kRsAlphaBlendEnable, 1);
    device_->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    device_->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
    device_->SetRenderState(kRsLighting, 1);  // pretransformed vertices are never lit
    device_->SetTextureStageState(0, kTssAlphaOp, kTopModulate);
    device_->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
    device_->SetTextureStageState(0, kTssMinFilter, kTexfAnisotropic);
    device_->SetTextureStageState(0, kTssMagFilter, kTexfAnisotropic);
    ASSERT_EQ(device_->BeginScene(), kGpuOk);
    device_->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF202020, 1.0f, 0);
    device_->SetTexture(0, tex.get());
    device_->SetVertexShader(kSpriteFvf);
    const SpriteV quad[4] = {{100.5f, 50.5f, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                             {116.5f, 50.5f, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                             {100.5f, 58.5f, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                             {116.5f, 58.5f, 0, 1, 0xFFFFFFFF, 0, 1, 1}};
    ASSERT_EQ(device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(SpriteV)), kGpuOk);
    // A half-transparent white fill without texture over the right half of the screen.
    device_->SetTexture(0, nullptr);
    const SpriteV fill[4] = {{400, 0, 0, 1, 0x80FFFFFF, 0, 0, 0},
                             {800, 0, 0, 1, 0x80FFFFFF, 0, 0, 0},
                             {400, 600, 0, 1, 0x80FFFFFF, 0, 0, 0},
                             {800, 600, 0, 1, 0x80FFFFFF, 0, 0, 0}};
    device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, fill, sizeof(SpriteV));
    device_->EndScene();
    auto px = Read();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(px[(51 + y) * 800 + 101 + x], colour(x, y)) << x << "," << y;
    EXPECT_EQ(px[50 * 800 + 101], 0xFF202020u);  // above
    EXPECT_EQ(px[51 * 800 + 100], 0xFF202020u);  // left
    EXPECT_EQ(px[51 * 800 + 117], 0xFF202020u);  // right
    EXPECT_EQ(px[59 * 800 + 101], 0xFF202020u);  // below
    // The fill covers columns 400..799 and every row; blending gives (0x20 + 0xFF) / 2.
    for (int y : {0, 300, 599}) {
        EXPECT_EQ(px[y * 800 + 399], 0xFF202020u);
        EXPECT_NEAR(Channel(px[y * 800 + 400], 0), 0x8F, 1);
        EXPECT_NEAR(Channel(px[y * 800 + 799], 16), 0x8F, 1);
    }
    // Present keeps the back buffer; a texture edited after drawing is uploaded when next used.
    device_->Present();
    auto again = Read();
    EXPECT_EQ(again[51 * 800 + 101], colour(0, 0));
}

// Blended, alpha-tested sprites over a many-coloured background draw the same pixels whether the
// ones whose alpha is certainly 1 are drawn unblended and untested or as set: textures opaque or
// with one transparent texel, without alpha channel, vertex alphas 255 or 254, texture or none,
// filtered and stretched.
TEST_F(GlDeviceTest, OpaqueDrawsDrawTheSamePixelsUnblended) {
    auto opaque = device_->CreateTexture(8, 8, 1, kFmtA8R8G8B8);
    auto holed = device_->CreateTexture(8, 8, 1, kFmtA8R8G8B8);
    auto noAlpha = device_->CreateTexture(8, 8, 1, kFmtX8R8G8B8);
    ASSERT_TRUE(opaque && holed && noAlpha);
    auto rgb = [](int x, int y) { return uint32_t(x * 32) << 16 | uint32_t(y * 32) << 8 | 0x90u; };
    WriteEightByEight(*opaque, [&](int x, int y) { return 0xFF000000u | rgb(x, y); });
    WriteEightByEight(*holed, [&](int x, int y) { return (x == 3 && y == 4 ? 0u : 0xFF000000u) | rgb(x, y); });
    WriteEightByEight(*noAlpha, [&](int x, int y) { return rgb(y, x); });
    struct Case {
        Texture* texture;
        uint32_t diffuse;
    };
    const Case cases[] = {{opaque.get(), 0xFFFFFFFF}, {holed.get(), 0xFFFFFFFF}, {opaque.get(), 0xFEFFFFFF},
                          {noAlpha.get(), 0xFFC0E0FF}, {nullptr, 0xFF4080C0}, {nullptr, 0xFE4080C0},
                          {holed.get(), 0xFEFFFFFF}};
    const std::vector<uint32_t> asSet = DrawnAlikeUnblended([&] {
        float left = 20;
        for (const Case& c : cases) {
            device_->SetTexture(0, c.texture);
            DrawSquare(left, 100, 90, {c.diffuse, c.diffuse, c.diffuse, c.diffuse}, 0xFF101010);
            left += 100;
        }
    });
    ASSERT_EQ(asSet.size(), 800u * 600u);
    EXPECT_NE(asSet[145 * 800 + 65], asSet[145 * 800 + 165]);  // the sprites were drawn
}

// Lit model draws (the material's diffuse alpha, or the vertices' by the colour-source states) and
// draws whose alpha comes from the texture factor draw the same pixels unblended as blended.
TEST_F(GlDeviceTest, LitAndTextureFactorDrawsDrawTheSamePixelsUnblended) {
    auto opaque = device_->CreateTexture(8, 8, 1, kFmtA8R8G8B8);
    ASSERT_TRUE(opaque);
    WriteEightByEight(*opaque, [](int x, int y) { return 0xFF000000u | uint32_t(x * 32) << 16 | uint32_t(y * 32) << 8 | 0x60u; });
    struct ModelV {
        float x, y, z, nx, ny, nz;
        uint32_t diffuse;
    };
    struct LitCase {
        float materialAlpha;
        bool vertexColour;  // the format has a diffuse colour, the material source is it
        uint32_t colourVertex;
        uint32_t diffuse;
    };
    const LitCase lit[] = {{1.0f, false, 0, 0}, {0.5f, false, 0, 0}, {1.0f, true, 1, 0xFF80C040},
                           {1.0f, true, 1, 0x80C0C040}, {0.5f, true, 1, 0xFF80C040}, {0.5f, true, 0, 0xFF80C040}};
    struct FactorCase {
        uint32_t alphaOp, arg1, arg2, factor;
        Texture* texture;
    };
    const FactorCase factor[] = {{kTopSelectArg1, kTaTFactor, kTaDiffuse, 0xFF808080, nullptr},
                                 {kTopSelectArg1, kTaTFactor, kTaDiffuse, 0x80808080, nullptr},
                                 {kTopSelectArg2, kTaDiffuse, kTaTFactor, 0xFE808080, opaque.get()},
                                 {kTopModulate, kTaTexture, kTaTFactor, 0xFF204060, opaque.get()},
                                 {kTopModulate, kTaTexture, kTaTFactor, 0xC0204060, opaque.get()},
                                 {kTopAdd, kTaTFactor, kTaTexture, 0x40204060, opaque.get()},
                                 {kTopModulate2x, kTaTFactor, kTaDiffuse, 0x80204060, nullptr}};
    const std::vector<uint32_t> asSet = DrawnAlikeUnblended([&] {
        device_->SetTransform(TransformType::World, Matrix::Identity());
        device_->SetTransform(TransformType::View, Matrix::Identity());
        device_->SetTransform(TransformType::Projection, Matrix::Identity());
        device_->SetRenderState(kRsLighting, 1);
        device_->SetRenderState(kRsSpecularEnable, 0);
        Light l;
        l.type = LightType::Directional;
        l.diffuse = {0.8f, 0.6f, 0.9f, 1};
        l.direction = Vec3Normalize({0.3f, -0.2f, 1});
        device_->SetLight(0, l);
        device_->LightEnable(0, true);
        device_->SetRenderState(kRsAmbient, 0xFF202020);
        device_->SetRenderState(kRsCullMode, kCullNone);
        device_->SetRenderState(kRsZEnable, 0);  // the ground lies at depth 0
        device_->SetTexture(0, nullptr);
        float left = -0.95f;
        for (const LitCase& c : lit) {
            Material m;
            m.diffuse = {0.9f, 0.7f, 0.5f, c.materialAlpha};
            m.ambient = {1, 1, 1, 1};
            device_->SetMaterial(m);
            device_->SetRenderState(kRsColorVertex, c.colourVertex);
            device_->SetRenderState(kRsDiffuseMaterialSource, 1);
            device_->SetVertexShader(kFvfXyz | kFvfNormal | (c.vertexColour ? kFvfDiffuse : 0));
            const float r = left + 0.28f;
            const ModelV quad[4] = {{left, 0.9f, 0.5f, 0, 0, -1, c.diffuse},
                                    {r, 0.9f, 0.5f, 0, 0, -1, c.diffuse},
                                    {left, 0.3f, 0.5f, 0, 0, -1, c.diffuse},
                                    {r, 0.3f, 0.5f, 0, 0, -1, c.diffuse}};
            if (c.vertexColour) {
                EXPECT_EQ(device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(ModelV)), kGpuOk);
            } else {
                LitV plain[4];
                for (int i = 0; i < 4; ++i) plain[i] = {quad[i].x, quad[i].y, quad[i].z, quad[i].nx, quad[i].ny, quad[i].nz};
                EXPECT_EQ(device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, plain, sizeof(LitV)), kGpuOk);
            }
            left += 0.32f;
        }
        device_->SetRenderState(kRsLighting, 0);
        device_->SetVertexShader(kSpriteFvf);
        float x = 20;
        for (const FactorCase& c : factor) {
            device_->SetTexture(0, c.texture);
            device_->SetRenderState(kRsTextureFactor, c.factor);
            device_->SetTextureStageState(0, kTssAlphaOp, c.alphaOp);
            device_->SetTextureStageState(0, kTssAlphaArg1, c.arg1);
            device_->SetTextureStageState(0, kTssAlphaArg2, c.arg2);
            DrawSquare(x, 400, 90, {0xFFC08040, 0xFFC08040, 0xFFC08040, 0xFFC08040});
            x += 100;
        }
    });
    ASSERT_EQ(asSet.size(), 800u * 600u);
    EXPECT_NE(asSet[120 * 800 + 60], asSet[120 * 800 + 190]);  // the lit quads were drawn
    EXPECT_NE(asSet[445 * 800 + 65], asSet[445 * 800 + 165]);  // the texture factor's
}

// An opaque draw under every alpha test function and reference (above 255 too) keeps or loses
// the same pixels unblended and untested as drawn as set.
TEST_F(GlDeviceTest, OpaqueDrawsUnderEveryAlphaTestDrawTheSamePixelsUnblended) {
    const uint32_t refs[] = {0x00, 0x80, 0xFF, 0x1FF};
    DrawnAlikeUnblended([&] {
        device_->SetTexture(0, nullptr);
        for (uint32_t func = kCmpNever; func <= kCmpAlways; ++func) {
            for (size_t r = 0; r < std::size(refs); ++r) {
                device_->SetRenderState(kRsAlphaFunc, func);
                device_->SetRenderState(kRsAlphaRef, refs[r]);
                const float x = 20 + 95.0f * float(func - kCmpNever), y = 20 + 95.0f * float(r);
                DrawSquare(x, y, 80, {0xFF4080C0, 0xFFC08040, 0xFF80C040, 0xFF40C080});
            }
        }
    });
}

// Draws are drawn whatever their size up to the largest a model sends (65536 vertices of every
// attribute): one larger than the stream buffers between small ones, each filling its own square.
TEST_F(GlDeviceTest, DrawsLargerThanTheStreamBuffersAreDrawn) {
    device_->SetRenderState(kRsLighting, 0);
    ASSERT_EQ(device_->BeginScene(), kGpuOk);
    device_->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device_->SetTexture(0, nullptr);
    device_->SetVertexShader(kSpriteFvf);
    const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    const size_t triangles[] = {2, 40000, 2};  // the middle one 3.7 MB of vertices
    for (int d = 0; d < 3; ++d) {
        // Zero-area triangles, then the square's two.
        std::vector<SpriteV> v(triangles[d] * 3, SpriteV{0, 0, 0, 1, colours[d], 0, 0, 0});
        const float x0 = 100.0f + 100.0f * d, x1 = x0 + 20, y0 = 100, y1 = 120;
        const SpriteV square[6] = {{x0, y0, 0, 1, colours[d], 0, 0, 0}, {x1, y0, 0, 1, colours[d], 0, 0, 0},
                                   {x0, y1, 0, 1, colours[d], 0, 0, 0}, {x1, y0, 0, 1, colours[d], 0, 0, 0},
                                   {x1, y1, 0, 1, colours[d], 0, 0, 0}, {x0, y1, 0, 1, colours[d], 0, 0, 0}};
        std::copy(std::begin(square), std::end(square), v.end() - 6);
        ASSERT_EQ(device_->DrawPrimitiveUP(PrimitiveType::TriangleList, static_cast<uint32_t>(triangles[d]),
                                           v.data(), sizeof(SpriteV)),
                  kGpuOk);
    }
    device_->EndScene();
    auto px = Read();
    for (int d = 0; d < 3; ++d) EXPECT_EQ(px[110 * 800 + 110 + 100 * d], colours[d]) << d;
}

// A texture that drops its CPU copy keeps its pixels in GL alone once drawn: it cannot be locked
// again, and it draws the same in later frames, after a discard of managed textures and a Reset.
// One filled when first drawn holds no pixels before, is filled once, and draws the same.
TEST_F(GlDeviceTest, ATextureWithoutItsCopyDrawsFromGl) {
    auto colour = [](int x, int y) { return 0xFF000000u | (uint32_t(x * 32) << 16) | (uint32_t(y * 32) << 8) | 0x80u; };
    auto write = [&](Texture& tex) { WriteEightByEight(tex, colour); };
    auto make = [&](bool drop) {
        auto tex = device_->CreateTexture(8, 8, 1, kFmtA8R8G8B8);
        write(*tex);
        if (drop) tex->DropCopyAfterUpload();
        return tex;
    };
    auto dropped = make(true), kept = make(false);
    int fills = 0;
    auto filled = device_->CreateTexture(8, 8, 1, kFmtA8R8G8B8);
    filled->FillWhenFirstDrawn([&](Texture& tex) {
        ++fills;
        write(tex);
    });
    EXPECT_FALSE(filled->HasCpuCopy());
    EXPECT_EQ(fills, 0);
    EXPECT_TRUE(dropped->HasCpuCopy());  // until it is uploaded
    // Frames place the two sprites at another spot each, so that each is drawn anew.
    auto frame = [&](float x, float y) {
        ASSERT_EQ(device_->BeginScene(), kGpuOk);
        device_->SetVertexShader(kSpriteFvf);
        device_->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        for (const auto* tex : {&dropped, &kept, &filled}) {
            device_->SetTexture(0, tex->get());
            const float left = x + (tex == &kept ? 100.0f : tex == &filled ? 200.0f : 0.0f);
            DrawEightByEight(left, y);
        }
        device_->EndScene();
        device_->Present();
        auto px = Read();
        for (int dx : {0, 100, 200})
            for (int ty = 0; ty < 8; ++ty)
                for (int tx = 0; tx < 8; ++tx)
                    ASSERT_EQ(px[(static_cast<int>(y) + ty) * 800 + static_cast<int>(x) + dx + tx], colour(tx, ty))
                        << x << "," << y << " sprite " << dx << " texel " << tx << "," << ty;
    };
    frame(10, 10);
    EXPECT_EQ(fills, 1);
    EXPECT_FALSE(filled->HasCpuCopy());
    EXPECT_FALSE(dropped->HasCpuCopy());
    LockedRect lr;
    EXPECT_FALSE(dropped->LockRect(0, &lr));
    EXPECT_EQ(dropped->Texel(0, 0), 0u);
    EXPECT_TRUE(kept->HasCpuCopy());
    EXPECT_EQ(kept->Texel(1, 1), colour(1, 1));
    frame(50, 200);
    ASSERT_EQ(device_->ResourceManagerDiscardBytes(0), kGpuOk);
    frame(300, 400);
    ASSERT_EQ(device_->Reset(device_->Params()), kGpuOk);
    frame(20, 500);
    EXPECT_EQ(fills, 1);
}

// A texture made by a fill and not drawn with since a given present gives its GL copy up; its
// next draw fills it again and draws the same pixels. Textures drawn since, and those whose
// pixels cannot be made again, keep theirs.
TEST_F(GlDeviceTest, FilledTexturesNotDrawnSinceAPresentAreFilledAgainWhenNextDrawn) {
    auto colour = [](int x, int y, int k) {
        return 0xFF000000u | (uint32_t(x * 32) << 16) | (uint32_t(y * 32) << 8) | uint32_t(0x40 * (k + 1));
    };
    auto write = [&](Texture& tex, int k) { WriteEightByEight(tex, [&](int x, int y) { return colour(x, y, k); }); };
    // 0 and 1 are filled when first drawn; 2 drops its copy after its upload.
    std::unique_ptr<Texture> tex[3];
    int fills[2] = {};
    for (int k = 0; k < 2; ++k) {
        tex[k] = device_->CreateTexture(8, 8, 1, kFmtA8R8G8B8);
        tex[k]->FillWhenFirstDrawn([&, k](Texture& t) {
            ++fills[k];
            write(t, k);
        });
    }
    tex[2] = device_->CreateTexture(8, 8, 1, kFmtA8R8G8B8);
    write(*tex[2], 2);
    tex[2]->DropCopyAfterUpload();
    // A frame draws the chosen textures side by side at a new spot, then checks their pixels.
    float y = 10;
    auto frame = [&](std::initializer_list<int> drawn) {
        y += 20;
        ASSERT_EQ(device_->BeginScene(), kGpuOk);
        device_->SetVertexShader(kSpriteFvf);
        device_->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        for (int k : drawn) {
            device_->SetTexture(0, tex[k].get());
            const float left = 10.0f + 100.0f * k;
            DrawEightByEight(left, y);
        }
        device_->EndScene();
        device_->Present();
        auto px = Read();
        for (int k : drawn)
            for (int ty = 0; ty < 8; ++ty)
                for (int tx = 0; tx < 8; ++tx)
                    ASSERT_EQ(px[(static_cast<int>(y) + ty) * 800 + 10 + 100 * k + tx], colour(tx, ty, k))
                        << "texture " << k << " texel " << tx << "," << ty;
    };
    frame({0, 1, 2});
    const uint64_t since = device_->Presents();
    frame({1, 2});
    EXPECT_EQ(device_->ReleaseFilledNotDrawnSince(since), 1u);
    EXPECT_TRUE(tex[0]->WaitsForFill());
    EXPECT_FALSE(tex[1]->WaitsForFill());
    EXPECT_EQ(device_->ReleaseFilledNotDrawnSince(since), 0u);  // already given up
    frame({0, 1, 2});
    EXPECT_EQ(fills[0], 2);
    EXPECT_EQ(fills[1], 1);
    EXPECT_FALSE(tex[0]->HasCpuCopy());
    // Given up again, and then made anew after a Reset too.
    EXPECT_EQ(device_->ReleaseFilledNotDrawnSince(device_->Presents() + 1), 2u);
    ASSERT_EQ(device_->Reset(device_->Params()), kGpuOk);
    frame({0, 1, 2});
    EXPECT_EQ(fills[0], 3);
    EXPECT_EQ(fills[1], 2);
}

// Rectangles written into the corner of a texture without its copy reach GL at its next draw, in
// the order written; the pixels around them stay.
TEST_F(GlDeviceTest, TopLeftWritesWithoutTheCopyLeaveThePixelsAroundThem) {
    constexpr Color kBase = 0xFF2040A0, kWide = 0xFFE00000, kTall = 0xFF00C000;
    auto tex = device_->CreateTexture(16, 16, 1, kFmtA8R8G8B8);
    LockedRect lr;
    ASSERT_TRUE(tex->LockTopLeft(99, 99, &lr));  // with the copy: the whole of it
    for (int i = 0; i < 256; ++i) static_cast<uint32_t*>(lr.bits)[i] = kBase;
    tex->UnlockRect(0);
    tex->DropCopyAfterUpload();
    auto write = [&](uint32_t w, uint32_t h, Color c) {
        LockedRect r;
        ASSERT_TRUE(tex->LockTopLeft(w, h, &r));
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.bits) + y * r.pitch)[x] = c;
        tex->UnlockRect(0);
    };
    auto draw = [&] {
        EXPECT_EQ(device_->BeginScene(), kGpuOk);
        device_->SetVertexShader(kSpriteFvf);
        device_->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        device_->SetTexture(0, tex.get());
        const SpriteV quad[4] = {{99.5f, 49.5f, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                 {115.5f, 49.5f, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                                 {99.5f, 65.5f, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                                 {115.5f, 65.5f, 0, 1, 0xFFFFFFFF, 0, 1, 1}};
        EXPECT_EQ(device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(SpriteV)), kGpuOk);
        device_->EndScene();
        device_->Present();
        return Read();
    };
    auto at = [](const std::vector<uint32_t>& px, int x, int y) { return px[(50 + y) * 800 + 100 + x]; };
    draw();
    EXPECT_FALSE(tex->HasCpuCopy());
    write(12, 2, kWide);
    write(3, 9, kTall);  // over the first where they meet
    auto px = draw();
    EXPECT_EQ(at(px, 0, 0), kTall);
    EXPECT_EQ(at(px, 2, 8), kTall);
    EXPECT_EQ(at(px, 11, 1), kWide);
    EXPECT_EQ(at(px, 12, 0), kBase);
    EXPECT_EQ(at(px, 3, 2), kBase);
    EXPECT_EQ(at(px, 15, 15), kBase);
    // A write that covers an earlier one replaces it.
    write(2, 2, kWide);
    write(4, 4, kBase);
    px = draw();
    EXPECT_EQ(at(px, 0, 0), kBase);
    EXPECT_EQ(at(px, 3, 3), kBase);
    EXPECT_EQ(at(px, 0, 5), kTall);
    EXPECT_FALSE(tex->HasCpuCopy());

    // A draw while a write is still open (the drawing thread draws as the main thread writes text)
    // sends the earlier writes and leaves the open one whole for a later draw.
    write(6, 6, kWide);
    LockedRect open;
    ASSERT_TRUE(tex->LockTopLeft(4, 4, &open));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(open.bits) + y * open.pitch)[x] = kTall;
    px = draw();
    EXPECT_EQ(at(px, 0, 0), kWide);
    EXPECT_EQ(at(px, 5, 5), kWide);
    for (int y = 2; y < 4; ++y)
        for (int x = 0; x < 4; ++x) reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(open.bits) + y * open.pitch)[x] = kTall;
    tex->UnlockRect(0);
    px = draw();
    EXPECT_EQ(at(px, 0, 0), kTall);
    EXPECT_EQ(at(px, 3, 3), kTall);
    EXPECT_EQ(at(px, 4, 4), kWide);
}

// A present whose frame cannot differ from the one the window shows does not reach the window;
// every frame that drew, or cleared to a new value, does, and so do one after an expose and the
// one after the first present to a window of a new size.
TEST_F(GlDeviceTest, UnchangedFramesAreNotPresentedAgain) {
    device_->SetVertexShader(kSpriteFvf);
    const SpriteV quad[4] = {{10, 10, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                             {20, 10, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                             {10, 20, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                             {20, 20, 0, 1, 0xFFFFFFFF, 0, 0, 0}};
    const Vec4 corner{0, 0, 4, 4};
    SpriteV clear_quad[4];
    for (int i = 0; i < 4; ++i) {
        clear_quad[i] = quad[i];
        clear_quad[i].diffuse = 0x00FFFFFF;  // fully transparent
    }
    enum Step { kClearBlack, kClearRed, kClearDepth, kDraw, kTransparent, kOpaqueBlended, kCornerRed, kCornerBlue,
                kExpose, kNothing };
    const struct {
        Step step;
        bool presented;
    } frames[] = {
        {kClearBlack, true},   // the first frame
        {kClearBlack, true},   // once more: the window's buffer may have taken its size only with the first
        {kClearBlack, false},  // black again over black: the window already shows it
        {kNothing, false},     {kClearDepth, false},
        {kDraw, true},         // a draw changes the frame even where it draws the same colours
        {kTransparent, false},  // blended at alpha 0: no pixel can change
        {kOpaqueBlended, true},
        {kClearBlack, true},   // black over the drawn quad
        {kClearRed, true},     {kCornerRed, false}, {kCornerBlue, true},
        {kClearRed, true},     // the blue corner goes
        {kExpose, true},       // the window system lost the shown pixels
        {kNothing, false},
    };
    ResetMessageQueue();
    uint64_t before = device_->WindowUpdates();
    int index = 0;
    for (const auto& f : frames) {
        device_->BeginScene();
        switch (f.step) {
            case kClearBlack: device_->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0); break;
            case kClearRed: device_->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFFFF0000, 1.0f, 0); break;
            case kClearDepth: device_->Clear(0, nullptr, kClearZBuffer, 0, 1.0f, 0); break;
            case kDraw: device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(SpriteV)); break;
            case kTransparent:
            case kOpaqueBlended:
                device_->SetRenderState(kRsAlphaBlendEnable, 1);
                device_->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
                device_->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
                device_->SetTextureStageState(0, kTssAlphaOp, kTopModulate);
                device_->SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
                device_->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
                device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, f.step == kTransparent ? clear_quad : quad,
                                         sizeof(SpriteV));
                device_->SetRenderState(kRsAlphaBlendEnable, 0);
                break;
            case kCornerRed: device_->Clear(1, &corner, kClearTarget, 0xFFFF0000, 1.0f, 0); break;
            case kCornerBlue: device_->Clear(1, &corner, kClearTarget, 0xFF0000FF, 1.0f, 0); break;
            case kExpose: {
                SDL_Event e;
                std::memset(&e, 0, sizeof e);
                e.type = SDL_WINDOWEVENT;
                e.window.event = SDL_WINDOWEVENT_EXPOSED;
                e.window.windowID = SDL_GetWindowID(window_);
                SDL_PushEvent(&e);
                Message msg;
                PeekMessage(&msg);  // reads the window system's events
                break;
            }
            case kNothing: break;
        }
        device_->EndScene();
        device_->Present();
        const uint64_t now = device_->WindowUpdates();
        EXPECT_EQ(now - before, f.presented ? 1u : 0u) << "frame " << index;
        before = now;
        ++index;
    }
    ResetMessageQueue();
    // What was skipped was only what the buffer already held.
    auto px = Read();
    EXPECT_EQ(px[0], 0xFFFF0000u);
    EXPECT_EQ(px[15 * 800 + 15], 0xFFFF0000u);
}

// A fully transparent sprite still writes depth, as the alpha test passes alpha 0: a later draw
// behind it stays hidden, unless a depth clear came between.
TEST_F(GlDeviceTest, TransparentDrawsStillWriteDepth) {
    device_->SetVertexShader(kSpriteFvf);
    device_->SetRenderState(kRsZEnable, 1);
    device_->SetRenderState(kRsZWriteEnable, 1);
    device_->SetRenderState(kRsZFunc, kCmpLessEqual);
    device_->SetRenderState(kRsAlphaTestEnable, 1);
    device_->SetRenderState(kRsAlphaRef, 0);
    device_->SetRenderState(kRsAlphaFunc, kCmpGreaterEqual);
    device_->SetTextureStageState(0, kTssAlphaOp, kTopModulate);
    device_->SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    device_->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
    auto quad = [&](float z, uint32_t colour, bool blend) {
        device_->SetRenderState(kRsAlphaBlendEnable, blend ? 1 : 0);
        device_->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
        device_->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
        const SpriteV v[4] = {{10, 10, z, 1, colour, 0, 0, 0},
                              {30, 10, z, 1, colour, 0, 0, 0},
                              {10, 30, z, 1, colour, 0, 0, 0},
                              {30, 30, z, 1, colour, 0, 0, 0}};
        device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(SpriteV));
    };
    for (bool clearBetween : {false, true}) {
        device_->BeginScene();
        device_->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        quad(0.0f, 0x00FFFFFF, true);  // transparent, in front
        if (clearBetween) device_->Clear(0, nullptr, kClearZBuffer, 0, 1.0f, 0);
        quad(0.5f, 0xFF00FF00, false);  // opaque green, behind
        device_->EndScene();
        device_->Present();
        auto px = Read();
        EXPECT_EQ(px[20 * 800 + 20], clearBetween ? 0xFF00FF00u : 0xFF000000u) << clearBetween;
    }
}

TEST_F(GlDeviceTest, LitBoxSeenFromAbove) {
    // A unit box lying on the floor under a camera straight above, lit by a light shining
    // down (0.7) and one shining along (-1,-1,-1) (0.15): the top face is 0.7 + 0.15 / sqrt(3).
    LitV box[36];
    int n = 0;
    auto face = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal) {
        // a b c d clockwise seen from outside (left-handed, the face's front)
        for (Vec3 v : {a, b, c, a, c, d}) box[n++] = {v.x, v.y, v.z, normal.x, normal.y, normal.z};
    };
    const float s = 1.0f;
    face({-s, s, s}, {s, s, s}, {s, s, -s}, {-s, s, -s}, {0, 1, 0});      // top
    face({-s, -s, -s}, {s, -s, -s}, {s, -s, s}, {-s, -s, s}, {0, -1, 0});  // bottom
    face({-s, s, -s}, {s, s, -s}, {s, -s, -s}, {-s, -s, -s}, {0, 0, -1});  // front
    face({s, s, s}, {-s, s, s}, {-s, -s, s}, {s, -s, s}, {0, 0, 1});      // back
    face({-s, s, s}, {-s, s, -s}, {-s, -s, -s}, {-s, -s, s}, {-1, 0, 0}); // left
    face({s, s, -s}, {s, s, s}, {s, -s, s}, {s, -s, -s}, {1, 0, 0});      // right

    device_->SetTransform(TransformType::Projection, MatrixPerspectiveFovLH(3.14159265f / 4, 4.0f / 3, 1.0f, 400.0f));
    device_->SetTransform(TransformType::View, MatrixLookAtLH({0, 10, 0}, {0, 0, 0}, {0, 0, 1}));
    device_->SetTransform(TransformType::World, Matrix::Identity());
    device_->SetRenderState(kRsLighting, 1);
    device_->SetRenderState(kRsZEnable, 1);
    Light l0;
    l0.type = LightType::Directional;
    l0.diffuse = {0.7f, 0.7f, 0.7f, 0};
    l0.direction = {0, -1, 0};
    Light l1 = l0;
    l1.diffuse = {0.15f, 0.15f, 0.15f, 0};
    l1.direction = Vec3Normalize({-1, -1, -1});
    device_->SetLight(0, l0);
    device_->SetLight(1, l1);
    device_->LightEnable(0, true);
    device_->LightEnable(1, true);
    Material m;
    m.diffuse = {1, 0.5f, 1, 1};
    m.ambient = {1, 1, 1, 1};
    device_->SetMaterial(m);
    device_->SetRenderState(kRsAmbient, 0xFF202020);
    device_->SetVertexShader(kFvfXyz | kFvfNormal);
    device_->BeginScene();
    device_->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device_->DrawPrimitiveUP(PrimitiveType::TriangleList, 12, box, sizeof(LitV));
    device_->EndScene();
    auto px = Read();
    const float lit = 0.7f + 0.15f / std::sqrt(3.0f) + 0x20 / 255.0f;
    const uint32_t centre = px[300 * 800 + 400];
    EXPECT_NEAR(Channel(centre, 16), std::lround(std::min(lit, 1.0f) * 255), 2);
    EXPECT_NEAR(Channel(centre, 8), std::lround((0.5f * (lit - 0x20 / 255.0f) + 0x20 / 255.0f) * 255), 2);
    // The box spans 1 unit at distance 9 (top face): about +-60 pixels; outside it stays black.
    const int half = static_cast<int>(300 / 9.0 * 2.4142136);
    EXPECT_EQ(px[300 * 800 + 400 + half - 3] & 0xFFFFFF, centre & 0xFFFFFF);
    EXPECT_EQ(px[300 * 800 + 400 + half + 3], 0xFF000000u);
    EXPECT_EQ(px[(300 - half - 3) * 800 + 400], 0xFF000000u);

    // Depth: a nearer red quad drawn first is not overwritten by a farther green one.
    struct ColV {
        float x, y, z;
        uint32_t c;
    };
    device_->SetRenderState(kRsLighting, 0);
    device_->SetRenderState(kRsCullMode, kCullNone);
    device_->SetVertexShader(kFvfXyz | kFvfDiffuse);
    device_->SetTransform(TransformType::View, MatrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0}));
    auto quad = [&](float z, uint32_t c) {
        const ColV v[4] = {{-1, 1, z, c}, {1, 1, z, c}, {-1, -1, z, c}, {1, -1, z, c}};
        device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(ColV));
    };
    device_->BeginScene();
    device_->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    quad(-1, 0xFFFF0000);
    quad(1, 0xFF00FF00);
    device_->EndScene();
    px = Read();
    EXPECT_EQ(px[300 * 800 + 400], 0xFFFF0000u);
    // A depth-only clear of a rectangle lets the far quad through there.
    const Vec4 r{390, 290, 410, 310};
    device_->Clear(1, &r, kClearZBuffer, 0, 1.0f, 0);
    quad(1, 0xFF00FF00);
    px = Read();
    EXPECT_EQ(px[300 * 800 + 400], 0xFF00FF00u);
    EXPECT_EQ(px[280 * 800 + 400], 0xFFFF0000u);
    // Counter-clockwise culling hides a quad wound the other way round.
    device_->SetRenderState(kRsCullMode, kCullCcw);
    const ColV ccw[4] = {{-1, -1, -2, 0xFF0000FF}, {1, -1, -2, 0xFF0000FF}, {-1, 1, -2, 0xFF0000FF}, {1, 1, -2, 0xFF0000FF}};
    device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, ccw, sizeof(ColV));
    px = Read();
    EXPECT_EQ(px[280 * 800 + 400], 0xFFFF0000u);
}

TEST_F(GlDeviceTest, ResetResizesTheBackBufferAndTexturesOutliveTheDevice) {
    PresentParams pp = device_->Params();
    pp.backBufferWidth = 512;
    pp.backBufferHeight = 384;
    ASSERT_EQ(device_->Reset(pp), kGpuOk);
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(device_->ReadBackBuffer(&px, &w, &h));
    EXPECT_EQ(w, 512u);
    EXPECT_EQ(h, 384u);
    auto tex = device_->CreateTexture(4, 4, 1, kFmtA8R8G8B8);
    device_.reset();
    EXPECT_EQ(tex->Width(), 4u);  // still usable as memory
    tex.reset();
}

// The back buffer keeps its aspect in any window: the largest rectangle of its shape that fits,
// centred, with bars on the other two sides.
TEST(PresentRectTest, LetterboxRectangles) {
    const struct {
        int dw, dh, bw, bh;
        PresentRect expected;
    } cases[] = {
        {800, 600, 800, 600, {0, 0, 800, 600}},       // one size: copied as it is
        {1024, 768, 800, 600, {0, 0, 1024, 768}},     // the same shape, larger: no bars
        {1920, 1080, 800, 600, {240, 0, 1440, 1080}}, // wide display: bars left and right
        {1280, 720, 800, 600, {160, 0, 960, 720}},
        {800, 900, 800, 600, {0, 150, 800, 600}},     // tall: bars above and below
        {1000, 601, 800, 600, {99, 0, 801, 601}},     // odd spare pixels: the rounded width, centred
        {640, 480, 512, 384, {0, 0, 640, 480}},
        {801, 600, 512, 384, {0, 0, 800, 600}},
        {0, 600, 800, 600, {0, 0, 0, 0}},             // a minimised window
        {800, 600, 0, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const PresentRect r = LetterboxRect(c.dw, c.dh, c.bw, c.bh);
        const std::string what = std::to_string(c.dw) + "x" + std::to_string(c.dh) + " <- " + std::to_string(c.bw) + "x" +
                                 std::to_string(c.bh);
        EXPECT_EQ(r.x, c.expected.x) << what;
        EXPECT_EQ(r.y, c.expected.y) << what;
        EXPECT_EQ(r.width, c.expected.width) << what;
        EXPECT_EQ(r.height, c.expected.height) << what;
    }
}

// Window positions reach the back-buffer pixel drawn under them; over the bars they stop at the
// picture's edge.
TEST(PresentRectTest, MousePositionsMapThroughTheRectangle) {
    const WindowGeometry same{800, 600, 800, 600, 800, 600};
    const WindowGeometry larger{1024, 768, 1024, 768, 800, 600};
    const WindowGeometry wide{1280, 720, 1280, 720, 800, 600};
    const WindowGeometry tall{800, 900, 800, 900, 800, 600};
    const WindowGeometry dense{640, 360, 1280, 720, 800, 600};  // two drawable pixels per window unit
    const struct {
        const WindowGeometry* g;
        int x, y, bx, by;
    } cases[] = {
        {&same, 0, 0, 0, 0},        {&same, 799, 599, 799, 599}, {&same, 413, 27, 413, 27},
        {&larger, 0, 0, 0, 0},      {&larger, 1023, 767, 799, 599}, {&larger, 512, 384, 400, 300},
        {&larger, 640, 96, 500, 75},
        {&wide, 160, 0, 0, 0},      {&wide, 1119, 719, 799, 599}, {&wide, 640, 360, 400, 300},
        {&wide, 100, 360, 0, 300},  // the left bar
        {&wide, 1200, 10, 799, 8},  // the right bar
        {&tall, 0, 150, 0, 0},      {&tall, 400, 450, 400, 300}, {&tall, 10, 20, 10, 0}, {&tall, 10, 880, 10, 599},
        {&dense, 320, 180, 400, 300}, {&dense, 80, 0, 0, 0}, {&dense, 559, 359, 799, 599},
        {&larger, -50, 900, 0, 599},  // outside the window (a held button drags the mouse out)
    };
    for (const auto& c : cases) {
        int bx = -1, by = -1;
        WindowToBackBuffer(*c.g, c.x, c.y, &bx, &by);
        const std::string what = std::to_string(c.g->windowWidth) + "x" + std::to_string(c.g->windowHeight) + " at " +
                                 std::to_string(c.x) + "," + std::to_string(c.y);
        EXPECT_EQ(bx, c.bx) << what;
        EXPECT_EQ(by, c.by) << what;
    }
}

intptr_t IgnoreMessages(const Message&) { return 0; }

// The main window's mouse messages come through the rectangle the GL device presents into, in a
// window and full screen alike.
TEST(PresentRectTest, MainWindowMouseMessagesFollowThePresentedPicture) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) ZORV_GL_UNAVAILABLE("no video driver: " << SDL_GetError());
    ASSERT_TRUE(OpenMainWindow(IgnoreMessages, 800, 600)) << MainWindowOpenError();
    auto adapter = Adapter::Create(GpuBackend::OpenGL);
    PresentParams pp;
    pp.backBufferWidth = 800;
    pp.backBufferHeight = 600;
    pp.windowed = true;
    pp.enableAutoDepthStencil = true;
    auto device = adapter->CreateDevice(DeviceType::Hal, MainSdlWindow(), pp);
    if (!device) {
        DestroyMainWindow();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ZORV_GL_UNAVAILABLE("no OpenGL 3.3 core context on this system: " << SDL_GetError());
    }
    SetBackBufferSize(800, 600);
    auto moveTo = [](int x, int y) {
        ResetMessageQueue();
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(MainSdlWindow());
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        Message msg;
        while (PeekMessage(&msg) && GetMessage(&msg))
            if (msg.kind == MessageKind::MouseMove) return std::make_pair(PointX(msg.lParam), PointY(msg.lParam));
        return std::make_pair(-1, -1);
    };
    // The device gives a window its 800x600 client area: positions are back-buffer pixels.
    int w = 0, h = 0;
    SDL_GetWindowSize(MainSdlWindow(), &w, &h);
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 600);
    EXPECT_EQ(moveTo(123, 456), std::make_pair(123, 456));
    // A window wider than 4:3 shows the picture between two bars of 100 pixels.
    SDL_SetWindowSize(MainSdlWindow(), 1000, 600);
    SDL_GetWindowSize(MainSdlWindow(), &w, &h);
    ASSERT_EQ(w, 1000);
    EXPECT_EQ(moveTo(100, 300), std::make_pair(0, 300));
    EXPECT_EQ(moveTo(623, 456), std::make_pair(523, 456));
    EXPECT_EQ(moveTo(20, 5), std::make_pair(0, 5));
    EXPECT_EQ(moveTo(990, 599), std::make_pair(799, 599));
    // Full screen covers the display; its positions map through the display's rectangle.
    pp.windowed = false;
    device.reset();
    device = adapter->CreateDevice(DeviceType::Hal, MainSdlWindow(), pp);
    ASSERT_TRUE(device);
    SDL_GetWindowSize(MainSdlWindow(), &w, &h);
    SDL_Rect bounds{};
    ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(MainSdlWindow()), &bounds), 0);
    EXPECT_EQ(w, bounds.w);
    EXPECT_EQ(h, bounds.h);
    const PresentRect r = LetterboxRect(w, h, 800, 600);
    EXPECT_EQ(moveTo(r.x + r.width / 2, r.y + r.height / 2), std::make_pair(400, 300));
    EXPECT_EQ(moveTo(r.x, r.y), std::make_pair(0, 0));
    device.reset();
    DestroyMainWindow();
    ResetMessageQueue();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
