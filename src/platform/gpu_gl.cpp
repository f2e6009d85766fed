#include "platform/gpu_gl.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <numeric>
#include <thread>

#include "platform/gl_program_cache.h"
#include "platform/glx_sub_buffer_copy.h"
#include "platform/window.h"

namespace platform {

namespace {

GLenum BlendFactor(uint32_t b) {
    switch (b) {
        case kBlendZero: return GL_ZERO;
        case kBlendOne: return GL_ONE;
        case kBlendSrcColor: return GL_SRC_COLOR;
        case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case kBlendSrcAlpha: return GL_SRC_ALPHA;
        case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case kBlendDestAlpha: return GL_DST_ALPHA;
        case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case kBlendDestColor: return GL_DST_COLOR;
        case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
        default: return GL_ONE;
    }
}

GLenum CompareFunc(uint32_t f) {
    switch (f) {
        case kCmpNever: return GL_NEVER;
        case kCmpLess: return GL_LESS;
        case kCmpEqual: return GL_EQUAL;
        case kCmpLessEqual: return GL_LEQUAL;
        case kCmpGreater: return GL_GREATER;
        case kCmpNotEqual: return GL_NOTEQUAL;
        case kCmpGreaterEqual: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

GLenum PrimitiveMode(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::PointList: return GL_POINTS;
        case PrimitiveType::LineList: return GL_LINES;
        case PrimitiveType::LineStrip: return GL_LINE_STRIP;
        case PrimitiveType::TriangleList: return GL_TRIANGLES;
        case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
        case PrimitiveType::TriangleFan: return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

GLint AddressMode(uint32_t a) {
    if (a == kTaddressClamp) return GL_CLAMP_TO_EDGE;
    if (a == kTaddressMirror) return GL_MIRRORED_REPEAT;
    return GL_REPEAT;
}

}  // namespace

// The device state a command was made with: what drawing reads of the device. The texture is
// its GL name, uploaded when the command was made, and which upload that was.
struct GlBackend::FrameState {
    Viewport viewport_;
    Matrix world_, view_, projection_;
    uint32_t renderStates_[kRsCount];
    uint32_t stageStates_[kTssCount];
    Light lights_[8];
    bool lightEnabled_[8];
    Material material_;
    uint32_t fvf_ = 0;
    GLuint texture_ = 0;
    uint64_t textureUpload_ = 0;

    void Take(const Device& dev) {
        viewport_ = dev.viewport_;
        world_ = dev.world_;
        view_ = dev.view_;
        projection_ = dev.projection_;
        std::memcpy(renderStates_, dev.renderStates_, sizeof renderStates_);
        std::memcpy(stageStates_, dev.stageStates_, sizeof stageStates_);
        for (int i = 0; i < 8; ++i) {
            lights_[i] = dev.lights_[i];
            lightEnabled_[i] = dev.lightEnabled_[i];
        }
        material_ = dev.material_;
        fvf_ = dev.fvf_;
    }
};

namespace {

template <typename T>
bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool SameLight(const Light& a, const Light& b) {
    return a.type == b.type && SameBytes(a.diffuse, b.diffuse) && SameBytes(a.specular, b.specular) &&
           SameBytes(a.ambient, b.ambient) && SameBytes(a.position, b.position) && SameBytes(a.direction, b.direction) &&
           SameBytes(a.range, b.range) && SameBytes(a.falloff, b.falloff) && SameBytes(a.attenuation0, b.attenuation0) &&
           SameBytes(a.attenuation1, b.attenuation1) && SameBytes(a.attenuation2, b.attenuation2) &&
           SameBytes(a.theta, b.theta) && SameBytes(a.phi, b.phi);
}

// A rectangle of back-buffer pixels, [x1, x2) x [y1, y2), rows from the top.
struct PixelRect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool Empty() const { return x2 <= x1 || y2 <= y1; }
    void Add(const PixelRect& r) {
        if (r.Empty()) return;
        if (Empty()) {
            *this = r;
            return;
        }
        x1 = std::min(x1, r.x1);
        y1 = std::min(y1, r.y1);
        x2 = std::max(x2, r.x2);
        y2 = std::max(y2, r.y2);
    }
    PixelRect Within(const PixelRect& r) const {
        return {std::max(x1, r.x1), std::max(y1, r.y1), std::min(x2, r.x2), std::min(y2, r.y2)};
    }
};

// A few rectangles covering the changed pixels: rectangles that overlap or nearly touch are
// merged, and past four the two whose union grows least.
struct DamageList {
    static constexpr size_t kMax = 4;
    static constexpr int kNear = 8;
    std::vector<PixelRect> rects;

    static int64_t Area(const PixelRect& r) { return r.Empty() ? 0 : int64_t(r.x2 - r.x1) * (r.y2 - r.y1); }
    static bool Near(const PixelRect& a, const PixelRect& b) {
        return a.x1 <= b.x2 + kNear && b.x1 <= a.x2 + kNear && a.y1 <= b.y2 + kNear && b.y1 <= a.y2 + kNear;
    }
    bool Empty() const { return rects.empty(); }
    void Clear() { rects.clear(); }
    int64_t TotalArea() const {
        int64_t a = 0;
        for (const PixelRect& r : rects) a += Area(r);
        return a;
    }
    void Add(PixelRect r) {
        if (r.Empty()) return;
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < rects.size(); ++i) {
                if (!Near(rects[i], r)) continue;
                r.Add(rects[i]);
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
        rects.push_back(r);
        while (rects.size() > kMax) {
            size_t bi = 0, bj = 1;
            int64_t best = -1;
            for (size_t i = 0; i < rects.size(); ++i)
                for (size_t j = i + 1; j < rects.size(); ++j) {
                    PixelRect u = rects[i];
                    u.Add(rects[j]);
                    const int64_t growth = Area(u) - Area(rects[i]) - Area(rects[j]);
                    if (best < 0 || growth < best) {
                        best = growth;
                        bi = i;
                        bj = j;
                    }
                }
            PixelRect u = rects[bi];
            u.Add(rects[bj]);
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bi));
            Add(u);
        }
    }
};

PixelRect ViewportRect(const Viewport& vp, uint32_t width, uint32_t height) {
    const int64_t x2 = int64_t(vp.x) + vp.width, y2 = int64_t(vp.y) + vp.height;
    return PixelRect{static_cast<int>(std::min<int64_t>(vp.x, width)), static_cast<int>(std::min<int64_t>(vp.y, height)),
                     static_cast<int>(std::min<int64_t>(x2, width)), static_cast<int>(std::min<int64_t>(y2, height))};
}

}  // namespace

// One clear or draw of a frame, with what it was made with; its data is in its list's bytes.
struct GlBackend::Command {
    bool clear = false;
    FrameState state;
    // Clear: the rectangles (count Vec4 at dataAt), the flags, colour and depth.
    uint32_t flags = 0;
    Color color = 0;
    float z = 0;
    uint32_t rectCount = 0;
    // Draw: vertices (vertexCount * stride bytes at dataAt), then indexCount indices from
    // IndexOffset on, aligned for reading in place.
    PrimitiveType type = PrimitiveType::TriangleList;
    uint32_t stride = 0, vertexCount = 0, indexCount = 0;
    size_t dataAt = 0, dataSize = 0;
    PixelRect bounds;  // the pixels it may change

    static size_t IndexOffset(uint32_t vertexCount, uint32_t stride) {
        return (static_cast<size_t>(vertexCount) * stride + 3) & ~size_t(3);
    }
};

struct GlBackend::CommandList {
    std::vector<Command> commands;
    std::vector<uint8_t> bytes;

    void Clear() {
        commands.clear();
        bytes.clear();
    }
    const uint8_t* Data(const Command& c) const { return bytes.data() + c.dataAt; }
    const uint16_t* Indices(const Command& c) const {
        if (!c.indexCount) return nullptr;
        return reinterpret_cast<const uint16_t*>(Data(c) + Command::IndexOffset(c.vertexCount, c.stride));
    }
    bool SameList(const CommandList& other) const {
        if (commands.size() != other.commands.size()) return false;
        for (size_t i = 0; i < commands.size(); ++i)
            if (!Same(commands[i], other, other.commands[i])) return false;
        return true;
    }
    bool Same(const Command& a, const CommandList& other, const Command& b) const {
        if (a.clear != b.clear || a.dataSize != b.dataSize) return false;
        const FrameState &s = a.state, &t = b.state;
        if (!SameBytes(s.viewport_, t.viewport_)) return false;
        // A clear reads only the viewport of the device's state.
        if (a.clear) {
            if (a.flags != b.flags || a.color != b.color || !SameBytes(a.z, b.z) || a.rectCount != b.rectCount) return false;
        } else {
            if (s.fvf_ != t.fvf_ || s.texture_ != t.texture_ || s.textureUpload_ != t.textureUpload_ ||
                std::memcmp(s.renderStates_, t.renderStates_, sizeof s.renderStates_) != 0 ||
                std::memcmp(s.stageStates_, t.stageStates_, sizeof s.stageStates_) != 0)
                return false;
            if (a.type != b.type || a.stride != b.stride || a.vertexCount != b.vertexCount || a.indexCount != b.indexCount)
                return false;
            if (!(s.fvf_ & kFvfXyzRhw)) {
                if (!SameBytes(s.world_, t.world_) || !SameBytes(s.view_, t.view_) || !SameBytes(s.projection_, t.projection_) ||
                    !SameBytes(s.material_, t.material_))
                    return false;
                for (int i = 0; i < 8; ++i)
                    if (s.lightEnabled_[i] != t.lightEnabled_[i] || !SameLight(s.lights_[i], t.lights_[i])) return false;
            }
        }
        return a.dataSize == 0 || std::memcmp(Data(a), other.Data(b), a.dataSize) == 0;
    }
};

struct GlBackend::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::mutex ownerMutex;
    std::thread::id owner;  // the thread the context is current on, or none
    GlProgramCache programs;  // one shader program per drawing state, made on first use
    GLuint vao = 0, vbo = 0, ebo = 0, sampler = 0;
    GLuint fbo = 0, colorBuffer = 0, depthBuffer = 0;
    uint32_t width = 0, height = 0;
    // What is known of the back buffer, so that a frame whose content cannot have changed costs
    // nothing: whether anything was drawn or cleared into it since the last present, and whether
    // all of its colour (depth) is one value from a whole-buffer clear with no draw since.
    bool changedSincePresent = true;
    bool colorUniform = false, depthUniform = false;
    Color uniformColor = 0;
    float uniformDepth = 0.0f;
    int presentedWidth = 0, presentedHeight = 0;  // the drawable size of the last present
    // The last present went to a window of a new size, whose GL buffer may have taken that size
    // only with it: the next present is whole, even of an unchanged frame.
    bool presentAgain = false;
    // The frame being made: its commands are held until it is presented. A frame that starts by
    // clearing all of colour and depth is a function of its commands alone; when the back buffer
    // holds such a frame (`shown`), the next one is drawn only inside the rectangle where the two
    // lists differ, and not at all when they are the same. A frame that does not start so, or
    // that must be drawn early (a texture it uses changes, the buffer is read, the context is
    // given away), runs its commands as they come.
    CommandList held, shown;
    bool shownValid = false;
    bool frameDrew = false, frameClearedColor = false, frameClearedDepth = false;
    bool immediate = false;
    bool scissorOn = false;
    PixelRect scissor;
    uint64_t uploads = 0;
    // The pixels drawn since the last present, and the way to show only those.
    DamageList presentDamage;
    std::unique_ptr<GlxSubBufferCopy> subBuffer;
    // Draws held back that can change only the depth buffer (no texture: their alpha is 0 either
    // way), in a list of their own.
    static constexpr size_t kMaxPendingDepthDraws = 64;
    CommandList pendingDepthDraws;
    // Vertices and indices stream through two buffers filled front to back and orphaned when
    // full, so that a frame of small draws allocates nothing.
    size_t vboUsed = 0, eboUsed = 0;
    static constexpr size_t kStreamSize = 4u << 20;
    void ForgetFrames() {
        presentDamage.Clear();
        presentDamage.Add(PixelRect{0, 0, static_cast<int>(width), static_cast<int>(height)});
        held.Clear();
        shown.Clear();
        pendingDepthDraws.Clear();
        shownValid = false;
        frameDrew = frameClearedColor = frameClearedDepth = immediate = false;
    }
};

std::unique_ptr<GlBackend> GlBackend::Create(SDL_Window* window, const PresentParams& params) {
    if (!window) return nullptr;
    std::unique_ptr<GlBackend> b(new GlBackend);
    b->impl_ = std::make_unique<Impl>();
    Impl& m = *b->impl_;
    m.window = window;
    // The window's style follows the device: full screen is borderless and covers the display;
    // a window has its caption and system menu (so it can be moved and closed) around an 800x600
    // client area. The back buffer is scaled into either, keeping its aspect.
    SetWindowFullscreen(window, !params.windowed);
    if (params.windowed) SDL_SetWindowSize(window, 800, 600);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    m.context = SDL_GL_CreateContext(window);
    if (!m.context) return nullptr;
    m.owner = std::this_thread::get_id();
    if (epoxy_gl_version() < 33) return nullptr;
    m.subBuffer = std::make_unique<GlxSubBufferCopy>(window);
    SDL_GL_SetSwapInterval(params.windowed ? 1 : 0);

    if (!m.programs.Create()) return nullptr;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glGenSamplers(1, &m.sampler);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, Impl::kStreamSize, nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, Impl::kStreamSize, nullptr, GL_STREAM_DRAW);
    GLint maxSize = 2048;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    b->maxTextureSize_ = static_cast<uint32_t>(std::max(maxSize, 256));
    if (!b->CreateTargets(params.backBufferWidth, params.backBufferHeight)) return nullptr;
    b->ReleaseContext();
    return b;
}

GlBackend::~GlBackend() {
    if (!impl_) return;
    if (impl_->context) {
        // Deleting the context frees every object in it.
        if (SDL_GL_GetCurrentContext() == impl_->context) SDL_GL_MakeCurrent(impl_->window, nullptr);
        SDL_GL_DeleteContext(impl_->context);
    }
}

bool GlBackend::MakeCurrent() {
    Impl& m = *impl_;
    std::lock_guard<std::mutex> lock(m.ownerMutex);
    const auto self = std::this_thread::get_id();
    if (m.owner == self) return true;
    if (m.owner != std::thread::id()) return false;  // another thread is drawing a frame
    if (SDL_GL_MakeCurrent(m.window, m.context) != 0) return false;
    m.owner = self;
    return true;
}

void GlBackend::ReleaseContext() {
    {
        std::lock_guard<std::mutex> lock(impl_->ownerMutex);
        if (impl_->owner != std::this_thread::get_id()) return;
    }
    // Another thread may draw next: what this one holds is drawn now, and the rest of its frame
    // as it comes.
    if (!impl_->held.commands.empty()) DrawHeldNow(false);
    GiveBackContext();
}

void GlBackend::GiveBackContext() {
    Impl& m = *impl_;
    std::lock_guard<std::mutex> lock(m.ownerMutex);
    if (m.owner != std::this_thread::get_id()) return;
    SDL_GL_MakeCurrent(m.window, nullptr);
    m.owner = std::thread::id();
}

bool GlBackend::CreateTargets(uint32_t width, uint32_t height) {
    Impl& m = *impl_;
    DestroyTargets();
    m.width = width;
    m.height = height;
    m.changedSincePresent = true;
    m.colorUniform = m.depthUniform = false;
    m.ForgetFrames();
    glGenFramebuffers(1, &m.fbo);
    glGenRenderbuffers(1, &m.colorBuffer);
    glGenRenderbuffers(1, &m.depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m.colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glBindRenderbuffer(GL_RENDERBUFFER, m.depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m.colorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m.depthBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

void GlBackend::DestroyTargets() {
    Impl& m = *impl_;
    if (m.fbo) glDeleteFramebuffers(1, &m.fbo);
    if (m.colorBuffer) glDeleteRenderbuffers(1, &m.colorBuffer);
    if (m.depthBuffer) glDeleteRenderbuffers(1, &m.depthBuffer);
    m.fbo = m.colorBuffer = m.depthBuffer = 0;
}

bool GlBackend::Reset(const PresentParams& params) {
    if (!MakeCurrent()) return false;
    // A buffer of the same size is kept: what the frame being made drew before the Reset is in
    // it, and so is the depth of held-back depth draws. The next command starts a frame.
    Impl& m = *impl_;
    FlushHeld(false);
    m.frameDrew = m.frameClearedColor = m.frameClearedDepth = m.immediate = false;
    m.presentDamage.Add(PixelRect{0, 0, static_cast<int>(m.width), static_cast<int>(m.height)});
    bool ok = true;
    if (params.backBufferWidth != impl_->width || params.backBufferHeight != impl_->height)
        ok = CreateTargets(params.backBufferWidth, params.backBufferHeight);
    ReleaseContext();
    return ok;
}

void GlBackend::DeleteDeadTextures(Device& dev) {
    std::vector<uint32_t> names;
    {
        std::lock_guard<std::mutex> lock(dev.resourcesMutex_);
        names.swap(dev.deadTextureNames_);
    }
    if (!names.empty()) glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
}

void GlBackend::Upload(Texture* t) {
    if (!t->glName_) {
        glGenTextures(1, &t->glName_);
        t->uploadedGeneration_ = ~0ull;
    }
    glBindTexture(GL_TEXTURE_2D, t->glName_);
    if (t->uploadedGeneration_ == t->generation_) return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLsizei w = static_cast<GLsizei>(t->width_), h = static_cast<GLsizei>(t->height_);
    if (t->format_ == kFmtA8R8G8B8 || t->format_ == kFmtX8R8G8B8) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, t->bits_.data());
    } else {
        std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
        for (uint32_t y = 0; y < t->height_; ++y)
            for (uint32_t x = 0; x < t->width_; ++x) argb[static_cast<size_t>(y) * w + x] = t->Texel(x, y);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, argb.data());
    }
    t->uploadId_ = ++impl_->uploads;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, t->format_ == kFmtX8R8G8B8 ? GL_ONE : GL_ALPHA);
    t->uploadedGeneration_ = t->generation_;
}

void GlBackend::ApplyScissor() {
    Impl& m = *impl_;
    if (!m.scissorOn) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(m.scissor.x1, m.scissor.y1, m.scissor.x2 - m.scissor.x1, m.scissor.y2 - m.scissor.y1);
}

void GlBackend::ApplyState(const FrameState& dev, uint32_t fvf) {
    Impl& m = *impl_;
    const uint32_t* rs = dev.renderStates_;
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    const Viewport& vp = dev.viewport_;
    glViewport(static_cast<GLint>(vp.x), static_cast<GLint>(vp.y), static_cast<GLsizei>(vp.width),
               static_cast<GLsizei>(vp.height));
    glDepthRange(vp.minZ, vp.maxZ);
    ApplyScissor();
    if (rs[kRsAlphaBlendEnable]) {
        glEnable(GL_BLEND);
        glBlendFunc(BlendFactor(rs[kRsSrcBlend]), BlendFactor(rs[kRsDestBlend]));
    } else {
        glDisable(GL_BLEND);
    }
    if (rs[kRsZEnable]) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(CompareFunc(rs[kRsZFunc]));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(rs[kRsZWriteEnable] ? GL_TRUE : GL_FALSE);
    // The back buffer holds its rows top-down (row 0 is the top of the picture), as the screen
    // does, so GL's window space is the screen mirrored: a face clockwise on screen is
    // counter-clockwise there. Pixels on a left or top edge are drawn, as on screen.
    if (rs[kRsCullMode] == kCullNone) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(rs[kRsCullMode] == kCullCcw ? GL_CCW : GL_CW);
    }
    glPolygonMode(GL_FRONT_AND_BACK, rs[kRsFillMode] == 2 ? GL_LINE : rs[kRsFillMode] == 1 ? GL_POINT : GL_FILL);

    const uint32_t* ts = dev.stageStates_;
    const GlProgram& program = m.programs.Get(MakeGlProgramKey(fvf, rs, ts, dev.texture_ != 0));
    glUseProgram(program.name);
    const GlProgramUniforms& u = program.uniforms;
    const bool pre = (fvf & kFvfXyzRhw) != 0;
    glUniform1i(u.pretransformed, pre);
    glUniform4f(u.viewport, float(vp.x), float(vp.y), float(std::max(vp.width, 1u)), float(std::max(vp.height, 1u)));
    glUniform1i(u.hasNormal, (fvf & kFvfNormal) != 0);
    glUniform1i(u.hasDiffuse, (fvf & kFvfDiffuse) != 0);
    glUniform1i(u.hasSpecular, (fvf & kFvfSpecular) != 0);
    if (!pre) {
        // Row-vector matrices read column-major are their transposes: M * v in the shader is v * M.
        glUniformMatrix4fv(u.world, 1, GL_FALSE, &dev.world_.m[0][0]);
        Matrix vpm = dev.view_ * dev.projection_;
        glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &vpm.m[0][0]);
        glUniform1i(u.lighting, rs[kRsLighting] != 0);
        if (rs[kRsLighting]) {
            glUniform1i(u.colorVertex, rs[kRsColorVertex] != 0);
            glUniform1i(u.normalize, rs[kRsNormalizeNormals] != 0);
            glUniform4i(u.sources, static_cast<GLint>(rs[kRsDiffuseMaterialSource]),
                        static_cast<GLint>(rs[kRsAmbientMaterialSource]), static_cast<GLint>(rs[kRsEmissiveMaterialSource]),
                        static_cast<GLint>(rs[kRsSpecularMaterialSource]));
            const Material& mat = dev.material_;
            glUniform4f(u.matDiffuse, mat.diffuse.r, mat.diffuse.g, mat.diffuse.b, mat.diffuse.a);
            glUniform4f(u.matAmbient, mat.ambient.r, mat.ambient.g, mat.ambient.b, mat.ambient.a);
            glUniform4f(u.matEmissive, mat.emissive.r, mat.emissive.g, mat.emissive.b, mat.emissive.a);
            const uint32_t amb = rs[kRsAmbient];
            glUniform4f(u.ambient, ((amb >> 16) & 0xFF) / 255.0f, ((amb >> 8) & 0xFF) / 255.0f, (amb & 0xFF) / 255.0f,
                        (amb >> 24) / 255.0f);
            float dirs[8][3], diffuse[8][4], ambient[8][4];
            int n = 0;
            for (int i = 0; i < 8; ++i) {
                if (!dev.lightEnabled_[i] || dev.lights_[i].type != LightType::Directional) continue;
                const Light& l = dev.lights_[i];
                Vec3 d = Vec3Normalize(l.direction);
                dirs[n][0] = d.x;
                dirs[n][1] = d.y;
                dirs[n][2] = d.z;
                const float df[4] = {l.diffuse.r, l.diffuse.g, l.diffuse.b, l.diffuse.a};
                const float af[4] = {l.ambient.r, l.ambient.g, l.ambient.b, l.ambient.a};
                std::memcpy(diffuse[n], df, sizeof df);
                std::memcpy(ambient[n], af, sizeof af);
                ++n;
            }
            glUniform1i(u.lightCount, n);
            if (n) {
                glUniform3fv(u.lightDir, n, &dirs[0][0]);
                glUniform4fv(u.lightDiffuse, n, &diffuse[0][0]);
                glUniform4fv(u.lightAmbient, n, &ambient[0][0]);
            }
        }
    }
    glUniform1i(u.hasTexture, dev.texture_ != 0);
    glActiveTexture(GL_TEXTURE0);
    if (dev.texture_) {
        glBindTexture(GL_TEXTURE_2D, dev.texture_);
        glBindSampler(0, m.sampler);
        glSamplerParameteri(m.sampler, GL_TEXTURE_WRAP_S, AddressMode(ts[kTssAddressU]));
        glSamplerParameteri(m.sampler, GL_TEXTURE_WRAP_T, AddressMode(ts[kTssAddressV]));
        const bool linearMag = ts[kTssMagFilter] >= kTexfLinear, linearMin = ts[kTssMinFilter] >= kTexfLinear;
        glSamplerParameteri(m.sampler, GL_TEXTURE_MAG_FILTER, linearMag ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(m.sampler, GL_TEXTURE_MIN_FILTER, linearMin ? GL_LINEAR : GL_NEAREST);
    }
    glUniform1i(u.texture, 0);
    glUniform3i(u.colorOp, static_cast<GLint>(ts[kTssColorOp]), static_cast<GLint>(ts[kTssColorArg1]),
                static_cast<GLint>(ts[kTssColorArg2]));
    glUniform3i(u.alphaOp, static_cast<GLint>(ts[kTssAlphaOp]), static_cast<GLint>(ts[kTssAlphaArg1]),
                static_cast<GLint>(ts[kTssAlphaArg2]));
    const uint32_t tf = rs[kRsTextureFactor];
    glUniform4f(u.tFactor, ((tf >> 16) & 0xFF) / 255.0f, ((tf >> 8) & 0xFF) / 255.0f, (tf & 0xFF) / 255.0f,
                (tf >> 24) / 255.0f);
    glUniform1i(u.specularEnable, rs[kRsSpecularEnable] != 0);
    glUniform1i(u.alphaTest, rs[kRsAlphaTestEnable] != 0);
    glUniform1i(u.alphaFunc, static_cast<GLint>(rs[kRsAlphaFunc]));
    glUniform1f(u.alphaRef, static_cast<float>(rs[kRsAlphaRef] & 0xFF));
}

namespace {

// A rectangle corner of a clear as a pixel coordinate (non-finite and huge values clamp).
int ToPixel(float v) {
    if (!(v > -1e9f)) return v != v ? 0 : -1000000000;
    if (!(v < 1e9f)) return 1000000000;
    return static_cast<int>(v);
}

// The pixels a draw may change: for screen-space vertices the box around them (a pixel more each
// way for lines, points and the half-pixel shift), else the whole viewport.
PixelRect DrawBounds(uint32_t fvf, const uint8_t* vertices, uint32_t stride, uint32_t vertexCount,
                     const uint16_t* indices, uint32_t indexCount, const PixelRect& view) {
    if (!(fvf & kFvfXyzRhw) || vertexCount == 0) return view;
    for (uint32_t i = 0; i < indexCount; ++i)
        if (indices[i] >= vertexCount) return view;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (uint32_t i = 0; i < vertexCount; ++i) {
        float p[2];
        std::memcpy(p, vertices + static_cast<size_t>(i) * stride, sizeof p);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return view;
        if (i == 0 || p[0] < x1) x1 = p[0];
        if (i == 0 || p[0] > x2) x2 = p[0];
        if (i == 0 || p[1] < y1) y1 = p[1];
        if (i == 0 || p[1] > y2) y2 = p[1];
    }
    const PixelRect box{ToPixel(std::floor(x1)) - 2, ToPixel(std::floor(y1)) - 2, ToPixel(std::ceil(x2)) + 2,
                        ToPixel(std::ceil(y2)) + 2};
    return box.Within(view);
}

// The alpha stage-0 gives with vertex diffuse alpha 0, if it is certainly 0 (the shader's rules).
bool StageAlphaIsZero(const uint32_t* ts) {
    auto diffuse = [](uint32_t arg) { const uint32_t k = arg & 15; return k != kTaTexture && k != kTaTFactor; };
    const uint32_t op = ts[kTssAlphaOp], a = ts[kTssAlphaArg1], b = ts[kTssAlphaArg2];
    switch (op) {
        case kTopDisable: return true;
        case kTopSelectArg1: return diffuse(a);
        case kTopSelectArg2: return diffuse(b);
        case kTopAdd: return diffuse(a) && diffuse(b);
        default: return diffuse(a) || diffuse(b);  // products
    }
}

bool AlphaTestPassesZero(uint32_t func, uint32_t ref) {
    switch (func) {
        case kCmpNever: return false;
        case kCmpLess: return 0 < ref;
        case kCmpEqual: return ref == 0;
        case kCmpLessEqual: return true;
        case kCmpGreater: return false;
        case kCmpNotEqual: return ref != 0;
        case kCmpGreaterEqual: return ref == 0;
        default: return true;
    }
}

}  // namespace

bool GlBackend::LeavesColourAlone(const uint32_t* rs, const uint32_t* ts, uint32_t fvf, const uint8_t* vertices,
                                  uint32_t stride, uint32_t vertexCount, bool* depthMayChange) {
    if (!(fvf & kFvfXyzRhw) || !(fvf & kFvfDiffuse) || !rs[kRsAlphaBlendEnable] || rs[kRsSrcBlend] != kBlendSrcAlpha ||
        rs[kRsDestBlend] != kBlendInvSrcAlpha || !StageAlphaIsZero(ts))
        return false;
    const size_t diffuseAt = 16 + ((fvf & kFvfNormal) ? 12 : 0);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        uint32_t colour;
        std::memcpy(&colour, vertices + static_cast<size_t>(i) * stride + diffuseAt, 4);
        if (colour >> 24) return false;
    }
    *depthMayChange = rs[kRsZEnable] && rs[kRsZWriteEnable] &&
                      (!rs[kRsAlphaTestEnable] || AlphaTestPassesZero(rs[kRsAlphaFunc], rs[kRsAlphaRef]));
    return true;
}

void GlBackend::Clear(Device& dev, uint32_t count, const Vec4* rects, uint32_t flags, Color color, float z) {
    Impl& m = *impl_;
    if (!(flags & (kClearTarget | kClearZBuffer))) return;
    if (!MakeCurrent()) return;  // another thread is drawing a frame
    if (m.held.commands.empty()) DeleteDeadTextures(dev);
    const Viewport& vp = dev.viewport_;
    if (!rects) count = 0;
    Command& c = m.held.commands.emplace_back();
    c.clear = true;
    c.state.Take(dev);
    c.flags = flags;
    c.color = color;
    c.z = z;
    c.rectCount = count;
    c.dataAt = (m.held.bytes.size() + alignof(Vec4) - 1) & ~(alignof(Vec4) - 1);  // the rectangles are read in place
    c.dataSize = static_cast<size_t>(count) * sizeof(Vec4);
    m.held.bytes.resize(c.dataAt + c.dataSize);
    if (count) std::memcpy(m.held.bytes.data() + c.dataAt, rects, c.dataSize);
    const PixelRect view = ViewportRect(vp, m.width, m.height);
    if (count) {
        for (uint32_t i = 0; i < count; ++i)
            c.bounds.Add(PixelRect{ToPixel(rects[i].x), ToPixel(rects[i].y), ToPixel(rects[i].z), ToPixel(rects[i].w)}.Within(view));
    } else {
        c.bounds = view;
    }
    const bool whole = count == 0 && vp.x == 0 && vp.y == 0 && vp.width >= m.width && vp.height >= m.height;
    if (!m.immediate && !m.frameDrew && whole) {
        if (flags & kClearTarget) m.frameClearedColor = true;
        if (flags & kClearZBuffer) m.frameClearedDepth = true;
    }
    Hold();
}

void GlBackend::Draw(Device& dev, PrimitiveType type, const uint8_t* vertices, uint32_t stride, uint32_t vertexCount,
                     const uint16_t* indices, uint32_t indexCount) {
    Impl& m = *impl_;
    const uint32_t fvf = dev.fvf_;
    if (!(fvf & (kFvfXyz | kFvfXyzRhw)) || FvfStride(fvf) > stride) return;
    if (!indices) indexCount = 0;
    const size_t vertexBytes = static_cast<size_t>(vertexCount) * stride;
    const size_t indexBytes = static_cast<size_t>(indexCount) * sizeof(uint16_t);
    if (vertexBytes > Impl::kStreamSize || indexBytes > Impl::kStreamSize) return;
    // A draw that cannot change a pixel's colour nor depth (every vertex fully transparent,
    // blended over the frame, no depth write) changes nothing.
    bool depthMayChange = true;
    if (LeavesColourAlone(dev.renderStates_, dev.stageStates_, fvf, vertices, stride, vertexCount, &depthMayChange) &&
        !depthMayChange)
        return;
    if (!MakeCurrent()) return;  // another thread is drawing a frame
    if (m.held.commands.empty()) DeleteDeadTextures(dev);
    // The texture goes to GL now, so that the command draws the pixels it has now; when that
    // overwrites pixels a held command still needs, the held commands are drawn first.
    GLuint texture = 0;
    uint64_t upload = 0;
    if (Texture* tex = dev.texture0_; tex && !tex->bits_.empty()) {
        const bool changes = !tex->glName_ || tex->uploadedGeneration_ != tex->generation_;
        if (changes && tex->glName_) {
            for (const Command& h : m.held.commands) {
                if (h.state.texture_ != tex->glName_) continue;
                DrawHeldNow(false);
                break;
            }
        }
        Upload(tex);
        texture = tex->glName_;
        upload = tex->uploadId_;
    }
    Command& c = m.held.commands.emplace_back();
    c.state.Take(dev);
    c.state.texture_ = texture;
    c.state.textureUpload_ = upload;
    c.type = type;
    c.stride = stride;
    c.vertexCount = vertexCount;
    c.indexCount = indexCount;
    c.dataAt = (m.held.bytes.size() + 3) & ~size_t(3);
    const size_t indexAt = Command::IndexOffset(vertexCount, stride);
    c.dataSize = indexAt + indexBytes;
    m.held.bytes.resize(c.dataAt + c.dataSize);
    uint8_t* data = m.held.bytes.data() + c.dataAt;
    std::memcpy(data, vertices, vertexBytes);
    std::memset(data + vertexBytes, 0, indexAt - vertexBytes);
    if (indexBytes) std::memcpy(data + indexAt, indices, indexBytes);
    c.bounds = DrawBounds(fvf, vertices, stride, vertexCount, indices, indexCount, ViewportRect(dev.viewport_, m.width, m.height));
    if (!m.immediate && !m.frameDrew) {
        m.frameDrew = true;
        // A frame that does not start from a whole clear depends on the one before: it is drawn
        // as it comes.
        if (!m.frameClearedColor || !m.frameClearedDepth) {
            DrawHeldNow(false);
            return;
        }
    }
    Hold();
}

void GlBackend::Hold() {
    if (impl_->immediate) FlushHeld(false);
}

void GlBackend::DrawHeldNow(bool whole) {
    FlushHeld(whole);
    impl_->immediate = true;
}

void GlBackend::FlushHeld(bool whole) {
    Impl& m = *impl_;
    if (m.held.commands.empty()) return;
    const bool comparable = whole && !m.immediate && m.frameClearedColor && m.frameClearedDepth;
    const PixelRect all{0, 0, static_cast<int>(m.width), static_cast<int>(m.height)};
    DamageList damage;
    if (comparable && m.shownValid) {
        // Where the frame differs from the one the buffer holds: the two lists are matched in
        // order (a command the same in both, or one of them left out or put in), and the
        // commands left unmatched, old and new, give the rectangles. Outside those every pixel
        // sees the same commands in the same order, so it comes out as the buffer holds it.
        const std::vector<Command>& a = m.shown.commands;
        const std::vector<Command>& b = m.held.commands;
        auto same = [&](size_t i, size_t j) { return m.shown.Same(a[i], m.held, b[j]); };
        constexpr size_t kLookAhead = 8;
        size_t i = 0, j = 0;
        while (i < a.size() && j < b.size()) {
            if (same(i, j)) {
                ++i;
                ++j;
                continue;
            }
            // The nearest pair further on that matches, if any: what lies before it differs.
            size_t skipA = 1, skipB = 1;
            bool found = false;
            for (size_t d = 1; d <= 2 * kLookAhead && !found; ++d)
                for (size_t da = 0; da <= d && !found; ++da) {
                    const size_t db = d - da;
                    if (da > kLookAhead || db > kLookAhead || i + da >= a.size() || j + db >= b.size()) continue;
                    if (same(i + da, j + db)) {
                        skipA = da;
                        skipB = db;
                        found = true;
                    }
                }
            for (size_t k = 0; k < skipA; ++k) damage.Add(a[i + k].bounds.Within(all));
            for (size_t k = 0; k < skipB; ++k) damage.Add(b[j + k].bounds.Within(all));
            i += skipA;
            j += skipB;
        }
        for (; i < a.size(); ++i) damage.Add(a[i].bounds.Within(all));
        for (; j < b.size(); ++j) damage.Add(b[j].bounds.Within(all));
        if (damage.Empty()) {
            // The buffer already holds this frame.
            std::swap(m.shown, m.held);
            m.held.Clear();
            return;
        }
        if (damage.TotalArea() * 2 > DamageList::Area(all)) damage.Clear();
    }
    auto drawWhole = [&] {
        m.scissorOn = false;
        for (const Command& c : m.held.commands) {
            if (c.clear)
                ExecuteClear(m.held, c);
            else
                ExecuteDraw(m.held, c, true);
        }
        m.presentDamage.Add(all);
    };
    if (damage.Empty()) {
        drawWhole();
    } else {
        // The whole frame again inside each rectangle, each time from the frame's start.
        const bool colorUniform = m.colorUniform, depthUniform = m.depthUniform;
        const Color uniformColor = m.uniformColor;
        const float uniformDepth = m.uniformDepth;
        const CommandList pending = m.pendingDepthDraws;
        auto restart = [&] {
            m.colorUniform = colorUniform;
            m.depthUniform = depthUniform;
            m.uniformColor = uniformColor;
            m.uniformDepth = uniformDepth;
            m.pendingDepthDraws = pending;
        };
        for (size_t i = 0; i < damage.rects.size(); ++i) {
            if (i > 0) restart();
            m.scissorOn = true;
            m.scissor = damage.rects[i];
            // A draw that cannot reach the rectangle is not sent; what it does to the frame's
            // bookkeeping still happens.
            for (const Command& c : m.held.commands) {
                if (c.clear)
                    ExecuteClear(m.held, c);
                else
                    ExecuteDraw(m.held, c, !c.bounds.Within(m.scissor).Empty());
            }
            m.presentDamage.Add(m.scissor);
        }
        m.scissorOn = false;
        // Depth draws still held back at a frame's end are drawn later, over the whole buffer.
        // Outside the rectangles the buffer holds the old frame with the ones it held back still
        // to come, so that is right only when this frame holds back the same ones; else it is
        // drawn whole.
        if (!m.pendingDepthDraws.SameList(pending)) {
            restart();
            m.colorUniform = m.depthUniform = false;  // the rectangles hold this frame now
            drawWhole();
        }
    }
    glDisable(GL_SCISSOR_TEST);
    if (comparable) {
        std::swap(m.shown, m.held);
        m.shownValid = true;
    } else {
        m.shownValid = false;
    }
    m.held.Clear();
}

void GlBackend::ExecuteClear(const CommandList& list, const Command& c) {
    Impl& m = *impl_;
    const Viewport& vp = c.state.viewport_;
    const uint32_t flags = c.flags;
    const Color color = c.color;
    const float z = c.z;
    const bool whole = c.rectCount == 0 && vp.x == 0 && vp.y == 0 && vp.width >= m.width && vp.height >= m.height;
    // A clear to the value the whole buffer already holds changes nothing. Held-back depth draws
    // do not count against a whole depth clear, which drops them.
    if ((!(flags & kClearTarget) || (m.colorUniform && m.uniformColor == color)) &&
        (!(flags & kClearZBuffer) ||
         (m.depthUniform && m.uniformDepth == z && (whole || m.pendingDepthDraws.commands.empty())))) {
        if ((flags & kClearZBuffer) && whole) m.pendingDepthDraws.Clear();
        return;
    }
    // Held-back depth draws are overwritten by a whole depth clear, else they happen first.
    if ((flags & kClearZBuffer) && whole)
        m.pendingDepthDraws.Clear();
    else if (flags & kClearZBuffer)
        FlushDepthDraws();
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    GLbitfield bits = 0;
    if (flags & kClearTarget) {
        bits |= GL_COLOR_BUFFER_BIT;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                     (color >> 24) / 255.0f);
    }
    if (flags & kClearZBuffer) {
        bits |= GL_DEPTH_BUFFER_BIT;
        glDepthMask(GL_TRUE);
        glClearDepth(z);
    }
    const bool colorSame = !(flags & kClearTarget) || (m.colorUniform && m.uniformColor == color);
    const bool depthSame = !(flags & kClearZBuffer) || (m.depthUniform && m.uniformDepth == z);
    if (colorSame && depthSame) return;
    if (colorSame) bits &= ~static_cast<GLbitfield>(GL_COLOR_BUFFER_BIT);
    if (depthSame) bits &= ~static_cast<GLbitfield>(GL_DEPTH_BUFFER_BIT);
    if ((flags & kClearTarget) && !colorSame) {
        m.changedSincePresent = true;
        m.colorUniform = whole;
        m.uniformColor = color;
    }
    if ((flags & kClearZBuffer) && !depthSame) {
        m.depthUniform = whole;
        m.uniformDepth = z;
    }
    glEnable(GL_SCISSOR_TEST);
    PixelRect limit = ViewportRect(vp, m.width, m.height);
    if (m.scissorOn) limit = limit.Within(m.scissor);
    auto clearRect = [&](const PixelRect& r) {
        const PixelRect in = r.Within(limit);
        if (in.Empty()) return;
        glScissor(in.x1, in.y1, in.x2 - in.x1, in.y2 - in.y1);
        glClear(bits);
    };
    if (c.rectCount) {
        const Vec4* rects = reinterpret_cast<const Vec4*>(list.Data(c));
        for (uint32_t i = 0; i < c.rectCount; ++i)
            clearRect({ToPixel(rects[i].x), ToPixel(rects[i].y), ToPixel(rects[i].z), ToPixel(rects[i].w)});
    } else {
        clearRect({0, 0, static_cast<int>(m.width), static_cast<int>(m.height)});
    }
    ApplyScissor();
}

void GlBackend::ExecuteDraw(const CommandList& list, const Command& c, bool visible) {
    Impl& m = *impl_;
    const FrameState& s = c.state;
    const uint8_t* vertices = list.Data(c);
    const uint16_t* indices = list.Indices(c);
    // A draw that cannot change a pixel's colour but may write depth is held back: a whole depth
    // clear that follows makes it pointless (as in a frame of fading sprites at alpha 0); anything
    // else that depends on the depth buffer draws it first.
    bool depthMayChange = true;
    if (LeavesColourAlone(s.renderStates_, s.stageStates_, s.fvf_, vertices, c.stride, c.vertexCount, &depthMayChange)) {
        if (!depthMayChange) return;
        CommandList& pending = m.pendingDepthDraws;
        if (pending.commands.size() < Impl::kMaxPendingDepthDraws) {
            Command& d = pending.commands.emplace_back(c);
            d.state.texture_ = 0;  // its alpha is 0 either way; the alpha test reads only that
            d.state.textureUpload_ = 0;
            d.dataAt = pending.bytes.size();
            pending.bytes.insert(pending.bytes.end(), vertices, vertices + c.dataSize);
            return;
        }
        // Too many held back: they and this one are drawn now (the colour stays as it is).
        FlushDepthDraws();
        m.depthUniform = false;
        if (visible) Submit(s, c.type, vertices, c.stride, c.vertexCount, indices, c.indexCount);
        return;
    }
    FlushDepthDraws();
    m.changedSincePresent = true;
    m.colorUniform = m.depthUniform = false;
    if (visible) Submit(s, c.type, vertices, c.stride, c.vertexCount, indices, c.indexCount);
}

void GlBackend::FlushDepthDraws() {
    Impl& m = *impl_;
    if (m.pendingDepthDraws.commands.empty()) return;
    CommandList draws;
    std::swap(draws, m.pendingDepthDraws);
    m.depthUniform = false;
    // Drawn with the states they were made with, the colour buffer masked off.
    for (const Command& d : draws.commands) {
        const uint8_t* vertices = draws.Data(d);
        const uint16_t* indices = draws.Indices(d);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        Submit(d.state, d.type, vertices, d.stride, d.vertexCount, indices, d.indexCount);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    draws.Clear();
    std::swap(draws, m.pendingDepthDraws);  // keeps the list's storage
}

void GlBackend::Submit(const FrameState& s, PrimitiveType type, const uint8_t* vertices, uint32_t stride,
                       uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount) {
    Impl& m = *impl_;
    const uint32_t fvf = s.fvf_;
    ApplyState(s, fvf);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    const size_t bytes = static_cast<size_t>(vertexCount) * stride;
    if (bytes > Impl::kStreamSize) return;
    // Aligned to the stride so that the draw can start at a whole vertex.
    size_t start = (m.vboUsed + stride - 1) / stride * stride;
    if (start + bytes > Impl::kStreamSize) {
        glBufferData(GL_ARRAY_BUFFER, Impl::kStreamSize, nullptr, GL_STREAM_DRAW);
        start = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(start), static_cast<GLsizeiptr>(bytes), vertices);
    m.vboUsed = start + bytes;
    uintptr_t offset = start;
    auto attrib = [&](GLuint index, bool present, GLint size, GLenum kind, GLboolean norm, uint32_t bytes) {
        if (present) {
            glEnableVertexAttribArray(index);
            glVertexAttribPointer(index, size, kind, norm, static_cast<GLsizei>(stride), reinterpret_cast<void*>(offset));
            offset += bytes;
        } else {
            glDisableVertexAttribArray(index);
        }
    };
    if (fvf & kFvfXyzRhw) {
        attrib(0, true, 4, GL_FLOAT, GL_FALSE, 16);
    } else {
        attrib(0, true, 3, GL_FLOAT, GL_FALSE, 12);
    }
    attrib(1, fvf & kFvfNormal, 3, GL_FLOAT, GL_FALSE, 12);
    attrib(2, fvf & kFvfDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
    attrib(3, fvf & kFvfSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
    attrib(4, fvf & kFvfTex1, 2, GL_FLOAT, GL_FALSE, 8);
    if (!(fvf & kFvfDiffuse)) glVertexAttrib4f(2, 1, 1, 1, 1);
    if (!(fvf & kFvfSpecular)) glVertexAttrib4f(3, 0, 0, 0, 0);
    if (indices) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
        const size_t ibytes = static_cast<size_t>(indexCount) * sizeof(uint16_t);
        if (ibytes > Impl::kStreamSize) return;
        size_t istart = (m.eboUsed + 3) & ~size_t(3);
        if (istart + ibytes > Impl::kStreamSize) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, Impl::kStreamSize, nullptr, GL_STREAM_DRAW);
            istart = 0;
        }
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(istart), static_cast<GLsizeiptr>(ibytes), indices);
        m.eboUsed = istart + ibytes;
        glDrawElements(PrimitiveMode(type), static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                       reinterpret_cast<void*>(istart));
    } else {
        glDrawArrays(PrimitiveMode(type), 0, static_cast<GLsizei>(vertexCount));
    }
    glBindVertexArray(0);
}

namespace {

// Part of a present: the back-buffer texels to copy (rows from the top), the letterbox pixels
// they are copied to, and, inside those, the pixels that are shown.
struct PresentPart {
    PixelRect source, blit, shown;
};

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int CeilDiv(int a, int b) { return a >= 0 ? (a + b - 1) / b : -(-a / b); }

// The damaged texels of the back buffer as whole blocks of the scaling (p texels make q window
// pixels exactly), so that the part is scaled exactly as in a whole present; the copy reaches a
// block further each way, so that the filter reads its neighbours as it does there. False when
// the blocks are large: then the whole is presented.
bool PartOfPresent(const PixelRect& damage, int width, int height, const PresentRect& r, PresentPart* out) {
    if (damage.Empty() || r.width <= 0 || r.height <= 0) return false;
    auto axis = [](int src, int dst, int a1, int a2, int* s1, int* s2, int* b1, int* b2, int* c1, int* c2) {
        const int g = std::gcd(src, dst), p = src / g, q = dst / g;
        if (p > 64 || q > 64) return false;
        if (p != q) {  // a scaled pixel reads the texels around its own
            a1 -= 1;
            a2 += 1;
        }
        const int k1 = std::max(0, FloorDiv(a1, p)), k2 = std::min(g, CeilDiv(a2, p));
        if (k2 <= k1) return false;
        *c1 = k1 * q;
        *c2 = k2 * q;
        const int m1 = std::max(0, k1 - 1), m2 = std::min(g, k2 + 1);
        *s1 = m1 * p;
        *s2 = m2 * p;
        *b1 = m1 * q;
        *b2 = m2 * q;
        return true;
    };
    PresentPart& o = *out;
    if (!axis(width, r.width, damage.x1, damage.x2, &o.source.x1, &o.source.x2, &o.blit.x1, &o.blit.x2, &o.shown.x1,
              &o.shown.x2) ||
        !axis(height, r.height, damage.y1, damage.y2, &o.source.y1, &o.source.y2, &o.blit.y1, &o.blit.y2, &o.shown.y1,
              &o.shown.y2))
        return false;
    return true;
}

}  // namespace

void GlBackend::Present(Device& dev) {
    Impl& m = *impl_;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(m.window, &dw, &dh);
    // Nothing drawn since the last present, the window neither exposed nor resized: the window
    // still shows this frame, so it is not presented again. When no GL call was needed for the
    // frame, the context is not even taken. (A thread holding commands holds the context.)
    {
        std::lock_guard<std::mutex> lock(m.ownerMutex);
        const bool free = m.owner == std::thread::id();
        if (free && !m.changedSincePresent && !m.presentAgain && dw == m.presentedWidth && dh == m.presentedHeight &&
            !PeekWindowRepaint())
            return;
    }
    if (!MakeCurrent()) return;
    FlushHeld(true);
    m.frameDrew = m.frameClearedColor = m.frameClearedDepth = m.immediate = false;
    DeleteDeadTextures(dev);
    const bool repaint = TakeWindowRepaint();
    const bool unchanged =
        !m.changedSincePresent && !repaint && !m.presentAgain && dw == m.presentedWidth && dh == m.presentedHeight;
    if (dw > 0 && dh > 0 && !unchanged) {
        // The back buffer is kept; it is copied into its letterbox rectangle of the window,
        // scaled only when the sizes differ, and the bars around it are black. When only part of
        // it changed since a present to the same window, only that part is copied and shown.
        const PresentRect r = LetterboxRect(dw, dh, static_cast<int>(m.width), static_cast<int>(m.height));
        const bool sameSize = r.width == static_cast<int>(m.width) && r.height == static_cast<int>(m.height);
        const GLenum filter = sameSize ? GL_NEAREST : GL_LINEAR;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        std::vector<PresentPart> parts;
        bool partial = !repaint && !m.presentAgain && dw == m.presentedWidth && dh == m.presentedHeight &&
                       m.subBuffer->Available() &&
                       !m.presentDamage.Empty();
        int64_t shownArea = 0;
        for (size_t i = 0; partial && i < m.presentDamage.rects.size(); ++i) {
            PresentPart& part = parts.emplace_back();
            partial = PartOfPresent(m.presentDamage.rects[i], static_cast<int>(m.width), static_cast<int>(m.height), r, &part);
            shownArea += int64_t(part.shown.x2 - part.shown.x1) * (part.shown.y2 - part.shown.y1);
        }
        if (partial && shownArea * 2 <= int64_t(r.width) * r.height) {
            // Rows run top-down in the back buffer and bottom-up in the window. Every part is
            // copied before any is shown, so that one flush serves them all.
            for (const PresentPart& part : parts)
                glBlitFramebuffer(part.source.x1, part.source.y1, part.source.x2, part.source.y2, r.x + part.blit.x1,
                                  dh - r.y - part.blit.y1, r.x + part.blit.x2, dh - r.y - part.blit.y2,
                                  GL_COLOR_BUFFER_BIT, filter);
            for (const PresentPart& part : parts)
                m.subBuffer->Copy(r.x + part.shown.x1, dh - r.y - part.shown.y2, part.shown.x2 - part.shown.x1,
                                  part.shown.y2 - part.shown.y1);
        } else {
            if (r.width != dw || r.height != dh) {
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            glBlitFramebuffer(0, 0, static_cast<GLint>(m.width), static_cast<GLint>(m.height), r.x, dh - r.y,
                              r.x + r.width, dh - r.y - r.height, GL_COLOR_BUFFER_BIT, filter);
            SDL_GL_SwapWindow(m.window);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
        m.changedSincePresent = false;
        m.presentDamage.Clear();
        ++windowUpdates_;
        m.presentAgain = dw != m.presentedWidth || dh != m.presentedHeight;
        m.presentedWidth = dw;
        m.presentedHeight = dh;
    } else if (unchanged) {
        m.presentDamage.Clear();
    }
    // A frame ends here: another thread may draw the next one.
    GiveBackContext();
}

bool GlBackend::ReadBack(std::vector<uint32_t>* pixels, uint32_t* width, uint32_t* height) {
    bool held;
    {
        std::lock_guard<std::mutex> lock(impl_->ownerMutex);
        held = impl_->owner == std::this_thread::get_id();
    }
    if (!MakeCurrent()) return false;
    struct GiveBack {
        GlBackend* b;
        bool held;
        ~GiveBack() {
            if (!held) b->GiveBackContext();  // a read between frames leaves the context free
        }
    } giveBack{this, held};
    Impl& m = *impl_;
    // The frame made so far is drawn; the rest of it, if any, is drawn as it comes.
    if (!m.held.commands.empty()) DrawHeldNow(true);
    std::vector<uint32_t> rows(static_cast<size_t>(m.width) * m.height);
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, static_cast<GLsizei>(m.width), static_cast<GLsizei>(m.height), GL_BGRA, GL_UNSIGNED_BYTE,
                 rows.data());
    for (uint32_t& p : rows) p |= 0xFF000000u;  // the back buffer has no alpha of its own
    pixels->swap(rows);
    *width = m.width;
    *height = m.height;
    return true;
}

}  // namespace platform
