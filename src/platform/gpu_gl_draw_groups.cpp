// Running the held commands, and the draws of a draw group as a few batches: the group's model
// draws are put in buckets of equal state (everything but the world matrix), in the order each
// state first appears, and each bucket is sent as one GL draw of its members' vertices moved by
// their world matrices here (positions and normals, in the order the vertex shader computes them)
// with an identity world. Members that cannot be merged are run one by one in their bucket's place.

#include <algorithm>
#include <cstring>

#include "platform/gpu_gl_impl.h"

namespace platform {

namespace {

using gl_frame::SameBytes;

bool Affine(const Matrix& w) { return w.m[0][3] == 0.0f && w.m[1][3] == 0.0f && w.m[2][3] == 0.0f && w.m[3][3] == 1.0f; }

// Whether a held draw (its bounds) may change pixels inside the scissor rectangle it is run
// under, if any.
template <typename List, typename Command>
bool InsideScissor(const List& list, const Command& c, bool scissored, const PixelRect& scissor) {
    return !scissored || !list.Bounds(c).Within(scissor).Empty();
}

}  // namespace

void GlBackend::ExecuteCommands(const CommandList& list, bool scissored, size_t first, size_t last) {
    Impl& m = *impl_;
    const std::vector<Command>& cs = list.commands;
    last = std::min(last, cs.size());
    for (size_t i = first; i < last;) {
        const Command& c = cs[i];
        if (c.clear) {
            ExecuteClear(list, c);
            ++i;
            continue;
        }
        const uint32_t group = c.state.drawGroup_;
        size_t end = i + 1;
        if (group)
            while (end < last && !cs[end].clear && cs[end].state.drawGroup_ == group) ++end;
        if (end - i > 1) {
            ExecuteDrawGroup(list, i, end, scissored);
        } else {
            ExecuteDraw(list, c, InsideScissor(list, c, scissored, m.scissor));
        }
        i = end;
    }
}

void GlBackend::ExecuteDrawGroup(const CommandList& list, size_t first, size_t last, bool scissored) {
    Impl& m = *impl_;
    const std::vector<Command>& cs = list.commands;
    // A run of model draws none of which can reach the scissor sends nothing; what each does to
    // the frame's bookkeeping is the same, in whatever order.
    if (scissored) {
        bool sends = false;
        for (size_t i = first; i < last && !sends; ++i)
            sends = (cs[i].state.fvf_ & kFvfXyzRhw) || InsideScissor(list, cs[i], scissored, m.scissor);
        if (!sends) {
            FlushDepthDraws();
            m.changedSincePresent = true;
            m.colorUniform = m.depthUniform = false;
            return;
        }
    }
    // Model triangle lists with an affine world can be merged; anything else keeps a bucket of
    // its own.
    auto mergeable = [&](const Command& c) {
        return !(c.state.fvf_ & kFvfXyzRhw) && c.type == PrimitiveType::TriangleList && c.vertexCount > 0 &&
               c.vertexCount <= 65536 && (c.indexCount > 0 || c.vertexCount % 3 == 0) && Affine(c.state.world_);
    };
    auto sameState = [&](const Command& a, const Command& b) {
        const FrameState &s = a.state, &t = b.state;
        if (s.fvf_ != t.fvf_ || a.stride != b.stride || s.texture_ != t.texture_ || s.textureUpload_ != t.textureUpload_ ||
            !SameBytes(s.viewport_, t.viewport_) || !SameBytes(s.view_, t.view_) || !SameBytes(s.projection_, t.projection_) ||
            !SameBytes(s.material_, t.material_))
            return false;
        if (s.block == t.block) return true;  // one block of the list: the same states
        const StateBlock &x = list.Block(a), &y = list.Block(b);
        if (!x.SameStates(y)) return false;
        for (int i = 0; i < 8; ++i) {
            if (x.lightEnabled_[i] != y.lightEnabled_[i]) return false;
            if (x.lightEnabled_[i] && !SameBytes(x.lights_[i], y.lights_[i])) return false;
        }
        return true;
    };
    struct Bucket {
        size_t head;  // the command whose state the bucket has
        bool merge;
        std::vector<size_t> members;
    };
    std::vector<Bucket> buckets;
    for (size_t i = first; i < last; ++i) {
        const Command& c = cs[i];
        const bool merge = mergeable(c);
        Bucket* into = nullptr;
        if (merge)
            for (Bucket& b : buckets)
                if (b.merge && sameState(cs[b.head], c)) {
                    into = &b;
                    break;
                }
        if (!into) into = &buckets.emplace_back(Bucket{i, merge, {}});
        into->members.push_back(i);
    }
    for (const Bucket& b : buckets) {
        if (!b.merge || b.members.size() == 1) {
            for (size_t i : b.members)
                ExecuteDraw(list, cs[i], InsideScissor(list, cs[i], scissored, m.scissor));
            continue;
        }
        // What any colour draw does to the frame's bookkeeping (model draws always may change colour).
        FlushDepthDraws();
        m.changedSincePresent = true;
        m.colorUniform = m.depthUniform = false;
        const Command& head = cs[b.head];
        const uint32_t stride = head.stride;
        const bool normals = (head.state.fvf_ & kFvfNormal) != 0;
        std::vector<uint8_t>& vertices = m.groupVertices;
        std::vector<uint16_t>& indices = m.groupIndices;
        vertices.clear();
        indices.clear();
        FrameState state = head.state;
        state.world_ = Matrix::Identity();
        auto send = [&] {
            if (indices.empty()) return;
            Submit(state, list.Block(head), PrimitiveType::TriangleList, vertices.data(), stride,
                   static_cast<uint32_t>(vertices.size() / stride), indices.data(), static_cast<uint32_t>(indices.size()));
            vertices.clear();
            indices.clear();
        };
        for (size_t i : b.members) {
            const Command& c = cs[i];
            if (!InsideScissor(list, c, scissored, m.scissor)) continue;
            const size_t bytes = static_cast<size_t>(c.vertexCount) * stride;
            size_t base = vertices.size() / stride;
            const size_t indexCount = c.indexCount ? c.indexCount : c.vertexCount;
            if (base + c.vertexCount > 65536 || vertices.size() + bytes > Impl::kStreamSize ||
                (indices.size() + indexCount) * sizeof(uint16_t) > Impl::kStreamSize) {
                send();
                base = 0;
            }
            const uint8_t* from = list.Data(c);
            const size_t at = vertices.size();
            vertices.insert(vertices.end(), from, from + bytes);
            const float(*w)[4] = c.state.world_.m;
            for (uint32_t v = 0; v < c.vertexCount; ++v) {
                uint8_t* p = vertices.data() + at + static_cast<size_t>(v) * stride;
                float in[3], out[3];
                std::memcpy(in, p, sizeof in);
                for (int k = 0; k < 3; ++k) out[k] = in[0] * w[0][k] + in[1] * w[1][k] + in[2] * w[2][k] + w[3][k];
                std::memcpy(p, out, sizeof out);
                if (normals) {
                    std::memcpy(in, p + 12, sizeof in);
                    for (int k = 0; k < 3; ++k) out[k] = in[0] * w[0][k] + in[1] * w[1][k] + in[2] * w[2][k];
                    std::memcpy(p + 12, out, sizeof out);
                }
            }
            if (const uint16_t* from16 = list.Indices(c)) {
                for (uint32_t k = 0; k < c.indexCount; ++k) indices.push_back(static_cast<uint16_t>(from16[k] + base));
            } else {
                for (uint32_t k = 0; k < c.vertexCount; ++k) indices.push_back(static_cast<uint16_t>(k + base));
            }
        }
        send();
    }
}

}  // namespace platform
