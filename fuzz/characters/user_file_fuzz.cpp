// The user file payload reader. A real payload is at least 87984 bytes, longer than the fuzzer's
// inputs, so the input is spread over a valid header: byte 0 is the user count (up to 11), then
// pairs of (offset, value) bytes patch the header's first kilobyte and the records' blob-size
// words, and what follows a 0xFF marker is the blob area. Whatever the reader keeps must write
// back and read again to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "characters/user_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> payload(UserManager::kHeaderSize, 0);
    payload[0] = 0xB0;  // 87984
    payload[1] = 0x57;
    payload[2] = 0x01;
    std::memcpy(payload.data() + 4, UserManager::kMagic, 13);
    size_t i = 0;
    if (i < size) payload[688] = data[i++] % 12;
    for (; i + 1 < size && data[i] != 0xFF; i += 2) {
        const size_t at = data[i] < 128 ? data[i] * 8 : 696 + (data[i] % 10) * UserRecord::kFileSize + 8716;
        payload[at % payload.size()] ^= data[i + 1];
    }
    if (i < size) payload.insert(payload.end(), data + i + 1, data + size);

    auto contents = ParseUserFilePayload(payload.data(), payload.size());
    if (!contents) return 0;
    const auto out = BuildUserFilePayload(contents->users, contents->bestTotal);
    auto again = ParseUserFilePayload(out.data(), out.size());
    if (!again || again->users.size() != contents->users.size()) std::abort();
    for (size_t u = 0; u < again->users.size(); ++u) {
        if (again->users[u].unlockBlob != contents->users[u].unlockBlob) std::abort();
    }
    return 0;
}
