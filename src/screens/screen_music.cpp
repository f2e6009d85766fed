/*
 * Holds the one shared set of music hooks, created on first use.
 */
#include "screens/screen_music.h"

ScreenMusicHooks& ScreenMusic() {
    static ScreenMusicHooks hooks;
    return hooks;
}
