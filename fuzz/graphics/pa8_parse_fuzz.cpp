// .pa8 parse: the input is laid over the counts, the first image name and the frames of a valid
// file, which may also be cut short.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/pa8_cache.h"
#include "graphics/pa8_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    std::vector<uint8_t> file = Pa8Writer().Build();
    std::memcpy(file.data() + Pa8Animation::kImageCountOffset, data, 8);
    const size_t names = std::min<size_t>(size - 8, 524);
    std::memcpy(file.data() + Pa8Animation::kImageTableOffset, data + 8, names);
    file.insert(file.end(), data + 8 + names, data + size);
    // Any file length, shorter than the table included.
    if (size > 9 && (data[8] & 1)) file.resize(file.size() - std::min<size_t>(file.size(), data[9] * 600u));

    Pa8Animation a;
    if (a.Parse(file.data(), file.size())) {
        if (a.frames.size() != static_cast<size_t>(a.frameCount) * Pa8Animation::kLayersPerFrame) __builtin_trap();
        for (const Pa8Layer& l : a.frames)
            if (l.textureName[Pa8Layer::kNameSize - 1] != '\0') __builtin_trap();
    }
    return 0;
}
