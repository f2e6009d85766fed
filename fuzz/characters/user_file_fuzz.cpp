// The user file payload reader on arbitrary bytes; whatever it keeps must write back and read
// again to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "characters/user_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto contents = ParseUserFilePayload(data, size);
    if (!contents) return 0;
    const auto payload = BuildUserFilePayload(contents->users, contents->bestTotal);
    auto again = ParseUserFilePayload(payload.data(), payload.size());
    if (!again || again->users.size() != contents->users.size()) std::abort();
    for (size_t i = 0; i < again->users.size(); ++i) {
        if (again->users[i].unlockBlob != contents->users[i].unlockBlob) std::abort();
    }
    return 0;
}
