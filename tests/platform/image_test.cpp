#include "platform/image.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using platform::Image;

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
