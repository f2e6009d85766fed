#pragma once
// Reads every asset by name: a loose file of that name wins, else the entry of that name in the
// resource archive "zorv1000.pr6" beside the executable, whose entries are LZSS-packed.
//
// Archive layout, little-endian, offsets from the start of the file:
//   header     32 bytes: uint32 entry count N, 28 bytes unused
//   directory  N entries of 272 bytes at offset 32: char[260] CP932 name (NUL-terminated,
//              matched without regard to ASCII case), uint32 offset of the entry header,
//              8 bytes unused
//   entry      36-byte header: 16 bytes unused, uint32 unpacked size, uint32 packed size,
//              12 bytes unused; the packed stream follows at once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ArchiveHeader {
    static constexpr size_t kSize = 32;
};

struct ArchiveEntry {
    static constexpr size_t kSize = 272;
    static constexpr size_t kNameSize = 260;
    static constexpr size_t kOffsetOffset = 260;
};

struct ArchiveEntryHeader {
    static constexpr size_t kSize = 36;
    static constexpr size_t kUnpackedSizeOffset = 16;
    static constexpr size_t kPackedSizeOffset = 20;
};

class ResourceArchive {
public:
    static constexpr const char* kArchiveName = "zorv1000.pr6";

    static ResourceArchive* GetInstance();
    static void DestroyInstance();

    // The whole content of the named file (a CP932 name, bare or with a "\" folder part), or
    // nullopt when it is found nowhere. The loose file is looked up relative to the current folder;
    // the archives beside the executable, in list order. A name that is absolute, names a drive or
    // has a ".." component is refused (nullopt). A read error, or a damaged or short archive entry
    // (a stream that ends before its stated size, or a stated size it could never produce),
    // counts as not found. Safe to call from
    // several threads at once (nothing in the object changes).
    std::optional<std::vector<uint8_t>> LoadFile(std::string_view name) const;

    // True when every archive of the list opens and holds a directory of at least one entry that
    // lies inside the file, each entry's header and stream inside the file too, with a stated
    // size its stream can produce. Reads the directory and the entry headers only. The start-up
    // check: an archive that fails it is a damaged installation.
    bool CheckArchives() const;
    static bool CheckArchiveImage(const uint8_t* image, size_t size);

    // Looks a name up in one archive image held in memory, as LoadFile does in each archive file:
    // first the name itself, then its alternative name.
    static std::optional<std::vector<uint8_t>> LoadFromArchiveImage(const uint8_t* image, size_t size,
                                                                    std::string_view name);

    // ASCII letters compared without case; both bytes of a double-byte CP932 character exactly.
    static bool NamesEqual(std::string_view a, std::string_view b);
    // The last path component followed by ".pr3" ("a\credit.pg8" gives "credit.pg8.pr3").
    static std::string AlternativeName(std::string_view name);
    // False for an empty name, a name starting with "\" or "/" or a drive ("C:"), or one with a
    // ".." component.
    static bool IsSafeName(std::string_view name);

    const std::vector<std::string>& archive_names() const { return archive_names_; }

private:
    ResourceArchive();

    std::vector<std::string> archive_names_;  // searched in order; never changed after construction
};
