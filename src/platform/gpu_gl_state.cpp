// Sending one draw to GL: the device state it was made with becomes GL state and uniforms, and
// its vertices and indices stream through the backend's buffers.

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/gpu_gl_impl.h"

namespace platform {

namespace {

// A factor outside the ten cases becomes GL_ONE, so an unknown value still gives glBlendFunc
// something valid. The same table serves source and destination.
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

// The always-pass comparison has no case of its own: it and unknown values fall to GL_ALWAYS, so
// they reject nothing.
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
    // Reached only by a value that is none of the enumerators; without a default case in the
    // switch, compilers can warn when a new enumerator is left out.
    return GL_TRIANGLES;
}

// Clamp and mirror are matched by value; other modes repeat.
GLint AddressMode(uint32_t a) {
    if (a == kTaddressClamp) return GL_CLAMP_TO_EDGE;
    if (a == kTaddressMirror) return GL_MIRRORED_REPEAT;
    return GL_REPEAT;
}

// One switch for the whole process. It is atomic because a thread may set it while another draws;
// AlphaIsOne reads it relaxed, since no other data is published through it.
std::atomic<bool> opaqueUnblended{true};

// Whether the argument of stage 0 has alpha 1: the texture's proven so, the texture factor's
// read, the diffuse colour's given (the shader's reading of the arguments).
bool ArgAlphaIsOne(uint32_t arg, bool textureOpaque, uint32_t tFactor, bool diffuseOpaque) {
    if (arg == kTaTexture) return textureOpaque;
    // The factor is packed as 0xAARRGGBB, so 0xFF804020 >> 24 is 0xFF and counts as alpha 1, while
    // 0xFE804020 does not.
    if (arg == kTaTFactor) return (tFactor >> 24) == 0xFF;
    return diffuseOpaque;
}

// Whether every vertex's colour at byte `at` has alpha 255.
bool VertexAlphasOpaque(const uint8_t* vertices, uint32_t stride, uint32_t count, size_t at) {
    // Costs a walk over the vertices, ended by the first one that is not opaque. Alpha is the
    // fourth byte of a colour stored as B, G, R, A. With no vertices the answer is true.
    for (uint32_t i = 0; i < count; ++i)
        if (vertices[static_cast<size_t>(i) * stride + at + 3] != 0xFF) return false;
    return true;
}

// Tells whether a fragment of alpha 255 survives the test. The reference is cut to its low byte,
// as ApplyState does for the shader, so 0x1FF means 255. Greater with reference 254 passes, with
// 255 it fails; less fails for each reference, since none exceeds 255.
bool AlphaTestPasses255(uint32_t func, uint32_t ref) {
    ref &= 0xFF;
    switch (func) {
        case kCmpNever: return false;
        case kCmpLess: return 255 < ref;
        case kCmpEqual: return ref == 255;
        case kCmpLessEqual: return ref == 255;
        case kCmpGreater: return ref < 255;
        case kCmpNotEqual: return ref != 255;
        case kCmpGreaterEqual: return true;
        default: return true;
    }
}

}  // namespace

void GlBackend::SetOpaqueDrawsUnblendedForTesting(bool on) { opaqueUnblended.store(on); }

// A proof, not a guess: false means only that alpha 1 is not certain, and costs speed, while a
// wrong true would change the picture. A new alpha operation or colour source must therefore stay
// false until its result is shown to be 1. The key is built from the same vertex format, states
// and texture that Submit hands to ApplyState, so the reasoning follows the program that draws.
bool GlBackend::AlphaIsOne(const FrameState& s, const StateBlock& block, const uint8_t* vertices, uint32_t stride,
                           uint32_t vertexCount) {
    const uint32_t* rs = block.renderStates_;
    const uint32_t* ts = block.stageStates_;
    const uint32_t fvf = s.fvf_;
    if (!opaqueUnblended.load(std::memory_order_relaxed)) return false;
    const GlProgramKey key = MakeGlProgramKey(fvf, rs, ts, s.texture_ != 0);
    // The diffuse colour's alpha: the vertices', or 1 without them; lit, the material's or the
    // vertices' as the material source says.
    const size_t diffuseAt = ((fvf & kFvfXyzRhw) ? 16 : 12) + ((fvf & kFvfNormal) ? 12 : 0);
    // The offset above skips the position and a normal if there is one: untransformed with a
    // normal it is 12 + 12 = 24, so alpha is byte 27 of the vertex; pretransformed without a
    // normal it is 16, and alpha is byte 19.
    bool diffuseOpaque;
    // Lit, the material's alpha must be exactly 1; a source other than material or vertex diffuse
    // is not examined and counts as unproven.
    if (key.lighting) {
        if (key.diffuseSource == 0)
            diffuseOpaque = s.material_.diffuse.a == 1.0f;
        else if (key.diffuseSource == 1)
            diffuseOpaque = VertexAlphasOpaque(vertices, stride, vertexCount, diffuseAt);
        else
            return false;
    } else {
        diffuseOpaque = !(fvf & kFvfDiffuse) || VertexAlphasOpaque(vertices, stride, vertexCount, diffuseAt);
    }
    // Without a texture the shader reads (1, 1, 1, 1) in its place.
    const bool textureOpaque = s.texture_ == 0 || s.textureOpaque_;
    const uint32_t tf = rs[kRsTextureFactor];
    switch (key.alphaOp) {
        // With the stage's alpha operation off, the diffuse alpha goes through unchanged.
        case kTopDisable: return diffuseOpaque;
        case kTopSelectArg1: return ArgAlphaIsOne(key.alphaArg1, textureOpaque, tf, diffuseOpaque);
        case kTopSelectArg2: return ArgAlphaIsOne(key.alphaArg2, textureOpaque, tf, diffuseOpaque);
        case kTopModulate:
        case kTopModulate2x:
        case kTopAdd:  // 1 * 1, min(2 * 1 * 1, 1) and min(1 + 1, 1) are all 1
            return ArgAlphaIsOne(key.alphaArg1, textureOpaque, tf, diffuseOpaque) &&
                   ArgAlphaIsOne(key.alphaArg2, textureOpaque, tf, diffuseOpaque);
        // Other operations can give less than 1 even from opaque arguments (a subtraction gives 1
        // - 1 = 0), so they are not claimed.
        default: return false;
    }
}

// Rectangles are half-open, so the size is a plain difference: (10, 20) to (110, 70) gives 100 by
// 50. No row is flipped, unlike in Present, because the back buffer is held top-down. Present
// switches the test off, so it has to be set again before drawing.
void GlBackend::ApplyScissor() {
    Impl& m = *impl_;
    if (!m.scissorOn) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(m.scissor.x1, m.scissor.y1, m.scissor.x2 - m.scissor.x1, m.scissor.y2 - m.scissor.y1);
}

// Sets what the draw needs from the recorded state, without relying on what an earlier draw left
// behind. The context must be current, and `opaque` must have been worked out for this draw's own
// vertices, as Submit does: a true carried over from another draw could drop blending that is
// needed.
void GlBackend::ApplyState(const FrameState& dev, const StateBlock& block, uint32_t fvf, bool opaque) {
    Impl& m = *impl_;
    // A source of alpha 1 blended over by its own alpha is the source itself, and an alpha test
    // that 255 passes keeps every fragment: both are turned off, which draws the same pixels
    // with less work.
    uint32_t rs[kRsCount];
    // A copy, so that the two switches changed below hold for this draw alone and the recorded
    // block stays as it was.
    std::memcpy(rs, block.renderStates_, sizeof rs);
    if (opaque) {
        // Only this pair reduces to the source: src * 1 + dst * (1 - 1). With one and one, for
        // example, the destination would still be added, so blending has to stay on.
        if (rs[kRsAlphaBlendEnable] && rs[kRsSrcBlend] == kBlendSrcAlpha && rs[kRsDestBlend] == kBlendInvSrcAlpha)
            rs[kRsAlphaBlendEnable] = 0;
        // A test that 255 fails is left on: it has to discard the fragments.
        if (rs[kRsAlphaTestEnable] && AlphaTestPasses255(rs[kRsAlphaFunc], rs[kRsAlphaRef])) rs[kRsAlphaTestEnable] = 0;
    }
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
    // With the depth test disabled GL does not write depth either, whatever the mask set below
    // says.
    if (rs[kRsZEnable]) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(CompareFunc(rs[kRsZFunc]));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // The mask outlives this draw and also governs glClear, so code that clears depth must set it
    // first.
    glDepthMask(rs[kRsZWriteEnable] ? GL_TRUE : GL_FALSE);
    // The back buffer holds its rows top-down (row 0 is the top of the picture), as the screen
    // does, so GL's window space is the screen mirrored: a face clockwise on screen is
    // counter-clockwise there. Pixels on a left or top edge are drawn, as on screen.
    if (rs[kRsCullMode] == kCullNone) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Culling counter-clockwise faces keeps those clockwise on screen, which are
        // counter-clockwise to GL: hence GL_CCW as the front. Swapping the two would show the far
        // sides of closed models.
        glFrontFace(rs[kRsCullMode] == kCullCcw ? GL_CCW : GL_CW);
    }
    glPolygonMode(GL_FRONT_AND_BACK, rs[kRsFillMode] == 2 ? GL_LINE : rs[kRsFillMode] == 1 ? GL_POINT : GL_FILL);

    const uint32_t* ts = block.stageStates_;
    // The key comes from the adjusted copy, so the program matches the state really set. A key met
    // for the first time builds its program here.
    const GlProgram& program = m.programs.Get(MakeGlProgramKey(fvf, rs, ts, dev.texture_ != 0));
    glUseProgram(program.name);
    const GlProgramUniforms& u = program.uniforms;
    const bool pre = (fvf & kFvfXyzRhw) != 0;
    glUniform1i(u.pretransformed, pre);
    // The shader gets a size of at least 1, even where the viewport's is 0.
    glUniform4f(u.viewport, float(vp.x), float(vp.y), float(std::max(vp.width, 1u)), float(std::max(vp.height, 1u)));
    glUniform1i(u.hasNormal, (fvf & kFvfNormal) != 0);
    glUniform1i(u.hasDiffuse, (fvf & kFvfDiffuse) != 0);
    glUniform1i(u.hasSpecular, (fvf & kFvfSpecular) != 0);
    // Pretransformed vertices need neither matrices nor lights. Uniforms belong to the program and
    // keep their last values, so the ones skipped here are stale for such a draw.
    if (!pre) {
        // Row-vector matrices read column-major are their transposes: M * v in the shader is v * M.
        glUniformMatrix4fv(u.world, 1, GL_FALSE, &dev.world_.m[0][0]);
        // Row vectors meet the view first and the projection second, so the product has to be in
        // this order. Multiplying here does it once per draw instead of once per vertex.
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
            // Unpacks 0xAARRGGBB into red, green, blue, alpha: 0xFF804020 gives about 0.502,
            // 0.251, 0.125 and 1.
            glUniform4f(u.ambient, ((amb >> 16) & 0xFF) / 255.0f, ((amb >> 8) & 0xFF) / 255.0f, (amb & 0xFF) / 255.0f,
                        (amb >> 24) / 255.0f);
            float dirs[8][3], diffuse[8][4], ambient[8][4];
            // Lights are packed to the front: with directional lights enabled in slots 0 and 5 and
            // one of another type in slot 1, n ends as 2 and slot 5 lands in entry 1. Lights that
            // are not directional add nothing. The loop's bound must match the size of the arrays.
            int n = 0;
            for (int i = 0; i < 8; ++i) {
                if (!block.lightEnabled_[i] || block.lights_[i].type != LightType::Directional) continue;
                const Light& l = block.lights_[i];
                // Unit length, so that the length of the given direction does not act as a
                // brightness.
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
            // Sent even when 0, or the program would go on using the count of an earlier draw; the
            // arrays are then unset and are not sent.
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
    // Without a texture the old binding may stay, since hasTexture tells the shader to read white
    // instead.
    if (dev.texture_) {
        glBindTexture(GL_TEXTURE_2D, dev.texture_);
        // A sampler object overrides the texture's own wrap and filter settings, so one texture
        // can be drawn in different modes. The one sampler is shared by the draws, so its four
        // settings are written again for each textured one.
        glBindSampler(0, m.sampler);
        glSamplerParameteri(m.sampler, GL_TEXTURE_WRAP_S, AddressMode(ts[kTssAddressU]));
        glSamplerParameteri(m.sampler, GL_TEXTURE_WRAP_T, AddressMode(ts[kTssAddressV]));
        // Anisotropic filtering is drawn as plain linear: every texture has one level, and there
        // an anisotropic sampler only averages thin strokes away on faces drawn small.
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
    // Read from the adjusted copy: an opaque draw whose test would pass arrives here with it off.
    glUniform1i(u.alphaTest, rs[kRsAlphaTestEnable] != 0);
    glUniform1i(u.alphaFunc, static_cast<GLint>(rs[kRsAlphaFunc]));
    // Sent on the 0 to 255 scale, not divided as the colours are: a reference of 128 arrives as
    // 128.0.
    glUniform1f(u.alphaRef, static_cast<float>(rs[kRsAlphaRef] & 0xFF));
}

// Proves opacity, sets state, streams the vertices, describes their layout, streams the indices if
// there are some, then draws. The context must be current and stride must not be 0, as it is
// divided by. GL copies both arrays during the call, so the caller may reuse its memory
// afterwards.
void GlBackend::Submit(const FrameState& s, const StateBlock& block, PrimitiveType type, const uint8_t* vertices,
                       uint32_t stride, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount) {
    Impl& m = *impl_;
    const uint32_t fvf = s.fvf_;
    ApplyState(s, block, fvf, AlphaIsOne(s, block, vertices, stride, vertexCount));
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    // Widened before multiplying, so that a large count cannot wrap in 32 bits and slip under the
    // limit.
    const size_t bytes = static_cast<size_t>(vertexCount) * stride;
    if (bytes > Impl::kMaxDrawBytes) return;
    // Aligned to the stride so that the draw can start at a whole vertex.
    size_t start = (m.vboUsed + stride - 1) / stride * stride;
    // With stride 24 and 100 bytes used, the start is 123 / 24 * 24 = 120. When the draw does not
    // fit, glBufferData with no data gives fresh storage, and draws still pending keep the old. A
    // draw of 3 MiB gets 3 MiB and leaves vboUsed there, so the next one exceeds the stream size
    // and brings the buffer back to 1 MiB.
    if (start + bytes > Impl::kStreamSize) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max(bytes, Impl::kStreamSize)), nullptr,
                     GL_STREAM_DRAW);
        start = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(start), static_cast<GLsizeiptr>(bytes), vertices);
    m.vboUsed = start + bytes;
    // Walks the fields in the order they lie in a vertex, so the calls below must keep that order.
    // An absent field takes no room: with position, normal and texture coordinates the offsets are
    // start, start + 12 and start + 24.
    uintptr_t offset = start;
    auto attrib = [&](GLuint index, bool present, GLint size, GLenum kind, GLboolean norm, uint32_t bytes) {
        if (present) {
            glEnableVertexAttribArray(index);
            glVertexAttribPointer(index, size, kind, norm, static_cast<GLsizei>(stride), reinterpret_cast<void*>(offset));
            offset += bytes;
        } else {
            // The vertex array object is shared by the draws, so an array left enabled by an
            // earlier one would be read through an outdated pointer.
            glDisableVertexAttribArray(index);
        }
    };
    if (fvf & kFvfXyzRhw) {
        attrib(0, true, 4, GL_FLOAT, GL_FALSE, 16);
    } else {
        attrib(0, true, 3, GL_FLOAT, GL_FALSE, 12);
    }
    attrib(1, fvf & kFvfNormal, 3, GL_FLOAT, GL_FALSE, 12);
    // GL_BGRA takes the bytes B, G, R, A and hands the shader red first; GL accepts it only with
    // normalized values.
    attrib(2, fvf & kFvfDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
    attrib(3, fvf & kFvfSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
    attrib(4, fvf & kFvfTex1, 2, GL_FLOAT, GL_FALSE, 8);
    // A disabled array reads this constant instead. White with alpha 1 is what AlphaIsOne assumes
    // for vertices without a colour; black specular adds nothing.
    if (!(fvf & kFvfDiffuse)) glVertexAttrib4f(2, 1, 1, 1, 1);
    if (!(fvf & kFvfSpecular)) glVertexAttrib4f(3, 0, 0, 0, 0);
    ++sentDraws_;
    // A frame of many draws is handed to the driver in parts: a software rasteriser fills the
    // pixels of the draws sent so far on its own threads while the rest are sent.
    if (++m.drawsSinceFlush >= Impl::kDrawsPerFlush) {
        m.drawsSinceFlush = 0;
        // Hands over the draws issued before this one, whose own call comes below, and does not
        // wait for them to finish.
        glFlush();
    }
    if (indices) {
        // The index buffer binding is part of the vertex array object, so it must be made while
        // that is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
        const size_t ibytes = static_cast<size_t>(indexCount) * sizeof(uint16_t);
        if (ibytes > Impl::kMaxDrawBytes) return;
        // Rounded up to a multiple of 4: 6 bytes used gives 9 & ~3 = 8. The fresh-storage rule is
        // the same as for vertices.
        size_t istart = (m.eboUsed + 3) & ~size_t(3);
        if (istart + ibytes > Impl::kStreamSize) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max(ibytes, Impl::kStreamSize)),
                         nullptr, GL_STREAM_DRAW);
            istart = 0;
        }
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(istart), static_cast<GLsizeiptr>(ibytes), indices);
        m.eboUsed = istart + ibytes;
        // The last argument is a byte offset into the index buffer, not an address. Indices count
        // from this draw's first vertex, because the attribute pointers already include its start;
        // that is also why glDrawArrays begins at 0.
        glDrawElements(PrimitiveMode(type), static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                       reinterpret_cast<void*>(istart));
    } else {
        glDrawArrays(PrimitiveMode(type), 0, static_cast<GLsizei>(vertexCount));
    }
    glBindVertexArray(0);
}

}  // namespace platform
