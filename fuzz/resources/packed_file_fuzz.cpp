// Decodes an arbitrary packed-file image.
#include <cstddef>
#include <cstdint>

#include "resources/lzss_packer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto out = LzssPacker::GetInstance()->ParsePackedFile(data, size);
    // A successful parse must return exactly as many bytes as the packer's header gives as
    // unpacked size.
    if (out && out->size() != LzssPacker::GetInstance()->header().unpacked_size) __builtin_trap();
    return 0;
}
