#include "platform/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

using platform::Font;

const char kGothic[] = "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";  // ＭＳ ゴシック

TEST(Font, GameFaceResolvesToJapaneseGothic) {
    std::string file = Font::ResolveFaceFile(kGothic);
    ASSERT_FALSE(file.empty());
    // Debian links a generic name to the IPA face.
    std::string real = std::filesystem::canonical(file).string();
    EXPECT_NE(real.find("ipag"), std::string::npos) << real;
    auto font = Font::Create(kGothic, 32);
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->HasGlyph(U'\u3042'));  // あ
    EXPECT_TRUE(font->HasGlyph(U'\u6F22'));  // 漢
    const auto& m = font->Metrics();
    EXPECT_EQ(m.height, 32);
    EXPECT_EQ(m.ascent + m.descent, 32);
    EXPECT_GT(m.ascent, m.descent);
    // Fixed pitch: half-width characters share one advance, full-width ones are twice as wide.
    int half = font->Advance(U'i');
    EXPECT_EQ(font->Advance(U'W'), half);
    EXPECT_EQ(font->Advance(U'\u3042'), 2 * half);
    EXPECT_EQ(font->Extent(U"ab\u3042").cx, 4 * half);
    EXPECT_EQ(font->Extent(U"").cx, 0);
    EXPECT_EQ(font->Extent(U"").cy, 32);
    EXPECT_FALSE(Font::Create(kGothic, 0));
}

// The address ranges of this process that map the file.
size_t MappingsOf(const std::string& file) {
    const std::string real = std::filesystem::canonical(file).string();
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> starts;
    std::string line;
    while (std::getline(maps, line))
        if (line.size() >= real.size() && line.compare(line.size() - real.size(), real.size(), real) == 0)
            starts.insert(line.substr(0, line.find('-')));
    return starts.size();
}

TEST(Font, FontsOfEveryHeightShareOneMappingOfTheFile) {
    const std::string file = Font::ResolveFaceFile(kGothic);
    ASSERT_FALSE(file.empty());
    const size_t before = MappingsOf(file);
    {
        auto a = Font::Create(kGothic, 16);
        auto b = Font::Create(kGothic, 24);
        auto c = Font::Create(kGothic, 32);
        ASSERT_TRUE(a && b && c);
        EXPECT_EQ(MappingsOf(file), before + 1);
        // Each face still renders from the shared bytes.
        EXPECT_GT(a->Advance(U'\u3042'), 0);
        EXPECT_GT(c->Advance(U'\u3042'), a->Advance(U'\u3042'));
    }
    // The mapping goes with the last font made from it.
    EXPECT_EQ(MappingsOf(file), before);
}

TEST(Font, GlyphCoverageUsesSixtyFiveLevels) {
    auto font = Font::Create(kGothic, 24);
    ASSERT_TRUE(font);
    platform::Glyph g;
    ASSERT_TRUE(font->GetGlyph(U'\u6F22', &g));
    ASSERT_GT(g.boxWidth, 0);
    ASSERT_GT(g.boxHeight, 0);
    EXPECT_LE(g.top, font->Metrics().ascent + 1);
    auto [lo, hi] = std::minmax_element(g.levels.begin(), g.levels.end());
    EXPECT_EQ(*lo, 0);
    EXPECT_EQ(*hi, 64);
    EXPECT_EQ(platform::CoverageToLevel(255), 64);
    EXPECT_EQ(platform::CoverageToLevel(0), 0);
    EXPECT_EQ(platform::CoverageToLevel(128), 32);
    ASSERT_TRUE(font->GetGlyph(U' ', &g));
    EXPECT_EQ(g.boxWidth * g.boxHeight, 0);
    EXPECT_GT(g.advance, 0);
}

TEST(Font, DrawnTextLightsPixelsInsideItsCell) {
    auto font = Font::Create(kGothic, 20);
    ASSERT_TRUE(font);
    std::vector<uint32_t> px(64 * 32, 0);
    platform::Canvas c{px.data(), 64, 32, 64};
    font->DrawLine(c, 2, 4, U"\u65E5A");  // 日A
    int lit = 0, outside = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            uint32_t p = px[y * 64 + x];
            if (!p) continue;
            ++lit;
            EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);  // grey
            if (y < 4 || y >= 24 || x < 2 || x >= 2 + 30) ++outside;
        }
    EXPECT_GT(lit, 40);
    EXPECT_EQ(outside, 0);
}

TEST(Font, BoxLayoutBreaksWordsAndFullWidthText) {
    // Half-width 10, full-width 20 pixels.
    auto font = Font::CreateFixedMetric(16, 13, 20, 10);
    struct Case {
        std::u32string text;
        int width;
        std::vector<std::u32string> lines;
    } cases[] = {
        {U"abc def ghi", 75, {U"abc def", U"ghi"}},
        {U"abc def ghi", 200, {U"abc def ghi"}},
        {U"abcdefghij", 40, {U"abcd", U"efgh", U"ij"}},  // a word longer than the box is cut
        {U"\u3042\u3044\u3046\u3048", 50, {U"\u3042\u3044", U"\u3046\u3048"}},
        {U"ab\n\rcd\r\nef\rg", 200, {U"ab", U"cd", U"ef", U"g"}},
        {U"ab\n\ncd", 200, {U"ab", U"", U"cd"}},
        {U"", 100, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(font->BreakLines(c.text, c.width), c.lines);

    // Drawing clips at the box's bottom and returns the laid-out height.
    std::vector<uint32_t> px(100 * 40, 0);
    platform::Canvas canvas{px.data(), 100, 40, 100};
    int h = font->DrawTextBox(canvas, {0, 10, 40, 30}, U"abcdefghij");
    EXPECT_EQ(h, 48);
    EXPECT_NE(px[12 * 100 + 5], 0u);   // first line
    EXPECT_NE(px[29 * 100 + 5], 0u);   // second line, cut at the bottom
    EXPECT_EQ(px[30 * 100 + 5], 0u);
    EXPECT_EQ(px[12 * 100 + 45], 0u);  // right of the box
}

}  // namespace
