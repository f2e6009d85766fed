#pragma once
// The cache of every texture the game uses, each under a name: images loaded by name through the
// resource archive, images handed over in memory, and fixed-name blank textures that text
// canvases are copied into. An image larger than the device's maximum texture size is split into
// a grid of tiles; under the low-resolution option each image is stored at half size but still
// addressed in full-size pixels. Entries count references and carry a release level.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gpu.h"
#include "platform/image.h"

struct TexturePiece {
    std::unique_ptr<platform::Texture> texture;
    int32_t width = 0;  // the size in which the piece is addressed (full-size pixels)
    int32_t height = 0;
};

struct TextureEntry {
    char name[260] = {};
    int32_t refCount = 1;
    std::vector<TexturePiece> pieces;
    uint32_t colorKey = 0;
    int32_t tilesX = 1, tilesY = 1;
    int32_t imageWidth = 0, imageHeight = 0;
    int32_t tileWidth = 0, tileHeight = 0;
    uint8_t level = 0;
};

// An image file decoded ahead of its registration: its size as the file states it, and its
// pixels when it decodes, or else the file's bytes, known to decode, to be decoded again when the
// picture is first drawn.
struct DecodedImage {
    bool bytes = false;  // there were bytes to decode
    int32_t width = 0;
    int32_t height = 0;
    std::optional<platform::Image> image;
    std::shared_ptr<const std::vector<uint8_t>> encoded;
    bool Decodes() const { return image.has_value() || encoded != nullptr; }
};

class TextureManager {
public:
    static TextureManager* GetInstance();
    // Releases every texture whatever its count and deletes the singleton.
    static void DeleteInstance();

    // Looks the name up under its bare file name (as every entry is filed), loading the file of that name when absent; binds the first
    // piece's texture to stage 0. Null for an empty name or a file that cannot be read.
    TextureEntry* Get(const char* name);
    // Loads the file through the resource archive (level 0); 1 loaded or present, 0 failed.
    int Load(const char* path, uint32_t colorKey);
    // An image held in memory under the file name of `name`. With no bytes it only adds a
    // reference to an existing entry (1) or fails (0). The caller keeps its buffer.
    int LoadFromMemory(const char* name, const uint8_t* bytes, size_t count, int level);
    // Decodes a PNG or BMP held in memory; touches no texture, so it runs without the resource lock.
    static DecodedImage Decode(const uint8_t* bytes, size_t count);
    // Decode, keeping the bytes instead of the pixels when they decode: the textures hold no
    // pixels until the picture is first drawn (packed pictures are registered well before).
    static DecodedImage DecodeForLater(std::vector<uint8_t>&& bytes);
    // LoadFromMemory with the image decoded beforehand (Decode): the call only registers it.
    int LoadDecoded(const char* name, DecodedImage&& decoded, int level);
    // A texture of the given size whose content the caller writes.
    int CreateBlank(const char* name, int width, int height, int level, uint32_t colorKey);
    // Drops one reference to the entry of the name's bare file name; frees it at zero.
    void Release(const char* name);
    // Releases every entry whose level is n or less, whatever its count.
    void ReleaseLevel(int n);

    const std::map<std::string, TextureEntry>& Entries() const { return entries_; }
    // The key an image loader files a path under: its file name without folder or drive.
    static std::string KeyFromPath(const char* path);

private:
    bool AddReference(const std::string& key);
    TextureManager() = default;
    // path: the file the image was read from, read again should its GPU copy be given up.
    int AddImage(const std::string& key, const uint8_t* bytes, size_t count, uint32_t colorKey, int level,
                 bool fromMemory, const char* path = nullptr);
    int AddDecoded(const std::string& key, DecodedImage&& decoded, uint32_t colorKey, int level, bool fromMemory,
                   const char* path = nullptr);

    std::map<std::string, TextureEntry> entries_;
};
