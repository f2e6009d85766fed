/*
 * Implements a small fixed-function 3D device over two backends: OpenGL, where clears, draws and
 * presents go on to GlBackend, and a null one, which can record calls and paints only clears, into
 * a back buffer in memory. An Adapter holds the configuration and makes the Device, which in turn
 * makes textures and buffers. The Set calls store state in the device, and a draw passes the
 * device itself to GlBackend. Resources and device point at each other without the device owning
 * them, so whichever goes first unhooks itself from the other. resourcesMutex_ guards the device's
 * lists of resources and of GL names to be deleted.
 */
#include "platform/gpu.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/gpu_gl.h"

namespace platform {

namespace {

std::atomic<GpuBackend> g_defaultBackend{GpuBackend::OpenGL};
// Held by whoever reads or writes through the reference DefaultNullConfig returns, so that a
// reader cannot copy a config that is half replaced.
std::mutex g_configMutex;
// A static inside the function is built on first use, so it is ready even for a caller that runs
// during static initialisation.
NullDeviceConfig& DefaultNullConfig() {
    static NullDeviceConfig config;
    return config;
}

// A power of two has a single bit set, and subtracting 1 clears that bit: 8 & 7 is 0, while 6 & 5
// is 4. Zero has to be ruled out by itself, as it would pass the second test.
bool IsPowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

// Serves both a new device and Reset, so the two start alike. The arrays need kRsCount and
// kTssCount entries. A state not named below starts at 0, the alpha test for one; lighting starts
// on, so unlit geometry has to switch it off.
void ResetStates(uint32_t* rs, uint32_t* tss) {
    std::fill(rs, rs + kRsCount, 0u);
    std::fill(tss, tss + kTssCount, 0u);
    rs[kRsZEnable] = 1;
    rs[kRsFillMode] = 3;
    rs[kRsShadeMode] = kShadeGouraud;
    rs[kRsZWriteEnable] = 1;
    rs[kRsSrcBlend] = kBlendOne;
    rs[kRsDestBlend] = kBlendZero;
    rs[kRsCullMode] = kCullCcw;
    rs[kRsZFunc] = kCmpLessEqual;
    rs[kRsAlphaFunc] = kCmpAlways;
    rs[kRsTextureFactor] = 0xFFFFFFFF;
    rs[kRsLighting] = 1;
    rs[kRsColorVertex] = 1;
    rs[kRsDiffuseMaterialSource] = kMcsColor1;
    rs[kRsSpecularMaterialSource] = kMcsColor2;
    rs[kRsAmbientMaterialSource] = kMcsMaterial;
    rs[kRsEmissiveMaterialSource] = kMcsMaterial;
    tss[kTssColorOp] = kTopModulate;
    tss[kTssColorArg1] = kTaTexture;
    tss[kTssColorArg2] = kTaCurrent;
    tss[kTssAlphaOp] = kTopSelectArg1;
    tss[kTssAlphaArg1] = kTaTexture;
    tss[kTssAlphaArg2] = kTaCurrent;
    tss[kTssAddressU] = kTaddressWrap;
    tss[kTssAddressV] = kTaddressWrap;
    tss[kTssMagFilter] = kTexfPoint;
    tss[kTssMinFilter] = kTexfPoint;
    tss[kTssMipFilter] = kTexfNone;
}

}  // namespace

// The 0 for an unknown format is a signal: CreateTexture refuses such a format by it.
int BytesPerPixel(Format f) {
    switch (f) {
        case kFmtA8R8G8B8:
        case kFmtX8R8G8B8: return 4;
        case kFmtR8G8B8: return 3;
        case kFmtR5G6B5:
        case kFmtX1R5G5B5:
        case kFmtA1R5G5B5:
        case kFmtA4R4G4B4:
        case kFmtA8R3G3B2:
        case kFmtX4R4G4B4: return 2;
        default: return 0;
    }
}

// Keeps the top bits of each channel, without rounding. In R5G6B5 the colour 0xFF8040 gives 31, 32
// and 8, packed as 0xFC08. The caller provides BytesPerPixel(f) bytes at out; for an unknown
// format nothing is written and the result is false.
bool EncodePixel(Format f, Color c, uint8_t* out) {
    const uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    uint16_t w;
    switch (f) {
        case kFmtA8R8G8B8:
        case kFmtX8R8G8B8: std::memcpy(out, &c, 4); return true;
        // Blue goes first in memory, which is where Texel looks for it.
        case kFmtR8G8B8: out[0] = static_cast<uint8_t>(b); out[1] = static_cast<uint8_t>(g); out[2] = static_cast<uint8_t>(r); return true;
        case kFmtR5G6B5: w = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); break;
        case kFmtX1R5G5B5:
        case kFmtA1R5G5B5:
            // The single alpha bit is set from 0x80 upwards. The X format gets it too, but Texel
            // ignores it there.
            w = static_cast<uint16_t>(((a >= 0x80) ? 0x8000 : 0) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
            break;
        case kFmtA4R4G4B4:
        case kFmtX4R4G4B4: w = static_cast<uint16_t>(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4)); break;
        case kFmtA8R3G3B2: w = static_cast<uint16_t>((a << 8) | ((r >> 5) << 5) | ((g >> 5) << 2) | (b >> 6)); break;
        default: return false;
    }
    // Copied bytewise, since out need not be aligned for a 16-bit value. Texel reads it back the
    // same way, in the machine's byte order.
    std::memcpy(out, &w, 2);
    return true;
}

// The transformed position takes four floats and wins if both position flags are set. Such a
// position with diffuse, specular and one texture coordinate pair makes 16 + 4 + 4 + 8 = 32 bytes.
uint32_t FvfStride(uint32_t fvf) {
    uint32_t s = 0;
    if (fvf & kFvfXyzRhw) s += 16;
    else if (fvf & kFvfXyz) s += 12;
    if (fvf & kFvfNormal) s += 12;
    if (fvf & kFvfDiffuse) s += 4;
    if (fvf & kFvfSpecular) s += 4;
    if (fvf & kFvfTex1) s += 8;
    return s;
}

// Strips and fans share vertices: two triangles need 4 there and 6 as a list. Zero primitives
// return early, since the strip formulas would still ask for 1 or 2 vertices.
uint32_t PrimitiveVertexCount(PrimitiveType type, uint32_t n) {
    if (n == 0) return 0;
    switch (type) {
        case PrimitiveType::PointList: return n;
        case PrimitiveType::LineList: return n * 2;
        case PrimitiveType::LineStrip: return n + 1;
        case PrimitiveType::TriangleList: return n * 3;
        case PrimitiveType::TriangleStrip:
        case PrimitiveType::TriangleFan: return n + 2;
    }
    return 0;
}

void SetDefaultGpuBackend(GpuBackend backend) { g_defaultBackend = backend; }
GpuBackend DefaultGpuBackend() { return g_defaultBackend; }
void SetDefaultNullDeviceConfig(const NullDeviceConfig& config) {
    std::lock_guard<std::mutex> lock(g_configMutex);
    DefaultNullConfig() = config;
}

// ---- Texture and buffers ----

Texture::~Texture() {
    // The device clears owner_ when it is destroyed, so a texture may outlive it and then has
    // nobody to tell.
    if (owner_) owner_->Forget(this);
}

// Gives out a pointer into bits_ itself, so it holds only as long as that storage does. The lock
// fails when the texture has no pixels in memory, as after FillWhenFirstDrawn on a GL device.
bool Texture::LockRect(uint32_t level, LockedRect* out) {
    if (level != 0 || !out || bits_.empty()) return false;
    out->pitch = Pitch();
    out->bits = bits_.data();
    return true;
}

// Ends both kinds of lock. open_.width is non-zero only while LockTopLeft has a separate write
// open, which tells the two apart; generation_ rises in either case to mark the content as
// changed.
void Texture::UnlockRect(uint32_t level) {
    if (level != 0) return;
    if (open_.width != 0) {
        // The finished write joins those waiting for GL; an earlier one inside it is overwritten by it.
        std::unique_lock<std::mutex> lock;
        // Without an owner there is no device mutex to take, and the unique_lock simply stays
        // empty.
        if (owner_) lock = std::unique_lock<std::mutex>(owner_->resourcesMutex_);
        // Each write starts at the top left corner, so comparing sizes is enough to find the
        // covered ones: a waiting 32 x 32 is dropped when a 64 x 32 arrives, but a 128 x 16 stays.
        std::erase_if(writes_, [&](const TopLeftWrite& w) { return w.width <= open_.width && w.height <= open_.height; });
        writes_.push_back(std::move(open_));
        // Moving the write leaves its width as it was, and the next UnlockRect would take that for
        // another open write.
        open_ = {};
    }
    ++generation_;
}

// A texture with its pixels in memory gets a plain lock of the whole level, whatever size was
// asked for. Otherwise the caller gets a buffer of its own, cut to the texture's size and with a
// narrower pitch, so rows have to be stepped by out->pitch.
bool Texture::LockTopLeft(uint32_t width, uint32_t height, LockedRect* out) {
    if (!out) return false;
    if (!bits_.empty()) return LockRect(0, out);
    width = std::min(width, width_);
    height = std::min(height, height_);
    // With no copy in memory the write can only go to an existing GL texture, and the buffer below
    // is sized for four bytes per pixel.
    if (width == 0 || height == 0 || BytesPerPixel(format_) != 4 || !owner_ || !glName_) return false;
    // Written apart from the writes waiting for GL until UnlockRect: a draw meanwhile sends none of it.
    open_.width = width;
    open_.height = height;
    // The buffer starts as zeros and not as the texture's present content, so the caller has to
    // fill the whole rectangle: a pixel it skips is written as zero.
    open_.bits.assign(static_cast<size_t>(width) * height * 4, 0);
    out->pitch = static_cast<int>(width) * 4;
    out->bits = open_.bits.data();
    return true;
}

// On a GL device this gives up the pixels in memory and keeps fill for later. Without GL, fill
// runs at once, while bits_ is still there for it to write to. An empty function changes nothing.
void Texture::FillWhenFirstDrawn(std::function<void(Texture&)> fill) {
    if (!fill) return;
    dropCopyAfterUpload_ = true;
    if (!owner_ || !owner_->gl_) {
        fill(*this);
        return;
    }
    // Declared before the lock and so destroyed after it: the old pixels are freed once the mutex
    // has been released.
    std::vector<uint8_t> none;
    std::lock_guard<std::mutex> lock(owner_->resourcesMutex_);
    none.swap(bits_);
    fill_ = std::move(fill);
}

// Keeps the function by which the pixels can be made once more. ReleaseFilledNotDrawnSince passes
// over a texture that has none, so an empty function here exempts the texture from it.
void Texture::MakeAgainWith(std::function<void(Texture&)> fill) {
    std::unique_lock<std::mutex> lock;
    if (owner_) lock = std::unique_lock<std::mutex>(owner_->resourcesMutex_);
    refill_ = std::move(fill);
}

// Converts one pixel to 32-bit ARGB, with formats that lack alpha read as opaque. Outside the
// texture, or without pixels in memory, the result is 0, which a transparent black pixel gives as
// well.
Color Texture::Texel(uint32_t x, uint32_t y) const {
    if (x >= width_ || y >= height_ || bits_.empty()) return 0;
    const uint8_t* p = bits_.data() + static_cast<size_t>(y) * Pitch() + static_cast<size_t>(x) * BytesPerPixel(format_);
    // Scales a channel to 0..255 with rounding by adding half the divisor: a 5-bit 16 gives (4080
    // + 15) / 31 = 132, and 31 gives 255.
    auto expand = [](uint32_t v, int bits) { return bits == 0 ? 0u : (v * 255u + ((1u << bits) - 1) / 2) / ((1u << bits) - 1); };
    uint16_t w = 0;
    if (BytesPerPixel(format_) == 2) std::memcpy(&w, p, 2);
    switch (format_) {
        case kFmtA8R8G8B8: { uint32_t c; std::memcpy(&c, p, 4); return c; }
        case kFmtX8R8G8B8: { uint32_t c; std::memcpy(&c, p, 4); return c | 0xFF000000u; }
        case kFmtR8G8B8: return 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        case kFmtR5G6B5:
            return 0xFF000000u | (expand((w >> 11) & 31, 5) << 16) | (expand((w >> 5) & 63, 6) << 8) | expand(w & 31, 5);
        case kFmtX1R5G5B5:
        case kFmtA1R5G5B5: {
            // The top bit counts as alpha only in the A format; in the X format the pixel is
            // opaque whatever that bit says.
            uint32_t a = (format_ == kFmtX1R5G5B5 || (w & 0x8000)) ? 0xFF : 0;
            return (a << 24) | (expand((w >> 10) & 31, 5) << 16) | (expand((w >> 5) & 31, 5) << 8) | expand(w & 31, 5);
        }
        case kFmtA4R4G4B4:
        case kFmtX4R4G4B4: {
            uint32_t a = format_ == kFmtX4R4G4B4 ? 0xFF : expand(w >> 12, 4);
            return (a << 24) | (expand((w >> 8) & 15, 4) << 16) | (expand((w >> 4) & 15, 4) << 8) | expand(w & 15, 4);
        }
        case kFmtA8R3G3B2:
            return (uint32_t(w >> 8) << 24) | (expand((w >> 5) & 7, 3) << 16) | (expand((w >> 2) & 7, 3) << 8) |
                   expand(w & 3, 2);
        default: return 0;
    }
}

VertexBuffer::~VertexBuffer() {
    if (owner_) owner_->Forget(this);
}

bool VertexBuffer::Lock(void** out) {
    // A failed lock leaves *out unwritten, so the caller has to look at the result first. The
    // setting has no effect on the GL backend.
    if (owner_ && owner_->config_.failVertexLock && owner_->backend_ == GpuBackend::Null) return false;
    *out = data_.data();
    return true;
}

// Lock gives out the buffer's own storage, so there is no copy to write back.
void VertexBuffer::Unlock() {}

IndexBuffer::~IndexBuffer() {
    if (owner_) owner_->Forget(this);
}

bool IndexBuffer::Lock(uint16_t** out) {
    *out = data_.data();
    return true;
}

// ---- Adapter ----

std::unique_ptr<Adapter> Adapter::Create() {
    // Copied under the lock, so that the creation below works from a config that no other thread
    // can change.
    NullDeviceConfig config;
    {
        std::lock_guard<std::mutex> lock(g_configMutex);
        config = DefaultNullConfig();
    }
    return Create(DefaultGpuBackend(), config);
}

std::unique_ptr<Adapter> Adapter::Create(GpuBackend backend, const NullDeviceConfig& config) {
    if (backend == GpuBackend::Null && config.failDirect3D) return nullptr;
    std::unique_ptr<Adapter> a(new Adapter);
    a->backend_ = backend;
    a->config_ = config;
    // A GL adapter does not use the config passed in: it starts from a default one and gets the
    // lists below, so settings meant for the null backend do not reach it.
    if (backend == GpuBackend::OpenGL) {
        // The back buffer is ours, so every listed size is offered in the 32-bit format.
        a->config_ = NullDeviceConfig();
        a->config_.modes = {{800, 600, 60, kFmtX8R8G8B8}, {640, 480, 60, kFmtX8R8G8B8}, {512, 384, 60, kFmtX8R8G8B8}};
        a->config_.desktop = {800, 600, 60, kFmtX8R8G8B8};
        a->config_.backBufferFormats = {kFmtX8R8G8B8, kFmtA8R8G8B8};
        a->config_.textureFormats = {kFmtA8R8G8B8, kFmtX8R8G8B8};
    }
    return a;
}

DisplayMode Adapter::GetDisplayMode() const { return config_.desktop; }
uint32_t Adapter::GetModeCount() const { return static_cast<uint32_t>(config_.modes.size()); }

// Valid indices run from 0 to GetModeCount() - 1. Past the end *out is left as it was and the
// result is false, which can end a caller's loop.
bool Adapter::EnumMode(uint32_t index, DisplayMode* out) const {
    if (index >= config_.modes.size()) return false;
    *out = config_.modes[index];
    return true;
}

// Display and back buffer formats are both looked up in the one list of back buffer formats; the
// device type and the last flag make no difference.
bool Adapter::CheckDeviceType(DeviceType, Format display, Format backBuffer, bool) const {
    const auto& f = config_.backBufferFormats;
    return std::find(f.begin(), f.end(), display) != f.end() && std::find(f.begin(), f.end(), backBuffer) != f.end();
}

bool Adapter::CheckDeviceFormat(DeviceType, Format, Format textureFormat) const {
    const auto& f = config_.textureFormats;
    return std::find(f.begin(), f.end(), textureFormat) != f.end();
}

// Returns null for an empty back buffer, for a failure the config asks for and when the GL backend
// cannot be made. The backend has to exist before the rest is set up, since the texture limits and
// the need for a back buffer in memory depend on it.
std::unique_ptr<Device> Adapter::CreateDevice(DeviceType type, SDL_Window* window, const PresentParams& params) {
    if (params.backBufferWidth == 0 || params.backBufferHeight == 0) return nullptr;
    std::unique_ptr<Device> d(new Device);
    d->backend_ = backend_;
    d->type_ = type;
    d->config_ = config_;
    d->caps_ = config_.caps;
    if (backend_ == GpuBackend::Null) {
        if ((type == DeviceType::Hal && config_.failHal) || (type == DeviceType::Ref && config_.failRef)) return nullptr;
    } else {
        d->gl_ = GlBackend::Create(window, params);
        if (!d->gl_) return nullptr;
        // The limit is GL's own but at most 4096: a driver's 16384 becomes 4096, while 2048 stays.
        d->caps_.maxTextureWidth = d->caps_.maxTextureHeight = std::min<uint32_t>(d->gl_->MaxTextureSize(), 4096);
    }
    d->params_ = params;
    d->viewport_ = {0, 0, params.backBufferWidth, params.backBufferHeight, 0.0f, 1.0f};
    ResetStates(d->renderStates_, d->stageStates_);
    if (!d->gl_) d->backBuffer_.assign(static_cast<size_t>(params.backBufferWidth) * params.backBufferHeight, 0);
    return d;
}

// ---- Device ----

Device::~Device() {
    // Textures and buffers may live on, so each loses its pointer to this device; otherwise its
    // destructor would call Forget on a device that is gone. The GL names are zeroed because they
    // mean nothing without the backend. The lock ends with this body, before the mutex itself is
    // destroyed.
    std::lock_guard<std::mutex> lock(resourcesMutex_);
    for (Texture* t : textures_) {
        t->owner_ = nullptr;
        t->glName_ = 0;
    }
    for (VertexBuffer* b : vertexBuffers_) b->owner_ = nullptr;
    for (IndexBuffer* b : indexBuffers_) b->owner_ = nullptr;
    gl_.reset();
}

// Makes no GL call but queues the name, so a texture can be destroyed on a thread where the
// context is not current. The mutex is not recursive, so no texture may be destroyed by code that
// already holds it.
void Device::Forget(Texture* texture) {
    std::lock_guard<std::mutex> lock(resourcesMutex_);
    textures_.erase(std::remove(textures_.begin(), textures_.end(), texture), textures_.end());
    if (texture->glName_) deadTextureNames_.push_back(texture->glName_);
    texture->glName_ = 0;
    if (texture0_ == texture) texture0_ = nullptr;
}

void Device::Forget(VertexBuffer* buffer) {
    std::lock_guard<std::mutex> lock(resourcesMutex_);
    vertexBuffers_.erase(std::remove(vertexBuffers_.begin(), vertexBuffers_.end(), buffer), vertexBuffers_.end());
    // Unbound here, so that a later DrawPrimitive returns kGpuInvalidCall and does not read a
    // buffer that is gone.
    if (stream_ == buffer) stream_ = nullptr;
}

void Device::Forget(IndexBuffer* buffer) {
    std::lock_guard<std::mutex> lock(resourcesMutex_);
    indexBuffers_.erase(std::remove(indexBuffers_.begin(), indexBuffers_.end(), buffer), indexBuffers_.end());
    if (indices_ == buffer) indices_ = nullptr;
}

// Reset, the scene calls and the Set calls record before they check anything, so the list holds
// rejected calls as well. Draw records only after its checks.
void Device::Record(GpuCall call) {
    if (Recording()) calls_.push_back(std::move(call));
}

// lost_ is 0 for a usable device, 1 for a lost one that cannot be reset yet and 2 for one that
// waits for Reset.
GpuResult Device::CheckUsable() const {
    if (lost_ == 1) return kGpuDeviceLost;
    if (lost_ == 2) return kGpuDeviceNotReset;
    return kGpuOk;
}

GpuResult Device::TestCooperativeLevel() { return CheckUsable(); }

void Device::SimulateLoss(bool readyToReset) { lost_ = readyToReset ? 2 : 1; }

// Refused while lost_ is 1. A zero size leaves the device as it is, but a failure after that sets
// lost_ to 2, and drawing is then refused until a Reset succeeds. Success brings back the default
// states and unbinds texture, stream and indices, so the caller has to set them again. The lights
// are switched off but keep their values, and existing resources stay.
GpuResult Device::Reset(const PresentParams& params) {
    GpuCall c{GpuCallKind::Reset};
    c.a = params.backBufferWidth;
    c.b = params.backBufferHeight;
    Record(c);
    if (lost_ == 1) return kGpuDeviceLost;
    if (params.backBufferWidth == 0 || params.backBufferHeight == 0) return kGpuInvalidCall;
    if (backend_ == GpuBackend::Null && config_.failReset) {
        lost_ = 2;
        return kGpuFail;
    }
    if (gl_ && !gl_->Reset(params)) {
        lost_ = 2;
        return kGpuFail;
    }
    lost_ = 0;
    inScene_ = false;
    params_ = params;
    viewport_ = {0, 0, params.backBufferWidth, params.backBufferHeight, 0.0f, 1.0f};
    ResetStates(renderStates_, stageStates_);
    // ResetStates writes the arrays directly, past the change test in SetRenderState, so the step
    // is made here; a reader that compares generations would otherwise miss the new values.
    ++stateGeneration_;
    world_ = view_ = projection_ = Matrix::Identity();
    texture0_ = nullptr;
    stream_ = nullptr;
    indices_ = nullptr;
    for (auto& e : lightEnabled_) e = false;
    material_ = Material();
    fvf_ = 0;
    if (!gl_) backBuffer_.assign(static_cast<size_t>(params.backBufferWidth) * params.backBufferHeight, 0);
    return kGpuOk;
}

// Scenes do not nest: a second begin fails and leaves the first open. Only this pairing is
// checked, as Draw does not look at inScene_.
GpuResult Device::BeginScene() {
    Record({GpuCallKind::BeginScene});
    if (inScene_) return kGpuInvalidCall;
    inScene_ = true;
    return kGpuOk;
}

GpuResult Device::EndScene() {
    Record({GpuCallKind::EndScene});
    if (!inScene_) return kGpuInvalidCall;
    inScene_ = false;
    return kGpuOk;
}

// A rectangle holds its left, top, right and bottom edges in x, y, z and w, the last two
// exclusive. Without GL only the colour is cleared, so the depth flag and z have no effect beyond
// the record.
GpuResult Device::Clear(uint32_t count, const Vec4* rects, uint32_t flags, Color color, float z, uint32_t) {
    GpuCall c{GpuCallKind::Clear};
    c.a = flags;
    c.color = color;
    c.f = z;
    if (rects)
        for (uint32_t i = 0; i < count; ++i) c.rects.push_back(rects[i]);
    Record(std::move(c));
    if (lost_) return kGpuDeviceLost;
    if (gl_) {
        gl_->Clear(*this, rects ? count : 0, rects, flags, color, z);
        return kGpuOk;
    }
    if (flags & kClearTarget) {
        const uint32_t w = params_.backBufferWidth, h = params_.backBufferHeight;
        // Cuts the rectangle to the viewport and then to the back buffer. With a viewport 800
        // wide, 790 to 900 fills columns 790 to 799; a rectangle wholly to the right ends with
        // both edges at 800 and fills nothing.
        auto fill = [&](int x1, int y1, int x2, int y2) {
            x1 = std::clamp<int>(x1, viewport_.x, viewport_.x + viewport_.width);
            x2 = std::clamp<int>(x2, viewport_.x, viewport_.x + viewport_.width);
            y1 = std::clamp<int>(y1, viewport_.y, viewport_.y + viewport_.height);
            y2 = std::clamp<int>(y2, viewport_.y, viewport_.y + viewport_.height);
            x2 = std::min<int>(x2, w);
            y2 = std::min<int>(y2, h);
            for (int y = y1; y < y2; ++y)
                for (int x = x1; x < x2; ++x) backBuffer_[static_cast<size_t>(y) * w + x] = color;
        };
        if (rects && count)
            for (uint32_t i = 0; i < count; ++i)
                fill(static_cast<int>(rects[i].x), static_cast<int>(rects[i].y), static_cast<int>(rects[i].z),
                     static_cast<int>(rects[i].w));
        else
            fill(0, 0, static_cast<int>(w), static_cast<int>(h));
    }
    return kGpuOk;
}

GpuResult Device::Present() {
    Record({GpuCallKind::Present});
    // Counts presents on a lost device too. The step comes before gl_->Present, so the backend
    // sees a number that includes this one.
    ++presents_;
    if (lost_) return kGpuDeviceLost;
    if (gl_) gl_->Present(*this);
    return kGpuOk;
}

GpuResult Device::SetViewport(const Viewport& vp) {
    Record(GpuCallKind::SetViewport, [&](GpuCall& c) { c.a = vp.width; c.b = vp.height; });
    // A viewport that ends exactly on the edge, such as x 400 with width 400 in 800, is accepted.
    // A rejected one leaves the former viewport in force.
    if (vp.x + vp.width > params_.backBufferWidth || vp.y + vp.height > params_.backBufferHeight)
        return kGpuInvalidCall;
    viewport_ = vp;
    return kGpuOk;
}

GpuResult Device::SetTransform(TransformType type, const Matrix& m) {
    Record(GpuCallKind::SetTransform, [&](GpuCall& c) { c.a = static_cast<uint32_t>(type); c.matrix = m; });
    switch (type) {
        case TransformType::World: world_ = m; break;
        case TransformType::View: view_ = m; break;
        case TransformType::Projection: projection_ = m; break;
        default: return kGpuInvalidCall;
    }
    return kGpuOk;
}

Matrix Device::GetTransform(TransformType type) const {
    switch (type) {
        case TransformType::World: return world_;
        case TransformType::View: return view_;
        case TransformType::Projection: return projection_;
    }
    return Matrix::Identity();
}

GpuResult Device::SetRenderState(uint32_t state, uint32_t value) {
    Record(GpuCallKind::SetRenderState, [&](GpuCall& c) { c.a = state; c.b = value; });
    if (state >= kRsCount) return kGpuInvalidCall;
    // The generation moves only when a value really changes, so setting the same state again goes
    // unnoticed. Changes to the lights count here too. The transforms, material, texture and
    // vertex format do not, so code that watches this number has to compare those itself.
    if (renderStates_[state] != value) ++stateGeneration_;
    renderStates_[state] = value;
    return kGpuOk;
}

uint32_t Device::GetRenderState(uint32_t state) const { return state < kRsCount ? renderStates_[state] : 0; }

GpuResult Device::SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) {
    Record(GpuCallKind::SetTextureStageState, [&](GpuCall& c) { c.a = state; c.b = value; });
    // Checked before the stage, so a bad state number fails for any stage, while a good one for
    // another stage is accepted and dropped; reading it back gives 0.
    if (state >= kTssCount) return kGpuInvalidCall;
    if (stage != 0) return kGpuOk;  // only stage 0 is used
    if (stageStates_[state] != value) ++stateGeneration_;
    stageStates_[state] = value;
    return kGpuOk;
}

uint32_t Device::GetTextureStageState(uint32_t stage, uint32_t state) const {
    return stage == 0 && state < kTssCount ? stageStates_[state] : 0;
}

GpuResult Device::SetTexture(uint32_t stage, Texture* texture) {
    Record(GpuCallKind::SetTexture, [&](GpuCall& c) { c.a = stage; c.texture = texture; });
    // The pointer is not owned; Forget clears it if the texture is destroyed while it is set.
    if (stage == 0) texture0_ = texture;
    return kGpuOk;
}

Texture* Device::GetTexture(uint32_t stage) const { return stage == 0 ? texture0_ : nullptr; }

GpuResult Device::SetLight(uint32_t index, const Light& light) {
    Record(GpuCallKind::SetLight, [&](GpuCall& c) { c.a = index; c.light = light; });
    if (index >= 8) return kGpuInvalidCall;
    // Comparing bytes can see a change where there is none, as between 0.0 and -0.0, which costs
    // one needless step. It cannot miss a real one.
    if (std::memcmp(&lights_[index], &light, sizeof light) != 0) ++stateGeneration_;
    lights_[index] = light;
    return kGpuOk;
}

GpuResult Device::LightEnable(uint32_t index, bool enable) {
    Record(GpuCallKind::LightEnable, [&](GpuCall& c) { c.a = index; c.b = enable; });
    if (index >= 8) return kGpuInvalidCall;
    if (lightEnabled_[index] != enable) ++stateGeneration_;
    lightEnabled_[index] = enable;
    return kGpuOk;
}

bool Device::GetLightEnable(uint32_t index) const { return index < 8 && lightEnabled_[index]; }

GpuResult Device::SetMaterial(const Material& material) {
    Record(GpuCallKind::SetMaterial, [&](GpuCall& c) { c.material = material; });
    material_ = material;
    return kGpuOk;
}

GpuResult Device::SetVertexShader(uint32_t fvf) {
    Record(GpuCallKind::SetVertexShader, [&](GpuCall& c) { c.a = fvf; });
    fvf_ = fvf;
    return kGpuOk;
}

GpuResult Device::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) {
    Record(GpuCallKind::SetStreamSource, [&](GpuCall& c) { c.a = stream; c.b = stride; });
    if (stream != 0) return kGpuInvalidCall;
    // Neither value is checked until a draw, where a null buffer or a stride of 0 makes the call
    // invalid.
    stream_ = buffer;
    streamStride_ = stride;
    return kGpuOk;
}

GpuResult Device::SetIndices(IndexBuffer* buffer, uint32_t baseVertex) {
    Record(GpuCallKind::SetIndices, [&](GpuCall& c) { c.a = baseVertex; });
    // The indices themselves stay as they are: DrawIndexedPrimitive applies the base by moving the
    // start of the vertices.
    indices_ = buffer;
    baseVertex_ = baseVertex;
    return kGpuOk;
}

// The four draw calls end here. Null indices mean that the vertices are used in order. A recorded
// call gets a copy of the vertex bytes, so writing to the buffer afterwards does not alter the
// record.
GpuResult Device::Draw(PrimitiveType type, uint32_t primitiveCount, const uint8_t* vertices, uint32_t stride,
                       uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, GpuCallKind kind) {
    if (lost_) return kGpuDeviceLost;
    if (stride == 0 || !vertices || primitiveCount == 0) return kGpuInvalidCall;
    if (backend_ == GpuBackend::Null && recording_) {
        GpuCall c{kind};
        c.texture = texture0_;
        c.fvf = fvf_;
        c.stride = stride;
        c.primitive = type;
        c.primitiveCount = primitiveCount;
        // Indices are resolved while recording, so an indexed call is stored as a plain run of
        // vertices, with shared ones repeated: a quad of 6 indices at stride 32 takes 192 bytes.
        if (indices) {
            c.vertices.reserve(static_cast<size_t>(indexCount) * stride);
            for (uint32_t i = 0; i < indexCount; ++i) {
                // The record is added after the loop, so a call with an index past the vertices
                // leaves nothing in the list.
                if (indices[i] >= vertexCount) return kGpuInvalidCall;
                const uint8_t* v = vertices + static_cast<size_t>(indices[i]) * stride;
                c.vertices.insert(c.vertices.end(), v, v + stride);
            }
        } else {
            c.vertices.assign(vertices, vertices + static_cast<size_t>(vertexCount) * stride);
        }
        calls_.push_back(std::move(c));
    }
    if (gl_) gl_->Draw(*this, type, vertices, stride, vertexCount, indices, indexCount);
    return kGpuOk;
}

GpuResult Device::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    if (!stream_) return kGpuInvalidCall;
    uint32_t n = PrimitiveVertexCount(type, primitiveCount);
    if (streamStride_ == 0 || static_cast<uint64_t>(startVertex + n) * streamStride_ > stream_->Length())
        return kGpuInvalidCall;
    // Draw takes no start vertex, so the pointer is moved to it and the vertices count from there.
    return Draw(type, primitiveCount, stream_->Data() + static_cast<size_t>(startVertex) * streamStride_, streamStride_,
                n, nullptr, 0, GpuCallKind::DrawPrimitive);
}

// The memory is the caller's and its size is not known here: it has to hold as many vertices of
// stride bytes as PrimitiveVertexCount gives.
GpuResult Device::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride) {
    return Draw(type, primitiveCount, static_cast<const uint8_t*>(vertices), stride,
                PrimitiveVertexCount(type, primitiveCount), nullptr, 0, GpuCallKind::DrawPrimitiveUP);
}

// The two unnamed arguments are ignored; the vertices that may be used are worked out from the
// buffer's length.
GpuResult Device::DrawIndexedPrimitive(PrimitiveType type, uint32_t, uint32_t, uint32_t startIndex,
                                       uint32_t primitiveCount) {
    if (!stream_ || !indices_ || streamStride_ == 0) return kGpuInvalidCall;
    uint32_t n = PrimitiveVertexCount(type, primitiveCount);
    // Added in 64 bits, so a large startIndex cannot wrap round to a small sum.
    if (static_cast<uint64_t>(startIndex) + n > indices_->Count()) return kGpuInvalidCall;
    // Counts whole vertices only: 1000 bytes at stride 32 give 31. Index 0 stands for vertex
    // baseVertex_, which leaves available - baseVertex_ vertices to choose from.
    uint32_t available = stream_->Length() / streamStride_;
    if (baseVertex_ >= available) return kGpuInvalidCall;
    return Draw(type, primitiveCount, stream_->Data() + static_cast<size_t>(baseVertex_) * streamStride_, streamStride_,
                available - baseVertex_, indices_->Data() + startIndex, n, GpuCallKind::DrawIndexedPrimitive);
}

GpuResult Device::DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t, uint32_t numVertices, uint32_t primitiveCount,
                                         const uint16_t* indices, const void* vertices, uint32_t stride) {
    if (!indices) return kGpuInvalidCall;
    return Draw(type, primitiveCount, static_cast<const uint8_t*>(vertices), stride, numVertices, indices,
                PrimitiveVertexCount(type, primitiveCount), GpuCallKind::DrawIndexedPrimitiveUP);
}

std::unique_ptr<Texture> Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, Format format) {
    GpuCall c{GpuCallKind::CreateTexture};
    c.a = width;
    c.b = height;
    Record(c);
    if (width == 0 || height == 0 || width > caps_.maxTextureWidth || height > caps_.maxTextureHeight) return nullptr;
    // A texture has a single level: 0 and 1 both ask for it, and more are refused.
    if (levels > 1 || BytesPerPixel(format) == 0) return nullptr;
    if (std::find(config_.textureFormats.begin(), config_.textureFormats.end(), format) == config_.textureFormats.end())
        return nullptr;
    if (config_.powerOfTwoTexturesOnly && (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))) return nullptr;
    std::unique_ptr<Texture> t(new Texture);
    t->owner_ = this;
    t->width_ = width;
    t->height_ = height;
    t->format_ = format;
    t->bits_.assign(static_cast<size_t>(width) * height * BytesPerPixel(format), 0);
    // Needed only for the list, as no other thread can know the new texture yet. The caller owns
    // it; the list keeps a plain pointer that Forget takes out.
    std::lock_guard<std::mutex> lock(resourcesMutex_);
    textures_.push_back(t.get());
    return t;
}

std::unique_ptr<VertexBuffer> Device::CreateVertexBuffer(uint32_t length, uint32_t fvf) {
    GpuCall c{GpuCallKind::CreateVertexBuffer};
    c.a = length;
    c.b = fvf;
    Record(c);
    // The limit is 64 << 20 = 67108864 bytes.
    if (length == 0 || length > (64u << 20)) return nullptr;
    std::unique_ptr<VertexBuffer> b(new VertexBuffer);
    b->owner_ = this;
    b->data_.assign(length, 0);
    b->fvf_ = fvf;
    std::lock_guard<std::mutex> lock(resourcesMutex_);
    vertexBuffers_.push_back(b.get());
    return b;
}

std::unique_ptr<IndexBuffer> Device::CreateIndexBuffer(uint32_t count) {
    // The limit counts indices, not bytes: 16 << 20 = 16777216 of two bytes each take 32 MiB.
    if (count == 0 || count > (16u << 20)) return nullptr;
    std::unique_ptr<IndexBuffer> b(new IndexBuffer);
    b->owner_ = this;
    b->data_.assign(count, 0);
    std::lock_guard<std::mutex> lock(resourcesMutex_);
    indexBuffers_.push_back(b.get());
    return b;
}

// The number of bytes is recorded but does not limit the work: each texture with pixels in memory
// gives up its GL name. No image is lost, as those pixels stay in bits_.
GpuResult Device::ResourceManagerDiscardBytes(uint32_t bytes) {
    GpuCall c{GpuCallKind::ResourceManagerDiscardBytes};
    c.a = bytes;
    Record(c);
    std::lock_guard<std::mutex> lock(resourcesMutex_);
    for (Texture* t : textures_) {
        // A texture whose pixels live in GL alone keeps them.
        if (t->bits_.empty()) continue;
        if (t->glName_) deadTextureNames_.push_back(t->glName_);
        t->glName_ = 0;
    }
    return kGpuOk;
}

// Gives up GL textures that can be made again and were last drawn before the given present: with
// presents at 100, one drawn at 99 goes and one drawn at 100 stays. Returns how many went.
size_t Device::ReleaseFilledNotDrawnSince(uint64_t presents) {
    GpuCall c{GpuCallKind::ReleaseFilledNotDrawnSince};
    c.a = static_cast<uint32_t>(presents);
    Record(c);
    std::lock_guard<std::mutex> lock(resourcesMutex_);
    size_t released = 0;
    for (Texture* t : textures_) {
        if (!t->refill_ || !t->glName_ || t->drawnAtPresent_ >= presents) continue;
        deadTextureNames_.push_back(t->glName_);
        t->glName_ = 0;
        // The function takes the place of the first-draw fill, as if FillWhenFirstDrawn had just
        // been given it.
        t->fill_ = std::move(t->refill_);
        // A std::function that was moved from is in an unspecified state, so it is emptied by hand
        // for the test above to work. The texture is not released again until it has a new
        // refill_.
        t->refill_ = nullptr;
        ++released;
    }
    return released;
}

// Without GL the pixels show the clears alone, since Draw paints nothing there.
bool Device::ReadBackBuffer(std::vector<uint32_t>* pixels, uint32_t* width, uint32_t* height) {
    if (gl_) return gl_->ReadBack(pixels, width, height);
    *pixels = backBuffer_;
    *width = params_.backBufferWidth;
    *height = params_.backBufferHeight;
    return true;
}

// The read-back is called with nowhere to put the pixels, for its result alone. Without GL nothing
// is pending, so the answer is true.
bool Device::WaitForDrawing() { return !gl_ || gl_->ReadBack(nullptr, nullptr, nullptr); }

uint64_t Device::WindowUpdates() const { return gl_ ? gl_->WindowUpdates() : 0; }
uint64_t Device::RedrawnPixels() const { return gl_ ? gl_->RedrawnPixels() : 0; }
uint64_t Device::SentDraws() const { return gl_ ? gl_->SentDraws() : 0; }

void Device::ReleaseContext() {
    if (gl_) gl_->ReleaseContext();
}

}  // namespace platform
