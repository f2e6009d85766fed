/*
 * Feeds arbitrary bytes to the wave decoder; rejected input simply ends the run, while accepted
 * input has its samples checked and read.
 */
#include <cstddef>
#include <cstdint>

#include "platform/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::AudioPcm pcm;
    if (platform::DecodeWave(data, size, &pcm)) {
        // Whole stereo frames, and every sample readable.
        if (pcm.size() % platform::kAudioChannels != 0) __builtin_trap();
        float sum = 0.0f;
        for (float v : pcm) sum += v;
        (void)sum;
    }
    return 0;
}
