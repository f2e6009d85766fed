/*
 * Runs the renderer on a null GPU device and checks how it picks a display mode, sets up the
 * device, recovers from a loss and presents a frame. The tests steer the device through its
 * configuration and simulated losses, then read back its parameters, states and recorded calls.
 * Recovery is watched through hooks that the renderer calls while releasing and reloading
 * resources, so the order of steps can be compared as a list of strings. Hooks, device state,
 * textures and the quit request are reached through static or global functions and not through the
 * test object.
 */
#include "graphics/renderer.h"

#include <string>

#include "graphics_fixture.h"

namespace {

using platform::GpuCallKind;

class RendererTest : public NullRendererTest {};

TEST_F(RendererTest, DisplayModeChoice) {
    // A usable mode needs both a supported size and a supported format, whatever its place in the
    // list: 512 is found behind 800, and a 16-bit 800 by 600 is passed over for 640 by 480.
    // Without a match creation fails; a lone 1024 by 768 is not taken as a substitute.
    struct Case {
        const char* what;
        std::vector<platform::DisplayMode> modes;
        bool lowResolution;
        int32_t result;
        uint32_t width;
    } cases[] = {
        {"normal", {{640, 480, 60, platform::kFmtX8R8G8B8}, {800, 600, 75, platform::kFmtX8R8G8B8}}, false, 0, 800},
        {"low resolution", {{800, 600, 60, platform::kFmtX8R8G8B8}, {512, 384, 60, platform::kFmtX8R8G8B8}}, true, 0, 512},
        {"low resolution without 512", {{800, 600, 60, platform::kFmtX8R8G8B8}, {640, 480, 60, platform::kFmtX8R8G8B8}}, true, 0, 640},
        {"right size, wrong format", {{800, 600, 60, platform::kFmtR5G6B5}, {640, 480, 60, platform::kFmtX8R8G8B8}}, false, 0, 640},
        {"no usable size", {{1024, 768, 60, platform::kFmtX8R8G8B8}}, false, static_cast<int32_t>(platform::kGpuFail), 0},
        {"no modes", {}, false, static_cast<int32_t>(platform::kGpuFail), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::NullDeviceConfig config;
        config.modes = c.modes;
        // Backend, modes and the low resolution option are read during Create, so they must be in
        // place before it. Create is called directly because its exact result code is compared.
        platform::SetDefaultGpuBackend(platform::GpuBackend::Null);
        platform::SetDefaultNullDeviceConfig(config);
        Config::GetInstance()->LoadSystemOptions(nullptr);
        Config::GetInstance()->SetOption(kOptionLowResolution, c.lowResolution);
        renderer_ = Renderer::GetInstance();
        EXPECT_EQ(renderer_->Create(nullptr, 1), c.result);
        if (c.result == 0) {
            EXPECT_EQ(renderer_->displayMode.width, c.width);
            EXPECT_EQ(Dev()->Params().backBufferWidth, c.width);
            EXPECT_EQ(renderer_->viewport.width, c.width);
            // 0.00125 is 1/800, so the scale is 1.0 at 800, 0.8 at 640 and 0.64 at 512.
            EXPECT_FLOAT_EQ(renderer_->sprites.scale, c.width * 0.00125f);
        }
        renderer_->Shutdown();
        renderer_ = nullptr;
    }
}

TEST_F(RendererTest, WindowOnATwentyFourBitDesktopWarnsAndGoesOn) {
    platform::NullDeviceConfig config;
    config.desktop.format = platform::kFmtR8G8B8;
    config.modes = {{800, 600, 60, platform::kFmtR8G8B8}};
    // The warning is written during creation, so the capture has to start before it and is read
    // straight after.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(CreateRenderer(config));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("24Bit"), std::string::npos) << err;
    EXPECT_EQ(Dev()->Params().backBufferFormat, platform::kFmtR8G8B8);
}

TEST_F(RendererTest, ReferenceDeviceFallback) {
    platform::NullDeviceConfig config;
    // Losing the hardware device alone is survivable, since creation falls back to the reference
    // type. Below, failHal stays set while failRef is added, so both attempts fail and creation
    // reports it.
    config.failHal = true;
    ASSERT_TRUE(CreateRenderer(config));
    EXPECT_EQ(Dev()->Type(), platform::DeviceType::Ref);
    renderer_->Shutdown();
    config.failRef = true;
    renderer_ = nullptr;
    EXPECT_FALSE(CreateRenderer(config));
}

TEST_F(RendererTest, DeviceStateAfterCreation) {
    ASSERT_TRUE(CreateRenderer());
    platform::Device* d = Dev();
    EXPECT_EQ(d->GetRenderState(platform::kRsCullMode), platform::kCullCcw);
    EXPECT_EQ(d->GetRenderState(platform::kRsSrcBlend), platform::kBlendSrcAlpha);
    EXPECT_EQ(d->GetRenderState(platform::kRsDestBlend), platform::kBlendInvSrcAlpha);
    EXPECT_EQ(d->GetRenderState(platform::kRsAlphaFunc), platform::kCmpGreaterEqual);
    EXPECT_EQ(d->GetTextureStageState(0, platform::kTssAlphaArg2), platform::kTaDiffuse);
    platform::Matrix p = d->GetTransform(platform::TransformType::Projection);
    // 2.4142136 is 1 / tan(22.5 degrees), a vertical field of view of 45 degrees. 400/399 is far /
    // (far - near) for a far plane 400 times as distant as the near one.
    EXPECT_NEAR(p.m[1][1], 2.4142136f, 1e-5f);
    EXPECT_NEAR(p.m[2][2], 400.0f / 399.0f, 1e-6f);
    // Fifteen blank textures at level 2, with the sizes of the canvases they receive.
    const auto& entries = TextureManager::GetInstance()->Entries();
    EXPECT_EQ(entries.size(), 15u);
    EXPECT_EQ(entries.at("MESSAGETEXTURE").imageWidth, 1024);
    EXPECT_EQ(entries.at("MESSAGE256_128_4").imageHeight, 128);
    EXPECT_EQ(entries.at("TEXTURE512_256").level, 2);
    EXPECT_EQ(renderer_->messageCanvas.Width(), 800);
    EXPECT_EQ(renderer_->recordsCanvas.Height(), 512);
    // -0.57735 is -1/sqrt(3), so the direction is stored normalised.
    EXPECT_NEAR(renderer_->lights[1].direction.x, -0.57735f, 1e-5f);
    EXPECT_FLOAT_EQ(renderer_->lights[0].diffuse.r, 0.7f);
    // The default lighting field is 0x2000: two lights.
    EXPECT_TRUE(d->GetLightEnable(0));
    EXPECT_TRUE(d->GetLightEnable(1));
    EXPECT_FALSE(d->GetLightEnable(2));
}

TEST_F(RendererTest, LightModes) {
    ASSERT_TRUE(CreateRenderer());
    // Light 0 stays on in every case; the field decides about lights 1 and 2. It is compared as a
    // whole and not bit by bit: 0x3000 holds both the 0x1000 and the 0x2000 bit, yet gives a
    // single light like 0. Starting with three lights also shows that later modes switch lights
    // off again.
    const struct {
        uint32_t bits;
        bool one, two;
    } cases[] = {{0x1000, true, true}, {0x2000, true, false}, {0x4000, false, false}, {0x3000, false, false}, {0, false, false}};
    for (const auto& c : cases) {
        // A non-zero ambient colour is set on each pass, so the zero found afterwards must come
        // from SetLightMode.
        SetAmbientLight(0xAAAAAA);
        renderer_->SetLightMode(c.bits);
        EXPECT_TRUE(Dev()->GetLightEnable(0)) << c.bits;
        EXPECT_EQ(Dev()->GetLightEnable(1), c.one) << c.bits;
        EXPECT_EQ(Dev()->GetLightEnable(2), c.two) << c.bits;
        EXPECT_EQ(Dev()->GetRenderState(platform::kRsAmbient), 0u);
    }
}

// Records the order in which the holders of device resources are called, and what the core
// had released or restored at each call.
struct Trace {
    std::vector<std::string> steps;
    // Appends two marks to the step: T when the texture manager holds at least one entry, V when
    // the sprites have their vertex buffer, and a dash for whichever is missing. "reload pg8 T-"
    // thus means textures present, buffer absent.
    void Add(const std::string& s) {
        const bool textures = !TextureManager::GetInstance()->Entries().empty();
        const bool buffer = Renderer::GetInstance()->sprites.HasVertexBuffer();
        steps.push_back(s + (textures ? " T" : " -") + (buffer ? "V" : "-"));
    }
};

// The hooks keep the pointer, so the Trace must outlive every reset that can reach them. A reload
// hook is installed for the models too, although the expected sequences have no such step: if
// recovery began to call it, the comparison would fail.
void InstallTraceHooks(Trace* t) {
    Renderer::SetDeviceResourceHooks(DeviceResourceHolder::Models, [t] { t->Add("release models"); }, [t] { t->Add("reload models"); });
    Renderer::SetDeviceResourceHooks(DeviceResourceHolder::CharacterData, [t] { t->Add("release characters"); },
                                     [t] { t->Add("reload characters"); });
    Renderer::SetDeviceResourceHooks(DeviceResourceHolder::Pg8Animations, [t] { t->Add("release pg8"); },
                                     [t] { t->Add("reload pg8"); });
    Renderer::SetDeviceResetHook([t] { t->Add("speech bubbles"); });
}

TEST_F(RendererTest, LostDeviceRecoveryOrder) {
    ASSERT_TRUE(CreateRenderer());
    Trace t;
    InstallTraceHooks(&t);
    // A texture that does not belong to the renderer's own set. Recovery drops it and brings back
    // only the fifteen blank ones, so whoever made such a texture has to make it again.
    TextureManager::GetInstance()->CreateBlank("OWN", 8, 8, 2, 0);
    EXPECT_EQ(renderer_->CheckDevice(), 1);

    // The argument tells whether the device can be reset yet. With false, CheckDevice can only
    // report 0 and wait.
    Dev()->SimulateLoss(false);
    EXPECT_EQ(renderer_->CheckDevice(), 0);  // lost: skip frames, nothing released yet
    EXPECT_EQ(renderer_->Present(), 0);
    EXPECT_TRUE(t.steps.empty());

    // Now the device can be reset, and a single CheckDevice call runs the whole recovery and
    // returns 1, so the caller can draw in that same frame.
    Dev()->SimulateLoss(true);
    Dev()->ClearCalls();
    EXPECT_EQ(renderer_->CheckDevice(), 1);
    // Characters, .pg8 and models go first with textures and the buffer still there; the reload
    // finds the blank textures restored and the buffer not yet made; the bubbles come last.
    const std::vector<std::string> want = {"release characters TV", "release pg8 TV", "release models TV",
                                           "reload characters T-", "reload pg8 T-", "speech bubbles TV"};
    EXPECT_EQ(t.steps, want);
    EXPECT_EQ(TextureManager::GetInstance()->Entries().count("OWN"), 0u);
    EXPECT_EQ(TextureManager::GetInstance()->Entries().size(), 15u);
    ASSERT_FALSE(CallsOf(GpuCallKind::Reset).empty());
    // A reset puts render states back to their defaults, so the renderer has to apply its own
    // again or blending would be wrong after a loss.
    EXPECT_EQ(Dev()->GetRenderState(platform::kRsSrcBlend), platform::kBlendSrcAlpha);  // restored
    EXPECT_FALSE(platform::QuitRequested());
    EXPECT_EQ(renderer_->Present(), 1);
}

// The device is never lost on its own, so every reset is one of these: each runs the whole
// recovery of a loss, the screens' text rebuild last.
TEST_F(RendererTest, ModeChangesRunTheSameSequenceAsALoss) {
    platform::NullDeviceConfig config;
    ASSERT_TRUE(CreateRenderer(config));
    Trace t;
    InstallTraceHooks(&t);
    const std::vector<std::string> want = {"release characters TV", "release pg8 TV", "release models TV",
                                           "reload characters T-", "reload pg8 T-", "speech bubbles TV"};
    renderer_->ResetDevice();
    EXPECT_EQ(t.steps, want);

    t.steps.clear();
    // Setting the option changes nothing by itself; ApplyResolution reads it, picks the mode again
    // and resets. The sprite scale has to follow the new width: 512 / 800 = 0.64.
    Config::GetInstance()->SetOption(kOptionLowResolution, 1);
    renderer_->ApplyResolution();
    EXPECT_EQ(t.steps, want);
    EXPECT_EQ(Dev()->Params().backBufferWidth, 512u);
    EXPECT_FLOAT_EQ(renderer_->sprites.scale, 0.64f);

    t.steps.clear();
    EXPECT_EQ(GetDeviceState().windowed, 1);
    // A switch makes a new device, so Dev() is asked again afterwards; a pointer kept from before
    // would be stale.
    renderer_->ToggleFullscreen();
    EXPECT_EQ(t.steps, want);
    EXPECT_EQ(GetDeviceState().windowed, 0);
    EXPECT_FALSE(Dev()->Params().windowed);
    // The low resolution chosen above survives the change to fullscreen.
    EXPECT_EQ(Dev()->Params().backBufferWidth, 512u);
    t.steps.clear();
    renderer_->SwitchToFullscreen();  // already there: nothing
    EXPECT_TRUE(t.steps.empty());
    // The steps were still empty after the call that did nothing, so the full sequence found here
    // belongs to this switch alone.
    renderer_->SwitchToWindowed();
    EXPECT_EQ(GetDeviceState().windowed, 1);
    EXPECT_EQ(t.steps, want);
    EXPECT_FALSE(platform::QuitRequested());
}

// The files are saved before a display switch releases anything, so a switch that fails and
// ends the program loses nothing.
TEST_F(RendererTest, DisplaySwitchesRunTheSaveHookFirst) {
    ASSERT_TRUE(CreateRenderer());
    Trace t;
    InstallTraceHooks(&t);
    // Pushes its step directly instead of through Add, so it carries no texture and buffer marks
    // and can be compared as plain "save".
    Renderer::SetBeforeDisplaySwitchHook([&t] { t.steps.push_back("save"); });
    renderer_->ToggleFullscreen();
    ASSERT_FALSE(t.steps.empty());
    EXPECT_EQ(t.steps.front(), "save");
    t.steps.clear();
    Config::GetInstance()->SetOption(kOptionLowResolution, 1);
    renderer_->ApplyResolution();
    ASSERT_FALSE(t.steps.empty());
    EXPECT_EQ(t.steps.front(), "save");
    t.steps.clear();
    // Changes the live configuration, so it takes effect at the next device creation. Unlike first
    // creation, a switch does not fall back to the reference device: the missing hardware device
    // is enough to raise the quit request, and the save has still run before that.
    GetDeviceState().direct3d->Config().failHal = true;
    renderer_->ToggleFullscreen();
    EXPECT_TRUE(platform::QuitRequested());
    ASSERT_FALSE(t.steps.empty());
    EXPECT_EQ(t.steps.front(), "save");
}

TEST_F(RendererTest, UnrecoverableDeviceRaisesTheQuitRequest) {
    platform::NullDeviceConfig config;
    config.failReset = true;
    ASSERT_TRUE(CreateRenderer(config));
    // The device reports that it can be reset, but the reset itself fails. CheckDevice then
    // returns 0 as for a plain loss, and only the quit request tells the two apart.
    Dev()->SimulateLoss(true);
    EXPECT_EQ(renderer_->CheckDevice(), 0);
    EXPECT_TRUE(platform::QuitRequested());
    // Clears the first quit request; otherwise the check after the switch would pass on the old
    // one.
    platform::ResetMessageQueue();
    // A mode switch whose new device cannot be made ends the program the same way.
    GetDeviceState().direct3d->Config().failHal = true;
    renderer_->ToggleFullscreen();
    EXPECT_EQ(GetDevice(), nullptr);
    EXPECT_TRUE(platform::QuitRequested());
    // With no device left, the frame functions must return 0 without touching it, since the main
    // loop may still call them before it sees the quit request.
    EXPECT_EQ(renderer_->CheckDevice(), 0);
    EXPECT_EQ(renderer_->Present(), 0);
    // The sprites no longer reach the destroyed device, not even for a tiled image.
    TextureEntry tiled;
    tiled.tilesX = 2;
    tiled.tileWidth = tiled.tileHeight = 8;
    tiled.pieces.resize(2);
    for (auto& p : tiled.pieces) p.width = p.height = 8;
    const float r[4] = {0, 0, 16, 8};
    EXPECT_EQ(renderer_->sprites.Draw(&tiled, r, r, 0xFFFFFFFF, 0, 100, 100, 0), 0);
    EXPECT_EQ(renderer_->sprites.FillRect(nullptr, 100, 0), 0);
}

TEST_F(RendererTest, PresentDrawsTheCursorInItsOwnScene) {
    ASSERT_TRUE(CreateRenderer());
    int cursorCalls = 0;
    // Drawing a rectangle leaves a DrawPrimitive in the log, which shows where the cursor falls
    // between the scene calls.
    Renderer::SetCursorDrawer([&] {
        ++cursorCalls;
        renderer_->sprites.FillRect(nullptr, 100, 0xFFFFFF);
    });
    Dev()->ClearCalls();
    EXPECT_EQ(renderer_->Present(), 1);
    EXPECT_EQ(cursorCalls, 1);
    std::vector<GpuCallKind> kinds;
    for (const auto& c : Dev()->Calls())
        if (c.kind == GpuCallKind::BeginScene || c.kind == GpuCallKind::EndScene || c.kind == GpuCallKind::Present ||
            c.kind == GpuCallKind::DrawPrimitive)
            kinds.push_back(c.kind);
    EXPECT_EQ(kinds, (std::vector<GpuCallKind>{GpuCallKind::BeginScene, GpuCallKind::DrawPrimitive,
                                              GpuCallKind::EndScene, GpuCallKind::Present}));
    // With 0 only the depth buffer is cleared and the picture stays; with 1 the target is cleared
    // to opaque black.
    renderer_->Clear(0);
    EXPECT_EQ(CallsOf(GpuCallKind::Clear).back().a, platform::kClearZBuffer);
    renderer_->Clear(1);
    EXPECT_EQ(CallsOf(GpuCallKind::Clear).back().color, 0xFF000000u);
}

TEST_F(RendererTest, AnimationFrameIsPresentedWithoutTheCursor) {
    ASSERT_TRUE(CreateRenderer());
    int cursorCalls = 0;
    Renderer::SetCursorDrawer([&] { ++cursorCalls; });
    // Reads the log afresh on each call and keeps scene, clear and present calls only, so changes
    // in state setting do not disturb the comparison.
    auto sceneKinds = [&] {
        std::vector<GpuCallKind> kinds;
        for (const auto& c : Dev()->Calls())
            if (c.kind == GpuCallKind::BeginScene || c.kind == GpuCallKind::EndScene || c.kind == GpuCallKind::Present ||
                c.kind == GpuCallKind::Clear)
                kinds.push_back(c.kind);
        return kinds;
    };
    Dev()->ClearCalls();
    // This one call covers a whole frame, from beginning the scene to presenting it. The caller
    // must not wrap it in a scene or present again.
    EXPECT_EQ(renderer_->RenderAnimationFrame("nowload.pg8"), 1);
    EXPECT_EQ(sceneKinds(), (std::vector<GpuCallKind>{GpuCallKind::BeginScene, GpuCallKind::Clear,
                                                     GpuCallKind::EndScene, GpuCallKind::Present}));
    EXPECT_EQ(CallsOf(GpuCallKind::Clear)[0].a, platform::kClearTarget | platform::kClearZBuffer);
    EXPECT_EQ(cursorCalls, 0);
    // A lost device skips the frame.
    Dev()->SimulateLoss(false);
    // Drops the calls of the first frame, which would otherwise be taken for drawing on the lost
    // device.
    Dev()->ClearCalls();
    EXPECT_EQ(renderer_->RenderAnimationFrame("nowload.pg8"), 0);
    EXPECT_TRUE(sceneKinds().empty());
}

}  // namespace
