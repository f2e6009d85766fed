/*
 * Builds the bytes that ResourceTable reads, and frame records to go with them. Images and sounds
 * are packed as they are placed in slots, and Build then writes the whole table followed by the
 * packed blobs. The free functions at the end fill picture and command frames and append them to a
 * byte vector as raw memory, either in the current layout or in the old one.
 */
#include "graphics/resource_table_writer.h"

#include <algorithm>
#include <cstring>

#include "resources/lzss_packer.h"

// Takes the first unused slot and returns its index, the number a frame layer can refer to. The
// result is -1 when all 256 slots are used or Set refuses the name or data.
int ResourceTableWriter::AddImage(std::string_view name, const std::vector<uint8_t>& data, int32_t offsetX,
                                  int32_t offsetY) {
    for (int i = 0; i < ResourceTable::kEntryCount; ++i)
        if (!slots_[i].used) return Set(i, ResourceTableEntry::kTypeImage, name, data, offsetX, offsetY) ? i : -1;
    return -1;
}

int ResourceTableWriter::AddSound(std::string_view name, const std::vector<uint8_t>& data) {
    for (int i = 0; i < ResourceTable::kEntryCount; ++i)
        if (!slots_[i].used) return Set(i, ResourceTableEntry::kTypeSound, name, data) ? i : -1;
    return -1;
}

bool ResourceTableWriter::Set(int index, int32_t type, std::string_view name, const std::vector<uint8_t>& data,
                              int32_t offsetX, int32_t offsetY) {
    if (index < 0 || index >= ResourceTable::kEntryCount) return false;
    // A name may have at most 263 bytes, which leaves room for the NUL. The test precedes any
    // change, so a refused call leaves the slot as it was.
    if (name.size() >= ResourceTableEntry::kNameSize || data.size() > UINT32_MAX) return false;
    Slot& s = slots_[index];
    // Reset first, or replacing a long name with a shorter one would leave its tail behind, and an
    // old blob could survive.
    s = Slot{};
    s.used = true;
    s.entry.type = type;
    std::copy(name.begin(), name.end(), s.entry.name);
    s.entry.offsetX = offsetX;
    s.entry.offsetY = offsetY;
    // Other types still mark the slot as used, so AddImage and AddSound pass over it, but they get
    // no blob.
    if (s.entry.HasBlob()) {
        s.packed = LzssPacker::GetInstance()->Encode(data.data(), data.size());
        s.entry.unpackedSize = static_cast<uint32_t>(data.size());
        s.entry.packedSize = static_cast<uint32_t>(s.packed.size());
    }
    return true;
}

std::vector<uint8_t> ResourceTableWriter::Build() const {
    std::vector<uint8_t> out(ResourceTable::kSize, 0);
    for (int i = 0; i < ResourceTable::kEntryCount; ++i)
        std::memcpy(out.data() + static_cast<size_t>(i) * ResourceTableEntry::kSize, &slots_[i].entry,
                    ResourceTableEntry::kSize);
    // Blobs must follow in slot order, since the table stores sizes but no positions. If slot 0
    // packs to 100 bytes and slot 2 to 50, they start at 72,704 and 72,804.
    for (const Slot& s : slots_)
        if (s.entry.HasBlob()) out.insert(out.end(), s.packed.begin(), s.packed.end());
    return out;
}

FrameLayer MakeLayer(int32_t resourceIndex, float x, float y, int32_t alphaWord, int32_t scaleX, int32_t scaleY,
                     int32_t angle) {
    FrameLayer l;
    l.resourceIndex = resourceIndex;
    l.x = x;
    l.y = y;
    l.alphaWord = alphaWord;
    l.scaleX = scaleX;
    l.scaleY = scaleY;
    l.angle = angle;
    return l;
}

FrameRecord MakePictureFrame(std::initializer_list<FrameLayer> layers) {
    FrameRecord f;
    f.kind = FrameRecord::kKindPicture;
    int i = 0;
    for (const FrameLayer& l : layers) {
        // Layers beyond kLayerCount are dropped without notice.
        if (i >= FrameRecord::kLayerCount) break;
        f.layers[i++] = l;
    }
    return f;
}

FrameRecord MakeCommandFrame(int32_t type, int32_t p1, int32_t p4, std::string_view text) {
    FrameRecord f;
    f.kind = 0;
    f.command.type = type;
    f.command.p1 = p1;
    f.command.p4 = p4;
    // Longer text is cut to kTextSize - 1 bytes, so the last byte is not written. Empty text is
    // skipped because its pointer may be null, which memcpy does not allow.
    if (!text.empty()) std::memcpy(f.command.text, text.data(), std::min(text.size(), FrameCommand::kTextSize - 1));
    return f;
}

void AppendFrame(std::vector<uint8_t>& out, const FrameRecord& frame) {
    const auto* p = reinterpret_cast<const uint8_t*>(&frame);
    out.insert(out.end(), p, p + FrameRecord::kSize);
}

void AppendOldFrame(std::vector<uint8_t>& out, const FrameRecord& frame, FrameFileKind kind) {
    // Zeroed first because the kind decides how many layers are copied; the bytes between the last
    // one and the command at 420 stay zero. The layers have to fit in the 416 bytes from 4 to 420.
    uint8_t old[FrameRecord::kOldSize] = {};
    std::memcpy(old, &frame.kind, 4);
    std::memcpy(old + 4, frame.layers, static_cast<size_t>(OldFrameLayerCount(kind)) * sizeof(FrameLayer));
    std::memcpy(old + 420, &frame.command, sizeof(FrameCommand));
    out.insert(out.end(), old, old + sizeof old);
}
