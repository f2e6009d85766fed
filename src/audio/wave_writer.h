#pragma once
// Writes RIFF wave files of 16-bit PCM, the sound-effect format the game reads. Used by the
// stand-in asset tool and by tests; the game itself never writes one.

#include <cstddef>
#include <cstdint>
#include <vector>

class WaveWriter {
public:
    // A whole wave file holding interleaved 16-bit samples (a whole number of frames).
    static std::vector<uint8_t> Write(const int16_t* samples, size_t count, int channels, int rate);
    static std::vector<uint8_t> Write(const std::vector<int16_t>& samples, int channels, int rate) {
        return Write(samples.data(), samples.size(), channels, rate);
    }
};
