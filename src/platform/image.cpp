/*
 * Turns PNG and BMP bytes into images of 0xAARRGGBB words, writes images back as PNG and shrinks
 * them by area averaging. DecodeImage picks a decoder from the first two bytes. Both decoders
 * check the header's size with ImageSizeAllowed before the pixel buffer is made, and any failure
 * gives nullopt. HalveImage is FilterRect run over the whole source.
 */
#include "platform/image.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cstring>

namespace platform {

bool ImageSizeAllowed(long long width, long long height) {
    // Both sides are bounded before they are multiplied, so the product cannot overflow. 16384 x
    // 1024 is exactly the pixel limit and passes; 16384 x 1025 does not.
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

std::optional<Image> DecodePng(const uint8_t* data, size_t size) {
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return std::nullopt;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return std::nullopt;
    if (!ImageSizeAllowed(image.width, image.height)) {
        // The begun read holds libpng's own allocations, so leaving before png_image_finish_read
        // must free them.
        png_image_free(&image);
        return std::nullopt;
    }
    // BGRA bytes in memory are 0xAARRGGBB words on a little-endian machine; the format is chosen
    // by byte order so it also holds elsewhere.
    const uint32_t probe = 1;
    const bool little = *reinterpret_cast<const uint8_t*>(&probe) == 1;
    image.format = little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    Image out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), out.width * 4, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

std::vector<uint8_t> EncodePng(const Image& src) {
    std::vector<uint8_t> out;
    // libpng is not told the buffer's length, so a pixel vector shorter than width x height would
    // be read past its end.
    if (src.width <= 0 || src.height <= 0 || src.pixels.size() < static_cast<size_t>(src.width) * src.height)
        return out;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(src.width);
    image.height = static_cast<png_uint_32>(src.height);
    const uint32_t probe = 1;
    const bool little = *reinterpret_cast<const uint8_t*>(&probe) == 1;
    image.format = little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    png_alloc_size_t size = 0;
    // With no output buffer this call only computes the size needed; the second call writes the
    // data and sets size to the bytes used.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, src.pixels.data(), src.width * 4, nullptr))
        return out;
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, src.pixels.data(), src.width * 4, nullptr))
        out.clear();
    else
        out.resize(size);
    return out;
}

std::optional<Image> DecodeBmp(const uint8_t* data, size_t size) {
    // 26 bytes reach to the end of the height field at offset 22, and SDL takes the length as an
    // int.
    if (!data || size < 26 || data[0] != 'B' || data[1] != 'M' || size > 0x7FFFFFFF) return std::nullopt;
    // Refuse sizes no texture can take before SDL allocates anything.
    int32_t w, h;
    std::memcpy(&w, data + 18, 4);
    std::memcpy(&h, data + 22, 4);
    // A negative height marks rows stored top-down, so its magnitude is checked: -480 counts as
    // 480.
    if (h == INT32_MIN || !ImageSizeAllowed(w, h < 0 ? -static_cast<long long>(h) : h)) return std::nullopt;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return std::nullopt;
    // The 1 hands rw over to SDL, which closes it even when loading fails.
    SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
    if (!loaded) return std::nullopt;
    if (!ImageSizeAllowed(loaded->w, loaded->h)) {
        SDL_FreeSurface(loaded);
        return std::nullopt;
    }
    // The picture is converted straight into the image's own pixels: besides the loaded picture
    // at the file's depth, only that one full-size buffer exists.
    Image out;
    out.width = loaded->w;
    out.height = loaded->h;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    // The target surface borrows out.pixels, so freeing it leaves the pixels alone; the vector
    // must not be resized while the surface exists.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(out.pixels.data(), out.width, out.height, 32,
                                                             out.width * 4, SDL_PIXELFORMAT_ARGB8888);
    bool converted = false;
    if (target) {
        // A plain copy: the file's alpha (if any) is taken over, never blended onto the target.
        SDL_SetSurfaceBlendMode(loaded, SDL_BLENDMODE_NONE);
        converted = SDL_BlitSurface(loaded, nullptr, target, nullptr) == 0;
        SDL_FreeSurface(target);
    }
    SDL_FreeSurface(loaded);
    if (!converted) return std::nullopt;
    return out;
}

std::optional<Image> DecodeImage(const uint8_t* data, size_t size) {
    if (!data || size < 2) return std::nullopt;
    if (data[0] == 'B' && data[1] == 'M') return DecodeBmp(data, size);
    return DecodePng(data, size);
}

void FilterRect(const Image& src, int sx, int sy, int sw, int sh, Image* dst, int dx, int dy, int dw,
                int dh) {
    if (!dst || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    // Clip the source rectangle to the image (keeping the scale of the request).
    int sx1 = std::min(sx + sw, src.width), sy1 = std::min(sy + sh, src.height);
    sx = std::max(sx, 0);
    sy = std::max(sy, 0);
    if (sx >= sx1 || sy >= sy1) return;
    // The scale comes from the requested size, not the clipped one. With sx 0, sw 10, dw 5 and a
    // source 6 wide it is 2, so x = 3 would start at 6 and destination columns 3 and 4 stay
    // unchanged.
    const double scaleX = static_cast<double>(sw) / dw, scaleY = static_cast<double>(sh) / dh;
    for (int y = 0; y < dh; ++y) {
        int ty = dy + y;
        if (ty < 0 || ty >= dst->height) continue;
        double fy0 = sy + y * scaleY, fy1 = fy0 + scaleY;
        fy0 = std::max<double>(fy0, sy);
        fy1 = std::min<double>(fy1, sy1);
        if (fy1 <= fy0) continue;
        for (int x = 0; x < dw; ++x) {
            int tx = dx + x;
            if (tx < 0 || tx >= dst->width) continue;
            double fx0 = sx + x * scaleX, fx1 = fx0 + scaleX;
            fx0 = std::max<double>(fx0, sx);
            fx1 = std::min<double>(fx1, sx1);
            if (fx1 <= fx0) continue;
            double acc[4] = {0, 0, 0, 0}, total = 0;
            for (int py = static_cast<int>(fy0); py < fy1; ++py) {
                double wy = std::min<double>(py + 1, fy1) - std::max<double>(py, fy0);
                // Starts at the source pixel that holds the left edge and weights each by the part
                // covered. When 5 columns shrink to 2, destination column 1 covers 2.5 to 5 and
                // takes columns 2, 3 and 4 with weights 0.5, 1 and 1.
                for (int px = static_cast<int>(fx0); px < fx1; ++px) {
                    double wx = std::min<double>(px + 1, fx1) - std::max<double>(px, fx0);
                    double wgt = wx * wy;
                    uint32_t p = src.At(px, py);
                    for (int c = 0; c < 4; ++c) acc[c] += wgt * ((p >> (c * 8)) & 0xFF);
                    total += wgt;
                }
            }
            uint32_t out = 0;
            for (int c = 0; c < 4; ++c) {
                // Dividing by the weight actually covered keeps areas cut short by clipping from
                // darkening; adding 0.5 rounds, so 11.5 becomes 12.
                int v = static_cast<int>(acc[c] / total + 0.5);
                out |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << (c * 8);
            }
            dst->pixels[static_cast<size_t>(ty) * dst->width + tx] = out;
        }
    }
}

Image HalveImage(const Image& src) {
    Image out;
    out.width = std::max(src.width / 2, 1);
    out.height = std::max(src.height / 2, 1);
    // Zeroed because FilterRect writes nothing for an empty source, which then gives one
    // transparent black pixel.
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    FilterRect(src, 0, 0, src.width, src.height, &out, 0, 0, out.width, out.height);
    return out;
}

}  // namespace platform
