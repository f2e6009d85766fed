/*
 * Unpacks LZSS streams by replaying literals and ring copies. DecodeLzss does the work and may
 * stop short; DecodeLzssBuffer checks the stated size, allocates and treats a short result as
 * failure.
 */
#include "resources/lzss_decoder.h"

#include <array>

size_t DecodeLzss(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_size) {
    std::array<uint8_t, lzss::kRingSize> ring{};
    unsigned r = lzss::kInitialWrite;
    unsigned flags = 0;
    size_t ip = 0;
    size_t op = 0;
    constexpr unsigned kMask = lzss::kRingSize - 1;
    while (op < out_size) {
        // The ones in the high byte count the items: bit 8 stays set for seven shifts after a load
        // and clears on the eighth, which calls for a new flag byte.
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            if (ip >= in_size) break;
            flags = in[ip++] | 0xFF00u;
        }
        if (flags & 1) {
            if (ip >= in_size) break;
            uint8_t c = in[ip++];
            out[op++] = c;
            ring[r] = c;
            r = (r + 1) & kMask;
        } else {
            if (ip + 1 >= in_size) break;  // a pair needs two bytes
            unsigned b0 = in[ip++];
            unsigned b1 = in[ip++];
            unsigned pos = b0 | ((b1 & 0xF0u) << 4);
            unsigned len = (b1 & 0x0Fu) + lzss::kThreshold + 1;
            for (unsigned k = 0; k < len && op < out_size; ++k) {
                // Copying bytewise lets a pair read what it has just written: a pair at r - 1
                // repeats the last byte.
                uint8_t c = ring[(pos + k) & kMask];
                out[op++] = c;
                ring[r] = c;
                r = (r + 1) & kMask;
            }
        }
    }
    return op;
}

std::optional<std::vector<uint8_t>> DecodeLzssBuffer(const uint8_t* packed, size_t unpacked_size,
                                                     size_t packed_size) {
    // With no input, only an unpacked size of 0 passes the check below.
    if (packed == nullptr) packed_size = 0;
    if (!lzss::StatedSizeFits(unpacked_size, packed_size)) return std::nullopt;
    std::vector<uint8_t> out(unpacked_size, 0);
    if (DecodeLzss(packed, packed_size, out.data(), out.size()) < out.size()) return std::nullopt;
    return out;
}
