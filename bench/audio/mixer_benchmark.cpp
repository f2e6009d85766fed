// What one second of audio costs: the mixer alone with one stream voice and 16 effect voices, and
// the same with the track decoded by the Ogg stream player as the game does. Divide the time per
// iteration by one second for the share of a core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/ogg_stream_player.h"
#include "audio/ogg_vorbis_writer.h"
#include "audio/wave_writer.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "resources/archive_writer.h"
#include "resources/resource_archive.h"

namespace {

constexpr int kSecond = platform::kAudioRate;
constexpr int kCallbackFrames = 1024;  // the device callback's block
constexpr int kEffects = 16;

// Makes one second of interleaved stereo, the same sine sample in both channels. At an amplitude
// of 0.05, sixteen clips together peak at 0.8 at most, below full scale.
platform::AudioClip EffectClip(double hz) {
    auto pcm = std::make_shared<platform::AudioPcm>(static_cast<size_t>(kSecond) * 2);
    for (size_t i = 0; i < pcm->size() / 2; ++i) {
        const float v = static_cast<float>(0.05 * std::sin(hz * static_cast<double>(i) * 2 * 3.14159265 / kSecond));
        (*pcm)[2 * i] = v;
        (*pcm)[2 * i + 1] = v;
    }
    return pcm;
}

void MixOneSecond(std::vector<float>& out) {
    // Counts frames, not samples, and rounds up to whole blocks: a rate of 48,000 would take 47
    // blocks, or 48,128 frames. Each block overwrites the last in `out`, which needs room for
    // kCallbackFrames stereo frames.
    for (int done = 0; done < kSecond; done += kCallbackFrames) {
        platform::MixAudio(out.data(), kCallbackFrames);
    }
    benchmark::DoNotOptimize(out.data());
}

void BM_MixerOneStreamSixteenEffects(benchmark::State& state) {
    platform::SetAudioBackend(platform::AudioBackend::NullSink);
    platform::OpenAudioDevice();
    std::unique_ptr<platform::WaveOut> wave = platform::WaveOut::Open(state.range(0), state.range(1), nullptr, nullptr);
    // Channels times rate gives one second of samples: 88,200 for {2, 44100} and 22,050 for {1,
    // 22050}.
    std::vector<int16_t> second(static_cast<size_t>(state.range(0) * state.range(1)), 1000);
    std::vector<platform::AudioClip> clips;
    for (int i = 0; i < kEffects; ++i) clips.push_back(EffectClip(300.0 + 40.0 * i));
    std::vector<float> out(kCallbackFrames * 2);
    for (auto _ : state) {
        state.PauseTiming();
        // An iteration queues two seconds but mixes only about one, so the rest is dropped here;
        // otherwise the queue would grow with each iteration. The second in reserve keeps the
        // voice sounding when the mix rounds up past one second.
        wave->Reset();
        wave->Write(second.data(), second.size());
        wave->Write(second.data(), second.size());
        // The clips last one second, so they are started anew for each iteration; doing it while
        // the clock is paused leaves only the mixing in the figure.
        for (const platform::AudioClip& c : clips) platform::PlayEffect(c);
        state.ResumeTiming();
        MixOneSecond(out);
    }
    // The voice is closed by hand because it would otherwise live to the end of the function, past
    // the closing of the device.
    wave.reset();
    platform::CloseAudioDevice();
}
// The arguments are channels, then sample rate: a stereo stream and a mono one at half its rate.
BENCHMARK(BM_MixerOneStreamSixteenEffects)->Args({2, 44100})->Args({1, 22050})->Unit(benchmark::kMicrosecond);

void BM_DecodedTrackSixteenEffects(benchmark::State& state) {
    const std::string dir = "/tmp/zorv-bench-audio";
    platform::CreateDirectory(dir);
    platform::SetExecutableDir(dir);
    // Four seconds of stereo samples. The sine advances with each sample, not each frame, so the
    // right channel runs slightly ahead of the left.
    std::vector<float> pcm(static_cast<size_t>(kSecond) * 4 * 2);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<float>(0.3 * std::sin(static_cast<double>(i) * 0.031));
    ArchiveWriter archive;
    archive.Add("track.ogg", OggVorbisWriter::Encode(pcm, 2, kSecond).value());
    archive.Write(platform::JoinPath(dir, ResourceArchive::kArchiveName));
    // Drops any archive instance made earlier, so that the next use makes one after the new file
    // has been written.
    ResourceArchive::DestroyInstance();

    platform::SetAudioBackend(platform::AudioBackend::NullSink);
    platform::OpenAudioDevice();
    // With manual streaming the loop calls StreamStep itself, so decoding happens on the timed
    // thread and counts in the result.
    OggStreamPlayer::SetManualStreaming(true);
    {
        // The inner block ends the player's life before manual streaming is switched off and the
        // device closed.
        OggStreamPlayer player;
        player.Open("track.ogg");
        player.SetVolume(0.4f);
        player.Resume();
        std::vector<platform::AudioClip> clips;
        for (int i = 0; i < kEffects; ++i) clips.push_back(EffectClip(300.0 + 40.0 * i));
        std::vector<float> out(kCallbackFrames * 2);
        for (auto _ : state) {
            state.PauseTiming();
            // Only starting the effects is untimed; decoding and mixing are both measured.
            for (const platform::AudioClip& c : clips) platform::PlayEffect(c);
            state.ResumeTiming();
            // Ten wake-ups of the streaming thread, each followed by 100 ms of the device.
            for (int step = 0; step < 10; ++step) {
                player.StreamStep();
                for (int done = 0; done < kSecond / 10; done += kCallbackFrames) platform::MixAudio(out.data(), kCallbackFrames);
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    OggStreamPlayer::SetManualStreaming(false);
    platform::CloseAudioDevice();
    // The archive instance is released so that later code does not go on using this benchmark's
    // track.
    ResourceArchive::DestroyInstance();
    platform::SetExecutableDir("");
}
BENCHMARK(BM_DecodedTrackSixteenEffects)->Unit(benchmark::kMicrosecond);

}  // namespace
