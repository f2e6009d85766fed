#pragma once
// Stand-in pictures: flat colours, frames and labels in the game's Gothic face (plain colours
// alone when no Japanese face is installed), encoded as PNG; and .pg8 files made of them.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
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
    // UTF-8 text centred in the box, blended in the colour by its glyph coverage.
    void Label(int left, int top, int right, int bottom, const char* utf8, int height, uint32_t colour) {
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
                if (level == 0) continue;
                uint32_t& px = image.pixels[static_cast<size_t>(top + y) * image.width + left + x];
                px = Blend(px, colour, level);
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
    static const std::unique_ptr<platform::Font>& Face(int height) {
        static std::unique_ptr<platform::Font> fonts[64];
        static bool tried[64] = {};
        const int i = std::clamp(height, 1, 63);
        if (!tried[i]) {
            tried[i] = true;
            fonts[i] = platform::Font::Create(platform::Utf8ToCp932("ＭＳ ゴシック"), i);
        }
        return fonts[i];
    }
};


// One .pg8 of picture frames, one image each, centred at an offset from the screen centre.
bool AddAnimation(ArchiveWriter& archive, const std::string& file, const std::vector<std::pair<std::string, Bytes>>& images,
                  float x, float y);

}  // namespace standin
