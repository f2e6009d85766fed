#include "platform/gpu_gl.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/gl_draw_bounds.h"
#include "platform/gpu_gl_impl.h"
#include "platform/window.h"

namespace platform {

namespace {

// The contexts current on this thread: when it ends, one it still holds is given back (a thread
// hands the context over with ReleaseContext; one that ends without doing so leaves it free too).
struct ContextsOfThisThread {
    std::vector<std::weak_ptr<GlContextOwner>> owners;
    ~ContextsOfThisThread() {
        for (const std::weak_ptr<GlContextOwner>& w : owners) {
            const std::shared_ptr<GlContextOwner> o = w.lock();
            if (!o) continue;
            std::lock_guard<std::mutex> lock(o->mutex);
            if (!o->open || o->thread != std::this_thread::get_id()) continue;
            SDL_GL_MakeCurrent(nullptr, nullptr);
            o->thread = std::thread::id();
        }
    }
};

}  // namespace

// Called with the owner's lock held (or before anyone else can see it).
void GlBackend::TakeOwnership(const std::shared_ptr<GlContextOwner>& owner) {
    thread_local ContextsOfThisThread held;
    owner->thread = std::this_thread::get_id();
    std::erase_if(held.owners, [](const std::weak_ptr<GlContextOwner>& w) { return w.expired(); });
    for (const std::weak_ptr<GlContextOwner>& w : held.owners)
        if (w.lock() == owner) return;
    held.owners.push_back(owner);
}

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
    TakeOwnership(m.owner);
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
    {
        std::lock_guard<std::mutex> lock(impl_->owner->mutex);
        impl_->owner->open = false;
    }
    if (impl_->context) {
        // Deleting the context frees every object in it.
        if (SDL_GL_GetCurrentContext() == impl_->context) SDL_GL_MakeCurrent(impl_->window, nullptr);
        SDL_GL_DeleteContext(impl_->context);
    }
}

bool GlBackend::MakeCurrent() {
    Impl& m = *impl_;
    std::lock_guard<std::mutex> lock(m.owner->mutex);
    const auto self = std::this_thread::get_id();
    // The context stays current on its thread between frames, unless the thread made another
    // device's context current since.
    if (m.owner->thread == self)
        return SDL_GL_GetCurrentContext() == m.context || SDL_GL_MakeCurrent(m.window, m.context) == 0;
    if (m.owner->thread != std::thread::id()) return false;  // another thread is drawing a frame
    if (SDL_GL_MakeCurrent(m.window, m.context) != 0) return false;
    TakeOwnership(m.owner);
    return true;
}

void GlBackend::ReleaseContext() {
    {
        std::lock_guard<std::mutex> lock(impl_->owner->mutex);
        if (impl_->owner->thread != std::this_thread::get_id()) return;
    }
    // Another thread may draw next: what this one holds is drawn now (into this context, which
    // need not be the one current here if the thread drew on another device since), and the rest
    // of its frame as it comes.
    if (!impl_->held.commands.empty() && MakeCurrent()) DrawHeldNow(false);
    GiveBackContext();
}

void GlBackend::GiveBackContext() {
    Impl& m = *impl_;
    std::lock_guard<std::mutex> lock(m.owner->mutex);
    if (m.owner->thread != std::this_thread::get_id()) return;
    SDL_GL_MakeCurrent(m.window, nullptr);
    m.owner->thread = std::thread::id();
}

bool GlBackend::CreateTargets(uint32_t width, uint32_t height) {
    Impl& m = *impl_;
    DestroyTargets();
    m.width = width;
    m.height = height;
    m.changedSincePresent = true;
    m.colorUniform = m.depthUniform = false;
    m.ForgetFrames();
    if (!MakeFramebuffer(width, height, &m.fbo, &m.colorBuffer, &m.depthBuffer)) return false;
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

bool GlBackend::MakeFramebuffer(uint32_t width, uint32_t height, GLuint* fbo, GLuint* color, GLuint* depth) {
    glGenFramebuffers(1, fbo);
    glGenRenderbuffers(1, color);
    glGenRenderbuffers(1, depth);
    glBindRenderbuffer(GL_RENDERBUFFER, *color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glBindRenderbuffer(GL_RENDERBUFFER, *depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, *color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, *depth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GlBackend::DestroyTargets() {
    Impl& m = *impl_;
    DestroyPrefixCopy();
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
    // The copy of a frame's start is taken again after a Reset, from frames drawn after it.
    m.ForgetPrefixAndChanges();
    m.presentDamage.Add(PixelRect{0, 0, static_cast<int>(m.width), static_cast<int>(m.height)});
    bool ok = true;
    if (params.backBufferWidth != impl_->width || params.backBufferHeight != impl_->height)
        ok = CreateTargets(params.backBufferWidth, params.backBufferHeight);
    ReleaseContext();
    return ok;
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
    c.state.block = m.held.BlockFor(dev);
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
    c.boundsKnown = true;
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
    if (vertexBytes > Impl::kMaxDrawBytes || indexBytes > Impl::kMaxDrawBytes) return;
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
    if (Texture* tex = dev.texture0_; tex && (!tex->bits_.empty() || tex->glName_ || tex->fill_)) {
        const bool changes = !tex->glName_ || tex->uploadedGeneration_ != tex->generation_;
        if (changes && tex->glName_) {
            for (const Command& h : m.held.commands) {
                if (h.state.texture_ != tex->glName_) continue;
                DrawHeldNow(false);
                break;
            }
        }
        Upload(tex);
        tex->drawnAtPresent_ = dev.presents_;
        texture = tex->glName_;
        upload = tex->uploadId_;
    }
    Command& c = m.held.commands.emplace_back();
    c.state.Take(dev);
    c.state.block = m.held.BlockFor(dev);
    c.state.texture_ = texture;
    c.state.textureUpload_ = upload;
    c.state.textureOpaque_ = texture && dev.texture0_->glOpaque_;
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
    c.bounds = ViewportRect(dev.viewport_, m.width, m.height);  // the draw's own box when first asked for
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

bool GlBackend::ReadBack(std::vector<uint32_t>* pixels, uint32_t* width, uint32_t* height) {
    bool held;
    {
        std::lock_guard<std::mutex> lock(impl_->owner->mutex);
        held = impl_->owner->thread == std::this_thread::get_id();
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
    if (!pixels) {
        glFinish();
        return true;
    }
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
