// Looks a few names up in an arbitrary archive image.
#include <cstddef>
#include <cstdint>

#include "resources/resource_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kNames[] = {"a", "credit.pg8", "chara01\\face.png", "\x83\x41.png"};
    for (const char* name : kNames) {
        auto found = ResourceArchive::LoadFromArchiveImage(data, size, name);
        // Reading the last byte through a volatile forces a real access at the end of the returned
        // size; an empty entry has no last byte to read.
        if (found && !found->empty()) {
            volatile uint8_t sink = (*found)[found->size() - 1];
            (void)sink;
        }
    }
    return 0;
}
