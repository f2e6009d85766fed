#pragma once
// The frame record shared by .pg8 animations and character files: 27 image layers and one
// event-script command. Kind 1 is a picture frame, drawn by its layers; any other kind is a
// command frame, read only by the .pg8 event script. Files of the older version store 696-byte
// frames with 12 (.pg8) or 11 (character file) layers; they are converted on load.
//
// FrameRecord, 1176 bytes, little-endian:
//   0    int32             kind
//   4    27 x FrameLayer   drawn in order 0 to 26
//   868  32 bytes          not read
//   900  FrameCommand      276 bytes
// FrameLayer, 32 bytes: int32 resource index (negative: empty), float x, float y, int32
//   horizontal and vertical scale percent, int32 not read, int32 angle (degrees), int32 alpha word.
// FrameCommand, 276 bytes: int32 type, int32 p1, p2, p3 (not read), p4, char[256] text.
// Old frame, 696 bytes: int32 kind, the first 12 or 11 layers, unread bytes up to 419, the command
//   at 420.

#include <cstddef>
#include <cstdint>
#include <vector>

struct FrameLayer {
    int32_t resourceIndex = -1;
    float x = 0.0f;
    float y = 0.0f;
    int32_t scaleX = 100;
    int32_t scaleY = 100;
    int32_t unused = 0;
    int32_t angle = 0;
    int32_t alphaWord = 100;
};
static_assert(sizeof(FrameLayer) == 32);

// Alpha word of .pg8 layers: percent in bits 0-15, and two flags.
constexpr uint32_t kLayerScaledOffsets = 0x40000000u;  // offsets multiplied by the layer's scale
constexpr uint32_t kLayerRotateAboutScreen = 0x80000000u;  // rotate about (400,300)

struct FrameCommand {
    static constexpr size_t kTextSize = 256;
    int32_t type = 0;
    int32_t p1 = 0;
    int32_t p2 = 0;
    int32_t p3 = 0;
    int32_t p4 = 0;
    char text[kTextSize] = {};
};
static_assert(sizeof(FrameCommand) == 276);

struct FrameRecord {
    static constexpr size_t kSize = 1176;
    static constexpr size_t kOldSize = 696;
    static constexpr int kLayerCount = 27;
    static constexpr int32_t kKindPicture = 1;

    int32_t kind = 0;
    FrameLayer layers[kLayerCount];
    uint8_t unread[32] = {};
    FrameCommand command;

    bool IsPicture() const { return kind == kKindPicture; }
};
static_assert(sizeof(FrameRecord) == FrameRecord::kSize);

// Which file an old frame comes from: .pg8 frames carry 12 layers and have their alpha words
// masked, character files 11 layers taken as they are.
enum class FrameFileKind { Pg8, Character };

// Layers an old frame of the file kind carries.
int OldFrameLayerCount(FrameFileKind kind);

// One current frame read in place from 1176 bytes; the command text gets a NUL in its last byte.
FrameRecord ReadFrameRecord(const uint8_t* bytes);
// One old 696-byte frame as a current record. The layers it does not carry are empty (resource
// index -1), so a converted frame draws and sounds exactly as its current twin. For .pg8 frames a
// layer alpha word that is negative or above 100 is ANDed with 100.
FrameRecord ConvertOldFrame(const uint8_t* bytes, FrameFileKind kind);

// count frames from offset, old or current layout. False (frames left empty) when count is
// negative or the frames pass the end of the data.
bool ReadFrames(const uint8_t* bytes, size_t size, size_t offset, int32_t count, bool oldVersion,
                FrameFileKind kind, std::vector<FrameRecord>* frames);
