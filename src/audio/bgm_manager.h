#pragma once
// Owns the music tracks and decides which one is heard. Screens ask for a track by file name; it
// is loaded on first use as an OggStreamPlayer, faded in over 1000 ms while the track started
// before it fades out over 1000 ms and then pauses itself, keeping its place for next time. The
// manager also applies the music volume, the muting while the window is inactive and the music
// on/off option: every track's volume is volume x enable factor.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "audio/ogg_stream_player.h"

struct BgmTrack {
    char name[260] = {};
    char source[260] = {};  // empty for every track
    int referenceCount = 0;
    std::unique_ptr<OggStreamPlayer> player;
    uint32_t lastUse = 0;
};

class BgmManager {
public:
    static constexpr int kFadeMilliseconds = 1000;

    static BgmManager* GetInstance();
    // Releases every track and deletes the manager.
    static void DestroyInstance();

    // Makes the named track the current one, cross-fading from the track started before it.
    void PlayMusic(const char* name);
    // Destroys the named track's player and forgets it (also as the current track); nothing for a
    // name that is not loaded.
    void UnloadTrack(const char* name);
    // Volume 0 while the window is inactive, the volume before on reactivation.
    void Mute();
    void Unmute();
    // The music option: enable factor 1.0 or 0.0.
    void EnableMusic();
    void DisableMusic();
    // Destroys every track's player and empties the map.
    void ReleaseAll();

    // 1 when the track was loaded or counted again, 0 when its open failed (the entry and its
    // silent player stay, so it is not tried again).
    int LoadTrack(const char* name, const char* source);
    int LoadTrackByString(const std::string& name, const char* source) { return LoadTrack(name.c_str(), source); }
    // The track's entry, loaded when absent and stamped with the time; null for an empty name.
    BgmTrack* FindOrLoad(const char* name);
    BgmTrack* FindOrLoadByString(const std::string& name) { return FindOrLoad(name.c_str()); }

    float volume() const { return volume_; }
    float enableFactor() const { return enableFactor_; }
    const std::list<std::string>& startedNames() const { return startedNames_; }
    // The loaded track of that name, or null (no loading).
    BgmTrack* Find(const char* name);

private:
    BgmManager() = default;
    void ApplyVolume();
    float Effective() const { return volume_ * enableFactor_; }

    std::map<std::string, BgmTrack> tracks_;
    std::map<std::string, BgmTrack>::iterator cursor_;
    float volume_ = 0.4f;
    float savedVolume_ = 0.4f;
    float enableFactor_ = 1.0f;
    std::list<std::string> startedNames_;
};
