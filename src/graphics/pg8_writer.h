#pragma once
// Writes .pg8 files in the layout Pg8Animation reads (see pg8_animation.h), current or old
// version. Used by the stand-in asset tool and by tests; the game itself never writes one.

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/frame_record.h"
#include "graphics/resource_table_writer.h"

class Pg8Writer {
public:
    bool oldVersion = false;
    std::string title;    // Shift-JIS, cut to 255 bytes
    std::string caption;
    int32_t kind = 0;
    ResourceTableWriter resources;
    std::vector<FrameRecord> frames;

    // The whole file image; the frame count is the number of frames.
    std::vector<uint8_t> Build() const;
};
