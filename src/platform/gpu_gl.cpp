#include "platform/gpu_gl.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <thread>

#include "platform/gl_program_cache.h"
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
    // Draws held back that can change only the depth buffer, with the states they were made with.
    struct DepthDraw {
        PrimitiveType type = PrimitiveType::TriangleList;
        uint32_t fvf = 0, stride = 0, vertexCount = 0;
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
        uint32_t renderStates[kRsCount] = {};
        uint32_t stageStates[kTssCount] = {};
        Viewport viewport;
    };
    static constexpr size_t kMaxPendingDepthDraws = 64;
    std::vector<DepthDraw> pendingDepthDraws;
    // Vertices and indices stream through two buffers filled front to back and orphaned when
    // full, so that a frame of small draws allocates nothing.
    size_t vboUsed = 0, eboUsed = 0;
    static constexpr size_t kStreamSize = 4u << 20;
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
    m.pendingDepthDraws.clear();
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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, t->format_ == kFmtX8R8G8B8 ? GL_ONE : GL_ALPHA);
    t->uploadedGeneration_ = t->generation_;
}

void GlBackend::ApplyState(Device& dev, uint32_t fvf) {
    Impl& m = *impl_;
    const uint32_t* rs = dev.renderStates_;
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    const Viewport& vp = dev.viewport_;
    glViewport(static_cast<GLint>(vp.x), static_cast<GLint>(vp.y), static_cast<GLsizei>(vp.width),
               static_cast<GLsizei>(vp.height));
    glDepthRange(vp.minZ, vp.maxZ);
    glDisable(GL_SCISSOR_TEST);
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
    Texture* tex = dev.texture0_;
    const GlProgram& program = m.programs.Get(MakeGlProgramKey(fvf, rs, ts, tex != nullptr && !tex->bits_.empty()));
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
    glUniform1i(u.hasTexture, tex != nullptr && !tex->bits_.empty());
    glActiveTexture(GL_TEXTURE0);
    if (tex && !tex->bits_.empty()) {
        Upload(tex);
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

void GlBackend::Clear(Device& dev, uint32_t count, const Vec4* rects, uint32_t flags, Color color, float z) {
    Impl& m = *impl_;
    // A clear to the value the whole buffer already holds changes nothing; it needs no context.
    {
        std::lock_guard<std::mutex> lock(m.ownerMutex);
        const bool usable = m.owner == std::thread::id() || m.owner == std::this_thread::get_id();
        if (!usable) return;  // another thread is drawing a frame
        const Viewport& vp = dev.viewport_;
        const bool whole = (!count || !rects) && vp.x == 0 && vp.y == 0 && vp.width >= m.width && vp.height >= m.height;
        // Held-back depth draws do not count against a whole depth clear, which drops them.
        if ((flags & (kClearTarget | kClearZBuffer)) &&
            (!(flags & kClearTarget) || (m.colorUniform && m.uniformColor == color)) &&
            (!(flags & kClearZBuffer) ||
             (m.depthUniform && m.uniformDepth == z && (whole || m.pendingDepthDraws.empty())))) {
            if ((flags & kClearZBuffer) && whole) m.pendingDepthDraws.clear();
            return;
        }
    }
    if (!MakeCurrent()) return;
    DeleteDeadTextures(dev);
    const Viewport& vp = dev.viewport_;
    const bool whole = (!count || !rects) && vp.x == 0 && vp.y == 0 && vp.width >= m.width && vp.height >= m.height;
    // Held-back depth draws are overwritten by a whole depth clear, else they happen first.
    if ((flags & kClearZBuffer) && whole)
        m.pendingDepthDraws.clear();
    else if (flags & kClearZBuffer)
        FlushDepthDraws(dev);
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
    if (!bits) return;
    // A clear to the value the whole buffer already holds changes nothing: it is skipped, and so
    // is the present of a frame made only of such clears.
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
    auto clearRect = [&](int x1, int y1, int x2, int y2) {
        x1 = std::max<int>(x1, static_cast<int>(vp.x));
        y1 = std::max<int>(y1, static_cast<int>(vp.y));
        x2 = std::min<int>(x2, static_cast<int>(vp.x + vp.width));
        y2 = std::min<int>(y2, static_cast<int>(vp.y + vp.height));
        if (x2 <= x1 || y2 <= y1) return;
        glScissor(x1, y1, x2 - x1, y2 - y1);
        glClear(bits);
    };
    if (count && rects)
        for (uint32_t i = 0; i < count; ++i)
            clearRect(static_cast<int>(rects[i].x), static_cast<int>(rects[i].y), static_cast<int>(rects[i].z),
                      static_cast<int>(rects[i].w));
    else
        clearRect(0, 0, static_cast<int>(m.width), static_cast<int>(m.height));
    glDisable(GL_SCISSOR_TEST);
}

namespace {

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

bool GlBackend::LeavesColourAlone(const Device& dev, uint32_t fvf, const uint8_t* vertices, uint32_t stride,
                                  uint32_t vertexCount, bool* depthMayChange) {
    const uint32_t* rs = dev.renderStates_;
    if (!(fvf & kFvfXyzRhw) || !(fvf & kFvfDiffuse) || !rs[kRsAlphaBlendEnable] || rs[kRsSrcBlend] != kBlendSrcAlpha ||
        rs[kRsDestBlend] != kBlendInvSrcAlpha || !StageAlphaIsZero(dev.stageStates_))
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

void GlBackend::Draw(Device& dev, PrimitiveType type, const uint8_t* vertices, uint32_t stride, uint32_t vertexCount,
                     const uint16_t* indices, uint32_t indexCount) {
    Impl& m = *impl_;
    const uint32_t fvf = dev.fvf_;
    if (!(fvf & (kFvfXyz | kFvfXyzRhw)) || FvfStride(fvf) > stride) return;
    // A draw that cannot change a pixel's colour (every vertex fully transparent, blended over
    // the frame) leaves the frame as it is; when it cannot write depth either it is skipped.
    // One that may still write depth is held back: a whole depth clear that follows makes it
    // pointless (as in a frame of fading sprites at alpha 0); anything else that depends on the
    // depth buffer replays it first.
    bool depthMayChange = true;
    if (LeavesColourAlone(dev, fvf, vertices, stride, vertexCount, &depthMayChange)) {
        if (!depthMayChange) return;
        {
            std::lock_guard<std::mutex> lock(m.ownerMutex);
            const bool usable = m.owner == std::thread::id() || m.owner == std::this_thread::get_id();
            if (!usable) return;  // another thread is drawing a frame
            if (m.pendingDepthDraws.size() < Impl::kMaxPendingDepthDraws) {
                Impl::DepthDraw d;
                d.type = type;
                d.fvf = fvf;
                d.stride = stride;
                d.vertexCount = vertexCount;
                d.vertices.assign(vertices, vertices + static_cast<size_t>(vertexCount) * stride);
                if (indices) d.indices.assign(indices, indices + indexCount);
                std::memcpy(d.renderStates, dev.renderStates_, sizeof d.renderStates);
                std::memcpy(d.stageStates, dev.stageStates_, sizeof d.stageStates);
                d.viewport = dev.viewport_;
                m.pendingDepthDraws.push_back(std::move(d));
                return;
            }
        }
        // Too many held back: they and this one are drawn now (the colour stays as it is).
        if (!MakeCurrent()) return;
        DeleteDeadTextures(dev);
        FlushDepthDraws(dev);
        m.depthUniform = false;
        Submit(dev, type, fvf, vertices, stride, vertexCount, indices, indexCount);
        return;
    }
    if (!MakeCurrent()) return;
    DeleteDeadTextures(dev);
    FlushDepthDraws(dev);
    m.changedSincePresent = true;
    m.colorUniform = m.depthUniform = false;
    Submit(dev, type, fvf, vertices, stride, vertexCount, indices, indexCount);
}

void GlBackend::FlushDepthDraws(Device& dev) {
    Impl& m = *impl_;
    if (m.pendingDepthDraws.empty()) return;
    std::vector<Impl::DepthDraw> draws;
    draws.swap(m.pendingDepthDraws);
    m.depthUniform = false;
    // Replayed with the states they were made with and no texture (their alpha, which the alpha
    // test reads, is 0 either way), the colour buffer masked off.
    uint32_t rs[kRsCount], ts[kTssCount];
    std::memcpy(rs, dev.renderStates_, sizeof rs);
    std::memcpy(ts, dev.stageStates_, sizeof ts);
    const Viewport vp = dev.viewport_;
    const uint32_t fvf = dev.fvf_;
    Texture* texture = dev.texture0_;
    dev.texture0_ = nullptr;
    for (const Impl::DepthDraw& d : draws) {
        std::memcpy(dev.renderStates_, d.renderStates, sizeof rs);
        std::memcpy(dev.stageStates_, d.stageStates, sizeof ts);
        dev.viewport_ = d.viewport;
        dev.fvf_ = d.fvf;
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        Submit(dev, d.type, d.fvf, d.vertices.data(), d.stride, d.vertexCount, d.indices.empty() ? nullptr : d.indices.data(),
               static_cast<uint32_t>(d.indices.size()));
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    std::memcpy(dev.renderStates_, rs, sizeof rs);
    std::memcpy(dev.stageStates_, ts, sizeof ts);
    dev.viewport_ = vp;
    dev.fvf_ = fvf;
    dev.texture0_ = texture;
}

void GlBackend::Submit(Device& dev, PrimitiveType type, uint32_t fvf, const uint8_t* vertices, uint32_t stride,
                       uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount) {
    Impl& m = *impl_;
    ApplyState(dev, fvf);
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

void GlBackend::Present(Device& dev) {
    Impl& m = *impl_;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(m.window, &dw, &dh);
    // Nothing drawn since the last present, the window neither exposed nor resized: the window
    // still shows this frame, so it is not presented again. When no GL call was needed for the
    // frame, the context is not even taken.
    {
        std::lock_guard<std::mutex> lock(m.ownerMutex);
        const bool free = m.owner == std::thread::id();
        if (free && !m.changedSincePresent && dw == m.presentedWidth && dh == m.presentedHeight &&
            !PeekWindowRepaint())
            return;
    }
    if (!MakeCurrent()) return;
    DeleteDeadTextures(dev);
    const bool repaint = TakeWindowRepaint();
    const bool unchanged = !m.changedSincePresent && !repaint && dw == m.presentedWidth && dh == m.presentedHeight;
    if (dw > 0 && dh > 0 && !unchanged) {
        // The back buffer is kept; it is copied into its letterbox rectangle of the window,
        // scaled only when the sizes differ, and the bars around it are black.
        const PresentRect r = LetterboxRect(dw, dh, static_cast<int>(m.width), static_cast<int>(m.height));
        const bool sameSize = r.width == static_cast<int>(m.width) && r.height == static_cast<int>(m.height);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        if (r.width != dw || r.height != dh) {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        // Rows run top-down in the back buffer and bottom-up in the window.
        glBlitFramebuffer(0, 0, static_cast<GLint>(m.width), static_cast<GLint>(m.height), r.x, dh - r.y,
                          r.x + r.width, dh - r.y - r.height, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
        SDL_GL_SwapWindow(m.window);
        m.changedSincePresent = false;
        ++windowUpdates_;
        m.presentedWidth = dw;
        m.presentedHeight = dh;
    }
    // A frame ends here: another thread may draw the next one.
    ReleaseContext();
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
            if (!held) b->ReleaseContext();  // a read between frames leaves the context free
        }
    } giveBack{this, held};
    Impl& m = *impl_;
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
