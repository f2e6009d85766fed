#pragma once
// A frame's clears and draws as the GL backend holds them: each with the device state it was
// made with and its own copy of its data, so that two frames can be compared command by command.

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gl_damage.h"
#include "platform/gpu_gl.h"

namespace platform {

namespace gl_frame {

template <typename T>
bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

inline bool SameLight(const Light& a, const Light& b) {
    return a.type == b.type && SameBytes(a.diffuse, b.diffuse) && SameBytes(a.specular, b.specular) &&
           SameBytes(a.ambient, b.ambient) && SameBytes(a.position, b.position) && SameBytes(a.direction, b.direction) &&
           SameBytes(a.range, b.range) && SameBytes(a.falloff, b.falloff) && SameBytes(a.attenuation0, b.attenuation0) &&
           SameBytes(a.attenuation1, b.attenuation1) && SameBytes(a.attenuation2, b.attenuation2) &&
           SameBytes(a.theta, b.theta) && SameBytes(a.phi, b.phi);
}

}  // namespace gl_frame

// The big, rarely changing part of the device state a draw reads: render and stage states,
// lights and their enables. Commands share one, held by their list.
struct GlBackend::StateBlock {
    uint32_t renderStates_[kRsCount];
    uint32_t stageStates_[kTssCount];
    Light lights_[8];
    bool lightEnabled_[8];

    void Take(const Device& dev) {
        std::memcpy(renderStates_, dev.renderStates_, sizeof renderStates_);
        std::memcpy(stageStates_, dev.stageStates_, sizeof stageStates_);
        for (int i = 0; i < 8; ++i) {
            lights_[i] = dev.lights_[i];
            lightEnabled_[i] = dev.lightEnabled_[i];
        }
    }
    // Whether the device's state is this block's.
    bool IsStateOf(const Device& dev) const {
        if (std::memcmp(dev.renderStates_, renderStates_, sizeof renderStates_) != 0 ||
            std::memcmp(dev.stageStates_, stageStates_, sizeof stageStates_) != 0)
            return false;
        for (int i = 0; i < 8; ++i)
            if (dev.lightEnabled_[i] != lightEnabled_[i] || !gl_frame::SameLight(dev.lights_[i], lights_[i])) return false;
        return true;
    }
    bool SameStates(const StateBlock& o) const {
        return std::memcmp(renderStates_, o.renderStates_, sizeof renderStates_) == 0 &&
               std::memcmp(stageStates_, o.stageStates_, sizeof stageStates_) == 0;
    }
    // The lights and their enables (what only model draws read).
    bool SameLighting(const StateBlock& o) const {
        for (int i = 0; i < 8; ++i)
            if (lightEnabled_[i] != o.lightEnabled_[i] || !gl_frame::SameLight(lights_[i], o.lights_[i])) return false;
        return true;
    }
    bool Same(const StateBlock& o) const { return SameStates(o) && SameLighting(o); }
};

// The rest of the device state a command was made with (the material changes from draw to draw
// in a frame of models); its block is its list's blocks[block]. The texture is its GL name,
// uploaded when the command was made, and which upload that was.
struct GlBackend::FrameState {
    Viewport viewport_;
    Matrix world_, view_, projection_;
    Material material_;
    uint32_t block = 0;
    uint32_t fvf_ = 0;
    uint32_t drawGroup_ = 0;
    GLuint texture_ = 0;
    uint64_t textureUpload_ = 0;
    bool textureOpaque_ = false;  // that upload's texels all have alpha 255

    void Take(const Device& dev) {
        viewport_ = dev.viewport_;
        world_ = dev.world_;
        view_ = dev.view_;
        projection_ = dev.projection_;
        material_ = dev.material_;
        fvf_ = dev.fvf_;
        drawGroup_ = dev.drawGroup_;
    }
};

// One clear or draw of a frame, with what it was made with; its data is in its list's bytes.
struct GlBackend::Command {
    bool clear = false;
    FrameState state;
    // Clear: the rectangles (count Vec4 at dataAt), the flags, colour and depth.
    uint32_t flags = 0;
    Color color = 0;
    float z = 0;
    uint32_t rectCount = 0;
    // Draw: vertices (vertexCount * stride bytes at dataAt), then indexCount indices from
    // IndexOffset on, aligned for reading in place.
    PrimitiveType type = PrimitiveType::TriangleList;
    uint32_t stride = 0, vertexCount = 0, indexCount = 0;
    size_t dataAt = 0, dataSize = 0;
    // The pixels it may change (CommandList::Bounds). A draw's are worked out when first asked
    // for; until then this is its viewport's pixels.
    mutable PixelRect bounds;
    mutable bool boundsKnown = false;

    static size_t IndexOffset(uint32_t vertexCount, uint32_t stride) {
        return (static_cast<size_t>(vertexCount) * stride + 3) & ~size_t(3);
    }
};

struct GlBackend::CommandList {
    std::vector<Command> commands;
    std::vector<uint8_t> bytes;
    std::vector<StateBlock> blocks;
    // The block BlockFor gave last, if any, and the device's state generation then.
    bool haveLastBlock = false;
    uint32_t lastBlock = 0;
    uint64_t blockGeneration = 0;

    void Clear() {
        commands.clear();
        bytes.clear();
        blocks.clear();
        haveLastBlock = false;
    }
    const uint8_t* Data(const Command& c) const { return bytes.data() + c.dataAt; }
    const uint16_t* Indices(const Command& c) const {
        if (!c.indexCount) return nullptr;
        return reinterpret_cast<const uint16_t*>(Data(c) + Command::IndexOffset(c.vertexCount, c.stride));
    }
    const StateBlock& Block(const Command& c) const { return blocks[c.state.block]; }
    // The block of the device's state: the last one taken when the state has not changed since,
    // else one of the last few when it is the state again (states that go back and forth), else
    // a new one.
    uint32_t BlockFor(const Device& dev) {
        static constexpr size_t kRecent = 4;
        if (!haveLastBlock || dev.stateGeneration_ != blockGeneration) {
            haveLastBlock = true;
            blockGeneration = dev.stateGeneration_;
            lastBlock = UINT32_MAX;
            for (size_t k = blocks.size(); k > 0 && k + kRecent > blocks.size(); --k)
                if (blocks[k - 1].IsStateOf(dev)) {
                    lastBlock = static_cast<uint32_t>(k - 1);
                    break;
                }
            if (lastBlock == UINT32_MAX) {
                lastBlock = static_cast<uint32_t>(blocks.size());
                blocks.emplace_back().Take(dev);
            }
        }
        return lastBlock;
    }
    // A block equal to b: the last one when it is, else a copy.
    uint32_t BlockLike(const StateBlock& b) {
        if (blocks.empty() || !blocks.back().Same(b)) blocks.push_back(b);
        haveLastBlock = false;
        return static_cast<uint32_t>(blocks.size() - 1);
    }
    const PixelRect& Bounds(const Command& c) const;
    // The commands run in pieces: a clear, a draw, or a draw group's run of draws (sent together).
    // Whether a piece starts at k (the end counts).
    bool PieceStartsAt(size_t k) const {
        if (k == 0 || k >= commands.size()) return k <= commands.size();
        const Command &a = commands[k - 1], &b = commands[k];
        return a.clear || b.clear || !a.state.drawGroup_ || a.state.drawGroup_ != b.state.drawGroup_;
    }
    // The last piece start at or before k with a draw before it; 0 when there is none.
    size_t PieceStartAfterADraw(size_t k) const {
        size_t firstDraw = 0;
        while (firstDraw < commands.size() && commands[firstDraw].clear) ++firstDraw;
        k = std::min(k, commands.size());
        while (k > firstDraw && !PieceStartsAt(k)) --k;
        return k > firstDraw ? k : 0;
    }
    bool SameList(const CommandList& other) const;
};

// Compares the commands of two lists. Their state blocks are compared by content once for each
// pair of blocks met in a row (consecutive commands share theirs).
class GlBackend::CommandMatch {
public:
    CommandMatch(const CommandList& a, const CommandList& b) : a_(a), b_(b) {}
    bool Same(size_t i, size_t j) { return Same(a_.commands[i], b_.commands[j]); }
    bool Same(const Command& a, const Command& b) {
        if (a.clear != b.clear || a.dataSize != b.dataSize) return false;
        const FrameState &s = a.state, &t = b.state;
        if (!gl_frame::SameBytes(s.viewport_, t.viewport_)) return false;
        // A clear reads only the viewport of the device's state.
        if (a.clear) {
            if (a.flags != b.flags || a.color != b.color || !gl_frame::SameBytes(a.z, b.z) || a.rectCount != b.rectCount)
                return false;
        } else {
            if (s.fvf_ != t.fvf_ || s.drawGroup_ != t.drawGroup_ || s.texture_ != t.texture_ ||
                s.textureUpload_ != t.textureUpload_ || a.type != b.type || a.stride != b.stride ||
                a.vertexCount != b.vertexCount || a.indexCount != b.indexCount)
                return false;
            const Likeness like = BlockLikeness(s.block, t.block);
            if (like == kDiffer) return false;
            // Screen-space draws read neither the matrices nor the lighting.
            if (!(s.fvf_ & kFvfXyzRhw)) {
                if (like != kAllSame || !gl_frame::SameBytes(s.world_, t.world_) || !gl_frame::SameBytes(s.view_, t.view_) ||
                    !gl_frame::SameBytes(s.projection_, t.projection_) || !gl_frame::SameBytes(s.material_, t.material_))
                    return false;
            }
        }
        if (a.dataSize != 0 && std::memcmp(a_.Data(a), b_.Data(b), a.dataSize) != 0) return false;
        // Their pixel boxes are the same too (a box depends only on what is compared above).
        if (a.boundsKnown != b.boundsKnown) {
            if (a.boundsKnown)
                b.bounds = a.bounds;
            else
                a.bounds = b.bounds;
            a.boundsKnown = b.boundsKnown = true;
        }
        return true;
    }

private:
    enum Likeness : uint8_t { kDiffer, kStatesSame, kAllSame };  // kStatesSame: all but the lighting
    // The pairs of blocks compared last (a frame goes back and forth between a few states).
    static constexpr size_t kPairs = 8;
    struct Pair {
        uint32_t a = UINT32_MAX, b = UINT32_MAX;
        Likeness likeness = kDiffer;
    };
    Likeness BlockLikeness(uint32_t i, uint32_t j) {
        for (const Pair& p : pairs_)
            if (p.a == i && p.b == j) return p.likeness;
        const StateBlock &x = a_.blocks[i], &y = b_.blocks[j];
        Pair& p = pairs_[nextPair_++ % kPairs];
        p = Pair{i, j, !x.SameStates(y) ? kDiffer : x.SameLighting(y) ? kAllSame : kStatesSame};
        return p.likeness;
    }
    const CommandList &a_, &b_;
    Pair pairs_[kPairs];
    size_t nextPair_ = 0;
};

inline bool GlBackend::CommandList::SameList(const CommandList& other) const {
    if (commands.size() != other.commands.size()) return false;
    CommandMatch match(*this, other);
    for (size_t i = 0; i < commands.size(); ++i)
        if (!match.Same(i, i)) return false;
    return true;
}

}  // namespace platform
