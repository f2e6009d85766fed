// Wave decoding refuses files the loader would read wrongly, before the loader allocates.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "allocation_counter.h"
#include "platform/audio.h"

namespace {

TEST(WaveDecoding, AFileThatDoesNotStartWithItsRiffHeaderIsRefusedWithoutAllocating) {
    // A damaged wave found by fuzzing: "WAVE" where "RIFF" belongs, then a whole RIFF header whose
    // data chunk claims 0xFFFF2508 bytes. The loader allocated what it claimed, 4 GB.
    const std::vector<uint8_t> bytes = {
        'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 0x10, 0, 0, 0, 1, 0, 2, 0,
        'R', 'I', 'F', 'F', 0x2c, 0, 0x30, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
        0x10, 0, 0, 0, 1, 0, 2, 0, 0x11, 0x2b, 7, 0, 0xde, 0xa9, 0, 0,
        2, 0, 8, 0, 'd', 'a', 't', 'a', 0x08, 0x25, 0xff, 0xff, 0x32, 0};
    platform::AudioPcm pcm;
    const long long start = AllocationCounter::Live();
    AllocationCounter::ResetPeak();
    EXPECT_FALSE(platform::DecodeWave(bytes.data(), bytes.size(), &pcm));
    EXPECT_LT(AllocationCounter::Peak() - start, 1 << 20);
}

}  // namespace
