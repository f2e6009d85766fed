#pragma once
// Small sprite animations (.pa8): frames of up to 11 rectangles, each cut from a named image file
// and placed relative to the centre of the logical screen. They serve as the mouse cursors and as
// the prompts of the .pg8 event script, all played by file name through one cache. A .pa8 packs
// no images; its layers name files that the texture cache loads on demand.
//
// File layout, little-endian (no magic):
//   0       64 bytes           not read
//   64      int32              image count (0..256)
//   68      int32              frame count
//   72      256 x 524 bytes    image table: 264 bytes not read, then char[260] image name
//   134216  frames x 3388      frames of 11 Pa8Layers
// Pa8Layer, 308 bytes: char[260] texture name (empty: unused layer), int32 source rectangle
//   (left, top, right, bottom), int32 destination rectangle relative to the screen centre, int32
//   not read, uint8 alpha percent, 3 bytes, uint16 angle (degrees), 2 bytes, float scale.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Pa8Layer {
    static constexpr size_t kNameSize = 260;
    char textureName[kNameSize] = {};
    int32_t src[4] = {};
    int32_t dst[4] = {};
    int32_t unused0 = 0;
    uint8_t alpha = 100;
    uint8_t unused1[3] = {};
    uint16_t angle = 0;
    uint8_t unused2[2] = {};
    float scale = 1.0f;
};
static_assert(sizeof(Pa8Layer) == 308);

struct Pa8Animation {
    static constexpr int kLayersPerFrame = 11;
    static constexpr size_t kFrameSize = kLayersPerFrame * sizeof(Pa8Layer);  // 3388
    static constexpr int kImageCount = 256;
    static constexpr size_t kImageEntrySize = 524;
    static constexpr size_t kImageNameOffset = 264;
    static constexpr size_t kImageCountOffset = 64;
    static constexpr size_t kFrameCountOffset = 68;
    static constexpr size_t kImageTableOffset = 72;
    static constexpr size_t kFramesOffset = 134216;

    int active = 0;
    char fileName[260] = {};
    int32_t frameCount = 0;
    int32_t current = 0;
    int32_t imageCount = 0;
    std::vector<std::string> images;  // the image table's names as read
    std::vector<Pa8Layer> frames;     // frameCount x 11 layers
    // A file whose counts or size do not hold together: refused once, never read again; it plays
    // as an animation without frames.
    bool refused = false;

    // Reads a whole file image. False (and nothing kept) when the counts are negative or too
    // large, or the data is shorter than its frames.
    bool Parse(const uint8_t* bytes, size_t size);
};

class Pa8Cache {
public:
    static Pa8Cache* GetInstance();
    static void DestroyInstance();

    // 1 when the name is present or has been loaded now (a refused file counts as present and
    // plays nothing); 0 when the file cannot be read, which leaves the name absent.
    int Load(const char* name);
    Pa8Animation* Find(const char* name);
    // Back to frame 0; 0 when the name is absent (nothing is loaded).
    int Rewind(const char* name);
    // Draws the current frame and moves on by skip + 1 frames; 1 on the call that drew the last
    // frame. The first call of a name only loads it; the call after the end draws nothing and
    // restarts at frame 0.
    int Play(const char* name, int skip);
    int PlayAt(const char* name, int dx, int dy, int skip);

private:
    Pa8Cache() = default;

    std::map<std::string, Pa8Animation> animations_;
    std::string scratch_;
};
