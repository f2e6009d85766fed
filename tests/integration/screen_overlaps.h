#pragma once
// What one recorded frame draws in two dimensions, and where its texts run into something else.
// Every sprite is taken with its texture: a text (the text canvases' textures and the letter
// font) or a picture. A text's ink (its texels of alpha 0x80 and more, mapped to the screen) is
// checked against every other element's ink:
// - a text over or under another text overlaps them, unless an opaque sprite drawn between the
//   two hides the lower one there;
// - a text drawn on a picture overlaps where the picture's texels under the text are not one
//   plain field (a label, a frame, a figure), unless an opaque sprite drawn between them hides it;
// - a picture drawn over a text overlaps where it has ink over the text's ink, unless an opaque
//   sprite drawn between them hides the text there already.
// A text whose ink runs past an edge of the screen is cut there. Sprites drawn nearly
// invisible (vertex alpha below 0x20) do not count, and copies of one text
// at most two units apart (outlines, bold) are one element.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graphics/sprite_renderer.h"
#include "graphics/texture_manager.h"
#include "platform/gpu.h"
#include "platform/text_encoding.h"

namespace screen_overlaps {

struct Rect {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right - left <= 1.0f || bottom - top <= 1.0f; }
};

inline Rect Intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

inline std::string Describe(const Rect& r) {
    return "(" + std::to_string(static_cast<int>(r.left)) + "," + std::to_string(static_cast<int>(r.top)) + ")-(" +
           std::to_string(static_cast<int>(r.right)) + "," + std::to_string(static_cast<int>(r.bottom)) + ")";
}

struct Element {
    std::string texture;  // UTF-8 name of the texture entry
    bool text = false;
    const platform::Texture* pixels = nullptr;
    Rect screen, ink;
    // The texel coordinates at the screen rectangle's left, right, top and bottom edges.
    float uLeft = 0, uRight = 0, vTop = 0, vBottom = 0;
    uint32_t alpha = 255;  // the vertex alpha
    size_t order = 0;
    bool cut = false;  // a text whose ink runs past an edge of the screen
    // The texel under a screen point.
    uint32_t TexelAt(float x, float y) const {
        const float fx = (x - screen.left) / std::max(1e-3f, screen.right - screen.left);
        const float fy = (y - screen.top) / std::max(1e-3f, screen.bottom - screen.top);
        const float u = uLeft + (uRight - uLeft) * fx, v = vTop + (vBottom - vTop) * fy;
        const int tx = std::clamp(static_cast<int>(u), 0, static_cast<int>(pixels->Width()) - 1);
        const int ty = std::clamp(static_cast<int>(v), 0, static_cast<int>(pixels->Height()) - 1);
        return pixels->Texel(static_cast<uint32_t>(tx), static_cast<uint32_t>(ty));
    }
    uint32_t AlphaAt(float x, float y) const { return (TexelAt(x, y) >> 24) * alpha / 255; }
};

// The sample points of a screen rectangle, one per unit (centres).
template <typename F>
void ForEachPoint(const Rect& r, F&& f) {
    for (float y = std::floor(r.top) + 0.5f; y < r.bottom; y += 1.0f)
        for (float x = std::floor(r.left) + 0.5f; x < r.right; x += 1.0f)
            if (x >= r.left && y >= r.top && !f(x, y)) return;
}

// The elements of the recorded calls, in drawing order.
inline std::vector<Element> Elements(const std::vector<platform::GpuCall>& calls) {
    std::map<const platform::Texture*, std::string> names;
    for (const auto& [key, entry] : TextureManager::GetInstance()->Entries())
        for (const TexturePiece& piece : entry.pieces) names[piece.texture.get()] = platform::Cp932ToUtf8(entry.name);
    const auto isText = [](const std::string& name) {
        for (const char* t : {"MESSAGETEXTURE", "SCORETEXTURE0", "NAMETEXTURE", "TEXTURE512_", "MESSAGE256_128_", "TITLENAMETEXTURE"})
            if (name.rfind(t, 0) == 0) return true;
        return name == "キャラクター名用英文字フォント01.png";
    };
    std::vector<Element> out;
    for (const platform::GpuCall& c : calls) {
        if (c.kind != platform::GpuCallKind::DrawPrimitiveUP && c.kind != platform::GpuCallKind::DrawPrimitive) continue;
        if (c.fvf != kSpriteFvf || c.texture == nullptr || c.texture->Width() == 0 || c.texture->Bits() == nullptr) continue;
        const auto name = names.find(c.texture);
        if (name == names.end()) continue;
        std::vector<SpriteVertex> v(c.vertices.size() / sizeof(SpriteVertex));
        if (v.empty()) continue;
        std::memcpy(v.data(), c.vertices.data(), v.size() * sizeof(SpriteVertex));
        Element e;
        e.texture = name->second;
        e.text = isText(e.texture);
        e.pixels = c.texture;
        e.screen = {v[0].x, v[0].y, v[0].x, v[0].y};
        for (const SpriteVertex& s : v) {
            e.screen.left = std::min(e.screen.left, s.x), e.screen.top = std::min(e.screen.top, s.y);
            e.screen.right = std::max(e.screen.right, s.x), e.screen.bottom = std::max(e.screen.bottom, s.y);
        }
        e.alpha = v[0].diffuse >> 24;
        for (const SpriteVertex& s : v) {
            if (s.x == e.screen.left) e.uLeft = s.u * c.texture->Width();
            if (s.x == e.screen.right) e.uRight = s.u * c.texture->Width();
            if (s.y == e.screen.top) e.vTop = s.v * c.texture->Height();
            if (s.y == e.screen.bottom) e.vBottom = s.v * c.texture->Height();
        }
        if (e.alpha < 0x20 || e.screen.Empty()) continue;
        e.order = out.size();
        out.push_back(e);
    }
    // Ink bounds, cut to the screen; a text's also beyond it.
    const Rect screen{0, 0, 800, 600};
    for (Element& e : out) {
        Rect ink{1e9f, 1e9f, -1e9f, -1e9f};
        ForEachPoint(e.text ? e.screen : Intersect(e.screen, screen), [&](float x, float y) {
            if ((e.TexelAt(x, y) >> 24) >= 0x80) {
                ink.left = std::min(ink.left, x - 0.5f), ink.top = std::min(ink.top, y - 0.5f);
                ink.right = std::max(ink.right, x + 0.5f), ink.bottom = std::max(ink.bottom, y + 0.5f);
            }
            return true;
        });
        e.cut = !ink.Empty() && (ink.left < 0 || ink.top < 0 || ink.right > 800 || ink.bottom > 600) && !Intersect(ink, screen).Empty();
        e.ink = Intersect(ink, screen);
    }
    // One element for copies of one text two units or less apart.
    std::vector<Element> merged;
    for (const Element& e : out) {
        if (e.ink.Empty()) continue;
        bool copy = false;
        for (Element& m : merged) {
            if (m.text && e.text && m.pixels == e.pixels && std::abs(m.uLeft - e.uLeft) < 0.01f &&
                std::abs(m.vTop - e.vTop) < 0.01f && std::abs(m.screen.left - e.screen.left) <= 2.01f &&
                std::abs(m.screen.top - e.screen.top) <= 2.01f) {
                m.ink = {std::min(m.ink.left, e.ink.left), std::min(m.ink.top, e.ink.top), std::max(m.ink.right, e.ink.right),
                         std::max(m.ink.bottom, e.ink.bottom)};
                m.order = e.order;
                copy = true;
                break;
            }
        }
        if (!copy) merged.push_back(e);
    }
    return merged;
}

// Whether an element drawn between the two orders hides the area.
inline bool Hidden(const std::vector<Element>& all, size_t after, size_t before, const Rect& area) {
    for (const Element& q : all) {
        if (q.order <= after || q.order >= before) continue;
        const Rect in = Intersect(q.screen, area);
        if (in.left > area.left || in.top > area.top || in.right < area.right || in.bottom < area.bottom) continue;
        bool opaque = true;
        ForEachPoint(area, [&](float x, float y) { return opaque = q.AlphaAt(x, y) >= 0xF0; });
        if (opaque) return true;
    }
    return false;
}

// Whether the picture shows more than one plain field in the area (colours weighted by alpha).
inline bool Drawing(const Element& p, const Rect& area) {
    int lo[4] = {255, 255, 255, 255}, hi[4] = {0, 0, 0, 0};
    ForEachPoint(area, [&](float x, float y) {
        const uint32_t t = p.TexelAt(x, y), a = t >> 24;
        const int c[4] = {static_cast<int>(a), static_cast<int>(((t >> 16) & 0xFF) * a / 255),
                          static_cast<int>(((t >> 8) & 0xFF) * a / 255), static_cast<int>((t & 0xFF) * a / 255)};
        for (int k = 0; k < 4; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
        return true;
    });
    for (int k = 0; k < 4; ++k)
        if (hi[k] - lo[k] > 0x30) return true;
    return false;
}

struct Overlap {
    const Element* text;
    const Element* other;
    Rect where;
};

inline std::vector<Overlap> Overlaps(const std::vector<Element>& all) {
    std::vector<Overlap> out;
    for (const Element& t : all) {
        if (!t.text) continue;
        for (const Element& e : all) {
            if (&e == &t || (e.text && e.order < t.order)) continue;  // each pair of texts once
            const Rect where = Intersect(t.ink, e.ink);
            if (where.Empty()) continue;
            const Element& lower = t.order < e.order ? t : e;
            const Element& upper = t.order < e.order ? e : t;
            bool bad = false;
            if (e.text) {
                bad = !Hidden(all, lower.order, upper.order, where);
            } else if (e.order < t.order) {
                bad = Drawing(e, where) && !Hidden(all, e.order, t.order, where);
            } else {
                bool covers = false;
                ForEachPoint(where, [&](float x, float y) { return !(covers = e.AlphaAt(x, y) >= 0x80 && t.AlphaAt(x, y) >= 0x80); });
                bad = covers && !Hidden(all, t.order, e.order, where);
            }
            if (bad) out.push_back({&t, &e, where});
        }
    }
    return out;
}

}  // namespace screen_overlaps
