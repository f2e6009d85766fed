#pragma once
// Writes .pa8 sprite animations in the layout Pa8Cache reads (see pa8_cache.h). Used by the
// stand-in asset tool and by tests; the game itself never writes one.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/pa8_cache.h"

using Pa8Frame = std::array<Pa8Layer, Pa8Animation::kLayersPerFrame>;

// A layer cutting src from the named image to dst (relative to the screen centre).
Pa8Layer MakePa8Layer(std::string_view textureName, std::array<int32_t, 4> src, std::array<int32_t, 4> dst,
                      uint8_t alpha = 100, uint16_t angle = 0, float scale = 1.0f);
// A frame of the given layers (at most 11; the rest unused).
Pa8Frame MakePa8Frame(std::initializer_list<Pa8Layer> layers);

class Pa8Writer {
public:
    std::vector<std::string> images;  // the image table (at most 256 names)
    std::vector<Pa8Frame> frames;

    std::vector<uint8_t> Build() const;
};
