/*
 * Checks a looping Ogg Vorbis player sample by sample against the same track decoded directly
 * through vorbisfile. Most tests drive time by hand: a fake clock advances, StreamStep queues
 * decoded audio, and Mix pulls it out of the device for comparison. With thread and clock under
 * control, results can be compared for exact equality, and fades can be checked frame by frame.
 * The last fixture leaves manual streaming off and sleeps on the real clock, so it asserts only
 * that sound arrives and that Close returns.
 */
#include "audio/ogg_stream_player.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <thread>
#include <vector>

#include "audio/audio_fixture.h"
#include "platform/clock.h"

namespace {

using audio_test::Bytes;
using audio_test::Mix;
using audio_test::ToneTrack;

constexpr int kStepFrames = 4410;  // 100 ms at the device rate

// The track decoded straight through the library, as 16-bit samples the way the player scales
// them at full volume: one pass, interleaved.
std::vector<int16_t> Reference(const Bytes& file) {
    // A read cursor over borrowed bytes; the file must outlive the decoder, which holds a pointer
    // to this struct.
    struct Source {
        const Bytes* data;
        size_t pos = 0;
    } src{&file};
    // Only the read callback is set. With no seek callback vorbisfile treats the data as a
    // forward-only stream, which is enough for one pass, and with no close callback ov_clear
    // leaves the bytes alone.
    ov_callbacks cb{};
    cb.read_func = [](void* p, size_t size, size_t n, void* s) -> size_t {
        auto* in = static_cast<Source*>(s);
        // Clamping to what is left makes the read at the end return 0, which vorbisfile takes as
        // end of file.
        size_t bytes = std::min(size * n, in->data->size() - in->pos);
        std::memcpy(p, in->data->data() + in->pos, bytes);
        in->pos += bytes;
        return bytes / size;
    };
    OggVorbis_File vf;
    EXPECT_EQ(ov_open_callbacks(&src, &vf, nullptr, 0, cb), 0);
    const int channels = ov_info(&vf, -1)->channels;
    std::vector<int16_t> out;
    float** pcm;
    int link;
    long n;
    // Each call yields up to 4096 frames per channel in buffers owned by the library, so they are
    // copied out before the next call. Zero at the end and negative error codes both stop the
    // loop.
    while ((n = ov_read_float(&vf, &pcm, 4096, &link)) > 0) {
        for (long j = 0; j < n; ++j) {
            for (int c = 0; c < channels; ++c) {
                float s = pcm[c][j] * 32767.0f;
                // Lossy decoding can overshoot 1.0, so the value is clamped before the cast, which
                // then truncates toward zero: 0.5 becomes 16383.5 and is stored as 16383. Rounding
                // here instead would break the exact comparisons.
                s = std::max(-32768.0f, std::min(32767.0f, s));
                out.push_back(static_cast<int16_t>(s));
            }
        }
    }
    ov_clear(&vf);
    return out;
}

class OggStreamPlayerTest : public audio_test::AudioFixture {
protected:
    OggStreamPlayerTest() {
        tone_ = ToneTrack(440, 0.5, 2, 44100);
        // The entries are filled in the constructor because googletest runs it before SetUp, so
        // they exist when the base fixture sets up.
        archiveFiles["tone.ogg"] = tone_;
        archiveFiles["mono.ogg"] = ToneTrack(330, 0.5, 1, 22050);
        archiveFiles["tiny.ogg"] = ToneTrack(200, 0.05, 1, 8000, 0.0f);
        archiveFiles["broken.ogg"] = Bytes(5000, 0x4F);
        // 200 bytes end before the three Vorbis header packets are complete, so the data starts as
        // a real stream but cannot be opened.
        archiveFiles["headers-cut.ogg"] = Bytes(tone_.begin(), tone_.begin() + 200);
        archiveFiles["empty.ogg"] = Bytes{};
    }
    void SetUp() override {
        AudioFixture::SetUp();
        // Set before a test opens a player, so that decoding advances only through the StreamStep
        // calls in Step.
        OggStreamPlayer::SetManualStreaming(true);
        ASSERT_TRUE(platform::OpenAudioDevice());
        reference_ = Reference(tone_);
        // The reference is interleaved stereo, hence two samples per frame.
        frames_ = reference_.size() / 2;
    }
    void TearDown() override {
        // The switch is static and outlives the test, so it is put back for the fixture that needs
        // the real thread.
        OggStreamPlayer::SetManualStreaming(false);
        AudioFixture::TearDown();
    }
    // One wake-up of the streaming thread, then 100 ms of the device; appends the left channel.
    void Step(OggStreamPlayer& p, std::vector<float>* left, int frames = kStepFrames) {
        // The order matters: the player sees the new time first, then refills its queue, and only
        // then does the device drain it. Mix returns two floats per frame, so the left channel is
        // at the even indexes.
        clock_.Advance(100);
        p.StreamStep();
        std::vector<float> out = Mix(frames);
        for (int i = 0; i < frames; ++i) left->push_back(out[2 * static_cast<size_t>(i)]);
    }
    // Expected left sample at full volume for a frame counted from the track's start, wrapping at
    // its end. With 22050 frames, frame 22051 maps to frame 1 and reads reference_[2].
    float Ref(size_t frame) const { return reference_[2 * (frame % frames_)] / 32768.0f; }

    platform::FakeClock clock_{5000};
    Bytes tone_;
    std::vector<int16_t> reference_;
    size_t frames_ = 0;
};

TEST_F(OggStreamPlayerTest, OpenPausesAndResumePlaysEveryDecodedSampleAcrossTheLoop) {
    OggStreamPlayer p;
    ASSERT_TRUE(p.Open("tone.ogg"));
    // State 1 is paused and 0 is playing; 2 is what Close leaves behind.
    EXPECT_EQ(p.GetState(), 1);
    EXPECT_EQ(p.channels(), 2);
    EXPECT_EQ(p.rate(), 44100);
    std::vector<float> left;
    Step(p, &left);
    for (float v : left) ASSERT_EQ(v, 0.0f);  // paused: nothing decoded
    left.clear();

    p.Resume();
    EXPECT_EQ(p.GetState(), 0);
    // Two and a half passes of the half-second track, in uneven device steps.
    while (left.size() < frames_ * 5 / 2) Step(p, &left, 3000 + static_cast<int>(left.size() % 1777));
    // Step sizes vary between 3000 and 4776 frames (3000 first, then 3000 + 3000 % 1777 = 4223),
    // so device reads and buffer seams keep shifting against each other. One frame lost or doubled
    // at a seam or wrap misaligns the rest and fails here.
    for (size_t k = 0; k < left.size(); ++k) ASSERT_EQ(left[k], Ref(k)) << "frame " << k;
    // Each wrap counts once; decoding runs up to four buffers ahead of the device.
    EXPECT_LE(p.loopCount(), OggStreamPlayer::kInitialLoopCount - 2);
    // The counter runs downward. Two and a half passes need two wraps, and the decode-ahead is
    // allowed two more.
    EXPECT_GE(p.loopCount(), OggStreamPlayer::kInitialLoopCount - 4);
}

TEST_F(OggStreamPlayerTest, FadeFollowsTheSamplesAndEndsWhenTheClockPassesIt) {
    OggStreamPlayer p;
    ASSERT_TRUE(p.Open("tone.ogg"));
    p.Resume();
    p.Fade(0.0f, 1.0f, 1000);
    EXPECT_EQ(p.GetVolume(), 0.0f);
    std::vector<float> left;
    while (left.size() < 44100 * 3 / 2) Step(p, &left);
    // The fade lasts 1000 ms, or 44100 frames, so the expected volume is frame / 44100: frame
    // 11025 gives 0.25.
    const struct {
        size_t frame;
        float volume;
    } points[] = {{0, 0.0f}, {100, 100 / 44100.0f}, {11025, 0.25f}, {22050, 0.5f}, {33075, 0.75f}, {44000, 44000 / 44100.0f}};
    for (const auto& at : points) {
        for (size_t k = at.frame; k < at.frame + 50; ++k) {
            // Volume is held constant over the 50 frames although the fade moves on by 49 / 44100,
            // about 0.0011; the relative tolerance covers that and the two sample steps cover
            // truncation.
            ASSERT_NEAR(left[k], Ref(k) * at.volume, 0.004f * std::abs(Ref(k)) + 2 / 32768.0f) << k;
        }
    }
    // Past the end the volume is the target exactly.
    for (size_t k = 44200; k < left.size(); ++k) ASSERT_EQ(left[k], Ref(k)) << k;
    EXPECT_EQ(p.GetVolume(), 1.0f);
    EXPECT_EQ(p.GetState(), 0);
}

TEST_F(OggStreamPlayerTest, ZeroDurationFadeSetsTheVolumeAtOnce) {
    OggStreamPlayer p;
    ASSERT_TRUE(p.Open("tone.ogg"));
    p.Resume();
    p.Fade(1.0f, 0.5f, 0);
    EXPECT_EQ(p.GetVolume(), 0.5f);
    std::vector<float> left;
    Step(p, &left);
    for (size_t k = 0; k < left.size(); ++k) {
        // Volume applies to the 16-bit sample, and the result is truncated again: 16383 * 0.5 =
        // 8191.5 gives 8191.
        ASSERT_EQ(left[k], static_cast<int16_t>(reference_[2 * k] * 0.5f) / 32768.0f) << k;
    }
    // To zero: paused at once when asked to pause, else playing silently.
    p.Fade(0.5f, 0.0f, 0, false);
    EXPECT_EQ(p.GetState(), 0);
    p.Fade(0.5f, 0.0f, 0);
    EXPECT_EQ(p.GetState(), 1);
}

TEST_F(OggStreamPlayerTest, FadeToZeroPausesAndResumeGoesOnFromThere) {
    OggStreamPlayer p;
    ASSERT_TRUE(p.Open("tone.ogg"));
    p.Resume();
    p.Fade(1.0f, 0.0f, 300);
    std::vector<float> left;
    // Four steps move the clock 400 ms, past the 300 ms fade, which is when the pause takes
    // effect.
    for (int i = 0; i < 4; ++i) Step(p, &left);
    EXPECT_EQ(p.GetState(), 1);
    EXPECT_EQ(p.GetVolume(), 0.0f);
    // The queued audio plays out (silent), then nothing more is decoded.
    for (int i = 0; i < 10; ++i) Step(p, &left);
    // After 14 steps of 4410 frames the queue has run dry, so decoding cannot have stopped beyond
    // these 61740 frames. That bounds the search below.
    const size_t played = left.size();
    const std::vector<float> tail(left.end() - kStepFrames, left.end());
    for (float v : tail) ASSERT_EQ(v, 0.0f);

    // The fade left the volume at zero; without this the resumed audio would be silent and match
    // no offset.
    p.SetVolume(1.0f);
    p.Resume();
    std::vector<float> resumed;
    for (int i = 0; i < 3; ++i) Step(p, &resumed);
    // It goes on where decoding stopped: some whole number of buffers into the track, not at 0.
    size_t offset = 0;
    bool found = false;
    for (size_t start = OggStreamPlayer::kBufferFrames; start <= played && !found; start += OggStreamPlayer::kBufferFrames) {
        found = true;
        // The first mismatch clears found and ends this candidate; Ref wraps, so offsets beyond
        // one pass work too.
        for (size_t k = 0; k < 2000 && found; ++k) found = resumed[k] == Ref(start + k);
        if (found) offset = start;
    }
    ASSERT_TRUE(found);
    for (size_t k = 0; k < resumed.size(); ++k) ASSERT_EQ(resumed[k], Ref(offset + k)) << k;
}

TEST_F(OggStreamPlayerTest, RejectedFadesAndClampedVolumes) {
    OggStreamPlayer p;
    p.SetVolume(0.3f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float from, to;
        int ms;
    } rejected[] = {{-0.1f, 0.5f, 100}, {0.0f, 1.5f, 100}, {0.0f, 1.0f, -1}, {nan, 0.5f, 100}, {0.5f, nan, 100}};
    // No starting value here equals 0.3, so a rejected fade that still applied its start would
    // show.
    for (const auto& f : rejected) {
        p.Fade(f.from, f.to, f.ms);
        EXPECT_EQ(p.GetVolume(), 0.3f) << f.from << " " << f.to << " " << f.ms;
    }
    // NaN fails every ordered comparison and can slip through a plain clamp, so it has its own row
    // and must give 0.
    const struct {
        float set, got;
    } volumes[] = {{1.5f, 1.0f}, {-0.5f, 0.0f}, {nan, 0.0f}, {0.7f, 0.7f}};
    for (const auto& v : volumes) {
        p.SetVolume(v.set);
        EXPECT_EQ(p.GetVolume(), v.got) << v.set;
    }
}

TEST_F(OggStreamPlayerTest, AVolumeSetDuringAFadeIsOvertakenByIt) {
    OggStreamPlayer p;
    ASSERT_TRUE(p.Open("tone.ogg"));
    p.Resume();
    p.Fade(0.0f, 0.4f, 500);
    std::vector<float> left;
    Step(p, &left);
    // Set 100 ms into a 500 ms fade. The later steps take the clock to 700 ms, and the fade's
    // target wins over 0.9.
    p.SetVolume(0.9f);
    for (int i = 0; i < 6; ++i) Step(p, &left);
    EXPECT_EQ(p.GetVolume(), 0.4f);
}

TEST_F(OggStreamPlayerTest, AFailedOpenStaysSilent) {
    for (const char* name : {"missing.ogg", "broken.ogg", "headers-cut.ogg", "empty.ogg"}) {
        OggStreamPlayer p;
        EXPECT_FALSE(p.Open(name)) << name;
        p.Resume();
        EXPECT_NE(p.GetState(), 0) << name;
        std::vector<float> left;
        Step(p, &left);
        for (float v : left) ASSERT_EQ(v, 0.0f) << name;
    }
}

TEST_F(OggStreamPlayerTest, AFailedOpenAfterAGoodOneLeavesTheTrackSilent) {
    OggStreamPlayer p;
    ASSERT_TRUE(p.Open("tone.ogg"));
    // This open is allowed because the track is paused, not playing. Its failure also gives up the
    // earlier track, so Resume has nothing to play.
    EXPECT_FALSE(p.Open("broken.ogg"));
    p.Resume();
    EXPECT_NE(p.GetState(), 0);
    std::vector<float> left;
    Step(p, &left);
    for (float v : left) ASSERT_EQ(v, 0.0f);
    EXPECT_TRUE(p.Open("tone.ogg"));
}

TEST_F(OggStreamPlayerTest, NoDeviceMeansNoTrack) {
    platform::CloseAudioDevice();
    OggStreamPlayer p;
    EXPECT_FALSE(p.Open("tone.ogg"));
    p.Resume();
    EXPECT_NE(p.GetState(), 0);
}

TEST_F(OggStreamPlayerTest, OpenIsRefusedWhilePlaying) {
    OggStreamPlayer p;
    ASSERT_TRUE(p.Open("tone.ogg"));
    p.Resume();
    EXPECT_FALSE(p.Open("mono.ogg"));
    // mono.ogg has one channel, so a count of 2 shows that the first track is still loaded.
    EXPECT_EQ(p.channels(), 2);
}

TEST_F(OggStreamPlayerTest, MonoHalfRateAndTinyTracksPlay) {
    ASSERT_LT(archiveFiles["tiny.ogg"].size(), 4096u);
    for (const char* name : {"mono.ogg", "tiny.ogg"}) {
        OggStreamPlayer p;
        ASSERT_TRUE(p.Open(name)) << name;
        EXPECT_EQ(p.channels(), 1);
        p.Resume();
        std::vector<float> out;
        float peak = 0.0f;
        // Ten steps cover one second: two passes of the mono track and about twenty of the 50 ms
        // one, so wrapping is exercised as well.
        for (int i = 0; i < 10; ++i) {
            clock_.Advance(100);
            p.StreamStep();
            out = Mix(kStepFrames);
            for (size_t k = 0; k < out.size(); k += 2) {
                // Mono must reach both device channels unchanged.
                ASSERT_EQ(out[k], out[k + 1]) << name;
                peak = std::max(peak, std::abs(out[k]));
            }
        }
        EXPECT_GT(peak, 0.1f) << name;
    }
}

// The streaming thread itself, on the real clock.
class OggStreamThreadTest : public audio_test::AudioFixture {
protected:
    OggStreamThreadTest() { archiveFiles["tone.ogg"] = ToneTrack(440, 0.5, 2, 44100); }
    void SetUp() override {
        AudioFixture::SetUp();
        ASSERT_TRUE(platform::OpenAudioDevice());
    }
};

// Close must not wait for a device that never drains its queue.
TEST_F(OggStreamThreadTest, CloseReturnsPromptlyWithAFullQueue) {
    for (int state : {0, 1}) {
        OggStreamPlayer p;
        ASSERT_TRUE(p.Open("tone.ogg"));
        if (state == 0) p.Resume();
        // Nothing calls Mix here, so the queue gets time to fill and is not drained.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        auto closed = std::async(std::launch::async, [&p] { p.Close(); });
        ASSERT_EQ(closed.wait_for(std::chrono::seconds(20)), std::future_status::ready) << state;
        EXPECT_EQ(p.GetState(), 2);
    }
}

TEST_F(OggStreamThreadTest, TheThreadDecodesAndAReopenStartsANewOne) {
    OggStreamPlayer p;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(p.Open("tone.ogg"));
        p.Resume();
        float peak = 0.0f;
        // Waits at most 200 * 20 ms = 4 seconds and stops at the first audible sample, since
        // thread timing is not fixed.
        for (int i = 0; i < 200 && peak == 0.0f; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            for (float v : Mix(256)) peak = std::max(peak, std::abs(v));
        }
        EXPECT_GT(peak, 0.0f) << round;
        p.Close();
    }
}

}  // namespace
