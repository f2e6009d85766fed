#include "graphics/text_surface.h"

#include <algorithm>

#include "graphics_fixture.h"
#include "platform/text_encoding.h"

namespace {

// Full-width characters are 20 pixels wide, others 10; lines are 16 high.
constexpr int kFull = 20, kHalf = 10, kLine = 16;

class TextTest : public NullRendererTest {
protected:
    void SetUp() override {
        FontCache::Clear();
        FontCache::SetFactory([](int) { return platform::Font::CreateFixedMetric(kLine, 13, kFull, kHalf); });
        ASSERT_TRUE(CreateRenderer());
        ASSERT_EQ(canvas_.Init(nullptr, 32, 1600, 200), 1);
    }
    void TearDown() override {
        canvas_.Destroy();
        FontCache::SetFactory(nullptr);
        NullRendererTest::TearDown();
    }
    static std::string Sjis(const char* utf8) { return platform::Utf8ToCp932(utf8); }
    static std::string Repeat(const char* utf8, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += Sjis(utf8);
        return s;
    }
    bool Lit(int x, int y) const { return canvas_.Pixels()[y * canvas_.Width() + x] != 0; }
    TextSurface canvas_;
};

TEST_F(TextTest, LineBreakingRules) {
    struct Case {
        const char* what;
        std::string text;
        int width;
        int lines;    // line breaks made
        int lastX;    // cursor x at the end
    } cases[] = {
        {"23 full-width characters fit at 44", Repeat("あ", 23), 44, 0, 23 * kFull},
        {"the 24th breaks", Repeat("あ", 24), 44, 1, kFull},
        {"a closing mark stays on the long line", Repeat("あ", 23) + Sjis("。"), 44, 0, 24 * kFull},
        {"several closing marks stay", Repeat("あ", 23) + Sjis("」。"), 44, 0, 25 * kFull},
        {"an opening bracket at column 44 moves", Repeat("あ", 22) + Sjis("「あ"), 44, 1, 2 * kFull},
        {"an opening bracket before column 44 stays", Repeat("あ", 21) + Sjis("「あ"), 44, 0, 23 * kFull},
        {"half-width text never counts", std::string(150, 'a'), 44, 0, 150 * kHalf},
        {"half-width brackets and marks", Repeat("あ", 22) + "(a", 44, 1, 2 * kHalf},
        {"a mark breaks the line", "abc\\\\def", 44, 1, 3 * kHalf},
        {"a trailing backslash is drawn", "abc\\", 44, 0, 4 * kHalf},
        {"the line width argument", Repeat("あ", 6), 8, 1, kFull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        canvas_.Clear();
        EXPECT_EQ(canvas_.DrawTextIncremental(c.text.c_str(), kLine, 1, c.width), 1);
        EXPECT_EQ(canvas_.cursorY, c.lines * kLine);
        EXPECT_EQ(canvas_.cursorX, c.lastX);
        EXPECT_EQ(canvas_.textPos, static_cast<int32_t>(c.text.size()));
    }
    EXPECT_TRUE(TextSurface::IsNoLineStart(Sjis("ー").c_str()));
    EXPECT_TRUE(TextSurface::IsNoLineStart("?"));
    EXPECT_TRUE(TextSurface::IsNoLineEnd(Sjis("『").c_str()));
    EXPECT_TRUE(TextSurface::IsNoLineEnd("\xA2"));
    EXPECT_FALSE(TextSurface::IsNoLineEnd(Sjis("あ").c_str()));
    EXPECT_FALSE(TextSurface::IsNoLineStart("\x01"));
}

TEST_F(TextTest, MarkIsNotDrawnAndTypewriterStepsOneCharacter) {
    // Three letters, the mark, three letters: two lines of three, nothing drawn for the mark.
    const char* text = "abc\\\\def";
    int steps = 0;
    canvas_.Clear();
    while (!canvas_.DrawTextIncremental(text, kLine, 0)) ++steps;
    EXPECT_EQ(steps, 6);  // a, b, c, the mark, d, e; the call drawing f returns 1
    EXPECT_TRUE(canvas_.IsComplete(text));
    EXPECT_TRUE(Lit(5, 5));
    EXPECT_TRUE(Lit(25, 5));
    EXPECT_FALSE(Lit(35, 5));  // no glyph for the mark
    EXPECT_TRUE(Lit(25, kLine + 5));
    EXPECT_FALSE(Lit(35, kLine + 5));
    // The canvas went into the message texture, grey as alpha.
    TextureEntry* msg = TextureManager::GetInstance()->Get("MESSAGETEXTURE");
    EXPECT_EQ(msg->pieces[0].texture->Texel(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(msg->pieces[0].texture->Texel(35, 5), 0u);
    // An empty text is complete at once.
    EXPECT_EQ(canvas_.DrawTextIncremental("", kLine, 0), 1);
}

TEST_F(TextTest, TextsAreNeverReadPastTheirEnd) {
    // A lead byte at the end, and an unprintable byte at the end, stop at the terminating NUL.
    for (const char* text : {"ab\x82", "ab\x01", "\x82"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        canvas_.Clear();
        char buffer[8] = {};
        std::strcpy(buffer, text);
        buffer[std::strlen(text) + 1] = 'X';  // would be drawn if the walk passed the NUL
        EXPECT_EQ(canvas_.DrawTextIncremental(buffer, kLine, 1), 1);
        EXPECT_EQ(canvas_.textPos, static_cast<int32_t>(std::strlen(text)));
        EXPECT_EQ(canvas_.DrawTextWrapped(buffer, kLine).x, 0);  // no double-byte char, no break
        EXPECT_EQ(canvas_.MeasureTextWrapped(buffer, kLine).x, static_cast<int32_t>(std::strlen(text) > 2 ? 2 * kHalf : 0));
    }
    // An unprintable byte inside a bulk layout takes the byte after it along.
    canvas_.Clear();
    canvas_.DrawTextIncremental("a\x01zb", kLine, 1);
    EXPECT_EQ(canvas_.cursorX, 2 * kHalf);
}

TEST_F(TextTest, CanvasWithoutPixelsDrawsNothing) {
    // Before Init (or after Destroy) the canvas has no pixels: laying text out draws nothing,
    // like GDI drawing into a DC without a bitmap, and still moves the cursor.
    TextSurface bare;
    EXPECT_EQ(bare.DrawGlyph(0x82A0, {0, 0}, kLine), (TextPoint{kFull, kLine}));
    EXPECT_EQ(bare.DrawTextIncremental(Sjis("あい").c_str(), kLine, 1), 1);
    EXPECT_EQ(bare.cursorX, 2 * kFull);
    canvas_.Destroy();
    canvas_.Clear();
    EXPECT_EQ(canvas_.DrawTextWrapped(Sjis("あい").c_str(), kLine), (TextPoint{2 * kFull, kLine}));
    EXPECT_EQ(canvas_.TextOut(kLine, "ab"), (TextRect{0, kLine, 2 * kHalf, 2 * kLine}));
}

TEST_F(TextTest, WrappedAndMeasuredExtents) {
    const std::string two = Repeat("あ", 3) + "\\\\" + Repeat("い", 2);
    EXPECT_EQ(canvas_.MeasureTextWrapped(Sjis("あいう").c_str(), kLine), (TextPoint{3 * kFull, 0}));
    // Later lines are measured from x 32.
    EXPECT_EQ(canvas_.MeasureTextWrapped(two.c_str(), kLine), (TextPoint{32 + 2 * kFull, kLine}));
    EXPECT_EQ(canvas_.MeasureTextWrapped((Repeat("あ", 4) + "\\\\" + Sjis("い")).c_str(), kLine),
              (TextPoint{4 * kFull, kLine}));
    canvas_.Clear();
    TextPoint r = canvas_.DrawTextWrapped(two.c_str(), kLine);
    EXPECT_EQ(r, (TextPoint{3 * kFull, 2 * kLine}));  // a final line feed after the last line
    EXPECT_EQ(canvas_.lastExtentY, 2 * kLine);
    EXPECT_EQ(canvas_.textPos, 0);
    canvas_.Clear();
    EXPECT_EQ(canvas_.DrawTextWidth80("abcd", kLine), (TextPoint{4 * kHalf, 0}));  // widest counts the end
    canvas_.Clear();
    EXPECT_EQ(canvas_.DrawTextWrapped("abcd", kLine), (TextPoint{0, kLine}));    // not at the end
    EXPECT_EQ(canvas_.MeasureText("", kLine), (TextPoint{0, kLine}));
    EXPECT_EQ(canvas_.MeasureText(Sjis("aあ").c_str(), kLine), (TextPoint{kHalf + kFull, kLine}));
    EXPECT_EQ(canvas_.MeasureGlyph(0x82A0, kLine), (TextPoint{kFull, kLine}));
}

TEST_F(TextTest, TextRunsAndBoxesLeaveTheCallersTextAlone) {
    // Read-only literals: the layout works on a copy.
    static const char kRun[] = "ab\\\\cd";
    canvas_.Clear();
    TextRect r = canvas_.TextOut(kLine, kRun);
    EXPECT_EQ(r, (TextRect{0, 0, 4 * kHalf, kLine}));
    EXPECT_EQ(std::string(kRun), "ab\\\\cd");
    EXPECT_EQ(canvas_.TextOut(kLine, ""), TextRect{});

    // The box clips at its bottom edge, whatever the cursor's row.
    static const char kBox[] = "abcd efgh ijkl mnop";
    canvas_.Clear();
    canvas_.DrawTextBoxAdvance(1, "x", 100, 200, kLine);
    EXPECT_EQ(canvas_.cursorY, kLine);
    canvas_.DrawTextBox(kBox, 45, 2 * kLine + 8, kLine);  // lines at 16, 32 (cut at 40), 48 (not drawn)
    EXPECT_EQ(canvas_.cursorY, kLine);
    EXPECT_TRUE(Lit(5, kLine + 2));
    EXPECT_TRUE(Lit(5, 2 * kLine + 7));
    EXPECT_FALSE(Lit(5, 2 * kLine + 8));
    EXPECT_FALSE(Lit(5, 3 * kLine + 5));
    canvas_.DrawTextBoxAdvance(0, kBox, 45, 200, kLine);
    EXPECT_EQ(canvas_.cursorY, kLine + 4 * kLine);
    EXPECT_EQ(std::string(kBox), "abcd efgh ijkl mnop");
}

// A text run first fills its cell with the background colour (black), so text drawn over
// earlier pixels reads on its own background; pixels outside the cells stay as they were.
TEST_F(TextTest, TextRunsFillTheirCellsWithTheBackground) {
    constexpr uint32_t kEarlier = 0x00123456;  // no grey a glyph can give
    auto grey = [](uint32_t p) { return ((p >> 16) & 0xFF) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF); };
    auto at = [&](int x, int y) { return canvas_.Pixels()[y * canvas_.Width() + x]; };
    // Every pixel of the rectangle is text or background when inside is true, else untouched.
    auto check = [&](int x1, int y1, int x2, int y2, bool inside, const char* what) {
        int wrong = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x) wrong += inside ? !grey(at(x, y)) : at(x, y) != kEarlier;
        EXPECT_EQ(wrong, 0) << what;
    };
    std::fill(canvas_.pixels.begin(), canvas_.pixels.end(), kEarlier);
    canvas_.cursorX = 30;
    canvas_.cursorY = 20;
    TextRect r = canvas_.TextOut(kLine, "ab c");
    ASSERT_EQ(r, (TextRect{30, 20, 30 + 4 * kHalf, 20 + kLine}));
    check(r.left, r.top, r.right, r.bottom, true, "the run's cell");
    EXPECT_EQ(at(30 + 2 * kHalf + 5, 20 + 8), 0u) << "the space is background";
    check(0, 0, 30, 60, false, "left of the run");
    check(r.right, 0, r.right + 30, 60, false, "right of the run");
    check(30, 0, r.right, 20, false, "above");
    check(30, r.bottom, r.right, r.bottom + 20, false, "below");

    // A box fills the cell of each line it draws, as far as the line's text reaches, inside the box.
    std::fill(canvas_.pixels.begin(), canvas_.pixels.end(), kEarlier);
    canvas_.cursorX = canvas_.cursorY = 0;
    canvas_.DrawTextBox("a c ef", 45, 2 * kLine, kLine);  // "a c" then "ef"
    check(0, 0, 3 * kHalf, kLine, true, "first line");
    EXPECT_EQ(at(kHalf + 5, 8), 0u) << "the space is background";
    check(3 * kHalf, 0, 60, kLine, false, "after the first line");
    check(0, kLine, 2 * kHalf, 2 * kLine, true, "second line");
    check(2 * kHalf, kLine, 60, 2 * kLine, false, "after the second line");
    check(0, 2 * kLine, 60, 3 * kLine, false, "below the box");
}

TEST_F(TextTest, UploadConvertsGreyToAlphaInEveryFormat) {
    renderer_->Shutdown();
    platform::NullDeviceConfig config;
    config.textureFormats = {platform::kFmtA1R5G5B5};
    ASSERT_TRUE(CreateRenderer(config));
    EXPECT_EQ(GetDeviceState().textureFormat, platform::kFmtA1R5G5B5);
    canvas_.Clear();
    canvas_.pixels[0] = 0x00404040;
    canvas_.pixels[1] = 0;
    canvas_.pixels[2] = 0x00FFFFFF;
    canvas_.UploadTo(TextureManager::GetInstance()->Get("TEXTURE512_256"));
    platform::Texture* t = TextureManager::GetInstance()->Get("TEXTURE512_256")->pieces[0].texture.get();
    EXPECT_EQ(t->Texel(0, 0) >> 24, 0xFFu);  // opaque wherever the canvas is not black
    EXPECT_EQ(t->Texel(1, 0), 0u);
    EXPECT_EQ(t->Texel(2, 0), 0xFFFFFFFFu);
}

TEST_F(TextTest, WideCanvasFillsWhatFitsAndBlankIsOpaqueBlack) {
    // The 1600-wide canvas copied into a 512x256 texture shows its left 512 columns; the last
    // canvas row is left out.
    canvas_.Clear();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 1600; ++x) canvas_.pixels[y * 1600 + x] = x < 511 ? 0x00808080 : 0x00FFFFFF;
    canvas_.pixels[199 * 1600] = 0;
    TextureEntry* e = TextureManager::GetInstance()->Get("TEXTURE512_256");
    platform::Texture* t = e->pieces[0].texture.get();
    canvas_.UploadTo(e);
    EXPECT_EQ(t->Texel(0, 0), 0x80808080u);
    EXPECT_EQ(t->Texel(511, 0), 0xFFFFFFFFu);
    EXPECT_EQ(t->Texel(0, 198), 0x80808080u);
    EXPECT_EQ(t->Texel(0, 199), 0u);  // row 199 is the canvas's last: not copied
    renderer_->messageCanvas.ClearAndBlank();
    platform::Texture* m = TextureManager::GetInstance()->Get("MESSAGETEXTURE")->pieces[0].texture.get();
    EXPECT_EQ(m->Texel(1023, 95), 0xFF000000u);
    EXPECT_EQ(m->Texel(0, 96), 0u);
}

TEST(FontCacheTest, GothicFontForTheGameFace) {
    FontCache::SetFactory(nullptr);
    FontCache::Clear();
    FontEntry* f = FontCache::Find(32);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->metrics.height, 32);
    EXPECT_EQ(FontCache::Find(32), f);
    EXPECT_TRUE(f->font->HasGlyph(U'\u9EBB'));  // 麻
    FontCache::Clear();
}

TEST(FontCacheTest, GlyphCoverageBecomesGreyAtOrAbove192) {
    // Coverage levels 1 to 64 of a glyph map to grey 192 to 255; uncovered pixels stay black.
    FontCache::SetFactory(nullptr);
    FontCache::Clear();
    TextSurface canvas;
    ASSERT_EQ(canvas.Init(nullptr, 32, 64, 64), 1);
    canvas.Clear();
    canvas.DrawGlyph(0x9683, {0, 0}, 32);  // 麻
    int lit = 0, partial = 0;
    for (int i = 0; i < 64 * 64; ++i) {
        const uint32_t p = canvas.Pixels()[i];
        const uint32_t grey = p & 0xFF;
        ASSERT_EQ(p, grey * 0x010101u) << i;
        if (grey == 0) continue;
        ASSERT_GE(grey, 192u) << i;
        ++lit;
        if (grey < 255) ++partial;
    }
    EXPECT_GT(lit, 50);
    EXPECT_GT(partial, 0);  // antialiased edges
    canvas.Destroy();
}

}  // namespace
