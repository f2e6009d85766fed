#pragma once
// The LZSS encoder (binary-tree match search) and the packed-file format: a 296-byte header
// followed by the LZSS stream. The system file and the user file are packed files.
//
// Packed file, little-endian:
//   0   char[260]  file name as passed to the writer, NUL-terminated, rest zero
//   260 uint32     unpacked size
//   264 uint32     packed size
//   268 28 bytes   zero (readers ignore them)
//   296            packed size bytes of LZSS stream

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/lzss_decoder.h"

struct PackedFileHeader {
    static constexpr size_t kSize = 296;
    static constexpr size_t kNameSize = 260;
    static constexpr size_t kUnpackedSizeOffset = 260;
    static constexpr size_t kPackedSizeOffset = 264;
    // The largest well-formed file: the biggest accepted payload stored as literals only, plus
    // the header.
    static constexpr uint64_t kMaxFileSize = kSize + lzss::kMaxUnpackedSize / 8 * 9 + 1;

    std::array<char, kNameSize> name{};  // NUL-terminated CP932 bytes
    uint32_t unpacked_size = 0;
    uint32_t packed_size = 0;

    // The name up to its first NUL.
    std::string_view Name() const;
    // The 296 header bytes; the name is cut to 259 bytes so that it stays NUL-terminated.
    static PackedFileHeader Make(std::string_view file_name, uint32_t unpacked, uint32_t packed);
    void Write(uint8_t* out) const;
    static PackedFileHeader Read(const uint8_t* in);
};

// How reading one of the game's own packed files went.
enum class PackedFileRead {
    Missing,     // no file lies there (nothing, or a folder)
    Unreadable,  // a file may lie there but cannot be read (permissions, an I/O error, a folder
                 // that refuses the search)
    Invalid,     // too large to be a packed file, or not a packed file
    Read,
};

class LzssPacker {
public:
    static LzssPacker* GetInstance();
    static void DestroyInstance();

    // Encodes data into a new stream, never longer than twice the input.
    std::vector<uint8_t> Encode(const void* data, size_t size);

    // Writes data as a packed file. With a folder (a native path) the file is folder/file_name;
    // with null it is beside the executable. The file is written whole to a temporary file and
    // renamed over the old one. False when the name is empty or the file cannot be written.
    bool SavePackedFile(const char* folder, std::string_view file_name, const void* data, size_t size);

    // Reads and decodes a packed file (folder as for SavePackedFile). file_size receives the size
    // of the whole file and unpacked_size the payload's size, each when not null. Fails (nullopt)
    // when the name is empty, the file is missing or it is damaged (see ParsePackedFile).
    std::optional<std::vector<uint8_t>> LoadPackedFile(const char* folder, std::string_view file_name,
                                                       uint64_t* file_size, uint32_t* unpacked_size = nullptr);

    // Reads and decodes the packed file at a native path, telling why when it is not read:
    // payload receives the payload when it is read, error the reason (an errno value) when it
    // cannot be read.
    PackedFileRead ReadPackedFileAt(const std::string& path, std::vector<uint8_t>* payload, int* error);
    // The whole packed-file image for data (header and stream).
    std::vector<uint8_t> BuildPackedFile(std::string_view file_name, const void* data, size_t size);

    // Decodes a packed-file image held in memory. Refuses an image shorter than the header, one
    // whose packed size passes the end of the image, one whose unpacked size is above
    // lzss::kMaxUnpackedSize, and one whose stream yields fewer bytes than the unpacked size.
    std::optional<std::vector<uint8_t>> ParsePackedFile(const uint8_t* image, size_t size);

    // The header of the last packed file written or read.
    const PackedFileHeader& header() const { return header_; }

private:
    static constexpr int N = lzss::kRingSize;
    static constexpr int F = lzss::kMaxMatch;
    static constexpr int NIL = lzss::kNil;

    LzssPacker() = default;
    std::string PackedFilePath(const char* folder, std::string_view file_name) const;
    void InsertNode(int r);
    void DeleteNode(int p);
    void PutGroup(const uint8_t* group, size_t length);

    // Ring text; the first F - 1 bytes are mirrored after position N so comparisons need no wrap.
    std::array<uint8_t, N + F - 1> text_{};
    std::array<int, N + 1> left_{};     // left children
    std::array<int, N + 257> right_{};  // right children; N + 1 .. N + 256 are the roots
    std::array<int, N + 1> parent_{};
    int match_position_ = 0;
    int match_length_ = 0;

    const uint8_t* in_data_ = nullptr;
    size_t in_size_ = 0;
    size_t in_pos_ = 0;
    std::vector<uint8_t> out_;  // twice the input size
    size_t out_count_ = 0;

    PackedFileHeader header_;
};
