#pragma once
// Writes character files (.ce8) in the layout CharacterData reads, current or old version. Used
// by the stand-in asset tool and by the tests; the game itself never writes one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "characters/character_data.h"
#include "graphics/frame_record.h"
#include "graphics/resource_table_writer.h"

class CharacterFileWriter {
public:
    // Where each section of the last built image ends (for tests that cut a file short).
    struct Layout {
        size_t tableEnd = 0;      // header and resource table
        size_t resourcesEnd = 0;  // packed resources
        size_t profileEnd = 0;
        size_t voiceEnd = 0;
        std::vector<size_t> animationEnds;
    };

    bool oldVersion = false;
    // Magic text; empty means the version's own.
    std::string magic;
    ResourceTableWriter resources;
    CharacterProfile profile;
    VoiceLineRecord voices[CharacterData::kVoiceRecords];
    std::vector<std::vector<FrameRecord>> animations;

    // The whole file image; an old-version file keeps the old profile's fields, 30 voice records
    // and 11 layers per frame.
    std::vector<uint8_t> Build(Layout* layout = nullptr) const;
    // Builds the image and writes it through a temporary file renamed over path.
    bool Write(const std::string& path) const;
};
