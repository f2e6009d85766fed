// The held frame: a frame's commands are kept until it is presented, compared with the frame the
// back buffer holds, and drawn again only inside the rectangles where the two differ.

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/gpu_gl_impl.h"

namespace platform {

void GlBackend::Hold() {
    if (impl_->immediate) FlushHeld(false);
}

void GlBackend::DrawHeldNow(bool whole) {
    FlushHeld(whole);
    impl_->immediate = true;
    impl_->ForgetPrefix();
}

void GlBackend::FlushHeld(bool whole) {
    Impl& m = *impl_;
    if (m.held.commands.empty()) return;
    const bool comparable = whole && !m.immediate && m.frameClearedColor && m.frameClearedDepth;
    const PixelRect all{0, 0, static_cast<int>(m.width), static_cast<int>(m.height)};
    Impl::PrefixCopy& copy = m.prefix;
    DamageList damage, prefixDamage;
    bool fromCopy = false;  // each rectangle is put back from the copy, then the rest is run
    size_t copyAt = 0;      // where a frame drawn whole takes the copy; 0: nowhere
    if (comparable && m.shownValid) {
        // Where the frame differs from the one the buffer holds: the two lists are matched in
        // order (a command the same in both, or one of them left out or put in), and the
        // commands left unmatched, old and new, give the rectangles. Outside those every pixel
        // sees the same commands in the same order, so it comes out as the buffer holds it.
        const std::vector<Command>& a = m.shown.commands;
        const std::vector<Command>& b = m.held.commands;
        CommandMatch match(m.shown, m.held);
        auto same = [&](size_t i, size_t j) { return match.Same(i, j); };
        auto boundsA = [&](size_t k) { return m.shown.Bounds(a[k]).Within(all); };
        auto boundsB = [&](size_t k) { return m.held.Bounds(b[k]).Within(all); };
        const size_t common = std::min(a.size(), b.size());
        size_t i = 0;
        while (i < common && same(i, i)) ++i;
        const size_t firstChange = i;
        size_t j = i;
        constexpr size_t kLookAhead = 8;
        // Past half the buffer the frame is drawn whole; the rectangles only grow as commands
        // are added, so the rest of the lists need not be matched.
        auto overHalf = [&] { return damage.TotalArea() * 2 > DamageList::Area(all); };
        while (i < a.size() && j < b.size() && !overHalf()) {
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
            for (size_t k = 0; k < skipA; ++k) damage.Add(boundsA(i + k));
            for (size_t k = 0; k < skipB; ++k) damage.Add(boundsB(j + k));
            i += skipA;
            j += skipB;
        }
        for (; i < a.size() && !overHalf(); ++i) damage.Add(boundsA(i));
        for (; j < b.size() && !overHalf(); ++j) damage.Add(boundsB(j));
        // The copy holds this frame's start too when the commands before its place are the same.
        const bool samePrefix = copy.valid && firstChange >= copy.at && m.held.PieceStartsAt(copy.at);
        if (damage.Empty()) {
            // The buffer already holds this frame.
            if (copy.valid && !samePrefix) m.ForgetPrefix();
            std::swap(m.shown, m.held);
            m.held.Clear();
            return;
        }
        // Else, where the commands before the copy's place differ (command for command), the copy
        // is drawn again from this frame's start; those rectangles are redrawn too.
        bool repair = false;
        if (copy.valid && !samePrefix) {
            if (copy.at <= a.size() && copy.at <= b.size() && m.held.PieceStartsAt(copy.at)) {
                for (size_t k = firstChange; k < copy.at; ++k) {
                    if (same(k, k)) continue;
                    prefixDamage.Add(boundsA(k));
                    prefixDamage.Add(boundsB(k));
                }
            }
            repair = !prefixDamage.Empty();
            if (repair) {
                for (const PixelRect& r : prefixDamage.rects) damage.Add(r);
            } else {
                m.ForgetPrefix();
            }
        }
        if (damage.TotalArea() * 2 > DamageList::Area(all)) {
            // Past half the buffer: put back whole from the copy when that holds the frame's
            // start (a veil over a table that stays as it was), else drawn whole.
            damage.Clear();
            if (samePrefix) {
                damage.Add(all);
                fromCopy = true;
            } else {
                m.ForgetPrefix();
            }
        } else {
            fromCopy = samePrefix || repair;
        }
        // Frames the copy does not serve as it is, or serves from further back than they differ
        // (a veil changing over a table that stays): after a few in a row, one is drawn whole and
        // the copy taken where the earliest of them first differed.
        const size_t at = m.held.PieceStartAfterADraw(firstChange);
        if (samePrefix && at <= copy.at) {
            m.framesWithoutCopy = 0;
            m.firstChangeSeen = std::numeric_limits<size_t>::max();
        } else if (at == 0) {
            m.framesWithoutCopy = 0;
        } else {
            m.firstChangeSeen = std::min(m.firstChangeSeen, at);
            if (++m.framesWithoutCopy >= Impl::kFramesBeforeCopy) {
                copyAt = m.held.PieceStartAfterADraw(m.firstChangeSeen);
                m.framesWithoutCopy = 0;
                m.firstChangeSeen = std::numeric_limits<size_t>::max();
                damage.Clear();
                prefixDamage.Clear();
                fromCopy = repair = false;
                m.ForgetPrefix();
            }
        }
    }
    auto drawWhole = [&] {
        m.scissorOn = false;
        if (copyAt) {
            ExecuteCommands(m.held, false, 0, copyAt);
            TakePrefixCopy(copyAt);
            ExecuteCommands(m.held, false, copyAt);
        } else {
            ExecuteCommands(m.held, false);
        }
        m.presentDamage.Add(all);
        if (!m.immediate) redrawnPixels_ += static_cast<uint64_t>(DamageList::Area(all));  // once a frame
    };
    if (damage.Empty()) {
        drawWhole();
    } else {
        const Impl::Known start = m.TakeKnown();
        const CommandList& pending = start.pendingDepthDraws;
        auto restart = [&] { m.PutKnown(start); };
        // A draw that cannot reach the rectangle is not sent; what it does to the frame's
        // bookkeeping still happens.
        if (!prefixDamage.Empty()) {
            for (const PixelRect& r : prefixDamage.rects) {
                restart();
                m.scissorOn = true;
                m.scissor = r;
                ExecuteCommands(m.held, true, 0, copy.at);
                SavePrefixCopy(r);
            }
            copy.known = m.TakeKnown();
        }
        // Every rectangle is put back before any is drawn in, so that GL need not finish the
        // draws in one before the copy into the next (the rectangles do not overlap).
        if (fromCopy) {
            for (const PixelRect& r : damage.rects) {
                m.scissorOn = true;
                m.scissor = r;
                RestorePrefixCopy(r);
            }
            m.changedSincePresent = true;
        }
        for (size_t i = 0; i < damage.rects.size(); ++i) {
            m.scissorOn = true;
            m.scissor = damage.rects[i];
            if (fromCopy) {
                // The rectangle as the frame's first commands left it, then the rest of them.
                m.PutKnown(copy.known);
                ExecuteCommands(m.held, true, copy.at);
            } else {
                // The whole frame again inside the rectangle, from the frame's start.
                if (i > 0) restart();
                ExecuteCommands(m.held, true);
            }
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
        m.ForgetPrefixAndChanges();
    }
    m.held.Clear();
}

void GlBackend::TakePrefixCopy(size_t at) {
    Impl& m = *impl_;
    Impl::PrefixCopy& copy = m.prefix;
    if (!copy.fbo) {
        const bool complete = MakeFramebuffer(m.width, m.height, &copy.fbo, &copy.colorBuffer, &copy.depthBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
        if (!complete) {
            DestroyPrefixCopy();
            return;
        }
    }
    SavePrefixCopy(PixelRect{0, 0, static_cast<int>(m.width), static_cast<int>(m.height)});
    copy.valid = true;
    copy.at = at;
    copy.known = m.TakeKnown();
}

namespace {

// Colour and depth inside the rectangle from one framebuffer to the other (the scissor off, all
// of colour and depth written), then the back buffer bound again.
void CopyPixels(GLuint from, GLuint to, GLuint back, const PixelRect& r) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glBlitFramebuffer(r.x1, r.y1, r.x2, r.y2, r.x1, r.y1, r.x2, r.y2, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, back);
}

}  // namespace

void GlBackend::SavePrefixCopy(const PixelRect& r) {
    Impl& m = *impl_;
    CopyPixels(m.fbo, m.prefix.fbo, m.fbo, r);
    ApplyScissor();
}

void GlBackend::RestorePrefixCopy(const PixelRect& r) {
    Impl& m = *impl_;
    CopyPixels(m.prefix.fbo, m.fbo, m.fbo, r);
    ApplyScissor();
}

void GlBackend::DestroyPrefixCopy() {
    Impl& m = *impl_;
    Impl::PrefixCopy& copy = m.prefix;
    if (copy.fbo) glDeleteFramebuffers(1, &copy.fbo);
    if (copy.colorBuffer) glDeleteRenderbuffers(1, &copy.colorBuffer);
    if (copy.depthBuffer) glDeleteRenderbuffers(1, &copy.depthBuffer);
    copy.fbo = copy.colorBuffer = copy.depthBuffer = 0;
    m.ForgetPrefix();
}

}  // namespace platform
