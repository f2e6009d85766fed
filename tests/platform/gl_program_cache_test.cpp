/*
 * Checks that drawing state is turned into shader programs without changing the picture. Each row
 * of one state table is drawn in its own cell of an 800x600 back buffer, and the pictures made
 * with specialised, generic-only and deliberately failing programs must match pixel for pixel.
 * Other tests count the programs a cache makes, check when a device can be created, and compare
 * packed keys before and after a state change. The mode is a static setting of the cache, so it is
 * set in a scope around whatever builds one. The picture and cache tests need a window and an
 * OpenGL context; the key test needs neither.
 */
#include "platform/gl_program_cache.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/d3dx.h"
#include "platform/gl_context_check.h"
#include "platform/gpu.h"

namespace {

using namespace platform;

// One vertex with every field; packed into the layout a vertex format asks for.
struct FullVertex {
    // Pack copies runs of members starting at the first one's address, so x, y, z must stay
    // adjacent and in this order, and so must the normal and the texture coordinates.
    float x, y, z, rhw;
    float nx, ny, nz;
    uint32_t diffuse, specular;
    float u, v;
};

// Appends the fields the format names in the order position, rhw, normal, diffuse, specular,
// texture coordinates. A full sprite vertex takes 12 + 4 + 4 + 4 + 8 = 32 bytes and a full box
// vertex 12 + 12 + 4 + 4 + 8 = 40. DrawCase passes FvfStride of the same format as the stride, so
// the two must agree.
std::vector<uint8_t> Pack(uint32_t fvf, const std::vector<FullVertex>& in) {
    std::vector<uint8_t> out;
    auto put = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    for (const FullVertex& v : in) {
        put(&v.x, 12);
        // This test works only while kFvfXyz and kFvfXyzRhw have no bit in common; otherwise box
        // vertices would gain four bytes.
        if (fvf & kFvfXyzRhw) put(&v.rhw, 4);
        if (fvf & kFvfNormal) put(&v.nx, 12);
        if (fvf & kFvfDiffuse) put(&v.diffuse, 4);
        if (fvf & kFvfSpecular) put(&v.specular, 4);
        if (fvf & kFvfTex1) put(&v.u, 8);
    }
    return out;
}

// Sprite is a quad already in back buffer pixels; Box goes through the world, view and projection
// transforms and can be lit.
enum class Scene { Sprite, Box };

constexpr uint32_t kSpriteFvf = kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | kFvfTex1;
constexpr uint32_t kBoxFvf = kFvfXyz | kFvfNormal | kFvfDiffuse | kFvfSpecular | kFvfTex1;

// One combination of drawing state. The defaults: a textured sprite with vertex colours and
// specular, colour and alpha modulating texture and diffuse, blended, no alpha test.
struct StateCase {
    const char* name;
    Scene scene = Scene::Sprite;
    uint32_t fvf = 0;  // 0: the scene's vertices with every field
    bool texture = true;
    uint32_t colorOp = kTopModulate, colorArg1 = kTaTexture, colorArg2 = kTaDiffuse;
    uint32_t alphaOp = kTopModulate, alphaArg1 = kTaTexture, alphaArg2 = kTaDiffuse;
    uint32_t alphaFunc = 0;  // 0: no alpha test
    uint32_t alphaRef = 0x80;
    bool specular = false;
    bool lighting = true;  // boxes only; sprites are pretransformed and never lit
    // scaled shrinks the world transform, which leaves the transformed normals without unit length
    // unless normalize is set; lights switches both lights of the box scene together.
    bool colorVertex = false, normalize = false, scaled = false, lights = true;
    uint32_t diffuseSource = kMcsMaterial, ambientSource = kMcsMaterial, emissiveSource = kMcsMaterial;
};

// A row's position picks its cell, and its name appears in failure messages. There is room for 16
// x 12 = 192 rows; beyond that the cells would leave the back buffer and Differences would index
// past the picture. Designated initialisers must follow the member order of StateCase, and members
// left out keep their defaults. Op values 6 and 10 and alpha function 12 stand for values with no
// case of their own, which both kinds of program must treat alike.
const StateCase kCases[] = {
    {.name = "no texture, modulate", .texture = false},
    {.name = "no texture, select texture", .texture = false, .colorOp = kTopSelectArg1, .alphaOp = kTopSelectArg1},
    {.name = "no texture, modulate2x", .texture = false, .colorOp = kTopModulate2x},
    {.name = "colour disable", .colorOp = kTopDisable},
    {.name = "select arg1 texture", .colorOp = kTopSelectArg1},
    {.name = "select arg1 diffuse", .colorOp = kTopSelectArg1, .colorArg1 = kTaDiffuse},
    {.name = "select arg1 current", .colorOp = kTopSelectArg1, .colorArg1 = kTaCurrent},
    {.name = "select arg1 tfactor", .colorOp = kTopSelectArg1, .colorArg1 = kTaTFactor},
    {.name = "select arg2 diffuse", .colorOp = kTopSelectArg2},
    {.name = "select arg2 texture", .colorOp = kTopSelectArg2, .colorArg2 = kTaTexture},
    {.name = "select arg2 tfactor", .colorOp = kTopSelectArg2, .colorArg2 = kTaTFactor},
    {.name = "modulate texture tfactor", .colorArg2 = kTaTFactor},
    {.name = "modulate with modifier bits", .colorArg1 = kTaTexture | 0x20, .colorArg2 = kTaDiffuse | 0x10},
    {.name = "modulate2x", .colorOp = kTopModulate2x},
    {.name = "modulate2x tfactor", .colorOp = kTopModulate2x, .colorArg1 = kTaTFactor},
    {.name = "add", .colorOp = kTopAdd},
    {.name = "add tfactor diffuse", .colorOp = kTopAdd, .colorArg1 = kTaTFactor},
    {.name = "an op read as modulate", .colorOp = 6, .alphaOp = 10},
    {.name = "alpha disable", .alphaOp = kTopDisable},
    {.name = "alpha select texture", .alphaOp = kTopSelectArg1},
    {.name = "alpha select diffuse", .alphaOp = kTopSelectArg2},
    {.name = "alpha select tfactor", .alphaOp = kTopSelectArg1, .alphaArg1 = kTaTFactor},
    {.name = "alpha modulate2x", .alphaOp = kTopModulate2x},
    {.name = "alpha add", .alphaOp = kTopAdd},
    {.name = "alpha add tfactor", .alphaOp = kTopAdd, .alphaArg2 = kTaTFactor},
    {.name = "alpha test never", .alphaFunc = kCmpNever},
    {.name = "alpha test less", .alphaFunc = kCmpLess},
    {.name = "alpha test equal", .alphaOp = kTopSelectArg2, .alphaFunc = kCmpEqual},
    {.name = "alpha test less-equal", .alphaFunc = kCmpLessEqual},
    {.name = "alpha test greater", .alphaFunc = kCmpGreater},
    {.name = "alpha test not-equal", .alphaFunc = kCmpNotEqual, .alphaRef = 0xFF},
    {.name = "alpha test greater-equal", .alphaFunc = kCmpGreaterEqual},
    {.name = "alpha test greater-equal 0", .alphaFunc = kCmpGreaterEqual, .alphaRef = 0},
    {.name = "alpha test always", .alphaFunc = kCmpAlways},
    {.name = "alpha test of an unknown function", .alphaFunc = 12},
    {.name = "alpha test, no texture", .texture = false, .alphaFunc = kCmpGreater},
    {.name = "specular", .specular = true},
    {.name = "specular over add", .colorOp = kTopAdd, .specular = true},
    {.name = "specular, no texture", .texture = false, .specular = true},
    {.name = "specular enabled, vertices without it", .fvf = kFvfXyzRhw | kFvfDiffuse | kFvfTex1, .specular = true},
    {.name = "no vertex colours", .fvf = kFvfXyzRhw | kFvfTex1},
    {.name = "no vertex colours, no texture", .fvf = kFvfXyzRhw, .texture = false},
    {.name = "lit box", .scene = Scene::Box, .texture = false},
    {.name = "lit box, specular", .scene = Scene::Box, .texture = false, .specular = true},
    {.name = "lit box, textured", .scene = Scene::Box},
    {.name = "lit box, textured add", .scene = Scene::Box, .colorOp = kTopAdd},
    {.name = "lit box, scaled", .scene = Scene::Box, .texture = false, .scaled = true},
    {.name = "lit box, scaled and normalized", .scene = Scene::Box, .texture = false, .normalize = true, .scaled = true},
    {.name = "lit box, vertex diffuse", .scene = Scene::Box, .texture = false, .colorVertex = true,
     .diffuseSource = kMcsColor1},
    {.name = "lit box, vertex colours everywhere", .scene = Scene::Box, .texture = false, .colorVertex = true,
     .diffuseSource = kMcsColor2, .ambientSource = kMcsColor1, .emissiveSource = kMcsColor2},
    {.name = "lit box, sources without colour-vertex", .scene = Scene::Box, .texture = false,
     .diffuseSource = kMcsColor1, .emissiveSource = kMcsColor2},
    {.name = "lit box, vertex sources the format lacks", .scene = Scene::Box, .fvf = kFvfXyz | kFvfNormal,
     .texture = false, .colorVertex = true, .diffuseSource = kMcsColor1, .ambientSource = kMcsColor2},
    {.name = "lit box without normals", .scene = Scene::Box, .fvf = kFvfXyz | kFvfDiffuse, .texture = false},
    {.name = "lit box without lights", .scene = Scene::Box, .texture = false, .lights = false},
    {.name = "unlit box", .scene = Scene::Box, .texture = false, .lighting = false},
    {.name = "unlit box, textured, specular", .scene = Scene::Box, .specular = true, .lighting = false},
    {.name = "unlit box without colours", .scene = Scene::Box, .fvf = kFvfXyz, .texture = false, .lighting = false},
    {.name = "unlit box, alpha test", .scene = Scene::Box, .alphaFunc = kCmpGreater, .lighting = false},
};

// 800 / 50 gives 16 columns. The back buffer size is written out again in MakeDevice, DrawCase and
// Differences, so changing it means changing them all.
constexpr int kCell = 50, kColumns = 800 / kCell;
// A pixel that still has this exact value counts as not drawn.
constexpr uint32_t kBackground = 0xFF406080;

// The quad of one cell, in triangle strip order: top left, top right, bottom left, bottom right.
// Integer division finds the row: cell 17 has x = 17 % 16 * 50 = 50 and y = 17 / 16 * 50 = 50, so
// its quad runs from 53 to 97 both ways. The 3 pixel margin keeps it off its neighbours. Texture
// coordinates run outside 0..1, so texture addressing matters, and the differing corner alphas
// give the alpha tests a range to cut.
std::vector<FullVertex> SpriteQuad(int cell) {
    const float x = float(cell % kColumns * kCell), y = float(cell / kColumns * kCell);
    return {{x + 3, y + 3, 0.25f, 1, 0, 0, 0, 0xFFFF8040, 0x00402010, -0.25f, 0},
            {x + 47, y + 3, 0.25f, 1, 0, 0, 0, 0x80FFFFFF, 0x00000000, 1.25f, 0},
            {x + 3, y + 47, 0.25f, 1, 0, 0, 0, 0x4020C0FF, 0x00FF0000, -0.25f, 1.5f},
            {x + 47, y + 47, 0.25f, 1, 0, 0, 0, 0xC0808080, 0x00204060, 1.25f, 1.5f}};
}

// A unit box, each face as two triangles wound clockwise from outside, with colours that vary
// from corner to corner.
std::vector<FullVertex> Box() {
    std::vector<FullVertex> out;
    // Takes the four corners in order around the face and emits triangles 0, 1, 2 and 0, 2, 3. Six
    // faces make 36 vertices, the 12 triangles DrawCase asks for.
    auto face = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
        const Vec3 corners[4] = {a, b, c, d};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i : {0, 1, 2, 0, 2, 3}) {
            const Vec3 p = corners[i];
            // Each channel depends on the sign of one coordinate. Corner (1, 1, -1) gets diffuse
            // 0xFFFFE010 and specular 0xB010FFE0: the specular colour holds the same values in
            // other channels, so reading the wrong vertex colour shows. The local b hides the
            // corner of that name, which corners already holds.
            const uint32_t r = p.x > 0 ? 0xFF : 0x30, g = p.y > 0 ? 0xE0 : 0x50, b = p.z > 0 ? 0xC0 : 0x10;
            const uint32_t alpha = p.x > 0 ? 0xFF : 0x90;
            out.push_back({p.x, p.y, p.z, 1, n.x, n.y, n.z, alpha << 24 | r << 16 | g << 8 | b,
                           0xB0000000u | b << 16 | r << 8 | g, uv[i][0], uv[i][1]});
        }
    };
    const float s = 1.0f;
    face({-s, s, s}, {s, s, s}, {s, s, -s}, {-s, s, -s}, {0, 1, 0});
    face({-s, -s, -s}, {s, -s, -s}, {s, -s, s}, {-s, -s, s}, {0, -1, 0});
    face({-s, s, -s}, {s, s, -s}, {s, -s, -s}, {-s, -s, -s}, {0, 0, -1});
    face({s, s, s}, {-s, s, s}, {-s, -s, s}, {s, -s, s}, {0, 0, 1});
    face({-s, s, s}, {-s, s, -s}, {-s, -s, -s}, {-s, -s, s}, {-1, 0, 0});
    face({s, s, -s}, {s, s, s}, {s, -s, s}, {s, -s, -s}, {1, 0, 0});
    return out;
}

// Draws one row of the table into its cell. All render and texture stage states that the table
// varies are set on each call, because the device keeps them between draws and a case must not
// inherit from the one before it.
void DrawCase(Device& dev, Texture* texture, const StateCase& c, int cell) {
    dev.SetRenderState(kRsAlphaBlendEnable, 1);
    dev.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    dev.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
    // An alphaFunc of 0 leaves the test off, so the function value set next has no effect.
    dev.SetRenderState(kRsAlphaTestEnable, c.alphaFunc != 0);
    dev.SetRenderState(kRsAlphaFunc, c.alphaFunc);
    dev.SetRenderState(kRsAlphaRef, c.alphaRef);
    dev.SetRenderState(kRsSpecularEnable, c.specular);
    dev.SetRenderState(kRsTextureFactor, 0xA0C06030);
    dev.SetRenderState(kRsLighting, c.lighting);
    dev.SetRenderState(kRsColorVertex, c.colorVertex);
    dev.SetRenderState(kRsNormalizeNormals, c.normalize);
    dev.SetRenderState(kRsDiffuseMaterialSource, c.diffuseSource);
    dev.SetRenderState(kRsAmbientMaterialSource, c.ambientSource);
    dev.SetRenderState(kRsEmissiveMaterialSource, c.emissiveSource);
    dev.SetRenderState(kRsAmbient, 0xFF202830);
    dev.SetTextureStageState(0, kTssColorOp, c.colorOp);
    dev.SetTextureStageState(0, kTssColorArg1, c.colorArg1);
    dev.SetTextureStageState(0, kTssColorArg2, c.colorArg2);
    dev.SetTextureStageState(0, kTssAlphaOp, c.alphaOp);
    dev.SetTextureStageState(0, kTssAlphaArg1, c.alphaArg1);
    dev.SetTextureStageState(0, kTssAlphaArg2, c.alphaArg2);
    dev.SetTextureStageState(0, kTssMinFilter, kTexfLinear);
    dev.SetTextureStageState(0, kTssMagFilter, kTexfLinear);
    dev.SetTexture(0, c.texture ? texture : nullptr);
    // Rows that name no format get all the fields of their scene.
    const uint32_t fvf = c.fvf ? c.fvf : c.scene == Scene::Sprite ? kSpriteFvf : kBoxFvf;
    dev.SetVertexShader(fvf);
    const uint32_t stride = FvfStride(fvf);
    if (c.scene == Scene::Sprite) {
        // Depth testing is set for both scenes, off here and on for boxes, so neither depends on
        // which was drawn before.
        dev.SetRenderState(kRsZEnable, 0);
        const auto v = Pack(fvf, SpriteQuad(cell));
        dev.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v.data(), stride);
        return;
    }
    // Sprites carry their cell in their coordinates; a box is put in its cell by a viewport of
    // 50x50, which also calls for the aspect ratio of 1 in the projection below.
    Viewport vp;
    vp.x = static_cast<uint32_t>(cell % kColumns * kCell);
    vp.y = static_cast<uint32_t>(cell / kColumns * kCell);
    vp.width = vp.height = kCell;
    dev.SetViewport(vp);
    dev.SetRenderState(kRsZEnable, 1);
    dev.SetRenderState(kRsZWriteEnable, 1);
    Matrix world = MatrixRotationY(0.7f) * MatrixRotationX(0.5f);
    // The left factor applies first, so the box is scaled before it is turned.
    if (c.scaled) world = MatrixScaling(0.6f, 0.6f, 0.6f) * world;
    dev.SetTransform(TransformType::World, world);
    // The box lies within sqrt(3) = 1.73 of the origin and the eye is 4 away. It therefore reaches
    // at most asin(1.73 / 4) = 0.45 radians from the view axis, under half of the 1.0 field of
    // view, and comes no nearer than 2.27, beyond the near plane at 1. Nothing is clipped and
    // nothing leaves the cell.
    dev.SetTransform(TransformType::View, MatrixLookAtLH({0, 0, -4}, {0, 0, 0}, {0, 1, 0}));
    dev.SetTransform(TransformType::Projection, MatrixPerspectiveFovLH(1.0f, 1.0f, 1.0f, 100.0f));
    Light l0;
    l0.type = LightType::Directional;
    l0.diffuse = {0.8f, 0.7f, 0.6f, 1};
    l0.ambient = {0.1f, 0.1f, 0.2f, 1};
    l0.direction = {0.3f, -1, 0.5f};
    // The copy keeps the directional type; colours and direction are then replaced.
    Light l1 = l0;
    l1.diffuse = {0.3f, 0.3f, 0.5f, 1};
    l1.ambient = {};
    l1.direction = {-1, 0, 1};
    dev.SetLight(0, l0);
    dev.SetLight(1, l1);
    // Passing false matters as much as true, since lights enabled for an earlier box stay enabled
    // on the device.
    dev.LightEnable(0, c.lights);
    dev.LightEnable(1, c.lights);
    Material m;
    // Ambient and emissive keep the case without lights from being black: its red is 0x20 / 255 *
    // 0.5 + 0.05, about 0.11.
    m.diffuse = {1, 0.6f, 0.8f, 0.7f};
    m.ambient = {0.5f, 0.5f, 0.5f, 1};
    m.emissive = {0.05f, 0.1f, 0, 0};
    dev.SetMaterial(m);
    const auto v = Pack(fvf, Box());
    dev.DrawPrimitiveUP(PrimitiveType::TriangleList, 12, v.data(), stride);
    // The whole back buffer is restored so that a sprite drawn later, placed in back buffer
    // pixels, is not tied to this cell.
    vp.x = vp.y = 0;
    vp.width = 800;
    vp.height = 600;
    dev.SetViewport(vp);
}

// Sets the cache's mode for the devices a test makes, and puts it back after.
struct ModeScope {
    explicit ModeScope(GlProgramMode mode) { GlProgramCache::SetModeForTesting(mode); }
    // This puts back Specialised, not the mode found on entry, so scopes must not be nested.
    ~ModeScope() { GlProgramCache::SetModeForTesting(GlProgramMode::Specialised); }
};

// Holds the window and adapter that the tests make their devices from. The devices are locals or
// temporaries, so they are gone before TearDown destroys the window.
class GlProgramCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The macro returns from SetUp after skipping or failing, and googletest then leaves out
        // the test body but still runs TearDown. That is why TearDown checks window_ before
        // destroying it.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) ZORV_GL_UNAVAILABLE("no video driver: " << SDL_GetError());
        window_ = SDL_CreateWindow("program test", 0, 0, 800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) ZORV_GL_UNAVAILABLE("no OpenGL window: " << SDL_GetError());
        adapter_ = Adapter::Create(GpuBackend::OpenGL);
        // Probe for a context once, so that a system without one skips (or fails under CI) here.
        if (!MakeDevice()) ZORV_GL_UNAVAILABLE("no OpenGL 3.3 core context on this system: " << SDL_GetError());
    }
    void TearDown() override {
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // The size must match the cell grid, and the depth buffer is needed by the box cases. The
    // result is null when no device can be made, which SetUp and the device creation test both
    // rely on.
    std::unique_ptr<Device> MakeDevice() {
        PresentParams pp;
        pp.backBufferWidth = 800;
        pp.backBufferHeight = 600;
        pp.windowed = true;
        pp.enableAutoDepthStencil = true;
        return adapter_->CreateDevice(DeviceType::Hal, window_, pp);
    }
    // Every case drawn in its own cell, by a device whose programs are made in this mode.
    std::vector<uint32_t> DrawAll(GlProgramMode mode) {
        // Declared before the device, so the mode is in force while the device builds its programs
        // and, as locals are destroyed in reverse, until the device is gone.
        ModeScope scope(mode);
        auto dev = MakeDevice();
        // ASSERT macros need a function returning void, so the check is made with EXPECT and
        // followed by an explicit return of an empty picture.
        EXPECT_TRUE(dev);
        if (!dev) return {};
        auto tex = dev->CreateTexture(8, 8, 1, kFmtA8R8G8B8);
        LockedRect lr;
        EXPECT_TRUE(tex->LockRect(0, &lr));
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                // Alpha climbs evenly over the 64 texels: x * 8 + y runs from 0 to 63, which
                // scales to 0 to 255, and texel (4, 0) gets 32 * 255 / 63 = 129. This spread lets
                // an alpha test pass some texels and reject others. The colour is a multiplicative
                // scramble whose unsigned wrap-around is harmless; the shift is applied before the
                // mask.
                const uint32_t alpha = (x * 8 + y) * 255 / 63, rgb = (x * 2654435761u + y * 40503u) >> 8 & 0xFFFFFF;
                // Rows are lr.pitch bytes apart, which may be more than 8 texels of 4 bytes.
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch)[x] = alpha << 24 | rgb;
            }
        tex->UnlockRect(0);
        dev->BeginScene();
        dev->Clear(0, nullptr, kClearTarget | kClearZBuffer, kBackground, 1.0f, 0);
        int cell = 0;
        // Cells are handed out in table order, which Differences and the drawn-cell check use to
        // find a case's pixels again.
        for (const StateCase& c : kCases) DrawCase(*dev, tex.get(), c, cell++);
        dev->EndScene();
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(dev->ReadBackBuffer(&px, &w, &h));
        return px;
    }
    // Each case whose cell differs between the two pictures, with the first pixel that does.
    static std::string Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        // Comparing sizes first keeps an empty picture from a failed DrawAll from being indexed.
        // Two empty pictures would pass as equal, so the callers check the size of the generic one
        // themselves.
        if (a.size() != b.size()) return "sizes differ";
        std::string out;
        for (size_t cell = 0; cell < std::size(kCases); ++cell) {
            bool same = true;
            for (int y = 0; y < kCell && same; ++y)
                for (int x = 0; x < kCell && same; ++x) {
                    // Pixel (3, 3) of cell 17 is at (50 + 3) * 800 + 50 + 3 = 42453.
                    const size_t i = (cell / kColumns * kCell + y) * 800 + cell % kColumns * kCell + x;
                    if (a[i] == b[i]) continue;
                    char text[160];
                    std::snprintf(text, sizeof text, "%s: (%d, %d) %08X against %08X\n", kCases[cell].name, x, y,
                                  a[i], b[i]);
                    out += text;
                    // Ends both pixel loops, so each differing case reports one line.
                    same = false;
                }
        }
        // The cells after the last case and the rest of the back buffer are covered here, where a
        // stray draw would land.
        if (out.empty() && a != b) out = "outside the cells";
        return out;
    }
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Adapter> adapter_;
};

// The generic program is the reference, and the comparison is exact, with no tolerance for
// rounding.
TEST_F(GlProgramCacheTest, SpecialisedProgramsDrawWhatTheGenericOneDraws) {
    const auto generic = DrawAll(GlProgramMode::GenericOnly);
    const auto specialised = DrawAll(GlProgramMode::Specialised);
    ASSERT_EQ(generic.size(), 800u * 600u);
    EXPECT_EQ(Differences(specialised, generic), "");
    // The table means something: every case but the never-passing alpha test drew in its cell.
    for (size_t cell = 0; cell < std::size(kCases); ++cell) {
        // Two pictures left blank would also match, so at least one pixel of each cell must differ
        // from the background.
        bool drawn = false;
        for (int y = 0; y < kCell && !drawn; ++y)
            for (int x = 0; x < kCell && !drawn; ++x)
                drawn = specialised[(cell / kColumns * kCell + y) * 800 + cell % kColumns * kCell + x] != kBackground;
        EXPECT_EQ(drawn, kCases[cell].alphaFunc != kCmpNever) << kCases[cell].name;
    }
}

// A program that cannot be made leaves its draws to the generic program: nothing goes missing.
TEST_F(GlProgramCacheTest, AVariantThatFailsDrawsWithTheGenericProgram) {
    const auto generic = DrawAll(GlProgramMode::GenericOnly);
    // Here the variants fail to build, so equal pictures show that the fallback takes over in each
    // cell.
    const auto failing = DrawAll(GlProgramMode::FailingVariants);
    ASSERT_EQ(generic.size(), 800u * 600u);
    EXPECT_EQ(Differences(failing, generic), "");
}

// Creating the cache makes the sprite program alone (or the generic one in its place); every other
// program is made once per key when a draw first needs it, and a key whose program fails is given
// the generic one.
TEST_F(GlProgramCacheTest, OneProgramPerKeyAndTheGenericOneForAFailure) {
    // The cache is driven here without a device, so the test makes the context itself. The
    // attributes only affect contexts created after them, and SDL makes the new context current on
    // the window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext context = SDL_GL_CreateContext(window_);
    ASSERT_TRUE(context) << SDL_GetError();
    uint32_t rs[kRsCount] = {}, ts[kTssCount] = {};
    ts[kTssColorOp] = ts[kTssAlphaOp] = kTopModulate;
    ts[kTssColorArg1] = ts[kTssAlphaArg1] = kTaTexture;
    const GlProgramKey sprite = MakeGlProgramKey(kSpriteFvf, rs, ts, true);
    // Only the texture flag differs between the two keys.
    const GlProgramKey untextured = MakeGlProgramKey(kSpriteFvf, rs, ts, false);
    const struct {
        GlProgramMode mode;
        // Neither key is the one Create builds, so specialised mode counts 1 + 2 = 3. The repeated
        // Get of the first key adds nothing.
        int made;  // after the three draws: the sprite program and one per key, or the generic one alone
    } cases[] = {{GlProgramMode::Specialised, 3}, {GlProgramMode::GenericOnly, 1}, {GlProgramMode::FailingVariants, 1}};
    for (const auto& [mode, made] : cases) {
        ModeScope scope(mode);
        // A fresh cache for each mode, so the counts start again; it goes out of scope while the
        // context still exists.
        GlProgramCache cache;
        ASSERT_TRUE(cache.Create());
        EXPECT_EQ(cache.ProgramsMade(), 1) << int(mode);
        const GlProgram a = cache.Get(sprite), b = cache.Get(untextured), again = cache.Get(sprite);
        EXPECT_EQ(cache.ProgramsMade(), made) << int(mode);
        EXPECT_NE(a.name, 0u);
        EXPECT_EQ(again.name, a.name);
        EXPECT_EQ(a.generic, mode != GlProgramMode::Specialised) << int(mode);
        EXPECT_EQ(b.generic, mode != GlProgramMode::Specialised) << int(mode);
        // Different keys must give different programs when specialised, and one shared name when
        // both fall back to the generic program.
        EXPECT_EQ(a.name == b.name, mode != GlProgramMode::Specialised) << int(mode);
        // The generic program has the state uniforms; a specialised one only the values.
        EXPECT_EQ(a.uniforms.colorOp >= 0, a.generic);
        // A location of -1 means that the program has no such uniform, while 0 is valid, hence the
        // comparison with zero.
        EXPECT_GE(a.uniforms.viewport, 0);
    }
    SDL_GL_DeleteContext(context);
}

// A driver that can compile no program cannot draw: creating the device fails, as it does for a
// driver without the context, so that start-up says so and ends instead of showing black frames.
// A driver that can make at least the generic program still gets its device.
TEST_F(GlProgramCacheTest, ADeviceIsMadeOnlyWhereAProgramCompiles) {
    const struct {
        GlProgramMode mode;
        bool created;
    } cases[] = {{GlProgramMode::Specialised, true},
                 {GlProgramMode::GenericOnly, true},
                 {GlProgramMode::FailingVariants, true},
                 {GlProgramMode::FailingAll, false}};
    for (const auto& [mode, created] : cases) {
        ModeScope scope(mode);
        // SetUp has already made a device on this window, so a null result comes from the mode and
        // not from the system.
        EXPECT_EQ(MakeDevice() != nullptr, created) << int(mode);
    }
}

// States that differ only where the chosen path does not look share a program; states that
// change the result do not.
TEST(GlProgramKeyTest, SharesOnlyWhatDrawsAlike) {
    uint32_t rs[kRsCount] = {}, ts[kTssCount] = {};
    // Captures the state arrays by reference, so each call packs whatever they hold at that
    // moment.
    auto key = [&](uint32_t fvf, bool texture) { return MakeGlProgramKey(fvf, rs, ts, texture).Packed(); };
    // Clears both arrays before setting a few states, so an edit made for one row cannot reach the
    // next. Diffuse reads a vertex colour here; without that, turning colour-vertex off would
    // change nothing and its row would expect the wrong answer.
    auto baseline = [&] {
        std::fill(std::begin(rs), std::end(rs), 0u);
        std::fill(std::begin(ts), std::end(ts), 0u);
        rs[kRsLighting] = 1;
        rs[kRsColorVertex] = 1;
        rs[kRsDiffuseMaterialSource] = kMcsColor1;
        ts[kTssColorOp] = ts[kTssAlphaOp] = kTopModulate;
        ts[kTssColorArg1] = ts[kTssAlphaArg1] = kTaTexture;
        ts[kTssColorArg2] = ts[kTssAlphaArg2] = kTaCurrent;
    };
    using Edit = void (*)(uint32_t* rs, uint32_t* ts);
    // One state edit and whether the key must survive it. The edits capture nothing, which is what
    // lets the lambdas convert to plain function pointers.
    struct Change {
        const char* what;
        uint32_t fvf;
        Edit common;  // applied before both keys are made, when set
        Edit change;
        bool same;
    };
    // Rows with a common edit first move both keys onto the path in question. The unlit row turns
    // lighting off for both, so that only the emissive source differs and not lit against unlit.
    const Change changes[] = {
        {"sprite: lighting is not read", kSpriteFvf, nullptr, [](uint32_t* r, uint32_t*) { r[kRsLighting] = 0; }, true},
        {"sprite: normalize is not read", kSpriteFvf, nullptr,
         [](uint32_t* r, uint32_t*) { r[kRsNormalizeNormals] = 1; }, true},
        {"unlit: sources are not read", kBoxFvf, [](uint32_t* r, uint32_t*) { r[kRsLighting] = 0; },
         [](uint32_t* r, uint32_t*) { r[kRsEmissiveMaterialSource] = kMcsColor2; }, true},
        {"lit: sources are read", kBoxFvf, nullptr,
         [](uint32_t* r, uint32_t*) { r[kRsEmissiveMaterialSource] = kMcsColor2; }, false},
        {"lit: normalize is read", kBoxFvf, nullptr, [](uint32_t* r, uint32_t*) { r[kRsNormalizeNormals] = 1; },
         false},
        {"colour-vertex off: material colours", kBoxFvf, nullptr,
         [](uint32_t* r, uint32_t*) { r[kRsColorVertex] = 0; }, false},
        {"colour-vertex off: sources are not read", kBoxFvf, [](uint32_t* r, uint32_t*) { r[kRsColorVertex] = 0; },
         [](uint32_t* r, uint32_t*) { r[kRsAmbientMaterialSource] = kMcsColor1; }, true},
        {"diffuse and current are one argument", kSpriteFvf, nullptr,
         [](uint32_t*, uint32_t* t) { t[kTssColorArg2] = kTaDiffuse; }, true},
        {"modifier bits are not read", kSpriteFvf, nullptr, [](uint32_t*, uint32_t* t) { t[kTssColorArg1] |= 0x30; },
         true},
        {"tfactor argument", kSpriteFvf, nullptr, [](uint32_t*, uint32_t* t) { t[kTssColorArg1] = kTaTFactor; }, false},
        {"a disabled stage reads no argument", kSpriteFvf, [](uint32_t*, uint32_t* t) { t[kTssAlphaOp] = kTopDisable; },
         [](uint32_t*, uint32_t* t) { t[kTssAlphaArg1] = kTaTFactor; }, true},
        {"select arg1 does not read arg2", kSpriteFvf,
         [](uint32_t*, uint32_t* t) { t[kTssColorOp] = kTopSelectArg1; },
         [](uint32_t*, uint32_t* t) { t[kTssColorArg2] = kTaTFactor; }, true},
        {"other ops modulate", kSpriteFvf, nullptr, [](uint32_t*, uint32_t* t) { t[kTssColorOp] = 6; }, true},
        {"modulate2x", kSpriteFvf, nullptr, [](uint32_t*, uint32_t* t) { t[kTssColorOp] = kTopModulate2x; }, false},
        {"an always-passing alpha test is none", kSpriteFvf, nullptr,
         [](uint32_t* r, uint32_t*) { r[kRsAlphaTestEnable] = 1, r[kRsAlphaFunc] = kCmpAlways; }, true},
        {"alpha test", kSpriteFvf, nullptr,
         [](uint32_t* r, uint32_t*) { r[kRsAlphaTestEnable] = 1, r[kRsAlphaFunc] = kCmpGreater; }, false},
        {"specular", kSpriteFvf, nullptr, [](uint32_t* r, uint32_t*) { r[kRsSpecularEnable] = 1; }, false},
    };
    for (const Change& c : changes) {
        baseline();
        if (c.common) c.common(rs, ts);
        // Taken after the common edit and before the change, so the change is the only difference
        // between the two keys.
        const uint64_t before = key(c.fvf, true);
        c.change(rs, ts);
        EXPECT_EQ(key(c.fvf, true) == before, c.same) << c.what;
    }
    baseline();
    // The texture flag and the presence of normals are arguments or format bits, not states, so
    // they are checked outside the table.
    EXPECT_NE(key(kSpriteFvf, true), key(kSpriteFvf, false));
    EXPECT_NE(key(kBoxFvf, true), key(kBoxFvf & ~kFvfNormal, true));
    EXPECT_EQ(key(kSpriteFvf, true), key(kSpriteFvf & ~kFvfNormal, true));
}

}  // namespace

