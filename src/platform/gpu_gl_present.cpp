// Presenting the back buffer: scaled into its letterbox rectangle of the window, whole or, when
// only part of it changed, only that part.

#include <algorithm>
#include <numeric>
#include <vector>

#include "platform/gpu_gl_impl.h"
#include "platform/window.h"

namespace platform {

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

}  // namespace platform
