/*
 * Maps names to decoded clips and hands a clip to the mixer for each play. Load, LoadFromMemory
 * and a first Play all end in Register, which decodes the wave and stores it in sounds_ with one
 * reference. The map and the instance are used under the resource lock, which must be recursive
 * because Play calls Load while holding it. The enable flag is static and atomic, so it is read
 * without the lock and outlives the instance.
 */
#include "audio/sound_effect_player.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/threads.h"
#include "resources/resource_archive.h"

namespace {

SoundEffectPlayer* g_instance = nullptr;

// from must not be null; names longer than 259 characters are cut, while the map key keeps the
// full name.
void CopyName(char (&to)[260], const char* from) {
    std::strncpy(to, from, sizeof(to) - 1);
    to[sizeof(to) - 1] = '\0';
}

}  // namespace

std::atomic<int> SoundEffectPlayer::effectsEnabled_{1};

SoundEffectPlayer* SoundEffectPlayer::GetInstance() {
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    if (g_instance == nullptr) g_instance = new SoundEffectPlayer();
    return g_instance;
}

int SoundEffectPlayer::Init(const void* window) {
    {
        std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
        sounds_.clear();
        window_ = window;
    }
    effectsEnabled_ = 1;
    platform::OpenAudioDevice();
    return 1;
}

// The caller holds the resource lock and has made sure the name is not registered, as emplace
// would leave an existing entry in place. Data that cannot be decoded adds no entry, so a later
// request tries again.
platform::AudioClip SoundEffectPlayer::Register(const char* name, const uint8_t* data, size_t size) {
    platform::AudioPcm pcm;
    if (!platform::DecodeWave(data, size, &pcm)) return nullptr;
    SoundEffectEntry entry;
    CopyName(entry.name, name);
    entry.referenceCount = 1;
    entry.segment = std::make_shared<const platform::AudioPcm>(std::move(pcm));
    // Taken before the entry is moved into the map, which empties entry.segment.
    platform::AudioClip clip = entry.segment;
    sounds_.emplace(name, std::move(entry));
    return clip;
}

bool SoundEffectPlayer::Reuse(const char* name, platform::AudioClip* clip) {
    auto it = sounds_.find(name);
    if (it == sounds_.end()) return false;
    ++it->second.referenceCount;
    *clip = it->second.segment;
    return true;
}

platform::AudioClip SoundEffectPlayer::Load(const char* name, const char* /*source*/) {
    if (name == nullptr || *name == '\0') return nullptr;
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    if (platform::AudioClip clip; Reuse(name, &clip)) return clip;
    std::optional<std::vector<uint8_t>> file = ResourceArchive::GetInstance()->LoadFile(name);
    if (!file) return nullptr;
    return Register(name, file->data(), file->size());
}

platform::AudioClip SoundEffectPlayer::LoadFromMemory(const char* name, const void* data, size_t size) {
    if (name == nullptr || *name == '\0') return nullptr;
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    // Comes before the check of data, so a registered name yields its clip even when data is null.
    if (platform::AudioClip clip; Reuse(name, &clip)) return clip;
    if (data == nullptr) return nullptr;
    return Register(name, static_cast<const uint8_t*>(data), size);
}

namespace {
void (*g_playObserver)(const char*) = nullptr;
}  // namespace

void SoundEffectPlayer::SetPlayObserver(void (*observer)(const char* name)) { g_playObserver = observer; }

int SoundEffectPlayer::Play(const char* name) {
    if (g_playObserver && name) g_playObserver(name);
    // With effects off even a null or empty name returns 1, and nothing is loaded.
    if (effectsEnabled_ == 0) return 1;
    if (name == nullptr || *name == '\0') return 0;
    platform::AudioClip clip;
    {
        std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
        auto it = sounds_.find(name);
        if (it != sounds_.end()) {
            // Replays add no reference: after three plays of a new name the count is still 1, and
            // one Release removes it.
            clip = it->second.segment;
        } else {
            clip = Load(name, "");
            if (!clip) return 0;
        }
    }
    // Runs outside the lock; clip shares ownership of the samples, so a Release on another thread
    // in between does not free them.
    platform::PlayEffect(std::move(clip));
    return 1;
}

int SoundEffectPlayer::Release(const char* name) {
    if (name == nullptr) return 0;
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    auto it = sounds_.find(name);
    if (it == sounds_.end()) return 0;
    if (--it->second.referenceCount <= 0) sounds_.erase(it);
    return 1;
}

// Pointers from GetInstance are dead afterwards; the next GetInstance creates a new player with an
// empty map.
void SoundEffectPlayer::Shutdown() {
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    // Closing the device stops every voice first.
    platform::CloseAudioDevice();
    delete g_instance;
    g_instance = nullptr;
}

void SoundEffectPlayer::SetEffectsEnabled(int enabled) { effectsEnabled_ = enabled != 0 ? 1 : 0; }

int SoundEffectPlayer::EffectsEnabled() { return effectsEnabled_; }

size_t SoundEffectPlayer::SoundCount() const {
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    return sounds_.size();
}

// The pointer is used after the lock is dropped. It stays valid while other sounds are added, but
// not once Release, Init or Shutdown removes its entry.
const SoundEffectEntry* SoundEffectPlayer::Find(const char* name) const {
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    auto it = sounds_.find(name);
    return it == sounds_.end() ? nullptr : &it->second;
}
