/*
 * Tests a shared sound-effect player that keeps sounds by name, counts their registrations and
 * plays them over each other. Sounds enter either from the test archive, on Play or Load, or from
 * a memory block. The fixture initialises the single instance before each test and shuts it down
 * afterwards, so no entries carry over. Waves of constant level make the mixed output predictable:
 * its height tells how many sounds play and which data they came from. The last test calls the
 * wave decoder directly, with odd formats and damaged input.
 */
#include "audio/sound_effect_player.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/audio_fixture.h"
#include "options/config.h"

namespace {

using audio_test::Bytes;
using audio_test::ConstantWave;
using audio_test::Mix;

// The output level of one sound built with ConstantWave(8192, ...): 8192 / 32768 = 0.25.
constexpr float kQuarter = 8192.0f / 32768.0f;

class SoundEffectPlayerTest : public audio_test::AudioFixture {
protected:
    SoundEffectPlayerTest() {
        archiveFiles["zrv_wav21.wav"] = ConstantWave(8192, 100);
        archiveFiles["short.wav"] = ConstantWave(4096, 10);
        // A RIFF tag followed by three bytes, too short for even the file header.
        archiveFiles["broken.wav"] = Bytes{'R', 'I', 'F', 'F', 1, 2, 3};
    }
    void SetUp() override {
        AudioFixture::SetUp();
        player_ = SoundEffectPlayer::GetInstance();
        ASSERT_EQ(player_->Init(nullptr), 1);
    }
    void TearDown() override {
        // Runs before the base TearDown, so the player goes while the fixture's set-up is still in
        // place.
        SoundEffectPlayer::Shutdown();
        AudioFixture::TearDown();
    }
    SoundEffectPlayer* player_ = nullptr;
};

TEST_F(SoundEffectPlayerTest, PlayLoadsFromTheArchiveOnceAndOverlaps) {
    EXPECT_EQ(player_->Play("zrv_wav21.wav"), 1);
    EXPECT_EQ(player_->Play("zrv_wav21.wav"), 1);
    ASSERT_NE(player_->Find("zrv_wav21.wav"), nullptr);
    // Play registers a sound on first use only; playing it again adds no reference.
    EXPECT_EQ(player_->Find("zrv_wav21.wav")->referenceCount, 1);
    EXPECT_EQ(player_->SoundCount(), 1u);
    std::vector<float> out = Mix(100);
    // Both plays start together and their samples add up: 0.25 + 0.25 = 0.5. Index 199 is the
    // right channel of the last of 100 frames, after which there is silence.
    EXPECT_FLOAT_EQ(out[0], 2 * kQuarter);
    EXPECT_FLOAT_EQ(out[199], 2 * kQuarter);
    EXPECT_FLOAT_EQ(Mix(1)[0], 0.0f);
}

TEST_F(SoundEffectPlayerTest, MissingOrUndecodableSoundsPlayNothingAndAreTriedAgain) {
    EXPECT_EQ(player_->Play("absent.wav"), 0);
    EXPECT_EQ(player_->Play("broken.wav"), 0);
    EXPECT_EQ(player_->SoundCount(), 0u);
    EXPECT_EQ(platform::ActiveEffectCount(), 0);

    archiveFiles["absent.wav"] = ConstantWave(8192, 4);
    // Changing the map alone is not enough after SetUp; the archive has to be written again. The
    // second Play then succeeds because the earlier failure was not remembered.
    WriteArchive();
    EXPECT_EQ(player_->Play("absent.wav"), 1);
    EXPECT_FLOAT_EQ(Mix(1)[0], kQuarter);
}

TEST_F(SoundEffectPlayerTest, DisabledEffectsReportPlayedWithoutLoading) {
    SoundEffectPlayer::SetEffectsEnabled(0);
    EXPECT_EQ(player_->Play("zrv_wav21.wav"), 1);
    // With effects off even a name that does not exist returns 1, so this result does not mean
    // that a sound was loaded or heard.
    EXPECT_EQ(player_->Play("absent.wav"), 1);
    EXPECT_EQ(player_->SoundCount(), 0u);
    EXPECT_FLOAT_EQ(Mix(1)[0], 0.0f);
    SoundEffectPlayer::SetEffectsEnabled(1);
    EXPECT_EQ(player_->Play("zrv_wav21.wav"), 1);
    EXPECT_FLOAT_EQ(Mix(1)[0], kQuarter);
}

TEST_F(SoundEffectPlayerTest, TheOptionStoreDrivesTheEnableFlag) {
    // The hook joins the two modules: loading the options calls the player's setter with the state
    // of the bit.
    Config::ApplyHooks().setSoundEffectsEnabled = &SoundEffectPlayer::SetEffectsEnabled;
    uint32_t words[kOptionWordCount];
    Config::GetDefaults(words);
    words[0] &= ~kOptionSoundEffects;
    Config::GetInstance()->LoadSystemOptions(words);
    EXPECT_EQ(SoundEffectPlayer::EffectsEnabled(), 0);
    words[0] |= kOptionSoundEffects;
    Config::GetInstance()->LoadSystemOptions(words);
    EXPECT_EQ(SoundEffectPlayer::EffectsEnabled(), 1);
    Config::DestroyInstance();
    // The hook is shared state and would otherwise stay connected for later tests.
    Config::ApplyHooks().setSoundEffectsEnabled = nullptr;
}

TEST_F(SoundEffectPlayerTest, ReferencesCountRegistrationsAndTheLastReleaseUnloads) {
    Bytes wave = ConstantWave(8192, 4);
    EXPECT_NE(player_->LoadFromMemory("anim.wav", wave.data(), wave.size()), nullptr);
    platform::AudioClip first = player_->Find("anim.wav")->segment;
    // A second registration counts and keeps the first sound, whatever it brings.
    Bytes other = ConstantWave(100, 4);
    EXPECT_EQ(player_->LoadFromMemory("anim.wav", other.data(), other.size()), first);
    EXPECT_EQ(player_->Find("anim.wav")->referenceCount, 2);

    EXPECT_EQ(player_->Release("anim.wav"), 1);
    EXPECT_EQ(player_->Play("anim.wav"), 1);
    // The level is 0.25 and not 100 / 32768, so the first wave is still the one in use after one
    // of two references is released.
    EXPECT_FLOAT_EQ(Mix(1)[0], kQuarter);
    EXPECT_EQ(player_->Release("anim.wav"), 1);
    EXPECT_EQ(player_->Find("anim.wav"), nullptr);
    EXPECT_EQ(player_->Release("anim.wav"), 0);
    EXPECT_EQ(player_->Release("never.wav"), 0);
}

TEST_F(SoundEffectPlayerTest, MemoryAndArchiveSoundsOfOneNameShareTheFirstEntry) {
    // Twice the level of the archive's sound of the same name, so an output of 0.5 shows that the
    // memory version was kept.
    Bytes wave = ConstantWave(16384, 4);
    player_->LoadFromMemory("zrv_wav21.wav", wave.data(), wave.size());
    EXPECT_EQ(player_->Load("zrv_wav21.wav", ""), player_->Find("zrv_wav21.wav")->segment);
    player_->Play("zrv_wav21.wav");
    EXPECT_FLOAT_EQ(Mix(1)[0], 0.5f);
    // LoadFromMemory and Load count one each; Play adds none.
    EXPECT_EQ(player_->Find("zrv_wav21.wav")->referenceCount, 2);
}

TEST_F(SoundEffectPlayerTest, TheCallersBlockMayBeFreedAtOnceAndASoundReleasedWhilePlayingFinishes) {
    {
        Bytes wave = ConstantWave(8192, 50);
        ASSERT_NE(player_->LoadFromMemory("pg8.wav", wave.data(), wave.size()), nullptr);
        // The block is overwritten and then freed at the end of the scope, so the correct level
        // below shows that playback does not read the caller's memory.
        std::memset(wave.data(), 0x55, wave.size());
    }
    EXPECT_EQ(player_->Play("pg8.wav"), 1);
    EXPECT_FLOAT_EQ(Mix(10)[0], kQuarter);
    EXPECT_EQ(player_->Release("pg8.wav"), 1);
    EXPECT_EQ(player_->Find("pg8.wav"), nullptr);
    // Ten of the 50 frames were mixed before the release; the other 40 must still come, up to
    // index 79, although the name is gone from the map.
    std::vector<float> rest = Mix(40);
    EXPECT_FLOAT_EQ(rest[0], kQuarter);
    EXPECT_FLOAT_EQ(rest[79], kQuarter);
    EXPECT_FLOAT_EQ(Mix(1)[0], 0.0f);
}

TEST_F(SoundEffectPlayerTest, NullOrEmptyArgumentsRegisterNothing) {
    Bytes wave = ConstantWave(8192, 4);
    EXPECT_EQ(player_->LoadFromMemory("null.wav", nullptr, 10), nullptr);
    EXPECT_EQ(player_->LoadFromMemory("", wave.data(), wave.size()), nullptr);
    EXPECT_EQ(player_->LoadFromMemory("junk.wav", "junk", 4), nullptr);
    EXPECT_EQ(player_->Play(""), 0);
    EXPECT_EQ(player_->SoundCount(), 0u);
}

TEST_F(SoundEffectPlayerTest, InitEmptiesTheMap) {
    player_->Play("zrv_wav21.wav");
    ASSERT_EQ(player_->SoundCount(), 1u);
    player_->Init(nullptr);
    EXPECT_EQ(player_->SoundCount(), 0u);
}

TEST_F(SoundEffectPlayerTest, TwoThreadsRegisterAtOnce) {
    Bytes wave = ConstantWave(8192, 16);
    constexpr int kNames = 200;
    auto work = [&](int thread) {
        for (int i = 0; i < kNames; ++i) {
            char own[32];
            std::snprintf(own, sizeof own, "t%d_%d.wav", thread, i);
            player_->LoadFromMemory(own, wave.data(), wave.size());
            player_->LoadFromMemory("shared.wav", wave.data(), wave.size());
            // Both threads may ask for this sound before it is loaded, yet it must end up as one
            // entry with one reference.
            player_->Play("short.wav");
            // Even numbers are released at once, leaving 100 of each thread's 200 own names.
            if (i % 2 == 0) player_->Release(own);
        }
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    a.join();
    b.join();
    // 2 * 200 / 2 = 200 remaining own names, plus shared.wav and short.wav, gives 202.
    EXPECT_EQ(player_->SoundCount(), 2u * kNames / 2 + 2);
    EXPECT_EQ(player_->Find("shared.wav")->referenceCount, 2 * kNames);
    EXPECT_EQ(player_->Find("short.wav")->referenceCount, 1);
}

TEST_F(SoundEffectPlayerTest, WithoutADeviceSoundsRegisterAndPlaySilently) {
    // The instance is shut down before the backend changes, so the pointer must be fetched again
    // and the new instance initialised without a device.
    SoundEffectPlayer::Shutdown();
    platform::SetAudioBackend(platform::AudioBackend::None);
    player_ = SoundEffectPlayer::GetInstance();
    EXPECT_EQ(player_->Init(nullptr), 1);
    EXPECT_EQ(player_->Play("zrv_wav21.wav"), 1);
    EXPECT_EQ(player_->SoundCount(), 1u);
    EXPECT_EQ(platform::ActiveEffectCount(), 0);
}

// The wave reader converts what it is given to the device format once.
TEST_F(SoundEffectPlayerTest, WavesAreConvertedToTheDeviceFormat) {
    std::vector<int16_t> mono(2205, 16384);
    Bytes wave = WaveWriter::Write(mono, 1, 22050);
    platform::AudioPcm pcm;
    ASSERT_TRUE(platform::DecodeWave(wave.data(), wave.size(), &pcm));
    // Twice the frames, two channels each.
    EXPECT_NEAR(static_cast<double>(pcm.size()), 2205.0 * 2 * 2, 16.0);
    // Sampled in the middle, away from any edge effects of resampling.
    EXPECT_NEAR(pcm[pcm.size() / 2], 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(pcm[pcm.size() / 2], pcm[pcm.size() / 2 + 1]);

    // A data chunk claiming far more than the file holds gives the frames that are there.
    Bytes stereo = ConstantWave(8192, 100);
    // Bytes 40 to 43 hold the data chunk's size in a plain 44-byte wave header.
    for (int i = 0; i < 4; ++i) stereo[40 + i] = 0xFF;
    ASSERT_TRUE(platform::DecodeWave(stereo.data(), stereo.size(), &pcm));
    EXPECT_EQ(pcm.size(), 200u);
    EXPECT_FLOAT_EQ(pcm[199], kQuarter);

    // A wave without a whole frame is a sound of no frames, whatever its format.
    for (const auto& [channels, rate] : {std::pair{2, 44100}, std::pair{1, 22050}}) {
        Bytes empty = WaveWriter::Write(std::vector<int16_t>{}, channels, rate);
        // Filled beforehand, so that an empty result shows the decoder cleared the old contents.
        pcm.assign(4, 1.0f);
        EXPECT_TRUE(platform::DecodeWave(empty.data(), empty.size(), &pcm)) << channels << " " << rate;
        EXPECT_TRUE(pcm.empty()) << channels << " " << rate;
    }
    // A few frames at a rate far above the device's convert to less than one device frame.
    Bytes fast = WaveWriter::Write(std::vector<int16_t>(8, 1000), 2, 2960145);
    platform::AudioPcm fastPcm;
    ASSERT_TRUE(platform::DecodeWave(fast.data(), fast.size(), &fastPcm));
    // Eight samples in two channels are 4 frames; 4 * 44100 / 2960145 is about 0.06 device frames,
    // so at most one stereo frame may come out.
    EXPECT_LE(fastPcm.size(), 2u);

    // Thirty bytes end inside the format chunk, before any data chunk.
    Bytes truncated(wave.begin(), wave.begin() + 30);
    EXPECT_FALSE(platform::DecodeWave(truncated.data(), truncated.size(), &pcm));
    EXPECT_FALSE(platform::DecodeWave(nullptr, 0, &pcm));
}

}  // namespace
