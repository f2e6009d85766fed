// Running a held clear or draw into the back buffer, with what the backend knows of the buffer
// (a colour or depth that is one value all over) and the depth-only draws it holds back.

#include <cstring>

#include "platform/gl_draw_bounds.h"
#include "platform/gpu_gl_impl.h"

namespace platform {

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

const PixelRect& GlBackend::CommandList::Bounds(const Command& c) const {
    if (!c.boundsKnown) {
        const FrameState& s = c.state;
        c.bounds = DrawBounds(s.fvf_, Data(c), c.stride, c.vertexCount, Indices(c), c.indexCount, c.bounds, s.world_,
                              s.view_ * s.projection_, s.viewport_);
        c.boundsKnown = true;
    }
    return c.bounds;
}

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
    const StateBlock& block = list.Block(c);
    const uint8_t* vertices = list.Data(c);
    const uint16_t* indices = list.Indices(c);
    // A draw that cannot change a pixel's colour but may write depth is held back: a whole depth
    // clear that follows makes it pointless (as in a frame of fading sprites at alpha 0); anything
    // else that depends on the depth buffer draws it first.
    bool depthMayChange = true;
    if (LeavesColourAlone(block.renderStates_, block.stageStates_, s.fvf_, vertices, c.stride, c.vertexCount, &depthMayChange)) {
        if (!depthMayChange) return;
        CommandList& pending = m.pendingDepthDraws;
        if (pending.commands.size() < Impl::kMaxPendingDepthDraws) {
            Command& d = pending.commands.emplace_back(c);
            d.state.texture_ = 0;  // its alpha is 0 either way; the alpha test reads only that
            d.state.textureUpload_ = 0;
            d.state.block = pending.BlockLike(block);
            d.dataAt = pending.bytes.size();
            pending.bytes.insert(pending.bytes.end(), vertices, vertices + c.dataSize);
            return;
        }
        // Too many held back: they and this one are drawn now (the colour stays as it is).
        FlushDepthDraws();
        m.depthUniform = false;
        if (visible) Submit(s, block, c.type, vertices, c.stride, c.vertexCount, indices, c.indexCount);
        return;
    }
    FlushDepthDraws();
    m.changedSincePresent = true;
    m.colorUniform = m.depthUniform = false;
    if (visible) Submit(s, block, c.type, vertices, c.stride, c.vertexCount, indices, c.indexCount);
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
        Submit(d.state, draws.Block(d), d.type, vertices, d.stride, d.vertexCount, indices, d.indexCount);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    draws.Clear();
    std::swap(draws, m.pendingDepthDraws);  // keeps the list's storage
}

}  // namespace platform
