#pragma once
// Stand-in pictures: flat colours, frames and labels in the game's Gothic face (plain colours
// alone when no Japanese face is installed), encoded as PNG; and .pg8 files made of them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/font.h"
#include "platform/image.h"
#include "platform/text_encoding.h"

class ArchiveWriter;

namespace standin {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kOpaque = 0xFF000000u;


struct Picture {
    platform::Image image;
    Picture(int w, int h, uint32_t colour) {
        image.width = w;
        image.height = h;
        image.pixels.assign(static_cast<size_t>(w) * h, colour);
    }
    void Fill(int left, int top, int right, int bottom, uint32_t colour) {
        for (int y = std::max(0, top); y < std::min(bottom, image.height); ++y)
            for (int x = std::max(0, left); x < std::min(right, image.width); ++x)
                image.pixels[static_cast<size_t>(y) * image.width + x] = colour;
    }
    // A filled box with a one-pixel frame of another colour.
    void Box(int left, int top, int right, int bottom, uint32_t fill, uint32_t frame) {
        Fill(left, top, right, bottom, frame);
        Fill(left + 1, top + 1, right - 1, bottom - 1, fill);
    }
    // How a label's glyph coverage goes into the picture.
    enum class Ink {
        kBlend,     // the colour blended in by the coverage, the picture's alpha kept
        kCoverage,  // the colour itself with the coverage as alpha (glyphs on a transparent cell)
        kRaise,     // blended in as kBlend, the alpha raised to at least the coverage
    };
    enum class Align { kCentre, kLeft, kRight };
    // UTF-8 text in the box, centred unless told otherwise; glyphs outside the box are cut off
    // (every label is noted in LabelLog with what was cut).
    void Label(int left, int top, int right, int bottom, std::string_view utf8, int height, uint32_t colour,
               Ink ink = Ink::kBlend, Align align = Align::kCentre) {
        DrawLabel(left, top, right, bottom, utf8, height, height, colour, ink, align);
    }
    void Label(int left, int top, int right, int bottom, std::string_view utf8, int height, uint32_t colour, Align align) {
        Label(left, top, right, bottom, utf8, height, colour, Ink::kBlend, align);
    }
    // The label with its strokes thickened by `radius` texels on every side (the coverage spread
    // over a disc, its edge kept smooth), for glyphs that must stay legible when drawn small.
    void BoldLabel(int left, int top, int right, int bottom, std::string_view utf8, int height, uint32_t colour,
                   float radius) {
        DrawLabel(left, top, right, bottom, utf8, height, height, colour, Ink::kBlend, Align::kCentre, radius);
    }
    // The label at the largest height up to the given one whose text fits the box.
    void FitLabel(int left, int top, int right, int bottom, std::string_view utf8, int height, uint32_t colour,
                  Align align = Align::kCentre, Ink ink = Ink::kBlend) {
        DrawLabel(left, top, right, bottom, utf8, FitHeight(utf8, right - left - 2, bottom - top, height), height, colour,
                  ink, align);
    }
    // The largest height up to the given one at which the text is at most that wide and its line
    // at most that high; 8 when none is.
    static int FitHeight(std::string_view utf8, int width, int boxHeight, int height) {
        const std::u32string text = platform::Utf8ToUtf32(utf8);
        for (int h = height; h > 8; --h) {
            const std::unique_ptr<platform::Font>& font = Face(h);
            if (!font) return height;
            if (font->Extent(text).cx <= width && font->Metrics().height <= boxHeight) return h;
        }
        return 8;
    }
    // One entry for every label drawn: its text, its box, the height it was drawn at and the
    // height asked for (larger when the label was shrunk to fit), and whether any glyph fell
    // outside the box.
    struct LabelNote {
        std::string text;
        int width, height, fontHeight;
        bool cut;
        int askedHeight;
    };
    static std::vector<LabelNote>& LabelLog() {
        static std::vector<LabelNote> log;
        return log;
    }
    static bool HasFace() { return Face(16) != nullptr; }
    Bytes Png() const { return platform::EncodePng(image); }

private:
    void DrawLabel(int left, int top, int right, int bottom, std::string_view utf8, int height, int askedHeight,
                   uint32_t colour, Ink ink, Align align, float bold = 0.0f) {
        const std::unique_ptr<platform::Font>& font = Face(height);
        if (!font) return;
        const std::u32string text = platform::Utf8ToUtf32(utf8);
        const int w = right - left, h = bottom - top;
        if (w <= 0 || h <= 0) return;
        // The glyphs are drawn on a canvas with a margin round the box, so that what the box
        // cuts off can be told.
        const int margin = 2 * std::max(height, 1), cw = w + 2 * margin, ch = h + 2 * margin;
        std::vector<uint32_t> grey(static_cast<size_t>(cw) * ch, 0);
        const platform::Canvas canvas{grey.data(), cw, ch, cw};
        const int textWidth = font->Extent(text).cx;
        const int x0 = align == Align::kLeft ? 1 : align == Align::kRight ? w - 1 - textWidth : (w - textWidth) / 2;
        font->DrawLine(canvas, margin + x0, margin + (h - font->Metrics().height) / 2, text);
        if (bold > 0.0f) grey = Thickened(grey, cw, ch, bold);
        bool cut = false;
        for (int y = 0; y < ch; ++y) {
            for (int x = 0; x < cw; ++x) {
                const uint32_t level = grey[static_cast<size_t>(y) * cw + x] & 0xFF;
                if (level == 0) continue;
                const int bx = x - margin, by = y - margin;
                if (bx < 0 || by < 0 || bx >= w || by >= h) {
                    cut = true;
                    continue;
                }
                const int px = left + bx, py = top + by;
                if (px < 0 || py < 0 || px >= image.width || py >= image.height) {
                    cut = true;
                    continue;
                }
                uint32_t& p = image.pixels[static_cast<size_t>(py) * image.width + px];
                switch (ink) {
                case Ink::kBlend: p = Blend(p, colour, level); break;
                case Ink::kCoverage: p = level << 24 | (colour & 0xFFFFFFu); break;
                case Ink::kRaise: p = std::max(p >> 24, level) << 24 | (Blend(p, colour, level) & 0xFFFFFFu); break;
                }
            }
        }
        LabelLog().push_back({std::string(utf8), w, h, height, cut, askedHeight});
    }
    // Each texel's coverage becomes the largest coverage within `radius` of it, fading out over
    // the last texel.
    static std::vector<uint32_t> Thickened(const std::vector<uint32_t>& grey, int w, int h, float radius) {
        std::vector<uint32_t> out(grey.size(), 0);
        const int reach = static_cast<int>(radius) + 1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float level = 0.0f;
                for (int dy = -reach; dy <= reach; ++dy)
                    for (int dx = -reach; dx <= reach; ++dx) {
                        const int sx = x + dx, sy = y + dy;
                        if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                        const float weight = std::clamp(radius + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.0f, 1.0f);
                        level = std::max(level, static_cast<float>(grey[static_cast<size_t>(sy) * w + sx] & 0xFF) * weight);
                    }
                out[static_cast<size_t>(y) * w + x] = static_cast<uint32_t>(level + 0.5f);
            }
        return out;
    }
    static uint32_t Blend(uint32_t under, uint32_t over, uint32_t level) {
        uint32_t out = under & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t a = (under >> shift) & 0xFF, b = (over >> shift) & 0xFF;
            out |= ((a * (255 - level) + b * level) / 255) << shift;
        }
        return out;
    }
    // One face a height, made once.
    static const std::unique_ptr<platform::Font>& Face(int height) {
        static std::map<int, std::unique_ptr<platform::Font>> fonts;
        const int size = std::max(height, 1);
        auto found = fonts.find(size);
        if (found == fonts.end())
            found = fonts.emplace(size, platform::Font::Create(platform::Utf8ToCp932("ＭＳ ゴシック"), size)).first;
        return found->second;
    }
};


// One .pg8 of picture frames, one image each, centred at an offset from the screen centre.
bool AddAnimation(ArchiveWriter& archive, const std::string& file, const std::vector<std::pair<std::string, Bytes>>& images,
                  float x, float y);

}  // namespace standin
