/*
 * Builds a complete wave file in memory: a 44-byte header, then the samples. Values are split into
 * bytes by shifting, low byte first, so the result does not depend on the byte order of the host.
 */
#include "audio/wave_writer.h"

namespace {

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, static_cast<uint16_t>(v));
    PutU16(out, static_cast<uint16_t>(v >> 16));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> WaveWriter::Write(const int16_t* samples, size_t count, int channels, int rate) {
    const uint32_t dataBytes = static_cast<uint32_t>(count * 2);
    const uint16_t blockAlign = static_cast<uint16_t>(channels * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes: 100 samples
    // make 200 data bytes and 236 here.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, static_cast<uint16_t>(channels));
    PutU32(out, static_cast<uint32_t>(rate));
    PutU32(out, static_cast<uint32_t>(rate) * blockAlign);
    PutU16(out, blockAlign);
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (size_t i = 0; i < count; ++i) PutU16(out, static_cast<uint16_t>(samples[i]));
    return out;
}
