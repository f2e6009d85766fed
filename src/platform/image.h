#pragma once
// Image decoding in place of the D3DX image loaders: PNG (libpng) and BMP (SDL2's loader, every
// bit depth it reads, bottom-up and top-down), both to A8R8G8B8 at the image's own size, and the
// area filter that shrinks an image to half size for the low-resolution mode.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// Pixels are 0xAARRGGBB words, row 0 at the top, width words per row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Images larger than this on either side, or with more pixels than a texture can hold, are
// refused from their header, before any pixel buffer is made.
constexpr int kMaxImageSide = 16384;
constexpr long long kMaxImagePixels = 16LL * 1024 * 1024;

// True when an image of this size may be decoded.
bool ImageSizeAllowed(long long width, long long height);

// Decodes a PNG or BMP held in memory. Anything else, or damaged data, gives nullopt.
std::optional<Image> DecodeImage(const uint8_t* data, size_t size);
std::optional<Image> DecodePng(const uint8_t* data, size_t size);
std::optional<Image> DecodeBmp(const uint8_t* data, size_t size);

// Encodes an image as an 8-bit RGBA PNG (empty on failure). The stand-in asset writer uses it.
std::vector<uint8_t> EncodePng(const Image& image);

// Resamples the rectangle (sx, sy, sw, sh) of src into the rectangle (dx, dy, dw, dh) of dst by
// averaging the source area under each destination pixel (weighted by coverage, every channel
// including alpha). Both rectangles are clipped to their images.
void FilterRect(const Image& src, int sx, int sy, int sw, int sh, Image* dst, int dx, int dy, int dw,
                int dh);

// The image shrunk to (width / 2) x (height / 2), at least 1x1.
Image HalveImage(const Image& src);

}  // namespace platform
