#pragma once
// Short sounds played by name. A sound is a wave file read through the resource archive the first
// time it is played, or a wave held in a .pg8 or character file that the file's reader registers
// from memory. Every play is a voice of its own, so any number overlap (the mixer keeps the newest
// 64); there is no per-sound volume and no stop. A global enable flag silences all of them.
//
// The PCM is decoded and converted to the device format once, at registration, into a copy the
// player owns: callers of LoadFromMemory may free their block at once. Playing voices share that
// copy, so a sound released while it plays finishes safely. The map is guarded by the resource
// lock, as loading threads register and play sounds.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "platform/audio.h"

struct SoundEffectEntry {
    char name[260] = {};
    char source[260] = {};  // empty for every sound
    int referenceCount = 1;
    platform::AudioClip segment;  // the decoded sound
};

class SoundEffectPlayer {
public:
    // Created on first use, with an empty map.
    static SoundEffectPlayer* GetInstance();

    // Empties the map, remembers the window, enables effects and opens the audio device (no device
    // leaves every sound silent). Returns 1.
    int Init(const void* window);

    // Registers a sound read from the resource archive; a second registration of a name counts one
    // more reference and returns the sound already there. Null when the file is missing or is not a
    // wave the player can decode.
    platform::AudioClip Load(const char* name, const char* source);
    // Registers a sound from a wave held in memory (copied; the caller keeps its block).
    platform::AudioClip LoadFromMemory(const char* name, const void* data, size_t size);
    // 1 when played or when effects are off; 0 when the sound cannot be found or loaded.
    int Play(const char* name);
    // Drops one reference, removing the sound at zero; 1 when the name was registered, else 0.
    int Release(const char* name);
    // Stops every sound, empties the map, closes the audio device and deletes the player.
    static void Shutdown();

    // The enable flag, set from option 0x20000 by the option store and the system menu.
    static void SetEffectsEnabled(int enabled);
    static int EffectsEnabled();

    // Sees the name of every play request before anything else (tests follow what screens play).
    static void SetPlayObserver(void (*observer)(const char* name));

    // Registered sounds (for tests and diagnostics).
    size_t SoundCount() const;
    const SoundEffectEntry* Find(const char* name) const;

private:
    SoundEffectPlayer() = default;
    platform::AudioClip Register(const char* name, const uint8_t* data, size_t size);
    // A name already registered counts one more reference and yields its clip; the caller holds
    // the resource lock.
    bool Reuse(const char* name, platform::AudioClip* clip);

    std::map<std::string, SoundEffectEntry> sounds_;
    const void* window_ = nullptr;
    static std::atomic<int> effectsEnabled_;
};
