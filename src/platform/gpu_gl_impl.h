#pragma once
// What the GL backend keeps: its context, buffers, programs, and what it knows of the frames
// it holds and shows.

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstddef>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gl_damage.h"
#include "platform/gl_program_cache.h"
#include "platform/glx_sub_buffer_copy.h"
#include "platform/gpu_gl_frame.h"

namespace platform {

// Which thread the context is current on, shared with the threads that took it: one that ends
// while the context is current on it gives it back.
struct GlContextOwner {
    std::mutex mutex;
    std::thread::id thread;  // none when the context is free
    bool open = true;        // false once the context is deleted
};

struct GlBackend::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::shared_ptr<GlContextOwner> owner = std::make_shared<GlContextOwner>();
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
    // What is known of the buffer at a point of a frame, to go on from there again.
    struct Known {
        bool colorUniform = false, depthUniform = false;
        Color uniformColor = 0;
        float uniformDepth = 0.0f;
        CommandList pendingDepthDraws;
    };
    Known TakeKnown() const { return Known{colorUniform, depthUniform, uniformColor, uniformDepth, pendingDepthDraws}; }
    void PutKnown(const Known& k) {
        colorUniform = k.colorUniform;
        depthUniform = k.depthUniform;
        uniformColor = k.uniformColor;
        uniformDepth = k.uniformDepth;
        pendingDepthDraws = k.pendingDepthDraws;
    }
    // A copy of the back buffer, colour and depth, as it stood after the first `at` commands of
    // the frame it holds (`shown`), with what was known of the buffer then. The small things that
    // change from frame to frame (the cursor, small animations) are drawn late in a frame, over
    // big draws: a frame whose first `at` commands are those is drawn again inside a rectangle
    // from the copy, running only the commands after them. It is taken in a frame drawn whole,
    // where the last few frames drawn in part first differed from the ones before.
    struct PrefixCopy {
        GLuint fbo = 0, colorBuffer = 0, depthBuffer = 0;
        bool valid = false;
        size_t at = 0;
        Known known;
    };
    PrefixCopy prefix;
    static constexpr int kFramesBeforeCopy = 4;
    int framesWithoutCopy = 0;  // frames drawn in part lately that the copy did not serve
    size_t firstChangeSeen = std::numeric_limits<size_t>::max();  // the earliest place they differed
    // Vertices and indices stream through two buffers filled front to back and orphaned when
    // full, so that a frame of small draws allocates nothing.
    size_t vboUsed = 0, eboUsed = 0;
    // A draw group's merged vertices and indices, kept between frames.
    std::vector<uint8_t> groupVertices;
    std::vector<uint16_t> groupIndices;
    static constexpr uint32_t kDrawsPerFlush = 48;
    uint32_t drawsSinceFlush = 0;
    // The stream buffers' size; a larger draw, up to the largest one sent, gets storage of its own
    // size, which the next draw replaces with the stream size again.
    static constexpr size_t kStreamSize = 1u << 20;
    static constexpr size_t kMaxDrawBytes = 4u << 20;
    void ForgetFrames() {
        presentDamage.Clear();
        presentDamage.Add(PixelRect{0, 0, static_cast<int>(width), static_cast<int>(height)});
        held.Clear();
        shown.Clear();
        pendingDepthDraws.Clear();
        shownValid = false;
        ForgetPrefixAndChanges();
        frameDrew = frameClearedColor = frameClearedDepth = immediate = false;
    }
    void ForgetPrefix() {
        prefix.valid = false;
        prefix.known.pendingDepthDraws.Clear();
    }
    // ... and where the frames before differed.
    void ForgetPrefixAndChanges() {
        ForgetPrefix();
        framesWithoutCopy = 0;
        firstChangeSeen = std::numeric_limits<size_t>::max();
    }
};

}  // namespace platform
