/*
 * Checks the audio mixer, which adds one-shot effect clips and queued 16-bit streams into stereo
 * float output. Most tests use the null sink, where nothing plays by itself and each Mix call
 * pulls an exact number of frames, so results can be compared frame by frame. The backend must be
 * chosen before the device is opened. It is a global setting, so each test that changes it puts
 * back the SDL one.
 */
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using platform::AudioBackend;
using platform::AudioClip;
using platform::AudioPcm;
using platform::WaveOut;

// Two samples per frame, left and right, both with the same value.
AudioClip Constant(float value, size_t frames) {
    return std::make_shared<const AudioPcm>(frames * 2, value);
}

// Mixes frames through the null sink and returns them interleaved.
std::vector<float> Mix(int frames) {
    // Filled with -9, which lies outside the clamped range, so a frame the mixer fails to write is
    // noticed.
    std::vector<float> out(static_cast<size_t>(frames) * 2, -9.0f);
    platform::MixAudio(out.data(), frames);
    return out;
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetAudioBackend(AudioBackend::NullSink);
        // A failed assert here keeps the test body from running without a device.
        ASSERT_TRUE(platform::OpenAudioDevice());
    }
    void TearDown() override {
        platform::CloseAudioDevice();
        platform::SetAudioBackend(AudioBackend::Sdl);
    }
};

TEST_F(MixerTest, EffectsOverlapAndClampOnlyTheSum) {
    platform::PlayEffect(Constant(0.75f, 4));
    platform::PlayEffect(Constant(0.75f, 2));
    platform::PlayEffect(Constant(-0.75f, 4));
    platform::PlayEffect(Constant(0.75f, 1));
    std::vector<float> out = Mix(6);
    // frame 0: 0.75 + 0.75 - 0.75 + 0.75 = 1.5, clamped; frame 1: 0.75; frames 2-3: 0; then silence.
    const float want[6] = {1.0f, 0.75f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(out[2 * i], want[i]) << i;
        EXPECT_FLOAT_EQ(out[2 * i + 1], want[i]) << i;
    }
    EXPECT_EQ(platform::ActiveEffectCount(), 0);
}

TEST_F(MixerTest, AVoiceKeepsItsPcmWhenTheOwnerDropsIt) {
    AudioClip clip = Constant(0.25f, 8);
    platform::PlayEffect(clip);
    // Drops the test's reference while the clip is queued; the voice must hold its own.
    clip.reset();
    std::vector<float> out = Mix(8);
    for (float v : out) EXPECT_FLOAT_EQ(v, 0.25f);
}

TEST_F(MixerTest, TheNewestVoicesAreKept) {
    platform::PlayEffect(Constant(0.5f, 100));  // the oldest: dropped by the 65th
    // These clips are silent and longer than the mix, so any sound heard could only come from the
    // oldest voice.
    for (int i = 0; i < platform::kMaxEffectVoices; ++i) platform::PlayEffect(Constant(0.0f, 100));
    EXPECT_EQ(platform::ActiveEffectCount(), platform::kMaxEffectVoices);
    for (float v : Mix(10)) EXPECT_FLOAT_EQ(v, 0.0f);
}

// Counts buffers reported as done. The stream keeps its address, so each test declares it before
// the stream and it is destroyed after it.
struct DoneCounter {
    int done = 0;
    static void Callback(void* self) { ++static_cast<DoneCounter*>(self)->done; }
};

TEST_F(MixerTest, StreamAtTheDeviceRatePlaysItsBuffersBackToBack) {
    DoneCounter counter;
    std::unique_ptr<WaveOut> wave = WaveOut::Open(2, 44100, &DoneCounter::Callback, &counter);
    ASSERT_NE(wave, nullptr);
    // Interleaved pairs: three frames here and two in the next buffer. Write takes a count of
    // samples, not frames.
    std::vector<int16_t> a = {100, -100, 200, -200, 300, -300};
    std::vector<int16_t> b = {400, -400, 500, -500};
    ASSERT_TRUE(wave->Write(a.data(), a.size()));
    ASSERT_TRUE(wave->Write(b.data(), b.size()));
    std::vector<float> out = Mix(2);
    // Two of the first buffer's three frames are played, so it is not reported yet.
    EXPECT_EQ(counter.done, 0);
    out = Mix(4);  // frame 3 of the mix is the last of the second buffer, then silence
    EXPECT_EQ(counter.done, 2);
    const float left[4] = {300, 400, 500, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(out[2 * i], left[i] / 32768.0f) << i;
        EXPECT_FLOAT_EQ(out[2 * i + 1], -left[i] / 32768.0f) << i;
    }
    // The position is in bytes of the stream's own format: five frames of two 16-bit channels. The
    // silent frame is not counted.
    EXPECT_EQ(wave->Position(), 5u * 4u);
    EXPECT_EQ(wave->QueuedBuffers(), 0);
}

TEST_F(MixerTest, HalfRateMonoStreamIsSpreadOverBothChannelsAndInterpolated) {
    DoneCounter counter;
    // At half the device rate each source frame covers two output frames, so four frames fill a
    // mix of eight.
    std::unique_ptr<WaveOut> wave = WaveOut::Open(1, 22050, &DoneCounter::Callback, &counter);
    ASSERT_NE(wave, nullptr);
    std::vector<int16_t> a = {0, 1000};
    std::vector<int16_t> b = {2000, 3000};
    ASSERT_TRUE(wave->Write(a.data(), a.size()));
    ASSERT_TRUE(wave->Write(b.data(), b.size()));
    std::vector<float> out = Mix(8);
    // Half-way frames take the mean of their neighbours, across the buffer boundary too; the
    // last frame has no successor yet and holds.
    const float want[8] = {0, 500, 1000, 1500, 2000, 2500, 3000, 3000};
    for (int i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(out[2 * i], want[i] / 32768.0f) << i;
        EXPECT_FLOAT_EQ(out[2 * i + 1], want[i] / 32768.0f) << i;
    }
    EXPECT_EQ(counter.done, 2);
    // Counted in source frames, four of two bytes, not in the eight frames mixed.
    EXPECT_EQ(wave->Position(), 4u * 2u);
}

TEST_F(MixerTest, ResetReportsEveryQueuedBufferAndCloseStopsCallbacks) {
    DoneCounter counter;
    std::unique_ptr<WaveOut> wave = WaveOut::Open(1, 44100, &DoneCounter::Callback, &counter);
    ASSERT_NE(wave, nullptr);
    std::vector<int16_t> a(100, 1000);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(wave->Write(a.data(), a.size()));
    // Buffers that were not played are reported too, so an owner waiting for them can go on.
    wave->Reset();
    EXPECT_EQ(counter.done, 3);
    for (float v : Mix(4)) EXPECT_FLOAT_EQ(v, 0.0f);
    ASSERT_TRUE(wave->Write(a.data(), a.size()));
    wave.reset();
    // Longer than the 100 frames still queued at the close, so a late callback would have come by
    // now.
    Mix(200);
    EXPECT_EQ(counter.done, 3);
}

TEST_F(MixerTest, BadFormatsAndBuffersAreRefused) {
    EXPECT_EQ(WaveOut::Open(3, 44100, nullptr, nullptr), nullptr);
    EXPECT_EQ(WaveOut::Open(2, 100, nullptr, nullptr), nullptr);
    std::unique_ptr<WaveOut> wave = WaveOut::Open(2, 44100, nullptr, nullptr);
    ASSERT_NE(wave, nullptr);
    int16_t odd[3] = {1, 2, 3};
    // Three samples do not make whole stereo frames, and the next call has an empty buffer.
    EXPECT_FALSE(wave->Write(odd, 3));
    EXPECT_FALSE(wave->Write(odd, 0));
}

TEST(MixerWithoutDevice, EverythingIsSilent) {
    platform::SetAudioBackend(AudioBackend::None);
    EXPECT_FALSE(platform::OpenAudioDevice());
    EXPECT_FALSE(platform::AudioDeviceOpen());
    EXPECT_EQ(WaveOut::Open(2, 44100, nullptr, nullptr), nullptr);
    platform::PlayEffect(Constant(0.5f, 10));
    EXPECT_EQ(platform::ActiveEffectCount(), 0);
    // The output is still overwritten with zeros when no device is open.
    for (float v : Mix(10)) EXPECT_FLOAT_EQ(v, 0.0f);
    platform::SetAudioBackend(AudioBackend::Sdl);
}

TEST(MixerWithoutDevice, StreamsOutliveTheDeviceSilently) {
    platform::SetAudioBackend(AudioBackend::NullSink);
    ASSERT_TRUE(platform::OpenAudioDevice());
    std::unique_ptr<WaveOut> wave = WaveOut::Open(2, 44100, nullptr, nullptr);
    ASSERT_NE(wave, nullptr);
    // The stream outlives the device on purpose: writing must fail, and destroying it must still
    // work.
    platform::CloseAudioDevice();
    int16_t frame[2] = {1, 2};
    EXPECT_FALSE(wave->Write(frame, 2));
    wave.reset();
    platform::SetAudioBackend(AudioBackend::Sdl);
}

}  // namespace

namespace {

// SDL's dummy driver stands in for a sound card: the device opens, its callback mixes on SDL's
// thread, and closing it while voices play is clean.
TEST(SdlAudioDevice, DummyDriverSmoke) {
    // The last argument 0 keeps a driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    platform::SetAudioBackend(AudioBackend::Sdl);
    ASSERT_TRUE(platform::OpenAudioDevice());
    EXPECT_TRUE(platform::AudioDeviceOpen());
    // A full second of sound, so the voice is still playing when the device is closed below.
    platform::PlayEffect(Constant(0.1f, 44100));
    std::unique_ptr<WaveOut> wave = WaveOut::Open(2, 44100, nullptr, nullptr);
    ASSERT_NE(wave, nullptr);
    std::vector<int16_t> samples(4096, 1000);
    EXPECT_TRUE(wave->Write(samples.data(), samples.size()));
    // Pulling by hand is for the null sink only.
    for (float v : Mix(4)) EXPECT_FLOAT_EQ(v, 0.0f);
    platform::CloseAudioDevice();
    EXPECT_FALSE(platform::AudioDeviceOpen());
    EXPECT_EQ(platform::ActiveEffectCount(), 0);
    wave.reset();
}

}  // namespace
