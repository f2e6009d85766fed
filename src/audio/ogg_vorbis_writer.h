#pragma once
// Encodes Ogg Vorbis files, the music format the game streams. Used by the stand-in asset tool
// and by tests; the game itself never writes one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class OggVorbisWriter {
public:
    // Encodes interleaved float samples (-1..1, a whole number of frames) of 1 or 2 channels at
    // the given rate, with variable bitrate quality -0.1..1. Nullopt when the encoder refuses the
    // format.
    static std::optional<std::vector<uint8_t>> Encode(const float* samples, size_t frames, int channels, int rate,
                                                      float quality = 0.4f);
    static std::optional<std::vector<uint8_t>> Encode(const std::vector<float>& samples, int channels, int rate,
                                                      float quality = 0.4f) {
        return Encode(samples.data(), channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0, channels,
                      rate, quality);
    }
};
