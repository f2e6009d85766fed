/*
 * Reads a table of packed images and sounds out of a file's bytes, decodes the blobs behind it and
 * registers the results under their bare names. Read fills the entries, and Unpack then walks them
 * in table order, since a blob's position follows only from the packed sizes before it. The names
 * that were registered are kept in two lists, which Release uses to give back the references.
 * Sounds pass through a replaceable set of function pointers, images go directly to the texture
 * manager.
 */
#include "graphics/resource_table.h"

#include <bit>
#include <cstring>
#include <mutex>

#include "audio/sound_effect_player.h"
#include "graphics/texture_manager.h"
#include "platform/threads.h"
#include "resources/lzss_decoder.h"

static_assert(std::endian::native == std::endian::little, "file records are read in place");

namespace {
constexpr int kPackedImageLevel = 2;
}  // namespace

int PackedSoundLoad(const char* name, const uint8_t* data, size_t size) {
    return SoundEffectPlayer::GetInstance()->LoadFromMemory(name, data, size) ? 1 : 0;
}

int PackedSoundPlay(const char* name) { return SoundEffectPlayer::GetInstance()->Play(name); }

int PackedSoundRelease(const char* name) { return SoundEffectPlayer::GetInstance()->Release(name); }

// One set of hooks serves the whole process; it is returned by reference, so an assignment through
// it changes where later loads, plays and releases go.
PackedSoundHooks& GetPackedSoundHooks() {
    static PackedSoundHooks hooks;
    return hooks;
}

void PlayPackedSound(const char* name) {
    if (auto play = GetPackedSoundHooks().play) play(name);
}

bool ResourceTable::Read(const uint8_t* bytes, size_t size, size_t offset) {
    Release();
    // The offset is compared first because size - offset is unsigned: with size 100 and offset 200
    // it would wrap to a huge number and pass the second test.
    if (!bytes || offset > size || size - offset < kSize) return false;
    std::memcpy(entries_, bytes + offset, kSize);
    // A name that fills all 264 bytes has no terminator, and Key would read past it.
    for (ResourceTableEntry& e : entries_) e.name[ResourceTableEntry::kNameSize - 1] = '\0';
    return true;
}

std::string ResourceTable::Key(int index) const {
    const ResourceTableEntry* e = Find(index);
    return e ? TextureManager::KeyFromPath(e->name) : std::string();
}

std::optional<size_t> ResourceTable::BlobsEnd(size_t size, size_t first) const {
    // The sum is 64-bit so that 256 sizes of up to 32 bits each cannot wrap round. With first at
    // 72,704 and blobs of 100 and 50 bytes it ends at 72,854, which a file of exactly that size
    // still satisfies.
    uint64_t pos = first;
    for (const ResourceTableEntry& e : entries_)
        if (e.HasBlob()) pos += e.packedSize;
    if (pos > size) return std::nullopt;
    return static_cast<size_t>(pos);
}

std::optional<size_t> ResourceTable::Unpack(const uint8_t* bytes, size_t size, size_t first) {
    const auto end = BlobsEnd(size, first);
    if (!end) return std::nullopt;
    // Blobs and pictures are decoded without the resource lock, so that the drawing threads go on
    // drawing meanwhile; the lock is held only to register each picture. The sound-effect player
    // takes the lock itself.
    size_t pos = first;
    for (int i = 0; i < kEntryCount; ++i) {
        const ResourceTableEntry& e = entries_[i];
        if (!e.HasBlob()) continue;
        const uint8_t* blob = bytes + pos;
        // Advanced before decoding, so that an entry skipped below does not shift the blobs after
        // it.
        pos += e.packedSize;
        auto data = DecodeLzssBuffer(blob, e.unpackedSize, e.packedSize);
        if (!data) continue;  // a stated size the blob cannot fill: the resource is absent
        const std::string key = Key(i);
        if (key.empty()) continue;
        if (e.type == ResourceTableEntry::kTypeImage) {
            TextureManager* tm = TextureManager::GetInstance();
            bool existed = false;
            {
                std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
                existed = tm->Entries().count(key) != 0;
            }
            // A name already registered only gains a reference: its picture is not decoded again.
            DecodedImage decoded = existed ? DecodedImage{} : TextureManager::DecodeForLater(std::move(*data));
            std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
            // Looked up again because another thread may have added or released the name while the
            // lock was free. It must also be read before LoadDecoded: it tells an entry created by
            // this call from an older one, whose reference this table must not drop when the load
            // fails.
            const bool exists = tm->Entries().count(key) != 0;
            if (!exists && !decoded.bytes) decoded = TextureManager::DecodeForLater(std::move(*data));  // gone meanwhile
            const int ok = tm->LoadDecoded(key.c_str(), std::move(decoded), kPackedImageLevel);
            // A picture that does not decode still keeps an entry with one reference.
            if (ok || (!exists && tm->Entries().count(key) != 0)) images_.push_back(key);
        } else if (auto load = GetPackedSoundHooks().loadFromMemory) {
            // Only sounds the hook accepted are remembered, so Release does not return one that
            // was never registered.
            if (load(key.c_str(), data->data(), data->size())) sounds_.push_back(key);
        }
    }
    return *end;
}

void ResourceTable::Release() {
    // With nothing registered, neither the lock nor the singletons are touched, as when an unused
    // table is destroyed.
    if (!images_.empty() || !sounds_.empty()) {
        // The mutex is recursive, so the sound-effect player can take it again on this thread.
        std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
        if (!images_.empty()) {
            TextureManager* tm = TextureManager::GetInstance();
            for (const std::string& name : images_) tm->Release(name.c_str());
        }
        if (auto release = GetPackedSoundHooks().release)
            for (const std::string& name : sounds_) release(name.c_str());
    }
    // Emptying the lists makes a repeated Release harmless to the reference counts; Read and the
    // destructor both call it.
    images_.clear();
    sounds_.clear();
    for (ResourceTableEntry& e : entries_) e = ResourceTableEntry{};
}
