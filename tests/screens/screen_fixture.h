/*
 * Gives each screen test its own folder, renderer and newly made singletons, and takes them down
 * afterwards. SetUp points the program at the folder before the user manager is discarded, so the
 * next one made finds that folder already set. A test then sets the mouse with MouseAt, updates
 * its screen and calls EndStep before the next step. Sound names gather in one list that SetUp
 * empties.
 */
#pragma once
// The front-end screens on the recording null device: a temporary folder for the user file,
// the mouse's logical position and clicks set by the test, and every sound played recorded.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "audio/sound_effect_player.h"
#include "characters/user_manager.h"
#include "graphics/graphics_fixture.h"
#include "graphics/pg8_cache.h"
#include "input/mouse.h"
#include "platform/files.h"

// A static inside an inline function gives the whole test program one list, which the observer can
// reach without capturing anything.
inline std::vector<std::string>& PlayedSounds() {
    static std::vector<std::string> sounds;
    return sounds;
}

class ScreenTest : public NullRendererTest {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zorv-screens-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        platform::SetExecutableDir(dir_);
        ASSERT_TRUE(CreateRenderer());
        UserManager::DiscardInstance();
        Mouse::DestroyInstance();
        PlayedSounds().clear();
        SoundEffectPlayer::SetPlayObserver([](const char* name) { PlayedSounds().push_back(name); });
    }
    void TearDown() override {
        SoundEffectPlayer::SetPlayObserver(nullptr);
        UserManager::DiscardInstance();
        Mouse::DestroyInstance();
        Pg8Cache::DestroyInstance();
        TextureManager::DeleteInstance();
        NullRendererTest::TearDown();
        platform::SetExecutableDir("");
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    // The mouse for the next logic step.
    static void MouseAt(int x, int y, bool click = false, bool right = false, bool doubleClick = false) {
        Mouse* m = Mouse::GetInstance();
        m->logicalX = x;
        m->logicalY = y;
        // All three flags are written each time, so a call with the defaults clears an earlier
        // click.
        m->clickLeft = click ? 1 : 0;
        m->clickRight = right ? 1 : 0;
        m->doubleClickLeft = doubleClick ? 1 : 0;
    }
    static void EndStep() { Mouse::GetInstance()->ConsumeEvents(); }
    static void AddUsers(int n, bool login) {
        UserManager* users = UserManager::GetInstance();
        // A failed ASSERT leaves only this helper, not the calling test.
        for (int i = 0; i < n; ++i) ASSERT_TRUE(users->CreateUser(("user" + std::to_string(i)).c_str()));
        if (login && n > 0) users->SelectAt(0);
    }
    // A hash of a texture's pixels (its CPU copy).
    static uint64_t TextureHash(const char* name) {
        TextureEntry* e = TextureManager::GetInstance()->Get(name);
        uint64_t h = 1469598103934665603ull;
        // 0 means no such texture; an entry with no lockable piece gives the starting value
        // instead.
        if (!e) return 0;
        for (auto& piece : e->pieces) {
            platform::LockedRect lr;
            if (!piece.texture || !piece.texture->LockRect(0, &lr)) continue;
            const uint8_t* bytes = static_cast<const uint8_t*>(lr.bits);
            // Whole rows are hashed by pitch, so any padding bytes count too.
            const size_t n = static_cast<size_t>(lr.pitch) * piece.texture->Height();
            for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
            piece.texture->UnlockRect(0);
        }
        return h;
    }
    std::string dir_;
};
