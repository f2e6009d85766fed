// Presenting the back buffer: drawn, scaled, into its letterbox rectangle of the window in one
// pass, whole or, when only part of it changed, only that part.

#include <vector>

#include "platform/gl_present_part.h"
#include "platform/gl_program_cache.h"
#include "platform/gpu_gl_impl.h"
#include "platform/window.h"

namespace platform {

namespace {

// The picture's quads, in GL window coordinates (from the bottom left), with the back buffer's
// coordinates in texels (rows from the top) at their corners.
const char* kPresentVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aTex;
uniform vec2 uWindow;     // the drawable's size
uniform vec2 uTexelSize;  // one texel in texture coordinates
noperspective out vec2 vTex;
void main() {
    gl_Position = vec4(aPos / uWindow * 2.0 - 1.0, 0.0, 1.0);
    vTex = aTex * uTexelSize;
}
)";

// A pixel shows the back buffer at the point under its centre: the texel there (one to one) or
// the blend of the four around it (scaled), as the sampler filters. The shader only samples
// (the software rasteriser shades that with less work than a sample after arithmetic on its
// coordinate); the hold at texel 1 is in the quads.
const char* kPresentFragment = R"(#version 330 core
noperspective in vec2 vTex;
uniform sampler2D uPicture;
out vec4 colour;
void main() { colour = texture(uPicture, vTex); }
)";

// One quad as two triangles: window x from x1 to x2 and y from bottom to top, texels u1 to u2 and
// v at the bottom to v at the top.
float* PutQuad(float* q, float x1, float x2, float bottom, float top, float u1, float u2, float vBottom, float vTop) {
    const float v[] = {x1, bottom, u1, vBottom, x2, bottom, u2, vBottom, x1, top, u1, vTop,
                       x1, top,    u1, vTop,    x2, bottom, u2, vBottom, x2, top, u2, vTop};
    for (float f : v) *q++ = f;
    return q;
}

}  // namespace

bool GlBackend::CreatePresentProgram() {
    Impl& m = *impl_;
    m.presentProgram = LinkShaderProgram(kPresentVertex, kPresentFragment);
    if (!m.presentProgram) return false;
    glUseProgram(m.presentProgram);
    glUniform1i(glGetUniformLocation(m.presentProgram, "uPicture"), 0);
    m.presentWindow = glGetUniformLocation(m.presentProgram, "uWindow");
    m.presentTexelSize = glGetUniformLocation(m.presentProgram, "uTexelSize");
    glUseProgram(0);
    glGenVertexArrays(1, &m.presentVao);
    glGenBuffers(1, &m.presentVbo);
    glBindVertexArray(m.presentVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.presentVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glBindVertexArray(0);
    glGenSamplers(2, m.presentSamplers);
    for (int i = 0; i < 2; ++i) {
        const GLint filter = i == 0 ? GL_NEAREST : GL_LINEAR;
        glSamplerParameteri(m.presentSamplers[i], GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(m.presentSamplers[i], GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(m.presentSamplers[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(m.presentSamplers[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return true;
}

void GlBackend::DrawPicture(const PresentRect& r, int dw, int dh, const PixelRect* parts, size_t count) {
    Impl& m = *impl_;
    const int width = static_cast<int>(m.width), height = static_cast<int>(m.height);
    const float w = float(width), h = float(height);
    // Sprites never draw row and column 0, so nothing before texel 1's centre is read: the first
    // pixels, whose centres lie before it, show texel 1 alone. The picture is four quads: the body,
    // mapped straight on, from the first pixel whose centre lies at or after texel 1's centre, and
    // the left columns, the top rows and their corner before it, held at texel 1's centre.
    const int columns = PixelsShowingTexelOne(width, r.width), rows = PixelsShowingTexelOne(height, r.height);
    const float x1 = float(r.x), xb = float(r.x + columns), x2 = float(r.x + r.width);
    const float top = float(dh - r.y), yb = float(dh - r.y - rows), bottom = float(dh - r.y - r.height);
    const float ub = w * float(columns) / float(r.width), vb = h * float(rows) / float(r.height);
    float quad[4 * 24];
    float* q = PutQuad(quad, xb, x2, bottom, yb, ub, w, h, vb);
    q = PutQuad(q, x1, xb, bottom, yb, 1.5f, 1.5f, h, vb);
    q = PutQuad(q, xb, x2, yb, top, ub, w, 1.5f, 1.5f);
    PutQuad(q, x1, xb, yb, top, 1.5f, 1.5f, 1.5f, 1.5f);
    const bool oneToOne = r.width == static_cast<int>(m.width) && r.height == static_cast<int>(m.height);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, dw, dh);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(m.presentProgram);
    glUniform2f(m.presentWindow, float(dw), float(dh));
    glUniform2f(m.presentTexelSize, 1.0f / w, 1.0f / h);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m.colorBuffer);
    glBindSampler(0, m.presentSamplers[oneToOne ? 0 : 1]);
    glBindVertexArray(m.presentVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.presentVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
    if (!parts) {
        glDisable(GL_SCISSOR_TEST);
        glDrawArrays(GL_TRIANGLES, 0, 24);
    } else {
        // The whole picture's quads each time, so that every pixel is drawn exactly as a whole
        // present draws it.
        glEnable(GL_SCISSOR_TEST);
        for (size_t i = 0; i < count; ++i) {
            const PixelRect& p = parts[i];
            glScissor(r.x + p.x1, dh - r.y - p.y2, p.x2 - p.x1, p.y2 - p.y1);
            glDrawArrays(GL_TRIANGLES, 0, 24);
        }
        glDisable(GL_SCISSOR_TEST);
    }
    glBindVertexArray(0);
    // The back buffer is drawn into next: its texture leaves the unit.
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GlBackend::Present(Device& dev) {
    Impl& m = *impl_;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(m.window, &dw, &dh);
    // Nothing drawn since the last present, the window neither exposed nor resized: the window
    // still shows this frame, so it is not presented again, and no GL call is made. (A thread
    // holding commands holds the context.)
    {
        std::lock_guard<std::mutex> lock(m.owner->mutex);
        const std::thread::id owner = m.owner->thread;
        const bool free = owner == std::thread::id() || (owner == std::this_thread::get_id() && m.held.commands.empty());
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
        // The back buffer is kept; it is drawn into its letterbox rectangle of the window,
        // scaled only when the sizes differ, and the bars around it are black. When only part of
        // it changed since a present to the same window, only that part is drawn and shown.
        const PresentRect r = LetterboxRect(dw, dh, static_cast<int>(m.width), static_cast<int>(m.height));
        std::vector<PixelRect> shown;
        bool partial = !repaint && !m.presentAgain && dw == m.presentedWidth && dh == m.presentedHeight &&
                       m.subBuffer->Available() &&
                       !m.presentDamage.Empty();
        int64_t shownArea = 0;
        for (size_t i = 0; partial && i < m.presentDamage.rects.size(); ++i) {
            PresentPart part;
            partial = PartOfPresent(m.presentDamage.rects[i], static_cast<int>(m.width), static_cast<int>(m.height), r, &part);
            shown.push_back(part.shown);
            shownArea += int64_t(part.shown.x2 - part.shown.x1) * (part.shown.y2 - part.shown.y1);
        }
        if (partial && shownArea * 2 <= int64_t(r.width) * r.height) {
            // Every part is drawn before any is shown, so that one flush serves them all.
            DrawPicture(r, dw, dh, shown.data(), shown.size());
            for (const PixelRect& p : shown)
                m.subBuffer->Copy(r.x + p.x1, dh - r.y - p.y2, p.x2 - p.x1, p.y2 - p.y1);
        } else {
            if (r.width != dw || r.height != dh) {
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
                glDisable(GL_SCISSOR_TEST);
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            DrawPicture(r, dw, dh, nullptr, 0);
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
    // The context stays with this thread, which most likely draws the next frame too (taking it
    // again would cost every frame); a thread hands it over with ReleaseContext.
}

}  // namespace platform
