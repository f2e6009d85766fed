#include "resources/lzss_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> v;
    for (int b : list) v.push_back(static_cast<uint8_t>(b));
    return v;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> Decode(const std::vector<uint8_t>& stream, size_t unpacked) {
    auto out = DecodeLzssBuffer(stream.data(), unpacked, stream.size());
    EXPECT_TRUE(out.has_value());
    return out.value_or(std::vector<uint8_t>{});
}

// Hand-made streams pin the bit format: flag bits from the least significant, 1 for a literal,
// 0 for a pair b0, b1 = position low byte, (position >> 4 & 0xF0) | (length - 3).
struct StreamCase {
    const char* what;
    std::vector<uint8_t> stream;
    size_t unpacked;
    std::vector<uint8_t> expected;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.what; }

class LzssDecoderStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(LzssDecoderStreams, DecodesAsExpected) {
    const StreamCase& c = GetParam();
    EXPECT_EQ(Decode(c.stream, c.unpacked), c.expected) << c.what;
}

const std::vector<uint8_t> k20Letters = Bytes("abcdefghijklmnopqrst");

std::vector<uint8_t> WrapStream() {
    // 20 literals fill ring positions 4078..4095 and 0..1; the pair (4094, 4) then reads across
    // the ring's end: q r s t.
    std::vector<uint8_t> s;
    for (size_t i = 0; i < k20Letters.size(); ++i) {
        if (i == 0 || i == 8) s.push_back(0xFF);  // eight literals
        if (i == 16) s.push_back(0x0F);           // four literals, then a pair
        s.push_back(k20Letters[i]);
    }
    s.push_back(0xFE);
    s.push_back(0xF1);
    return s;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::string& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    HandMade, LzssDecoderStreams,
    ::testing::Values(
        StreamCase{"literals, last group short", Bytes({0x07, 'a', 'b', 'c'}), 3, Bytes("abc")},
        StreamCase{"zero flag bits after the last item carry nothing", Bytes({0x01, 'x'}), 1, Bytes("x")},
        StreamCase{"pair below 4078 reads the zero-filled ring", Bytes({0x00, 0x00, 0x0F}), 18,
                   std::vector<uint8_t>(18, 0)},
        StreamCase{"pair one back repeats the last byte",
                   // 'A' at 4078, then (4078, 18): b0 0xEE, b1 0xF0 | 15
                   Bytes({0x01, 'A', 0xEE, 0xFF}), 19, std::vector<uint8_t>(19, 'A')},
        StreamCase{"shortest pair", Bytes({0x03, 'x', 'y', 0xEE, 0xF0}), 5, Bytes("xyxyx")},
        StreamCase{"pair across the ring's end", WrapStream(), 24, Concat(k20Letters, "qrst")},
        StreamCase{"output cut at the unpacked size", Bytes({0x01, 'A', 0xEE, 0xFF}), 4, Bytes("AAAA")},
        StreamCase{"empty stream", Bytes({}), 0, Bytes({})}));

// Streams that end before their stated size: the decoder stops where the input does, and a
// buffer of the stated size is refused.
TEST(LzssDecoder, StreamsEndingBeforeTheirSizeAreRefused) {
    const StreamCase cases[] = {
        {"short stream", Bytes({0x03, 'a', 'b'}), 5, Bytes("ab")},
        {"pair missing its second byte", Bytes({0x01, 'a', 0xEE}), 3, Bytes("a")},
        {"literal missing", Bytes({0xFF}), 2, Bytes({})},
        {"no stream at all", Bytes({}), 3, Bytes({})},
    };
    for (const StreamCase& c : cases) {
        std::vector<uint8_t> out(c.unpacked, 0xAA);
        const size_t produced = DecodeLzss(c.stream.data(), c.stream.size(), out.data(), out.size());
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + produced), c.expected) << c.what;
        EXPECT_FALSE(DecodeLzssBuffer(c.stream.data(), c.unpacked, c.stream.size()).has_value()) << c.what;
    }
    EXPECT_FALSE(DecodeLzssBuffer(nullptr, 3, 0).has_value());
}

// The bound on what a stream can produce is exact: a stream of longest pairs reaches it, and a
// stated size above it is refused before a buffer is made.
TEST(LzssDecoder, StatedSizeIsBoundedByWhatThePackedBytesCanProduce) {
    EXPECT_EQ(lzss::MaxUnpackedSize(0), 0u);
    EXPECT_EQ(lzss::MaxUnpackedSize(1), 0u);
    EXPECT_EQ(lzss::MaxUnpackedSize(2), 1u);
    EXPECT_EQ(lzss::MaxUnpackedSize(3), 18u);
    EXPECT_EQ(lzss::MaxUnpackedSize(4), 19u);
    EXPECT_EQ(lzss::MaxUnpackedSize(17), 144u);
    EXPECT_EQ(lzss::MaxUnpackedSize(18), 144u);
    EXPECT_EQ(lzss::MaxUnpackedSize(20), 162u);
    for (size_t length : {size_t{3}, size_t{17}, size_t{20}, size_t{1000}}) {
        // Pairs (0, 18) into the zero ring wherever they fit, a literal in an odd last slot.
        std::vector<uint8_t> stream;
        while (stream.size() < length) {
            const size_t left = length - stream.size() - 1;
            uint8_t flags = 0;
            std::vector<uint8_t> items;
            size_t room = left;
            for (int bit = 0; bit < 8 && room > 0; ++bit) {
                if (room >= 2) {
                    items.insert(items.end(), {0x00, 0x0F});
                    room -= 2;
                } else {
                    flags |= static_cast<uint8_t>(1u << bit);
                    items.push_back('z');
                    room -= 1;
                }
            }
            stream.push_back(flags);
            stream.insert(stream.end(), items.begin(), items.end());
        }
        ASSERT_EQ(stream.size(), length);
        const size_t most = lzss::MaxUnpackedSize(length);
        auto full = DecodeLzssBuffer(stream.data(), most, stream.size());
        ASSERT_TRUE(full.has_value()) << length;
        EXPECT_EQ(full->size(), most);
        EXPECT_FALSE(DecodeLzssBuffer(stream.data(), most + 1, stream.size()).has_value()) << length;
    }
    // 64 MiB stated for a few bytes: refused at once.
    uint8_t few[] = {0x00, 0x00, 0x0F};
    EXPECT_FALSE(DecodeLzssBuffer(few, lzss::kMaxUnpackedSize, sizeof(few)).has_value());
}

TEST(LzssDecoder, NeverWritesPastTheOutputOrReadsPastTheInput) {
    // A stream of maximal pairs asks for far more than the buffer holds.
    std::vector<uint8_t> stream;
    for (int g = 0; g < 4; ++g) {
        stream.push_back(0x00);
        for (int i = 0; i < 8; ++i) {
            stream.push_back(0x00);
            stream.push_back(0xFF);
        }
    }
    std::vector<uint8_t> out(10 + 4, 0xAA);
    EXPECT_EQ(DecodeLzss(stream.data(), stream.size(), out.data(), 10), 10u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 10, out.end()), std::vector<uint8_t>(4, 0xAA));
    // Reads only the bytes it is given: the cut-off pair's first byte is ignored.
    std::vector<uint8_t> big(64, 0xAA);
    EXPECT_EQ(DecodeLzss(stream.data(), 2, big.data(), big.size()), 0u);
}

TEST(LzssDecoder, BufferRefusesHugeSizes) {
    uint8_t stream[] = {0x01, 'a'};
    EXPECT_FALSE(DecodeLzssBuffer(stream, lzss::kMaxUnpackedSize + 1, sizeof(stream)).has_value());
    auto out = DecodeLzssBuffer(stream, 1, sizeof(stream));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, Bytes("a"));
    auto empty = DecodeLzssBuffer(nullptr, 0, 0);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

}  // namespace
