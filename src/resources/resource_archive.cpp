#include "resources/resource_archive.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "resources/lzss_decoder.h"
#include "platform/files.h"
#include "platform/text_encoding.h"

namespace {

// Made on first use by whichever thread loads first; loading threads may ask at once.
std::atomic<ResourceArchive*> g_archive{nullptr};
std::mutex g_archiveMutex;

uint32_t GetU32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Calls f(component) for each path component of a CP932 name; a trail byte 0x5C is no separator.
template <class F>
void ForEachComponent(std::string_view name, F f) {
    size_t start = 0;
    size_t i = 0;
    while (i < name.size()) {
        if (platform::IsCp932LeadByte(static_cast<uint8_t>(name[i]))) {
            i += 2;
        } else if (IsSeparator(name[i])) {
            f(name.substr(start, i - start));
            start = ++i;
        } else {
            ++i;
        }
    }
    f(name.substr(start < name.size() ? start : name.size()));
}

// An archive image in memory, read through the same interface as a file.
class MemorySource {
public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(data != nullptr ? size : 0) {}
    uint64_t Size() const { return size_; }
    bool ReadAt(uint64_t offset, void* out, size_t size) const {
        if (offset > size_ || size > size_ - offset) return false;
        if (size > 0) std::memcpy(out, data_ + offset, size);
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

std::string_view EntryName(const uint8_t* entry) {
    const char* p = reinterpret_cast<const char*>(entry);
    size_t len = 0;
    while (len < ArchiveEntry::kNameSize && p[len] != '\0') ++len;
    return std::string_view(p, len);
}

// Reads the header of the entry at offset: true, with its sizes, when its stream lies inside the
// source and the stated size is one the stream can produce.
template <class Source>
bool ReadEntrySizes(const Source& src, uint64_t offset, uint32_t* unpacked_size, uint32_t* packed_size) {
    uint8_t entry_header[ArchiveEntryHeader::kSize];
    if (!src.ReadAt(offset, entry_header, sizeof(entry_header))) return false;
    *unpacked_size = GetU32(entry_header + ArchiveEntryHeader::kUnpackedSizeOffset);
    *packed_size = GetU32(entry_header + ArchiveEntryHeader::kPackedSizeOffset);
    // The header was read, so offset + 36 <= size; the stream must fit in the rest of the file.
    if (*packed_size > src.Size() - offset - ArchiveEntryHeader::kSize) return false;
    return lzss::StatedSizeFits(*unpacked_size, *packed_size);
}

// Looks name, then alt, up in one archive. Every count, offset and size is checked against the
// source's size; a damaged directory or entry, or a read error, gives nullopt.
template <class Source>
std::optional<std::vector<uint8_t>> FindInArchive(const Source& src, std::string_view name, std::string_view alt) {
    const uint64_t size = src.Size();
    uint8_t header[ArchiveHeader::kSize];
    if (!src.ReadAt(0, header, sizeof(header))) return std::nullopt;
    uint64_t count = GetU32(header);
    if (count > (size - ArchiveHeader::kSize) / ArchiveEntry::kSize) return std::nullopt;
    std::vector<uint8_t> directory(static_cast<size_t>(count) * ArchiveEntry::kSize);
    if (!src.ReadAt(ArchiveHeader::kSize, directory.data(), directory.size())) return std::nullopt;

    const uint8_t* match = nullptr;
    for (std::string_view wanted : {name, alt}) {
        for (uint64_t i = 0; i < count && match == nullptr; ++i) {
            const uint8_t* entry = directory.data() + i * ArchiveEntry::kSize;
            if (ResourceArchive::NamesEqual(EntryName(entry), wanted)) match = entry;
        }
        if (match != nullptr) break;
    }
    if (match == nullptr) return std::nullopt;

    const uint64_t offset = GetU32(match + ArchiveEntry::kOffsetOffset);
    uint32_t unpacked_size = 0, packed_size = 0;
    if (!ReadEntrySizes(src, offset, &unpacked_size, &packed_size)) return std::nullopt;
    std::vector<uint8_t> packed(packed_size);
    if (!src.ReadAt(offset + ArchiveEntryHeader::kSize, packed.data(), packed.size())) return std::nullopt;
    // A stream that ends before its stated size is a damaged entry.
    return DecodeLzssBuffer(packed.data(), unpacked_size, packed.size());
}

// Whether the archive's directory and every entry it lists lie inside the source.
template <class Source>
bool DirectoryIsReadable(const Source& src) {
    const uint64_t size = src.Size();
    uint8_t header[ArchiveHeader::kSize];
    if (!src.ReadAt(0, header, sizeof(header))) return false;
    const uint64_t count = GetU32(header);
    if (count == 0 || count > (size - ArchiveHeader::kSize) / ArchiveEntry::kSize) return false;
    std::vector<uint8_t> directory(static_cast<size_t>(count) * ArchiveEntry::kSize);
    if (!src.ReadAt(ArchiveHeader::kSize, directory.data(), directory.size())) return false;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t offset = GetU32(directory.data() + i * ArchiveEntry::kSize + ArchiveEntry::kOffsetOffset);
        uint32_t unpacked_size = 0, packed_size = 0;
        if (!ReadEntrySizes(src, offset, &unpacked_size, &packed_size)) return false;
    }
    return true;
}

}  // namespace

ResourceArchive::ResourceArchive() : archive_names_{kArchiveName} {}

bool ResourceArchive::CheckArchives() const {
    const std::string dir = platform::ExecutableDir();
    for (const std::string& archive : archive_names_) {
        platform::ReadOnlyFile file;
        if (!file.Open(platform::JoinPath(dir, archive)) || !DirectoryIsReadable(file)) return false;
    }
    return true;
}

bool ResourceArchive::CheckArchiveImage(const uint8_t* image, size_t size) {
    return DirectoryIsReadable(MemorySource(image, size));
}

ResourceArchive* ResourceArchive::GetInstance() {
    if (ResourceArchive* archive = g_archive.load(std::memory_order_acquire)) return archive;
    std::lock_guard<std::mutex> lock(g_archiveMutex);
    if (g_archive.load(std::memory_order_relaxed) == nullptr) g_archive.store(new ResourceArchive(), std::memory_order_release);
    return g_archive.load(std::memory_order_relaxed);
}

void ResourceArchive::DestroyInstance() {
    std::lock_guard<std::mutex> lock(g_archiveMutex);
    delete g_archive.exchange(nullptr);
}

bool ResourceArchive::NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    size_t i = 0;
    while (i < a.size()) {
        if (platform::IsCp932LeadByte(static_cast<uint8_t>(a[i]))) {
            // Lead and trail byte exactly: a trail byte in 'A'..'Z' is no letter.
            if (a[i] != b[i]) return false;
            if (i + 1 < a.size() && a[i + 1] != b[i + 1]) return false;
            i += 2;
        } else {
            if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
            ++i;
        }
    }
    return true;
}

std::string ResourceArchive::AlternativeName(std::string_view name) {
    std::string_view last;
    ForEachComponent(name, [&](std::string_view part) { last = part; });
    std::string alt(last);
    alt += ".pr3";
    return alt;
}

bool ResourceArchive::IsSafeName(std::string_view name) {
    if (name.empty() || IsSeparator(name[0])) return false;
    bool drive_letter = (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z');
    if (name.size() >= 2 && drive_letter && name[1] == ':') return false;
    bool parent = false;
    ForEachComponent(name, [&](std::string_view part) { parent = parent || part == ".."; });
    return !parent;
}

std::optional<std::vector<uint8_t>> ResourceArchive::LoadFromArchiveImage(const uint8_t* image, size_t size,
                                                                          std::string_view name) {
    return FindInArchive(MemorySource(image, size), name, AlternativeName(name));
}

std::optional<std::vector<uint8_t>> ResourceArchive::LoadFile(std::string_view name) const {
    name = name.substr(0, name.find('\0'));
    if (!IsSafeName(name)) return std::nullopt;

    // A loose file wins. One that exists but cannot be read whole is a failure, not a fallback.
    std::string loose = platform::NativePathFromCp932(name);
    if (platform::FileExists(loose)) return platform::ReadWholeFile(loose);

    const std::string alt = AlternativeName(name);
    const std::string dir = platform::ExecutableDir();
    // Every search keeps its own state, so loading threads and the main thread may call this at once.
    for (const std::string& archive : archive_names_) {
        platform::ReadOnlyFile file;
        if (!file.Open(platform::JoinPath(dir, archive))) continue;
        auto found = FindInArchive(file, name, alt);
        if (found) return found;
    }
    return std::nullopt;
}
