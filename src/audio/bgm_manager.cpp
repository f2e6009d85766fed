/*
 * Keeps one player per track name in a map and steers what is heard by starting fades on them; the
 * players carry out the fades and pauses themselves. PlayMusic finds or loads the entry, fades it
 * in, appends its name to startedNames_ and fades out the names before it. Between calls that list
 * therefore holds at most one name, the current track.
 */
#include "audio/bgm_manager.h"

#include <cstring>

#include "platform/clock.h"

namespace {

BgmManager* g_instance = nullptr;

void CopyName(char (&to)[260], const char* from) {
    std::strncpy(to, from != nullptr ? from : "", sizeof(to) - 1);
    // strncpy writes no terminator when the name has 259 characters or more.
    to[sizeof(to) - 1] = '\0';
}

}  // namespace

BgmManager* BgmManager::GetInstance() {
    if (g_instance == nullptr) g_instance = new BgmManager();
    return g_instance;
}

void BgmManager::DestroyInstance() {
    if (g_instance == nullptr) return;
    g_instance->ReleaseAll();
    g_instance->startedNames_.clear();
    delete g_instance;
    g_instance = nullptr;
}

int BgmManager::LoadTrack(const char* name, const char* source) {
    auto it = tracks_.find(name);
    if (it != tracks_.end()) {
        ++it->second.referenceCount;
        return 1;
    }
    BgmTrack& track = tracks_[name];
    track.player = std::make_unique<OggStreamPlayer>();
    if (!track.player->Open(name)) return 0;
    CopyName(track.name, name);
    CopyName(track.source, source);
    return 1;
}

BgmTrack* BgmManager::Find(const char* name) {
    auto it = tracks_.find(name);
    return it == tracks_.end() ? nullptr : &it->second;
}

BgmTrack* BgmManager::FindOrLoad(const char* name) {
    if (name == nullptr || *name == '\0') return nullptr;
    BgmTrack* track = Find(name);
    if (track == nullptr) {
        LoadTrack(name, nullptr);
        track = Find(name);
    }
    if (track != nullptr) track->lastUse = platform::TimeGetTime();
    return track;
}

void BgmManager::PlayMusic(const char* name) {
    BgmTrack* track = FindOrLoad(name);
    if (track == nullptr) return;
    OggStreamPlayer& player = *track->player;
    if (player.IsFadingOut()) {
        // A quick return fades it back up from where its fade-out has got to; should the fade-out
        // end and pause it meanwhile, the resume starts it again.
        player.Fade(player.GetVolume(), Effective(), kFadeMilliseconds, false);
        player.Resume();
    } else if (player.GetState() == 0) {
        return;  // already current
    } else {
        // Silence comes before Resume, because the streaming thread may decode as soon as the
        // state is 0 and would queue audio at the old volume. pauseAtEnd is false so that a target
        // of 0 (music off: 0.4 x 0 = 0) leaves the track running unheard, ready for EnableMusic.
        player.SetVolume(0.0f);
        player.Resume();
        player.Fade(0.0f, Effective(), kFadeMilliseconds, false);
    }
    startedNames_.push_back(name);
    while (startedNames_.size() > 1) {
        const std::string oldest = startedNames_.front();
        startedNames_.pop_front();
        // A track whose open failed stays in state 2, so asking for it twice gives the list A, A;
        // the older A is dropped without a fade.
        if (oldest == name) continue;
        BgmTrack* old = FindOrLoadByString(oldest);
        if (old == nullptr) continue;
        old->player->Fade(old->player->GetVolume(), 0.0f, kFadeMilliseconds, true);
    }
}

void BgmManager::UnloadTrack(const char* name) {
    if (name == nullptr) return;
    auto it = tracks_.find(name);
    if (it == tracks_.end()) return;
    tracks_.erase(it);  // destroys the player
    // Otherwise the next PlayMusic would load the track again just to fade it out.
    startedNames_.remove(name);
}

void BgmManager::ApplyVolume() {
    for (cursor_ = tracks_.begin(); cursor_ != tracks_.end(); ++cursor_) {
        cursor_->second.player->SetVolume(Effective());
    }
}

void BgmManager::Mute() {
    // One value is saved, so Mute and Unmute are to alternate.
    savedVolume_ = volume_;
    volume_ = 0.0f;
    ApplyVolume();
}

void BgmManager::Unmute() {
    volume_ = savedVolume_;
    ApplyVolume();
}

void BgmManager::EnableMusic() {
    enableFactor_ = 1.0f;
    ApplyVolume();
}

void BgmManager::DisableMusic() {
    enableFactor_ = 0.0f;
    ApplyVolume();
}

void BgmManager::ReleaseAll() {
    tracks_.clear();
    cursor_ = tracks_.end();
}
