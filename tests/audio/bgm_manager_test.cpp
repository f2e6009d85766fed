/*
 * Drives the background music manager through fades, muting, failed loads and unloading, then
 * exercises the whole audio path once in real time. In the first group a fake clock and manual
 * streaming replace waiting: a test calls the manager, then Step moves the clock, lets loaded
 * tracks stream and pulls the mixed output, so volumes and peaks can be checked exactly. Player
 * state 0 is expected while a track runs and 1 once its fade-out has ended. The manager is a
 * singleton, so it is destroyed after each test to keep tracks from leaking into the next.
 */
#include "audio/bgm_manager.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <string>
#include <vector>

#include "audio/audio_fixture.h"
#include "audio/sound_effect_player.h"
#include "platform/clock.h"

namespace {

using audio_test::Mix;
using audio_test::ToneTrack;

// Must stay in step with the 100 ms clock advance in Step: 44100 frames per second * 0.1 s = 4410.
constexpr int kStepFrames = 4410;  // 100 ms at the device rate

class BgmManagerTest : public audio_test::AudioFixture {
protected:
    // The archive is packed during SetUp, so the tracks have to be in the map by now.
    // "missing.ogg" is left out on purpose to give one test a track that cannot be opened.
    // "select.ogg" is mono at 22050 Hz, unlike the stereo 44100 Hz others.
    BgmManagerTest() {
        archiveFiles["doublecircle.ogg"] = ToneTrack(440, 1.0, 2, 44100);
        archiveFiles["config.ogg"] = ToneTrack(660, 1.0, 2, 44100);
        archiveFiles["select.ogg"] = ToneTrack(550, 1.0, 1, 22050);
    }
    void SetUp() override {
        AudioFixture::SetUp();
        // Set before a track can exist, so that streaming advances only through the StreamStep
        // calls in Step.
        OggStreamPlayer::SetManualStreaming(true);
        ASSERT_TRUE(platform::OpenAudioDevice());
        bgm_ = BgmManager::GetInstance();
    }
    void TearDown() override {
        // Tracks go first, while the device and archive they use still exist; the base tear-down
        // then removes both.
        BgmManager::DestroyInstance();
        OggStreamPlayer::SetManualStreaming(false);
        AudioFixture::TearDown();
    }
    // 100 ms: every track's streaming thread wakes once, then the device plays; the peak heard.
    float Step(int steps = 1) {
        float peak = 0.0f;
        for (int i = 0; i < steps; ++i) {
            clock_.Advance(100);
            // Find gives null for names not loaded in the current test, and those are skipped. The
            // stream step comes before the mix so that this step's audio is queued when the device
            // asks for it.
            for (const char* name : {"doublecircle.ogg", "config.ogg", "select.ogg", "missing.ogg"}) {
                if (BgmTrack* t = bgm_->Find(name)) t->player->StreamStep();
            }
            for (float v : Mix(kStepFrames)) peak = std::max(peak, std::abs(v));
        }
        return peak;
    }
    // The name must already be loaded, since the result of Find is dereferenced unchecked.
    OggStreamPlayer& Player(const char* name) { return *bgm_->Find(name)->player; }
    std::vector<std::string> Started() const {
        return std::vector<std::string>(bgm_->startedNames().begin(), bgm_->startedNames().end());
    }

    platform::FakeClock clock_{1000};
    BgmManager* bgm_ = nullptr;
};

TEST_F(BgmManagerTest, TheFirstTrackFadesInToTheMusicVolume) {
    bgm_->PlayMusic("doublecircle.ogg");
    EXPECT_EQ(Player("doublecircle.ogg").GetState(), 0);
    EXPECT_EQ(Player("doublecircle.ogg").GetVolume(), 0.0f);
    // Eleven steps are 1100 ms, enough for the fade to finish and land exactly on 0.4.
    Step(11);
    EXPECT_EQ(Player("doublecircle.ogg").GetVolume(), 0.4f);
    EXPECT_EQ(Started(), std::vector<std::string>{"doublecircle.ogg"});
    // Asking again for the current track changes nothing.
    bgm_->PlayMusic("doublecircle.ogg");
    EXPECT_EQ(Player("doublecircle.ogg").GetVolume(), 0.4f);
    EXPECT_EQ(Started(), std::vector<std::string>{"doublecircle.ogg"});
    // Two PlayMusic calls leave the count at 0, so playing a track does not count as a reference.
    EXPECT_EQ(bgm_->Find("doublecircle.ogg")->referenceCount, 0);
}

// Title menu -> system menu -> title menu.
TEST_F(BgmManagerTest, CrossFadeThenReturnResumesThePausedTrack) {
    bgm_->PlayMusic("doublecircle.ogg");
    Step(11);
    bgm_->PlayMusic("config.ogg");
    EXPECT_EQ(Started(), std::vector<std::string>{"config.ogg"});
    EXPECT_EQ(Player("doublecircle.ogg").GetVolume(), 0.4f);  // the fade-out starts where it was
    EXPECT_TRUE(Player("doublecircle.ogg").IsFadingOut());
    // 500 ms in, the outgoing track is still running; the six further steps bring the total to
    // 1100 ms, when it has paused at volume 0.
    EXPECT_GT(Step(5), 0.0f);
    EXPECT_EQ(Player("doublecircle.ogg").GetState(), 0);
    Step(6);
    EXPECT_EQ(Player("doublecircle.ogg").GetState(), 1);
    EXPECT_EQ(Player("doublecircle.ogg").GetVolume(), 0.0f);
    EXPECT_EQ(Player("config.ogg").GetState(), 0);
    EXPECT_EQ(Player("config.ogg").GetVolume(), 0.4f);

    bgm_->PlayMusic("doublecircle.ogg");
    EXPECT_EQ(Player("doublecircle.ogg").GetState(), 0);
    Step(12);
    EXPECT_EQ(Player("config.ogg").GetState(), 1);
    EXPECT_EQ(Player("doublecircle.ogg").GetVolume(), 0.4f);
    EXPECT_EQ(Started(), std::vector<std::string>{"doublecircle.ogg"});
}

TEST_F(BgmManagerTest, AQuickReturnFadesTheTrackBackUpFromWhereItWas) {
    bgm_->PlayMusic("doublecircle.ogg");
    Step(11);
    bgm_->PlayMusic("config.ogg");
    Step(3);
    const float partway = Player("doublecircle.ogg").GetVolume();
    ASSERT_LT(partway, 0.4f);
    bgm_->PlayMusic("doublecircle.ogg");
    // Compared before the clock moves again, so a jump in volume at the moment of reversal would
    // show.
    EXPECT_EQ(Player("doublecircle.ogg").GetVolume(), partway);
    EXPECT_FALSE(Player("doublecircle.ogg").IsFadingOut());
    EXPECT_TRUE(Player("config.ogg").IsFadingOut());
    Step(12);
    EXPECT_EQ(Player("doublecircle.ogg").GetState(), 0);
    EXPECT_EQ(Player("doublecircle.ogg").GetVolume(), 0.4f);
    EXPECT_EQ(Player("config.ogg").GetState(), 1);
    EXPECT_EQ(Started(), std::vector<std::string>{"doublecircle.ogg"});
}

// A track that has not reached the music volume yet fades out from the volume it has, not from
// the music volume.
TEST_F(BgmManagerTest, AFadeOutStartsFromTheVolumeTheTrackHasReached) {
    bgm_->PlayMusic("doublecircle.ogg");
    Step(11);
    bgm_->PlayMusic("config.ogg");
    Step(3);
    const float partway = Player("config.ogg").GetVolume();
    ASSERT_GT(partway, 0.0f);
    ASSERT_LT(partway, 0.4f);
    bgm_->PlayMusic("select.ogg");
    EXPECT_TRUE(Player("config.ogg").IsFadingOut());
    EXPECT_EQ(Player("config.ogg").GetVolume(), partway);
    Step(12);
    EXPECT_EQ(Player("config.ogg").GetState(), 1);
    EXPECT_EQ(Player("config.ogg").GetVolume(), 0.0f);
}

TEST_F(BgmManagerTest, MuteAndUnmuteEveryTrack) {
    bgm_->PlayMusic("doublecircle.ogg");
    Step(11);
    bgm_->Mute();
    EXPECT_EQ(Player("doublecircle.ogg").GetVolume(), 0.0f);
    // Mute sets the volume to 0 at once, but audio already queued still carries the old level, so
    // a second is drained before silence is checked.
    Step(10);  // the queued audio plays out
    EXPECT_EQ(Step(), 0.0f);
    bgm_->Unmute();
    EXPECT_EQ(Player("doublecircle.ogg").GetVolume(), 0.4f);
    Step(10);
    // The tone's amplitude wobbles between 0.25 and 0.5, which a gain of 0.4 brings to 0.1 to 0.2.
    // The wobble runs at 3 Hz, so even a 100 ms window centred on its low point reaches about
    // 0.12.
    EXPECT_GT(Step(), 0.1f);
    // With music off the volume stays 0 after reactivation.
    bgm_->DisableMusic();
    bgm_->Mute();
    bgm_->Unmute();
    EXPECT_EQ(Player("doublecircle.ogg").GetVolume(), 0.0f);
    bgm_->EnableMusic();
    EXPECT_EQ(Player("doublecircle.ogg").GetVolume(), 0.4f);
}

// A track started while the music is off or the window inactive fades to 0 and keeps playing, so
// music on (or reactivation) makes it heard.
TEST_F(BgmManagerTest, ATrackStartedSilentlyPlaysWhenTheVolumeComesBack) {
    for (const bool musicOff : {true, false}) {
        const char* what = musicOff ? "music off" : "inactive";
        bgm_->PlayMusic("doublecircle.ogg");
        Step(11);
        if (musicOff) {
            bgm_->DisableMusic();
        } else {
            bgm_->Mute();
        }
        bgm_->PlayMusic("config.ogg");
        Step(12);
        EXPECT_EQ(Player("config.ogg").GetState(), 0) << what;
        EXPECT_EQ(Player("doublecircle.ogg").GetState(), 1) << what;
        EXPECT_EQ(Step(), 0.0f) << what;
        if (musicOff) {
            bgm_->EnableMusic();
        } else {
            bgm_->Unmute();
        }
        Step(10);
        EXPECT_GT(Step(), 0.1f) << what;
        // The second pass needs a manager with no tracks and no current name; bgm_ must be fetched
        // again because the old object is gone.
        BgmManager::DestroyInstance();
        bgm_ = BgmManager::GetInstance();
    }
}

TEST_F(BgmManagerTest, ATrackThatFailedToOpenStaysSilentAndIsNotRetried) {
    bgm_->PlayMusic("doublecircle.ogg");
    Step(11);
    // The failed load returns 0 yet leaves an entry with a player in the map, which is why Player
    // can be used on it below.
    EXPECT_EQ(bgm_->LoadTrack("missing.ogg", nullptr), 0);
    ASSERT_NE(bgm_->Find("missing.ogg"), nullptr);
    bgm_->PlayMusic("missing.ogg");
    EXPECT_NE(Player("missing.ogg").GetState(), 0);
    EXPECT_EQ(bgm_->LoadTrack("missing.ogg", nullptr), 1);  // found in the map: counted, not reopened
    bgm_->EnableMusic();
    Step(12);
    EXPECT_NE(Player("missing.ogg").GetState(), 0);
    // The previous track still fades out and pauses, even though its replacement never starts.
    EXPECT_EQ(Player("doublecircle.ogg").GetState(), 1);
    Step(10);
    EXPECT_EQ(Step(), 0.0f);
}

TEST_F(BgmManagerTest, UnloadingForgetsTheTrackAndItsPlaceAsCurrent) {
    bgm_->UnloadTrack("never.ogg");
    EXPECT_EQ(bgm_->Find("never.ogg"), nullptr);
    bgm_->PlayMusic("select.ogg");
    Step(11);
    bgm_->UnloadTrack("select.ogg");
    EXPECT_EQ(bgm_->Find("select.ogg"), nullptr);
    EXPECT_TRUE(Started().empty());
    EXPECT_EQ(Step(), 0.0f);
    // The next track has nothing to fade out, and the unloaded one is not loaded again.
    bgm_->PlayMusic("doublecircle.ogg");
    EXPECT_EQ(bgm_->Find("select.ogg"), nullptr);
    EXPECT_EQ(Started(), std::vector<std::string>{"doublecircle.ogg"});
}

TEST_F(BgmManagerTest, AnEmptyNameGivesNoTrack) {
    EXPECT_EQ(bgm_->FindOrLoad(""), nullptr);
    EXPECT_EQ(bgm_->FindOrLoad(nullptr), nullptr);
    // Earlier than the clock's starting value of 1000, so a lastUse of 777 can only come from the
    // load that follows.
    clock_.Set(777);
    BgmTrack* t = bgm_->FindOrLoadByString("select.ogg");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->lastUse, 777u);
    EXPECT_STREQ(t->name, "select.ogg");
}

}  // namespace

namespace {

// The whole audio stack on SDL's dummy driver: real device thread, real streaming threads.
class AudioOnDummyDriver : public audio_test::AudioFixture {
protected:
    AudioOnDummyDriver() {
        archiveFiles["doublecircle.ogg"] = ToneTrack(440, 0.3, 2, 44100);
        archiveFiles["singlecircle.ogg"] = ToneTrack(330, 0.3, 1, 22050);
        // 2000 frames at 44100 Hz last about 45 ms.
        archiveFiles["zrv_wav21.wav"] = audio_test::ConstantWave(1000, 2000);
    }
};

TEST_F(AudioOnDummyDriver, Smoke) {
    // The final 0 keeps a driver already chosen in the environment. Both this and the backend
    // switch come before Init, after which the device is expected to be open.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    platform::SetAudioBackend(platform::AudioBackend::Sdl);
    ASSERT_EQ(SoundEffectPlayer::GetInstance()->Init(nullptr), 1);
    ASSERT_TRUE(platform::AudioDeviceOpen());
    BgmManager* bgm = BgmManager::GetInstance();
    bgm->PlayMusic("doublecircle.ogg");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(SoundEffectPlayer::GetInstance()->Play("zrv_wav21.wav"), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    bgm->PlayMusic("singlecircle.ogg");
    bgm->Mute();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    bgm->Unmute();
    // Only about 200 ms of real time have passed since the switch, so the outgoing track should
    // still be fading; the stepped tests show it running at 500 ms, which leaves room for slow
    // scheduling.
    EXPECT_EQ(bgm->Find("doublecircle.ogg")->player->GetState(), 0);
    // Unloads the current track while the other is still fading out, then tears down the manager
    // before Shutdown, after which the device must be closed.
    bgm->UnloadTrack("singlecircle.ogg");
    BgmManager::DestroyInstance();
    SoundEffectPlayer::Shutdown();
    EXPECT_FALSE(platform::AudioDeviceOpen());
}

}  // namespace
