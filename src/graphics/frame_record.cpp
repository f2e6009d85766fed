/*
 * Turns raw file bytes into FrameRecord values, so later code sees one layout whichever version a
 * file had. ReadFrames checks that the requested frames fit in the data, then picks a converter by
 * version for the whole run. The two converters test no lengths themselves and rely on that check.
 */
#include "graphics/frame_record.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "file records are read in place");

namespace {
constexpr size_t kOldCommandOffset = 420;
constexpr size_t kCommandOffset = 900;
}  // namespace

int OldFrameLayerCount(FrameFileKind kind) { return kind == FrameFileKind::Pg8 ? 12 : 11; }

FrameRecord ReadFrameRecord(const uint8_t* bytes) {
    FrameRecord f;
    std::memcpy(&f, bytes, FrameRecord::kSize);
    f.command.text[FrameCommand::kTextSize - 1] = '\0';
    return f;
}

FrameRecord ConvertOldFrame(const uint8_t* bytes, FrameFileKind kind) {
    FrameRecord f;
    std::memset(static_cast<void*>(&f), 0, sizeof f);
    std::memcpy(&f.kind, bytes, 4);
    const int carried = OldFrameLayerCount(kind);
    std::memcpy(f.layers, bytes + 4, static_cast<size_t>(carried) * sizeof(FrameLayer));
    for (int i = carried; i < FrameRecord::kLayerCount; ++i) f.layers[i].resourceIndex = -1;
    std::memcpy(&f.command, bytes + kOldCommandOffset, sizeof(FrameCommand));
    static_assert(kCommandOffset == offsetof(FrameRecord, command));
    f.command.text[FrameCommand::kTextSize - 1] = '\0';
    // 100 has only bits 2, 5 and 6 set, so 255 becomes 100, 200 becomes 64 and 128 becomes 0; the
    // flag bits 30 and 31 are cleared too.
    if (kind == FrameFileKind::Pg8)
        for (FrameLayer& l : f.layers)
            if (l.alphaWord < 0 || l.alphaWord > 100) l.alphaWord &= 100;
    return f;
}

bool ReadFrames(const uint8_t* bytes, size_t size, size_t offset, int32_t count, bool oldVersion,
                FrameFileKind kind, std::vector<FrameRecord>* frames) {
    frames->clear();
    if (count < 0 || !bytes || offset > size) return false;
    const uint64_t each = oldVersion ? FrameRecord::kOldSize : FrameRecord::kSize;
    // The product is taken in 64 bits, so a huge count cannot wrap, and the offset test above
    // keeps the subtraction from going below zero.
    if (static_cast<uint64_t>(count) * each > size - offset) return false;
    frames->reserve(static_cast<size_t>(count));
    const uint8_t* p = bytes + offset;
    for (int32_t i = 0; i < count; ++i, p += each)
        frames->push_back(oldVersion ? ConvertOldFrame(p, kind) : ReadFrameRecord(p));
    return true;
}
