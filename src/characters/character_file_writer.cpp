/*
 * Turns one character held in memory into a complete file image, working strictly front to back.
 * Build lays down a zeroed header, lets the resource writer add its table and data, then appends
 * the profile, the voice lines and one block per animation, packed through LzssPacker. The
 * oldVersion flag picks the smaller profile, voice and frame layouts along the way. No offsets to
 * the packed blocks are written here, so their order is part of the format. Write passes the
 * finished image to an atomic file write.
 */
#include "characters/character_file_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "resources/lzss_packer.h"

namespace {

using Bytes = std::vector<uint8_t>;

void PutAt(Bytes& out, size_t at, const void* data, size_t size) { std::memcpy(out.data() + at, data, size); }

void PutU32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Append(Bytes& out, const Bytes& data) { out.insert(out.end(), data.begin(), data.end()); }

Bytes Pack(const void* data, size_t size) { return LzssPacker::GetInstance()->Encode(data, size); }

// Sizes and the packed block.
void AppendBlock(Bytes& out, const void* data, size_t size) {
    // Packed before anything is appended, because the packed size goes in front of the data.
    const Bytes packed = Pack(data, size);
    PutU32(out, static_cast<uint32_t>(size));
    PutU32(out, static_cast<uint32_t>(packed.size()));
    Append(out, packed);
}

}  // namespace

std::vector<uint8_t> CharacterFileWriter::Build(Layout* layout) const {
    Layout where;
    Bytes out(CharacterData::kResourcesOffset, 0);
    const std::string text = magic.empty() ? std::string(oldVersion ? kCharacterMagicOld : kCharacterMagicCurrent) +
                                                 " character file"
                                           : magic;
    // At most kMagicSize - 1 bytes are copied into the zeroed header, so a long magic is cut and
    // still ends in a NUL.
    std::memcpy(out.data(), text.data(), std::min(text.size(), CharacterData::kMagicSize - 1));
    const int32_t count = static_cast<int32_t>(animations.size());
    PutAt(out, 256, &count, 4);

    // Cut back to where the table starts: resources.Build() brings the table itself as well as the
    // data behind it.
    out.resize(CharacterData::kTableOffset);
    Append(out, resources.Build());
    where.tableEnd = CharacterData::kResourcesOffset;
    where.resourcesEnd = out.size();

    if (oldVersion) {
        Bytes old(OldCharacterProfileLayout::kSize, 0);
        PutAt(old, OldCharacterProfileLayout::kDisplayName, profile.displayName, CharacterProfile::kTextSize);
        PutAt(old, OldCharacterProfileLayout::kIdName, profile.idName, CharacterProfile::kTextSize);
        // 12 bytes are the first three of the 25 parameters, the local-yaku numbers; the other 22
        // have no place in the old profile.
        PutAt(old, OldCharacterProfileLayout::kParams, profile.params.values, 12);
        PutAt(old, OldCharacterProfileLayout::kIdleAnimation, &profile.idleAnimation, 4);
        PutAt(old, OldCharacterProfileLayout::kDefaultAnimation, &profile.defaultAnimation, 4);
        AppendBlock(out, old.data(), old.size());
    } else {
        AppendBlock(out, &profile, sizeof(profile));
    }
    where.profileEnd = out.size();

    const size_t records = oldVersion ? CharacterData::kOldVoiceRecords : CharacterData::kVoiceRecords;
    AppendBlock(out, voices, records * sizeof(VoiceLineRecord));
    where.voiceEnd = out.size();

    for (const std::vector<FrameRecord>& frames : animations) {
        Bytes raw;
        for (const FrameRecord& f : frames) {
            if (oldVersion)
                AppendOldFrame(raw, f, FrameFileKind::Character);
            else
                AppendFrame(raw, f);
        }
        // With the two sizes from AppendBlock, four 32-bit words stand before an animation's
        // packed frames: zero, frame count, plain size, packed size.
        PutU32(out, 0);
        PutU32(out, static_cast<uint32_t>(frames.size()));
        AppendBlock(out, raw.data(), raw.size());
        where.animationEnds.push_back(out.size());
    }
    if (layout) *layout = where;
    return out;
}

bool CharacterFileWriter::Write(const std::string& path) const { return platform::WriteFileAtomic(path, Build()); }
