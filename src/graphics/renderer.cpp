/*
 * Creates the drawing device, sets its fixed state and lights, and rebuilds both after a reset, a
 * resolution change or a full-screen switch. The rebuilding paths share one order: release
 * resources, reset or recreate the device, restore its state, reload resources, and run the device
 * reset hook last. Adapter, device and present parameters sit in one shared DeviceState, and the
 * callbacks in one shared Hooks object, both apart from the Renderer instance. Present and
 * RenderAnimationFrame first ask CheckDevice, which may run such a rebuild, and skip the frame
 * when it returns 0.
 */
#include "graphics/renderer.h"

#include <cmath>
#include <mutex>

#include "options/config.h"
#include "graphics/pg8_cache.h"
#include "graphics/texture_manager.h"
#include "platform/text_encoding.h"
#include "platform/window.h"

using namespace platform;

namespace {

Renderer* g_renderer = nullptr;

// The release and reload arrays are indexed by DeviceResourceHolder. An empty function means there
// is nothing to run, so each one is tested before it is called.
struct Hooks {
    std::function<void()> release[static_cast<int>(DeviceResourceHolder::Count)];
    std::function<void()> reload[static_cast<int>(DeviceResourceHolder::Count)];
    std::function<void()> deviceReset;
    std::function<void()> cursor;
    std::function<void()> beforeDisplaySwitch;
};

int g_beforeDisplaySwitchRuns = 0;

// Built on first use and not owned by the Renderer, so registered hooks outlast Shutdown and go
// only when replaced or cleared by ClearHooks.
Hooks& GetHooks() {
    static Hooks hooks;
    return hooks;
}

// A display switch or a resolution change begins: the hook runs first, and is counted.
void BeginDisplayChange() {
    if (!GetHooks().beforeDisplaySwitch) return;
    // Counts runs of the hook, not display changes: with no hook set the number stays put. It goes
    // up before the call, so the hook already sees its own run included.
    ++g_beforeDisplaySwitchRuns;
    GetHooks().beforeDisplaySwitch();
}

constexpr float kPi = 3.14159265358979f;

void ShowError(const char* utf8Text, const char* utf8Caption) {
    platform::MessageBox(Utf8ToCp932(utf8Text), Utf8ToCp932(utf8Caption), kMbOk | kMbIconError);
}

struct BlankTexture {
    const char* name;
    int width, height;
};

// Textures with no file behind them, looked up by name. RestoreDeviceState creates the whole set
// again after each reset.
const BlankTexture kBlankTextures[] = {
    {"MESSAGETEXTURE", 1024, 256},  {"SCORETEXTURE01", 256, 256},   {"SCORETEXTURE02", 256, 256},
    {"SCORETEXTURE03", 256, 256},   {"SCORETEXTURE04", 256, 256},   {"SCORETEXTURE05", 256, 256},
    {"SCORETEXTURE06", 256, 256},   {"NAMETEXTURE", 256, 256},      {"TEXTURE512_256", 512, 256},
    {"TEXTURE512_512", 512, 512},   {"MESSAGE256_128_1", 256, 128}, {"MESSAGE256_128_2", 256, 128},
    {"MESSAGE256_128_3", 256, 128}, {"MESSAGE256_128_4", 256, 128}, {"TITLENAMETEXTURE", 512, 256},
};

// The mouse is reported in back-buffer pixels.
void TellWindowBackBufferSize(const PresentParams& pp) {
    SetBackBufferSize(static_cast<int>(pp.backBufferWidth), static_cast<int>(pp.backBufferHeight));
}

}  // namespace

DeviceState& GetDeviceState() {
    static DeviceState state;
    return state;
}

void SetAmbientLight(uint32_t color) {
    if (Device* dev = GetDevice()) dev->SetRenderState(kRsAmbient, color);
}

Renderer* Renderer::GetInstance() {
    if (!g_renderer) {
        // The light hook looks the instance up at every call rather than keeping a pointer,
        // because Shutdown deletes the object.
        g_renderer = new Renderer;
        // Applying the options (system file, user log-in, menu cancel) sets the light mode.
        Config::ApplyHooks().setLightMode = [](uint32_t bits) { Renderer::GetInstance()->SetLightMode(bits); };
    }
    return g_renderer;
}

void Renderer::SetDeviceResourceHooks(DeviceResourceHolder holder, std::function<void()> release,
                                      std::function<void()> reload) {
    const int i = static_cast<int>(holder);
    // Keeps the index inside the hook arrays; a holder out of range, Count included, is ignored.
    if (i < 0 || i >= static_cast<int>(DeviceResourceHolder::Count)) return;
    // Both hooks of the holder are replaced together, so passing an empty function removes the
    // earlier one.
    GetHooks().release[i] = std::move(release);
    GetHooks().reload[i] = std::move(reload);
}

void Renderer::SetDeviceResetHook(std::function<void()> hook) { GetHooks().deviceReset = std::move(hook); }
void Renderer::SetCursorDrawer(std::function<void()> drawer) { GetHooks().cursor = std::move(drawer); }
void Renderer::SetBeforeDisplaySwitchHook(std::function<void()> hook) {
    GetHooks().beforeDisplaySwitch = std::move(hook);
}

int Renderer::BeforeDisplaySwitchHookRuns() { return g_beforeDisplaySwitchRuns; }
// Drops every callback at once; the count of display switch runs is kept.
void Renderer::ClearHooks() { GetHooks() = Hooks(); }

// In each list the first supported format wins, so the order is the preference. If none is
// supported, the earlier choice stays. Texture formats are checked against the desktop format, so
// desktopMode must be read before this runs.
void Renderer::ChooseFormats(DeviceType type) {
    DeviceState& ds = GetDeviceState();
    for (Format f : {kFmtX8R8G8B8, kFmtA8R8G8B8, kFmtX1R5G5B5, kFmtA1R5G5B5, kFmtR5G6B5})
        if (ds.direct3d->CheckDeviceType(type, f, f, false)) {
            ds.fullscreenFormat = f;
            break;
        }
    for (Format f : {kFmtA8R8G8B8, kFmtX8R8G8B8, kFmtA1R5G5B5, kFmtA4R4G4B4, kFmtX1R5G5B5, kFmtA8R3G3B2, kFmtX4R4G4B4})
        if (ds.direct3d->CheckDeviceFormat(type, ds.desktopMode.format, f)) {
            ds.textureFormat = f;
            break;
        }
}

// Returns 1 at the first size the adapter offers in this pixel format; FindDisplayMode has then
// stored it in displayMode. With the low resolution option, 512x384 is tried first and 800x600
// last; otherwise 800x600 comes first and 640x480 is the fallback.
int Renderer::ChooseDisplayMode(Format format) {
    static const uint32_t kLow[3][2] = {{512, 384}, {640, 480}, {800, 600}};
    static const uint32_t kNormal[2][2] = {{800, 600}, {640, 480}};
    if (Config::GetInstance()->GetOption(kOptionLowResolution)) {
        for (const auto& s : kLow)
            if (FindDisplayMode(s[0], s[1], format)) return 1;
    } else {
        for (const auto& s : kNormal)
            if (FindDisplayMode(s[0], s[1], format)) return 1;
    }
    return 0;
}

// Returns 0 on success, or kGpuFail when there is no adapter, no fitting display mode or no device
// of either type.
int32_t Renderer::Create(SDL_Window* window, int windowed) {
    DeviceState& ds = GetDeviceState();
    ds.mainWindow = window;
    ds.direct3d = Adapter::Create();
    if (!ds.direct3d) return kGpuFail;
    ds.desktopMode = ds.direct3d->GetDisplayMode();
    // Only a warning: creation still goes on after the message.
    if (windowed && ds.desktopMode.format == kFmtR8G8B8)
        ShowError("画面モードが24Bitの場合、ウィンドウモードでは動作しません。\n16Bit/32Bitに設定後に起動してください。",
                  "ウィンドウモード");
    ChooseFormats(DeviceType::Hal);
    // A window shares the desktop's pixel format, while full screen uses the one picked by
    // ChooseFormats. The back buffer below follows the same choice.
    const Format modeFormat = windowed ? ds.desktopMode.format : ds.fullscreenFormat;
    if (!ChooseDisplayMode(modeFormat)) return kGpuFail;

    PresentParams pp;
    pp.backBufferWidth = displayMode.width;
    pp.backBufferHeight = displayMode.height;
    pp.backBufferCount = 1;
    pp.enableAutoDepthStencil = true;
    pp.autoDepthStencilFormat = kFmtD16;
    pp.flags = 1;
    pp.windowed = windowed != 0;
    pp.swapEffect = windowed ? 4 : 3;
    pp.backBufferFormat = windowed ? ds.desktopMode.format : ds.fullscreenFormat;
    ds.presentParams = pp;
    ds.windowed = windowed;

    ds.device = ds.direct3d->CreateDevice(DeviceType::Hal, window, pp);
    if (!ds.device) {
        ShowError("HALデバイスの作成に失敗しました\nRefデバイスの作成を行います", "Error");
        // Format support is asked per device type, so the choice is made again for the Ref device.
        ChooseFormats(DeviceType::Ref);
        ds.device = ds.direct3d->CreateDevice(DeviceType::Ref, window, pp);
        if (!ds.device) {
            ShowError("REFデバイスの作成に失敗しました\nDirectX8.xが正しくインストールされているか確認してください。",
                      "Error");
            return kGpuFail;
        }
    }
    TellWindowBackBufferSize(pp);
    viewport = {0, 0, displayMode.width, displayMode.height, 0.0f, 1.0f};
    Device* dev = ds.device.get();
    dev->SetViewport(viewport);
    dev->BeginScene();
    dev->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0, 1.0f, 0);
    dev->EndScene();
    dev->Present();
    // Needs the device to exist: without one it returns with nothing set. It does not touch the
    // viewport, which is why that is set separately above.
    RestoreDeviceState();
    sprites.CreateVertexBuffer();
    messageCanvas.Init(window, 32);
    centerMessageCanvas.Init(window, 32);
    profileCanvas.Init(window, 32, 800, 256);
    standingsCanvas.Init(window, 32, 256, 256);
    nameCanvas.Init(window, 32, 256, 256);
    speechCanvas.Init(window, 32, 256, 128);
    recordsCanvas.Init(window, 32, 512, 512);
    return 0;
}

int Renderer::FindDisplayMode(uint32_t width, uint32_t height, Format format) {
    DeviceState& ds = GetDeviceState();
    if (!ds.direct3d) return 0;
    // The chosen mode changes only when one is found.
    for (uint32_t i = 0; i < ds.direct3d->GetModeCount(); ++i) {
        DisplayMode m;
        if (!ds.direct3d->EnumMode(i, &m)) continue;
        // Size and pixel format must all match exactly, and the first such mode is taken.
        if (m.width == width && m.height == height && m.format == format) {
            displayMode = m;
            // 0.00125 is 1/800, so sprite coordinates are laid out for a width of 800: a 640-wide
            // mode gives a scale of 0.8 and a 512-wide one 0.64.
            sprites.scale = static_cast<float>(m.width) * 0.00125f;
            return 1;
        }
    }
    return 0;
}

void Renderer::CreateBlankTextures() {
    TextureManager* tm = TextureManager::GetInstance();
    for (const auto& b : kBlankTextures) tm->CreateBlank(b.name, b.width, b.height, 2, 0);
}

// Sets again everything a new or reset device has lost, so each path that resets or creates one
// must call it. The result is 0 with or without a device.
int Renderer::RestoreDeviceState() {
    Device* dev = GetDevice();
    if (!dev) return 0;
    // A 45 degree vertical field of view at 4:3, the shape of every size ChooseDisplayMode tries;
    // depths from 1 to 400 are visible.
    dev->SetTransform(TransformType::Projection, MatrixPerspectiveFovLH(kPi / 4, 4.0f / 3.0f, 1.0f, 400.0f));
    CreateBlankTextures();
    dev->SetRenderState(kRsCullMode, kCullCcw);
    dev->SetRenderState(kRsLighting, 1);
    dev->SetRenderState(kRsZEnable, 1);
    dev->SetRenderState(kRsShadeMode, kShadeGouraud);
    dev->SetRenderState(kRsAlphaBlendEnable, 1);
    dev->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    dev->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
    dev->SetRenderState(kRsAlphaTestEnable, 1);
    // With a reference of 0 and a greater-or-equal test, every pixel passes; the test rejects
    // something only once the reference is raised.
    dev->SetRenderState(kRsAlphaRef, 0);
    dev->SetRenderState(kRsAlphaFunc, kCmpGreaterEqual);
    dev->SetRenderState(kRsSpecularEnable, 1);
    // Alpha is the texture's times the vertex colour's, so a half transparent texel drawn at half
    // alpha ends up at 0.25. That lets one vertex alpha fade a whole picture.
    dev->SetTextureStageState(0, kTssAlphaOp, kTopModulate);
    dev->SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    dev->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
    dev->SetTextureStageState(0, kTssMinFilter, kTexfAnisotropic);
    dev->SetTextureStageState(0, kTssMagFilter, kTexfAnisotropic);
    dev->SetTextureStageState(0, kTssAddressU, kTaddressWrap);
    dev->SetTextureStageState(0, kTssAddressV, kTaddressWrap);
    dev->SetVertexShader(kSpriteFvf);
    // SetupLights leaves all three lights off, so SetLightMode has to follow it; in the reverse
    // order the mode from the options would be switched off again.
    SetupLights();
    SetLightMode(Config::GetInstance()->GetOption(kOptionLighting));
    return 0;
}

void Renderer::SetupLights() {
    Device* dev = GetDevice();
    // One strong light shines straight down and two weak ones along opposite diagonals. The three
    // weights add up to 1.
    const float d[3] = {0.7f, 0.15f, 0.15f};
    const Vec3 dirs[3] = {{0, -1, 0}, Vec3Normalize({-1, -1, -1}), Vec3Normalize({1, 1, 1})};
    for (int i = 0; i < 3; ++i) {
        Light l;
        l.type = LightType::Directional;
        l.range = 100.0f;
        l.attenuation0 = l.attenuation1 = l.attenuation2 = 1.0f;
        l.diffuse = {d[i], d[i], d[i], 0.0f};
        l.direction = dirs[i];
        // Kept in the member even when there is no device to pass it to.
        lights[i] = l;
        if (dev) dev->SetLight(i, l);
    }
    if (dev)
        for (int i = 0; i < 3; ++i) dev->LightEnable(i, false);
}

// Light 0 is on in every mode. 0x1000 adds lights 1 and 2, 0x2000 adds only light 1, and any other
// value adds none, so the diffuse weights in use add up to 1.0, 0.85 or 0.7.
void Renderer::SetLightMode(uint32_t bits) {
    Device* dev = GetDevice();
    if (!dev) return;
    dev->LightEnable(0, true);
    if (bits == 0x1000) {
        dev->LightEnable(1, true);
        dev->LightEnable(2, true);
    } else if (bits == 0x2000) {
        dev->LightEnable(1, true);
        dev->LightEnable(2, false);
    } else {
        dev->LightEnable(1, false);
        dev->LightEnable(2, false);
    }
    // Also clears the ambient colour, so a SetAmbientLight value lasts only until the next mode
    // change or device restore.
    dev->SetRenderState(kRsAmbient, 0);
}

// With all at 0 only the depth buffer is cleared: the picture stays, and what is drawn next lies
// over it whatever its depth.
void Renderer::Clear(int all) {
    if (Device* dev = GetDevice())
        dev->Clear(0, nullptr, all ? (kClearTarget | kClearZBuffer) : kClearZBuffer, 0xFF000000, 1.0f, 0);
}

// Must run before the device is reset or dropped, while the resources still belong to a live
// device. Holders go first, in enum order, then the textures and the sprite vertex buffer.
// ReloadDeviceResources is its counterpart.
void Renderer::ReleaseDeviceResources() {
    ++resetCount;
    Hooks& h = GetHooks();
    for (int i = 0; i < static_cast<int>(DeviceResourceHolder::Count); ++i)
        if (h.release[i]) h.release[i]();
    TextureManager::GetInstance()->ReleaseLevel(3);
    sprites.ReleaseVertexBuffer();
}

void Renderer::ReloadDeviceResources() {
    Hooks& h = GetHooks();
    // Character data, then the .pg8 animations; models reload on their next use.
    for (DeviceResourceHolder holder : {DeviceResourceHolder::CharacterData, DeviceResourceHolder::Pg8Animations})
        if (h.reload[static_cast<int>(holder)]) h.reload[static_cast<int>(holder)]();
    // Pairs with the release in ReleaseDeviceResources; the buffer belongs to the device and has
    // to be made anew.
    sprites.CreateVertexBuffer();
}

// Returns 1 when the caller may draw and 0 when it should skip the frame. A device that is lost
// but cannot be reset yet gives 0 and is simply asked again at the next call; one ready for a
// reset goes through the whole rebuild here.
int Renderer::CheckDevice() {
    DeviceState& ds = GetDeviceState();
    Device* dev = ds.device.get();
    if (!dev) return 0;
    GpuResult r = dev->TestCooperativeLevel();
    if (r == kGpuOk) return 1;
    if (r != kGpuDeviceNotReset) return 0;
    ReleaseDeviceResources();
    if (dev->Reset(ds.presentParams) != kGpuOk) {
        // The program cannot go on; the main loop runs the normal shutdown on the quit request.
        platform::PostQuitMessage(0);
        return 0;
    }
    RestoreDeviceState();
    ReloadDeviceResources();
    RunDeviceResetHook();
    return 1;
}

// The GL device is never lost, so every reset the game sees is one of these: each runs the
// same handling as a recovered loss.
void Renderer::RunDeviceResetHook() {
    // Callers run this last, when device state and resources are back, so the hook finds them in
    // place.
    if (GetHooks().deviceReset) GetHooks().deviceReset();
}

// Forces the full reset cycle with the present parameters unchanged, without asking whether the
// device was lost.
int Renderer::ResetDevice() {
    DeviceState& ds = GetDeviceState();
    ReleaseDeviceResources();
    if (ds.device) ds.device->Reset(ds.presentParams);
    RestoreDeviceState();
    Clear(1);
    ReloadDeviceResources();
    RunDeviceResetHook();
    return 1;
}

void Renderer::ApplyResolution() {
    DeviceState& ds = GetDeviceState();
    if (!ds.device) return;
    const Format f = ds.windowed ? ds.desktopMode.format : ds.fullscreenFormat;
    // Leaves before BeginDisplayChange, so when no mode fits the hook does not run and nothing has
    // been released.
    if (!ChooseDisplayMode(f)) return;
    BeginDisplayChange();
    ReleaseDeviceResources();
    // Only the size changes; the window mode, formats and remaining parameters carry over.
    ds.presentParams.backBufferWidth = displayMode.width;
    ds.presentParams.backBufferHeight = displayMode.height;
    if (ds.device->Reset(ds.presentParams) != kGpuOk) {
        platform::PostQuitMessage(0);
        return;
    }
    // Mouse range and viewport follow the new size: going from 800x600 to 512x384, the last column
    // moves from 799 to 511.
    TellWindowBackBufferSize(ds.presentParams);
    viewport = {0, 0, displayMode.width, displayMode.height, 0.0f, 1.0f};
    ds.device->SetViewport(viewport);
    RestoreDeviceState();
    ReloadDeviceResources();
    RunDeviceResetHook();
}

// The argument is the target mode, not the current one. The device is destroyed and created again
// instead of only reset, so everything tied to it passes through release and reload.
void Renderer::SwitchMode(bool toFullscreen) {
    DeviceState& ds = GetDeviceState();
    if (!ds.device || !ds.direct3d) return;
    BeginDisplayChange();
    ReleaseDeviceResources();
    ds.device->Reset(ds.presentParams);
    ds.device.reset();
    // The window stays hidden until the new device has its state and resources back.
    ShowMainWindow(false);
    PresentParams pp;
    pp.backBufferCount = 1;
    pp.enableAutoDepthStencil = true;
    pp.autoDepthStencilFormat = kFmtD16;
    pp.flags = 1;
    // The size is kept across the switch, so the stored viewport still fits and is set again
    // unchanged below.
    pp.backBufferWidth = displayMode.width;
    pp.backBufferHeight = displayMode.height;
    pp.windowed = !toFullscreen;
    pp.swapEffect = toFullscreen ? 3 : 4;
    pp.backBufferFormat = toFullscreen ? ds.fullscreenFormat : ds.desktopMode.format;
    ds.presentParams = pp;
    // The GL device sets the window's full-screen state and, in a window, its 800x600 client size.
    ds.device = ds.direct3d->CreateDevice(DeviceType::Hal, ds.mainWindow, pp);
    if (!ds.device) {
        platform::PostQuitMessage(0);
        return;
    }
    // Changed only once the new device exists, because later toggles and ApplyResolution read the
    // current mode from here.
    ds.windowed = toFullscreen ? 0 : 1;
    TellWindowBackBufferSize(pp);
    ds.device->SetViewport(viewport);
    RestoreDeviceState();
    Clear(1);
    ReloadDeviceResources();
    ShowMainWindow(true);
    RunDeviceResetHook();
}

// A nonzero windowed flag means full screen is the target.
void Renderer::ToggleFullscreen() { SwitchMode(GetDeviceState().windowed != 0); }

void Renderer::SwitchToFullscreen() {
    // Without this test, asking for the mode already in use would rebuild the device for nothing.
    if (GetDeviceState().windowed) SwitchMode(true);
}

void Renderer::SwitchToWindowed() {
    if (!GetDeviceState().windowed) SwitchMode(false);
}

int Renderer::Present() {
    if (!CheckDevice()) return 0;
    // Fetched after CheckDevice, whose device reset hook is outside code that could have replaced
    // the device.
    Device* dev = GetDevice();
    dev->BeginScene();
    // The cursor gets a scene of its own just before the flip, so it lies over everything drawn
    // earlier in the frame.
    if (GetHooks().cursor) GetHooks().cursor();
    dev->EndScene();
    dev->Present();
    return 1;
}

int Renderer::RenderAnimationFrame(const char* name) {
    if (!CheckDevice()) return 0;
    Device* dev = GetDevice();
    dev->BeginScene();
    Clear(1);
    // Draws the animation and moves it on one step, so each call shows the next frame. The first
    // call for a name also loads its file. Unlike Present, this path does not run the cursor hook.
    Pg8Cache::GetInstance()->DrawAndStep(name);
    dev->EndScene();
    dev->Present();
    return 1;
}

void Renderer::Shutdown() {
    ++resetCount;
    // Textures go while the device is still alive; below, the vertex buffer is likewise released
    // before the device, and the device before its adapter.
    TextureManager::DeleteInstance();
    DeviceState& ds = GetDeviceState();
    if (ds.device) {
        ds.device->BeginScene();
        ds.device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        ds.device->EndScene();
        ds.device->Present();
    }
    sprites.ReleaseVertexBuffer();
    ds.device.reset();
    ds.direct3d.reset();
    messageCanvas.Destroy();
    centerMessageCanvas.Destroy();
    standingsCanvas.Destroy();
    profileCanvas.Destroy();
    recordsCanvas.Destroy();
    nameCanvas.Destroy();
    speechCanvas.Destroy();
    // Cleared before the delete, so a later GetInstance builds a new renderer instead of returning
    // the freed one.
    if (g_renderer == this) g_renderer = nullptr;
    // The object frees itself, so it must come from new, as in GetInstance, and the caller must
    // not use its pointer afterwards.
    delete this;
}
