/*
 * Packs byte buffers into LZSS streams and stores each behind a fixed-size header, and reads such
 * images back. Encode slides the input through a ring text whose strings lie in 256 binary trees,
 * one per first byte; InsertNode finds the longest match while inserting, and Encode turns it into
 * the next code. Saving runs BuildPackedFile, then an atomic write; both file readers end in
 * ParsePackedFile, which checks sizes before decoding. The ring, trees, output buffer and header_
 * are members without a lock, so calls on the shared instance must not overlap.
 */
#include "resources/lzss_packer.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/text_encoding.h"

namespace {

LzssPacker* g_packer = nullptr;

void PutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetU32(const uint8_t* p) {
    // The top byte is cast before its shift because uint8_t promotes to signed int, where a byte
    // of 0x80 or more would reach the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// ---- header ----

std::string_view PackedFileHeader::Name() const {
    // The bound matters for a header taken from a file, whose 260 name bytes may hold no NUL.
    size_t len = 0;
    while (len < kNameSize && name[len] != '\0') ++len;
    return std::string_view(name.data(), len);
}

PackedFileHeader PackedFileHeader::Make(std::string_view file_name, uint32_t unpacked, uint32_t packed) {
    PackedFileHeader h;
    size_t len = std::min(file_name.size(), kNameSize - 1);
    std::memcpy(h.name.data(), file_name.data(), len);
    h.unpacked_size = unpacked;
    h.packed_size = packed;
    return h;
}

void PackedFileHeader::Write(uint8_t* out) const {
    // Also clears the 28 bytes after the sizes, so the output does not depend on what the buffer
    // held.
    std::memset(out, 0, kSize);
    std::memcpy(out, name.data(), kNameSize);
    PutU32(out + kUnpackedSizeOffset, unpacked_size);
    PutU32(out + kPackedSizeOffset, packed_size);
}

PackedFileHeader PackedFileHeader::Read(const uint8_t* in) {
    PackedFileHeader h;
    std::memcpy(h.name.data(), in, kNameSize);
    h.unpacked_size = GetU32(in + kUnpackedSizeOffset);
    h.packed_size = GetU32(in + kPackedSizeOffset);
    return h;
}

// ---- singleton ----

LzssPacker* LzssPacker::GetInstance() {
    if (g_packer == nullptr) g_packer = new LzssPacker();
    return g_packer;
}

void LzssPacker::DestroyInstance() {
    delete g_packer;
    g_packer = nullptr;
}

// ---- encoder ----

namespace {

// The number of leading bytes (at least 1, at most F) two strings of the ring text share, given
// that their first bytes are equal. Compares eight bytes at a time.
inline int CommonPrefix(const uint8_t* a, const uint8_t* b) {
    constexpr int F = lzss::kMaxMatch;
    int i = 1;
    for (; i + 8 <= F; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
            uint64_t diff = x ^ y;
            // The first differing byte in memory is the lowest one on little-endian machines and
            // the highest on big-endian ones. With diff 0x050000 on little-endian, 16 trailing
            // zero bits / 8 = 2 more equal bytes.
            if constexpr (std::endian::native == std::endian::little) {
                return i + __builtin_ctzll(diff) / 8;
            } else {
                return i + __builtin_clzll(diff) / 8;
            }
        }
    }
    for (; i < F; ++i) {
        if (a[i] != b[i]) return i;
    }
    return F;
}

}  // namespace

// Inserts the string of F bytes at r into the tree of its first byte and leaves the longest match
// among the strings already there in match_position_ / match_length_. A string equal in all F
// bytes replaces the older node, which leaves the tree.
void LzssPacker::InsertNode(int r) {
    const uint8_t* key = &text_[r];
    // A root stands for no string and has only a right child, so the first step must go right.
    int cmp = 1;
    int p = N + 1 + key[0];
    right_[r] = left_[r] = NIL;
    match_length_ = 0;
    for (;;) {
        if (cmp >= 0) {
            if (right_[p] != NIL) {
                p = right_[p];
            } else {
                right_[p] = r;
                parent_[r] = p;
                return;
            }
        } else {
            if (left_[p] != NIL) {
                p = left_[p];
            } else {
                left_[p] = r;
                parent_[r] = p;
                return;
            }
        }
        int i = CommonPrefix(key, &text_[p]);
        // The bytes are compared as unsigned values; this order decides the side on every descent
        // and must stay the same while nodes are in the tree.
        cmp = i < F ? key[i] - text_[p + i] : 0;
        if (i > match_length_) {
            match_position_ = p;
            match_length_ = i;
            if (i >= F) break;
        }
    }
    // Full match: r takes p's place.
    parent_[r] = parent_[p];
    left_[r] = left_[p];
    right_[r] = right_[p];
    // A missing child makes this write to parent_[NIL], a slot that no step reads.
    parent_[left_[p]] = r;
    parent_[right_[p]] = r;
    // right_ is tested first because p's parent may be a root, whose index lies past the end of
    // left_.
    if (right_[parent_[p]] == p) {
        right_[parent_[p]] = r;
    } else {
        left_[parent_[p]] = r;
    }
    // Marks p as outside the trees, so a later DeleteNode(p) returns at once.
    parent_[p] = NIL;
}

// Removes the string at p from its tree (nothing when it is not in one).
void LzssPacker::DeleteNode(int p) {
    if (parent_[p] == NIL) return;
    int q;
    if (right_[p] == NIL) {
        q = left_[p];
    } else if (left_[p] == NIL) {
        q = right_[p];
    } else {
        // Two children: the rightmost node of the left subtree takes p's place.
        q = left_[p];
        // When the left child has no right child it is itself the rightmost node and keeps its own
        // left subtree; otherwise the node found below is first unhooked, its left subtree filling
        // the gap.
        if (right_[q] != NIL) {
            do {
                q = right_[q];
            } while (right_[q] != NIL);
            right_[parent_[q]] = left_[q];
            parent_[left_[q]] = parent_[q];
            left_[q] = left_[p];
            parent_[left_[p]] = q;
        }
        right_[q] = right_[p];
        parent_[right_[p]] = q;
    }
    parent_[q] = parent_[p];
    if (right_[parent_[p]] == p) {
        right_[parent_[p]] = q;
    } else {
        left_[parent_[p]] = q;
    }
    parent_[p] = NIL;
}

// Does no bounds check: it relies on Encode having sized out_ to twice the input. A single byte
// needs a flag byte and a literal, 2 bytes; eight literals need 9 of 16.
void LzssPacker::PutGroup(const uint8_t* group, size_t length) {
    std::memcpy(out_.data() + out_count_, group, length);
    out_count_ += length;
}

std::vector<uint8_t> LzssPacker::Encode(const void* data, size_t size) {
    in_data_ = static_cast<const uint8_t*>(data);
    in_size_ = in_data_ != nullptr ? size : 0;
    in_pos_ = 0;
    out_.assign(in_size_ * 2, 0);
    out_count_ = 0;

    // Only the roots and the parent links need a reset, since InsertNode sets a node's own child
    // links when it enters a tree.
    for (int i = N + 1; i <= N + 256; ++i) right_[i] = NIL;
    for (int i = 0; i < N; ++i) parent_[i] = NIL;
    // Codes may point into this initial text, so a decoder has to start from the same zeros.
    text_.fill(0);

    uint8_t group[1 + 8 * 2];
    group[0] = 0;
    size_t group_len = 1;
    unsigned mask = 1;
    int s = 0;
    // The lookahead starts in the last F ring positions and s at 0, so s stays F positions ahead
    // of r, modulo N, and marks the oldest string.
    int r = N - F;

    int len = 0;
    while (len < F && in_pos_ < in_size_) text_[r + len++] = in_data_[in_pos_++];
    if (len == 0) {
        out_.clear();
        return {};
    }
    // Enters the strings that begin in the zeros before the input, so the first bytes can already
    // match. r goes in last because the loop reads the match left by the latest InsertNode.
    for (int i = 1; i <= F; ++i) InsertNode(r - i);
    InsertNode(r);

    while (len > 0) {
        // Near the end the comparison runs past the input into older ring bytes, so the match is
        // cut to what is left.
        if (match_length_ > len) match_length_ = len;
        // Short matches become one literal, marked by a set flag bit. The length becomes 1 because
        // it is also the number of positions to advance.
        if (match_length_ <= lzss::kThreshold) {
            match_length_ = 1;
            group[0] |= static_cast<uint8_t>(mask);
            group[group_len++] = text_[r];
        } else {
            // A match holds the absolute ring position, not a distance. Position 0x3A7 with length
            // kThreshold + 3 gives the bytes 0xA7 and 0x32.
            group[group_len++] = static_cast<uint8_t>(match_position_ & 0xFF);
            group[group_len++] = static_cast<uint8_t>(((match_position_ >> 4) & 0xF0) |
                                                      (match_length_ - (lzss::kThreshold + 1)));
        }
        mask <<= 1;
        if (mask > 0x80) {
            PutGroup(group, group_len);
            group[0] = 0;
            group_len = 1;
            mask = 1;
        }
        // Kept in a local because each InsertNode below overwrites match_length_.
        int last_match_length = match_length_;
        int i = 0;
        for (; i < last_match_length && in_pos_ < in_size_; ++i) {
            uint8_t c = in_data_[in_pos_++];
            // The string must leave its tree before its first byte is overwritten, since the tree
            // order depends on the text.
            DeleteNode(s);
            text_[s] = c;
            if (s < F - 1) text_[s + N] = c;
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            InsertNode(r);
        }
        for (; i < last_match_length; ++i) {
            DeleteNode(s);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            // With the input used up the lookahead shrinks instead; at 0 there is no string left
            // to insert.
            if (--len > 0) InsertNode(r);
        }
    }
    // A length of 1 means only an unused flag byte, as after exactly eight codes.
    if (group_len > 1) PutGroup(group, group_len);

    out_.resize(out_count_);
    std::vector<uint8_t> result = std::move(out_);
    out_ = {};
    in_data_ = nullptr;
    return result;
}

// ---- packed files ----

std::string LzssPacker::PackedFilePath(const char* folder, std::string_view file_name) const {
    std::string name = platform::NativePathFromCp932(file_name);
    return platform::JoinPath(folder != nullptr ? std::string_view(folder) : platform::ExecutableDir(), name);
}

std::vector<uint8_t> LzssPacker::BuildPackedFile(std::string_view file_name, const void* data, size_t size) {
    std::vector<uint8_t> packed = Encode(data, size);
    header_ = PackedFileHeader::Make(file_name, static_cast<uint32_t>(size), static_cast<uint32_t>(packed.size()));
    std::vector<uint8_t> image(PackedFileHeader::kSize + packed.size());
    header_.Write(image.data());
    // An empty vector's data() may be null, which memcpy does not accept even for zero bytes.
    if (!packed.empty()) std::memcpy(image.data() + PackedFileHeader::kSize, packed.data(), packed.size());
    return image;
}

bool LzssPacker::SavePackedFile(const char* folder, std::string_view file_name, const void* data, size_t size) {
    if (file_name.empty()) {
        // Keeps header() from reporting an earlier file; the size refusal below leaves header_ as
        // it was.
        header_ = PackedFileHeader();
        return false;
    }
    if (size > 0xFFFFFFFFu) return false;  // the header holds 32-bit sizes
    std::vector<uint8_t> image = BuildPackedFile(file_name, data, size);
    return platform::WriteFileAtomic(PackedFilePath(folder, file_name), image);
}

std::optional<std::vector<uint8_t>> LzssPacker::ParsePackedFile(const uint8_t* image, size_t size) {
    if (image == nullptr || size < PackedFileHeader::kSize) return std::nullopt;
    // Stored before the checks below, so a refused image still leaves its header in header_.
    header_ = PackedFileHeader::Read(image);
    size_t available = size - PackedFileHeader::kSize;
    // Bytes after the stream are tolerated: a 300-byte image leaves 4, so a packed size of 3
    // passes and 5 fails.
    if (header_.packed_size > available) return std::nullopt;
    // A stated size the stream could never fill is refused before anything is allocated.
    if (!lzss::StatedSizeFits(header_.unpacked_size, header_.packed_size)) return std::nullopt;
    return DecodeLzssBuffer(image + PackedFileHeader::kSize, header_.unpacked_size, header_.packed_size);
}

PackedFileRead LzssPacker::ReadPackedFileAt(const std::string& path, std::vector<uint8_t>* payload, int* error) {
    // Cleared so that a value left by an earlier call is not taken for this read's reason.
    errno = 0;
    auto image = platform::ReadWholeFile(path, PackedFileHeader::kMaxFileSize);
    if (!image) {
        const int reason = errno;
        if (platform::IsNoFileError(reason)) return PackedFileRead::Missing;
        if (reason == EFBIG) return PackedFileRead::Invalid;  // too large to be a packed file
        // Unreadable is the one outcome that sets *error, and never to 0: a failure without an
        // errno becomes EIO.
        if (error != nullptr) *error = reason != 0 ? reason : EIO;
        return PackedFileRead::Unreadable;
    }
    auto data = ParsePackedFile(image->data(), image->size());
    if (!data) return PackedFileRead::Invalid;
    if (payload != nullptr) *payload = std::move(*data);
    return PackedFileRead::Read;
}

std::optional<std::vector<uint8_t>> LzssPacker::LoadPackedFile(const char* folder, std::string_view file_name,
                                                               uint64_t* file_size, uint32_t* unpacked_size) {
    if (file_name.empty()) {
        header_ = PackedFileHeader();
        return std::nullopt;
    }
    auto image = platform::ReadWholeFile(PackedFilePath(folder, file_name), PackedFileHeader::kMaxFileSize);
    if (!image) return std::nullopt;
    auto data = ParsePackedFile(image->data(), image->size());
    if (!data) return std::nullopt;
    // Both outputs are written only on success; file_size counts the header too.
    if (file_size != nullptr) *file_size = image->size();
    if (unpacked_size != nullptr) *unpacked_size = static_cast<uint32_t>(data->size());
    return data;
}
