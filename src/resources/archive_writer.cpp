/*
 * Collects named entries, packs each as it is added, and lays them out as one archive image: the
 * entry count, a directory of fixed-size records, then each entry's small header and packed bytes.
 * Build first computes the full size and then fills the buffer, leaving the entries unchanged, so
 * it can be called again after further Add calls.
 */
#include "resources/archive_writer.h"

#include <cstring>

#include "resources/lzss_packer.h"
#include "resources/resource_archive.h"
#include "platform/files.h"

namespace {

void PutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

bool ArchiveWriter::Add(std::string_view name, const void* data, size_t size) {
    if (name.empty() || name.size() >= ArchiveEntry::kNameSize || name.find('\0') != std::string_view::npos)
        return false;
    if (size > 0xFFFFFFFFu) return false;
    entries_.push_back({std::string(name), static_cast<uint32_t>(size), LzssPacker::GetInstance()->Encode(data, size)});
    return true;
}

std::optional<std::vector<uint8_t>> ArchiveWriter::Build() const {
    // Summed in 64 bits so that the limit check sees the true total; once it passes, the 32-bit
    // casts below lose nothing.
    uint64_t total = ArchiveHeader::kSize + uint64_t{ArchiveEntry::kSize} * entries_.size();
    for (const Entry& e : entries_) total += ArchiveEntryHeader::kSize + e.packed.size();
    if (total > 0xFFFFFFFFu) return std::nullopt;

    // The zero fill also supplies the NUL and padding after each name, which is copied without
    // one.
    std::vector<uint8_t> image(static_cast<size_t>(total), 0);
    PutU32(image.data(), static_cast<uint32_t>(entries_.size()));
    size_t at = ArchiveHeader::kSize + ArchiveEntry::kSize * entries_.size();
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        uint8_t* dir = image.data() + ArchiveHeader::kSize + i * ArchiveEntry::kSize;
        std::memcpy(dir, e.name.data(), e.name.size());
        // The offset points at the entry's header, not at its packed bytes.
        PutU32(dir + ArchiveEntry::kOffsetOffset, static_cast<uint32_t>(at));
        PutU32(image.data() + at + ArchiveEntryHeader::kUnpackedSizeOffset, e.unpacked_size);
        PutU32(image.data() + at + ArchiveEntryHeader::kPackedSizeOffset, static_cast<uint32_t>(e.packed.size()));
        at += ArchiveEntryHeader::kSize;
        if (!e.packed.empty()) std::memcpy(image.data() + at, e.packed.data(), e.packed.size());
        at += e.packed.size();
    }
    return image;
}

bool ArchiveWriter::Write(const std::string& path) const {
    auto image = Build();
    return image && platform::WriteFileAtomic(path, *image);
}
