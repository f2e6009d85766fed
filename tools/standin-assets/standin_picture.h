#pragma once
// Stand-in pictures: flat colours, frames and labels in the game's Gothic face (plain colours
// alone when no Japanese face is installed), encoded as PNG; and .pg8 files made of them.

#include <algorithm>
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
    // UTF-8 text centred in the box; glyphs outside the picture are cut off.
    void Label(int left, int top, int right, int bottom, std::string_view utf8, int height, uint32_t colour,
               Ink ink = Ink::kBlend) {
        const std::unique_ptr<platform::Font>& font = Face(height);
        if (!font) return;
        const std::u32string text = platform::Utf8ToUtf32(utf8);
        const int w = right - left, h = bottom - top;
        std::vector<uint32_t> grey(static_cast<size_t>(w) * h, 0);
        const platform::Canvas canvas{grey.data(), w, h, w};
        const int textWidth = font->Extent(text).cx;
        font->DrawLine(canvas, (w - textWidth) / 2, (h - font->Metrics().height) / 2, text);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint32_t level = grey[static_cast<size_t>(y) * w + x] & 0xFF;
                const int px = left + x, py = top + y;
                if (level == 0 || px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
                uint32_t& p = image.pixels[static_cast<size_t>(py) * image.width + px];
                switch (ink) {
                case Ink::kBlend: p = Blend(p, colour, level); break;
                case Ink::kCoverage: p = level << 24 | (colour & 0xFFFFFFu); break;
                case Ink::kRaise: p = std::max(p >> 24, level) << 24 | (Blend(p, colour, level) & 0xFFFFFFu); break;
                }
            }
        }
    }
    Bytes Png() const { return platform::EncodePng(image); }

private:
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
