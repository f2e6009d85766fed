#pragma once
// The GPU device in place of Direct3D 8: the subset the game uses, with the same state names,
// values and conventions (row-vector matrices, depth 0..1, pretransformed vertices in back-buffer
// pixels with pixel centres at integer coordinates, CCW culling, A8R8G8B8 colours 0xAARRGGBB).
//
// Two backends:
//  - OpenGL 3.3 core on the main window. The back buffer is an off-screen framebuffer of the
//    display-mode size that keeps its content between presents; Present scales it into the
//    window. One shader pair does the fixed-function work.
//  - A recording null device that needs no window: textures live in memory and every state
//    change and draw call is recorded for tests.
//
// Textures keep a CPU copy in their format that LockRect/UnlockRect edit; the GL backend uploads
// it when the texture is next drawn with. The device is never lost on its own; SimulateLoss makes
// TestCooperativeLevel report a lost device so that recovery can be tested.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3dx.h"

struct SDL_Window;

namespace platform {

using Color = uint32_t;  // 0xAARRGGBB

// Results in the Windows form: 0 success, negative failure.
using GpuResult = int32_t;
constexpr GpuResult kGpuOk = 0;
constexpr GpuResult kGpuFail = static_cast<GpuResult>(0x80004005);  // E_FAIL
constexpr GpuResult kGpuDeviceLost = static_cast<GpuResult>(0x88760868);
constexpr GpuResult kGpuDeviceNotReset = static_cast<GpuResult>(0x88760869);
constexpr GpuResult kGpuInvalidCall = static_cast<GpuResult>(0x8876086C);

enum Format : uint32_t {
    kFmtUnknown = 0,
    kFmtR8G8B8 = 20,
    kFmtA8R8G8B8 = 21,
    kFmtX8R8G8B8 = 22,
    kFmtR5G6B5 = 23,
    kFmtX1R5G5B5 = 24,
    kFmtA1R5G5B5 = 25,
    kFmtA4R4G4B4 = 26,
    kFmtA8R3G3B2 = 29,
    kFmtX4R4G4B4 = 30,
    kFmtD16 = 80,
};
int BytesPerPixel(Format f);  // 0 for formats without texture storage here
// Writes an 0xAARRGGBB colour in the given format (BytesPerPixel bytes); false for other formats.
bool EncodePixel(Format f, Color c, uint8_t* out);

enum class DeviceType : uint32_t { Hal = 1, Ref = 2 };

struct DisplayMode {
    uint32_t width = 0, height = 0, refreshRate = 0;
    Format format = kFmtUnknown;
};

struct PresentParams {
    uint32_t backBufferWidth = 0, backBufferHeight = 0;
    Format backBufferFormat = kFmtUnknown;
    uint32_t backBufferCount = 0;
    uint32_t swapEffect = 0;  // 3 copy, 4 copy with vsync
    bool windowed = false;
    bool enableAutoDepthStencil = false;
    Format autoDepthStencilFormat = kFmtUnknown;
    uint32_t flags = 0;
};

struct Viewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0, maxZ = 1;
};

struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};

enum class LightType : uint32_t { Point = 1, Spot = 2, Directional = 3 };

struct Light {
    LightType type = LightType::Directional;
    ColorValue diffuse, specular, ambient;
    Vec3 position, direction;
    float range = 0, falloff = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0, theta = 0, phi = 0;
};

struct Material {
    ColorValue diffuse, ambient, specular, emissive;
    float power = 0;
};

struct Caps {
    uint32_t maxTextureWidth = 2048, maxTextureHeight = 2048;
};

enum class TransformType : uint32_t { View = 2, Projection = 3, World = 256 };

// Render states (the Direct3D 8 numbers).
enum RenderState : uint32_t {
    kRsZEnable = 7,
    kRsFillMode = 8,
    kRsShadeMode = 9,
    kRsZWriteEnable = 14,
    kRsAlphaTestEnable = 15,
    kRsSrcBlend = 19,
    kRsDestBlend = 20,
    kRsCullMode = 22,
    kRsZFunc = 23,
    kRsAlphaRef = 24,
    kRsAlphaFunc = 25,
    kRsAlphaBlendEnable = 27,
    kRsSpecularEnable = 29,
    kRsTextureFactor = 60,
    kRsLighting = 137,
    kRsAmbient = 139,
    kRsColorVertex = 141,
    kRsNormalizeNormals = 143,
    kRsDiffuseMaterialSource = 145,
    kRsSpecularMaterialSource = 146,
    kRsAmbientMaterialSource = 147,
    kRsEmissiveMaterialSource = 148,
    kRsCount = 256,
};
constexpr uint32_t kCullNone = 1, kCullCw = 2, kCullCcw = 3;
constexpr uint32_t kShadeFlat = 1, kShadeGouraud = 2;
constexpr uint32_t kCmpNever = 1, kCmpLess = 2, kCmpEqual = 3, kCmpLessEqual = 4, kCmpGreater = 5,
                   kCmpNotEqual = 6, kCmpGreaterEqual = 7, kCmpAlways = 8;
constexpr uint32_t kBlendZero = 1, kBlendOne = 2, kBlendSrcColor = 3, kBlendInvSrcColor = 4,
                   kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6, kBlendDestAlpha = 7, kBlendInvDestAlpha = 8,
                   kBlendDestColor = 9, kBlendInvDestColor = 10;
constexpr uint32_t kMcsMaterial = 0, kMcsColor1 = 1, kMcsColor2 = 2;

// Texture stage states.
enum TextureStageState : uint32_t {
    kTssColorOp = 1,
    kTssColorArg1 = 2,
    kTssColorArg2 = 3,
    kTssAlphaOp = 4,
    kTssAlphaArg1 = 5,
    kTssAlphaArg2 = 6,
    kTssAddressU = 13,
    kTssAddressV = 14,
    kTssMagFilter = 16,
    kTssMinFilter = 17,
    kTssMipFilter = 18,
    kTssCount = 32,
};
constexpr uint32_t kTopDisable = 1, kTopSelectArg1 = 2, kTopSelectArg2 = 3, kTopModulate = 4,
                   kTopModulate2x = 5, kTopAdd = 7;
constexpr uint32_t kTaDiffuse = 0, kTaCurrent = 1, kTaTexture = 2, kTaTFactor = 3;
constexpr uint32_t kTaddressWrap = 1, kTaddressMirror = 2, kTaddressClamp = 3;
constexpr uint32_t kTexfNone = 0, kTexfPoint = 1, kTexfLinear = 2, kTexfAnisotropic = 3;

// Flexible vertex format bits.
constexpr uint32_t kFvfXyz = 0x002, kFvfXyzRhw = 0x004, kFvfNormal = 0x010, kFvfDiffuse = 0x040,
                   kFvfSpecular = 0x080, kFvfTex1 = 0x100;
uint32_t FvfStride(uint32_t fvf);

enum class PrimitiveType : uint32_t { PointList = 1, LineList = 2, LineStrip = 3, TriangleList = 4, TriangleStrip = 5, TriangleFan = 6 };
uint32_t PrimitiveVertexCount(PrimitiveType type, uint32_t primitives);

constexpr uint32_t kClearTarget = 1, kClearZBuffer = 2, kClearStencil = 4;

class Device;
class GlBackend;

struct LockedRect {
    int pitch = 0;  // bytes
    void* bits = nullptr;
};

// A texture with a CPU copy of its one level. Created by a device; may outlive it (it then just
// keeps its pixels).
class Texture {
public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    Format GetFormat() const { return format_; }
    // Locks the whole level 0 for editing; false for other levels.
    bool LockRect(uint32_t level, LockedRect* out);
    void UnlockRect(uint32_t level);
    // Locks the top-left width x height pixels of level 0 for writing every one of them (the
    // size is clipped to the texture's). With the CPU copy it is the copy; a texture of 32-bit
    // pixels whose copy is given up gets a buffer of that size, which the OpenGL backend writes
    // into the GL texture, leaving the pixels around it as they are, when it is next drawn with.
    // UnlockRect ends it; a draw before then sends none of it.
    bool LockTopLeft(uint32_t width, uint32_t height, LockedRect* out);
    int Pitch() const { return static_cast<int>(width_) * BytesPerPixel(format_); }
    uint8_t* Bits() { return bits_.data(); }
    const uint8_t* Bits() const { return bits_.data(); }
    // The texel as 0xAARRGGBB (formats without alpha read as opaque).
    Color Texel(uint32_t x, uint32_t y) const;
    void SetPriority(uint32_t priority) { priority_ = priority; }
    uint32_t Priority() const { return priority_; }
    uint64_t Generation() const { return generation_; }
    // For a texture filled once and then only drawn: the OpenGL backend gives its CPU copy up
    // once it has been uploaded, so the pixels live in GL alone and a later lock fails (they are
    // read again from their file to be made anew). The recording device keeps the copy.
    void DropCopyAfterUpload() { dropCopyAfterUpload_ = true; }
    bool DropsCopyAfterUpload() const { return dropCopyAfterUpload_; }
    bool HasCpuCopy() const { return !bits_.empty(); }
    // For a texture that is drawn only later, if at all (an image registered ahead of its first
    // frame): the OpenGL backend holds no pixels for it until it is first drawn with, then makes
    // them with fill (which locks and writes the texture), uploads them and gives the copy up as
    // DropCopyAfterUpload does. The recording device runs fill at once and keeps the copy.
    // The fill is kept once it has run, so that the GL copy can be given up again
    // (Device::ReleaseFilledNotDrawnSince) and made anew at the next draw.
    void FillWhenFirstDrawn(std::function<void(Texture&)> fill);
    bool WaitsForFill() const { return static_cast<bool>(fill_); }
    // For a texture filled once whose copy is dropped after its upload: how its pixels are made
    // again (locking and writing the texture), so that its GL copy may be given up as that of a
    // texture filled when first drawn.
    void MakeAgainWith(std::function<void(Texture&)> fill);

private:
    friend class Device;
    friend class GlBackend;
    Texture() = default;
    Device* owner_ = nullptr;
    uint32_t width_ = 0, height_ = 0;
    Format format_ = kFmtUnknown;
    std::vector<uint8_t> bits_;
    uint64_t generation_ = 0;  // bumped by every unlock; the GL backend re-uploads on change
    uint32_t priority_ = 0;
    uint32_t glName_ = 0;
    uint64_t uploadedGeneration_ = ~0ull;
    uint64_t uploadId_ = 0;  // which upload of the GL backend the GL texture holds (unique per backend)
    bool dropCopyAfterUpload_ = false;
    bool glOpaque_ = false;  // every texel of the GL texture has alpha 255
    std::function<void(Texture&)> fill_;
    std::function<void(Texture&)> refill_;  // the fill that made the pixels GL holds
    uint64_t drawnAtPresent_ = 0;           // the device's present count at its last draw
    // Rectangles written without the copy, not yet in GL, in the order written.
    struct TopLeftWrite {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> bits;
    };
    std::vector<TopLeftWrite> writes_;
    TopLeftWrite open_;  // the write between LockTopLeft and UnlockRect (no copy); width 0 when none
};

class VertexBuffer {
public:
    ~VertexBuffer();
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;
    uint32_t Length() const { return static_cast<uint32_t>(data_.size()); }
    uint32_t Fvf() const { return fvf_; }
    // Locks the whole buffer; false when a lock fails (see NullDeviceConfig::failVertexLock).
    bool Lock(void** out);
    void Unlock();
    const uint8_t* Data() const { return data_.data(); }

private:
    friend class Device;
    VertexBuffer() = default;
    Device* owner_ = nullptr;
    std::vector<uint8_t> data_;
    uint32_t fvf_ = 0;
};

class IndexBuffer {
public:
    ~IndexBuffer();
    IndexBuffer(const IndexBuffer&) = delete;
    IndexBuffer& operator=(const IndexBuffer&) = delete;
    uint32_t Count() const { return static_cast<uint32_t>(data_.size()); }
    bool Lock(uint16_t** out);
    void Unlock() {}
    const uint16_t* Data() const { return data_.data(); }

private:
    friend class Device;
    IndexBuffer() = default;
    Device* owner_ = nullptr;
    std::vector<uint16_t> data_;
};

// What the null device records.
enum class GpuCallKind {
    BeginScene, EndScene, Clear, Present, Reset, SetViewport, SetTransform, SetRenderState,
    SetTextureStageState, SetTexture, SetLight, LightEnable, SetMaterial, SetVertexShader,
    SetStreamSource, SetIndices, DrawPrimitive, DrawPrimitiveUP, DrawIndexedPrimitive,
    DrawIndexedPrimitiveUP, CreateTexture, CreateVertexBuffer, ResourceManagerDiscardBytes,
    ReleaseFilledNotDrawnSince,
};

struct GpuCall {
    GpuCall(GpuCallKind k = GpuCallKind::BeginScene) : kind(k) {}  // NOLINT: implicit on purpose
    GpuCallKind kind;
    uint32_t a = 0, b = 0;           // state id and value, stage and state, light index, flags...
    float f = 0;                     // Clear: depth
    Color color = 0;                 // Clear colour
    const Texture* texture = nullptr;  // SetTexture, draws: the texture bound to stage 0
    uint32_t fvf = 0, stride = 0;      // draws
    PrimitiveType primitive = PrimitiveType::TriangleList;
    uint32_t primitiveCount = 0;
    std::vector<uint8_t> vertices;  // draws: the vertices used, in order (indices resolved)
    std::vector<Vec4> rects;        // Clear: rectangles (x1, y1, x2, y2); empty for all
    Matrix matrix;                  // SetTransform
    Light light;                    // SetLight
    Material material;              // SetMaterial
};

// Settings of the null backend (tests).
struct NullDeviceConfig {
    std::vector<DisplayMode> modes = {
        {800, 600, 60, kFmtX8R8G8B8}, {640, 480, 60, kFmtX8R8G8B8}, {512, 384, 60, kFmtX8R8G8B8}};
    DisplayMode desktop = {1024, 768, 60, kFmtX8R8G8B8};
    std::vector<Format> backBufferFormats = {kFmtX8R8G8B8, kFmtA8R8G8B8, kFmtR5G6B5};
    std::vector<Format> textureFormats = {kFmtA8R8G8B8, kFmtX8R8G8B8, kFmtA1R5G5B5, kFmtA4R4G4B4};
    Caps caps;
    bool failHal = false;                  // CreateDevice with the HAL type fails
    bool failRef = false;                  // CreateDevice with the reference type fails
    bool failReset = false;                // every Reset fails
    bool powerOfTwoTexturesOnly = false;   // CreateTexture fails for other sizes
    bool failVertexLock = false;
    bool failDirect3D = false;             // the adapter cannot be created
};

enum class GpuBackend { Null, OpenGL };

// The adapter: display modes, format checks and device creation (the Direct3D object).
class Adapter {
public:
    // The backend is the process default (SetDefaultGpuBackend); null when it cannot start.
    static std::unique_ptr<Adapter> Create();
    static std::unique_ptr<Adapter> Create(GpuBackend backend, const NullDeviceConfig& config = {});

    GpuBackend Backend() const { return backend_; }
    NullDeviceConfig& Config() { return config_; }
    DisplayMode GetDisplayMode() const;  // the desktop mode
    uint32_t GetModeCount() const;
    bool EnumMode(uint32_t index, DisplayMode* out) const;
    bool CheckDeviceType(DeviceType type, Format display, Format backBuffer, bool windowed) const;
    bool CheckDeviceFormat(DeviceType type, Format adapterFormat, Format textureFormat) const;
    // window: the SDL window for the OpenGL backend (ignored by the null backend). Null on failure.
    std::unique_ptr<Device> CreateDevice(DeviceType type, SDL_Window* window, const PresentParams& params);

private:
    Adapter() = default;
    GpuBackend backend_ = GpuBackend::Null;
    NullDeviceConfig config_;
};

void SetDefaultGpuBackend(GpuBackend backend);
GpuBackend DefaultGpuBackend();
// Settings that adapters of the null backend made by Adapter::Create() start with.
void SetDefaultNullDeviceConfig(const NullDeviceConfig& config);

class GlBackend;

class Device {
public:
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    GpuBackend Backend() const { return backend_; }
    DeviceType Type() const { return type_; }
    const PresentParams& Params() const { return params_; }
    Caps GetCaps() const { return caps_; }

    GpuResult TestCooperativeLevel();
    GpuResult Reset(const PresentParams& params);
    // Test hook: the device reports lost (kGpuDeviceLost) until ready is called with true, then
    // kGpuDeviceNotReset until a Reset.
    void SimulateLoss(bool readyToReset);

    GpuResult BeginScene();
    GpuResult EndScene();
    // rects: count pairs of corners (x1, y1, x2, y2) or null for the whole viewport.
    GpuResult Clear(uint32_t count, const Vec4* rects, uint32_t flags, Color color, float z, uint32_t stencil);
    GpuResult Present();
    // How many times Present has been called.
    uint64_t Presents() const { return presents_; }
    // Gives up the GL copies of the textures made by a fill (Texture::FillWhenFirstDrawn or
    // Texture::MakeAgainWith) that no draw has used since the Presents() count given: each is filled again when it is next drawn
    // with, so it draws the same, and until then the driver holds no storage for it. Textures
    // whose pixels cannot be made again keep their copies. Returns how many were given up.
    size_t ReleaseFilledNotDrawnSince(uint64_t presents);

    GpuResult SetViewport(const Viewport& vp);
    const Viewport& GetViewport() const { return viewport_; }
    GpuResult SetTransform(TransformType type, const Matrix& m);
    Matrix GetTransform(TransformType type) const;
    GpuResult SetRenderState(uint32_t state, uint32_t value);
    uint32_t GetRenderState(uint32_t state) const;
    GpuResult SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value);
    uint32_t GetTextureStageState(uint32_t stage, uint32_t state) const;
    GpuResult SetTexture(uint32_t stage, Texture* texture);
    Texture* GetTexture(uint32_t stage) const;
    GpuResult SetLight(uint32_t index, const Light& light);
    GpuResult LightEnable(uint32_t index, bool enable);
    bool GetLightEnable(uint32_t index) const;
    GpuResult SetMaterial(const Material& material);
    GpuResult SetVertexShader(uint32_t fvf);
    GpuResult SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride);
    GpuResult SetIndices(IndexBuffer* buffer, uint32_t baseVertex);

    GpuResult DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount);
    GpuResult DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride);
    GpuResult DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                   uint32_t startIndex, uint32_t primitiveCount);
    GpuResult DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                     uint32_t primitiveCount, const uint16_t* indices, const void* vertices,
                                     uint32_t stride);

    // Null when the size or format cannot be made.
    std::unique_ptr<Texture> CreateTexture(uint32_t width, uint32_t height, uint32_t levels, Format format);
    std::unique_ptr<VertexBuffer> CreateVertexBuffer(uint32_t length, uint32_t fvf);
    std::unique_ptr<IndexBuffer> CreateIndexBuffer(uint32_t count);

    // Drops the device copies of managed resources (textures keep their pixels and are sent to
    // the device again when next drawn with).
    GpuResult ResourceManagerDiscardBytes(uint32_t bytes);

    // The back buffer as 0xAARRGGBB words, row 0 at the top.
    bool ReadBackBuffer(std::vector<uint32_t>* pixels, uint32_t* width, uint32_t* height);
    // Waits until the frame made so far is in the back buffer, reading none of it: the OpenGL
    // rasteriser may still be drawing after a present returns. The null device draws at once.
    bool WaitForDrawing();
    // How many presents reached the window (OpenGL). A present of a frame in which nothing was
    // drawn and nothing cleared to a new value, while the window was neither exposed nor resized,
    // leaves the window as it is and is not counted. The null device counts none.
    uint64_t WindowUpdates() const;
    // How many back-buffer pixels the OpenGL backend has drawn frames into, whole or in part,
    // since it was made (a frame drawn again inside a rectangle counts that rectangle). The
    // null device counts none.
    uint64_t RedrawnPixels() const;
    // How many draws the OpenGL backend has sent to GL since it was made. The null device counts
    // none.
    uint64_t SentDraws() const;

    // Draws made while a draw group other than 0 is set form one run per group: the OpenGL
    // backend may send a run's model draws grouped by their state (one GL draw per state, the
    // vertices moved by their world matrices on the CPU) instead of in the order made. For draws
    // whose pixels do not depend on the order they are drawn in (depth-tested, opaque or of one
    // blended colour), the only pixels that may differ are where two of them meet at equal depth.
    void SetDrawGroup(uint32_t group) { drawGroup_ = group; }
    uint32_t DrawGroup() const { return drawGroup_; }

    // GL backend: the context belongs to one thread at a time. A drawing thread takes it at its
    // first call; the owner gives it back with ReleaseContext so another thread can take it.
    void ReleaseContext();

    // Null backend: what was recorded, and forgetting it.
    const std::vector<GpuCall>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    void SetRecording(bool on) { recording_ = on; }

    // Internal: textures and buffers tell their device when they go away.
    void Forget(Texture* texture);
    void Forget(VertexBuffer* buffer);
    void Forget(IndexBuffer* buffer);

private:
    friend class Adapter;
    friend class GlBackend;
    friend class Texture;
    friend class VertexBuffer;
    Device() = default;
    void Record(GpuCall call);
    // The same for the calls a frame makes thousands of: the call is made only when it is
    // recorded, fill writing what it carries.
    template <typename Fill>
    void Record(GpuCallKind kind, const Fill& fill) {
        if (!Recording()) return;
        GpuCall c{kind};
        fill(c);
        calls_.push_back(std::move(c));
    }
    bool Recording() const { return backend_ == GpuBackend::Null && recording_; }
    GpuResult Draw(PrimitiveType type, uint32_t primitiveCount, const uint8_t* vertices, uint32_t stride,
                   uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, GpuCallKind kind);
    GpuResult CheckUsable() const;

    GpuBackend backend_ = GpuBackend::Null;
    DeviceType type_ = DeviceType::Hal;
    PresentParams params_;
    NullDeviceConfig config_;
    Caps caps_;
    int lost_ = 0;  // 0 fine, 1 lost, 2 ready to reset
    bool inScene_ = false;
    bool recording_ = true;
    std::vector<GpuCall> calls_;

    Viewport viewport_;
    Matrix world_ = Matrix::Identity(), view_ = Matrix::Identity(), projection_ = Matrix::Identity();
    uint32_t renderStates_[kRsCount] = {};
    uint32_t stageStates_[kTssCount] = {};
    Texture* texture0_ = nullptr;
    Light lights_[8];
    bool lightEnabled_[8] = {};
    Material material_;
    // Bumped whenever a render or stage state, a light or a light's enable takes a new value, so
    // that the GL backend copies those only when they changed.
    uint64_t stateGeneration_ = 0;
    uint32_t fvf_ = 0;
    uint32_t drawGroup_ = 0;
    VertexBuffer* stream_ = nullptr;
    uint32_t streamStride_ = 0;
    IndexBuffer* indices_ = nullptr;
    uint32_t baseVertex_ = 0;

    std::mutex resourcesMutex_;
    std::vector<Texture*> textures_;
    std::vector<VertexBuffer*> vertexBuffers_;
    std::vector<IndexBuffer*> indexBuffers_;
    std::vector<uint32_t> deadTextureNames_;  // GL names to delete on the context's thread
    uint64_t presents_ = 0;

    std::vector<uint32_t> backBuffer_;  // the null backend's frame (cleared colour only); empty with OpenGL
    std::unique_ptr<GlBackend> gl_;
};

}  // namespace platform
