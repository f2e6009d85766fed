#include "platform/image.h"

#include "allocation_counter.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

namespace {

using platform::Image;


// The most held at once (beyond what was held before) while the image decodes.
long long PeakWhileDecoding(const std::vector<uint8_t>& bytes, std::optional<Image>* out) {
    const long long start = AllocationCounter::Live();
    AllocationCounter::ResetPeak();
    *out = platform::DecodeImage(bytes.data(), bytes.size());
    return AllocationCounter::Peak() - start;
}

void Put16(std::vector<uint8_t>& v, size_t at, uint16_t x) { std::memcpy(&v[at], &x, 2); }
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(&v[at], &x, 4); }

// A 4x2 picture: top row red, green, blue, white; bottom row black, grey, yellow, cyan.
const uint32_t kPicture[8] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                              0xFF000000, 0xFF808080, 0xFFFFFF00, 0xFF00FFFF};

// Writes kPicture as a BMP with the given bit depth (palette for 1, 4 and 8 bits; 1 bit keeps
// only black and white, so it is written from a two-colour version). topDown stores row 0 first.
std::vector<uint8_t> MakeBmp(int bpp, bool topDown, const uint32_t* px) {
    const int w = 4, h = 2;
    std::vector<uint32_t> palette;
    if (bpp <= 8)
        for (int i = 0; i < 8; ++i)
            if (std::find(palette.begin(), palette.end(), px[i]) == palette.end()) palette.push_back(px[i]);
    const int rowBytes = ((w * bpp + 31) / 32) * 4;
    const size_t offset = 14 + 40 + palette.size() * 4;
    std::vector<uint8_t> f(offset + rowBytes * h, 0);
    f[0] = 'B';
    f[1] = 'M';
    Put32(f, 2, static_cast<uint32_t>(f.size()));
    Put32(f, 10, static_cast<uint32_t>(offset));
    Put32(f, 14, 40);
    Put32(f, 18, w);
    Put32(f, 22, static_cast<uint32_t>(topDown ? -h : h));
    Put16(f, 26, 1);
    Put16(f, 28, static_cast<uint16_t>(bpp));
    Put32(f, 46, static_cast<uint32_t>(palette.size()));
    for (size_t i = 0; i < palette.size(); ++i) Put32(f, 54 + i * 4, palette[i] & 0xFFFFFF);
    for (int y = 0; y < h; ++y) {
        int fileRow = topDown ? y : h - 1 - y;
        uint8_t* row = &f[offset + fileRow * rowBytes];
        for (int x = 0; x < w; ++x) {
            uint32_t c = px[y * w + x];
            uint8_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            int index = static_cast<int>(std::find(palette.begin(), palette.end(), c) - palette.begin());
            switch (bpp) {
                case 1: row[x / 8] |= index << (7 - x % 8); break;
                case 4: row[x / 2] |= index << (x % 2 ? 0 : 4); break;
                case 8: row[x] = static_cast<uint8_t>(index); break;
                case 16: {  // 5-5-5
                    uint16_t v = static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
                    std::memcpy(row + x * 2, &v, 2);
                    break;
                }
                case 24: row[x * 3] = b; row[x * 3 + 1] = g; row[x * 3 + 2] = r; break;
                case 32: row[x * 4] = b; row[x * 4 + 1] = g; row[x * 4 + 2] = r; row[x * 4 + 3] = 0; break;
            }
        }
    }
    return f;
}

TEST(ImageDecoding, BmpOfEveryDepthBothRowOrders) {
    // 16-bit colours lose their low bits: grey 0x80 comes back as 0x83 (5 bits widened).
    const uint32_t twoColour[8] = {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000,
                                   0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000};
    for (int bpp : {1, 4, 8, 16, 24, 32})
        for (bool topDown : {false, true}) {
            const uint32_t* src = bpp == 1 ? twoColour : kPicture;
            auto bytes = MakeBmp(bpp, topDown, src);
            auto img = platform::DecodeImage(bytes.data(), bytes.size());
            ASSERT_TRUE(img.has_value()) << bpp << " bits, top-down " << topDown;
            ASSERT_EQ(img->width, 4);
            ASSERT_EQ(img->height, 2);
            for (int i = 0; i < 8; ++i) {
                uint32_t want = src[i];
                if (bpp == 16 && want == 0xFF808080) want = 0xFF838383;
                EXPECT_EQ(img->pixels[i], want) << bpp << " bits, top-down " << topDown << ", pixel " << i;
            }
        }
}

TEST(ImageDecoding, PngRoundTripKeepsAlpha) {
    Image src;
    src.width = 3;
    src.height = 2;
    src.pixels = {0x00000000, 0x80FF0000, 0xFF00FF00, 0x400000FF, 0xFFFFFFFF, 0x7F123456};
    auto png = platform::EncodePng(src);
    ASSERT_FALSE(png.empty());
    auto img = platform::DecodeImage(png.data(), png.size());
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width, 3);
    EXPECT_EQ(img->height, 2);
    EXPECT_EQ(img->pixels, src.pixels);
}

TEST(ImageDecoding, DamagedDataFailsQuietly) {
    Image src;
    src.width = 16;
    src.height = 16;
    src.pixels.assign(256, 0xFF336699);
    auto png = platform::EncodePng(src);
    auto bmp = MakeBmp(24, false, kPicture);
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {'B'},
        {'B', 'M', 0, 0},
        std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2),  // truncated PNG
        std::vector<uint8_t>(bmp.begin(), bmp.begin() + 40),              // truncated BMP header
        std::vector<uint8_t>(100, 0xAB),
    };
    for (const auto& b : bad) EXPECT_FALSE(platform::DecodeImage(b.data(), b.size()).has_value());
    EXPECT_FALSE(platform::DecodeImage(nullptr, 100).has_value());
    // A BMP header claiming a gigantic picture is refused before anything is allocated.
    auto huge = bmp;
    Put32(huge, 18, 100000);
    Put32(huge, 22, 100000);
    EXPECT_FALSE(platform::DecodeImage(huge.data(), huge.size()).has_value());
    // Corrupt PNG data (a flipped byte inside the image data) fails its checksum.
    auto corrupt = png;
    corrupt[corrupt.size() - 20] ^= 0xFF;
    EXPECT_FALSE(platform::DecodeImage(corrupt.data(), corrupt.size()).has_value());
}

// A PNG that claims the given size but holds only a few bytes of image data (one short IDAT).
std::vector<uint8_t> PngClaiming(uint32_t w, uint32_t h) {
    std::vector<uint8_t> f = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto put32 = [&f](uint32_t v) {
        for (int k = 3; k >= 0; --k) f.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        put32(static_cast<uint32_t>(data.size()));
        size_t start = f.size();
        f.insert(f.end(), type, type + 4);
        f.insert(f.end(), data.begin(), data.end());
        put32(static_cast<uint32_t>(crc32(0, f.data() + start, static_cast<uInt>(f.size() - start))));
    };
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {w, h})
        for (int k = 3; k >= 0; --k) ihdr.push_back(static_cast<uint8_t>(v >> (8 * k)));
    for (uint8_t b : {8, 6, 0, 0, 0}) ihdr.push_back(b);  // 8-bit RGBA, not interlaced
    chunk("IHDR", ihdr);
    std::vector<uint8_t> rows(64, 0);
    uLongf packed_size = compressBound(rows.size());
    std::vector<uint8_t> packed(packed_size);
    compress(packed.data(), &packed_size, rows.data(), rows.size());
    packed.resize(packed_size);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return f;
}

std::vector<uint8_t> Base64(const std::string& text) {
    const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        size_t v = abc.find(c);
        if (v == std::string::npos) break;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
    return out;
}

// Headers whose width x height is more than a texture can hold (16 M pixels), each side within
// the side limit, are refused before any pixel buffer is made.
TEST(ImageDecoding, RefusesMorePixelsThanATextureHolds) {
    // A 245-byte, 1-bit BMP whose header claims 10240 x 8192.
    auto claims_10240_by_8192 = MakeBmp(1, false, kPicture);
    Put32(claims_10240_by_8192, 18, 10240);
    Put32(claims_10240_by_8192, 22, 8192);
    claims_10240_by_8192.resize(245, 0x55);
    auto top_down = claims_10240_by_8192;
    Put32(top_down, 22, static_cast<uint32_t>(-8192));
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"32-byte BMP of 15337 x 8162", Base64("Qk0Kif/aUBoAAAAAAAAAAgAA6TsAAOIfAAAAAQEAAQ==")},
        {"245-byte BMP of 10240 x 8192", claims_10240_by_8192},
        {"top-down BMP of 10240 x 8192", top_down},
        {"PNG of 4097 x 4097", PngClaiming(4097, 4097)},
        {"PNG of 16384 x 1025", PngClaiming(16384, 1025)},
    };
    for (const auto& c : cases) {
        std::optional<Image> img;
        long long peak = PeakWhileDecoding(c.bytes, &img);
        EXPECT_FALSE(img.has_value()) << c.what;
        EXPECT_LT(peak, 64 * 1024) << c.what;
    }
    // 4096 x 4096 is exactly the limit: it is not refused for its size (it then fails for its
    // missing rows, after its buffer was made).
    std::optional<Image> img;
    EXPECT_GE(PeakWhileDecoding(PngClaiming(4096, 4096), &img), 4096LL * 4096 * 4);
    EXPECT_FALSE(img.has_value());
}

// A BMP decodes straight into the image's own pixels: besides the loaded picture at its file's
// depth, no second full-size A8R8G8B8 buffer is held.
TEST(ImageDecoding, BmpDecodesIntoOneFullSizeBuffer) {
    const int w = 512, h = 512;
    std::vector<uint8_t> f(14 + 40 + 256 * 4 + w * h, 0);
    f[0] = 'B';
    f[1] = 'M';
    Put32(f, 2, static_cast<uint32_t>(f.size()));
    Put32(f, 10, 14 + 40 + 256 * 4);
    Put32(f, 14, 40);
    Put32(f, 18, w);
    Put32(f, 22, h);
    Put16(f, 26, 1);
    Put16(f, 28, 8);
    Put32(f, 46, 256);
    for (int i = 0; i < 256; ++i) Put32(f, 54 + i * 4, static_cast<uint32_t>(i * 0x010101));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f[14 + 40 + 256 * 4 + y * w + x] = static_cast<uint8_t>(x ^ y);
    std::optional<Image> img;
    long long peak = PeakWhileDecoding(f, &img);
    ASSERT_TRUE(img.has_value());
    ASSERT_EQ(img->width, w);
    ASSERT_EQ(img->height, h);
    // Row 0 of the file is the bottom row.
    EXPECT_EQ(img->At(3, h - 1), 0xFF030303u);
    EXPECT_EQ(img->At(5, 0), 0xFF000000u | ((5 ^ (h - 1)) & 0xFF) * 0x010101u);
    // The image's own pixels (1 MB) and the 8-bit picture (256 KB) with a little more; a converted
    // A8R8G8B8 copy would add another 1 MB.
    EXPECT_LT(peak, static_cast<long long>(w) * h * 6);
}

TEST(ImageDecoding, HalvingAveragesBlocks) {
    Image src;
    src.width = 4;
    src.height = 2;
    src.pixels = {0xFF000000, 0xFFFFFFFF, 0x00FF0000, 0xFFFF0000,  //
                  0xFFFFFFFF, 0xFF000000, 0x00FF0000, 0xFFFF0000};
    Image half = platform::HalveImage(src);
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 1);
    EXPECT_EQ(half.pixels[0], 0xFF808080u);  // 255 * 2 / 4 rounds to 128
    EXPECT_EQ(half.pixels[1], 0x80FF0000u);  // alpha averages too
    // A rectangle filtered into part of a larger image leaves the rest alone.
    Image dst;
    dst.width = 3;
    dst.height = 3;
    dst.pixels.assign(9, 0x11111111);
    platform::FilterRect(src, 2, 0, 2, 2, &dst, 1, 1, 1, 1);
    EXPECT_EQ(dst.pixels[4], 0x80FF0000u);
    EXPECT_EQ(dst.pixels[0], 0x11111111u);
}

}  // namespace

// operator new and delete of this test program, counted with SDL's allocations.
void* operator new(size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    AllocationCounter::Add(p);
    return p;
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
    AllocationCounter::Remove(p);
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
