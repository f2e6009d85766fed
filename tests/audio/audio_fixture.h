#pragma once
// A program folder for audio tests: a resource archive of the given files beside a stand-in
// executable, the null sink as the audio device, and tear-down of every audio singleton.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "audio/ogg_vorbis_writer.h"
#include "audio/wave_writer.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "resources/archive_writer.h"
#include "resources/resource_archive.h"

namespace audio_test {

using Bytes = std::vector<uint8_t>;

// A 44100 Hz stereo wave whose every sample is `value`, so the mixer's output is value / 32768.
inline Bytes ConstantWave(int16_t value, size_t frames) {
    std::vector<int16_t> samples(frames * 2, value);
    return WaveWriter::Write(samples, 2, 44100);
}

// An Ogg Vorbis track of a sine tone (with a slow wobble, so no two stretches look alike).
inline Bytes ToneTrack(double hz, double seconds, int channels, int rate, float quality = 0.4f) {
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<float> pcm(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double twoPi = 2 * 3.14159265358979;
        const double v = 0.5 * std::sin(twoPi * hz * t) * (0.75 + 0.25 * std::sin(twoPi * 3 * t));
        for (int c = 0; c < channels; ++c) {
            pcm[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<float>(c == 0 ? v : -v);
        }
    }
    return OggVorbisWriter::Encode(pcm, channels, rate, quality).value();
}

// Mixes frames through the null sink; interleaved stereo.
inline std::vector<float> Mix(int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    platform::MixAudio(out.data(), frames);
    return out;
}

class AudioFixture : public ::testing::Test {
protected:
    // Files the archive holds; set before SetUp runs (in the derived constructor).
    std::map<std::string, Bytes> archiveFiles;

    void SetUp() override {
        char pattern[] = "/tmp/zorv-audio-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        platform::SetExecutableDir(dir_);
        WriteArchive();
        platform::SetAudioBackend(platform::AudioBackend::NullSink);
    }
    void TearDown() override {
        platform::CloseAudioDevice();
        platform::SetAudioBackend(platform::AudioBackend::Sdl);
        ResourceArchive::DestroyInstance();
        platform::SetExecutableDir("");
        std::filesystem::remove_all(dir_);
    }
    void WriteArchive() {
        ArchiveWriter writer;
        for (const auto& [name, data] : archiveFiles) ASSERT_TRUE(writer.Add(name, data));
        ASSERT_TRUE(writer.Write(platform::JoinPath(dir_, ResourceArchive::kArchiveName)));
        ResourceArchive::DestroyInstance();
    }
    std::string dir_;
};

}  // namespace audio_test
