#pragma once
// Fonts in place of GDI text: a face chosen through fontconfig and rendered with FreeType.
// The game's face name "ＭＳ ゴシック" (and any other name) resolves to a fixed-pitch Japanese Gothic
// face. A font is made for a cell height in pixels, as GDI makes one for a positive height: the
// ascent and descent together fill that height. Glyph coverage is given in GDI's 65 grey levels
// (0..64). Text here is UTF-32; callers holding CP932 convert it first.
//
// A synthetic fixed-metric font is also available for layout tests: every character is a solid
// box, full-width characters are `fullAdvance` wide and others `halfAdvance`.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FontMetrics {
    int height = 0;   // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};

// One glyph, upright: `levels` holds boxHeight rows of boxWidth coverage values (0..64), row 0 at
// the top. The box's left edge is originX pixels right of the pen and its top edge `top` pixels
// above the baseline. An empty glyph (a space) has a zero box.
struct Glyph {
    int advance = 0;
    int originX = 0;
    int top = 0;
    int boxWidth = 0;
    int boxHeight = 0;
    std::vector<uint8_t> levels;
};

struct TextExtent {
    int cx = 0;
    int cy = 0;
};

// A 32-bit canvas (0x00RRGGBB pixels, row 0 at the top) that text is drawn on, white on black.
struct Canvas {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;  // in pixels
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // A font of the given face name and cell height; null when no usable face is found or the
    // height is not positive.
    static std::unique_ptr<Font> Create(std::string_view faceName, int height);
    static std::unique_ptr<Font> CreateFixedMetric(int height, int ascent, int fullAdvance, int halfAdvance);
    // The file of the face that Create uses (empty when there is none).
    static std::string ResolveFaceFile(std::string_view faceName);

    const FontMetrics& Metrics() const { return metrics_; }
    // Metrics and coverage of one character; false when it cannot be rendered at all.
    bool GetGlyph(char32_t c, Glyph* out) const;
    // The same from the font's own cache: the glyph stays valid for the font's life; null when
    // the character cannot be rendered.
    const Glyph* FindGlyph(char32_t c) const;
    bool HasGlyph(char32_t c) const;
    int Advance(char32_t c) const;
    // Width of the text on one line (no line breaks) and the font height; an empty text gives
    // (0, height).
    TextExtent Extent(std::u32string_view text) const;

    // Draws one line at (x, y) (the top of the cell), clipped to the canvas. Each pixel covered
    // becomes the grey of its coverage, like text drawn on an opaque black background. With
    // opaque set the line's cell (its extent, one font height tall) is first filled with black,
    // as a device context with an opaque background does; otherwise the pixels between the
    // glyphs are left as they were.
    void DrawLine(const Canvas& canvas, int x, int y, std::u32string_view text, const Rect* clip = nullptr,
                  bool opaque = false) const;

    // Box layout like a word-breaking DrawText: CR, LF, CR LF and LF CR break lines; a line that
    // would pass the box's width breaks after the last space or next to a full-width character
    // (Japanese text breaks between any two characters), or inside a word too long for the box. Lines are drawn from the box's top,
    // clipped to the box. Returns the height of the laid-out text (lines x font height), also
    // when canvas.pixels is null (measuring only).
    int DrawTextBox(const Canvas& canvas, const Rect& box, std::u32string_view text, bool opaque = false) const;
    // The lines DrawTextBox would draw, for the box width given.
    std::vector<std::u32string> BreakLines(std::u32string_view text, int boxWidth) const;

private:
    Font() = default;
    struct Face;
    std::unique_ptr<Face> face_;  // null for the synthetic font
    FontMetrics metrics_;
    int fullAdvance_ = 0;  // synthetic font only
    int halfAdvance_ = 0;
    mutable std::mutex syntheticMutex_;
    mutable std::unordered_map<char32_t, Glyph> synthetic_;
};

// Quantises 8-bit coverage (0..255) to GDI's 65 levels (0..64).
constexpr uint8_t CoverageToLevel(uint8_t v) { return static_cast<uint8_t>((v * 64 + 127) / 255); }

}  // namespace platform
