// The local-yaku texts and the profile text. The first 100 bytes are a parameter record (25
// little-endian integers, as a damaged character file could hold them); the rest is written as a
// loose "fan.txt" in a scratch working folder and read back. Every text must stay terminated
// inside its slot, and the profile text inside its 2048-byte buffer.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "characters/character_params.h"
#include "screens/character_select.h"

namespace {

bool EnterScratchFolder() {
    static bool ready = [] {
        char pattern[] = "/tmp/zorv-fuzz-fan-XXXXXX";
        return mkdtemp(pattern) != nullptr && chdir(pattern) == 0;
    }();
    return ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!EnterScratchFolder()) return 0;
    CharacterParams params;
    const size_t record = std::min(size, sizeof(params.values));
    std::memcpy(params.values, data, record);
    {
        std::ofstream file("fan.txt", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data + record), static_cast<std::streamsize>(size - record));
    }
    CharacterSelect* select = CharacterSelect::GetInstance();
    select->LoadFanText();
    for (const auto& text : select->fanText)
        if (std::memchr(text, 0, sizeof(text)) == nullptr) std::abort();
    char buffer[CharacterSelect::kProfileTextSize + 1];
    buffer[CharacterSelect::kProfileTextSize] = 0x5A;
    select->BuildProfileText(params, buffer);
    if (std::memchr(buffer, 0, CharacterSelect::kProfileTextSize) == nullptr) std::abort();
    if (buffer[CharacterSelect::kProfileTextSize] != 0x5A) std::abort();
    return 0;
}
