#pragma once
// The resource table shared by .pg8 animations and character files: 256 entries naming the images
// and sounds packed in the file, followed by one LZSS blob for every image or sound entry, in
// table order. Unpacking hands each image to the texture cache (release level 2) and each sound to
// the sound-effect player, both under the entry's bare file name, and remembers which names it
// registered so that releasing returns exactly those.
//
// Entry layout, 284 bytes, little-endian:
//   0   int32     type: 1 image, 2 sound, anything else an empty slot (no blob)
//   4   char[264] resource name, NUL-terminated
//   268 uint32    unpacked size
//   272 uint32    packed size
//   276 int32     image offset x, logical units
//   280 int32     image offset y

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ResourceTableEntry {
    static constexpr size_t kSize = 284;
    static constexpr size_t kNameSize = 264;
    static constexpr int32_t kTypeImage = 1;
    static constexpr int32_t kTypeSound = 2;

    int32_t type = 0;
    char name[kNameSize] = {};
    uint32_t unpackedSize = 0;
    uint32_t packedSize = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;

    bool HasBlob() const { return type == kTypeImage || type == kTypeSound; }
};
static_assert(sizeof(ResourceTableEntry) == ResourceTableEntry::kSize);

// Where the sounds packed in files go: the sound-effect player's registration from memory (which
// copies the data), play by name and release by name. The defaults call the sound-effect player;
// tests put recorders in their place.
int PackedSoundLoad(const char* name, const uint8_t* data, size_t size);
int PackedSoundPlay(const char* name);
int PackedSoundRelease(const char* name);
struct PackedSoundHooks {
    int (*loadFromMemory)(const char* name, const uint8_t* data, size_t size) = &PackedSoundLoad;
    int (*play)(const char* name) = &PackedSoundPlay;
    int (*release)(const char* name) = &PackedSoundRelease;
};
PackedSoundHooks& GetPackedSoundHooks();
// Plays a sound by name through the hooks (the frame layers that select a sound entry).
void PlayPackedSound(const char* name);

class ResourceTable {
public:
    static constexpr int kEntryCount = 256;
    static constexpr size_t kSize = kEntryCount * ResourceTableEntry::kSize;  // 72,704 bytes

    ResourceTable() = default;
    ~ResourceTable() { Release(); }
    ResourceTable(const ResourceTable&) = delete;
    ResourceTable& operator=(const ResourceTable&) = delete;

    // Reads the 256 entries at offset; every name gets a NUL in its last byte. False (table left
    // empty) when the bytes run short.
    bool Read(const uint8_t* bytes, size_t size, size_t offset);
    // The position just after the last blob, for blobs starting at first; nullopt when a blob
    // would pass the end of the file.
    std::optional<size_t> BlobsEnd(size_t size, size_t first) const;
    // Decodes every blob from first on and registers it (images with the texture cache at
    // release level 2, sounds with the sound-effect player). Returns the position after the last
    // blob; nullopt, registering nothing, when the blobs run past the end of the file.
    std::optional<size_t> Unpack(const uint8_t* bytes, size_t size, size_t first);
    // Drops one reference to every name this table registered, then empties the table.
    void Release();

    const ResourceTableEntry& Entry(int index) const { return entries_[index]; }
    // The bare file name an entry is registered and looked up under.
    std::string Key(int index) const;
    // Entry index, or null outside 0..255.
    const ResourceTableEntry* Find(int index) const {
        return index >= 0 && index < kEntryCount ? &entries_[index] : nullptr;
    }
    // The names registered and still held, images and sounds.
    const std::vector<std::string>& RegisteredImages() const { return images_; }
    const std::vector<std::string>& RegisteredSounds() const { return sounds_; }

private:
    ResourceTableEntry entries_[kEntryCount];
    std::vector<std::string> images_;
    std::vector<std::string> sounds_;
};
