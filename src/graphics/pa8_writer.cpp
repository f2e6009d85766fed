/*
 * Builds the bytes of a .pa8 file in memory from image names and frames of layers. Layers are made
 * first, gathered into fixed-size frames and put in a Pa8Writer. Build then lays out the counts,
 * the name table and the frames at the offsets Pa8Animation::Parse reads.
 */
#include "graphics/pa8_writer.h"

#include <algorithm>
#include <cstring>

Pa8Layer MakePa8Layer(std::string_view textureName, std::array<int32_t, 4> src, std::array<int32_t, 4> dst,
                      uint8_t alpha, uint16_t angle, float scale) {
    Pa8Layer l;
    // The name is cut at 259 characters, so the last byte stays NUL.
    std::copy_n(textureName.begin(), std::min(textureName.size(), Pa8Layer::kNameSize - 1), l.textureName);
    std::copy(src.begin(), src.end(), l.src);
    std::copy(dst.begin(), dst.end(), l.dst);
    l.alpha = alpha;
    l.angle = angle;
    l.scale = scale;
    return l;
}

Pa8Frame MakePa8Frame(std::initializer_list<Pa8Layer> layers) {
    Pa8Frame f{};
    size_t i = 0;
    for (const Pa8Layer& l : layers) {
        if (i >= f.size()) break;
        f[i++] = l;
    }
    return f;
}

std::vector<uint8_t> Pa8Writer::Build() const {
    std::vector<uint8_t> out(Pa8Animation::kFramesOffset, 0);
    const int32_t imageCount = static_cast<int32_t>(std::min<size_t>(images.size(), Pa8Animation::kImageCount));
    const int32_t frameCount = static_cast<int32_t>(frames.size());
    std::memcpy(out.data() + Pa8Animation::kImageCountOffset, &imageCount, 4);
    std::memcpy(out.data() + Pa8Animation::kFrameCountOffset, &frameCount, 4);
    for (int32_t i = 0; i < imageCount; ++i) {
        const std::string& name = images[static_cast<size_t>(i)];
        // The name of image 1 starts at 72 + 524 + 264 = 860; the zeroed buffer supplies its NUL.
        std::memcpy(out.data() + Pa8Animation::kImageTableOffset + i * Pa8Animation::kImageEntrySize +
                        Pa8Animation::kImageNameOffset,
                    name.data(), std::min<size_t>(name.size(), 259));
    }
    for (const Pa8Frame& f : frames) {
        const auto* p = reinterpret_cast<const uint8_t*>(f.data());
        // Two frames give a file of 134216 + 2 x 3388 = 140992 bytes.
        out.insert(out.end(), p, p + Pa8Animation::kFrameSize);
    }
    return out;
}
