#pragma once
// Writes resource archives in the layout ResourceArchive reads (see resource_archive.h), each
// entry packed with the LZSS encoder. Used by the stand-in asset tool and by tests; the game
// itself never writes an archive.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ArchiveWriter {
public:
    // Adds an entry under a CP932 name (bare or with a "\" folder part). Entries keep the order
    // they were added in. False when the name is empty, does not fit the 260-byte name field with
    // its NUL, or the data is too big for the format's 32-bit sizes.
    bool Add(std::string_view name, const void* data, size_t size);
    bool Add(std::string_view name, const std::vector<uint8_t>& data) { return Add(name, data.data(), data.size()); }

    size_t size() const { return entries_.size(); }

    // The whole archive image; nullopt when it would pass the 4 GiB the 32-bit offsets address.
    std::optional<std::vector<uint8_t>> Build() const;
    // Builds the image and writes it through a temporary file renamed over path.
    bool Write(const std::string& path) const;

private:
    struct Entry {
        std::string name;
        uint32_t unpacked_size;
        std::vector<uint8_t> packed;
    };
    std::vector<Entry> entries_;
};
