#pragma once
// The graphics singleton: creates the GPU device in full screen or in a window, chooses the
// display mode and formats, sets the fixed render state, the projection and three directional
// lights, re-creates the fixed-name blank textures, and recovers the device after a loss, a
// change of resolution or a switch between full screen and window. It owns the sprite renderer
// and the seven text canvases and keeps the matrices and lights of the match drawing.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "graphics/sprite_renderer.h"
#include "graphics/text_surface.h"
#include "platform/d3dx.h"
#include "platform/gpu.h"

struct SDL_Window;

// The one device of the process.
struct DeviceState {
    std::unique_ptr<platform::Adapter> direct3d;
    std::unique_ptr<platform::Device> device;
    SDL_Window* mainWindow = nullptr;
    int windowed = 0;
    platform::Format textureFormat = platform::kFmtUnknown;
    platform::Format fullscreenFormat = platform::kFmtUnknown;
    platform::DisplayMode desktopMode;
    platform::PresentParams presentParams;
};
DeviceState& GetDeviceState();
inline platform::Device* GetDevice() { return GetDeviceState().device.get(); }

// The holders of device resources that are not part of the graphics core, in release order.
enum class DeviceResourceHolder { CharacterData, Pg8Animations, Models, Count };

class Renderer {
public:
    static Renderer* GetInstance();

    int32_t Create(SDL_Window* window, int windowed);  // 0 success, E_FAIL failure
    int FindDisplayMode(uint32_t width, uint32_t height, platform::Format format);
    int RestoreDeviceState();
    void SetupLights();
    void SetLightMode(uint32_t bits);
    void Clear(int all);
    int CheckDevice();
    int ResetDevice();
    void ApplyResolution();
    void ToggleFullscreen();
    void SwitchToFullscreen();
    void SwitchToWindowed();
    int Present();
    void Shutdown();
    // One whole frame of the named .pg8 animation, presented without the cursor (the splash and
    // the loading-screen threads). 1 when presented, 0 when the device could not be used.
    int RenderAnimationFrame(const char* name);

    // Message bars over .pg8 pictures: a translucent black band at the top (top != 0) or bottom,
    // 64 pixels high for oneLine == 1 and 96 otherwise, with "MESSAGETEXTURE" drawn over it.
    // The band and the texture as they are, without layout; returns 1.
    int DrawMessageBar(int top, int oneLine, float alpha);
    // Types one more character of the text on the message canvas (all of it when all != 0) and
    // draws the band; 1 once the text is completely typed out.
    int DrawMessageBarText(const char* text, int top, int oneLine, int all, float alpha);
    // A band across the middle with a large text laid out again on every call (null: whatever the
    // message texture holds), centred with the given width (clamped to the screen) or full width.
    void DrawCenterMessageBar(const char* text, float alpha, const int* width = nullptr);
    int IsMessageComplete(const char* text) const;
    void ResetTextCanvases();

    // Hooks of the holders that live outside the graphics core: their release and reload calls
    // run at their fixed places in the sequences around every reset and re-creation.
    static void SetDeviceResourceHooks(DeviceResourceHolder holder, std::function<void()> release,
                                       std::function<void()> reload);
    // Called after every reset and re-creation of the device: a recovered loss, a refresh, a
    // resolution change or a display switch (the application redraws its speech bubbles).
    static void SetDeviceResetHook(std::function<void()> hook);
    // Draws the cursor in the present step's own scene.
    static void SetCursorDrawer(std::function<void()> drawer);
    // Called before a display switch or a resolution change (the files are saved, since a failed
    // switch ends the program without its shutdown).
    static void SetBeforeDisplaySwitchHook(std::function<void()> hook);
    // How many times the hook above has run: once per display switch or resolution change begun
    // while it is set.
    static int BeforeDisplaySwitchHookRuns();
    static void ClearHooks();

    platform::DisplayMode displayMode;
    SpriteRenderer sprites;
    TextSurface messageCanvas;
    TextSurface centerMessageCanvas;
    TextSurface standingsCanvas;
    TextSurface profileCanvas;
    TextSurface recordsCanvas;
    TextSurface nameCanvas;
    TextSurface speechCanvas;
    platform::Matrix worldMatrix = platform::Matrix::Identity();
    float eye[3] = {};
    float target[3] = {};
    platform::Viewport viewport;
    platform::Matrix viewMatrix = platform::Matrix::Identity();
    platform::Light lights[3];
    // Screen text textures: short lines written on the first text canvas into fixed-name blank
    // textures. The caption goes to "TEXTURE512_256" unless a texture is named (the title menu's
    // user name has "TITLENAMETEXTURE" of its own).
    void BuildCaptionTexture(const char* text, const char* texture = kCaptionTexture);
    void DrawCaption(int width, int height, float alpha, const char* texture = kCaptionTexture);
    // names: ten 256-byte slots, row 0 first; caption: the line under the list.
    void BuildLoginListTextures(const char (*names)[256], const char* caption);
    void DrawListCaption(float alpha);
    // chosenRow: the login screen's chosen user, drawn yellow (-1 for none).
    void DrawLoginList(float alpha, int chosenRow);
    static constexpr const char* kCaptionTexture = "TEXTURE512_256";
    static constexpr const char* kTitleNameTexture = "TITLENAMETEXTURE";
    // Counts the releases of the device resources (device loss, display switches, resolution
    // changes), after which the fixed-name text textures are blank: a screen that wrote one
    // writes it again when the count has moved.
    uint32_t resetCount = 0;

    // Match drawing state (owned by the match frames).
    int overlayAlpha = 0;
    // The bounds of the player list's three text lines of each player, in object order.
    std::deque<TextRect> panelTextRects;

private:
    Renderer() = default;
    void ReleaseDeviceResources();
    void ReloadDeviceResources();
    void RunDeviceResetHook();
    void ChooseFormats(platform::DeviceType type);
    int ChooseDisplayMode(platform::Format format);
    void SwitchMode(bool toFullscreen);
    void CreateBlankTextures();
    void DrawMessageBand(float y0, float y1, float alpha);
};

// Sets the D3DRS_AMBIENT render state.
void SetAmbientLight(uint32_t color);
