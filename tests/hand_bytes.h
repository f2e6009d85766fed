#pragma once
// Builds file images byte by byte for the readers' layout tests. Every field is put at the offset
// the test names, so a test states its layout in numbers of its own and never goes through the
// project's writers: a writer and a reader that agree on a wrong offset are caught.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

class HandBytes {
public:
    HandBytes() = default;
    explicit HandBytes(size_t size, uint8_t fill = 0) : bytes_(size, fill) {}

    size_t Size() const { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    const uint8_t* Data() const { return bytes_.data(); }

    // Little-endian integers and IEEE floats at an offset; the image grows as needed.
    HandBytes& U8(size_t at, uint8_t v) {
        Grow(at + 1);
        bytes_[at] = v;
        return *this;
    }
    HandBytes& U16(size_t at, uint16_t v) {
        for (int i = 0; i < 2; ++i) U8(at + i, static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    HandBytes& U32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(at + i, static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    HandBytes& I32(size_t at, int32_t v) { return U32(at, static_cast<uint32_t>(v)); }
    HandBytes& F32(size_t at, float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return U32(at, bits);
    }
    // Text with its NUL; the rest of a fixed field stays as it is.
    HandBytes& Text(size_t at, std::string_view text) {
        for (size_t i = 0; i < text.size(); ++i) U8(at + i, static_cast<uint8_t>(text[i]));
        return U8(at + text.size(), 0);
    }
    HandBytes& Raw(size_t at, const std::vector<uint8_t>& raw) {
        for (size_t i = 0; i < raw.size(); ++i) U8(at + i, raw[i]);
        return *this;
    }
    HandBytes& Fill(size_t at, size_t count, uint8_t v) {
        for (size_t i = 0; i < count; ++i) U8(at + i, v);
        return *this;
    }
    void Grow(size_t size) {
        if (bytes_.size() < size) bytes_.resize(size, 0);
    }

private:
    std::vector<uint8_t> bytes_;
};

// An LZSS stream of literals only: each group is a flag byte whose set bits (least significant
// first) announce one literal each, then the literals; the last group's unused flag bits are 0.
inline std::vector<uint8_t> LiteralLzss(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < data.size(); i += 8) {
        const size_t n = data.size() - i < 8 ? data.size() - i : 8;
        out.push_back(static_cast<uint8_t>((1u << n) - 1u));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                   data.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    return out;
}

// The binary .x tokens.
class XBinaryTokens {
public:
    XBinaryTokens() {
        for (char c : std::string_view("xof 0303bin 0032")) bytes_.push_back(static_cast<uint8_t>(c));
    }
    XBinaryTokens& Token(uint16_t id) {
        Put16(id);
        return *this;
    }
    XBinaryTokens& Name(std::string_view name) {
        Put16(1);
        Put32(static_cast<uint32_t>(name.size()));
        for (char c : name) bytes_.push_back(static_cast<uint8_t>(c));
        return *this;
    }
    // A string with its terminator token written as a double word (19 comma, 20 semicolon).
    XBinaryTokens& String(std::string_view text, uint16_t terminator = 20) {
        Put16(2);
        Put32(static_cast<uint32_t>(text.size()));
        for (char c : text) bytes_.push_back(static_cast<uint8_t>(c));
        Put32(terminator);
        return *this;
    }
    XBinaryTokens& Integer(uint32_t v) {
        Put16(3);
        Put32(v);
        return *this;
    }
    // A GUID in its memory layout: data1 (32 bits), data2, data3 (16 bits each) little-endian,
    // then the 8 bytes of data4.
    XBinaryTokens& Guid(uint32_t d1, uint16_t d2, uint16_t d3, std::initializer_list<uint8_t> d4) {
        Put16(5);
        Put32(d1);
        Put16(d2);
        Put16(d3);
        for (uint8_t b : d4) bytes_.push_back(b);
        return *this;
    }
    XBinaryTokens& Integers(std::initializer_list<uint32_t> values) {
        Put16(6);
        Put32(static_cast<uint32_t>(values.size()));
        for (uint32_t v : values) Put32(v);
        return *this;
    }
    XBinaryTokens& Floats(std::initializer_list<float> values) {
        Put16(7);
        Put32(static_cast<uint32_t>(values.size()));
        for (float f : values) {
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            Put32(bits);
        }
        return *this;
    }
    XBinaryTokens& Open() { return Token(10); }
    XBinaryTokens& Close() { return Token(11); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    void Put16(uint16_t v) {
        bytes_.push_back(static_cast<uint8_t>(v));
        bytes_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void Put32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t> bytes_;
};
