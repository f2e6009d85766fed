/*
 * Encodes generated bytes with the shared LzssPacker, decodes them again and compares, then does
 * the same through packed files in a temporary folder. The generated inputs come from fixed seeds,
 * so every run sees the same bytes. The encoder tests pin exact stream bytes and size limits,
 * while the file tests read and edit the 296-byte header by offset. The packer's header() reflects
 * an earlier load or save, so a check on it belongs right after the call it is about.
 */
#include "resources/lzss_packer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"

namespace {

// A linear congruential generator modulo 2^32. The same n and seed give the same bytes, and a
// longer request starts with the bytes of a shorter one.
std::vector<uint8_t> Pseudorandom(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator have short periods: bit 0
        // merely alternates, and the low byte would repeat and give the encoder matches to find.
        b = static_cast<uint8_t>(seed >> 24);
    }
    return v;
}

// Words drawn from a small vocabulary: compressible, with matches of every length and distance.
std::vector<uint8_t> TextLike(size_t n) {
    static const char* const kWords[] = {"tile ", "pon ", "chi ", "riichi ", "ron ", "tsumo ", "dora ",
                                         "\x93\x8c ", "\x93\xec ", "\n"};
    std::vector<uint8_t> v;
    uint32_t seed = 7;
    while (v.size() < n) {
        seed = seed * 1664525u + 1013904223u;
        const char* w = kWords[(seed >> 16) % 10];
        v.insert(v.end(), w, w + std::strlen(w));
    }
    v.resize(n);
    return v;
}

std::vector<uint8_t> Repeat(size_t n, uint8_t b) { return std::vector<uint8_t>(n, b); }

struct RoundTripCase {
    const char* what;
    std::vector<uint8_t> data;
};

std::vector<RoundTripCase> RoundTripCases() {
    std::vector<RoundTripCase> cases = {
        {"empty", {}},
        {"one byte", {0x42}},
        {"one zero byte", {0x00}},
        {"two bytes", {1, 2}},
        {"exactly one lookahead", Pseudorandom(18, 1)},
        {"one past the lookahead", Repeat(19, 'A')},
        {"long run", Repeat(100000, 'A')},
        {"long zero run (matches the zero-filled ring)", Repeat(70000, 0)},
        {"incompressible", Pseudorandom(200000, 3)},
        {"text-like, 1 MiB", TextLike(1 << 20)},
    };
    // A block longer than the ring, repeated: matches reach back across the ring's end.
    std::vector<uint8_t> periodic;
    std::vector<uint8_t> block = Pseudorandom(4100, 9);
    for (int i = 0; i < 6; ++i) periodic.insert(periodic.end(), block.begin(), block.end());
    cases.push_back({"period just over the ring", periodic});
    std::vector<uint8_t> mixed = Pseudorandom(9000, 5);
    auto run = Repeat(5000, 0xFF);
    mixed.insert(mixed.begin() + 3000, run.begin(), run.end());
    cases.push_back({"random around a run", mixed});
    return cases;
}

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of
// RoundTripCase. Without it a failing case would be printed as raw object bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.what; }

class LzssRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(LzssRoundTrip, DecodesToTheInput) {
    const auto& data = GetParam().data;
    std::vector<uint8_t> packed = LzssPacker::GetInstance()->Encode(data.data(), data.size());
    // One byte is the tight case: a flag byte and a literal make 2, which is the limit. For empty
    // input the limit is 0, so Encode must return nothing at all.
    EXPECT_LE(packed.size(), data.size() * 2);
    auto out = DecodeLzssBuffer(packed.data(), data.size(), packed.size());
    ASSERT_TRUE(out.has_value());
    EXPECT_TRUE(*out == data) << GetParam().what;
    // The stream ends where the data does: decoding into a bigger buffer produces no more bytes.
    std::vector<uint8_t> bigger(data.size() + 64);
    EXPECT_EQ(DecodeLzss(packed.data(), packed.size(), bigger.data(), bigger.size()), data.size());
}

INSTANTIATE_TEST_SUITE_P(Table, LzssRoundTrip, ::testing::ValuesIn(RoundTripCases()));

TEST(LzssEncoder, CompressesWhatRepeats) {
    LzssPacker* packer = LzssPacker::GetInstance();
    // The vector from Repeat lives until the end of the full expression, so its data() stays valid
    // during Encode. The run costs one literal, 5556 pairs and 695 flag bytes, 11,808 bytes in
    // all, under the limit of 12,500.
    EXPECT_LT(packer->Encode(Repeat(100000, 'A').data(), 100000).size(), 100000u / 8);
    EXPECT_LT(packer->Encode(TextLike(100000).data(), 100000).size(), 100000u / 2);
    auto noise = Pseudorandom(8000, 11);
    // Noise is allowed one flag byte per eight literals, so 8000 bytes may grow to 1000 + 8000 =
    // 9000.
    EXPECT_LE(packer->Encode(noise.data(), noise.size()).size(), 8000u / 8 * 9);
}

// Pins the exact output, so a change in how the encoder chooses among equally long matches fails
// here even if the result still decodes.
TEST(LzssEncoder, RunBecomesLiteralThenPairsOneBack) {
    // One literal, then pairs of length 18 whose position is the ring position just before the
    // write position.
    const size_t n = 1 + 18 * 5;
    std::vector<uint8_t> packed = LzssPacker::GetInstance()->Encode(Repeat(n, 'Z').data(), n);
    // Flag bits are used from the lowest up, 1 for a literal and 0 for a pair. 0x01 covers the
    // literal and all five pairs, so no second flag byte follows.
    std::vector<uint8_t> expected = {0x01, 'Z'};
    int r = lzss::kInitialWrite + 1;
    for (int i = 0; i < 5; ++i) {
        // The mask wraps the position into the ring. In the first pass r is 4079 and pos 4078,
        // giving EE FF; r then becomes 4097 & 4095 = 1 and pos 0, giving 00 0F.
        int pos = (r - 1) & (lzss::kRingSize - 1);
        expected.push_back(static_cast<uint8_t>(pos & 0xFF));
        // The second byte holds position bits 8 to 11 in its high half and the length minus 3 in
        // its low half, so 15 stands for 18 bytes.
        expected.push_back(static_cast<uint8_t>(((pos >> 4) & 0xF0) | 15));
        r = (r + 18) & (lzss::kRingSize - 1);
    }
    EXPECT_EQ(packed, expected);
}

// Eighteen zeros come out as a single pair although no byte has been written yet, because the ring
// is full of zeros at the start and can be matched at once.
TEST(LzssEncoder, LeadingZerosReferToTheZeroFilledRing) {
    std::vector<uint8_t> zeros(18, 0);
    std::vector<uint8_t> packed = LzssPacker::GetInstance()->Encode(zeros.data(), zeros.size());
    ASSERT_EQ(packed.size(), 3u);
    EXPECT_EQ(packed[0], 0x00);  // one pair
    int pos = packed[1] | ((packed[2] & 0xF0) << 4);
    EXPECT_LT(pos, lzss::kInitialWrite);
    EXPECT_EQ(packed[2] & 0x0F, 15);
}

// DestroyInstance ends the old packer, so GetInstance is called again and no pointer is kept
// across it. Equal streams mean that nothing left in the old packer by earlier Encode calls shaped
// its output.
TEST(LzssEncoder, SurvivesRecreationOfThePacker) {
    auto data = TextLike(5000);
    auto first = LzssPacker::GetInstance()->Encode(data.data(), data.size());
    LzssPacker::DestroyInstance();
    auto second = LzssPacker::GetInstance()->Encode(data.data(), data.size());
    EXPECT_EQ(first, second);
}

// ---- packed files ----

class PackedFileTest : public ::testing::Test {
protected:
    // mkdtemp rewrites the X characters in place, so the template is a writable array. Making the
    // new folder the executable directory is what sends calls with a null folder there.
    void SetUp() override {
        char tmpl[] = "/tmp/zorv_packed_XXXXXX";
        dir_ = mkdtemp(tmpl);
        platform::SetExecutableDir(dir_);
        packer_ = LzssPacker::GetInstance();
    }
    void TearDown() override {
        platform::SetExecutableDir("");
        std::filesystem::remove_all(dir_);
    }
    std::string Path(const std::string& name) const { return platform::JoinPath(dir_, name); }
    std::vector<uint8_t> ReadRaw(const std::string& name) const {
        return platform::ReadWholeFile(Path(name)).value_or(std::vector<uint8_t>{});
    }
    void WriteRaw(const std::string& name, const std::vector<uint8_t>& data) const {
        ASSERT_TRUE(platform::WriteFileAtomic(Path(name), data));
    }
    // Reads a little-endian value. The top byte is widened before the shift because a byte of 0x80
    // or more, shifted by 24, does not fit an int.
    static uint32_t U32(const std::vector<uint8_t>& v, size_t at) {
        return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (static_cast<uint32_t>(v[at + 3]) << 24);
    }
    static void PutU32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
        for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
    }

    std::string dir_;
    LzssPacker* packer_ = nullptr;
};

// The name field takes bytes 0 to 259, the unpacked size sits at 260, the packed size at 264, and
// the stream starts at 296. The name has 11 characters, so the zero check from 11 covers its
// terminator too.
TEST_F(PackedFileTest, HeaderLayout) {
    auto data = TextLike(3000);
    ASSERT_TRUE(packer_->SavePackedFile(nullptr, "zorv000.dat", data.data(), data.size()));
    std::vector<uint8_t> raw = ReadRaw("zorv000.dat");
    std::vector<uint8_t> stream = packer_->Encode(data.data(), data.size());
    ASSERT_EQ(raw.size(), 296 + stream.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.data())), "zorv000.dat");
    for (size_t i = 11; i < 260; ++i) ASSERT_EQ(raw[i], 0) << i;
    EXPECT_EQ(U32(raw, 260), 3000u);
    EXPECT_EQ(U32(raw, 264), stream.size());
    for (size_t i = 268; i < 296; ++i) ASSERT_EQ(raw[i], 0) << i;
    EXPECT_TRUE(std::equal(stream.begin(), stream.end(), raw.begin() + 296));
}

TEST_F(PackedFileTest, EmptyPayloadIsAHeaderOnly) {
    ASSERT_TRUE(packer_->SavePackedFile(nullptr, "empty.dat", nullptr, 0));
    std::vector<uint8_t> raw = ReadRaw("empty.dat");
    ASSERT_EQ(raw.size(), 296u);
    EXPECT_EQ(U32(raw, 260), 0u);
    EXPECT_EQ(U32(raw, 264), 0u);
    uint64_t file_size = 0;
    uint32_t unpacked = 99;
    auto out = packer_->LoadPackedFile(nullptr, "empty.dat", &file_size, &unpacked);
    ASSERT_TRUE(out.has_value());
    EXPECT_TRUE(out->empty());
    EXPECT_EQ(file_size, 296u);
    EXPECT_EQ(unpacked, 0u);
}

TEST_F(PackedFileTest, WriteThenReadReturnsTheData) {
    auto data = Pseudorandom(50000, 21);
    ASSERT_TRUE(platform::CreateDirectory(Path("UserData")));
    ASSERT_TRUE(packer_->SavePackedFile(Path("UserData").c_str(), "zorv.usr", data.data(), data.size()));
    uint64_t file_size = 0;
    uint32_t unpacked = 0;
    auto out = packer_->LoadPackedFile(Path("UserData").c_str(), "zorv.usr", &file_size, &unpacked);
    ASSERT_TRUE(out.has_value());
    EXPECT_TRUE(*out == data);
    EXPECT_EQ(unpacked, data.size());
    EXPECT_EQ(file_size, ReadRaw("UserData/zorv.usr").size());
    EXPECT_EQ(packer_->header().Name(), "zorv.usr");
    // Without the folder it is another path, beside the executable.
    EXPECT_FALSE(packer_->LoadPackedFile(nullptr, "zorv.usr", nullptr).has_value());
}

// The file is found by the name asked for. The name inside the header, still a.dat after the
// rename, is reported through header() but does not stop the load.
TEST_F(PackedFileTest, StoredNamePlaysNoPart) {
    uint8_t data[] = {1, 2, 3};
    ASSERT_TRUE(packer_->SavePackedFile(nullptr, "a.dat", data, sizeof(data)));
    std::filesystem::rename(Path("a.dat"), Path("b.dat"));
    auto out = packer_->LoadPackedFile(nullptr, "b.dat", nullptr);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, std::vector<uint8_t>(data, data + 3));
    EXPECT_EQ(packer_->header().Name(), "a.dat");
}

TEST_F(PackedFileTest, SaveReplacesTheOldFileAndReportsFailure) {
    uint8_t one[] = {1};
    uint8_t two[] = {2, 2};
    ASSERT_TRUE(packer_->SavePackedFile(nullptr, "s.dat", one, 1));
    ASSERT_TRUE(packer_->SavePackedFile(nullptr, "s.dat", two, 2));
    EXPECT_EQ(packer_->LoadPackedFile(nullptr, "s.dat", nullptr), std::vector<uint8_t>(two, two + 2));
    EXPECT_FALSE(std::filesystem::exists(Path("s.dat.tmp")));
    // A missing folder or an empty name writes nothing and says so.
    EXPECT_FALSE(packer_->SavePackedFile(Path("nodir").c_str(), "s.dat", one, 1));
    EXPECT_FALSE(packer_->SavePackedFile(nullptr, "", one, 1));
    // After the refused saves header() is empty, so values from the earlier s.dat cannot be taken
    // for those of the failed call.
    EXPECT_EQ(packer_->header().Name(), "");
    EXPECT_EQ(packer_->header().unpacked_size, 0u);
    EXPECT_FALSE(packer_->LoadPackedFile(nullptr, "", nullptr).has_value());
    EXPECT_FALSE(packer_->LoadPackedFile(nullptr, "missing.dat", nullptr).has_value());
}

TEST_F(PackedFileTest, ReadsAFileMadeByHand) {
    // Header put together byte by byte: another file's name, the sizes, zeros, then four bytes of
    // junk the reader ignores. The stream is "ab" and sixteen pairs (4078, 18).
    std::vector<uint8_t> stream = {0x03, 'a', 'b'};
    // 0x03 marks two literals and leaves six bits for pairs, so new flag bytes go before pairs 6
    // and 14. EE FF is position 0xFEE = 4078, where 'a' was written, and length 15 + 3 = 18. The
    // output is 2 + 16 * 18 = 290 bytes.
    for (int i = 0; i < 16; ++i) {
        if (i == 6 || i == 14) stream.push_back(0x00);
        stream.push_back(0xEE);
        stream.push_back(0xFF);
    }
    std::vector<uint8_t> raw(296, 0);
    const std::string name = "zorv.usr";
    std::copy(name.begin(), name.end(), raw.begin());
    PutU32(raw, 260, 290);
    PutU32(raw, 264, static_cast<uint32_t>(stream.size()));
    std::fill(raw.begin() + 292, raw.end(), 0x5A);
    raw.insert(raw.end(), stream.begin(), stream.end());
    WriteRaw("zorv000.dat", raw);

    uint64_t file_size = 0;
    uint32_t unpacked = 0;
    auto out = packer_->LoadPackedFile(nullptr, "zorv000.dat", &file_size, &unpacked);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 145; ++i) expected.insert(expected.end(), {'a', 'b'});
    EXPECT_EQ(out, expected);
    EXPECT_EQ(file_size, raw.size());
    EXPECT_EQ(unpacked, 290u);
    EXPECT_EQ(packer_->header().Name(), "zorv.usr");
}

TEST_F(PackedFileTest, DamagedFilesAreRefused) {
    auto data = TextLike(4000);
    std::vector<uint8_t> good = packer_->BuildPackedFile("x.dat", data.data(), data.size());
    ASSERT_EQ(packer_->ParsePackedFile(good.data(), good.size()), data);

    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    std::vector<Case> cases;
    cases.push_back({"no bytes", {}});
    cases.push_back({"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 295)});
    cases.push_back({"payload cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    std::vector<uint8_t> big_packed = good;
    // Adding the 296-byte header to this in 32 bits would wrap round to 295, which lies inside the
    // file, so a bounds check built on that sum would pass.
    PutU32(big_packed, 264, 0xFFFFFFFFu);
    cases.push_back({"packed size past the end", big_packed});
    std::vector<uint8_t> huge = good;
    PutU32(huge, 260, static_cast<uint32_t>(lzss::kMaxUnpackedSize + 1));
    cases.push_back({"unpacked size above the cap", huge});
    std::vector<uint8_t> overstated = good;
    PutU32(overstated, 260, 4001);
    cases.push_back({"stream yields fewer bytes than stated", overstated});
    for (const Case& c : cases) {
        EXPECT_FALSE(packer_->ParsePackedFile(c.image.data(), c.image.size()).has_value()) << c.what;
        WriteRaw("bad.dat", c.image);
        // A failed load must leave the caller's file_size untouched, which this starting value
        // makes visible.
        uint64_t file_size = 12345;
        EXPECT_FALSE(packer_->LoadPackedFile(nullptr, "bad.dat", &file_size).has_value()) << c.what;
        EXPECT_EQ(file_size, 12345u) << c.what;
    }
    // Extra bytes after the stated payload are ignored; a smaller unpacked size cuts the output.
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0x55);
    EXPECT_EQ(packer_->ParsePackedFile(trailing.data(), trailing.size()), data);
    std::vector<uint8_t> smaller = good;
    PutU32(smaller, 260, 10);
    EXPECT_EQ(packer_->ParsePackedFile(smaller.data(), smaller.size()),
              std::vector<uint8_t>(data.begin(), data.begin() + 10));
}

}  // namespace
