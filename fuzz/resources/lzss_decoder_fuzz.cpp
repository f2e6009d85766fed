// Decodes arbitrary streams into buffers of several sizes, and checks that encoding the input
// and decoding it again gives the input back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "resources/lzss_decoder.h"
#include "resources/lzss_packer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (size_t out_size : {size_t{0}, size_t{1}, size, size * 9}) {
        std::vector<uint8_t> out(out_size);
        if (DecodeLzss(data, size, out.data(), out.size()) > out_size) __builtin_trap();
    }
    std::vector<uint8_t> packed = LzssPacker::GetInstance()->Encode(data, size);
    if (packed.size() > size * 2) __builtin_trap();
    auto back = DecodeLzssBuffer(packed.data(), size, packed.size());
    if (!back || !std::equal(back->begin(), back->end(), data)) __builtin_trap();
    return 0;
}
