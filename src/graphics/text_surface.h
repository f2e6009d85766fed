#pragma once
// An off-screen canvas on which Shift-JIS text is drawn white on black, either as text runs and
// word-wrapped boxes or glyph by glyph with Japanese line-breaking rules, then copied into a named
// texture with its grey level as the texture's alpha. All canvases share one cache of fonts by
// character height. The glyph-by-glyph layout also drives the typewriter effect of message bars.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/font.h"

struct SDL_Window;
struct TextureEntry;

struct FontEntry {
    std::unique_ptr<platform::Font> font;
    platform::FontMetrics metrics;
};

// Fonts by character height, shared by every canvas.
class FontCache {
public:
    static std::map<int32_t, FontEntry>& Entries();
    // Makes the fonts of new heights (tests install a fixed-metric font); an empty function
    // restores the game's Gothic face.
    static void SetFactory(std::function<std::unique_ptr<platform::Font>(int height)> factory);
    static FontEntry* Find(int height);  // creates on first use; null when no font can be made
    static void Clear();
};

struct TextPoint {
    int32_t x = 0, y = 0;
    bool operator==(const TextPoint&) const = default;
};

struct TextRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const TextRect&) const = default;
};

class TextSurface {
public:
    TextSurface();
    ~TextSurface();
    TextSurface(const TextSurface&) = delete;
    TextSurface& operator=(const TextSurface&) = delete;

    int Init(SDL_Window* window, int bitsPerPixel, int width = 800, int height = 96);
    void Destroy();
    void Clear();
    void ClearAndBlank();
    TextPoint GetCursor() const { return {cursorX, cursorY}; }
    int IsComplete(const char* text) const;
    void NewLine(int fontHeight);
    int CreateFontForHeight(int height);

    TextRect TextOut(int fontHeight, const char* text);
    TextPoint DrawTextBox(const char* text, int width, int limit, int fontHeight);
    void DrawTextBoxAdvance(int reset, const char* text, int width, int limit, int fontHeight);
    TextPoint MeasureText(const char* text, int fontHeight);
    TextPoint MeasureGlyph(uint32_t code, int fontHeight);
    TextPoint DrawGlyph(uint32_t code, TextPoint position, int fontHeight);
    int DrawTextIncremental(const char* text, int fontHeight, int all, int lineWidth = 44);
    TextPoint DrawTextWidth80(const char* text, int fontHeight);
    TextPoint DrawTextWrapped(const char* text, int fontHeight, int lineWidth = 80);
    TextPoint MeasureTextWrapped(const char* text, int fontHeight, int lineWidth = 80);
    void UploadToMessageTexture();
    void UploadTo(TextureEntry* entry);
    void BlankMessageTexture();

    static int IsNoLineStart(const char* ch);
    static int IsNoLineEnd(const char* ch);

    // The canvas, 0x00RRGGBB, row 0 at the top.
    const uint32_t* Pixels() const { return pixels.data(); }
    int Width() const { return width; }
    int Height() const { return height; }

    SDL_Window* window = nullptr;
    int32_t cursorX = 0, cursorY = 0;
    int32_t textPos = 0;
    int32_t bitCount = 32;
    std::vector<uint32_t> pixels;
    int32_t width = 800, height = 96;
    int32_t lastExtentX = 0, lastExtentY = 0;
    int32_t column = 0;

private:
    enum class WalkMode { IncrementalOne, IncrementalAll, Width80, Wrapped, Measure };
    TextPoint Walk(const char* text, size_t length, int fontHeight, int lineWidth, WalkMode mode);
    // MeasureGlyph and DrawGlyph with the font already looked up (null: no font).
    TextPoint MeasureGlyphWith(const FontEntry* font, uint32_t code) const;
    TextPoint DrawGlyphWith(const FontEntry* font, uint32_t code, TextPoint position);
    void CopyInto(TextureEntry* entry, int rows);
    platform::Canvas CanvasView();
};

// CP932 byte classes.
bool IsTextLeadByte(const char* p);  // a lead byte followed by a trail byte (not the end)
bool IsTextPrintable(uint8_t b);
