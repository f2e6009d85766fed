// The held frame: a frame's commands are kept until it is presented, compared with the frame the
// back buffer holds, and drawn again only inside the rectangles where the two differ.

#include <utility>

#include "platform/gpu_gl_impl.h"

namespace platform {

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
        ExecuteCommands(m.held, false);
        m.presentDamage.Add(all);
        if (!m.immediate) redrawnPixels_ += static_cast<uint64_t>(DamageList::Area(all));  // once a frame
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
            ExecuteCommands(m.held, true);
            m.presentDamage.Add(m.scissor);
            redrawnPixels_ += static_cast<uint64_t>(DamageList::Area(m.scissor));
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

}  // namespace platform
