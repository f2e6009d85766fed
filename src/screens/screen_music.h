#pragma once
// The music requests of the screens that play tracks of their own (the gallery's and the
// showcase's pictures): the program points them at the music manager, tests record them.
// Unset, a request does nothing.

#include <functional>

struct ScreenMusicHooks {
    std::function<void(const char* name)> play;
    std::function<void(const char* name)> unload;  // a track that was never started: nothing
};

ScreenMusicHooks& ScreenMusic();

inline void PlayScreenMusic(const char* name) {
    if (ScreenMusic().play) ScreenMusic().play(name);
}
