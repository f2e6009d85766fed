// Character files: parse, then a few animation steps, voice-line picks and name macros. Byte 0
// picks the version and whether bytes 1-1140 fill the animation count and the first four table
// entries; the rest of the input follows the table (packed resources, profile, voices, frames).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "characters/character.h"
#include "characters/character_data.h"
#include "characters/character_file_writer.h"
#include "graphics/renderer.h"
#include "graphics/text_surface.h"
#include "options/config.h"
#include "platform/gpu.h"
#include "platform/random.h"

namespace {

void SetUpRenderer() {
    FontCache::SetFactory([](int h) { return platform::Font::CreateFixedMetric(h, h * 3 / 4, h, h / 2); });
    platform::SetDefaultGpuBackend(platform::GpuBackend::Null);
    Config::GetInstance()->LoadSystemOptions(nullptr);
    Renderer::GetInstance()->Create(nullptr, 1);
    // The null device would keep every draw call for the whole run, growing by every input's draws.
    GetDevice()->SetRecording(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (SetUpRenderer(), true);
    (void)ready;
    if (size < 1) return 0;
    // The header of an empty file of each version, built once.
    static const std::vector<uint8_t> heads[2] = {
        [] {
            CharacterFileWriter w;
            auto b = w.Build();
            b.resize(CharacterData::kResourcesOffset);
            return b;
        }(),
        [] {
            CharacterFileWriter w;
            w.oldVersion = true;
            auto b = w.Build();
            b.resize(CharacterData::kResourcesOffset);
            return b;
        }()};
    std::vector<uint8_t> file = heads[data[0] & 1];
    size_t at = 1;
    if (data[0] & 2) {
        const size_t head = std::min<size_t>(size - at, 4);
        std::memcpy(file.data() + 256, data + at, head);
        at += head;
        const size_t entries = std::min<size_t>(size - at, 4 * ResourceTableEntry::kSize);
        std::memcpy(file.data() + CharacterData::kTableOffset, data + at, entries);
        at += entries;
    } else {
        const int32_t count = data[0] >> 4;
        std::memcpy(file.data() + 256, &count, 4);
    }
    file.insert(file.end(), data + at, data + size);

    CharacterData c;
    c.Parse(file.data(), file.size());
    const platform::Vec2 offset{3.5f, -2.0f};
    const platform::Vec2 scale{1.5f, 0.5f};
    for (int i = 0; i < 6; ++i) {
        c.PlayAnimation(i - 1, &offset, 0.5f, &scale);
        c.PlayIdleAnimation(nullptr, 1.0f, nullptr);
        c.DrawFrame(i, nullptr, 1.0f, nullptr);
    }
    platform::Srand(size);
    for (int e = -1; e <= CharacterData::kVoiceRecords; ++e) {
        int animation = 0;
        char text[512] = {};
        c.PickVoiceLine(e, &animation, text);
        Character::ExpandNameMacros(0, text);
        if (std::strlen(text) > 511) __builtin_trap();
    }
    char name[256];
    c.CopyName(name);
    c.CopyNickname(name);
    return 0;
}
