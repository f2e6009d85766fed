// Presenting the back buffer: copied, scaled, into its letterbox rectangle of the window, whole
// or, when only part of it changed, only that part.

#include <vector>

#include "platform/gl_present_part.h"
#include "platform/gpu_gl_impl.h"
#include "platform/window.h"

namespace platform {

namespace {

// Sprites never draw the back buffer's row and column 0, so the window's first pixels, whose
// centres lie before texel 1's, show texel 1 alone. Column 0 becomes a copy of column 1 and then
// row 0 a copy of row 1 (the corner so holds texel (1, 1)): a plain copy of the picture then
// shows texel 1 there, one to one or filtered, since every texel it reads before texel 1's centre
// is texel 1. A side of one texel has no texel 1, so only the other side's copy is made. Both
// copies stay inside the back buffer (its two parts never overlap), which the driver does as a
// plain copy of memory, with no pass of drawing. The bound framebuffers change.
void CopyTexelOneIntoRowAndColumnZero(GLuint fbo, int width, int height) {
    if (width < 2 && height < 2) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glDisable(GL_SCISSOR_TEST);
    if (width >= 2) glBlitFramebuffer(1, 0, 2, height, 0, 0, 1, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (height >= 2) glBlitFramebuffer(0, 1, width, 2, 0, 0, width, 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

}  // namespace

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
        // The back buffer is kept; it is copied into its letterbox rectangle of the window,
        // scaled only when the sizes differ, and the bars around it are black. When only part of
        // it changed since a present to the same window, only that part is copied and shown.
        const int width = static_cast<int>(m.width), height = static_cast<int>(m.height);
        const PresentRect r = LetterboxRect(dw, dh, width, height);
        const GLenum filter = r.width == width && r.height == height ? GL_NEAREST : GL_LINEAR;
        std::vector<PresentPart> parts;
        bool partial = !repaint && !m.presentAgain && dw == m.presentedWidth && dh == m.presentedHeight &&
                       m.subBuffer->Available() && !m.presentDamage.Empty();
        int64_t shownArea = 0;
        bool edges = false;  // a change reaches row or column 0 or 1
        for (size_t i = 0; partial && i < m.presentDamage.rects.size(); ++i) {
            const PixelRect& damage = m.presentDamage.rects[i];
            PresentPart& part = parts.emplace_back();
            partial = PartOfPresent(damage, width, height, r, &part);
            shownArea += int64_t(part.shown.x2 - part.shown.x1) * (part.shown.y2 - part.shown.y1);
            edges = edges || damage.x1 <= 1 || damage.y1 <= 1;
        }
        partial = partial && shownArea * 2 <= int64_t(r.width) * r.height;
        // Row and column 0 hold copies of row and column 1 since the last present, unless a
        // change reached them.
        if (!partial || edges) CopyTexelOneIntoRowAndColumnZero(m.fbo, width, height);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        if (partial) {
            // Rows run top-down in the back buffer and bottom-up in the window. Each part's copy
            // writes only the pixels it shows. Every part is copied before any is shown, so that
            // one flush serves them all.
            glEnable(GL_SCISSOR_TEST);
            for (const PresentPart& part : parts) {
                glScissor(r.x + part.shown.x1, dh - r.y - part.shown.y2, part.shown.x2 - part.shown.x1,
                          part.shown.y2 - part.shown.y1);
                glBlitFramebuffer(part.source.x1, part.source.y1, part.source.x2, part.source.y2, r.x + part.blit.x1,
                                  dh - r.y - part.blit.y1, r.x + part.blit.x2, dh - r.y - part.blit.y2,
                                  GL_COLOR_BUFFER_BIT, filter);
            }
            glDisable(GL_SCISSOR_TEST);
            for (const PresentPart& part : parts)
                m.subBuffer->Copy(r.x + part.shown.x1, dh - r.y - part.shown.y2, part.shown.x2 - part.shown.x1,
                                  part.shown.y2 - part.shown.y1);
        } else {
            glDisable(GL_SCISSOR_TEST);
            if (r.width != dw || r.height != dh) {
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            glBlitFramebuffer(0, 0, width, height, r.x, dh - r.y, r.x + r.width, dh - r.y - r.height,
                              GL_COLOR_BUFFER_BIT, filter);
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
