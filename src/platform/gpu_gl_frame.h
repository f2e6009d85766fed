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

// The device state a command was made with: what drawing reads of the device. The texture is
// its GL name, uploaded when the command was made, and which upload that was.
struct GlBackend::FrameState {
    Viewport viewport_;
    Matrix world_, view_, projection_;
    uint32_t renderStates_[kRsCount];
    uint32_t stageStates_[kTssCount];
    Light lights_[8];
    bool lightEnabled_[8];
    Material material_;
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
        std::memcpy(renderStates_, dev.renderStates_, sizeof renderStates_);
        std::memcpy(stageStates_, dev.stageStates_, sizeof stageStates_);
        for (int i = 0; i < 8; ++i) {
            lights_[i] = dev.lights_[i];
            lightEnabled_[i] = dev.lightEnabled_[i];
        }
        material_ = dev.material_;
        fvf_ = dev.fvf_;
        drawGroup_ = dev.drawGroup_;
    }
};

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
    PixelRect bounds;  // the pixels it may change

    static size_t IndexOffset(uint32_t vertexCount, uint32_t stride) {
        return (static_cast<size_t>(vertexCount) * stride + 3) & ~size_t(3);
    }
};

struct GlBackend::CommandList {
    std::vector<Command> commands;
    std::vector<uint8_t> bytes;

    void Clear() {
        commands.clear();
        bytes.clear();
    }
    const uint8_t* Data(const Command& c) const { return bytes.data() + c.dataAt; }
    const uint16_t* Indices(const Command& c) const {
        if (!c.indexCount) return nullptr;
        return reinterpret_cast<const uint16_t*>(Data(c) + Command::IndexOffset(c.vertexCount, c.stride));
    }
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
    bool SameList(const CommandList& other) const {
        if (commands.size() != other.commands.size()) return false;
        for (size_t i = 0; i < commands.size(); ++i)
            if (!Same(commands[i], other, other.commands[i])) return false;
        return true;
    }
    bool Same(const Command& a, const CommandList& other, const Command& b) const {
        if (a.clear != b.clear || a.dataSize != b.dataSize) return false;
        const FrameState &s = a.state, &t = b.state;
        if (!gl_frame::SameBytes(s.viewport_, t.viewport_)) return false;
        // A clear reads only the viewport of the device's state.
        if (a.clear) {
            if (a.flags != b.flags || a.color != b.color || !gl_frame::SameBytes(a.z, b.z) || a.rectCount != b.rectCount)
                return false;
        } else {
            if (s.fvf_ != t.fvf_ || s.drawGroup_ != t.drawGroup_ || s.texture_ != t.texture_ || s.textureUpload_ != t.textureUpload_ ||
                std::memcmp(s.renderStates_, t.renderStates_, sizeof s.renderStates_) != 0 ||
                std::memcmp(s.stageStates_, t.stageStates_, sizeof s.stageStates_) != 0)
                return false;
            if (a.type != b.type || a.stride != b.stride || a.vertexCount != b.vertexCount || a.indexCount != b.indexCount)
                return false;
            if (!(s.fvf_ & kFvfXyzRhw)) {
                if (!gl_frame::SameBytes(s.world_, t.world_) || !gl_frame::SameBytes(s.view_, t.view_) ||
                    !gl_frame::SameBytes(s.projection_, t.projection_) || !gl_frame::SameBytes(s.material_, t.material_))
                    return false;
                for (int i = 0; i < 8; ++i)
                    if (s.lightEnabled_[i] != t.lightEnabled_[i] || !gl_frame::SameLight(s.lights_[i], t.lights_[i])) return false;
            }
        }
        return a.dataSize == 0 || std::memcmp(Data(a), other.Data(b), a.dataSize) == 0;
    }
};

}  // namespace platform
