// A GL device draws a frame again only where it differs from the frame its buffer holds. Two
// devices draw the same frames; the second draws a frame covering everything before each, so it
// always draws whole. Both must come out pixel for pixel the same, whatever changed between or
// inside frames.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/d3dx.h"
#include "platform/gl_context_check.h"
#include "platform/gl_test_vertices.h"
#include "platform/gpu.h"

namespace {

using namespace platform;

using gl_test::kSpriteFvf;
using gl_test::LitV;
using gl_test::SpriteV;

// One device on a hidden window, with the textures its frames draw.
struct Target {
    SDL_Window* window = nullptr;
    std::unique_ptr<Device> device;
    std::unique_ptr<Texture> background, sprite, spare;

    std::unique_ptr<Texture> MakeTexture(uint32_t w, uint32_t h, uint32_t seed) {
        auto t = device->CreateTexture(w, h, 1, kFmtA8R8G8B8);
        Fill(t.get(), seed);
        return t;
    }
    static void Fill(Texture* t, uint32_t seed) {
        LockedRect lr;
        if (!t->LockRect(0, &lr)) return;
        for (uint32_t y = 0; y < t->Height(); ++y)
            for (uint32_t x = 0; x < t->Width(); ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch)[x] =
                    0xFF000000u | ((x * 4 + seed * 40) & 0xFF) << 16 | ((y * 4 + seed * 17) & 0xFF) << 8 | (seed * 90 & 0xFF);
        t->UnlockRect(0);
    }
    std::vector<uint32_t> Read() {
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        device->ReadBackBuffer(&px, &w, &h);
        return px;
    }
};

void Quad(Device& d, float x, float y, float w, float h, float z, uint32_t colour, Texture* texture) {
    d.SetTexture(0, texture);
    d.SetVertexShader(kSpriteFvf);
    const SpriteV v[4] = {{x, y, z, 1, colour, 0, 0, 0},
                          {x + w, y, z, 1, colour, 0, 1, 0},
                          {x, y + h, z, 1, colour, 0, 0, 1},
                          {x + w, y + h, z, 1, colour, 0, 1, 1}};
    d.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(SpriteV));
}

void SpriteStates(Device& d, bool blend) {
    d.SetRenderState(kRsLighting, 0);
    d.SetRenderState(kRsZEnable, 1);
    d.SetRenderState(kRsZWriteEnable, 1);
    d.SetRenderState(kRsZFunc, kCmpLessEqual);
    d.SetRenderState(kRsAlphaBlendEnable, blend ? 1 : 0);
    d.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    d.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
    d.SetTextureStageState(0, kTssColorOp, kTopModulate);
    d.SetTextureStageState(0, kTssAlphaOp, kTopModulate);
    d.SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    d.SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
    d.SetTextureStageState(0, kTssMagFilter, kTexfLinear);
    d.SetTextureStageState(0, kTssMinFilter, kTexfLinear);
}

// A cube of side 2 around the origin, each face with its normal.
void BoxVertices(LitV box[36]) {
    static const Vec3 kFaces[6][4] = {
        {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}}, {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},
        {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}}, {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}}};
    static const Vec3 kNormals[6] = {{0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};
    int n = 0;
    for (int f = 0; f < 6; ++f)
        for (int i : {0, 1, 2, 0, 2, 3})
            box[n++] = {kFaces[f][i].x, kFaces[f][i].y, kFaces[f][i].z, kNormals[f].x, kNormals[f].y, kNormals[f].z};
}

void LitBox(Device& d, float turn) {
    LitV box[36];
    BoxVertices(box);
    d.SetTransform(TransformType::Projection, MatrixPerspectiveFovLH(0.8f, 4.0f / 3, 1.0f, 100.0f));
    d.SetTransform(TransformType::View, MatrixLookAtLH({3, 4, -6}, {0, 0, 0}, {0, 1, 0}));
    d.SetTransform(TransformType::World, MatrixRotationY(turn));
    d.SetRenderState(kRsLighting, 1);
    d.SetRenderState(kRsAlphaBlendEnable, 0);
    Light l;
    l.type = LightType::Directional;
    l.diffuse = {0.8f, 0.7f, 0.6f, 1};
    l.direction = {-1, -2, 1};
    d.SetLight(0, l);
    d.LightEnable(0, true);
    Material m;
    m.diffuse = {1, 1, 1, 1};
    m.ambient = {0.2f, 0.2f, 0.2f, 1};
    d.SetMaterial(m);
    d.SetTexture(0, nullptr);
    d.SetVertexShader(kFvfXyz | kFvfNormal);
    d.DrawPrimitiveUP(PrimitiveType::TriangleList, 12, box, sizeof(LitV));
}

enum Change {
    kBase,
    kMoved,         // the moving sprite one step on
    kAdded,         // a sprite more
    kEdited,        // the sprite's texture rewritten before the frame
    kEditedInside,  // ... after it was drawn, then drawn again
    kReplaced,      // a texture destroyed after it was drawn, a new one drawn
    kModel,         // a lit box (not in screen space)
    kModelTurned,
    kViewport,      // a sprite through a smaller viewport
    kHiddenByDepth, // a fully transparent sprite in front writes depth; one behind stays hidden
    kReadInside,    // the buffer read in the middle of the frame
    kNoClear,       // no clear first: a translucent fill over the frame before
    kMovedBlinking, // moved, and a sprite last in the frame shown every other step
};

void DrawFrame(Target& t, Change change, int step) {
    Device& d = *t.device;
    d.BeginScene();
    if (change != kNoClear) d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF102030, 1.0f, 0);
    if (change == kNoClear) {
        SpriteStates(d, true);
        d.SetRenderState(kRsZEnable, 0);
        Quad(d, 0, 0, 800, 600, 0.0f, 0x40FF8000, nullptr);
        d.EndScene();
        return;
    }
    SpriteStates(d, false);
    Quad(d, 0, 0, 800, 600, 0.9f, 0xFFFFFFFF, t.background.get());
    SpriteStates(d, true);
    if (change == kEdited) Target::Fill(t.sprite.get(), 7);
    Quad(d, 100.0f + 13.0f * step, 100, 40, 40, 0.3f, 0xC0FFFFFF, t.sprite.get());
    Quad(d, 400, 300, 64, 32, 0.5f, 0x80FFFF00, nullptr);
    switch (change) {
        case kAdded: Quad(d, 600, 60, 50, 50, 0.2f, 0xFF00FFFF, t.sprite.get()); break;
        case kEditedInside:
            Target::Fill(t.sprite.get(), 3);
            Quad(d, 200, 400, 40, 40, 0.3f, 0xFFFFFFFF, t.sprite.get());
            break;
        case kReplaced:
            Quad(d, 300, 450, 30, 30, 0.3f, 0xFFFFFFFF, t.spare.get());
            t.spare = t.MakeTexture(16, 16, 11 + step);
            Quad(d, 340, 450, 30, 30, 0.3f, 0xFFFFFFFF, t.spare.get());
            break;
        case kModel:
        case kModelTurned: LitBox(d, change == kModel ? 0.3f : 0.6f); break;
        case kViewport: {
            const Viewport full = d.GetViewport();
            d.SetViewport({500, 400, 200, 100, 0.0f, 1.0f});
            Quad(d, 450, 380, 300, 200, 0.1f, 0xFF20FF20, nullptr);
            d.SetViewport(full);
            break;
        }
        case kHiddenByDepth:
            Quad(d, 380 + step, 290, 40, 40, 0.05f, 0x00FFFFFF, t.sprite.get());
            Quad(d, 390, 300, 40, 40, 0.4f, 0xFFFF0000, nullptr);
            break;
        case kMovedBlinking:
            if (step % 2) Quad(d, 700, 500, 30, 30, 0.1f, 0xFFFF00FF, t.sprite.get());
            break;
        case kReadInside:
            t.Read();
            Quad(d, 500, 100, 40, 40, 0.3f, 0xFF8080FF, t.sprite.get());
            break;
        default: break;
    }
    d.EndScene();
}

class GlFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) ZORV_GL_UNAVAILABLE("no video driver: " << SDL_GetError());
        adapter_ = Adapter::Create(GpuBackend::OpenGL);
        for (Target* t : {&a_, &b_}) {
            t->window = SDL_CreateWindow("frames", 0, 0, 800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            if (!t->window) ZORV_GL_UNAVAILABLE("no OpenGL window: " << SDL_GetError());
            PresentParams pp;
            pp.backBufferWidth = 800;
            pp.backBufferHeight = 600;
            pp.windowed = true;
            pp.enableAutoDepthStencil = true;
            t->device = adapter_->CreateDevice(DeviceType::Hal, t->window, pp);
            if (!t->device) ZORV_GL_UNAVAILABLE("no OpenGL 3.3 core context on this system: " << SDL_GetError());
            t->background = t->MakeTexture(64, 64, 1);
            t->sprite = t->MakeTexture(16, 16, 2);
            t->spare = t->MakeTexture(16, 16, 5);
        }
    }
    void TearDown() override {
        for (Target* t : {&a_, &b_}) {
            t->background.reset();
            t->sprite.reset();
            t->spare.reset();
            t->device.reset();
            if (t->window) SDL_DestroyWindow(t->window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Where the two targets' back buffers differ: empty when they are equal pixel for pixel,
    // else how many pixels differ and the first of them.
    std::string PixelDifference() {
        const std::vector<uint32_t> pa = a_.Read(), pb = b_.Read();
        if (pa.size() != pb.size()) return "read-backs of different sizes";
        size_t differing = 0, first = 0;
        for (size_t p = 0; p < pa.size(); ++p)
            if (pa[p] != pb[p] && differing++ == 0) first = p;
        if (differing == 0) return "";
        return std::to_string(differing) + " pixels differ, the first at (" + std::to_string(first % 800) + ", " +
               std::to_string(first / 800) + ")";
    }
    // A frame unlike any other, covering every pixel: the next frame is drawn whole.
    static void Scramble(Target& t, int step) {
        Device& d = *t.device;
        d.BeginScene();
        d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000u | uint32_t(step * 7919), 0.5f, 0);
        SpriteStates(d, false);
        d.SetRenderState(kRsZFunc, kCmpAlways);
        Quad(d, 0, 0, 800, 600, 0.0f, 0xFF000000u | uint32_t(step * 104729), nullptr);
        d.EndScene();
        d.Present();
    }
    // One frame drawn and presented by both targets, the second over a scrambled buffer (so
    // whole); the draws the first sent for it.
    template <typename DrawFrame>
    uint64_t DrawOnBoth(int step, DrawFrame draw) {
        Scramble(b_, step);
        const uint64_t sent = a_.device->SentDraws();
        draw(a_);
        a_.device->Present();
        const uint64_t sends = a_.device->SentDraws() - sent;
        draw(b_);
        b_.device->Present();
        return sends;
    }
    std::unique_ptr<Adapter> adapter_;
    Target a_, b_;
};

TEST_F(GlFramesTest, APartlyRedrawnFrameEqualsTheWholeFrame) {
    const Change kFrames[] = {kBase,         kMoved,    kMoved,       kAdded,   kBase,     kEdited,   kMoved,
                              kEditedInside, kMoved,    kReplaced,    kReplaced, kModel,   kModel,    kModelTurned,
                              kViewport,     kViewport, kHiddenByDepth, kHiddenByDepth, kReadInside, kMoved,
                              kNoClear,      kNoClear,  kBase,        kBase,     kMovedBlinking, kMovedBlinking,
                              kMovedBlinking, kMovedBlinking};
    // Frames drawn the same as the one before (nothing in them changes from one to the next).
    auto repeatsThePrevious = [](Change c) { return c == kBase || c == kModel || c == kViewport || c == kAdded; };
    int step = 0;
    const int count = static_cast<int>(std::size(kFrames));
    for (int i = 0; i < count; ++i) {
        const Change change = kFrames[i];
        if (change == kMoved || change == kHiddenByDepth || change == kMovedBlinking) ++step;
        // Frames that start from the one before follow it on both devices alike.
        if (change != kNoClear) Scramble(b_, step);
        const uint64_t before = a_.device->WindowUpdates();
        DrawFrame(a_, change, step);
        a_.device->Present();
        DrawFrame(b_, change, step);
        b_.device->Present();
        EXPECT_EQ(PixelDifference(), "") << "frame " << i;
        // The second of two equal frames is neither drawn nor shown again.
        if (i > 0 && kFrames[i - 1] == change && repeatsThePrevious(change)) {
            EXPECT_EQ(a_.device->WindowUpdates(), before) << "frame " << i;
        }
    }
}

// What a frame drew inside itself stays as drawn when a texture it used changes or goes later in
// the same frame.
TEST_F(GlFramesTest, TexturesChangedOrDestroyedAfterADrawKeepWhatWasDrawn) {
    Target& t = a_;
    Device& d = *t.device;
    auto solid = [&](Texture* tex, uint32_t colour) {
        LockedRect lr;
        ASSERT_TRUE(tex->LockRect(0, &lr));
        for (uint32_t y = 0; y < tex->Height(); ++y)
            for (uint32_t x = 0; x < tex->Width(); ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch)[x] = colour;
        tex->UnlockRect(0);
    };
    for (int round = 0; round < 2; ++round) {  // the second round compares with the first
        auto red = d.CreateTexture(8, 8, 1, kFmtA8R8G8B8);
        solid(red.get(), 0xFFFF0000);
        d.BeginScene();
        d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        SpriteStates(d, false);
        Quad(d, 10, 10, 8, 8, 0.5f, 0xFFFFFFFF, red.get());
        solid(red.get(), 0xFF00FF00);
        Quad(d, 30, 10, 8, 8, 0.5f, 0xFFFFFFFF, red.get());
        Quad(d, 50, 10, 8, 8, 0.5f, 0xFFFFFFFF, t.spare.get());
        Target::Fill(t.spare.get(), 9 + round);
        red.reset();
        auto blue = d.CreateTexture(8, 8, 1, kFmtA8R8G8B8);
        solid(blue.get(), 0xFF0000FF);
        Quad(d, 70, 10, 8, 8, 0.5f, 0xFFFFFFFF, blue.get());
        d.EndScene();
        d.Present();
        const std::vector<uint32_t> px = t.Read();
        EXPECT_EQ(px[14 * 800 + 14], 0xFFFF0000u) << round;
        EXPECT_EQ(px[14 * 800 + 34], 0xFF00FF00u) << round;
        EXPECT_EQ(px[14 * 800 + 74], 0xFF0000FFu) << round;
    }
}

struct ColourV {
    float x, y, z, rhw;
    uint32_t diffuse;
};
constexpr uint32_t kColourFvf = kFvfXyzRhw | kFvfDiffuse;

// Parts of a frame that each use another kind of command; a frame moves one of them.
enum Part {
    kLines, kPoints, kLineStrip, kIndexedUp, kRectClear, kDepthRectClear, kIndexedBuffer, kOffsetViewport,
    kViewportClear, kDepthOnlyInFront, kWireframe, kFan, kRemadeTexture, kPartCount
};

struct PartsScene {
    std::unique_ptr<VertexBuffer> vertices;
    std::unique_ptr<IndexBuffer> indices;
};

void DrawPart(Target& t, PartsScene& scene, Part part, int step) {
    Device& d = *t.device;
    const float o = 3.0f * static_cast<float>(step);
    d.SetTexture(0, nullptr);
    d.SetVertexShader(kColourFvf);
    d.SetRenderState(kRsFillMode, 3);
    switch (part) {
        case kLines: {
            const ColourV v[4] = {{20 + o, 30, 0.5f, 1, 0xFFFF0000}, {120 + o, 45, 0.5f, 1, 0xFF00FF00},
                                  {20, 60 + o, 0.5f, 1, 0xFFFFFF00}, {20, 140 + o, 0.5f, 1, 0xFF00FFFF}};
            d.DrawPrimitiveUP(PrimitiveType::LineList, 2, v, sizeof(ColourV));
            break;
        }
        case kPoints: {
            ColourV v[6];
            for (int i = 0; i < 6; ++i) v[i] = {200 + o + 5.0f * i, 30.0f + 3.0f * i, 0.5f, 1, 0xFFFFFFFFu - 0x203040u * i};
            d.DrawPrimitiveUP(PrimitiveType::PointList, 6, v, sizeof(ColourV));
            break;
        }
        case kLineStrip: {
            const ColourV v[4] = {{300 + o, 60, 0.5f, 1, 0xFFFF8000}, {340 + o, 90, 0.5f, 1, 0xFF0080FF},
                                  {310 + o, 130, 0.5f, 1, 0xFF80FF00}, {360 + o, 131, 0.5f, 1, 0xFFFFFFFF}};
            d.DrawPrimitiveUP(PrimitiveType::LineStrip, 3, v, sizeof(ColourV));
            break;
        }
        case kRectClear: {
            const Vec4 rects[2] = {{420 + o, 30, 450 + o, 52}, {460, 30 + o, 470, 60 + o}};
            d.Clear(2, rects, kClearTarget, 0xFF6000A0, 1.0f, 0);
            break;
        }
        case kDepthRectClear: {
            // Depth cleared to 0 in a rectangle: the sprite behind it shows only outside it.
            const Vec4 rect{520 + o, 30, 540 + o, 50};
            d.Clear(1, &rect, kClearZBuffer, 0, 0.0f, 0);
            d.SetRenderState(kRsZEnable, 1);
            Quad(d, 510, 20, 50, 40, 0.6f, 0xFF40C040, nullptr);
            break;
        }
        case kIndexedUp: {
            // One triangle: an odd count of indices.
            const ColourV v[4] = {{0, 0, 0, 1, 0}, {600 + o, 30, 0.5f, 1, 0xFFFF00FF}, {650 + o, 40, 0.5f, 1, 0xFF00FFFF},
                                  {610 + o, 90, 0.5f, 1, 0xFFFFFF00}};
            const uint16_t idx[3] = {1, 2, 3};
            d.DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 1, 4, 1, idx, v, sizeof(ColourV));
            break;
        }
        case kIndexedBuffer: {
            ColourV* v = nullptr;
            ASSERT_TRUE(scene.vertices->Lock(reinterpret_cast<void**>(&v)));
            v[0] = {0, 0, 0, 1, 0};
            v[1] = {20 + o, 200, 0.5f, 1, 0xFF3050FF};
            v[2] = {70 + o, 200, 0.5f, 1, 0xFF3050FF};
            v[3] = {20 + o, 240, 0.5f, 1, 0xFFFF5030};
            v[4] = {70 + o, 240, 0.5f, 1, 0xFFFF5030};
            scene.vertices->Unlock();
            d.SetStreamSource(0, scene.vertices.get(), sizeof(ColourV));
            d.SetIndices(scene.indices.get(), 1);
            d.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2);
            break;
        }
        case kOffsetViewport: {
            const Viewport full = d.GetViewport();
            d.SetViewport({150, 300, 200, 100, 0.0f, 1.0f});
            d.Clear(0, nullptr, kClearTarget, 0xFF302000, 1.0f, 0);
            Quad(d, 140 + o, 320, 30, 30, 0.5f, 0xFF20FF20, nullptr);
            Quad(d, 330, 290 + o, 40, 20, 0.5f, 0xFF2020FF, nullptr);
            d.SetViewport(full);
            break;
        }
        case kViewportClear: {
            const Viewport full = d.GetViewport();
            d.SetViewport({uint32_t(400 + step), 300, 60, 40, 0.0f, 1.0f});
            d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFFA0A0A0, 0.2f, 0);
            d.SetViewport(full);
            d.SetRenderState(kRsZEnable, 1);
            Quad(d, 390, 290, 80, 60, 0.5f, 0xFFC00000, nullptr);
            break;
        }
        case kDepthOnlyInFront:
            d.SetRenderState(kRsZEnable, 1);
            d.SetRenderState(kRsZWriteEnable, 1);
            Quad(d, 500 + o, 300, 40, 40, 0.1f, 0x00FFFFFF, nullptr);
            Quad(d, 510, 310, 50, 50, 0.4f, 0xFFFF2020, nullptr);
            break;
        case kWireframe: {
            d.SetRenderState(kRsFillMode, 2);
            const ColourV v[3] = {{600 + o, 300, 0.5f, 1, 0xFFFFFFFF}, {680 + o, 310, 0.5f, 1, 0xFFFF00FF},
                                  {630 + o, 380, 0.5f, 1, 0xFF00FF00}};
            d.DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof(ColourV));
            d.SetRenderState(kRsFillMode, 3);
            break;
        }
        case kFan: {
            ColourV v[6];
            v[0] = {100 + o, 500, 0.5f, 1, 0xFFFFFFFF};
            for (int i = 1; i < 6; ++i)
                v[i] = {100 + o + 40 * std::cos(i * 0.9f), 500 + 40 * std::sin(i * 0.9f), 0.5f, 1, 0xFF0000FFu | (i * 40u) << 8};
            d.DrawPrimitiveUP(PrimitiveType::TriangleFan, 4, v, sizeof(ColourV));
            break;
        }
        case kRemadeTexture:
            // Made again before every frame (it may get the GL name of the one it replaces).
            SpriteStates(d, false);
            Quad(d, 700, 500, 32, 32, 0.5f, 0xFFFFFFFF, t.spare.get());
            break;
        case kPartCount: break;
    }
    SpriteStates(d, true);
}

// A frame of every part, its start and its rest drawn by the threads `mode` says: 0 this one,
// 1 another, 2 this one then another, 3 another then this one (this one gives the context up
// before another draws; another keeps it until it ends).
// discard: the device copies of the textures are dropped 1 before the frame, 2 inside it.
void DrawParts(Target& t, PartsScene& scene, const int (&steps)[kPartCount], int mode, int discard = 0) {
    Device& d = *t.device;
    t.spare = t.MakeTexture(16, 16, 20 + static_cast<uint32_t>(steps[kRemadeTexture]));
    if (discard == 1) d.ResourceManagerDiscardBytes(0);
    auto start = [&] {
        d.BeginScene();
        d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF102030, 1.0f, 0);
        SpriteStates(d, false);
        Quad(d, 0, 0, 800, 600, 0.9f, 0xFFFFFFFF, t.background.get());
        SpriteStates(d, true);
        d.SetRenderState(kRsCullMode, kCullNone);
        if (mode >= 2) d.ReleaseContext();
    };
    auto rest = [&] {
        if (discard == 2) d.ResourceManagerDiscardBytes(0);
        for (int p = 0; p < kPartCount; ++p) DrawPart(t, scene, static_cast<Part>(p), steps[p]);
        d.EndScene();
        d.Present();
    };
    auto onAnotherThread = [&](const auto& f) {
        d.ReleaseContext();
        std::thread(f).join();
    };
    switch (mode) {
        case 0: start(), rest(); break;
        case 1: onAnotherThread([&] { start(), rest(); }); break;
        case 2: start(), onAnotherThread(rest); break;
        default: onAnotherThread(start), rest(); break;
    }
}

// Every kind of command moved a little in its own frame: lines, points, clears of rectangles and
// of viewports not at 0,0, indexed draws, wireframes, draws that write only depth; frames drawn
// by another thread, or begun by one thread and ended by another; textures made again, and the
// device copies of all dropped, between frames and inside them.
TEST_F(GlFramesTest, EveryKindOfCommandMovedInPartEqualsTheWholeFrame) {
    PartsScene scenes[2];
    for (int i = 0; i < 2; ++i) {
        Device& d = *(i == 0 ? a_ : b_).device;
        scenes[i].vertices = d.CreateVertexBuffer(5 * sizeof(ColourV), kColourFvf);
        scenes[i].indices = d.CreateIndexBuffer(6);
        uint16_t* idx = nullptr;
        ASSERT_TRUE(scenes[i].indices->Lock(&idx));
        const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
        std::copy(std::begin(quad), std::end(quad), idx);
    }
    int steps[kPartCount] = {};
    for (int frame = 0; frame <= 2 * kPartCount; ++frame) {
        if (frame > 0) ++steps[(frame - 1) % kPartCount];
        Scramble(b_, frame);
        DrawParts(a_, scenes[0], steps, frame % 4, frame % 5 == 2 ? 1 : frame % 5 == 4 ? 2 : 0);
        DrawParts(b_, scenes[1], steps, 0);
        EXPECT_EQ(PixelDifference(), "") << "frame " << frame << " moved part " << (frame - 1) % kPartCount;
    }
}

// A thread that began a frame on one device and then drew on another hands the first device's
// context over; another thread ends the frame, ending without giving the context back. The
// frame's start is drawn into its own device, and the context is free for this thread again.
TEST_F(GlFramesTest, AFrameHandedOverAfterDrawingOnAnotherDeviceEqualsTheWholeFrame) {
    auto start = [](Target& t) {
        Device& d = *t.device;
        d.BeginScene();
        d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF102030, 1.0f, 0);
        SpriteStates(d, false);
        Quad(d, 0, 0, 800, 600, 0.9f, 0xFFFFFFFF, t.background.get());
    };
    auto rest = [](Target& t) {
        Device& d = *t.device;
        SpriteStates(d, true);
        Quad(d, 100, 100, 40, 40, 0.3f, 0xC0FFFFFF, t.sprite.get());
        d.EndScene();
        d.Present();
    };
    for (int frame = 0; frame < 3; ++frame) {
        start(a_);
        Scramble(b_, frame + 1);  // the other device's context is current on this thread now
        a_.device->ReleaseContext();
        std::thread([&] { rest(a_); }).join();
        start(b_);
        rest(b_);
        EXPECT_EQ(PixelDifference(), "") << "frame " << frame;
    }
}

// What a frame drew stays in the buffer through what may come between it and the next frame:
// a Reset to the same size, a loss, a read, an empty frame. Depth written by fully transparent
// draws counts as drawn.
TEST_F(GlFramesTest, WhatWasDrawnStaysThroughResetsAndLosses) {
    Device& d = *a_.device;
    PresentParams pp = d.Params();
    auto pixel = [&](int x, int y) { return a_.Read()[static_cast<size_t>(y) * 800 + x]; };
    auto depthStates = [&] {
        SpriteStates(d, true);
        d.SetRenderState(kRsCullMode, kCullNone);
    };
    // kRedrawnInPart: the same frame with a draw more far away, which makes the device draw the
    // depth draw held back (only there, as the rest of the frame is the same).
    enum Between { kReset, kLoss, kRead, kEmptyFrame, kRedrawnInPart };
    for (Between between : {kReset, kLoss, kRead, kEmptyFrame, kRedrawnInPart}) {
        const std::string what = "between " + std::to_string(between);
        // A frame whose last draw writes only depth, in front of where the next frame draws.
        auto frame = [&](bool more) {
            d.BeginScene();
            d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
            depthStates();
            Quad(d, 10, 10, 40, 40, 0.5f, 0xFFFFFFFF, nullptr);
            Quad(d, 100, 10, 40, 40, 0.1f, 0x00FFFFFF, nullptr);
            if (more) Quad(d, 600, 400, 20, 20, 0.5f, 0xFF00FF00, nullptr);
            d.EndScene();
            d.Present();
        };
        frame(false);
        switch (between) {
            case kReset: ASSERT_EQ(d.Reset(pp), kGpuOk); break;
            case kLoss:
                d.SimulateLoss(true);
                ASSERT_EQ(d.TestCooperativeLevel(), kGpuDeviceNotReset);
                ASSERT_EQ(d.Reset(pp), kGpuOk);
                break;
            case kRead: a_.Read(); break;
            case kEmptyFrame:
                d.BeginScene();
                d.EndScene();
                d.Present();
                break;
            case kRedrawnInPart: frame(true); break;
        }
        // A frame on top of it, without a clear: the depth hides the red square's middle.
        d.BeginScene();
        depthStates();
        Quad(d, 90, 0, 60, 60, 0.5f, 0xFFFF0000, nullptr);
        d.EndScene();
        d.Present();
        EXPECT_EQ(pixel(30, 30), 0xFFFFFFFFu) << what;
        EXPECT_EQ(pixel(95, 5), 0xFFFF0000u) << what;
        EXPECT_EQ(pixel(120, 30), 0xFF000000u) << what;
    }
    // A frame cut short by a Reset, or by a loss and its Reset, keeps what it drew before.
    for (bool loss : {false, true}) {
        d.BeginScene();
        d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF0000FF, 1.0f, 0);
        depthStates();
        Quad(d, 200, 200, 40, 40, 0.5f, 0xFF00FF00, nullptr);
        if (loss) {
            d.SimulateLoss(true);
            Quad(d, 300, 200, 40, 40, 0.5f, 0xFFFFFF00, nullptr);  // refused: the device is lost
            EXPECT_EQ(d.Present(), kGpuDeviceLost);
        }
        ASSERT_EQ(d.Reset(pp), kGpuOk);
        EXPECT_EQ(pixel(220, 220), 0xFF00FF00u) << "loss " << loss;
        EXPECT_EQ(pixel(320, 220), 0xFF0000FFu) << "loss " << loss;
    }
}

// Frames over a bare clear: some only a clear, some with a translucent sprite that moves, comes
// and goes, some with a fully transparent sprite in front that writes depth, after the sprite or
// before it.
TEST_F(GlFramesTest, FramesOverABareClearEqualTheWholeFrame) {
    struct Step {
        Color clear;
        float sprite;  // its x, or < 0 for none
        bool depthOnly;
        bool clears = true;
        bool depthFirst = false;
    };
    const Step kSteps[] = {{0xFF800000, -1, false},      {0xFF800000, 100, false}, {0xFF800000, -1, false},
                           {0xFF800000, -1, false},      {0xFF800000, 104, false}, {0xFF800000, 104, true},
                           {0xFF800000, 104, true},      {0xFF800000, 100, false, false}, {0xFF800000, -1, true},
                           {0xFF800000, 95, false, false}, {0xFF000080, 20, false}, {0xFF000080, -1, false},
                           {0xFF000080, -1, true},       {0xFF000080, 100, true, true, true}};
    int frame = 0;
    for (const Step& s : kSteps) {
        ++frame;
        if (s.clears) Scramble(b_, frame);
        for (Target* t : {&a_, &b_}) {
            Device& d = *t->device;
            d.BeginScene();
            if (s.clears) d.Clear(0, nullptr, kClearTarget | kClearZBuffer, s.clear, 1.0f, 0);
            SpriteStates(d, true);
            if (s.depthOnly && s.depthFirst) Quad(d, 110, 110, 20, 20, 0.1f, 0x00FFFFFF, nullptr);
            if (s.sprite >= 0) Quad(d, s.sprite, 100, 40, 40, 0.5f, 0xA020C020, t->sprite.get());
            if (s.depthOnly && !s.depthFirst) Quad(d, 110, 110, 20, 20, 0.1f, 0x00FFFFFF, nullptr);
            d.EndScene();
            d.Present();
        }
        EXPECT_EQ(PixelDifference(), "") << "frame " << frame;
    }
}

// Model draws made in a draw group are sent grouped by state, one GL draw per state, and come out
// as the same pixels as the same draws sent one by one, whole and redrawn in part.
TEST_F(GlFramesTest, DrawsOfAGroupAreSentByStateAndEqualTheDrawsSentOneByOne) {
    LitV box[36];
    BoxVertices(box);
    uint16_t indices[36];
    for (uint16_t i = 0; i < 36; ++i) indices[i] = i;
    auto frame = [&](Target& t, bool grouped, int changed) {
        Device& d = *t.device;
        d.BeginScene();
        d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF203040u, 1.0f, 0);
        LitBox(d, 0.3f);  // the camera, light and states of a lit model
        d.SetRenderState(kRsZFunc, kCmpLessEqual);
        Material mats[2];
        mats[0].diffuse = {1, 0.8f, 0.6f, 1};
        mats[0].ambient = {0.2f, 0.2f, 0.2f, 1};
        mats[1].diffuse = {0.4f, 0.6f, 1, 1};
        mats[1].ambient = {0.1f, 0.1f, 0.3f, 1};
        d.SetDrawGroup(grouped ? 7 : 0);
        for (int k = 0; k < 12; ++k) {
            const Matrix world = MatrixScaling(0.35f, 0.35f, 0.35f) * MatrixRotationY(0.2f * k) *
                                 MatrixTranslation(-2.4f + 0.9f * (k % 6), -0.6f + 1.2f * (k / 6), 0.5f * (k % 2));
            d.SetTransform(TransformType::World, world);
            d.SetMaterial(mats[(k + (k == changed ? 1 : 0)) % 2]);
            if (k % 3 == 0)
                d.DrawPrimitiveUP(PrimitiveType::TriangleList, 12, box, sizeof(LitV));
            else
                d.DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 36, 12, indices, box, sizeof(LitV));
        }
        d.SetDrawGroup(0);
        d.SetTransform(TransformType::World, MatrixIdentity());
        SpriteStates(d, true);
        Quad(d, 360, 260, 80, 80, 0.0f, 0x80FFFFFF, t.sprite.get());
        d.EndScene();
        d.Present();
    };
    for (const int changed : {-1, 4, 4, 9}) {
        Scramble(b_, 0);
        const uint64_t groupedBefore = a_.device->SentDraws(), plainBefore = b_.device->SentDraws();
        frame(a_, true, changed);
        frame(b_, false, changed);
        if (changed < 0) {
            // The first box, then two states among the twelve in the group: two draws for twelve;
            // then the sprite.
            EXPECT_EQ(b_.device->SentDraws() - plainBefore, 1u + 12u + 1u);
            EXPECT_EQ(a_.device->SentDraws() - groupedBefore, 1u + 2u + 1u);
        }
        EXPECT_EQ(PixelDifference(), "") << "changed " << changed;
    }
}

// Grouped draws whose world matrix scales unevenly, mirrors the box (culling its other faces) or
// is projective (not merged: a fourth column) come out as the same pixels as sent one by one.
TEST_F(GlFramesTest, GroupedDrawsWithUnevenMirroredOrProjectiveWorldsEqualTheDrawsSentOneByOne) {
    Matrix projective = MatrixScaling(0.7f, 0.7f, 0.7f);
    projective.m[3][3] = 2.0f;  // every point half as far from the box's centre
    const struct {
        const char* name;
        Matrix shape;
    } cases[] = {
        {"scaled unevenly", MatrixScaling(0.5f, 0.15f, 0.3f)},
        {"mirrored", MatrixScaling(-0.35f, 0.35f, 0.35f)},
        {"projective", projective},
    };
    LitV box[36];
    BoxVertices(box);
    for (const auto& c : cases) {
        for (Target* t : {&a_, &b_}) {
            Device& d = *t->device;
            d.BeginScene();
            d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF203040u, 1.0f, 0);
            LitBox(d, 0.3f);
            d.SetRenderState(kRsCullMode, kCullCcw);
            d.SetDrawGroup(t == &a_ ? 3 : 0);
            for (int k = 0; k < 8; ++k) {
                const Matrix shape = k % 2 ? c.shape : MatrixScaling(0.35f, 0.35f, 0.35f);
                d.SetTransform(TransformType::World, shape * MatrixRotationY(0.4f * k) *
                                                         MatrixTranslation(-2.1f + 1.2f * (k % 4), -0.6f + 1.2f * (k / 4), 0));
                d.DrawPrimitiveUP(PrimitiveType::TriangleList, 12, box, sizeof(LitV));
            }
            d.SetDrawGroup(0);
            d.EndScene();
            d.Present();
        }
        EXPECT_EQ(PixelDifference(), "") << c.name;
    }
}

}  // namespace

namespace {

// A frame like the game's: big draws, a lit model, a sprite, a draw that writes only depth, and a
// cursor drawn last (depth-tested, so that what lies under it counts in depth too).
struct CursorFrame {
    float cursorX, cursorY;  // cursorX < 0: no cursor
    int cursorFrame;         // which of its two pictures
    float spriteX;           // the sprite drawn before the cursor
    bool resetBefore = false;
    int sends = 0;  // when > 0: the draws the partly redrawn frame sends
};

// The table a frame starts with: a whole clear, the background, the lit model and a sprite.
void DrawTable(Target& t, float turn, float spriteX) {
    Device& d = *t.device;
    d.BeginScene();
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF102030, 1.0f, 0);
    SpriteStates(d, false);
    Quad(d, 0, 0, 800, 600, 0.9f, 0xFFFFFFFF, t.background.get());
    LitBox(d, turn);
    SpriteStates(d, true);
    Quad(d, spriteX, 150, 48, 48, 0.3f, 0xC0FFFFFF, t.sprite.get());
}

void DrawCursorFrame(Target& t, const CursorFrame& f) {
    Device& d = *t.device;
    DrawTable(t, 0.4f, f.spriteX);
    Quad(d, 300, 200, 60, 60, 0.2f, 0x00FFFFFF, nullptr);  // depth only
    if (f.cursorX >= 0) {
        d.SetRenderState(kRsZFunc, kCmpLess);
        Quad(d, f.cursorX, f.cursorY, 24, 24, 0.4f, 0xE0FFFFFF, f.cursorFrame ? t.spare.get() : t.sprite.get());
    }
    d.EndScene();
}

}  // namespace

// A frame that differs from the one before only in its last draws (a cursor that moves or shows
// its other picture) is redrawn from a copy of the buffer as its first draws left it, sending only
// the last ones; a frame that differs earlier, or comes after a Reset, draws those again. Every
// frame equals the same frame drawn whole.
TEST_F(GlFramesTest, AFrameRedrawnFromItsFirstDrawsEqualsTheWholeFrame) {
    const CursorFrame kFrames[] = {
        {100, 100, 0, 200},       {110, 104, 0, 200},       {120, 108, 0, 200},       {130, 112, 0, 200},
        {140, 116, 0, 200},       {150, 120, 0, 200, false, 2},  // the copy is in place
        {150, 120, 1, 200, false, 2},                            // the cursor's other picture
        {290, 190, 1, 200},       {300, 205, 0, 200, false, 2},  // over the model and the depth-only draw
        {310, 215, 0, 200, false, 2},                            // partly behind the depth-only draw
        {-1, 0, 0, 200},          {320, 225, 0, 200},            // gone, back
        {325, 230, 0, 260},                                      // the sprite moved
        {330, 235, 0, 260, false, 2},                            // the copy drawn again in part serves
        {335, 240, 0, 260, true},                                // after a Reset, frames between unchanged
        {340, 245, 0, 260},       {340, 245, 0, 260},       {345, 250, 0, 260},       {345, 250, 0, 260},
        {350, 255, 0, 260},       {350, 255, 0, 260},       {355, 260, 0, 260},       {355, 260, 0, 260},
        {360, 265, 0, 260, false, 2},
    };
    int i = 0;
    for (const CursorFrame& f : kFrames) {
        if (f.resetBefore) {
            ASSERT_EQ(a_.device->Reset(a_.device->Params()), kGpuOk);
        }
        const uint64_t sends = DrawOnBoth(i, [&](Target& t) { DrawCursorFrame(t, f); });
        EXPECT_EQ(PixelDifference(), "") << "frame " << i;
        // The depth-only draw held back, then the cursor.
        if (f.sends > 0) {
            EXPECT_EQ(sends, uint64_t(f.sends)) << "frame " << i;
        }
        ++i;
    }
}

namespace {

// A frame like the game's hand fade: the table and a sprite, then a depth clear and a black veil
// over the whole screen at an alpha of its own, and a cursor over that.
struct VeilFrame {
    int veilAlpha;
    float turn;          // of the lit model under the veil
    int sends = 0;       // > 0: the draws the frame sends; 0: drawn whole; < 0: either
    float spriteX = 200;  // the sprite under the veil
};

void DrawVeilFrame(Target& t, const VeilFrame& f) {
    Device& d = *t.device;
    DrawTable(t, f.turn, f.spriteX);
    const Vec4 screen{0, 0, 800, 600};
    d.Clear(1, &screen, kClearZBuffer, 0, 1.0f, 0);
    Quad(d, 0, 0, 800, 600, 0.5f, uint32_t(f.veilAlpha) << 24, nullptr);
    Quad(d, 400, 300, 24, 24, 0.4f, 0xE0FFFFFF, t.sprite.get());
    d.EndScene();
}

}  // namespace

// A veil over the whole screen that changes from frame to frame over a table that stays as it
// was: after a few frames drawn whole, each is put back from a copy of the buffer as the table
// left it and only the veil and the cursor are sent; a frame whose table changed is drawn whole
// again. A copy taken further back (a sprite that moved) serves such frames only for a few, then
// it is taken again under the veil. Every frame equals the same frame drawn whole.
TEST_F(GlFramesTest, AVeilChangingOverAnUnchangedTableIsDrawnOverACopyOfTheTable) {
    const VeilFrame kFrames[] = {
        {0x10, 0.4f}, {0x20, 0.4f}, {0x30, 0.4f}, {0x40, 0.4f}, {0x50, 0.4f},  // the copy is taken
        {0x60, 0.4f, 2}, {0x70, 0.4f, 2}, {0x00, 0.4f, 2}, {0xFF, 0.4f, 2},
        {0x80, 0.5f}, {0x90, 0.5f}, {0xA0, 0.5f},  // the table turned
        {0xA0, 0.5f, -1, 210}, {0xA0, 0.5f, -1, 220}, {0xA0, 0.5f, -1, 230}, {0xA0, 0.5f, -1, 240},
        {0xA0, 0.5f, -1, 250},  // the sprite moves: the copy is taken before it
        {0xB0, 0.5f, 3, 250}, {0xC0, 0.5f, 3, 250}, {0xD0, 0.5f, 3, 250}, {0xE0, 0.5f, 0, 250},
        {0xF0, 0.5f, 2, 250}, {0x10, 0.5f, 2, 250},  // under the veil again
    };
    int i = 0;
    for (const VeilFrame& f : kFrames) {
        const uint64_t sends = DrawOnBoth(i, [&](Target& t) { DrawVeilFrame(t, f); });
        EXPECT_EQ(PixelDifference(), "") << "frame " << i;
        if (f.sends > 0) {
            EXPECT_EQ(sends, uint64_t(f.sends)) << "frame " << i;
        } else if (f.sends == 0) {
            EXPECT_GT(sends, 3u) << "frame " << i;
        }
        ++i;
    }
}

namespace {

// Sprites coloured by the texture factor (times their vertex colour).
void FactorStates(Device& d) {
    SpriteStates(d, false);
    d.SetTextureStageState(0, kTssColorOp, kTopModulate);
    d.SetTextureStageState(0, kTssColorArg1, kTaTFactor);
    d.SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
}

// A lit box of side 1 at x, above the box LitBox draws.
void BoxAt(Device& d, float x) {
    LitV box[36];
    BoxVertices(box);
    d.SetTransform(TransformType::World, MatrixScaling(0.5f, 0.5f, 0.5f) * MatrixRotationY(0.5f) * MatrixTranslation(x, 1.8f, 0));
    d.DrawPrimitiveUP(PrimitiveType::TriangleList, 12, box, sizeof(LitV));
}

Light SecondLight(bool green) {
    Light l;
    l.type = LightType::Directional;
    l.diffuse = green ? ColorValue{0.1f, 0.9f, 0.2f, 1} : ColorValue{0.9f, 0.9f, 0.9f, 1};
    l.direction = {1, -1, 2};
    return l;
}

Material BoxMaterial(bool other) {
    Material m;
    m.diffuse = other ? ColorValue{0.3f, 0.5f, 1, 1} : ColorValue{1, 0.8f, 0.6f, 1};
    m.ambient = {0.2f, 0.2f, 0.2f, 1};
    return m;
}

// A state a frame sets one way or the other, and whether model draws read it (else sprites
// coloured by FactorStates do).
struct StateSetter {
    const char* name;
    bool model;
    void (*set)(Device& d, bool other);
};

const StateSetter kStateSetters[] = {
    {"a render state", false, [](Device& d, bool o) { d.SetRenderState(kRsTextureFactor, o ? 0xFF20E040u : 0xFFE04020u); }},
    {"a stage state", false, [](Device& d, bool o) { d.SetTextureStageState(0, kTssColorArg1, o ? kTaDiffuse : kTaTFactor); }},
    {"a light", true, [](Device& d, bool o) { d.SetLight(1, SecondLight(o)); }},
    {"a light's enable", true, [](Device& d, bool o) { d.LightEnable(1, o); }},
    {"the material", true, [](Device& d, bool o) { d.SetMaterial(BoxMaterial(o)); }},
};

}  // namespace

// A state set between two draws of a frame reaches the draw after it, and set back, the one after
// that: the frame comes out as the same draws made one at a time (after a read of the buffer the
// device draws each command as it comes).
TEST_F(GlFramesTest, AStateSetBetweenTheDrawsOfAFrameReachesTheDrawsAfterIt) {
    for (const StateSetter& s : kStateSetters) {
        for (Target* t : {&a_, &b_}) {
            Device& d = *t->device;
            d.BeginScene();
            d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF102030, 1.0f, 0);
            if (s.model) {
                LitBox(d, 0.3f);
                d.SetLight(1, SecondLight(false));
                d.LightEnable(1, true);
            } else {
                FactorStates(d);
            }
            for (int k = 0; k < 3; ++k) {
                s.set(d, k == 1);
                if (s.model)
                    BoxAt(d, -2.0f + 2.0f * static_cast<float>(k));
                else
                    Quad(d, 100.0f + 220.0f * static_cast<float>(k), 200, 120, 120, 0.5f, 0xFFFFFFFF, nullptr);
                if (t == &b_ && k == 0) t->Read();
            }
            d.EndScene();
            d.Present();
        }
        EXPECT_EQ(PixelDifference(), "") << s.name;
    }
}

// A frame that differs from the one before only in a state is drawn again where the draws that
// read it are: a state only model draws read, changed in a frame of sprites, or a state changed
// and set back before the draw, draws nothing again.
TEST_F(GlFramesTest, AFrameThatDiffersOnlyInAStateIsDrawnAgainWhereADrawReadsIt) {
    struct Step {
        int setter;        // which of kStateSetters, the other way than before
        bool model;        // a box drawn after the sprite
        bool setBack = false;  // the state set the other way and back again before the draws
    };
    const Step kSteps[] = {{0, false}, {1, false}, {0, false, true}, {2, false}, {3, false}, {4, false},
                           {0, true},  {2, true},  {3, true},        {4, true},  {1, true},  {2, true, true}};
    bool other[std::size(kStateSetters)] = {};
    auto draw = [&](Target& t, const Step& step) {
        Device& d = *t.device;
        d.BeginScene();
        d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF102030, 1.0f, 0);
        if (step.setBack) kStateSetters[step.setter].set(d, !other[step.setter]);
        for (size_t k = 0; k < std::size(kStateSetters); ++k) kStateSetters[k].set(d, other[k]);
        FactorStates(d);
        for (size_t k = 0; k < 2; ++k) kStateSetters[k].set(d, other[k]);
        Quad(d, 100, 100, 120, 120, 0.5f, 0xFFFFFFFF, nullptr);
        if (step.model) {
            LitBox(d, 0.3f);
            for (size_t k = 2; k < std::size(kStateSetters); ++k) kStateSetters[k].set(d, other[k]);
            BoxAt(d, 2.0f);
        }
        d.EndScene();
    };
    bool modelBefore = false;
    DrawOnBoth(0, [&](Target& t) { draw(t, Step{0, modelBefore}); });
    int i = 1;
    for (const Step& step : kSteps) {
        const uint64_t redrawn = a_.device->RedrawnPixels(), updates = a_.device->WindowUpdates();
        if (!step.setBack) other[step.setter] = !other[step.setter];
        DrawOnBoth(i, [&](Target& t) { draw(t, step); });
        EXPECT_EQ(PixelDifference(), "") << "step " << i;
        const bool read = step.model == modelBefore && !step.setBack &&
                          (kStateSetters[step.setter].model ? step.model : true);
        if (step.model != modelBefore) {
            EXPECT_GT(a_.device->RedrawnPixels(), redrawn) << "step " << i;
        } else if (read) {
            EXPECT_GT(a_.device->RedrawnPixels(), redrawn) << "step " << i << ": " << kStateSetters[step.setter].name;
            EXPECT_LT(a_.device->RedrawnPixels() - redrawn, 800u * 600u / 2) << "step " << i;
        } else {
            EXPECT_EQ(a_.device->RedrawnPixels(), redrawn) << "step " << i << ": " << kStateSetters[step.setter].name;
            EXPECT_EQ(a_.device->WindowUpdates(), updates) << "step " << i;
        }
        modelBefore = step.model;
        ++i;
    }
}

// A draw's pixel box is worked out only when a frame differs from the one before, after the frames
// it was made in were shown: it is the box of the draw as made, whatever the device's matrices and
// viewport are by then. Frames the same as the one before, then one where a sprite and a box
// moved, redraw only around where they were and are.
TEST_F(GlFramesTest, APixelBoxWorkedOutFramesAfterItsDrawIsThatDrawsBox) {
    auto draw = [&](Target& t, float x, float turn) {
        Device& d = *t.device;
        const Viewport full = d.GetViewport();
        DrawTable(t, turn, x);
        // What the draws were made with changes after them.
        d.SetTransform(TransformType::World, MatrixTranslation(40, 0, 0));
        d.SetTransform(TransformType::View, MatrixLookAtLH({0, 0, -6}, {0, 0, 0}, {0, 1, 0}));
        d.SetViewport({500, 400, 200, 100, 0.0f, 1.0f});
        d.EndScene();
        d.SetViewport(full);
    };
    const struct {
        float x, turn;
    } kFrames[] = {{200, 0.4f}, {200, 0.4f}, {200, 0.4f}, {213, 0.45f}, {213, 0.45f}, {226, 0.5f}};
    for (size_t i = 0; i < std::size(kFrames); ++i) {
        const uint64_t redrawn = a_.device->RedrawnPixels();
        DrawOnBoth(static_cast<int>(i), [&](Target& t) { draw(t, kFrames[i].x, kFrames[i].turn); });
        EXPECT_EQ(PixelDifference(), "") << "frame " << i;
        if (i == 0) continue;
        const bool same = kFrames[i].x == kFrames[i - 1].x && kFrames[i].turn == kFrames[i - 1].turn;
        if (same) {
            EXPECT_EQ(a_.device->RedrawnPixels(), redrawn) << "frame " << i;
        } else {
            EXPECT_GT(a_.device->RedrawnPixels(), redrawn) << "frame " << i;
            EXPECT_LT(a_.device->RedrawnPixels() - redrawn, 800u * 600u / 4) << "frame " << i;
        }
    }
}
