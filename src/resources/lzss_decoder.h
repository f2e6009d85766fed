#pragma once
// The LZSS coding shared by the resource archive, the resources packed in .pg8 and character files
// and the program's own packed files: a 4096-byte ring, matches of 3 to 18 bytes.
//
// Stream: groups of one flag byte (read from its least significant bit) and up to eight items.
// Flag bit 1: one literal byte. Flag bit 0: a pair b0, b1 giving the ring position
// b0 | ((b1 & 0xF0) << 4) and the length (b1 & 0x0F) + 3. Every output byte is also stored at the
// ring's write position, which starts at 4078 in a zero-filled ring.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace lzss {

constexpr int kRingSize = 4096;                     // N: positions are 12 bits
constexpr int kMaxMatch = 18;                       // F: the longest match
constexpr int kThreshold = 2;                       // a match must be longer than this to be a pair
constexpr int kNil = kRingSize;                     // empty tree link
constexpr int kInitialWrite = kRingSize - kMaxMatch;  // 4078

// Largest unpacked size any reader accepts from a file's header. Bigger stated sizes come from
// damaged data; refusing them keeps a bad header from asking for a huge allocation.
constexpr size_t kMaxUnpackedSize = size_t{64} << 20;  // 64 MiB

// The most bytes any stream of packed_size bytes can produce: every group of a flag byte and
// eight longest pairs (17 bytes) gives 144, a shorter last group 18 per pair and 1 per literal.
// A stated unpacked size above this can never be filled, so nothing is allocated for it.
constexpr uint64_t MaxUnpackedSize(uint64_t packed_size) {
    const uint64_t groups = packed_size / 17;
    const uint64_t rest = packed_size % 17;
    const uint64_t tail = rest == 0 ? 0 : (rest - 1) / 2 * kMaxMatch + (rest - 1) % 2;
    return groups * 8 * kMaxMatch + tail;
}

// True when a stream of packed_size bytes may be decoded into unpacked_size bytes: the size is
// within kMaxUnpackedSize and within what the packed bytes can produce.
constexpr bool StatedSizeFits(uint64_t unpacked_size, uint64_t packed_size) {
    return unpacked_size <= kMaxUnpackedSize && unpacked_size <= MaxUnpackedSize(packed_size);
}

}  // namespace lzss

// Decodes a stream into out, never writing more than out_size bytes and never reading past
// in_size. Stops when the input is used up or the output is full. Returns the bytes produced;
// the rest of out is left as it was.
size_t DecodeLzss(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_size);

// Decodes a block in memory into a new buffer of exactly unpacked_size bytes. Fails, before
// anything is allocated, when the stated size does not fit (lzss::StatedSizeFits), and fails when
// the stream ends before it has produced unpacked_size bytes.
std::optional<std::vector<uint8_t>> DecodeLzssBuffer(const uint8_t* packed, size_t unpacked_size,
                                                     size_t packed_size);
