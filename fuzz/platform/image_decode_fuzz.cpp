/*
 * Decodes the input as an image and halves the result when both sides are between 1 and 2048.
 */
#include <cstddef>
#include <cstdint>

#include "platform/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto img = platform::DecodeImage(data, size);
    if (img && img->width > 0 && img->height > 0 && img->width <= 2048 && img->height <= 2048) {
        platform::Image half = platform::HalveImage(*img);
        (void)half;
    }
    return 0;
}
