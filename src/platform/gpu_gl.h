#pragma once
// The OpenGL 3.3 core backend of the GPU device (internal to the platform layer). Its parts:
// gpu_gl.cpp (context, targets, recording clears and draws, read-back), gpu_gl_frame.h (a held
// command), gpu_gl_held_frame.cpp (comparing held frames, partial redraw), gpu_gl_execute.cpp
// (running a command against what is known of the buffer), gpu_gl_state.cpp (GL state and
// submission), gpu_gl_present.cpp, gpu_gl_textures.cpp, gl_draw_bounds.* and gl_damage.h.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu.h"

namespace platform {

struct PixelRect;
struct GlContextOwner;

class GlBackend {
public:
    // Makes a context on the window and the off-screen back buffer; null when either fails.
    static std::unique_ptr<GlBackend> Create(SDL_Window* window, const PresentParams& params);
    ~GlBackend();

    bool Reset(const PresentParams& params);
    void Clear(Device& dev, uint32_t count, const Vec4* rects, uint32_t flags, Color color, float z);
    void Draw(Device& dev, PrimitiveType type, const uint8_t* vertices, uint32_t stride, uint32_t vertexCount,
              const uint16_t* indices, uint32_t indexCount);
    void Present(Device& dev);
    // Draws the frame made so far and reads the buffer; with null pixels only waits until
    // everything sent to GL has been drawn (width and height are then not written).
    bool ReadBack(std::vector<uint32_t>* pixels, uint32_t* width, uint32_t* height);
    void ReleaseContext();
    uint32_t MaxTextureSize() const { return maxTextureSize_; }
    uint64_t WindowUpdates() const { return windowUpdates_; }
    uint64_t RedrawnPixels() const { return redrawnPixels_; }
    uint64_t SentDraws() const { return sentDraws_; }
    // Tests: false draws every draw with its blending and alpha test as set, proven opaque or not.
    static void SetOpaqueDrawsUnblendedForTesting(bool on);

private:
    struct StateBlock;
    struct FrameState;
    struct Command;
    struct CommandList;
    class CommandMatch;
    GlBackend() = default;
    bool MakeCurrent();
    // Notes that the context is current on this thread, which gives it back if it ends so.
    static void TakeOwnership(const std::shared_ptr<GlContextOwner>& owner);
    void GiveBackContext();
    bool CreateTargets(uint32_t width, uint32_t height);
    void DestroyTargets();
    // A framebuffer of an RGBA8 colour and a 24-bit depth renderbuffer, bound; false when incomplete.
    static bool MakeFramebuffer(uint32_t width, uint32_t height, unsigned* fbo, unsigned* color, unsigned* depth);
    void DeleteDeadTextures(Device& dev);
    void Upload(Texture* texture);  // binds it, uploading its pixels when they changed
    // opaque: the draw's source alpha is proven to be 1 everywhere (see AlphaIsOne).
    void ApplyState(const FrameState& dev, const StateBlock& block, uint32_t fvf, bool opaque);
    // True when every fragment of the draw certainly has alpha 1: then blending by source alpha
    // and an alpha test that 255 passes change nothing, and are turned off.
    static bool AlphaIsOne(const FrameState& s, const StateBlock& block, const uint8_t* vertices, uint32_t stride,
                           uint32_t vertexCount);
    void ApplyScissor();
    // Commands of a frame are held until it is presented (or read back), then compared with the
    // frame the back buffer holds: only the pixels where they differ are drawn again.
    void Hold();  // after a command is added to the held frame
    // Draws the held commands; whole: they are the whole frame, which may be compared.
    void FlushHeld(bool whole);
    // Draws the held commands now and the rest of the frame as it comes.
    void DrawHeldNow(bool whole);
    // Runs the held commands [first, last) (each a piece start); scissored: only the draws that
    // can reach the scissor are sent.
    void ExecuteCommands(const CommandList& list, bool scissored, size_t first = 0, size_t last = SIZE_MAX);
    // The copy of the buffer after the first `at` commands of the frame: taken whole, written
    // inside a rectangle, or put back inside one.
    void TakePrefixCopy(size_t at);
    void SavePrefixCopy(const PixelRect& r);
    void RestorePrefixCopy(const PixelRect& r);
    void DestroyPrefixCopy();
    // Runs [first, last), the draws of one draw group, grouped by state.
    void ExecuteDrawGroup(const CommandList& list, size_t first, size_t last, bool scissored);
    void ExecuteClear(const CommandList& list, const Command& c);
    // visible: false when the draw cannot reach the scissor; its bookkeeping is done all the same.
    void ExecuteDraw(const CommandList& list, const Command& c, bool visible);
    void Submit(const FrameState& s, const StateBlock& block, PrimitiveType type, const uint8_t* vertices,
                uint32_t stride, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount);
    void FlushDepthDraws();  // needs the context
    // True when the draw cannot change any pixel's colour; depthMayChange tells whether it may
    // still write depth.
    static bool LeavesColourAlone(const uint32_t* renderStates, const uint32_t* stageStates, uint32_t fvf,
                                  const uint8_t* vertices, uint32_t stride, uint32_t vertexCount, bool* depthMayChange);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    uint32_t maxTextureSize_ = 2048;
    uint64_t windowUpdates_ = 0;
    uint64_t redrawnPixels_ = 0;
    uint64_t sentDraws_ = 0;
};

}  // namespace platform
