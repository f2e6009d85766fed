// Unlock lists: the registry's blob and one character's serialised list. A list read back is
// exactly the bytes it was read from, up to the first incomplete record, and a blob saved from
// what was loaded loads to the same lists again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "characters/character.h"
#include "characters/character_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Character single;
    single.LoadUnlocks(data, size);
    const std::vector<uint8_t> again = single.SerializeUnlocks();
    if (again.size() > size || (!again.empty() && std::memcmp(again.data(), data, again.size()) != 0))
        __builtin_trap();

    CharacterRegistry* registry = CharacterRegistry::GetInstance();
    if (registry->GetCount() == 0)
        for (const char* folder : {"X", "Y", "Z"}) registry->Register(folder, std::make_unique<Character>());
    registry->ClearUnlocks();
    registry->LoadUnlocks(data, size);
    std::vector<std::vector<UnlockRecord>> lists;
    for (const auto& [key, c] : registry->Characters()) lists.push_back(c->Unlocks());
    const std::vector<uint8_t> blob = registry->SaveUnlocks();
    registry->ClearUnlocks();
    registry->LoadUnlocks(blob.data(), blob.size());
    size_t i = 0;
    for (const auto& [key, c] : registry->Characters())
        if (c->Unlocks() != lists[i++]) __builtin_trap();
    return 0;
}
