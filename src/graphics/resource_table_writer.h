#pragma once
// Writes the resource table with its packed blobs, and frame records in the current and the old
// layout (see resource_table.h and frame_record.h). Shared by the .pg8 writer, the character file
// writer, the stand-in asset tool and the tests; the game itself never writes these.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/frame_record.h"
#include "graphics/resource_table.h"

class ResourceTableWriter {
public:
    // Puts an image or a sound in the next empty slot; returns its index, or -1 when the table is
    // full or the name does not fit the 264-byte field with its NUL.
    int AddImage(std::string_view name, const std::vector<uint8_t>& data, int32_t offsetX = 0, int32_t offsetY = 0);
    int AddSound(std::string_view name, const std::vector<uint8_t>& data);
    // Any entry at any slot (other types included); data is packed only for types 1 and 2.
    bool Set(int index, int32_t type, std::string_view name, const std::vector<uint8_t>& data, int32_t offsetX = 0,
             int32_t offsetY = 0);

    // The 72,704 table bytes followed by the blobs of the image and sound entries in table order.
    std::vector<uint8_t> Build() const;

private:
    struct Slot {
        bool used = false;
        ResourceTableEntry entry;
        std::vector<uint8_t> packed;
    };
    Slot slots_[ResourceTable::kEntryCount];
};

// A picture frame of the given layers (at most 27; the rest stay empty).
FrameRecord MakePictureFrame(std::initializer_list<FrameLayer> layers);
// A layer showing resource index at an offset with an alpha word.
FrameLayer MakeLayer(int32_t resourceIndex, float x = 0.0f, float y = 0.0f, int32_t alphaWord = 100,
                     int32_t scaleX = 100, int32_t scaleY = 100, int32_t angle = 0);
// A command frame (kind 0) with its first and fourth parameters and text (cut to 255 bytes).
FrameRecord MakeCommandFrame(int32_t type, int32_t p1 = 0, int32_t p4 = 0, std::string_view text = {});

// Appends a frame in the current 1176-byte layout.
void AppendFrame(std::vector<uint8_t>& out, const FrameRecord& frame);
// Appends a frame in the old 696-byte layout: the kind, the first 12 (.pg8) or 11 layers, zero
// bytes, the command at 420. Layers beyond those are dropped.
void AppendOldFrame(std::vector<uint8_t>& out, const FrameRecord& frame, FrameFileKind kind);
